#pragma once
// Converting the files of a command line: each file is probed first (one that cannot be opened
// fails alone, as "&Add" leaves it out of the task list), then the rest run through the run
// session that the windows use, with its states and decisions; this side only prints them.

#include "cli/cli_request.h"
#include "cli/console_reporter.h"
#include "cli/session_settings.h"
#include "cli/time_argument.h"
#include "platform/ini_store.h"

#include <atomic>

namespace tarnwick::cli {

// Returns the exit code: ExitOk when every file was converted and checked, ExitFailure when
// any was not, ExitInterrupted when `interrupted` (set from a signal handler) stopped the run.
int ConvertFiles(const CliRequest& request, const SessionSettings& settings,
                 const platform::IniStore& presets, int presetIndex, const TrimRequest& trim,
                 ConsoleReporter& reporter, const std::atomic<bool>& interrupted);

} // namespace tarnwick::cli

#pragma once
// What every mode of the command line sets up the same way: boxes as lines on stderr, the log
// level the user asked for, the library log lines routed to the reporter, the libraries loaded.

#include "app/core/message_box.h"
#include "cli/cli_request.h"
#include "cli/console_reporter.h"
#include "component/av_converter.h"

#include <string>

namespace tarnwick::cli {

// Boxes the core would show go to stderr: the command line has nobody to click OK.
class StderrMessageBox : public app::TMessageBox {
public:
    void ShowMessage(const std::string& caption, const std::string& text,
                     app::TMessageIcon icon) override;
};

// The log level a user asked for: errors only by default, more with every -v.
component::TLogLevel ChosenLogLevel(const CliRequest& request);

// The level a log line's name stands for ("error", "info", "debug", "all"; any other: llAll).
component::TLogLevel LevelFromName(const std::string& name);

// The library log lines at the chosen level go to the reporter.
void RouteLog(component::TKivAVConverter& converter, ConsoleReporter& reporter,
              component::TLogLevel chosen);

// Loads the media libraries from "LibAV" beside the program; the loader's text goes to the
// reporter when they cannot be loaded.
bool LoadLibraries(component::TKivAVConverter& converter, ConsoleReporter& reporter);

std::string WithoutCarriageReturns(std::string text);

} // namespace tarnwick::cli

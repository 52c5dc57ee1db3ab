/*
 * Shared setup for every command-line mode. Log level names map both ways through one table. The
 * verbosity flags pick a level, and the converter's log callback is pointed at the reporter behind
 * a level filter. A library load failure is reported against the library folder. RouteLog's
 * callback keeps a reference to the reporter, so the reporter must outlive the converter's use of
 * OnLog.
 */
#include "cli/cli_support.h"

#include "app/core/library_loading.h"

#include <algorithm>
#include <cstdio>

namespace tarnwick::cli {
namespace {

using component::TLogLevel;

const char* LevelName(TLogLevel level) {
    switch (level) {
    case component::llQuiet: return "quiet";
    case component::llError: return "error";
    case component::llInfo: return "info";
    case component::llDebug: return "debug";
    default: return "all";
    }
}

constexpr TLogLevel Levels[] = {component::llQuiet, component::llError, component::llInfo,
                                component::llDebug, component::llAll};

} // namespace

// The loop tries the five table entries in order, so "quiet" gives llQuiet. A name that matches
// none, like "warn", falls through to llAll, the same level that "all" names.
TLogLevel LevelFromName(const std::string& name) {
    for (const TLogLevel level : Levels)
        if (name == LevelName(level)) return level;
    return component::llAll;
}

void StderrMessageBox::ShowMessage(const std::string& caption, const std::string& text,
                                   app::TMessageIcon) {
    std::fprintf(stderr, "tarnwick-cli: %s: %s\n", caption.c_str(), text.c_str());
}

TLogLevel ChosenLogLevel(const CliRequest& request) {
    // --quiet wins over any count of -v.
    if (request.quiet) return component::llError;
    switch (request.verbose) {
    case 0: return component::llError;
    case 1: return component::llInfo;
    case 2: return component::llDebug;
    default: return component::llAll;
    }
}

void RouteLog(component::TKivAVConverter& converter, ConsoleReporter& reporter, TLogLevel chosen) {
    converter.OnLog = [&reporter, chosen](int32_t index, TLogLevel level, const std::string& text) {
        // llQuiet lines never pass, whatever was chosen. Any other line passes when its level
        // compares at or below the chosen one.
        if (level != component::llQuiet && level <= chosen)
            reporter.Log(index, LevelName(level), text);
    };
}

bool LoadLibraries(component::TKivAVConverter& converter, ConsoleReporter& reporter) {
    return app::LoadMediaLibraries(converter, [&](const std::string& error) {
        reporter.Error(app::MediaLibraryFolder(), error);
    });
}

std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

} // namespace tarnwick::cli

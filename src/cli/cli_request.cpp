/*
 * Parses the command line with CLI11 into a CliRequest, then checks what the library cannot: the
 * crop text, even crop bands, at most one of the list, info and snapshot modes, --hosts only with
 * converting, --remote-cli only with --hosts, and files outside --list-presets. The result is an
 * exit code to end with, 0 after help or version and 2 after any usage error, or nothing when the
 * request can run.
 */
#include "cli/cli_request.h"

#include "app/core/program_version.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace tarnwick::cli {
namespace {

// Accepts exactly four comma-separated runs of one to five digits, so stoi cannot overflow:
// "8,8,0,0" gives {8,8,0,0}, while "8,8,0", "8,8,0,0," or "-8,8,0,0" fail; crop is written only on
// success.
bool ParseCrop(const std::string& text, std::array<int, 4>& crop) {
    std::array<int, 4> values{};
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos ||
            part.size() > 5)
            return false;
        values[i] = std::stoi(part);
        // The first three parts must end at a comma and the last must not, which rejects both too
        // few and too many parts.
        if ((i < 3) != (comma != std::string::npos)) return false;
        start = comma + 1;
    }
    crop = values;
    return true;
}

} // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, CliRequest& request,
                                    std::ostream& out, std::ostream& err) {
    CLI::App app{"Converts video, audio and picture files for portable players, with the presets "
                 "and settings of the Tarnwick windows.",
                 "tarnwick-cli"};
    app.add_option("FILE", request.files, "files to convert (or to describe with --info)");
    app.add_option("-p,--preset", request.preset, "preset index or name (see --list-presets)");
    bool listPresets = false, info = false;
    app.add_flag("--list-presets", listPresets, "print the presets with their indexes");
    app.add_option("-o,--output", request.outputFolder, "output folder");
    app.add_option("--settings", request.settingsFile,
                   "settings file for this run instead of the user's (read, never written)")
        ->check(CLI::ExistingFile);
    // Range makes 0 or 17 jobs a parse error, reported with exit code 2.
    app.add_option("-j,--jobs", request.jobs, "files converted at the same time")
        ->check(CLI::Range(1, 16));
    app.add_option("--start", request.startText, "start time HH:MM:SS");
    app.add_option("--length", request.lengthText, "length HH:MM:SS");
    std::string cropText;
    app.add_option("--crop", cropText, "crop bands TOP,BOTTOM,LEFT,RIGHT in pixels");
    app.add_option("--fit", request.fit, "how the picture fits the preset's size")
        ->check(CLI::IsMember({"lbox", "cent", "full", "orig"}));
    app.add_flag("--info", info, "print the information text of each FILE");
    // Kept as a pointer so that its count, not its value, tells whether it was given, since 0
    // seconds is a valid time.
    auto* snapshot = app.add_option("--snapshot", request.snapshotSeconds,
                                    "save the snapshots of each FILE at SECONDS instead of "
                                    "converting")
                         ->check(CLI::NonNegativeNumber);
    app.add_flag("-q,--quiet", request.quiet, "print only errors");
    app.add_flag("--json", request.json, "one JSON object per event on stdout");
    app.add_flag("-v,--verbose", request.verbose, "more log lines (repeat for more)");
    std::string hostsText;
    auto* hosts = app.add_option("--hosts", hostsText,
                                 "spread the files over these machines: LOGIN[,LOGIN...] as GNU "
                                 "parallel's --sshlogin takes them, \":\" for this one");
    auto* remoteCli = app.add_option("--remote-cli", request.remoteCli,
                                     "the tarnwick-cli the other machines run (default: the one "
                                     "on their PATH)");
    app.set_version_flag("--version",
                         std::string("tarnwick-cli ") + tarnwick::app::ProgramVersion());

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "tarnwick-cli: " << e.what() << "\n";
        return 2;
    }

    if (!cropText.empty()) {
        std::array<int, 4> crop{};
        if (!ParseCrop(cropText, crop)) {
            err << "tarnwick-cli: --crop wants TOP,BOTTOM,LEFT,RIGHT, for example 8,8,0,0\n";
            return 2;
        }
        // The picture formats halve the colour planes: bands of odd size would split a sample.
        for (int band : crop)
            if (band % 2 != 0) {
                err << "tarnwick-cli: --crop bands must be even numbers of pixels\n";
                return 2;
            }
        request.crop = crop;
    }
    const int modes = int(listPresets) + int(info) + int(snapshot->count() > 0);
    if (modes > 1) {
        err << "tarnwick-cli: --list-presets, --info and --snapshot exclude each other\n";
        return 2;
    }
    // With none of these flags the mode stays Convert.
    if (listPresets)
        request.mode = CliMode::ListPresets;
    else if (info)
        request.mode = CliMode::Info;
    else if (snapshot->count() > 0)
        request.mode = CliMode::Snapshot;
    if (hosts->count() > 0) {
        std::string error;
        const auto parsed = ParseHostList(hostsText, error);
        if (!parsed) {
            err << "tarnwick-cli: " << error << "\n";
            return 2;
        }
        // Checked after the mode is settled, so --hosts with --info fails here rather than being
        // ignored.
        if (request.mode != CliMode::Convert) {
            err << "tarnwick-cli: --hosts converts files; it does not go with --list-presets, "
                   "--info or --snapshot\n";
            return 2;
        }
        request.hosts = *parsed;
    } else if (remoteCli->count() > 0) {
        err << "tarnwick-cli: --remote-cli names the program of the machines of --hosts\n";
        return 2;
    }
    // Only --list-presets works without files.
    if (request.mode != CliMode::ListPresets && request.files.empty()) {
        err << "tarnwick-cli: no FILE given\n"
            << "Run with --help for more information.\n";
        return 2;
    }
    return std::nullopt;
}

} // namespace tarnwick::cli

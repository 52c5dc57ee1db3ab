/*
 * RunRequest dispatches one parsed request: it builds the session settings, then lists presets,
 * prints probe info, saves snapshots or, after resolving the preset and trim times, hands the
 * files to ConvertFiles. Describing and snapshotting load the libraries into a converter of their
 * own and go through the files one at a time, so one file's failure only sets the exit code. Any
 * exception escaping a mode is printed and ends with ExitFailure.
 */
#include "cli/cli_session.h"

#include "app/core/app_paths.h"
#include "app/core/picture_fit.h"
#include "app/core/presets.h"
#include "app/core/settings_keys.h"
#include "app/core/snapshot.h"
#include "cli/batch_run.h"
#include "cli/cli_support.h"
#include "cli/console_reporter.h"
#include "cli/session_settings.h"
#include "cli/time_argument.h"
#include "component/av_converter.h"
#include "probe/av_probe.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace tarnwick::cli {
namespace {

namespace fs = std::filesystem;
using component::TKivAVConverter;

ReportStyle StyleFor(const CliRequest& request) {
    // --json wins over everything; otherwise a terminal gets live updates and a pipe or file gets
    // plain lines.
    if (request.json) return ReportStyle::Json;
    return isatty(fileno(stdout)) ? ReportStyle::LiveTerminal : ReportStyle::PlainLines;
}

// The preset named by its index or by (a case-insensitive start of) its name.
std::optional<int> ResolvePreset(const std::string& text, const platform::IniStore& settings) {
    if (text.empty()) return app::ReadOutputFormat(settings);
    // Up to three digits count as an index, so "007" is preset 7 and an index past the list is
    // refused; anything else is matched by name.
    if (text.find_first_not_of("0123456789") == std::string::npos && text.size() < 4) {
        const int index = std::stoi(text);
        if (index < app::PresetCount) return index;
        return std::nullopt;
    }
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (auto& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string wanted = lower(text);
    std::optional<int> found;
    for (int i = 0; i < app::PresetCount; ++i) {
        const std::string name = lower(app::PresetNames()[i]);
        if (name == wanted) return i;
        // An exact name returns at once; a second name starting with the text, met before any
        // exact one, makes the text ambiguous and gives nothing.
        if (name.rfind(wanted, 0) == 0) {
            if (found) return std::nullopt; // ambiguous
            found = i;
        }
    }
    return found;
}

int ListPresets(const platform::IniStore& settings) {
    // The stored preset is marked with an asterisk after its index.
    const int current = app::ReadOutputFormat(settings);
    for (int i = 0; i < app::PresetCount; ++i)
        std::printf("%2d%s %s\n", i, i == current ? "*" : " ",
                    std::string(app::PresetNames()[i]).c_str());
    return ExitOk;
}

int DescribeFiles(const CliRequest& request, ConsoleReporter& reporter) {
    TKivAVConverter converter;
    RouteLog(converter, reporter, ChosenLogLevel(request));
    if (!LoadLibraries(converter, reporter)) return ExitFailure;
    int status = ExitOk;
    for (const std::string& file : request.files) {
        probe::TAVProbe probe;
        if (!probe.Open(file, "")) {
            reporter.Error(file, probe.LastError());
            status = ExitFailure;
            continue;
        }
        std::printf("%s\n", WithoutCarriageReturns(probe.InfoText()).c_str());
    }
    return status;
}

// The picture scaled to fit the box, as the preview box shows it.
void PreviewPicture(const platform::Bitmap24& full, int boxWidth, int boxHeight,
                    platform::Bitmap24& small) {
    const auto rect = app::DrawFitted({0, 0, boxWidth, boxHeight}, full.Width(), full.Height());
    // A null or empty fitted rectangle leaves small untouched, at whatever size it had.
    if (!rect || rect->Width() <= 0 || rect->Height() <= 0) return;
    small.SetSize(rect->Width(), rect->Height());
    for (int y = 0; y < small.Height(); ++y) {
        // Nearest-neighbour sampling by integer division: shrinking 1920 columns to 320 takes
        // every sixth source pixel, x * 1920 / 320.
        const uint8_t* from = full.ScanLine(y * full.Height() / small.Height());
        uint8_t* to = small.ScanLine(y);
        for (int x = 0; x < small.Width(); ++x) {
            const uint8_t* pixel = from + 3 * (x * full.Width() / small.Width());
            to[3 * x] = pixel[0];
            to[3 * x + 1] = pixel[1];
            to[3 * x + 2] = pixel[2];
        }
    }
}

int SnapshotFiles(const CliRequest& request, SessionSettings& settings, ConsoleReporter& reporter) {
    TKivAVConverter converter;
    RouteLog(converter, reporter, ChosenLogLevel(request));
    if (!LoadLibraries(converter, reporter)) return ExitFailure;
    StderrMessageBox messages;
    const std::string baseFolder = app::ReadSnapshotFolder(settings.Store());
    int status = ExitOk;
    for (const std::string& file : request.files) {
        try {
            probe::TAVProbe probe;
            if (!probe.Open(file, "")) throw std::runtime_error(probe.LastError());
            if (probe.VideoStreamCount() <= 0) throw std::runtime_error("no picture to take");
            const platform::Bitmap24& full =
                probe.DecodeFrameAt(-1, static_cast<int64_t>(request.snapshotSeconds * 1e6));
            if (full.Width() == 0) throw std::runtime_error("no picture could be decoded");
            // Every file's snapshots carry the same four names: several files get a folder each.
            if (request.files.size() > 1)
                app::WriteSnapshotFolder(settings.Store(),
                                         (fs::path(baseFolder) / fs::path(file).stem()).string());
            // The folder is changed in the settings store before SaveSnapshots reads it: with
            // several files, the snapshots of clip.mp4 go to a clip folder under the base folder
            // read once above, so the folders never nest.
            platform::Bitmap24 small;
            PreviewPicture(full, 320, 240, small);
            for (const std::string& written :
                 app::SaveSnapshots(settings.Store(), full, small, messages))
                if (!request.quiet) std::printf("%s\n", written.c_str());
        } catch (const std::exception& error) {
            // Any failure of one file, from opening to saving, is reported under its name and the
            // next file still runs.
            reporter.Error(file, error.what());
            status = ExitFailure;
        }
    }
    return status;
}

} // namespace

int RunRequest(const CliRequest& request, const std::atomic<bool>& interrupted) {
    ConsoleReporter reporter(StyleFor(request), request.quiet, stdout, stderr);
    try {
        // Built first, for every mode; whatever it throws ends with ExitFailure below.
        SessionSettings settings(request.outputFolder, request.settingsFile);
        if (request.mode == CliMode::ListPresets) return ListPresets(settings.Store());
        if (request.mode == CliMode::Info) return DescribeFiles(request, reporter);
        if (request.mode == CliMode::Snapshot) return SnapshotFiles(request, settings, reporter);

        // Preset and trim are checked only for converting, so the other modes run even when these
        // would be wrong.
        const auto preset = ResolvePreset(request.preset, settings.Store());
        if (!preset) {
            std::fprintf(stderr, "tarnwick-cli: no preset '%s' (see --list-presets)\n",
                         request.preset.c_str());
            // A wrong preset or trim is a usage error (ExitUsage), unlike a failed file.
            return ExitUsage;
        }
        TrimRequest trim;
        std::string trimError;
        if (!ParseTrim(request.startText, request.lengthText, trim, trimError)) {
            std::fprintf(stderr, "tarnwick-cli: %s\n", trimError.c_str());
            return ExitUsage;
        }
        const platform::IniStore presets(app::PresetsFilePath());
        return ConvertFiles(request, settings, presets, *preset, trim, reporter, interrupted);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarnwick-cli: %s\n", error.what());
        return ExitFailure;
    }
}

} // namespace tarnwick::cli

/*
 * Turns one job's progress into a terminal line: a percentage from media time over expected
 * length, then the clock time, size, speed and time left, with the percentage, speed and time left
 * added only when known. The name is the part given up when the line is too wide.
 */
#include "cli/progress_line.h"

#include "app/core/time_left.h"

#include <algorithm>
#include <cstdio>

namespace tarnwick::cli {

int ProgressPercent(const JobProgress& progress) {
    // A zero or negative length means unknown; 30000 of 60000 ms gives 50, and media past the
    // length stays at 100.
    if (progress.totalMs <= 0) return -1;
    const double ratio = static_cast<double>(progress.mediaMs) / progress.totalMs;
    return static_cast<int>(std::clamp(ratio * 100.0, 0.0, 100.0));
}

namespace {

std::string SizeText(int64_t bytes) {
    char text[32];
    // Below 1 MiB the size is shown in whole KiB, otherwise in MiB with one decimal: 512000 bytes
    // show as "500 KiB", 1363148 as "1.3 MiB".
    if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.0f KiB", bytes / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
    return text;
}

} // namespace

std::string FormatProgressLine(const JobProgress& progress, size_t width) {
    char head[32];
    std::snprintf(head, sizeof head, "[%d/%d] ", progress.position, progress.count);
    std::string tail;
    const int percent = ProgressPercent(progress);
    char buffer[64];
    if (percent >= 0) {
        std::snprintf(buffer, sizeof buffer, "  %3d%%", percent);
        tail += buffer;
    }
    tail += "  " + app::ClockText(progress.mediaMs / 1000.0);
    tail += "  " + SizeText(progress.sizeBytes);
    const double speed = app::RealtimeFactor(progress.mediaMs, progress.elapsedSeconds);
    if (speed > 0) {
        std::snprintf(buffer, sizeof buffer, "  %.1fx", speed);
        tail += buffer;
    }
    if (const auto left =
            app::FileSecondsLeft(progress.mediaMs, progress.totalMs, progress.elapsedSeconds))
        tail += "  left " + app::ClockText(*left);

    // Inserted at the front of the tail, so the host follows the name.
    if (!progress.host.empty()) tail.insert(0, " on " + progress.host);
    std::string name = progress.name;
    const size_t fixed = std::string(head).size() + tail.size();
    // The end of the name is kept behind "...": with width 60 and 50 fixed characters, room is 10
    // and the last 7 characters stay. When not even four characters would be left, the name stays
    // whole and the line runs over the width.
    if (fixed + name.size() > width && width > fixed + 4) {
        const size_t room = width - fixed;
        name = "..." + name.substr(name.size() - (room - 3));
    }
    return head + name + tail;
}

} // namespace tarnwick::cli

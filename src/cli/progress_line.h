#pragma once
// The progress of one running conversion as a line of text.

#include <cstdint>
#include <string>

namespace tarnwick::cli {

struct JobProgress {
    int position = 0;          // 1-based place in the run
    int count = 0;             // files in the run
    std::string name;          // the source file's name
    int32_t mediaMs = 0;       // output time reached
    int32_t totalMs = -1;      // expected output length, -1 unknown
    int64_t sizeBytes = 0;     // output size so far
    double elapsedSeconds = 0; // wall time since the job started
    std::string host;          // the machine converting it; empty: this one
};

// Percentage of the expected length, 0 to 100, or -1 when the length is unknown.
int ProgressPercent(const JobProgress& progress);

// "[2/3] clip.avi  42%  00:00:12  1.3 MiB  3.1x  left 00:00:17", with " on HOST" after the name
// when another machine converts it; the name is shortened to fit
// within `width` characters when the line would be longer. The speed and the time left are
// the application's own estimate (app/core/time_left.h), so the window says the same.
std::string FormatProgressLine(const JobProgress& progress, size_t width);

} // namespace tarnwick::cli

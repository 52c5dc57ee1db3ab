#pragma once
// Which part of an input's clock is output: from the start time for the recording time. What
// an input opened at a start time decodes from before it (its seek lands on the key frame
// before) is not output either.

#include <cstdint>
#include <limits>

namespace tarnwick::engine {

struct TOutputWindow {
    int64_t StartTime = 0;                                       // µs
    int64_t RecordingTime = std::numeric_limits<int64_t>::max(); // µs after StartTime
    // The input was opened at a start time: its clock counts from there.
    bool CutBeforeStart = false;

    // Copied packets and subtitles: whether data at `pts` (µs) lies between the start time and
    // the end of the recording time. Data past the end is what the reading took in while
    // another stream caught up, or what a decoder held back until its end.
    bool Contains(int64_t pts) const {
        return (StartTime == 0 || pts >= StartTime) && pts - StartTime < RecordingTime;
    }
    // Decoded pictures and sound: whether data at `pts` lies before the output's start. The end
    // of the window is the paths' own business: they cut it to the picture and the sample.
    bool BeforeStart(int64_t pts) const {
        return (StartTime != 0 || CutBeforeStart) && pts < StartTime;
    }
};

} // namespace tarnwick::engine

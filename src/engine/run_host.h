#pragma once
// What the stages of a transcode run (input decoding, video path, audio path, packet output)
// ask of the job that runs them. The job implements it; a stage sees nothing else of the job
// but its settings, read-only.
//
// Threads: called on the job's run thread only.

#include <cstdint>
#include <string>

struct AVFrame;

namespace tarnwick::engine {

class TRunHost {
public:
    // The job's own log line (through its log handler, when one is set).
    virtual void Log(int level, const std::string& text) = 0;
    // Waits while the job's worker thread is paused; returns at once otherwise.
    virtual void PassPauseGate() = 0;
    // Whether the run was asked to end.
    virtual bool StopPending() const = 0;
    // The job's picture hooks (deinterlace, frame hooks, custom hook) on a decoded picture at
    // `pts` (µs); the picture may come back pointing at a processed copy.
    virtual void PreprocessPicture(AVFrame* picture, int64_t pts) = 0;

protected:
    ~TRunHost() = default;
};

// A failure the run can survive (a picture that cannot be cropped, a packet a bitstream filter
// refused): with `exitOnError` it ends the run as an FFMpegException, else it is logged at
// level 0 and the run goes on.
void ReportOrRaise(TRunHost& host, bool exitOnError, const std::string& text);

} // namespace tarnwick::engine

#pragma once
// What the stages of a transcode run (input decoding, video path, audio path, packet output)
// ask of the run they belong to. The run implements it; a stage sees nothing else of the run
// but its settings, read-only.
//
// Threads: any stage of the run.

#include <string>

namespace tarnwick::engine {

class TRunHost {
public:
    // The job's own log line (through its log handler, when one is set).
    virtual void Log(int level, const std::string& text) = 0;
    // Whether the run was asked to end.
    virtual bool StopPending() const = 0;

protected:
    ~TRunHost() = default;
};

// A failure the run can survive (a picture that cannot be cropped, a packet a bitstream filter
// refused): with `exitOnError` it ends the run as an FFMpegException, else it is logged at
// level 0 and the run goes on.
void ReportOrRaise(TRunHost& host, bool exitOnError, const std::string& text);

} // namespace tarnwick::engine

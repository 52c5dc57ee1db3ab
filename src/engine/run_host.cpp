/*
 * Lets a failure the run can survive either end the run by raising or go on as a log line.
 */
#include "engine/run_host.h"

#include "platform/ffmpeg_exception.h"

namespace tarnwick::engine {

void ReportOrRaise(TRunHost& host, bool exitOnError, const std::string& text) {
    if (exitOnError) throw platform::FFMpegException(text);
    host.Log(0, text);
}

} // namespace tarnwick::engine

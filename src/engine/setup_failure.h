#pragma once

#include "platform/ffmpeg_exception.h"

#include <cstdio>

namespace tarnwick::engine {

// Raises the "#%d.%d"-style messages of the transcode's setup and the probe's decoder: the
// pattern filled with one or two numbers.
[[noreturn]] inline void FailWithNumbers(const char* format, int a, int b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    throw platform::FFMpegException(text);
}

} // namespace tarnwick::engine

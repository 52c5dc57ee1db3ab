/*
 * Formats a printf-style pattern with a va_list into a string cut to 1023 characters.
 */
#include "engine/log_line.h"

#include <cstdio>

namespace tarnwick::engine {

std::string FormatLogLine(const char* format, va_list args) {
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

} // namespace tarnwick::engine

#pragma once
// The engine's log lines made from C-style patterns, as its console-style lines always were:
// one 1024-byte buffer, the rest cut.

#include <cstdarg>
#include <string>

namespace tarnwick::engine {

std::string FormatLogLine(const char* format, va_list args);

} // namespace tarnwick::engine

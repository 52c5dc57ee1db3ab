#include "cli/media_type_name.h"

#include <array>

namespace tarnwick::cli {
namespace {

// Index = the libraries' number: 0 video, 1 audio, 2 data, 3 subtitle, 4 attachment.
constexpr std::array<std::string_view, 5> Names{"video", "audio", "data", "subtitle", "attachment"};

} // namespace

std::string_view MediaTypeName(int mediaType) {
    if (mediaType < 0 || mediaType >= static_cast<int>(Names.size())) return "unknown";
    return Names[static_cast<size_t>(mediaType)];
}

int MediaTypeNumber(std::string_view name) {
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == name) return static_cast<int>(i);
    return -1;
}

} // namespace tarnwick::cli

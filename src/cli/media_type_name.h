#pragma once
// The media type numbers of the libraries as the JSON events name them.

#include <string_view>

namespace tarnwick::cli {

// "video", "audio", "data", "subtitle", "attachment"; "unknown" for any other number.
std::string_view MediaTypeName(int mediaType);
// The number of a name MediaTypeName gives; -1 for any other text.
int MediaTypeNumber(std::string_view name);

} // namespace tarnwick::cli

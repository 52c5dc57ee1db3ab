#pragma once
// The filters of the open dialog of "&Add": a description and the name patterns of each, in
// the order the dialog offers them. Patterns are matched without regard to case. The first
// filter is every kind of file the program takes: a dropped folder gives the files it names,
// and the desktop entry offers the program for their types (its test holds it to this list).

#include <string>
#include <vector>

namespace tarnwick::app {

struct TFileFilter {
    std::string Description;           // "Video Files"
    std::vector<std::string> Patterns; // "*.AVI", "*.AVM", ...
};

// "Video/Audio/Picture Files", "Video Files", "Audio Files", "Picture Files", "All Files".
const std::vector<TFileFilter>& SourceFileFilters();

} // namespace tarnwick::app

#pragma once
// The media libraries of the program: loaded from "LibAV" in the program's folder, with
// versioned names, by whatever needs them first (adding files, starting a run, a preview, the
// command line). Once loaded they stay loaded and later calls return at once.

#include "component/av_converter.h"

#include <functional>
#include <string>

namespace tarnwick::app {

// The folder the libraries are loaded from.
std::string MediaLibraryFolder();

// Loads the libraries through the component. On failure gives the component's error text to
// `log` and answers false.
bool LoadMediaLibraries(component::TKivAVConverter& converter,
                        const std::function<void(const std::string&)>& log);

} // namespace tarnwick::app

#pragma once

#include <string>

namespace tarnwick::platform {

// The folder of the running program, ending with "/"; empty when it cannot be found.
std::string ExecutableFolder();

// The folder of the program's own files (presets, default settings, pictures, the user guide
// and the "LibAV" folder), ending with "/": the executable's folder when "LibAV"
// is there (a build, or the program unpacked into one folder), else "../share/tarnwick/"
// beside it when that exists (an installed program), else the executable's folder.
std::string ProgramFilesFolder();

} // namespace tarnwick::platform

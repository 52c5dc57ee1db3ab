/*
 * Finds the media library folder in the program's folder and loads the libraries from it through
 * the component, passing the component's error text to the log when loading fails.
 */
#include "app/core/library_loading.h"

#include "platform/executable_folder.h"

namespace tarnwick::app {

std::string MediaLibraryFolder() { return platform::ProgramFilesFolder() + "LibAV"; }

bool LoadMediaLibraries(component::TKivAVConverter& converter,
                        const std::function<void(const std::string&)>& log) {
    if (converter.LoadLibraries(MediaLibraryFolder(), true)) return true;
    log(converter.LastError);
    return false;
}

} // namespace tarnwick::app

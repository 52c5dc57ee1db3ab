/*
 * Finds the running program's folder through the /proc/self/exe link, and from it the folder that
 * holds the program's own files.
 */
#include "platform/executable_folder.h"

#include <filesystem>
#include <system_error>

namespace tarnwick::platform {

std::string ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    std::string folder = program.parent_path().string();
    // A program at the root gets "/" as its parent, which already ends with the slash.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string ProgramFilesFolder() {
    const std::string beside = ExecutableFolder();
    std::error_code error;
    if (std::filesystem::is_directory(beside + "LibAV", error)) return beside;
    const std::filesystem::path installed =
        std::filesystem::path(beside).parent_path().parent_path() / "share" / "tarnwick";
    if (std::filesystem::is_directory(installed, error)) return installed.string() + "/";
    return beside;
}

} // namespace tarnwick::platform

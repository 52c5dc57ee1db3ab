/*
 * Builds the program's file locations. User settings go under XDG_CONFIG_HOME or the home folder,
 * and program files go under platform::ProgramFilesFolder. The guide's file URL is built here,
 * along with a caption that shows a local address by its decoded file name. SeedSettingsFile
 * combines these paths to copy the shipped settings into the user's folder when none exist there.
 */
#include "app/core/app_paths.h"

#include "platform/atomic_file.h"
#include "platform/executable_folder.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace tarnwick::app {
namespace {

std::string WithSlash(std::string folder) {
    // An empty string becomes "/".
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // The order is HOME if it is set and not empty, then the user's password entry, then "/tmp".
    if (home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

} // namespace

std::string SettingsFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of the home folder.
    if (config && config[0] == '/') return WithSlash(config) + "tarnwick/";
    return WithSlash(HomeFolder()) + ".config/tarnwick/";
}

std::string SettingsFilePath() { return SettingsFolder() + "tarnwick.ini"; }
std::string ShippedSettingsFilePath() { return platform::ProgramFilesFolder() + "tarnwick.ini"; }
std::string PresetsFilePath() { return platform::ProgramFilesFolder() + "tarnwickformat.ini"; }
std::string ListBackgroundPicturePath() {
    return platform::ProgramFilesFolder() + "skin/lvBack.bmp";
}
std::string CoverPicturePath() { return platform::ProgramFilesFolder() + "skin/tarnwickcover.jpg"; }
std::string UserGuidePath() { return platform::ProgramFilesFolder() + "help/tarnwick-guide.html"; }

std::string FileUrl(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            address.push_back(static_cast<char>(c));
        } else {
            address.push_back('%');
            address.push_back(hex[c >> 4]);
            address.push_back(hex[c & 15]);
        }
    }
    return address;
}

std::string UserGuideAddress(std::string_view section) {
    std::string address = FileUrl(UserGuidePath());
    // The section is appended without encoding.
    if (!section.empty()) address.append("#").append(section);
    return address;
}

std::string AddressCaption(std::string_view address) {
    constexpr std::string_view local = "file://";
    if (!address.starts_with(local)) return std::string(address);
    // The "#" fragment is dropped, then only the part after the last "/" is kept; with no slash,
    // npos plus 1 is 0 and the whole path stays. A "%" is decoded only when two hex digits follow
    // it, so "my%20guide.html" shows as "my guide.html".
    std::string_view path = address.substr(0, address.find('#'));
    path = path.substr(path.find_last_of('/') + 1);
    std::string caption;
    for (size_t i = 0; i < path.size(); ++i) {
        int byte = 0;
        if (path[i] == '%' && i + 2 < path.size() &&
            std::from_chars(path.data() + i + 1, path.data() + i + 3, byte, 16).ptr ==
                path.data() + i + 3) {
            caption.push_back(static_cast<char>(byte));
            i += 2;
        } else {
            caption.push_back(path[i]);
        }
    }
    return caption;
}

// Unlike SettingsFolder, this path has no trailing slash.
std::string DefaultOutputFolder() { return WithSlash(HomeFolder()) + "tarnwick"; }

bool SeedSettingsFile() {
    const std::string settings = SettingsFilePath();
    std::error_code error;
    // The error_code overloads keep filesystem failures from throwing. If the existence check
    // fails, the code goes on to copy the file.
    std::filesystem::create_directories(SettingsFolder(), error);
    if (std::filesystem::exists(settings, error)) return true;
    std::string shipped;
    // Returns false when the shipped default cannot be read, leaving no settings file.
    if (!platform::ReadFileContents(ShippedSettingsFilePath(), shipped)) return false;
    // Replacing atomically: a crash while seeding must not leave a half settings file that
    // the next start would take for the user's own.
    return platform::ReplaceFileContents(settings, shipped);
}

} // namespace tarnwick::app

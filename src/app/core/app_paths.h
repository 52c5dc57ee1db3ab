#pragma once
// Where the program's files live. The program's own files (presets, the default settings,
// skin pictures, LibAV) sit in the program's folder (platform::ProgramFilesFolder: beside the
// executable, or in share/tarnwick when installed); the user's settings live in the user's
// configuration folder; output goes below the home folder unless the user chose otherwise.

#include <string>
#include <string_view>

namespace tarnwick::app {

// $XDG_CONFIG_HOME/tarnwick/ when XDG_CONFIG_HOME is an absolute path, else
// $HOME/.config/tarnwick/ (trailing "/").
std::string SettingsFolder();
// The user's settings file, "tarnwick.ini" in SettingsFolder().
std::string SettingsFilePath();
// The default settings file shipped in the program's folder.
std::string ShippedSettingsFilePath();
// The presets file shipped in the program's folder, "tarnwickformat.ini".
std::string PresetsFilePath();
// "skin/lvBack.bmp" and "skin/tarnwickcover.jpg" in the program's folder.
std::string ListBackgroundPicturePath();
std::string CoverPicturePath();
// The user guide shipped in the program's folder, "help/tarnwick-guide.html", and its address
// as a file URL, with "#" and the section when one is given ("adding", "support", ...). The
// guide stands in for the product's web pages.
std::string UserGuidePath();
// "file://" and the absolute path, every byte but letters, digits, "/-._~" percent-encoded.
std::string FileUrl(std::string_view path);
std::string UserGuideAddress(std::string_view section = {});
// What a link to the address says: a web address as it is; a page on this computer by its
// file name ("tarnwick-guide.html"), which is what a reader needs of a long local path.
std::string AddressCaption(std::string_view address);
// "$HOME/tarnwick": the output and snapshot folder until the user picks another one.
std::string DefaultOutputFolder();

// Creates the settings folder and, when the user has no settings file yet, copies the
// shipped default into it. Returns whether a settings file exists afterwards; without one
// every reader gives its default and the first write creates the file.
bool SeedSettingsFile();

} // namespace tarnwick::app

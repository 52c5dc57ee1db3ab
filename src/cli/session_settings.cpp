/*
 * Sets up a run's private settings: a fresh temporary folder holding a copy of the chosen settings
 * file or the user's, opened as an IniStore, with the output folders written into the copy only.
 * The destructor deletes the folder, and the copy with it.
 */
#include "cli/session_settings.h"

#include "app/core/app_paths.h"
#include "app/core/settings_keys.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tarnwick::cli {

namespace fs = std::filesystem;

SessionSettings::SessionSettings(const std::string& outputFolder, const std::string& settingsFile) {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-cli-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    const std::string path = folder_ + "/tarnwick.ini";
    std::error_code error;
    if (!settingsFile.empty()) {
        // A constructor that throws never reaches the destructor, so the folder is removed here
        // instead.
        if (!fs::copy_file(settingsFile, path, error)) {
            fs::remove_all(folder_, error);
            throw std::runtime_error("cannot read the settings file " + settingsFile);
        }
    } else if (app::SeedSettingsFile()) {
        // A failed copy of the user's file is ignored, unlike a failed copy of a file passed in as
        // settingsFile.
        fs::copy_file(app::SettingsFilePath(), path, error);
    }
    store_ = std::make_unique<platform::IniStore>(path);
    if (!outputFolder.empty()) {
        // Relative names are resolved against the current folder: "out/../clips" given in /w is
        // stored as "/w/clips".
        const std::string absolute = fs::absolute(outputFolder).lexically_normal().string();
        app::WriteOutputFolder(*store_, absolute);
        app::WriteSnapshotFolder(*store_, absolute);
    }
}

SessionSettings::~SessionSettings() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

} // namespace tarnwick::cli

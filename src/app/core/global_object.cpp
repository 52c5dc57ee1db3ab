/*
 * The constructor fills the program-wide names, paths and addresses after seeding the settings
 * file. Each one goes through a setter that ignores text too short for it, so the field then keeps
 * its previous content.
 */
#include "app/core/global_object.h"

#include "app/core/app_paths.h"
#include "app/core/program_version.h"

namespace tarnwick::app {
namespace {

// Example: with a minimum of 3, "a.i" (3 characters) is ignored and "a.ini" (5) is taken. With a
// minimum of 0, only empty text is ignored.
void SetWhenLonger(std::string& field, std::string_view text, size_t minimumExclusive) {
    if (text.size() > minimumExclusive) field = text;
}

} // namespace

TGlobalObject::TGlobalObject() {
    SeedSettingsFile();
    // The product has no web site yet: the user guide shipped with the program stands in for
    // its help page and its home page.
    SetHelpPageAddress(UserGuideAddress());
    SetSettingsFile(SettingsFilePath());
    SetPresetsFile(PresetsFilePath());
    SetProductName("Tarnwick");
    SetVersionText(std::string(" ver ") + ProgramVersion() + " ");
    SetWebSiteAddress(UserGuideAddress("tarnwick"));
}

void TGlobalObject::SetHelpPageAddress(std::string_view text) {
    SetWhenLonger(helpPageAddress_, text, 0);
}
void TGlobalObject::SetSettingsFile(std::string_view text) {
    SetWhenLonger(settingsFile_, text, 3);
}
void TGlobalObject::SetPresetsFile(std::string_view text) { SetWhenLonger(presetsFile_, text, 3); }
void TGlobalObject::SetProductName(std::string_view text) { SetWhenLonger(productName_, text, 0); }
void TGlobalObject::SetVersionText(std::string_view text) { SetWhenLonger(versionText_, text, 0); }
void TGlobalObject::SetWebSiteAddress(std::string_view text) {
    SetWhenLonger(webSiteAddress_, text, 0);
}

// Example: RightText("abcdef", 2) gives "ef". A count of 10 returns the whole text, and a count of
// 0 or less returns an empty string.
std::string TGlobalObject::RightText(std::string_view text, int count) {
    if (count <= 0) return {};
    if (static_cast<size_t>(count) >= text.size()) return std::string(text);
    return std::string(text.substr(text.size() - static_cast<size_t>(count)));
}

} // namespace tarnwick::app

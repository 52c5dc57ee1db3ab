/*
 * Lists the built-in presets and reads their data from the presets file. Each preset index maps to
 * a section "formatInfoN" holding its file extension, its format, the nine value lists under the
 * ListKeys names and the default positions under the same names prefixed with "i". ReadValueLists
 * splits the comma lists. The index readers take the same keys from either the presets file or the
 * settings file.
 */
#include "app/core/presets.h"

#include <algorithm>
#include <cctype>

namespace tarnwick::app {
namespace {

bool SameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Indexed by TPresetList, so the order must match that enum's. The same names serve as value-list
// keys and, with an "i" prefix, as index keys.
constexpr std::array<std::string_view, plCount> ListKeys = {
    "VideoSize",  "VideoBitRate", "FrameRate", "VideoEncoder", "AudioBitRate",
    "SampleRate", "AudioEncoder", "Channel",   "Volume"};

} // namespace

const std::array<std::string_view, PresetCount>& PresetNames() {
    static constexpr std::array<std::string_view, PresetCount> names = {
        "iPod Video MPEG-4 (*.mp4)",
        "iPod Video H.264  (*.mp4)",
        "iPod (320 x 240) MPEG-4 Excellent (*.mp4)",
        "iPod (320 x 240) MPEG-4 Normal (*.mp4)",
        "iPod (320 x 240) MPEG-4 Mini (*.mp4)",
        "Apple TV MPEG-4 High 480P (640 x 480) (*.mp4)",
        "Apple TV MPEG-4 Low  480P (640 x 480) (*.mp4)",
        "Apple TV MPEG-4 Normal 480P (640 x 480) (*.mp4)",
        "iPod Touch MPEG-4 Excellent (*.mp4)",
        "iPod Touch MPEG-4 (480 x 320) (*.mp4)",
        "iPod Touch MPEG-4 (320 x 240) (*.mp4)",
        "iPod Touch MPEG-4 Wide Screen (*.mp4)",
        "iPhone MPEG-4 Extra Video (*.mp4)",
        "iPhone MPEG-4 Wide Screen (*.mp4)",
        "Apple H.264 (320 x 240) (*.mp4)",
        "Apple H.264 480P (640 x 480)  (*.mp4)",
        "Apple H.264 720p (1280 x 720) (*.mp4)",
        "M4A MPEG-4 Audio (*.m4a)",
        "M4V MPEG-4 Video (*.m4v)",
        "MP3 MPEG Layer-3 Audio (*.mp3)",
        "AAC Advenced Audio Codec (*.aac)",
    };
    return names;
}

// Appends, so items already in the vector stay in front of the preset names.
void FillPresetList(std::vector<std::string>& items) {
    for (const std::string_view name : PresetNames())
        items.emplace_back(name);
}

std::string PresetSection(int presetIndex) { return "formatInfo" + std::to_string(presetIndex); }

std::string ReadPresetFileExt(const IniStore& presets, int presetIndex) {
    return presets.ReadString(PresetSection(presetIndex), "FileExt", "mp4");
}

std::string ReadPresetFormat(const IniStore& presets, int presetIndex) {
    return presets.ReadString(PresetSection(presetIndex), "Format", "null");
}

// Case-insensitive membership test; the returned text keeps the caller's case, e.g. "AVI" gives
// "AVI".
std::optional<std::string> ForceableFormat(std::string_view format) {
    static constexpr std::string_view forceable[] = {"ipod", "3gp", "3g2", "avi",
                                                     "psp",  "mov", "vcd", "flv"};
    for (const std::string_view name : forceable)
        if (SameText(format, name)) return std::string(format);
    return std::nullopt;
}

std::string_view PresetListKey(TPresetList list) { return ListKeys[list]; }
std::string PresetIndexKey(TPresetList list) {
    std::string key(1, 'i');
    return key.append(ListKeys[list]);
}

TValueList ParseValueList(std::string_view text, bool emptyMeansNull) {
    TValueList list;
    // "null" always means no list, and so does empty text when asked; either returns the list as
    // default-constructed.
    if (text == "null" || (emptyMeansNull && text.empty())) return list;
    std::string item;
    // Splits on every comma with no trimming or quoting: "a, b," gives "a", " b" and "".
    for (const char c : text) {
        if (c == ',') {
            list.Items.push_back(std::move(item));
            item.clear();
        } else {
            item.push_back(c);
        }
    }
    // The text after the last comma is always an item, so an empty text with emptyMeansNull false
    // yields one empty item.
    list.Items.push_back(std::move(item));
    list.Enabled = true;
    return list;
}

std::array<TValueList, plCount> ReadValueLists(const IniStore& presets, int presetIndex) {
    std::array<TValueList, plCount> lists;
    const std::string section = PresetSection(presetIndex);
    for (int i = 0; i < plCount; ++i) {
        const auto list = static_cast<TPresetList>(i);
        // Missing keys read as "null"; lists at or after plVideoEncoder also treat an empty value
        // as no list.
        lists[i] = ParseValueList(presets.ReadString(section, PresetListKey(list), "null"),
                                  list >= plVideoEncoder);
    }
    return lists;
}

namespace {

TListIndexes ReadIndexes(const IniStore& file, int presetIndex) {
    TListIndexes indexes{};
    const std::string section = PresetSection(presetIndex);
    for (int i = 0; i < plCount; ++i)
        indexes[i] = file.ReadInteger(section, PresetIndexKey(static_cast<TPresetList>(i)), 0);
    return indexes;
}

} // namespace

TListIndexes ReadFactoryChoices(const IniStore& presets, int presetIndex) {
    return ReadIndexes(presets, presetIndex);
}

TListIndexes ReadSavedChoices(const IniStore& settings, int presetIndex) {
    return ReadIndexes(settings, presetIndex);
}

} // namespace tarnwick::app

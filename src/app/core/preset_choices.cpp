/*
 * Turns a preset's nine dialog choices into settings-file values. WritePresetChoices writes the
 * output format, the description and the selected positions, then each list's text either as
 * selected or through a translation table. When a table gives nothing, that key is skipped. For
 * the h264 encoder, CopyH264Parameters copies encoder parameters from the presets file's section
 * into the same section of the settings file, each only when its value passes a check.
 */
#include "app/core/preset_choices.h"

#include "app/core/settings_keys.h"
#include "platform/convert.h"

#include <algorithm>
#include <cctype>

namespace tarnwick::app {
namespace {

// Compares without regard to case. The four-iterator std::equal gives false for texts of different
// lengths, and the unsigned char cast keeps std::tolower defined for bytes above 127.
bool SameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

struct TextMapping {
    std::string_view selected;
    std::string_view written;
};

std::optional<std::string> LookUp(std::initializer_list<TextMapping> table,
                                  std::string_view selected) {
    for (const auto& entry : table)
        if (SameText(entry.selected, selected)) return std::string(entry.written);
    return std::nullopt;
}

// Each parameter is read with its H264Keys presets default and written only when it passes its
// check, so a failing value leaves the settings file's earlier one in place.
void CopyH264Parameters(const IniStore& settings, const IniStore& presets,
                        const std::string& section) {
    auto read = [&](TH264Parameter p) {
        return presets.ReadString(section, H264Keys[p].Key, H264Keys[p].PresetsDefault);
    };
    auto write = [&](TH264Parameter p, const std::string& value) {
        settings.WriteString(section, H264Keys[p].Key, value);
    };
    // Copied only when it reads "true" in any case; "False" writes nothing.
    if (const std::string bitExact = read(hpBitExact); SameText(bitExact, "true"))
        write(hpBitExact, bitExact);
    // Copied only when positive; StrToInt raises on non-numeric text, which stops the whole write.
    for (const TH264Parameter p : {hpMaxBitrate, hpBufferSize, hpLevel, hpQscale, hpGop})
        if (const std::string value = read(p); platform::StrToInt(value) > 0) write(p, value);
    const std::string coder = read(hpCoder);
    // Always written: a value below 1, such as "0", becomes "1".
    write(hpCoder, platform::StrToInt(coder) >= 1 ? coder : "1");
    // Copied only for a known profile name, e.g. "Main" but not "extended".
    if (const std::string profile = read(hpProfile); H264ProfileNumber(profile))
        write(hpProfile, profile);
}

} // namespace

// The negative check comes first so the size_t cast cannot turn -1 into a huge position.
TListChoice ChoiceAt(const TValueList& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.Items.size()) return {};
    return {index, list.Items[static_cast<size_t>(index)]};
}

// Three encoders are renamed. The listed others are written as the selected text itself, keeping
// its case, so "MOV" writes "MOV".
std::optional<std::string> VideoEncoderSetting(std::string_view selected) {
    if (auto mapped =
            LookUp({{"mpeg-4", "mpeg4"}, {"xvid", "libxvid"}, {"h264", "libx264"}}, selected))
        return mapped;
    static constexpr std::string_view sameName[] = {
        "3gp",        "3g2",     "mov",     "wmv1",      "wmv2",      "wmv3",
        "flv",        "swf",     "msmpeg4", "msmpeg4v1", "msmpeg4v2", "mpeg1video",
        "mpeg2video", "h263",    "h263p",   "rawvideo",  "rv10",      "rv20",
        "dvvideo",    "huffyuv", "ljpeg",   "mjpeg",     "svq1",      "zlib"};
    for (const std::string_view name : sameName)
        if (SameText(name, selected)) return std::string(selected);
    return std::nullopt;
}

std::optional<std::string> AudioEncoderSetting(std::string_view selected) {
    return LookUp({{"mp3", "libmp3lame"},
                   {"mp2", "mp2"},
                   {"aac", "libfaac"},
                   {"ac-3", "ac3"},
                   {"flac", "flac"},
                   {"amr_nb", "libamr_nb"},
                   {"pcm_s16", "pcm_s16le"},
                   {"pcm_u16", "pcm_u16le"},
                   {"pcm_alaw", "pcm_alaw"},
                   {"pcm_mulaw ", "pcm_mulaw"},
                   {"adpcm_ms", "adpcm_ms"},
                   {"adpcm_ima_wav", "adpcm_ima_wav"},
                   {"wma1", "wmav1"},
                   {"wma2", "wmav2"}},
                  selected);
}

std::optional<std::string> ChannelSetting(std::string_view selected) {
    if (selected == "as source") return "as source";
    if (selected == "mono 1 channel") return "1";
    if (selected == "stereo 2 channels") return "2";
    return std::nullopt;
}

std::optional<std::string> VolumeSetting(std::string_view selected) {
    // Nothing selected: there is no percentage to convert, so nothing is written.
    if (selected.empty()) return std::nullopt;
    // Drops the last character without checking it (the percent sign of "100%") and accepts only
    // the listed percentages. It then scales them to a base of 256: 25% gives 6400 / 100 = 64, and
    // 150% gives 384.
    const int percent = platform::StrToInt(selected.substr(0, selected.size() - 1));
    static constexpr int known[] = {25, 50, 75, 100, 125, 150, 175, 200, 250, 300, 350, 400};
    if (std::find(std::begin(known), std::end(known), percent) == std::end(known))
        return std::nullopt;
    return std::to_string(percent * 256 / 100);
}

std::optional<int> H264ProfileNumber(std::string_view name) {
    if (SameText(name, "baseline")) return 66;
    if (SameText(name, "main")) return 77;
    if (SameText(name, "high")) return 100;
    return std::nullopt;
}

void WritePresetChoices(const IniStore& settings, const IniStore& presets, int presetIndex,
                        const TPresetChoices& choices) {
    const std::string section = PresetSection(presetIndex);
    auto text = [&choices](TPresetList list) -> const std::string& { return choices[list].Text; };
    auto writeMapped = [&](const char* key, const std::optional<std::string>& value) {
        if (value) settings.WriteString(section, key, *value);
    };

    WriteOutputFormat(settings, presetIndex);
    // PresetNames is indexed directly, so an index outside 0..PresetCount-1 writes no description.
    if (presetIndex >= 0 && presetIndex < PresetCount)
        settings.WriteString(section, "Description", PresetNames()[presetIndex]);
    // Positions go under "i"-prefixed keys such as "iVideoSize"; -1 marks a list with nothing
    // selected.
    for (int i = 0; i < plCount; ++i)
        settings.WriteInteger(section, PresetIndexKey(static_cast<TPresetList>(i)),
                              choices[i].Index);

    settings.WriteString(section, "paraVideoSize", text(plVideoSize));
    settings.WriteString(section, "paraVideoBitRate", text(plVideoBitRate));
    settings.WriteString(section, "paraFrameRate", text(plFrameRate));
    writeMapped("paraVideoEncoder", VideoEncoderSetting(text(plVideoEncoder)));
    // For other encoders, H.264 keys already in the settings section stay as they were.
    if (SameText(text(plVideoEncoder), "h264")) CopyH264Parameters(settings, presets, section);

    settings.WriteString(section, "paraSampleRate", text(plSampleRate));
    settings.WriteString(section, "paraAudioBitRate", text(plAudioBitRate));
    writeMapped("paraChannel", ChannelSetting(text(plChannel)));
    writeMapped("paraVolume", VolumeSetting(text(plVolume)));
    writeMapped("paraAudioEncoder", AudioEncoderSetting(text(plAudioEncoder)));
}

} // namespace tarnwick::app

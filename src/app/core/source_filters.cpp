/*
 * Builds, once, the open dialog's filter list from three extension groups: each group becomes
 * "*."-prefixed patterns, and a combined filter joins them ahead of the per-kind filters and a
 * catch-all.
 */
#include "app/core/source_filters.h"

namespace tarnwick::app {
namespace {

// Prefixes each extension with "*." in the order given, so {"AVI", "MP4"} yields "*.AVI", "*.MP4".
std::vector<std::string> Patterns(std::initializer_list<const char*> extensions) {
    std::vector<std::string> patterns;
    for (const char* extension : extensions)
        patterns.push_back(std::string("*.") + extension);
    return patterns;
}

} // namespace

const std::vector<TFileFilter>& SourceFileFilters() {
    // The list is made on the first call and the same static vector is returned by reference
    // afterwards, so callers may hold the reference for the program's life.
    static const std::vector<TFileFilter> filters = [] {
        // The designed lists, then the kinds the program converts as well that they miss.
        const auto video =
            Patterns({"AVI", "AVM",  "ASF", "WMV",  "AVS",  "FLV", "MKV",  "MOV", "3GP", "MP4",
                      "MPG", "MPEG", "DAT", "OGM",  "VOB",  "RM",  "RMVB", "TS",  "TP",  "IFO",
                      "NSV", "SWF",  "M4V", "WEBM", "M2TS", "MTS", "DV",   "OGV", "3G2"});
        const auto audio = Patterns({"MP3", "AAC", "WAV", "WMA", "CDA", "FLAC", "M4A", "MID",
                                     "MKA", "MP2", "MPA", "MPC", "APE", "OFR",  "OGG", "RA",
                                     "WV",  "TTA", "AC3", "DTS", "OGA", "OPUS"});
        const auto picture = Patterns({"BMP", "GIF", "JPEG", "JPG", "PNG"});
        // The combined filter keeps video, then audio, then picture patterns, in their group
        // order.
        std::vector<std::string> all = video;
        all.insert(all.end(), audio.begin(), audio.end());
        all.insert(all.end(), picture.begin(), picture.end());
        return std::vector<TFileFilter>{{"Video/Audio/Picture Files", all},
                                        {"Video Files", video},
                                        {"Audio Files", audio},
                                        {"Picture Files", picture},
                                        // Every file, also one without a dot in its name.
                                        {"All Files", {"*"}}};
    }();
    return filters;
}

} // namespace tarnwick::app

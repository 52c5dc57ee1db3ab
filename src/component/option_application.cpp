/*
 * Copies the application's option records into an engine job before its file is opened, and turns
 * the record formats into the job's units: milliseconds to microseconds, local day counts to Unix
 * seconds, and fixed-size texts to strings. Most numeric fields reach the job only when positive,
 * so their cleared values leave the job's own setting, while codec names, languages, sync methods,
 * CopyTs and the pad colour are passed unconditionally. ApplyTargetOptions maps the target and
 * norm codes to preset names. ParseHookRanges rebuilds the job's hook ranges from text, sorted by
 * end, and restarts its range index.
 */
#include "component/option_application.h"

#include "platform/convert.h"
#include "platform/time_zone.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

namespace tarnwick::component {
namespace {

// Days from 30 Dec 1899 to 1 Jan 1970.
constexpr double UnixEpochDays = 25569.0;
constexpr double SecondsPerDay = 86400.0;

// Milliseconds text as microseconds; -1 ms when malformed or empty. Values too large for
// microseconds are cut to the largest that fit.
int64_t RangeEdgeUs(const std::string& text) {
    // Stays -1 whenever StrToInt64 raises EConvertError, so such an edge becomes -1000 µs.
    int64_t ms = -1;
    try {
        ms = platform::StrToInt64(platform::Trim(text));
    } catch (const platform::EConvertError&) {
    }
    // Clamping before the multiply keeps the product inside int64; e.g. "2500" gives 2500000 µs.
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 1000;
    return std::clamp(ms, -limit, limit) * 1000;
}

} // namespace

void ApplyInputOptions(engine::TCustomFFmpeg& job, const TInputOptions& options) {
    job.ApplyOptionText(options.ExtOptions);
    job.SetInputFormat(options.ForceFormat);
    // Widening before the multiply stops a large millisecond count from overflowing int32.
    job.SetStartTimeUs(static_cast<int64_t>(options.StartTime) * 1000);
    job.SetProgramId(options.ProgramId);
}

void ApplyOutputOptions(engine::TCustomFFmpeg& job, const TOutputOptions& options) {
    job.SetOutputFormat(options.ForceFormat);
    if (options.PacketSize > 0) job.SetGenericIntOption("packetsize", options.PacketSize);
    if (options.MuxRate > 0) job.SetGenericIntOption("muxrate", options.MuxRate);
    if (options.MuxDelay > 0) job.MuxMaxDelay = options.MuxDelay;
    if (options.MuxPreload > 0) job.MuxPreload = options.MuxPreload;

    job.SetAudioCodec(options.AudioCodec);
    if (options.AudioDisable) job.AudioDisable = true;
    // Zero is a real volume here, so only a negative value leaves the job's volume alone.
    if (options.AudioVolume >= 0) job.AudioVolume = options.AudioVolume;
    if (options.AudioChannels > 0) job.AudioChannels = options.AudioChannels;
    if (options.AudioSampleRate > 0) job.AudioSampleRate = options.AudioSampleRate;
    if (options.AudioBitrate > 0) job.SetGenericIntOption("ab", options.AudioBitrate);
    if (options.AudioBitrateTolerance > 0)
        job.SetGenericIntOption("abt", options.AudioBitrateTolerance);
    job.AudioLanguage = options.AudioLanguage;
    job.AudioSyncMethod = options.AudioSync;

    job.SetAudioTag(options.AudioTag);
    job.SetVideoCodec(options.VideoCodec);
    if (options.VideoDisable) job.VideoDisable = true;
    // The size comes before the crops, so they are taken from the size just set.
    job.SetFrameRate(options.FrameRate);
    job.SetFrameSize(options.FrameSize);
    job.SetAspect(options.FrameAspect);
    job.SetCropTop(options.CropTop);
    job.SetCropBottom(options.CropBottom);
    job.SetCropLeft(options.CropLeft);
    job.SetCropRight(options.CropRight);
    job.SetPadTop(options.PadTop);
    job.SetPadBottom(options.PadBottom);
    job.SetPadLeft(options.PadLeft);
    job.SetPadRight(options.PadRight);
    // Always: a record's black replaces the engine's default pad colour.
    job.SetPadColor(options.PadColor);

    if (options.Gop > 0) job.SetGenericIntOption("gop", options.Gop);
    if (options.VideoBitrate > 0) job.SetGenericIntOption("vb", options.VideoBitrate);
    if (options.VideoMaxRate > 0) job.SetGenericIntOption("maxrate", options.VideoMaxRate);
    if (options.VideoMinRate > 0) job.SetGenericIntOption("minrate", options.VideoMinRate);
    if (options.VideoBitrateTolerance > 0)
        job.SetGenericIntOption("bt", options.VideoBitrateTolerance);
    if (options.VideoBufSize > 0) job.SetGenericIntOption("bufsize", options.VideoBufSize);
    job.VideoSyncMethod = options.VideoSync;

    job.SetVideoTag(options.VideoTag);
    if (!options.VideoFilters.empty()) job.VideoFilters = options.VideoFilters;
    if (options.AdaptiveDeinterlace) job.AdaptiveDeinterlace = true;
    if (options.SubtitleDisable) job.SubtitleDisable = true;
    job.SubtitleLanguage = options.SubtitleLanguage;
    job.CopyTs = options.CopyTs;

    job.SetRecordingTimeMs(options.RecordingTime);
    // Zero stamps the current wall-clock time; a negative value leaves the job's stamp untouched.
    if (options.Timestamp == 0)
        job.RecTimestamp = std::time(nullptr);
    else if (options.Timestamp > 0)
        job.RecTimestamp = LocalDaysToUnixSeconds(options.Timestamp);
    if (options.Year > 0) job.Year = options.Year;
    if (options.Track > 0) job.Track = options.Track;

    // Each text stops at the field's first NUL, or takes the whole array when there is none.
    job.SetTitle(RecordText(options.Title));
    job.SetAuthor(RecordText(options.Author));
    job.SetCopyright(RecordText(options.Copyright));
    job.SetComment(RecordText(options.Comment));
    job.SetAlbum(RecordText(options.Album));
    job.SetGenre(RecordText(options.Genre));
}

void ApplyTargetOptions(engine::TCustomFFmpeg& job, const TOutputOptions& options) {
    static const char* const types[] = {"vcd", "svcd", "dvd"};
    // Target 1 to 3 indexes the preset names, so 2 selects "svcd"; any other value applies no
    // preset.
    if (options.Target < 1 || options.Target > 3) return;
    const char* norm = options.TargetNorm == 1 ? "pal" : options.TargetNorm == 2 ? "ntsc" : "auto";
    // Only 1 selects PAL as the default norm; every other value, 0 included, selects NTSC.
    job.ApplyTarget(types[options.Target - 1], norm,
                    options.TargetDefaultNorm == 1 ? "pal" : "ntsc");
}

void ParseHookRanges(engine::TCustomFFmpeg& job, const std::string& text) {
    std::vector<engine::THookRange> ranges;
    const std::string all = platform::Trim(text);
    size_t start = 0;
    while (start < all.size()) {
        // A piece runs to the next comma or to the end; a trailing comma ends the loop without an
        // empty piece.
        size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        const std::string piece = platform::Trim(all.substr(start, end - start));
        start = end + 1;
        const size_t dash = piece.find('-');
        // "100-250" yields 100000 to 250000 µs; "-500" has an empty start that becomes -1000 µs,
        // yet the range is kept.
        const int64_t from = RangeEdgeUs(piece.substr(0, dash));
        const int64_t to = RangeEdgeUs(dash == std::string::npos ? "" : piece.substr(dash + 1));
        // A piece with no dash has the end -1000 µs and is dropped, as is any range whose end
        // precedes its start.
        if (to >= from && to >= 0) ranges.push_back({from, to});
    }
    // The stable sort keeps the text order among ranges that share an end.
    std::stable_sort(
        ranges.begin(), ranges.end(),
        [](const engine::THookRange& a, const engine::THookRange& b) { return a.EndUs < b.EndUs; });
    job.HookRanges = std::move(ranges);
    job.HookRangeIndex = 0;
}

int64_t LocalDaysToUnixSeconds(double days) {
    // Trace: with days 25570.0 and an offset of 3600 s, zoneDays is 1/24 and the result is (1 -
    // 1/24) x 86400 = 82800 s.
    const double zoneDays = platform::LocalStandardOffsetSeconds() / SecondsPerDay;
    const double seconds = std::nearbyint((days - UnixEpochDays - zoneDays) * SecondsPerDay);
    // A date beyond any calendar is cut rather than overflowing.
    constexpr double limit = 4.0e18;
    return static_cast<int64_t>(std::clamp(seconds, -limit, limit));
}

} // namespace tarnwick::component

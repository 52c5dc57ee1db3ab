/*
 * Opens input files and checks the kinds of stream they hold. OpenInputFile hands the pending
 * picture and sound settings to the demuxer as options, probes the streams, creates one decoder
 * context per stream and copies the stream's size, aspect, rate and sound format back into the
 * job's fields, then registers the file and fills the per-file tables at its index. The per-file
 * settings are consumed whether the open succeeds or not. LeaveOutUnconvertibleKinds later
 * compares the opened decoders against the kinds asked for and drops the kinds no input can
 * supply.
 */
#include "engine/custom_ffmpeg.h"

#include "binding/media_functions.h"
#include "engine/display_orientation.h"
#include "engine/open_errors.h"
#include "engine/stream_usability.h"
#include "platform/codec_lock.h"
#include "platform/ffmpeg_exception.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <iterator>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// Only '/' counts as a separator: "Clip.RMVB" gives ".rmvb", while "/v1.0/movie" gives an empty
// string because its last dot lies before the last slash.
std::string LowerExtension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = fileName.substr(dot);
    for (char& ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext;
}

// RealMedia decoders report no pixel format until they decode; the scaler needs one.
bool IsRealMediaExtension(const std::string& ext) {
    // An extension matches when it is a prefix of ".rmvb", so ".rm" and ".rmvb" both count and
    // ".rmx" does not.
    static const std::string realMedia = ".rmvb";
    return !ext.empty() && ext.size() <= realMedia.size() &&
           realMedia.compare(0, ext.size(), ext) == 0;
}

void SetOption(AVDictionary** options, const char* key, const std::string& value) {
    // With flags 0 the dictionary keeps its own copies of key and value, so the temporary string
    // may go; the result is not checked.
    AV.av_dict_set(options, key, value.c_str(), 0);
}

// The pending picture and sound settings as demuxer options, so that raw and device inputs,
// which carry no such parameters themselves, still get them. Unset values stay out.
AVDictionary* DemuxerOptions(const TCustomFFmpeg& job) {
    AVDictionary* options = nullptr;
    // A rate of 30000/1001 is passed as the text "30000/1001"; a zero numerator or denominator
    // leaves the option out.
    if (job.FrameRate.num > 0 && job.FrameRate.den > 0)
        SetOption(&options, "framerate",
                  std::to_string(job.FrameRate.num) + "/" + std::to_string(job.FrameRate.den));
    if (job.AudioSampleRate > 0)
        SetOption(&options, "sample_rate", std::to_string(job.AudioSampleRate));
    if (job.AudioChannels > 0) SetOption(&options, "channels", std::to_string(job.AudioChannels));
    // The padding is added in: a 640x480 frame with 8 lines padded above and below asks for
    // "640x496".
    const int width = job.FrameWidth + job.PadLeft + job.PadRight;
    const int height = job.FrameHeight + job.PadTop + job.PadBottom;
    if (width > 0 && height > 0)
        SetOption(&options, "video_size", std::to_string(width) + "x" + std::to_string(height));
    // Negative numbers are treated as unset, and a format the library cannot name is left out.
    if (job.FramePixFmt >= 0) {
        const char* name = AV.av_get_pix_fmt_name(static_cast<AVPixelFormat>(job.FramePixFmt));
        if (name) SetOption(&options, "pixel_format", name);
    }
    if (job.VideoChannel != 0) SetOption(&options, "channel", std::to_string(job.VideoChannel));
    if (!job.VideoStandard.empty()) SetOption(&options, "standard", job.VideoStandard);
    // Looping a picture sequence is the image demuxer's own option in this generation.
    if (job.LoopInput) SetOption(&options, "loop", "1");
    return options;
}

// The settings that belong to one input file only, consumed whether it opened or not.
void ResetPerFileInputSettings(TCustomFFmpeg& job) {
    // Rate, size and sound settings are not reset here; only these per-file choices are.
    job.ForcedInputFormat = nullptr;
    job.ForcedOutputFormat = nullptr;
    job.VideoChannel = 0;
    job.RateEmulation = false;
    job.VideoCodecName.clear();
    job.AudioCodecName.clear();
    job.SubtitleCodecName.clear();
}

// A zero denominator yields 0 rather than a division by zero.
double RationalValue(AVRational value) { return value.den ? av_q2d(value) : 0.0; }

} // namespace

bool TCustomFFmpeg::OpenInputFile(const std::string& fileName) {
    // A preallocated context, so the forced codec ids and format options reach the demuxer.
    // Closing it as an input also frees it before it is opened.
    binding::InputContextHandle context(AV.avformat_alloc_context());
    binding::DictionaryHandle demuxerOptions;
    std::vector<binding::CodecContextHandle> decoders;
    // Every failure path goes through this, freeing the decoders and the context and consuming the
    // per-file settings before returning false.
    auto fail = [&] {
        decoders.clear();
        context.reset();
        ResetPerFileInputSettings(*this);
        return false;
    };
    if (!context) {
        LastErrorText = OpenErrorText(fileName, AVERROR(ENOMEM));
        return fail();
    }

    // Built before the codec lookups; if one fails, the handle frees the options.
    demuxerOptions.reset(DemuxerOptions(*this));
    AVCodecID videoId, audioId, subtitleId;
    if (!FindCodecId(VideoCodecName, AVMEDIA_TYPE_VIDEO, false, videoId) ||
        !FindCodecId(AudioCodecName, AVMEDIA_TYPE_AUDIO, false, audioId))
        return fail();
    ApplyContextOptions(context, FormatOptions, AV_OPT_FLAG_DECODING_PARAM);
    if (!FindCodecId(SubtitleCodecName, AVMEDIA_TYPE_SUBTITLE, false, subtitleId)) return fail();
    // The forced ids make the demuxer report these codecs for its streams.
    context->video_codec_id = PgmyuvCompatibility ? AV_CODEC_ID_PGMYUV : videoId;
    context->audio_codec_id = audioId;
    context->subtitle_codec_id = subtitleId;

    // The library frees a preallocated context when opening fails.
    const int openResult = AV.avformat_open_input(context.Receive(), fileName.c_str(),
                                                  ForcedInputFormat, demuxerOptions.Receive());
    if (openResult < 0) {
        LastErrorText =
            OpenErrorText(fileName, InputOpenFailure(fileName, ForcedInputFormat, openResult));
        return fail();
    }
    demuxerOptions.reset();

    // A ProgramId of 0 keeps every program; otherwise packets of all other programs are discarded
    // by the demuxer.
    if (ProgramId != 0)
        for (unsigned i = 0; i < context->nb_programs; ++i)
            if (context->programs[i]->id != ProgramId)
                context->programs[i]->discard = AVDISCARD_ALL;

    int infoResult;
    {
        // The lock is held only for the probe, which opens decoders internally.
        std::lock_guard lock(platform::CodecLock());
        infoResult = AV.avformat_find_stream_info(context, nullptr);
    }
    if (infoResult < 0) {
        LastErrorText = fileName + ": could not find codec parameters";
        return fail();
    }

    // Times are in AV_TIME_BASE units: a start of 10 s in a file whose container starts at 1.4 s
    // gives a seek target of 11,400,000. Even with no start the container's start enters the
    // offset below.
    int64_t timestamp = StartTime;
    if (context->start_time != AV_NOPTS_VALUE) timestamp += context->start_time;
    const bool cutBeforeStart = StartTime != 0;
    // The seek goes back to a point at or before the target, which is why the file is marked for
    // cutting; StartTime is cleared so the next input does not seek again.
    if (StartTime != 0) {
        AV.av_seek_frame(context, -1, timestamp, AVSEEK_FLAG_BACKWARD);
        StartTime = 0;
    }

    const std::string extension = LowerExtension(fileName);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        // Decoder contexts are pushed in stream order, so decoders[i] belongs to streams[i]; a
        // stream without a known decoder still gets a generic context.
        AVCodecContext* decoder = decoders.emplace_back(
            AV.avcodec_alloc_context3(AV.avcodec_find_decoder(parameters->codec_id)));
        if (!decoder || AV.avcodec_parameters_to_context(decoder, parameters) < 0) {
            LastErrorText = OpenErrorText(fileName, AVERROR(ENOMEM));
            return fail();
        }
        // The decoder reads packet timestamps in the stream's own time base.
        decoder->pkt_timebase = stream->time_base;
        decoder->thread_count = ThreadCount;
        // An unknown type consumes the per-file settings as any failure does, but is reported by
        // throwing instead of returning false.
        if (parameters->codec_type < AVMEDIA_TYPE_UNKNOWN ||
            parameters->codec_type > AVMEDIA_TYPE_ATTACHMENT) {
            fail();
            throw FFMpegException("invalid codec_type");
        }
        switch (parameters->codec_type) {
        case AVMEDIA_TYPE_VIDEO: {
            ApplyContextOptions(decoder, CodecOptions[AVMEDIA_TYPE_VIDEO],
                                AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
            // These job fields are overwritten by each video stream, so with several the last
            // one's values remain.
            FrameHeight = decoder->height;
            FrameWidth = decoder->width;
            // The stream's sample aspect wins over the decoder's and is turned into a display
            // aspect: 720x576 with 16/15 gives 1.333, 1920x1080 with none gives 1.778. With no
            // size, a sample aspect stays as it is and none at all becomes 4/3.
            double ratio = stream->sample_aspect_ratio.num
                               ? RationalValue(stream->sample_aspect_ratio)
                               : RationalValue(decoder->sample_aspect_ratio);
            if (FrameWidth * FrameHeight != 0)
                ratio = ratio != 0 ? FrameWidth * ratio / FrameHeight
                                   : static_cast<double>(FrameWidth) / FrameHeight;
            else if (ratio == 0)
                ratio = 4.0 / 3.0;
            FrameAspectRatio = static_cast<float>(ratio);
            // Sizes and aspect as the stream displays its pictures, which the transcode turns.
            if (StreamOrientation(*stream).Transpose) {
                std::swap(FrameWidth, FrameHeight);
                if (FrameAspectRatio > 0) FrameAspectRatio = 1 / FrameAspectRatio;
            }
            if (decoder->pix_fmt == AV_PIX_FMT_NONE && IsRealMediaExtension(extension))
                decoder->pix_fmt = AV_PIX_FMT_YUV420P;
            FramePixFmt = decoder->pix_fmt;
            // The low-resolution decoding flag and the motion-estimation threshold's debug
            // flag have no fields in this library generation: nothing to set for them.
            const AVRational codecRate = stream->avg_frame_rate;
            const AVRational realRate = stream->r_frame_rate;
            // Logged only when the average rate is valid, differs from the container rate and a
            // log handler at positive verbosity is set.
            if (codecRate.num && codecRate.den && av_cmp_q(codecRate, realRate) != 0 &&
                Verbose > 0 && LogHandler)
                LogFormat(1,
                          "Seems stream %d codec frame rate differs from container frame rate: "
                          "%2.2f (%d/%d) -> %2.2f (%d/%d)",
                          static_cast<int>(i), av_q2d(codecRate), codecRate.num, codecRate.den,
                          RationalValue(realRate), realRate.num, realRate.den);
            // The container's real rate is kept either way.
            FrameRate = realRate;
            if (VideoDisable)
                stream->discard = AVDISCARD_ALL;
            else if (VideoDiscard != 0)
                stream->discard = static_cast<AVDiscard>(VideoDiscard);
            break;
        }
        case AVMEDIA_TYPE_AUDIO:
            ApplyContextOptions(decoder, CodecOptions[AVMEDIA_TYPE_AUDIO],
                                AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
            // As with video, a later audio stream overwrites the earlier one's values.
            AudioChannels = decoder->ch_layout.nb_channels;
            AudioSampleRate = decoder->sample_rate;
            AudioSampleFmt = decoder->sample_fmt;
            if (AudioDisable) stream->discard = AVDISCARD_ALL;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            if (SubtitleDisable) stream->discard = AVDISCARD_ALL;
            break;
        default: // data and attachments: nothing to take over
            break;
        }
    }

    // The total grows to the longest input seen: a 2-hour duration of 7,200,000,000 µs becomes
    // 7,200,000 ms, held within the int32 range.
    if (context->duration != AV_NOPTS_VALUE)
        TotalOutputDurationMs = static_cast<int32_t>(
            std::clamp<int64_t>(std::max<int64_t>(TotalOutputDurationMs, context->duration / 1000),
                                INT32_MIN, INT32_MAX));

    int index;
    try {
        // Adding past the table's capacity throws; the message becomes the error text and the
        // context is still freed by fail.
        index = AddInputFile(context);
    } catch (const FFMpegException& error) {
        LastErrorText = error.what();
        return fail();
    }
    // Released only after the add succeeded; before this, failure paths free it.
    context.release(); // the table owns it now
    InputCodecContexts[index] = std::move(decoders);
    InputRateEmulation[index] = RateEmulation;
    InputCutBeforeStart[index] = cutBeforeStart;
    // Without timestamp copying the input is shifted so its start lands at zero: a target of
    // 11,400,000 with no offset option gives -11,400,000.
    InputTsOffset[index] = CopyTs ? InputTsOffsetOption : InputTsOffsetOption - timestamp;
    if (Verbose >= 0) AV.av_dump_format(InputFiles[index], index, fileName.c_str(), 0);
    ResetPerFileInputSettings(*this);
    return true;
}

// Scans every opened file; an out-of-range stream type throws rather than being skipped.
void TCustomFFmpeg::CheckInputStreamTypes(bool& hasVideo, bool& hasAudio, bool& hasSubtitle) {
    hasVideo = hasAudio = hasSubtitle = false;
    for (int file = 0; file < InputFileCount; ++file) {
        const AVFormatContext* input = InputFiles[file];
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVMediaType type = input->streams[i]->codecpar->codec_type;
            if (type < AVMEDIA_TYPE_UNKNOWN || type > AVMEDIA_TYPE_ATTACHMENT)
                throw FFMpegException("invalid codec_type of input file");
            hasVideo |= type == AVMEDIA_TYPE_VIDEO;
            hasAudio |= type == AVMEDIA_TYPE_AUDIO;
            hasSubtitle |= type == AVMEDIA_TYPE_SUBTITLE;
        }
    }
}

// Two passes: first find, for each kind asked for and not disabled, whether any stream of that
// kind in any input has no reason to be unusable. If no wanted kind qualifies, the flags stay and
// nothing is logged; otherwise each wanted kind without a usable stream is switched off and every
// one of its streams is logged and recorded.
void TCustomFFmpeg::LeaveOutUnconvertibleKinds(bool& useVideo, bool& useAudio, bool& useSubtitle) {
    struct Kind {
        AVMediaType type;
        const char* name;
        // A reference to the caller's flag, so clearing it here clears the caller's argument.
        bool& use;
        bool copy;
        bool wanted = false;
        bool convertible = false;
    };
    Kind kinds[] = {{AVMEDIA_TYPE_VIDEO, "video", useVideo, VideoStreamCopy},
                    {AVMEDIA_TYPE_AUDIO, "audio", useAudio, AudioStreamCopy},
                    {AVMEDIA_TYPE_SUBTITLE, "subtitle", useSubtitle, SubtitleStreamCopy}};
    // Indexed in the same order as kinds.
    const bool disabled[] = {VideoDisable, AudioDisable, SubtitleDisable};
    bool anyConvertible = false;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        Kind& kind = kinds[k];
        kind.wanted = kind.use && !disabled[k];
        if (!kind.wanted) continue;
        // The search stops after the first file holding a usable stream of this kind.
        for (int f = 0; f < InputFileCount && !kind.convertible; ++f) {
            const auto& decoders = InputCodecContexts[f];
            for (size_t s = 0; s < decoders.size(); ++s)
                if (decoders[s] && decoders[s]->codec_type == kind.type &&
                    WhyStreamUnusable(*InputFiles[f]->streams[s], *decoders[s], kind.copy).empty())
                    kind.convertible = true;
        }
        anyConvertible |= kind.convertible;
    }
    if (!anyConvertible) return;
    for (Kind& kind : kinds) {
        if (!kind.wanted || kind.convertible) continue;
        kind.use = false;
        for (int f = 0; f < InputFileCount; ++f) {
            const auto& decoders = InputCodecContexts[f];
            for (size_t s = 0; s < decoders.size(); ++s) {
                if (!decoders[s] || decoders[s]->codec_type != kind.type) continue;
                const AVStream& stream = *InputFiles[f]->streams[s];
                char text[512];
                // Cover art gets its own message instead of the unusable reason.
                if (IsCoverArt(stream))
                    std::snprintf(text, sizeof text,
                                  "Input stream #%d.%zu (%s) is cover art (an attached picture) "
                                  "and is left out",
                                  f, s, kind.name);
                else
                    std::snprintf(
                        text, sizeof text,
                        "Input stream #%d.%zu (%s) cannot be converted (%s) and is left out", f, s,
                        kind.name, WhyStreamUnusable(stream, *decoders[s], kind.copy).c_str());
                Log(1, text);
                // The type is stored as the libraries' media type number with the same text that
                // was logged.
                LeftOutStreams.push_back({kind.type, text});
            }
        }
    }
}

} // namespace tarnwick::engine

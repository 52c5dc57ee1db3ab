/*
 * Builds the video, audio and subtitle streams of an output from the job's pending settings for
 * each kind. Each New*Stream method first settles what can refuse the stream: the codec lookup
 * and, for video, the rate-control overrides. It then allocates a codec context and files it with
 * a stream-copy flag at the stream's index in the job's tables for that output, and hands the
 * pending bitstream filter chain to the stream. Next it fills the context from the job's settings
 * and copies it into the stream's codec parameters. Codec name and language are cleared whether
 * the stream is made or refused; the disable and copy flags are cleared only after success.
 */
#include "engine/custom_ffmpeg.h"

#include "binding/media_functions.h"
#include "binding/rational_helpers.h"
#include "engine/codec_tags.h"
#include "engine/encoder_pixel_format.h"
#include "platform/ffmpeg_exception.h"

#include <cstdlib>
#include <cstring>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

// The library's override record; the job's field of the same name holds the option text.
using LibraryRcOverride = ::RcOverride;

namespace {

// The index `output` has, or will get while it is being opened, in OutputFiles.
int OutputIndex(const TCustomFFmpeg& job, const AVFormatContext* output) {
    // A linear search. An output still being opened is not in the table yet, so it gets
    // OutputFileCount, the free index where OpenOutputFile already filed it.
    for (int i = 0; i < job.OutputFileCount; ++i)
        if (job.OutputFiles[i] == output) return i;
    return job.OutputFileCount;
}

// A stream of `output` with `context` filed as its codec context, or nullptr (and the context
// freed) when the output holds as many streams as the job's tables have room for.
AVStream* NewStream(TCustomFFmpeg& job, AVFormatContext* output, int file,
                    binding::CodecContextHandle context, bool copy) {
    // A null context, from a failed allocation, refuses the stream as well; every caller reports
    // both cases as "Could not alloc stream".
    if (!context || output->nb_streams >= static_cast<unsigned>(MaxStreamsPerFile)) return nullptr;
    AVStream* stream = AV.avformat_new_stream(output, nullptr);
    if (!stream) return nullptr;
    // The tables are grown to cover the library's index for the new stream, so the context and the
    // copy flag sit at that same index; new copy flags start as false.
    const size_t index = static_cast<size_t>(stream->index);
    auto& contexts = job.OutputCodecContexts[file];
    auto& copies = job.OutputStreamCopy[file];
    if (contexts.size() <= index) contexts.resize(index + 1);
    if (copies.size() <= index) copies.resize(index + 1, false);
    contexts[index] = std::move(context);
    copies[index] = copy;
    return stream;
}

void MoveBitstreamFilters(TCustomFFmpeg& job, int file, const AVStream* stream,
                          BitstreamFilterChain& pending) {
    // Clearing after the move guarantees an empty pending chain for the next stream of this kind,
    // since a moved-from object's contents are not promised to be empty.
    job.BitstreamFilterTable[file][stream->index] = std::move(pending);
    pending.clear();
}

// Reads one signed decimal number; false when there is none.
bool ReadNumber(const char*& text, int& value) {
    // strtol skips leading blanks and takes a sign; `end == text` means no digits were found. For
    // "12,40,3" it reads 12 and leaves `text` on the comma.
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text) return false;
    value = static_cast<int>(number);
    text = end;
    return true;
}

// "start,end,q/start,end,q...": any single character separates the three numbers. A q of 1
// or more is a fixed quantiser; below 1 it is minus the quality factor in percent.
bool ParseRcOverride(const std::string& text, std::vector<LibraryRcOverride>& overrides) {
    const char* p = text.c_str();
    while (p && *p) {
        LibraryRcOverride entry{};
        int q = 0;
        // After each of the first two numbers, `!*p++` fails at the end of the text and otherwise
        // steps over the separator, whatever it is, so "0:100x5" parses like "0,100,5".
        if (!ReadNumber(p, entry.start_frame) || !*p++) return false;
        if (!ReadNumber(p, entry.end_frame) || !*p++) return false;
        if (!ReadNumber(p, q)) return false;
        // Worked values: q 4 gives qscale 4 with factor 1.0; q -80 gives qscale 0 with factor 0.8;
        // q 0 gives qscale 0 with factor 0.
        if (q >= 1) {
            entry.qscale = q;
            entry.quality_factor = 1.0f;
        } else {
            entry.qscale = 0;
            entry.quality_factor = -q / 100.0f;
        }
        overrides.push_back(entry);
        // Anything after the third number up to the next '/' is skipped, and without a '/' the
        // loop ends. "0,99,2/100,199,-50" yields two entries. Empty text yields none and still
        // succeeds.
        p = std::strchr(p, '/');
        if (p) ++p;
    }
    return true;
}

uint16_t* LibraryMatrix(const std::vector<uint16_t>& matrix) {
    // Only a full 8×8 matrix of 64 entries is copied; any other size gives nullptr and leaves the
    // context without that matrix. The copy is made with av_malloc so the library can free it with
    // the context.
    if (matrix.size() != 64) return nullptr;
    auto* copy = static_cast<uint16_t*>(AV.av_malloc(64 * sizeof(uint16_t)));
    if (copy) std::memcpy(copy, matrix.data(), 64 * sizeof(uint16_t));
    return copy;
}

// The encoder's own list wins over a pending format it cannot take.
template <typename Format> Format SupportedFormat(Format wanted, const Format* list, Format end) {
    // No list means the encoder takes any format. Otherwise the list runs up to the sentinel
    // `end`. For example, S16 wanted against {FLTP, NONE} gives FLTP, while a list whose first
    // entry is `end` keeps the wanted format.
    if (!list) return wanted;
    for (const Format* f = list; *f != end; ++f)
        if (*f == wanted) return wanted;
    return list[0] != end ? list[0] : wanted;
}

void SetLanguage(AVStream* stream, std::string& language) {
    // At most three bytes are kept. The pending language is cleared either way, so it applies to
    // one stream only.
    if (!language.empty())
        AV.av_dict_set(&stream->metadata, "language", language.substr(0, 3).c_str(), 0);
    language.clear();
}

// Requested tags a container cannot store are dropped here so that writing the header does not
// fail over them.
void DropUnstorableTag(TCustomFFmpeg& job, const AVFormatContext* output, AVCodecContext* context) {
    // Nothing to check when no tag was requested, when no codec is set (as for a copied stream),
    // or when the container accepts the tag.
    if (!context->codec_tag || context->codec_id == AV_CODEC_ID_NONE ||
        OutputCanStoreTag(output->oformat, context->codec_id, context->codec_tag,
                          output->strict_std_compliance))
        return;
    job.LogFormat(1, "Codec tag %s cannot be stored for %s in %s; the container's own tag is used",
                  TagText(context->codec_tag).c_str(), AV.avcodec_get_name(context->codec_id),
                  output->oformat->name);
    context->codec_tag = 0;
}

} // namespace

// Adds one video stream to `output` from the pending video settings and throws FFMpegException
// when the stream is refused.
void TCustomFFmpeg::NewVideoStream(AVFormatContext* output) {
    const int file = OutputIndex(*this, output);
    // Everything that can refuse the stream is settled before the output changes.
    AVCodecID codecId = AV_CODEC_ID_NONE;
    const AVCodec* encoder = nullptr;
    std::vector<LibraryRcOverride> overrides;
    if (!VideoStreamCopy) {
        if (VideoCodecName.empty()) {
            // With no name given, this is the container's default video codec for the file name.
            // The encoder may be null if none is available for that codec.
            codecId = AV.av_guess_codec(output->oformat, nullptr, output->url, nullptr,
                                        AVMEDIA_TYPE_VIDEO);
            encoder = AV.avcodec_find_encoder(codecId);
        } else if (!FindCodecId(VideoCodecName, AVMEDIA_TYPE_VIDEO, true, codecId, &encoder)) {
            // Cleared so that a rejected name does not carry over to the next video stream.
            VideoCodecName.clear();
            throw FFMpegException(LastErrorText);
        }
        // Parsed before any stream exists, so bad override text leaves the output unchanged.
        if (!ParseRcOverride(RcOverride, overrides)) {
            VideoCodecName.clear();
            throw FFMpegException("error parsing rc_override");
        }
    }
    // The context is made for the chosen encoder, so its defaults apply before ours.
    AVCodecContext* context = AV.avcodec_alloc_context3(encoder);
    AVStream* stream =
        NewStream(*this, output, file, binding::CodecContextHandle(context), VideoStreamCopy);
    if (!stream) {
        VideoCodecName.clear();
        throw FFMpegException("Could not alloc stream");
    }
    MoveBitstreamFilters(*this, file, stream, VideoBitstreamFilters);
    context->codec_type = AVMEDIA_TYPE_VIDEO;
    context->thread_count = ThreadCount;
    if (VideoCodecTag) context->codec_tag = VideoCodecTag;
    AVCodecContext* options = CodecOptions[AVMEDIA_TYPE_VIDEO];
    // Bit 1 of VideoGlobalHeader forces global headers, and 0 follows the container's
    // AVFMT_GLOBALHEADER. For example, the value 2 sets only local headers, even in a container
    // that wants global ones. The flags are also set on the per-kind option context, which
    // ApplyContextOptions applies to encoded streams.
    if ((VideoGlobalHeader & 1) ||
        (VideoGlobalHeader == 0 && (output->oformat->flags & AVFMT_GLOBALHEADER))) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (options) options->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (VideoGlobalHeader & 2) {
        context->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
        if (options) options->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
    }

    if (VideoStreamCopy) {
        // FrameAspectRatio is the display aspect, and the sample aspect is display × height /
        // width. For example, 16/9 at 720×576 gives 1.4222, that is 64/45. With no frame size, the
        // frame is taken as 4:3.
        const double ratio = FrameWidth * FrameHeight != 0
                                 ? static_cast<double>(FrameAspectRatio) * FrameHeight / FrameWidth
                                 : FrameAspectRatio * 3.0 / 4.0;
        context->sample_aspect_ratio = binding::DoubleToRational(ratio, 255);
        stream->sample_aspect_ratio = context->sample_aspect_ratio;
    } else {
        // 25 fps is the default when no rate is set. The time base is its inverse, so 25/1 gives
        // 1/25.
        AVRational rate = FrameRate.num && FrameRate.den ? FrameRate : AVRational{25, 1};
        context->codec_id = codecId;
        ApplyContextOptions(context, options, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
        // Encoders limited to listed rates get the nearest listed rate instead of the requested
        // one.
        if (encoder && encoder->supported_framerates)
            rate = encoder->supported_framerates[AV.av_find_nearest_q_idx(
                rate, encoder->supported_framerates)];
        context->time_base = av_inv_q(rate);
        context->framerate = rate;
        // Padding enlarges the coded frame, and the aspect below is computed from the padded size.
        context->width = FrameWidth + PadLeft + PadRight;
        context->height = FrameHeight + PadTop + PadBottom;
        const double ratio =
            context->width * context->height != 0
                ? static_cast<double>(FrameAspectRatio) * context->height / context->width
                : FrameAspectRatio * 3.0 / 4.0;
        context->sample_aspect_ratio = binding::DoubleToRational(ratio, 255);
        stream->sample_aspect_ratio = context->sample_aspect_ratio;
        context->pix_fmt = static_cast<AVPixelFormat>(FramePixFmt);
        // The requested format is given to ChooseEncoderPixelFormat together with any "profile"
        // private option, and its choice replaces the format.
        if (encoder) {
            const AVDictionaryEntry* profile =
                AV.av_dict_get(EncoderPrivateOptions[AVMEDIA_TYPE_VIDEO], "profile", nullptr, 0);
            context->pix_fmt =
                ChooseEncoderPixelFormat(*encoder, context->pix_fmt, profile ? profile->value : "",
                                         context->profile, context->strict_std_compliance);
        }
        // A group-of-pictures size of 0 makes every frame an intra frame.
        if (IntraOnly) context->gop_size = 0;
        // SameQuality without a VideoQScale sets the fixed-quality flag with a global quality of
        // 0. VideoQScale 3.0 gives 3 × FF_QP2LAMBDA (118) = 354.
        if (VideoQScale != 0 || SameQuality) {
            context->flags |= AV_CODEC_FLAG_QSCALE;
            // The fixed quality in lambda units; every frame handed to the encoder carries it.
            context->global_quality = static_cast<int>(VideoQScale * FF_QP2LAMBDA);
        }
        if (!IntraMatrix.empty()) context->intra_matrix = LibraryMatrix(IntraMatrix);
        if (!InterMatrix.empty()) context->inter_matrix = LibraryMatrix(InterMatrix);
        if (!overrides.empty()) {
            context->rc_override = static_cast<LibraryRcOverride*>(
                AV.av_malloc(overrides.size() * sizeof(LibraryRcOverride)));
            if (context->rc_override) {
                std::memcpy(context->rc_override, overrides.data(),
                            overrides.size() * sizeof(LibraryRcOverride));
                context->rc_override_count = static_cast<int>(overrides.size());
            }
        }
        // Unless the options set it, the initial buffer occupancy is three quarters of the buffer.
        // The product is taken in 64 bits so large buffers do not overflow; for example, 1,835,008
        // bits gives 1,376,256.
        if (context->rc_initial_buffer_occupancy == 0)
            context->rc_initial_buffer_occupancy =
                static_cast<int>(static_cast<int64_t>(context->rc_buffer_size) * 3 / 4);
        // The motion-estimation threshold has no field in this library generation.
        context->intra_dc_precision = IntraDcPrecision - 8;
        if (DoPsnr) context->flags |= AV_CODEC_FLAG_PSNR;
        // Any other DoPass value sets neither pass flag.
        if (DoPass == 1) context->flags |= AV_CODEC_FLAG_PASS1;
        if (DoPass == 2) context->flags |= AV_CODEC_FLAG_PASS2;
        DropUnstorableTag(*this, output, context);
    }
    // The muxer reads the stream's codec parameters, so everything set on the context above has to
    // be in place before this copy.
    AV.avcodec_parameters_from_context(stream->codecpar, context);

    // The pending video settings are reset so that the next output or stream starts from defaults.
    VideoDisable = false;
    VideoCodecName.clear();
    VideoStreamCopy = false;
}

void TCustomFFmpeg::NewAudioStream(AVFormatContext* output) {
    const int file = OutputIndex(*this, output);
    AVCodecID codecId = AV_CODEC_ID_NONE;
    const AVCodec* encoder = nullptr;
    if (!AudioStreamCopy) {
        if (AudioCodecName.empty()) {
            codecId = AV.av_guess_codec(output->oformat, nullptr, output->url, nullptr,
                                        AVMEDIA_TYPE_AUDIO);
            encoder = AV.avcodec_find_encoder(codecId);
        } else if (!FindCodecId(AudioCodecName, AVMEDIA_TYPE_AUDIO, true, codecId, &encoder)) {
            AudioCodecName.clear();
            AudioLanguage.clear();
            throw FFMpegException(LastErrorText);
        }
    }
    AVCodecContext* context = AV.avcodec_alloc_context3(encoder);
    AVStream* stream =
        NewStream(*this, output, file, binding::CodecContextHandle(context), AudioStreamCopy);
    if (!stream) {
        AudioCodecName.clear();
        AudioLanguage.clear();
        throw FFMpegException("Could not alloc stream");
    }
    MoveBitstreamFilters(*this, file, stream, AudioBitstreamFilters);
    context->codec_type = AVMEDIA_TYPE_AUDIO;
    context->thread_count = ThreadCount;
    if (AudioCodecTag) context->codec_tag = AudioCodecTag;
    AVCodecContext* options = CodecOptions[AVMEDIA_TYPE_AUDIO];
    // Unlike video, audio has no override here: global headers follow only the container's flag.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (options) options->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }

    if (!AudioStreamCopy) {
        context->codec_id = codecId;
        ApplyContextOptions(context, options, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
        // An AudioQScale at or below -99999 leaves the fixed quality unset.
        if (AudioQScale > -99999) {
            context->flags |= AV_CODEC_FLAG_QSCALE;
            context->global_quality = static_cast<int>(AudioQScale * FF_QP2LAMBDA);
        }
        context->sample_fmt =
            SupportedFormat(static_cast<AVSampleFormat>(AudioSampleFmt),
                            encoder ? encoder->sample_fmts : nullptr, AV_SAMPLE_FMT_NONE);
        DropUnstorableTag(*this, output, context);
    }
    // The layout is reset, and a positive AudioChannels gives the library's default layout for
    // that count, such as stereo for 2. Zero leaves it without channels. Unlike the settings
    // above, this also applies to copied streams.
    AV.av_channel_layout_uninit(&context->ch_layout);
    if (AudioChannels > 0) AV.av_channel_layout_default(&context->ch_layout, AudioChannels);
    context->sample_rate = AudioSampleRate;
    // The time base counts samples, so 48000 Hz gives 1/48000. A rate of 0 keeps the context's
    // default time base.
    if (AudioSampleRate > 0) context->time_base = AVRational{1, AudioSampleRate};
    SetLanguage(stream, AudioLanguage);
    AV.avcodec_parameters_from_context(stream->codecpar, context);

    AudioDisable = false;
    AudioCodecName.clear();
    AudioStreamCopy = false;
}

void TCustomFFmpeg::NewSubtitleStream(AVFormatContext* output) {
    const int file = OutputIndex(*this, output);
    AVCodecID codecId = AV_CODEC_ID_NONE;
    const AVCodec* encoder = nullptr;
    if (!SubtitleStreamCopy) {
        if (SubtitleCodecName.empty()) {
            // Without a name the container's own subtitle codec: a stream without any codec
            // could never be written.
            codecId = AV.av_guess_codec(output->oformat, nullptr, output->url, nullptr,
                                        AVMEDIA_TYPE_SUBTITLE);
            encoder = AV.avcodec_find_encoder(codecId);
        } else if (!FindCodecId(SubtitleCodecName, AVMEDIA_TYPE_SUBTITLE, true, codecId,
                                &encoder)) {
            SubtitleCodecName.clear();
            SubtitleLanguage.clear();
            throw FFMpegException(LastErrorText);
        }
    }
    AVCodecContext* context = AV.avcodec_alloc_context3(encoder);
    AVStream* stream =
        NewStream(*this, output, file, binding::CodecContextHandle(context), SubtitleStreamCopy);
    if (!stream) {
        SubtitleCodecName.clear();
        SubtitleLanguage.clear();
        throw FFMpegException("Could not alloc stream");
    }
    MoveBitstreamFilters(*this, file, stream, SubtitleBitstreamFilters);
    context->codec_type = AVMEDIA_TYPE_SUBTITLE;
    // Options and the codec id apply only to encoded subtitles; a copied stream keeps neither.
    if (!SubtitleStreamCopy) {
        ApplyContextOptions(context, CodecOptions[AVMEDIA_TYPE_SUBTITLE],
                            AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_SUBTITLE_PARAM);
        context->codec_id = codecId;
    }
    SetLanguage(stream, SubtitleLanguage);
    AV.avcodec_parameters_from_context(stream->codecpar, context);

    SubtitleDisable = false;
    SubtitleCodecName.clear();
    SubtitleStreamCopy = false;
}

} // namespace tarnwick::engine

// Parameters of every output stream before its codec opens: what a copy takes from its source,
// what a re-encoded stream needs (FIFO, scaler, filter graph), the two-pass log files.
#include "engine/transcode_run.h"

#include "engine/custom_ffmpeg.h"

#include "binding/media_libraries.h"
#include "engine/codec_tags.h"
#include "platform/ffmpeg_exception.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

void CopyLanguage(const AVStream* from, AVStream* to) {
    const AVDictionaryEntry* own = AV.av_dict_get(to->metadata, "language", nullptr, 0);
    if (own && own->value[0]) return;
    const AVDictionaryEntry* source = AV.av_dict_get(from->metadata, "language", nullptr, 0);
    if (!source) return;
    char language[4];
    AV.av_strlcpy(language, source->value, sizeof language);
    AV.av_dict_set(&to->metadata, "language", language, 0);
}

// A copied stream keeps its pictures as they are stored, so it keeps the matrix that tells
// players how to turn them.
void CopyDisplayMatrix(const AVStream* from, AVStream* to) {
    size_t size = 0;
    const uint8_t* matrix = AV.av_stream_get_side_data(from, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix) return;
    uint8_t* copy = AV.av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, size);
    if (!copy) throw FFMpegException("av_mallocz fail");
    std::memcpy(copy, matrix, size);
}

} // namespace

void TTranscodeRun::PrepareOutputStream(int n) {
    TOutputStreamRecord& ost = outputStreams_[n];
    TInputStreamRecord& ist = inputStreams_[ost.SourceIndex];
    CopyLanguage(ist.Stream, ost.Stream);
    ost.Stream->disposition = ist.Stream->disposition;
    if (ost.EncodingNeeded)
        PrepareEncoding(ost, ist);
    else
        PrepareStreamCopy(ost, ist);
    if (ost.EncodingNeeded &&
        (ost.Encoder->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2)) != 0)
        OpenPassLogFile(ost, n);
}

void TTranscodeRun::PrepareStreamCopy(TOutputStreamRecord& ost, const TInputStreamRecord& ist) {
    AVCodecContext* encoder = ost.Encoder;
    AVCodecParameters* out = ost.Stream->codecpar;
    const AVCodecParameters* in = ist.Stream->codecpar;
    const uint32_t ownTag = encoder->codec_tag;
    if (AV.avcodec_parameters_copy(out, in) < 0) throw FFMpegException("av_mallocz fail");
    encoder->codec_id = in->codec_id;
    encoder->codec_type = in->codec_type;
    out->codec_tag = ownTag;
    if (ownTag == 0) {
        // The source's tag is kept unless the output format has a tag of its own for the codec
        // and does not know the source's tag.
        const AVCodecTag* const* tags = outputFiles_[ost.FileIndex]->oformat->codec_tag;
        if (!tags || AV.av_codec_get_id(tags, in->codec_tag) != AV_CODEC_ID_NONE ||
            AV.av_codec_get_tag(tags, in->codec_id) == 0)
            out->codec_tag = in->codec_tag;
    }
    // This generation's muxers refuse a tag they cannot store rather than ignore it.
    const AVFormatContext* output = outputFiles_[ost.FileIndex];
    if (!OutputCanStoreTag(output->oformat, out->codec_id, out->codec_tag,
                           output->strict_std_compliance))
        out->codec_tag = 0;
    // The stream's own time base, unless it is finer than the decoder's and than a millisecond.
    const AVRational decoderBase = ist.Input.TimeBase();
    const double streamSeconds = av_q2d(ist.Stream->time_base);
    encoder->time_base = streamSeconds < av_q2d(decoderBase) && streamSeconds < 0.001
                             ? decoderBase
                             : ist.Stream->time_base;
    ost.Stream->time_base = encoder->time_base;
    switch (in->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        if (settings_.AudioVolume != 256)
            throw FFMpegException(
                "-acodec copy and -vol are incompatible (frames are not decoded)");
        if (out->block_align == 1 && out->codec_id == AV_CODEC_ID_MP3) out->block_align = 0;
        if (out->codec_id == AV_CODEC_ID_AC3) out->block_align = 0;
        break;
    case AVMEDIA_TYPE_VIDEO:
        if (job_.CustomHookHandler)
            throw FFMpegException(
                "-vcodec copy and CustomHook are incompatible (frames are not decoded)");
        if (settings_.UsingVhook)
            throw FFMpegException(
                "-vcodec copy and -vhook are incompatible (frames are not decoded)");
        // The muxer refuses a stream whose two aspect ratios disagree; the stream's one was
        // chosen for the output.
        if (ost.Stream->sample_aspect_ratio.num != 0)
            out->sample_aspect_ratio = ost.Stream->sample_aspect_ratio;
        CopyDisplayMatrix(ist.Stream, ost.Stream);
        break;
    case AVMEDIA_TYPE_SUBTITLE: break;
    default: throw FFMpegException("invalid codec_type of output stream");
    }
}

void TTranscodeRun::PrepareEncoding(TOutputStreamRecord& ost, TInputStreamRecord& ist) {
    AVCodecContext* encoder = ost.Encoder;
    const AVCodecContext* decoder = ist.Decoder;
    switch (encoder->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        ost.Audio = std::make_unique<TAudioOutput>(*encoder, decoder->sample_rate, settings_,
                                                   audioBuffers_, *this);
        ist.RequestedChannels = encoder->ch_layout.nb_channels;
        break;
    case AVMEDIA_TYPE_VIDEO: {
        // One path for the stream, whatever number of outputs it feeds.
        if (!ist.Video)
            ist.Video = std::make_unique<TVideoPath>(*decoder, *ist.Stream,
                                                     settings_.AdaptiveDeinterlace, *hooks_, *this);
        const AVCodecContext* videoOptions = job_.CodecOptions[AVMEDIA_TYPE_VIDEO];
        const bool interlacedCoding =
            videoOptions &&
            (videoOptions->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME));
        ost.Video =
            std::make_unique<TVideoOutput>(*encoder, ist.Video->Width(), ist.Video->Height(),
                                           ist.Video->Format(), interlacedCoding, settings_, *this,
                                           TVideoSyncCounts{framesDuplicated_, framesDropped_});
        if (settings_.UsingFilters)
            ist.Video->ConfigureFilters(*encoder, settings_, filterErrorText_);
        break;
    }
    case AVMEDIA_TYPE_SUBTITLE:
        // This library generation opens no encoder without a time base; subtitles keep the
        // source's clock.
        if (encoder->time_base.num <= 0 || encoder->time_base.den <= 0)
            encoder->time_base = ist.Stream->time_base;
        GiveSubtitleHeader(encoder, ist.Stream->codecpar);
        break;
    default: throw FFMpegException("invalid codec_type of output stream");
    }
    ost.EncodingNeeded = true;
    ist.DecodingNeeded = true;
}

namespace {

// A plain header with one default style, for text sources that carry none.
constexpr char DefaultAssHeader[] =
    "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n"
    "[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
    "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, "
    "Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\r\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0"
    "\r\n\r\n[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
    "Effect, Text\r\n";

} // namespace

// Text subtitle encoders take their styles from an ASS header, which the decoder makes only
// when it opens (after the encoders): the encoder gets the source's own header (ASS and SSA
// keep it as extra data) or the plain one. The context frees it.
void TTranscodeRun::GiveSubtitleHeader(AVCodecContext* encoder, const AVCodecParameters* source) {
    if (encoder->subtitle_header) return;
    const bool ownHeader =
        (source->codec_id == AV_CODEC_ID_ASS || source->codec_id == AV_CODEC_ID_SSA) &&
        source->extradata_size > 0;
    const uint8_t* header =
        ownHeader ? source->extradata : reinterpret_cast<const uint8_t*>(DefaultAssHeader);
    const int size = ownHeader ? source->extradata_size : int{sizeof DefaultAssHeader} - 1;
    encoder->subtitle_header = static_cast<uint8_t*>(AV.av_mallocz(size + 1));
    if (!encoder->subtitle_header) throw FFMpegException("av_mallocz fail");
    std::memcpy(encoder->subtitle_header, header, size);
    encoder->subtitle_header_size = size;
}

// First pass: the statistics file is created for the encoder to fill. Second pass: the whole
// file becomes the encoder's statistics input.
void TTranscodeRun::OpenPassLogFile(TOutputStreamRecord& ost, int n) {
    const std::string& prefix = settings_.PassLogFileName;
    std::string name =
        (prefix.empty() ? std::string("ffmpeg2pass") : prefix) + "-" + std::to_string(n) + ".log";
    if (name.size() > 1023) name.resize(1023);
    AVCodecContext* encoder = ost.Encoder;
    if (encoder->flags & AV_CODEC_FLAG_PASS1) {
        binding::FileHandle file(std::fopen(name.c_str(), "w"));
        if (!file) throw FFMpegException("creat file fail: " + name);
        ost.Encoding.SetPassLogFile(std::move(file));
        return;
    }
    FILE* file = std::fopen(name.c_str(), "r");
    if (!file) throw FFMpegException("creat open fail: " + name);
    std::fseek(file, 0, SEEK_END);
    const long size = std::max(std::ftell(file), 0L);
    std::fseek(file, 0, SEEK_SET);
    auto* buffer = static_cast<char*>(AV.av_malloc(static_cast<size_t>(size) + 1));
    if (!buffer) {
        std::fclose(file);
        throw FFMpegException("Could not allocate log buffer");
    }
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    buffer[read] = 0;
    AV.av_freep(&encoder->stats_in);
    encoder->stats_in = buffer;
}

} // namespace tarnwick::engine

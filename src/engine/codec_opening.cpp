// Last steps of the setup: the stream mapping listing, the encoders and decoders opened under
// the codec lock and registered, metadata maps, bitstream filters and the output headers.
#include "engine/transcode_run.h"

#include "engine/custom_ffmpeg.h"

#include "binding/media_libraries.h"
#include "engine/setup_failure.h"
#include "platform/convert.h"
#include "platform/ffmpeg_exception.h"

#include <cstring>
#include <thread>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// The metadata a map copies from an input file to an output file, with the longest value each
// key keeps.
struct TMetadataKey {
    const char* Name;
    size_t MaxLength;
};
constexpr TMetadataKey MappedMetadata[] = {
    {"title", 511}, {"author", 511}, {"artist", 511}, {"copyright", 511}, {"comment", 511},
    {"album", 511}, {"year", 31},    {"date", 31},    {"track", 31},      {"genre", 31},
};

// The threads of a codec the job left to the libraries. The run's own stages keep a core or two
// busy, so a decoder (whose frame threads also hold pictures back) and an encoder that cuts each
// picture into slices get the cores the stages leave; an encoder that runs threads of its own
// decides for itself.
int CodecThreads(const AVCodec& codec, bool encoder) {
    if (encoder &&
        (codec.capabilities & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_OTHER_THREADS)) != 0)
        return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 3 ? static_cast<int>(cores) - 2 : 1;
}

} // namespace

void TTranscodeRun::LogStreamMapping() {
    if (settings_.Verbose < 0 || !log_) return;
    Log(1, "Stream mapping:");
    for (const TOutputStreamRecord& ost : outputStreams_) {
        const TInputStreamRecord& source = inputStreams_[ost.SourceIndex];
        LogFormat(1, "  Stream #%d.%d -> #%d.%d", source.FileIndex, source.StreamIndex,
                  ost.FileIndex, ost.StreamIndex);
        if (ost.SyncInput != &source)
            LogFormat(1, " [sync #%d.%d]", ost.SyncInput->FileIndex, ost.SyncInput->StreamIndex);
    }
}

// Options that the encoder or muxer left in its dictionary were not taken; each is told once
// per run, however many streams carried it.
void TTranscodeRun::ReportUnusedOptions(const AVDictionary* options, const char* kind,
                                        const char* name, std::set<std::string>& reported) {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = AV.av_dict_get(options, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        if (!reported.insert(std::string(kind) + "\n" + entry->key).second) continue;
        LogFormat(1, "Option %s was not taken by the %s %s", entry->key, kind, name);
    }
}

void TTranscodeRun::OpenOutputEncoders(std::set<std::string>& reported) {
    for (TOutputStreamRecord& ost : outputStreams_) {
        if (!ost.EncodingNeeded) continue;
        AVCodecContext* encoder = ost.Encoder;
        // The context was made for the encoder chosen by name: an id alone may name another
        // one (the "ssa" and "ass" encoders share theirs).
        const AVCodec* codec =
            encoder->codec ? encoder->codec : AV.avcodec_find_encoder(encoder->codec_id);
        if (!codec)
            FailWithNumbers("Unsupported codec for output stream #%d.%d", ost.FileIndex,
                            ost.StreamIndex);
        binding::DictionaryHandle options;
        if (encoder->codec_type >= 0 && encoder->codec_type < MediaTypeCount)
            AV.av_dict_copy(options.Receive(), job_.EncoderPrivateOptions[encoder->codec_type], 0);
        if (encoder->thread_count == 0) encoder->thread_count = CodecThreads(*codec, true);
        const int result = codecs_.Open(encoder, codec, options.Receive());
        if (result >= 0) ReportUnusedOptions(options, "encoder", codec->name, reported);
        if (result < 0)
            FailWithNumbers(
                "Error while opening codec for output stream #%d.%d - maybe incorrect parameters "
                "such as bit_rate, rate, width or height",
                ost.FileIndex, ost.StreamIndex);
        globalHeaderBytes_ += encoder->extradata_size;
        ost.Encoding.Attach(encoder, ost.Stream);
        // The muxer learns the encoder's parameters from the stream before the header.
        if (AV.avcodec_parameters_from_context(ost.Stream->codecpar, encoder) < 0)
            throw FFMpegException("av_mallocz fail");
        ost.Stream->time_base = encoder->time_base;
    }
}

void TTranscodeRun::OpenInputDecoders() {
    for (TInputStreamRecord& ist : inputStreams_) {
        if (!ist.DecodingNeeded) continue;
        AVCodecContext* decoder = ist.Decoder;
        const AVCodec* codec = AV.avcodec_find_decoder(decoder->codec_id);
        if (!codec) {
            char text[256];
            std::snprintf(text, sizeof text, "Unsupported codec (id=%d) for input stream #%d.%d",
                          decoder->codec_id, ist.FileIndex, ist.StreamIndex);
            throw FFMpegException(text);
        }
        if (decoder->pkt_timebase.num == 0) decoder->pkt_timebase = ist.Stream->time_base;
        if (decoder->thread_count == 0) decoder->thread_count = CodecThreads(*codec, false);
        binding::DictionaryHandle options;
        if (decoder->codec_type == AVMEDIA_TYPE_AUDIO && ist.RequestedChannels > 0) {
            // Decoders that can mix down take the encoder's channel count as a layout.
            AVChannelLayout layout{};
            AV.av_channel_layout_default(&layout, ist.RequestedChannels);
            char description[64];
            if (AV.av_channel_layout_describe(&layout, description, sizeof description) > 0)
                AV.av_dict_set(options.Receive(), "downmix", description, 0);
            AV.av_channel_layout_uninit(&layout);
        }
        if (codecs_.Open(decoder, codec, options.Receive()) < 0)
            FailWithNumbers("Error while opening codec for input stream #%d.%d", ist.FileIndex,
                            ist.StreamIndex);
    }
}

void TTranscodeRun::ApplyMetaDataMaps() {
    for (int i = 0; i < job_.MetaDataMapCount; ++i) {
        const TMetaDataMap& map = job_.MetaDataMaps[i];
        char text[256];
        if (map.OutFile < 0 || map.OutFile >= outputFileCount_) {
            std::snprintf(text, sizeof text, "Invalid output file index %d map_meta_data(%d,%d)",
                          map.OutFile, map.OutFile, map.InFile);
            throw FFMpegException(text);
        }
        if (map.InFile < 0 || map.InFile >= inputFileCount_) {
            std::snprintf(text, sizeof text, "Invalid input file index %d map_meta_data(%d,%d)",
                          map.InFile, map.OutFile, map.InFile);
            throw FFMpegException(text);
        }
        const AVDictionary* from = inputFiles_[map.InFile]->metadata;
        AVDictionary** to = &outputFiles_[map.OutFile]->metadata;
        for (const TMetadataKey& key : MappedMetadata) {
            const AVDictionaryEntry* entry = AV.av_dict_get(from, key.Name, nullptr, 0);
            if (!entry) continue;
            const std::string value(entry->value, strnlen(entry->value, key.MaxLength));
            AV.av_dict_set(to, key.Name, value.c_str(), 0);
        }
    }
}

// Each stream's chain of bitstream filters, fed with the stream's parameters; what the last one
// puts out is what the muxer gets.
void TTranscodeRun::OpenBitstreamFilters() {
    for (TOutputStreamRecord& ost : outputStreams_)
        ost.Output.OpenBitstreamFilters(job_.BitstreamFilterTable[ost.FileIndex][ost.StreamIndex],
                                        ost.FileIndex);
}

void TTranscodeRun::WriteHeaders(std::set<std::string>& reported) {
    bool allRtp = true;
    for (int f = 0; f < outputFileCount_; ++f) {
        AVFormatContext* output = outputFiles_[f];
        binding::DictionaryHandle options;
        AV.av_dict_copy(options.Receive(), job_.MuxerPrivateOptions, 0);
        const int result = AV.avformat_write_header(output, options.Receive());
        if (result >= 0) ReportUnusedOptions(options, "muxer", output->oformat->name, reported);
        if (result < 0) {
            char text[256];
            std::snprintf(
                text, sizeof text,
                "Could not write header for output file #%d (incorrect codec parameters ?)", f);
            throw FFMpegException(text);
        }
        allRtp = allRtp && std::strcmp(output->oformat->name, "rtp") == 0;
    }
    if (allRtp && log_) {
        char sdp[2048] = {};
        AV.av_sdp_create(outputFiles_, outputFileCount_, sdp, sizeof sdp);
        Log(1, "SDP: " + platform::Trim(sdp));
    }
}

} // namespace tarnwick::engine

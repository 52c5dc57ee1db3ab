/*
 * Decides whether an input stream can be converted, giving a reason text or an empty string. Cover
 * art and unknown codecs are refused first, a copy needs nothing more, and re-encoding also needs
 * a decoder and, for video or audio, its starting parameters.
 */
#include "engine/stream_usability.h"

#include "binding/media_functions.h"

namespace tarnwick::engine {

using binding::AV;

bool IsCoverArt(const AVStream& stream) {
    return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

std::string WhyStreamUnusable(const AVStream& stream, const AVCodecContext& decoder, bool copy) {
    if (IsCoverArt(stream)) return "cover art";
    if (decoder.codec_id == AV_CODEC_ID_NONE) return "unknown codec";
    // A copy returns here, before the decoder lookup, so copying a stream never needs a decoder.
    if (copy) return {};
    if (!AV.avcodec_find_decoder(decoder.codec_id))
        return std::string("no decoder for ") + AV.avcodec_get_name(decoder.codec_id);
    switch (decoder.codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        if (decoder.width <= 0 || decoder.height <= 0 || decoder.pix_fmt == AV_PIX_FMT_NONE)
            return "unknown picture size or format";
        break;
    case AVMEDIA_TYPE_AUDIO:
        if (decoder.sample_rate <= 0 || decoder.ch_layout.nb_channels <= 0)
            return "unknown sample rate or channels";
        break;
    default: break;
    }
    return {};
}

} // namespace tarnwick::engine

// Re-encoding of decoded subtitles.
#include "engine/subtitle_output.h"

#include "binding/media_functions.h"
#include "platform/ffmpeg_exception.h"

#include <cstring>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

TSubtitleOutput::TSubtitleOutput(AVCodecContext& encoder, AVRational outputTimeBase,
                                 bool exitOnError, TRunHost& host)
    : encoder_(encoder), outputTimeBase_(outputTimeBase), exitOnError_(exitOnError), host_(host),
      packet_(AV.av_packet_alloc()) {
    if (!packet_) throw FFMpegException("av_mallocz fail");
}

void TSubtitleOutput::Output(int64_t pts, AVSubtitle* subtitle, AVRational sourceTimeBase,
                             TPacketSink& sink) {
    if (pts == AV_NOPTS_VALUE) {
        ReportOrRaise(host_, exitOnError_, "Subtitle packets must have a pts");
        return;
    }
    if (!buffer_) buffer_.reset(static_cast<uint8_t*>(AV.av_malloc(EncodeBufferSize)));
    if (!buffer_) throw FFMpegException("av_malloc fail");

    const AVRational milliseconds{1, 1000};
    const int64_t basePts = AV.av_rescale_q(pts, sourceTimeBase, outputTimeBase_);
    const uint32_t start = subtitle->start_display_time;
    const uint32_t end = subtitle->end_display_time;
    // The caller frees the rectangles by their count: it is handed back on every way out.
    struct TRectCount {
        AVSubtitle* Subtitle;
        unsigned Count;
        ~TRectCount() { Subtitle->num_rects = Count; }
    } restore{subtitle, subtitle->num_rects};
    // The encoder wants the display times relative to the subtitle's own time, starting at 0.
    subtitle->pts = AV.av_rescale_q(pts, sourceTimeBase, AV_TIME_BASE_Q) +
                    AV.av_rescale_q(start, milliseconds, AV_TIME_BASE_Q);
    subtitle->end_display_time = end - start;
    subtitle->start_display_time = 0;

    // A DVB subtitle is written twice: once to show it and once, at its end time, to clear it.
    const bool dvb = encoder_.codec_id == AV_CODEC_ID_DVB_SUBTITLE;
    const int count = dvb ? 2 : 1;
    AVPacket* packet = packet_;
    for (int i = 0; i < count; ++i) {
        if (i == 1) subtitle->num_rects = 0;
        const int size = AV.avcodec_encode_subtitle(&encoder_, buffer_, EncodeBufferSize, subtitle);
        if (size < 0) throw FFMpegException("Subtitle encoding failed");
        AV.av_packet_unref(packet);
        if (AV.av_new_packet(packet, size) < 0) throw FFMpegException("av_malloc fail");
        std::memcpy(packet->data, buffer_, size);
        packet->pts =
            basePts + AV.av_rescale_q(i == 0 ? start : end, milliseconds, outputTimeBase_);
        packet->dts = packet->pts;
        if (!dvb) packet->duration = AV.av_rescale_q(end - start, milliseconds, outputTimeBase_);
        packet->flags |= AV_PKT_FLAG_KEY;
        sink.TakePacket(packet);
    }
}

} // namespace tarnwick::engine

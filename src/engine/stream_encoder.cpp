#include "engine/stream_encoder.h"

#include "binding/media_functions.h"
#include "platform/ffmpeg_exception.h"

#include <cstdio>

namespace tarnwick::engine {

using binding::AV;

void TStreamEncoder::Attach(AVCodecContext* encoder, const AVStream* stream) {
    encoder_ = encoder;
    stream_ = stream;
    packet_.reset(AV.av_packet_alloc());
    if (!packet_) throw platform::FFMpegException("av_mallocz fail");
}

void TStreamEncoder::SetPassLogFile(binding::FileHandle file) { passLogFile_ = std::move(file); }

int TStreamEncoder::Encode(const AVFrame* frame, TPacketSink& sink) {
    int result = AV.avcodec_send_frame(encoder_, frame);
    // A second flush finds the encoder already at its end: nothing more to write.
    if (result == AVERROR_EOF) return 0;
    if (result < 0) return result;
    int written = 0;
    AVPacket* packet = packet_;
    while ((result = AV.avcodec_receive_packet(encoder_, packet)) >= 0) {
        // Video encoders of this generation leave the duration open; the muxer needs it to
        // give the last picture its time.
        if (packet->duration == 0 && encoder_->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration =
                encoder_->framerate.num > 0 && encoder_->framerate.den > 0
                    ? AV.av_rescale_q(1, av_inv_q(encoder_->framerate), encoder_->time_base)
                    : 1;
        written += packet->size;
        if (passLogFile_ && encoder_->stats_out)
            std::fprintf(passLogFile_.get(), "%s", encoder_->stats_out);
        AV.av_packet_rescale_ts(packet, encoder_->time_base, stream_->time_base);
        sink.TakePacket(packet);
    }
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) return result;
    return written;
}

} // namespace tarnwick::engine

// An input stream's decoder and clock: the time of each packet and frame, and the frames the
// decoder gives back, handed on one at a time.
#include "engine/input_stream_decoder.h"

#include "binding/media_libraries.h"
#include "platform/ffmpeg_exception.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace tarnwick::engine {

using binding::AV;

AVRational TInputStreamDecoder::TimeBase() const {
    if (decoder_->time_base.num > 0 && decoder_->time_base.den > 0) return decoder_->time_base;
    if (decoder_->codec_type == AVMEDIA_TYPE_VIDEO) {
        // r_frame_rate is tried before avg_frame_rate; a rate with a zero or negative part is
        // passed over.
        for (const AVRational rate : {stream_->r_frame_rate, stream_->avg_frame_rate})
            if (rate.num > 0 && rate.den > 0) return av_inv_q(rate);
    } else if (decoder_->codec_type == AVMEDIA_TYPE_AUDIO && decoder_->sample_rate > 0) {
        return AVRational{1, decoder_->sample_rate};
    }
    // 0/1 makes PictureDurationUs and EmulateRate yield 0, so neither divides by an unknown rate.
    return AVRational{0, 1};
}

namespace {

// Time of one picture of the stream.
int64_t PictureDurationUs(AVRational timeBase) {
    // Microseconds per tick of the time base, truncated: 1/25 gives 1000000 * 1 / 25 = 40000 µs.
    return timeBase.num != 0 ? int64_t{1000000} * timeBase.num / timeBase.den : 0;
}

} // namespace

void TInputStreamDecoder::Attach(AVStream* stream, AVCodecContext* decoder, TOutputWindow window,
                                 TRunHost& host, int verbose) {
    stream_ = stream;
    decoder_ = decoder;
    window_ = window;
    host_ = &host;
    verbose_ = verbose;
    // The single frame every received picture or sound block is decoded into; ReceiveFrames reuses
    // it and unreferences it after each consumer call.
    frame_.reset(AV.av_frame_alloc());
    if (!frame_) throw platform::FFMpegException("av_mallocz fail");
}

void TInputStreamDecoder::EmulateRealTime() {
    rateEmulation_ = true;
    // Rate emulation measures elapsed time from this moment and counts frames from zero.
    rateEmuStart_ = AV.av_gettime();
    rateEmuFrames_ = 0;
}

void TInputStreamDecoder::Restart() {
    pts_ = 0;
    // Unset, so the next TakePacketTime or Drain starts the running estimate from pts_, which is
    // now 0.
    nextPts_ = AV_NOPTS_VALUE;
}

void TInputStreamDecoder::TakePacketTime(const AVPacket& packet) {
    // The first packet after Restart has no estimate yet, so it starts from the current time.
    if (nextPts_ == AV_NOPTS_VALUE) nextPts_ = pts_;
    // A dts in the stream's time base becomes µs, e.g. 90000 in 1/90000 gives 1000000; without a
    // dts the estimate carried over from earlier packets and frames stands.
    if (packet.dts != AV_NOPTS_VALUE)
        nextPts_ = AV.av_rescale_q(packet.dts, stream_->time_base, AV_TIME_BASE_Q);
    pts_ = nextPts_;
}

void TInputStreamDecoder::SkipPacket() {
    // Audio advances by one codec frame: 1024 samples at 44100 Hz add 1024000000 / 44100 = 23219
    // µs; video adds one picture; other types leave the clock where it is.
    if (decoder_->codec_type == AVMEDIA_TYPE_AUDIO && decoder_->sample_rate > 0)
        nextPts_ += int64_t{1000000} * decoder_->frame_size / decoder_->sample_rate;
    else if (decoder_->codec_type == AVMEDIA_TYPE_VIDEO)
        nextPts_ += PictureDurationUs(TimeBase());
}

bool TInputStreamDecoder::Decode(const AVPacket& packet, TFrameConsumer& consumer) {
    const int result = AV.avcodec_send_packet(decoder_, &packet);
    // AVERROR_EOF from the decoder is not a refusal, so frames it still holds are collected.
    if (result < 0 && result != AVERROR_EOF) return false;
    return ReceiveFrames(consumer, &packet);
}

bool TInputStreamDecoder::Drain(TFrameConsumer& consumer) {
    // Draining with no packet ever timed makes the estimate start from pts_.
    if (nextPts_ == AV_NOPTS_VALUE) nextPts_ = pts_;
    // A null packet puts the decoder into draining, so receiving continues until AVERROR_EOF.
    const int result = AV.avcodec_send_packet(decoder_, nullptr);
    if (result < 0 && result != AVERROR_EOF) return false;
    return ReceiveFrames(consumer, nullptr);
}

bool TInputStreamDecoder::ReceiveFrames(TFrameConsumer& consumer, const AVPacket* packet) {
    AVFrame* frame = frame_;
    int frames = 0;
    int result;
    // Loops until the decoder asks for more input (EAGAIN) or has nothing left (EOF); one packet
    // may yield several frames.
    while ((result = AV.avcodec_receive_frame(decoder_, frame)) >= 0) {
        // Only packet-driven calls count extra frames; draining passes no packet and never logs
        // this.
        if (packet && ++frames > 1 && verbose_ > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "Multiple frames in a packet from stream %d",
                          packet->stream_index);
            host_->Log(0, text);
        }
        // Stamped before the consumer runs, so Pts() during TakeFrame is this frame's time.
        StampFrame(*frame);
        consumer.TakeFrame(frame);
        AV.av_frame_unref(frame);
    }
    // True on the two normal ends of the loop; any other code is a decoding error.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

// Decoders of this generation may hold several packets back (frame threads, reordering): the
// frame's own timestamp tells its time; the running estimate serves frames without one.
void TInputStreamDecoder::StampFrame(const AVFrame& frame) {
    // A frame timestamp in the stream's time base replaces the estimate; otherwise the estimate
    // from earlier frames and packets is used.
    if (frame.best_effort_timestamp != AV_NOPTS_VALUE)
        nextPts_ = AV.av_rescale_q(frame.best_effort_timestamp, stream_->time_base, AV_TIME_BASE_Q);
    pts_ = nextPts_;
    if (decoder_->codec_type == AVMEDIA_TYPE_VIDEO) {
        quality_ = frame.quality;
        // The estimate moves on by one picture (40000 µs at 1/25) so a following frame without a
        // timestamp still advances.
        nextPts_ += PictureDurationUs(TimeBase());
    } else if (frame.sample_rate > 0) {
        // Sound moves the clock by its sample count: 1152 samples at 48000 Hz add 24000 µs.
        nextPts_ += int64_t{1000000} * frame.nb_samples / frame.sample_rate;
    }
}

// Frames come no faster than the stream's real time.
void TInputStreamDecoder::EmulateRate() {
    if (!rateEmulation_) return;
    const AVRational timeBase = TimeBase();
    // Due time in µs of the frame about to be counted: at 1/25 the 51st frame (count 50) is due at
    // 2000000 µs.
    const int64_t due =
        timeBase.den ? AV.av_rescale(int64_t{timeBase.num} * rateEmuFrames_, 1000000, timeBase.den)
                     : 0;
    const int64_t now = AV.av_gettime() - rateEmuStart_;
    // Waits only when more than 50 ms ahead, e.g. due 2000000 and now 1900000 sleeps 100 ms; a
    // late frame passes at once.
    if (due - now > 50000)
        std::this_thread::sleep_for(std::chrono::milliseconds((due - now) / 1000));
    // Counted after waiting, so the first call finds frame 0 due at 0 and never waits.
    rateEmuFrames_ += 1;
}

} // namespace tarnwick::engine

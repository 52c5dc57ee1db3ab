// The picture on show at a time: a walk from the key picture before the time through the
// pictures up to the one whose span holds it, which a later time can continue.

#include "probe/av_probe.h"

#include "binding/media_functions.h"
#include "probe/picture_deinterlacer.h"
#include "probe/probe_log.h"

namespace tarnwick::probe {

using binding::AV;

namespace {

// Decoding on for up to this long costs no more than a seek would in the usual streams (a key
// picture every second or two), and a playing preview asks a second further each time.
constexpr int64_t DecodeOnUs = 2000000;
// After a seek that landed after the time (a stream the library seeks in by its packets'
// times, as a transport stream, lands on any picture), it seeks this much earlier, doubling
// at every try, and at last from the start of the stream.
constexpr int64_t FirstStepBackUs = 1000000;
constexpr int StepsBack = 5;

bool HasPicture(const AVFrame* frame) { return frame->buf[0] != nullptr; }

// Pictures that no other picture is decoded from (most B-pictures) need not be decoded on the
// way to a time: all but those of the last few frame times before it are passed over. Nothing
// when the stream's frame rate is unknown.
int64_t SkipPicturesBefore(const AVStream& stream, int64_t target) {
    const AVRational rate =
        stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return AV_NOPTS_VALUE;
    int64_t before = 0;
    if (__builtin_sub_overflow(target, AV.av_rescale_q(3, av_inv_q(rate), stream.time_base),
                               &before))
        return AV_NOPTS_VALUE;
    return before;
}

} // namespace

TAVProbe::TSkipScope::TSkipScope(TAVProbe& probe, int64_t before) : probe_(probe) {
    probe_.SkipPicturesBefore_ = before;
}

TAVProbe::TSkipScope::~TSkipScope() {
    probe_.SkipPicturesBefore_ = AV_NOPTS_VALUE;
    if (probe_.DecoderContext_) probe_.DecoderContext_->skip_frame = AVDISCARD_DEFAULT;
}

void TAVProbe::ForgetWalk() {
    WalkStream_ = -1;
    WalkEnded_ = false;
    SkipToKeyPacket_ = false;
    for (AVFrame* frame : {WalkPrevious_.get(), WalkCurrent_.get(), WalkAhead_.get()})
        if (frame) AV.av_frame_unref(frame);
}

bool TAVProbe::WalkReaches(int streamIndex, int64_t target) const {
    if (WalkStream_ != streamIndex || WalkPts_ == AV_NOPTS_VALUE || target < WalkPts_) return false;
    AVStream* stream = Context_->streams[streamIndex];
    if (target - WalkPts_ <= AV.av_rescale_q(DecodeOnUs, {1, 1000000}, stream->time_base))
        return true;
    // A seek would decode from the key picture before the time: no gain when the walk stands
    // at or after it. Only a file that indexes its key pictures says where that is.
    if (!FullyIndexed(streamIndex)) return false;
    const AVIndexEntry* key =
        AV.avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    return key && key->timestamp <= WalkPts_;
}

TAVProbe::TReceived TAVProbe::StartWalk(int streamIndex, int64_t target,
                                        const std::function<bool()>& stopped) {
    const AVStream& stream = *Context_->streams[streamIndex];
    const auto units = [&stream](int64_t us) {
        return AV.av_rescale_q(us, {1, 1000000}, stream.time_base);
    };
    // The library seeks by decoding times, which run ahead of the pictures' times: a second
    // before the first picture's time reaches the first packet.
    const int64_t start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
    int64_t beginning = start;
    if (__builtin_sub_overflow(start, units(FirstStepBackUs), &beginning)) beginning = INT64_MIN;
    int64_t stepBack = 0;
    bool keyPackets = true;
    for (int tries = 0;; ++tries) {
        int64_t from = target;
        if (tries > StepsBack || __builtin_sub_overflow(target, stepBack, &from) || from <= start)
            from = beginning;
        if (DecoderContext_) AV.avcodec_flush_buffers(DecoderContext_);
        ForgetWalk();
        if (AV.av_seek_frame(Context_, streamIndex, from, AVSEEK_FLAG_BACKWARD) < 0 &&
            AV.av_seek_frame(Context_, streamIndex, from, 0) < 0)
            ProbeLog(0, "could not seek to position %0.3f\n",
                     static_cast<double>(
                         AV.av_rescale_q(target - start, stream.time_base, {1, 1000000})) /
                         1000000);
        WalkStream_ = streamIndex;
        // Pictures before a key picture would be decoded from references the decoder never
        // saw.
        SkipToKeyPacket_ = keyPackets;
        // A key picture after the time is not worth decoding: the seek goes further back.
        LatestKeyPacket_ = from == beginning ? AV_NOPTS_VALUE : target;
        const TReceived received = ReceivePicture(streamIndex, WalkCurrent_, stopped);
        LatestKeyPacket_ = AV_NOPTS_VALUE;
        if (received == TReceived::Stopped) return received;
        const bool noKeyPacket = received == TReceived::End && SkipToKeyPacket_;
        WalkPts_ = received == TReceived::Picture ? WalkCurrent_->best_effort_timestamp : 0;
        if (received == TReceived::Picture && (WalkPts_ == AV_NOPTS_VALUE || WalkPts_ <= target))
            return received;
        if (from == beginning) {
            // Not one key packet from the beginning to the end: a stream that does not mark
            // them is decoded as it comes.
            if (noKeyPacket && keyPackets) {
                keyPackets = false;
                continue;
            }
            // The stream's first picture lies after the time, or it has none.
            return received;
        }
        stepBack = stepBack == 0 ? units(FirstStepBackUs) : stepBack * 2;
    }
}

bool TAVProbe::ShowWalkPicture() {
    if (AV.av_frame_ref(Frame_, WalkCurrent_) < 0) return false;
    DecodedScanType_ = ScanTypeOf(*Frame_);
    if (Frame_->interlaced_frame)
        DeinterlaceBetween(Frame_, HasPicture(WalkPrevious_) ? WalkPrevious_.get() : nullptr,
                           HasPicture(WalkAhead_) ? WalkAhead_.get() : nullptr);
    return ShowFrame(Frame_);
}

platform::Bitmap24& TAVProbe::DecodeFrameAt(int streamIndex, int64_t timeUs,
                                            const std::function<bool()>& stopped) {
    // A still picture has no time to find.
    if (IsStillImageFormat()) return DecodeFrame(streamIndex);
    const std::optional<int> stream = PrepareDecode(streamIndex);
    if (!stream) return *WorkPicture_;
    const int64_t target = StreamTimestamp(*stream, timeUs);
    const TSkipScope skipping(*this, SkipPicturesBefore(*Context_->streams[*stream], target));
    bool moved = false;
    if (!WalkReaches(*stream, target)) {
        const TReceived received = StartWalk(*stream, target, stopped);
        if (received == TReceived::Stopped) {
            ForgetWalk();
            return *WorkPicture_;
        }
        if (received == TReceived::End) {
            ProbeLog(2, "stream eof reached.\n");
            ForgetWalk();
            WorkPicture_->Fill(0, 0, 0);
            return *WorkPicture_;
        }
        moved = true;
    }
    // On while the next picture is due at the time; it is decoded before it is known to be
    // too late, and kept for the next call.
    while (WalkPts_ != AV_NOPTS_VALUE && !WalkEnded_) {
        if (!HasPicture(WalkAhead_)) {
            const TReceived received = ReceivePicture(*stream, WalkAhead_, stopped);
            if (received == TReceived::Stopped) {
                ForgetWalk();
                return *WorkPicture_;
            }
            if (received == TReceived::End) {
                WalkEnded_ = true;
                break;
            }
        }
        const int64_t aheadPts = WalkAhead_->best_effort_timestamp;
        if (aheadPts != AV_NOPTS_VALUE && aheadPts > target) break;
        AV.av_frame_unref(WalkPrevious_);
        AV.av_frame_move_ref(WalkPrevious_, WalkCurrent_);
        AV.av_frame_move_ref(WalkCurrent_, WalkAhead_);
        WalkPts_ = aheadPts;
        moved = true;
    }
    if (moved && !ShowWalkPicture()) ForgetWalk();
    return *WorkPicture_;
}

} // namespace tarnwick::probe

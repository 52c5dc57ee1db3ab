#pragma once
// The first stage of an input stream: its decoder and its clock. The clock says when the data
// being read lies (Pts) and when the next data is expected (NextPts), in µs of the engine's
// clock; only this stage moves it. The stages after it get each frame's time with the frame.
//
// Threads: the run's reading stage.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/output_window.h"
#include "engine/run_host.h"

#include <cstdint>

namespace tarnwick::engine {

// Where a decoded frame goes: the stream's video path or its audio outputs.
class TFrameConsumer {
public:
    // `frame` is the stream's decoded frame, its time the decoder stage's Pts(); it is
    // unreferenced after the call, and the consumer may reuse it until then.
    virtual void TakeFrame(AVFrame* frame) = 0;

protected:
    ~TFrameConsumer() = default;
};

class TInputStreamDecoder {
public:
    // Ties the stage to the demuxer's stream and the job's decoder context for it (neither is
    // owned; the setup opens the context when the stream is decoded). Raises "av_mallocz fail"
    // when the frame decoded data arrives in cannot be had.
    void Attach(AVStream* stream, AVCodecContext* decoder, TOutputWindow window, TRunHost& host,
                int verbose);
    // From now on frames come no faster than the stream's real time.
    void EmulateRealTime();
    // The clock at the start of the reading: time 0, nothing expected yet.
    void Restart();

    // A packet read from the stream: its decoding time, when it has one, is the time of the
    // data from now on.
    void TakePacketTime(const AVPacket& packet);
    // A packet that is not decoded (its stream is only copied): the clock moves on by one
    // frame of the stream.
    void SkipPacket();
    // Sends the packet to the decoder and hands every frame it gives back to `consumer`, with
    // Pts() the frame's time. False when the decoder refused the packet.
    bool Decode(const AVPacket& packet, TFrameConsumer& consumer);
    // The end of the input: the frames the decoder still holds, as Decode gives them.
    bool Drain(TFrameConsumer& consumer);

    // Rate emulation: waits until the stream's next frame is due by its real time.
    void EmulateRate();

    int64_t Pts() const { return pts_; }
    int64_t NextPts() const { return nextPts_; }
    // Quality (lambda) of the last decoded picture.
    int32_t Quality() const { return quality_; }
    // Copied packets and subtitles: whether the data at Pts() is output.
    bool InOutputWindow() const { return window_.Contains(pts_); }
    // Decoded pictures and sound: whether the data at Pts() lies before the output's start.
    bool BeforeOutputStart() const { return window_.BeforeStart(pts_); }
    // The time base the decoder counts in: the context's when it has one, else one picture of
    // the stream's frame rate for video, one sample for audio; 0/1 when unknown.
    AVRational TimeBase() const;

private:
    bool ReceiveFrames(TFrameConsumer& consumer, const AVPacket* packet);
    void StampFrame(const AVFrame& frame);

    AVStream* stream_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    TOutputWindow window_;
    TRunHost* host_ = nullptr;
    int verbose_ = 0;
    binding::FrameHandle frame_;
    int64_t nextPts_ = AV_NOPTS_VALUE;
    int64_t pts_ = 0;
    int32_t quality_ = 0;
    bool rateEmulation_ = false;
    int64_t rateEmuStart_ = 0; // av_gettime when reading began (µs)
    int32_t rateEmuFrames_ = 0;
};

} // namespace tarnwick::engine

#pragma once
// The sound work of one re-encoded audio output: sync against the input clock, channel, rate
// and sample-format conversion, and encoder frames cut from a FIFO, which then go to the
// encoder on the writing stage.
//
// Threads: the run's sound stage. The encoder context is only read, and only for what does not
// change once it is open.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/frame_pool.h"
#include "engine/job_settings.h"
#include "engine/output_window.h"
#include "engine/run_host.h"
#include "engine/sample_buffer.h"

#include <cstdint>

namespace tarnwick::engine {

// The work buffers the audio outputs of a run share (its sound stage works one output at a
// time): converter output, and silence followed by a chunk when the sync adds some. They only
// grow.
struct TAudioWorkBuffers {
    TSampleBuffer Converted;
    TSampleBuffer Silence;
};

// What the sound stage knows of the input stream a chunk comes from.
struct TSoundSource {
    TOutputWindow Window;
    // Nothing inserted or discarded yet by the sync of any output of the stream.
    bool IsStart = true;
};

// A decoded chunk and its place on the clocks, as the reading stage saw them.
struct TSoundChunk {
    AVFrame* Samples = nullptr; // the decoder's format, layout and rate, volume applied
    int64_t Pts = 0;            // µs
    int32_t DecoderRate = 0;    // for chunks that carry no rate
    int64_t SyncPts = 0;        // µs, the clock of the output's sync input
};

// Where the frames of an audio output go: its encoder.
class TSampleSink {
public:
    // A whole encoder frame (pts in the encoder's time base). The sink takes its references and
    // leaves it blank.
    virtual void TakeSamples(AVFrame* frame) = 0;

protected:
    ~TSampleSink() = default;
};

class TAudioOutput {
public:
    // The encoder's FIFO (1024 samples to start with); the resampler is used from the first
    // chunk on when the rates differ or the sync may stretch (AudioSyncMethod > 1). `settings`
    // (times, sync method and threshold, log level) are the run's. Raises "av_fifo_init fail".
    TAudioOutput(const AVCodecContext& encoder, int decoderRate, const TJobSettings& settings,
                 TAudioWorkBuffers& buffers, TRunHost& host);

    // One decoded chunk of `source`, kept in step with the sync input's clock; the whole encoder
    // frames it completes go to `sink`. Raises "Can not resample %d channels @ %d Hz to %d
    // channels @ %d Hz", "Cannot convert %s sample format to %s sample format", "av_malloc
    // failed", "av_fifo_realloc2() failed", "av_frame_get_buffer fail", and with ExitOnError
    // "av_audio_convert() failed" (else logged and the chunk dropped).
    void Output(const TSoundChunk& chunk, TSoundSource& source, TSampleSink& sink);
    // At the end of input: what waits in the resampler and the FIFO, as frames to `sink` (a
    // short last frame where the encoder allows one, else padded with silence to a whole
    // frame). The encoder's own delayed packets are its flush's business.
    void Drain(TSampleSink& sink);

    // Encoder samples given to the path and not yet handed on (FIFO, resampler).
    int64_t QueuedSamples() const;
    // Seconds of output so far, counting the samples that wait for a whole encoder frame, so
    // that a stream cut at the recording time counts as complete.
    double OutputTime() const;

private:
    // Hands `samples` samples from the FIFO to `sink`, padded with silence to `length`; false
    // when the FIFO gave fewer.
    bool SendFromFifo(int samples, int length, TSampleSink& sink);

    const AVCodecContext& encoder_;
    const TJobSettings& settings_;
    TAudioWorkBuffers& buffers_;
    TRunHost& host_;

    // Rate differs, or the sync may stretch: every chunk goes through the resampler.
    bool resample_ = false;
    // Decoder layout and rate to the encoder's, for chunks of the format, rate and channel
    // count it was made for; a decoder that changes them mid-stream gets a new one.
    binding::ResamplerHandle resampler_;
    int32_t resamplerInputFormat_ = AV_SAMPLE_FMT_NONE;
    int32_t resamplerInputRate_ = 0;
    int32_t resamplerInputChannels_ = 0;
    // Sample-format converter for one pair: encoder + 5 x decoder format; -6 none yet.
    binding::ResamplerHandle reformatContext_;
    int32_t reformatPair_ = -6;
    // Encoder input in the encoder's sample format and channel count.
    binding::AudioFifoHandle fifo_;
    // The frames handed on: buffers of their own, which come back once encoded.
    TFramePool frames_;
    binding::FrameHandle frame_;
    int64_t syncOpts_ = 0;
};

} // namespace tarnwick::engine

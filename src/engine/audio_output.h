#pragma once
// The audio path of one re-encoded audio output: sync against the input clock, channel, rate
// and sample-format conversion, and encoder frames cut from a FIFO, through the stream's packet
// output.
//
// Threads: the job's run thread.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/input_stream_decoder.h"
#include "engine/job_settings.h"
#include "engine/packet_output.h"
#include "engine/run_host.h"
#include "engine/sample_buffer.h"

#include <cstdint>

namespace tarnwick::engine {

// The job's work buffers the audio paths share (one job runs one path at a time): converter
// output, and silence followed by a chunk when the sync adds some. They only grow.
struct TAudioWorkBuffers {
    TSampleBuffer& Converted;
    TSampleBuffer& Silence;
};

class TAudioOutput {
public:
    // The encoder's FIFO (1024 samples to start with) and frame; the resampler is used from the
    // first chunk on when the rates differ or the sync may stretch (AudioSyncMethod > 1).
    // `settings` (times, sync method and threshold, log level) stay the job's. Raises
    // "av_fifo_init fail".
    TAudioOutput(AVCodecContext& encoder, int decoderRate, const TJobSettings& settings,
                 TAudioWorkBuffers buffers, TPacketOutput& output, TRunHost& host);

    // One decoded chunk of `source` (the decoder's format, layout and rate, volume applied; at
    // source.Pts()), kept in step with `sync`'s clock. Raises "Can not resample %d channels @
    // %d Hz to %d channels @ %d Hz", "Cannot convert %s sample format to %s sample format",
    // "av_malloc failed", "av_fifo_realloc2() failed", "Audio encoding failed", and with
    // ExitOnError "av_audio_convert() failed" (else logged and the chunk dropped).
    void Output(AVFrame* samples, TInputStreamDecoder& source, const TInputStreamDecoder& sync);
    // At the end of input: encodes what waits in the resampler and the FIFO (a short last frame
    // where the encoder allows one, else padded with silence to a whole frame), then drains the
    // encoder's delayed packets.
    void Drain();

    // Encoder samples given to the path and not yet encoded (FIFO, resampler).
    int64_t QueuedSamples() const;
    // Seconds of output so far, counting the samples that wait for a whole encoder frame, so
    // that a stream cut at the recording time counts as complete.
    double OutputTime() const;
    // The output position in encoder samples.
    int64_t SyncOpts() const { return syncOpts_; }

private:
    // Sends `samples` samples from the FIFO to the encoder, padded with silence to `length`;
    // false when the FIFO gave fewer.
    bool EncodeFromFifo(int samples, int length);
    // The encoder's frame set to `samples` samples with writable buffers large enough (grown
    // only). Raises "av_frame_get_buffer fail".
    AVFrame* EncoderFrame(int samples);

    AVCodecContext& encoder_;
    const TJobSettings& settings_;
    TAudioWorkBuffers buffers_;
    TPacketOutput& output_;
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
    binding::FrameHandle frame_;
    int64_t syncOpts_ = 0;
};

} // namespace tarnwick::engine

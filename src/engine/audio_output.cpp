// The sound work of a re-encoded stream: sync against the input clock, channel, rate and
// sample-format conversion, and encoder frames cut from a FIFO.
#include "engine/audio_output.h"

#include "binding/media_functions.h"
#include "engine/audio_sync.h"
#include "platform/ffmpeg_exception.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// The resampler and converter output buffer starts at this size.
constexpr int AudioBufBytes = 262144;
// The most channels the resampler takes.
constexpr int MaxChannels = 64;

// The FIFO takes plane lists as void**; it only reads the list itself.
void** FifoData(uint8_t* const* planes) {
    return reinterpret_cast<void**>(const_cast<uint8_t**>(planes));
}

// A converter is made for one pair of sample formats.
int FormatPair(AVSampleFormat encoder, AVSampleFormat decoder) {
    return encoder + AV_SAMPLE_FMT_NB * decoder;
}

// A swresample context from the decoded chunk's format to the encoder's, with the default
// layouts for the two channel counts. A mix-down uses the standard matrix (centre and surround
// at -3 dB), scaled so that no output channel's coefficients add up to more than one: left
// alone, the library scales it only for integer samples, and a full-scale 5.1 source mixed into
// float samples reached more than twice full scale, which the decoders then clip.
binding::ResamplerHandle MakeConverter(int outChannels, AVSampleFormat outFormat, int outRate,
                                       int inChannels, AVSampleFormat inFormat, int inRate) {
    AVChannelLayout outLayout{}, inLayout{};
    AV.av_channel_layout_default(&outLayout, outChannels);
    AV.av_channel_layout_default(&inLayout, inChannels);
    binding::ResamplerHandle context;
    if (AV.swr_alloc_set_opts2(context.Receive(), &outLayout, outFormat, outRate, &inLayout,
                               inFormat, inRate, 0, nullptr) < 0 ||
        AV.av_opt_set(context, "rematrix_maxval", "1.0", 0) < 0 || AV.swr_init(context) < 0)
        context.reset();
    AV.av_channel_layout_uninit(&outLayout);
    AV.av_channel_layout_uninit(&inLayout);
    return context;
}

[[noreturn]] void FailResampling(int inChannels, int inRate, int outChannels, int outRate) {
    char text[256];
    std::snprintf(text, sizeof text, "Can not resample %d channels @ %d Hz to %d channels @ %d Hz",
                  inChannels, inRate, outChannels, outRate);
    throw FFMpegException(text);
}

} // namespace

TAudioOutput::TAudioOutput(const AVCodecContext& encoder, int decoderRate,
                           const TJobSettings& settings, TAudioWorkBuffers& buffers, TRunHost& host)
    : encoder_(encoder), settings_(settings), buffers_(buffers), host_(host) {
    fifo_.reset(AV.av_audio_fifo_alloc(encoder.sample_fmt, encoder.ch_layout.nb_channels, 1024));
    frame_.reset(AV.av_frame_alloc());
    // The fixed text names the old FIFO's set-up call.
    if (!fifo_ || !frame_) throw FFMpegException("av_fifo_init fail");
    resample_ = encoder.sample_rate != decoderRate || settings.AudioSyncMethod > 1;
}

int64_t TAudioOutput::QueuedSamples() const {
    int64_t queued = AV.av_audio_fifo_size(fifo_);
    if (resampler_) queued += AV.swr_get_delay(resampler_, encoder_.sample_rate);
    return queued;
}

double TAudioOutput::OutputTime() const {
    if (encoder_.sample_rate <= 0) return 0;
    return static_cast<double>(syncOpts_ + QueuedSamples()) / encoder_.sample_rate;
}

void TAudioOutput::Output(const TSoundChunk& sound, TSoundSource& source, TSampleSink& sink) {
    const TJobSettings& s = settings_;
    TSampleBuffer& converted = buffers_.Converted;
    AVFrame* samples = sound.Samples;
    const auto decFormat = static_cast<AVSampleFormat>(samples->format);
    const int decChannels = samples->ch_layout.nb_channels;
    const int decRate = samples->sample_rate > 0 ? samples->sample_rate : sound.DecoderRate;
    const AVSampleFormat encFormat = encoder_.sample_fmt;
    const int encChannels = encoder_.ch_layout.nb_channels;
    const int encRate = encoder_.sample_rate;
    int chunk = samples->nb_samples;
    if (chunk <= 0 || decChannels <= 0 || decRate <= 0) return;

    if (!EnsureSampleBuffer(converted, encFormat, encChannels, 0, AudioBufBytes))
        throw FFMpegException("av_malloc failed");

    if (encChannels != decChannels || encRate != decRate) resample_ = true;
    if (resample_ && (!resampler_ || resamplerInputFormat_ != decFormat ||
                      resamplerInputRate_ != decRate || resamplerInputChannels_ != decChannels)) {
        resampler_.reset();
        // The resampler delivers the encoder's sample format as well: no converter after it.
        resampler_ =
            MakeConverter(encChannels, encFormat, encRate, decChannels, decFormat, decRate);
        if (!resampler_) FailResampling(decChannels, decRate, encChannels, encRate);
        resamplerInputFormat_ = decFormat;
        resamplerInputRate_ = decRate;
        resamplerInputChannels_ = decChannels;
    }
    const bool convert = !resample_ && decFormat != encFormat;
    if (convert && FormatPair(encFormat, decFormat) != reformatPair_) {
        reformatContext_.reset();
        reformatContext_ =
            MakeConverter(encChannels, encFormat, decRate, decChannels, decFormat, decRate);
        if (!reformatContext_) {
            char text[256];
            const char* from = AV.av_get_sample_fmt_name(decFormat);
            const char* to = AV.av_get_sample_fmt_name(encFormat);
            std::snprintf(text, sizeof text, "Cannot convert %s sample format to %s sample format",
                          from ? from : "none", to ? to : "none");
            throw FFMpegException(text);
        }
        reformatPair_ = FormatPair(encFormat, decFormat);
    }

    // The chunk as plane pointers, so that the window and the sync can cut it or put silence
    // before it.
    const bool decPlanar = AV.av_sample_fmt_is_planar(decFormat);
    const int decBytes = AV.av_get_bytes_per_sample(decFormat);
    if (decPlanar && decChannels > MaxChannels)
        FailResampling(decChannels, decRate, encChannels, encRate);
    uint8_t* const* input = samples->extended_data;
    uint8_t* cut[MaxChannels]{};
    const auto skipSamples = [&](int count) {
        const int planes = decPlanar ? decChannels : 1;
        const int step = decPlanar ? decBytes : decBytes * decChannels;
        for (int p = 0; p < planes; ++p)
            cut[p] = input[p] + static_cast<ptrdiff_t>(count) * step;
        input = cut;
        chunk -= count;
    };

    // The output window, to the sample: what lies before the start or past the recording time.
    const int64_t firstSample =
        std::llround(static_cast<double>(sound.Pts - s.StartTime) / 1000000.0 * decRate);
    int64_t endSample = firstSample + chunk;
    if (s.RecordingTime != std::numeric_limits<int64_t>::max())
        endSample = std::min<int64_t>(
            endSample, std::llround(static_cast<double>(s.RecordingTime) / 1000000.0 * decRate));
    const int64_t windowStart =
        source.Window.BeforeStart(sound.Pts) ? std::max<int64_t>(firstSample, 0) : firstSample;
    if (endSample <= windowStart) return;
    chunk = static_cast<int>(endSample - firstSample);
    skipSamples(static_cast<int>(windowStart - firstSample));
    const double cutSeconds = static_cast<double>(windowStart - firstSample) / decRate;
    const double syncTime =
        static_cast<double>(sound.SyncPts - s.StartTime) / 1000000.0 + cutSeconds;

    if (s.AudioSyncMethod != 0) {
        AudioSyncInput in;
        in.syncTime = syncTime;
        in.encoderRate = encRate;
        in.decoderRate = decRate;
        in.syncOpts = syncOpts_;
        in.queuedSamples = QueuedSamples();
        in.isStart = source.IsStart;
        in.driftThreshold = s.AudioDriftThreshold;
        in.method = s.AudioSyncMethod;
        in.chunkSamples = chunk;
        in.decoderFrameBytes = decBytes * decChannels;
        const AudioSyncDecision decision = DecideAudioSync(in);
        char text[128];
        switch (decision.action) {
        case AudioSyncDecision::Action::Discard: {
            skipSamples(static_cast<int>(decision.samples));
            if (s.Verbose > 2) {
                std::snprintf(text, sizeof text, "discarding %d audio samples",
                              static_cast<int>(static_cast<int64_t>(-decision.delta)));
                host_.Log(1, text);
            }
            if (chunk == 0) return;
            if (decision.clearIsStart) source.IsStart = false;
            break;
        }
        case AudioSyncDecision::Action::Insert: {
            TSampleBuffer& silence = buffers_.Silence;
            const int silent = static_cast<int>(decision.samples);
            if (!EnsureSampleBuffer(silence, decFormat, decChannels, silent + chunk))
                throw FFMpegException("av_malloc failed");
            AV.av_samples_set_silence(silence.Planes.data(), 0, silent, decChannels, decFormat);
            AV.av_samples_copy(silence.Planes.data(), input, silent, 0, chunk, decChannels,
                               decFormat);
            input = silence.Planes.data();
            chunk += silent;
            if (decision.clearIsStart) source.IsStart = false;
            if (s.Verbose > 2) {
                std::snprintf(text, sizeof text, "adding %d audio samples of silence",
                              static_cast<int>(static_cast<int64_t>(decision.delta)));
                host_.Log(1, text);
            }
            break;
        }
        case AudioSyncDecision::Action::Compensate:
            if (s.Verbose > 2) {
                std::snprintf(text, sizeof text,
                              "compensating audio timestamp drift:%f compensation:%d in:%d",
                              decision.delta, decision.compensation, encRate);
                host_.Log(1, text);
            }
            if (resampler_) AV.swr_set_compensation(resampler_, decision.compensation, encRate);
            break;
        case AudioSyncDecision::Action::None: break;
        }
    } else {
        // Follow the input clock, but never back: the pts of encoder frames must increase.
        syncOpts_ = std::max<int64_t>(syncOpts_, std::llrint(syncTime * encRate) - QueuedSamples());
    }

    // Resample (with format conversion), or convert only, into the converter's buffer.
    uint8_t* const* out = input;
    int outSamples = chunk;
    SwrContext* converter = resample_ ? resampler_.get()
                            : convert ? reformatContext_.get()
                                      : nullptr;
    if (converter) {
        const int room = AV.swr_get_out_samples(converter, chunk);
        // A converter that cannot say how much it will give fails like one that converts.
        if (room >= 0 &&
            !EnsureSampleBuffer(converted, encFormat, encChannels, room, AudioBufBytes))
            throw FFMpegException("av_malloc failed");
        outSamples = room < 0
                         ? room
                         : AV.swr_convert(converter, converted.Planes.data(), converted.Capacity,
                                          const_cast<const uint8_t**>(input), chunk);
        if (outSamples < 0) {
            // The fixed text names the old generation's converter; swr_convert failed here.
            ReportOrRaise(host_, s.ExitOnError, "av_audio_convert() failed");
            return;
        }
        out = converted.Planes.data();
    }

    // The fixed text names the old FIFO's growth call; av_audio_fifo_write grows it now.
    if (outSamples > 0 && AV.av_audio_fifo_write(fifo_, FifoData(out), outSamples) < outSamples)
        throw FFMpegException("av_fifo_realloc2() failed");

    // Frame-based encoders take exact frames; sample-based ones (PCM) each chunk whole.
    const int frameSamples = encoder_.frame_size > 1 ? encoder_.frame_size : 0;
    while (true) {
        const int waiting = AV.av_audio_fifo_size(fifo_);
        const int take = frameSamples ? frameSamples : waiting;
        if (take <= 0 || waiting < take || !SendFromFifo(take, take, sink)) break;
    }
}

void TAudioOutput::Drain(TSampleSink& sink) {
    const int encChannels = encoder_.ch_layout.nb_channels;
    // What the resampler still holds back belongs to the end of the stream.
    if (resampler_) {
        TSampleBuffer& converted = buffers_.Converted;
        const int room = AV.swr_get_out_samples(resampler_, 0);
        if (room > 0) {
            if (!EnsureSampleBuffer(converted, encoder_.sample_fmt, encChannels, room,
                                    AudioBufBytes))
                throw FFMpegException("av_malloc failed");
            const int flushed =
                AV.swr_convert(resampler_, converted.Planes.data(), converted.Capacity, nullptr, 0);
            if (flushed > 0 &&
                AV.av_audio_fifo_write(fifo_, FifoData(converted.Planes.data()), flushed) < flushed)
                throw FFMpegException("av_fifo_realloc2() failed");
        }
    }

    const int frameSamples = encoder_.frame_size > 1 ? encoder_.frame_size : 0;
    const bool shortFrameAllowed =
        !frameSamples ||
        (encoder_.codec && (encoder_.codec->capabilities &
                            (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)));
    while (const int waiting = AV.av_audio_fifo_size(fifo_)) {
        const int take = frameSamples ? std::min(waiting, frameSamples) : waiting;
        if (!SendFromFifo(take, shortFrameAllowed ? take : frameSamples, sink)) break;
    }
}

bool TAudioOutput::SendFromFifo(int samples, int length, TSampleSink& sink) {
    if (!frames_.GetSamples(frame_, encoder_.sample_fmt, encoder_.ch_layout, encoder_.sample_rate,
                            length))
        throw FFMpegException("av_frame_get_buffer fail");
    AVFrame* frame = frame_;
    if (AV.av_audio_fifo_read(fifo_, FifoData(frame->extended_data), samples) < samples) {
        AV.av_frame_unref(frame);
        return false;
    }
    if (length > samples)
        AV.av_samples_set_silence(frame->extended_data, samples, length - samples,
                                  encoder_.ch_layout.nb_channels, encoder_.sample_fmt);
    frame->pts =
        AV.av_rescale_q(syncOpts_, AVRational{1, encoder_.sample_rate}, encoder_.time_base);
    sink.TakeSamples(frame);
    syncOpts_ += length;
    return true;
}

} // namespace tarnwick::engine

/*
 * Works out, for one decoded chunk, how far the encoder output has drifted from the input clock in
 * encoder samples, then picks a correction. Decoder samples are dropped or silence is inserted at
 * a stream's start or past the drift threshold. Smaller drift gets a resampler stretch capped by
 * method.
 */
#include "engine/audio_sync.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::engine {

AudioSyncDecision DecideAudioSync(const AudioSyncInput& input) {
    using Action = AudioSyncDecision::Action;
    AudioSyncDecision decision;
    // Samples the clock calls for, less those written and queued; e.g. 2.0 s at 48000 is 96000,
    // minus 95000 and 900 gives 100 behind.
    const double delta = input.syncTime * input.encoderRate - static_cast<double>(input.syncOpts) -
                         static_cast<double>(input.queuedSamples);
    decision.delta = delta;
    // Within 50 samples the action stays None, though delta is still reported.
    if (std::fabs(delta) <= 50) return decision;

    if (input.isStart || std::fabs(delta) > input.driftThreshold * input.encoderRate) {
        // Rescales to decoder samples: -4800 at 48000 to 44100 becomes -4410.
        const double idelta = delta * input.decoderRate / input.encoderRate;
        const int64_t sampleDelta = static_cast<int64_t>(std::trunc(idelta));
        if (sampleDelta < 0) {
            decision.action = Action::Discard;
            // Only the current chunk can be dropped: -4410 with a 1024-sample chunk discards 1024
            // and leaves clearIsStart false, so later chunks continue.
            decision.samples = std::min<int64_t>(-sampleDelta, input.chunkSamples);
            decision.clearIsStart = decision.samples < input.chunkSamples;
            return decision;
        }
        decision.action = Action::Insert;
        decision.samples = sampleDelta;
        decision.clearIsStart = true;
        // A frame size of 0 becomes 1, so the division below never divides by zero.
        const int64_t frameBytes = std::max(input.decoderFrameBytes, 1);
        // With 4-byte frames, 32768 samples fit; a 1024 chunk leaves at most 31744 silence
        // samples, or 0 if the chunk alone is larger.
        if ((sampleDelta + input.chunkSamples) * frameBytes > MaxSilenceBytes) {
            decision.samples =
                std::max<int64_t>(MaxSilenceBytes / frameBytes - input.chunkSamples, 0);
            decision.clearIsStart = false;
        }
        return decision;
    }
    if (input.method > 1) {
        decision.action = Action::Compensate;
        const double truncated = std::trunc(delta);
        // Truncated and clamped to method: delta 300.7 with method 10 gives 10.
        decision.compensation =
            static_cast<int>(std::clamp(truncated, -double(input.method), double(input.method)));
    }
    return decision;
}

} // namespace tarnwick::engine

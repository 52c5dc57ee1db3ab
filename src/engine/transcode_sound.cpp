// The sound work of a run: every decoded chunk gets the volume, then goes through each
// re-encoded audio output of its stream (sync, resampler or converter, FIFO) into its encoder,
// whose packets go on to the writing.
#include "engine/transcode_run.h"

#include "binding/media_functions.h"
#include "engine/audio_volume.h"
#include "platform/ffmpeg_exception.h"

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// Where an audio output's frames go: its encoder, then the writing.
class TSoundFeed final : public TSampleSink {
public:
    TSoundFeed(TOutputStreamRecord& ost, int32_t output, TBoundedQueue<TWriteItem>& queue,
               TWriteItem& item)
        : ost_(ost), packets_(queue, item, output) {}
    void TakeSamples(AVFrame* frame) override {
        const int result = ost_.Encoding.Encode(frame, packets_);
        AV.av_frame_unref(frame);
        if (result < 0) throw FFMpegException("Audio encoding failed");
    }
    // The encoder's delayed packets.
    void Flush() {
        if (ost_.Encoding.Encode(nullptr, packets_) < 0)
            throw FFMpegException("Audio encoding failed");
    }

private:
    TOutputStreamRecord& ost_;
    TQueuedPackets packets_;
};

} // namespace

void TTranscodeRun::WorkOnSound() {
    TDecodedItem decoded;
    TWriteItem item;
    while (sound_.Pop(decoded)) {
        TInputStreamRecord& ist = inputStreams_[decoded.Source];
        if (decoded.Kind == TDecodedItem::TKind::EndOfStream) {
            // What the resamplers and FIFOs still hold, then the encoders' delayed packets.
            ForEachOutputOf(decoded.Source, true, [&](TOutputStreamRecord& ost, int32_t n) {
                if (!ost.Audio) return;
                TSoundFeed feed(ost, n, writes_, item);
                ost.Audio->Drain(feed);
                feed.Flush();
                ost.Position.Seconds.store(ost.Audio->OutputTime(), std::memory_order_relaxed);
            });
            continue;
        }
        if (settings_.AudioVolume != 256) ApplyAudioVolume(*decoded.Frame, settings_.AudioVolume);
        ForEachOutputOf(decoded.Source, true, [&](TOutputStreamRecord& ost, int32_t n) {
            if (!ost.Audio) return;
            // Kept in step with the chunk's own time, or with the clock of another stream as the
            // reading saw it when the chunk was decoded.
            const TSoundChunk chunk{decoded.Frame, decoded.Pts, decoded.DecoderRate,
                                    ost.SyncSlot < 0 ? decoded.Pts
                                                     : decoded.SyncClocks[ost.SyncSlot]};
            TSoundFeed feed(ost, n, writes_, item);
            ost.Audio->Output(chunk, ist.Sound, feed);
            ost.Position.Seconds.store(ost.Audio->OutputTime(), std::memory_order_relaxed);
        });
        AV.av_frame_unref(decoded.Frame);
    }
    writes_.Close();
}

} // namespace tarnwick::engine

// The sound work of a run: every decoded chunk gets the volume, then goes through each
// re-encoded audio output of its stream (sync, resampler or converter, FIFO), whose whole
// encoder frames go on to the writing.
#include "engine/transcode_run.h"

#include "binding/media_functions.h"
#include "engine/audio_volume.h"
#include "platform/ffmpeg_exception.h"

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// Where an audio output's frames go: the writing.
class TSoundFeed final : public TSampleSink {
public:
    TSoundFeed(TBoundedQueue<TWriteItem>& queue, TWriteItem& item, int32_t output)
        : queue_(queue), item_(item), output_(output) {}
    void TakeSamples(AVFrame* frame) override {
        if (!item_.Frame) item_.Frame.reset(AV.av_frame_alloc());
        if (!item_.Frame) throw FFMpegException("av_mallocz fail");
        item_.Kind = TWriteItem::TKind::Samples;
        item_.Output = output_;
        AV.av_frame_unref(item_.Frame);
        AV.av_frame_move_ref(item_.Frame, frame);
        queue_.Push(item_);
    }

private:
    TBoundedQueue<TWriteItem>& queue_;
    TWriteItem& item_;
    int32_t output_;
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
                TSoundFeed feed(writes_, item, n);
                ost.Audio->Drain(feed);
                ost.Position.Seconds.store(ost.Audio->OutputTime(), std::memory_order_relaxed);
                item.Kind = TWriteItem::TKind::Flush;
                item.Output = n;
                writes_.Push(item);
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
            TSoundFeed feed(writes_, item, n);
            ost.Audio->Output(chunk, ist.Sound, feed);
            ost.Position.Seconds.store(ost.Audio->OutputTime(), std::memory_order_relaxed);
        });
        AV.av_frame_unref(decoded.Frame);
    }
    writes_.Close();
}

} // namespace tarnwick::engine

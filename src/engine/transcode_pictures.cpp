// The picture work of a run: every decoded picture through its stream's video path (the
// deinterlacer, the turner, the job's hooks, the filter graph), then through each re-encoded
// video output of the stream (frame-rate sync, crop, scale, pad), and on to the writing.
#include "engine/transcode_run.h"

#include "binding/media_functions.h"

namespace tarnwick::engine {

using binding::AV;

namespace {

// Where the pictures of one input stream's video path go: each re-encoded video output of the
// stream, and from there the writing.
class TPictureFeed final : public TPictureConsumer, public TPictureSink {
public:
    using TOutputs = std::vector<std::pair<TOutputStreamRecord*, int32_t>>;
    TPictureFeed(const TDecodedItem& decoded, const TOutputs& outputs,
                 TBoundedQueue<TWriteItem>& queue, TWriteItem& item)
        : decoded_(decoded), outputs_(outputs), queue_(queue), item_(item) {}

    void TakePicture(AVFrame* picture, const TPictureClock& clock) override {
        for (const auto& [ost, n] : outputs_) {
            output_ = n;
            // Synced by the picture's own time, or by the clock of another stream as the reading
            // saw it when the picture was decoded.
            const int64_t syncPts =
                ost->SyncSlot < 0 ? clock.Pts : decoded_.SyncClocks[ost->SyncSlot];
            ost->Video->Output(picture, syncPts, decoded_.Quality, *this);
            ost->Position.Seconds.store(ost->Video->OutputTime(), std::memory_order_relaxed);
            ost->Position.Frames.store(ost->Video->FrameNumber(), std::memory_order_relaxed);
        }
    }
    void TakePictures(AVFrame* picture, int64_t firstPts, int64_t count) override {
        item_.Prepare(TWriteItem::TKind::Pictures, output_);
        AV.av_frame_move_ref(item_.Frame, picture);
        item_.FirstPts = firstPts;
        item_.Count = count;
        queue_.Push(item_);
    }

private:
    const TDecodedItem& decoded_;
    const TOutputs& outputs_;
    TBoundedQueue<TWriteItem>& queue_;
    TWriteItem& item_;
    int32_t output_ = 0;
};

} // namespace

void TTranscodeRun::WorkOnPictures() {
    // The re-encoded video outputs of each input stream, in table order.
    std::vector<TPictureFeed::TOutputs> outputsOf(inputStreams_.size());
    for (int i = 0; i < static_cast<int>(inputStreams_.size()); ++i)
        ForEachOutputOf(i, true, [&](TOutputStreamRecord& ost, int32_t n) {
            if (ost.Video) outputsOf[i].emplace_back(&ost, n);
        });

    TDecodedItem decoded;
    TWriteItem item;
    while (pictures_.Pop(decoded)) {
        TInputStreamRecord& ist = inputStreams_[decoded.Source];
        TPictureFeed feed(decoded, outputsOf[decoded.Source], writes_, item);
        if (decoded.Kind == TDecodedItem::TKind::EndOfStream) {
            ist.Video->Drain(decoded.Frame, ist.PictureClock, feed);
            // Then the encoders' delayed pictures.
            for (const auto& [ost, n] : outputsOf[decoded.Source]) {
                item.Prepare(TWriteItem::TKind::Flush, n);
                writes_.Push(item);
            }
            continue;
        }
        ist.PictureClock.Pts = decoded.Pts;
        ist.Video->TakePicture(decoded.Frame, ist.PictureClock, feed);
        AV.av_frame_unref(decoded.Frame);
    }
    writes_.Close();
}

} // namespace tarnwick::engine

// The encoding and writing stage of a run, on the thread that runs it: pictures through their
// encoders, every packet (encoded here or by the sound work, copied, or a subtitle) through its
// stream's bitstream filters into the muxer; the progress report at most once per interval.
#include "engine/transcode_run.h"

#include "binding/media_functions.h"
#include "platform/ffmpeg_exception.h"

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// The packets of a picture encoder go straight to their stream's packet output.
class TWriteEncoded final : public TPacketSink {
public:
    explicit TWriteEncoded(TPacketOutput& output) : output_(output) {}
    void TakePacket(AVPacket* packet) override { output_.WriteEncoded(packet); }

private:
    TPacketOutput& output_;
};

} // namespace

void TTranscodeRun::WriteOutputs() {
    int64_t lastReport = timerStart_;
    TWriteItem item;
    while (writes_.Pop(item)) {
        Write(item);
        if (AVIOContext* first = outputFiles_[0]->pb)
            firstOutputPosition_.store(AV.avio_seek(first, 0, SEEK_CUR), std::memory_order_relaxed);
        const int64_t now = AV.av_gettime();
        if (now - lastReport > progressIntervalUs_) {
            lastReport = now;
            ProgressReport(false);
        }
    }
}

void TTranscodeRun::Write(TWriteItem& item) {
    TOutputStreamRecord& ost = outputStreams_[item.Output];
    TWriteEncoded packets(ost.Output);
    switch (item.Kind) {
    case TWriteItem::TKind::Pictures: {
        int frameSize = 0;
        int64_t written = 0;
        for (; written < item.Count; ++written) {
            // The picture work handed the picture on before any stop; a stop ends its repeats.
            if (written > 0) {
                control_.Pass();
                if (StopPending()) break;
            }
            item.Frame->pts = item.FirstPts + written;
            const int size = ost.Encoding.Encode(item.Frame, packets);
            if (size < 0) throw FFMpegException("Video encoding failed");
            if (size > 0) frameSize = size;
            ++ost.PicturesWritten;
        }
        AV.av_frame_unref(item.Frame);
        if (!settings_.VstatsFileName.empty() && frameSize > 0)
            WriteFrameStatistics(ost, frameSize, item.FirstPts + written);
        return;
    }
    case TWriteItem::TKind::Flush:
        if (ost.Encoding.Encode(nullptr, packets) < 0)
            throw FFMpegException("Video encoding failed");
        return;
    case TWriteItem::TKind::Copy:
        ost.Output.Copy(item.Packet, inputStreams_[ost.SourceIndex].Stream->time_base,
                        item.SourcePts);
        break;
    case TWriteItem::TKind::Packet:
        ost.Output.WriteEncoded(item.Packet);
        // Re-encoded sound moves on with its sound work.
        if (ost.Audio) return;
        break;
    }
    // Copies and subtitles move on as the muxer takes their packets.
    ost.Position.Seconds.store(ost.Output.OutputTime(), std::memory_order_relaxed);
    ost.Position.Frames.store(ost.FrameNumber(), std::memory_order_relaxed);
}

} // namespace tarnwick::engine

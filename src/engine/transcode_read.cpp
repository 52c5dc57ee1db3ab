// The reading and decoding stage of a run: the input whose output lags most is read, a packet's
// timestamps corrected, and the packet taken to the outputs of its stream: copied as it is or
// re-encoded as a subtitle, both for the writing, or decoded, each picture for the picture work
// and each chunk for the sound work. At the end of the input the decoders are drained and each
// decoded stream's end goes the same way.
#include "engine/transcode_run.h"

#include "binding/log_levels.h"
#include "binding/media_libraries.h"
#include "engine/custom_ffmpeg.h"
#include "platform/ffmpeg_exception.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

int64_t RoundedScale(int64_t value, double scale) {
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(value) * scale));
}

bool Decoded(AVMediaType type) { return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO; }

// Where the frames a decoder gives back go: a picture to the picture work, a chunk to the
// sound work, with the stream's clock at the frame and the clocks its outputs sync to.
class TDecodedFeed final : public TFrameConsumer {
public:
    TDecodedFeed(TInputStreamRecord& ist, int32_t index, TBoundedQueue<TDecodedItem>& queue,
                 TDecodedItem& item)
        : ist_(ist), index_(index), queue_(queue), item_(item) {}

    void TakeFrame(AVFrame* frame) override {
        ist_.Input.EmulateRate();
        Prepare(TDecodedItem::TKind::Frame);
        AV.av_frame_move_ref(item_.Frame, frame);
        queue_.Push(item_);
    }
    // The stream has no more frames.
    void End() {
        Prepare(TDecodedItem::TKind::EndOfStream);
        queue_.Push(item_);
    }

private:
    // The item ready to carry `kind`, with the clocks as they are now.
    void Prepare(TDecodedItem::TKind kind) {
        item_.Prepare(kind, index_);
        item_.Pts = ist_.Input.Pts();
        item_.Quality = ist_.Input.Quality();
        item_.DecoderRate = ist_.Decoder->sample_rate;
        item_.SyncClocks.clear();
        for (const TInputStreamRecord* sync : ist_.ForeignSyncs)
            item_.SyncClocks.push_back(sync->Input.Pts());
    }

    TInputStreamRecord& ist_;
    int32_t index_;
    TBoundedQueue<TDecodedItem>& queue_;
    TDecodedItem& item_;
};

} // namespace

// The input file to read next: the one whose output stream is furthest behind (by input time
// with InputSync), or -1 when every source is at its end or a stream reached its frame limit.
// An output is as far as the stage that makes its frames has come, or as the data handed on to
// that stage reaches, whichever is further: what waits in the queues counts as output.
int TTranscodeRun::ChooseInputFile(double& outputTimeMin) const {
    double inputTimeMin = 1e100;
    outputTimeMin = 1e100;
    int file = -1;
    for (size_t n = 0; n < outputStreams_.size(); ++n) {
        const TOutputStreamRecord& ost = outputStreams_[n];
        const TInputStreamRecord& ist = inputStreams_[ost.SourceIndex];
        const double outputTime =
            std::max(ost.Position.Seconds.load(std::memory_order_relaxed), readSeconds_[n]);
        const double inputTime = static_cast<double>(ist.Input.Pts());
        if (!inputFileRecords_[ist.FileIndex].EofReached) {
            if (inputTime < inputTimeMin) {
                inputTimeMin = inputTime;
                if (settings_.InputSync) file = ist.FileIndex;
            }
            if (outputTime < outputTimeMin) {
                outputTimeMin = outputTime;
                if (!settings_.InputSync) file = ist.FileIndex;
            }
        }
        const int type = ost.Encoder->codec_type;
        if (type >= 0 && type < static_cast<int>(settings_.MaxFrames.size()) &&
            ost.Position.Frames.load(std::memory_order_relaxed) >= settings_.MaxFrames[type])
            return -1;
    }
    return file;
}

void TTranscodeRun::ReadInputs() {
    AVPacket* packet = readPacket_;
    while (!StopPending()) {
        control_.Pass();
        if (StopPending()) break;
        double outputTimeMin = 0;
        const int file = ChooseInputFile(outputTimeMin);
        if (file < 0) break;
        if (static_cast<double>(settings_.RecordingTime) / 1000000 <= outputTimeMin) break;
        if (settings_.LimitFileSize != 0 && outputFiles_[0]->pb &&
            firstOutputPosition_.load(std::memory_order_relaxed) > settings_.LimitFileSize)
            break;

        TInputFileRecord& input = inputFileRecords_[file];
        if (AV.av_read_frame(inputFiles_[file], packet) < 0) {
            input.EofReached = true;
            if (settings_.Shortest) break;
            continue;
        }
        const bool known = packet->stream_index < input.StreamCount;
        if (settings_.DoPktDump)
            AV.av_pkt_dump_log2(nullptr, binding::EngineToLibraryLogLevel(2), packet,
                                settings_.DoHexDump,
                                known ? inputFiles_[file]->streams[packet->stream_index] : nullptr);
        const int index = input.FirstStreamIndex + packet->stream_index;
        if (known && !inputStreams_[index].Discard) {
            TInputStreamRecord& ist = inputStreams_[index];
            CorrectTimestamps(ist, packet);
            if (!TakePacket(index, *packet)) {
                AV.av_packet_unref(packet);
                ReportDecodingFailure(ist);
                continue;
            }
        }
        AV.av_packet_unref(packet);
    }
    DrainInputs();
    pictures_.Close();
    sound_.Close();
    writes_.Close();
}

// The file's offset, the stream's scale, and a correction of jumps in the decoding time.
void TTranscodeRun::CorrectTimestamps(TInputStreamRecord& ist, AVPacket* packet) {
    const AVRational timeBase = ist.Stream->time_base;
    const int64_t offset = AV.av_rescale_q(inputTsOffset_[ist.FileIndex], AV_TIME_BASE_Q, timeBase);
    if (packet->dts != AV_NOPTS_VALUE) packet->dts += offset;
    if (packet->pts != AV_NOPTS_VALUE) packet->pts += offset;

    const double scale =
        ist.StreamIndex < MaxStreamsPerFile ? inputTsScale_[ist.FileIndex][ist.StreamIndex] : 0;
    if (scale != 0) {
        if (packet->pts != AV_NOPTS_VALUE) packet->pts = RoundedScale(packet->pts, scale);
        if (packet->dts != AV_NOPTS_VALUE) packet->dts = RoundedScale(packet->dts, scale);
    }

    const int64_t nextPts = ist.Input.NextPts();
    if (packet->dts == AV_NOPTS_VALUE || nextPts == AV_NOPTS_VALUE || settings_.CopyTs) return;
    const int64_t packetDts = AV.av_rescale_q(packet->dts, timeBase, AV_TIME_BASE_Q);
    const int64_t delta = packetDts - nextPts;
    if (std::llabs(delta) > static_cast<int64_t>(settings_.DtsDeltaThreshold * 1000000) ||
        packetDts + 1 < ist.Input.Pts()) {
        inputTsOffset_[ist.FileIndex] -= delta;
        if (settings_.Verbose > 2 && log_)
            LogFormat(1, "timestamp discontinuity %" PRId64 ", new offset= %" PRId64, delta,
                      inputTsOffset_[ist.FileIndex]);
        const int64_t shift = AV.av_rescale_q(delta, AV_TIME_BASE_Q, timeBase);
        packet->dts -= shift;
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
    }
}

// A packet the decoder refused ends the run with ExitOnError; otherwise it is told and the run
// goes on without it.
void TTranscodeRun::ReportDecodingFailure(const TInputStreamRecord& ist) {
    char text[256];
    std::snprintf(text, sizeof text, "Error while decoding stream #%d.%d", ist.FileIndex,
                  ist.StreamIndex);
    if (settings_.ExitOnError) throw FFMpegException(text);
    if (settings_.Verbose >= 0) Log(1, text);
}

bool TTranscodeRun::TakePacket(int index, const AVPacket& packet) {
    TInputStreamRecord& ist = inputStreams_[index];
    ist.Input.TakePacketTime(packet);
    if (ist.Input.InOutputWindow()) {
        ForEachOutputOf(index, false, [&](TOutputStreamRecord&, int32_t n) {
            TWriteItem& item = readerWrite_;
            item.Prepare(TWriteItem::TKind::Copy, n);
            if (AV.av_packet_ref(item.Packet, &packet) < 0)
                throw FFMpegException("av_packet_ref fail");
            item.SourcePts = ist.Input.Pts();
            writes_.Push(item);
        });
        NoteRead(index, false, ist.Input.Pts());
    }
    if (!ist.DecodingNeeded) {
        ist.Input.SkipPacket();
        return true;
    }
    const AVMediaType type = ist.Decoder->codec_type;
    if (type == AVMEDIA_TYPE_SUBTITLE) {
        NoteRead(index, true, ist.Input.Pts());
        return DecodeSubtitle(index, packet);
    }
    if (!Decoded(type)) return false;
    TDecodedFeed feed(ist, index, type == AVMEDIA_TYPE_VIDEO ? pictures_ : sound_, readerDecoded_);
    const bool decoded = ist.Input.Decode(packet, feed);
    // The last frame handed on starts here. Counting it from its start (not its end) keeps the
    // reading going until the outputs have passed their ends, as when each frame was output
    // before the next read: a picture from past the recording time may still fill its last
    // picture.
    NoteRead(index, true, ist.Input.Pts());
    return decoded;
}

void TTranscodeRun::NoteRead(int source, bool encoded, int64_t clockUs) {
    if (clockUs == AV_NOPTS_VALUE) return;
    const double seconds = static_cast<double>(clockUs - settings_.StartTime) / 1000000.0;
    ForEachOutputOf(source, encoded, [&](TOutputStreamRecord&, int32_t n) {
        readSeconds_[n] = std::max(readSeconds_[n], seconds);
    });
}

bool TTranscodeRun::DecodeSubtitle(int index, const AVPacket& packet) {
    TInputStreamRecord& ist = inputStreams_[index];
    AVSubtitle subtitle{};
    // The decoded texts and pictures are freed on every way out.
    struct TSubtitleRelease {
        AVSubtitle& Subtitle;
        ~TSubtitleRelease() { AV.avsubtitle_free(&Subtitle); }
    } release{subtitle};
    int gotSubtitle = 0;
    // The decoder does not change the packet; the library's signature predates const.
    if (AV.avcodec_decode_subtitle2(ist.Decoder, &subtitle, &gotSubtitle,
                                    const_cast<AVPacket*>(&packet)) < 0)
        return false;
    if (!gotSubtitle || !ist.Input.InOutputWindow()) return true;
    ForEachOutputOf(index, true, [&](TOutputStreamRecord& ost, int32_t n) {
        if (!ost.Subtitle) throw FFMpegException("invalid codec_type");
        TQueuedPackets feed(writes_, readerWrite_, n);
        ost.Subtitle->Output(packet.pts, &subtitle, ist.Stream->time_base, feed);
    });
    return true;
}

void TTranscodeRun::DrainInputs() {
    for (int i = 0; i < static_cast<int>(inputStreams_.size()); ++i) {
        TInputStreamRecord& ist = inputStreams_[i];
        // Subtitles are decoded one per packet and have nothing to drain.
        if (!ist.DecodingNeeded || !Decoded(ist.Decoder->codec_type)) continue;
        TDecodedFeed feed(ist, i,
                          ist.Decoder->codec_type == AVMEDIA_TYPE_VIDEO ? pictures_ : sound_,
                          readerDecoded_);
        const bool drained = ist.Input.Drain(feed);
        feed.End();
        if (!drained) ReportDecodingFailure(ist);
    }
}

} // namespace tarnwick::engine

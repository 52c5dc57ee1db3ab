#pragma once
// What goes through the queues of a run: decoded frames from the reading to the picture and
// sound work, and pictures to encode, encoders' ends, copied and encoded packets to the
// writing. An item's frame and packet structures go round with it (TBoundedQueue).

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/bounded_queue.h"
#include "engine/packet_sink.h"

#include <cstdint>
#include <vector>

namespace tarnwick::engine {

// A decoded picture or sound chunk on its way from the reading to the picture or sound work.
struct TDecodedItem {
    enum class TKind { Frame, EndOfStream };
    TKind Kind = TKind::Frame;
    int32_t Source = 0; // input-stream index
    binding::FrameHandle Frame;
    int64_t Pts = 0;         // the stream's clock at the frame, µs
    int32_t Quality = 0;     // pictures: the decoder's quality
    int32_t DecoderRate = 0; // sound: the decoder's rate
    // The clocks of the source's ForeignSyncs when the frame was decoded.
    std::vector<int64_t> SyncClocks;

    // Ready to carry `kind` from input stream `source`: its frame structure made at first need,
    // and blank. Raises "av_mallocz fail".
    void Prepare(TKind kind, int32_t source);
};

// What the writing does next for an output stream.
struct TWriteItem {
    enum class TKind { Pictures, Flush, Copy, Packet };
    TKind Kind = TKind::Packet;
    int32_t Output = 0; // output-stream index
    // Pictures: to be encoded Count times from pts FirstPts on; Flush: the end of the pictures.
    binding::FrameHandle Frame;
    int64_t FirstPts = 0;
    int64_t Count = 0;
    // Copy: a packet of the source (SourcePts its clock, µs); Packet: one its encoder made.
    binding::PacketHandle Packet;
    int64_t SourcePts = 0;

    // Ready to carry `kind` for output stream `output`: its frame and packet structures made at
    // first need, and blank. Raises "av_mallocz fail".
    void Prepare(TKind kind, int32_t output);
};

// The packets of an output stream made on a stage other than the writing (its sound encoder,
// its subtitle encoder) go to the writing through its queue.
class TQueuedPackets final : public TPacketSink {
public:
    TQueuedPackets(TBoundedQueue<TWriteItem>& queue, TWriteItem& item, int32_t output)
        : queue_(queue), item_(item), output_(output) {}
    void TakePacket(AVPacket* packet) override;

private:
    TBoundedQueue<TWriteItem>& queue_;
    TWriteItem& item_;
    int32_t output_;
};

} // namespace tarnwick::engine

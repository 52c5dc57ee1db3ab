#pragma once
// Where the packets of an output stream go once made: its packet output, directly or through
// the run's writing queue.

struct AVPacket;

namespace tarnwick::engine {

class TPacketSink {
public:
    // A packet in the output stream's time base; the sink takes its references and leaves it
    // blank.
    virtual void TakePacket(AVPacket* packet) = 0;

protected:
    ~TPacketSink() = default;
};

} // namespace tarnwick::engine

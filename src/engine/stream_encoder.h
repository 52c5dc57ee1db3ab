#pragma once
// The encoder of one re-encoded output stream: frames in, packets out, timed in the output
// stream's time base, to a sink. The stage that makes the stream's frames encodes them: the
// sound work its sound, the writing the pictures.
//
// Threads: one stage of the run.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/packet_sink.h"

namespace tarnwick::engine {

class TStreamEncoder {
public:
    // Ties the stage to the stream's open encoder and to the muxer's stream (whose time base is
    // fixed once the header is written); neither is owned. Raises "av_mallocz fail".
    void Attach(AVCodecContext* encoder, const AVStream* stream);
    // The encoder's first-pass statistics text is appended to `file` packet by packet.
    void SetPassLogFile(binding::FileHandle file);

    // Sends `frame` (its pts in the encoder's time base; nullptr flushes) to the encoder and
    // hands every packet it gives back now to `sink`. Returns the bytes handed on (0 when the
    // encoder holds the frame back or is already at its end), or the library's negative code
    // when the encoder refused the frame. The frame is not taken: the encoder references its
    // buffers.
    int Encode(const AVFrame* frame, TPacketSink& sink);

private:
    AVCodecContext* encoder_ = nullptr;
    const AVStream* stream_ = nullptr;
    binding::PacketHandle packet_; // reused for every packet
    binding::FileHandle passLogFile_;
};

} // namespace tarnwick::engine

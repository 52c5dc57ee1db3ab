#pragma once
// A re-encoded subtitle stream: every decoded subtitle is encoded into packets for the stream's
// packet output. A DVB subtitle makes two: one to show it and one, at its end time, to clear it.
//
// Threads: the run's reading stage, which decodes the subtitles.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/packet_sink.h"
#include "engine/run_host.h"

namespace tarnwick::engine {

class TSubtitleOutput {
public:
    // `encoder`: the stream's open subtitle encoder; `outputTimeBase`: the output stream's.
    // Raises "av_mallocz fail".
    TSubtitleOutput(AVCodecContext& encoder, AVRational outputTimeBase, bool exitOnError,
                    TRunHost& host);

    // `subtitle` decoded at `pts` (in `sourceTimeBase`; AV_NOPTS_VALUE when its packet had
    // none), encoded into `sink`. "Subtitle packets must have a pts" is raised with ExitOnError,
    // else logged, and the subtitle left out. Raises "Subtitle encoding failed" and "av_malloc
    // fail". The subtitle is handed back whole, for its decoder's owner to free.
    void Output(int64_t pts, AVSubtitle* subtitle, AVRational sourceTimeBase, TPacketSink& sink);

private:
    static constexpr int EncodeBufferSize = 65536;

    AVCodecContext& encoder_;
    AVRational outputTimeBase_;
    bool exitOnError_;
    TRunHost& host_;
    binding::LibraryMemoryHandle buffer_; // EncodeBufferSize bytes, made at the first subtitle
    binding::PacketHandle packet_;
};

} // namespace tarnwick::engine

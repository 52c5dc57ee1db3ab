#pragma once
// The working records of one transcode run: one per input file, one per input stream and one
// per output stream. The run owns them from its setup to its release. A record names its
// stream and holds the stages its data passes through, each of which owns its own state:
//
//   input stream:  TInputStreamDecoder (decoder, clock) -> TVideoPath (pictures), for video
//   output stream: TVideoOutput or TAudioOutput (re-encoding) -> TPacketOutput (muxer)
//
// All of them are touched only by the job's run thread.

#include "binding/media_headers.h"
#include "engine/audio_output.h"
#include "engine/input_stream_decoder.h"
#include "engine/packet_output.h"
#include "engine/video_output.h"
#include "engine/video_path.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick::engine {

struct TInputFileRecord {
    bool EofReached = false;      // the demuxer reported its end; set by the loop
    int32_t FirstStreamIndex = 0; // index of this file's first stream in the input-stream table
    int32_t StreamCount = 0;
};

struct TInputStreamRecord {
    int32_t FileIndex = 0;
    int32_t StreamIndex = 0;
    AVStream* Stream = nullptr; // the demuxer's stream (not owned)
    // The job's decoder context for this stream, InputCodecContexts[FileIndex][StreamIndex]
    // (not owned; opened by the setup when DecodingNeeded).
    AVCodecContext* Decoder = nullptr;
    bool Discard = true; // no output takes this stream: its packets are dropped unread
    bool DecodingNeeded = false;
    int32_t RequestedChannels = 0; // channel count asked of the audio decoder; 0 none

    TInputStreamDecoder Input;
    // Decoded video that feeds an encoder (made by the setup).
    std::unique_ptr<TVideoPath> Video;
};

struct TOutputStreamRecord {
    int32_t FileIndex = 0;
    int32_t StreamIndex = 0;
    int32_t SourceIndex = 0;    // index of the source stream in the input-stream table
    AVStream* Stream = nullptr; // the muxer's stream (not owned)
    // The job's encoder context, OutputCodecContexts[FileIndex][StreamIndex] (not owned). For
    // a stream copy it carries the copy's time base (the unit of its timestamps before muxing).
    AVCodecContext* Encoder = nullptr;
    bool EncodingNeeded = false;             // false: stream copy
    TInputStreamRecord* SyncInput = nullptr; // input whose time drives this stream's sync

    TPacketOutput Output;
    // Re-encoded video or audio (made by the setup); subtitles and copies go straight to the
    // packet output. Declared after it: they write to it, so they go first.
    std::unique_ptr<TVideoOutput> Video;
    std::unique_ptr<TAudioOutput> Audio;

    // Frames written so far: pictures for re-encoded video, packets for a copy.
    int32_t FrameNumber() const {
        if (Video) return Video->FrameNumber();
        return EncodingNeeded ? 0 : Output.CopiedPackets();
    }
    // Seconds of output so far: pictures of re-encoded video, samples taken in by re-encoded
    // sound, else the muxer's running timestamp (a copied video stream counts its packets too,
    // but in a time base that need not be one picture long).
    double OutputTime() const {
        if (Video) return Video->OutputTime();
        if (Audio) return Audio->OutputTime();
        return Output.OutputTime();
    }
};

// One run: the files it was given and its three tables, in file order, then stream order.
struct TTranscodeTables {
    AVFormatContext** OutputFiles = nullptr;
    int OutputFileCount = 0;
    AVFormatContext** InputFiles = nullptr;
    int InputFileCount = 0;
    binding::PacketHandle ReadPacket; // every packet read from the inputs, one at a time
    std::vector<TInputFileRecord> InputFileRecords;
    std::vector<TInputStreamRecord> InputStreams;
    std::vector<TOutputStreamRecord> OutputStreams;

    // Calls visit(ost, file) for every output stream that input stream `source` feeds by
    // re-encoding (`encoded`) or by copying, in table order, with the file it goes to.
    template <typename Visit> void ForEachOutputOf(int source, bool encoded, Visit&& visit) {
        for (TOutputStreamRecord& ost : OutputStreams)
            if (ost.SourceIndex == source && ost.EncodingNeeded == encoded)
                visit(ost, OutputFiles[ost.FileIndex]);
    }
};

} // namespace tarnwick::engine

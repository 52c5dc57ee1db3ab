#pragma once
// The working records of one transcode run: one per input file, one per input stream and one
// per output stream. The run owns them from its setup to its end. A record names its stream
// and holds the stages its data passes through, each of which owns its own state and belongs
// to one stage thread of the run:
//
//   input stream:  TInputStreamDecoder (reading: decoder, clock)
//                  -> TVideoPath (picture work) or the sound work, for decoded streams
//   output stream: TVideoOutput (picture work) -> TStreamEncoder (writing), re-encoded video
//                  TAudioOutput -> TStreamEncoder (sound work), re-encoded sound
//                  TSubtitleOutput (reading), re-encoded subtitles
//                  -> TPacketOutput (writing: bitstream filters, muxer)

#include "binding/media_headers.h"
#include "engine/audio_output.h"
#include "engine/input_stream_decoder.h"
#include "engine/packet_output.h"
#include "engine/stream_encoder.h"
#include "engine/subtitle_output.h"
#include "engine/video_output.h"
#include "engine/video_path.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick::engine {

struct TInputFileRecord {
    bool EofReached = false;      // the demuxer reported its end; set by the reading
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

    // Reading.
    TInputStreamDecoder Input;
    // The other input streams whose clocks outputs of this stream sync to (stream maps with a
    // sync stream of their own): their clocks go with each decoded frame.
    std::vector<TInputStreamRecord*> ForeignSyncs;
    // Picture work: decoded video that feeds an encoder (made by the setup), and the time of
    // the picture it is at.
    std::unique_ptr<TVideoPath> Video;
    TPictureClock PictureClock;
    // Sound work.
    TSoundSource Sound;
};

// How far an output stream has come, for the reading to choose the input to read next: moved
// by the stage that makes the stream's frames, read by the reading.
struct TOutputPosition {
    std::atomic<double> Seconds{0};
    std::atomic<int32_t> Frames{0}; // pictures of re-encoded video, packets of a copy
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
    // Index of SyncInput in the source's ForeignSyncs; -1 when the source is its own sync.
    int32_t SyncSlot = -1;

    // Writing.
    TPacketOutput Output;
    int32_t PicturesWritten = 0;
    // The encoder of re-encoded video (writing) or sound (sound work).
    TStreamEncoder Encoding;
    // Re-encoded video (picture work), audio (sound work) or subtitles (reading); copies go
    // straight to the packet output. Declared after it: they are made for it, so they go first.
    std::unique_ptr<TVideoOutput> Video;
    std::unique_ptr<TAudioOutput> Audio;
    std::unique_ptr<TSubtitleOutput> Subtitle;
    TOutputPosition Position;

    // Writing: frames written so far, pictures for re-encoded video, packets for a copy.
    int32_t FrameNumber() const {
        if (Video) return PicturesWritten;
        return EncodingNeeded ? 0 : Output.CopiedPackets();
    }
};

} // namespace tarnwick::engine

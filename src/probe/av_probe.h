#pragma once
// The media probe: opens one media file (or wraps an input an engine job opened), describes
// it as text and records, and decodes single pictures of a video stream for previews.
//
// Threads: a probe is used by one thread at a time and has no locks of its own; it never
// starts threads. Messages about misuse (nothing loaded, a bad stream index) go to the media
// libraries' log with no context object, at the engine's levels converted to the libraries'.
// Only missing libraries, a read-only handle asked to seek or decode, and a decoder that
// cannot be found or opened raise (std::runtime_error or its subclass FFMpegException).

#include "binding/media_handles.h"
#include "binding/scaler_buffer.h"
#include "platform/bitmap24.h"
#include "probe/probe_records.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The library types the probe holds are declared only (media_handles.h): the windows include
// this header and never the media libraries' own.

namespace tarnwick::engine {
class TPictureTurner;
}

namespace tarnwick::probe {

class TAVProbe {
public:
    // Create: nothing loaded, every counter and index -1, no pictures yet.
    TAVProbe();
    // Destroy: Close, then the pictures go. An attached context stays open (its owner's).
    ~TAVProbe();
    TAVProbe(const TAVProbe&) = delete;
    TAVProbe& operator=(const TAVProbe&) = delete;

    // Raises std::runtime_error naming the first of libavcodec, libavformat, libavutil and
    // libswscale that is not loaded.
    static void CheckLibraries();

    // Opens the file (with the named input format, or detected when formatName is empty) and
    // reads its stream information. False leaves the reason in LastError and the probe empty.
    bool Open(const std::string& fileName, const std::string& formatName);
    // Wraps an input that someone else opened: the probe reads it (from the streams' codec
    // parameters) but never closes it and refuses to seek or decode on it. The owner keeps the
    // context open while it is attached, or calls Close before closing it.
    void AttachContext(AVFormatContext* context);
    // Back to empty: decoder, conversion context and buffer released, an owned file closed.
    // LastError and LastPicture survive.
    void Close();

    // The information text, every line ended by "\r\n"; empty when nothing is loaded.
    std::string InfoText();
    std::string FileName();
    std::string FormatName();
    // The container's size, or the size on disk when the container does not know it; -1 when
    // nothing is loaded.
    int64_t FileSize();

    void GetFormatInfo(TAVFormatInfo& info);
    // Index -1 takes the first stream of the kind.
    void GetVideoStreamInfo(int index, TAVVideoStreamInfo& info);
    void GetAudioStreamInfo(int index, TAVAudioStreamInfo& info);
    bool IsVideoStream(int index);
    // Whether the video stream's pictures are interlaced: its field order, else the flags of
    // the last picture DecodeFrame gave of it (some decoders tell only there), else unknown.
    TScanType ScanType(int index) const;
    bool IsAudioStream(int index);

    // Positions the file near timeUs (µs from the start); streamIndex -1 chooses the first
    // video, else audio, else subtitle stream. Times <= 0 go back to the beginning. False
    // (and logged) when the file cannot be positioned there. Raises on an attached context.
    bool Seek(int streamIndex, int64_t timeUs);
    // Reads on until one picture of the video stream (-1: the first one) is decoded and
    // returns it in WorkPicture at the stream's own size, turned as the stream displays it (a
    // portrait phone clip stored as 1280 x 720 gives 720 x 1280): black at end of file or when
    // it cannot be converted, 0 x 0 when there is nothing to decode. Raises on an attached
    // context and when the stream's decoder cannot be found or opened. The returned picture
    // is the probe's and is overwritten by the next call.
    platform::Bitmap24& DecodeFrame(int streamIndex);
    // The picture on show at timeUs (µs from the start of the file) of the video stream (-1:
    // the first one): the one whose time span holds it, decoded from the key picture before
    // the time; the first picture for a time before it, the last one for a time past the end.
    // Asked next for a later time of the same stream, it decodes on from where it stands when
    // that costs less than a seek, so a preview that plays costs a few decodes a step.
    // Pictures flagged interlaced come deinterlaced as a conversion deinterlaces them. As
    // DecodeFrame otherwise: the picture lands in WorkPicture and LastPicture, black when it
    // cannot be converted, 0 x 0 when there is nothing to decode, and the same failures raise.
    // When `stopped` answers true (asked between packets) the call gives up and returns
    // WorkPicture as it was.
    platform::Bitmap24& DecodeFrameAt(int streamIndex, int64_t timeUs,
                                      const std::function<bool()>& stopped = {});
    // A copy of the last successfully decoded picture; kept across Close and failed decodes.
    platform::Bitmap24& LastPicture();

    // ---- Readable state ----
    AVFormatContext* Context() const { return Context_; }
    bool OwnsContext() const { return OwnedContext_ != nullptr; }
    const std::string& LastError() const { return LastError_; }
    const std::string& ForcedFormat() const { return ForcedFormat_; }
    int StreamCount() const { return StreamCount_; }
    int ProgramCount() const { return ProgramCount_; }
    int AudioStreamCount() const { return AudioStreamCount_; }
    int VideoStreamCount() const { return VideoStreamCount_; }
    int SubtitleStreamCount() const { return SubtitleStreamCount_; }
    int FirstAudioStream() const { return FirstAudioStream_; }
    int FirstVideoStream() const { return FirstVideoStream_; }
    int FirstSubtitleStream() const { return FirstSubtitleStream_; }
    const AVCodecContext* DecoderContext() const { return DecoderContext_; }
    const SwsContext* ScaleContext() const { return ScaleContext_; }
    // nullptr until the first DecodeFrame.
    const platform::Bitmap24* WorkPicture() const { return WorkPicture_.get(); }
    bool LastWasStillImage() const { return LastWasStillImage_; }
    const uint8_t* PictureBuffer() const { return PictureBuffer_.Data(); }
    int PictureBufferSize() const { return PictureBuffer_.Size(); }

private:
    void CountStreams();
    std::string DescribeStream(int index);
    // True when the input format is the still-picture demuxer, which cannot seek.
    bool IsStillImageFormat() const;
    bool StreamIndexValid(int index) const;
    // The stream a record query means (index -1: the first of the kind), or -1 after logging
    // why there is none. mediaType is the libraries' number, kind "video" or "audio".
    int StreamOfKind(int index, int mediaType, const char* kind);
    // The stream's media type is mediaType; logs and answers false without a file or a stream.
    bool IsStreamOfType(int index, int mediaType);
    // Opens a decoder for the stream unless it is the open one; raises on failure.
    void OpenDecoder(int streamIndex);
    void CloseDecoder();
    // The checks both decodes make first, then the stream's decoder opened and WorkPicture
    // sized: the stream to decode, or nothing when WorkPicture is the answer already.
    std::optional<int> PrepareDecode(int streamIndex);
    // The stream's timestamp of timeUs from the start of the file (clamped to its duration).
    int64_t StreamTimestamp(int streamIndex, int64_t timeUs) const;
    enum class TReceived { Picture, End, Stopped, LateKey };
    // The decoder's next picture of the stream into `frame`, reading packets as it needs them
    // (while SkipToKeyPacket_ is set, those before the stream's next key packet are passed
    // over, and LateKey ends the call at a key packet timed after LatestKeyPacket_; see also
    // SkipPicturesBefore_); End once the decoder is drained at the end of the file.
    TReceived ReceivePicture(int streamIndex, AVFrame* frame, const std::function<bool()>& stopped);
    // How the decoded picture was scanned, by its flags.
    static TScanType ScanTypeOf(const AVFrame& frame);
    // Turns the frame as the stream displays it and copies it into WorkPicture and
    // LastPicture; false (WorkPicture black) when it cannot be converted. Empties the frame.
    bool ShowFrame(AVFrame* frame);
    // Converts the frame to BGR and copies it into WorkPicture; false when no conversion
    // context can be had.
    bool CopyFrameToWorkPicture(const AVFrame& frame);

    // DecodeFrameAt's walk through the stream (av_probe_picture_at.cpp).
    // Whether decoding on from the walk's picture reaches `target` for less than a seek does.
    bool WalkReaches(int streamIndex, int64_t target) const;
    // Whether the file indexed the stream's key pictures when it was opened (the demuxers that
    // index as they read, or as they seek, know only what they have passed).
    bool FullyIndexed(int streamIndex) const;
    // Seeks so that the decoder starts at a key picture at or before `target` and makes the
    // first picture decoded there the walk's.
    TReceived StartWalk(int streamIndex, int64_t target, const std::function<bool()>& stopped);
    // Shows the walk's picture, deinterlaced between its neighbours when it is interlaced.
    bool ShowWalkPicture();
    void ForgetWalk();

    // Open state
    // The input described: the probe's own (OwnedContext_) or one a job opened and owns.
    AVFormatContext* Context_ = nullptr;
    binding::InputContextHandle OwnedContext_;
    std::string LastError_;
    std::string ForcedFormat_;
    int StreamCount_ = -1;
    int ProgramCount_ = -1;
    int AudioStreamCount_ = -1;
    int VideoStreamCount_ = -1;
    int SubtitleStreamCount_ = -1;
    int FirstAudioStream_ = -1;
    int FirstVideoStream_ = -1;
    int FirstSubtitleStream_ = -1;
    // Per stream: its key pictures were indexed at opening (FullyIndexed).
    std::vector<bool> IndexedAtOpening_;

    // Decoding state. This library generation keeps no codec context in a stream: the probe
    // makes its own decoder context from the stream's parameters, for one stream at a time.
    binding::CodecContextHandle DecoderContext_;
    int DecoderStream_ = -1;
    // How the last picture decoded of DecoderStream_ was scanned.
    TScanType DecodedScanType_ = stUnknown;
    // Turns the open decoder's pictures when its stream displays them turned or mirrored.
    std::unique_ptr<engine::TPictureTurner> Turner_;
    binding::ScalerHandle ScaleContext_;
    std::unique_ptr<platform::Bitmap24> WorkPicture_;
    std::unique_ptr<platform::Bitmap24> LastPicture_;
    bool LastWasStillImage_ = false;
    binding::ScalerPictureBuffer PictureBuffer_;
    // Reused for every read and decode; made at first need, freed with the probe.
    binding::PacketHandle Packet_;
    binding::FrameHandle Frame_;
    // After a seek for DecodeFrameAt, packets are decoded from the first key packet on, which
    // must not be timed after LatestKeyPacket_ (unless that is the libraries' unset time).
    bool SkipToKeyPacket_ = false;
    int64_t LatestKeyPacket_ = INT64_MIN;
    // While a walk decodes towards a time: packets timed before this are decoded only when
    // other pictures are decoded from them (the libraries' unset time: every packet).
    int64_t SkipPicturesBefore_ = INT64_MIN;
    // Sets SkipPicturesBefore_ for a walk; every picture is decoded again afterwards.
    class TSkipScope {
    public:
        TSkipScope(TAVProbe& probe, int64_t before);
        ~TSkipScope();
        TSkipScope(const TSkipScope&) = delete;
        TSkipScope& operator=(const TSkipScope&) = delete;

    private:
        TAVProbe& probe_;
    };
    // The walk: the stream it goes through (-1: none to decode on from), the picture on show
    // with its time and the one before it, the next picture already decoded (empty frames
    // when there is none), and whether the decoder has given its last picture.
    int WalkStream_ = -1;
    int64_t WalkPts_ = 0;
    binding::FrameHandle WalkPrevious_;
    binding::FrameHandle WalkCurrent_;
    binding::FrameHandle WalkAhead_;
    bool WalkEnded_ = false;
};

} // namespace tarnwick::probe

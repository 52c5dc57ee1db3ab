#pragma once
// The last stage of a picture for one re-encoded video output: frame-rate sync against the
// input clock, crop, scale, pad, and the encoder through the stream's packet output.
//
// Threads: the job's run thread.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/job_settings.h"
#include "engine/packet_output.h"
#include "engine/run_host.h"

#include <cstdint>

namespace tarnwick::engine {

// The counts of pictures the sync wrote more than once or left out, over all outputs.
struct TVideoSyncCounts {
    int32_t& Duplicated;
    int32_t& Dropped;
};

class TVideoOutput {
public:
    // Decides crop, pad and scaling for pictures of `pictureWidth` x `pictureHeight` in
    // `pictureFormat` (what the stream's video path gives) towards `encoder`, and makes the
    // scaler and the work picture they need. `settings` (crop and pad bands, scaler flags,
    // times, sync method, frame limit) stay the job's and are read as each picture comes.
    // `interlacedCoding`: the encoder codes fields, so pictures carry their field order.
    // Raises "avpicture_alloc fail", "Cannot allocate temp picture, check pix fmt" or "Cannot
    // get resampling context".
    TVideoOutput(AVCodecContext& encoder, int pictureWidth, int pictureHeight,
                 AVPixelFormat pictureFormat, bool interlacedCoding, const TJobSettings& settings,
                 TPacketOutput& output, TRunHost& host, TVideoSyncCounts counts);

    // Syncs, crops, pads, scales and encodes `picture` (the decoder's or the graph's), timed by
    // `syncPts` (µs, the sync input's clock); `sourceQuality` is the decoded picture's, for
    // SameQuality. Returns the encoded size of the last frame written, 0 for none. Raises
    // "Video encoding failed" and, with ExitOnError, "error cropping picture" and "error padding
    // picture" (else logged, the picture not encoded).
    int Output(AVFrame* picture, int64_t syncPts, int32_t sourceQuality);
    // The end of the stream: the encoder's delayed pictures.
    void Drain();

    // Frames written so far.
    int32_t FrameNumber() const { return frameNumber_; }
    // The output position in encoder time-base units (pictures).
    int64_t SyncOpts() const { return syncOpts_; }
    // Seconds of output so far.
    double OutputTime() const;

private:
    AVCodecContext& encoder_;
    const TJobSettings& settings_;
    TPacketOutput& output_;
    TRunHost& host_;
    TVideoSyncCounts counts_;
    bool interlacedCoding_;

    bool crop_ = false;
    int32_t cropTopBand_ = 0, cropLeftBand_ = 0;
    bool pad_ = false;
    int32_t padTopBand_ = 0, padBottomBand_ = 0, padLeftBand_ = 0, padRightBand_ = 0;
    // Scaler output and pad work picture with its own buffer, in the encoder's pixel format and
    // size (made when the pictures are scaled or padded).
    binding::FrameHandle resamplePicture_;
    binding::ScalerHandle scaleContext_;
    // The picture handed to the encoder, a reference to the final picture each time.
    binding::FrameHandle encodeFrame_;

    int64_t syncOpts_ = 0;
    int32_t frameNumber_ = 0;
};

} // namespace tarnwick::engine

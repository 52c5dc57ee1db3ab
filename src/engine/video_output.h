#pragma once
// The picture work for one re-encoded video output: frame-rate sync against the input clock,
// crop, scale and pad; the pictures then go to the encoder on the writing stage.
//
// Threads: the run's picture stage. The encoder context is only read, and only for what does
// not change once it is open.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/frame_pool.h"
#include "engine/job_settings.h"
#include "engine/run_host.h"

#include <atomic>
#include <cstdint>

namespace tarnwick::engine {

// The counts of pictures the sync wrote more than once or left out, over all outputs (read by
// the progress report on another thread).
struct TVideoSyncCounts {
    std::atomic<int32_t>& Duplicated;
    std::atomic<int32_t>& Dropped;
};

// Where the pictures of a video output go: its encoder.
class TPictureSink {
public:
    // `picture` is to be encoded `count` times, with the pts `firstPts`, `firstPts` + 1, ... in
    // the encoder's time base. The sink takes the picture's references and leaves it blank.
    virtual void TakePictures(AVFrame* picture, int64_t firstPts, int64_t count) = 0;

protected:
    ~TPictureSink() = default;
};

class TVideoOutput {
public:
    // Decides crop, pad and scaling for pictures of `pictureWidth` x `pictureHeight` in
    // `pictureFormat` (what the stream's video path gives) towards `encoder`, and makes the
    // scaler they need. `settings` (crop and pad bands, scaler flags, times, sync method, frame
    // limit) are the run's. `interlacedCoding`: the encoder codes fields, so pictures carry
    // their field order. Raises "avpicture_alloc fail", "Cannot allocate temp picture, check
    // pix fmt" or "Cannot get resampling context".
    TVideoOutput(const AVCodecContext& encoder, int pictureWidth, int pictureHeight,
                 AVPixelFormat pictureFormat, bool interlacedCoding, const TJobSettings& settings,
                 TRunHost& host, TVideoSyncCounts counts);

    // Syncs, crops, pads and scales `picture` (the decoder's or the graph's), timed by
    // `syncPts` (µs, the sync input's clock), and hands it to `sink` with the number of times
    // it is to be written; `sourceQuality` is the decoded picture's, for SameQuality. Returns
    // that number (0: the picture is not written). Raises "Cannot allocate temp picture, check
    // pix fmt" and, with ExitOnError, "error cropping picture" and "error padding picture" (else
    // logged, the picture not written).
    int64_t Output(AVFrame* picture, int64_t syncPts, int32_t sourceQuality, TPictureSink& sink);

    // Pictures handed on so far (each time it is to be written counts).
    int32_t FrameNumber() const { return frameNumber_; }
    // Seconds of output so far.
    double OutputTime() const;

private:
    const AVCodecContext& encoder_;
    const TJobSettings& settings_;
    TRunHost& host_;
    TVideoSyncCounts counts_;
    bool interlacedCoding_;

    bool crop_ = false;
    int32_t cropTopBand_ = 0, cropLeftBand_ = 0;
    bool pad_ = false;
    int32_t padTopBand_ = 0, padBottomBand_ = 0, padLeftBand_ = 0, padRightBand_ = 0;
    // Scaler output and pad work pictures, in the encoder's pixel format and size: each picture
    // handed on has buffers of its own, which come back once the encoder is done with them.
    TFramePool pictures_;
    binding::ScalerHandle scaleContext_;
    // The picture handed to the encoder: a picture of the pool, or a reference to the input.
    binding::FrameHandle encodeFrame_;

    int64_t syncOpts_ = 0;
    int32_t frameNumber_ = 0;
};

} // namespace tarnwick::engine

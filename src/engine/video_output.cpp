// The picture work of a video output: frame-rate sync, crop, scale and pad.
#include "engine/video_output.h"

#include "binding/media_functions.h"
#include "engine/picture_crop_pad.h"
#include "engine/picture_planes.h"
#include "engine/video_sync.h"
#include "platform/ffmpeg_exception.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

TVideoOutput::TVideoOutput(const AVCodecContext& encoder, int pictureWidth, int pictureHeight,
                           AVPixelFormat pictureFormat, bool interlacedCoding,
                           const TJobSettings& settings, TRunHost& host, TVideoSyncCounts counts)
    : encoder_(encoder), settings_(settings), host_(host), counts_(counts),
      interlacedCoding_(interlacedCoding), encodeFrame_(AV.av_frame_alloc()) {
    if (!encodeFrame_) throw FFMpegException("av_mallocz fail");
    // A first work picture shows at once whether the encoder's format and size can be had.
    const auto firstPicture = [&](const char* failure) {
        if (!pictures_.GetPicture(encodeFrame_, encoder.pix_fmt, encoder.width, encoder.height))
            throw FFMpegException(failure);
        AV.av_frame_unref(encodeFrame_);
    };
    const TJobSettings& s = settings;
    crop_ = s.CropTop + s.CropBottom + s.CropLeft + s.CropRight != 0;
    pad_ = s.PadTop + s.PadBottom + s.PadLeft + s.PadRight != 0;
    const bool resample =
        !(pictureWidth + s.PadLeft + s.PadRight - s.CropLeft - s.CropRight == encoder.width &&
          pictureHeight + s.PadTop + s.PadBottom - s.CropTop - s.CropBottom == encoder.height &&
          encoder.pix_fmt == pictureFormat);
    if (crop_) {
        cropTopBand_ = s.CropTop;
        cropLeftBand_ = s.CropLeft;
    }
    if (pad_) {
        padTopBand_ = s.PadTop;
        padLeftBand_ = s.PadLeft;
        padBottomBand_ = s.PadBottom;
        padRightBand_ = s.PadRight;
        if (!resample) firstPicture("avpicture_alloc fail");
    }
    if (!resample) return;
    firstPicture("Cannot allocate temp picture, check pix fmt");
    // The scaler aborts the process on a format it does not know, which a damaged header can
    // leave in the decoder: such a stream fails as one the scaler refused.
    const int sourceWidth = pictureWidth - s.CropLeft - s.CropRight;
    const int sourceHeight = pictureHeight - s.CropTop - s.CropBottom;
    if (pictureFormat < 0 || encoder.pix_fmt < 0 || sourceWidth <= 0 || sourceHeight <= 0 ||
        !AV.sws_isSupportedInput(pictureFormat) || !AV.sws_isSupportedOutput(encoder.pix_fmt))
        throw FFMpegException("Cannot get resampling context");
    scaleContext_.reset(AV.sws_getContext(sourceWidth, sourceHeight, pictureFormat,
                                          encoder.width - s.PadLeft - s.PadRight,
                                          encoder.height - s.PadTop - s.PadBottom, encoder.pix_fmt,
                                          s.SwsFlags, nullptr, nullptr, nullptr));
    if (!scaleContext_) throw FFMpegException("Cannot get resampling context");
}

double TVideoOutput::OutputTime() const {
    return static_cast<double>(syncOpts_) * av_q2d(encoder_.time_base);
}

int64_t TVideoOutput::Output(AVFrame* picture, int64_t syncPts, int32_t sourceQuality,
                             TPictureSink& sink) {
    const TJobSettings& s = settings_;
    const AVCodecContext* enc = &encoder_;
    const double timeBase = av_q2d(enc->time_base);
    const double syncTime = static_cast<double>(syncPts - s.StartTime) / 1000000.0;

    const VideoSyncDecision sync =
        DecideVideoSync(syncTime, timeBase, syncOpts_, s.VideoSyncMethod);
    int64_t count = sync.count;
    syncOpts_ = sync.syncOpts;
    if (count == 0) {
        ++counts_.Dropped;
        if (s.Verbose > 2) host_.Log(1, "*** drop!");
    } else if (count > 1) {
        counts_.Duplicated += static_cast<int32_t>(count - 1);
        if (s.Verbose > 2) host_.Log(1, "*** " + std::to_string(count - 1) + " dup!");
    }
    count = std::min<int64_t>(count, int64_t{s.MaxFrames[AVMEDIA_TYPE_VIDEO]} - frameNumber_);
    // The recording time holds a whole number of pictures: the last one starts inside it. A
    // picture from past its end may still fill the last of them (its predecessor ended there).
    if (s.RecordingTime != std::numeric_limits<int64_t>::max()) {
        const double pictures = static_cast<double>(s.RecordingTime) / 1000000.0 / timeBase;
        count =
            std::min<int64_t>(count, static_cast<int64_t>(std::ceil(pictures - 1e-6)) - syncOpts_);
    }
    // A stopped run writes no more pictures.
    if (count <= 0 || host_.StopPending()) return 0;

    // Crop: a view of the picture, no copy. The filter graph, when used, has cropped already.
    const auto inputFormat = static_cast<AVPixelFormat>(picture->format);
    PicturePlanes formatted = PlanesOf(*picture);
    int formattedWidth = picture->width, formattedHeight = picture->height;
    if (!s.UsingFilters && crop_) {
        formattedWidth -= s.CropLeft + s.CropRight;
        formattedHeight -= s.CropTop + s.CropBottom;
        if (formattedWidth <= 0 || formattedHeight <= 0 ||
            !CropPicture(formatted, PlanesOf(*picture), inputFormat, cropTopBand_, cropLeftBand_)) {
            ReportOrRaise(host_, s.ExitOnError, "error cropping picture");
            return 0;
        }
    }

    // Scale whenever the picture does not already have the encoder's inner size and format,
    // which also covers a decoder or graph that changes the picture size mid-stream.
    const int innerWidth = enc->width - s.PadLeft - s.PadRight;
    const int innerHeight = enc->height - s.PadTop - s.PadBottom;
    const bool scale = formattedWidth != innerWidth || formattedHeight != innerHeight ||
                       inputFormat != enc->pix_fmt;

    // The encoder gets a reference, so it may keep the picture while it looks ahead.
    AVFrame* frame = encodeFrame_;
    if (scale || pad_) {
        if (!pictures_.GetPicture(frame, enc->pix_fmt, enc->width, enc->height))
            throw FFMpegException("Cannot allocate temp picture, check pix fmt");
        PicturePlanes target = PlanesOf(*frame);
        PicturePlanes scalerTarget = target;
        if (pad_ && scale &&
            !CropPicture(scalerTarget, target, enc->pix_fmt, padTopBand_, padLeftBand_)) {
            AV.av_frame_unref(frame);
            ReportOrRaise(host_, s.ExitOnError, "error padding picture");
            return 0;
        }
        const PicturePlanes* paddingSource = &formatted;
        if (scale) {
            // The cached call frees the context it is given when it makes another.
            scaleContext_.reset(AV.sws_getCachedContext(
                scaleContext_.release(), formattedWidth, formattedHeight, inputFormat, innerWidth,
                innerHeight, enc->pix_fmt, s.SwsFlags, nullptr, nullptr, nullptr));
            if (!scaleContext_) {
                AV.av_frame_unref(frame);
                throw FFMpegException("Cannot get resampling context");
            }
            AV.sws_scale(scaleContext_, formatted.data, formatted.linesize, 0, formattedHeight,
                         scalerTarget.data, scalerTarget.linesize);
            paddingSource = nullptr;
        }
        if (pad_ &&
            !PadPicture(target, paddingSource, enc->height, enc->width, enc->pix_fmt, padTopBand_,
                        padBottomBand_, padLeftBand_, padRightBand_, s.PadColor)) {
            AV.av_frame_unref(frame);
            ReportOrRaise(host_, s.ExitOnError, "error padding picture");
            return 0;
        }
        AV.av_frame_copy_props(frame, picture);
    } else {
        if (AV.av_frame_ref(frame, picture) < 0)
            throw FFMpegException("Cannot allocate temp picture, check pix fmt");
        for (int i = 0; i < 4; ++i)
            frame->data[i] = formatted.data[i];
        frame->width = formattedWidth;
        frame->height = formattedHeight;
    }
    frame->interlaced_frame = picture->interlaced_frame;
    if (interlacedCoding_)
        frame->top_field_first = s.TopFieldFirst != -1 ? s.TopFieldFirst : picture->top_field_first;
    frame->quality = s.SameQuality ? sourceQuality : enc->global_quality;
    if (s.MeThreshold == 0) frame->pict_type = AV_PICTURE_TYPE_NONE;

    sink.TakePictures(frame, syncOpts_, count);
    syncOpts_ += count;
    frameNumber_ += static_cast<int32_t>(count);
    return count;
}

} // namespace tarnwick::engine

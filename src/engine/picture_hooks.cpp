// Pre-processing of every decoded picture: deinterlacing, the custom hook with the run's bitmap
// and the frame-hook modules, gated by the before-hook answer or by the hook time ranges.
#include "engine/picture_hooks.h"

#include "binding/media_functions.h"
#include "engine/custom_ffmpeg.h"
#include "engine/deinterlace.h"
#include "engine/picture_planes.h"
#include "platform/ffmpeg_exception.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

namespace tarnwick::engine {

using binding::AV;

namespace {

// The hook bitmap's format: 24-bit blue-green-red rows.
constexpr AVPixelFormat HookRgbPixFmt = AV_PIX_FMT_BGR24;

// The text of whatever a handler raised.
std::string CurrentErrorText() {
    // Rethrows the exception currently being handled so that its type can be matched; it is only
    // meaningful when called inside a catch block.
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

// Copies `rows` rows of `bytes` each between buffers whose strides may differ, such as the bitmap
// and a scaler buffer.
void CopyRows(uint8_t* target, int targetStride, const uint8_t* source, int sourceStride, int bytes,
              int rows) {
    for (int r = 0; r < rows; ++r)
        std::memcpy(target + static_cast<ptrdiff_t>(r) * targetStride,
                    source + static_cast<ptrdiff_t>(r) * sourceStride, bytes);
}

} // namespace

// Copies the hook settings, handlers and state from the job; only the module list is held by
// reference. A failed frame allocation raises before any picture is processed.
TPictureHooks::TPictureHooks(TCustomFFmpeg& job, TRunHost& host)
    : job_(job), host_(host), modules_(job.FrameHookList), beforeHook_(job.BeforeHookHandler),
      customHook_(job.CustomHookHandler), deinterlace_(job.DoDeinterlace),
      usingVhook_(job.UsingVhook), ranges_(job.HookRanges), rangeIndex_(job.HookRangeIndex),
      action_(job.HookAction), frameNumber_(job.HookFrameNumber), working_(AV.av_frame_alloc()) {
    if (!working_) throw platform::FFMpegException("av_mallocz fail");
}

// Writes back only the state Process can change. The job's custom handler is cleared only when a
// stop has dropped it here.
void TPictureHooks::HandBackTo(TCustomFFmpeg& job) const {
    job.HookFrameNumber = frameNumber_;
    job.HookAction = action_;
    job.HookRangeIndex = rangeIndex_;
    job.UsingVhook = usingVhook_;
    if (!customHook_) job.CustomHookHandler = nullptr;
}

// Whether the frame-hook modules see this picture. The custom hook, when set, replaces them.
void TPictureHooks::DecideModules(int64_t pts) {
    // With the custom hook set, or hooking already off, action_ keeps its last value.
    if (customHook_ || !usingVhook_) return;
    if (beforeHook_) {
        try {
            beforeHook_(job_, pts, action_);
        } catch (...) {
            host_.Log(0, "Error occurs OnBeforeHook: " + CurrentErrorText());
            action_ = haStop;
        }
        if (action_ == haStop) usingVhook_ = false;
        return;
    }
    // With neither a handler nor ranges, action_ stays as the job set it.
    if (ranges_.empty()) return;
    action_ = haIgnore;
    const int last = static_cast<int>(ranges_.size()) - 1;
    // The search starts at the range reached before. Example: ranges [0,1s] and [5s,6s] with pts
    // 3s: neither contains it and the last ends later, so the action is ignore and hooking goes
    // on. At pts 7s the last range has already ended, so hooking stops.
    for (int i = std::max(rangeIndex_, 0); i <= last; ++i) {
        if (ranges_[i].StartUs <= pts && pts <= ranges_[i].EndUs) {
            rangeIndex_ = i;
            action_ = haContinue;
            break;
        }
        if (i == last && ranges_[i].EndUs < pts) {
            action_ = haStop;
            usingVhook_ = false;
        }
    }
}

void TPictureHooks::Process(AVFrame* picture, int64_t pts) {
    const int w = picture->width, h = picture->height;
    const auto fmt = static_cast<AVPixelFormat>(picture->format);

    // Counted for every picture, whether or not any hook runs on it.
    ++frameNumber_;
    DecideModules(pts);

    // The working copy: the decoder keeps its pictures as references for later ones, so they
    // are never changed in place.
    AVFrame* working = picture;
    // A copy is made only when something will change the picture; otherwise the decoded picture
    // passes through untouched.
    if (deinterlace_ || customHook_ || (usingVhook_ && action_ == haContinue)) {
        // Drops the previous picture's buffers before the pool fills working_ again.
        AV.av_frame_unref(working_);
        // When no copy can be had, the picture goes on unprocessed.
        if (!copies_.GetPicture(working_, fmt, w, h)) {
            host_.Log(0, "hook buf malloc error.");
            return;
        }
        working = working_;
        PicturePlanes target = PlanesOf(*working);
        bool deinterlaced = false;
        if (deinterlace_) {
            deinterlaced = DeinterlacePicture(target, PlanesOf(*picture), fmt, w, h);
            if (!deinterlaced) host_.Log(0, "Deinterlacing failed.");
        }
        // A failed deinterlace falls back to a plain copy, so the hooks still get the picture.
        if (!deinterlaced)
            AV.av_image_copy(working->data, working->linesize,
                             const_cast<const uint8_t**>(picture->data), picture->linesize, fmt, w,
                             h);
    }

    if (customHook_) {
        RunCustomHook(working, pts);
    } else if (usingVhook_ && action_ == haContinue) {
        FrameHookPicture hooked{};
        for (int i = 0; i < 4; ++i) {
            hooked.data[i] = working->data[i];
            hooked.linesize[i] = working->linesize[i];
        }
        binding::RunFrameHooks(modules_, hooked, fmt, w, h, pts);
    }

    // Every later stage sees the processed copy: the decoded picture becomes it.
    if (working != picture) {
        // Timestamps and other properties are taken from the decoded picture before it is
        // released. The picture then takes over the copy's buffers, leaving working_ blank for the
        // next call.
        AV.av_frame_copy_props(working, picture);
        AV.av_frame_unref(picture);
        AV.av_frame_move_ref(picture, working);
    }
}

void TPictureHooks::RunCustomHook(AVFrame* working, int64_t pts) {
    const int w = working->width, h = working->height;
    const auto fmt = static_cast<AVPixelFormat>(working->format);
    // The bitmap follows the picture size; the handler always gets the same object.
    if (!bitmap_)
        bitmap_ = std::make_unique<platform::Bitmap24>(w, h);
    else if (bitmap_->Width() != w || bitmap_->Height() != h) {
        // Resizing takes the same canvas lock the handler call holds.
        std::lock_guard<std::mutex> lock(bitmap_->CanvasLock());
        bitmap_->SetSize(w, h);
    }

    bool stop = false;
    bool update = false;
    // Starts out pointing at the picture's own planes, which are used directly when the picture is
    // already in the bitmap's format.
    uint8_t* rgbData[4] = {working->data[0], working->data[1], working->data[2], working->data[3]};
    int rgbLinesize[4] = {working->linesize[0], working->linesize[1], working->linesize[2],
                          working->linesize[3]};
    if (HookRgbPixFmt != fmt) {
        // Any setup or conversion failure sets stop, which skips the handler and switches all
        // hooking off at the end.
        if (!rgbBuffer_.Prepare(HookRgbPixFmt, w, h, rgbData, rgbLinesize)) {
            host_.Log(0, "hook buf malloc error.");
            stop = true;
        } else if (toRgb_.reset(AV.sws_getCachedContext(toRgb_.release(), w, h, fmt, w, h,
                                                        HookRgbPixFmt, SWS_BICUBIC, nullptr,
                                                        nullptr, nullptr));
                   !toRgb_) {
            host_.Log(0, "Cannot initialize the toRGB conversion context");
            stop = true;
        } else {
            AV.sws_scale(toRgb_, working->data, working->linesize, 0, h, rgbData, rgbLinesize);
        }
    }

    // Bounds each copied row by the RGB linesize; a 640-wide picture gives 1920 bytes per row.
    const int rowBytes = std::min(w * 3, rgbLinesize[0]);
    if (!stop) {
        CopyRows(bitmap_->Bits(), bitmap_->Stride(), rgbData[0], rgbLinesize[0], rowBytes, h);
        update = true;
        bool raised = false;
        std::string errorText;
        {
            // The handler runs under the canvas lock; its exception is only recorded there and is
            // logged after the lock is released.
            std::lock_guard<std::mutex> lock(bitmap_->CanvasLock());
            try {
                customHook_(job_, *bitmap_, frameNumber_, pts, update, stop);
            } catch (...) {
                raised = true;
                errorText = CurrentErrorText();
            }
        }
        if (raised) {
            host_.Log(0, "Error occurs OnCustomHook: " + errorText);
            // After the handler raises, nothing from the bitmap is copied back into the picture.
            update = false;
        }
    }

    // Only when the handler left update set does the bitmap replace the picture, converted back to
    // the picture's format when that differs.
    if (update) {
        CopyRows(rgbData[0], rgbLinesize[0], bitmap_->Bits(), bitmap_->Stride(), rowBytes, h);
        if (HookRgbPixFmt != fmt) {
            fromRgb_.reset(AV.sws_getCachedContext(fromRgb_.release(), w, h, HookRgbPixFmt, w, h,
                                                   fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
            if (!fromRgb_) {
                host_.Log(0, "Cannot initialize the fromRGB conversion context");
                stop = true;
            } else {
                AV.sws_scale(fromRgb_, rgbData, rgbLinesize, 0, h, working->data,
                             working->linesize);
            }
        }
    }

    // Stopping drops the custom hook and module hooking for the rest of the run; HandBackTo passes
    // this state on to the job.
    if (stop) {
        customHook_ = nullptr;
        action_ = haStop;
        usingVhook_ = false;
    }
}

} // namespace tarnwick::engine

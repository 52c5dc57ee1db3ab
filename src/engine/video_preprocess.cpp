// Pre-processing of every decoded picture: deinterlacing, the custom hook with the job's bitmap
// and the frame-hook modules, gated by the before-hook answer or by the hook time ranges.
#include "engine/custom_ffmpeg.h"

#include "binding/frame_hooks.h"
#include "binding/media_functions.h"
#include "engine/deinterlace.h"
#include "engine/video_frames.h"
#include "platform/ffmpeg_exception.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

namespace tarnwick::engine {

using binding::AV;

namespace {

// The text of whatever a handler raised.
std::string CurrentErrorText() {
    // Rethrows the exception being handled, so it works only inside a catch block; a
    // std::exception gives its what() text, anything else a fixed text.
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

// Copies `rows` rows of `bytes` bytes each between buffers with their own strides; the row offset
// is widened to ptrdiff_t so that row times stride cannot overflow int on tall pictures.
void CopyRows(uint8_t* target, int targetStride, const uint8_t* source, int sourceStride, int bytes,
              int rows) {
    for (int r = 0; r < rows; ++r)
        std::memcpy(target + static_cast<ptrdiff_t>(r) * targetStride,
                    source + static_cast<ptrdiff_t>(r) * sourceStride, bytes);
}

} // namespace

// Called for each decoded picture, with `pts` in microseconds. It decides whether the frame-hook
// modules run, makes a writable copy when anything may change pixels, and runs either the custom
// hook through an RGB bitmap or the modules. It then makes `picture` refer to the processed copy.
void TCustomFFmpeg::PreprocessPicture(AVFrame* picture, int64_t pts) {
    const int w = picture->width, h = picture->height;
    const auto fmt = static_cast<AVPixelFormat>(picture->format);

    // Counted before any early return, so the custom hook's frame number also grows for pictures
    // no hook sees.
    ++HookFrameNumber;

    // Whether the frame-hook modules see this picture. The custom hook, when set, replaces them.
    if (!CustomHookHandler && UsingVhook) {
        // The handler decides by setting HookAction. A handler that throws is taken as asking to
        // stop, and haStop turns the modules off for the rest of the run.
        if (BeforeHookHandler) {
            try {
                BeforeHookHandler(*this, pts, HookAction);
            } catch (...) {
                Log(0, "Error occurs OnBeforeHook: " + CurrentErrorText());
                HookAction = haStop;
            }
            if (HookAction == haStop) UsingVhook = false;
        } else if (!HookRanges.empty()) {
            HookAction = haIgnore;
            const int last = static_cast<int>(HookRanges.size()) - 1;
            for (int i = std::max(HookRangeIndex, 0); i <= last; ++i) {
                if (HookRanges[i].StartUs <= pts && pts <= HookRanges[i].EndUs) {
                    HookRangeIndex = i;
                    HookAction = haContinue;
                    break;
                }
                // Only a pts past the end of the last range stops the modules for good; a pts in a
                // gap is ignored. E.g. with ranges 0–1 s and 5–6 s, 3 s gives haIgnore and 7 s
                // gives haStop.
                if (i == last && HookRanges[i].EndUs < pts) {
                    HookAction = haStop;
                    UsingVhook = false;
                }
            }
        }
    }

    // The working copy: the decoder keeps its pictures as references for later ones, so they
    // are never changed in place.
    AVFrame* working = picture;
    // A copy is made only when something may write to the pixels; otherwise `picture` passes on
    // untouched.
    if (DoDeinterlace || CustomHookHandler || (UsingVhook && HookAction == haContinue)) {
        // If the buffer cannot be prepared, this one picture goes on unprocessed; the hook
        // settings stay as they are.
        if (!PrepareWritablePicture(HookBuffer, fmt, w, h)) {
            Log(0, "hook buf malloc error.");
            return;
        }
        working = HookBuffer;
        PicturePlanes target = PlanesOf(*working);
        bool deinterlaced = false;
        if (DoDeinterlace) {
            // The deinterlacer writes straight into the copy; when it fails, the plain copy below
            // fills the buffer instead.
            deinterlaced = DeinterlacePicture(target, PlanesOf(*picture), fmt, w, h);
            if (!deinterlaced) Log(0, "Deinterlacing failed.");
        }
        if (!deinterlaced)
            AV.av_image_copy(working->data, working->linesize,
                             const_cast<const uint8_t**>(picture->data), picture->linesize, fmt, w,
                             h);
    }

    if (CustomHookHandler) {
        // The bitmap follows the picture size; the handler always gets the same object.
        if (!HookBitmap)
            HookBitmap = std::make_unique<platform::Bitmap24>(w, h);
        else if (HookBitmap->Width() != w || HookBitmap->Height() != h) {
            // The resize happens under the canvas lock, the same lock held while the handler runs.
            std::lock_guard<std::mutex> lock(HookBitmap->CanvasLock());
            HookBitmap->SetSize(w, h);
        }

        bool stop = false;
        bool update = false;
        // By default the hook's RGB data is the working picture itself, which fits only when its
        // format already is HookRgbPixFmt.
        uint8_t* rgbData[4] = {working->data[0], working->data[1], working->data[2],
                               working->data[3]};
        int rgbLinesize[4] = {working->linesize[0], working->linesize[1], working->linesize[2],
                              working->linesize[3]};
        // Other formats are converted into RgbBuffer through a cached context, which is reused
        // while sizes and formats stay the same. Any failure sets stop, which skips the handler
        // and later removes the custom hook.
        if (HookRgbPixFmt != fmt) {
            if (!RgbBuffer.Prepare(HookRgbPixFmt, w, h, rgbData, rgbLinesize)) {
                Log(0, "hook buf malloc error.");
                stop = true;
            } else if (ToRgbContext.reset(AV.sws_getCachedContext(ToRgbContext.release(), w, h, fmt,
                                                                  w, h, HookRgbPixFmt, SWS_BICUBIC,
                                                                  nullptr, nullptr, nullptr));
                       !ToRgbContext) {
                Log(0, "Cannot initialize the toRGB conversion context");
                stop = true;
            } else {
                AV.sws_scale(ToRgbContext, working->data, working->linesize, 0, h, rgbData,
                             rgbLinesize);
            }
        }

        // Only the first plane is copied, at three bytes per pixel capped by its stride: w = 640
        // gives 1920 bytes per row unless linesize[0] is smaller.
        const int rowBytes = std::min(w * 3, rgbLinesize[0]);
        if (!stop) {
            CopyRows(HookBitmap->Bits(), HookBitmap->Stride(), rgbData[0], rgbLinesize[0], rowBytes,
                     h);
            // update starts true, so the picture is written back unless the handler clears it or
            // throws.
            update = true;
            bool raised = false;
            std::string errorText;
            {
                // The handler runs with the canvas lock held; an error is only recorded here and
                // logged once the lock is released.
                std::lock_guard<std::mutex> lock(HookBitmap->CanvasLock());
                try {
                    CustomHookHandler(*this, *HookBitmap, HookFrameNumber, pts, update, stop);
                } catch (...) {
                    raised = true;
                    errorText = CurrentErrorText();
                }
            }
            if (raised) {
                Log(0, "Error occurs OnCustomHook: " + errorText);
                // A throwing handler leaves the picture unchanged; the throw alone does not remove
                // the hook.
                update = false;
            }
        }

        if (update) {
            // The bitmap, possibly changed by the handler, goes back into the RGB data and, for
            // other formats, is converted back into the working copy.
            CopyRows(rgbData[0], rgbLinesize[0], HookBitmap->Bits(), HookBitmap->Stride(), rowBytes,
                     h);
            if (HookRgbPixFmt != fmt) {
                FromRgbContext.reset(AV.sws_getCachedContext(FromRgbContext.release(), w, h,
                                                             HookRgbPixFmt, w, h, fmt, SWS_BICUBIC,
                                                             nullptr, nullptr, nullptr));
                if (!FromRgbContext) {
                    Log(0, "Cannot initialize the fromRGB conversion context");
                    stop = true;
                } else {
                    AV.sws_scale(FromRgbContext, rgbData, rgbLinesize, 0, h, working->data,
                                 working->linesize);
                }
            }
        }

        // A stop from the handler or a failed conversion ends all hooking: the custom hook is
        // cleared and the modules are not used again.
        if (stop) {
            CustomHookHandler = nullptr;
            HookAction = haStop;
            UsingVhook = false;
        }
    } else if (UsingVhook && HookAction == haContinue) {
        // The modules get the working copy's planes and strides and change them in place.
        FrameHookPicture hooked{};
        for (int i = 0; i < 4; ++i) {
            hooked.data[i] = working->data[i];
            hooked.linesize[i] = working->linesize[i];
        }
        binding::RunFrameHooks(FrameHookList, hooked, fmt, w, h, pts);
    }

    // Every later stage sees the processed copy: the decoded picture becomes a reference to it.
    if (working != picture) {
        // The copy takes over the decoded picture's properties, such as its pts, before `picture`
        // is emptied and made a new reference to the hook buffer.
        AV.av_frame_copy_props(working, picture);
        AV.av_frame_unref(picture);
        // If the new reference fails, `picture` has already been emptied, so an error is raised
        // instead of passing on a blank picture.
        if (AV.av_frame_ref(picture, working) < 0)
            throw platform::FFMpegException("hook buf malloc error.");
    }
}

} // namespace tarnwick::engine

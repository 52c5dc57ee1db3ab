/*
 * Gives a frame a picture of the requested format and size that only it references, keeping its
 * buffers when they already fit and allocating new ones otherwise.
 */
#include "engine/video_frames.h"

#include "binding/media_functions.h"

namespace tarnwick::engine {

using binding::AV;

bool PrepareWritablePicture(binding::FrameHandle& frame, AVPixelFormat format, int width,
                            int height) {
    if (!frame) frame.reset(AV.av_frame_alloc());
    if (!frame) return false;
    if (frame->buf[0] && frame->format == format && frame->width == width &&
        frame->height == height && AV.av_frame_is_writable(frame))
        return true;
    // Unref clears format and size too, so they are set after it; av_frame_get_buffer then
    // allocates buffers for them.
    AV.av_frame_unref(frame);
    frame->format = format;
    frame->width = width;
    frame->height = height;
    return AV.av_frame_get_buffer(frame, 0) >= 0;
}

} // namespace tarnwick::engine

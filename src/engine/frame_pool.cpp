/*
 * Hands out pooled buffers for pictures and sound. Both requests work out the byte size the
 * libraries' layout needs at 64-byte alignment, take one buffer of that size from Get, and point
 * the frame's planes into it.
 */
#include "engine/frame_pool.h"

#include "binding/media_functions.h"

namespace tarnwick::engine {

using binding::AV;

namespace {

// Rows and sample planes start on this boundary, as the libraries' own frames do.
constexpr int Alignment = 64;

} // namespace

AVBufferRef* TFramePool::Get(size_t bytes) {
    // A failed init leaves pool_ empty but bytes_ raised, so the next call tries to build the pool
    // again; a smaller request reuses the larger buffers.
    if (!pool_ || bytes > bytes_) {
        bytes_ = bytes;
        pool_.reset(AV.av_buffer_pool_init(bytes_ + AV_INPUT_BUFFER_PADDING_SIZE, nullptr));
        if (!pool_) return nullptr;
    }
    return AV.av_buffer_pool_get(pool_);
}

bool TFramePool::GetPicture(AVFrame* frame, AVPixelFormat format, int width, int height) {
    const int bytes = AV.av_image_get_buffer_size(format, width, height, Alignment);
    if (bytes <= 0) return false;
    AVBufferRef* buffer = Get(static_cast<size_t>(bytes));
    if (!buffer) return false;
    // The buffer is attached before the planes are filled, so av_frame_unref on failure gives it
    // back to the pool and resets the frame's fields.
    frame->buf[0] = buffer;
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (AV.av_image_fill_arrays(frame->data, frame->linesize, buffer->data, format, width, height,
                                Alignment) < 0) {
        AV.av_frame_unref(frame);
        return false;
    }
    // Pictures keep their plane pointers in data, and extended_data must point there too.
    frame->extended_data = frame->data;
    return true;
}

bool TFramePool::GetSamples(AVFrame* frame, AVSampleFormat format, const AVChannelLayout& layout,
                            int rate, int samples) {
    // These are set first because av_frame_get_buffer reads format, nb_samples and ch_layout when
    // it allocates.
    frame->format = format;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    if (AV.av_channel_layout_copy(&frame->ch_layout, &layout) < 0) return false;
    const int channels = layout.nb_channels;
    // More planes than a frame holds in place need a list of their own: the libraries make it.
    if (AV.av_sample_fmt_is_planar(format) && channels > AV_NUM_DATA_POINTERS)
        return AV.av_frame_get_buffer(frame, 0) >= 0;
    int lineSize = 0;
    // For 1024 planar float samples in stereo each plane takes 4096 bytes and the buffer 8192;
    // packed 16-bit stereo of the same count needs one plane of 4096.
    const int bytes =
        AV.av_samples_get_buffer_size(&lineSize, channels, samples, format, Alignment);
    if (bytes <= 0) return false;
    AVBufferRef* buffer = Get(static_cast<size_t>(bytes));
    if (!buffer) return false;
    frame->buf[0] = buffer;
    frame->extended_data = frame->data;
    if (AV.av_samples_fill_arrays(frame->data, &frame->linesize[0], buffer->data, channels, samples,
                                  format, Alignment) < 0) {
        AV.av_frame_unref(frame);
        return false;
    }
    return true;
}

} // namespace tarnwick::engine

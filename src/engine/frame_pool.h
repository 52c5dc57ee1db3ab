#pragma once
// Buffers for the frames a stage hands on to the next one. A buffer goes back to the pool when
// its last reference goes (the next stage, or an encoder that keeps a picture while it looks
// ahead), so frames cost no allocation once the pool holds as many as are under way at once.
// The buffers only grow: a frame larger than they are makes the pool start again with larger
// ones (the old ones are freed as they come back).
//
// Threads: Get... on one thread; the buffers may come back on any.

#include "binding/media_handles.h"
#include "binding/media_headers.h"

#include <cstddef>

namespace tarnwick::engine {

class TFramePool {
public:
    // Gives the blank `frame` buffers for a picture of the format and size (format, width and
    // height set). False when they cannot be had.
    bool GetPicture(AVFrame* frame, AVPixelFormat format, int width, int height);
    // Gives the blank `frame` buffers for `samples` samples of the format, layout and rate
    // (those set, nb_samples too). False when they cannot be had.
    bool GetSamples(AVFrame* frame, AVSampleFormat format, const AVChannelLayout& layout, int rate,
                    int samples);

private:
    // A buffer of at least `bytes` bytes (and the padding readers may overread), or nullptr.
    AVBufferRef* Get(size_t bytes);

    binding::BufferPoolHandle pool_;
    size_t bytes_ = 0;
};

} // namespace tarnwick::engine

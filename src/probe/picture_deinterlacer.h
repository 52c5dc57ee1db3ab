#pragma once
// One picture of a stream deinterlaced as a conversion deinterlaces it: the engine's
// motion-adaptive deinterlacer looks at the pictures before and after, so a still picture
// is made from its neighbours too.

#include "binding/media_headers.h"

namespace tarnwick::probe {

// Replaces `picture` by its deinterlaced copy, made between `previous` and `next` (either may
// be nullptr, at the ends of a stream or after a seek; the picture itself stands in). False,
// leaving `picture` as it was, when the libraries cannot make it. The neighbours are read,
// never changed.
bool DeinterlaceBetween(AVFrame* picture, const AVFrame* previous, const AVFrame* next);

} // namespace tarnwick::probe

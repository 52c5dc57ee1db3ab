#include "probe/picture_deinterlacer.h"

#include "binding/media_functions.h"
#include "binding/media_handles.h"
#include "engine/deinterlace.h"
#include "engine/picture_graph.h"

namespace tarnwick::probe {

using binding::AV;

bool DeinterlaceBetween(AVFrame* picture, const AVFrame* previous, const AVFrame* next) {
    // A graph of its own each time: the deinterlacer keeps the pictures it was given, and
    // these neighbours are not the last call's.
    engine::TPictureGraph graph(engine::AdaptiveDeinterlaceFilters, true);
    binding::FrameHandle copy(AV.av_frame_alloc());
    binding::FrameHandle result(AV.av_frame_alloc());
    if (!copy || !result) return false;
    // The graph takes references of its own; counted timestamps keep it clear of whatever
    // the stream's are (or of none).
    int64_t order = 0;
    const auto push = [&](const AVFrame* frame, bool leadIn) {
        if (AV.av_frame_ref(copy, frame) < 0) return false;
        copy->pts = order++;
        // The picture before is only looked at: flagged progressive, it passes the
        // deinterlacer unworked, and stays its reference.
        if (leadIn) copy->interlaced_frame = 0;
        const bool taken = graph.Push(copy);
        AV.av_frame_unref(copy);
        return taken;
    };
    if (!push(previous ? previous : picture, true) || !push(picture, false) ||
        !(next ? push(next, false) : graph.Push(nullptr)))
        return false;
    // The graph gives a picture out for every one it took; this picture's is the last.
    bool made = false;
    while (graph.Pull(copy)) {
        AV.av_frame_unref(result);
        AV.av_frame_move_ref(result, copy);
        made = true;
    }
    if (!made) return false;
    const int64_t pts = picture->pts, bestEffort = picture->best_effort_timestamp;
    AV.av_frame_unref(picture);
    AV.av_frame_move_ref(picture, result);
    picture->pts = pts;
    picture->best_effort_timestamp = bestEffort;
    return true;
}

} // namespace tarnwick::probe

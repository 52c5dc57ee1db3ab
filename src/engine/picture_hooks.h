#pragma once
// The job's work on every decoded picture before the filters: the old deinterlacer, the custom
// hook, which hands the picture to the application as a 24-bit bitmap it may draw on, and the
// frame-hook modules, gated by the before-hook answer or by the hook time ranges. It keeps the
// hook state of a run (the answer, the range reached, whether hooking goes on) and its work
// buffers, and hands the state back to the job at the end.
//
// Threads: the run's picture stage, one picture after the other; the handlers are called there.

#include "binding/frame_hooks.h"
#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "binding/scaler_buffer.h"
#include "engine/engine_types.h"
#include "engine/frame_pool.h"
#include "engine/run_host.h"
#include "platform/bitmap24.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarnwick::engine {

class TCustomFFmpeg;

class TPictureHooks {
public:
    // Takes the job's hook settings, handlers and hook state as they are now; the frame-hook
    // modules stay the job's and are run from here.
    TPictureHooks(TCustomFFmpeg& job, TRunHost& host);

    // Deinterlace and hooks on a decoded picture at `pts` (µs); the picture may come back
    // referring to a processed copy, never changed in place.
    void Process(AVFrame* picture, int64_t pts);
    // The hook state the run ended with, back to the job: the frame number, the answer, the
    // range reached, and hooking switched off when it was.
    void HandBackTo(TCustomFFmpeg& job) const;

private:
    void DecideModules(int64_t pts);
    void RunCustomHook(AVFrame* working, int64_t pts);

    TCustomFFmpeg& job_;
    TRunHost& host_;
    const binding::FrameHookList& modules_;
    std::function<void(TCustomFFmpeg&, int64_t, THookAction&)> beforeHook_;
    std::function<void(TCustomFFmpeg&, platform::Bitmap24&, int32_t, int64_t, bool&, bool&)>
        customHook_;
    bool deinterlace_;
    bool usingVhook_;
    std::vector<THookRange> ranges_;
    int32_t rangeIndex_;
    THookAction action_;
    int32_t frameNumber_;

    // The working copy: the decoder keeps its pictures as references for later ones.
    TFramePool copies_;
    binding::FrameHandle working_;
    std::unique_ptr<platform::Bitmap24> bitmap_;
    binding::ScalerPictureBuffer rgbBuffer_;
    binding::ScalerHandle toRgb_;
    binding::ScalerHandle fromRgb_;
};

} // namespace tarnwick::engine

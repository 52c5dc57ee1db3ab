#include "app/core/last_frame_probe.h"

#include <mutex>

namespace tarnwick::app {

TLastFrameProbe::TLastFrameProbe(std::chrono::milliseconds spacing)
    : worker_([this](const TPictureWorker::TDelivery& delivery) { Deliver(delivery); }, spacing) {}

void TLastFrameProbe::Request(const std::string& sourceFile, int64_t positionUs) {
    worker_.Request(sourceFile, positionUs, 0);
}

void TLastFrameProbe::Clear() {
    // No picture of the run before is delivered once the worker has closed.
    worker_.Close();
    std::lock_guard canvas(LastFrame.CanvasLock());
    LastFrame.SetSize(0, 0);
}

void TLastFrameProbe::WaitIdle() { worker_.WaitIdle(); }

void TLastFrameProbe::Deliver(const TPictureWorker::TDelivery& delivery) {
    // A source that cannot be decoded shows no picture; the run itself reports why.
    if (!delivery.Picture) return;
    std::lock_guard canvas(LastFrame.CanvasLock());
    LastFrame.Assign(*delivery.Picture);
    ++frameSerial_;
}

} // namespace tarnwick::app

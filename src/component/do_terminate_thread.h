#pragma once
// Reports the end of a job that was stopped before it ran: its body is the job's Finish, so
// the job's terminate event comes from this short-lived thread. Runs at idle priority; the
// job holds it and joins it.

#include "engine/custom_ffmpeg.h"
#include "platform/worker_thread.h"

#include <memory>

namespace tarnwick::component {

class TDoTerminateThread : public platform::WorkerThread {
public:
    // Creates and starts the thread. The job must outlive the body (destroying the thread
    // waits for it).
    static std::unique_ptr<TDoTerminateThread> Launch(engine::TCustomFFmpeg& job);

private:
    explicit TDoTerminateThread(engine::TCustomFFmpeg& job);
};

} // namespace tarnwick::component

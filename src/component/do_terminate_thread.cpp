/*
 * Builds and starts the thread that reports the end of a job stopped before it ran; its body calls
 * the job's Finish at idle priority.
 */
#include "component/do_terminate_thread.h"

namespace tarnwick::component {

TDoTerminateThread::TDoTerminateThread(engine::TCustomFFmpeg& job)
    : platform::WorkerThread([&job](platform::WorkerThread&) { job.Finish(); }, platform::tpIdle) {}

std::unique_ptr<TDoTerminateThread> TDoTerminateThread::Launch(engine::TCustomFFmpeg& job) {
    std::unique_ptr<TDoTerminateThread> thread(new TDoTerminateThread(job));
    thread->Start();
    return thread;
}

} // namespace tarnwick::component

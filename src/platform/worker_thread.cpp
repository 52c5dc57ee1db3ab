/*
 * Runs a body on its own thread once Start is called. It records the running worker in a
 * thread-local pointer. Suspend and Resume share a mutex-guarded flag that the body honours only
 * at PassGate. WaitFor blocks on a second condition variable until Execute marks the body done.
 */
#include "platform/worker_thread.h"

namespace tarnwick::platform {
namespace {
// Set only while Execute runs the body, so CurrentWorkerThread is null before and after.
thread_local WorkerThread* currentWorker = nullptr;
}

WorkerThread* CurrentWorkerThread() { return currentWorker; }

WorkerThread::WorkerThread(Body body, TConvertPriority priority)
    : body_(std::move(body)), priority_(priority) {}

WorkerThread::~WorkerThread() {
    if (thread_.joinable()) thread_.join();
}

void WorkerThread::Start() {
    std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] { Execute(); });
    id_ = thread_.get_id();
}

void WorkerThread::Execute() {
    currentWorker = this;
    ApplyPriorityToCurrentThread(priority_);
    body_(*this);
    currentWorker = nullptr;
    std::lock_guard lock(mutex_);
    done_ = true;
    finished_.notify_all();
}

void WorkerThread::Suspend() {
    std::lock_guard lock(mutex_);
    suspended_ = true;
}

void WorkerThread::Resume() {
    std::lock_guard lock(mutex_);
    suspended_ = false;
    resumed_.notify_all();
}

bool WorkerThread::Suspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

void WorkerThread::PassGate() {
    std::unique_lock lock(mutex_);
    if (!suspended_) return;
    waitingAtGate_ = true;
    // The predicate covers spurious wakeups, and a Resume that lands before the wait starts is not
    // lost.
    resumed_.wait(lock, [this] { return !suspended_; });
    waitingAtGate_ = false;
}

bool WorkerThread::WaitingAtGate() const {
    std::lock_guard lock(mutex_);
    return waitingAtGate_;
}

void WorkerThread::WaitFor() {
    std::unique_lock lock(mutex_);
    // A thread that was never started counts as finished, so WaitFor returns at once instead of
    // blocking forever.
    finished_.wait(lock, [this] { return done_ || !started_; });
}

} // namespace tarnwick::platform

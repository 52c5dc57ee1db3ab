/*
 * Keeps the shared pause, abort and failure state under one mutex. Every change wakes the
 * control's own signal and every queue signal made by NewSignal, so each waiter checks again. A
 * paused stage thread counts itself in held_ and waits. The runner waits until every started stage
 * is held, then passes the worker's gate with the lock released, then waits for the resume.
 */
#include "engine/run_control.h"

namespace tarnwick::engine {

TRunControl::TRunControl(platform::WorkerThread* worker)
    : worker_(worker), runner_(std::this_thread::get_id()) {}

std::condition_variable& TRunControl::NewSignal() {
    std::lock_guard lock(mutex_);
    // A deque keeps references to earlier signals valid as new ones are added.
    return signals_.emplace_back();
}

void TRunControl::WakeAllLocked() {
    changed_.notify_all();
    for (std::condition_variable& signal : signals_)
        signal.notify_all();
}

void TRunControl::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    WakeAllLocked();
}

void TRunControl::Pass() {
    std::unique_lock lock(mutex_);
    // The always-true condition makes this only a pause and abort check.
    WaitUntil(lock, changed_, [] { return true; });
}

void TRunControl::HoldLocked(std::unique_lock<std::mutex>& lock) {
    if (std::this_thread::get_id() != runner_) {
        ++held_;
        // The runner may be waiting for this count to reach stages_, so it is woken.
        changed_.notify_all();
        changed_.wait(lock, [this] { return !paused_ || aborted_; });
        --held_;
        return;
    }
    // The runner is held last: once nothing else moves, at the worker's gate, which only
    // resuming the worker opens.
    changed_.wait(lock, [this] { return held_ == stages_ || !paused_ || aborted_; });
    if (worker_ && paused_ && !aborted_) {
        // The lock is released at the gate so that SetPaused and the other threads can take it
        // meanwhile.
        lock.unlock();
        worker_->PassGate();
        lock.lock();
    }
    changed_.wait(lock, [this] { return !paused_ || aborted_; });
}

void TRunControl::Fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    aborted_ = true;
    WakeAllLocked();
}

void TRunControl::RethrowFailure() const {
    std::exception_ptr failure;
    {
        std::lock_guard lock(mutex_);
        failure = failure_;
    }
    if (failure) std::rethrow_exception(failure);
}

void TRunControl::StageStarted() {
    std::lock_guard lock(mutex_);
    ++stages_;
}

void TRunControl::StageEnded() {
    std::lock_guard lock(mutex_);
    --stages_;
    changed_.notify_all();
}

} // namespace tarnwick::engine

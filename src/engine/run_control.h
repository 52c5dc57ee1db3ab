#pragma once
// What the threads of one run share so that they pause, end and fail together: the lock and the
// signal the run's queues wait on, the pause that holds every stage, and the first failure,
// which aborts them all.
//
// Threads: any. The thread that makes the control runs the run; when it is the job's worker
// thread it is held last, at the worker's own gate, once every other stage is held, so the
// worker's WaitingAtGate tells that nothing of the run goes on.

#include "platform/worker_thread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace tarnwick::engine {

// Raised inside a stage when the run was aborted by a failure elsewhere: it unwinds the stage
// and is no failure of its own.
struct TRunAborted {};

class TRunControl {
public:
    // `worker`: the job's worker thread when it is the calling thread; nullptr when the run goes
    // on the caller's thread, which cannot be paused.
    explicit TRunControl(platform::WorkerThread* worker);
    TRunControl(const TRunControl&) = delete;
    TRunControl& operator=(const TRunControl&) = delete;

    // Any thread: holds every stage at its next pause point or queue, or lets them go on.
    void SetPaused(bool paused);
    // A stage's pause point: returns once the run is not paused. Raises TRunAborted when the run
    // was aborted.
    void Pass();

    // Keeps `failure` when it is the first and aborts the run: every wait ends.
    void Fail(std::exception_ptr failure);
    // Raises the run's failure, if there was one.
    void RethrowFailure() const;

    // Stage threads other than the one that makes the control say when they begin and end.
    void StageStarted();
    void StageEnded();

    // For the run's queues: a signal they wait on, which the pause and the abort wake too. Made
    // before the stages start; it lives as long as the control.
    std::condition_variable& NewSignal();
    // Under Mutex(): waits on `signal` until `ready()`, holding the thread while the run is
    // paused. Raises TRunAborted when the run was aborted.
    template <typename Ready>
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& signal,
                   Ready ready) {
        while (true) {
            if (aborted_) throw TRunAborted{};
            if (paused_) {
                HoldLocked(lock);
                continue;
            }
            if (ready()) return;
            signal.wait(lock);
        }
    }
    std::mutex& Mutex() { return mutex_; }

private:
    void HoldLocked(std::unique_lock<std::mutex>& lock);
    // Under the lock: every waiting thread looks again.
    void WakeAllLocked();

    mutable std::mutex mutex_;
    // The pause's and the stages' own signal, and the queues'.
    std::condition_variable changed_;
    std::deque<std::condition_variable> signals_;
    platform::WorkerThread* worker_;
    std::thread::id runner_;
    bool paused_ = false;
    bool aborted_ = false;
    int stages_ = 0; // stage threads besides the runner, begun and not ended
    int held_ = 0;   // of them, held by the pause
    std::exception_ptr failure_;
};

} // namespace tarnwick::engine

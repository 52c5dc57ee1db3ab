/*
 * Checks job outputs on one worker thread that the constructor starts. Check appends a request to
 * the queue under the mutex and wakes the thread. Run takes requests in arrival order and judges
 * each outside the lock with ExpectationFor, CheckOutput and DisposeOfFailedOutput, then passes
 * the verdict to the callback. The destructor sets the stop flag and joins the thread, so queued
 * requests that have not started get no verdict.
 */
#include "app/core/output_checker.h"

#include <exception>

namespace tarnwick::app {

TOutputChecker::TOutputChecker(std::function<void(const TVerdict&)> done)
    : done_(std::move(done)), thread_([this] { Run(); }) {}

TOutputChecker::~TOutputChecker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TOutputChecker::Check(TRequest request) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(request));
    }
    changed_.notify_all();
}

void TOutputChecker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const TRequest request = std::move(queue_.front());
        queue_.pop_front();
        // The lock is released during the check, so Check and the destructor are never held up by
        // a file being read.
        lock.unlock();
        TVerdict verdict{request.Job, {}};
        try {
            const OutputExpectation expected =
                ExpectationFor(request.Source, request.PresetMakesVideo, request.TrimStartMs,
                               request.TrimLengthMs, request.LeftOut);
            const OutputCheck check = CheckOutput(request.Output, expected);
            if (!check.failure.empty())
                verdict.Failure = check.failure + DisposeOfFailedOutput(request.Output, check);
        } catch (const std::exception& error) {
            verdict.Failure = std::string("the output could not be checked: ") + error.what();
        }
        done_(verdict);
        lock.lock();
    }
}

std::string FailedCheckText(const std::string& output, const std::string& failure) {
    return output + ": " + failure;
}

} // namespace tarnwick::app

#pragma once
// The output check of a run's jobs, off the caller's thread: a job's end is reported inside the
// component's event lock, where the media libraries must not be called, and a window must not
// wait while a file is read back. Requests are judged one at a time, in the order they came.

#include "app/core/output_check.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::app {

class TOutputChecker {
public:
    struct TRequest {
        int Job = -1;
        std::string Source;
        std::string Output;
        bool PresetMakesVideo = true;
        int32_t TrimStartMs = 0;
        int32_t TrimLengthMs = 0;
        // The streams the job left out (TCustomAVConverter::JobLeftOutStreams): an output
        // without them is what the job could make.
        std::vector<engine::TLeftOutStream> LeftOut;
    };
    struct TVerdict {
        int Job = -1;
        // Empty when the output holds what it should; else why not, and what became of the
        // output (kept when only its length is off, removed when it lacks a stream).
        std::string Failure;
    };

    // `done` receives each verdict on the checker's thread. The media libraries must be
    // loaded before the first request.
    explicit TOutputChecker(std::function<void(const TVerdict&)> done);
    // Finishes the check in hand; requests not started yet are dropped without a verdict.
    ~TOutputChecker();
    TOutputChecker(const TOutputChecker&) = delete;
    TOutputChecker& operator=(const TOutputChecker&) = delete;

    // Any thread; returns at once.
    void Check(TRequest request);

private:
    void Run();

    std::function<void(const TVerdict&)> done_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TRequest> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

// The warning of a job whose output failed its check: the file and the verdict's reason.
std::string FailedCheckText(const std::string& output, const std::string& failure);

} // namespace tarnwick::app

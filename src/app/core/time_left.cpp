/*
 * Estimates the remaining conversion time from the speed measured so far. The free functions
 * estimate a single file from its own position and elapsed time, while TRunTimeLeft follows a
 * sequence of jobs. Progress and JobEnded advance the current job and add up the converted media.
 * Paused and Resumed take paused wall time out, so speed is media over active seconds only.
 * FileSecondsLeft and RunSecondsLeft apply that run-wide speed to the rest of the current file and
 * to the later jobs' lengths.
 */
#include "app/core/time_left.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarnwick::app {

std::string ClockText(double seconds) {
    // Negative input gives 0 and fractions are floored, so 3725.9 gives "01:02:05". The hours do
    // not wrap at 24.
    const auto total = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
    return text;
}

double RealtimeFactor(int64_t mediaMs, double elapsedSeconds) {
    if (elapsedSeconds <= 0 || mediaMs <= 0) return 0;
    return static_cast<double>(mediaMs) / 1000.0 / elapsedSeconds;
}

std::optional<double> FileSecondsLeft(int64_t mediaMs, int64_t totalMs, double elapsedSeconds) {
    const double speed = RealtimeFactor(mediaMs, elapsedSeconds);
    // Example: 30000 ms of 120000 done in 10 s is a speed of 3, so 90 s of media left takes 30 s.
    if (elapsedSeconds < TimeLeftSettleSeconds || totalMs <= 0 || speed <= 0) return std::nullopt;
    return std::max(0.0, static_cast<double>(totalMs - mediaMs) / 1000.0 / speed);
}

TRunTimeLeft::TRunTimeLeft(std::vector<int64_t> lengthsMs, double startedAt)
    : lengthsMs_(std::move(lengthsMs)), startedAt_(startedAt) {}

double TRunTimeLeft::ActiveSeconds(double at) const {
    // A pause still going on counts up to `at`, so the active time stops growing while paused.
    const double pausedNow = pausedAt_ ? std::max(0.0, at - *pausedAt_) : 0.0;
    return std::max(0.0, at - startedAt_ - pausedSeconds_ - pausedNow);
}

void TRunTimeLeft::Progress(int job, int64_t mediaMs, int64_t totalMs, double at) {
    // Reports of an earlier job, or with an index past the list, are ignored.
    if (job < current_ || job >= static_cast<int>(lengthsMs_.size())) return;
    // A report of a later job means the ones before it ended unnoticed.
    while (current_ < job)
        JobEnded(current_, at);
    // A length reported by the job replaces the one given at construction.
    if (totalMs > 0) lengthsMs_[static_cast<size_t>(job)] = totalMs;
    currentMediaMs_ = std::max<int64_t>(mediaMs, 0);
    lastReportActive_ = ActiveSeconds(at);
    reported_ = true;
}

void TRunTimeLeft::JobEnded(int job, double at) {
    if (job != current_) return;
    doneMediaMs_ += currentMediaMs_;
    ++current_;
    currentMediaMs_ = 0;
    currentStartActive_ = ActiveSeconds(at);
    lastReportActive_ = currentStartActive_;
    reported_ = false;
}

void TRunTimeLeft::Paused(double at) {
    if (!pausedAt_) pausedAt_ = at;
}

void TRunTimeLeft::Resumed(double at) {
    if (!pausedAt_) return;
    pausedSeconds_ += std::max(0.0, at - *pausedAt_);
    pausedAt_.reset();
}

double TRunTimeLeft::RunSpeed() const {
    // Divides by the active time at the last report, not now, so the time since that report does
    // not lower the speed.
    return RealtimeFactor(doneMediaMs_ + currentMediaMs_, lastReportActive_);
}

std::optional<double> TRunTimeLeft::FileSecondsLeft(double at) const {
    if (!reported_ || current_ >= static_cast<int>(lengthsMs_.size()) ||
        lastReportActive_ - currentStartActive_ < TimeLeftSettleSeconds)
        return std::nullopt;
    // The speed of the whole run: a few seconds of one file swing with every scene, and the
    // files of one batch convert at much the same speed. The time since the last report is
    // already spent of what was left then.
    const int64_t lengthMs = lengthsMs_[static_cast<size_t>(current_)];
    const double speed = RunSpeed();
    if (lengthMs <= 0 || speed <= 0) return std::nullopt;
    // Example: a 60000 ms file at 20000 ms with speed 2 has 20 s left at the report, and 15 s left
    // 5 active seconds later.
    const double leftAtReport =
        static_cast<double>(std::max<int64_t>(lengthMs - currentMediaMs_, 0)) / 1000.0 / speed;
    return std::max(0.0, leftAtReport - (ActiveSeconds(at) - lastReportActive_));
}

std::optional<double> TRunTimeLeft::RunSecondsLeft(double at) const {
    const std::optional<double> file = FileSecondsLeft(at);
    if (!file) return std::nullopt;
    int64_t laterMs = 0;
    for (size_t job = static_cast<size_t>(current_) + 1; job < lengthsMs_.size(); ++job)
        laterMs += std::max<int64_t>(lengthsMs_[job], 0);
    // Later jobs are counted at the same run speed. RunSpeed is positive here, because
    // FileSecondsLeft returns a value only when it is.
    return *file + static_cast<double>(laterMs) / 1000.0 / RunSpeed();
}

} // namespace tarnwick::app

#pragma once
// How long a conversion still takes, from the speed measured so far. One estimate for both
// front ends: the command line's progress line and the progress window's time-left lines.
// Times are seconds on any one steady clock; media lengths are milliseconds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::app {

// The first seconds of a file say little about its speed (opening, the first key frames, the
// encoders filling up): no estimate before a file has run this long.
inline constexpr double TimeLeftSettleSeconds = 2.0;

// "hh:mm:ss" of whole seconds.
std::string ClockText(double seconds);

// Media seconds converted per wall-clock second; 0 before anything was converted.
double RealtimeFactor(int64_t mediaMs, double elapsedSeconds);

// Seconds left of one file at the speed it has shown: none while it has run less than
// TimeLeftSettleSeconds, its length is unknown (0 or less) or nothing is converted yet.
std::optional<double> FileSecondsLeft(int64_t mediaMs, int64_t totalMs, double elapsedSeconds);

// The time left of a run whose jobs convert one after another, at the speed of the whole run
// so far: media converted over every second the run was not paused, the gaps between files
// included (each file's opening costs time again).
class TRunTimeLeft {
public:
    // The expected output length of each job in run order (its trimmed length); 0 or less
    // when unknown, which counts as nothing left to do.
    TRunTimeLeft(std::vector<int64_t> lengthsMs, double startedAt);

    // A progress report of the job: where it is and, when the job knows it, its length.
    void Progress(int job, int64_t mediaMs, int64_t totalMs, double at);
    // The job ended (converted, failed or stopped); the next one starts now.
    void JobEnded(int job, double at);
    void Paused(double at);
    void Resumed(double at);

    // None until the current file has run TimeLeftSettleSeconds.
    std::optional<double> FileSecondsLeft(double at) const;
    std::optional<double> RunSecondsLeft(double at) const;

private:
    // Seconds the run was not paused, up to `at`.
    double ActiveSeconds(double at) const;
    // Media seconds per active second, up to the last report.
    double RunSpeed() const;

    std::vector<int64_t> lengthsMs_;
    int current_ = 0;               // the job converting now
    int64_t currentMediaMs_ = 0;    // its last reported position
    double currentStartActive_ = 0; // ActiveSeconds when it started
    double lastReportActive_ = 0;   // ActiveSeconds of its last report
    bool reported_ = false;         // it has reported since it started
    int64_t doneMediaMs_ = 0;       // media converted by the jobs that ended
    double startedAt_;
    double pausedSeconds_ = 0; // paused time before the current pause
    std::optional<double> pausedAt_;
};

} // namespace tarnwick::app

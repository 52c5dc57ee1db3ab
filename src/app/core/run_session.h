#pragma once
// One conversion run, the same whichever front end drives it: the windows and the command line
// only translate what it reports into widgets or into lines. The session loads the media
// libraries, queues the checked rows with its job runner (the converter component, or what the
// command line converts on other machines with), starts them, takes the runner's events in the
// order they were raised, keeps every row's state, judges each
// converted output with the output check, decides what is removed and whether the rest goes
// on (a full disk stops the run), and says when the run is over. Every way a run can end
// (its last job, Stop, StopAndWait, a full disk) ends it the same way: the jobs stopped, the
// unfinished outputs removed, every row with its final state.
//
// Threads: every function is called on the owner's thread, the thread the scheduler runs its
// work on; the observer is called there too, in event order. The runner's events reach the
// session on the jobs' threads, where they are only queued.

#include "app/core/job_runner.h"
#include "app/core/output_checker.h"
#include "app/core/row_state.h"
#include "app/core/run_plan.h"
#include "app/core/task_list_state.h"
#include "app/core/task_row.h"
#include "platform/main_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwick::app {

// How a job ended, as both front ends report it.
struct TJobEnd {
    int Job = -1;
    int Row = -1;
    TRowState State = TRowState::Done; // Done, Failed, Stopped or LeftOut
    // Done: what the job left out of the output, empty when it took everything. Otherwise why
    // the file was not converted, one sentence for a list cell or a line.
    std::string Reason;
    // Failed only: the text of the warning that says so (the job's message, or the file and
    // the output check's verdict, or the full disk).
    std::string Warning;
    // The job failed because the disk is full: the run stops here.
    bool DiskFull = false;
};

struct TRunSummary {
    int Converted = 0;
    int Failed = 0;
    int Stopped = 0;
    int LeftOut = 0;
    bool StopRequested = false; // Stop or StopAndWait ended it
    bool DiskFull = false;
};

// What a front end makes of the run. Called on the owner's thread, in event order.
class TRunObserver {
public:
    virtual ~TRunObserver() = default;
    // The job's turn has come (its row is converting).
    virtual void JobStarted(int job) = 0;
    virtual void JobProgress(int job, int32_t currentMs, int32_t totalMs, int64_t size) = 0;
    virtual void JobEnded(const TJobEnd& end) = 0;
    // The outputs opened and not finished, the converting ones first; empty once the run is over.
    virtual void UnfinishedChanged(const std::vector<TUnfinishedOutput>& outputs) = 0;
    // The last call of a run: the runner has forgotten its jobs.
    virtual void RunOver(const TRunSummary& summary) = 0;
};

class TRunSession {
public:
    struct TJob {
        int Row = -1;
        TOutputChecker::TRequest Check; // source, output and what the output must hold
        int64_t StartUs = 0;            // where the job starts in its source
        int64_t LengthMs = 0;           // the length its output should have (0: unknown)
        TRowState State = TRowState::Waiting;
        std::chrono::steady_clock::time_point StartedAt{};
    };

    // Installs the component's progress and terminate handlers; the component and the
    // scheduler outlive the session, which is the only user of those two handlers.
    TRunSession(component::TKivAVConverter& converter, platform::MainThreadScheduler& owner,
                TRunObserver& observer);
    // The same with another runner, which outlives the session and whose handlers it sets.
    TRunSession(TJobRunner& runner, platform::MainThreadScheduler& owner, TRunObserver& observer);
    // A run still going is stopped and waited for (StopAndWait).
    ~TRunSession();
    TRunSession(const TRunSession&) = delete;
    TRunSession& operator=(const TRunSession&) = delete;

    // Loads the media libraries, queues the checked rows (the runner's Queue with `probe`) and
    // starts them `parallel` at a time. False when nothing was queued (no row checked: the warning
    // has been shown) or a run goes on already. Raises std::runtime_error with the loader's
    // text when the libraries cannot be loaded, and what QueueRun raises; nothing runs then
    // and no job is left queued.
    bool Start(const std::vector<TTaskRow>& rows, int presetIndex, const TRunSetup& setup,
               probe::TAVProbe& probe, int parallel = 1);

    // The list row whose queueing made the last Start fail; -1 when it did not fail there.
    int FailedRow() const { return failedRow_; }

    // From Start until RunOver has been reported.
    bool Running() const { return running_; }
    bool Paused() const { return paused_; }
    // Every job stops, paused or not; the run then ends through the jobs' events.
    void Stop();
    void Pause();
    void Resume();
    // Stops the run and handles its events here until it is over, for a program that is about
    // to end. False when the jobs did not all end within the limit.
    bool StopAndWait(std::chrono::milliseconds limit);

    // The jobs of the current (or last) run, in queue order.
    const std::vector<TJob>& Jobs() const { return jobs_; }
    // The list row of each job (RunRows).
    std::vector<int32_t> RunRows() const;

private:
    // Converts with `runner`, or with `ownRunner` when that is null.
    TRunSession(std::unique_ptr<TJobRunner> ownRunner, TJobRunner* runner,
                platform::MainThreadScheduler& owner, TRunObserver& observer);

    struct TInbox;
    struct TEvent;
    // A job's end as the runner reported it, waiting for its output's verdict.
    struct TPendingEnd {
        int Job = -1;
        bool Finished = false;
        bool Exception = false;
        bool NextStarts = false;
        std::string Message;
        bool Judged = true;
        std::string CheckFailure;
    };

    void InstallHandlers();
    // Handles what the inbox holds, in order (owner's thread).
    void Pump();
    void Handle(TEvent& event);
    void HandleJobEnds();
    void HandleJobEnd(const TPendingEnd& end);
    TJobEnd Judge(const TPendingEnd& end);
    void MarkStarted(int job);
    void StartNextWaiting();
    void EndRun();
    void ReportUnfinished();

    std::unique_ptr<TJobRunner> ownRunner_; // the component's, when the session was given one
    TJobRunner& runner_;
    platform::MainThreadScheduler& owner_;
    TRunObserver& observer_;
    std::shared_ptr<TInbox> inbox_;
    std::unique_ptr<TOutputChecker> checker_; // made at the first run, libraries loaded
    std::vector<TJob> jobs_;
    // Why an output could not be set up, by job.
    std::vector<std::string> refused_;
    std::deque<TPendingEnd> ends_;
    TRunSummary summary_;
    bool running_ = false;
    bool paused_ = false;
    int failedRow_ = -1;
};

} // namespace tarnwick::app

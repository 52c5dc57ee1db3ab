#pragma once
// The jobs of a run converted on other machines (--hosts), for the run session that judges
// them as any others. GNU parallel sends each source over SSH together with the run's settings
// file, runs tarnwick-cli there with the run's preset and options, returns the output and
// removes the copies there; a job that fails on one machine (or loses it) is tried on the
// others. Outputs come back into a hidden folder of the output folder and are moved to their
// names once whole, so a half-returned file never stands under an output's name.
//
// Threads: the session's owner's thread calls the runner; one thread of the runner follows
// GNU parallel and raises the handlers, the log handler included.

#include "app/core/job_runner.h"
#include "cli/child_process.h"
#include "cli/cli_request.h"
#include "cli/remote_events.h"
#include "component/av_converter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::cli {

class THostJobRunner final : public app::TJobRunner {
public:
    // A line for the user about a job (-1: about none): what the other machine's program
    // logged at its level, what the machine or the transfer printed ("info"), and the runner's
    // own notices ("warning": a machine that failed a job, which is tried on another).
    using TLogHandler =
        std::function<void(int job, const std::string& level, const std::string& text)>;

    // `request` (hosts, program, trim, crop, fit, verbosity) and `libraries` (which loads the
    // media libraries here) outlive the runner; `environment` is GNU parallel's
    // (ParallelEnvironment).
    THostJobRunner(const CliRequest& request, component::TKivAVConverter& libraries,
                   std::vector<std::string> environment, TLogHandler log);
    // Stops what still runs and removes the hidden folder.
    ~THostJobRunner() override;

    // The login of the machine converting the job now, or that converted it last; empty
    // before one took it. Any thread.
    std::string Host(int job) const;

    void SetHandlers(TProgressHandler progress, TTerminateHandler terminate) override;
    bool LoadLibraries(std::string& error) override;
    std::vector<app::TQueuedJob> Queue(const std::vector<app::TTaskRow>& rows, int presetIndex,
                                       const app::TRunSetup& setup,
                                       probe::TAVProbe& probe) override;
    int QueuedCount() const override;
    bool StartsInQueueOrder() const override { return false; }
    // `parallel`: the files at once on a machine whose login does not say. The handlers are
    // raised on the runner's thread from here on.
    void Start(int parallel) override;
    void Stop() override { stopping_ = true; }
    // A conversion on another machine cannot be held from here; the command line never
    // pauses a run.
    void Pause() override {}
    void Resume() override {}
    void Clear() override;
    std::vector<engine::TLeftOutStream> LeftOutStreams(int job) const override;

private:
    struct TRemoteJob;

    // The runner's thread: runs GNU parallel for the pending jobs, and again for those whose
    // machine was lost under them (a few rounds at most), then says that the run is over.
    void Follow(std::vector<int> pending);
    // One run of GNU parallel to its end; returns the jobs lost with their machine.
    std::vector<int> FollowRound(const std::vector<int>& jobs);
    void HandleLine(const std::string& line, std::vector<int>& again);
    void HandleEvent(int job, RemoteEvent& event);
    // The job log says that the job is over there: converted and back, failed, or lost.
    void Finish(int job, int exitValue, std::vector<int>& again);
    void Fail(int job, const std::string& message);
    // Stopped, here or there: the session says which, and removes the held output.
    void EndStopped(int job);
    void EndTheRest(int parallelStatus);
    void CleanUpMachines();
    // Why the job's last try failed, as the machine said it.
    std::string LastComplaint(const TRemoteJob& job) const;

    const CliRequest& request_;
    component::TKivAVConverter& libraries_;
    const std::vector<std::string> environment_;
    const TLogHandler log_;
    TProgressHandler progress_;
    TTerminateHandler terminate_;

    std::string staging_;      // the hidden folder in the output folder
    std::string remoteFolder_; // the run's folder, relative to a login's home (and to staging_)
    std::string command_;      // what each job runs there
    mutable std::mutex mutex_; // the jobs' hosts and left-out streams, read from any thread
    std::vector<TRemoteJob> jobs_;
    std::vector<int> sent_; // the job of each of GNU parallel's jobs in this round
    int defaultSlots_ = 1;
    std::string parallelComplaint_; // GNU parallel's own last line on stderr
    bool someFailed_ = false;       // a try failed somewhere: a machine may hold what it left
    std::atomic<bool> stopping_{false};
    std::unique_ptr<ChildProcess> parallel_;
    std::thread follower_;
};

} // namespace tarnwick::cli

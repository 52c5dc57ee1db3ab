#include "app/core/run_session.h"

#include "app/core/component_job_runner.h"
#include "app/core/output_space.h"
#include "app/core/run_outcome.h"

#include <algorithm>
#include <stdexcept>

namespace tarnwick::app {

// One thing the jobs' threads or the checker's thread reported, in the order they did.
struct TRunSession::TEvent {
    enum class TKind { Progress, End, Verdict } Kind = TKind::Progress;
    int Job = -1;
    int32_t CurrentMs = 0;
    int32_t TotalMs = 0;
    int64_t Size = 0;
    bool Finished = false;
    bool Exception = false;
    // The component starts the next waiting job right after this end (it was raised before
    // anything stopped the run).
    bool NextStarts = false;
    std::string Text; // the job's message, or the verdict's failure
};

// Shared with the component's handlers and the checker, which may outlive the session on their
// threads.
struct TRunSession::TInbox {
    explicit TInbox(platform::MainThreadScheduler& owner) : Owner(owner) {}

    void Push(TEvent event) {
        bool wake = false;
        {
            std::lock_guard lock(Mutex);
            Events.push_back(std::move(event));
            wake = !PumpPosted;
            PumpPosted = true;
        }
        Changed.notify_all();
        if (wake)
            Owner.Post([weak = std::weak_ptr<TInbox>(Self)] {
                if (const auto inbox = weak.lock(); inbox && inbox->Session) inbox->Session->Pump();
            });
    }

    // The next event, or none once the inbox is empty (and the next Push posts a pump again).
    std::optional<TEvent> Take() {
        std::lock_guard lock(Mutex);
        if (Events.empty()) {
            PumpPosted = false;
            return std::nullopt;
        }
        TEvent event = std::move(Events.front());
        Events.pop_front();
        return event;
    }

    // Waits until an event is there or the time is up.
    void WaitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(Mutex);
        Changed.wait_until(lock, deadline, [this] { return !Events.empty(); });
    }

    platform::MainThreadScheduler& Owner;
    std::weak_ptr<TInbox> Self;
    TRunSession* Session = nullptr; // owner's thread only; nullptr once the session is gone
    // Set before the component is told to stop: an end raised after it starts no next job.
    std::atomic<bool> Stopping{false};
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<TEvent> Events;
    bool PumpPosted = false;
    bool Pumping = false; // owner's thread: a pump is handling events (a box may be open)
};

TRunSession::TRunSession(component::TKivAVConverter& converter,
                         platform::MainThreadScheduler& owner, TRunObserver& observer)
    : TRunSession(std::make_unique<TComponentJobRunner>(converter), nullptr, owner, observer) {}

TRunSession::TRunSession(TJobRunner& runner, platform::MainThreadScheduler& owner,
                         TRunObserver& observer)
    : TRunSession(nullptr, &runner, owner, observer) {}

TRunSession::TRunSession(std::unique_ptr<TJobRunner> ownRunner, TJobRunner* runner,
                         platform::MainThreadScheduler& owner, TRunObserver& observer)
    : ownRunner_(std::move(ownRunner)), runner_(runner ? *runner : *ownRunner_), owner_(owner),
      observer_(observer), inbox_(std::make_shared<TInbox>(owner)) {
    inbox_->Self = inbox_;
    inbox_->Session = this;
    InstallHandlers();
}

TRunSession::~TRunSession() {
    if (running_) StopAndWait(std::chrono::seconds(30));
    inbox_->Session = nullptr;
    // The checker's thread finishes its check in hand before the rest of the session goes.
    checker_.reset();
}

void TRunSession::InstallHandlers() {
    runner_.SetHandlers(
        [inbox = inbox_](int32_t job, int32_t currentMs, int32_t totalMs, int64_t size) {
            TEvent event;
            event.Job = job;
            event.CurrentMs = currentMs;
            event.TotalMs = totalMs;
            event.Size = size;
            inbox->Push(std::move(event));
        },
        [inbox = inbox_, &runner = runner_, inQueueOrder = runner_.StartsInQueueOrder()](
            int32_t job, bool finished, bool exception, const std::string& message) {
            // A full disk fails every later job the same way: they must not start. The runner
            // starts the next job right after this handler returns, so the stop is made here.
            if (job >= 0 && exception && IsDiskFullFailure(message) &&
                !inbox->Stopping.exchange(true))
                runner.Stop();
            TEvent event;
            event.Kind = TEvent::TKind::End;
            event.Job = job;
            event.Finished = finished;
            event.Exception = exception;
            event.NextStarts = inQueueOrder && !inbox->Stopping;
            event.Text = message;
            inbox->Push(std::move(event));
        });
}

bool TRunSession::Start(const std::vector<TTaskRow>& rows, int presetIndex, const TRunSetup& setup,
                        probe::TAVProbe& probe, int parallel) {
    if (running_) return false;
    std::string loadError;
    if (!runner_.LoadLibraries(loadError)) throw std::runtime_error(loadError);

    std::vector<TQueuedJob> queued;
    refused_.clear();
    TRunSetup queueing = setup;
    queueing.OutputRefused = [&](int32_t job, const std::string& reason) {
        if (refused_.size() <= static_cast<size_t>(job)) refused_.resize(job + 1);
        refused_[static_cast<size_t>(job)] = reason;
        if (setup.OutputRefused) setup.OutputRefused(job, reason);
    };
    failedRow_ = -1;
    try {
        queued = runner_.Queue(rows, presetIndex, queueing, probe);
    } catch (...) {
        // The checked row after those queued; their jobs would hold their outputs open.
        for (size_t row = 0, count = 0; row < rows.size() && failedRow_ < 0; ++row)
            if (rows[row].Checked && count++ == static_cast<size_t>(runner_.QueuedCount()))
                failedRow_ = static_cast<int>(row);
        runner_.Clear();
        throw;
    }
    if (queued.empty()) return false;

    jobs_.clear();
    for (size_t i = 0; i < queued.size(); ++i) {
        const TlvFilesRecord& row = rows[static_cast<size_t>(queued[i].Row)].Record;
        TJob facts;
        facts.Row = queued[i].Row;
        // What the job leaves out is known when it has finished.
        facts.Check = {static_cast<int>(i),
                       row.SourceFile,
                       queued[i].Output,
                       queued[i].MakesVideo,
                       row.TrimStart,
                       row.TrimLength,
                       {}};
        facts.StartUs = int64_t{std::max(row.TrimStart, 0)} * 1000;
        facts.LengthMs = RowOutputLengthMs(row);
        jobs_.push_back(std::move(facts));
    }
    refused_.resize(jobs_.size());
    if (!checker_)
        checker_ = std::make_unique<TOutputChecker>(
            [inbox = inbox_](const TOutputChecker::TVerdict& verdict) {
                TEvent event;
                event.Kind = TEvent::TKind::Verdict;
                event.Job = verdict.Job;
                event.Text = verdict.Failure;
                inbox->Push(std::move(event));
            });

    ends_.clear();
    summary_ = {};
    paused_ = false;
    inbox_->Stopping = false;
    running_ = true;
    const int atOnce = std::max(parallel, 1);
    runner_.Start(atOnce);
    if (runner_.StartsInQueueOrder())
        for (int job = 0; job < atOnce && job < static_cast<int>(jobs_.size()); ++job)
            MarkStarted(job);
    ReportUnfinished();
    return true;
}

void TRunSession::Stop() {
    if (!running_) return;
    summary_.StopRequested = true;
    inbox_->Stopping = true;
    paused_ = false;
    runner_.Stop();
}

void TRunSession::Pause() {
    if (!running_ || paused_) return;
    runner_.Pause();
    paused_ = true;
}

void TRunSession::Resume() {
    if (!running_ || !paused_) return;
    runner_.Resume();
    paused_ = false;
}

bool TRunSession::StopAndWait(std::chrono::milliseconds limit) {
    Stop();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running_) {
        if (auto event = inbox_->Take()) {
            Handle(*event);
            HandleJobEnds();
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        inbox_->WaitUntil(deadline);
    }
    return true;
}

std::vector<int32_t> TRunSession::RunRows() const {
    std::vector<int32_t> rows;
    rows.reserve(jobs_.size());
    for (const TJob& job : jobs_)
        rows.push_back(job.Row);
    return rows;
}

void TRunSession::Pump() {
    // A handler that shows a box runs a nested event loop, which may post a pump again: the
    // events wait for the box, so a later job's end never overtakes an earlier one's.
    if (inbox_->Pumping) return;
    inbox_->Pumping = true;
    while (auto event = inbox_->Take()) {
        Handle(*event);
        HandleJobEnds();
    }
    inbox_->Pumping = false;
}

void TRunSession::Handle(TEvent& event) {
    if (!running_) return;
    const bool known = event.Job >= 0 && static_cast<size_t>(event.Job) < jobs_.size();
    switch (event.Kind) {
    case TEvent::TKind::Progress:
        if (!known) return;
        // A job that reports converts, whatever was foreseen.
        if (jobs_[static_cast<size_t>(event.Job)].State == TRowState::Waiting)
            MarkStarted(event.Job);
        if (jobs_[static_cast<size_t>(event.Job)].State != TRowState::Converting) return;
        observer_.JobProgress(event.Job, event.CurrentMs, event.TotalMs, event.Size);
        return;
    case TEvent::TKind::End: {
        TPendingEnd end;
        end.Job = event.Job;
        end.Finished = event.Finished;
        end.Exception = event.Exception;
        end.NextStarts = event.NextStarts;
        end.Message = std::move(event.Text);
        if (known) {
            // A converted job is done once its output has been read back.
            if (end.Finished && !end.Exception) {
                end.Judged = false;
                TOutputChecker::TRequest& check = jobs_[static_cast<size_t>(end.Job)].Check;
                check.LeftOut = runner_.LeftOutStreams(end.Job);
                checker_->Check(check);
            }
            if (end.NextStarts) StartNextWaiting();
        }
        ends_.push_back(std::move(end));
        return;
    }
    case TEvent::TKind::Verdict:
        for (TPendingEnd& end : ends_)
            if (end.Job == event.Job && !end.Judged) {
                end.Judged = true;
                end.CheckFailure = std::move(event.Text);
                break;
            }
        return;
    }
}

void TRunSession::HandleJobEnds() {
    // In the order the jobs ended: a later job's end is never reported before an earlier one's.
    while (running_ && !ends_.empty() && ends_.front().Judged) {
        const TPendingEnd end = std::move(ends_.front());
        ends_.pop_front();
        HandleJobEnd(end);
    }
}

void TRunSession::MarkStarted(int job) {
    TJob& facts = jobs_[static_cast<size_t>(job)];
    if (facts.State != TRowState::Waiting) return;
    facts.State = TRowState::Converting;
    facts.StartedAt = std::chrono::steady_clock::now();
    observer_.JobStarted(job);
}

void TRunSession::StartNextWaiting() {
    // The runner starts its jobs in queue order.
    for (size_t job = 0; job < jobs_.size(); ++job)
        if (jobs_[job].State == TRowState::Waiting) {
            MarkStarted(static_cast<int>(job));
            ReportUnfinished();
            return;
        }
}

TJobEnd TRunSession::Judge(const TPendingEnd& end) {
    const TJob& job = jobs_[static_cast<size_t>(end.Job)];
    TJobEnd judged;
    judged.Job = end.Job;
    judged.Row = job.Row;
    const std::string& output = job.Check.Output;
    if (end.Exception) {
        judged.State = TRowState::Failed;
        judged.DiskFull = IsDiskFullFailure(end.Message);
        const std::string& refused = refused_[static_cast<size_t>(end.Job)];
        if (judged.DiskFull)
            judged.Reason = DiskFullText(output, end.Message);
        else if (!refused.empty())
            judged.Reason = "the output could not be set up: " + refused;
        else
            judged.Reason = end.Message.empty() ? "conversion failed" : end.Message;
        judged.Warning = judged.DiskFull ? judged.Reason : end.Message;
    } else if (!end.Finished) {
        // Stopped while converting, or never started because the run ended first. Either way
        // what stands under the output's name is not a finished conversion.
        const bool started = job.State == TRowState::Converting;
        judged.State = started ? TRowState::Stopped : TRowState::LeftOut;
        judged.Reason = started ? "stopped before the end" : "not converted: the run ended first";
        RemoveUnfinishedOutput({job.Row, output}, true);
    } else if (!end.CheckFailure.empty()) {
        judged.State = TRowState::Failed;
        judged.Reason = end.CheckFailure;
        judged.Warning = FailedCheckText(output, end.CheckFailure);
    } else {
        judged.State = TRowState::Done;
        for (const engine::TLeftOutStream& stream : job.Check.LeftOut)
            judged.Reason += (judged.Reason.empty() ? "" : "; ") + stream.Text;
    }
    return judged;
}

void TRunSession::HandleJobEnd(const TPendingEnd& end) {
    if (end.Job < 0) {
        EndRun();
        return;
    }
    if (static_cast<size_t>(end.Job) >= jobs_.size()) return;
    const TJobEnd judged = Judge(end);
    jobs_[static_cast<size_t>(end.Job)].State = judged.State;
    switch (judged.State) {
    case TRowState::Done: ++summary_.Converted; break;
    case TRowState::Failed: ++summary_.Failed; break;
    case TRowState::Stopped: ++summary_.Stopped; break;
    default: ++summary_.LeftOut; break;
    }
    summary_.DiskFull |= judged.DiskFull;
    ReportUnfinished();
    observer_.JobEnded(judged);
}

void TRunSession::EndRun() {
    running_ = false;
    paused_ = false;
    // A job that had not reported its end before the run's end cannot be waited for.
    for (TJob& job : jobs_)
        if (job.State == TRowState::Waiting || job.State == TRowState::Converting)
            job.State = TRowState::LeftOut;
    runner_.Clear();
    ReportUnfinished();
    observer_.RunOver(summary_);
}

void TRunSession::ReportUnfinished() {
    std::vector<TUnfinishedOutput> outputs;
    if (running_) {
        for (const TRowState state : {TRowState::Converting, TRowState::Waiting})
            for (const TJob& job : jobs_)
                if (job.State == state) outputs.push_back({job.Row, job.Check.Output});
    }
    observer_.UnfinishedChanged(outputs);
}

} // namespace tarnwick::app

// The ends of a run's jobs, their output checks, and the end of the run.
#include "app/core/output_check.h"
#include "app/core/power_off.h"
#include "app/core/run_outcome.h"
#include "app/core/run_progress.h"
#include "app/ui/power_off_countdown.h"
#include "app/ui/progress_window.h"
#include "app/ui/run_controller.h"
#include "component/av_converter.h"

#include <QPointer>

#include <filesystem>

namespace tarnwick::ui {

void RunController::KivAVCTerminate(int job, bool finished, bool exception,
                                    const QString& message) {
    if (!running_) return;
    TJobEnd end{job, finished, exception, message};
    if (job >= 0 && static_cast<size_t>(job) < jobs_.size()) {
        timeLeft_->JobEnded(job, Now());
        ReportUnfinished(job + 1);
        // A converted job is done once its output has been read back.
        if (finished && !exception) {
            end.Judged = false;
            checker_->Check(jobs_[static_cast<size_t>(job)].Check);
        }
    }
    ends_.push_back(end);
    HandleJobEnds();
}

void RunController::OutputJudged(int job, const QString& failure) {
    for (TJobEnd& end : ends_)
        if (end.Job == job && !end.Judged) {
            end.Judged = true;
            end.CheckFailure = failure;
            break;
        }
    HandleJobEnds();
}

void RunController::HandleJobEnds() {
    // In the order the jobs ended: a later job's warning never comes before an earlier one's.
    while (running_ && !ends_.empty() && ends_.front().Judged) {
        const TJobEnd end = ends_.front();
        ends_.pop_front();
        HandleJobEnd(end);
    }
}

void RunController::HandleJobEnd(const TJobEnd& end) {
    if (end.Job < 0) {
        EndRun();
        return;
    }
    if (static_cast<size_t>(end.Job) >= jobs_.size()) return;
    const TJobFacts& facts = jobs_[static_cast<size_t>(end.Job)];
    const bool checkFailed = !end.CheckFailure.isEmpty();
    const bool converted = end.Finished && !end.Exception && !checkFailed;
    const app::TTerminateActions actions = app::TerminateActions(
        end.Job, converted, end.Exception || checkFailed, static_cast<int>(runRows_.size()),
        progress_->OpenFolderTicked(), progress_->ShutDownTicked());
    if (converted) ++converted_;
    if (end.Exception || checkFailed) ++failed_;
    if (actions.MarkFinished) {
        access_.SetProgressCell(facts.Row, QStringLiteral("100%"));
        progress_->ShowFinished();
    }
    if (actions.RemoveOutput) {
        std::error_code ignored;
        std::filesystem::remove(facts.Check.Output, ignored);
    }
    if (actions.OpenFolder) access_.OpenOutputFolder();
    if (actions.ShutDown) StartPowerOffCountdown();
    if (!actions.ShowWarning) return;
    // The row's cell keeps the percentage it reached, with the reason over it.
    std::string warning = end.Message.toStdString();
    QString reason = end.Message;
    if (checkFailed) {
        reason = end.CheckFailure;
        warning = app::FailedCheckText(facts.Check.Output, end.CheckFailure.toStdString());
    } else if (app::IsDiskFullFailure(warning)) {
        warning = app::DiskFullText(facts.Check.Output, warning);
        reason = QString::fromStdString(warning);
    }
    access_.SetProgressToolTip(facts.Row, reason);
    desktop_.Messages.ShowMessage(title_.toStdString(), warning, app::TMessageIcon::Warning);
}

void RunController::EndRun() {
    // Asked before the progress window closes, which hands the activation back.
    const bool watched = access_.WindowActive();
    running_ = false;
    desktop_.Sleep.Release();
    access_.EnableListCommands(true);
    access_.EnableRunButtons(false, false, false);
    converter_.ClearJobs();
    progress_->close();
    lastFrame_.Clear();
    timeLeft_.reset();
    ReportUnfinished(static_cast<int>(jobs_.size()));
    if (watched) return;
    const app::TRunEndNotice notice = app::RunEndNotice(converted_, failed_);
    desktop_.Notices.Notify(
        QString::fromStdString(notice.Summary), QString::fromStdString(notice.Body),
        QString::fromUtf8(app::OpenOutputFolderAction), [self = QPointer<RunController>(this)] {
            if (self) self->access_.OpenOutputFolder();
        });
}

void RunController::StartPowerOffCountdown() {
    if (!countdown_) {
        countdown_ = new PowerOffCountdown(window_);
        connect(countdown_, &PowerOffCountdown::expired, this,
                [this] { app::ShutDownComputer(desktop_.PowerOff, desktop_.Messages); });
    }
    countdown_->Start(countdownSeconds_);
}

} // namespace tarnwick::ui

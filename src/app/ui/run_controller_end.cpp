// The ends of a run's jobs and the end of the run.
#include "app/core/power_off.h"
#include "app/core/run_outcome.h"
#include "app/core/run_progress.h"
#include "app/ui/power_off_countdown.h"
#include "app/ui/progress_window.h"
#include "app/ui/run_controller.h"

#include <QPointer>

namespace tarnwick::ui {

// Passes the end to the time-left estimate, sets the row's state, and then lets
// app::TerminateActions choose the end actions from the job's index, its outcome and the run's job
// count. The power-off box counts only when the program is not leaving. timeLeft_ and progress_
// are used without a check, so both must be set while the session reports.
void RunController::JobEnded(const app::TJobEnd& end) {
    timeLeft_->JobEnded(end.Job, Now());
    access_.SetRowState(end.Row, end.State);
    const bool converted = end.State == app::TRowState::Done;
    const bool failed = end.State == app::TRowState::Failed;
    const app::TTerminateActions actions = app::TerminateActions(
        end.Job, converted, failed, static_cast<int>(session_->Jobs().size()),
        progress_->OpenFolderTicked(), progress_->ShutDownTicked() && !leaving_);
    if (actions.MarkFinished) {
        access_.SetProgressCell(end.Row, QStringLiteral("100%"));
        progress_->ShowFinished();
    }
    // leaving_ is checked here as well as in TerminateActions' input, because the folder box is
    // passed in as ticked even when the program is leaving.
    if (actions.OpenFolder && !leaving_) access_.OpenOutputFolder();
    if (actions.ShutDown) StartPowerOffCountdown();
    // The row's cell keeps the percentage it reached, with the reason over it.
    if (failed) access_.SetProgressToolTip(end.Row, QString::fromStdString(end.Reason));
    emit jobEnded(end.Job, end.State);
    if (actions.ShowWarning)
        desktop_.Messages.ShowMessage(title_.toStdString(), end.Warning,
                                      app::TMessageIcon::Warning);
}

// Undoes the run's setup: releases the keep-awake hold, disables the run buttons, closes the
// progress window, and drops the last frame and the time-left estimate. Only then does it mark the
// run as not live and emit runEnded. The notification comes last, and only for a user who was not
// watching.
void RunController::RunOver(const app::TRunSummary& summary) {
    // Asked before the progress window closes, which hands the activation back.
    const bool watched = leaving_ || access_.WindowActive();
    desktop_.Sleep.Release();
    access_.EnableRunButtons(false, false, false);
    progress_->CloseAtRunEnd();
    lastFrame_.Clear();
    timeLeft_.reset();
    access_.RunLive(false);
    emit runEnded();
    if (watched) return;
    const app::TRunEndNotice notice = app::RunEndNotice(summary.Converted, summary.Failed);
    desktop_.Notices.Notify(
        QString::fromStdString(notice.Summary), QString::fromStdString(notice.Body),
        QString::fromUtf8(app::OpenOutputFolderAction), [self = QPointer<RunController>(this)] {
            if (self) self->access_.OpenOutputFolder();
        });
}

// Creates the countdown once, with the clock held at that moment, so a clock set later never
// reaches it. Each later power-off restarts the same countdown.
void RunController::StartPowerOffCountdown() {
    if (!countdown_) {
        countdown_ = new PowerOffCountdown(window_, countdownClock_);
        connect(countdown_, &PowerOffCountdown::expired, this,
                [this] { app::ShutDownComputer(desktop_.PowerOff, desktop_.Messages); });
    }
    countdown_->Start();
}

} // namespace tarnwick::ui

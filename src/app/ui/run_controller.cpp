// The start of a run and its progress; the ends of its jobs are in run_controller_end.cpp.
#include "app/ui/run_controller.h"

#include "app/core/output_folder.h"
#include "app/core/output_space.h"
#include "app/core/run_progress.h"
#include "app/ui/handler_guard.h"
#include "app/ui/progress_window.h"
#include "component/av_converter.h"

namespace tarnwick::ui {

// The picture of the progress window follows the reported position, so a report at least
// twice a second keeps it moving (each one also costs the window a decode).
constexpr int32_t RunProgressIntervalMs = 250;

// Parented to the window, so Qt deletes the controller with it. The session reports back to this
// object as its TRunObserver. The progress interval is set once here and applies to every run. The
// clock also starts here, so Now() counts seconds from construction.
RunController::RunController(component::TKivAVConverter& converter,
                             const platform::IniStore& settings, const platform::IniStore& presets,
                             Desktop& desktop, MainWindowAccess access, QWidget* window,
                             QString title)
    : QObject(window), converter_(converter), settings_(settings), presets_(presets),
      desktop_(desktop), access_(std::move(access)), window_(window), title_(std::move(title)),
      session_(std::make_unique<app::TRunSession>(converter, desktop.Scheduler,
                                                  static_cast<app::TRunObserver&>(*this))) {
    converter_.SetProgressInterval(RunProgressIntervalMs);
    clock_.start();
}

// Uses StopBeforeLeaving's default time limit to wait for the workers.
RunController::~RunController() {
    // A window that goes mid-run ends the run first, as leaving does.
    if (session_->Running()) StopBeforeLeaving();
}

// Converts nanoseconds to seconds, e.g. 1 500 000 000 ns gives 1.5.
double RunController::Now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

// True when nothing is short, or when the user answers Yes to the shortage question, whose default
// answer is No.
bool RunController::ConfirmFreeSpace(const std::vector<app::TTaskRow>& rows, int presetIndex) {
    const std::string folder = app::UsableFolder(settings_, "OutPutDir", desktop_.Messages);
    const auto shortage = app::CheckFreeSpace(rows, presetIndex, settings_, presets_, folder);
    // Starting anyway is the user's explicit choice: Return keeps the files off a full disk.
    return !shortage || desktop_.Questions.AskYesNo(
                            QString::fromUtf8(app::WarningCaption),
                            QString::fromStdString(app::ShortOfSpaceQuestion(*shortage, folder)),
                            QuestionBox::TDefault::No);
}

// A second press during a run does nothing. Rows and preset are read once, so the space check and
// the start use the same list.
void RunController::btnStartClick() {
    if (session_->Running()) return;
    const std::vector<app::TTaskRow> rows = access_.Rows();
    const int presetIndex = access_.PresetIndex();
    if (!ConfirmFreeSpace(rows, presetIndex)) return;
    const app::TRunSetup setup{settings_, presets_, desktop_.Messages, access_.Log,
                               access_.PreviewOpened};
    // Clearing the probe first keeps the previous run's last picture out of the new preview.
    lastFrame_.Clear();
    leaving_ = false;
    // If Start refuses, nothing below runs: buttons, sleep hold and the progress window stay as
    // they were.
    if (!session_->Start(rows, presetIndex, setup, converter_.Probe)) return;

    // One length per job in job order, so the estimator can be indexed by the same job numbers
    // that JobProgress receives.
    std::vector<int64_t> lengths;
    for (const app::TRunSession::TJob& job : session_->Jobs())
        lengths.push_back(job.LengthMs);
    timeLeft_.emplace(std::move(lengths), Now());
    access_.StopPreview();
    access_.RunLive(true);
    access_.EnableRunButtons(true, true, false);
    desktop_.Sleep.Hold(QStringLiteral("Converting files"));
    ShowProgressWindow();
}

void RunController::ShowProgressWindow() {
    // The window is made on the first run and reused; connecting only here keeps later runs from
    // adding duplicate connections.
    if (!progress_) {
        progress_ = new ProgressWindow(lastFrame_, settings_, desktop_.Messages, window_);
        connect(progress_, &ProgressWindow::pausedChanged, this,
                [this](bool paused) { RunGuarded([&] { PausedChanged(paused); }); });
        // Every way of closing the window ("Cancel", its close box, Escape, Alt+F4) stops
        // the run; the run then ends through the session as it ends otherwise.
        connect(progress_, &ProgressWindow::cancelled, this,
                [this] { RunGuarded([&] { Stop(); }); });
    }
    progress_->StartShowing();
}

void RunController::Stop() { session_->Stop(); }

// Used for a pause made outside the window. The window's buttons are set here because
// PausedChanged itself never touches the progress window.
void RunController::Pause() {
    if (!session_->Running() || session_->Paused()) return;
    if (progress_) progress_->ShowPaused(true);
    PausedChanged(true);
}

void RunController::Resume() {
    if (!session_->Running() || !session_->Paused()) return;
    if (progress_) progress_->ShowPaused(false);
    PausedChanged(false);
}

void RunController::PausedChanged(bool paused) {
    if (paused)
        session_->Pause();
    else
        session_->Resume();
    // The main window's Pause and Resume mirror the progress window's buttons: Pause is enabled
    // while running, Resume only while paused.
    access_.EnableRunButtons(true, !paused, paused);
    // Before the first successful start there is no estimator, so only the session and the buttons
    // change.
    if (!timeLeft_) return;
    if (paused)
        timeLeft_->Paused(Now());
    else
        timeLeft_->Resumed(Now());
}

bool RunController::StopBeforeLeaving(std::chrono::milliseconds limit) {
    // leaving_ is set before waiting, so job ends that arrive during the wait already see it.
    leaving_ = true;
    return session_->StopAndWait(limit);
}

void RunController::JobStarted(int job) {
    access_.SetRowState(session_->Jobs()[static_cast<size_t>(job)].Row, app::TRowState::Converting);
}

void RunController::JobProgress(int job, int32_t currentMs, int32_t totalMs, int64_t size) {
    const app::TRunSession::TJob& facts = session_->Jobs()[static_cast<size_t>(job)];
    const app::TProgressTexts texts =
        app::ProgressTexts(job, static_cast<int>(session_->Jobs().size()), currentMs, totalMs, size,
                           facts.Check.Output);
    progress_->ShowProgress(texts);
    access_.SetProgressCell(facts.Row, QString::fromStdString(texts.Cell));
    // The position is in microseconds from the job's start point. For example, StartUs 10 000 000
    // and currentMs 2500 request the frame at 12 500 000.
    lastFrame_.Request(facts.Check.Source, facts.StartUs + int64_t{currentMs} * 1000);
    // The estimate is updated before ShowTimeLeft reads it, so the labels reflect this report.
    timeLeft_->Progress(job, currentMs, totalMs, Now());
    ShowTimeLeft();
    emit progressShown(job, currentMs, totalMs);
}

void RunController::ShowTimeLeft() {
    const double now = Now();
    // A missing estimate becomes an empty label, not a zero time.
    const auto text = [](std::optional<double> seconds) {
        return seconds ? QString::fromStdString(app::ClockText(*seconds)) : QString();
    };
    progress_->ShowTimeLeft(text(timeLeft_->FileSecondsLeft(now)),
                            text(timeLeft_->RunSecondsLeft(now)));
}

void RunController::UnfinishedChanged(const std::vector<app::TUnfinishedOutput>& outputs) {
    // Forwards only when the main window supplied a handler; otherwise the list is dropped.
    if (access_.Unfinished) access_.Unfinished(outputs);
}

} // namespace tarnwick::ui

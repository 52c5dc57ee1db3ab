// The start of a run and its progress; the ends of its jobs are in run_controller_end.cpp.
#include "app/ui/run_controller.h"

#include "app/core/output_folder.h"
#include "app/core/output_space.h"
#include "app/core/run_outcome.h"
#include "app/core/run_plan.h"
#include "app/core/run_progress.h"
#include "app/ui/handler_guard.h"
#include "app/ui/power_off_countdown.h"
#include "app/ui/progress_window.h"
#include "app/ui/run_bridge.h"
#include "component/av_converter.h"

#include <algorithm>

namespace tarnwick::ui {

// The picture of the progress window follows the reported position, so a report at least
// twice a second keeps it moving (each one also costs the window a decode).
constexpr int32_t RunProgressIntervalMs = 250;

RunController::RunController(component::TKivAVConverter& converter,
                             const platform::IniStore& settings, const platform::IniStore& presets,
                             Desktop& desktop, MainWindowAccess access, QWidget* window,
                             QString title)
    : QObject(window), converter_(converter), settings_(settings), presets_(presets),
      desktop_(desktop), access_(std::move(access)), window_(window), title_(std::move(title)),
      bridge_(new RunBridge(converter, this, app::IsDiskFullFailure)),
      countdownSeconds_(PowerOffCountdown::DefaultSeconds) {
    converter_.SetProgressInterval(RunProgressIntervalMs);
    connect(bridge_, &RunBridge::progress, this,
            [this](int job, int currentMs, int totalMs, qint64 size) {
                RunGuarded([&] { KivAVCProgress(job, currentMs, totalMs, size); });
            });
    connect(bridge_, &RunBridge::terminated, this,
            [this](int job, bool finished, bool exception, const QString& message) {
                RunGuarded([&] { KivAVCTerminate(job, finished, exception, message); });
            });
    clock_.start();
}

RunController::~RunController() {
    // A window that closes mid-run lets the computer sleep again.
    if (running_) desktop_.Sleep.Release();
}

double RunController::Now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

bool RunController::ConfirmFreeSpace(const std::vector<app::TTaskRow>& rows, int presetIndex) {
    const std::string folder = app::UsableFolder(settings_, "OutPutDir", desktop_.Messages);
    const auto shortage = app::CheckFreeSpace(rows, presetIndex, settings_, presets_, folder);
    return !shortage || desktop_.Questions.AskYesNo(
                            QString::fromUtf8(app::WarningCaption),
                            QString::fromStdString(app::ShortOfSpaceQuestion(*shortage, folder)));
}

void RunController::btnStartClick() {
    if (running_) return;
    const std::vector<app::TTaskRow> rows = access_.Rows();
    const int presetIndex = access_.PresetIndex();
    if (!ConfirmFreeSpace(rows, presetIndex)) return;
    const app::TRunSetup setup{settings_, presets_, desktop_.Messages, access_.Log,
                               access_.PreviewOpened};
    std::vector<int32_t> runRows =
        app::QueueRun(converter_, converter_.Probe, rows, presetIndex, setup);
    if (runRows.empty()) return;

    runRows_ = std::move(runRows);
    jobs_.clear();
    std::vector<int64_t> lengths;
    for (size_t job = 0; job < runRows_.size(); ++job) {
        const app::TlvFilesRecord& row = rows[static_cast<size_t>(runRows_[job])].Record;
        component::TOutputOptions output;
        converter_.GetJobOutputOptions(static_cast<int>(job), output);
        const app::TOutputChecker::TRequest check{
            static_cast<int>(job),
            row.SourceFile,
            output.FileName,
            !output.VideoCodec.empty(),
            row.TrimStart,
            row.TrimLength,
            converter_.JobLeftOutStreams(static_cast<int>(job))};
        jobs_.push_back({runRows_[job], check, int64_t{std::max(row.TrimStart, 0)} * 1000});
        lengths.push_back(app::RowOutputLengthMs(row));
    }
    if (!checker_)
        checker_ = std::make_unique<app::TOutputChecker>(
            [this](const app::TOutputChecker::TVerdict& verdict) {
                QMetaObject::invokeMethod(
                    this,
                    [this, job = verdict.Job, failure = QString::fromStdString(verdict.Failure)] {
                        RunGuarded([&] { OutputJudged(job, failure); });
                    },
                    Qt::QueuedConnection);
            });
    access_.StopPreview();
    // Until the run's end has been handled, no second run may queue jobs into the component.
    running_ = true;
    ends_.clear();
    converted_ = failed_ = 0;
    timeLeft_.emplace(std::move(lengths), Now());
    access_.EnableListCommands(false);
    access_.EnableRunButtons(true, true, false);
    lastFrame_.Clear();
    desktop_.Sleep.Hold(QStringLiteral("Converting files"));
    ReportUnfinished(0);

    converter_.StartJobs(1);
    if (!progress_) {
        progress_ =
            new ProgressWindow(converter_, lastFrame_, settings_, desktop_.Messages, window_);
        connect(progress_, &ProgressWindow::pausedChanged, this, [this](bool paused) {
            access_.EnableRunButtons(true, !paused, paused);
            if (!timeLeft_) return;
            if (paused)
                timeLeft_->Paused(Now());
            else
                timeLeft_->Resumed(Now());
        });
    }
    progress_->StartShowing();
}

void RunController::KivAVCProgress(int job, int currentMs, int totalMs, qint64 currentSize) {
    if (!running_ || job < 0 || static_cast<size_t>(job) >= jobs_.size()) return;
    const TJobFacts& facts = jobs_[static_cast<size_t>(job)];
    const app::TProgressTexts texts = app::ProgressTexts(
        job, static_cast<int>(jobs_.size()), currentMs, totalMs, currentSize, facts.Check.Output);
    progress_->ShowProgress(texts);
    access_.SetProgressCell(facts.Row, QString::fromStdString(texts.Cell));
    lastFrame_.Request(facts.Check.Source, facts.StartUs + int64_t{currentMs} * 1000);
    timeLeft_->Progress(job, currentMs, totalMs, Now());
    ShowTimeLeft();
}

void RunController::ShowTimeLeft() {
    const double now = Now();
    const auto text = [](std::optional<double> seconds) {
        return seconds ? QString::fromStdString(app::ClockText(*seconds)) : QString();
    };
    progress_->ShowTimeLeft(text(timeLeft_->FileSecondsLeft(now)),
                            text(timeLeft_->RunSecondsLeft(now)));
}

void RunController::ReportUnfinished(int firstJob) {
    if (!access_.Unfinished) return;
    std::vector<app::TUnfinishedOutput> outputs;
    for (size_t job = static_cast<size_t>(std::max(firstJob, 0)); job < jobs_.size(); ++job)
        outputs.push_back({jobs_[job].Row, jobs_[job].Check.Output});
    access_.Unfinished(outputs);
}

} // namespace tarnwick::ui

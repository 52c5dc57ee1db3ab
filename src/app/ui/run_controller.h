#pragma once
// The conversion run of the main window: the window's side of the run session. "&Start" checks
// that the outputs fit on the disk and starts the session, keeping the computer awake until
// the run ends; what the session reports drives the progress window with its time-left lines
// and the rows' "Progress" cells and states. Closing the progress window in any way stops the
// run. At the end: open the output folder, a notification when the user is elsewhere, the
// power-off after its countdown, a warning per failed job. Window thread only.

#include "app/core/last_frame_probe.h"
#include "app/core/run_session.h"
#include "app/core/task_list_state.h"
#include "app/core/task_row.h"
#include "app/core/time_left.h"
#include "app/ui/desktop.h"
#include "platform/ini_store.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tarnwick::component {
class TKivAVConverter;
}
namespace tarnwick::probe {
class TAVProbe;
}

namespace tarnwick::ui {

class PowerOffCountdown;
class ProgressWindow;

class RunController : public QObject, private app::TRunObserver {
    Q_OBJECT
public:
    // What the run uses of the main window.
    struct MainWindowAccess {
        std::function<std::vector<app::TTaskRow>()> Rows;
        std::function<int()> PresetIndex;
        std::function<void(int row, const QString& text)> SetProgressCell;
        // Why the row's conversion failed, over its "Progress" cell.
        std::function<void(int row, const QString& text)> SetProgressToolTip;
        std::function<void(int row, app::TRowState state)> SetRowState;
        std::function<void(const std::string& line)> Log;
        // The component's probe is open on a row's source and holds its first picture.
        std::function<void(probe::TAVProbe& probe)> PreviewOpened;
        std::function<void()> StopPreview;
        // A run is live (true) from its start until it is over: nothing that changes the list
        // or starts a run may be reached meanwhile.
        std::function<void(bool live)> RunLive;
        // The hidden "Stop", "Pause" and "Resume" buttons.
        std::function<void(bool stop, bool pause, bool resume)> EnableRunButtons;
        std::function<void()> OpenOutputFolder;
        // Whether the user looks at the program: the main window or one over it is active.
        std::function<bool()> WindowActive;
        // The outputs the run has opened and not finished, the converting one first; empty
        // when the run is over. A crash leaves them half written.
        std::function<void(const std::vector<app::TUnfinishedOutput>& outputs)> Unfinished;
    };

    // `window` is the progress window's parent; the run's warnings carry `title`.
    RunController(component::TKivAVConverter& converter, const platform::IniStore& settings,
                  const platform::IniStore& presets, Desktop& desktop, MainWindowAccess access,
                  QWidget* window, QString title);
    ~RunController() override;

    // "&Start". Raises what the session's Start raises (libraries that cannot be loaded, an
    // unopenable source, a preset value that does not parse); nothing runs then. Does nothing
    // while a run goes on.
    void btnStartClick();
    // The hidden "Stop", "Pause" and "Resume" of the main window.
    void Stop();
    void Pause();
    void Resume();
    // The program is about to end: the run stops as "Cancel" stops it, and its end is handled
    // before this returns. False when the jobs did not end within the limit.
    bool StopBeforeLeaving(std::chrono::milliseconds limit = std::chrono::seconds(30));

    bool Running() const { return session_->Running(); }
    // The list row of each job of the run (RunRows).
    std::vector<int32_t> RunRows() const { return session_->RunRows(); }
    const app::TRunSession& Session() const { return *session_; }
    // Created at the first run, reused afterwards; nullptr before.
    ProgressWindow* Progress() const { return progress_; }
    app::TLastFrameProbe& LastFrame() { return lastFrame_; }
    // The countdown before the power-off; nullptr until the first one. Tests give it a clock
    // of their own to move, before the first one.
    PowerOffCountdown* Countdown() const { return countdown_; }
    void SetPowerOffCountdownClock(std::function<std::chrono::steady_clock::time_point()> clock) {
        countdownClock_ = std::move(clock);
    }

signals:
    // Emitted once the window has shown what the session reported.
    void progressShown(int job, int currentMs, int totalMs);
    void jobEnded(int job, app::TRowState state);
    void runEnded();

private:
    // Whether the checked rows' outputs fit, or the user starts anyway.
    bool ConfirmFreeSpace(const std::vector<app::TTaskRow>& rows, int presetIndex);
    void ShowProgressWindow();
    void PausedChanged(bool paused);
    void ShowTimeLeft();
    void StartPowerOffCountdown();
    double Now() const;

    // What the session reports (run_controller_end.cpp holds the ends).
    void JobStarted(int job) override;
    void JobProgress(int job, int32_t currentMs, int32_t totalMs, int64_t size) override;
    void JobEnded(const app::TJobEnd& end) override;
    void UnfinishedChanged(const std::vector<app::TUnfinishedOutput>& outputs) override;
    void RunOver(const app::TRunSummary& summary) override;

    component::TKivAVConverter& converter_;
    const platform::IniStore settings_;
    const platform::IniStore presets_;
    Desktop& desktop_;
    MainWindowAccess access_;
    QWidget* window_;
    QString title_;
    app::TLastFrameProbe lastFrame_;
    ProgressWindow* progress_ = nullptr;
    PowerOffCountdown* countdown_ = nullptr;
    std::function<std::chrono::steady_clock::time_point()> countdownClock_ =
        &std::chrono::steady_clock::now;
    bool leaving_ = false; // the program ends with this run: no notice, no power-off
    QElapsedTimer clock_;
    std::optional<app::TRunTimeLeft> timeLeft_;
    // Last: a run still going when the controller goes is stopped while the rest still exists.
    std::unique_ptr<app::TRunSession> session_;
};

} // namespace tarnwick::ui

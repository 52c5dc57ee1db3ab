#pragma once
// The conversion run of the main window: "&Start" checks that the outputs fit on the disk,
// queues one job per checked row and starts them one at a time, keeping the computer awake
// until the run ends. The component's events, carried to the window thread by the run bridge,
// drive the progress window with its time-left lines and the rows' "Progress" cells. A job
// that converted is not done until its output has passed the output check, which runs on a
// thread of its own; the ends of the jobs are then taken in the order they came. At the end:
// open the output folder, a notification when the user is elsewhere, the power-off after its
// countdown, a warning per failed job. Window thread only.

#include "app/core/last_frame_probe.h"
#include "app/core/output_checker.h"
#include "app/core/task_list_state.h"
#include "app/core/task_row.h"
#include "app/core/time_left.h"
#include "app/ui/desktop.h"
#include "platform/ini_store.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>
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
class RunBridge;

class RunController : public QObject {
    Q_OBJECT
public:
    // What the run uses of the main window.
    struct MainWindowAccess {
        std::function<std::vector<app::TTaskRow>()> Rows;
        std::function<int()> PresetIndex;
        std::function<void(int row, const QString& text)> SetProgressCell;
        // Why the row's conversion failed, over its "Progress" cell.
        std::function<void(int row, const QString& text)> SetProgressToolTip;
        std::function<void(const std::string& line)> Log;
        // The component's probe is open on a row's source and holds its first picture.
        std::function<void(probe::TAVProbe& probe)> PreviewOpened;
        std::function<void()> StopPreview;
        // "&Add", "&Remove", "&Clear" and "&Start".
        std::function<void(bool enabled)> EnableListCommands;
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

    // "&Start". Raises what QueueRun raises (an unopenable source, a preset value that does
    // not parse); nothing runs then. Does nothing while a run goes on.
    void btnStartClick();

    bool Running() const { return running_; }
    // The list row of each job of the run (RunRows).
    const std::vector<int32_t>& RunRows() const { return runRows_; }
    // Created at the first run, reused afterwards; nullptr before.
    ProgressWindow* Progress() const { return progress_; }
    app::TLastFrameProbe& LastFrame() { return lastFrame_; }
    // The countdown before the power-off; nullptr until the first one. Tests shorten it.
    PowerOffCountdown* Countdown() const { return countdown_; }
    void SetPowerOffCountdownSeconds(int seconds) { countdownSeconds_ = seconds; }

private:
    // What each job converts, taken when the run is queued.
    struct TJobFacts {
        int Row = -1;
        app::TOutputChecker::TRequest Check; // source, output, what the output must hold
        int64_t StartUs = 0;                 // where the job starts in its source
    };
    // A job's end as the component reported it, and its output's verdict once checked.
    struct TJobEnd {
        int Job = -1;
        bool Finished = false;
        bool Exception = false;
        QString Message;
        bool Judged = true; // false while its output is being checked
        QString CheckFailure;
    };

    // Whether the checked rows' outputs fit, or the user starts anyway.
    bool ConfirmFreeSpace(const std::vector<app::TTaskRow>& rows, int presetIndex);
    void KivAVCProgress(int job, int currentMs, int totalMs, qint64 currentSize);
    void KivAVCTerminate(int job, bool finished, bool exception, const QString& message);
    void OutputJudged(int job, const QString& failure);
    // Handles the ends at the front of the queue whose verdict is in.
    void HandleJobEnds();
    void HandleJobEnd(const TJobEnd& end);
    void EndRun();
    void ShowTimeLeft();
    void ReportUnfinished(int firstJob);
    void StartPowerOffCountdown();
    double Now() const;

    component::TKivAVConverter& converter_;
    const platform::IniStore settings_;
    const platform::IniStore presets_;
    Desktop& desktop_;
    MainWindowAccess access_;
    QWidget* window_;
    QString title_;
    app::TLastFrameProbe lastFrame_;
    RunBridge* bridge_;
    ProgressWindow* progress_ = nullptr;
    PowerOffCountdown* countdown_ = nullptr;
    int countdownSeconds_;
    bool running_ = false;
    std::vector<int32_t> runRows_;
    std::vector<TJobFacts> jobs_;
    std::deque<TJobEnd> ends_;
    int converted_ = 0;
    int failed_ = 0;
    QElapsedTimer clock_;
    std::optional<app::TRunTimeLeft> timeLeft_;
    // Made at the first run (the media libraries are loaded by then); its thread is joined
    // before the rest of this object goes.
    std::unique_ptr<app::TOutputChecker> checker_;
};

} // namespace tarnwick::ui

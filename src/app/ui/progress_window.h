#pragma once
// The progress window of a run: the current job's times, size, place in the run and output
// file, its percentage, the picture being converted, pause, resume and cancel, a snapshot of
// the picture, and what happens after the last job. Shown application-modal for the whole
// run; the run writes its values (ShowProgress) and closes it at the end (CloseAtRunEnd).
// Closing it in any other way ("Cancel", the close box, Escape, the window manager's close)
// asks the run to stop (cancelled).

#include "app/core/message_box.h"
#include "platform/ini_store.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tarnwick::app {
class TLastFrameProbe;
struct TProgressTexts;
} // namespace tarnwick::app
namespace tarnwick::ui {

class PictureView;

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // lastFrame holds the picture being converted. Both it and the message box outlive the
    // window.
    ProgressWindow(app::TLastFrameProbe& lastFrame, const platform::IniStore& settings,
                   app::TMessageBox& messages, QWidget* parent = nullptr);

    // FormShow: empty values, "open the folder" ticked again, Pause usable, an empty picture;
    // then shown application-modal.
    void StartShowing();
    // A progress event's texts.
    void ShowProgress(const app::TProgressTexts& texts);
    // A job finished: the bar reads 100.
    void ShowFinished();
    // The time left of the current file and of the whole run ("00:03:12"); empty while there
    // is no estimate yet.
    void ShowTimeLeft(const QString& file, const QString& run);
    // The buttons as after "Pause" (true) or "Resume" (false), for a pause made elsewhere.
    void ShowPaused(bool paused);
    bool OpenFolderTicked() const;
    bool ShutDownTicked() const;
    // The run is over: the window closes without asking it to stop.
    void CloseAtRunEnd();

signals:
    // "Pause" (true) or "Resume" (false) was pressed.
    void pausedChanged(bool paused);
    // The user closed the window: the run must stop.
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape: a dialog would only hide, leaving the run without its window.
    void reject() override;

private:
    void Timer1Timer();
    void btnPauseClick();
    void btnResumeClick();
    void imgbtnSnapClick();

    app::TLastFrameProbe& lastFrame_;
    const platform::IniStore settings_;
    app::TMessageBox& messages_;
    QLabel* lblTime_;
    QLabel* lblLength_;
    QLabel* lblSize_;
    QLabel* lblProgress_;
    QLabel* lblOutput_;
    QLabel* lblFileLeft_;
    QLabel* lblRunLeft_;
    QProgressBar* progbarFile_;
    QPushButton* btnPause_;
    QPushButton* btnResume_;
    QCheckBox* ckShutDown_;
    QCheckBox* ckOpen_;
    PictureView* imgPreview_;
    QTimer* timer1_;
    uint64_t drawnSerial_ = 0; // the LastFrame picture the box shows
    bool runEnding_ = false;   // CloseAtRunEnd is closing the window
};

} // namespace tarnwick::ui

/*
 * Builds the progress dialog in code and feeds it from two sides. The run pushes values through
 * StartShowing, ShowProgress, ShowTimeLeft, ShowFinished, ShowPaused and CloseAtRunEnd. A 100 ms
 * timer pulls the newest converted picture from the shared TLastFrameProbe into the preview,
 * taking the probe's canvas lock for each read. Pause and Resume clicks become pausedChanged. Any
 * close other than CloseAtRunEnd becomes cancelled, and runEnding_ tells the two apart. The
 * snapshot button saves both the full frame and the preview's canvas.
 */
#include "app/ui/progress_window.h"

#include "app/core/last_frame_probe.h"
#include "app/core/run_progress.h"
#include "app/core/snapshot.h"
#include "app/ui/elided_path.h"
#include "app/ui/handler_guard.h"
#include "app/ui/picture_view.h"
#include "app/ui/program_icons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnwick::ui {
namespace {

// Gives an empty label an object name so it can be found by name; the parent owns and deletes it.
QLabel* ValueLabel(const char* objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(objectName));
    return label;
}

QPushButton* Button(const char* objectName, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(objectName));
    return button;
}

} // namespace

// Every widget is a child of the dialog, so Qt deletes them with it. The timer is made here but
// only StartShowing starts it.
ProgressWindow::ProgressWindow(app::TLastFrameProbe& lastFrame, const platform::IniStore& settings,
                               app::TMessageBox& messages, QWidget* parent)
    : QDialog(parent), lastFrame_(lastFrame), settings_(settings), messages_(messages) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(420, 460);

    imgPreview_ = new PictureView(this);
    imgPreview_->setObjectName(QStringLiteral("imgPreview"));
    imgPreview_->setFixedSize(320, 180);
    auto* snap = new QToolButton(this);
    snap->setObjectName(QStringLiteral("imgbtnSnap"));
    snap->setToolTip(QStringLiteral("Save snapshot picture"));
    snap->setAccessibleName(snap->toolTip());
    snap->setIcon(SnapshotIcon());
    snap->setIconSize(QSize(24, 24));
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addStretch(1);
    pictureRow->addWidget(imgPreview_);
    pictureRow->addWidget(snap, 0, Qt::AlignBottom);
    pictureRow->addStretch(1);

    lblTime_ = ValueLabel("lblTime", this);
    lblLength_ = ValueLabel("lblLength", this);
    lblSize_ = ValueLabel("lblSize", this);
    lblProgress_ = ValueLabel("lblProgress", this);
    lblOutput_ = ValueLabel("lblOutput", this);
    // A fixed width gives ShowProgress a stable width to elide the output path against, whatever
    // text was shown before.
    lblOutput_->setFixedWidth(283);
    lblOutput_->setWordWrap(false);
    lblFileLeft_ = ValueLabel("lblFileLeft", this);
    lblRunLeft_ = ValueLabel("lblRunLeft", this);
    auto* values = new QGridLayout;
    // The order of this table is the order of the grid rows: caption in column 0, value in column
    // 1, and column 1 takes the spare width.
    const struct {
        const char* caption;
        QLabel* value;
    } rows[] = {{"Current Time:", lblTime_},      {"Length:", lblLength_},
                {"File Size:", lblSize_},         {"Progress:", lblProgress_},
                {"Output File:", lblOutput_},     {"File Time Left:", lblFileLeft_},
                {"Total Time Left:", lblRunLeft_}};
    int row = 0;
    for (const auto& r : rows) {
        values->addWidget(new QLabel(QString::fromUtf8(r.caption), this), row, 0);
        values->addWidget(r.value, row, 1);
        ++row;
    }
    values->setColumnStretch(1, 1);

    progbarFile_ = new QProgressBar(this);
    progbarFile_->setObjectName(QStringLiteral("progbarFile"));
    progbarFile_->setRange(0, 100);
    progbarFile_->setTextVisible(true);

    ckShutDown_ = new QCheckBox(QStringLiteral("Shut down computer after conversion"), this);
    ckShutDown_->setObjectName(QStringLiteral("ckShutDown"));
    ckOpen_ = new QCheckBox(QStringLiteral("Open the output folder after conversion"), this);
    ckOpen_->setObjectName(QStringLiteral("ckOpen"));

    btnPause_ = Button("btnPause", "Pause", this);
    btnResume_ = Button("btnResume", "Resume", this);
    QPushButton* cancel = Button("btnCancel", "Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPause_);
    buttons->addWidget(btnResume_);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pictureRow);
    layout->addLayout(values);
    layout->addWidget(progbarFile_);
    layout->addWidget(ckOpen_);
    layout->addWidget(ckShutDown_);
    layout->addStretch(1);
    layout->addLayout(buttons);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
    connect(btnPause_, &QPushButton::clicked, this, Guarded([this] { btnPauseClick(); }));
    connect(btnResume_, &QPushButton::clicked, this, Guarded([this] { btnResumeClick(); }));
    // Cancel goes straight to close(), so it passes through closeEvent and emits cancelled just
    // like the close box does.
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(snap, &QToolButton::clicked, this, Guarded([this] { imgbtnSnapClick(); }));
}

// Clears what a previous run left behind, so the same window can be reused for every run.
void ProgressWindow::StartShowing() {
    for (QLabel* label :
         {lblTime_, lblLength_, lblSize_, lblProgress_, lblOutput_, lblFileLeft_, lblRunLeft_})
        label->clear();
    lblOutput_->setToolTip(QString());
    ckOpen_->setChecked(true); // at every show; "shut down" keeps the last run's choice
    btnPause_->setEnabled(true);
    btnResume_->setEnabled(false);
    imgPreview_->Fill(PictureBackground);
    // With the serial back at 0, the first frame of the new run that has a nonzero serial is drawn
    // on the next tick.
    drawnSerial_ = 0;
    progbarFile_->setValue(0);
    timer1_->start();
    // Modality is set before show() because a change to a window that is already visible only
    // takes effect after it is hidden and shown again.
    setWindowModality(Qt::ApplicationModal);
    show();
}

void ProgressWindow::ShowProgress(const app::TProgressTexts& texts) {
    progbarFile_->setValue(texts.Percent);
    lblTime_->setText(QString::fromStdString(texts.Time));
    lblLength_->setText(QString::fromStdString(texts.Length));
    lblSize_->setText(QString::fromStdString(texts.Size));
    lblProgress_->setText(QString::fromStdString(texts.Counter));
    // The label is one line of fixed width: a long path gives up its folder's end, never the
    // file's name; the whole path is the label's tip.
    const QString output = QString::fromStdString(texts.Output);
    // Elides against the label's current width, which stays at 283.
    lblOutput_->setText(ElidedPath(output, lblOutput_->fontMetrics(), lblOutput_->width()));
    lblOutput_->setToolTip(output);
}

void ProgressWindow::ShowFinished() { progbarFile_->setValue(100); }

void ProgressWindow::ShowTimeLeft(const QString& file, const QString& run) {
    lblFileLeft_->setText(file);
    lblRunLeft_->setText(run);
}

bool ProgressWindow::OpenFolderTicked() const { return ckOpen_->isChecked(); }
bool ProgressWindow::ShutDownTicked() const { return ckShutDown_->isChecked(); }

// Runs every 100 ms while the window is open. Under the canvas lock it decides whether a new
// picture exists. For example, if serial 5 is already drawn and the probe still reports 5, the
// tick returns; on 6 it records 6 and redraws.
void ProgressWindow::Timer1Timer() {
    {
        std::lock_guard lock(lastFrame_.LastFrame.CanvasLock());
        const platform::Bitmap24& frame = lastFrame_.LastFrame;
        // The early return leaves through the lock_guard, so the lock is released on this path
        // too.
        if (frame.Width() <= 0 || frame.Height() <= 0 || lastFrame_.FrameSerial() == drawnSerial_)
            return;
        drawnSerial_ = lastFrame_.FrameSerial();
    }
    // Drawing copies the picture under its lock.
    imgPreview_->Fill(PictureBackground);
    imgPreview_->DrawPicture(lastFrame_.LastFrame);
}

// Exactly one of the two buttons is usable at any time.
void ProgressWindow::ShowPaused(bool paused) {
    btnPause_->setEnabled(!paused);
    btnResume_->setEnabled(paused);
}

// The buttons change before the signal, so the window already looks paused while the receiver acts
// on it.
void ProgressWindow::btnPauseClick() {
    ShowPaused(true);
    emit pausedChanged(true);
}

void ProgressWindow::btnResumeClick() {
    ShowPaused(false);
    emit pausedChanged(false);
}

void ProgressWindow::imgbtnSnapClick() {
    // Before the first picture arrived there is nothing to save: no file is written.
    platform::Bitmap24 full;
    {
        std::lock_guard lock(lastFrame_.LastFrame.CanvasLock());
        const platform::Bitmap24& frame = lastFrame_.LastFrame;
        if (frame.Width() <= 0 || frame.Height() <= 0) return;
        // The full frame is copied while the lock is held, so a worker cannot change it while it
        // is being saved.
        full.Assign(frame);
    }
    platform::Bitmap24 small;
    // The small picture is the preview's canvas, i.e. exactly what the user sees in the box.
    imgPreview_->CopyCanvasTo(small);
    app::SaveSnapshots(settings_, full, small, messages_);
}

// runEnding_ is true only during close(), which calls closeEvent synchronously, so that event
// emits no cancelled. It is reset afterwards, so a later close by the user cancels again.
void ProgressWindow::CloseAtRunEnd() {
    runEnding_ = true;
    close();
    runEnding_ = false;
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The timer stops on every kind of close, so a hidden window no longer polls the probe.
    timer1_->stop();
    event->accept();
    // Paused or not, the run stops; it ends through the run, which closes nothing twice.
    if (!runEnding_ && isVisible()) emit cancelled();
}

// Routing Escape through close() makes it reach closeEvent and emit cancelled, like Cancel.
void ProgressWindow::reject() { close(); }

} // namespace tarnwick::ui

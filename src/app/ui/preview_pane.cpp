/*
 * Builds the fast-preview group with fixed geometry and drives it from a TPreviewState. Each
 * button, clock tick or end of file changes that state, and ApplyControls copies its flags onto
 * the buttons, the seek bar and the placeholder. SetPreviewProbe hands a probe to the ProbePreview
 * and sizes the seek bar for its duration. Every later move of the bar, by hand or by the 500 ms
 * timer, asks for the picture at that position and rewrites the time label. At the bar's maximum
 * the last picture shows, then EndPreview closes the probe.
 */
#include "app/ui/preview_pane.h"

#include "app/core/snapshot.h"
#include "app/ui/handler_guard.h"
#include "app/ui/picture_view.h"
#include "app/ui/probe_preview.h"
#include "app/ui/program_icons.h"
#include "probe/av_probe.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace tarnwick::ui {
namespace {

QToolButton* ImageButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon,
                         int left) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    button->setGeometry(left, 270, 34, 30);
    return button;
}

} // namespace

PreviewPane::PreviewPane(QWidget* parent) : QGroupBox("Fast preview", parent) {
    setObjectName("grpPreview");
    imgPreview = new PictureView(this);
    imgPreview->setObjectName("imgPreview");
    imgPreview->setGeometry(11, 24, 217, 188);
    imgPreview->Fill(PictureBackground);
    pictures_ = new ProbePreview(*imgPreview, this);

    imgPreview1 = new QLabel(this);
    imgPreview1->setObjectName("imgPreview1");
    // Same rectangle as the picture view, so the placeholder covers it exactly while it is shown.
    imgPreview1->setGeometry(imgPreview->geometry());
    imgPreview1->setPixmap(PreviewPlaceholder(imgPreview->size()));

    trcPreview = new QSlider(Qt::Horizontal, this);
    trcPreview->setObjectName("trcPreview");
    trcPreview->setGeometry(15, 218, 209, 26);
    trcPreview->setTickPosition(QSlider::TicksBelow);
    // The range stays empty until a probe is set; trcPreviewChange and OnTimer ignore a bar whose
    // maximum is 0.
    trcPreview->setRange(0, 0);

    lblPTS = new QLabel("Time:", this);
    lblPTS->setObjectName("lblPTS");
    lblPTS->setGeometry(14, 246, 212, 18);

    imgbtnPlay = ImageButton(this, "imgbtnPlay", "Play", PlayIcon(), 14);
    imgbtnPause = ImageButton(this, "imgbtnPause", "Pause", PauseIcon(), 52);
    imgbtnStop = ImageButton(this, "imgbtnStop", "Stop", StopIcon(), 90);
    imgbtnSnap = ImageButton(this, "imgbtnSnap", "Save snapshot picture.", SnapshotIcon(), 195);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);

    connect(Timer1, &QTimer::timeout, this, Guarded([this] { OnTimer(); }));
    connect(trcPreview, &QSlider::valueChanged, this, Guarded([this] { trcPreviewChange(); }));
    connect(imgbtnPlay, &QToolButton::clicked, this, Guarded([this] {
                // A paused preview just goes on; otherwise the main window is asked to preview its
                // selected row.
                if (!Resume()) emit playClicked();
            }));
    connect(imgbtnPause, &QToolButton::clicked, this, Guarded([this] { imgbtnPauseClick(); }));
    connect(imgbtnStop, &QToolButton::clicked, this, Guarded([this] { imgbtnStopClick(); }));
}

void PreviewPane::ShowStopped() {
    state_ = app::TPreviewState();
    ApplyControls();
}

void PreviewPane::ApplyControls() {
    const app::TPreviewControls& controls = state_.Controls();
    imgbtnPlay->setEnabled(controls.Play);
    imgbtnPause->setEnabled(controls.Pause);
    imgbtnStop->setEnabled(controls.Stop);
    imgbtnSnap->setEnabled(controls.Snapshot);
    trcPreview->setEnabled(controls.SeekBar);
    imgPreview1->setVisible(controls.Placeholder);
}

void PreviewPane::SetPreviewProbe(probe::TAVProbe& probe, bool decoded) {
    pictures_->Attach(probe);
    probe_ = &probe;
    decoded_ = decoded;
    probe::TAVFormatInfo format;
    probe.GetFormatInfo(format);
    durationUs_ = format.Duration;

    // A still picture has nothing to go through: no bar, its one picture is the end.
    const bool still = probe.FormatName() == "image2";
    trcPreview->setVisible(!still);
    {
        // Setting the range and value emits valueChanged, which would ask for pictures from a
        // half-set bar. busy_ mutes ShowPreviewFrame until the setup is done, and the scope guard
        // clears it even if a step throws.
        busy_ = true;
        const auto done = qScopeGuard([this] { busy_ = false; });
        bar_ = still ? app::TSeekBarSetup{} : app::SetUpSeekBar(durationUs_, trcPreview->width());
        trcPreview->setRange(0, bar_.Maximum);
        trcPreview->setTickInterval(bar_.TickSpacing);
        trcPreview->setSingleStep(bar_.LineStep);
        trcPreview->setPageStep(bar_.PageStep);
        trcPreview->setValue(0);
    }
    // With the flag set, the probe's own last picture is drawn and nothing is asked of the worker.
    if (decoded)
        pictures_->ShowDecoded(probe.LastPicture());
    else
        ShowPreviewFrame();
}

void PreviewPane::ShowPreviewFrame() {
    if (busy_) return;
    const int position = trcPreview->value();
    if (probe_ && position == trcPreview->maximum() && !decoded_) {
        // The end: its last picture shows, then the probe closes and the preview stops. The
        // time label keeps its text.
        pictures_->ShowAt(durationUs_, [this] { EndPreview(); });
        return;
    }
    if (probe_ && probe_->VideoStreamCount() > 0 && !decoded_)
        pictures_->ShowAt(int64_t{position} * bar_.Unit);
    // Also once the file has been closed: the clock's move back to the start shows 0.
    lblPTS->setText(QString::fromStdString(app::PreviewTimeText(position, bar_.Unit)));
}

void PreviewPane::EndPreview() {
    if (probe_) probe_->Close();
    probe_ = nullptr;
    pictures_->Detach();
    state_.Ended();
}

void PreviewPane::trcPreviewChange() {
    if (trcPreview->maximum() > 0 && trcPreview->minimum() < trcPreview->maximum())
        ShowPreviewFrame();
}

void PreviewPane::OnTimer() {
    // When the state's tick reports a change, the bar goes back to 0 and the controls are
    // reapplied instead of advancing.
    if (state_.Tick()) {
        trcPreview->setValue(0);
        ApplyControls();
        return;
    }
    if (state_.Paused()) return;
    const int maximum = trcPreview->maximum();
    // Only a bar with a range moves. QSlider clamps the advanced value to its maximum, so an
    // overshooting step lands on it and ShowPreviewFrame takes the end branch.
    if (maximum <= 0 || trcPreview->minimum() >= maximum) return;
    // The bar stops at its maximum, which ends the preview.
    trcPreview->setValue(trcPreview->value() + app::PreviewTickAdvance(maximum, durationUs_));
}

void PreviewPane::Started() {
    // Cleared so that the positions the timer moves through are decoded by the worker rather than
    // taken from the probe.
    decoded_ = false;
    state_.Started();
    ApplyControls();
}

bool PreviewPane::Resume() {
    if (!state_.Resume()) return false;
    ApplyControls();
    return true;
}

void PreviewPane::imgbtnPauseClick() {
    state_.Pause();
    ApplyControls();
}

void PreviewPane::imgbtnStopClick() {
    if (state_.Stopped()) return;
    // When the bar has a range, this move emits valueChanged and rewrites the time label for
    // position 0 before the state stops.
    trcPreview->setValue(0);
    state_.Stop();
    ApplyControls();
}

void PreviewPane::imgbtnSnapClick(const platform::IniStore& settings, app::TMessageBox& messages) {
    // The picture of the position on show: one still on its way is waited for.
    pictures_->AfterShown([this, settings, &messages] {
        const platform::Bitmap24& full = pictures_->Picture();
        if (full.Width() <= 0 || full.Height() <= 0) return;
        platform::Bitmap24 small;
        imgPreview->CopyCanvasTo(small);
        app::SaveSnapshots(settings, full, small, messages);
    });
}

} // namespace tarnwick::ui

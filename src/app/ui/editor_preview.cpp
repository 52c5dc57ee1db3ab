/*
 * Shows a fixed-size preview picture of one source file with a track bar and play and pause
 * buttons. Load probes the file through the converter's probe, attaches the preview to it and sets
 * up the bar. Each bar change then shows the picture at that time and emits TimeChanged, except
 * while updating_ is set during set-up. A 500 ms timer moves the bar during play, and
 * EditorClockTick chooses its steps, a rewind or a stop.
 */
#include "app/ui/editor_preview.h"

#include "app/core/library_loading.h"
#include "app/core/seek_bar.h"
#include "app/core/time_text.h"
#include "app/ui/handler_guard.h"
#include "app/ui/picture_view.h"
#include "component/av_converter.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnwick::ui {
namespace {

constexpr int PreviewWidth = 370;
constexpr int PreviewHeight = 253;

QToolButton* ImageButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                         const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // The icons come from the widget's style.
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    // A picture is all it shows: a screen reader says its hint.
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    return button;
}

// Keeps the track bar's changes from showing pictures while it is set up, also when the set-up
// fails half way.
class UpdatingScope {
public:
    // The destructor sets the flag to false rather than to its earlier value; no two scopes here
    // are nested.
    explicit UpdatingScope(bool& updating) : updating_(updating) { updating_ = true; }
    ~UpdatingScope() { updating_ = false; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    bool& updating_;
};

} // namespace

EditorPreview::EditorPreview(component::TKivAVConverter& converter, bool showTicks, QWidget* parent)
    : QWidget(parent), converter_(converter), imgPreview_(new PictureView(this)),
      trcPreview_(new QSlider(Qt::Horizontal, this)),
      imgbtnPlay_(ImageButton(this, "imgbtnPlay", QStyle::SP_MediaPlay, tr("Play"))),
      imgbtnpause_(ImageButton(this, "imgbtnpause", QStyle::SP_MediaPause, tr("Pause"))),
      timer1_(new QTimer(this)), preview_(*imgPreview_, this) {
    imgPreview_->setObjectName("imgPreview");
    imgPreview_->setFixedSize(PreviewWidth, PreviewHeight);
    trcPreview_->setObjectName("trcPreview");
    trcPreview_->setFixedWidth(PreviewWidth);
    // The range stays empty until a file is loaded.
    trcPreview_->setRange(0, 0);
    trcPreview_->setTickPosition(showTicks ? QSlider::TicksBelow : QSlider::NoTicks);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(500);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(imgbtnPlay_);
    buttons->addWidget(imgbtnpause_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imgPreview_);
    layout->addWidget(trcPreview_);
    layout->addLayout(buttons);

    connect(trcPreview_, &QSlider::valueChanged, this, Guarded([this] { ShowPosition(false); }));
    connect(timer1_, &QTimer::timeout, this, Guarded([this] { Tick(); }));
    connect(imgbtnPlay_, &QToolButton::clicked, this, Guarded([this] { Play(); }));
    connect(imgbtnpause_, &QToolButton::clicked, this, Guarded([this] { Pause(); }));
}

bool EditorPreview::Load(const std::string& sourceFile) {
    sourceFile_ = sourceFile;
    preview_.Detach();
    // The rows were added with the libraries loaded: this only attaches the component to them.
    app::LoadMediaLibraries(converter_, [](const std::string&) {});
    converter_.ClearJobs();
    // The job only probes the file; it never runs.
    component::TInputOptions options;
    component::ClearInputOptions(options);
    options.FileName = sourceFile;
    converter_.AddJob(sourceFile, &options);
    // A file that cannot be opened clears the picture and bar and sets durationUs_ to -1.
    if (!converter_.Probe.Open(sourceFile, "")) {
        Clear();
        return false;
    }
    probe::TAVFormatInfo format;
    converter_.Probe.GetFormatInfo(format);
    durationUs_ = format.Duration;
    preview_.Attach(converter_.Probe);
    SetUpTrackBar();
    // Forced, so the first picture shows even when the bar is hidden or has no range.
    ShowPosition(true);
    return true;
}

void EditorPreview::Clear() {
    preview_.Detach();
    imgPreview_->Fill(PictureBackground);
    durationUs_ = -1;
    // The range reset runs under the scope, so its valueChanged shows no picture.
    UpdatingScope updating(updating_);
    trcPreview_->setRange(0, 0);
}

bool EditorPreview::HasVideo() const {
    // False while no probe is attached, as after Clear or Stop.
    return preview_.Probe() && preview_.Probe()->VideoStreamCount() > 0;
}

void EditorPreview::ShowAt(int64_t timeUs, std::function<void()> then) {
    preview_.ShowAt(timeUs, std::move(then));
}

void EditorPreview::SetUpTrackBar() {
    UpdatingScope updating(updating_);
    // Files the probe names "image2" get no bar, and the range reset below leaves a hidden bar at
    // 0..0.
    trcPreview_->setVisible(converter_.Probe.FormatName() != "image2");
    trcPreview_->setRange(0, 0);
    // isHidden reads the flag just set, even before the widget itself is on screen.
    if (trcPreview_->isHidden()) return;
    const app::TSeekBarSetup setup = app::SetUpSeekBar(durationUs_, PreviewWidth);
    stepUnit_ = setup.Unit;
    trcPreview_->setTickInterval(setup.TickSpacing);
    trcPreview_->setRange(0, setup.Maximum);
    trcPreview_->setSingleStep(setup.LineStep);
    trcPreview_->setPageStep(setup.PageStep);
    // Set under the scope; Load's forced ShowPosition then shows the picture at 0.
    trcPreview_->setValue(0);
}

void EditorPreview::ShowPosition(bool force) {
    if (updating_) return;
    const int position = trcPreview_->value();
    const int maximum = trcPreview_->maximum();
    // Without force, an empty range shows nothing.
    if (!force && (maximum <= 0 || maximum <= trcPreview_->minimum())) return;
    if (HasVideo()) {
        // At the last step the file's exact duration is shown, since position times stepUnit_ need
        // not land on it; the emitted text still uses the step time.
        const int64_t time = position == maximum ? durationUs_ : position * stepUnit_;
        preview_.ShowAt(time);
    }
    // Emitted also for a file without video.
    emit TimeChanged(QString::fromStdString(app::FormatSecondsMs(position * stepUnit_)));
}

void EditorPreview::Play() {
    // A paused preview restarts the timer; otherwise Play reloads the file, which puts the bar
    // back at 0 and shows the first picture, and starts no timer.
    if (paused_) {
        StartPlaying();
        return;
    }
    if (sourceFile_) Load(*sourceFile_);
}

// Only the flag changes: the timer keeps ticking and each tick passes the pause to
// EditorClockTick.
void EditorPreview::Pause() { paused_ = true; }

void EditorPreview::StartPlaying() {
    paused_ = false;
    timer1_->start();
}

void EditorPreview::Stop() {
    timer1_->stop();
    preview_.Detach();
    // paused_ is left as it was.
    converter_.ClearJobs();
}

void EditorPreview::Tick() {
    const app::TEditorClockTick tick =
        app::EditorClockTick(trcPreview_->value(), trcPreview_->maximum(), durationUs_, paused_);
    // Each setValue here goes through valueChanged, so a rewind and every step show their picture.
    if (tick.Rewind) trcPreview_->setValue(*tick.Rewind);
    if (tick.Stop) {
        // A stop with a rewind marks the preview paused, so the next Play restarts the timer
        // instead of reloading.
        if (tick.Rewind) paused_ = true;
        timer1_->stop();
        return;
    }
    for (int i = 0; i < tick.StepCount; ++i)
        trcPreview_->setValue(tick.Steps[i]);
}

} // namespace tarnwick::ui

/*
 * Writes fixture clips into the suite's temporary folder and reads back what the editor preview
 * shows. Long spaces a few pictures over millisecond times, while Short, Steps and Sound take the
 * fixture writer's ready specs. ShownSecondAt drives the preview's pause button and track bar,
 * then waits for its picture worker before reading the brightness.
 */
#include "ui/editor_test_support.h"

#include "app/ui/editor_preview.h"
#include "app/ui/probe_preview.h"
#include "fixtures/brightness_steps.h"
#include "fixtures/fixture_writer.h"

#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace tarnwick::test {

std::string EditorClips::Long(const std::string& name, double seconds, int width, int height) {
    fixtures::ClipSpec spec;
    spec.video.emplace();
    spec.video->width = width;
    spec.video->height = height;
    spec.video->timeBase = {1, 1000};
    // A picture every half hour at most (the MPEG-4 encoder refuses longer gaps); at 25
    // pictures a second the last one lasts 40 ms.
    const int64_t last = std::llround(seconds * 1000) - 40;
    // For 90.5 seconds: last = 90460 ms and gaps = 90460 / 1800000 + 1 = 1, giving pictures at 0
    // and 90460. For 4000 seconds: last = 3999960 and gaps = 3, which keeps each gap at 1333320,
    // under 1800000.
    const int64_t gaps = last / 1800000 + 1;
    for (int64_t i = 0; i <= gaps; ++i)
        spec.video->pts.push_back(last * i / gaps);
    // The picture count follows the explicit pts list: gaps + 1 entries.
    spec.video->frameCount = static_cast<int>(spec.video->pts.size());
    const std::string path = Path(name);
    fixtures::WriteClip(path, spec);
    return path;
}

std::string EditorClips::Short(const std::string& name, bool withSound, int width, int height) {
    fixtures::ClipSpec spec = fixtures::SimpleClip(25, withSound);
    spec.video->width = width;
    spec.video->height = height;
    const std::string path = Path(name);
    fixtures::WriteClip(path, spec);
    return path;
}

std::string EditorClips::Steps(const std::string& name, int seconds) {
    const std::string path = Path(name);
    fixtures::WriteClip(path, fixtures::BrightnessStepClip(seconds));
    return path;
}

std::string EditorClips::Sound(const std::string& name) {
    fixtures::ClipSpec spec;
    spec.audio.emplace();
    const std::string path = Path(name);
    fixtures::WriteClip(path, spec);
    return path;
}

QStringList ShownTexts(const RecordingMessageBox& messages) {
    QStringList texts;
    for (const ShownMessage& shown : messages.shown)
        texts.append(QString::fromStdString(shown.caption + ": " + shown.text));
    return texts;
}

int ShownSecondAt(ui::EditorPreview& preview, int position) {
    QTest::mouseClick(preview.findChild<QToolButton*>("imgbtnpause"), Qt::LeftButton);
    preview.findChild<QSlider*>("trcPreview")->setValue(position);
    // Returns -1 if the preview's picture worker is still busy after 30 seconds.
    if (!QTest::qWaitFor([&preview] { return !preview.Pictures().Busy(); }, 30000)) return -1;
    const platform::Bitmap24& picture = preview.LastPicture();
    // Reads the brightness from the BGR picture's bits, using its row stride.
    return fixtures::ReadBrightnessStepBgr(picture.Bits(), picture.Stride(), picture.Width(),
                                           picture.Height());
}

} // namespace tarnwick::test

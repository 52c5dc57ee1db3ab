// The main window stays answerable while its preview plays a source that is slow to decode: the
// pictures are decoded off the window's thread, so between every two ticks of the preview's
// clock the window's event loop turns while a picture is on its way.
#include "ui/ui_test_support.h"

#include "app/ui/main_window.h"
#include "app/ui/preview_pane.h"
#include "app/ui/probe_preview.h"
#include "fixtures/fixture_writer.h"

#include <QRegularExpression>
#include <QSlider>
#include <QTimer>

#include <memory>

namespace tarnwick::ui {

class PreviewPlayingTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        folders_ = std::make_unique<test::UiTestFolders>();
        desktop_ = std::make_unique<test::TestDesktop>();
        window_ = std::make_unique<TfrmMain>(desktop_->Services);
        window_->show();
    }
    void cleanup() {
        window_.reset();
        desktop_.reset();
        folders_.reset();
    }

    void theWindowAnswersBetweenEveryTwoTicks() {
        // A large interlaced H.264 clip with a single key picture: every tick's picture takes a
        // second of 1080-line pictures to decode, and each is deinterlaced.
        fixtures::ClipSpec spec = fixtures::SimpleClip(6 * 25, false);
        spec.video->codec = "libx264";
        spec.video->width = 1920;
        spec.video->height = 1080;
        spec.video->interlaced = true;
        spec.video->gopSize = 300;
        spec.video->grain = 8;
        const std::string clip = folders_->Folder().File("recording.ts");
        fixtures::WriteClip(clip, spec);
        desktop_->Files.SourceAnswers << QStringList{QString::fromStdString(clip)};
        window_->btnAddClick();
        QVERIFY(test::WaitForAdds(*window_));

        PreviewPane& pane = window_->Preview();
        // What the event loop did, in order: T a tick of the preview's clock, A a turn of the
        // test's own timer while a picture was on its way, S a picture shown.
        QString events;
        QObject scope;
        connect(pane.Timer1, &QTimer::timeout, &scope, [&] {
            if (!pane.State().Stopped()) events += 'T';
        });
        connect(&pane.Pictures(), &ProbePreview::pictureShown, &scope, [&] { events += 'S'; });
        QTimer own;
        connect(&own, &QTimer::timeout, &scope, [&] {
            if (pane.Pictures().Busy() && !events.endsWith('A')) events += 'A';
        });
        own.start(1);
        window_->lvFilesDblClick();
        QTRY_VERIFY_WITH_TIMEOUT(pane.State().Stopped(), 120000);
        own.stop();

        QVERIFY2(events.count('T') >= 5, qPrintable(events));
        QVERIFY2(events.count('S') >= 3, qPrintable(events));
        // Between two ticks the loop turned while a picture was decoded: no tick waited for one.
        QVERIFY2(!events.contains(QRegularExpression("T[^A]*T")), qPrintable(events));
        QCOMPARE(pane.trcPreview->value(), pane.trcPreview->maximum());
    }

private:
    std::unique_ptr<test::UiTestFolders> folders_;
    std::unique_ptr<test::TestDesktop> desktop_;
    std::unique_ptr<TfrmMain> window_;
};

} // namespace tarnwick::ui

TARNWICK_UI_TEST_MAIN(tarnwick::ui::PreviewPlayingTest)
#include "preview_playing_test.moc"

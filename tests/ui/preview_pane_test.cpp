// The main window's preview of real clips: the seek bar over the file, the clock that walks
// through it, the pictures it shows, the end of the file, still pictures, snapshots, and a
// window that answers while the pictures are decoded.
#include "ui/ui_test_support.h"

#include "app/ui/main_window.h"
#include "app/ui/preview_pane.h"
#include "app/ui/probe_preview.h"
#include "fixtures/brightness_steps.h"
#include "fixtures/fixture_writer.h"
#include "fixtures/frame_number_blocks.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace tarnwick::ui {

class PreviewPaneTest : public QObject {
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

    // 90 pictures a second apart: unit 10000, 9000 positions, the end after 90 ticks.
    void ninetySecondFile() {
        Preview(Clip("ninety.avi", 90, {1, 1}));
        Pane().imgbtnPauseClick();
        QCOMPARE(Pane().SeekBar().Unit, int64_t{10000});
        QCOMPARE(Bar()->maximum(), 9000);
        QCOMPARE(Bar()->tickInterval(), 473);
        QCOMPARE(Bar()->singleStep(), 100);
        QCOMPARE(Bar()->pageStep(), 500);
        QVERIFY(Bar()->isVisible());

        Bar()->setValue(1234);
        QCOMPARE(Pane().lblPTS->text(), QStringLiteral("Time: 12.340"));
        WaitForPictures();
        QCOMPARE(ShownNumber(), 12);

        Bar()->setValue(0);
        QVERIFY(Pane().Resume());
        QCOMPARE(TicksToTheEnd(), 90);
        QTRY_VERIFY(Pane().State().Stopped());
        QVERIFY(!window_->KivAVC.Probe.Context()); // the file is closed at the end
        QVERIFY2(ShownNumber() >= 80, "a picture near the end stays shown");
    }

    void shortFileEndsAtTheFirstTick() {
        Preview(Clip("short.avi", 20, {25, 1})); // 0.8 s
        QCOMPARE(TicksToTheEnd(), 1);
        QTRY_VERIFY(Pane().State().Stopped());
        // The next tick offers "Play" again.
        QTRY_VERIFY(Pane().imgbtnPlay->isEnabled());
        QVERIFY(!Pane().imgbtnStop->isEnabled());
    }

    // A still picture: no bar; its picture is shown once and the preview stops at once.
    void pictureFileHidesTheBar() {
        fixtures::ClipSpec spec;
        spec.video.emplace();
        spec.video->width = 64;
        spec.video->height = 48;
        const std::string picture = folders_->Folder().File("still.png");
        fixtures::WriteClip(picture, spec);
        QSignalSpy shown(&Pane().Pictures(), &ProbePreview::pictureShown);
        Preview(picture);
        QVERIFY(!Bar()->isVisible());
        QCOMPARE(Bar()->maximum(), 0);
        QVERIFY(shown.wait(10000));
        QCOMPARE(Pane().Pictures().Picture().Width(), 64);
        QTRY_VERIFY(Pane().State().Stopped());
        QVERIFY(!window_->KivAVC.Probe.Context());
        QCOMPARE(shown.size(), 1);
    }

    // A burst of positions is merged, not queued: what waits while a picture is decoded gives
    // way to the newest position, which is the one left on show.
    void aBurstOfPositionsIsMerged() {
        Preview(Clip("ninety.avi", 90, {1, 1}));
        Pane().imgbtnPauseClick();
        WaitForPictures();
        QSignalSpy shown(&Pane().Pictures(), &ProbePreview::pictureShown);
        for (int second = 1; second <= 40; ++second)
            Bar()->setValue(second * 100);
        WaitForPictures();
        // How many pictures were decoded while the burst came in depends on how fast the
        // machine is; forty, one for each position, would be a queue.
        QVERIFY2(shown.size() >= 1 && shown.size() < 40, qPrintable(QString::number(shown.size())));
        QCOMPARE(ShownNumber(), 40);
    }

    // One key picture at the start: the picture at a time is decoded up to, not the key
    // picture before it; a snapshot saves the picture of the position shown.
    void thePictureAndTheSnapshotAreOfTheTimeAsked() {
        QTemporaryDir snapshots;
        const platform::IniStore settings(folders_->SettingsFile());
        settings.WriteString("settings", "SnapOutPutDir", snapshots.path().toStdString());
        settings.WriteInteger("settings", "snapJpg", 0);
        const std::string path = folders_->Folder().File("steps.mp4");
        fixtures::WriteClip(path, fixtures::BrightnessStepClip(8));
        Preview(path);
        Pane().imgbtnPauseClick();
        QCOMPARE(Pane().SeekBar().Unit, int64_t{1000});
        Bar()->setValue(3000);
        WaitForPictures();
        QCOMPARE(ShownSecond(Pane().Pictures().Picture()), 3);
        // The snapshot waits for the picture of the position it is asked at.
        Bar()->setValue(5500);
        QTest::mouseClick(Pane().imgbtnSnap, Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(snapshots.filePath("Snapshot_full.bmp")));
        const QImage saved =
            QImage(snapshots.filePath("Snapshot_full.bmp")).convertToFormat(QImage::Format_BGR888);
        QCOMPARE(fixtures::ReadBrightnessStepBgr(saved.constBits(),
                                                 static_cast<int>(saved.bytesPerLine()),
                                                 saved.width(), saved.height()),
                 5);
    }

    // At the end the time label keeps its text; the next tick takes the bar back to the start
    // and the label with it.
    void theLabelFollowsTheBarBackAfterTheEnd() {
        Preview(Clip("short.avi", 50, {25, 1})); // 2 s: the end at the second tick
        QTRY_VERIFY_WITH_TIMEOUT(Pane().State().Stopped(), 10000);
        QCOMPARE(Bar()->value(), Bar()->maximum());
        QCOMPARE(Pane().lblPTS->text(), QStringLiteral("Time: 1.000"));
        QTRY_COMPARE_WITH_TIMEOUT(Bar()->value(), 0, 10000);
        QCOMPARE(Pane().lblPTS->text(), QStringLiteral("Time: 0.000"));
    }

    void snapshotWritesOnlyTheChosenFiles() {
        QTemporaryDir snapshots;
        const platform::IniStore settings(folders_->SettingsFile());
        settings.WriteString("settings", "SnapOutPutDir", snapshots.path().toStdString());
        settings.WriteInteger("settings", "snapBmp", 1);
        settings.WriteInteger("settings", "snapJpg", 0);
        settings.WriteInteger("settings", "snapFullSize", 1);
        settings.WriteInteger("settings", "snapSmallSize", 0);
        QSignalSpy shown(&Pane().Pictures(), &ProbePreview::pictureShown);
        Preview(Clip("clip.avi", 25, {25, 1}));
        QVERIFY(shown.wait(10000));
        QTest::mouseClick(Pane().imgbtnPause, Qt::LeftButton);
        QTest::mouseClick(Pane().imgbtnSnap, Qt::LeftButton);
        QCOMPARE(QDir(snapshots.path()).entryList(QDir::Files), QStringList{"Snapshot_full.bmp"});
        QCOMPARE(QImage(snapshots.filePath("Snapshot_full.bmp")).size(), QSize(160, 120));
    }

    // "Play" with an empty list adds files first; pausing and playing again goes on; removing
    // the last row stops the preview.
    void playAddsPausesAndRemovingTheLastRowStops() {
        desktop_->Files.SourceAnswers
            << QStringList{QString::fromStdString(Clip("ninety.avi", 90, {1, 1}))};
        QTest::mouseClick(Pane().imgbtnPlay, Qt::LeftButton);
        QCOMPARE(desktop_->Files.SourceCalls, 1);
        QVERIFY(test::WaitForAdds(*window_));
        QCOMPARE(window_->Rows().rowCount(), 1);
        QVERIFY(!Pane().State().Stopped());
        QVERIFY(!Pane().imgPreview1->isVisible());
        QTest::mouseClick(Pane().imgbtnPause, Qt::LeftButton);
        QVERIFY(Pane().State().Paused());
        QVERIFY(Pane().imgbtnPlay->isEnabled());
        QTest::mouseClick(Pane().imgbtnPlay, Qt::LeftButton);
        QVERIFY(!Pane().State().Paused());
        QVERIFY(Pane().imgbtnPause->isEnabled());
        QCOMPARE(desktop_->Files.SourceCalls, 1);

        window_->btnRemoveClick();
        QVERIFY(Pane().State().Stopped());
        QVERIFY(Pane().imgbtnPlay->isEnabled());
        QVERIFY(!Pane().imgbtnStop->isEnabled());
        QVERIFY(Pane().imgPreview1->isVisible());
    }

    // The window stays answerable while it plays a source that is slow to decode: between
    // every two ticks of the clock its event loop turns while a picture is on its way.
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

        // The clock's ticks to the end do not depend on the machine; how many pictures are
        // ready meanwhile does (a busy machine merges more requests): the end's at least.
        QVERIFY2(events.count('T') >= 5, qPrintable(events));
        QVERIFY2(events.count('S') >= 1, qPrintable(events));
        // Between two ticks the loop turned while a picture was decoded: no tick waited for one.
        QVERIFY2(!events.contains(QRegularExpression("T[^A]*T")), qPrintable(events));
        QCOMPARE(pane.trcPreview->value(), pane.trcPreview->maximum());
    }

private:
    PreviewPane& Pane() { return window_->Preview(); }
    QSlider* Bar() { return Pane().trcPreview; }

    // Numbered pictures, every one a key picture, so a seek lands on the picture of its time.
    std::string Clip(const std::string& name, int pictures, AVRational rate) {
        fixtures::ClipSpec spec = fixtures::SimpleClip(pictures, false);
        spec.video->codec = "mjpeg";
        spec.video->frameRate = rate;
        const std::string path = folders_->Folder().File(name);
        fixtures::WriteClip(path, spec);
        return path;
    }

    // Adds the file and previews it as a double click on its row does.
    void Preview(const std::string& path) {
        desktop_->Files.SourceAnswers << QStringList{QString::fromStdString(path)};
        window_->btnAddClick();
        QVERIFY(test::WaitForAdds(*window_));
        QCOMPARE(window_->Rows().rowCount(), 1);
        window_->lvFilesDblClick();
    }

    void WaitForPictures() { QTRY_VERIFY_WITH_TIMEOUT(!Pane().Pictures().Busy(), 30000); }

    static int ShownSecond(const platform::Bitmap24& picture) {
        return fixtures::ReadBrightnessStepBgr(picture.Bits(), picture.Stride(), picture.Width(),
                                               picture.Height());
    }

    int ShownNumber() {
        const platform::Bitmap24& picture = Pane().Pictures().Picture();
        return fixtures::ReadNumberBlocksBgr(picture.Bits(), picture.Stride(), picture.Width(),
                                             picture.Height());
    }

    // Runs the clock fast until the bar reaches its end; returns the ticks it took.
    int TicksToTheEnd() {
        int ticks = 0, ticksAtEnd = 0;
        QObject scope;
        connect(Pane().Timer1, &QTimer::timeout, &scope, [&] {
            ++ticks;
            if (ticksAtEnd == 0 && Bar()->value() == Bar()->maximum()) ticksAtEnd = ticks;
        });
        Pane().Timer1->setInterval(1);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(ticksAtEnd > 0, 30000); }();
        Pane().Timer1->setInterval(500);
        return ticksAtEnd;
    }

    std::unique_ptr<test::UiTestFolders> folders_;
    std::unique_ptr<test::TestDesktop> desktop_;
    std::unique_ptr<TfrmMain> window_;
};

} // namespace tarnwick::ui

TARNWICK_UI_TEST_MAIN(tarnwick::ui::PreviewPaneTest)
#include "preview_pane_test.moc"

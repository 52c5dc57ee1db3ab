// What makes a run trustworthy, through the main window's "&Start" with the real component:
// outputs read back after each job, the time left, the free space, the sleep hold, the notice
// at the end, the power-off countdown and the task list that survives a killed program. The
// buses are recorders; the full disk is a small file system the test mounts.
#include "ui/ui_test_support.h"

#include "app/core/task_list_state.h"
#include "app/ui/application.h"
#include "app/ui/main_window.h"
#include "app/ui/power_off_countdown.h"
#include "app/ui/progress_window.h"
#include "app/ui/run_bridge.h"
#include "app/ui/run_controller.h"
#include "fixtures/fixture_writer.h"
#include "platform/ini_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/mount.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace tarnwick::ui {
namespace {

namespace fs = std::filesystem;

constexpr const char* ChildSwitch = "--run-until-killed";

// The 720p H.264 preset scales the small clips up, so a job runs long enough to be watched.
constexpr int SlowPreset = 16;

void AddRows(TfrmMain& window, test::TestDesktop& desktop, const std::vector<std::string>& files) {
    QStringList paths;
    for (const std::string& file : files)
        paths << QString::fromStdString(file);
    desktop.Files.SourceAnswers << paths;
    window.btnAddClick();
    QVERIFY(test::WaitForAdds(window));
}

void ClickStart(TfrmMain& window) {
    QTest::mouseClick(window.findChild<QPushButton*>("btnStart"), Qt::LeftButton);
}

// The state files in the state folder, whatever program wrote them.
std::vector<fs::path> StateFiles() {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(app::StateFolder(), error))
        if (entry.path().extension() == ".list") files.push_back(entry.path());
    return files;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A small file system of its own, mounted for the test and gone with it.
class SmallDisk {
public:
    explicit SmallDisk(const char* size) {
        const std::string options = std::string("size=") + size;
        mounted_ = mount("tarnwick-test", folder_.path().toUtf8().constData(), "tmpfs", 0,
                         options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.path().toUtf8().constData(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    QString Path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
};

} // namespace

class TrustedRunTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        folders_ = std::make_unique<test::UiTestFolders>();
        desktop_ = std::make_unique<test::TestDesktop>();
        window_ = std::make_unique<TfrmMain>(desktop_->Services);
        window_->show();
        window_->findChild<QComboBox*>("cbOutputFormat")->setCurrentIndex(SlowPreset);
        clip_ = folders_->Clip("clip.mp4", 50);
    }

    void cleanup() {
        if (window_ && Run().Running()) {
            Run().Progress()->close();
            QTRY_VERIFY_WITH_TIMEOUT(!Run().Running(), 60000);
        }
        window_.reset();
        desktop_.reset();
        folders_.reset();
    }

    // A source cut off mid-way converts to the end of what it holds: shorter than its header
    // promises, so the output check fails the job. The cell keeps its percentage and says why.
    void cutShortSourceFailsItsOutputCheck() {
        fixtures::ClipSpec spec = fixtures::SimpleClip(100, true);
        const std::string source = folders_->Folder().File("cut.mkv");
        fixtures::WriteClip(source, spec);
        fixtures::TruncateFile(source, 0.5);
        AddRows(*window_, *desktop_, {source});
        ClickStart(*window_);
        WaitForRunEnd();
        const QString output = Folder() + "/cut_(new).mp4";
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains(output + ": the output lasts"), qPrintable(Shown()[0]));
        QVERIFY2(Shown()[0].contains("s expected; the output was kept"), qPrintable(Shown()[0]));
        const QString cell = Cell(0);
        QVERIFY2(cell.endsWith('%') && cell != "100%", qPrintable(cell));
        QVERIFY(ToolTip(0).startsWith("the output lasts"));
        QVERIFY(QFile::exists(output));
        QCOMPARE(desktop_->Sleep.Releases, 1);
    }

    // The time-left lines stay empty for the first two seconds of a file, then count down.
    void timeLeftAppearsAfterTwoSeconds() {
        AddRows(*window_, *desktop_, {folders_->Clip("long.mp4", 400)});
        QElapsedTimer clock;
        clock.start();
        qint64 firstShown = -1;
        QObject scope;
        connect(Bridge(), &RunBridge::progress, &scope, [&] {
            if (firstShown < 0 && !Label("lblRunLeft")->text().isEmpty())
                firstShown = clock.elapsed();
        });
        ClickStart(*window_);
        QTRY_VERIFY_WITH_TIMEOUT(!Label("lblFileLeft")->text().isEmpty(), 120000);
        QVERIFY(firstShown >= 2000);
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                    .match(Label("lblRunLeft")->text())
                    .hasMatch());
        Run().Progress()->close();
        WaitForRunEnd();
    }

    // Outputs predicted larger than the disk's free space: a question first; "No" starts
    // nothing, "Yes" runs until the disk is full, which fails that job by name and stops the
    // run before the next.
    void fullDiskIsForeseenAndStopsTheRun() {
        SmallDisk disk("256k");
        if (!disk.Mounted())
            QSKIP("cannot mount a small tmpfs here (not root, or no mount permission)");
        folders_->Settings().WriteString("settings", "OutPutDir", disk.Path().toStdString());
        fixtures::ClipSpec spec = fixtures::SimpleClip(100, true);
        spec.video->width = 320;
        spec.video->height = 240;
        spec.video->grain = 40;
        spec.video->bitRate = 20000000;
        const std::string grainy = folders_->Folder().File("grainy.mkv");
        fixtures::WriteClip(grainy, spec);
        AddRows(*window_, *desktop_, {grainy, clip_});

        ClickStart(*window_);
        QCOMPARE(desktop_->Questions.Asked.size(), 1);
        QVERIFY2(desktop_->Questions.Asked[0].contains(" are free there.\nStart anyway?"),
                 qPrintable(desktop_->Questions.Asked[0]));
        QVERIFY(!Run().Running());
        QCOMPARE(desktop_->Sleep.Holds, 0);

        desktop_->Questions.Answers << true;
        ClickStart(*window_);
        WaitForRunEnd();
        QCOMPARE(Shown().size(), 1);
        QVERIFY2(Shown()[0].contains("grainy_(new).mp4: No space left on device"),
                 qPrintable(Shown()[0]));
        QVERIFY(ToolTip(0).contains("No space left on device"));
        // The second job never started: no output, no percentage.
        QCOMPARE(Cell(1), QString());
        QVERIFY(!QFile::exists(disk.Path() + "/clip_(new).mp4"));
    }

    void sleepIsHeldForTheRunOnly_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("converted") << "converted";
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("failed") << "failed";
    }

    void sleepIsHeldForTheRunOnly() {
        QFETCH(QString, ending);
        AddRows(*window_, *desktop_, {clip_});
        if (ending == "failed") window_->Rows().MutableRecord(0).CropTop = 400;
        QSignalSpy progress(Bridge(), &RunBridge::progress);
        ClickStart(*window_);
        QVERIFY(desktop_->Sleep.Held);
        QCOMPARE(desktop_->Sleep.Holds, 1);
        if (ending == "cancelled") {
            QVERIFY(progress.wait(60000));
            QTest::mouseClick(Run().Progress()->findChild<QPushButton*>("btnCancel"),
                              Qt::LeftButton);
        }
        WaitForRunEnd();
        QVERIFY(!desktop_->Sleep.Held);
        QCOMPARE(desktop_->Sleep.Releases, 1);
    }

    void noticeOnlyWhenTheUserIsElsewhere_data() {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("window active") << false;
        QTest::newRow("another window active") << true;
    }

    void noticeOnlyWhenTheUserIsElsewhere() {
        QFETCH(bool, elsewhere);
        AddRows(*window_, *desktop_, {folders_->Clip("long.mp4", 200)});
        QWidget other;
        ClickStart(*window_);
        // The progress window took the activation when it opened; the user then looks at the
        // main window, or turns to another program.
        QWidget* looked = elsewhere ? &other : window_.get();
        looked->show();
        looked->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(looked));
        QVERIFY(Run().Running());
        WaitForRunEnd();
        if (!elsewhere) {
            QVERIFY(desktop_->Notices.Notices.isEmpty());
            return;
        }
        QCOMPARE(desktop_->Notices.Notices.size(), 1);
        const auto& notice = desktop_->Notices.Notices[0];
        QCOMPARE(notice.Summary, QStringLiteral("Conversion finished"));
        QCOMPARE(notice.Body, QStringLiteral("1 file converted."));
        QCOMPARE(notice.ActionLabel, QStringLiteral("Open Output Folder"));
        const int opened = desktop_->Urls.Opened.size();
        notice.Action();
        QCOMPARE(desktop_->Urls.Opened.size(), opened + 1);
        QCOMPARE(desktop_->Urls.Opened.back().toLocalFile(), Folder());
    }

    // "Shut down computer after conversion": a countdown first, whose "Cancel" keeps the
    // computer on.
    void powerOffCountdownCanBeCancelled_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("left to run out") << false;
        QTest::newRow("cancelled") << true;
    }

    void powerOffCountdownCanBeCancelled() {
        QFETCH(bool, cancel);
        AddRows(*window_, *desktop_, {clip_});
        Run().SetPowerOffCountdownSeconds(3);
        ClickStart(*window_);
        Run().Progress()->findChild<QCheckBox*>("ckShutDown")->setChecked(true);
        WaitForRunEnd();
        PowerOffCountdown* countdown = Run().Countdown();
        QVERIFY(countdown && countdown->isVisible());
        QCOMPARE(desktop_->PowerOff.Requests, 0);
        if (cancel) {
            QSignalSpy expired(countdown, &PowerOffCountdown::expired);
            QTest::mouseClick(countdown->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
            QVERIFY(!countdown->isVisible());
            QVERIFY(!expired.wait(4500));
            QCOMPARE(desktop_->PowerOff.Requests, 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(desktop_->PowerOff.Requests, 1, 10000);
        }
    }

    // A program killed mid-run: its rows come back at the next start, the interrupted one
    // checked with its partial output gone; a normal close leaves no state file.
    void killedProgramsListIsRestored() {
        window_.reset(); // this test's programs are the killed one and the next start
        const std::string other = folders_->Clip("other.mp4", 25);
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({ChildSwitch, QString::fromStdString(folders_->Clip("long.mp4", 400)),
                            QString::fromStdString(other)});
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start();
        QVERIFY(child.waitForStarted(30000));
        const QString partial = Folder() + "/long_(new).mp4";
        // Killed once its state file names the output being written and the output has data.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const fs::path& file : StateFiles())
                    if (const auto state = app::ParseTaskListState(ReadAll(file));
                        state && !state->Unfinished.empty())
                        return QFileInfo(partial).size() > 0;
                return false;
            },
            120000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        test::TestDesktop desktop;
        desktop.Questions.Answers << true;
        auto restored = std::make_unique<TfrmMain>(desktop.Services);
        restored->show();
        QTRY_COMPARE_WITH_TIMEOUT(restored->Rows().rowCount(), 2, 30000);
        QCOMPARE(desktop.Questions.Asked.size(), 1);
        QVERIFY(restored->Rows().Record(0).SourceFile.ends_with("long.mp4"));
        QVERIFY(restored->Rows().Checked(0));
        QVERIFY(!restored->Rows().Checked(1));
        // Named again as an added row's destination is, in the output folder.
        const QString destination = QString::fromStdString(restored->Rows().Record(0).DestFile);
        QVERIFY2(destination.startsWith(Folder() + "/long"), qPrintable(destination));
        QVERIFY(!QFile::exists(partial));
        // Only this program's own file is left, and a normal close removes it.
        QTRY_COMPARE(StateFiles().size(), size_t{1});
        restored->close();
        restored.reset();
        QVERIFY(StateFiles().empty());
    }

private:
    RunController& Run() { return window_->Run(); }
    RunBridge* Bridge() { return Run().findChild<RunBridge*>(); }
    QString Folder() const { return QString::fromStdString(folders_->Home() + "/tarnwick"); }
    void WaitForRunEnd() { QTRY_VERIFY_WITH_TIMEOUT(!Run().Running(), 120000); }
    QLabel* Label(const char* name) { return Run().Progress()->findChild<QLabel*>(name); }
    QString Cell(int row) const {
        return window_->Rows().CellText(row, TaskListModel::ProgressColumn);
    }
    QString ToolTip(int row) const {
        return window_->Rows()
            .data(window_->Rows().index(row, TaskListModel::ProgressColumn), Qt::ToolTipRole)
            .toString();
    }
    QStringList Shown() const {
        QStringList shown;
        for (const auto& message : desktop_->Messages.shown)
            shown << QString::fromStdString(message.text);
        return shown;
    }

    std::unique_ptr<test::UiTestFolders> folders_;
    std::unique_ptr<test::TestDesktop> desktop_;
    std::unique_ptr<TfrmMain> window_;
    std::string clip_;
};

// The child of the kill test: the real main window converting the first file, the second
// row unchecked, until it is killed.
int RunUntilKilled(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TarnwickApplication application(argc, argv);
    test::TestDesktop desktop;
    TfrmMain window(desktop.Services);
    window.show();
    window.findChild<QComboBox*>("cbOutputFormat")->setCurrentIndex(SlowPreset);
    desktop.Files.SourceAnswers << QStringList{argv[2], argv[3]};
    window.btnAddClick();
    if (!test::WaitForAdds(window) || window.Rows().rowCount() != 2) return 2;
    window.Rows().SetChecked(1, false);
    ClickStart(window);
    return application.exec();
}

} // namespace tarnwick::ui

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == tarnwick::ui::ChildSwitch)
        return tarnwick::ui::RunUntilKilled(argc, argv);
    tarnwick::ui::TrustedRunTest tests;
    return tarnwick::test::RunUiTests(tests, argc, argv);
}
#include "trusted_run_test.moc"

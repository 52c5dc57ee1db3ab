// What makes a run trustworthy, through the main window's "&Start" with the real component:
// outputs read back after each job, the time left, the free space, the sleep hold, the notice
// at the end, the power-off countdown and the task list that survives a killed program. The
// buses are recorders; the full disk is a small file system the test mounts.
#include "ui/ui_test_support.h"

#include "app/core/task_list_state.h"
#include "app/ui/application.h"
#include "app/ui/leaving_signals.h"
#include "app/ui/main_window.h"
#include "app/ui/power_off_countdown.h"
#include "app/ui/progress_window.h"
#include "app/ui/qt_desktop.h"
#include "app/ui/run_controller.h"
#include "fixtures/fixture_writer.h"
#include "platform/ini_store.h"
#include "support/small_disk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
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
        connect(&Run(), &RunController::progressShown, &scope, [&] {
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
        test::SmallDisk disk("256k");
        if (!disk.Mounted())
            QSKIP("cannot mount a small tmpfs here (not root, or no mount permission)");
        folders_->Settings().WriteString("settings", "OutPutDir", disk.Path());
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
        QVERIFY(!QFile::exists(QString::fromStdString(disk.Path()) + "/clip_(new).mp4"));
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
        QSignalSpy progress(&Run(), &RunController::progressShown);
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

    // The countdown's clock stands still until the test moves it past the minute.
    void powerOffCountdownCanBeCancelled() {
        QFETCH(bool, cancel);
        test::MovableClock clock;
        Run().SetPowerOffCountdownClock(clock.Function());
        AddRows(*window_, *desktop_, {clip_});
        ClickStart(*window_);
        Run().Progress()->findChild<QCheckBox*>("ckShutDown")->setChecked(true);
        WaitForRunEnd();
        PowerOffCountdown* countdown = Run().Countdown();
        QVERIFY(countdown && countdown->isVisible());
        QCOMPARE(desktop_->PowerOff.Requests, 0);
        QSignalSpy expired(countdown, &PowerOffCountdown::expired);
        if (cancel) {
            QTest::mouseClick(countdown->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
            QVERIFY(!countdown->isVisible());
        }
        clock.Now += std::chrono::seconds(PowerOffCountdown::DefaultSeconds);
        if (cancel) {
            // Several ticks' worth of turns of the event loop: none of them counts any more.
            QTest::qWait(1000);
            QCOMPARE(expired.count(), 0);
            QCOMPARE(desktop_->PowerOff.Requests, 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(desktop_->PowerOff.Requests, 1, 30000);
            QCOMPARE(expired.count(), 1);
        }
    }

    // A program killed mid-run: its rows come back at the next start, the interrupted one
    // checked with its partial output gone; a normal close leaves no state file.
    void killedProgramsListIsRestored() {
        window_.reset(); // this test's programs are the killed one and the next start
        QProcess child;
        StartChild(child, folders_->Clip("long.mp4", 400), folders_->Clip("other.mp4", 25), false);
        const QString partial = Folder() + "/long_(new).mp4";
        // Killed once its state file names the output being written and the output has data.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto state = LeftState();
                return state && !state->Unfinished.empty() && QFileInfo(partial).size() > 0;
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
        QCOMPARE(desktop.Questions.Defaults, QList{QuestionBox::TDefault::Yes});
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

    // Told to end mid-run (a logout's SIGTERM), the program stops the run, removes what it
    // was writing and exits; the next start offers the list with both files to do.
    void terminatedProgramStopsItsRunAndOffersTheRest() {
        window_.reset();
        QProcess child;
        StartChild(child, folders_->Clip("long.mp4", 400), folders_->Clip("other.mp4", 25), true);
        const QString partial = Folder() + "/long_(new).mp4";
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(partial).size() > 0; }, 120000));
        ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
        // Generous: the run stops at its next picture, which takes a fraction of a second.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 128 + SIGTERM);
        QVERIFY(!QFile::exists(partial));
        QVERIFY(!QFile::exists(Folder() + "/other_(new).mp4"));
        const auto left = LeftState();
        QVERIFY(left && left->Unfinished.empty());

        test::TestDesktop desktop;
        desktop.Questions.Answers << true;
        auto restored = std::make_unique<TfrmMain>(desktop.Services);
        restored->show();
        QTRY_COMPARE_WITH_TIMEOUT(restored->Rows().rowCount(), 2, 30000);
        for (int row : {0, 1}) {
            QVERIFY(restored->Rows().Checked(row));
            QCOMPARE(restored->Rows().CellText(row, TaskListModel::ProgressColumn), QString());
        }
    }

    // Killed after its first file was converted: a start that takes the offer with Return and
    // presses "Start" converts the rest, and nothing twice.
    void restoredListConvertsWhatWasLeft() {
        window_.reset();
        QProcess child;
        StartChild(child, folders_->Clip("first.mp4", 25), folders_->Clip("long.mp4", 400), true);
        const QString first = Folder() + "/first_(new).mp4";
        const QString partial = Folder() + "/long_(new).mp4";
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto state = LeftState();
                return state && state->Rows.size() == 2 &&
                       state->Rows[0].State == app::TRowState::Done &&
                       QFileInfo(partial).size() > 0;
            },
            120000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));

        // The real question box, answered with Return.
        test::TestDesktop recorders;
        QtQuestionBox questions;
        Desktop desktop{recorders.Messages, recorders.Files, recorders.Urls,  recorders.Scheduler,
                        recorders.PowerOff, questions,       recorders.Sleep, recorders.Notices};
        QTimer pressReturn;
        connect(&pressReturn, &QTimer::timeout, this, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        pressReturn.start(50);
        window_ = std::make_unique<TfrmMain>(desktop);
        window_->show();
        QTRY_COMPARE_WITH_TIMEOUT(window_->Rows().rowCount(), 2, 30000);
        pressReturn.stop();
        QVERIFY(!window_->Rows().Checked(0));
        QCOMPARE(Cell(0), QStringLiteral("100%"));
        QVERIFY(window_->Rows().Checked(1));
        QVERIFY(!QFile::exists(partial));

        window_->findChild<QComboBox*>("cbOutputFormat")->setCurrentIndex(SlowPreset);
        ClickStart(*window_);
        QCOMPARE(Run().RunRows(), std::vector<int32_t>{1});
        WaitForRunEnd();
        QVERIFY(recorders.Messages.shown.empty());
        QCOMPARE(window_->Rows().RunState(1), app::TRowState::Done);
        QVERIFY(QFile::exists(first));
        QVERIFY(QFile::exists(partial));
        QVERIFY(!QFile::exists(Folder() + "/first_(new_1).mp4"));
        QVERIFY(!QFile::exists(Folder() + "/long_(new_1).mp4"));
        window_.reset();
    }

private:
    // The program's run as a child process: the two files added, the second checked or not,
    // "&Start" pressed.
    void StartChild(QProcess& child, const std::string& first, const std::string& second,
                    bool secondChecked) {
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({ChildSwitch, QString::fromStdString(first),
                            QString::fromStdString(second), secondChecked ? "1" : "0"});
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start();
        QVERIFY(child.waitForStarted(30000));
    }
    // The state file a child program keeps, as it stands now.
    static std::optional<app::TTaskListState> LeftState() {
        for (const fs::path& file : StateFiles())
            if (auto state = app::ParseTaskListState(ReadAll(file))) return state;
        return std::nullopt;
    }
    RunController& Run() { return window_->Run(); }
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

// The child of the kill tests: the real main window converting the first file, then the
// second when it is checked ("1"), until it is killed or told to leave by a signal, which it
// takes as the program does.
int RunUntilKilled(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TarnwickApplication application(argc, argv);
    test::TestDesktop desktop;
    TfrmMain window(desktop.Services);
    const LeavingSignals leaving([&window](int signal) { LeaveProgram(&window, signal); });
    window.show();
    window.findChild<QComboBox*>("cbOutputFormat")->setCurrentIndex(SlowPreset);
    desktop.Files.SourceAnswers << QStringList{argv[2], argv[3]};
    window.btnAddClick();
    if (!test::WaitForAdds(window) || window.Rows().rowCount() != 2) return 2;
    window.Rows().SetChecked(1, std::string_view(argv[4]) == "1");
    ClickStart(window);
    return application.exec();
}

} // namespace tarnwick::ui

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == tarnwick::ui::ChildSwitch)
        return tarnwick::ui::RunUntilKilled(argc, argv);
    tarnwick::ui::TrustedRunTest tests;
    return tarnwick::test::RunUiTests(tests, argc, argv);
}
#include "trusted_run_test.moc"

// One window per session, on a message bus of the test's own (a private bus daemon): this
// process plays the running program with its main window, and the real `tarnwick` binary is
// started again with files, as a file manager's "Open With" does.
#include "ui/ui_test_support.h"

#include "app/core/program_version.h"
#include "app/ui/file_adder.h"
#include "app/ui/main_window.h"
#include "app/ui/program_arguments.h"
#include "app/ui/session_instance.h"

#include <QDBusConnection>
#include <QDir>
#include <QProcess>

#include <sstream>

namespace tarnwick::ui {

class SessionInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        daemon_.setProgram("dbus-daemon");
        daemon_.setArguments({"--session", "--nofork", "--print-address=1"});
        daemon_.start();
        QVERIFY2(daemon_.waitForStarted(10000), "dbus-daemon does not start");
        QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), 10000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus("running");
        QDBusConnection::disconnectFromBus("other");
        daemon_.terminate();
        daemon_.waitForFinished(10000);
    }

    // Five starts with one file each, in turn: one list of five rows in their order, and
    // every start ends once it has handed its file over.
    void laterStartsHandTheirFilesToTheRunningWindow() {
        test::UiTestFolders folders;
        test::TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        SessionInstance session(QDBusConnection::connectToBus(address_, "running"),
                                [&](const QStringList& files) { AddFromOutside(window, files); });
        QVERIFY(session.Register());
        QVERIFY(!SessionInstance(QDBusConnection::connectToBus(address_, "other"), {}).Register());

        QStringList clips;
        for (int i = 1; i <= 5; ++i)
            clips << QString::fromStdString(folders.Clip("clip" + std::to_string(i) + ".mp4"));
        for (const QString& clip : clips) {
            QProcess start;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            start.setProcessEnvironment(environment);
            // A file manager gives full paths; a shell may give one relative to its folder.
            start.setWorkingDirectory(QString::fromStdString(folders.Folder().Path().string()));
            const QString argument = clip == clips[2] ? QFileInfo(clip).fileName() : clip;
            start.start(QString::fromStdString((test::ExecutableFolder() / "tarnwick").string()),
                        {argument});
            QVERIFY(start.waitForStarted(10000));
            // The running window answers through this process's event loop.
            QTRY_COMPARE_WITH_TIMEOUT(start.state(), QProcess::NotRunning, 60000);
            QCOMPARE(start.exitStatus(), QProcess::NormalExit);
            QCOMPARE(start.exitCode(), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window.Adder().Busy(), 60000);
        QStringList sources;
        for (int row = 0; row < window.Rows().rowCount(); ++row)
            sources << QString::fromStdString(window.Rows().Record(row).SourceFile);
        QCOMPARE(sources, clips);
    }

    void argumentsOfTheProgram() {
        struct Case {
            std::vector<const char*> words;
            std::optional<int> exit;
            QString out;
            bool newWindow;
            QStringList files;
        };
        const QString here = QDir::currentPath();
        const Case cases[] = {
            {{"tarnwick"}, std::nullopt, "", false, {}},
            {{"tarnwick", "--version"},
             0,
             QString("tarnwick %1\n").arg(app::ProgramVersion()),
             false,
             {}},
            {{"tarnwick", "--new-window", "a.mp4", "/x/../b c.mkv", "file:///x/d%20e.avi"},
             std::nullopt,
             "",
             true,
             {here + "/a.mp4", "/b c.mkv", "/x/d e.avi"}},
            {{"tarnwick", "--", "--new-window"}, std::nullopt, "", false, {here + "/--new-window"}},
            {{"tarnwick", "--frobnicate"}, 2, "", false, {}},
        };
        for (const Case& c : cases) {
            ProgramArguments arguments;
            std::ostringstream out, err;
            const auto exit = ParseProgramArguments(static_cast<int>(c.words.size()),
                                                    c.words.data(), arguments, out, err);
            QCOMPARE(exit, c.exit);
            QCOMPARE(QString::fromStdString(out.str()), c.out);
            QCOMPARE(err.str().empty(), c.exit != 2);
            QCOMPARE(arguments.NewWindow, c.newWindow);
            QCOMPARE(arguments.Files, c.files);
        }
    }

private:
    QProcess daemon_;
    QString address_;
};

} // namespace tarnwick::ui

TARNWICK_UI_TEST_MAIN(tarnwick::ui::SessionInstanceTest)
#include "session_instance_test.moc"

// A run never gets away from the user: every way of closing the progress window mid-run, and
// the main window closing, stop the jobs and remove the unfinished output; meanwhile nothing in
// the main window can change the list or start another run, and files handed over from
// outside wait for the run's end. Real runs through "&Start" on a clip long enough to be
// caught mid-way.
#include "ui/ui_test_support.h"

#include "app/core/row_state.h"
#include "app/ui/application.h"
#include "app/ui/main_menus.h"
#include "app/ui/main_window.h"
#include "app/ui/progress_window.h"
#include "app/ui/run_controller.h"
#include "app/ui/task_list.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace tarnwick::ui {

// The 720p H.264 preset scales the small clips up: the long clip takes a while to convert.
constexpr int SlowPreset = 16;

class RunEndingTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        folders_ = std::make_unique<test::UiTestFolders>();
        desktop_ = std::make_unique<test::TestDesktop>();
        window_ = std::make_unique<TfrmMain>(desktop_->Services);
        window_->show();
        window_->findChild<QComboBox*>("cbOutputFormat")->setCurrentIndex(SlowPreset);
        desktop_->Files.SourceAnswers
            << QStringList{QString::fromStdString(folders_->Clip("long.mp4", 400)),
                           QString::fromStdString(folders_->Clip("short.mp4", 25))};
        window_->btnAddClick();
        QVERIFY(test::WaitForAdds(*window_));
        QCOMPARE(window_->Rows().rowCount(), 2);
    }

    void cleanup() {
        if (window_ && window_->Run().Running()) {
            window_->Run().Progress()->close();
            QTRY_VERIFY_WITH_TIMEOUT(!window_->Run().Running(), 60000);
        }
        window_.reset();
        desktop_.reset();
        folders_.reset();
    }

    void everyWayOfClosingTheProgressWindowStopsTheRun_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"Cancel", "close box", "Escape", "Pause then Escape"})
            QTest::newRow(way) << QString::fromUtf8(way);
    }

    void everyWayOfClosingTheProgressWindowStopsTheRun() {
        QFETCH(QString, way);
        StartAndWaitForProgress();
        ProgressWindow* progress = window_->Run().Progress();
        if (way == "Cancel") {
            QTest::mouseClick(progress->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
        } else if (way == "close box") {
            // What the window manager sends for the close box and for Alt+F4.
            QCloseEvent close;
            QApplication::sendEvent(progress, &close);
        } else {
            if (way.startsWith("Pause"))
                QTest::mouseClick(progress->findChild<QPushButton*>("btnPause"), Qt::LeftButton);
            QTest::keyClick(progress, Qt::Key_Escape);
        }
        QTRY_VERIFY(!progress->isVisible());
        WaitForRunEnd();
        ExpectStoppedMidWay();

        // The main window is usable again: a second run converts the short file.
        QVERIFY(Button("btnStart")->isEnabled());
        window_->Rows().SetChecked(0, false);
        QTest::mouseClick(Button("btnStart"), Qt::LeftButton);
        WaitForRunEnd();
        QCOMPARE(window_->Rows().RunState(1), app::TRowState::Done);
        QVERIFY(QFile::exists(Output("short")));
    }

    // Leaving the main window mid-run asks nothing and ends the run first: nothing is left
    // converting, and no cut-short output stays to pass for a finished one.
    void closingTheMainWindowStopsTheRun() {
        StartAndWaitForProgress();
        window_->close();
        QVERIFY(!window_->Run().Running());
        QVERIFY(desktop_->Questions.Asked.isEmpty());
        ExpectStoppedMidWay();
        QVERIFY(desktop_->Notices.Notices.isEmpty());
    }

    // While the run is live, nothing that changes the list or starts a run is reached, and a
    // file handed over by a second start is added once the run is over.
    void nothingChangesTheListWhileTheRunIsLive() {
        StartAndWaitForProgress();
        const MainMenus& menus = window_->Menus();
        for (QAction* entry : {menus.Add1, menus.Remove1, menus.Clear1, menus.Start1})
            QVERIFY2(!entry->isEnabled(), qPrintable(entry->text()));
        for (const char* name : {"btnAdd", "btnRemove", "btnClear", "btnStart", "btnStartBelow"})
            QVERIFY2(!Button(name)->isEnabled(), name);
        window_->Edit2Click();
        QVERIFY(!menus.Trim1->isEnabled() && !menus.CheckAll1->isEnabled());
        window_->SelectRow(0);
        window_->PopupMenuPopup();
        QVERIFY(!menus.Add2->isEnabled() && !menus.Clear2->isEnabled());
        // The handlers refuse too, whatever calls them.
        window_->btnClearClick();
        window_->UncheckAll1Click();
        QCOMPARE(window_->Rows().rowCount(), 2);
        QVERIFY(window_->Rows().Checked(0));
        QVERIFY(!window_->Rows().setData(window_->Rows().index(0, 0), Qt::Unchecked,
                                         Qt::CheckStateRole));
        // A drag of files is refused.
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(QString::fromStdString(folders_->Clip("drop.mp4")))});
        QWidget* viewport = window_->findChild<TaskListView*>("lvFiles")->viewport();
        QDragEnterEvent drag(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drag);
        QVERIFY(!drag.isAccepted());

        const QString later = QString::fromStdString(folders_->Clip("later.mp4"));
        AddFromOutside(*window_, {later});
        QCOMPARE(window_->Rows().rowCount(), 2);
        QTest::mouseClick(window_->Run().Progress()->findChild<QPushButton*>("btnCancel"),
                          Qt::LeftButton);
        WaitForRunEnd();
        QVERIFY(test::WaitForAdds(*window_));
        QCOMPARE(window_->Rows().rowCount(), 3);
        QCOMPARE(QString::fromStdString(window_->Rows().Record(2).SourceFile), later);
    }

private:
    void StartAndWaitForProgress() {
        QSignalSpy progress(&window_->Run(), &RunController::progressShown);
        QTest::mouseClick(Button("btnStart"), Qt::LeftButton);
        QVERIFY(window_->Run().Running());
        QVERIFY(progress.wait(120000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(Output("long")).size() > 0, 60000);
    }

    // The long file was stopped and its output removed, the short one never started; the
    // component holds no job.
    void ExpectStoppedMidWay() {
        QCOMPARE(window_->Rows().RunState(0), app::TRowState::Stopped);
        QCOMPARE(window_->Rows().RunState(1), app::TRowState::LeftOut);
        QVERIFY(!QFile::exists(Output("long")));
        QVERIFY(!QFile::exists(Output("short")));
        QCOMPARE(window_->KivAVC.JobCount(), 0);
        QVERIFY(desktop_->Messages.shown.empty());
        QCOMPARE(desktop_->Sleep.Releases, 1);
    }

    void WaitForRunEnd() { QTRY_VERIFY_WITH_TIMEOUT(!window_->Run().Running(), 120000); }
    QPushButton* Button(const char* name) const {
        return window_->findChild<QPushButton*>(QString::fromUtf8(name));
    }
    QString Output(const char* name) const {
        return QString::fromStdString(folders_->Home()) + "/tarnwick/" + name + "_(new).mp4";
    }

    std::unique_ptr<test::UiTestFolders> folders_;
    std::unique_ptr<test::TestDesktop> desktop_;
    std::unique_ptr<TfrmMain> window_;
};

} // namespace tarnwick::ui

TARNWICK_UI_TEST_MAIN(tarnwick::ui::RunEndingTest)
#include "run_ending_test.moc"

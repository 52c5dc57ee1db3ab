// The main window's entries for the editors and dialogs of a row and for the preferences: each
// opens its window for the selected row, made once and reused.
#include "ui/editor_test_support.h"

#include "app/ui/crop_editor.h"
#include "app/ui/file_info_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/preference_dialog.h"
#include "app/ui/rect_tracker.h"
#include "app/ui/trim_editor.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace tarnwick::ui {

class EditorWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Builds the folders, the fake desktop, then the main window over the desktop's services, and
    // waits until the window is exposed.
    void init() {
        folders_ = std::make_unique<test::UiTestFolders>();
        desktop_ = std::make_unique<test::TestDesktop>();
        window_ = std::make_unique<TfrmMain>(desktop_->Services);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Runs in reverse order of init: the window goes before the desktop services it was built
    // over, and the folders go last.
    void cleanup() {
        window_.reset();
        desktop_.reset();
        folders_.reset();
    }

    void trimWritesTheRowAndItsCell() {
        AddRows({clips_.Long("ninety.mp4", 90.5)});
        // A 90.5-second clip shows 90 in the trimmed cell, in whole seconds.
        QCOMPARE(Cell(0), "90");
        Trigger("Trim1");
        auto* editor = window_->findChild<TfrmTrim*>();
        QVERIFY(editor && editor->isVisible());
        auto* start = editor->findChild<QLineEdit*>("maskedtStartTime");
        start->setFocus();
        start->selectAll();
        // Typed over the selected text, the digits fill the masked field as 00:00:10, as the
        // reopened editor shows later.
        QTest::keyClicks(start, "000010");
        QTest::keyClick(start, Qt::Key_Return);
        QTest::mouseClick(editor->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        // Both values are in milliseconds: the start is 10000 and the length is the rest, 90500 -
        // 10000 = 80500, shown as 80.
        QCOMPARE(window_->Rows().Record(0).TrimStart, 10000);
        QCOMPARE(window_->Rows().Record(0).TrimLength, 80500);
        QCOMPARE(Cell(0), "80");
        // The same editor shows the row's trim the next time.
        Trigger("Trim1");
        // There is still one TfrmTrim child: the second trigger reuses the window, whose start
        // field shows the stored trim.
        QCOMPARE(window_->findChildren<TfrmTrim*>().size(), 1);
        QCOMPARE(start->displayText(), "00:00:10");
        editor->reject();
    }

    void cropLaysTheTrackerOverTheSelectedRowsPicture() {
        AddRows({folders_->Clip("clip.mp4")});
        Trigger("Crop1");
        auto* editor = window_->findChild<TfrmCrop*>();
        QVERIFY(editor && editor->isVisible());
        QTRY_VERIFY(editor->RectTracker().isVisible());
        // The tracker starts over the picture's whole display area in the preview, so no band is
        // set yet.
        QCOMPARE(editor->RectTracker().geometry(), QRect(17, 1, 336, 251));
        editor->reject();
    }

    void videoInformationShowsTheSelectedRow() {
        const std::string second = folders_->Clip("second.mp4");
        AddRows({folders_->Clip("first.mp4"), second});
        // Row 1 is the second file, so its resolution must appear rather than the first file's.
        window_->SelectRow(1);
        Trigger("VideoInfomation1");
        auto* dialog = window_->findChild<TfrmFileInfo*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit*>("edtResloution")->text(), "160x120");
        dialog->accept();
        // The same window again; with no row selected it shows nothing of a file.
        window_->SelectRow(-1);
        Trigger("VideoInfomation1");
        QCOMPARE(window_->findChildren<TfrmFileInfo*>().size(), 1);
        // With no row selected, the reused dialog clears the resolution instead of keeping the
        // earlier row's.
        QCOMPARE(dialog->findChild<QLineEdit*>("edtResloution")->text(), "");
        dialog->accept();
    }

    void preferenceEditsTheProgramsSettings() {
        // The value is written to the settings file before the dialog opens, so the spin box
        // showing 77 proves the dialog reads that file.
        platform::IniStore(folders_->SettingsFile()).WriteInteger("settings", "jpgCmp", 77);
        Trigger("Preference1");
        auto* dialog = window_->findChild<TfrmPreference*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->findChild<QSpinBox*>("spedCmp")->value(), 77);
        dialog->reject();
    }

private:
    void AddRows(const std::vector<std::string>& paths) {
        QStringList chosen;
        for (const std::string& path : paths)
            chosen << QString::fromStdString(path);
        // The fake desktop answers the next file choice with these paths, and btnAddClick then
        // adds them.
        desktop_->Files.SourceAnswers = {chosen};
        window_->btnAddClick();
        QVERIFY(test::WaitForAdds(*window_));
        // The row count must match the paths given, so every path passed here has to be an addable
        // clip.
        QCOMPARE(window_->Rows().rowCount(), int(paths.size()));
    }
    void Trigger(const char* entry) { window_->findChild<QAction*>(entry)->trigger(); }
    QString Cell(int row) {
        return window_->Rows().index(row, TaskListModel::TrimmedColumn).data().toString();
    }

    test::EditorClips clips_;
    std::unique_ptr<test::UiTestFolders> folders_;
    std::unique_ptr<test::TestDesktop> desktop_;
    std::unique_ptr<TfrmMain> window_;
};

} // namespace tarnwick::ui

TARNWICK_UI_TEST_MAIN(tarnwick::ui::EditorWindowsTest)
#include "editor_windows_test.moc"

// The task list through the real main window: adding real clips through the real component,
// removing, clearing, checking, the menus' enabling, and the rows as they are drawn.
#include "ui/ui_test_support.h"

#include "app/core/app_paths.h"
#include "app/core/settings_keys.h"
#include "app/core/themes.h"
#include "app/ui/elided_path.h"
#include "app/ui/main_window.h"
#include "app/ui/task_list.h"
#include "app/ui/task_list_delegate.h"
#include "app/ui/task_list_model.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <filesystem>
#include <fstream>

using tarnwick::ui::TaskListModel;
using tarnwick::ui::TaskListView;
using tarnwick::ui::TfrmMain;

namespace {

// A shown main window with its recorders and a folder of its own.
struct Window {
    // Holds the settings that the window reads, including the output folder written in the
    // constructor.
    tarnwick::test::UiTestFolders folders;
    tarnwick::test::TestDesktop desktop;
    std::unique_ptr<TfrmMain> main;

    // The output folder must be written before TfrmMain is built, so that the new window reads it.
    // activateWindow() is there for the tests that depend on focus.
    Window() {
        // Output goes into the test's folder.
        tarnwick::app::WriteOutputFolder(folders.Settings(), Output());
        main = std::make_unique<TfrmMain>(desktop.Services);
        main->show();
        main->activateWindow();
    }
    // Only the path. The folder itself is not created here; DestinationsTakeTheFirstFreeName
    // creates it.
    std::string Output() const { return folders.Folder().File("out"); }
    TaskListView* List() const { return main->findChild<TaskListView*>("lvFiles"); }
    TaskListModel& Rows() const { return main->Rows(); }
    QString Log() const { return main->findChild<QPlainTextEdit*>("mmoLog")->toPlainText(); }
    // "&Add" with the dialog answering these paths, until the add has ended.
    void Add(const QStringList& paths) {
        // Each click of "&Add" consumes these queued answers instead of showing a file dialog.
        desktop.Files.SourceAnswers.append(paths);
        QTest::mouseClick(main->findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
        QVERIFY(tarnwick::test::WaitForAdds(*main));
    }
    void Click(const char* button) {
        QTest::mouseClick(main->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    QString Cell(int row, int column) const { return Rows().CellText(row, column); }
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

class TaskListTest : public QObject {
    Q_OBJECT

private slots:
    // The tester checks the model's invariants across every insertion and header change below, and
    // reports any break as a QtTest failure.
    void AddedFilesBecomeCheckedRowsWithTheirLengthsAndDestinations() {
        Window window;
        const std::string clip = window.folders.Clip("clip.mp4", 50);
        QAbstractItemModelTester tester(&window.Rows(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(window.List()->header()->isHidden());
        // The list has no columns and shows no header until its first row arrives.
        QCOMPARE(window.Rows().columnCount(), 0);

        window.Add({Q(clip)});
        QCOMPARE(window.Rows().rowCount(), 1);
        QCOMPARE(window.Rows().columnCount(), 5);
        QVERIFY(!window.List()->header()->isHidden());
        // The designed widths, wider where a caption needs it.
        const int widths[] = {140, 70, 90, 120, 60};
        const char* captions[] = {"Source", "Length", "Trimmed Length", "Destination File",
                                  "Progress"};
        for (int column = 0; column < 5; ++column) {
            QVERIFY(window.List()->columnWidth(column) >= widths[column]);
            QCOMPARE(window.Rows().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                     QString(captions[column]));
        }
        QCOMPARE(window.Cell(0, 0), Q(clip));
        QCOMPARE(window.Cell(0, 1), QString("2"));
        QCOMPARE(window.Cell(0, 2), QString("2"));
        // The destination is the source's stem, then "_(new)_ipod", then the preset's extension.
        // The progress cell stays empty until a run starts.
        QCOMPARE(window.Cell(0, 3), QString("clip_(new)_ipod.mp4"));
        QCOMPARE(window.Cell(0, 4), QString());
        QVERIFY(window.Rows().Checked(0));
        const auto& record = window.Rows().Record(0);
        QCOMPARE(record.SourceFile, clip);
        QCOMPARE(record.DestFile, window.Output() + "/clip_(new)_ipod.mp4");
        QCOMPARE(record.DurationSec, 2);
        QCOMPARE(record.ZoomMode, std::string("lbox"));
        // The new row ends up selected and the list gets the focus.
        QCOMPARE(window.main->SelectedRow(), 0);
        QCOMPARE(window.main->focusWidget(), window.List());
        for (const char* button : {"btnStart", "btnStartBelow", "btnRemove", "btnClear"})
            QVERIFY2(window.main->findChild<QPushButton*>(button)->isEnabled(), button);
        // The probe's description of the file went to the log, then its length and size.
        QVERIFY(window.Log().contains("Duration"));
        QVERIFY(window.Log().contains(QString::number(std::filesystem::file_size(clip))));
        QCOMPARE(window.main->KivAVC.JobCount(), 0);
    }

    // Adding the same path twice in one batch, and again in a later batch, still leaves one row.
    // SourceCalls counts both dialog answers.
    void TheSameFileTwiceMakesOneRow() {
        Window window;
        const QString clip = Q(window.folders.Clip("twice.mp4"));
        window.Add({clip, clip});
        QCOMPARE(window.Rows().rowCount(), 1);
        window.Add({clip});
        QCOMPARE(window.Rows().rowCount(), 1);
        QCOMPARE(window.desktop.Files.SourceCalls, 2);
    }

    // The folder and the missing file are skipped without an error in the log, yet they still take
    // batch positions 0 and 1. The clip is therefore at 2.
    void FoldersAndVanishedFilesAddNothingButCountInTheBatch() {
        Window window;
        const QString folder = Q(window.folders.Folder().File("a folder"));
        std::filesystem::create_directory(folder.toStdString());
        const QString gone = Q(window.folders.Folder().File("gone.mp4"));
        const QString clip = Q(window.folders.Clip("kept.mp4"));
        window.Add({folder, gone, clip});
        QCOMPARE(window.Rows().rowCount(), 1);
        QCOMPARE(window.Rows().Record(0).BatchIndex, 2);
        QCOMPARE(window.Rows().Record(0).SourceFile, clip.toStdString());
        QVERIFY(!window.Log().contains("***File open error"));
    }

    // The junk file takes batch position 0 and gets no row, so the good clip is at 1. The error
    // line must have a blank line both before and after it.
    void AFileTheEngineCannotOpenIsLoggedAndLeftOut() {
        Window window;
        const std::string junk = window.folders.Folder().File("junk.mp4");
        std::ofstream(junk) << "this is no clip at all";
        const QString clip = Q(window.folders.Clip("good.mp4"));
        window.Add({Q(junk), clip});
        QCOMPARE(window.Rows().rowCount(), 1);
        QCOMPARE(window.Rows().Record(0).BatchIndex, 1);
        const QStringList lines = window.Log().split('\n');
        // error > 0 also makes lines[error - 1] a valid index.
        const int error = lines.indexOf(QRegularExpression(R"(\*\*\*File open error: .+)"));
        QVERIFY2(error > 0, qPrintable(window.Log()));
        QCOMPARE(lines[error - 1], QString());
        QCOMPARE(lines[error + 1], QString());
    }

    // With "clip_(new)_ipod.mp4" taken, the first add gets "new_1". Once "new_1" also exists on
    // disk, a same-named clip from another folder gets "new_2".
    void DestinationsTakeTheFirstFreeName() {
        Window window;
        std::filesystem::create_directories(window.Output());
        std::ofstream(window.Output() + "/clip_(new)_ipod.mp4") << "taken";
        const std::string first = window.folders.Clip("clip.avi");
        window.Add({Q(first)});
        QCOMPARE(window.Cell(0, 3), QString("clip_(new_1)_ipod.mp4"));
        std::ofstream(window.Output() + "/clip_(new_1)_ipod.mp4") << "taken";
        std::filesystem::create_directory(window.folders.Folder().File("other"));
        const std::string second = window.folders.Folder().File("other/clip.avi");
        std::filesystem::copy_file(first, second);
        window.Add({Q(second)});
        QCOMPARE(window.Cell(1, 3), QString("clip_(new_2)_ipod.mp4"));
    }

    // Each of the three rows gets the ".mp3" extension once, and the rows keep their batch
    // positions 0, 1 and 2.
    void ThreeFilesOfOneBatchEachEndInTheSuffixOnce() {
        Window window;
        // Preset 19 writes MP3 files.
        window.main->findChild<QComboBox*>("cbOutputFormat")->setCurrentIndex(19);
        QStringList clips;
        for (const char* name : {"one.mp4", "two.mkv", "three.avi"})
            clips << Q(window.folders.Clip(name));
        window.Add(clips);
        QCOMPARE(window.Rows().rowCount(), 3);
        const char* expected[] = {"one_(new)_ipod.mp3", "two_(new)_ipod.mp3",
                                  "three_(new)_ipod.mp3"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(window.Cell(row, 3), QString(expected[row]));
            QCOMPARE(window.Rows().Record(row).BatchIndex, row);
        }
    }

    // Removing row 1 of a, b, c keeps the selection at 1, which now holds c. Removing that last
    // row moves the selection to the new last row, 0.
    void RemovingSelectsTheRowThatTookItsPlaceOrTheNewLast() {
        Window window;
        QStringList clips;
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
            clips << Q(window.folders.Clip(name));
        window.Add(clips);
        window.main->SelectRow(1);
        window.Click("btnRemove");
        QCOMPARE(window.Rows().rowCount(), 2);
        QCOMPARE(window.main->SelectedRow(), 1);
        QCOMPARE(window.Cell(1, 0), clips[2]);
        window.Click("btnRemove");
        QCOMPARE(window.main->SelectedRow(), 0);
        QCOMPARE(window.Cell(0, 0), clips[0]);
        // The only row: the header and the columns go with it.
        window.Click("btnRemove");
        QCOMPARE(window.Rows().rowCount(), 0);
        QCOMPARE(window.Rows().columnCount(), 0);
        QVERIFY(window.List()->header()->isHidden());
        QCOMPARE(window.main->SelectedRow(), -1);
        // Nothing selected, nothing removed.
        window.Add({clips[0], clips[1]});
        // Clearing the list's selection means "&Remove" has no row to act on.
        window.List()->SelectRow(-1);
        window.Click("btnRemove");
        QCOMPARE(window.Rows().rowCount(), 2);
    }

    // After "&Clear", the same path a.mp4 is accepted again.
    void ClearEmptiesTheListAndItsColumns() {
        Window window;
        window.Add({Q(window.folders.Clip("a.mp4")), Q(window.folders.Clip("b.mp4"))});
        window.Click("btnClear");
        QCOMPARE(window.Rows().rowCount(), 0);
        QCOMPARE(window.Rows().columnCount(), 0);
        QVERIFY(window.List()->header()->isHidden());
        // A cleared list takes files again, the same ones too.
        window.Add({Q(window.folders.Folder().File("a.mp4"))});
        QCOMPARE(window.Rows().rowCount(), 1);
    }

    void CheckCommands() {
        Window window;
        QStringList clips;
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
            clips << Q(window.folders.Clip(name));
        window.Add(clips);
        // One mark per row: 'x' for checked, '-' for unchecked. For example, "x-x" means only row
        // 1 is unchecked.
        const auto checks = [&] {
            QString marks;
            for (int row = 0; row < 3; ++row)
                marks += window.Rows().Checked(row) ? 'x' : '-';
            return marks;
        };
        // Triggers the named action directly, as its menu entry would, and returns the marks that
        // result.
        const auto command = [&](const char* entry) {
            window.main->findChild<QAction*>(entry)->trigger();
            return checks();
        };
        // Trace from "xxx" with row 1 selected: uncheck gives "x-x", reverse gives "-x-", check
        // all gives "xxx", uncheck all gives "---", and check gives "-x-". With no selection,
        // uncheck changes nothing.
        window.main->SelectRow(1);
        QCOMPARE(command("Uncheck1"), QString("x-x"));
        QCOMPARE(command("ReserveCheck1"), QString("-x-"));
        QCOMPARE(command("CheckAll1"), QString("xxx"));
        QCOMPARE(command("UncheckAll1"), QString("---"));
        QCOMPARE(command("Check1"), QString("-x-"));
        window.List()->SelectRow(-1);
        QCOMPARE(command("Uncheck1"), QString("-x-"));
        // The drawn box takes a click, and the space bar toggles the selected row.
        window.List()->setFocus();
        // The box's rectangle is computed from row 2's bounds, so the click lands inside it.
        const QRect box = tarnwick::ui::TaskListDelegate::CheckBoxRect(window.List()->RowBounds(2));
        QTest::mouseClick(window.List()->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(checks(), QString("-xx"));
        QCOMPARE(window.main->SelectedRow(), 2);
        QTest::keyClick(window.List(), Qt::Key_Space);
        QCOMPARE(checks(), QString("-x-"));
    }

    // Emitting aboutToShow runs the enabling logic that would run when each menu opens, without
    // opening them.
    void MenuEntriesFollowTheList() {
        Window window;
        auto* edit = window.main->findChild<QMenu*>("Edit2");
        auto* popup = window.main->findChild<QMenu*>("PopupMenu");
        const auto entry = [&](const char* name) { return window.main->findChild<QAction*>(name); };
        const char* editEntries[] = {"Crop1",         "Trim1",  "CheckAll1", "UncheckAll1",
                                     "ReserveCheck1", "Check1", "Uncheck1"};
        const char* popupEntries[] = {"Crop2",   "Trim2",  "VideoInfomation1",
                                      "Remove2", "Clear2", "Start2"};
        const auto expect = [&](bool editEnabled, bool popupEnabled) {
            emit edit->aboutToShow();
            emit popup->aboutToShow();
            for (const char* name : editEntries)
                QVERIFY2(entry(name)->isEnabled() == editEnabled, name);
            for (const char* name : popupEntries)
                QVERIFY2(entry(name)->isEnabled() == popupEnabled, name);
            QVERIFY(entry("Add2")->isEnabled());
            QVERIFY(!entry("WaterMark1")->isVisible());
            QVERIFY(!entry("WaterMark2")->isVisible());
        };
        // The edit entries need rows, and the popup entries also need a selected row. "Add2" stays
        // enabled throughout, and both watermark entries stay hidden.
        expect(false, false);
        window.Add({Q(window.folders.Clip("a.mp4"))});
        expect(true, true);
        window.List()->SelectRow(-1);
        expect(true, false);
    }

    // A right-button press, not a full click, both selects the row under it and opens the popup.
    void ARightButtonPressOpensThePopupOverTheRow() {
        Window window;
        window.Add({Q(window.folders.Clip("a.mp4")), Q(window.folders.Clip("b.mp4"))});
        auto* popup = window.main->findChild<QMenu*>("PopupMenu");
        const QPoint onSecondRow = window.List()->RowBounds(1).center();
        QTest::mousePress(window.List()->viewport(), Qt::RightButton, {}, onSecondRow);
        // QTRY_VERIFY keeps polling until the popup is shown or its timeout runs out.
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(window.main->SelectedRow(), 1);
        QVERIFY(window.main->findChild<QAction*>("Remove2")->isEnabled());
        // Hiding the popup keeps it from staying open past the end of the test.
        popup->hide();
    }

    void RowsAreDrawnWhiteAndTintedInEveryThemeWithTheSelectionFramed() {
        Window window;
        QStringList clips;
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"})
            clips << Q(window.folders.Clip(name));
        window.Add(clips);
        TaskListView* list = window.List();
        QVERIFY(QTest::qWaitForWindowActive(window.main.get()));
        // The "Progress" cells are empty: their middle shows the row's background.
        const auto background = [&](const QImage& picture, int row) {
            const QRect bounds = list->RowBounds(row);
            const int x = list->columnViewportPosition(4) + 30;
            return picture.pixelColor(x, bounds.center().y()).rgb() & 0xFFFFFF;
        };
        // The frame's top line, above the empty "Progress" cell.
        const auto frame = [&](const QImage& picture, int row) {
            const QRect bounds = list->RowBounds(row);
            const int x = list->columnViewportPosition(4) + 30;
            return picture.pixelColor(x, bounds.top()).rgb() & 0xFFFFFF;
        };
        // The list must have the focus for the selected row to be drawn with the focused colours.
        list->setFocus();
        // For every theme, even rows are white and odd rows carry that theme's tint. Row 2, which
        // is selected, has the focused fill and a frame on its top line, while row 1's top line is
        // plain tint.
        for (int theme = 0; theme < tarnwick::app::ThemeCount; ++theme) {
            window.main->Themes().SetCurrent(theme);
            // The selection is set again after each theme change before the viewport is grabbed.
            window.main->SelectRow(2);
            const QImage picture = list->viewport()->grab().toImage();
            const QRgb tint = tarnwick::app::OddRowTint(theme);
            QCOMPARE(background(picture, 0), QRgb(0xFFFFFF));
            QCOMPARE(background(picture, 1), tint);
            QCOMPARE(background(picture, 3), tint);
            QCOMPARE(background(picture, 4), QRgb(0xFFFFFF));
            QCOMPARE(background(picture, 2), tarnwick::ui::TaskListDelegate::SelectedFocusedFill);
            QCOMPARE(frame(picture, 2), tarnwick::ui::TaskListDelegate::SelectedFocusedFrame);
            QCOMPARE(frame(picture, 1), tint);
        }
        // Without the focus the selection is drawn lighter.
        window.main->findChild<QComboBox*>("cbOutputFormat")->setFocus();
        // Focus moves away asynchronously, so the check polls until the list has lost it.
        QTRY_VERIFY(!list->hasFocus());
        const QImage unfocused = list->viewport()->grab().toImage();
        QCOMPARE(background(unfocused, 2), tarnwick::ui::TaskListDelegate::SelectedFill);
        QCOMPARE(frame(unfocused, 2), tarnwick::ui::TaskListDelegate::SelectedFrame);
    }

    void TheCheckBoxAndItsTickAreDrawnAtTheirPoints() {
        Window window;
        window.Add({Q(window.folders.Clip("a.mp4")), Q(window.folders.Clip("b.mp4"))});
        // Row 0 stays checked and row 1 is unchecked. Clearing the selection keeps a highlight
        // from changing the sampled pixels.
        window.main->Rows().SetChecked(1, false);
        window.List()->SelectRow(-1);
        const QImage picture = window.List()->viewport()->grab().toImage();
        // A pixel counts as dark when its gray level is below 80.
        const auto dark = [&](QPoint point) { return qGray(picture.pixel(point)) < 80; };
        for (int row = 0; row < 2; ++row) {
            const QPoint origin = window.List()->RowBounds(row).topLeft();
            // The box's left edge and top edge, and its inside away from the tick.
            QVERIFY(dark(origin + QPoint(2, 8)));
            QVERIFY(dark(origin + QPoint(8, 2)));
            // The tick's corner at (6, 11) only on the checked row.
            QCOMPARE(dark(origin + QPoint(6, 10)), row == 0);
        }
    }

    // Thirty clips of one deep folder with long names that differ only near their end: every
    // row's source shows what tells it apart, the whole path is its tip, and no column header
    // is cut.
    void RowsOfOneFolderShowTheirNamesAndHeadersShowWhole() {
        // The same clip is copied under 30 names that differ only in the day number near their
        // end, inside three nested folders.
        Window window;
        const std::filesystem::path folder = window.folders.Folder().Path() / "Holidays 2023" /
                                             "Family visit in the mountains" / "Camera roll";
        std::filesystem::create_directories(folder);
        const std::string first = window.folders.Clip("first.mp4");
        QStringList paths;
        for (int i = 1; i <= 30; ++i) {
            const auto path =
                folder / ("Family visit in the mountains, day " + std::to_string(i) + ".mp4");
            std::filesystem::copy_file(first, path);
            paths << Q(path.string());
        }
        window.Add(paths);
        QCOMPARE(window.Rows().rowCount(), 30);
        TaskListView* list = window.List();
        const QModelIndex source = window.Rows().index(7, TaskListModel::SourceColumn);
        // The tooltip of row 7's source cell is its whole path.
        QCOMPARE(source.data(Qt::ToolTipRole).toString(), paths[7]);

        // The source cells as drawn, compared between rows of the same tint.
        list->SelectRow(-1);
        const QImage picture = list->viewport()->grab().toImage();
        const int left = list->columnViewportPosition(TaskListModel::SourceColumn);
        const int width = list->columnWidth(TaskListModel::SourceColumn);
        QList<QImage> cells;
        // Rows are taken while they lie wholly inside the grabbed image, and at least five of them
        // are required.
        for (int row = 0; list->RowBounds(row).bottom() < picture.height(); row += 2)
            cells << picture.copy(
                QRect(left, list->RowBounds(row).top(), width, list->RowBounds(row).height()));
        QVERIFY(cells.size() >= 5);
        // Every pair of these cells must differ, so the visible part of each path still tells its
        // row apart.
        for (int a = 0; a < cells.size(); ++a)
            for (int b = a + 1; b < cells.size(); ++b)
                QVERIFY2(cells[a] != cells[b],
                         qPrintable(QString("rows %1 and %2").arg(2 * a).arg(2 * b)));

        // Each caption needs its text width plus the header margin on both sides.
        const int margin = list->header()->style()->pixelMetric(QStyle::PM_HeaderMargin);
        for (int column = 0; column < TaskListModel::ColumnCount; ++column) {
            const QString caption =
                window.Rows().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            QVERIFY2(list->header()->fontMetrics().horizontalAdvance(caption) + 2 * margin <=
                         list->columnWidth(column),
                     qPrintable(caption));
        }
    }

    // A path cut to its room keeps the file's name: the folder gives up its end.
    void ElidedPathKeepsTheFileName() {
        // These checks run on font metrics alone and need no window.
        const QFontMetrics metrics(QApplication::font());
        const QString folder = "/home/someone/Videos/Holidays 2023/Camera roll";
        const QString name = "portrait_rotated_(new).mp4";
        const QString path = folder + "/" + name;
        const int whole = metrics.horizontalAdvance(path);
        // When the width holds the whole path, the path is returned unchanged.
        QCOMPARE(tarnwick::ui::ElidedPath(path, metrics, whole), path);
        // The widths run from one pixel short of the whole path down to exactly the room for
        // "/h…/" plus the name. Each result keeps the name whole after an ellipsis and a slash,
        // and begins with "/h".
        for (const int width : {whole - 1, whole / 2, metrics.horizontalAdvance("/h…/" + name)}) {
            const QString shown = tarnwick::ui::ElidedPath(path, metrics, width);
            QVERIFY2(shown.endsWith(QChar(0x2026) + ("/" + name)), qPrintable(shown));
            QVERIFY2(shown.startsWith("/h"), qPrintable(shown));
            QVERIFY(metrics.horizontalAdvance(shown) <= width);
        }
        // Too narrow for the name: the name keeps its start and its end.
        const int narrowWidth = metrics.horizontalAdvance(name) - 10;
        const QString narrow = tarnwick::ui::ElidedPath(path, metrics, narrowWidth);
        QVERIFY2(narrow.startsWith("por") && narrow.endsWith("(new).mp4"), qPrintable(narrow));
        QVERIFY(metrics.horizontalAdvance(narrow) <= narrowWidth);
        // A bare name at its own width comes back whole.
        QCOMPARE(tarnwick::ui::ElidedPath(name, metrics, metrics.horizontalAdvance(name)), name);
    }

    // The list is still empty when its viewport is grabbed.
    void TheEmptyListShowsItsBackgroundPicture() {
        Window window;
        const QImage picture = window.List()->viewport()->grab().toImage();
        const QImage background(Q(tarnwick::app::ListBackgroundPicturePath()));
        QVERIFY(!background.isNull());
        // At three sample points the viewport's pixels equal the background picture's pixels at
        // the same coordinates.
        for (const QPoint point : {QPoint(5, 5), QPoint(60, 40), QPoint(200, 90)})
            QCOMPARE(picture.pixelColor(point).rgb(), background.pixelColor(point).rgb());
    }
};

TARNWICK_UI_TEST_MAIN(TaskListTest)
#include "task_list_test.moc"

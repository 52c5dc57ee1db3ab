// Files reaching the task list: "&Add", the program's arguments and a second launch (both
// through FileAdder::AddFiles) and a drop on the list give the same rows; a dropped folder
// adds its media files in order; the program's arguments are added once its window shows;
// hundreds of files arrive in order, with a progress dialog whose "Cancel" keeps the rows so
// far; an add waits for a modal window to close. How the last add went is said beside the
// command buttons and in the log.
#include "ui/ui_test_support.h"

#include "app/core/dropped_files.h"
#include "app/ui/add_progress_dialog.h"
#include "app/ui/application.h"
#include "app/ui/cover_window.h"
#include "app/ui/file_adder.h"
#include "app/ui/main_window.h"
#include "app/ui/task_list.h"
#include "fixtures/fixture_writer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace tarnwick::ui {
namespace {

namespace fs = std::filesystem;

std::string TextFile(const fs::path& path, const std::string& text = "not a clip\n") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
}

QStringList Strings(const std::vector<std::string>& paths) {
    QStringList list;
    for (const auto& path : paths)
        list << QString::fromStdString(path);
    return list;
}

// What "&Add" decides for a row: where it came from and where it goes.
using RowFacts = std::tuple<int32_t, std::string, std::string, int32_t>;

} // namespace

class FileAddingTest : public QObject {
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

    // The same selection by "&Add", by the arguments' way and by a drop: the same rows,
    // BatchIndex values and destinations; the file that is not media is said in the log.
    void everyWayGivesTheRowsOfAdd() {
        const std::string clip = folders_->Clip("a.mp4", 50);
        const std::vector<std::string> paths = {clip, folders_->Folder().File("gone.avi"),
                                                TextFile(folders_->Folder().Path() / "notes.txt"),
                                                clip, folders_->Clip("b.mkv")};

        desktop_->Files.SourceAnswers << Strings(paths);
        window_->btnAddClick();
        const std::vector<RowFacts> added = WaitForRows();
        QCOMPARE(added.size(), size_t{2});
        QCOMPARE(std::get<0>(added[1]), 4);
        QCOMPARE(std::get<2>(added[0]), folders_->Home() + "/tarnwick/a_(new)_ipod.mp4");
        QCOMPARE(std::get<3>(added[0]), 2);
        QCOMPARE(StatusLine(), QString("2 files added, 3 skipped"));
        QCOMPARE(Log().count("***File open error: "), 1);

        window_->btnClearClick();
        window_->Adder().AddFiles(Strings(paths));
        QCOMPARE(WaitForRows(), added);

        window_->btnClearClick();
        QVERIFY(Drop(Strings(paths)));
        QCOMPARE(WaitForRows(), added);
        QVERIFY(desktop_->Messages.shown.empty());
    }

    // A dropped folder: its media files at any depth in name order, whatever the case of
    // their extensions; hidden folders, a link back up the tree and other files left out; a
    // text file named like a clip is probed, skipped and said in the log.
    void droppedFolderAddsItsMediaFilesInOrder() {
        const fs::path root = folders_->Folder().Path() / "Phone";
        const std::string first = folders_->Clip("first.mp4");
        for (const char* name :
             {"VID_10.MP4", "VID_9.mov", "trip/day 1.Mkv", ".hidden/secret.mp4"}) {
            fs::create_directories((root / name).parent_path());
            fs::copy_file(first, root / name);
        }
        TextFile(root / "VID_11.mp4");
        TextFile(root / "readme.txt");
        fs::create_directory_symlink(root, root / "trip" / "back");

        QVERIFY(Drop({QString::fromStdString(root.string())}));
        const std::vector<RowFacts> rows = WaitForRows();
        QStringList sources;
        QList<int32_t> indexes;
        for (const auto& row : rows) {
            sources << QString::fromStdString(std::get<1>(row));
            indexes << std::get<0>(row);
        }
        const QString r = QString::fromStdString(root.string()) + "/";
        QCOMPARE(sources, QStringList({r + "trip/day 1.Mkv", r + "VID_9.mov", r + "VID_10.MP4"}));
        QCOMPARE(indexes, QList<int32_t>({0, 1, 2}));
        QCOMPARE(StatusLine(), QString("3 files added, 1 skipped"));
        QCOMPARE(Log().count("***File open error: "), 1);
        QVERIFY(desktop_->Messages.shown.empty());
    }

    // A dropped folder with a file of every kind the program converts, each written with the
    // codecs its container is known for: every one becomes a row.
    void aDroppedFolderTakesEveryKindTheProgramConverts() {
        const struct {
            const char* name;
            const char* video; // nullptr: none; "": the writer's choice
            const char* audio;
            const char* format = "";
        } kinds[] = {
            {"a.mp4", "", ""},
            {"a.m4v", "", "", "mp4"},
            {"a.mov", "", ""},
            {"a.mkv", "", ""},
            {"a.webm", "libvpx", "libvorbis"},
            {"a.avi", "", ""},
            {"a.flv", "flv", ""},
            {"a.wmv", "wmv2", "wmav2"},
            {"a.mpg", "", ""},
            {"a.mpeg", "", ""},
            {"a.vob", "", ""},
            {"a.ts", "", ""},
            {"a.m2ts", "", ""},
            {"a.mts", "", ""},
            {"a.dv", "dvvideo", "pcm_s16le"},
            {"a.3gp", "", ""},
            {"a.3g2", "", ""},
            {"a.rm", "rv10", "ac3"},
            {"a.ogv", "libtheora", "libvorbis"},
            {"a.gif", "gif", nullptr},
            {"a.mp3", nullptr, ""},
            {"a.m4a", nullptr, ""},
            {"a.aac", nullptr, ""},
            {"a.wav", nullptr, ""},
            {"a.flac", nullptr, "flac"},
            {"a.ogg", nullptr, "libvorbis"},
            {"a.oga", nullptr, "flac"},
            {"a.opus", nullptr, "libopus"},
            {"a.wma", nullptr, "wmav2"},
            {"a.jpg", "", nullptr},
            {"a.png", "", nullptr},
            {"a.bmp", "", nullptr},
        };
        const fs::path root = folders_->Folder().Path() / "Everything";
        fs::create_directories(root);
        QStringList expected;
        for (const auto& kind : kinds) {
            fixtures::ClipSpec spec;
            spec.format = kind.format;
            if (kind.video) {
                spec.video = fixtures::VideoSpec{};
                spec.video->codec = kind.video;
                spec.video->frameCount = 5;
                spec.video->width = 176;
                spec.video->height = 144;
                if (std::string(kind.video) == "dvvideo") {
                    spec.video->width = 720;
                    spec.video->height = 576;
                    spec.video->pixelFormat = AV_PIX_FMT_YUV420P;
                }
            }
            if (kind.audio) {
                spec.audio = fixtures::AudioSpec{};
                spec.audio->codec = kind.audio;
                spec.audio->durationSeconds = 0.2;
                spec.audio->sampleRate = 48000;
            }
            const std::string path = (root / kind.name).string();
            fixtures::WriteClip(path, spec);
            expected << QString::fromStdString(path);
        }
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return app::NameOrderLess(a.toStdString(), b.toStdString());
        });

        QVERIFY(Drop({QString::fromStdString(root.string())}));
        QStringList sources;
        for (const auto& row : WaitForRows())
            sources << QString::fromStdString(std::get<1>(row));
        QCOMPARE(sources, expected);
        QCOMPARE(Log().count("***File open error: "), 0);
    }

    // Three hundred files: the rows come in order, and the progress dialog waits for its half
    // second. (That the event loop turns between the rows is the probe workers' own test.)
    void manyFilesArriveInOrder() {
        const QStringList paths = ManyClips(300);
        window_->Adder().AddFiles(paths);
        QVERIFY(window_->Adder().Running());
        QVERIFY(!window_->Adder().ProgressDialog());
        const std::vector<RowFacts> rows = WaitForRows();
        QCOMPARE(rows.size(), size_t{300});
        for (size_t k = 0; k < rows.size(); ++k)
            QCOMPARE(std::get<1>(rows[k]), paths[static_cast<int>(k)].toStdString());
        QCOMPARE(StatusLine(), QString("300 files added, 0 skipped"));
    }

    // "Cancel" in the progress dialog, at the first row that arrives while it shows: the rows
    // so far stay, whenever that is.
    void cancelKeepsTheRowsSoFar() {
        const QStringList paths = ManyClips(300);
        window_->Adder().SetProgressDelay(std::chrono::milliseconds(0));
        int rowsAtCancel = -1;
        QString countShown;
        connect(&window_->Rows(), &QAbstractItemModel::rowsInserted, this, [&] {
            AddProgressDialog* dialog = window_->Adder().ProgressDialog();
            if (rowsAtCancel >= 0 || !dialog || !dialog->isVisible()) return;
            rowsAtCancel = window_->Rows().rowCount();
            countShown = dialog->findChild<QLabel*>("lblAdding")->text();
            QTest::mouseClick(dialog->findChild<QAbstractButton*>("btnCancelAdding"),
                              Qt::LeftButton);
        });
        window_->Adder().AddFiles(paths);
        const std::vector<RowFacts> rows = WaitForRows();
        QVERIFY2(rowsAtCancel > 0, "the dialog showed before the last row");
        QCOMPARE(rows.size(), size_t(rowsAtCancel));
        for (size_t k = 0; k < rows.size(); ++k)
            QCOMPARE(std::get<0>(rows[k]), static_cast<int32_t>(k));
        // The count shown is the rows before the one that just came.
        QCOMPARE(countShown, QString("Adding files: %1 of 300").arg(rowsAtCancel - 1));
        QVERIFY(!window_->Adder().ProgressDialog()->isVisible());
        QCOMPARE(StatusLine(), QString("Adding stopped: %1 file%2 added, 0 skipped")
                                   .arg(rowsAtCancel)
                                   .arg(rowsAtCancel == 1 ? "" : "s"));
        QVERIFY(Log().endsWith(StatusLine()));
        // A later add runs as usual.
        window_->Adder().AddFiles(paths.mid(rowsAtCancel, 3));
        QCOMPARE(WaitForRows().size(), size_t(rowsAtCancel + 3));
    }

    // The program's arguments (`tarnwick FILE...`) go to the list once the started main
    // window shows, in their order.
    void theArgumentsAreAddedOnceTheWindowShows() {
        const QStringList clips = {QString::fromStdString(folders_->Clip("second.mkv")),
                                   QString::fromStdString(folders_->Clip("first.mp4"))};
        const std::unique_ptr<ProgramWindows> windows = StartWindows(desktop_->Services, clips);
        TfrmMain& started = *windows->Main;
        QSignalSpy added(&started.Adder(), &FileAdder::finished);
        QVERIFY(added.wait(60000));
        QStringList sources;
        for (int row = 0; row < started.Rows().rowCount(); ++row)
            sources << QString::fromStdString(started.Rows().Record(row).SourceFile);
        QCOMPARE(sources, clips);
    }

    // Files handed over while a modal window is open (a run's progress window, a dialog)
    // wait for it to close.
    void anAddWaitsForAModalWindow() {
        const QString clip = QString::fromStdString(folders_->Clip("clip.mp4"));
        QDialog modal(window_.get());
        modal.setModal(true);
        modal.show();
        window_->Adder().AddFiles({clip});
        QVERIFY(window_->Adder().Busy());
        QVERIFY(!window_->Adder().Running());
        modal.close();
        QCOMPARE(WaitForRows().size(), size_t{1});
    }

private:
    // Waits for the adds to end, then gives the rows' facts in list order.
    std::vector<RowFacts> WaitForRows() {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!window_->Adder().Busy(), 180000); }();
        std::vector<RowFacts> rows;
        for (int row = 0; row < window_->Rows().rowCount(); ++row) {
            const app::TlvFilesRecord& record = window_->Rows().Record(row);
            rows.emplace_back(record.BatchIndex, record.SourceFile, record.DestFile,
                              record.DurationSec);
        }
        return rows;
    }

    // Drags the files over the list and drops them; whether the list took the drag.
    bool Drop(const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QWidget* list = window_->findChild<TaskListView*>("lvFiles")->viewport();
        const QPoint middle = list->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(list, &enter);
        if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction) return false;
        QDropEvent drop(QPointF(middle), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(list, &drop);
        return drop.isAccepted();
    }

    QStringList ManyClips(int count) {
        const fs::path first = folders_->Clip("many0000.mp4");
        QStringList paths{QString::fromStdString(first.string())};
        for (int i = 1; i < count; ++i) {
            const fs::path copy =
                first.parent_path() / QString("many%1.mp4").arg(i, 4, 10, QChar('0')).toStdString();
            fs::copy_file(first, copy);
            paths << QString::fromStdString(copy.string());
        }
        return paths;
    }

    QString StatusLine() const { return window_->findChild<QLabel*>("lblAddSummary")->text(); }
    QString Log() const { return window_->findChild<QPlainTextEdit*>("mmoLog")->toPlainText(); }

    std::unique_ptr<test::UiTestFolders> folders_;
    std::unique_ptr<test::TestDesktop> desktop_;
    std::unique_ptr<TfrmMain> window_;
};

} // namespace tarnwick::ui

TARNWICK_UI_TEST_MAIN(tarnwick::ui::FileAddingTest)
#include "file_adding_test.moc"

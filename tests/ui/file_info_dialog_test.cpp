// The file information dialog over real clips: a clip with and without sound, a long path,
// a container that keeps no bit rates, a file without pictures and one that does not open.

#include "ui/editor_test_support.h"

#include "app/core/source_label.h"
#include "app/ui/file_info_dialog.h"
#include "fixtures/fixture_writer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <filesystem>

namespace tarnwick::ui {

using Texts = QMap<QString, QString>;

// One dialog serves every test in this class: it is built in initTestCase, each test shows a
// record on it and then accepts it, and cleanupTestCase destroys it.
class FileInfoDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The dialog is built once and reused, so each test must close it before the next one
        // shows another file.
        dialog_ = std::make_unique<TfrmFileInfo>();
        // The second argument decides whether the clip carries sound; the "with sound" and
        // "without sound" rows expect audio facts only for the first clip.
        clips_.Short("sound.mp4", true);
        clips_.Short("mute.mp4", false);
        // Matroska keeps no bit rate of its streams.
        clips_.Short("unknown rate.mkv", false);
        // The folder name is long enough that the path inside it passes the length check in
        // aLongPathKeepsItsHeadAndExtension.
        const std::string folder = clips_.Path("a folder with a name long enough");
        std::filesystem::create_directory(folder);
        fixtures::WriteClip(folder + "/clip.mp4", fixtures::SimpleClip(25, false));
        // A sound-only file: the "no pictures" row expects every box to stay empty for it.
        clips_.Sound("sound.wav");
        // One spec serves two files: first an interlaced MPEG-2 transport stream, then the same
        // spec with codec and size changed for a DV file. The interlaced flag set here carries
        // over to the second write.
        fixtures::ClipSpec recording = fixtures::SimpleClip(5, false);
        recording.video->codec = "mpeg2video";
        recording.video->interlaced = true;
        fixtures::WriteClip(clips_.Path("recording.ts"), recording);
        recording.video->codec = "dvvideo";
        recording.video->width = 720;
        recording.video->height = 576;
        recording.video->pixelFormat = AV_PIX_FMT_YUV420P;
        fixtures::WriteClip(clips_.Path("camcorder.dv"), recording);
    }

    void showsTheFactsOfTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Texts>("expected");
        // The keys must match the widgets' object names exactly as ShowFor collects them. The map
        // has twelve entries, two labels and ten line edits.
        const Texts empty = {{"lblSourceName", ""}, {"lblFileLength", ""},  {"edtFormat", ""},
                             {"edtResloution", ""}, {"edtBitRate", ""},     {"edtFrameRate", ""},
                             {"edtTotalFrame", ""}, {"edtAudioForamt", ""}, {"edtAudioBitRate", ""},
                             {"edtSampleRate", ""}, {"edtChannel", ""},     {"edtInterlaced", ""}};
        Texts sound = empty;
        // QMap::insert with a map overwrites keys that already exist, so the result is the empty
        // map with these values filled in.
        sound.insert({{"lblFileLength", "1.000 Second"},
                      {"edtFormat", "mov,mp4,m4a,3gp,3g2,mj2"},
                      {"edtResloution", "160x120"},
                      {"edtBitRate", "+"},
                      {"edtAudioBitRate", "+"},
                      {"edtFrameRate", "25.00"},
                      {"edtTotalFrame", "25"},
                      {"edtInterlaced", "no"},
                      {"edtAudioForamt", "aac (LC) (mp4a / 0x6134706D)"},
                      {"edtSampleRate", "44100"},
                      {"edtChannel", "2"}});
        QTest::newRow("with sound") << "sound.mp4" << sound;
        // The silent clip shows the same picture facts as the sound clip, with the four audio
        // boxes blank.
        Texts mute = sound;
        for (const char* box : {"edtAudioForamt", "edtAudioBitRate", "edtSampleRate", "edtChannel"})
            mute[box] = "";
        QTest::newRow("without sound") << "mute.mp4" << mute;
        Texts unknown = mute;
        // The Matroska clip inherits the silent clip's values; only the format name changes, and
        // the video bit rate reads "0" instead of a positive number.
        unknown.insert({{"edtFormat", "matroska,webm"}, {"edtBitRate", "0"}});
        QTest::newRow("no bit rates") << "unknown rate.mkv" << unknown;
        // A file without video and a file that cannot be opened are both expected to leave every
        // box and label empty.
        QTest::newRow("no pictures") << "sound.wav" << empty;
        QTest::newRow("no file") << "missing.mp4" << empty;
    }
    void showsTheFactsOfTheFile() {
        QFETCH(QString, name);
        QFETCH(Texts, expected);
        const Texts shown = ShowFor(clips_.Path(name.toStdString()));
        // lblSourceName is skipped here and checked below only when the file opened. The rows that
        // expect empty boxes never compare the label at all.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // "+": a number the encoder decides, such as a bit rate the container keeps.
            if (it.value() == "+")
                QVERIFY2(shown[it.key()].toInt() > 0, qPrintable(it.key()));
            else if (it.key() != "lblSourceName")
                QCOMPARE(shown[it.key()], it.value());
        }
        // The dialog's label must equal what the app's own label function makes of the same path.
        // A non-empty format shows the file opened.
        if (!expected["edtFormat"].isEmpty())
            QCOMPARE(shown["lblSourceName"].toStdString(),
                     app::FileInfoSourceLabel(clips_.Path(name.toStdString())));
    }

    // A television recording's stream says it; a camcorder's DV file only in its pictures.
    void saysWhetherThePicturesAreInterlaced() {
        // Both files are expected to read the same field order, whether the container stream
        // states it or it is found only in the decoded pictures.
        QCOMPARE(ShowFor(clips_.Path("recording.ts"))["edtInterlaced"], "top field first");
        QCOMPARE(ShowFor(clips_.Path("camcorder.dv"))["edtInterlaced"], "top field first");
    }

    // The boxes of both groups stand in one column, in the tool-tip colour, also after the
    // theme changes.
    void theBoxesStandInOneColumnInTheToolTipColour() {
        // The dialog is shown directly rather than through ShowFor, so it stays open for the
        // geometry and painting checks; it is accepted at the end.
        app::TlvFilesRecord record;
        record.SourceFile = clips_.Path("sound.mp4");
        dialog_->ShowFile({&record, {}});
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        const QList<QLineEdit*> boxes = dialog_->findChildren<QLineEdit*>();
        // Ten boxes: the twelve keys in the data table minus the two labels.
        QCOMPARE(boxes.size(), 10);
        // Every box is mapped to dialog coordinates and must share the first box's left edge.
        const int left = boxes.first()->mapTo(dialog_.get(), QPoint()).x();
        for (QLineEdit* box : boxes)
            QCOMPARE(box->mapTo(dialog_.get(), QPoint()).x(), left);

        const QPalette before = QApplication::palette();
        // The check runs once with the current tool-tip colour and once with a different one. The
        // second pass proves the boxes follow a palette change rather than keeping a colour fixed
        // when they were created.
        for (const QColor tip : {before.color(QPalette::ToolTipBase), QColor(0xE0, 0xF0, 0xD0)}) {
            QPalette palette = before;
            palette.setColor(QPalette::ToolTipBase, tip);
            QApplication::setPalette(palette);
            // Right of any text, inside the frame.
            const auto face = [](QLineEdit* box) {
                const QImage picture = box->grab().toImage();
                // For a box 100 pixels wide and 20 high, the sample point is (94, 10).
                return picture.pixelColor(picture.width() - 6, picture.height() / 2).rgb();
            };
            for (QLineEdit* box : boxes)
                QTRY_COMPARE(face(box), tip.rgb());
        }
        // The original palette is restored so later tests do not inherit the changed tool-tip
        // colour.
        QApplication::setPalette(before);
        dialog_->accept();
    }

    // QtTest calls this after the last test function whatever its position in the class, so the
    // dialog is still alive for the test declared below.
    void cleanupTestCase() { dialog_.reset(); }

    void aLongPathKeepsItsHeadAndExtension() {
        const std::string path = clips_.Path("a folder with a name long enough") + "/clip.mp4";
        // This guard makes sure the path really is longer than the kept head, so the expected text
        // is a genuine cut.
        QVERIFY(path.size() >= 46);
        // The expected text is the first 40 characters, then "...", the extension without its dot,
        // and two trailing spaces.
        QCOMPARE(ShowFor(path)["lblSourceName"],
                 QString::fromStdString(path.substr(0, 40) + "...mp4  "));
    }

private:
    // Collects every named label and every line edit by object name. Unnamed labels, which hold
    // fixed captions, are left out. The dialog is accepted before returning so the next call
    // starts with it closed.
    Texts ShowFor(const std::string& path) {
        app::TlvFilesRecord record;
        record.SourceFile = path;
        dialog_->ShowFile({&record, {}});
        Texts shown;
        for (auto* label : dialog_->findChildren<QLabel*>())
            if (!label->objectName().isEmpty()) shown[label->objectName()] = label->text();
        for (auto* box : dialog_->findChildren<QLineEdit*>())
            shown[box->objectName()] = box->text();
        dialog_->accept();
        return shown;
    }

    // Declared before dialog_, so on destruction the dialog goes first and the clips last.
    test::EditorClips clips_;
    std::unique_ptr<TfrmFileInfo> dialog_;
};

} // namespace tarnwick::ui

TARNWICK_UI_TEST_MAIN(tarnwick::ui::FileInfoDialogTest)
#include "file_info_dialog_test.moc"

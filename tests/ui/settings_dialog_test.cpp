// The settings dialog of the main window, over a presets file of the test's own.
#include "ui/ui_test_support.h"

#include "app/core/app_paths.h"
#include "app/core/presets.h"
#include "app/ui/main_window.h"
#include "app/ui/settings_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <memory>

namespace tarnwick::ui {

// Each test gets a fresh folder, settings store, presets file, desktop and main window from
// init(). cleanup() resets the window before the desktop whose services it was built with.
class SettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The presets are written before the window is built and pointed at them, so the dialog reads
    // this file rather than the shipped one.
    void init() {
        folders_ = std::make_unique<test::UiTestFolders>();
        settings_ = std::make_unique<platform::IniStore>(folders_->SettingsFile());
        presets_ = std::make_unique<platform::IniStore>(folders_->Folder().File("presets.ini"));
        // Preset 1: video lists with a trailing ",", an H.264 coder of 0 in the presets file,
        // no audio encoder. Preset 2: sound only.
        const struct {
            // Key within the preset's section of the presets file.
            const char* key;
            // Comma-separated items for a list, or a plain value; "null" marks a list the preset
            // does not use.
            const char* value;
        } one[] = {{"VideoSize", "320x240,640x480,"},
                   {"VideoEncoder", "h264,mpeg-4,wmv9"},
                   {"iVideoEncoder", "1"},
                   {"VideoBitRate", "256,512"},
                   {"iVideoBitRate", "1"},
                   {"FrameRate", "25,29.97"},
                   {"AudioEncoder", "null"},
                   {"Volume", "100%,110%,x%"},
                   {"iVolume", "0"},
                   {"paraCoder", "0"}},
          two[] = {{"VideoEncoder", "null"},
                   {"AudioEncoder", "mp3"},
                   {"Channel", "mono 1 channel"},
                   {"Volume", "50%"}};
        // Preset 1 lives in section "formatInfo1" and preset 2 in "formatInfo2", so a preset's
        // index names its section.
        for (const auto& entry : one)
            presets_->WriteString("formatInfo1", entry.key, entry.value);
        for (const auto& entry : two)
            presets_->WriteString("formatInfo2", entry.key, entry.value);
        desktop_ = std::make_unique<test::TestDesktop>();
        window_ = std::make_unique<TfrmMain>(desktop_->Services);
        window_->Global().SetPresetsFile(presets_->Path());
        // OutPutFormat 1 makes the dialog open on preset 1, which every test below relies on.
        settings_->WriteInteger("settings", "OutPutFormat", 1);
        window_->show();
    }

    void cleanup() {
        window_.reset();
        desktop_.reset();
        folders_.reset();
    }

    // The saved index 2 points at the third item, the empty string that "320x240,640x480," splits
    // into because of its trailing comma.
    void showFillsTheListsFromThePresetsFile() {
        settings_->WriteInteger("formatInfo1", "iVideoSize", 2);
        Show();
        QCOMPARE(Combo("cbOutputFormat")->count(), app::PresetCount);
        QCOMPARE(Combo("cbOutputFormat")->currentIndex(), 1);
        QCOMPARE(Items("cmbVideoSize"), (QStringList{"320x240", "640x480", ""}));
        QCOMPARE(Combo("cmbVideoSize")->currentIndex(), 2);    // the saved choice
        // The presets file's iVideoEncoder of 1 does not pick the shown item; only a value saved
        // in the settings does. The file's i-values are what "Default" selects.
        QCOMPARE(Combo("cmbVideoEncoder")->currentIndex(), 0); // nothing saved: 0
        QVERIFY(Combo("cmbVideoSize")->isEnabled());
        QVERIFY(!Combo("cmbAudioEncoder")->isEnabled());
        QCOMPARE(Combo("cmbAudioEncoder")->count(), 0);
        // The presets file has no Samplerate key, so the list counts as unused.
        QVERIFY(!Combo("cmbSamplerate")->isEnabled()); // absent: "null"

        // A sound-only preset: no video encoder, so none of the four video lists is usable.
        Choose("cbOutputFormat", 2);
        // QVERIFY2 names the list that failed.
        for (const char* name :
             {"cmbVideoSize", "cmbVideoEncoder", "cmbVideoBitRate", "cmbFrameRate"})
            QVERIFY2(!Combo(name)->isEnabled(), name);
        QVERIFY(Combo("cmbAudioEncoder")->isEnabled());
        // The volume list is not refilled by a change of preset.
        QCOMPARE(Items("cmbVolume"), (QStringList{"100%", "110%", "x%"}));
    }

    // paraVolume starts at 300 so the test can tell a kept value from a rewritten one.
    void okWritesTheChoices() {
        settings_->WriteString("formatInfo1", "paraVolume", "300");
        Show();
        Combo("cmbVideoEncoder")->setCurrentIndex(0); // h264
        Combo("cmbVolume")->setCurrentIndex(1);       // 110%: a value the table does not know
        Click("btnOk");
        QCOMPARE(Read("settings", "OutPutFormat"), "1");
        // The presets file here has no Description key, so the text written comes from somewhere
        // other than this file.
        QCOMPARE(Read("formatInfo1", "Description"), "iPod Video H.264  (*.mp4)");
        QCOMPARE(Read("formatInfo1", "iVideoEncoder"), "0");
        QCOMPARE(Read("formatInfo1", "paraVideoEncoder"), "libx264");
        // Choosing h264 at index 0 writes a coder value that differs from the presets file's "0".
        QCOMPARE(Read("formatInfo1", "paraCoder"), "1"); // "0" in the presets file
        QCOMPARE(Read("formatInfo1", "paraVideoSize"), "320x240");
        // The audio list is empty because the preset's AudioEncoder is "null", so its current
        // index of -1 is written as is.
        QCOMPARE(Read("formatInfo1", "iAudioEncoder"), "-1"); // an empty list
        QCOMPARE(Read("formatInfo1", "paraVolume"), "300");   // kept
        QVERIFY(!Dialog()->isVisible());

        // Reopening the dialog shows a known volume: 100% maps to 256 and replaces the kept 300.
        Show();
        Combo("cmbVolume")->setCurrentIndex(0); // 100%
        Click("btnOk");
        QCOMPARE(Read("formatInfo1", "paraVolume"), "256");
    }

    // The bit rate is moved off its factory index first so that "Default" has something to change.
    // SettingsText compares the file's raw bytes.
    void defaultSelectsTheFactoryChoicesAndCancelWritesNothing() {
        Show();
        Combo("cmbVideoBitRate")->setCurrentIndex(0);
        const QByteArray before = SettingsText();
        Click("btnDefault");
        // The factory choices are the presets file's iVideoEncoder and iVideoBitRate, both 1.
        QCOMPARE(Combo("cmbVideoEncoder")->currentIndex(), 1);
        QCOMPARE(Combo("cmbVideoBitRate")->currentIndex(), 1);
        QCOMPARE(SettingsText(), before); // nothing written before "&Ok"
        Click("btnCancel");
        QCOMPARE(SettingsText(), before);
        QVERIFY(!Dialog()->isVisible());

        Show();
        Click("btnDefault");
        Click("btnOk");
        // With index 1, "mpeg-4" is written as "mpeg4" and "256,512" gives "512".
        QCOMPARE(Read("formatInfo1", "iVideoEncoder"), "1");
        QCOMPARE(Read("formatInfo1", "paraVideoEncoder"), "mpeg4");
        QCOMPARE(Read("formatInfo1", "iVideoBitRate"), "1");
        QCOMPARE(Read("formatInfo1", "paraVideoBitRate"), "512");
    }

    // Saved values of "mpeg4" at index 0 and volume 300 let the test see which writes happened
    // before the failure.
    void aValueThatDoesNotParseKeepsTheDialogOpen() {
        settings_->WriteString("formatInfo1", "paraVideoEncoder", "mpeg4");
        settings_->WriteString("formatInfo1", "iVideoEncoder", "0");
        settings_->WriteString("formatInfo1", "paraVolume", "300");
        Show();
        Combo("cmbVolume")->setCurrentIndex(2); // "x%"
        Click("btnOk");
        // The error goes through the desktop's message recorder instead of a real box, so the test
        // sees it and is not blocked by it.
        QCOMPARE(desktop_->Messages.shown.size(), size_t{1});
        QCOMPARE(desktop_->Messages.shown[0].text, "'x' is not a valid integer value.");
        QVERIFY(Dialog()->isVisible());
        // What was written before the volume stays written.
        QCOMPARE(Read("formatInfo1", "paraVideoEncoder"), "libx264");
        QCOMPARE(Read("formatInfo1", "paraVolume"), "300");
    }

    // "&Ok" selects the preset in the main window, which writes "OutPutFormat" only once.
    void okSelectsThePresetInTheMainWindow() {
        // The dialog takes its starting preset from the main window's list. Here that is 2, not
        // the 1 saved in init().
        auto* mainFormats = window_->findChild<QComboBox*>("cbOutputFormat");
        mainFormats->setCurrentIndex(2);
        Show();
        QCOMPARE(Combo("cbOutputFormat")->currentIndex(), 2);
        Choose("cbOutputFormat", 1);
        Click("btnOk");
        QCOMPARE(mainFormats->currentIndex(), 1);
        QCOMPARE(Read("settings", "OutPutFormat"), "1");
    }

    // The shipped presets: whatever a list offers shows whole in its box.
    void everyValueShowsWhole() {
        // The shipped presets file replaces the test's own, and the dialog is exposed so that its
        // widgets have their real sizes.
        window_->Global().SetPresetsFile(app::PresetsFilePath());
        Show();
        QVERIFY(QTest::qWaitForWindowExposed(Dialog()));
        for (int preset = 0; preset < app::PresetCount; ++preset) {
            Choose("cbOutputFormat", preset);
            // The preset list is skipped because only the lists that each preset fills are
            // checked.
            for (QComboBox* combo : Dialog()->findChildren<QComboBox*>()) {
                if (combo->objectName() == "cbOutputFormat") continue;
                // The option is filled from the combo box so that the style reports the text area
                // that box actually has.
                QStyleOptionComboBox option;
                option.initFrom(combo);
                const QRect field = combo->style()->subControlRect(
                    QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
                // Each item's text width plus 2 pixels must fit inside the edit field. For
                // example, text of 98 pixels needs a field at least 100 pixels wide.
                for (int item = 0; item < combo->count(); ++item)
                    QVERIFY2(combo->fontMetrics().horizontalAdvance(combo->itemText(item)) + 2 <=
                                 field.width(),
                             qPrintable(QString("preset %1: %2 in %3 pixels")
                                            .arg(preset)
                                            .arg(combo->itemText(item))
                                            .arg(field.width())));
            }
        }
        // The designed size, wider only where the font needs it.
        QVERIFY(Dialog()->width() >= 475);
        // The height is fixed at 360, while the width may grow past 475 to fit the font.
        QCOMPARE(Dialog()->height(), 360);
    }

private:
    // The dialog is opened through the main window's own button handler, the same way a click on
    // the button would open it.
    void Show() { window_->btnSettingsClick(); }
    // The whole settings file as bytes. A file that cannot be opened reads as empty, so a missing
    // file and an empty one compare equal.
    QByteArray SettingsText() const {
        QFile file(QString::fromStdString(settings_->Path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The dialog is looked up as a child of the main window, so it must exist once Show() has run.
    SettingsDialog* Dialog() const {
        auto* dialog = window_->findChild<SettingsDialog*>();
        Q_ASSERT(dialog);
        return dialog;
    }
    // Looks up a dialog combo box by its object name.
    QComboBox* Combo(const char* name) const {
        auto* combo = Dialog()->findChild<QComboBox*>(QString::fromUtf8(name));
        Q_ASSERT(combo);
        return combo;
    }
    // The item texts in order, including empty ones, so a trailing comma in a preset shows up as a
    // final "".
    QStringList Items(const char* name) const {
        QStringList items;
        for (int i = 0; i < Combo(name)->count(); ++i)
            items << Combo(name)->itemText(i);
        return items;
    }
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice. Emitting
    // it here runs whatever is connected to activated, as if the user had picked the item.
    void Choose(const char* name, int index) {
        Combo(name)->setCurrentIndex(index);
        emit Combo(name)->activated(index);
    }
    // A real mouse click, so the button's clicked handling runs as it would for a user.
    void Click(const char* name) {
        auto* button = Dialog()->findChild<QPushButton*>(QString::fromUtf8(name));
        Q_ASSERT(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // An absent key reads as "", which is what the comparisons would see for anything never
    // written.
    QString Read(const char* section, const char* key) const {
        return QString::fromStdString(settings_->ReadString(section, key, ""));
    }

    std::unique_ptr<test::UiTestFolders> folders_;
    std::unique_ptr<platform::IniStore> settings_;
    std::unique_ptr<platform::IniStore> presets_;
    std::unique_ptr<test::TestDesktop> desktop_;
    // Members are destroyed in reverse order, so the window goes before the desktop and folders it
    // uses.
    std::unique_ptr<TfrmMain> window_;
};

} // namespace tarnwick::ui

TARNWICK_UI_TEST_MAIN(tarnwick::ui::SettingsDialogTest)
#include "settings_dialog_test.moc"

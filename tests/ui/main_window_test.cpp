// The main window as the user first meets it: its size, controls, captions and menus, and the
// settings it reads and writes at start, show and close.
#include "ui/ui_test_support.h"

#include "app/core/app_paths.h"
#include "app/core/last_frame_probe.h"
#include "app/core/settings_keys.h"
#include "app/ui/about_box.h"
#include "app/ui/crop_editor.h"
#include "app/ui/handler_guard.h"
#include "app/ui/main_window.h"
#include "app/ui/progress_window.h"
#include "app/ui/trim_editor.h"
#include "platform/atomic_file.h"
#include "platform/convert.h"
#include "platform/ffmpeg_exception.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>

using tarnwick::test::TestDesktop;
using tarnwick::ui::TfrmMain;

namespace {

// Counts the times a widget is hidden.
class HideCounter : public QObject {
public:
    // The number of QEvent::Hide events seen so far on the watched object.
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++hides;
        // Returning false lets the event reach the widget; the filter only counts.
        return false;
    }
};

// Used to compare the settings file byte for byte before and after a window starts.
std::string Contents(const std::string& path) {
    std::string text;
    tarnwick::platform::ReadFileContents(path, text);
    return text;
}

// findChild returns nullptr when no action has that object name.
QAction* Entry(const QWidget& window, const char* name) { return window.findChild<QAction*>(name); }

// The Skin submenu's ticks, "x" for a ticked entry.
QString SkinTicks(const QWidget& window) {
    // One character per submenu entry in menu order. The seven skins give a seven-character string
    // such as "--x----".
    QString ticks;
    for (QAction* entry : window.findChild<QMenu*>("Skin1")->actions())
        ticks += entry->isChecked() ? 'x' : '-';
    return ticks;
}

// Emitting aboutToShow makes the window refresh the ticks without opening the menu. The ticks
// follow the stored setting at that moment.
void OpenSkinMenu(const QWidget& window) { emit window.findChild<QMenu*>("Skin1")->aboutToShow(); }

} // namespace

// Each test function gets fresh folders through init and cleanup. Each test builds its own window
// on a TestDesktop, whose recorders capture messages, opened URLs and dialog answers.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before every test, so each test starts with no settings file, as
    // AFirstStartUsesTheDefaults checks.
    void init() { folders_ = std::make_unique<tarnwick::test::UiTestFolders>(); }
    void cleanup() { folders_.reset(); }

    // The window size is checked again after an add, because an add sets the summary label and
    // must not make the window grow.
    void ShowsEveryControlAndEntryByNameAndCaption() {
        tarnwick::test::TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The designed 786 x 534, also once an add has said how it went.
        QCOMPARE(window.size(), QSize(786, 534));
        desktop.Files.SourceAnswers << QStringList{QString::fromStdString(folders_->Clip("a.mp4"))};
        window.btnAddClick();
        QVERIFY(tarnwick::test::WaitForAdds(window));
        QCOMPARE(window.findChild<QLabel*>("lblAddSummary")->text(), "1 file added, 0 skipped");
        QCOMPARE(window.size(), QSize(786, 534));
        QVERIFY(!window.findChild<QStatusBar*>());
        // The trailing space is part of the expected title.
        QCOMPARE(window.windowTitle(), QString("Tarnwick ver 1.33 "));

        // Object names and captions are kept exactly as the window defines them, "Brows" included.
        // The ampersand marks the Alt key letter.
        const std::pair<const char*, const char*> buttons[] = {
            {"btnAdd", "&Add"},           {"btnRemove", "&Remove"},   {"btnClear", "&Clear"},
            {"btnSettings", "&Settings"}, {"btnStart", "&Start"},     {"btnExit", "&Exit"},
            {"btnStartBelow", "&Start"},  {"btnOptions", "Settings"}, {"btnBrows", "Brows"},
            {"btnOpen", "Open"},          {"btnStop", "Stop"},        {"btnPause", "Pause"},
            {"btnResume", "Resume"}};
        for (const auto& [name, caption] : buttons) {
            auto* button = window.findChild<QAbstractButton*>(name);
            QVERIFY2(button, name);
            QCOMPARE(button->text(), QString(caption));
        }
        // The run controls and log are expected hidden on a window that has not started a run.
        for (const char* hidden : {"btnStop", "btnPause", "btnResume", "mmoLog"})
            QVERIFY2(!window.findChild<QWidget*>(hidden)->isVisible(), hidden);
        // These preview and list controls must all be visible; findChild would return null for a
        // missing name.
        for (const char* name :
             {"lvFiles", "cbOutputFormat", "edDirectory", "imgPreview", "imgPreview1", "lblPTS",
              "trcPreview", "imgbtnPlay", "imgbtnPause", "imgbtnStop", "imgbtnSnap"})
            QVERIFY2(window.findChild<QWidget*>(name)->isVisible(), name);
        QCOMPARE(window.findChild<QGroupBox*>()->title(), QString("Fast preview"));
        QCOMPARE(window.findChild<QLabel*>("lblPTS")->text(), QString("Time:"));
        QCOMPARE(window.findChild<QWidget*>("imgPreview")->size(), QSize(217, 188));
        QCOMPARE(window.findChild<QWidget*>("trcPreview")->width(), 209);
        QCOMPARE(window.findChild<QWidget*>("imgbtnSnap")->toolTip(),
                 QString("Save snapshot picture."));

        QStringList titles;
        for (QAction* menu : window.menuBar()->actions())
            titles << menu->text();
        // The menu bar's top-level titles, in this order.
        QCOMPARE(titles, QStringList({"&File", "&Edit", "&Tools", "&Help"}));
        // Every menu and pop-up action by object name and caption, names kept as the window spells
        // them. Add2 to Start2 have the same names as the File and Edit entries, with a different
        // suffix.
        const std::pair<const char*, const char*> entries[] = {
            {"Add1", "&Add"},
            {"Remove1", "&Remove"},
            {"Clear1", "&Clear"},
            {"Start1", "&Start"},
            {"Settings1", "Se&ttings"},
            {"Exit2", "&Exit"},
            {"Crop1", "&Crop"},
            {"Trim1", "&Trim"},
            {"WaterMark1", "&Water Mark"},
            {"CheckAll1", "&Check All"},
            {"UncheckAll1", "&Uncheck All"},
            {"ReserveCheck1", "&Reverse Check"},
            {"Check1", "C&heck"},
            {"Uncheck1", "U&ncheck"},
            {"Preference1", "&Preference"},
            {"Skin11", "Default"},
            {"Skin21", "Gray"},
            {"Skin31", "Orange"},
            {"Skin41", "Purple"},
            {"Skin51", "Red"},
            {"Skin61", "Green"},
            {"Skin71", "Light blue"},
            {"Help2", "&Help"},
            {"WebSite1", "&Web Site"},
            {"SupportandContact1", "&Support and Contact"},
            {"About", "&About"},
            {"Add2", "Add"},
            {"Remove2", "Remove"},
            {"Clear2", "Clear"},
            {"Crop2", "&Crop"},
            {"Trim2", "&Trim"},
            {"WaterMark2", "&Water Mark"},
            {"VideoInfomation1", "Video Infomation"},
            {"Start2", "Start"}};
        for (const auto& [name, caption] : entries) {
            auto* entry = window.findChild<QAction*>(name);
            QVERIFY2(entry, name);
            QCOMPARE(entry->text(), QString(caption));
        }
        QCOMPARE(window.findChild<QMenu*>("Skin1")->title(), QString("&Skin"));
    }

    void AFirstStartUsesTheDefaults() {
        // init made fresh folders, so no settings file exists yet.
        QVERIFY(!std::filesystem::exists(folders_->SettingsFile()));
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        QCOMPARE(window.Themes().Current(), std::optional<int>(0));
        QCOMPARE(window.findChild<QComboBox*>("cbOutputFormat")->currentIndex(), 0);
        // The format combo holds 21 presets, which is why the stored 40 in
        // AStoredFormatOutsideTheListSelectsTheFirst falls outside the list.
        QCOMPARE(window.findChild<QComboBox*>("cbOutputFormat")->count(), 21);
        const QString folder = QString::fromStdString(folders_->Home() + "/tarnwick");
        QCOMPARE(window.findChild<QLineEdit*>("edDirectory")->text(), folder);
        // Showing the folder wrote it: the line writes whatever it is given.
        QCOMPARE(tarnwick::app::ReadOutputFolder(folders_->Settings()), folder.toStdString());
        OpenSkinMenu(window);
        // With nothing stored, the test expects the second entry ticked while the theme in use is
        // 0.
        QCOMPARE(SkinTicks(window), QString("-x-----"));
        QCOMPARE(window.Themes().Current(), std::optional<int>(0));
        // Reading with the default "none" and getting it back proves opening the menu wrote no
        // skin key.
        QCOMPARE(folders_->Settings().ReadString("settings", "skinIndex", "none"),
                 std::string("none"));
    }

    void ChoosingASkinSwitchesTicksAndWritesItOnce() {
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        // The filter counts hides, so the test can check that choosing a new skin hides the window
        // exactly once.
        HideCounter hides;
        window.installEventFilter(&hides);
        OpenSkinMenu(window);
        // Skin31, the third entry, selects theme 2. The palette is set for the whole application,
        // and the window is visible again afterwards.
        Entry(window, "Skin31")->trigger();
        QCOMPARE(window.Themes().Current(), std::optional<int>(2));
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 tarnwick::ui::ThemePalette(2).color(QPalette::Window));
        QCOMPARE(SkinTicks(window), QString("--x----"));
        // Exactly one hide for one change of skin; the second trigger below must not add another.
        QCOMPARE(hides.hides, 1);
        // A window made afterwards shows in the same theme.
        tarnwick::ui::TfrmAbout later(window.Global(), desktop.Urls, &window);
        QCOMPARE(later.palette().color(QPalette::Button),
                 tarnwick::ui::ThemePalette(2).color(QPalette::Button));
        QVERIFY(window.isVisible());
        QCOMPARE(tarnwick::app::ReadSkinIndexForMenu(folders_->Settings()), 2);

        // The ticked one again: no hiding, no writing.
        tarnwick::app::WriteSkinIndex(folders_->Settings(), 5);
        OpenSkinMenu(window);
        // The refresh adds a tick for the stored 5 (sixth entry) and the third entry stays ticked.
        QCOMPARE(SkinTicks(window), QString("--x--x-"));
        Entry(window, "Skin31")->trigger();
        QCOMPARE(hides.hides, 1);
        QCOMPARE(SkinTicks(window), QString("--x--x-"));
        QCOMPARE(tarnwick::app::ReadSkinIndexForMenu(folders_->Settings()), 5);
        // Re-triggering the ticked entry leaves the theme, the hide count and the stored 5
        // untouched.
        QCOMPARE(window.Themes().Current(), std::optional<int>(2));
    }

    void AStoredThemeIsUsedAndOneOutOfRangeKeepsTheDesignTheme() {
        tarnwick::app::WriteSkinIndex(folders_->Settings(), 4);
        {
            TestDesktop desktop;
            TfrmMain window(desktop.Services);
            QCOMPARE(window.Themes().Current(), std::optional<int>(4));
        }
        tarnwick::app::WriteSkinIndex(folders_->Settings(), 9);
        const std::string before = Contents(folders_->SettingsFile());
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        // The stored 9 is out of range, so the window keeps theme 0. No tick is shown, the 9 stays
        // stored, and the settings file is left byte-identical.
        QCOMPARE(window.Themes().Current(), std::optional<int>(0));
        OpenSkinMenu(window);
        QCOMPARE(SkinTicks(window), QString("-------"));
        QCOMPARE(tarnwick::app::ReadSkinIndexForMenu(folders_->Settings()), 9);
        QCOMPARE(Contents(folders_->SettingsFile()), before);
    }

    void TheChosenFormatIsWrittenAtOnceAndSelectedAtTheNextStart() {
        {
            TestDesktop desktop;
            TfrmMain window(desktop.Services);
            window.show();
            auto* formats = window.findChild<QComboBox*>("cbOutputFormat");
            formats->setFocus();
            // Two Down presses from index 0 land on 2, and the value is stored at once, before the
            // window closes.
            QTest::keyClick(formats, Qt::Key_Down);
            QTest::keyClick(formats, Qt::Key_Down);
            QCOMPARE(formats->currentIndex(), 2);
            QCOMPARE(tarnwick::app::ReadOutputFormat(folders_->Settings()), 2);
        }
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        QCOMPARE(window.findChild<QComboBox*>("cbOutputFormat")->currentIndex(), 2);
        // The next start selects the stored format both in the combo and in PresetIndex.
        QCOMPARE(window.PresetIndex(), 2);
    }

    void AStoredFormatOutsideTheListSelectsTheFirst() {
        tarnwick::app::WriteOutputFormat(folders_->Settings(), 40);
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        QCOMPARE(window.findChild<QComboBox*>("cbOutputFormat")->currentIndex(), 0);
        // An index outside the list selects the first entry but does not overwrite the stored
        // value.
        QCOMPARE(tarnwick::app::ReadOutputFormat(folders_->Settings()), 40);
    }

    void BrowsStoresAChosenFolderAndOpenShowsTheStoredOne() {
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        auto* line = window.findChild<QLineEdit*>("edDirectory");
        const QString before = line->text();
        const QString chosen = QString::fromStdString(folders_->Folder().File("chosen"));
        // The answers are used in order: an empty string plays a cancelled chooser, then the
        // folder to pick.
        desktop.Files.FolderAnswers = {QString(), chosen};
        QTest::mouseClick(window.findChild<QPushButton*>("btnBrows"), Qt::LeftButton);
        QCOMPARE(line->text(), before); // nothing chosen
        QTest::mouseClick(window.findChild<QPushButton*>("btnBrows"), Qt::LeftButton);
        QCOMPARE(desktop.Files.FolderCalls, 2);
        QCOMPARE(line->text(), chosen);
        QCOMPARE(tarnwick::app::ReadOutputFolder(folders_->Settings()), chosen.toStdString());

        // Open hands the shown folder to the desktop as a local-file URL.
        QTest::mouseClick(window.findChild<QPushButton*>("btnOpen"), Qt::LeftButton);
        QCOMPARE(desktop.Urls.Opened, QList<QUrl>{QUrl::fromLocalFile(chosen)});
    }

    void OpenDoesNothingForAFolderOfTwoCharacters() {
        // A two-character folder path gives no call to open anything.
        tarnwick::app::WriteOutputFolder(folders_->Settings(), "/a");
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        QTest::mouseClick(window.findChild<QPushButton*>("btnOpen"), Qt::LeftButton);
        QVERIFY(desktop.Urls.Opened.isEmpty());
    }

    void HelpEntriesOpenTheUserGuide() {
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        // The three help entries each open the same local guide: the first with no fragment, the
        // others with "tarnwick" and "support".
        for (const char* entry : {"Help2", "WebSite1", "SupportandContact1"})
            Entry(window, entry)->trigger();
        const QUrl guide =
            QUrl::fromLocalFile(QString::fromStdString(tarnwick::app::UserGuidePath()));
        QCOMPARE(desktop.Urls.Opened.size(), 3);
        QCOMPARE(desktop.Urls.Opened[0], guide);
        QCOMPARE(desktop.Urls.Opened[1].fragment(), QString("tarnwick"));
        QCOMPARE(desktop.Urls.Opened[2].fragment(), QString("support"));
        for (const QUrl& url : desktop.Urls.Opened)
            QCOMPARE(url.adjusted(QUrl::RemoveFragment), guide);
    }

    // A button that shows only a picture has a name a screen reader can say, in every window
    // that has such buttons.
    void EveryButtonHasANameForAScreenReader() {
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        tarnwick::app::TLastFrameProbe lastFrame;
        tarnwick::ui::ProgressWindow progress(lastFrame, window.Settings(), desktop.Messages);
        tarnwick::ui::TfrmTrim trim(desktop.Messages);
        tarnwick::ui::TfrmCrop crop;
        int pictureButtons = 0;
        // Covers the main window, the progress window and both editors. A button with no text
        // shows only a picture and must carry an accessible name.
        for (const QWidget* top :
             std::initializer_list<const QWidget*>{&window, &progress, &trim, &crop})
            for (const QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
                // The toolkit's own (the menu bar's overflow arrow) say theirs themselves.
                if (!button->text().isEmpty() || button->objectName().startsWith("qt_")) continue;
                ++pictureButtons;
                QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
            }
        // Play, pause, stop and snapshot of the preview, the progress window's snapshot, and
        // play and pause of each editor.
        QCOMPARE(pictureButtons, 9);
    }

    void TheAboutBoxShowsTheProductAndOpensItsLink() {
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        tarnwick::ui::TfrmAbout* shown = nullptr;
        QString title, nameAndVersion, linkText;
        QColor hovered;
        // The about box runs modally, so the trigger returns only after the box closes. A zero
        // timer inspects and clicks the box from inside its own event loop.
        QTimer::singleShot(0, [&] {
            shown = qobject_cast<tarnwick::ui::TfrmAbout*>(QApplication::activeModalWidget());
            if (!shown) return;
            title = shown->windowTitle();
            nameAndVersion = shown->lblAppNameVer->text();
            for (QLabel* label : {shown->lblAppNameVer, shown->lbl1, shown->lbl2}) {
                // Each of the three labels is 160 pixels wide and its text must fit without
                // clipping.
                QCOMPARE(label->width(), 160);
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->text()));
            }
            linkText = shown->lblWebSite->text();
            QEvent enter(QEvent::Enter);
            // Sending Enter plays the pointer entering the link, which turns its text red.
            QApplication::sendEvent(shown->lblWebSite, &enter);
            hovered = shown->lblWebSite->palette().color(QPalette::WindowText);
            // Clicking the link opens the web address, then btn1 closes the box so the trigger can
            // return.
            QTest::mouseClick(shown->lblWebSite, Qt::LeftButton);
            QTest::mouseClick(shown->btn1, Qt::LeftButton);
        });
        Entry(window, "About")->trigger();
        QVERIFY(shown);
        QCOMPARE(title, QString("About"));
        QCOMPARE(shown->size(), QSize(300, 150));
        QCOMPARE(nameAndVersion, QString("Tarnwick ver 1.33 "));
        QCOMPARE(hovered, QColor(Qt::red));
        // The guide on this computer is named by its file, not by a path cut to the label.
        QCOMPARE(linkText, QString("tarnwick-guide.html"));
        QCOMPARE(desktop.Urls.Opened,
                 QList<QUrl>{QUrl(QString::fromStdString(window.Global().WebSiteAddress()))});
        QVERIFY(!shown->isVisible());
        // Made once, shown again.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        Entry(window, "About")->trigger();
        QCOMPARE(window.findChildren<tarnwick::ui::TfrmAbout*>().size(), 1);
    }

    void AltSStartsTheRunAndAltEOpensTheEditMenu() {
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const std::string clip = folders_->Clip("clip.mp4");
        desktop.Files.SourceAnswers = {{QString::fromStdString(clip)}};
        QTest::mouseClick(window.findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
        QVERIFY(tarnwick::test::WaitForAdds(window));
        // The only row is unchecked, so a started run has nothing to convert and shows its
        // warning.
        window.Rows().SetChecked(0, false);
        QWidget* focused = QApplication::focusWidget();
        // "&Start" twice and "&Settings": the key starts the run, which finds nothing checked.
        QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(desktop.Messages.shown.size(), size_t(1));
        QCOMPARE(desktop.Messages.shown[0].text,
                 std::string("Please select a file by clicking the check box!"));
        QCOMPARE(QApplication::focusWidget(), focused);
        // "&Exit" gives the key to the menu.
        auto* edit = window.findChild<QMenu*>("Edit2");
        // Alt+E matches the "&Exit" button and the "&Edit" menu. The menu must open and the window
        // must stay, so the button is not clicked.
        QTest::keyClick(window.windowHandle(), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(edit->isVisible());
        edit->hide();
        QVERIFY(window.isVisible());
    }

    void ExitClosesTheWindow() {
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        // Clicking Exit must leave the window hidden.
        QTest::mouseClick(window.findChild<QPushButton*>("btnExit"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }

    // Each case throws from a guarded handler. Every message has the caption "Tarnwick" and gains
    // a full stop unless it already ends in "." or "!": "Missing value:" becomes "Missing
    // value:.", while "Stopped!" and "Done." stay as they are. Only the FFmpeg error shows as a
    // warning.
    void AnErrorEscapingAHandlerIsShownByTheErrorRule() {
        TestDesktop desktop;
        TfrmMain window(desktop.Services);
        window.show();
        using tarnwick::app::TMessageIcon;
        struct Case {
            std::function<void()> raise;
            const char* text;
            TMessageIcon icon;
        };
        const Case cases[] = {
            {[] { throw tarnwick::platform::FFMpegException("Incorrect frame rate"); },
             "Incorrect frame rate.", TMessageIcon::Warning},
            {[] { throw std::runtime_error("Stream 2"); }, "Stream 2.", TMessageIcon::Error},
            {[] { throw std::runtime_error("Missing value:"); }, "Missing value:.",
             TMessageIcon::Error},
            {[] { throw tarnwick::platform::EConvertError("'x' is not a valid integer value"); },
             "'x' is not a valid integer value.", TMessageIcon::Error},
            {[] { throw std::runtime_error("Stopped!"); }, "Stopped!", TMessageIcon::Error},
            {[] { throw std::runtime_error("Done."); }, "Done.", TMessageIcon::Error},
        };
        QPushButton button;
        for (const Case& c : cases) {
            desktop.Messages.shown.clear();
            // Each case connects its own guarded callable and disconnects after the click, so a
            // click raises only the current case.
            const auto connection =
                QObject::connect(&button, &QPushButton::clicked, tarnwick::ui::Guarded(c.raise));
            QTest::mouseClick(&button, Qt::LeftButton);
            QObject::disconnect(connection);
            QCOMPARE(desktop.Messages.shown.size(), size_t(1));
            QCOMPARE(desktop.Messages.shown[0].caption, std::string("Tarnwick"));
            QCOMPARE(desktop.Messages.shown[0].text, std::string(c.text));
            QVERIFY(desktop.Messages.shown[0].icon == c.icon);
        }
        // A real handler: the open dialog failing in the middle of "&Add".
        desktop.Messages.shown.clear();
        // Throws from inside a real handler instead of returning an answer, which makes the Add
        // button's own code fail.
        struct FailingChooser : tarnwick::test::ScriptedFileChooser {
            QStringList ChooseSourceFiles(QWidget*) override {
                throw std::runtime_error("The dialog broke");
            }
        } failing;
        // Every service except the file chooser comes from desktop, so the failure lands in the
        // same message recorder.
        tarnwick::ui::Desktop broken{desktop.Messages,  failing,          desktop.Urls,
                                     desktop.Scheduler, desktop.PowerOff, desktop.Questions,
                                     desktop.Sleep,     desktop.Notices};
        TfrmMain second(broken);
        QTest::mouseClick(second.findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
        QCOMPARE(desktop.Messages.shown.size(), size_t(1));
        QCOMPARE(desktop.Messages.shown[0].text, std::string("The dialog broke."));
        // What escapes an event outside any handler is caught by the application object.
        desktop.Messages.shown.clear();
        // The throw happens in a timer outside any guarded handler. QTRY_COMPARE spins the event
        // loop until the message shows up.
        QTimer::singleShot(0, &second, [] { throw std::runtime_error("From a timer"); });
        QTRY_COMPARE(desktop.Messages.shown.size(), size_t(1));
        QCOMPARE(desktop.Messages.shown[0].text, std::string("From a timer."));
    }

private:
    // Recreated by init and released by cleanup around every test function.
    std::unique_ptr<tarnwick::test::UiTestFolders> folders_;
};

TARNWICK_UI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

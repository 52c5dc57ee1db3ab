#pragma once
// What the window tests share: a test main that makes the program's application object on the
// offscreen platform, a home and configuration folder of each test's own, the desktop answered
// by recorders, and real clips made at test time.

#include "app/app_test_support.h"
#include "app/ui/application.h"
#include "app/ui/desktop.h"
#include "app/ui/qt_desktop.h"
#include "platform/ini_store.h"
#include "support/test_support.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tarnwick::ui {
class TfrmMain;
}

namespace tarnwick::test {

// The file chooser answers what the test queued, one answer per call (nothing when the queue
// is empty), and counts the calls.
class ScriptedFileChooser : public ui::FileChooser {
public:
    QStringList ChooseSourceFiles(QWidget*) override;
    QString ChooseFolder(QWidget*) override;
    QList<QStringList> SourceAnswers;
    QList<QString> FolderAnswers;
    int SourceCalls = 0;
    int FolderCalls = 0;
};

// Counts the power-off requests; refuses them with `Refusal` when it is set.
class RecordingPowerOff : public app::TPowerOff {
public:
    void RequestPowerOff(std::function<void(const std::string&)> refused) override {
        ++Requests;
        if (!Refusal.empty()) refused(Refusal);
    }
    int Requests = 0;
    std::string Refusal;
};

// A clock that stands still until the test moves it, for what counts down against a deadline.
struct MovableClock {
    std::chrono::steady_clock::time_point Now = std::chrono::steady_clock::now();
    std::function<std::chrono::steady_clock::time_point()> Function() {
        return [this] { return Now; };
    }
};

// Answers each question with the next queued answer ("No" when none is queued) and keeps
// what was asked, and which answer Return would have given.
class RecordingQuestionBox : public ui::QuestionBox {
public:
    bool AskYesNo(const QString& caption, const QString& text, TDefault defaultAnswer) override {
        Asked << caption + ": " + text;
        Defaults << defaultAnswer;
        return !Answers.isEmpty() && Answers.takeFirst();
    }
    QList<bool> Answers;
    QStringList Asked;
    QList<TDefault> Defaults;
};

// Records the holds and releases of the sleep inhibitor; never reaches a bus.
class RecordingSleepInhibitor : public ui::SleepInhibitor {
public:
    void Hold(const QString& why) override {
        if (Held) return;
        Held = true;
        ++Holds;
        Reasons << why;
    }
    void Release() override {
        if (Held) ++Releases;
        Held = false;
    }
    bool Held = false;
    int Holds = 0;
    int Releases = 0;
    QStringList Reasons;
};

// Keeps the notifications with their actions, which a test may run as the user's click.
class RecordingNotifier : public ui::Notifier {
public:
    struct Notice {
        QString Summary, Body, ActionLabel;
        std::function<void()> Action;
    };
    void Notify(const QString& summary, const QString& body, const QString& actionLabel,
                std::function<void()> action) override {
        Notices.append({summary, body, actionLabel, std::move(action)});
    }
    QList<Notice> Notices;
};

class RecordingUrlOpener : public ui::UrlOpener {
public:
    void OpenUrl(const QUrl& url) override { Opened.append(url); }
    QList<QUrl> Opened;
};

// The desktop of one test: recorders and the real window-thread scheduler.
struct TestDesktop {
    RecordingMessageBox Messages;
    ScriptedFileChooser Files;
    RecordingUrlOpener Urls;
    ui::QtMainThreadScheduler Scheduler;
    RecordingPowerOff PowerOff;
    RecordingQuestionBox Questions;
    RecordingSleepInhibitor Sleep;
    RecordingNotifier Notices;
    ui::Desktop Services{Messages, Files, Urls, Scheduler, PowerOff, Questions, Sleep, Notices};
};

// A fresh home and configuration folder (no settings file yet) for one test function.
class UiTestFolders {
public:
    const TempFolder& Folder() const { return home_.Folder(); }
    std::string Home() const { return home_.Home(); }
    std::string SettingsFile() const;
    // The settings file, its folder made (a first start would seed it from the shipped one).
    platform::IniStore Settings() const;
    // A short real clip (160 x 120, 25 pictures a second, with sound) in the folder.
    std::string Clip(const std::string& name, int pictures = 25) const;

private:
    ScopedHome home_;
};

// Adding files runs off the window thread: waits, turning the event loop, until every add the
// window was given has ended. False after a generous timeout.
bool WaitForAdds(ui::TfrmMain& window);

// Runs the test object in the program's own application object, on the offscreen platform
// unless another is asked for.
int RunUiTests(QObject& tests, int argc, char** argv);

} // namespace tarnwick::test

#define TARNWICK_UI_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char** argv) {                                                              \
        TestClass tests;                                                                           \
        return tarnwick::test::RunUiTests(tests, argc, argv);                                      \
    }

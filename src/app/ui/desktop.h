#pragma once
// What the windows ask of the desktop: message boxes and questions, choosing files and folders,
// opening an address in the desktop's handler, running work on the window thread, keeping the
// computer awake, notifications, powering off. The program gets the real ones (qt_desktop.h);
// the window tests hand in recorders that answer for the user. Every function is called on the
// window thread, except MainThreadScheduler::Post.

#include "app/core/message_box.h"
#include "app/core/power_off.h"
#include "platform/main_thread.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace tarnwick::ui {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The open dialog of "&Add": existing files, several at once, under the five source
    // filters. Empty when the user cancels.
    virtual QStringList ChooseSourceFiles(QWidget* parent) = 0;
    // The output folder chooser, modal over the parent; empty when nothing was chosen.
    virtual QString ChooseFolder(QWidget* parent) = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens a web page, a local page or a folder with the desktop's handler for it.
    virtual void OpenUrl(const QUrl& url) = 0;
};

class QuestionBox {
public:
    virtual ~QuestionBox() = default;
    // The button that Return presses.
    enum class TDefault { No, Yes };
    // A modal box with "Yes" and "No"; true for "Yes".
    virtual bool AskYesNo(const QString& caption, const QString& text, TDefault defaultAnswer) = 0;
};

// Keeps the computer from sleeping or idling into its screen lock while a run converts.
class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    // Takes the hold (a second Hold while held changes nothing); without a login manager to
    // ask, nothing is held and nothing is said.
    virtual void Hold(const QString& why) = 0;
    // Gives the hold back, also one still being asked for.
    virtual void Release() = 0;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // A desktop notification with one action; `action` runs on the window thread when the
    // user picks it, perhaps long after (it must check that what it touches still exists).
    virtual void Notify(const QString& summary, const QString& body, const QString& actionLabel,
                        std::function<void()> action) = 0;
};

// The services one program run shares; all outlive the windows.
struct Desktop {
    app::TMessageBox& Messages;
    FileChooser& Files;
    UrlOpener& Urls;
    platform::MainThreadScheduler& Scheduler;
    // The end of a run may power the machine off; tests always give a recorder here, and for
    // the two buses below.
    app::TPowerOff& PowerOff;
    QuestionBox& Questions;
    SleepInhibitor& Sleep;
    Notifier& Notices;
};

} // namespace tarnwick::ui

/*
 * Builds the application object, decides between a window of its own and handing files to a
 * running instance over the session bus, starts the splash and main window, and runs the event
 * loop. RunProgram keeps a fixed order: arguments, application object, session instance, desktop
 * services, signal handling and last the windows. Callbacks made earlier reach the windows through
 * a pointer that stays empty until they exist.
 */
#include "app/ui/application.h"

#include "app/ui/cover_window.h"
#include "app/ui/file_adder.h"
#include "app/ui/handler_guard.h"
#include "app/ui/leaving_signals.h"
#include "app/ui/main_window.h"
#include "app/ui/program_arguments.h"
#include "app/ui/qt_desktop.h"
#include "app/ui/session_instance.h"

#include <QStyleFactory>
#include <QTimer>

#include <clocale>
#include <iostream>

namespace tarnwick::ui {

TarnwickApplication::TarnwickApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Runs in the constructor body, so it comes after the toolkit's own locale setup in the base
    // constructor.
    std::setlocale(LC_NUMERIC, "C");
    setStyle(QStyleFactory::create("Fusion"));
    setApplicationName("Tarnwick");
    // The desktop entry's name: the desktop finds the program's icon and name through it.
    setDesktopFileName(DesktopFileName);
}

bool TarnwickApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Returning false reports the event as not handled; the event loop keeps running.
        HandleEscapedError(std::current_exception());
        return false;
    }
}

ProgramWindows::ProgramWindows() = default;
// The main window goes first: the splash watches it.
ProgramWindows::~ProgramWindows() { Main.reset(); }

std::unique_ptr<ProgramWindows> StartWindows(Desktop& desktop, const QStringList& files) {
    auto windows = std::make_unique<ProgramWindows>();
    // The splash is shown before the main window is made, so it stays up during the main window's
    // construction.
    windows->Cover = std::make_unique<TfrmCover>();
    windows->Cover->ShowNow();
    windows->Main = std::make_unique<TfrmMain>(desktop);
    windows->Cover->HideWhenShowing(windows->Main.get());
    windows->Main->show();
    if (!files.isEmpty()) {
        TfrmMain* main = windows->Main.get();
        // A zero-delay timer runs the add from the event loop after the show; with the main window
        // as context the call is dropped if the window is destroyed first, and the file list is
        // copied into the lambda.
        QTimer::singleShot(0, main,
                           [main, files] { RunGuarded([&] { AddFromOutside(*main, files); }); });
    }
    return windows;
}

void AddFromOutside(TfrmMain& window, const QStringList& files) {
    window.raise();
    window.activateWindow();
    window.AddWhenIdle(files);
}

void LeaveProgram(TfrmMain* window, int signal) {
    // A null window, as before StartWindows returns, is skipped; the program still exits, signal
    // 15 with 143.
    if (window) window->LeaveOnSignal();
    // Every event loop ends, a box's or a dialog's too, not just the main window's.
    QCoreApplication::exit(128 + signal);
}

int RunProgram(int argc, char** argv) {
    ProgramArguments arguments;
    // Help or an argument error returns its exit code before any application object or window
    // exists.
    if (const auto exit = ParseProgramArguments(argc, argv, arguments, std::cout, std::cerr))
        return *exit;
    TarnwickApplication application(argc, argv);
    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<SessionInstance> session;
    if (!arguments.NewWindow) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        session = std::make_unique<SessionInstance>(bus, [&windows](const QStringList& files) {
            // Files handed over before the windows exist are dropped, since windows is still empty
            // then.
            if (windows && windows->Main) AddFromOutside(*windows->Main, files);
        });
        // Without a session bus every start has its own window.
        if (bus.isConnected() && !session->Register()) {
            // Registration failed while the bus is up. A successful handover ends this start with
            // 0; a failed one goes on with its own window and no session instance.
            session.reset();
            if (SessionInstance::HandOver(bus, arguments.Files)) return 0;
        }
    }
    QtDesktop desktop;
    const LeavingSignals leaving(
        [&windows](int signal) { LeaveProgram(windows ? windows->Main.get() : nullptr, signal); });
    windows = StartWindows(desktop.Services(), arguments.Files);
    const int exitCode = QApplication::exec();
    // The session instance is destroyed before the function returns, while the application object
    // still exists.
    session.reset();
    return exitCode;
}

} // namespace tarnwick::ui

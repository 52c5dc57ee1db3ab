#pragma once
// The program: the application object and the start of the windows.

#include "app/ui/desktop.h"

#include <QApplication>
#include <QStringList>

#include <memory>

namespace tarnwick::ui {

class TfrmCover;
class TfrmMain;

// The application object of the windows. After the toolkit's start it keeps the C library's
// numbers in the "C" locale (the toolkit takes the locale from the environment, and the media
// libraries read "29.97" with the C library), draws every window in one style, and catches
// whatever error a handler lets escape into the event loop.
class TarnwickApplication : public QApplication {
public:
    TarnwickApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The windows of a started program.
struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();
    std::unique_ptr<TfrmCover> Cover;
    std::unique_ptr<TfrmMain> Main;
};

// The start, after the application object: the splash shown and painted, the main window
// made (its creation steps) and shown; the splash goes once the main window shows. The files
// (the program's arguments) are added once the main window shows, as "&Add" would.
std::unique_ptr<ProgramWindows> StartWindows(Desktop& desktop, const QStringList& files = {});

// The name of the program's desktop entry, without ".desktop".
inline constexpr const char* DesktopFileName = "org.tarnwick.Tarnwick";

// Brings the window forward and adds the files (when there are any) as "&Add" would: the
// program's own arguments and the files a later start hands over.
void AddFromOutside(TfrmMain& window, const QStringList& files);

// The program is told to end by a signal: the main window (when there is one yet) stops its
// run and keeps its task list for the next start, and the program exits with 128 + signal.
void LeaveProgram(TfrmMain* window, int signal);

// The whole program: `tarnwick [--new-window] [FILE...]` (program_arguments.h). A start
// while another window of the session runs hands its files to that window and ends
// (session_instance.h). Returns when the main window has closed.
int RunProgram(int argc, char** argv);

} // namespace tarnwick::ui

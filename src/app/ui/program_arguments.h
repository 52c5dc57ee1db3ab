#pragma once
// The arguments of the desktop program: `tarnwick [--new-window] [FILE...]`, as a file
// manager's "Open With" runs it, plus --help and --version.

#include <QStringList>

#include <optional>
#include <ostream>

namespace tarnwick::ui {

struct ProgramArguments {
    // Open a window of its own instead of handing the files to the running one.
    bool NewWindow = false;
    // The files to add, as absolute paths (relative ones are taken from the working folder,
    // "file://" addresses become their paths).
    QStringList Files;
};

// Reads the arguments (argv[0] is the program). Returns the exit code when the program should
// end at once: 0 after --help or --version (printed to `out`), 2 after an unknown option
// (said on `err`). Needs no application object, so it works without a display.
std::optional<int> ParseProgramArguments(int argc, const char* const* argv,
                                         ProgramArguments& arguments, std::ostream& out,
                                         std::ostream& err);

} // namespace tarnwick::ui

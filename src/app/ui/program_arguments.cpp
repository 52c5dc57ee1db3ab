/*
 * Turns argv into a ProgramArguments without needing an application object. Each argument is
 * decoded from the local 8-bit encoding and handed to a QCommandLineParser that knows
 * --new-window, -h/--help and --version. The caller gets either an exit code to end with at once,
 * or std::nullopt with the fields filled. Help and version go to out, parse errors to err.
 */
#include "app/ui/program_arguments.h"

#include "app/core/program_version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

namespace tarnwick::ui {

std::optional<int> ParseProgramArguments(int argc, const char* const* argv,
                                         ProgramArguments& arguments, std::ostream& out,
                                         std::ostream& err) {
    // The list keeps argv[0]; QCommandLineParser::parse treats its first word as the program name
    // and skips it.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Converts video, audio and picture files for portable players. Each FILE is added to "
        "the task list; with a window already open in this session, the files go to it.");
    const QCommandLineOption newWindow("new-window",
                                       "Open a new window even when one is open already.");
    const QCommandLineOption help({"h", "help"}, "Show this help and end.");
    const QCommandLineOption version("version", "Show the version and end.");
    parser.addOptions({newWindow, help, version});
    parser.addPositionalArgument("FILE", "Files to add to the task list.", "[FILE...]");
    if (!parser.parse(words)) {
        err << "tarnwick: " << parser.errorText().toStdString() << "\n"
            << "Run with --help for more information.\n";
        return 2;
    }
    // Help is checked before version, so "tarnwick --help --version" prints the help and returns
    // 0.
    if (parser.isSet(help)) {
        // The parser's own help text wants an application object for the program's name.
        out << "Usage: tarnwick [--new-window] [FILE...]\n"
            << parser.applicationDescription().toStdString() << "\n\n"
            << "Options:\n"
            << "  --new-window  " << newWindow.description().toStdString() << "\n"
            << "  -h, --help    " << help.description().toStdString() << "\n"
            << "  --version     " << version.description().toStdString() << "\n";
        return 0;
    }
    if (parser.isSet(version)) {
        out << "tarnwick " << app::ProgramVersion() << "\n";
        return 0;
    }
    // The fields are only written when the program goes on, never on an exit path.
    arguments.NewWindow = parser.isSet(newWindow);
    for (const QString& word : parser.positionalArguments()) {
        const QUrl address(word);
        const QString path = address.isLocalFile() ? address.toLocalFile() : word;
        arguments.Files << QDir::cleanPath(QDir::current().absoluteFilePath(path));
    }
    return std::nullopt;
}

} // namespace tarnwick::ui

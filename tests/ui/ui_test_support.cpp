/*
 * Shared window-test helpers: file choosers that hand out queued answers in order, settings and
 * clip files under the test's own home, a wait for background adds, and a runner that builds the
 * program's application object on the offscreen platform.
 */
#include "ui/ui_test_support.h"

#include "app/core/app_paths.h"
#include "app/ui/file_adder.h"
#include "app/ui/main_window.h"
#include "fixtures/fixture_writer.h"

#include <cstdlib>
#include <filesystem>

namespace tarnwick::test {

QStringList ScriptedFileChooser::ChooseSourceFiles(QWidget*) {
    ++SourceCalls;
    // Each call takes the oldest queued answer; an empty queue gives an empty list.
    return SourceAnswers.isEmpty() ? QStringList() : SourceAnswers.takeFirst();
}

QString ScriptedFileChooser::ChooseFolder(QWidget*) {
    ++FolderCalls;
    return FolderAnswers.isEmpty() ? QString() : FolderAnswers.takeFirst();
}

std::string UiTestFolders::SettingsFile() const { return app::SettingsFilePath(); }

platform::IniStore UiTestFolders::Settings() const {
    std::filesystem::create_directories(app::SettingsFolder());
    return platform::IniStore(SettingsFile());
}

std::string UiTestFolders::Clip(const std::string& name, int pictures) const {
    const std::string path = Folder().File(name);
    fixtures::WriteClip(path, fixtures::SimpleClip(pictures, true));
    return path;
}

bool WaitForAdds(ui::TfrmMain& window) {
    // Turns the event loop while polling, giving up after 180000 ms, three minutes.
    return QTest::qWaitFor([&] { return !window.Adder().Busy(); }, 180000);
}

int RunUiTests(QObject& tests, int argc, char** argv) {
    // Overwrite flag 0: a platform already set in the environment is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::TarnwickApplication application(argc, argv);
    return QTest::qExec(&tests, argc, argv);
}

} // namespace tarnwick::test

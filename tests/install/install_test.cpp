// The programs as a user gets them from an install: `cmake --install` into a prefix of the
// test's own, the installed programs run from there (their files found in share/tarnwick), and
// the desktop metadata passes the desktop's own validators.
#include "app/core/program_version.h"
#include "app/core/source_filters.h"
#include "cli/process_runner.h"
#include "fixtures/fixture_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;

const char* const AppId = "org.tarnwick.Tarnwick";

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One install for the whole suite.
class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new test::TempFolder;
        installed_ = new ProcessResult(test::RunProcess(
            TARNWICK_CMAKE, {"--install", TARNWICK_BINARY_DIR, "--prefix", Prefix().string()}, {}));
    }
    static void TearDownTestSuite() {
        delete installed_;
        delete prefix_;
    }
    void SetUp() override {
        ASSERT_EQ(installed_->exitCode, 0) << installed_->out << installed_->err;
    }

    static fs::path Prefix() { return prefix_->Path(); }
    // With a home that holds no settings yet, and no display to show a window on.
    ProcessResult Run(const std::string& program, const std::vector<std::string>& args) const {
        return test::RunProcess((Prefix() / "bin" / program).string(), args,
                                {{"HOME", home_.File("home")},
                                 {"XDG_CONFIG_HOME", home_.File("config")},
                                 {"QT_QPA_PLATFORM", "xcb"},
                                 {"DISPLAY", ":9999"},
                                 {"WAYLAND_DISPLAY", ""}});
    }

    test::TempFolder home_;

private:
    static test::TempFolder* prefix_;
    static ProcessResult* installed_;
};

test::TempFolder* Install::prefix_ = nullptr;
ProcessResult* Install::installed_ = nullptr;

TEST_F(Install, PutsTheProgramsInBinAndTheirFilesInShare) {
    std::set<std::string> programs;
    for (const auto& entry : fs::directory_iterator(Prefix() / "bin"))
        programs.insert(entry.path().filename().string());
    std::set<std::string> expected{"tarnwick-cli"};
    if (TARNWICK_WITH_UI) expected.insert("tarnwick");
    EXPECT_EQ(programs, expected);

    const fs::path share = Prefix() / "share";
    std::vector<fs::path> files = {
        "tarnwick/tarnwickformat.ini",       "tarnwick/tarnwick.ini",
        "tarnwick/skin/lvBack.bmp",          "tarnwick/skin/tarnwickcover.jpg",
        "tarnwick/help/tarnwick-guide.html", "man/man1/tarnwick-cli.1.gz"};
    if (TARNWICK_WITH_UI)
        files.insert(files.end(),
                     {"applications/org.tarnwick.Tarnwick.desktop",
                      "icons/hicolor/scalable/apps/org.tarnwick.Tarnwick.svg",
                      "metainfo/org.tarnwick.Tarnwick.metainfo.xml", "man/man1/tarnwick.1.gz"});
    for (const fs::path& file : files)
        EXPECT_TRUE(fs::is_regular_file(share / file)) << file;
    // The hook module is machine code: below lib, not in share.
    EXPECT_TRUE(fs::is_regular_file(Prefix() / TARNWICK_INSTALL_MODULES_DIR / "boxhook.so"));
    // The media libraries are the system's: links to them, by absolute path from a prefix
    // outside /usr (the package's, under /usr, are relative).
    const fs::path codec = share / "tarnwick/LibAV/libavcodec.so.59";
    ASSERT_TRUE(fs::is_symlink(codec));
    EXPECT_TRUE(fs::read_symlink(codec).is_absolute()) << fs::read_symlink(codec);
    EXPECT_TRUE(fs::is_regular_file(codec));
}

TEST_F(Install, TheInstalledCommandLineConverts) {
    EXPECT_EQ(Run("tarnwick-cli", {"--version"}).out,
              std::string("tarnwick-cli ") + app::ProgramVersion() + "\n");
    const std::string clip = home_.File("clip.avi");
    fixtures::WriteClip(clip, fixtures::SimpleClip(25, true));
    const ProcessResult converted = Run("tarnwick-cli", {clip, "-p", "0", "-o", home_.File("out")});
    ASSERT_EQ(converted.exitCode, 0) << converted.out << converted.err;
    EXPECT_GT(fs::file_size(home_.File("out/clip_(new).mp4")), 1000u);
}

TEST_F(Install, TheInstalledWindowsProgramAnswersVersionWithoutADisplay) {
    if (!TARNWICK_WITH_UI) GTEST_SKIP() << "built without the windows";
    const ProcessResult version = Run("tarnwick", {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("tarnwick ") + app::ProgramVersion() + "\n");
}

TEST_F(Install, TheDesktopMetadataPassesTheValidators) {
    if (!TARNWICK_WITH_UI) GTEST_SKIP() << "built without the windows";
    const fs::path share = Prefix() / "share";
    const ProcessResult entry = test::RunProcess(
        "/usr/bin/desktop-file-validate",
        {(share / "applications" / (std::string(AppId) + ".desktop")).string()}, {});
    EXPECT_EQ(entry.exitCode, 0) << entry.out << entry.err;
    EXPECT_EQ(entry.out + entry.err, "");
    const ProcessResult metainfo =
        test::RunProcess("/usr/bin/appstreamcli",
                         {"validate", "--no-net",
                          (share / "metainfo" / (std::string(AppId) + ".metainfo.xml")).string()},
                         {});
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.out << metainfo.err;
    EXPECT_NE(ReadFile(share / "metainfo" / (std::string(AppId) + ".metainfo.xml"))
                  .find(std::string("<release version=\"") + app::ProgramVersion() + "\""),
              std::string::npos);
}

// "Open With" offers the program for every file the open dialog lists: each type the
// system's MIME database gives those extensions is in the desktop entry, and no other.
TEST_F(Install, TheDesktopEntryOpensTheFilesOfTheOpenDialog) {
    if (!TARNWICK_WITH_UI) GTEST_SKIP() << "built without the windows";
    const std::string entry =
        ReadFile(Prefix() / "share/applications" / (std::string(AppId) + ".desktop"));
    EXPECT_NE(entry.find("\nExec=tarnwick %F\n"), std::string::npos);
    EXPECT_NE(entry.find("\nCategories=AudioVideo;Video;AudioVideoEditing;\n"), std::string::npos);
    std::set<std::string> offered;
    const size_t start = entry.find("\nMimeType=");
    ASSERT_NE(start, std::string::npos);
    std::istringstream types(entry.substr(start + 10, entry.find('\n', start + 1) - start - 10));
    for (std::string type; std::getline(types, type, ';');)
        offered.insert(type);

    std::set<std::string> patterns;
    for (const std::string& pattern : app::SourceFileFilters().front().Patterns)
        patterns.insert(Lower(pattern));
    std::set<std::string> named;
    // weight:type:pattern[:flags] lines of the shared MIME database.
    std::ifstream globs("/usr/share/mime/globs2");
    ASSERT_TRUE(globs) << "the shared MIME database is missing";
    int matched = 0;
    for (std::string line; std::getline(globs, line);) {
        std::istringstream fields(line);
        std::string weight, type, pattern;
        std::getline(fields, weight, ':');
        std::getline(fields, type, ':');
        std::getline(fields, pattern, ':');
        // Qt's translation sources share ".ts" with MPEG transport streams.
        if (!patterns.count(Lower(pattern)) || type.rfind("text/", 0) == 0) continue;
        ++matched;
        named.insert(type);
        EXPECT_TRUE(offered.count(type)) << type << " (" << pattern << ")";
    }
    EXPECT_GT(matched, 40);
    for (const std::string& type : offered)
        EXPECT_TRUE(named.count(type)) << type << " names no extension of the open dialog";
}

} // namespace
} // namespace tarnwick

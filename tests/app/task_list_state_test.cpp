// The task list kept on disk against a crash: its text, its atomic replacement, the files left
// by programs that are gone, and the outputs a killed run left unfinished.

#include "app/app_test_support.h"
#include "app/core/task_list_state.h"
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace tarnwick::app {
namespace {

namespace fs = std::filesystem;

TTaskListState SampleState() {
    TTaskListState state;
    TSavedRow plain;
    plain.Record.SourceFile = "/videos/holiday.avi";
    plain.Record.DurationSec = 95;
    plain.TrimmedText = "95";
    plain.State = TRowState::Done;
    plain.ProgressText = "100%";
    TSavedRow edited;
    edited.Record.SourceFile = "/videos/odd\tname\nwith \\ breaks.mp4";
    edited.Record.BatchIndex = 3;
    edited.Record.DurationSec = 61;
    edited.Record.TrimStart = 5000;
    edited.Record.TrimLength = 10000;
    edited.Record.CropTop = 8;
    edited.Record.CropLeft = 2;
    edited.Record.CropBottom = 16;
    edited.Record.CropRight = 4;
    edited.Record.ZoomMode = "full";
    edited.Checked = false;
    edited.TrimmedText = "10";
    edited.State = TRowState::LeftOut;
    edited.ProgressText = "a\tcell";
    state.Rows = {plain, edited};
    state.Unfinished = {{1, "/out/odd_(new).mp4"}, {0, "/out/holiday_(new).mp4"}};
    return state;
}

void ExpectSame(const TTaskListState& a, const TTaskListState& b) {
    ASSERT_EQ(a.Rows.size(), b.Rows.size());
    for (size_t i = 0; i < a.Rows.size(); ++i) {
        const TlvFilesRecord &x = a.Rows[i].Record, &y = b.Rows[i].Record;
        EXPECT_EQ(x.SourceFile, y.SourceFile);
        EXPECT_EQ(a.Rows[i].Checked, b.Rows[i].Checked);
        EXPECT_EQ(a.Rows[i].TrimmedText, b.Rows[i].TrimmedText);
        EXPECT_EQ(a.Rows[i].State, b.Rows[i].State);
        EXPECT_EQ(a.Rows[i].ProgressText, b.Rows[i].ProgressText);
        EXPECT_EQ(std::tie(x.BatchIndex, x.DurationSec, x.TrimStart, x.TrimLength, x.CropTop,
                           x.CropLeft, x.CropBottom, x.CropRight, x.ZoomMode),
                  std::tie(y.BatchIndex, y.DurationSec, y.TrimStart, y.TrimLength, y.CropTop,
                           y.CropLeft, y.CropBottom, y.CropRight, y.ZoomMode));
    }
    ASSERT_EQ(a.Unfinished.size(), b.Unfinished.size());
    for (size_t i = 0; i < a.Unfinished.size(); ++i) {
        EXPECT_EQ(a.Unfinished[i].Row, b.Unfinished[i].Row);
        EXPECT_EQ(a.Unfinished[i].Path, b.Unfinished[i].Path);
    }
}

TEST(TaskListStateTest, TextRoundTripsAndRefusesWhatItDidNotWrite) {
    const std::string text = FormatTaskListState(SampleState());
    const auto back = ParseTaskListState(text);
    ASSERT_TRUE(back);
    ExpectSame(*back, SampleState());
    EXPECT_TRUE(ParseTaskListState(FormatTaskListState({})));

    const std::string damaged[] = {
        "",
        text.substr(0, text.size() / 2),                  // cut short
        text.substr(0, text.rfind("end")),                // no closing line
        "[settings]\nOutPutDir=/tmp\n",                   // another program's file
        "Tarnwick task list 3\nend\n",                    // another version's
        "Tarnwick task list 1\nrow\t1\tx\nend\n",         // a row without its fields
        "Tarnwick task list 1\noutput\t0\t/a.mp4\nend\n", // an output of no row
        "Tarnwick task list 1\nrow\t2\t0\t1\t0\t0\t0\t0\t0\t0\tlbox\t1\t/a\nend\n", // check 2
        "Tarnwick task list 1\nrow\t1\t0\t1\t0\t0\t0\t0\t0\t0\tlbox\t1\t/a\\q\nend\n",
        "Tarnwick task list 2\nrow\t1\t0\t1\t0\t0\t0\t0\t0\t0\tlbox\t1\tgone\t\t/a\nend\n",
        "Tarnwick task list 2\nrow\t1\t0\t1\t0\t0\t0\t0\t0\t0\tlbox\t1\t/a\nend\n", // v1 row
    };
    for (const std::string& bad : damaged)
        EXPECT_FALSE(ParseTaskListState(bad)) << bad;

    // The first version's file, written before the rows kept their states, is still read.
    const auto first = ParseTaskListState(
        "Tarnwick task list 1\nrow\t1\t0\t1\t0\t0\t0\t0\t0\t0\tlbox\t1\t/a\nend\n");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->Rows.size(), 1u);
    EXPECT_EQ(first->Rows[0].Record.SourceFile, "/a");
    EXPECT_EQ(first->Rows[0].State, TRowState::None);
}

// What a list left behind gives back: a start then converts what was left, and nothing twice.
TEST(TaskListStateTest, RecoveredRowsAreReadyToConvertTheRest) {
    test::TempFolder folder;
    const auto file = [&](const std::string& name, const std::string& content) {
        std::ofstream(folder.File(name)) << content;
        return folder.File(name);
    };
    const auto row = [&](const std::string& name, bool checked, TRowState state,
                         const std::string& cell) {
        TSavedRow saved;
        saved.Record.SourceFile = file(name, "source");
        saved.Checked = checked;
        saved.State = state;
        saved.ProgressText = cell;
        return saved;
    };
    TTaskListState killed; // by SIGKILL while converting c
    killed.Rows = {
        row("a.mp4", true, TRowState::Done, "100%"), row("b.mp4", true, TRowState::Failed, "40%"),
        row("c.mp4", true, TRowState::Converting, "12%"),
        row("d.mp4", true, TRowState::Waiting, ""), row("e.mp4", false, TRowState::None, "")};
    const std::string partial = file("c_(new).mp4", "half a file");
    const std::string placeholder = file("d_(new).mp4", "");
    const std::string converted = file("a_(new).mp4", "a whole file");
    killed.Unfinished = {{2, partial}, {3, placeholder}};
    TTaskListState signalled; // ended by a signal: the run stopped, its outputs removed
    signalled.Rows = {row("f.mp4", true, TRowState::Stopped, "30%"),
                      row("g.mp4", true, TRowState::LeftOut, "")};
    const TRecoveredRows recovered =
        RecoverLeftRows({{"killed.list", killed}, {"signalled.list", signalled}});
    struct Expected {
        bool checked;
        std::string cell;
    };
    const std::vector<Expected> expected{{false, "100%"}, {true, "40%"}, {true, ""}, {true, ""},
                                         {false, ""},     {true, ""},    {true, ""}};
    ASSERT_EQ(recovered.Rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recovered.Rows[i].Checked, expected[i].checked) << i;
        EXPECT_EQ(recovered.Rows[i].ProgressText, expected[i].cell) << i;
    }
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(placeholder));
    EXPECT_TRUE(fs::exists(converted));
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TaskListStateTest, WritesReplaceTheFileWholeAndOnlyAGoneProgramsFileIsLeft) {
    test::ScopedHome home;
    EXPECT_EQ(StateFolder(), home.State() + "/tarnwick/");
    auto running = std::make_unique<TTaskListStateFile>();
    ASSERT_TRUE(running->Write({}));
    // A reader that opened the old file keeps reading it whole: the new content arrives as
    // another file renamed over the name, never written into the old one.
    std::ifstream reader(running->Path());
    ASSERT_TRUE(running->Write(SampleState()));
    const std::string old{std::istreambuf_iterator<char>(reader), {}};
    EXPECT_EQ(old, FormatTaskListState({}));
    std::string now;
    ASSERT_TRUE(platform::ReadFileContents(running->Path(), now));
    EXPECT_EQ(now, FormatTaskListState(SampleState()));
    EXPECT_EQ(FilesIn(StateFolder()).size(), 2u); // the list and its lock, no temporary file

    // Its program still runs: nothing is offered.
    EXPECT_TRUE(TLeftStates().States().empty());

    // The program went without closing: its list is offered once, and gone when discarded.
    const std::string path = running->Path();
    running.reset();
    {
        TLeftStates left;
        ASSERT_EQ(left.States().size(), 1u);
        EXPECT_EQ(left.States()[0].Path, path);
        ASSERT_TRUE(left.States()[0].State);
        ExpectSame(*left.States()[0].State, SampleState());
        // Another start at the same moment does not get it too.
        EXPECT_TRUE(TLeftStates().States().empty());
        left.Discard();
    }
    EXPECT_TRUE(FilesIn(StateFolder()).empty());
    EXPECT_TRUE(TLeftStates().States().empty());

    // A normal close leaves nothing behind.
    TTaskListStateFile closing;
    ASSERT_TRUE(closing.Write(SampleState()));
    closing.Remove();
    EXPECT_TRUE(FilesIn(StateFolder()).empty());
}

TEST(TaskListStateTest, ADamagedLeftFileIsReportedWithoutRows) {
    test::ScopedHome home;
    fs::create_directories(StateFolder());
    const std::string path = StateFolder() + "tasks-1-2.list";
    ASSERT_TRUE(platform::ReplaceFileContents(path, "Tarnwick task list 1\nrow\t1\n"));
    TLeftStates left;
    ASSERT_EQ(left.States().size(), 1u);
    EXPECT_FALSE(left.States()[0].State);
    left.Discard();
    EXPECT_FALSE(fs::exists(path));
}

TEST(TaskListStateTest, OnlyUnfinishedOutputsOfTheirOwnAreRemoved) {
    test::TempFolder folder;
    const auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(folder.File(name)) << content;
        return folder.File(name);
    };
    const std::string partial = write("partial.mp4", "half a file");
    const std::string waiting = write("waiting.mp4", "");
    const std::string someone = write("someone.mp4", "a user's own file");
    fs::create_symlink(someone, folder.File("link.mp4"));
    struct Case {
        std::string path;
        bool wasRunning;
        bool removed;
    };
    const Case cases[] = {
        {partial, true, true},
        {waiting, false, true},
        {someone, false, false}, // written since: not an empty placeholder
        {folder.File("link.mp4"), true, false},
        {folder.File("gone.mp4"), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveUnfinishedOutput({0, c.path}, c.wasRunning), c.removed) << c.path;
        EXPECT_EQ(fs::exists(fs::symlink_status(c.path)),
                  !c.removed && c.path.find("gone") == std::string::npos)
            << c.path;
    }
    EXPECT_TRUE(fs::exists(someone));
}

} // namespace
} // namespace tarnwick::app

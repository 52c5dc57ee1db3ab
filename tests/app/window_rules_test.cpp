// The windows' rules that need no window: themes, the task list's menus and check commands,
// the open dialog's filters, which paths the add loop probes, and the user guide's address.
#include "app/core/app_paths.h"
#include "app/core/file_adding.h"
#include "app/core/source_filters.h"
#include "app/core/task_list_rules.h"
#include "app/core/themes.h"
#include "platform/optical_disc.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace tarnwick::app {
namespace {

// A stored theme index comes back unchanged only when it lies from 0 to ThemeCount - 1; the seven
// tints below line up with those indexes, and 7 is already out of range.
TEST(Themes, StoredIndexesAndTints) {
    for (int index = 0; index < ThemeCount; ++index)
        EXPECT_EQ(ThemeAtStart(index), index);
    // Negative or too-large stored values give no theme at all rather than a clamped one; the
    // index is streamed so a failing case names itself.
    for (int index : {-1, 7, 9, 1000})
        EXPECT_EQ(ThemeAtStart(index), std::nullopt) << index;
    const uint32_t tints[] = {0xE2E6F6, 0xECECEC, 0xF8F2E0, 0xF6E6F1, 0xF7E1E1, 0xE2F7E1, 0xE1F0F7};
    for (int index = 0; index < ThemeCount; ++index)
        EXPECT_EQ(OddRowTint(index), tints[index]);
    // With no theme chosen, the odd rows get a tint that matches none of the seven theme tints.
    EXPECT_EQ(OddRowTint(std::nullopt), 0xEBEBEBu);
    EXPECT_EQ(ThemeNames()[1], "Gray");
    EXPECT_EQ(ThemeNames()[6], "Light blue");
}

TEST(TaskListRules, MenusNeedRowsAndThePopupASelectionAndNoLiveRun) {
    // The edit entries need at least one row and no live run, and either condition alone turns
    // them off.
    EXPECT_FALSE(EditEntriesEnabled(0, false));
    EXPECT_TRUE(EditEntriesEnabled(1, false));
    EXPECT_FALSE(EditEntriesEnabled(1, true));
    struct Case {
        int rows, selected;
        bool runLive, enabled;
    };
    // The popup entries also need a selection that is a real row: -1 means none, and 3 with three
    // rows is one past the last; a live run turns off even a valid selection.
    for (const Case& c :
         {Case{0, -1, false, false}, Case{0, 0, false, false}, Case{3, -1, false, false},
          Case{3, 0, false, true}, Case{3, 2, false, true}, Case{3, 3, false, false},
          Case{3, 0, true, false}})
        EXPECT_EQ(PopupEntriesEnabled(c.rows, c.selected, c.runLive), c.enabled)
            << c.rows << " " << c.selected << " " << c.runLive;
}

TEST(TaskListRules, CheckCommands) {
    using C = TCheckCommand;
    struct Case {
        C command;
        bool checked, selected;
        std::optional<bool> result;
    };
    // An empty optional means the row is left as it is. The Selected commands touch only selected
    // rows, while the other three commands ignore the selection, and ReverseCheck flips the
    // current state.
    const Case cases[] = {
        {C::CheckAll, false, false, true},       {C::UncheckAll, true, true, false},
        {C::ReverseCheck, true, false, false},   {C::ReverseCheck, false, true, true},
        {C::CheckSelected, false, true, true},   {C::CheckSelected, false, false, std::nullopt},
        {C::UncheckSelected, true, true, false}, {C::UncheckSelected, true, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAfterCommand(c.command, c.checked, c.selected), c.result)
            << static_cast<int>(c.command) << " " << c.checked << " " << c.selected;
}

TEST(TaskListRules, RowSelectedAfterARemoval) {
    EXPECT_EQ(RowToSelectAfterRemoval(1, 2), 1); // the next row took its place
    EXPECT_EQ(RowToSelectAfterRemoval(2, 2), 1); // the last went: the new last
    EXPECT_EQ(RowToSelectAfterRemoval(0, 0), -1);
}

TEST(SourceFilters, FiveFiltersWhoseFirstIsTheOtherThreeTogether) {
    const auto& filters = SourceFileFilters();
    ASSERT_EQ(filters.size(), 5u);
    const char* descriptions[] = {"Video/Audio/Picture Files", "Video Files", "Audio Files",
                                  "Picture Files", "All Files"};
    for (size_t i = 0; i < filters.size(); ++i)
        EXPECT_EQ(filters[i].Description, descriptions[i]);
    EXPECT_EQ(filters[1].Patterns.size(), 29u);
    EXPECT_EQ(filters[2].Patterns.size(), 22u);
    EXPECT_EQ(filters[3].Patterns.size(), 5u);
    // The first filter must equal the video, audio and picture patterns joined in that order, 29 +
    // 22 + 5 = 56, so the combined list can neither drift from the three groups nor reorder them.
    std::vector<std::string> together = filters[1].Patterns;
    for (size_t i : {2u, 3u})
        together.insert(together.end(), filters[i].Patterns.begin(), filters[i].Patterns.end());
    EXPECT_EQ(filters[0].Patterns, together);
    EXPECT_EQ(filters[1].Patterns.front(), "*.AVI");
    // The last filter matches everything through one bare star pattern.
    EXPECT_EQ(filters[4].Patterns, std::vector<std::string>{"*"});
}

TEST(FileAdding, OnlyRegularFilesAreProbed) {
    // A pipe or a device would keep the probe reading for ever.
    test::TempFolder folder;
    const std::string file = folder.File("clip.mp4");
    std::ofstream(file) << "x";
    const std::string pipe = folder.File("pipe.mp4");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = folder.File("link.mp4");
    std::filesystem::create_symlink(file, link);
    EXPECT_TRUE(IsAddableFile(file));
    // A link is judged by what it points to, so a link to a regular file can be added.
    EXPECT_TRUE(IsAddableFile(link));
    EXPECT_FALSE(IsAddableFile(pipe));
    EXPECT_FALSE(IsAddableFile(folder.Path().string()));
    EXPECT_FALSE(IsAddableFile(folder.File("missing.mp4")));
    EXPECT_FALSE(IsAddableFile("/dev/zero"));
}

TEST(OpticalDisc, TheFileSystemTypesOfDiscs) {
    EXPECT_TRUE(platform::IsOpticalDiscFileSystem(0x9660));     // iso9660
    EXPECT_TRUE(platform::IsOpticalDiscFileSystem(0x15013346)); // udf
    EXPECT_FALSE(platform::IsOpticalDiscFileSystem(0xEF53));    // ext4
    // The temporary folder is expected to sit on an ordinary disk file system, so the path check
    // must answer no.
    EXPECT_FALSE(platform::IsOnOpticalDisc(test::TempFolder().Path().string()));
}

TEST(UserGuide, AddressIsAFileUrlWithItsSection) {
    const std::string path = UserGuidePath();
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(UserGuideAddress(), "file://" + path);
    EXPECT_EQ(UserGuideAddress("support"), "file://" + path + "#support");
    // Space, number sign and percent sign become %20, %23 and %25 while slashes stay, so a number
    // sign in a file name is not read as the start of a section.
    EXPECT_EQ(FileUrl("/tmp/a b/x#y%.html"), "file:///tmp/a%20b/x%23y%25.html");
    // Bytes above the ASCII range are escaped one by one in upper-case hex, so two bytes give two
    // escapes.
    EXPECT_EQ(FileUrl("/\xC3\xA9"), "file:///%C3%A9");
}

} // namespace
} // namespace tarnwick::app

// Adding files: the add loop's decisions over real probes, the probing workers with their
// threads and in-order hand-over, and what a dropped folder tree adds.
#include "app/app_test_support.h"
#include "app/core/dropped_files.h"
#include "app/core/file_adding.h"
#include "app/core/library_loading.h"
#include "app/core/probe_workers.h"
#include "app/core/settings_keys.h"
#include "fixtures/fixture_writer.h"
#include "platform/ini_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarnwick::app {
namespace {

namespace fs = std::filesystem;
using TKind = TProbedFile::TKind;

// Writes a plain text file, creating missing parent folders first, and returns its path so the
// call can sit inside an initializer; an empty text gives a zero-byte file, which the batch test
// uses as a picture that cannot be opened.
std::string TextFile(const std::string& path, const std::string& text = "not a clip\n") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
    return path;
}

// Each test gets its own home folder, a message box that records instead of showing, and a
// converter whose media libraries SetUp loads before any probe runs.
class FileAdding : public ::testing::Test {
protected:
    void SetUp() override {
        test::LoadLibrariesOrFail();
        // The loader's message callback is ignored; only its success is checked, so a test stops
        // here if the libraries are missing.
        ASSERT_TRUE(LoadMediaLibraries(converter, [](const std::string&) {}));
    }

    // Writes a generated clip with the given number of pictures into the home folder; the second
    // SimpleClip argument asks for a sound stream as well.
    std::string Clip(const std::string& name, int pictures = 25) {
        const std::string path = home.Folder().File(name);
        fixtures::WriteClip(path, fixtures::SimpleClip(pictures, true));
        return path;
    }
    // The batch puts its destinations under the "tarnwick" folder of the home, as the expected
    // DestFile values below show.
    std::string Output(const std::string& name) const { return home.Home() + "/tarnwick/" + name; }

    test::ScopedHome home;
    test::RecordingMessageBox messages;
    component::TKivAVConverter converter;
};

// One selection with every kind of path: the rows, their BatchIndex (counting skipped paths)
// and destinations, the log's reasons, and the counts of the summary.
TEST_F(FileAdding, BatchAddsOpenedFilesInOrderAndSkipsTheRest) {
    const std::string clip = Clip("clip.avi", 50);
    const std::string listed = Clip("listed.avi");
    const std::string second = Clip("second.mkv");
    const std::string notes = TextFile(home.Folder().File("notes.mp4"));
    const std::string emptyPicture = TextFile(home.Folder().File("empty.png"), "");
    fs::create_directories(home.Home() + "/tarnwick");
    // A destination of that name exists already: the row names the next free one.
    TextFile(Output("second_(new)_ipod.mp4"));
    // Index by index: 0 a clip, 1 a folder, 2 a missing file, 3 a path already listed, 4 text
    // named like a clip, 5 the clip of index 0 again, 6 an empty picture, 7 a second clip; only 0
    // and 7 should become rows.
    const std::vector<std::string> paths = {clip,
                                            home.Folder().Path().string(),
                                            home.Folder().File("gone.avi"),
                                            listed,
                                            notes,
                                            clip,
                                            emptyPicture,
                                            second};

    std::vector<TlvFilesRecord> rows;
    std::vector<std::string> log;
    TAddSink sink;
    // Answers both for the list already shown and for rows added in this batch, which is what
    // turns index 5 into a duplicate of row 0.
    sink.IsListed = [&](const std::string& path) {
        if (path == listed) return true;
        for (const auto& row : rows)
            if (row.SourceFile == path) return true;
        return false;
    };
    sink.Log = [&](const std::string& line) { log.push_back(line); };
    sink.Added = [&](const TlvFilesRecord& record) { rows.push_back(record); };
    const platform::IniStore settings(home.Config() + "/tarnwick/tarnwick.ini");
    const platform::IniStore presets((test::ExecutableFolder() / "tarnwickformat.ini").string());
    TAddBatch batch(converter, paths, 0, settings, presets, messages, sink);
    // Drives the batch as the probe workers would: only wanted paths are probed, the others arrive
    // as NotProbed, and Take sees every index once and in order.
    for (size_t k = 0; k < paths.size(); ++k) {
        TProbedFile probed;
        if (batch.WantsProbe(k))
            probed = ProbeFileForAdding(converter, paths[k]);
        else
            probed.Kind = TKind::NotProbed;
        batch.Take(k, probed);
    }

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].BatchIndex, 0);
    EXPECT_EQ(rows[0].SourceFile, clip);
    EXPECT_EQ(rows[0].DestFile, Output("clip_(new)_ipod.mp4"));
    // Fifty pictures of the fixture clip make two seconds.
    EXPECT_EQ(rows[0].DurationSec, 2);
    // BatchIndex counts the skipped paths too, so the last path keeps its index 7; "new_1" because
    // the plain "(new)" name was made to exist above.
    EXPECT_EQ(rows[1].BatchIndex, 7);
    EXPECT_EQ(rows[1].DestFile, Output("second_(new_1)_ipod.mp4"));
    EXPECT_FALSE(batch.WantsProbe(3));
    EXPECT_EQ(batch.AddedCount(), 2u);
    EXPECT_EQ(batch.SkippedCount(), 6u);
    EXPECT_TRUE(messages.shown.empty());
    // rfind at position 0 is a starts-with test; the prefix is 20 characters long, so each counted
    // line also carries a reason after it.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.rfind("***File open error: ", 0) == 0 &&
                                       line.size() > 20;
                            }),
              2);
    EXPECT_EQ(AddSummaryText(2, 6, false), "2 files added, 6 skipped");
    // The stopped flag adds the "Adding stopped: " prefix, and a count of 1 takes the singular
    // "file".
    EXPECT_EQ(AddSummaryText(1, 0, true), "Adding stopped: 1 file added, 0 skipped");
}

class ProbeWorkers : public FileAdding {
protected:
    // n short clips, with a text file at 1 and a missing path at 2.
    std::vector<std::string> Paths(int n) {
        // Index 0 is a real clip, 1 a text file, 2 is never created, and every later path is a
        // copy of the clip at 0.
        const std::string first = Clip("clip0.mp4");
        std::vector<std::string> paths{first};
        for (int i = 1; i < n; ++i) {
            const std::string path = home.Folder().File("clip" + std::to_string(i) + ".mp4");
            if (i == 1)
                TextFile(path);
            else if (i != 2)
                fs::copy_file(first, path);
            paths.push_back(path);
        }
        return paths;
    }

    platform::RunLoopScheduler scheduler;
};

// Counts the turns of the owner's loop that run posted work.
class TurnCounter : public platform::MainThreadScheduler {
public:
    // Holds the loop by reference, so the loop must outlive the counter and every work it posted.
    explicit TurnCounter(platform::MainThreadScheduler& loop) : loop_(loop) {}
    void Post(std::function<void()> work, std::chrono::milliseconds delay) override {
        loop_.Post(
            [this, work = std::move(work)] {
                // Counted just before the work runs, so an outcome handed over during a turn sees
                // that turn's number.
                ++turns;
                work();
            },
            delay);
    }
    int turns = 0;

private:
    platform::MainThreadScheduler& loop_;
};

// With a zero slice every turn hands over one outcome: the owner's loop turns between them.
TEST_F(ProbeWorkers, HandOverEveryOutcomeInPathOrder) {
    const std::vector<std::string> paths = Paths(12);
    std::vector<bool> wanted(paths.size(), true);
    // An unwanted path is still handed over, as NotProbed, at its own place in the order.
    wanted[5] = false;
    std::vector<std::pair<size_t, TProbedFile>> handed;
    std::vector<int> turnOfOutcome;
    TurnCounter counter(scheduler);
    int finished = 0;
    TProbeWorkers workers(
        paths, wanted, counter,
        [&](size_t k, const TProbedFile& probed) {
            handed.emplace_back(k, probed);
            turnOfOutcome.push_back(counter.turns);
        },
        [&] { ++finished; }, std::chrono::milliseconds(0));
    // Turns the owner's loop until the finish callback runs or a minute passes; a timeout fails
    // the test.
    ASSERT_TRUE(scheduler.RunUntil([&] { return finished > 0; }, std::chrono::seconds(60)));

    ASSERT_EQ(handed.size(), paths.size());
    // Strictly rising turn numbers prove that no two outcomes were handed over in the same turn.
    for (size_t k = 1; k < turnOfOutcome.size(); ++k)
        EXPECT_GT(turnOfOutcome[k], turnOfOutcome[k - 1]) << k;
    for (size_t k = 0; k < handed.size(); ++k) {
        EXPECT_EQ(handed[k].first, k);
        const TKind expected = k == 1   ? TKind::OpenFailed
                               : k == 2 ? TKind::NotAFile
                               : k == 5 ? TKind::NotProbed
                                        : TKind::Opened;
        EXPECT_EQ(handed[k].second.Kind, expected) << k;
    }
    EXPECT_EQ(handed[0].second.DurationSec, 1);
    EXPECT_NE(handed[0].second.InfoText.find("160"), std::string::npos);
    EXPECT_EQ(handed[0].second.FileSize, static_cast<int64_t>(fs::file_size(paths[0])));
    EXPECT_FALSE(handed[1].second.Error.empty());
    EXPECT_EQ(finished, 1);
    // Nothing is left posted once finish has run.
    EXPECT_EQ(scheduler.RunPending(), 0);
}

TEST_F(ProbeWorkers, NothingIsHandedOverAfterCancel) {
    const std::vector<std::string> paths = Paths(24);
    size_t handed = 0;
    bool finished = false;
    std::unique_ptr<TProbeWorkers> workers;
    // Declared before the callback is built so the callback can reach the object through the
    // captured reference and cancel it.
    workers = std::make_unique<TProbeWorkers>(
        paths, std::vector<bool>(paths.size(), true), scheduler,
        [&](size_t k, const TProbedFile&) {
            ++handed;
            // Cancelling during the hand-over of index 3 means 0 to 3 arrive and nothing after.
            if (k == 3) workers->Cancel();
        },
        [&] { finished = true; }, std::chrono::milliseconds(0));
    // Waits for Stopped rather than for finish, because a cancelled run never calls finish;
    // RunPending then runs whatever was already posted to show it hands nothing over.
    ASSERT_TRUE(scheduler.RunUntil([&] { return workers->Stopped(); }, std::chrono::seconds(60)));
    scheduler.RunPending();
    EXPECT_EQ(handed, 4u);
    EXPECT_EQ(workers->Delivered(), 4u);
    EXPECT_FALSE(finished);
}

// Destroyed at once: it waits for its threads, and what they posted does nothing.
TEST_F(ProbeWorkers, DestroyedWhileProbingHandsNothingOver) {
    const std::vector<std::string> paths = Paths(16);
    size_t handed = 0;
    auto workers = std::make_unique<TProbeWorkers>(
        paths, std::vector<bool>(paths.size(), true), scheduler,
        [&](size_t, const TProbedFile&) { ++handed; }, [] {});
    // Destroyed straight after construction; the posts run afterwards must reach neither callback.
    workers.reset();
    scheduler.RunPending();
    EXPECT_EQ(handed, 0u);
}

TEST_F(ProbeWorkers, AnEmptySelectionFinishesToo) {
    bool finished = false;
    TProbeWorkers workers(
        {}, {}, scheduler, [](size_t, const TProbedFile&) {}, [&] { finished = true; });
    EXPECT_TRUE(scheduler.RunUntil([&] { return finished; }, std::chrono::seconds(60)));
}

// A folder tree as phones and cameras leave them: mixed-case extensions, numbered names,
// hidden folders and files, a link back up the tree, a link to a folder elsewhere, and files
// the open dialog would not show.
TEST(FilesOfDrop, ListsTheSourceFilesBelowAFolderInNameOrder) {
    test::TempFolder folder;
    const fs::path root = folder.Path() / "DCIM";
    const fs::path elsewhere = folder.Path() / "elsewhere";
    for (const char* name :
         {"clip10.MP4", "clip2.mp4", "Clip3.Mov", "notes.txt", "b/inner.avi", "a/deep/x.mkv",
          "a/deep/.partial.mp4", ".thumbnails/t1.jpg", "a/.hidden/y.mp4", "noext"})
        TextFile((root / name).string());
    TextFile((elsewhere / "far.flac").string());
    // A link back to the root would recurse forever if followed; the expected list holds no file
    // twice, so it is not walked.
    fs::create_directory_symlink(root, root / "a" / "loop");
    fs::create_directory_symlink(elsewhere, root / "z_link");
    const std::string single = TextFile((folder.Path() / "readme.txt").string());

    TFolderScan scan;
    const std::vector<std::string> files =
        FilesOfDrop({root.string(), single, (folder.Path() / "gone").string()}, scan);
    const std::string r = root.string() + "/";
    // Hidden names, the text file and the file without extension are left out, while the link to
    // another folder is walked; paths dropped directly are kept as given, even a text file or one
    // that does not exist, and Found counts every listed path.
    const std::vector<std::string> expected = {r + "a/deep/x.mkv",
                                               r + "b/inner.avi",
                                               r + "clip2.mp4",
                                               r + "Clip3.Mov",
                                               r + "clip10.MP4",
                                               r + "z_link/far.flac",
                                               single,
                                               (folder.Path() / "gone").string()};
    EXPECT_EQ(files, expected);
    EXPECT_EQ(scan.Found, expected.size());

    TFolderScan cancelled;
    // A scan already marked cancelled lists nothing at all.
    cancelled.Cancelled = true;
    EXPECT_EQ(FilesOfDrop({root.string()}, cancelled), std::vector<std::string>{});
}

TEST(FilesOfDrop, NameOrderComparesNumbersByValueAndLettersWithoutCase) {
    // Besides digit runs compared by value, the pairs fix how ties break: more leading zeros first
    // (v001 before v01), upper case first (Clip before clip), a prefix before its longer name, and
    // digits before letters.
    const std::pair<const char*, const char*> ordered[] = {
        {"clip2", "clip10"}, {"clip02", "clip3"}, {"a", "B"},         {"IMG_9", "img_10"},
        {"clip", "clip1"},   {"x1y2", "x1y10"},   {"Clip", "clip"},   {"v001", "v01"},
        {"a.mp4", "a1.mp4"}, {"9", "a"},          {"video", "video "}};
    for (const auto& [before, after] : ordered) {
        EXPECT_TRUE(NameOrderLess(before, after)) << before << " < " << after;
        EXPECT_FALSE(NameOrderLess(after, before)) << after << " !< " << before;
    }
    // Equal names are not less than each other, so the comparison can serve as a strict ordering
    // for sorting.
    EXPECT_FALSE(NameOrderLess("same", "same"));
}

} // namespace
} // namespace tarnwick::app

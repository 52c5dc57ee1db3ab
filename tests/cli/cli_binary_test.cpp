// The command line as a user runs it: the real binary, real clips, real outputs.
#include "cli/process_runner.h"
#include "fixtures/brightness_steps.h"
#include "fixtures/fixture_writer.h"
#include "platform/atomic_file.h"
#include "platform/ini_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tarnwick;
using test::ProcessResult;
namespace fs = std::filesystem;

namespace {

// The command-line binary is run from the folder that holds the test executable.
std::string Cli() { return (test::ExecutableFolder() / "tarnwick-cli").string(); }

class CliTest : public ::testing::Test {
protected:
    // Every run gets a home and a configuration folder of its own, so the user's settings are
    // never touched and every run starts from the shipped defaults.
    std::map<std::string, std::string> Environment() const {
        // Both paths lie inside the test's temporary folder, so the settings file the program
        // seeds can be looked for there afterwards.
        return {{"HOME", folder.File("home")}, {"XDG_CONFIG_HOME", folder.File("config")}};
    }
    std::string Clip(const std::string& name, int frames = 50) const {
        const std::string path = folder.File(name);
        // Each call writes a fresh clip with the given number of frames into the test folder and
        // returns its path.
        fixtures::WriteClip(path, fixtures::SimpleClip(frames, true));
        return path;
    }
    ProcessResult Run(const std::vector<std::string>& args) const {
        return test::RunProcess(Cli(), args, Environment());
    }
    std::string Out() const { return folder.File("out"); }

    test::TempFolder folder;
};

} // namespace

TEST_F(CliTest, ConvertsAClipWithPresetZeroIntoTheOutputFolder) {
    const std::string clip = Clip("clip.avi");
    const ProcessResult result = Run({clip, "-p", "0", "-o", Out()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Outputs are named after the source with _(new) appended and the preset's extension, inside
    // the folder given by -o.
    const std::string output = Out() + "/clip_(new).mp4";
    ASSERT_TRUE(fs::exists(output)) << result.out;
    const auto info = fixtures::ReadFileInfo(output);
    ASSERT_NE(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO)->codecId, AV_CODEC_ID_MPEG4);
    ASSERT_NE(info.First(AVMEDIA_TYPE_AUDIO), nullptr);
    // Fifty frames make about two seconds, the same rate at which 150 frames make six seconds
    // further down.
    EXPECT_NEAR(info.durationSeconds, 2.0, 0.25);
    // The user's settings file was seeded and left as it was: --output is for this run only.
    EXPECT_TRUE(fs::exists(folder.File("config") + "/tarnwick/tarnwick.ini"));
}

TEST_F(CliTest, AMissingFileFailsAloneAndTheOthersConvert) {
    const std::string clip = Clip("good.avi");
    const std::string missing = folder.File("nowhere.avi");
    const ProcessResult result = Run({missing, clip, "-p", "0", "-o", Out()});
    // A file that fails gives exit code 1, while the other files are still converted.
    EXPECT_EQ(result.exitCode, 1);
    // The file is named once, for converting, describing and taking snapshots alike.
    EXPECT_EQ(
        test::Occurrences(result.err, "tarnwick-cli: " + missing + ": no such file or directory\n"),
        1)
        << result.err;
    // The missing file's name appears in no other message.
    EXPECT_EQ(test::Occurrences(result.err, "nowhere.avi"), 1) << result.err;
    EXPECT_TRUE(fs::exists(Out() + "/good_(new).mp4"));
    for (const char* what : {"--info", "--snapshot"}) {
        // --snapshot takes a time after it and --info takes none, so the argument lists differ.
        const std::vector<std::string> args = std::string(what) == "--info"
                                                  ? std::vector<std::string>{missing, what}
                                                  : std::vector<std::string>{missing, what, "1"};
        const ProcessResult described = Run(args);
        EXPECT_EQ(described.exitCode, 1) << what;
        // Here the error output is that single line and nothing more.
        EXPECT_EQ(described.err, "tarnwick-cli: " + missing + ": no such file or directory\n")
            << what;
    }
}

TEST_F(CliTest, AnOutputThatFailsTheCheckIsReportedAndRemoved) {
    // A start past the end of the clip converts nothing: the file would hold neither picture
    // nor sound.
    const std::string clip = Clip("short.avi", 10);
    // A start one minute in lies far past the end of a ten-frame clip.
    const ProcessResult result = Run({clip, "-p", "0", "-o", Out(), "--start", "00:01:00"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(
                  "short.avi: the output holds neither video nor sound; the output was removed"),
              std::string::npos)
        << result.err;
    // The empty output is deleted rather than left under the name a good conversion would have.
    EXPECT_FALSE(fs::exists(Out() + "/short_(new).mp4"));
}

TEST_F(CliTest, AnOutputTheSettingsCannotSetUpFailsWithTheReason) {
    // Listing the presets is enough to create the user's settings file from the shipped defaults,
    // which the test then edits.
    ASSERT_EQ(Run({"--list-presets"}).exitCode, 0); // seeds the user's settings file
    const std::string settingsFile = folder.File("config") + "/tarnwick/tarnwick.ini";
    std::string text;
    {
        std::ifstream in(settingsFile);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The test depends on the shipped defaults holding this exact entry.
    const size_t at = text.find("paraVideoSize=320x240");
    ASSERT_NE(at, std::string::npos);
    // A size that cannot be parsed makes setting up the output fail, and the reason then follows
    // the file name in the message.
    text.replace(at, std::string("paraVideoSize=320x240").size(), "paraVideoSize=wide");
    std::ofstream(settingsFile) << text;

    const ProcessResult result = Run({Clip("clip.avi", 10), "-p", "0", "-o", Out()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("clip.avi: the output could not be set up: Incorrect frame size"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(Out() + "/clip_(new).mp4"));
}

TEST_F(CliTest, ASoundFileWithAVideoPresetGivesSoundAlone) {
    const std::string sound = folder.File("tone.wav");
    fixtures::ClipSpec spec;
    // A clip with sound and no video.
    spec.audio = fixtures::AudioSpec{};
    fixtures::WriteClip(sound, spec);
    const ProcessResult result = Run({sound, "-p", "0", "-o", Out()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto info = fixtures::ReadFileInfo(Out() + "/tone_(new).mp4");
    // A video preset given no video produces an output with no video stream.
    EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
    ASSERT_NE(info.First(AVMEDIA_TYPE_AUDIO), nullptr);
    EXPECT_NEAR(info.durationSeconds, 1.0, 0.1);
}

TEST_F(CliTest, AStreamThatCannotBeDecodedIsLeftOutAndSaidSo) {
    const std::string clip = folder.File("damaged.mkv");
    fixtures::WriteClip(clip, fixtures::SimpleClip(25, true));
    // The expected message below shows that, after this rewrite, the video stream's codec can no
    // longer be recognised.
    ASSERT_TRUE(fixtures::LoseMatroskaCodecs(clip, true, false));
    const ProcessResult result = Run({clip, "-p", "0", "-o", Out()});
    // Leaving out a stream is not a failure: the run still exits with 0 and names what was left
    // out in its done line.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string output = Out() + "/damaged_(new).mp4";
    EXPECT_NE(result.out.find("done: " + output +
                              " (Input stream #0.0 (video) cannot be converted (unknown codec) "
                              "and is left out)"),
              std::string::npos)
        << result.out;
    const auto info = fixtures::ReadFileInfo(output, false);
    EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
    ASSERT_NE(info.First(AVMEDIA_TYPE_AUDIO), nullptr);
    EXPECT_NEAR(info.durationSeconds, 1.0, 0.1);

    // The JSON end event lists the streams too, for a program that reads it.
    const ProcessResult json = Run({clip, "-p", "0", "-o", Out(), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // In JSON, the left-out streams form an array of objects, each holding the stream's media type
    // and the same text as the plain message.
    EXPECT_NE(json.out.find("\"left_out\":[{\"media\":\"video\",\"text\":\"Input stream #0.0 "
                            "(video) cannot be converted (unknown codec) and is left out\"}]"),
              std::string::npos)
        << json.out;
}

TEST_F(CliTest, AnotherSettingsFileIsUsedAndLeftAsItWas) {
    const std::string settings = folder.File("other.ini");
    fs::copy_file(test::ExecutableFolder() / "tarnwick.ini", settings);
    // The copy's video size in its formatInfo0 section is changed, so a width of 176 in the output
    // shows that this file was read.
    ASSERT_TRUE(
        platform::IniStore(settings).WriteString("formatInfo0", "paraVideoSize", "176x144"));
    std::string before;
    ASSERT_TRUE(platform::ReadFileContents(settings, before));
    const ProcessResult result =
        Run({Clip("clip.avi"), "-p", "0", "-o", Out(), "--settings", settings});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto info = fixtures::ReadFileInfo(Out() + "/clip_(new).mp4");
    ASSERT_NE(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO)->width, 176);
    std::string after;
    ASSERT_TRUE(platform::ReadFileContents(settings, after));
    // The program must not write back to a settings file given with --settings.
    EXPECT_EQ(after, before);
    // The user's own settings file was not even made.
    EXPECT_FALSE(fs::exists(folder.File("config") + "/tarnwick/tarnwick.ini"));
}

// Music files carry their cover art as a one-picture video stream: on a video preset it is no
// video to convert, so the sound converts alone and the picture is said to be left out. On a
// sound preset there is nothing to say.
TEST_F(CliTest, CoverArtIsLeftOutOfAConversion) {
    // Two music containers, each written with sound and cover art.
    for (const char* name : {"song.mp3", "song.m4a"}) {
        SCOPED_TRACE(name);
        const std::string song = folder.File(name);
        fixtures::ClipSpec spec;
        spec.audio = fixtures::AudioSpec{};
        spec.audio->durationSeconds = 2;
        spec.coverArt = fixtures::CoverArtSpec{};
        fixtures::WriteClip(song, spec);
        // The fixture must really hold two streams, the sound and the picture, or the test would
        // prove nothing.
        ASSERT_EQ(fixtures::ReadFileInfo(song, false).streams.size(), 2u);

        // Presets 0 and 1 write MP4 files that would carry video and must report the cover art as
        // left out; presets 17 and 19 write sound files and report nothing.
        for (const auto& [preset, extension, said] : {std::tuple{"0", ".mp4", true},
                                                      {"1", ".mp4", true},
                                                      {"17", ".m4a", false},
                                                      {"19", ".mp3", false}}) {
            SCOPED_TRACE(preset);
            const ProcessResult result = Run({song, "-p", preset, "-o", Out()});
            ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
            const std::string output = Out() + "/song_(new)" + extension;
            EXPECT_EQ(test::Occurrences(result.out,
                                        "(video) is cover art (an attached picture) and is left "
                                        "out"),
                      said ? 1 : 0)
                << result.out;
            const auto info = fixtures::ReadFileInfo(output, false);
            EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
            ASSERT_NE(info.First(AVMEDIA_TYPE_AUDIO), nullptr);
            EXPECT_NEAR(info.durationSeconds, 2.0, 0.1);
            // Presets 0 and 1 produce the same MP4 name, so each output is removed before the next
            // preset runs.
            fs::remove(output);
        }
    }
}

TEST_F(CliTest, ARawSoundOutputIsJudgedByItsRealLength) {
    // A raw AAC stream has no length of its own; estimated from the bit rate of its first,
    // silent frames it would seem more than three times as long as it is.
    const std::string clip = folder.File("quiet.mp4");
    fixtures::ClipSpec spec = fixtures::SimpleClip(150, true); // six seconds
    // The first three of the six seconds of sound are silent.
    spec.audio->silentStartSeconds = 3;
    fixtures::WriteClip(clip, spec);
    // Preset 20 writes a raw AAC file.
    const ProcessResult result = Run({clip, "-p", "20", "-o", Out()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto info = fixtures::ReadFileInfo(Out() + "/quiet_(new).aac");
    ASSERT_NE(info.First(AVMEDIA_TYPE_AUDIO), nullptr);
    // The length is the reader's sample count divided by 44100 rather than the file's reported
    // duration, and it must match the six seconds of the source.
    EXPECT_NEAR(static_cast<double>(info.First(AVMEDIA_TYPE_AUDIO)->sampleCount) / 44100, 6.0, 0.1);
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    const std::string clip = Clip("clip.avi", 5);
    // A preset number past the list, a preset name that does not exist, a start time in a form the
    // program refuses, a crop it refuses and no arguments at all are each usage errors.
    for (const std::vector<std::string>& args : {std::vector<std::string>{clip, "-p", "99"},
                                                 {clip, "-p", "no such preset"},
                                                 {clip, "--start", "1:2"},
                                                 {clip, "--crop", "1,2,3,4"},
                                                 {}}) {
        const ProcessResult result = Run(args);
        // Usage errors exit with 2, apart from per-file failures, which exit with 1, and each one
        // prints something on the error output.
        EXPECT_EQ(result.exitCode, 2) << (args.empty() ? "(none)" : args.back()) << result.err;
        EXPECT_FALSE(result.err.empty());
    }
}

TEST_F(CliTest, ListsThePresets) {
    const ProcessResult result = Run({"--list-presets"});
    ASSERT_EQ(result.exitCode, 0);
    const auto lines = test::OutputLines(result.out);
    // Twenty-one presets, one per line and numbered 0 to 20, which is why -p 99 above is a usage
    // error.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_NE(lines[0].find("iPod Video MPEG-4 (*.mp4)"), std::string::npos);
    EXPECT_NE(lines[20].find("AAC Advenced Audio Codec (*.aac)"), std::string::npos);
}

TEST_F(CliTest, ThreeFilesTwoAtATimeWithJsonEvents) {
    const std::vector<std::string> clips{Clip("a.avi"), Clip("b.avi"), Clip("c.avi")};
    const ProcessResult result =
        Run({clips[0], clips[1], clips[2], "-p", "2", "-o", Out(), "--jobs", "2", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(fs::exists(Out() + "/" + name + "_(new).mp4")) << name;
    const auto lines = test::OutputLines(result.out);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.front(), '{') << line;
        EXPECT_EQ(line.back(), '}') << line;
        // Every line is one complete object with exactly one event, so events from the two
        // parallel conversions never share or split a line.
        EXPECT_EQ(test::Occurrences(line, "\"event\":"), 1) << line;
    }
    EXPECT_EQ(test::Occurrences(result.out, "\"event\":\"start\""), 3);
    EXPECT_EQ(test::Occurrences(result.out, "\"event\":\"end\""), 3);
    EXPECT_EQ(test::Occurrences(result.out, "\"outcome\":\"converted\""), 3);
    // The run's last line is an end event.
    EXPECT_NE(lines.back().find("\"event\":\"end\""), std::string::npos);
}

TEST_F(CliTest, InterruptStopsTheRunAndRemovesTheUnfinishedOutputs) {
    // Long enough that the interrupt lands in the middle of the first conversion.
    auto spec = fixtures::SimpleClip(1500, true);
    // 1500 frames last sixty seconds, and the sound is made just as long.
    spec.audio->durationSeconds = 60;
    const std::string clip = folder.File("long.avi");
    fixtures::WriteClip(clip, spec);
    const std::string next = Clip("next.avi");
    test::ChildProcess child(Cli(), {clip, next, "-p", "2", "-o", Out(), "--json"}, Environment());
    // Waiting for the first progress event makes sure the first conversion is under way before the
    // interrupt arrives.
    ASSERT_TRUE(test::WaitFor(
        [&] { return child.OutputSoFar().find("\"event\":\"progress\"") != std::string::npos; },
        std::chrono::seconds(120)));
    // SIGINT is the signal a terminal sends when the user interrupts a program.
    child.Signal(SIGINT);
    const ProcessResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 130) << result.err;
    // Complete in form, cut short in content: under its name it would pass for a conversion.
    EXPECT_FALSE(fs::exists(Out() + "/long_(new).mp4"));
    EXPECT_FALSE(fs::exists(Out() + "/next_(new).mp4"));
    EXPECT_EQ(test::Occurrences(result.out, "\"outcome\":\"stopped\""), 1) << result.out;
    // The conversion under way is reported as stopped, and the file never started is reported as
    // left out.
    EXPECT_EQ(test::Occurrences(result.out, "\"outcome\":\"left out\""), 1) << result.out;
}

TEST_F(CliTest, DescribesFilesAndTakesSnapshots) {
    const std::string clip = Clip("clip.avi");
    const ProcessResult info = Run({"--info", clip});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // --info describes the file on standard output, including its duration.
    EXPECT_NE(info.out.find("Duration:"), std::string::npos) << info.out;

    // One key picture at the start: the snapshot is the picture at the time, not the key's.
    const std::string steps = folder.File("steps.mp4");
    // Each picture of this clip shows a brightness step that ReadBrightnessStep can read back, so
    // the snapshot's time can be checked from its pixels.
    fixtures::WriteClip(steps, fixtures::BrightnessStepClip(8));
    const ProcessResult snap = Run({"--snapshot", "5.5", steps, "-o", Out()});
    ASSERT_EQ(snap.exitCode, 0) << snap.err;
    // Each snapshot is written full size and small, both as BMP and as JPEG.
    for (const char* name :
         {"Snapshot_full.bmp", "Snapshot_small.bmp", "Snapshot_full.jpg", "Snapshot_small.jpg"})
        EXPECT_TRUE(fs::exists(Out() + "/" + name)) << name;
    const std::vector<fixtures::Picture> full =
        fixtures::ReadPictures(Out() + "/Snapshot_full.bmp");
    // The full-size BMP holds exactly one picture, and at 5.5 seconds it must show step 5.
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(fixtures::ReadBrightnessStep(full[0]), 5);
}

// The main loop and its ends, shown by real conversions: limits, the shortest input, a stop
// request, decoding errors.
#include "transcode_job.h"

#include "fixtures/fixture_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>

using namespace tarnwick;
using fixtures::FileInfo;

namespace {

// Returns 0 to count - 1. Compared with the frame numbers read from an output, it requires the
// input's first frames in order, with none skipped or repeated.
std::vector<int> Sequence(int count) {
    std::vector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

// Each case sets one limit on the job. The run must end without an exception, be marked finished,
// keep both streams and hold an unbroken run of input frames from 0.
TEST(TranscodeLoop, LimitsEndTheRunWithAFinishedOutput) {
    struct Case {
        const char* name;
        std::function<void(engine::TCustomFFmpeg&)> set;
        std::function<void(const FileInfo&, uintmax_t size)> check;
    };
    // RecordingTime 1000000 is expected to give 1.0 s and 25 frames. The size limit may be passed,
    // since the expected size is above 30000, but the run must stop short of all 75 frames.
    const Case cases[] = {
        {"t", [](engine::TCustomFFmpeg& job) { job.RecordingTime = 1000000; },
         [](const FileInfo& info, uintmax_t) {
             EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO)->frameCount, 25);
             EXPECT_NEAR(info.First(AVMEDIA_TYPE_VIDEO)->durationSeconds, 1.0, 0.04);
             EXPECT_NEAR(info.First(AVMEDIA_TYPE_AUDIO)->durationSeconds, 1.0, 0.1);
         }},
        {"vframes", [](engine::TCustomFFmpeg& job) { job.MaxFrames[0] = 10; },
         [](const FileInfo& info, uintmax_t) {
             EXPECT_EQ(info.First(AVMEDIA_TYPE_VIDEO)->frameCount, 10);
         }},
        {"fs", [](engine::TCustomFFmpeg& job) { job.LimitFileSize = 30000; },
         [](const FileInfo& info, uintmax_t size) {
             EXPECT_GT(size, 30000u);
             EXPECT_LT(info.First(AVMEDIA_TYPE_VIDEO)->frameCount, 75);
         }},
    };
    test::TempFolder folder;
    const std::string input = folder.File("in.mp4");
    fixtures::WriteClip(input, fixtures::SimpleClip(75, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = folder.File(std::string(c.name) + ".mp4");
        test::TranscodeJob run;
        // Input and Output assert inside, so their failures are caught here to stop the case.
        ASSERT_NO_FATAL_FAILURE(run.Input(input));
        run.Job.VideoCodecName = "mpeg4";
        run.Job.AudioCodecName = "aac";
        c.set(run.Job);
        ASSERT_NO_FATAL_FAILURE(run.Output(output));
        // Runs the job on this thread until it ends.
        run.RunHere();
        ASSERT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;
        EXPECT_TRUE(run.Job.Finished);
        const FileInfo info = fixtures::ReadFileInfo(output);
        ASSERT_NE(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
        ASSERT_NE(info.First(AVMEDIA_TYPE_AUDIO), nullptr);
        c.check(info, std::filesystem::file_size(output));
        const int frames = static_cast<int>(info.First(AVMEDIA_TYPE_VIDEO)->frameCount);
        EXPECT_EQ(fixtures::ReadFrameNumbers(output), Sequence(frames));
    }
}

TEST(TranscodeLoop, ShortestEndsWithTheFirstInputAtItsEnd) {
    test::TempFolder folder;
    const std::string video = folder.File("video.mp4");
    const std::string audio = folder.File("audio.mp4");
    fixtures::WriteClip(video, fixtures::SimpleClip(75, false));
    fixtures::ClipSpec tone;
    tone.audio = fixtures::AudioSpec{};
    tone.audio->durationSeconds = 1.0;
    fixtures::WriteClip(audio, tone);

    for (const bool shortest : {false, true}) {
        SCOPED_TRACE(shortest);
        // Both passes write the same file name, and each run replaces it.
        const std::string output = folder.File("out.mp4");
        test::TranscodeJob run;
        ASSERT_NO_FATAL_FAILURE(run.Input(video));
        ASSERT_NO_FATAL_FAILURE(run.Input(audio));
        run.Job.VideoCodecName = "mpeg4";
        run.Job.AudioCodecName = "aac";
        run.Job.Shortest = shortest;
        ASSERT_NO_FATAL_FAILURE(run.Output(output));
        run.RunHere();
        ASSERT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;
        const FileInfo info = fixtures::ReadFileInfo(output);
        ASSERT_NE(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
        const double seconds = info.First(AVMEDIA_TYPE_VIDEO)->durationSeconds;
        if (shortest)
            EXPECT_NEAR(seconds, 1.0, 0.2);
        else
            EXPECT_NEAR(seconds, 3.0, 0.04);
    }
}

// With a progress interval of 0, the handler asks the job to stop once 20 frames are reported. The
// threaded run must report one termination, not be finished and raise no exception. It must still
// leave a readable file holding 20 to 74 leading frames.
TEST(TranscodeLoop, AStopRequestStillWritesTheTrailerAndReportsNotFinished) {
    test::TempFolder folder;
    const std::string input = folder.File("in.mp4");
    const std::string output = folder.File("out.mp4");
    fixtures::WriteClip(input, fixtures::SimpleClip(75, true));
    test::TranscodeJob run;
    ASSERT_NO_FATAL_FAILURE(run.Input(input));
    run.Job.VideoCodecName = "mpeg4";
    ASSERT_NO_FATAL_FAILURE(run.Output(output));
    run.Job.ProgressIntervalUs = 0;
    run.Job.ProgressHandler = [](engine::TCustomFFmpeg& job, int32_t frame, int32_t, int32_t, float,
                                 float, int64_t, int32_t) {
        if (frame >= 20) job.Stop();
    };
    ASSERT_NO_FATAL_FAILURE(run.RunThreaded());
    EXPECT_EQ(run.Terminations(), 1);
    EXPECT_FALSE(run.Job.Finished);
    EXPECT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;
    const FileInfo info = fixtures::ReadFileInfo(output);
    ASSERT_NE(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
    const int frames = static_cast<int>(info.First(AVMEDIA_TYPE_VIDEO)->frameCount);
    EXPECT_GE(frames, 20);
    EXPECT_LT(frames, 75);
    EXPECT_EQ(fixtures::ReadFrameNumbers(output), Sequence(frames));
}

// A lossless audio clip whose middle packets are overwritten with zeros, which its decoder
// refuses.
std::string DamagedClip(const test::TempFolder& folder) {
    const std::string path = folder.File("damaged.mkv");
    fixtures::ClipSpec spec;
    spec.audio = fixtures::AudioSpec{};
    spec.audio->codec = "flac";
    spec.audio->durationSeconds = 2.0;
    fixtures::WriteClip(path, spec);
    const auto packets = test::ReadPackets(path, AVMEDIA_TYPE_AUDIO);
    EXPECT_GT(packets.size(), 6u);
    std::string bytes;
    {
        // The whole file is read into memory so the packet bytes can be found and overwritten.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (size_t i = packets.size() / 2; i < packets.size() / 2 + 2; ++i) {
        const std::string data(packets[i].Data.begin(), packets[i].Data.end());
        const size_t at = bytes.find(data);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) bytes.replace(at, data.size(), data.size(), '\0');
    }
    // Rewrites the file in place with the damaged bytes.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// With ExitOnError, the first decoding error ends the run with an exception carrying its message,
// logged once. Without it, the error is logged, the bad packets are skipped, and the run finishes
// with more than 1.5 of the 2 s decoded.
TEST(TranscodeLoop, ADecodingErrorIsLoggedAndSkippedUnlessItMustEndTheRun) {
    test::TempFolder folder;
    const std::string input = DamagedClip(folder);
    for (const bool exitOnError : {false, true}) {
        SCOPED_TRACE(exitOnError);
        const std::string output = folder.File("out.wav");
        test::TranscodeJob run;
        ASSERT_NO_FATAL_FAILURE(run.Input(input));
        run.Job.ExitOnError = exitOnError;
        ASSERT_NO_FATAL_FAILURE(run.Output(output));
        run.RunHere();
        // Collects the logged lines that report a decoding error on stream 0.0.
        const auto errors = run.LinesWith("Error while decoding stream #0.0");
        if (exitOnError) {
            EXPECT_TRUE(run.Job.ExceptionRaised);
            EXPECT_FALSE(run.Job.Finished);
            EXPECT_EQ(run.Job.ExceptionMessage, "Error while decoding stream #0.0");
            EXPECT_EQ(errors.size(), 1u);
        } else {
            EXPECT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;
            EXPECT_TRUE(run.Job.Finished);
            EXPECT_GE(errors.size(), 1u);
            // The packets after the damage were still decoded: most of the two seconds remain.
            const FileInfo info = fixtures::ReadFileInfo(output);
            ASSERT_NE(info.First(AVMEDIA_TYPE_AUDIO), nullptr);
            EXPECT_GT(info.First(AVMEDIA_TYPE_AUDIO)->durationSeconds, 1.5);
        }
    }
}

} // namespace

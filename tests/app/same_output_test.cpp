// What the engine writes for a few presets and a stream copy, decoded back and summed up per
// stream, held to the figures of a known-good build: however a run is organised inside, the
// pictures and samples it writes, and their times, stay the same.
//
// MPEG-4, the sound encoders and stream copy write the same bits for the same input whatever
// the timing. So that the figures hold on any machine, the process takes the libraries' plain
// code paths (their processor-specific ones round floating point differently) and each encoder
// works on one thread (the MPEG-4 encoder cuts a picture into one slice per thread).

#include "app/app_test_support.h"
#include "app/core/app_paths.h"
#include "app/core/run_plan.h"
#include "app/core/settings_keys.h"
#include "component/ffmpeg_job.h"
#include "fixtures/fixture_writer.h"
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace tarnwick::app {
namespace {

// Lets the test give the jobs' encoders one thread each before the run starts.
class SingleThreadEncoders : public component::TKivAVConverter {
public:
    using TKivAVConverter::TKivAVConverter;
    void UseOneThreadPerEncoder() {
        for (int i = 0; i < JobCount(); ++i)
            for (const auto& file : Jobs[i].OutputCodecContexts)
                for (const auto& encoder : file)
                    if (encoder) encoder->thread_count = 1;
    }
};

struct Case {
    const char* name;
    int preset; // -1: both streams copied into an MP4 file
    bool trimmedAndCropped;
    std::vector<fixtures::StreamDigest> expected;
};

std::string Describe(const std::vector<fixtures::StreamDigest>& digests) {
    std::string text;
    for (const fixtures::StreamDigest& d : digests) {
        char line[96];
        std::snprintf(line, sizeof line, "{%s, %" PRId64 ", 0x%016" PRIx64 "ull}, ",
                      d.type == AVMEDIA_TYPE_VIDEO ? "Video" : "Audio", d.frames, d.hash);
        text += line;
    }
    return text;
}

class SameOutput : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::UsePlainCodePaths();
        std::string shipped;
        ASSERT_TRUE(platform::ReadFileContents(ShippedSettingsFilePath(), shipped));
        ASSERT_TRUE(platform::ReplaceFileContents(settingsPath, shipped));
        WriteOutputFolder(settings, home.Home() + "/out");
        ASSERT_TRUE(converter.LoadLibraries((test::ExecutableFolder() / "LibAV").string(), true))
            << converter.LastError;
        converter.OnTerminate = [this](int index, bool jobFinished, bool exception,
                                       const std::string& message) {
            std::lock_guard<std::mutex> guard(lock);
            if (index >= 0) {
                finished = jobFinished && !exception;
                failure = message;
            } else {
                runOver = true;
            }
        };
    }

    // Queues the conversion of `source` as the main window's run does (a preset) or as a
    // front end asks for a copy; returns the output's name.
    std::string Queue(const std::string& source, int preset, bool trimmedAndCropped) {
        if (preset >= 0) {
            TTaskRow row;
            row.Record.SourceFile = source;
            if (trimmedAndCropped) {
                row.Record.TrimStart = 500;
                row.Record.TrimLength = 1000;
                row.Record.CropTop = row.Record.CropBottom = 20;
                row.Record.CropLeft = 40;
            }
            const TRunSetup setup{settings, presets, messages, {}, {}};
            EXPECT_EQ(QueueRun(converter, probe, {row}, preset, setup), std::vector<int32_t>{0});
            component::TOutputOptions options;
            converter.GetJobOutputOptions(0, options);
            return options.FileName;
        }
        component::TInputOptions input;
        component::TOutputOptions output;
        output.VideoCodec = "copy";
        output.AudioCodec = "copy";
        const std::string name = home.Home() + "/copy.mp4";
        EXPECT_EQ(converter.AddJob(source, &input), 0) << converter.LastError;
        EXPECT_TRUE(converter.SetJobOutput(0, name, &output)) << converter.LastError;
        return name;
    }

    std::vector<fixtures::StreamDigest> Convert(const std::string& source, const Case& c) {
        runOver = false;
        const std::string output = Queue(source, c.preset, c.trimmedAndCropped);
        converter.UseOneThreadPerEncoder();
        converter.StartJobs(1);
        if (!test::WaitFor([&] { return runOver.load(); }, std::chrono::minutes(3))) {
            ADD_FAILURE() << "the run did not end";
            return {};
        }
        converter.ClearJobs();
        std::lock_guard<std::mutex> guard(lock);
        if (!finished) {
            ADD_FAILURE() << failure;
            return {};
        }
        return fixtures::ReadDecodedDigests(output);
    }

    test::ScopedHome home;
    const std::string settingsPath = home.Folder().File("tarnwick.ini");
    const platform::IniStore settings{settingsPath};
    const platform::IniStore presets{PresetsFilePath()};
    test::RecordingMessageBox messages;
    std::mutex lock;
    std::atomic<bool> runOver{false};
    bool finished = false;
    std::string failure;
    SingleThreadEncoders converter;
    probe::TAVProbe probe;
};

constexpr AVMediaType Video = AVMEDIA_TYPE_VIDEO;
constexpr AVMediaType Audio = AVMEDIA_TYPE_AUDIO;

TEST_F(SameOutput, PresetsAndACopyWriteTheSamePicturesAndSamples) {
    // Two seconds of 25 fps pictures larger than the preset's, and 48 kHz sound: the run
    // scales, converts the frame rate (duplicating pictures) and resamples the sound.
    fixtures::ClipSpec spec = fixtures::SimpleClip(50, true);
    spec.video->width = 400;
    spec.video->height = 300;
    spec.video->grain = 24;
    spec.audio->sampleRate = 48000;
    spec.audio->durationSeconds = 2;
    spec.audio->toneStepHz = 110;
    const std::string source = home.Folder().File("source.mp4");
    fixtures::WriteClip(source, spec);

    const Case cases[] = {
        {"preset 0, MPEG-4 and AAC",
         0,
         false,
         {{Video, 59, 0x7c80a0248c5addaeull}, {Audio, 87, 0x01f4fe2a74dc7e4cull}}},
        {"preset 0 from 0.5 s for 1 s, cropped",
         0,
         true,
         {{Video, 30, 0xa7737881d064ae7cull}, {Audio, 44, 0xf90802062e51734aull}}},
        {"preset 17, AAC", 17, false, {{Audio, 87, 0x01f4fe2a74dc7e4cull}}},
        {"preset 19, MP3", 19, false, {{Audio, 78, 0xc5521646a7e36d53ull}}},
        {"stream copy",
         -1,
         false,
         {{Video, 50, 0xcea630c33d140995ull}, {Audio, 94, 0x45d8deba1c91f743ull}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<fixtures::StreamDigest> digests = Convert(source, c);
        EXPECT_EQ(digests, c.expected) << "written: " << Describe(digests);
    }
}

} // namespace
} // namespace tarnwick::app

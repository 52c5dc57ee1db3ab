// Stop, pause and resume reach a run at every moment of its life: before its setup, while the
// stages stream, while they drain, and in either pass of a two-pass conversion. Whatever comes,
// the run ends once, every thread it started is joined, and its output either opens and holds
// what was converted or is gone. Meant for the ThreadSanitizer tree as much as any other.
#include "transcode_job.h"

#include "fixtures/fixture_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

using namespace tarnwick;

namespace {

// Threads of this process now.
size_t ThreadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

enum class TMoment { BeforeSetup, MidStream, Drain, FirstPass, SecondPass };
enum class TAction { PauseThenResume, Stop, PauseThenStop };

const char* Name(TMoment moment) {
    switch (moment) {
    case TMoment::BeforeSetup: return "before the setup";
    case TMoment::MidStream: return "mid-stream";
    case TMoment::Drain: return "during the drain";
    case TMoment::FirstPass: return "in the first pass";
    case TMoment::SecondPass: return "in the second pass";
    }
    return "";
}

const char* Name(TAction action) {
    switch (action) {
    case TAction::PauseThenResume: return "pause, resume";
    case TAction::Stop: return "stop";
    case TAction::PauseThenStop: return "pause, stop";
    }
    return "";
}

constexpr int Pictures = 30;

class RunStress : public ::testing::Test {
protected:
    void SetUp() override {
        // A sanitizer's own helper thread starts with the process's first thread: it is there
        // before the counting starts.
        std::thread([] {}).join();
        fixtures::ClipSpec spec = fixtures::SimpleClip(Pictures, true);
        // Interlaced, so that the motion-adaptive deinterlacer keeps the last picture back until
        // the drain: its hook call marks the drain.
        spec.video->interlaced = true;
        fixtures::WriteClip(input_, spec);
    }

    // One conversion on the job's worker thread, with `action` at `moment` when `actHere`; the
    // pass is 0 for a plain conversion. A run may fail only when `failureAllowed` (a second
    // pass after a first one that was stopped).
    void Convert(TMoment moment, TAction action, int pass, bool actHere, bool failureAllowed,
                 const std::string& output) {
        test::TranscodeJob run;
        engine::TCustomFFmpeg& job = run.Job;
        ASSERT_NO_FATAL_FAILURE(run.Input(input_));
        job.VideoCodecName = "mpeg4";
        job.AudioCodecName = "aac";
        job.AdaptiveDeinterlace = true;
        job.PassLogFileName = folder_.File("pass");
        if (pass) job.SetPass(pass);
        ASSERT_NO_FATAL_FAILURE(run.Output(output));

        // The moment comes on one of the run's threads, which asks for the action there: a
        // pause is then seen held and ended by this thread.
        std::atomic<bool> acted{false};
        const auto act = [&] {
            if (!actHere || acted.exchange(true)) return;
            if (action == TAction::Stop)
                job.Stop();
            else
                job.Pause();
        };
        job.ProgressIntervalUs = 0;
        job.ProgressHandler = [&](engine::TCustomFFmpeg&, int32_t frame, int32_t, int32_t, float,
                                  float, int64_t, int32_t) {
            if (moment != TMoment::Drain && frame >= 5) act();
        };
        job.CustomHookHandler = [&](engine::TCustomFFmpeg&, platform::Bitmap24&,
                                    int32_t frameNumber, int64_t, bool&, bool&) {
            if (moment == TMoment::Drain && frameNumber == Pictures) act();
        };

        engine::TFFmpegThread* thread = job.Run(true, platform::tpNormal);
        ASSERT_NE(thread, nullptr);
        if (moment == TMoment::BeforeSetup && actHere) act();
        thread->Start();
        if (actHere && action != TAction::Stop) {
            ASSERT_TRUE(test::WaitFor([&] { return thread->WaitingAtGate(); }))
                << "the run was not held";
            if (action == TAction::PauseThenResume)
                job.Resume();
            else
                job.Stop();
        }
        ASSERT_TRUE(test::WaitFor([&] { return run.Terminations() > 0; }));
        ASSERT_TRUE(test::WaitFor([&] { return job.WorkerThread.load() == nullptr; }));
        EXPECT_EQ(run.Terminations(), 1);
        if (actHere) EXPECT_TRUE(acted);

        const bool stopped = actHere && action != TAction::PauseThenResume;
        if (job.ExceptionRaised) {
            EXPECT_TRUE(failureAllowed) << job.ExceptionMessage;
            // A run that failed leaves nothing that could pass for a converted file.
            EXPECT_FALSE(std::filesystem::exists(output)) << job.ExceptionMessage;
            return;
        }
        EXPECT_EQ(job.Finished, !stopped);
        if (!std::filesystem::exists(output)) return;
        // It opens and decodes to its end; a run stopped before its first picture wrote a file
        // that holds none.
        const fixtures::FileInfo info = fixtures::ReadFileInfo(output);
        const fixtures::StreamInfo* video = info.First(AVMEDIA_TYPE_VIDEO);
        if (stopped)
            EXPECT_LE(video ? video->frameCount : 0, Pictures);
        else
            EXPECT_EQ(video ? video->frameCount : 0, Pictures);
    }

    test::TempFolder folder_;
    std::string input_ = folder_.File("in.mp4");
};

TEST_F(RunStress, StopPauseAndResumeAtEveryMomentEndTheRunCleanly) {
    test::LoadLibrariesOrFail();
    const TMoment moments[] = {TMoment::BeforeSetup, TMoment::MidStream, TMoment::Drain,
                               TMoment::FirstPass, TMoment::SecondPass};
    const TAction actions[] = {TAction::PauseThenResume, TAction::Stop, TAction::PauseThenStop};
    for (const TMoment moment : moments)
        for (const TAction action : actions) {
            SCOPED_TRACE(std::string(Name(moment)) + ": " + Name(action));
            const size_t threadsBefore = ThreadCount();
            const std::string output = folder_.File("out.mp4");
            std::filesystem::remove(output);
            if (moment == TMoment::FirstPass || moment == TMoment::SecondPass) {
                const bool first = moment == TMoment::FirstPass;
                const bool firstStopped = first && action != TAction::PauseThenResume;
                ASSERT_NO_FATAL_FAILURE(Convert(TMoment::MidStream, action, 1, first, false,
                                                folder_.File("pass1.mp4")));
                ASSERT_NO_FATAL_FAILURE(
                    Convert(TMoment::MidStream, action, 2, !first, firstStopped, output));
            } else {
                ASSERT_NO_FATAL_FAILURE(Convert(moment, action, 0, true, false, output));
            }
            // The worker, the stages and the codecs' own threads are all gone with the job.
            EXPECT_EQ(ThreadCount(), threadsBefore);
        }
}

} // namespace

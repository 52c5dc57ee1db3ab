// The run session over the real component and real clips: what becomes of each file (its
// state, its output, the reason given) for the ways a job can end, the order in which a front
// end hears of it, and a run stopped and waited for as a program that leaves does it.
#include "app/app_test_support.h"
#include "app/core/app_paths.h"
#include "app/core/run_session.h"
#include "app/core/settings_keys.h"
#include "fixtures/fixture_writer.h"
#include "platform/atomic_file.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace tarnwick::app {
namespace {

namespace fs = std::filesystem;

// What a front end heard, checked for the order every run must keep.
class Recorder : public TRunObserver {
public:
    void JobStarted(int job) override {
        EXPECT_FALSE(over) << "started after the end";
        EXPECT_FALSE(started.contains(job)) << "started twice: " << job;
        started[job] = true;
    }
    void JobProgress(int job, int32_t, int32_t, int64_t) override {
        EXPECT_TRUE(started.contains(job)) << "progress before the start: " << job;
        if (onProgress) onProgress(job);
    }
    void JobEnded(const TJobEnd& end) override {
        EXPECT_FALSE(over);
        // In the order the component raised them: a job stopped before its turn may say so
        // before the converting one has finished its output.
        EXPECT_FALSE(ends.contains(end.Job)) << "ended twice: " << end.Job;
        // A job that never started is the only one that ends without its start.
        EXPECT_EQ(started.contains(end.Job), end.State != TRowState::LeftOut) << end.Job;
        ends[end.Job] = end;
    }
    void UnfinishedChanged(const std::vector<TUnfinishedOutput>& outputs) override {
        unfinished = outputs;
    }
    void RunOver(const TRunSummary& runSummary) override {
        EXPECT_FALSE(over) << "the run ended twice";
        over = true;
        summary = runSummary;
    }

    std::map<int, bool> started;
    std::map<int, TJobEnd> ends;
    std::vector<TUnfinishedOutput> unfinished{{0, "not reported"}};
    TRunSummary summary;
    bool over = false;
    std::function<void(int job)> onProgress;
};

class RunSession : public ::testing::Test {
public:
    void SetUp() override {
        std::string shipped;
        ASSERT_TRUE(platform::ReadFileContents(ShippedSettingsFilePath(), shipped));
        ASSERT_TRUE(platform::ReplaceFileContents(settingsPath, shipped));
        WriteOutputFolder(settings, Out());
        fs::create_directories(Out());
        converter.SetProgressInterval(100);
    }

    std::string Out() const { return home.Home() + "/out"; }
    std::string Clip(const std::string& name, int frames) {
        const std::string path = home.Folder().File(name);
        fixtures::WriteClip(path, fixtures::SimpleClip(frames, true));
        return path;
    }
    static TTaskRow Row(const std::string& source) {
        TTaskRow row;
        row.Record.SourceFile = source;
        return row;
    }

    // Runs the rows with preset 0 to the end of the run.
    void RunToTheEnd(const std::vector<TTaskRow>& rows) {
        const TRunSetup setup{settings, presets, messages, {}, {}};
        ASSERT_TRUE(session.Start(rows, 0, setup, probe));
        ASSERT_TRUE(loop.RunUntil([&] { return !session.Running(); }, std::chrono::minutes(5)));
        EXPECT_TRUE(recorder.over);
        EXPECT_TRUE(recorder.unfinished.empty());
        EXPECT_EQ(converter.JobCount(), 0);
    }

    // The output of a job, as the session named it.
    std::string Output(int job) const {
        return session.Jobs()[static_cast<size_t>(job)].Check.Output;
    }

    test::ScopedHome home;
    std::string settingsPath = home.Folder().File("tarnwick.ini");
    platform::IniStore settings{settingsPath};
    platform::IniStore presets{PresetsFilePath()};
    test::RecordingMessageBox messages;
    platform::RunLoopScheduler loop;
    component::TKivAVConverter converter{&loop};
    probe::TAVProbe probe;
    Recorder recorder;
    TRunSession session{converter, loop, recorder};
};

struct Outcome {
    TRowState state;
    bool outputKept;
    const char* reason; // a part of the reason given
};

TEST_F(RunSession, WhatBecomesOfEachFile) {
    struct Case {
        const char* name;
        std::function<std::vector<TTaskRow>(RunSession&)> rows;
        bool stopAtFirstProgress;
        std::vector<Outcome> outcomes;
    };
    const Case cases[] = {
        {"converted",
         [](RunSession& t) { return std::vector{Row(t.Clip("a.mp4", 25))}; },
         false,
         {{TRowState::Done, true, ""}}},
        {"the job fails: a crop larger than the picture",
         [](RunSession& t) {
             TTaskRow row = Row(t.Clip("crop.mp4", 25));
             row.Record.CropTop = 400;
             return std::vector{row, Row(t.Clip("after.mp4", 25))};
         },
         false,
         {{TRowState::Failed, false, ""}, {TRowState::Done, true, ""}}},
        {"the output fails its check: a source cut short",
         [](RunSession& t) {
             const std::string source = t.home.Folder().File("cut.mkv");
             fixtures::WriteClip(source, fixtures::SimpleClip(100, true));
             fixtures::TruncateFile(source, 0.5);
             return std::vector{Row(source)};
         },
         false,
         {{TRowState::Failed, true, "s expected; the output was kept"}}},
        {"a stream that cannot be decoded is left out",
         [](RunSession& t) {
             const std::string source = t.home.Folder().File("damaged.mkv");
             fixtures::WriteClip(source, fixtures::SimpleClip(25, true));
             EXPECT_TRUE(fixtures::LoseMatroskaCodecs(source, true, false));
             return std::vector{Row(source)};
         },
         false,
         {{TRowState::Done, true, "(video) cannot be converted (unknown codec) and is left out"}}},
        {"a music file's cover art is left out",
         [](RunSession& t) {
             const std::string source = t.home.Folder().File("song.mp3");
             fixtures::ClipSpec spec;
             spec.audio = fixtures::AudioSpec{};
             spec.coverArt = fixtures::CoverArtSpec{};
             fixtures::WriteClip(source, spec);
             return std::vector{Row(source)};
         },
         false,
         {{TRowState::Done, true, "(video) is cover art (an attached picture) and is left out"}}},
        {"stopped while converting",
         [](RunSession& t) {
             return std::vector{Row(t.Clip("long.mp4", 1500)), Row(t.Clip("next.mp4", 25))};
         },
         true,
         {{TRowState::Stopped, false, "stopped before the end"},
          {TRowState::LeftOut, false, "the run ended first"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder();
        if (c.stopAtFirstProgress) recorder.onProgress = [this](int) { session.Stop(); };
        RunToTheEnd(c.rows(*this));
        ASSERT_EQ(recorder.ends.size(), c.outcomes.size());
        for (size_t job = 0; job < c.outcomes.size(); ++job) {
            const Outcome& expected = c.outcomes[job];
            const TJobEnd& end = recorder.ends[job];
            EXPECT_EQ(RowStateName(end.State), RowStateName(expected.state)) << job;
            EXPECT_EQ(session.Jobs()[job].State, expected.state) << job;
            EXPECT_EQ(fs::exists(Output(static_cast<int>(job))), expected.outputKept) << job;
            EXPECT_NE(end.Reason.find(expected.reason), std::string::npos) << end.Reason;
            // Only a failure warns, and it says why.
            EXPECT_EQ(end.Warning.empty(), end.State != TRowState::Failed) << end.Warning;
        }
        EXPECT_EQ(recorder.summary.StopRequested, c.stopAtFirstProgress);
    }
}

// A full disk fails its job by name and the files after it are not converted.
TEST_F(RunSession, AFullDiskStopsTheRun) {
    test::SmallDisk disk("256k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (not root)";
    WriteOutputFolder(settings, disk.Path());
    fixtures::ClipSpec spec = fixtures::SimpleClip(100, true);
    spec.video->width = 320;
    spec.video->height = 240;
    spec.video->grain = 40;
    spec.video->bitRate = 20000000;
    const std::string grainy = home.Folder().File("grainy.mkv");
    fixtures::WriteClip(grainy, spec);
    RunToTheEnd({Row(grainy), Row(Clip("next.mp4", 25))});
    ASSERT_EQ(recorder.ends.size(), 2u);
    EXPECT_EQ(recorder.ends[0].State, TRowState::Failed);
    EXPECT_TRUE(recorder.ends[0].DiskFull);
    EXPECT_NE(recorder.ends[0].Warning.find("grainy_(new).mp4: No space left on device"),
              std::string::npos)
        << recorder.ends[0].Warning;
    EXPECT_EQ(recorder.ends[1].State, TRowState::LeftOut);
    EXPECT_FALSE(fs::exists(Output(1)));
    EXPECT_TRUE(recorder.summary.DiskFull);
    EXPECT_FALSE(recorder.summary.StopRequested);
}

// Leaving mid-run: the run is stopped and over when StopAndWait returns, without the loop.
TEST_F(RunSession, StopAndWaitEndsTheRunOnTheSpot) {
    const TRunSetup setup{settings, presets, messages, {}, {}};
    ASSERT_TRUE(
        session.Start({Row(Clip("long.mp4", 1500)), Row(Clip("next.mp4", 25))}, 0, setup, probe));
    ASSERT_TRUE(
        test::WaitFor([&] { return fs::exists(Output(0)) && fs::file_size(Output(0)) > 0; }));
    EXPECT_EQ(recorder.unfinished.size(), 2u);
    ASSERT_TRUE(session.StopAndWait(std::chrono::seconds(60)));
    EXPECT_FALSE(session.Running());
    EXPECT_TRUE(recorder.over);
    EXPECT_TRUE(recorder.unfinished.empty());
    EXPECT_FALSE(fs::exists(Output(0)));
    EXPECT_FALSE(fs::exists(Output(1)));
    EXPECT_EQ(converter.JobCount(), 0);
    // Nothing is left for the loop to report.
    loop.RunPending();
    EXPECT_EQ(recorder.ends.size(), 2u);
}

// A start that cannot queue one of its files runs nothing and leaves no job.
TEST_F(RunSession, AStartThatCannotQueueAFileRunsNothing) {
    const TRunSetup setup{settings, presets, messages, {}, {}};
    const std::string gone = home.Folder().File("gone.mp4");
    EXPECT_THROW(session.Start({Row(Clip("a.mp4", 25)), Row(gone)}, 0, setup, probe),
                 std::runtime_error);
    EXPECT_EQ(session.FailedRow(), 1);
    EXPECT_FALSE(session.Running());
    EXPECT_EQ(converter.JobCount(), 0);
    EXPECT_FALSE(recorder.over);
    // The first row's output was named and opened, and goes with its job.
    EXPECT_TRUE(fs::is_empty(Out()));
}

} // namespace
} // namespace tarnwick::app

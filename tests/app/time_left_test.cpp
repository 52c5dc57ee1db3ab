// The time-left estimate of the progress window and the command line, fed the progress reports
// of simulated runs whose real end is known.

#include "app/core/time_left.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace tarnwick::app {
namespace {

TEST(TimeLeftTest, FileEstimateWaitsForTwoSecondsAndAKnownLength) {
    // 12 s of a 30 s file in 4 s: 3x, 6 s to go.
    EXPECT_DOUBLE_EQ(*FileSecondsLeft(12000, 30000, 4.0), 6.0);
    EXPECT_DOUBLE_EQ(*FileSecondsLeft(30000, 30000, 9.0), 0.0);
    EXPECT_FALSE(FileSecondsLeft(3000, 30000, 1.9));
    EXPECT_FALSE(FileSecondsLeft(12000, 0, 4.0));
    EXPECT_FALSE(FileSecondsLeft(0, 30000, 4.0));
    EXPECT_DOUBLE_EQ(RealtimeFactor(12000, 4.0), 3.0);
    EXPECT_EQ(ClockText(3725.9), "01:02:05");
}

struct SimulatedFile {
    double lengthSeconds;
    double startupSeconds; // opening and the first pictures: no progress yet
};

struct RunCase {
    const char* name;
    std::vector<SimulatedFile> files;
    double speed;        // media seconds per second, on average
    double jitter = 0;   // each quarter second's speed is off by up to this share
    double pauseAt = -1; // a pause of pauseSeconds begins at this time
    double pauseSeconds = 0;
};

// What the window sees: a report every quarter second, as its run asks of the component, the
// end of each job, and the user's pause and resume.
struct Event {
    enum Kind { Progress, JobEnd, Pause, Resume } kind;
    double at;
    int job;
    int64_t mediaMs = 0, totalMs = 0;
};

std::vector<Event> Simulate(const RunCase& c) {
    std::vector<Event> events;
    uint32_t state = 12345;
    double at = 0;
    bool paused = false;
    for (int job = 0; job < static_cast<int>(c.files.size()); ++job) {
        const SimulatedFile& file = c.files[static_cast<size_t>(job)];
        at += file.startupSeconds;
        double media = 0;
        while (media < file.lengthSeconds) {
            state = state * 1664525u + 1013904223u;
            const double wobble = c.jitter * ((state >> 8) / double(1 << 24) * 2 - 1);
            media = std::min(file.lengthSeconds, media + 0.25 * c.speed * (1 + wobble));
            at += 0.25;
            events.push_back({Event::Progress, at, job, std::llround(media * 1000),
                              std::llround(file.lengthSeconds * 1000)});
            if (!paused && c.pauseAt >= 0 && at >= c.pauseAt) {
                paused = true;
                events.push_back({Event::Pause, at, job});
                at += c.pauseSeconds;
                events.push_back({Event::Resume, at, job});
            }
        }
        events.push_back({Event::JobEnd, at, job});
    }
    return events;
}

TEST(TimeLeftTest, RunEstimateIsWithinAFifthOnceATenthIsDone) {
    const RunCase cases[] = {
        {"one long file", {{120, 0.2}}, 2.0},
        {"five equal files with start-up gaps",
         {{20, 0.3}, {20, 0.3}, {20, 0.3}, {20, 0.3}, {20, 0.3}},
         1.2},
        {"files of unequal length, slower than real time",
         {{30, 0.5}, {5, 0.5}, {60, 0.5}, {10, 0.5}},
         0.8},
        {"a speed that wobbles", {{40, 0.2}, {40, 0.2}, {40, 0.2}}, 2.0, 0.4},
        {"a long pause", {{30, 0.2}, {30, 0.2}, {30, 0.2}}, 1.5, 0, 25, 120},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Event> events = Simulate(c);
        const double end = events.back().at;
        std::vector<int64_t> lengths;
        for (const SimulatedFile& file : c.files)
            lengths.push_back(std::llround(file.lengthSeconds * 1000));
        TRunTimeLeft estimate(lengths, 0.0);
        double fileStarted = 0, pausedSeconds = 0, pausedAt = 0;
        int checked = 0;
        for (const Event& e : events) {
            switch (e.kind) {
            case Event::JobEnd:
                estimate.JobEnded(e.job, e.at);
                fileStarted = e.at;
                continue;
            case Event::Pause:
                estimate.Paused(e.at);
                pausedAt = e.at;
                continue;
            case Event::Resume:
                estimate.Resumed(e.at);
                pausedSeconds = e.at - pausedAt;
                fileStarted += pausedSeconds;
                continue;
            case Event::Progress: break;
            }
            estimate.Progress(e.job, e.mediaMs, e.totalMs, e.at);
            const auto run = estimate.RunSecondsLeft(e.at);
            if (e.at - fileStarted < TimeLeftSettleSeconds) {
                EXPECT_FALSE(run) << "at " << e.at;
                EXPECT_FALSE(estimate.FileSecondsLeft(e.at)) << "at " << e.at;
                continue;
            }
            if (e.at - pausedSeconds < 0.1 * (end - c.pauseSeconds)) continue;
            ASSERT_TRUE(run) << "at " << e.at;
            // A pause still to come is the user's, which no estimate can know.
            const double truth = end - e.at - (c.pauseSeconds - pausedSeconds);
            EXPECT_NEAR(*run, truth, std::max(0.2 * truth, 0.5)) << "at " << e.at;
            ++checked;
        }
        EXPECT_GT(checked, 20);
    }
}

} // namespace
} // namespace tarnwick::app

#include "app/core/output_check.h"

#include "fixtures/fixture_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarnwick;

TEST(OutputCheckTest, FlagsOutputsThatBreakTheirPromise) {
    test::LoadLibrariesOrFail();
    test::TempFolder folder;
    const std::string clip = folder.File("clip.mp4");
    fixtures::WriteClip(clip, fixtures::SimpleClip(50, true)); // two seconds
    auto videoOnly = fixtures::SimpleClip(50, false);
    const std::string silent = folder.File("silent.mp4");
    fixtures::WriteClip(silent, videoOnly);

    const app::OutputExpectation expected = app::ExpectationFor(clip, true, 0, 0);
    EXPECT_TRUE(expected.video);
    EXPECT_TRUE(expected.audio);
    EXPECT_NEAR(expected.durationMs, 2000, 100);
    EXPECT_EQ(app::CheckOutput(clip, expected).failure, "");

    // Each case judges a copy, which the verdict then keeps or removes.
    struct Case {
        std::string file;
        app::OutputExpectation expectation;
        std::string because;
        bool onlyTheLength;
        std::string disposal;
    };
    const Case cases[] = {
        // A third too short, just past the one second a player's display would hide.
        {clip, {true, true, 3100}, "the output lasts 2.0 s, 3.1 s expected", true, "kept"},
        {silent, {true, true, 2000}, "no sound stream", false, "removed"},
        {folder.File("none.mp4"), {true, true, 2000}, "no output file", false, ""},
    };
    for (const auto& c : cases) {
        const std::string judged = folder.File("judged.mp4");
        std::filesystem::remove(judged);
        if (std::filesystem::exists(c.file)) std::filesystem::copy_file(c.file, judged);
        const app::OutputCheck check = app::CheckOutput(judged, c.expectation);
        EXPECT_NE(check.failure.find(c.because), std::string::npos)
            << c.file << ": " << check.failure;
        EXPECT_EQ(check.onlyTheLength, c.onlyTheLength) << c.file;
        EXPECT_EQ(app::DisposeOfFailedOutput(judged, check),
                  c.disposal.empty() ? "" : "; the output was " + c.disposal)
            << c.file;
        EXPECT_EQ(std::filesystem::exists(judged), c.disposal == "kept") << c.file;
    }

    // A recording that starts an hour in, in a container that counts its length from zero:
    // the conversion starts at zero and lasts the two seconds of the content.
    auto late = fixtures::SimpleClip(50, true);
    late.startSeconds = 3600;
    const std::string offset = folder.File("offset.mkv");
    fixtures::WriteClip(offset, late);
    const app::OutputExpectation fromOffset = app::ExpectationFor(offset, true, 0, 0);
    EXPECT_NEAR(fromOffset.durationWithoutOffsetMs, 2000, 100);
    EXPECT_EQ(app::CheckOutput(clip, fromOffset).failure, "");
    // A trim shortens what is expected: 0.5 s from 1.5 s on.
    EXPECT_NEAR(app::ExpectationFor(clip, true, 1500, 0).durationMs, 500, 100);
    EXPECT_EQ(app::ExpectationFor(clip, true, 0, 700).durationMs, 700);
    EXPECT_FALSE(app::ExpectationFor(clip, false, 0, 0).video);
}

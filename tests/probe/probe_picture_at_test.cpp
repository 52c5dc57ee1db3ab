// The picture on show at a time: decoded from the key picture before it up to the picture
// whose span holds the time, walking on for later times, deinterlaced as a conversion does.
#include "fixtures/fixture_writer.h"
#include "probe/av_probe.h"
#include "probe/probe_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::probe;

namespace {

class ProbePictureAtTest : public test::ProbeTest {
protected:
    // Four seconds of numbered 160x120 pictures, 25 a second with B-pictures between, and a
    // single key picture at the start.
    std::string OneKeyPictureClip(const char* name, double startSeconds = 0) {
        fixtures::ClipSpec spec = fixtures::SimpleClip(100, true);
        spec.video->gopSize = 200;
        spec.video->maxBFrames = 2;
        spec.startSeconds = startSeconds;
        const std::string path = folder_.File(name);
        fixtures::WriteClip(path, spec);
        return path;
    }
};

TEST_F(ProbePictureAtTest, ThePictureWhoseSpanHoldsTheTime) {
    struct Step {
        int64_t ms;
        int picture;
    };
    // Forward a little (decoding on), far forward, past the end, back, before the start.
    const std::vector<Step> steps = {{0, 0},     {39, 0},    {40, 1},    {1000, 25}, {1519, 37},
                                     {1520, 38}, {3900, 97}, {9000, 99}, {300, 7},   {-5, 0}};
    struct Clip {
        const char* name;
        double start;
    };
    // An indexed file, one whose times begin at a second, and a transport stream, which the
    // library seeks in by its packets' times.
    for (const Clip& clip : {Clip{"clip.mp4", 0}, Clip{"late.mp4", 1.0}, Clip{"clip.ts", 0}}) {
        SCOPED_TRACE(clip.name);
        TAVProbe probe;
        ASSERT_TRUE(probe.Open(OneKeyPictureClip(clip.name, clip.start), ""));
        for (const Step& step : steps) {
            platform::Bitmap24& picture = probe.DecodeFrameAt(-1, step.ms * 1000);
            ASSERT_EQ(picture.Width(), 160);
            EXPECT_EQ(test::DrawnFrameNumber(picture), step.picture) << step.ms << " ms";
            EXPECT_TRUE(test::SamePicture(probe.LastPicture(), picture));
        }
    }
}

TEST_F(ProbePictureAtTest, TheKeyPictureSeekStaysAsItWas) {
    TAVProbe probe;
    ASSERT_TRUE(probe.Open(OneKeyPictureClip("clip.mp4"), ""));
    probe.Seek(-1, 3000000);
    EXPECT_EQ(test::DrawnFrameNumber(probe.DecodeFrame(-1)), 0);
    // After a walk the file stands after the picture shown: the next picture comes next.
    EXPECT_EQ(test::DrawnFrameNumber(probe.DecodeFrameAt(-1, 1000000)), 25);
    EXPECT_EQ(test::DrawnFrameNumber(probe.DecodeFrame(-1)), 26);
    EXPECT_EQ(test::DrawnFrameNumber(probe.DecodeFrame(-1)), 27);
}

TEST_F(ProbePictureAtTest, AStoppedWalkLeavesThePictureAndTheNextCallStartsAgain) {
    TAVProbe probe;
    ASSERT_TRUE(probe.Open(OneKeyPictureClip("clip.mp4"), ""));
    ASSERT_EQ(test::DrawnFrameNumber(probe.DecodeFrameAt(-1, 400000)), 10);
    int asked = 0;
    platform::Bitmap24& kept = probe.DecodeFrameAt(-1, 3000000, [&asked] { return ++asked > 5; });
    EXPECT_GT(asked, 5);
    EXPECT_EQ(test::DrawnFrameNumber(kept), 10);
    EXPECT_EQ(test::DrawnFrameNumber(probe.DecodeFrameAt(-1, 3000000)), 75);
}

// Where the edge of a row stands: the first column darker than mid grey.
int EdgeColumn(const uint8_t* row, int width, int step) {
    for (int x = 0; x < width; ++x)
        if (row[x * step] < 128) return x;
    return width;
}

TEST_F(ProbePictureAtTest, AnInterlacedPictureIsShownWithOneEdgeNotTwo) {
    // Two fields of a moving edge a field time apart: 16 columns between a line of one field
    // and the next line, of the other.
    fixtures::ClipSpec spec = fixtures::SimpleClip(10, false);
    spec.video->codec = "mpeg2video";
    spec.video->width = 640;
    spec.video->height = 360;
    spec.video->interlaced = true;
    spec.video->movingEdge = true;
    spec.video->bitRate = 8000000;
    const std::string path = folder_.File("recording.ts");
    fixtures::WriteClip(path, spec);
    const fixtures::Picture stored = fixtures::ReadPictures(path).at(5);
    const auto comb = [](auto rowOf, int y, int width, int step) {
        return std::abs(EdgeColumn(rowOf(y), width, step) - EdgeColumn(rowOf(y + 1), width, step));
    };
    const auto storedRow = [&stored](int y) { return &stored.planes[0][size_t(y) * stored.width]; };
    ASSERT_GE(comb(storedRow, 180, stored.width, 1), 12);

    TAVProbe probe;
    ASSERT_TRUE(probe.Open(path, ""));
    for (int64_t ms : {0, 200, 360}) {
        SCOPED_TRACE(ms);
        const platform::Bitmap24& shown = probe.DecodeFrameAt(-1, ms * 1000);
        const auto shownRow = [&shown](int y) { return shown.ScanLine(y) + 1; }; // green
        for (int y : {100, 180, 181, 300})
            EXPECT_LE(comb(shownRow, y, shown.Width(), 3), 3) << "row " << y;
        EXPECT_EQ(probe.ScanType(0), stTopFieldFirst);
    }
}

} // namespace

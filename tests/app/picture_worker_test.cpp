// The picture worker over real clips: the picture at each time, requests merged while it
// decodes, a close that stops the decode in hand, a decoder failure said once.
#include "app/core/picture_worker.h"
#include "fixtures/brightness_steps.h"
#include "fixtures/fixture_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace tarnwick::app {
namespace {

struct Served {
    uint64_t ticket;
    int second; // the brightness step of the picture, -1 for none
    std::string error;
};

class PictureWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { test::LoadLibrariesOrFail(); }

    std::string Clip(const std::string& name, const fixtures::ClipSpec& spec) {
        const std::string path = folder.File(name);
        fixtures::WriteClip(path, spec);
        return path;
    }
    std::vector<Served> ServedSoFar() {
        std::lock_guard lock(mutex);
        return served;
    }

    test::TempFolder folder;
    std::mutex mutex;
    std::vector<Served> served;
    TPictureWorker worker{[this](const TPictureWorker::TDelivery& delivery) {
        const platform::Bitmap24* picture = delivery.Picture;
        const int second =
            picture ? fixtures::ReadBrightnessStepBgr(picture->Bits(), picture->Stride(),
                                                      picture->Width(), picture->Height())
                    : -1;
        std::string error;
        try {
            if (delivery.Error) std::rethrow_exception(delivery.Error);
        } catch (const std::exception& raised) {
            error = raised.what();
        }
        std::lock_guard lock(mutex);
        served.push_back({delivery.Ticket, second, error});
    }};
};

TEST_F(PictureWorkerTest, ServesThePictureAtEachTimeAndMergesWhatWaits) {
    const std::string clip = Clip("steps.mp4", fixtures::BrightnessStepClip(10));
    // A burst: whatever waits while a picture is decoded gives way to the newest request.
    for (uint64_t second = 0; second < 10; ++second)
        worker.Request(clip, static_cast<int64_t>(second) * 1000000 + 500000, second + 1);
    worker.WaitIdle();
    const std::vector<Served> burst = ServedSoFar();
    ASSERT_FALSE(burst.empty());
    EXPECT_EQ(burst.back().ticket, 10u);
    for (size_t i = 0; i < burst.size(); ++i) {
        EXPECT_EQ(burst[i].second, static_cast<int>(burst[i].ticket) - 1);
        if (i > 0) {
            EXPECT_GT(burst[i].ticket, burst[i - 1].ticket);
        }
    }
    // One at a time, each is served.
    for (uint64_t ticket : {11u, 12u}) {
        worker.Request(clip, 3000000, ticket);
        worker.WaitIdle();
        EXPECT_EQ(ServedSoFar().back().ticket, ticket);
        EXPECT_EQ(ServedSoFar().back().second, 3);
    }
}

TEST_F(PictureWorkerTest, NothingAskedBeforeACloseArrivesAfterIt) {
    // A long walk to decode: a 720p clip with one key picture, asked near its end.
    fixtures::ClipSpec spec = fixtures::SimpleClip(200, false);
    spec.video->width = 1280;
    spec.video->height = 720;
    spec.video->gopSize = 300;
    const std::string clip = Clip("long.mp4", spec);
    worker.Request(clip, 7900000, 1);
    worker.Close();
    const size_t atClose = ServedSoFar().size();
    worker.WaitIdle();
    EXPECT_EQ(ServedSoFar().size(), atClose);
    // The file opens again for the next request.
    const std::string steps = Clip("steps.mp4", fixtures::BrightnessStepClip(3));
    worker.Request(steps, 2000000, 2);
    worker.WaitIdle();
    ASSERT_FALSE(ServedSoFar().empty());
    EXPECT_EQ(ServedSoFar().back().ticket, 2u);
    EXPECT_EQ(ServedSoFar().back().second, 2);
}

TEST_F(PictureWorkerTest, AFileWhosePicturesCannotBeDecodedIsSaidOnce) {
    const std::string clip = Clip("unknown.avi", fixtures::SimpleClip(25, false));
    ASSERT_GT(fixtures::ReplaceInFile(clip, "FMP4", "ZZZZ"), 0);
    for (uint64_t ticket : {1u, 2u}) {
        worker.Request(clip, 0, ticket);
        worker.WaitIdle();
    }
    worker.Request(folder.File("missing.avi"), 0, 3);
    worker.WaitIdle();
    const std::vector<Served> all = ServedSoFar();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].error, "Unsupported codec (id=0) for input file stream #0");
    for (const Served& one : all)
        EXPECT_EQ(one.second, -1);
    EXPECT_EQ(all[1].error, "");
    EXPECT_EQ(all[2].error, "");
}

} // namespace
} // namespace tarnwick::app

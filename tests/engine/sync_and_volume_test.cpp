// The sync arithmetic of the video and audio paths and the volume scaling of decoded samples.
#include "engine/audio_sync.h"
#include "engine/audio_volume.h"
#include "engine/video_sync.h"

#include "binding/media_functions.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tarnwick::engine;
using tarnwick::binding::AV;

// Each case gives the frame's time in seconds, the tick length, the current output position in
// ticks and a method. The expected values follow the gap between syncTime / timeBase and syncOpts.
// For example, "three intervals after the last" has a gap of 3 - 1 = 2 ticks, above 1.1, so two
// frames are written and the position stays 1. A gap of exactly 1.1 still writes one frame, and a
// gap below -1.1 writes none.
TEST(VideoSyncTest, DropsDuplicatesOrFollowsTheInputClock) {
    struct Case {
        const char* name;
        double syncTime, timeBase;
        int64_t syncOpts;
        int method;
        int count;
        int64_t newSyncOpts;
    };
    const double frame = 1.0 / 25;
    // As the cases use them, method 1 duplicates frames and 2 jumps the position to the clock.
    // Method 0 follows the clock rounded half to even but never backwards, so 0.5 s / 0.04 = 12.5
    // becomes 12. Method -1 duplicates on a frame-rate time base and follows the clock on 1/90000,
    // so 1.5 s jumps to 135000 ticks.
    const Case cases[] = {
        {"on time", 4 * frame, frame, 4, 1, 1, 4},
        {"three intervals after the last", 3 * frame, frame, 1, 1, 2, 1},
        {"1.1 intervals late is still one", 5.1 * frame, frame, 4, 1, 1, 4},
        {"more than 1.1 early drops", 2.8 * frame, frame, 4, 1, 0, 4},
        {"1.1 early is kept", 2.95 * frame, frame, 4, 1, 1, 4},
        {"method 2 jumps instead of duplicating", 9 * frame, frame, 4, 2, 1, 9},
        {"method 2 still drops", 2 * frame, frame, 4, 2, 0, 4},
        {"automatic on a frame rate", 7 * frame, frame, 4, -1, 3, 4},
        {"automatic on 1/90000 follows the clock", 1.5, 1.0 / 90000, 10, -1, 1, 135000},
        {"off follows the clock", 0.5, frame, 3, 0, 1, 12},
        {"ties round to even", 2.5 * frame, frame, 0, 0, 1, 2},
        {"off never moves back", 2 * frame, frame, 5, 0, 1, 5},
        {"method 2 never moves back", 4.2 * frame, frame, 5, 2, 1, 5},
    };
    for (const Case& c : cases) {
        const VideoSyncDecision d = DecideVideoSync(c.syncTime, c.timeBase, c.syncOpts, c.method);
        EXPECT_EQ(d.count, c.count) << c.name;
        EXPECT_EQ(d.syncOpts, c.newSyncOpts) << c.name;
    }
}

// Each case sets the input clock lateSeconds away from the output position and checks which
// correction is chosen. Samples are counted at 44100 Hz, so 0.5 s inserts 22050 and -0.01 s
// discards 441.
TEST(AudioSyncTest, InsertsDiscardsOrStretchesAboveTheThresholds) {
    using Action = AudioSyncDecision::Action;
    struct Case {
        const char* name;
        double lateSeconds; // how far the input clock is ahead of the output position
        bool isStart;
        int method;
        int chunk;
        Action action;
        int64_t samples;
        int compensation;
        bool clearIsStart;
    };
    // The cases show these caps. Inserted silence stops at 131072 bytes minus one chunk, so one
    // second late gives 131072 / 4 - 1024 = 31744 samples. A discard stops at one chunk. With
    // method 100 the stretch is clamped to ±100 samples. A capped insert or discard leaves
    // clearIsStart false.
    const Case cases[] = {
        {"first chunk half a second late", 0.5, true, 1, 1024, Action::Insert, 22050, 0, true},
        {"later small drift left alone", 0.05, false, 1, 1024, Action::None, 0, 0, false},
        {"drift above the threshold", 0.2, false, 1, 1024, Action::Insert, 8820, 0, true},
        {"silence cut at the byte limit", 1.0, true, 1, 1024, Action::Insert, 32768 - 1024, 0,
         false},
        {"input ahead discards", -0.01, true, 1, 1024, Action::Discard, 441, 0, true},
        {"discard at most the chunk", -0.1, true, 1, 1024, Action::Discard, 1024, 0, false},
        {"40 samples never corrected", 40.0 / 44100, true, 100, 1024, Action::None, 0, 0, false},
        {"80 samples compensated", 80.0 / 44100, false, 100, 1024, Action::Compensate, 0, 80,
         false},
        {"300 samples clamped to 100", 300.0 / 44100, false, 100, 1024, Action::Compensate, 0, 100,
         false},
        {"behind by 300 clamped to -100", -300.0 / 44100, false, 100, 1024, Action::Compensate, 0,
         -100, false},
    };
    for (const Case& c : cases) {
        AudioSyncInput input;
        input.encoderRate = input.decoderRate = 44100;
        input.syncOpts = 441000;
        input.queuedSamples = 1000;
        // The output position is (441000 + 1000 queued) / 44100 s, so adding lateSeconds sets the
        // lag exactly.
        input.syncTime = (441000 + 1000) / 44100.0 + c.lateSeconds;
        input.isStart = c.isStart;
        input.method = c.method;
        input.chunkSamples = c.chunk;
        input.decoderFrameBytes = 4; // 16-bit stereo
        const AudioSyncDecision d = DecideAudioSync(input);
        EXPECT_EQ(d.action, c.action) << c.name;
        if (c.action == Action::Insert || c.action == Action::Discard) {
            // A tolerance of one sample, since seconds times rate may round either way.
            EXPECT_NEAR(double(d.samples), double(c.samples), 1) << c.name;
            EXPECT_EQ(d.clearIsStart, c.clearIsStart) << c.name;
        }
        // Checked in every case, so actions other than Compensate must leave it zero.
        EXPECT_EQ(d.compensation, c.compensation) << c.name;
    }
}

// Silence is sized at the decoder's rate and limited in the decoder's bytes, not the encoder's.
TEST(AudioSyncTest, SilenceIsCountedInDecoderSamplesAndBytes) {
    AudioSyncInput input;
    input.encoderRate = 44100;
    input.decoderRate = 48000;
    input.syncTime = 0.25;
    input.isStart = true;
    input.method = 1;
    input.chunkSamples = 1024;
    input.decoderFrameBytes = 4;
    // 0.25 s × 48000 = 12000 samples, or 48000 bytes at four per sample, which is under the cap,
    // so clearIsStart is set.
    AudioSyncDecision d = DecideAudioSync(input);
    EXPECT_EQ(d.action, AudioSyncDecision::Action::Insert);
    EXPECT_EQ(d.samples, 12000); // a quarter second at the decoder's rate
    EXPECT_TRUE(d.clearIsStart);
    // Planar float stereo takes eight bytes a sample: the same lag no longer fits whole.
    input.syncTime = 0.4;
    input.decoderFrameBytes = 8;
    // 0.4 s × 48000 = 19200 samples, or 153600 bytes at eight per sample, which is over the
    // 131072-byte cap. The result is 131072 / 8 - 1024 = 15360 samples, and clearIsStart stays
    // false.
    d = DecideAudioSync(input);
    EXPECT_EQ(d.samples, 131072 / 8 - 1024);
    EXPECT_FALSE(d.clearIsStart);
}

namespace {

class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override { tarnwick::test::LoadLibrariesOrFail(); }
};

} // namespace

// A volume of 512 doubles each sample; 256 is unity, as the halving test below shows. Integer
// formats clamp to their range, so 16384 × 2 = 32768 becomes 32767. Unsigned 8-bit scales around
// 128: 200 gives 128 + 144 = 272, clamped to 255, and 64 gives 0. Float formats are not clamped,
// so 0.75 becomes 1.5.
TEST_F(VolumeTest, ScalesEverySampleFormatAndClampsIntegers) {
    struct Case {
        AVSampleFormat format;
        double in[3];
        double out[3];
    };
    const Case cases[] = {
        {AV_SAMPLE_FMT_S16, {1000, 16384, -16384}, {2000, 32767, -32768}},
        {AV_SAMPLE_FMT_S16P, {-3, 20000, 7}, {-6, 32767, 14}},
        {AV_SAMPLE_FMT_U8, {128, 200, 64}, {128, 255, 0}},
        {AV_SAMPLE_FMT_S32, {65536, 1500000000, -1500000000}, {131072, 2147483647, -2147483648.0}},
        {AV_SAMPLE_FMT_FLT, {0.25, -0.5, 0.75}, {0.5, -1.0, 1.5}},
        {AV_SAMPLE_FMT_FLTP, {0.125, 0.0, -0.25}, {0.25, 0.0, -0.5}},
        {AV_SAMPLE_FMT_DBL, {0.1, 0.2, -0.3}, {0.2, 0.4, -0.6}},
    };
    for (const Case& c : cases) {
        AVFrame* frame = AV.av_frame_alloc();
        frame->format = c.format;
        frame->nb_samples = 3;
        // Two channels with the default layout. av_frame_get_buffer then allocates one plane per
        // channel for planar formats, or one shared plane for packed ones.
        AV.av_channel_layout_default(&frame->ch_layout, 2);
        ASSERT_GE(AV.av_frame_get_buffer(frame, 0), 0);
        const bool planar = AV.av_sample_fmt_is_planar(c.format);
        const int bytes = AV.av_get_bytes_per_sample(c.format);
        // Sample i of channel ch, wherever the format keeps it.
        auto slot = [&](int ch, int i) {
            return planar ? frame->extended_data[ch] + i * bytes
                          : frame->extended_data[0] + (i * 2 + ch) * bytes;
        };
        auto put = [&](uint8_t* p, double v) {
            // Switching on the packed form lets the planar and packed variants share one case. The
            // default case handles the 8-byte double format.
            switch (AV.av_get_packed_sample_fmt(c.format)) {
            case AV_SAMPLE_FMT_S16: {
                int16_t s = int16_t(v);
                std::memcpy(p, &s, 2);
                break;
            }
            case AV_SAMPLE_FMT_U8: *p = uint8_t(v); break;
            case AV_SAMPLE_FMT_S32: {
                int32_t s = int32_t(v);
                std::memcpy(p, &s, 4);
                break;
            }
            case AV_SAMPLE_FMT_FLT: {
                float s = float(v);
                std::memcpy(p, &s, 4);
                break;
            }
            default: std::memcpy(p, &v, 8); break;
            }
        };
        auto get = [&](const uint8_t* p) -> double {
            switch (AV.av_get_packed_sample_fmt(c.format)) {
            case AV_SAMPLE_FMT_S16: {
                int16_t s;
                std::memcpy(&s, p, 2);
                return s;
            }
            case AV_SAMPLE_FMT_U8: return *p;
            case AV_SAMPLE_FMT_S32: {
                int32_t s;
                std::memcpy(&s, p, 4);
                return s;
            }
            case AV_SAMPLE_FMT_FLT: {
                float s;
                std::memcpy(&s, p, 4);
                return s;
            }
            default: {
                double s;
                std::memcpy(&s, p, 8);
                return s;
            }
            }
        };
        // Both channels get the same inputs, so every channel is checked against the same expected
        // row.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 3; ++i)
                put(slot(ch, i), c.in[i]);
        ASSERT_TRUE(ApplyAudioVolume(*frame, 512));
        // The 1e-6 tolerance allows for floating-point rounding, as in 0.1 doubled.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(get(slot(ch, i)), c.out[i], 1e-6)
                    << AV.av_get_sample_fmt_name(c.format) << " channel " << ch << " sample " << i;
        AV.av_frame_free(&frame);
    }
}

// Traced with 128, half of unity: (1×128+128)>>8 = 1, (3×128+128)>>8 = 2, (-1×128+128)>>8 = 0, and
// (255×128+128)>>8 = 32768>>8 = 128. Halves therefore round up.
TEST_F(VolumeTest, RoundsHalfUpInSixteenBitSteps) {
    int16_t samples[4] = {1, 3, -1, 255};
    // ScaleSamples takes an array of plane pointers; packed S16 needs just this one.
    uint8_t* plane = reinterpret_cast<uint8_t*>(samples);
    ScaleSamples(&plane, 1, 4, AV_SAMPLE_FMT_S16, 128); // halve: (v * 128 + 128) >> 8
    EXPECT_EQ(samples[0], 1);
    EXPECT_EQ(samples[1], 2);
    EXPECT_EQ(samples[2], 0);
    EXPECT_EQ(samples[3], 128);
}

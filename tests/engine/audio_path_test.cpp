// The audio path through real conversions of generated clips, inspected by decoding the output:
// channel and rate conversion, the sync against the input clock, encoder framing, volume.
#include "engine/conversion_runner.h"

#include "fixtures/fixture_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace tarnwick;
using test::Conversion;

namespace {

// Builds the spec for a 16-bit PCM tone clip with only an audio stream; frameSamples is set only
// by the framing test.
fixtures::ClipSpec Tone(int rate, int channels, double seconds, int frameSamples = 0) {
    fixtures::ClipSpec spec;
    spec.audio = fixtures::AudioSpec{};
    spec.audio->codec = "pcm_s16le";
    spec.audio->sampleRate = rate;
    spec.audio->channels = channels;
    spec.audio->durationSeconds = seconds;
    spec.audio->frameSamples = frameSamples;
    return spec;
}

fixtures::StreamInfo Audio(const fixtures::FileInfo& info) {
    const fixtures::StreamInfo* audio = info.First(AVMEDIA_TYPE_AUDIO);
    // Throws when the file has no audio stream, so a test fails on the exception instead of
    // reading through a null pointer.
    if (!audio) throw std::runtime_error("no audio stream");
    return *audio;
}

// The number after `key` in the line, e.g. "compensation:" in the drift line.
int NumberAfter(const std::string& line, const std::string& key) {
    // Returns 0 when key is absent. atoi skips leading spaces and stops at the first non-digit, so
    // "-12 in:" reads as -12.
    const size_t at = line.find(key);
    return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + key.size());
}

// Each test writes its input into a fresh temp folder. In and Out only name files in that folder,
// in.wav and out.wav unless another name is given.
class AudioPathTest : public ::testing::Test {
protected:
    void SetUp() override { test::LoadLibrariesOrFail(); }
    test::TempFolder folder;
    std::string In(const std::string& name = "in.wav") const { return folder.File(name); }
    std::string Out(const std::string& name = "out.wav") const { return folder.File(name); }
};

} // namespace

TEST_F(AudioPathTest, ConvertsRateAndChannelCount) {
    struct Case {
        const char* name;
        int rate, channels;
        std::string options;
    };
    const Case cases[] = {
        {"48000 Hz stereo to 44100 Hz", 48000, 2, "ar=44100\nac=2"},
        {"6 channels to 2", 44100, 6, "ar=44100\nac=2"},
        {"mono to stereo", 44100, 1, "ar=44100\nac=2"},
    };
    for (const Case& k : cases) {
        // SCOPED_TRACE names the case in every failure inside the loop; each case overwrites the
        // same in.wav and out.m4a.
        SCOPED_TRACE(k.name);
        fixtures::WriteClip(In(), Tone(k.rate, k.channels, 1.0));
        Conversion c;
        c.Input(In());
        // Every case encodes AAC at 44100 Hz stereo, so the checks below are the same for all
        // three.
        c.Output(Out("out.m4a"), "acodec=aac\n" + k.options);
        ASSERT_TRUE(c.Run()) << c.Error();
        const fixtures::StreamInfo audio = Audio(fixtures::ReadFileInfo(Out("out.m4a")));
        EXPECT_EQ(audio.codecId, AV_CODEC_ID_AAC);
        EXPECT_EQ(audio.sampleRate, 44100);
        EXPECT_EQ(audio.channels, 2);
        // The tolerance is one AAC frame of 1024 samples, about 23 ms at 44100 Hz.
        EXPECT_NEAR(audio.durationSeconds, 1.0, 1024.0 / 44100);
        EXPECT_NEAR(static_cast<double>(audio.sampleCount), 44100, 1024);
        // An RMS above 0.1 in the middle of the clip shows the tone survived the conversion.
        EXPECT_GT(fixtures::ReadAudioRms(Out("out.m4a"), 0.2, 0.8), 0.1);
    }
}

TEST_F(AudioPathTest, SyncAddsSilenceForALateStartAndLeavesSmallDriftAlone) {
    // The input clock starts half a second late, then runs 2.5 % fast: 0.05 s over 2 s.
    fixtures::WriteClip(In(), Tone(44100, 2, 2.0));
    Conversion c;
    // Worked example: the expected silence is 0.5125 s, which equals the 0.5 s offset times 1.025,
    // about 22601 samples at 44100 Hz. The whole output should hold (0.5125 + 2.0) × 44100 ≈
    // 110801 samples.
    c.Input(In(), "itsoffset=0.5\nitsscale=0:1.025");
    c.Output(Out(), "acodec=pcm_s16le\nar=44100\nac=2\nasync=1");
    c.job.Verbose = 3; // the sync lines
    ASSERT_TRUE(c.Run()) << c.Error();

    ASSERT_EQ(c.CountStartingWith("adding "), 1);
    // With async=1 the late start is filled once and nothing is dropped; the 0.05 s drift is left
    // uncorrected.
    ASSERT_EQ(c.CountStartingWith("discarding "), 0);
    for (const auto& [level, line] : c.logs)
        if (line.rfind("adding ", 0) == 0) {
            EXPECT_EQ(level, 1);
            EXPECT_NEAR(NumberAfter(line, "adding "), 0.5125 * 44100, 2) << line;
            EXPECT_NE(line.find(" audio samples of silence"), std::string::npos) << line;
        }
    // The padded head is silent, and the tone after it keeps a half-scale sine's RMS of 0.5/√2 ≈
    // 0.354.
    EXPECT_LT(fixtures::ReadAudioRms(Out(), 0.0, 0.5), 0.001);
    EXPECT_NEAR(fixtures::ReadAudioRms(Out(), 0.6, 2.4), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(static_cast<double>(Audio(fixtures::ReadFileInfo(Out())).sampleCount),
                (0.5125 + 2.0) * 44100, 2);
}

TEST_F(AudioPathTest, StretchingIsClampedAndSmallDriftNeverCorrected) {
    struct Case {
        const char* name;
        std::string scale;
        bool compensates;
    };
    const Case cases[] = {
        {"drift of some hundred samples", "1.025", true},
        {"drift of 40 samples", "1.000453", false},
    };
    fixtures::WriteClip(In(), Tone(44100, 2, 2.0));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c;
        c.Input(In(), "itsoffset=0.5\nitsscale=0:" + k.scale);
        // With async=100, every drift line's compensation must lie between 51 and 100 in size. In
        // the fast case at least one must reach 100.
        c.Output(Out(), "acodec=pcm_s16le\nar=44100\nac=2\nasync=100");
        c.job.Verbose = 3;
        ASSERT_TRUE(c.Run()) << c.Error();
        EXPECT_EQ(c.CountStartingWith("adding "), 1);
        const std::string prefix = "compensating audio timestamp drift:";
        int clamped = 0;
        for (const auto& entry : c.logs) {
            const std::string& line = entry.second;
            if (line.rfind(prefix, 0) != 0) continue;
            const int compensation = NumberAfter(line, "compensation:");
            EXPECT_LE(std::abs(compensation), 100) << line;
            EXPECT_GT(std::abs(compensation), 50) << line;
            EXPECT_NE(line.find(" in:44100"), std::string::npos) << line;
            if (compensation == 100) ++clamped;
        }
        if (k.compensates) {
            EXPECT_GT(clamped, 0);
        } else {
            // Worked example: 1.000453 over 2 s at 44100 Hz is about 40 samples of drift, which
            // must produce no drift line at all.
            EXPECT_EQ(c.CountStartingWith(prefix), 0);
        }
    }
}

TEST_F(AudioPathTest, EncoderFramesAreCutFromTheChunks) {
    // 1000-sample chunks in; MP3 takes exactly 1152 a frame, PCM each chunk as it is.
    fixtures::WriteClip(In("in.mkv"), Tone(44100, 2, 1.0, 1000));
    const fixtures::StreamInfo input = Audio(fixtures::ReadFileInfo(In("in.mkv")));
    // 44100 samples in 1000-sample chunks make 45 frames: 44 full ones and one of 100 samples.
    ASSERT_EQ(input.frameCount, 45);
    {
        Conversion c;
        c.Input(In("in.mkv"));
        c.Output(Out("out.mp3"), "acodec=libmp3lame\nar=44100\nac=2");
        ASSERT_TRUE(c.Run()) << c.Error();
        const fixtures::StreamInfo mp3 = Audio(fixtures::ReadFileInfo(Out("out.mp3")));
        EXPECT_EQ(mp3.codecId, AV_CODEC_ID_MP3);
        // MP3 frames of 1152 samples may pad the end, so the count may miss 44100 by up to one
        // frame.
        EXPECT_NEAR(static_cast<double>(mp3.sampleCount), 44100, 1152);
        EXPECT_NEAR(fixtures::ReadAudioRms(Out("out.mp3"), 0.2, 0.8), 0.5 / std::sqrt(2.0), 0.03);
    }
    {
        Conversion c;
        c.Input(In("in.mkv"));
        c.Output(Out("out.mkv"), "acodec=pcm_s16le\nar=44100\nac=2");
        ASSERT_TRUE(c.Run()) << c.Error();
        const fixtures::StreamInfo pcm = Audio(fixtures::ReadFileInfo(Out("out.mkv")));
        // PCM passes the chunks through unchanged: the same 45 frames and exactly 44100 samples.
        EXPECT_EQ(pcm.frameCount, input.frameCount);
        EXPECT_EQ(pcm.sampleCount, 44100);
    }
}

TEST_F(AudioPathTest, VolumeScalesSamplesAndClampsAtFullScale) {
    fixtures::WriteClip(In(), Tone(44100, 2, 1.0));
    // Measured between 0.1 and 0.9 s, clear of the clip's edges; the half-scale tone gives about
    // 0.354.
    const double original = fixtures::ReadAudioRms(In(), 0.1, 0.9);
    ASSERT_NEAR(original, 0.5 / std::sqrt(2.0), 0.01);
    struct Case {
        int volume;
        double low, high;
    };
    // Doubling a half-scale tone just reaches full scale; four times clips it hard, far below
    // the unclamped 1.41.
    for (const Case& k :
         {Case{512, 2 * original - 0.01, 2 * original + 0.01}, Case{1024, 0.8, 0.95},
          Case{128, original / 2 - 0.01, original / 2 + 0.01}}) {
        SCOPED_TRACE(k.volume);
        Conversion c;
        c.Input(In());
        // Volume 512 doubles the RMS and 128 halves it, so the scale is the value over 256.
        c.Output(Out(), "acodec=pcm_s16le\nvol=" + std::to_string(k.volume));
        ASSERT_TRUE(c.Run()) << c.Error();
        const double rms = fixtures::ReadAudioRms(Out(), 0.1, 0.9);
        EXPECT_GE(rms, k.low);
        EXPECT_LE(rms, k.high);
    }
}

TEST_F(AudioPathTest, FiveOneMixedToStereoNeverClips) {
    // Every channel at full scale, each with a tone of its own: left alone, the mix of front,
    // centre and surround adds up to more than twice full scale. Normalised it comes near full
    // scale without passing it: in float samples, which keep what passes, and through MP3,
    // whose decoder does not clip either.
    fixtures::ClipSpec spec;
    spec.audio = fixtures::AudioSpec{};
    spec.audio->channels = 6;
    spec.audio->amplitude = 1.0;
    spec.audio->toneStepHz = 110;
    spec.audio->bitRate = 6 * 128000;
    fixtures::WriteClip(In("in.m4a"), spec);
    ASSERT_EQ(Audio(fixtures::ReadFileInfo(In("in.m4a"), false)).channels, 6);
    struct Case {
        const char* output;
        const char* codec;
    };
    for (const Case& k : {Case{"out.mkv", "pcm_f32le"}, Case{"out.mp3", "libmp3lame"}}) {
        SCOPED_TRACE(k.output);
        Conversion c;
        c.Input(In("in.m4a"));
        c.Output(Out(k.output), std::string("acodec=") + k.codec + "\nac=2\nab=128000");
        ASSERT_TRUE(c.Run()) << c.Error();
        const double peak = fixtures::ReadAudioPeak(Out(k.output));
        EXPECT_LT(peak, 1.0);
        EXPECT_GT(peak, 0.8); // the tones are there, only not clipped
    }
}

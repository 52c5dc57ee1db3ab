// An input stream's clock as its packets are read: a packet's decoding time sets it, a packet
// without one takes the time the clock expected, and a stream that is only copied moves on by
// one frame of the stream per packet; the output window is judged by it.
#include "engine/input_stream_decoder.h"

#include "binding/media_functions.h"
#include "recording_host.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarnwick;
using binding::AV;

namespace {

// A demuxer's stream on a millisecond clock and the decoder context for it.
struct StreamUnderTest {
    binding::FormatContextHandle file{AV.avformat_alloc_context()};
    AVStream* stream = AV.avformat_new_stream(file, nullptr);
    binding::CodecContextHandle decoder{AV.avcodec_alloc_context3(nullptr)};
    test::RecordingHost host;
    engine::TInputStreamDecoder input;

    StreamUnderTest(AVMediaType type, engine::TOutputWindow window = {}) {
        stream->time_base = AVRational{1, 1000};
        stream->r_frame_rate = AVRational{25, 1};
        decoder->codec_type = type;
        decoder->sample_rate = 48000;
        decoder->frame_size = 1024;
        input.Attach(stream, decoder, window, host, 0);
        input.Restart();
    }
    // Reads a packet with this decoding time (ms; AV_NOPTS_VALUE for none) that is not decoded.
    void Copy(int64_t dts) {
        AVPacket packet{};
        packet.dts = dts;
        packet.pts = AV_NOPTS_VALUE;
        input.TakePacketTime(packet);
        input.SkipPacket();
    }
};

} // namespace

TEST(InputStreamDecoderTest, TheClockFollowsThePacketsOfACopiedStream) {
    test::LoadLibrariesOrFail();
    const struct {
        const char* name;
        AVMediaType type;
        int64_t dts;
        int64_t pts, nextPts; // µs after the packet
    } steps[] = {
        {"video, first packet at 0", AVMEDIA_TYPE_VIDEO, 0, 0, 40000},
        {"video, no dts: one picture on", AVMEDIA_TYPE_VIDEO, AV_NOPTS_VALUE, 40000, 80000},
        {"video, a dts sets the clock", AVMEDIA_TYPE_VIDEO, 200, 200000, 240000},
        {"audio, first packet at 0", AVMEDIA_TYPE_AUDIO, 0, 0, 21333},
        {"audio, no dts: one frame on", AVMEDIA_TYPE_AUDIO, AV_NOPTS_VALUE, 21333, 42666},
    };
    StreamUnderTest video(AVMEDIA_TYPE_VIDEO), audio(AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(video.input.Pts(), 0);
    EXPECT_EQ(video.input.NextPts(), AV_NOPTS_VALUE);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        StreamUnderTest& s = step.type == AVMEDIA_TYPE_VIDEO ? video : audio;
        s.Copy(step.dts);
        EXPECT_EQ(s.input.Pts(), step.pts);
        EXPECT_EQ(s.input.NextPts(), step.nextPts);
    }
}

TEST(InputStreamDecoderTest, TheOutputWindowIsJudgedByTheClock) {
    test::LoadLibrariesOrFail();
    const struct {
        int64_t dtsMs;
        bool cutBeforeStart;
        bool inWindow, beforeStart;
    } cases[] = {
        {50, false, false, true},    // before the start time
        {100, false, true, false},   // at it
        {1099, false, true, false},  // inside the recording time
        {1100, false, false, false}, // past it
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dtsMs);
        StreamUnderTest s(AVMEDIA_TYPE_VIDEO, engine::TOutputWindow{100000, 1000000, false});
        s.Copy(k.dtsMs);
        EXPECT_EQ(s.input.InOutputWindow(), k.inWindow);
        EXPECT_EQ(s.input.BeforeOutputStart(), k.beforeStart);
    }
    // Opened at a start time, the input's clock counts from there: what lies before 0 goes.
    StreamUnderTest cut(AVMEDIA_TYPE_VIDEO, engine::TOutputWindow{0, INT64_MAX, true});
    cut.Copy(-40);
    EXPECT_TRUE(cut.input.BeforeOutputStart());
    EXPECT_TRUE(cut.input.InOutputWindow());
    StreamUnderTest uncut(AVMEDIA_TYPE_VIDEO);
    uncut.Copy(-40);
    EXPECT_FALSE(uncut.input.BeforeOutputStart());
}

// Subtitles through real conversions (copy and re-encoding), and the refusal of subtitles
// without a time.
#include "engine/conversion_runner.h"
#include "engine/subtitle_output.h"

#include "binding/media_functions.h"
#include "engine/packet_output.h"
#include "fixtures/fixture_writer.h"
#include "platform/ffmpeg_exception.h"
#include "recording_host.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tarnwick;
using binding::AV;
using test::Conversion;

namespace {

// Fifty video frames with a SubRip track of three cues in increasing, non-overlapping times, so
// each conversion below has exactly three subtitle events to carry.
fixtures::ClipSpec ClipWithSubtitles() {
    fixtures::ClipSpec spec;
    spec.video = fixtures::VideoSpec{};
    spec.video->frameCount = 50;
    spec.subtitle = fixtures::SubtitleSpec{};
    spec.subtitle->codec = "subrip";
    spec.subtitle->cues = {{100, 600, "first"}, {700, 1200, "second"}, {1300, 1900, "third"}};
    return spec;
}

// Where the subtitle output's packets go in these tests: a packet output, or nowhere (counted).
class PacketsTo final : public engine::TPacketSink {
public:
    // With no output given, packets are dropped and only counted. The output pointer is not owned
    // and must outlive the sink.
    explicit PacketsTo(engine::TPacketOutput* output = nullptr) : output_(output) {}
    // Counts before routing, so count includes written and dropped packets alike. In the no-output
    // branch the packet is unreferenced here, since nothing else will release its data.
    void TakePacket(AVPacket* packet) override {
        ++count;
        if (output_)
            output_->Write(packet);
        else
            AV.av_packet_unref(packet);
    }
    // Number of packets the subtitle output produced, read by the tests after each call.
    int count = 0;

private:
    engine::TPacketOutput* output_;
};

class SubtitlePathTest : public ::testing::Test {
protected:
    // Every test calls through AV, so the media libraries must load first. folder supplies paths
    // in a temporary folder for the files a test writes.
    void SetUp() override { test::LoadLibrariesOrFail(); }
    test::TempFolder folder;
};

} // namespace

// Each case converts the same clip with a different scodec option. It then checks the codec of the
// first subtitle stream, the subtitle packet count, and that video still comes through.
TEST_F(SubtitlePathTest, TextSubtitlesAreCopiedOrReEncoded) {
    struct Case {
        const char* name;
        std::string output;
        std::string options;
        AVCodecID codec;
    };
    const Case cases[] = {
        {"copied into MKV", "copy.mkv", "scodec=copy", AV_CODEC_ID_SUBRIP},
        {"re-encoded into MKV", "srt.mkv", "scodec=subrip", AV_CODEC_ID_SUBRIP},
        {"re-encoded as ASS", "ass.mkv", "scodec=ass", AV_CODEC_ID_ASS},
        {"re-encoded as MP4 text", "text.mp4", "scodec=mov_text", AV_CODEC_ID_MOV_TEXT},
    };
    // The clip is written once and reused. Each case writes its own output name, so no case reads
    // another's result.
    const std::string input = folder.File("in.mkv");
    fixtures::WriteClip(input, ClipWithSubtitles());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c;
        c.Input(input);
        c.Output(folder.File(k.output), k.options);
        // Run returns false on failure, and Error gives the text shown with the failed assertion.
        ASSERT_TRUE(c.Run()) << c.Error();
        const fixtures::FileInfo info = fixtures::ReadFileInfo(folder.File(k.output));
        const fixtures::StreamInfo* subtitle = info.First(AVMEDIA_TYPE_SUBTITLE);
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(subtitle->codecId, k.codec);
        // MP4 fills the gaps between cues with empty samples.
        if (k.codec == AV_CODEC_ID_MOV_TEXT)
            EXPECT_GE(subtitle->frameCount, 3);
        else
            EXPECT_EQ(subtitle->frameCount, 3);
        // The subtitle option must not cost the output its video stream.
        ASSERT_NE(info.First(AVMEDIA_TYPE_VIDEO), nullptr);
    }
}

// A subtitle whose pts is AV_NOPTS_VALUE is refused. With exitOnError it throws with the message
// and logs nothing; otherwise it logs the message once at level 0 and returns. In both cases no
// packet reaches the sink.
TEST_F(SubtitlePathTest, ASubtitleWithoutPtsIsLoggedOrFatalWithExitOnError) {
    for (const bool exitOnError : {false, true}) {
        SCOPED_TRACE(exitOnError);
        test::RecordingHost host;
        // The encoder is allocated without a codec and never opened, since the pts check is
        // expected to refuse the subtitle before any encoding.
        binding::CodecContextHandle encoder(AV.avcodec_alloc_context3(nullptr));
        engine::TSubtitleOutput output(*encoder, AVRational{1, 1000}, exitOnError, host);
        PacketsTo nowhere;
        // A zeroed subtitle with no rects; only the missing pts matters here.
        AVSubtitle subtitle{};
        if (exitOnError) {
            try {
                output.Output(AV_NOPTS_VALUE, &subtitle, AVRational{1, 1000}, nowhere);
                // Reached only if Output returned normally instead of throwing.
                ADD_FAILURE() << "no exception";
            } catch (const platform::FFMpegException& error) {
                EXPECT_STREQ(error.what(), "Subtitle packets must have a pts");
            }
            EXPECT_TRUE(host.logs.empty());
        } else {
            output.Output(AV_NOPTS_VALUE, &subtitle, AVRational{1, 1000}, nowhere);
            ASSERT_EQ(host.logs.size(), 1u);
            EXPECT_EQ(host.logs[0],
                      (std::pair<int, std::string>{0, "Subtitle packets must have a pts"}));
        }
        EXPECT_EQ(nowhere.count, 0);
    }
}

// Encodes one bitmap subtitle into an MPEG-TS file and reads it back. The subtitle output must
// emit two packets: one when the picture shows and one to clear it at its end time.
TEST_F(SubtitlePathTest, ADvbSubtitleIsWrittenToShowAndAgainToClear) {
    // An MPEG-TS output with one DVB subtitle stream on the 90 kHz clock, set up by hand: no
    // generated clip carries picture subtitles to decode.
    const std::string path = folder.File("dvb.ts");
    AVFormatContext* output = nullptr;
    ASSERT_GE(AV.avformat_alloc_output_context2(&output, nullptr, "mpegts", path.c_str()), 0);
    AVStream* stream = AV.avformat_new_stream(output, nullptr);
    const AVCodec* codec = AV.avcodec_find_encoder(AV_CODEC_ID_DVB_SUBTITLE);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* encoder = AV.avcodec_alloc_context3(codec);
    encoder->time_base = AVRational{1, 90000};
    encoder->width = 720;
    encoder->height = 576;
    ASSERT_GE(AV.avcodec_open2(encoder, codec, nullptr), 0);
    ASSERT_GE(AV.avcodec_parameters_from_context(stream->codecpar, encoder), 0);
    stream->time_base = AVRational{1, 90000};
    ASSERT_GE(AV.avio_open2(&output->pb, path.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr), 0);
    ASSERT_GE(AV.avformat_write_header(output, nullptr), 0);
    // Writing the header may change a stream's time base, and this check keeps the pts compared at
    // the end in 1/90000 units.
    ASSERT_EQ(stream->time_base.den, 90000);

    // The source stream's clock is 90 kHz too.
    test::RecordingHost host;
    engine::TPacketOutput packets;
    packets.Attach(output, stream, 0, encoder, nullptr, host, false);
    // Not fatal on error, and timed in the muxer stream's time base, so the packets it writes come
    // out in 90 kHz ticks.
    engine::TSubtitleOutput subtitles(*encoder, stream->time_base, false, host);
    // Packets from the subtitle output go into the muxer through packets and are counted on the
    // way.
    PacketsTo muxer(&packets);

    // A 16x8 picture subtitle in four colours, shown from 0 to 2000 ms after its pts.
    uint8_t pixels[16 * 8];
    // Each pixel holds an index from 0 to 3 into the four-entry palette.
    for (int i = 0; i < 16 * 8; ++i)
        pixels[i] = static_cast<uint8_t>(i % 4);
    uint32_t palette[4] = {0xff000000, 0xffffffff, 0xffff0000, 0xff00ff00};
    AVSubtitleRect rect{};
    rect.x = 100;
    rect.y = 400;
    rect.w = 16;
    rect.h = 8;
    rect.nb_colors = 4;
    rect.type = SUBTITLE_BITMAP;
    rect.data[0] = pixels;
    rect.linesize[0] = 16;
    rect.data[1] = reinterpret_cast<uint8_t*>(palette);
    // The palette line is four entries of four bytes each.
    rect.linesize[1] = 4 * 4;
    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle subtitle{};
    subtitle.start_display_time = 0;
    subtitle.end_display_time = 2000;
    subtitle.num_rects = 1;
    subtitle.rects = rects;

    // A pts of 900000 ticks at 1/90000 is 10 s.
    subtitles.Output(900000, &subtitle, AVRational{1, 90000}, muxer);
    EXPECT_EQ(subtitle.num_rects, 1u); // handed back whole for freeing
    // One packet shows the picture and a second clears it.
    EXPECT_EQ(muxer.count, 2);
    // The trailer must be written and the file closed before it can be read back below.
    ASSERT_GE(AV.av_write_trailer(output), 0);
    AV.avio_closep(&output->pb);
    AV.avformat_free_context(output);
    AV.avcodec_free_context(&encoder);

    AVFormatContext* input = nullptr;
    ASSERT_GE(AV.avformat_open_input(&input, path.c_str(), nullptr, nullptr), 0);
    std::vector<int64_t> pts;
    AVPacket* packet = AV.av_packet_alloc();
    // Collects the pts of DVB subtitle packets only; every other packet is released and skipped.
    while (AV.av_read_frame(input, packet) >= 0) {
        if (input->streams[packet->stream_index]->codecpar->codec_id == AV_CODEC_ID_DVB_SUBTITLE)
            pts.push_back(packet->pts);
        AV.av_packet_unref(packet);
    }
    AV.av_packet_free(&packet);
    AV.avformat_close_input(&input);
    // The clear packet lands end_display_time later: 900000 + 2000 ms × 90 ticks per ms = 1080000.
    EXPECT_EQ(pts, (std::vector<int64_t>{900000, 1080000}));
}

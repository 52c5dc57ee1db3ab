// The packet output stage on its own: a packet that a bitstream filter refuses goes on to the
// muxer unchanged with one log line, or ends the run with ExitOnError.
#include "engine/packet_output.h"

#include "binding/media_functions.h"
#include "platform/ffmpeg_exception.h"
#include "recording_host.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace tarnwick;
using binding::AV;
using test::RecordingHost;

TEST(PacketOutputTest, APacketABitstreamFilterRefusesGoesOnUnchangedOrEndsTheRun) {
    test::LoadLibrariesOrFail();
    const std::string failure = "h264_metadata failed for stream 0, codec copy";
    for (const bool exitOnError : {false, true}) {
        SCOPED_TRACE(exitOnError);
        // A muxer that writes nothing, with one H.264 stream whose filter parses every packet.
        binding::FormatContextHandle file;
        ASSERT_GE(AV.avformat_alloc_output_context2(file.Receive(), nullptr, "null", nullptr), 0);
        AVStream* stream = AV.avformat_new_stream(file, nullptr);
        ASSERT_NE(stream, nullptr);
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->codec_id = AV_CODEC_ID_H264;
        stream->codecpar->width = 64;
        stream->codecpar->height = 64;
        stream->time_base = AVRational{1, 25};
        RecordingHost host;
        engine::TPacketOutput output;
        output.Attach(file, stream, 0, nullptr, nullptr, host, exitOnError);
        output.OpenBitstreamFilters({AV.av_bsf_get_by_name("h264_metadata")}, 0);
        ASSERT_GE(AV.avformat_write_header(file, nullptr), 0);

        // A sequence parameter set whose fields cannot be read.
        binding::PacketHandle made(AV.av_packet_alloc());
        AVPacket* packet = made;
        const uint8_t bytes[] = {0, 0, 0, 1, 0x67, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_GE(AV.av_new_packet(packet, sizeof bytes), 0);
        std::memcpy(packet->data, bytes, sizeof bytes);
        packet->pts = packet->dts = 7;
        packet->flags |= AV_PKT_FLAG_KEY;
        if (exitOnError) {
            try {
                output.Write(packet);
                ADD_FAILURE() << "no exception";
            } catch (const platform::FFMpegException& error) {
                EXPECT_EQ(std::string(error.what()).rfind(failure, 0), 0u) << error.what();
            }
            EXPECT_TRUE(host.logs.empty());
            EXPECT_EQ(output.LastPts(), AV_NOPTS_VALUE);
        } else {
            output.Write(packet);
            ASSERT_EQ(host.logs.size(), 1u);
            EXPECT_EQ(host.logs[0].first, 0);
            EXPECT_EQ(host.logs[0].second.rfind(failure, 0), 0u) << host.logs[0].second;
            EXPECT_EQ(output.LastPts(), 7) << "the packet was written as it came";
        }
        EXPECT_EQ(packet->size, 0) << "the packet is consumed either way";
    }
}

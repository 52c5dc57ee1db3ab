// The setup of a run, shown by real conversions of generated clips: the choice of sources, the
// listing, the map checks, stream copy and its time base, the two-pass log files.
#include "transcode_job.h"

#include "binding/media_libraries.h"
#include "fixtures/fixture_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <numeric>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarnwick;
using binding::AV;
using engine::TStreamMap;
using fixtures::FileInfo;
using fixtures::StreamInfo;

namespace {

// Returns 0 through count-1 in order; compared with the numbers read back from the output
// pictures, equality means no picture was dropped, repeated or reordered.
std::vector<int> Sequence(int count) {
    std::vector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

TEST(TranscodeSetup, VideoAndAudioIntoMp4TakeTheirOwnSourcesAndDecodeToTheEnd) {
    test::TempFolder folder;
    const std::string input = folder.File("in.mp4");
    const std::string output = folder.File("out.mp4");
    fixtures::WriteClip(input, fixtures::SimpleClip(25, true));

    test::TranscodeJob run;
    ASSERT_NO_FATAL_FAILURE(run.Input(input));
    run.Job.VideoCodecName = "mpeg4";
    run.Job.AudioCodecName = "aac";
    ASSERT_NO_FATAL_FAILURE(run.Output(output));
    run.RunHere();
    // ExceptionMessage is streamed only when the assertion fails, so a failing run reports its
    // reason.
    ASSERT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;
    EXPECT_TRUE(run.Job.Finished);
    EXPECT_EQ(run.Terminations(), 1);

    // The assertion below treats a negative index as a missing heading; the two Logs() entries
    // after the heading are the per-stream lines, each paired with log level 1.
    const int listing = run.IndexOf("Stream mapping:");
    ASSERT_GE(listing, 0);
    const auto logs = run.Logs();
    // This guards the two indexed reads below: listing + 2 must be inside logs before logs[listing
    // + 2] is read.
    ASSERT_GT(logs.size(), static_cast<size_t>(listing + 2));
    EXPECT_EQ(logs[listing + 1], std::make_pair(1, std::string("  Stream #0.0 -> #0.0")));
    EXPECT_EQ(logs[listing + 2], std::make_pair(1, std::string("  Stream #0.1 -> #0.1")));

    const FileInfo info = fixtures::ReadFileInfo(output);
    ASSERT_EQ(info.streams.size(), 2u);
    const StreamInfo& video = info.streams[0];
    EXPECT_EQ(video.type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video.codecName, "mpeg4");
    EXPECT_EQ(video.width, 160);
    EXPECT_EQ(video.height, 120);
    EXPECT_EQ(video.frameCount, 25);
    // 0.04 s is the length of one picture if the 25 pictures fill the one second expected here.
    EXPECT_NEAR(video.durationSeconds, 1.0, 0.04);
    EXPECT_EQ(fixtures::ReadFrameNumbers(output), Sequence(25));
    const StreamInfo& audio = info.streams[1];
    EXPECT_EQ(audio.type, AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(audio.codecName, "aac");
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_NEAR(audio.durationSeconds, 1.0, 0.04);
    // The margin of 2048 lets the sample count differ by up to two AAC frames of 1024 samples
    // each.
    EXPECT_NEAR(static_cast<double>(audio.sampleCount), 44100, 2048);
    // The level is measured only between 0.1 s and 0.9 s, so the first and last tenth of a second
    // do not count.
    EXPECT_NEAR(fixtures::ReadAudioRms(output, 0.1, 0.9), 0.354, 0.05);
}

TEST(TranscodeSetup, ASecondAudioOutputReusesTheOnlyAudioInput) {
    test::TempFolder folder;
    const std::string input = folder.File("in.mp4");
    const std::string output = folder.File("out.mp4");
    fixtures::WriteClip(input, fixtures::SimpleClip(25, true));

    test::TranscodeJob run;
    ASSERT_NO_FATAL_FAILURE(run.Input(input));
    // With video disabled, the single output holds only audio: the stream added by Output plus the
    // one added below.
    run.Job.VideoDisable = true;
    run.Job.AudioCodecName = "aac";
    ASSERT_NO_FATAL_FAILURE(run.Output(output));
    // The codec is named again just before the second audio stream is added to the last output, so
    // that stream also asks for aac.
    run.Job.AudioCodecName = "aac";
    run.Job.AddAudioStreamToLastOutput();
    // Private options go to both encoders and the muxer; what none of them takes is told once.
    AV.av_dict_set(run.Job.EncoderPrivateOptions[AVMEDIA_TYPE_AUDIO].Receive(), "aac_coder", "fast",
                   0);
    AV.av_dict_set(run.Job.EncoderPrivateOptions[AVMEDIA_TYPE_AUDIO].Receive(), "no_such_option",
                   "1", 0);
    AV.av_dict_set(run.Job.MuxerPrivateOptions.Receive(), "movflags", "+faststart", 0);
    AV.av_dict_set(run.Job.MuxerPrivateOptions.Receive(), "no_muxer_option", "1", 0);
    run.RunHere();
    ASSERT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;
    // The encoder line comes before the muxer line, and the accepted options aac_coder and
    // movflags produce no line.
    EXPECT_EQ(run.LinesWith("was not taken"),
              (std::vector<std::string>{"Option no_such_option was not taken by the encoder aac",
                                        "Option no_muxer_option was not taken by the muxer mp4"}));

    // Both output streams take input stream #0.1, the only audio input; a count of two shows the
    // second output stream reused it instead of failing.
    EXPECT_EQ(run.LinesWith("  Stream #0.1 -> #0.").size(), 2u);
    EXPECT_GE(run.IndexOf("  Stream #0.1 -> #0.1"), 0);
    const FileInfo info = fixtures::ReadFileInfo(output);
    ASSERT_EQ(info.streams.size(), 2u);
    for (const StreamInfo& audio : info.streams) {
        EXPECT_EQ(audio.type, AVMEDIA_TYPE_AUDIO);
        EXPECT_NEAR(static_cast<double>(audio.sampleCount), 44100, 2048);
    }
}

TEST(TranscodeSetup, MapsThatNameNoUsableStreamFailBeforeAnyPacket) {
    struct Case {
        std::vector<TStreamMap> maps;
        const char* message;
    };
    // The first case names input stream 3 of a two-stream clip. The second names a sync stream in
    // input file 1 when only file 0 exists. The third gives one map for two output streams. The
    // fourth sends the audio input to the video output stream.
    const Case cases[] = {
        {{{0, 3, 0, 3}, {0, 1, 0, 1}}, "Could not find input stream #0.3"},
        {{{0, 0, 0, 0}, {0, 1, 1, 0}}, "Could not find sync stream #1.0"},
        {{{0, 0, 0, 0}}, "Number of stream maps must match number of output streams"},
        {{{0, 1, 0, 1}, {0, 0, 0, 0}}, "Codec type mismatch for mapping #0.1 -> #0.0"},
    };
    test::TempFolder folder;
    const std::string input = folder.File("in.mp4");
    fixtures::WriteClip(input, fixtures::SimpleClip(10, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Every case uses the same path; the check at the end of each pass shows it is never
        // created, so no case sees a file left by an earlier one.
        const std::string output = folder.File("out.mp4");
        test::TranscodeJob run;
        ASSERT_NO_FATAL_FAILURE(run.Input(input));
        ASSERT_NO_FATAL_FAILURE(run.Output(output));
        for (const TStreamMap& map : c.maps)
            run.Job.AddStreamMap(map);
        run.RunHere();
        EXPECT_TRUE(run.Job.ExceptionRaised);
        EXPECT_FALSE(run.Job.Finished);
        EXPECT_EQ(run.Job.ExceptionMessage, c.message);
        // The failure is also logged, on exactly one line.
        EXPECT_EQ(run.LinesWith(c.message).size(), 1u);
        // Nothing was written, so nothing is left behind.
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST(TranscodeSetup, StreamCopyWritesTheInputPacketsFromTheFirstKeyPacketOn) {
    test::TempFolder folder;
    const std::string whole = folder.File("whole.mp4");
    fixtures::WriteClip(whole, fixtures::SimpleClip(50, true));
    // A transport stream cut in the middle of a group of pictures starts without a key packet.
    const std::string ts = folder.File("whole.ts");
    const std::string cut = folder.File("cut.ts");
    // This is written without the audio that the whole clip has, so the cut input is checked for
    // video alone.
    fixtures::WriteClip(ts, fixtures::SimpleClip(50, false));
    {
        std::ifstream in(ts, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // About a third of the file is skipped, rounded down to whole 188-byte transport stream
        // packets so the cut file starts on a packet boundary. For a 90000-byte file, 30000 / 188
        // = 159 packets, which is 29892 bytes.
        const size_t skip = (bytes.size() / 3) / 188 * 188;
        std::ofstream(cut, std::ios::binary).write(bytes.data() + skip, bytes.size() - skip);
    }
    struct Case {
        std::string input;
        std::vector<AVMediaType> types;
    };
    for (const Case& c :
         {Case{whole, {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}}, Case{cut, {AVMEDIA_TYPE_VIDEO}}}) {
        SCOPED_TRACE(c.input);
        // Each case overwrites the same copy.mkv in the shared folder.
        const std::string output = folder.File("copy.mkv");
        test::TranscodeJob run;
        ASSERT_NO_FATAL_FAILURE(run.Input(c.input));
        run.Job.VideoStreamCopy = true;
        run.Job.AudioStreamCopy = true;
        ASSERT_NO_FATAL_FAILURE(run.Output(output));
        run.RunHere();
        ASSERT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;
        EXPECT_TRUE(run.Job.Finished);

        for (const AVMediaType type : c.types) {
            // The expected list is the input's packets of this type with every packet before the
            // first key packet dropped, since stream copy must start at a key packet.
            auto expected = test::ReadPackets(c.input, type);
            const auto firstKey = std::find_if(expected.begin(), expected.end(),
                                               [](const test::TPacketCopy& p) { return p.Key; });
            if (c.input == cut) {
                // This confirms that the cut really begins without a key packet, so the dropping
                // rule is exercised rather than trivially met.
                EXPECT_NE(firstKey, expected.begin());
            }
            // If no packet is a key packet, firstKey is end and every packet is dropped, which the
            // non-empty check on the written packets then rejects.
            expected.erase(expected.begin(), firstKey);
            const auto written = test::ReadPackets(output, type);
            ASSERT_FALSE(written.empty());
            // Only payload bytes are compared, packet by packet; timestamps are not checked here.
            ASSERT_EQ(written.size(), expected.size());
            for (size_t i = 0; i < written.size(); ++i)
                ASSERT_EQ(written[i].Data, expected[i].Data) << "packet " << i;
        }
    }
}

TEST(TranscodeSetup, StreamCopyTakesTheDecoderTimeBaseOnlyForVeryFineStreamTimeBases) {
    struct Case {
        const char* inputName;
        AVRational inputTimeBase;
        AVRational copied;
    };
    // Transport streams count in 1/90000, finer than a millisecond and than one picture of
    // 1/25; Matroska counts milliseconds, which stay.
    for (const Case& c :
         {Case{"in.ts", {1, 90000}, {1, 25}}, Case{"in.mkv", {1, 1000}, {1, 1000}}}) {
        SCOPED_TRACE(c.inputName);
        test::TempFolder folder;
        const std::string input = folder.File(c.inputName);
        const std::string output = folder.File("copy.avi");
        fixtures::WriteClip(input, fixtures::SimpleClip(10, false));
        // This confirms the fixture writer gave the container the time base the case assumes, so a
        // different writer default fails here instead of silently testing the other rule.
        ASSERT_EQ(av_cmp_q(test::StreamTimeBase(input, AVMEDIA_TYPE_VIDEO), c.inputTimeBase), 0);
        test::TranscodeJob run;
        ASSERT_NO_FATAL_FAILURE(run.Input(input));
        run.Job.VideoStreamCopy = true;
        ASSERT_NO_FATAL_FAILURE(run.Output(output));
        run.RunHere();
        ASSERT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;
        const AVRational written = test::StreamTimeBase(output, AVMEDIA_TYPE_VIDEO);
        // av_cmp_q compares the fractions by value, so 2/50 would also match 1/25.
        EXPECT_EQ(av_cmp_q(written, c.copied), 0) << written.num << "/" << written.den;
        // Copying under a changed time base must still keep all ten pictures, in order.
        EXPECT_EQ(fixtures::ReadFrameNumbers(output), Sequence(10));
    }
}

TEST(TranscodeSetup, VideoCopyRefusesFrameHooks) {
    test::TempFolder folder;
    const std::string input = folder.File("in.mp4");
    fixtures::WriteClip(input, fixtures::SimpleClip(5, false));
    test::TranscodeJob run;
    ASSERT_NO_FATAL_FAILURE(run.Input(input));
    run.Job.VideoStreamCopy = true;
    ASSERT_NO_FATAL_FAILURE(run.Output(folder.File("out.mp4")));
    // An empty handler is enough: setup refuses because a handler is set, not because of what it
    // does.
    run.Job.CustomHookHandler = [](engine::TCustomFFmpeg&, platform::Bitmap24&, int32_t, int64_t,
                                   bool&, bool&) {};
    run.RunHere();
    EXPECT_EQ(run.Job.ExceptionMessage,
              "-vcodec copy and CustomHook are incompatible (frames are not decoded)");
}

// An output sent as RTP: the run logs the session description a receiver needs, and the
// packets reach the address. The test's own socket is the receiver.
TEST(TranscodeSetup, AnRtpOutputLogsItsSessionDescriptionAndSendsItsPackets) {
    const int receiver = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(receiver, 0);
    // The address is zero-initialised, so port 0 asks the kernel for any free port on the loopback
    // address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // getsockname reads back the port the kernel chose; it arrives in network byte order, hence
    // ntohs below.
    ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    test::TempFolder folder;
    const std::string input = folder.File("in.mp4");
    fixtures::WriteClip(input, fixtures::SimpleClip(5, false));
    test::TranscodeJob run;
    ASSERT_NO_FATAL_FAILURE(run.Input(input));
    run.Job.VideoCodecName = "mpeg4";
    run.Job.SetOutputFormat("rtp");
    ASSERT_NO_FATAL_FAILURE(run.Output("rtp://127.0.0.1:" + std::to_string(port)));
    run.RunHere();
    EXPECT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;

    const auto sdp = run.LinesWith("SDP: ");
    ASSERT_EQ(sdp.size(), 1u);
    // The description is logged as one line that starts with v=0, the SDP version field, and must
    // announce video on the chosen port with RTP payload type 96, the first dynamic type.
    EXPECT_EQ(sdp[0].find("SDP: v=0"), 0u) << sdp[0];
    EXPECT_NE(sdp[0].find("m=video " + std::to_string(port) + " RTP/AVP 96"), std::string::npos)
        << sdp[0];
    unsigned char packet[2048];
    // MSG_DONTWAIT returns at once: the run has already finished, so any sent datagram is queued
    // on the socket, and an empty queue fails the test instead of hanging it.
    const ssize_t received = recv(receiver, packet, sizeof packet, MSG_DONTWAIT);
    // The socket is closed before the assertions, so a failure does not leave it open.
    close(receiver);
    // More than 12 bytes means there is a payload beyond the fixed RTP header.
    ASSERT_GT(received, 12) << "no RTP packet arrived";
    // The top two bits of the first header byte hold the RTP version, which must be 2.
    EXPECT_EQ(packet[0] >> 6, 2) << "RTP version";
}

// The pass log file's default name is relative to the working directory.
class TwoPass : public ::testing::Test {
protected:
    // Each test of this fixture runs inside the temporary folder so the default pass log lands
    // there; the previous directory is kept so TearDown can restore it.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // Both passes share this: the same input and codec, differing only in the pass number and the
    // output name.
    void Run(int pass, const std::string& output, test::TranscodeJob& run) {
        ASSERT_NO_FATAL_FAILURE(run.Input(input_));
        run.Job.VideoCodecName = "mpeg4";
        run.Job.DoPass = pass;
        ASSERT_NO_FATAL_FAILURE(run.Output(folder_.File(output)));
        run.RunHere();
    }

    // folder_ is declared before input_, so it is constructed first and input_'s initializer can
    // ask it for a path.
    test::TempFolder folder_;
    std::filesystem::path previous_;
    std::string input_ = folder_.File("in.mp4");
};

TEST_F(TwoPass, SecondPassReadsTheLogTheFirstPassWrote) {
    fixtures::WriteClip(input_, fixtures::SimpleClip(25, false));
    {
        // The inner scope destroys the first job before the log is checked and the second pass
        // starts.
        test::TranscodeJob first;
        ASSERT_NO_FATAL_FAILURE(Run(1, "pass1.mp4", first));
        ASSERT_FALSE(first.Job.ExceptionRaised) << first.Job.ExceptionMessage;
    }
    // This relative name resolves against the temporary folder that SetUp made current.
    ASSERT_TRUE(std::filesystem::exists("ffmpeg2pass-0.log"));
    EXPECT_GT(std::filesystem::file_size("ffmpeg2pass-0.log"), 0u);
    test::TranscodeJob second;
    ASSERT_NO_FATAL_FAILURE(Run(2, "pass2.mp4", second));
    ASSERT_FALSE(second.Job.ExceptionRaised) << second.Job.ExceptionMessage;
    EXPECT_EQ(fixtures::ReadFrameNumbers(folder_.File("pass2.mp4")), Sequence(25));
}

TEST_F(TwoPass, SecondPassWithoutItsLogFails) {
    fixtures::WriteClip(input_, fixtures::SimpleClip(5, false));
    test::TranscodeJob run;
    // The folder is fresh, so no first pass has left a log for the second pass to open.
    ASSERT_NO_FATAL_FAILURE(Run(2, "pass2.mp4", run));
    EXPECT_TRUE(run.Job.ExceptionRaised);
    EXPECT_EQ(run.Job.ExceptionMessage, "creat open fail: ffmpeg2pass-0.log");
}

// A Matroska clip of numbered pictures and a tone whose video or audio codec, or both, is lost.
std::string DamagedClip(const test::TempFolder& folder, bool video, bool audio) {
    const std::string path = folder.File("damaged.mkv");
    fixtures::WriteClip(path, fixtures::SimpleClip(25, true));
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void.
    EXPECT_TRUE(fixtures::LoseMatroskaCodecs(path, video, audio));
    return path;
}

TEST(TranscodeSetup, AStreamThatCannotBeDecodedIsLeftOutWhenAnotherConverts) {
    struct Case {
        const char* name;
        bool videoLost;
        AVMediaType kept;
        const char* line;
    };
    // kept is the type whose codec survived; the left-out entry must carry the other type.
    const Case cases[] = {
        {"video codec lost", true, AVMEDIA_TYPE_AUDIO,
         "Input stream #0.0 (video) cannot be converted (unknown codec) and is left out"},
        {"audio codec lost", false, AVMEDIA_TYPE_VIDEO,
         "Input stream #0.1 (audio) cannot be converted (unknown codec) and is left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string input = DamagedClip(folder, c.videoLost, !c.videoLost);
        const std::string output = folder.File("out.mp4");
        test::TranscodeJob run;
        ASSERT_NO_FATAL_FAILURE(run.Input(input));
        run.Job.VideoCodecName = "mpeg4";
        run.Job.AudioCodecName = "aac";
        ASSERT_NO_FATAL_FAILURE(run.Output(output));
        // The lost stream is found and logged while the output is set up, before RunHere, and is
        // recorded once in LeftOutStreams with the same text.
        EXPECT_EQ(run.LinesWith("cannot be converted"), std::vector<std::string>{c.line});
        ASSERT_EQ(run.Job.LeftOutStreams.size(), 1u);
        EXPECT_EQ(run.Job.LeftOutStreams[0].Text, c.line);
        EXPECT_EQ(run.Job.LeftOutStreams[0].MediaType,
                  c.kept == AVMEDIA_TYPE_AUDIO ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO);

        run.RunHere();
        ASSERT_FALSE(run.Job.ExceptionRaised) << run.Job.ExceptionMessage;
        EXPECT_TRUE(run.Job.Finished);
        const FileInfo info = fixtures::ReadFileInfo(output);
        ASSERT_EQ(info.streams.size(), 1u);
        EXPECT_EQ(info.streams[0].type, c.kept);
        EXPECT_NEAR(info.streams[0].durationSeconds, 1.0, 0.05);
    }
}

TEST(TranscodeSetup, AFileWithNothingThatCanBeDecodedFailsNamingIt) {
    test::TempFolder folder;
    const std::string input = DamagedClip(folder, true, true);
    test::TranscodeJob run;
    ASSERT_NO_FATAL_FAILURE(run.Input(input));
    ASSERT_NO_FATAL_FAILURE(run.Output(folder.File("out.mp4")));
    // When no stream can be converted, none is listed as left out; the run fails instead, naming
    // the first stream and the input path.
    EXPECT_TRUE(run.Job.LeftOutStreams.empty());
    run.RunHere();
    EXPECT_TRUE(run.Job.ExceptionRaised);
    EXPECT_EQ(run.Job.ExceptionMessage,
              "Input stream #0.0 of '" + input + "' cannot be converted (unknown codec)");
}

} // namespace

/*
 * Drives single option handlers, through option text or their setters, and checks how each parses
 * its value, what it stores and which values it refuses with which message. Frame size, crops and
 * pads are checked against the job's current frame. Numbers are checked for hexadecimal, octal and
 * locale-independent decimals. Times, maps, pad colours, formats, codecs, bitstream filters,
 * matrices and video hooks each get their edge cases. Every test starts from a fresh
 * OptionTestJob, whose logs collect what the job's log handler received.
 */
#include "option_test_job.h"
#include "support/comma_locale.h"

#include <filesystem>
#include <string>

using namespace tarnwick::engine;
using tarnwick::test::OptionTest;
using tarnwick::test::OptionTestJob;

namespace {

// Joins `count` copies of `value` with commas, so Coefficients(3) gives "16,16,16"; the matrix
// tests use 63 and 64 of them.
std::string Coefficients(int count, const char* value = "16") {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += value;
    }
    return text;
}

// The size is stored before the evenness check raises, so 321×240 is kept despite the error. A
// named size such as vga reads as 640×480.
TEST_F(OptionTest, FrameSizeIsStoredBeforeAnOddSizeIsRefused) {
    OptionTestJob job;
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("s=321x240"); }),
              "Frame size must be a multiple of 2");
    EXPECT_EQ(job->FrameWidth, 321);
    EXPECT_EQ(job->FrameHeight, 240);
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->SetFrameSize("big"); }), "Incorrect frame size");
    job->ApplyOptionText("s=vga");
    EXPECT_EQ(job->FrameWidth, 640);
    EXPECT_EQ(job->FrameHeight, 480);
}

// Crops are measured against FrameWidth and FrameHeight as they stand. A crop equal to the whole
// 240 height or 320 width is out of range, and an odd bottom crop is refused.
TEST_F(OptionTest, CropsShrinkTheCurrentFrameAndStayInsideIt) {
    const std::string vertical =
        "Vertical crop dimensions are outside the range of the original image.\n"
        "Remember to crop first and scale second.";
    const std::string horizontal =
        "Horizontal crop dimensions are outside the range of the original image.\n"
        "Remember to crop first and scale second.";
    OptionTestJob job;
    job->FrameWidth = 320;
    job->FrameHeight = 240;
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("croptop=240"); }), vertical);
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("cropleft=320"); }), horizontal);
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("cropbottom=3"); }),
              "Bottom crop size must be a multiple of 2");
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("cropright=x"); }),
              "'x' is not a valid integer value");
    // None of the refused crops changed the frame.
    EXPECT_EQ(job->FrameHeight, 240);
    // A negative crop is stored as 0, so 240 − 10 − 10 = 220 and 320 − 0 − 20 = 300.
    job->ApplyOptionText("croptop=10\ncropbottom=10\ncropleft=-4\ncropright=20");
    EXPECT_EQ(job->FrameHeight, 220);
    EXPECT_EQ(job->FrameWidth, 300);
    EXPECT_EQ(job->CropLeft, 0);
    EXPECT_EQ(job->CropRight, 20);
    // The setter subtracts from the height already cropped to 220, giving 220 − 218 = 2.
    job->SetCropTop(218);
    EXPECT_EQ(job->FrameHeight, 2);
    EXPECT_EQ(job->CropTop, 218);

    // Pads leave the frame size unchanged, and a negative pad is stored as 0. An odd pad is
    // refused just like an odd crop.
    job->ApplyOptionText("padtop=4\npadleft=-2");
    EXPECT_EQ(job->PadTop, 4);
    EXPECT_EQ(job->PadLeft, 0);
    EXPECT_EQ(job->FrameHeight, 2);
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->SetPadRight(5); }),
              "Right pad size must be a multiple of 2");
}

TEST_F(OptionTest, AspectQscalePassAndTagValues) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Aspect fails on 4:0, on text and on 1e60. qscale must lie above 0 and at most 255, pass must
    // be 1 or 2, and a codec tag must be exactly four characters.
    const Case cases[] = {
        {"aspect=4:0", "Incorrect aspect ratio specification."},
        {"aspect=abc", "Incorrect aspect ratio specification."},
        {"aspect=1e60", "Incorrect aspect ratio specification."},
        {"qscale=0", "qscale must be > 0.0 and <= 255"},
        {"qscale=256", "qscale must be > 0.0 and <= 255"},
        {"pass=3", "pass number can be only 1 or 2"},
        {"vtag=abc", "video tag parameter must be 4 chars"},
        {"atag=mp4aa", "audio tag parameter must be 4 chars"},
    };
    for (const Case& c : cases) {
        OptionTestJob job;
        EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText(c.line); }), c.error) << c.line;
    }

    OptionTestJob job;
    job->ApplyOptionText("aspect=16:9");
    EXPECT_FLOAT_EQ(job->FrameAspectRatio, 1.7777778f);
    job->ApplyOptionText("aspect=1.5");
    EXPECT_FLOAT_EQ(job->FrameAspectRatio, 1.5f);
    // A negative ratio is accepted and stored as given.
    job->ApplyOptionText("aspect=-4:3");
    EXPECT_FLOAT_EQ(job->FrameAspectRatio, -4.0f / 3.0f);
    // An empty vtag sets the tag to 0 instead of failing the four-character rule, and atag=mp4a
    // packs its characters with MKTAG.
    job->ApplyOptionText("qscale=255\npass=2\natag=mp4a\nvtag=");
    EXPECT_FLOAT_EQ(job->VideoQScale, 255.0f);
    EXPECT_EQ(job->DoPass, 2);
    EXPECT_EQ(job->AudioCodecTag, MKTAG('m', 'p', '4', 'a'));
    EXPECT_EQ(job->VideoCodecTag, 0u);
}

TEST_F(OptionTest, DecimalNumbersReadAlikeUnderACommaDecimalLocale) {
    // A desktop started in a German or French locale sets the C library's numbers to
    // "1,5"; the option texts keep writing "1.5".
    tarnwick::test::ScopedCommaNumbers commaNumbers;
    OptionTestJob job;
    job->ApplyOptionText("aspect=1.5\nitsscale=0:2.5");
    EXPECT_FLOAT_EQ(job->FrameAspectRatio, 1.5f);
    EXPECT_EQ(job->InputTsScale[0][0], 2.5);
}

TEST_F(OptionTest, MatricesNeedSixtyFourUsableCoefficients) {
    OptionTestJob job;
    const std::string short63 = Coefficients(63);
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("intra_matrix=" + short63); }),
              "Syntax error in matrix \"" + short63 + "\" at coeff 62");
    EXPECT_EQ(job->IntraMatrix.size(), 64u); // allocated before the error

    // Leading spaces in a coefficient are accepted, and anything after the 64th coefficient is
    // ignored, junk included.
    job->ApplyOptionText("inter_matrix=" + Coefficients(64, " 8") + ",junk,7");
    ASSERT_EQ(job->InterMatrix.size(), 64u);
    EXPECT_EQ(job->InterMatrix[0], 8);
    EXPECT_EQ(job->InterMatrix[63], 8);
    // A coefficient may be hexadecimal: $10 reads as 16, and the x after it does not fail the
    // parse.
    job->SetIntraMatrix("$10x," + Coefficients(63));
    EXPECT_EQ(job->IntraMatrix[0], 16);

    // A zero coefficient would make the encoder divide by zero.
    const std::string withZero = "0," + Coefficients(63);
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->SetInterMatrix(withZero); }),
              "Invalid coefficient 0 in matrix \"" + withZero + "\" at coeff 0 (allowed 1 to 255)");
    // 256 lies past the allowed range of 1 to 255.
    EXPECT_NE(OptionTestJob::ErrorOf([&] { job->SetInterMatrix(Coefficients(64, "256")); }), "");
}

TEST_F(OptionTest, TimesDatesAndTimestampScales) {
    OptionTestJob job;
    // t=0 means no limit: the recording time stays at the int64 maximum and the expected length
    // stays −1.
    job->ApplyOptionText("t=0");
    EXPECT_EQ(job->RecordingTime, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(job->TotalOutputDurationMs, -1);
    // One hour is 3600000000 µs of recording time and 3600000 ms of expected length.
    job->ApplyOptionText("t=01:00:00");
    EXPECT_EQ(job->RecordingTime, 3600000000);
    EXPECT_EQ(job->TotalOutputDurationMs, 3600000);
    job->ApplyOptionText("t=3000000"); // seconds past the millisecond range
    // 3000000 s is 3000000000 ms, past 2147483647, so the length is clamped to the int32 maximum.
    EXPECT_EQ(job->TotalOutputDurationMs, std::numeric_limits<int32_t>::max());

    // 1.5 s becomes 1500000 µs and −2 s becomes −2000000 µs. The timestamp, 100.5 s after the
    // epoch, is stored in whole seconds.
    job->ApplyOptionText("ss=1.5\nitsoffset=-2\ntimestamp=1970-01-01T00:01:40.5Z");
    EXPECT_EQ(job->StartTime, 1500000);
    EXPECT_EQ(job->InputTsOffsetOption, -2000000);
    EXPECT_EQ(job->RecTimestamp, 100); // 100.5 s rounds to even
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("ss=abc"); }),
              "Invalid duration specification for ss: abc");
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("timestamp=soon"); }),
              "Invalid date specification for timestamp: soon");

    // Stream indices run from 0 to 19, so 20 is refused.
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("itsscale=20:2"); }),
              "stream index over MAX_STREAMS(20)");
    // The stream index and the scale may be split by ':' or '.', and 0x3 reads as index 3 with a
    // scale of 0.5.
    job->ApplyOptionText("itsscale=0:2\nitsscale=0x3.0.5");
    EXPECT_EQ(job->InputTsScale[0][0], 2.0);
    EXPECT_EQ(job->InputTsScale[0][3], 0.5);
    job->InputFileCount = 1; // the scale belongs to the next input opened
    job->ApplyOptionText("itsscale=1:4");
    // The row is the current input count, so this scale lands in row 1.
    EXPECT_EQ(job->InputTsScale[1][1], 4.0);
    job->InputFileCount = 0;
}

TEST_F(OptionTest, StreamAndMetadataMapsReadCNumbers) {
    OptionTestJob job;
    // map=0.1 and map=0:1 both leave the sync stream equal to the mapped one, while 0.1:1.0 gives
    // sync file 1, stream 0. In 0x1-010, '-' separates 0x1 = 1 from octal 010 = 8. The metadata
    // map is kept in its own table.
    job->ApplyOptionText("map=0.1\nmap=0:1\nmap=0.1:1.0\nmap=0x1-010\nmap_meta_data=1:0");
    ASSERT_EQ(job->StreamMapCount, 4);
    auto same = [](const TStreamMap& map, int a, int b, int c, int d) {
        return map.FileIndex == a && map.StreamIndex == b && map.SyncFileIndex == c &&
               map.SyncStreamIndex == d;
    };
    EXPECT_TRUE(same(job->StreamMaps[0], 0, 1, 0, 1));
    EXPECT_TRUE(same(job->StreamMaps[1], 0, 1, 0, 1));
    EXPECT_TRUE(same(job->StreamMaps[2], 0, 1, 1, 0));
    EXPECT_TRUE(same(job->StreamMaps[3], 1, 8, 1, 8)); // hex, then octal
    ASSERT_EQ(job->MetaDataMapCount, 1);
    EXPECT_EQ(job->MetaDataMaps[0].OutFile, 1);
    EXPECT_EQ(job->MetaDataMaps[0].InFile, 0);
}

TEST_F(OptionTest, PadColourBecomesYuv) {
    struct Case {
        int color;
        std::array<int32_t, 3> yuv;
    };
    // The value is read with red in its low byte. 0x0000ff gives Y = 0.299 × 255 ≈ 76 with Cr 255,
    // and 0xff0000 gives Y = 0.114 × 255 ≈ 29 with Cb 255.
    for (const Case& c : {Case{0, {0, 128, 128}}, Case{16777215, {255, 128, 128}},
                          Case{0x0000ff, {76, 85, 255}}, Case{0xff0000, {29, 255, 107}}}) {
        OptionTestJob job;
        job->ApplyOptionText("padcolor=" + std::to_string(c.color));
        EXPECT_EQ(job->PadColor, c.yuv) << c.color;
    }
}

TEST_F(OptionTest, FormatsCodecsAndFilters) {
    OptionTestJob job;
    // f is looked up as both a demuxer and a muxer, and sets whichever it finds; a name that is
    // neither fails.
    job->ApplyOptionText("f=avi");
    ASSERT_NE(job->ForcedInputFormat, nullptr);
    ASSERT_NE(job->ForcedOutputFormat, nullptr);
    EXPECT_STREQ(job->ForcedOutputFormat->name, "avi");
    job->ApplyOptionText("f=mpeg1video"); // a muxer name no demuxer carries
    EXPECT_EQ(job->ForcedInputFormat, nullptr);
    EXPECT_STREQ(job->ForcedOutputFormat->name, "mpeg1video");
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("f=nosuch"); }),
              "Unknown input or output format: nosuch");
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->SetInputFormat("mpeg1video"); }),
              "Unknown input format: mpeg1video");
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->SetOutputFormat("nosuch"); }),
              "Unknown output format: nosuch");
    job.logs.clear();
    // pgmyuv is replaced by the image2 demuxer, sets the compatibility flag and logs one
    // deprecation line.
    job->ApplyOptionText("f=pgmyuv");
    EXPECT_TRUE(job->PgmyuvCompatibility);
    EXPECT_STREQ(job->ForcedInputFormat->name, "image2");
    EXPECT_EQ(job.logs, std::vector<std::string>{"pgmyuv format is deprecated, use image2"});

    // After copy is asked for, a later codec name sets the name but leaves the copy flag. An empty
    // acodec keeps the earlier aac.
    job->ApplyOptionText("vcodec=copy\nvcodec=mpeg4\nacodec=aac\nacodec=\nscodec=copy");
    EXPECT_TRUE(job->VideoStreamCopy); // a later name does not clear the copy flag
    EXPECT_EQ(job->VideoCodecName, "mpeg4");
    EXPECT_EQ(job->AudioCodecName, "aac");
    EXPECT_TRUE(job->SubtitleStreamCopy);
    EXPECT_TRUE(job->SubtitleCodecName.empty());

    // The trailing space is trimmed before the filter is looked up, as the message shows.
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("absf=nosuchfilter "); }),
              "Unknown bitstream filter nosuchfilter");
    // Only the name before '=' is looked up, and an empty name adds nothing, so each list holds
    // one filter.
    job->ApplyOptionText("vbsf=h264_mp4toannexb=whatever\nabsf=aac_adtstoasc\nsbsf=null\nabsf==x");
    ASSERT_EQ(job->VideoBitstreamFilters.size(), 1u);
    EXPECT_STREQ(job->VideoBitstreamFilters[0]->name, "h264_mp4toannexb");
    ASSERT_EQ(job->AudioBitstreamFilters.size(), 1u);
    EXPECT_STREQ(job->AudioBitstreamFilters[0]->name, "aac_adtstoasc");
    EXPECT_EQ(job->SubtitleBitstreamFilters.size(), 1u);

    // r takes a fraction such as 30000/1001.
    job->ApplyOptionText("pix_fmt=yuv422p\nsample_fmt=fltp\nr=30000/1001");
    EXPECT_EQ(job->FramePixFmt, AV_PIX_FMT_YUV422P);
    EXPECT_EQ(job->AudioSampleFmt, AV_SAMPLE_FMT_FLTP);
    EXPECT_EQ(job->FrameRate.num, 30000);
    EXPECT_EQ(job->FrameRate.den, 1001);
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("r=fast"); }),
              "Incorrect frame rate");
}

TEST_F(OptionTest, FormatListsStartWithTheirHeading) {
    OptionTestJob job;
    // list logs a heading row and then the formats, and leaves FramePixFmt at −1, meaning no
    // format.
    job->ApplyOptionText("pix_fmt=list");
    ASSERT_GT(job.logs.size(), 100u);
    EXPECT_EQ(job.logs[0].rfind("name", 0), 0u);
    EXPECT_EQ(job.logs[1].rfind("yuv420p", 0), 0u);
    EXPECT_EQ(job->FramePixFmt, -1);
    job.logs.clear();
    job->ApplyOptionText("sample_fmt=list");
    ASSERT_GE(job.logs.size(), 13u);
    EXPECT_EQ(job.logs[0].rfind("name", 0), 0u);
    EXPECT_EQ(job.logs[1].rfind("u8", 0), 0u);
}

TEST_F(OptionTest, VideoHookSplitsAtBarsWhenThereAreAny) {
    const std::filesystem::path module =
        tarnwick::test::ExecutableFolder() / "test_hooks" / "stamp_hook.so";
    // Copies the hook module into a folder whose name contains a space.
    tarnwick::test::TempFolder folder;
    const std::filesystem::path spaced = folder.Path() / "my hooks" / "stamp.so";
    std::filesystem::create_directories(spaced.parent_path());
    std::filesystem::copy_file(module, spaced);

    OptionTestJob job;
    // With a '|' present the text splits only at bars, keeping the spaced path whole. The first
    // hook's context then reads as 7.
    job->ApplyOptionText("vhook=" + spaced.string() + "|7 8");
    ASSERT_TRUE(job->UsingVhook);
    ASSERT_NE(job->FrameHookList.first, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(job->FrameHookList.first->context), 7);

    // Without a bar the text splits at spaces, and the second hook is appended after the first.
    job->ApplyOptionText("vhook=" + module.string() + "  9 1");
    ASSERT_NE(job->FrameHookList.first->next, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(job->FrameHookList.first->next->context), 9);

    // The spaced path on its own, with no bar, is refused.
    EXPECT_EQ(OptionTestJob::ErrorOf([&] { job->ApplyOptionText("vhook=" + spaced.string()); }),
              "Failed to add video hook function: " + spaced.string());
    // A module path followed by 64 arguments is refused.
    std::string tooMany = module.string();
    for (int i = 0; i < 64; ++i)
        tooMany += " 1";
    EXPECT_NE(OptionTestJob::ErrorOf([&] { job->AddVideoHook(tooMany); }), "");
}

} // namespace

/*
 * Checks the BMP and JPEG encoders and SaveSnapshots, which takes the snapshot folder and four
 * switches from the settings, writes up to four files and returns their paths. The BMP is checked
 * byte by byte with Le, and the JPEGs are decoded with libjpeg directly by DecodeJpeg, so neither
 * check relies on the encoders' own code. Every picture comes from Pattern, so rows written in the
 * wrong order or shifted show up. Each snapshot test builds its own test::ScopedHome and settings
 * file, so folders and defaults start empty.
 */
#include "app/app_test_support.h"
#include "app/core/picture_files.h"
#include "app/core/settings_keys.h"
#include "app/core/snapshot.h"
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <jpeglib.h>

namespace tarnwick::app {
namespace {

// A picture whose every pixel differs from its neighbours, so that a flipped or shifted row
// shows.
void Pattern(platform::Bitmap24& picture, int width, int height) {
    picture.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture.ScanLine(y) + x * 3;
            // Each channel is a different function of x and y, wrapped into 0..255 by the cast: x
            // = 40 gives 280, stored as 24.
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t(x + y);
        }
}

// Reads size bytes starting at `at` as a little-endian unsigned value: the loop starts at the last
// byte and shifts earlier bytes in below it, so the bytes 36 00 00 00 give 54. The caller keeps at
// + size within bytes.
uint32_t Le(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

std::string Read(const std::string& path) {
    std::string bytes;
    // EXPECT_TRUE records a failure but lets the test go on with an empty string.
    EXPECT_TRUE(platform::ReadFileContents(path, bytes)) << path;
    return bytes;
}

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

DecodedJpeg DecodeJpeg(const std::string& bytes) {
    DecodedJpeg out;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // A header that does not read back leaves width and height at 0 and no pixels, which the size
    // checks in the tests then catch.
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        // RGB output puts red first in each pixel, unlike Bitmap24, which Fill shows to hold blue,
        // green, red.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        out.width = int(info.output_width);
        out.height = int(info.output_height);
        out.rgb.resize(size_t(out.width) * out.height * 3);
        while (info.output_scanline < info.output_height) {
            // Each scanline is decoded straight into its own row of rgb; output_scanline advances
            // by one per call, which ends the loop.
            JSAMPROW row = out.rgb.data() + size_t(info.output_scanline) * out.width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return out;
}

TEST(PictureFiles, BmpHeaderAndBottomUpPaddedRows) {
    platform::Bitmap24 picture;
    Pattern(picture, 5, 3); // 15 bytes a row, padded to 16
    const auto encoded = EncodeBmp(picture);
    const std::string bytes(encoded.begin(), encoded.end());
    // A 54-byte header (14 for the file, 40 for the info) plus 3 rows of 16 bytes: 102 bytes in
    // all.
    ASSERT_EQ(bytes.size(), 54u + 16 * 3);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The header's offsets: 2 total size, 10 start of the pixels, 14 info size, 18 width, 22
    // height, 26 planes, 28 bits per pixel, 30 compression (0 for none).
    EXPECT_EQ(Le(bytes, 2, 4), bytes.size());
    EXPECT_EQ(Le(bytes, 10, 4), 54u);
    EXPECT_EQ(Le(bytes, 14, 4), 40u);
    EXPECT_EQ(Le(bytes, 18, 4), 5u);
    EXPECT_EQ(Le(bytes, 22, 4), 3u);
    EXPECT_EQ(Le(bytes, 26, 2), 1u);
    EXPECT_EQ(Le(bytes, 28, 2), 24u);
    EXPECT_EQ(Le(bytes, 30, 4), 0u);
    for (int fileRow = 0; fileRow < 3; ++fileRow) {
        // A positive height stores rows bottom-up, so file row 0 is picture row 2; byte 15 of each
        // row is the zero padding.
        const uint8_t* source = picture.ScanLine(2 - fileRow);
        EXPECT_EQ(std::memcmp(bytes.data() + 54 + fileRow * 16, source, 15), 0) << fileRow;
        EXPECT_EQ(bytes[54 + fileRow * 16 + 15], 0);
    }
}

TEST(PictureFiles, JpegDecodesAtThePictureSizeWithItsColours) {
    platform::Bitmap24 picture(64, 48);
    // Since Fill takes blue first and the decoder gives red first, middle[0] is compared with the
    // red 10; a tolerance of 4 allows for JPEG's loss.
    picture.Fill(/*blue*/ 200, /*green*/ 40, /*red*/ 10);
    const auto encoded = EncodeJpeg(picture, 90);
    const DecodedJpeg decoded = DecodeJpeg(std::string(encoded.begin(), encoded.end()));
    ASSERT_EQ(decoded.width, 64);
    ASSERT_EQ(decoded.height, 48);
    // (24 * 64 + 32) * 3 is the offset of the pixel at row 24, column 32.
    const uint8_t* middle = decoded.rgb.data() + (24 * 64 + 32) * 3;
    EXPECT_NEAR(middle[0], 10, 4);
    EXPECT_NEAR(middle[1], 40, 4);
    EXPECT_NEAR(middle[2], 200, 4);
    // A picture with no size makes EncodeJpeg throw instead of writing a file.
    EXPECT_THROW(EncodeJpeg(platform::Bitmap24(), 30), std::runtime_error);
}

// The switches are, in order, full size, small size, BMP and JPEG, plus the JPEG quality; a switch
// is on only at 1, and files come BMP before JPEG, full before small.
TEST(Snapshot, SwitchesChooseTheFiles) {
    const struct {
        TSnapshotSettings switches;
        std::vector<std::string> files;
    } cases[] = {
        {{1, 1, 1, 1, 30},
         {"Snapshot_full.bmp", "Snapshot_small.bmp", "Snapshot_full.jpg", "Snapshot_small.jpg"}},
        {{1, 0, 1, 0, 30}, {"Snapshot_full.bmp"}},
        {{0, 1, 0, 1, 30}, {"Snapshot_small.jpg"}},
        {{1, 1, 2, 1, 30}, {"Snapshot_full.jpg", "Snapshot_small.jpg"}}, // only 1 switches on
        {{0, 0, 1, 1, 30}, {}},
    };
    platform::Bitmap24 full, small;
    Pattern(full, 64, 48);
    Pattern(small, 217, 188);
    for (const auto& c : cases) {
        // A fresh home for each case keeps the folder's count limited to this case's files.
        test::ScopedHome home;
        const IniStore settings(home.Folder().File("settings.ini"));
        const std::string folder = home.Folder().File("snaps");
        WriteSnapshotFolder(settings, folder);
        WriteSnapshotSettings(settings, c.switches);
        test::RecordingMessageBox messages;

        const auto written = SaveSnapshots(settings, full, small, messages);
        std::vector<std::string> expected;
        for (const auto& name : c.files)
            expected.push_back(folder + "/" + name);
        EXPECT_EQ(written, expected);
        size_t present = 0;
        // Counting the folder's entries shows that no file beyond the returned ones was written.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            (void)entry;
            ++present;
        }
        EXPECT_EQ(present, c.files.size());
    }
}

TEST(Snapshot, FilesHoldThePicturesAndReplaceOldOnes) {
    test::ScopedHome home;
    const IniStore settings(home.Folder().File("settings.ini"));
    // The folder ends with "/", so file names are appended directly below.
    const std::string folder = home.Folder().File("snaps/");
    WriteSnapshotFolder(settings, folder);
    std::filesystem::create_directories(folder);
    // An existing file must be replaced whole by the new picture.
    ASSERT_TRUE(platform::ReplaceFileContents(folder + "Snapshot_full.bmp", "old"));
    platform::Bitmap24 full, small;
    Pattern(full, 33, 21);
    Pattern(small, 217, 188);
    test::RecordingMessageBox messages;
    // No switches are written here, so the defaults (all on, quality 30) write all four files.
    SaveSnapshots(settings, full, small, messages);

    const auto bmp = EncodeBmp(full);
    // The BMP must equal EncodeBmp's bytes exactly; the JPEGs are checked only for their sizes,
    // since they are lossy.
    EXPECT_EQ(Read(folder + "Snapshot_full.bmp"), std::string(bmp.begin(), bmp.end()));
    const DecodedJpeg fullJpeg = DecodeJpeg(Read(folder + "Snapshot_full.jpg"));
    EXPECT_EQ(fullJpeg.width, 33);
    EXPECT_EQ(fullJpeg.height, 21);
    const DecodedJpeg smallJpeg = DecodeJpeg(Read(folder + "Snapshot_small.jpg"));
    EXPECT_EQ(smallJpeg.width, 217);
    EXPECT_EQ(smallJpeg.height, 188);
}

TEST(Snapshot, UncreatableFolderWarnsAndUsesTheDefault) {
    test::ScopedHome home;
    const IniStore settings(home.Folder().File("settings.ini"));
    // A plain file named "file" means "file/snaps" cannot be created as a folder.
    ASSERT_TRUE(platform::ReplaceFileContents(home.Folder().File("file"), "x"));
    WriteSnapshotFolder(settings, home.Folder().File("file/snaps"));
    WriteSnapshotSettings(settings, {1, 0, 1, 0, 30});
    platform::Bitmap24 full, small;
    Pattern(full, 8, 8);
    test::RecordingMessageBox messages;
    const auto written = SaveSnapshots(settings, full, small, messages);
    // One warning is shown, the picture goes to the default home + "/tarnwick" folder, and the
    // setting is rewritten to that folder.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(written, std::vector<std::string>{home.Home() + "/tarnwick/Snapshot_full.bmp"});
    EXPECT_EQ(ReadSnapshotFolder(settings), home.Home() + "/tarnwick");
}

} // namespace
} // namespace tarnwick::app

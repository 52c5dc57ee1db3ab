// Crop, pad and deinterlace on real pictures allocated by the libraries.
#include "engine/deinterlace.h"
#include "engine/picture_crop_pad.h"

#include "binding/media_functions.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarnwick::engine;
using tarnwick::binding::AV;

namespace {

// av_frame_free also releases the buffers that av_frame_get_buffer attached.
struct FrameDeleter {
    void operator()(AVFrame* frame) const { AV.av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// If the buffer allocation fails, that is recorded as a test failure, but the frame is still
// returned.
FramePtr MakePicture(AVPixelFormat format, int width, int height) {
    FramePtr frame(AV.av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    EXPECT_GE(AV.av_frame_get_buffer(frame.get(), 0), 0);
    return frame;
}

// Fills plane p of an 8-bit planar picture with value(p, x, y).
void FillPlanes(AVFrame& frame, int planes, int chromaShiftX, int chromaShiftY,
                const std::function<int(int, int, int)>& value) {
    for (int p = 0; p < planes; ++p) {
        // Chroma sizes round up: -((-w) >> s) is w / 2^s rounded up, so a width of 25 with shift 1
        // gives 13, not 12.
        const int w = p ? -((-frame.width) >> chromaShiftX) : frame.width;
        const int h = p ? -((-frame.height) >> chromaShiftY) : frame.height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                frame.data[p][y * frame.linesize[p] + x] = static_cast<uint8_t>(value(p, x, y));
    }
}

// x is a byte offset within the row, so for packed formats it is not a pixel index.
int At(const PicturePlanes& picture, int plane, int x, int y) {
    return picture.data[plane][y * picture.linesize[plane] + x];
}

class PictureHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { tarnwick::test::LoadLibrariesOrFail(); }
};

} // namespace

TEST_F(PictureHelpersTest, CropShowsTheInnerPictureWithoutCopying) {
    FramePtr frame = MakePicture(AV_PIX_FMT_YUV420P, 320, 240);
    FillPlanes(*frame, 3, 1, 1, [](int p, int x, int y) { return (x * 3 + y * 7 + p * 50) & 255; });
    PicturePlanes view;
    // The view points into the frame's own buffers with the same linesizes. Nothing is copied, so
    // the frame must outlive the view.
    ASSERT_TRUE(CropPicture(view, PlanesOf(*frame), AV_PIX_FMT_YUV420P, 16, 20));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(view.linesize[p], frame->linesize[p]);
    // The arguments are top 16 and left 20, so view (0,0) is source x 20, y 16. On the half-size
    // chroma planes the shift is 10 across and 8 down, so chroma (2,3) reads source (12,11).
    EXPECT_EQ(At(view, 0, 0, 0), (20 * 3 + 16 * 7) & 255);
    EXPECT_EQ(At(view, 0, 5, 9), (25 * 3 + 25 * 7) & 255);
    EXPECT_EQ(At(view, 1, 2, 3), (12 * 3 + 11 * 7 + 50) & 255);
    EXPECT_EQ(At(view, 2, 0, 0), (10 * 3 + 8 * 7 + 100) & 255);

    // Packed RGB moves by three bytes a pixel.
    FramePtr rgb = MakePicture(AV_PIX_FMT_RGB24, 8, 4);
    // Byte 3*3+1 of row 2 is the second byte of pixel 3. A crop of top 2 and left 3 starts the
    // view at row 2, byte 9, so view byte 1 reads that value.
    rgb->data[0][2 * rgb->linesize[0] + 3 * 3 + 1] = 77;
    ASSERT_TRUE(CropPicture(view, PlanesOf(*rgb), AV_PIX_FMT_RGB24, 2, 3));
    EXPECT_EQ(view.data[0][1], 77);
}

TEST_F(PictureHelpersTest, CropRefusesCutsThePixelLayoutCannotTake) {
    FramePtr packed = MakePicture(AV_PIX_FMT_YUYV422, 16, 4);
    FramePtr mono = MakePicture(AV_PIX_FMT_MONOBLACK, 16, 4);
    PicturePlanes view;
    EXPECT_TRUE(CropPicture(view, PlanesOf(*packed), AV_PIX_FMT_YUYV422, 1, 2));
    // On YUYV, top 1 and left 2 move one row and 4 bytes, which is two pixels sharing one chroma
    // pair.
    EXPECT_EQ(view.data[0], packed->data[0] + packed->linesize[0] + 4);
    // A left cut of 3 pixels is refused, and so are MONOBLACK with a cut of 8, a hardware format,
    // and a negative offset.
    EXPECT_FALSE(CropPicture(view, PlanesOf(*packed), AV_PIX_FMT_YUYV422, 0, 3));
    EXPECT_FALSE(CropPicture(view, PlanesOf(*mono), AV_PIX_FMT_MONOBLACK, 0, 8));
    EXPECT_FALSE(CropPicture(view, PlanesOf(*packed), AV_PIX_FMT_VAAPI, 0, 0));
    EXPECT_FALSE(CropPicture(view, PlanesOf(*packed), AV_PIX_FMT_YUYV422, -2, 0));
}

TEST_F(PictureHelpersTest, PadPaintsTheBandsAndCopiesTheSourceInside) {
    const std::array<int, 3> color{16, 200, 60};
    FramePtr source = MakePicture(AV_PIX_FMT_YUV420P, 24, 14);
    FillPlanes(*source, 3, 1, 1, [](int p, int x, int y) { return 100 + p + x + y; });
    FramePtr target = MakePicture(AV_PIX_FMT_YUV420P, 40, 30);
    PicturePlanes planes = PlanesOf(*target);
    const PicturePlanes sourcePlanes = PlanesOf(*source);
    // Height 30 and width 40 with bands of 8 on each side leave 24x14 inside, which is exactly the
    // source size. On the chroma planes everything halves: 20x15 with bands of 4.
    ASSERT_TRUE(PadPicture(planes, &sourcePlanes, 30, 40, AV_PIX_FMT_YUV420P, 8, 8, 8, 8, color));

    for (int p = 0; p < 3; ++p) {
        const int w = p ? 20 : 40, h = p ? 15 : 30, band = p ? 4 : 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= band && x < w - band && y >= band && y < h - band;
                // Inside the bands each sample is the source sample shifted by the band, so luma
                // (8,8) holds source (0,0) = 100.
                const int expected = inside ? 100 + p + (x - band) + (y - band) : color[p];
                ASSERT_EQ(At(planes, p, x, y), expected)
                    << "plane " << p << " at " << x << "," << y;
            }
    }
}

TEST_F(PictureHelpersTest, PadWithoutSourceLeavesTheInnerAreaAlone) {
    FramePtr target = MakePicture(AV_PIX_FMT_YUV444P, 12, 10);
    FillPlanes(*target, 3, 0, 0, [](int, int, int) { return 7; });
    PicturePlanes planes = PlanesOf(*target);
    // A top band of 2 and a right band of 4 are painted with one value per plane. With no source,
    // the inner 8x8 area keeps what it held.
    ASSERT_TRUE(PadPicture(planes, nullptr, 10, 12, AV_PIX_FMT_YUV444P, 2, 0, 0, 4, {1, 2, 3}));
    EXPECT_EQ(At(planes, 0, 5, 1), 1);  // top band
    EXPECT_EQ(At(planes, 2, 10, 5), 3); // right band
    EXPECT_EQ(At(planes, 1, 0, 9), 7);  // inner area, bottom-left corner
    EXPECT_EQ(At(planes, 1, 7, 2), 7);

    // RGB24 and NV12 are refused, as are bands of 6 and 6 on this 10x12 picture.
    EXPECT_FALSE(PadPicture(planes, nullptr, 10, 12, AV_PIX_FMT_RGB24, 2, 0, 0, 0, {1, 2, 3}));
    EXPECT_FALSE(PadPicture(planes, nullptr, 10, 12, AV_PIX_FMT_NV12, 2, 0, 0, 0, {1, 2, 3}));
    EXPECT_FALSE(PadPicture(planes, nullptr, 10, 12, AV_PIX_FMT_YUV444P, 6, 6, 0, 0, {1, 2, 3}));
}

TEST_F(PictureHelpersTest, DeinterlaceRemovesTheCombAndKeepsSmoothPictures) {
    FramePtr combed = MakePicture(AV_PIX_FMT_YUV420P, 32, 16);
    // Even rows are 200 and odd rows 40, a comb at its strongest.
    FillPlanes(*combed, 3, 1, 1, [](int, int, int y) { return y % 2 ? 40 : 200; });
    FramePtr ramp = MakePicture(AV_PIX_FMT_YUV420P, 32, 16);
    FillPlanes(*ramp, 3, 1, 1, [](int, int x, int y) { return 20 + 10 * y + x; });
    FramePtr out = MakePicture(AV_PIX_FMT_YUV420P, 32, 16);
    PicturePlanes target = PlanesOf(*out);

    // Every row comes out at the even rows' 200, so the odd rows are rebuilt from the other field
    // and the comb is gone.
    ASSERT_TRUE(DeinterlacePicture(target, PlanesOf(*combed), AV_PIX_FMT_YUV420P, 32, 16));
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? 8 : 16); ++y)
            ASSERT_EQ(At(target, p, 3, y), 200) << p << "," << y;

    ASSERT_TRUE(DeinterlacePicture(target, PlanesOf(*ramp), AV_PIX_FMT_YUV420P, 32, 16));
    // A picture that rises smoothly by 10 per row comes out unchanged; the two top and two bottom
    // rows are left unchecked.
    for (int y = 2; y < 14; ++y)
        ASSERT_EQ(At(target, 0, 5, y), 20 + 10 * y + 5) << y;

    // A packed RGB24 picture is refused.
    EXPECT_FALSE(DeinterlacePicture(target, PlanesOf(*ramp), AV_PIX_FMT_RGB24, 32, 16));
}

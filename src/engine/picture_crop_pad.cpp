/*
 * Crops by moving each plane's data pointer inside the source, and pads by painting each plane row
 * by row around an optionally copied inner area. Both read the pixel format descriptor.
 * CropPicture gets it from av_pix_fmt_desc_get, while PadPicture gets it from Planar8BitDescriptor
 * and gives up when that yields none. ComponentGeometry supplies each component's plane,
 * subsampling shifts and whether it is chroma or alpha. Nothing is allocated: the crop view shares
 * the source's pixels, and padding writes into target planes the caller has sized.
 */
#include "engine/picture_crop_pad.h"

#include "binding/media_functions.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::engine {

using binding::AV;

bool CropPicture(PicturePlanes& view, const PicturePlanes& source, AVPixelFormat format, int top,
                 int left) {
    const AVPixFmtDescriptor* descriptor = AV.av_pix_fmt_desc_get(format);
    // Negative offsets would move the plane pointers before the start of the source's rows.
    if (!descriptor || top < 0 || left < 0) return false;
    // Hardware frames hold no pixels in data, and bit-packed formats cannot be cut at a byte
    // address, so neither can be offset.
    if (descriptor->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) return false;

    // Copies the linesizes, and the pointers of planes that no component uses, which then stay
    // unmoved.
    view = source;
    for (int plane = 0; plane < 4; ++plane) {
        // The first component of a plane decides its subsampling and bytes per pixel; a plane
        // without components (the palette) stays as it is.
        int first = -1;
        // Set when one plane holds both luma and chroma components, as packed subsampled formats
        // do.
        bool mixesLumaAndChroma = false;
        for (int c = 0; c < descriptor->nb_components; ++c) {
            if (descriptor->comp[c].plane != plane) continue;
            if (first < 0)
                first = c;
            else if (ComponentGeometry(*descriptor, c).chroma !=
                     ComponentGeometry(*descriptor, first).chroma)
                mixesLumaAndChroma = true;
        }
        if (first < 0) continue;
        // Packed subsampled formats share one chroma sample between neighbours: a cut through
        // such a pair would swap the meaning of the bytes.
        if (mixesLumaAndChroma && (left % (1 << descriptor->log2_chroma_w) != 0 ||
                                   top % (1 << descriptor->log2_chroma_h) != 0))
            return false;
        // Example: with 4:2:0 chroma (shiftX = shiftY = 1), step 1, top 10 and left 6, a chroma
        // plane moves 5 rows and 3 bytes. Odd offsets round down.
        const PlaneGeometry geometry = ComponentGeometry(*descriptor, first);
        view.data[plane] =
            source.data[plane] +
            static_cast<ptrdiff_t>(top >> geometry.shiftY) * source.linesize[plane] +
            static_cast<ptrdiff_t>(left >> geometry.shiftX) * descriptor->comp[first].step;
    }
    return true;
}

bool PadPicture(PicturePlanes& target, const PicturePlanes* source, int height, int width,
                AVPixelFormat format, int top, int bottom, int left, int right,
                const std::array<int, 3>& color) {
    const AVPixFmtDescriptor* descriptor = Planar8BitDescriptor(format);
    // A zero-sized picture has nothing to paint.
    if (!descriptor || width <= 0 || height <= 0) return false;
    // The bands together may take the whole picture, leaving an inner area of zero, but not more.
    if (top < 0 || bottom < 0 || left < 0 || right < 0 || top + bottom > height ||
        left + right > width)
        return false;

    for (int c = 0; c < descriptor->nb_components; ++c) {
        const PlaneGeometry geometry = ComponentGeometry(*descriptor, c);
        const int plane = geometry.plane;
        // Alpha is painted opaque whatever the colour; components past the third take the third
        // colour value, and clamping keeps the value a byte for memset.
        const int value = geometry.alpha ? 255 : std::clamp(color[std::min(c, 2)], 0, 255);
        const int planeWidth = CeilShift(width, geometry.shiftX);
        const int planeHeight = CeilShift(height, geometry.shiftY);
        // Bands round down in subsampled planes while the plane size rounds up. Example: width
        // 101, left 3, right 2 and shiftX 1 give a 51-wide chroma plane, bands of 1 and 1 and an
        // inner width of 49, of which the source's own CeilShift(96, 1) = 48 bytes are copied.
        const int bandLeft = left >> geometry.shiftX, bandRight = right >> geometry.shiftX;
        const int bandTop = top >> geometry.shiftY, bandBottom = bottom >> geometry.shiftY;
        const int innerWidth = planeWidth - bandLeft - bandRight;
        const int innerHeight = planeHeight - bandTop - bandBottom;
        // The source rounds its own chroma size; never read past it.
        const int sourceWidth =
            std::min(innerWidth, CeilShift(width - left - right, geometry.shiftX));
        const int sourceHeight =
            std::min(innerHeight, CeilShift(height - top - bottom, geometry.shiftY));

        // Rows outside the inner area are painted across the whole plane width; inner rows get
        // their two side bands painted and the source row copied between them.
        for (int y = 0; y < planeHeight; ++y) {
            uint8_t* row = target.data[plane] + static_cast<ptrdiff_t>(y) * target.linesize[plane];
            const int innerRow = y - bandTop;
            if (innerRow < 0 || innerRow >= innerHeight) {
                std::memset(row, value, planeWidth);
                continue;
            }
            std::memset(row, value, bandLeft);
            std::memset(row + planeWidth - bandRight, value, bandRight);
            // Without a source, or on inner rows past the source's height, only the bands are
            // painted; memmove tolerates source rows that overlap the target's.
            if (source && innerRow < sourceHeight)
                std::memmove(row + bandLeft,
                             source->data[plane] +
                                 static_cast<ptrdiff_t>(innerRow) * source->linesize[plane],
                             sourceWidth);
        }
    }
    return true;
}

} // namespace tarnwick::engine

/*
 * Rebuilds each plane of an 8-bit planar picture line by line: even lines are copied unchanged and
 * odd lines are filtered from five vertical neighbours. DeinterlacePicture reads the planes and
 * their subsampled sizes from the format's descriptor and runs the plane filter once per
 * component.
 */
#include "engine/deinterlace.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::engine {

namespace {

void DeinterlacePlane(uint8_t* target, int targetStride, const uint8_t* source, int sourceStride,
                      int width, int height) {
    auto row = [&](int y) {
        // Past the edges the nearest line of the same field stands in.
        while (y < 0)
            y += 2;
        while (y >= height)
            y -= 2;
        return source + static_cast<ptrdiff_t>(std::max(y, 0)) * sourceStride;
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* out = target + static_cast<ptrdiff_t>(y) * targetStride;
        if (y % 2 == 0) {
            // Width counts bytes here because every sample of these formats is one byte.
            std::memcpy(out, row(y), width);
            continue;
        }
        const uint8_t *m2 = row(y - 2), *m1 = row(y - 1), *c = row(y), *p1 = row(y + 1),
                      *p2 = row(y + 2);
        for (int x = 0; x < width; ++x) {
            // The weights sum to 8 and the +4 rounds to nearest: a flat 100 gives 804 >> 3 = 100,
            // while outer lines at 0 and the inner three at 255 give 2554 >> 3 = 319, clamped to
            // 255.
            const int value = (-m2[x] + 4 * m1[x] + 2 * c[x] + 4 * p1[x] - p2[x] + 4) >> 3;
            out[x] = static_cast<uint8_t>(std::clamp(value, 0, 255));
        }
    }
}

} // namespace

bool DeinterlacePicture(PicturePlanes& target, const PicturePlanes& source, AVPixelFormat format,
                        int width, int height) {
    const AVPixFmtDescriptor* descriptor = Planar8BitDescriptor(format);
    if (!descriptor || width <= 0 || height <= 0) return false;
    for (int c = 0; c < descriptor->nb_components; ++c) {
        const PlaneGeometry geometry = ComponentGeometry(*descriptor, c);
        DeinterlacePlane(target.data[geometry.plane], target.linesize[geometry.plane],
                         source.data[geometry.plane], source.linesize[geometry.plane],
                         CeilShift(width, geometry.shiftX), CeilShift(height, geometry.shiftY));
    }
    return true;
}

} // namespace tarnwick::engine

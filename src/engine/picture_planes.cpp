/*
 * Picks out the pixel formats whose every component is one unshifted 8-bit byte in a plane of its
 * own, and tells for one component which plane holds it and how far it is subsampled. Callers
 * check a format with the first function and read each component's geometry from the descriptor it
 * returns.
 */
#include "engine/picture_planes.h"

#include "binding/media_functions.h"

namespace tarnwick::engine {

using binding::AV;

const AVPixFmtDescriptor* Planar8BitDescriptor(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = AV.av_pix_fmt_desc_get(format);
    if (!descriptor) return nullptr;
    // Packed RGB, palette, hardware, bit-packed and float formats are refused at once, whatever
    // their components look like.
    if (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL |
                             AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_FLOAT))
        return nullptr;
    for (int c = 0; c < descriptor->nb_components; ++c) {
        const AVComponentDescriptor& component = descriptor->comp[c];
        // Each component must take exactly one byte per sample at depth 8 with no shift, so 10-bit
        // planar formats fail here.
        if (component.step != 1 || component.depth != 8 || component.shift != 0) return nullptr;
        // A plane shared with an earlier component means interleaved samples, as in NV12's chroma
        // plane, so the format is refused.
        for (int other = 0; other < c; ++other)
            if (descriptor->comp[other].plane == component.plane) return nullptr;
    }
    return descriptor;
}

PlaneGeometry ComponentGeometry(const AVPixFmtDescriptor& descriptor, int component) {
    PlaneGeometry geometry{};
    geometry.plane = descriptor.comp[component].plane;
    geometry.chroma = !(descriptor.flags & AV_PIX_FMT_FLAG_RGB) && descriptor.nb_components >= 3 &&
                      (component == 1 || component == 2);
    geometry.alpha =
        (descriptor.flags & AV_PIX_FMT_FLAG_ALPHA) && component == descriptor.nb_components - 1;
    // Only chroma is subsampled: for yuv420p both log2 values are 1, so components 1 and 2 get
    // shifts of 1, and luma and alpha get 0.
    geometry.shiftX = geometry.chroma ? descriptor.log2_chroma_w : 0;
    geometry.shiftY = geometry.chroma ? descriptor.log2_chroma_h : 0;
    return geometry;
}

} // namespace tarnwick::engine

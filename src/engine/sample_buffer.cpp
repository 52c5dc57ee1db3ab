/*
 * Sizes one growing block for sample planes. The memory is reallocated only when the bytes needed
 * exceed what it holds, and the planes are always laid out over the whole block.
 */
#include "engine/sample_buffer.h"

#include "binding/media_functions.h"

#include <algorithm>
#include <climits>

namespace tarnwick::engine {

using binding::AV;

bool EnsureSampleBuffer(TSampleBuffer& buffer, AVSampleFormat format, int channels, int samples,
                        int minimumBytes) {
    const int bytesPerSample = AV.av_get_bytes_per_sample(format);
    if (bytesPerSample <= 0 || channels <= 0 || samples < 0) return false;
    const int64_t frameBytes = int64_t{bytesPerSample} * channels;
    // At least one sample's worth is asked for even when samples is 0: stereo float with 1024
    // samples needs 4·2·1024 = 8192 bytes.
    const int64_t needed = std::max<int64_t>({frameBytes * std::max(samples, 1), minimumBytes});
    // Sizes past INT_MAX cannot be passed on as int, so they fail.
    if (needed > INT_MAX) return false;
    if (buffer.Bytes < needed) {
        // The old block is freed first, so a failed allocation leaves an empty buffer with Bytes
        // at 0.
        buffer.Memory.reset();
        buffer.Bytes = 0;
        buffer.Memory.reset(static_cast<uint8_t*>(AV.av_malloc(needed)));
        if (!buffer.Memory) return false;
        buffer.Bytes = static_cast<int>(needed);
    }
    // Unaligned planes (align 1) so that the capacity is exactly what the memory holds.
    buffer.Capacity = static_cast<int>(buffer.Bytes / frameBytes);
    buffer.Planes.assign(AV.av_sample_fmt_is_planar(format) ? channels : 1, nullptr);
    return AV.av_samples_fill_arrays(buffer.Planes.data(), nullptr, buffer.Memory, channels,
                                     buffer.Capacity, format, 1) >= 0;
}

void FreeSampleBuffer(TSampleBuffer& buffer) { buffer = TSampleBuffer{}; }

} // namespace tarnwick::engine

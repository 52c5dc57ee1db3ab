/*
 * Frees the job's audio and silence sample buffers and its subtitle encode buffer.
 */
#include "engine/custom_ffmpeg.h"

namespace tarnwick::engine {

void TCustomFFmpeg::ReleaseMediaPathBuffers() {
    FreeSampleBuffer(AudioBuf);
    FreeSampleBuffer(SilenceBuffer);
    SubtitleEncodeBuffer.reset();
}

} // namespace tarnwick::engine

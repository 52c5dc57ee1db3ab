/*
 * Opens codec contexts under the process-wide codec lock, keeps those that opened newest first,
 * and closes them all in CloseAll or at destruction.
 */
#include "engine/codec_registry.h"

#include "binding/media_functions.h"
#include "platform/codec_lock.h"

#include <mutex>

namespace tarnwick::engine {

using binding::AV;

TCodecRegistry::~TCodecRegistry() { CloseAll(); }

int TCodecRegistry::Open(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) {
    std::lock_guard lock(platform::CodecLock());
    const int result = AV.avcodec_open2(context, codec, options);
    // Adding at the front makes CloseAll close in reverse order of opening.
    if (result >= 0) open_.push_front(context);
    return result;
}

void TCodecRegistry::CloseAll() {
    for (AVCodecContext* context : open_) {
        // stats_in is freed outside the codec lock.
        AV.av_freep(&context->stats_in);
        std::lock_guard lock(platform::CodecLock());
        AV.avcodec_close(context);
    }
    open_.clear();
}

} // namespace tarnwick::engine

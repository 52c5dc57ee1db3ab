#include "engine/codec_registry.h"

#include "binding/media_functions.h"
#include "platform/codec_lock.h"

#include <algorithm>
#include <mutex>

namespace tarnwick::engine {

using binding::AV;

TCodecRegistry::~TCodecRegistry() { CloseAll(); }

int TCodecRegistry::Open(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) {
    std::lock_guard lock(platform::CodecLock());
    const int result = AV.avcodec_open2(context, codec, options);
    if (result >= 0) open_.push_front(context);
    return result;
}

void TCodecRegistry::Close(AVCodecContext* context) {
    AV.av_freep(&context->stats_in);
    {
        std::lock_guard lock(platform::CodecLock());
        AV.avcodec_close(context);
    }
    const auto entry = std::find(open_.begin(), open_.end(), context);
    if (entry != open_.end()) open_.erase(entry);
}

void TCodecRegistry::CloseAll() {
    while (!open_.empty())
        Close(open_.front());
}

} // namespace tarnwick::engine

#pragma once
// The codecs a run has opened, newest first: whichever way the run ends, every one of them is
// closed, under the process-wide codec lock, before the run's records go.
//
// Threads: the thread that runs the run (its setup and its end); the stages never open or
// close a codec.

#include "binding/media_headers.h"

#include <list>

namespace tarnwick::engine {

class TCodecRegistry {
public:
    TCodecRegistry() = default;
    // Closes what is still open.
    ~TCodecRegistry();
    TCodecRegistry(const TCodecRegistry&) = delete;
    TCodecRegistry& operator=(const TCodecRegistry&) = delete;

    // avcodec_open2 under the codec lock; a context that opens is registered. Returns its
    // result.
    int Open(AVCodecContext* context, const AVCodec* codec, AVDictionary** options);
    // Closes every open context under the codec lock, newest first, and forgets them. A second
    // pass's statistics text, which the caller gave an encoder, is freed first.
    void CloseAll();

private:
    std::list<AVCodecContext*> open_;
};

} // namespace tarnwick::engine

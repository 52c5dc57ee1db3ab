#pragma once
// Whether a stream of an input can be taken into an output. Damage often leaves a stream that
// the demuxer lists but nothing can convert: its codec unknown, or the picture's size and
// format or the sound's rate and channels lost. A job with other streams to convert leaves
// such a stream out rather than fail as a whole. A music file's cover art, a video stream of
// one picture stored beside the sound, is never a conversion's video either.

#include "binding/media_headers.h"

#include <string>

namespace tarnwick::engine {

// The stream is a picture attached to the file (cover art), not a video.
bool IsCoverArt(const AVStream& stream);

// Why the stream with this decoder context (made from its parameters, not opened) cannot be
// converted, or empty when it can. A copy needs a codec the libraries know; re-encoding needs
// a decoder and the parameters the decoder and the encoder start from.
std::string WhyStreamUnusable(const AVStream& stream, const AVCodecContext& decoder, bool copy);

} // namespace tarnwick::engine

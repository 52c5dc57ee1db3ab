#pragma once
// The clips the preview benchmarks look through, written at run time: a 720p clip whose key
// pictures stand 10 s apart, as a camera or a phone writes them, and a 1080i H.264 television
// recording in a transport stream.

#include <string>

namespace tarnwick::bench {

// 30 s of 1280 x 720 MPEG-4 at 25 pictures a second in MP4, a key picture every 10 s.
std::string WriteLongKeyIntervalClip(const std::string& folder);
// 20 s of 1920 x 1080 interlaced H.264 (top field first, B-pictures, a key picture every
// second, about 10 Mbit/s of grainy pictures) at 25 pictures a second, with stereo sound, in
// an MPEG transport stream.
std::string WriteInterlacedTvClip(const std::string& folder);

} // namespace tarnwick::bench

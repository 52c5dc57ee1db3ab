/*
 * Writes each preview benchmark clip into the given folder by adjusting a fixtures::SimpleClip
 * spec and handing it to fixtures::WriteClip, then returns the written file's path.
 */
#include "preview_clips.h"

#include "fixtures/fixture_writer.h"

namespace tarnwick::bench {

std::string WriteLongKeyIntervalClip(const std::string& folder) {
    fixtures::ClipSpec spec = fixtures::SimpleClip(30 * 25, false);
    spec.video->width = 1280;
    spec.video->height = 720;
    // 10 * 25 = 250 pictures between key pictures, which is 10 s at 25 pictures a second.
    spec.video->gopSize = 10 * 25;
    const std::string path = folder + "/keys10s720p.mp4";
    fixtures::WriteClip(path, spec);
    return path;
}

std::string WriteInterlacedTvClip(const std::string& folder) {
    fixtures::ClipSpec spec = fixtures::SimpleClip(20 * 25, true);
    spec.video->codec = "libx264";
    spec.video->width = 1920;
    spec.video->height = 1080;
    spec.video->interlaced = true;
    // A key picture every 25 pictures, which is one each second at 25 pictures a second.
    spec.video->gopSize = 25;
    spec.video->maxBFrames = 2;
    spec.video->bitRate = 10000000;
    spec.video->grain = 12;
    spec.audio->sampleRate = 48000;
    const std::string path = folder + "/tv1080i.ts";
    fixtures::WriteClip(path, spec);
    return path;
}

} // namespace tarnwick::bench

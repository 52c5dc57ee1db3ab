// Preview latency: how long the probe takes to give the picture at a time, on the clips of
// preview_clips.h: at random positions (a seek bar moved by hand) and one second further at a
// time (the preview playing), with the key-picture seek and with the picture at the time.
// Asserts nothing.
//
// Usage: probe_preview_bench [seeks, default 40]

#include "binding/media_libraries.h"
#include "preview_clips.h"
#include "probe/av_probe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

struct Times {
    double meanMs = 0;
    double worstMs = 0;
};

Times Summary(const std::vector<double>& ms) {
    Times times;
    for (double v : ms)
        times.meanMs += v / static_cast<double>(ms.size());
    times.worstMs = *std::max_element(ms.begin(), ms.end());
    return times;
}

using ShowPicture = std::function<void(probe::TAVProbe&, int64_t timeUs)>;

// The key-picture seek: the first picture the decoder completes after the library's seek.
void KeyPictureAt(probe::TAVProbe& probe, int64_t timeUs) {
    probe.Seek(-1, timeUs);
    probe.DecodeFrame(-1);
}

// The picture on show at the time, as the previews ask for it.
void PictureAt(probe::TAVProbe& probe, int64_t timeUs) { probe.DecodeFrameAt(-1, timeUs); }

void TimeClip(const std::string& name, const std::string& clip, int seeks, const char* method,
              const ShowPicture& show) {
    probe::TAVProbe probe;
    if (!probe.Open(clip, "")) throw std::runtime_error(probe.LastError());
    probe::TAVFormatInfo format;
    probe.GetFormatInfo(format);
    const int64_t durationUs = format.Duration;
    show(probe, 0); // warm: decoder, conversion context and buffer made once

    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> position(0, durationUs - 1);
    std::vector<double> seekMs, playMs;
    const auto timed = [&](int64_t timeUs, std::vector<double>& into) {
        const auto start = std::chrono::steady_clock::now();
        show(probe, timeUs);
        into.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    };
    for (int i = 0; i < seeks; ++i)
        timed(position(random), seekMs);
    show(probe, 0);
    for (int64_t t = 1000000; t < durationUs; t += 1000000)
        timed(t, playMs);
    const Times seek = Summary(seekMs), play = Summary(playMs);
    std::printf("%s, %s: %d seeks mean %.1f ms, worst %.1f ms; playing 1 s a step, %zu steps "
                "mean %.1f ms, worst %.1f ms\n",
                name.c_str(), method, seeks, seek.meanMs, seek.worstMs, playMs.size(), play.meanMs,
                play.worstMs);
}

} // namespace

int main(int argc, char** argv) {
    const int seeks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const auto folder = fs::canonical("/proc/self/exe").parent_path() / "LibAV";
    if (!binding::LoadMediaLibraries(folder.string(), true)) {
        std::fprintf(stderr, "%s\n", binding::LastLoadError().c_str());
        return 1;
    }
    const fs::path clips =
        fs::temp_directory_path() / ("tarnwick-preview-bench-" + std::to_string(getpid()));
    fs::create_directories(clips);
    int status = 0;
    try {
        const std::string longKeys = bench::WriteLongKeyIntervalClip(clips.string());
        const std::string tv = bench::WriteInterlacedTvClip(clips.string());
        for (const auto& [name, clip] :
             {std::pair{"720p MPEG-4, a key picture every 10 s", longKeys},
              std::pair{"1080i H.264 transport stream", tv}}) {
            TimeClip(name, clip, seeks, "key-picture seek", KeyPictureAt);
            TimeClip(name, clip, seeks, "picture at the time", PictureAt);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    fs::remove_all(clips);
    return status;
}

// Target presets: everything a disc-compatible output needs, set in one step on the pending
// settings, after the input (whose frame rate picks the norm) and before the output.

#include "engine/custom_ffmpeg.h"

#include "platform/convert.h"
#include "platform/ffmpeg_exception.h"

#include <cmath>
#include <cstring>

namespace tarnwick::engine {

using platform::FFMpegException;

namespace {

// These values index frameRates in ApplyTarget, so their order must match: 0 is 25, 1 is
// 30000/1001 and 2 is 24000/1001.
enum TNorm { nmPal = 0, nmNtsc = 1, nmFilm = 2 };

// A frame rate in thousandths of a frame per second, halves to even.
long RateInThousandths(AVRational rate) {
    // Example: 30000/1001 gives 29970.03, which rounds to 29970, and 24000/1001 gives 23976.02,
    // which rounds to 23976.
    return std::lrint(std::nearbyint(static_cast<double>(rate.num) * 1000 / rate.den));
}

// Sets norm only when it returns true. A zero numerator or denominator, or any rate other than 25,
// 29.97 or 23.976, returns false and leaves norm untouched. A rate of 23.976 maps to NTSC, not
// film.
bool NormOfRate(AVRational rate, int& norm) {
    if (rate.num == 0 || rate.den == 0) return false;
    const long thousandths = RateInThousandths(rate);
    if (thousandths == 25000) {
        norm = nmPal;
        return true;
    }
    if (thousandths == 29970 || thousandths == 23976) {
        norm = nmNtsc;
        return true;
    }
    return false;
}

} // namespace

void TCustomFFmpeg::ApplyTarget(const std::string& type, const std::string& norm,
                                const std::string& defaultNorm) {
    int n;
    if (norm == "pal") {
        n = nmPal;
    } else if (norm == "ntsc") {
        n = nmNtsc;
    } else if (norm == "film") {
        n = nmFilm;
    } else {
        // A zero denominator throws here, while a zero numerator only makes NormOfRate fail, so
        // the search moves on to the inputs.
        if (FrameRate.den == 0) throw FFMpegException("frame_rate is invalid.");
        // The search stops at the first video stream, across all inputs, whose average rate is
        // recognised.
        bool found = NormOfRate(FrameRate, n);
        // Then the rate the video codecs of the inputs declare.
        for (int file = 0; file < InputFileCount && !found; ++file) {
            const AVFormatContext* input = InputFiles[file];
            for (unsigned i = 0; i < input->nb_streams && !found; ++i)
                if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                    found = NormOfRate(input->streams[i]->avg_frame_rate, n);
        }
        // Any defaultNorm text other than film or ntsc falls back to PAL.
        if (!found) n = defaultNorm == "film" ? nmFilm : defaultNorm == "ntsc" ? nmNtsc : nmPal;
        // Only PAL gets its own name here, so a film norm is logged as NTSC.
        if (Verbose > 0 && LogHandler)
            LogFormat(1, "Assuming %s for target.", n == nmPal ? "PAL" : "NTSC");
    }
    // Film shares NTSC's frame sizes and its 18-frame group of pictures; only the frame rate
    // differs.
    const bool ntscSize = n != nmPal;
    static const char* const frameRates[] = {"25", "30000/1001", "24000/1001"};
    const char* const gop = ntscSize ? "18" : "15";
    // An aspect already set (a nonzero FrameAspectRatio) is kept; otherwise the target's default
    // is set and logged.
    auto defaultAspect = [this](const char* aspect) {
        if (FrameAspectRatio != 0) return;
        if (LogHandler) LogFormat(1, "Assuming %s for aspect ratio", aspect);
        SetAspect(aspect);
    };

    if (type == "vcd") {
        SetVideoCodec("mpeg1video");
        SetAudioCodec("mp2");
        SetOutputFormat("vcd");
        SetFrameSize(ntscSize ? "352x240" : "352x288");
        SetFrameRate(frameRates[n]);
        SetGenericOption("gop", gop);
        SetGenericOption("b", "1150000");
        SetGenericOption("maxrate", "1150000");
        SetGenericOption("minrate", "1150000");
        SetGenericOption("bufsize", "327680");
        SetGenericOption("ab", "224000");
        AudioSampleRate = 44100;
        AudioChannels = 2;
        SetGenericOption("packetsize", "2324");
        SetGenericOption("muxrate", "1411200");
        // The standard's initial decoder delay.
        MuxPreload = 0.44f;
        defaultAspect("4:3");
    } else if (type == "svcd") {
        SetVideoCodec("mpeg2video");
        SetAudioCodec("mp2");
        SetOutputFormat("svcd");
        SetFrameSize(ntscSize ? "480x480" : "480x576");
        SetFrameRate(frameRates[n]);
        SetGenericOption("gop", gop);
        SetGenericOption("b", "2040000");
        SetGenericOption("maxrate", "2516000");
        SetGenericOption("minrate", "0");
        SetGenericOption("bufsize", "1835008");
        SetGenericOption("flags", "+scan_offset");
        SetGenericOption("ab", "224000");
        AudioSampleRate = 44100;
        SetGenericOption("packetsize", "2324");
        // Only mono is raised to stereo; any other channel count is kept.
        if (AudioChannels == 1) AudioChannels = 2;
        defaultAspect("4:3");
    } else if (type == "dvd") {
        SetVideoCodec("mpeg2video");
        SetAudioCodec("ac3");
        SetOutputFormat("dvd");
        SetFrameSize(ntscSize ? "720x480" : "720x576");
        SetFrameRate(frameRates[n]);
        SetGenericOption("gop", gop);
        SetGenericOption("b", "6000000");
        SetGenericOption("maxrate", "9000000");
        SetGenericOption("minrate", "0");
        SetGenericOption("bufsize", "1835008");
        SetGenericOption("packetsize", "2048");
        SetGenericOption("muxrate", "10080000");
        SetGenericOption("ab", "448000");
        AudioSampleRate = 48000;
        if (AudioChannels == 1) AudioChannels = 2;
        defaultAspect("16:9");
    } else if (type == "dv" || type == "dv50") {
        SetOutputFormat("dv");
        SetFrameSize(ntscSize ? "720x480" : "720x576");
        // dv50 always uses 4:2:2, while plain dv uses 4:1:1 at NTSC and film sizes and 4:2:0 at
        // PAL size.
        SetPixFmt(type == "dv50" ? "yuv422p" : ntscSize ? "yuv411p" : "yuv420p");
        SetFrameRate(frameRates[n]);
        AudioSampleRate = 48000;
        AudioChannels = 2;
    } else {
        // This branch throws before any setter has run, so an unknown type changes no settings,
        // though the norm may already have been logged.
        throw FFMpegException("Unknown target type");
    }
}

// Splits an optional pal-, ntsc- or film- prefix off the trimmed text. For example, "pal-dvd"
// gives type dvd with norm pal, while "dvd" keeps norm auto. Auto matches no explicit norm, so
// ApplyTarget finds it from the frame rates and falls back to NTSC.
void TCustomFFmpeg::SetTarget(const std::string& value) {
    const std::string target = platform::Trim(value);
    std::string type = target;
    std::string norm = "auto";
    for (const char* prefix : {"pal-", "ntsc-", "film-"}) {
        if (target.starts_with(prefix)) {
            // The length minus one drops the dash, so "ntsc-" becomes norm ntsc.
            norm = std::string(prefix, std::strlen(prefix) - 1);
            type = target.substr(std::strlen(prefix));
            break;
        }
    }
    ApplyTarget(type, norm, "ntsc");
}

} // namespace tarnwick::engine

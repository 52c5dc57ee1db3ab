/*
 * Builds the file information dialog's texts. DescribeFileInfo takes container facts and stream
 * indices from the file's probe but stream parameters from the job's probe. When the scan type is
 * unknown, it seeks and decodes one picture on the file's probe. The formatting helpers return
 * empty text for an unknown rate or duration.
 */
#include "app/core/file_info_text.h"

#include "app/core/source_label.h"
#include "probe/text_helpers.h"

#include <charconv>
#include <cmath>

namespace tarnwick::app {

std::string AudioCodecOfInfoText(std::string_view infoText) {
    constexpr std::string_view marker = "Audio:";
    const size_t start = infoText.find(marker);
    if (start == std::string_view::npos) return {};
    const size_t comma = infoText.find(',', start);
    // The name starts after "Audio: "; a comma before that leaves none.
    const size_t nameStart = start + marker.size() + 1;
    if (comma == std::string_view::npos || comma <= nameStart) return {};
    // Example: "Audio: aac, 48000 Hz" gives "aac". nameStart skips the six-character marker and
    // one space.
    return std::string(infoText.substr(nameStart, comma - nameStart));
}

std::string FrameRateText(int32_t numerator, int32_t denominator) {
    if (numerator <= 0 || denominator <= 0) return {};
    // to_chars does not follow the locale, which may use a decimal comma.
    char text[32];
    // Example: 30000/1001 gives "29.97" and 25/1 gives "25.00". Even 2147483647/1 needs only 13
    // characters, well within the 32-byte buffer.
    const auto result = std::to_chars(std::begin(text), std::end(text),
                                      double(numerator) / denominator, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

std::string TotalFramesText(int64_t durationUs, int32_t numerator, int32_t denominator) {
    if (durationUs < 0 || numerator <= 0 || denominator <= 0) return {};
    // Example: 10,000,000 µs at 30000/1001 gives 299.7, rounded to "300". A duration of 0 gives
    // "0".
    const double frames = double(durationUs) / 1e6 * numerator / denominator;
    return std::to_string(std::llround(frames));
}

TFileInfoTexts DescribeFileInfo(probe::TAVProbe& probe, probe::TAVProbe& jobProbe) {
    TFileInfoTexts texts;
    // Without a video stream every text stays empty, the audio texts included.
    if (probe.VideoStreamCount() <= 0) return texts;
    probe::TAVFormatInfo format;
    probe.GetFormatInfo(format);
    texts.SourceName = FileInfoSourceLabel(probe.FileName());
    texts.FileLength = DurationLabel(format.Duration);
    texts.Format = probe.FormatName();

    if (const int video = probe.FirstVideoStream(); probe.IsVideoStream(video)) {
        probe::TAVVideoStreamInfo info;
        jobProbe.GetVideoStreamInfo(video, info);
        texts.Resolution = std::to_string(info.Width) + "x" + std::to_string(info.Height);
        texts.BitRate = std::to_string(info.BitRate);
        texts.FrameRate = FrameRateText(info.FrameRateNum, info.FrameRateDen);
        texts.TotalFrames = TotalFramesText(format.Duration, info.FrameRateNum, info.FrameRateDen);
        // A picture is decoded only when the stream left the scan type unknown. A failed decode
        // keeps it unknown.
        if (probe.ScanType(video) == probe::stUnknown) {
            try {
                probe.Seek(video, 0);
                probe.DecodeFrame(video);
            } catch (const std::exception&) {
                // A picture that cannot be decoded leaves it unknown; the dialog says nothing.
            }
        }
        texts.Interlaced = probe::ScanTypeText(probe.ScanType(video));
    }
    if (const int audio = probe.FirstAudioStream(); probe.IsAudioStream(audio)) {
        probe::TAVAudioStreamInfo info;
        jobProbe.GetAudioStreamInfo(audio, info);
        texts.AudioBitRate = std::to_string(info.BitRate);
        texts.SampleRate = std::to_string(info.SampleRate);
        texts.Channels = std::to_string(info.Channels);
        // The codec name comes from the file probe's information text, not from the job's audio
        // stream info.
        texts.AudioFormat = AudioCodecOfInfoText(probe.InfoText());
    }
    return texts;
}

} // namespace tarnwick::app

// The probe's information text: container lines, then one line per stream.

#include "probe/av_probe.h"

#include "binding/media_functions.h"
#include "platform/convert.h"
#include "probe/date_time.h"
#include "probe/probe_log.h"
#include "probe/text_helpers.h"

#include <cstdio>
#include <vector>

namespace tarnwick::probe {

using binding::AV;

namespace {

// Microsecond time base that stream start times and durations are rescaled into before
// FormatSecondsMicro and FormatDuration turn them into text.
constexpr AVRational Microseconds{1, 1000000};

// The format attribute lets the compiler check each call's arguments against its format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed 1024-byte buffer; vsnprintf cuts longer output short and still ends it with
// a terminator, so the result holds at most 1023 characters.
std::string Printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Returns the value of the first tag whose key matches, with no flags given, or an empty string
// when the dictionary has no such tag.
std::string TagOrEmpty(const AVDictionary* tags, const char* key) {
    const AVDictionaryEntry* entry = AV.av_dict_get(tags, key, nullptr, 0);
    return entry ? entry->value : "";
}

// The library's one-line description of the stream's codec, as a decoder sees it.
std::string CodecDescription(const AVStream& stream) {
    // Zero-filled, so an empty string comes back when copying the parameters fails and
    // avcodec_string is never called.
    char text[256] = {};
    // A context for no particular codec, filled only from the stream's parameters; the handle
    // releases it when the function returns.
    binding::CodecContextHandle codec(AV.avcodec_alloc_context3(nullptr));
    // A failed allocation gives an empty description, not an error.
    if (!codec) return {};
    if (AV.avcodec_parameters_to_context(codec, stream.codecpar) >= 0)
        AV.avcodec_string(text, sizeof text, codec, 0);
    return text;
}

} // namespace

// Builds one line such as "Stream #1[0x1e0](eng), 1/90000: <codec>, 25.00 tb(r), StartTime: …,
// Duration: …". The index must lie within the context's streams. InfoText checks program-supplied
// indexes with StreamIndexValid before calling.
std::string TAVProbe::DescribeStream(int index) {
    const AVStream& stream = *Context_->streams[index];
    std::string line = Printf("Stream #%d", index);
    // The stream id, in hex, is shown only for input formats that set AVFMT_SHOW_IDS.
    if (Context_->iformat->flags & AVFMT_SHOW_IDS) line += Printf("[0x%x]", stream.id);
    // Trimming drops a language tag made only of spaces.
    const std::string language = platform::Trim(TagOrEmpty(stream.metadata, "language"));
    if (!language.empty()) line += "(" + language + ")";
    AVRational timeBase = stream.time_base;
    // Divides both parts by their greatest common divisor, so 2/180000 prints as 1/90000. A gcd of
    // zero, when both parts are zero, leaves the time base as it is.
    if (const int64_t divisor = AV.av_gcd(timeBase.num, timeBase.den); divisor > 0) {
        timeBase.num = static_cast<int>(timeBase.num / divisor);
        timeBase.den = static_cast<int>(timeBase.den / divisor);
    }
    line += Printf(", %d/%d", timeBase.num, timeBase.den);
    line += ": " + CodecDescription(stream);
    // Video streams get a rate. It is the real base frame rate, tagged tb(r), when both its parts
    // are non-zero. Otherwise it is the inverse of the codec time base, tagged tb(c).
    if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (stream.r_frame_rate.num != 0 && stream.r_frame_rate.den != 0)
            line += Printf(", %5.2f tb(r)", av_q2d(stream.r_frame_rate));
        else
            line += Printf(", %5.2f tb(c)", 1 / av_q2d(AV.av_stream_get_codec_timebase(&stream)));
    }
    // An unknown start time is left out entirely, while an unknown duration is written as N/A.
    if (stream.start_time != AV_NOPTS_VALUE)
        line +=
            ", StartTime: " +
            FormatSecondsMicro(AV.av_rescale_q(stream.start_time, stream.time_base, Microseconds));
    if (stream.duration == AV_NOPTS_VALUE)
        line += ", Duration: N/A";
    else
        line += ", Duration: " +
                FormatDuration(AV.av_rescale_q(stream.duration, stream.time_base, Microseconds));
    // Last, so the pieces before it stand as every reader of the line expects them.
    if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        if (const std::string interlaced = ScanTypeText(ScanType(index)); !interlaced.empty())
            line += ", Interlaced: " + interlaced;
    return line;
}

// Collects the lines and then joins them, each line, the last included, ending in "\r\n". When no
// file is loaded it logs and returns an empty string.
std::string TAVProbe::InfoText() {
    if (!Context_) {
        ProbeLog(1, "file not loaded.\n");
        return {};
    }
    std::vector<std::string> lines;
    lines.push_back("File Name: " + FileName());
    lines.push_back("Format Name: " + FormatName());
    lines.push_back(std::string("Format Long Name: ") +
                    (Context_->iformat->long_name ? Context_->iformat->long_name : ""));
    lines.push_back("File Size: " + FormatFileSize(FileSize()));

    // AV_NOPTS_VALUE in StartTime or Duration marks that container value as unknown.
    TAVFormatInfo info;
    GetFormatInfo(info);
    if (info.StartTime != AV_NOPTS_VALUE)
        lines.push_back("StartTime: " + FormatSecondsMicro(info.StartTime));
    lines.push_back(info.Duration == AV_NOPTS_VALUE ? std::string("Duration: N/A")
                                                    : "Duration: " + FormatDuration(info.Duration));
    // A bit rate below 1 shows N/A. Any other rate is divided by 1000 and shown in Kbps.
    lines.push_back(info.BitRate < 1 ? std::string("Bit Rate: N/A")
                                     : Printf("Bit Rate: %d Kbps", info.BitRate / 1000));
    // A time stamp of zero or below counts as absent. Otherwise UnixTimeToLocal converts it and it
    // is printed as year-month-day hours:minutes:seconds.
    if (info.TimeStamp > 0)
        lines.push_back("Time Stamp: " +
                        FormatDateTimeText("yyyy-mm-dd hh:nn:ss", UnixTimeToLocal(info.TimeStamp)));
    const std::pair<const char*, const char*> tags[] = {
        {"Title: ", info.Title},     {"Author: ", info.Author}, {"Copyright: ", info.Copyright},
        {"Comment: ", info.Comment}, {"Album: ", info.Album},   {"Genre: ", info.Genre},
    };
    // A tag is listed only when its text is non-empty. Each value is read as a C string, so none
    // may be null.
    for (const auto& [caption, value] : tags)
        if (value[0]) lines.push_back(caption + std::string(value));
    if (info.Year > 0) lines.push_back(Printf("Year: %d", info.Year));
    if (info.Track > 0) lines.push_back(Printf("Track: #%d", info.Track));

    // Without programs, every stream is listed in index order. With programs, streams are grouped
    // under "Program id service@provider" headings, so a stream in two programs appears twice and
    // a stream in none is not listed.
    if (ProgramCount_ <= 0) {
        for (int i = 0; i < StreamCount_; ++i)
            lines.push_back(DescribeStream(i));
    } else {
        for (int p = 0; p < ProgramCount_; ++p) {
            const AVProgram& program = *Context_->programs[p];
            lines.push_back(Printf("Program %d %s@%s", program.id,
                                   TagOrEmpty(program.metadata, "service_name").c_str(),
                                   TagOrEmpty(program.metadata, "service_provider").c_str()));
            for (unsigned s = 0; s < program.nb_stream_indexes; ++s) {
                const auto index = static_cast<int>(program.stream_index[s]);
                // Stream indexes listed by a program come from the container and are checked
                // before DescribeStream dereferences them.
                if (StreamIndexValid(index)) lines.push_back(DescribeStream(index));
            }
        }
    }

    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace tarnwick::probe

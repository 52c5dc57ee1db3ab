/*
 * Turns the lines GNU parallel prints for a batch into RemoteEvent and JobLogEntry values.
 * ParseJobLine first requires the job tag, then reads either the host marker line or a JSON event;
 * any other tagged line is kept whole as an Other event. ParseJobLogLine reads the tab-separated
 * job log. Numbers from either source go through exact whole-number parsing or clamping, so they
 * always fit their fields.
 */
#include "cli/remote_events.h"

#include "cli/json_value.h"
#include "cli/media_type_name.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarnwick::cli {
namespace {

// The whole text must be a decimal number: empty text, a '+' sign or trailing characters give
// nothing, while a leading '-' is accepted.
std::optional<int64_t> WholeNumber(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The job number N of "job<N>" as an index from 0.
std::optional<int> TaggedJob(std::string_view tag) {
    // The prefix is JobTag up to its placeholder; "job12" gives 11, while "job0" or a number past
    // int gives nothing.
    const std::string_view prefix = JobTag.substr(0, JobTag.find('{'));
    if (tag.substr(0, prefix.size()) != prefix) return std::nullopt;
    const auto number = WholeNumber(tag.substr(prefix.size()));
    if (!number || *number < 1 || *number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*number - 1);
}

// NaN and infinities take the fallback, and values beyond the type's range stick to its nearest
// end, so 1e12 as int32_t gives 2147483647.
template <typename T> T Clamped(double value, T fallback) {
    if (!std::isfinite(value)) return fallback;
    if (value <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (value >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

void ReadEvent(const JsonValue& json, RemoteEvent& event) {
    // An unknown or missing event name leaves the kind Other, with the line ParseJobLine stored
    // kept as its text.
    const std::string kind = json.Text("event");
    if (kind == "start") {
        event.Kind = RemoteEvent::TKind::Start;
    } else if (kind == "progress") {
        event.Kind = RemoteEvent::TKind::Progress;
        event.MediaMs = Clamped<int32_t>(json.Number("media_ms", 0), 0);
        // A missing total keeps -1, the value that means an unknown length.
        event.TotalMs = Clamped<int32_t>(json.Number("total_ms", -1), -1);
        event.Size = Clamped<int64_t>(json.Number("size", 0), 0);
    } else if (kind == "log") {
        event.Kind = RemoteEvent::TKind::Log;
        event.Level = json.Text("level");
        // This replaces the raw line that ParseJobLine stored.
        event.Text = json.Text("text");
    } else if (kind == "end") {
        event.Kind = RemoteEvent::TKind::End;
        event.Converted = json.Text("outcome") == "converted";
        event.Message = json.Text("message");
        event.Output = json.Text("output");
        // A media name that MediaTypeNumber does not know becomes -1.
        for (const JsonValue& stream : json.Items("left_out"))
            event.LeftOut.push_back({MediaTypeNumber(stream.Text("media")), stream.Text("text")});
    }
}

} // namespace

std::optional<RemoteEvent> ParseJobLine(std::string_view line) {
    const size_t tab = line.find('\t');
    // A job log line has tabs too, but its first field is a number rather than the tag, so
    // TaggedJob refuses it.
    if (tab == std::string_view::npos) return std::nullopt;
    const auto job = TaggedJob(line.substr(0, tab));
    if (!job) return std::nullopt;
    std::string_view text = line.substr(tab + 1);
    // ssh ends its complaints with a carriage return of its own.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);

    RemoteEvent event;
    event.Job = *job;
    event.Text = text;
    // The marker must be followed by a blank: "tarnwick-host user@box" gives a Host event with the
    // text "user@box", and the bare marker stays Other.
    if (text.substr(0, JobHostMarker.size()) == JobHostMarker &&
        text.size() > JobHostMarker.size() && text[JobHostMarker.size()] == ' ') {
        event.Kind = RemoteEvent::TKind::Host;
        event.Text = text.substr(JobHostMarker.size() + 1);
    } else if (!text.empty() && text.front() == '{') {
        // Only an object is read; text that starts with '{' but is not JSON stays an Other event
        // with the line as its text.
        if (const auto json = ParseJson(text); json && json->IsObject()) ReadEvent(*json, event);
    }
    return event;
}

std::optional<JobLogEntry> ParseJobLogLine(std::string_view line) {
    // Seq, Host, Starttime, JobRuntime, Send, Receive, Exitval, Signal, Command.
    std::vector<std::string_view> fields;
    // Eight tab-ended fields are taken, and the ninth, the command, is left unread even if it
    // holds tabs; a line with fewer tabs gives nothing.
    for (size_t start = 0; fields.size() < 8;) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) return std::nullopt;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    const auto seq = WholeNumber(fields[0]);
    const auto exitValue = WholeNumber(fields[6]);
    const auto signal = WholeNumber(fields[7]);
    // The heading's first field is not a number, so the heading gives nothing; an exit value of -1
    // parses, since WholeNumber accepts a sign.
    if (!seq || !exitValue || !signal || *seq < 1 || *seq > std::numeric_limits<int>::max())
        return std::nullopt;
    return JobLogEntry{static_cast<int>(*seq - 1), std::string(fields[1]),
                       static_cast<int>(*exitValue), static_cast<int>(*signal)};
}

} // namespace tarnwick::cli

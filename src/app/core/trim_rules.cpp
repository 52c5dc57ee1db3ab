/*
 * Turns a row's stored trim into the editor's field texts and times, checks each start or end the
 * user leaves against the other time and the file's duration, and turns the accepted times back
 * into the row's start and length for "Ok". The check functions write into the caller's
 * TTrimTimes, so one object must pass from TrimFieldsForRow through every check to StoreTrim.
 * Times are milliseconds throughout, while the start and end checks compare whole seconds.
 */
#include "app/core/trim_rules.h"

#include "app/core/time_text.h"

#include <algorithm>
#include <limits>

namespace tarnwick::app {
namespace {

constexpr const char* ZeroField = "000000";

// FormatHHMMSS is given a thousand times the milliseconds; every field text in this file is made
// here.
std::string FieldOfMs(int64_t ms) { return FormatHHMMSS(ms * 1000); }

// The length field once start and end are known: shown only while they make a selection
// within the file.
std::optional<std::string> LengthField(const TTrimTimes& times) {
    // Example: duration 90500, start 10000 and end 40000 give the field of 30000 ms; an end of
    // 95000 gives no text.
    if (times.StartMs > times.DurationMs || times.EndMs > times.DurationMs ||
        times.EndMs < times.StartMs)
        return std::nullopt;
    return FieldOfMs(times.EndMs - times.StartMs);
}

struct ParsedField {
    int64_t Ms = 0;
    bool Readable = false; // minutes and seconds below 60
};

ParsedField ParseField(std::string_view digits) {
    const THHMMSS parsed = ParseHHMMSS(digits);
    // Hours are not checked, only minutes and seconds; the milliseconds are returned even when not
    // readable, so callers must test Readable.
    return {parsed.Ms, parsed.Minutes < 60 && parsed.Seconds < 60};
}

int32_t ClampToInt32(int64_t value) {
    // Negative values become 0 and values past the int32 range become its maximum, so a long
    // selection cannot wrap in the row's fields.
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

// Negative durations count as 0; the division truncates, so 90,500,999 us gives 90500 ms.
int64_t TrimDurationMs(int64_t durationUs) { return std::max<int64_t>(durationUs, 0) / 1000; }

TTrimFields TrimFieldsForRow(const TlvFilesRecord& row, int64_t durationMs) {
    TTrimFields fields;
    fields.Times.DurationMs = durationMs;
    // A start of 0 or below keeps StartMs at 0.
    if (row.TrimStart > 0) {
        fields.Times.StartMs = row.TrimStart;
        fields.Start = FieldOfMs(row.TrimStart);
    } else {
        fields.Start = ZeroField;
    }
    if (row.TrimLength > 0) {
        // Summed in 64 bits so two large int32 fields cannot overflow; the end is not checked
        // against the duration here.
        fields.Times.EndMs = int64_t{row.TrimStart} + row.TrimLength;
        fields.End = FieldOfMs(fields.Times.EndMs);
        fields.Length = FieldOfMs(row.TrimLength);
    } else {
        // No stored length means the selection runs to the file's end.
        fields.Times.EndMs = durationMs;
        fields.End = fields.Length = FieldOfMs(durationMs);
    }
    return fields;
}

TTrimFieldCheck CheckTrimStart(std::string_view startDigits, TTrimTimes& times) {
    const ParsedField start = ParseField(startDigits);
    // The parsed start is written before it is checked; only a refusal that has a message puts it
    // back.
    times.StartMs = start.Ms;
    TTrimFieldCheck check;
    const bool sameSecond = times.StartMs / 1000 == times.EndMs / 1000;
    if (times.StartMs <= times.DurationMs && start.Readable &&
        times.StartMs / 1000 < times.EndMs / 1000) {
        check.LengthText = LengthField(times);
        return check;
    }
    // Refusals split on whether both times share a second; the same second with either time 0
    // returns no message and no texts, and the parsed start stays in times.
    if (!sameSecond)
        check.Message = "Incorrect start time!";
    else if (times.StartMs != 0 && times.EndMs != 0)
        check.Message = "The start time cannot equal to the end time!";
    else
        return check;
    // The refused value goes with the field, so "Ok" never stores what the field no longer
    // shows.
    times.StartMs = 0;
    check.FieldText = ZeroField;
    check.LengthText = LengthField(times);
    return check;
}

TTrimFieldCheck CheckTrimEnd(std::string_view endDigits, TTrimTimes& times) {
    const ParsedField end = ParseField(endDigits);
    // The field holds whole seconds: the file's last one, as the field shows the full duration,
    // means the end of the file and keeps the part of a second after it.
    const bool lastSecond = end.Readable && end.Ms / 1000 == times.DurationMs / 1000;
    // Example: duration 90500 and a field of 00:01:30 give 90 == 90, so EndMs becomes 90500 rather
    // than 90000.
    times.EndMs = lastSecond ? times.DurationMs : end.Ms;
    TTrimFieldCheck check;
    const bool sameSecond = times.StartMs / 1000 == times.EndMs / 1000;
    if (times.EndMs <= times.DurationMs && end.Readable &&
        times.StartMs / 1000 < times.EndMs / 1000) {
        check.LengthText = LengthField(times);
        return check;
    }
    if (!sameSecond)
        check.Message = "Incorrect end time!";
    else if (times.StartMs != 0 && times.EndMs != 0)
        check.Message = "The end time cannot equal to the start time!!";
    else
        return check;
    // A refused end falls back to the whole duration, and its field to the duration's text.
    times.EndMs = times.DurationMs;
    check.FieldText = FieldOfMs(times.DurationMs);
    check.LengthText = LengthField(times);
    return check;
}

TTrimStore StoreTrim(const TTrimTimes& times, int32_t durationSec) {
    // Any selection not inside 0..DurationMs with start before end counts as length 0.
    const int64_t length = times.StartMs >= 0 && times.EndMs > 0 && times.StartMs < times.EndMs &&
                                   times.EndMs <= times.DurationMs
                               ? times.EndMs - times.StartMs
                               : 0;
    TTrimStore store;
    if (length <= 0) {
        // A cleared trim keeps both stored values at 0.
        store.TrimmedLengthText = std::to_string(durationSec);
        return store;
    }
    store.TrimStart = ClampToInt32(times.StartMs);
    // Example: duration 90500, start 0 and end 90000 give length 90000 with 500 ms left out, so
    // TrimLength stays 0; start 10000 to 90500 gives 80500, stored as it is.
    const bool toTheEnd =
        length < 1000 || times.DurationMs - length < 1000 || length == times.DurationMs;
    store.TrimLength = toTheEnd ? 0 : ClampToInt32(length);
    // Truncated to whole seconds even when TrimLength is stored as 0, so 80500 shows "80".
    store.TrimmedLengthText = std::to_string(length / 1000);
    return store;
}

TTrimFields ResetTrim(TlvFilesRecord& row, int64_t durationMs) {
    row.TrimStart = 0;
    row.TrimLength = 0;
    // The fields then show "000000" as the start, and the full duration as end and length.
    return TrimFieldsForRow(row, durationMs);
}

std::string UntrimmedLengthText(const TlvFilesRecord& row) {
    return std::to_string(row.DurationSec);
}

std::string DigitsOfTimeField(std::string_view shown) {
    std::string digits;
    // Only colons are dropped; any other character, blanks included, is kept.
    for (char c : shown)
        if (c != ':') digits += c;
    return digits;
}

std::string TimeFieldOfDigits(std::string_view digits) {
    std::string shown(digits);
    // Example: "10203" pads to "010203", gets a colon before its last two digits ("0102:03") and
    // another five from the end ("01:02:03"); digits beyond six stay in the hours.
    if (shown.size() < 6) shown.insert(0, 6 - shown.size(), '0');
    shown.insert(shown.size() - 2, 1, ':');
    shown.insert(shown.size() - 5, 1, ':');
    return shown;
}

} // namespace tarnwick::app

#pragma once
// What GNU parallel prints while it spreads a batch over machines. Every line of a job, from
// its stdout and its stderr alike, is tagged "job<N>" and a tab (N: the job's number, from 1);
// the job log ("--joblog -") comes on stdout too, one line per job once the job is over,
// returned file and clean-up included. A job's own lines are the line of JobHostMarker that
// says which machine took it, then the JSON events of that machine's tarnwick-cli, and anything
// else the machine or the transfer printed (ssh's and rsync's complaints).

#include "engine/engine_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// The tag GNU parallel puts before each line of a job ("--tagstring").
inline constexpr std::string_view JobTag = "job{#}";
// What a job prints first, before the machine's login.
inline constexpr std::string_view JobHostMarker = "tarnwick-host";

struct RemoteEvent {
    enum class TKind { Host, Start, Progress, Log, End, Other };
    TKind Kind = TKind::Other;
    int Job = -1; // from 0
    // Host: the login of the machine (":" for this one). Log: the text. Other: the line.
    std::string Text;
    // Progress.
    int32_t MediaMs = 0;
    int32_t TotalMs = -1;
    int64_t Size = 0;
    // Log: the level's name.
    std::string Level;
    // End: converted, or why not; the output's name there and what it left out.
    bool Converted = false;
    std::string Message;
    std::string Output;
    std::vector<engine::TLeftOutStream> LeftOut;
};

// The event of a tagged line; nothing for an untagged one (GNU parallel's own) or a job log line.
std::optional<RemoteEvent> ParseJobLine(std::string_view line);

struct JobLogEntry {
    int Job = -1; // from 0
    std::string Host;
    int ExitValue = 0; // -1 when GNU parallel killed the job
    int Signal = 0;
};

// A line of the job log; nothing for its heading or any other line.
std::optional<JobLogEntry> ParseJobLogLine(std::string_view line);

} // namespace tarnwick::cli

#pragma once
// Where a task-list row stands in the conversion runs: the run keeps it, the window shows it
// and the task list's state file stores it, so that a restored list knows what is done.

#include <optional>
#include <string_view>

namespace tarnwick::app {

enum class TRowState {
    None,       // in no run yet
    Waiting,    // queued, its turn has not come
    Converting, // its job runs
    Done,       // converted, and the output passed its check
    Failed,     // the job failed or its output did not pass the check
    Stopped,    // stopped by the user (or the program's end) while converting
    LeftOut     // the run ended before its turn (stopped, or the disk was full)
};

// "none", "waiting", "converting", "done", "failed", "stopped", "left out".
std::string_view RowStateName(TRowState state);
std::optional<TRowState> RowStateFromName(std::string_view name);

} // namespace tarnwick::app

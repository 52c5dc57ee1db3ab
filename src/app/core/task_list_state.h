#pragma once
// The task list kept on disk while the program runs, so a crash or a kill loses nothing: each
// running program keeps one state file, "tasks-<id>.list" under $XDG_STATE_HOME/tarnwick/
// (default ~/.local/state/tarnwick/), replaced whole at every change and removed when the
// program closes normally. Beside it a lock file is held for as long as the program lives; a
// state file whose lock nobody holds was left by a program that did not close normally, and
// the next start offers its rows back.

#include "app/core/row_state.h"
#include "app/core/task_row.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::app {

struct TSavedRow {
    TlvFilesRecord Record; // the destination is not kept: it is named again at restore
    bool Checked = true;
    std::string TrimmedText;           // the "Trimmed Length" cell
    TRowState State = TRowState::None; // where the row stood in the last run
    std::string ProgressText;          // the "Progress" cell
};

// An output a run had opened and not finished: the row's conversion was running (the first of
// them) or waiting its turn.
struct TUnfinishedOutput {
    int Row = -1;
    std::string Path;
};

struct TTaskListState {
    std::vector<TSavedRow> Rows;
    std::vector<TUnfinishedOutput> Unfinished;
};

// The file's text, and back. Parsing refuses anything it did not write itself: another
// program's file, an unknown version's, a file cut short or edited by hand. A file of the
// first version (without the rows' states) is still read.
std::string FormatTaskListState(const TTaskListState& state);
std::optional<TTaskListState> ParseTaskListState(std::string_view text);

// $XDG_STATE_HOME/tarnwick/ when XDG_STATE_HOME is an absolute path, else
// $HOME/.local/state/tarnwick/ (trailing "/").
std::string StateFolder();

// The state file of this program. Not copyable; one per main window.
class TTaskListStateFile {
public:
    TTaskListStateFile();
    // Closes the lock and leaves the file: only Remove() says the list is not needed any more.
    ~TTaskListStateFile();
    TTaskListStateFile(const TTaskListStateFile&) = delete;
    TTaskListStateFile& operator=(const TTaskListStateFile&) = delete;

    // Replaces the file's content atomically; makes the folder and takes the lock first. False
    // (with errno) when the file cannot be written.
    bool Write(const TTaskListState& state);
    // The program closes normally: the file and its lock go.
    void Remove();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int lock_ = -1;
};

// A state file that a program left behind.
struct TLeftState {
    std::string Path;
    std::optional<TTaskListState> State; // none when the file is damaged or foreign
};

// The state files in StateFolder() whose program is gone, oldest first. Each is locked for
// the caller until Discard, so two programs starting together do not both restore it.
class TLeftStates {
public:
    TLeftStates();
    ~TLeftStates();
    TLeftStates(const TLeftStates&) = delete;
    TLeftStates& operator=(const TLeftStates&) = delete;

    const std::vector<TLeftState>& States() const { return states_; }
    // Removes the files (their rows restored or declined) and their locks.
    void Discard();

private:
    std::vector<TLeftState> states_;
    std::vector<std::pair<std::string, int>> locks_; // lock file and its descriptor
};

// Removes an output a killed run left unfinished, so it cannot pass for a finished
// conversion: the running one whatever it holds, one still waiting only while it is empty,
// and only a regular file (never what a link points at). True when it was removed.
bool RemoveUnfinishedOutput(const TUnfinishedOutput& output, bool wasRunning);

// What the left states give back, in their order: their rows, without the rows whose source
// is gone. A row converted before the program went comes back unchecked with its "Progress"
// cell, so a start converts only the rest; the row a run was converting (stopped, or named
// first among the unfinished outputs) comes back checked with an empty cell, to do again. Removes
// the outputs their runs left unfinished, whether or not the rows are taken back. `Log` has one
// line for each damaged or foreign file, vanished source and removed output.
struct TRecoveredRows {
    std::vector<TSavedRow> Rows;
    std::vector<std::string> Log;
};
TRecoveredRows RecoverLeftRows(const std::vector<TLeftState>& states);

} // namespace tarnwick::app

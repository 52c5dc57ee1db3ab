/*
 * Turns the task list into a line-based text format and back, and manages this program's state
 * file with its lock. FormatTaskListState writes a header line, one tab-separated "row" line per
 * row, then "output" lines, then an end line. ParseTaskListState accepts only that shape, and it
 * widens first-version rows to the current field count. TTaskListStateFile takes an exclusive
 * flock on its first Write and keeps it until Remove or destruction. TLeftStates tries the same
 * non-blocking lock on every list file, so it collects only files whose holder is gone, and
 * RecoverLeftRows resets their rows, deletes unfinished outputs and drops rows whose source
 * vanished.
 */
#include "app/core/task_list_state.h"

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace tarnwick::app {
namespace {

namespace fs = std::filesystem;

// ParseTaskListState refuses any file whose first line is neither this nor the first-version line.
constexpr std::string_view FirstLine = "Tarnwick task list 2";
// Written by the versions before the rows kept their states: rows of 13 fields.
constexpr std::string_view FirstVersionLine = "Tarnwick task list 1";
// A file without this closing line is taken as cut short and refused.
constexpr std::string_view LastLine = "end";
// TLeftStates picks up only file names with this prefix and suffix, which is what the
// TTaskListStateFile constructor builds.
constexpr std::string_view FilePrefix = "tasks-";
constexpr std::string_view ListSuffix = ".list";

// Text fields may hold any byte a path may: tabs and line breaks are written as escapes.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Reverses Escaped. It returns nothing for a trailing backslash or an unknown escape, so a
// hand-edited or truncated field makes the whole parse fail.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has no character to escape.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

// Always yields at least one part: an empty line gives one empty part, and "a\t\tb" gives "a", "",
// "b".
std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at; (at = line.find(separator, start)) != std::string_view::npos; start = at + 1)
        parts.push_back(line.substr(start, at - start));
    parts.push_back(line.substr(start));
    return parts;
}

// from_chars must consume the whole text, so "12x" and "" are refused, and a value out of int32
// range fails through the error code.
bool ParseInt(std::string_view text, int32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Swaps the ".list" suffix for ".lock". Every caller passes a path ending in ListSuffix: the
// constructor builds it that way, and TLeftStates filters on it.
std::string LockPathOf(const std::string& listPath) {
    return listPath.substr(0, listPath.size() - ListSuffix.size()) + ".lock";
}

// The lock file, held by this process when it answers >= 0.
int TakeLock(const std::string& lockPath) {
    // O_CREAT makes the lock file on first use. LOCK_NB makes a lock held elsewhere fail at once
    // instead of waiting.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Takes the fields by value so that a first-version row can be widened in place.
bool ParseRow(std::vector<std::string_view> fields, bool firstVersion, TSavedRow& row) {
    if (firstVersion) {
        if (fields.size() != 13) return false;
        // First-version rows lack the state and progress fields. Inserting "none" and an empty
        // progress before the source turns fields 0 to 12 into the 15 fields the code below
        // expects, with the source at 14.
        fields.insert(fields.begin() + 12, {"none", ""});
    }
    if (fields.size() != 15) return false;
    int32_t checked = 0;
    TlvFilesRecord& r = row.Record;
    // Only 0 or 1 is a valid check mark.
    if (!ParseInt(fields[1], checked) || (checked != 0 && checked != 1)) return false;
    row.Checked = checked == 1;
    // Pairs fields 2 to 9 with the record members they fill, in the same order FormatTaskListState
    // writes them.
    for (const auto& [text, value] : {std::pair{fields[2], &r.BatchIndex},
                                      {fields[3], &r.DurationSec},
                                      {fields[4], &r.TrimStart},
                                      {fields[5], &r.TrimLength},
                                      {fields[6], &r.CropTop},
                                      {fields[7], &r.CropLeft},
                                      {fields[8], &r.CropBottom},
                                      {fields[9], &r.CropRight}})
        if (!ParseInt(text, *value)) return false;
    const auto zoom = Unescaped(fields[10]);
    const auto trimmed = Unescaped(fields[11]);
    const auto state = RowStateFromName(fields[12]);
    const auto progress = Unescaped(fields[13]);
    const auto source = Unescaped(fields[14]);
    // A failed unescape, an unknown state name or an empty source path refuses the row, and with
    // it the whole file.
    if (!zoom || !trimmed || !state || !progress || !source || source->empty()) return false;
    r.ZoomMode = *zoom;
    row.TrimmedText = *trimmed;
    row.State = *state;
    row.ProgressText = *progress;
    r.SourceFile = *source;
    return true;
}

} // namespace

// Writes the fields in the order ParseRow reads them. Every text field is escaped, so a tab or
// line break inside a path cannot split a line; the state name is written as RowStateName gives
// it.
std::string FormatTaskListState(const TTaskListState& state) {
    std::string text(FirstLine);
    text += '\n';
    for (const TSavedRow& row : state.Rows) {
        const TlvFilesRecord& r = row.Record;
        text += "row\t" + std::to_string(row.Checked ? 1 : 0);
        for (const int32_t value : {r.BatchIndex, r.DurationSec, r.TrimStart, r.TrimLength,
                                    r.CropTop, r.CropLeft, r.CropBottom, r.CropRight})
            text += '\t' + std::to_string(value);
        text += '\t' + Escaped(r.ZoomMode) + '\t' + Escaped(row.TrimmedText) + '\t' +
                std::string(RowStateName(row.State)) + '\t' + Escaped(row.ProgressText) + '\t' +
                Escaped(r.SourceFile) + '\n';
    }
    // Output lines follow all row lines, because the parser refuses a row line after an output
    // line.
    for (const TUnfinishedOutput& output : state.Unfinished)
        text += "output\t" + std::to_string(output.Row) + '\t' + Escaped(output.Path) + '\n';
    text += LastLine;
    text += '\n';
    return text;
}

std::optional<TTaskListState> ParseTaskListState(std::string_view text) {
    // The final newline is required, which catches a file cut off mid-line.
    if (text.empty() || text.back() != '\n') return std::nullopt;
    // Dropping that last newline before splitting keeps an empty trailing line out of the list.
    const std::vector<std::string_view> lines = Split(text.substr(0, text.size() - 1), '\n');
    // The header and the end line are the minimum: an empty list is exactly two lines.
    if (lines.size() < 2 || (lines.front() != FirstLine && lines.front() != FirstVersionLine) ||
        lines.back() != LastLine)
        return std::nullopt;
    const bool firstVersion = lines.front() == FirstVersionLine;
    TTaskListState state;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::vector<std::string_view> fields = Split(lines[i], '\t');
        // Row lines are accepted only before the first output line.
        if (fields[0] == "row" && state.Unfinished.empty()) {
            TSavedRow row;
            if (!ParseRow(fields, firstVersion, row)) return std::nullopt;
            state.Rows.push_back(std::move(row));
        } else if (fields[0] == "output" && fields.size() == 3) {
            TUnfinishedOutput output;
            const auto path = Unescaped(fields[2]);
            // The row index must name a row already read, so RecoverLeftRows can index rows with
            // it directly.
            if (!ParseInt(fields[1], output.Row) || output.Row < 0 ||
                output.Row >= static_cast<int>(state.Rows.size()) || !path || path->empty())
                return std::nullopt;
            output.Path = *path;
            state.Unfinished.push_back(std::move(output));
        } else {
            return std::nullopt;
        }
    }
    return state;
}

// A relative or empty XDG_STATE_HOME is ignored. Without HOME, the folder falls back under /tmp.
std::string StateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return WithSlash(state) + "tarnwick/";
    const char* home = std::getenv("HOME");
    return WithSlash(home && *home ? home : "/tmp") + ".local/state/tarnwick/";
}

// Only the path is chosen here; nothing is created until the first Write.
TTaskListStateFile::TTaskListStateFile() {
    // The process and the moment: a later program that gets the same process number still
    // names its file differently.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    path_ = StateFolder() + std::string(FilePrefix) + std::to_string(::getpid()) + "-" +
            std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
            std::string(ListSuffix);
}

TTaskListStateFile::~TTaskListStateFile() {
    if (lock_ >= 0) ::close(lock_);
}

// The folder and lock are set up only on the first call, and later calls reuse the held lock. A
// failure from create_directories is not checked, because TakeLock's open then fails and Write
// returns false.
bool TTaskListStateFile::Write(const TTaskListState& state) {
    if (lock_ < 0) {
        std::error_code error;
        fs::create_directories(StateFolder(), error);
        lock_ = TakeLock(LockPathOf(path_));
        if (lock_ < 0) return false;
    }
    // The whole list is formatted and handed over in one call at every change.
    return platform::ReplaceFileContents(path_, FormatTaskListState(state));
}

// Does nothing before a successful first Write or after an earlier Remove.
void TTaskListStateFile::Remove() {
    if (lock_ < 0) return;
    ::unlink(path_.c_str());
    ::unlink(LockPathOf(path_).c_str());
    ::close(lock_);
    // Resetting the lock makes a second Remove and the destructor do nothing.
    lock_ = -1;
}

// Errors from listing or stat go into `error` instead of throwing, so a missing folder simply
// yields no states.
TLeftStates::TLeftStates() {
    std::error_code error;
    std::vector<std::pair<fs::file_time_type, std::string>> lists;
    for (const fs::directory_entry& entry : fs::directory_iterator(StateFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(FilePrefix) && name.ends_with(ListSuffix) &&
            entry.is_regular_file(error))
            lists.emplace_back(entry.last_write_time(error), entry.path().string());
    }
    // Pairs sort by write time first, then by path, so older lists come first.
    std::sort(lists.begin(), lists.end());
    for (const auto& [written, path] : lists) {
        const int lock = TakeLock(LockPathOf(path));
        if (lock < 0) continue; // its program is running
        // The lock stays held until Discard or destruction, so another program starting now skips
        // this file.
        locks_.emplace_back(LockPathOf(path), lock);
        std::string text;
        TLeftState left{path, std::nullopt};
        // An unreadable file and an unparsable one both keep an empty State and stay listed, so
        // Discard removes them too.
        if (platform::ReadFileContents(path, text)) left.State = ParseTaskListState(text);
        states_.push_back(std::move(left));
    }
}

TLeftStates::~TLeftStates() {
    for (const auto& [path, fd] : locks_)
        ::close(fd);
}

// Deletes every listed state file, including the damaged ones, then every lock file, and releases
// the locks. Afterwards States() is empty and the destructor has nothing to close.
void TLeftStates::Discard() {
    for (const TLeftState& left : states_)
        ::unlink(left.Path.c_str());
    for (const auto& [path, fd] : locks_) {
        ::unlink(path.c_str());
        ::close(fd);
    }
    locks_.clear();
    states_.clear();
}

bool RemoveUnfinishedOutput(const TUnfinishedOutput& output, bool wasRunning) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link counts as not regular and is left alone, as
    // is a missing path.
    if (::lstat(output.Path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // A waiting output that already has content is kept; only an empty one is removed.
    if (!wasRunning && info.st_size != 0) return false;
    return ::unlink(output.Path.c_str()) == 0;
}

TRecoveredRows RecoverLeftRows(const std::vector<TLeftState>& states) {
    TRecoveredRows recovered;
    for (const TLeftState& left : states) {
        // A damaged or foreign file contributes only a log line.
        if (!left.State) {
            recovered.Log.push_back("Ignored the damaged or foreign task list " + left.Path);
            continue;
        }
        // Works on a copy, so the caller's states stay as they were read.
        std::vector<TSavedRow> rows = left.State->Rows;
        for (TSavedRow& row : rows)
            if (row.State == TRowState::Done) {
                row.Checked = false;
            } else if (row.State == TRowState::Stopped || row.State == TRowState::Converting) {
                row.Checked = true;
                row.ProgressText.clear();
            }
        for (size_t i = 0; i < left.State->Unfinished.size(); ++i) {
            const TUnfinishedOutput& output = left.State->Unfinished[i];
            // Only the first unfinished output belongs to the row that was converting; the later
            // ones were waiting their turn.
            const bool wasRunning = i == 0;
            if (wasRunning) {
                // ParseTaskListState checked that Row lies within Rows, so this index is in range.
                rows[static_cast<size_t>(output.Row)].Checked = true;
                rows[static_cast<size_t>(output.Row)].ProgressText.clear();
            }
            // The outputs are deleted here, whether or not the caller later takes the rows back.
            if (RemoveUnfinishedOutput(output, wasRunning))
                recovered.Log.push_back("Removed the unfinished output " + output.Path);
        }
        for (TSavedRow& row : rows) {
            std::error_code error;
            // This check runs after the outputs are cleaned up, so a row whose source is gone
            // still has its output removed before the row is dropped.
            if (!fs::is_regular_file(row.Record.SourceFile, error)) {
                recovered.Log.push_back("The file is gone: " + row.Record.SourceFile);
                continue;
            }
            recovered.Rows.push_back(std::move(row));
        }
    }
    return recovered;
}

} // namespace tarnwick::app

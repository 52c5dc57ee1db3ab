#pragma once
// What the user sees while files convert: one live line per running job on a terminal, plain
// lines otherwise, or one JSON object per event. Safe to call from the jobs' threads.

#include "app/core/row_state.h"
#include "cli/progress_line.h"
#include "engine/engine_types.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwick::cli {

class JsonLine;

enum class ReportStyle { LiveTerminal, PlainLines, Json };

class ConsoleReporter {
public:
    // `out` receives progress and JSON, `err` errors; `quiet` leaves only errors and the JSON.
    ConsoleReporter(ReportStyle style, bool quiet, std::FILE* out, std::FILE* err);

    // `startedAt`: when the job began, for its speed and the time left.
    void JobStarted(int index, int position, int count, const std::string& source,
                    const std::string& output, std::chrono::steady_clock::time_point startedAt);
    void JobProgress(int index, int32_t mediaMs, int32_t totalMs, int64_t sizeBytes);
    // The machine that converts the job from now on (another one after a retry); its name
    // goes with the job's lines and events. Jobs converted here have none.
    void JobHost(int index, const std::string& host);
    // A log line of a job (index -1: of none).
    void Log(int index, const std::string& level, const std::string& text);
    // state: Done (converted and checked), Failed, Stopped or LeftOut; message: why it was not
    // converted, or for a converted job what it left out (may be empty), those streams being
    // `leftOut`.
    void JobEnded(int index, app::TRowState state, const std::string& source,
                  const std::string& output, const std::string& message,
                  const std::vector<engine::TLeftOutStream>& leftOut = {});
    // A failure that belongs to no running job (a file that could not be queued, say).
    void Error(const std::string& source, const std::string& message);
    // Redraws the live lines at most every quarter second.
    void Refresh();

private:
    struct Running {
        cli::JobProgress progress;
        std::string output;
        std::chrono::steady_clock::time_point started;
        std::chrono::steady_clock::time_point lastPlainLine;
    };
    // " on HOST" for a job another machine converts, else nothing.
    std::string OnHost(int index) const;
    JsonLine& WithHost(JsonLine& line, int index) const;
    void ClearLiveLines();
    void DrawLiveLines();
    size_t TerminalWidth() const;

    ReportStyle style_;
    bool quiet_;
    std::FILE* out_;
    std::FILE* err_;
    std::mutex mutex_;
    std::map<int, Running> running_;
    std::map<int, std::string> hosts_;
    size_t drawnLines_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace tarnwick::cli

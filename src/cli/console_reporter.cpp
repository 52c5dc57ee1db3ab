/*
 * Turns job events into console output in one of three styles: a block of redrawn progress lines
 * on a terminal, plain lines at most once a second per job, or one JSON object per event on out.
 * Every public method takes the mutex, so jobs' threads may report at once. running_ holds each
 * started job's progress until JobEnded erases it, and hosts_ keeps each job's machine for later
 * lines. In LiveTerminal style each message first erases the drawn block, prints, and then draws
 * the block again below it, so the block stays at the bottom.
 */
#include "cli/console_reporter.h"

#include "app/core/time_left.h"
#include "cli/host_list.h"
#include "cli/json_line.h"
#include "cli/media_type_name.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tarnwick::cli {

using Clock = std::chrono::steady_clock;

namespace {

// "tarnwick-cli: SOURCE: why", naming the file once: the libraries' own texts often begin with
// the file's name already ("/x.mp3: no such file or directory").
void PrintFailure(std::FILE* err, const std::string& source, const std::string& message) {
    // The colon counts: for source "/a.mp3", "/a.mp3: no such file" prints once, but a message
    // about "/a.mp3x" is not taken as naming it.
    const bool named = message.starts_with(source + ":");
    if (named)
        std::fprintf(err, "tarnwick-cli: %s\n", message.c_str());
    else
        std::fprintf(err, "tarnwick-cli: %s: %s\n", source.c_str(), message.c_str());
}

} // namespace

ConsoleReporter::ConsoleReporter(ReportStyle style, bool quiet, std::FILE* out, std::FILE* err)
    : style_(style), quiet_(quiet), out_(out), err_(err) {}

size_t ConsoleReporter::TerminalWidth() const {
    winsize size{};
    // A failing ioctl (out is not a terminal) or a width of 20 or less gives 100. Otherwise one
    // column is held back, so 80 columns give 79.
    if (ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col - 1;
    return 100;
}

std::string ConsoleReporter::OnHost(int index) const {
    const auto host = hosts_.find(index);
    return host == hosts_.end() ? "" : " on " + MachineName(host->second);
}

JsonLine& ConsoleReporter::WithHost(JsonLine& line, int index) const {
    if (const auto host = hosts_.find(index); host != hosts_.end()) line.Add("host", host->second);
    return line;
}

void ConsoleReporter::JobHost(int index, const std::string& host) {
    std::lock_guard lock(mutex_);
    // Recorded even before JobStarted, which copies the name into the job's progress. For a job
    // already running, the live line shows the new machine on its next draw.
    hosts_[index] = host;
    if (auto job = running_.find(index); job != running_.end())
        job->second.progress.host = MachineName(host);
}

void ConsoleReporter::ClearLiveLines() {
    // Each drawn line ended with a newline, so one cursor-up and line-erase per line brings the
    // cursor back to where the block began.
    for (size_t i = 0; i < drawnLines_; ++i)
        std::fputs("\x1b[1A\x1b[2K", out_);
    drawnLines_ = 0;
}

void ConsoleReporter::DrawLiveLines() {
    const auto now = Clock::now();
    const size_t width = TerminalWidth();
    for (auto& [index, job] : running_) {
        // Elapsed time is recomputed at every draw, so speed and time left move even without new
        // progress.
        job.progress.elapsedSeconds = std::chrono::duration<double>(now - job.started).count();
        std::fprintf(out_, "%s\n", FormatProgressLine(job.progress, width).c_str());
        ++drawnLines_;
    }
    std::fflush(out_);
    // Refresh measures its quarter second from here.
    lastDraw_ = now;
}

void ConsoleReporter::JobStarted(int index, int position, int count, const std::string& source,
                                 const std::string& output, Clock::time_point startedAt) {
    std::lock_guard lock(mutex_);
    Running job;
    job.progress.position = position;
    job.progress.count = count;
    const size_t slash = source.find_last_of('/');
    // Only the part after the last slash is shown: "/in/a.mp3" shows as "a.mp3".
    job.progress.name = slash == std::string::npos ? source : source.substr(slash + 1);
    job.output = output;
    job.started = startedAt;
    if (const auto host = hosts_.find(index); host != hosts_.end())
        job.progress.host = MachineName(host->second);
    // A second JobStarted for the same index replaces the entry, so its clock starts again from
    // startedAt.
    running_[index] = job;
    if (style_ == ReportStyle::Json) {
        JsonLine line;
        line.Add("event", "start").Add("index", index).Add("source", source).Add("output", output);
        std::fprintf(out_, "%s\n", WithHost(line, index).Text().c_str());
        std::fflush(out_);
    } else if (!quiet_ && style_ == ReportStyle::PlainLines) {
        std::fprintf(out_, "[%d/%d] %s -> %s%s\n", position, count, source.c_str(), output.c_str(),
                     OnHost(index).c_str());
        std::fflush(out_);
    }
}

void ConsoleReporter::JobProgress(int index, int32_t mediaMs, int32_t totalMs, int64_t sizeBytes) {
    std::lock_guard lock(mutex_);
    auto it = running_.find(index);
    // Progress for a job that was never started, or has already ended, is dropped.
    if (it == running_.end()) return;
    Running& job = it->second;
    const auto now = Clock::now();
    job.progress.mediaMs = mediaMs;
    job.progress.totalMs = totalMs;
    job.progress.sizeBytes = sizeBytes;
    job.progress.elapsedSeconds = std::chrono::duration<double>(now - job.started).count();
    if (style_ == ReportStyle::Json) {
        JsonLine line;
        line.Add("event", "progress")
            .Add("index", index)
            .Add("media_ms", mediaMs)
            .Add("total_ms", totalMs)
            .Add("size", sizeBytes)
            .Add("percent", ProgressPercent(job.progress))
            .Add("speed", app::RealtimeFactor(mediaMs, job.progress.elapsedSeconds));
        std::fprintf(out_, "%s\n", WithHost(line, index).Text().c_str());
        std::fflush(out_);
    } else if (!quiet_ && style_ == ReportStyle::PlainLines &&
               now - job.lastPlainLine >= std::chrono::seconds(1)) {
        job.lastPlainLine = now;
        std::fprintf(out_, "%s\n", FormatProgressLine(job.progress, 200).c_str());
        std::fflush(out_);
    }
}

void ConsoleReporter::Log(int index, const std::string& level, const std::string& text) {
    std::lock_guard lock(mutex_);
    std::string line = text;
    // Trailing newlines and carriage returns are stripped, so a log line prints as exactly one
    // line and its JSON text holds neither.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (style_ == ReportStyle::Json) {
        JsonLine event;
        event.Add("event", "log").Add("index", index).Add("level", level).Add("text", line);
        std::fprintf(out_, "%s\n", WithHost(event, index).Text().c_str());
        std::fflush(out_);
        return;
    }
    // In quiet mode only JSON output keeps log lines; the text styles drop them.
    if (quiet_) return;
    if (style_ == ReportStyle::LiveTerminal) ClearLiveLines();
    std::fprintf(err_, "%s\n", line.c_str());
    std::fflush(err_);
    if (style_ == ReportStyle::LiveTerminal) DrawLiveLines();
}

void ConsoleReporter::JobEnded(int index, app::TRowState state, const std::string& source,
                               const std::string& output, const std::string& message,
                               const std::vector<engine::TLeftOutStream>& leftOut) {
    const bool ok = state == app::TRowState::Done;
    std::lock_guard lock(mutex_);
    // The block is erased while drawnLines_ still matches the screen, and it is drawn again at the
    // end without the ended job.
    if (style_ == ReportStyle::LiveTerminal) ClearLiveLines();
    running_.erase(index);
    if (style_ == ReportStyle::Json) {
        JsonLine line;
        line.Add("event", "end")
            .Add("index", index)
            .Add("source", source)
            .Add("output", output)
            .Add("outcome", ok ? std::string_view("converted") : app::RowStateName(state));
        if (!message.empty()) line.Add("message", message);
        // Left-out streams are listed only for a converted job, as an array of objects each with
        // media and text.
        if (ok && !leftOut.empty()) {
            std::vector<JsonLine> streams(leftOut.size());
            for (size_t i = 0; i < leftOut.size(); ++i)
                streams[i]
                    .Add("media", MediaTypeName(leftOut[i].MediaType))
                    .Add("text", leftOut[i].Text);
            line.Add("left_out", streams);
        }
        std::fprintf(out_, "%s\n", WithHost(line, index).Text().c_str());
        std::fflush(out_);
    } else if (ok) {
        const std::string note = message.empty() ? "" : " (" + message + ")";
        if (!quiet_)
            std::fprintf(out_, "done: %s%s%s\n", output.c_str(), OnHost(index).c_str(),
                         note.c_str());
    } else {
        // Failures print on err even in quiet mode.
        PrintFailure(err_, source, message);
    }
    std::fflush(err_);
    if (style_ == ReportStyle::LiveTerminal) DrawLiveLines();
}

void ConsoleReporter::Error(const std::string& source, const std::string& message) {
    std::lock_guard lock(mutex_);
    if (style_ == ReportStyle::LiveTerminal) ClearLiveLines();
    // In JSON style a failure of no job becomes an end event with index -1 and outcome "failed".
    // Unlike JobEnded, it is then printed on err as well.
    if (style_ == ReportStyle::Json) {
        std::fprintf(out_, "%s\n",
                     JsonLine()
                         .Add("event", "end")
                         .Add("index", -1)
                         .Add("source", source)
                         .Add("output", "")
                         .Add("outcome", "failed")
                         .Add("message", message)
                         .Text()
                         .c_str());
        std::fflush(out_);
    }
    PrintFailure(err_, source, message);
    std::fflush(err_);
    if (style_ == ReportStyle::LiveTerminal) DrawLiveLines();
}

void ConsoleReporter::Refresh() {
    std::lock_guard lock(mutex_);
    // Any draw, whether from Log, JobEnded, Error or here, sets lastDraw_. A call closer than 250
    // ms to the last draw does nothing.
    if (style_ != ReportStyle::LiveTerminal || quiet_) return;
    if (Clock::now() - lastDraw_ < std::chrono::milliseconds(250)) return;
    ClearLiveLines();
    DrawLiveLines();
}

} // namespace tarnwick::cli

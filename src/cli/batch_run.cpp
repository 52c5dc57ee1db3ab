/*
 * Runs a command-line batch: it loads the libraries, optionally checks the --hosts machines and
 * builds a runner that spreads jobs over them, probes each file into a task row, then drives a run
 * session on a run loop until it is no longer running. BatchReport is the session's observer; it
 * turns job events into reporter calls and, with a host runner, announces the machine of a job
 * whenever that changes. The signal flag is polled inside the loop and stops the session once. The
 * exit code combines probe failures with the run summary.
 */
#include "cli/batch_run.h"

#include "app/core/run_session.h"
#include "cli/cli_session.h"
#include "cli/cli_support.h"
#include "cli/host_check.h"
#include "cli/host_runner.h"
#include "cli/parallel_command.h"
#include "component/av_converter.h"
#include "platform/executable_folder.h"
#include "probe/av_probe.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

namespace tarnwick::cli {
namespace {

namespace fs = std::filesystem;

// How long the machines of --hosts get to answer before a batch.
constexpr auto HostCheckLimit = std::chrono::seconds(60);

// The session's reports as lines or JSON events, with the machine of each job when other
// machines convert them.
class BatchReport : public app::TRunObserver {
public:
    // hosts may be null; then no machine lines are printed.
    BatchReport(ConsoleReporter& reporter, const THostJobRunner* hosts)
        : reporter_(reporter), hosts_(hosts) {}
    // The session this report is the observer of.
    void Watch(const app::TRunSession& session) { session_ = &session; }

    // job is a zero-based index into the session's jobs; the reporter also gets job + 1 and the
    // job count, for example 3 and 5 for the third of five.
    void JobStarted(int job) override {
        NoteHost(job);
        const app::TRunSession::TJob& facts = Job(job);
        reporter_.JobStarted(job, job + 1, static_cast<int>(session_->Jobs().size()),
                             facts.Check.Source, facts.Check.Output, facts.StartedAt);
    }
    void JobProgress(int job, int32_t currentMs, int32_t totalMs, int64_t size) override {
        NoteHost(job);
        reporter_.JobProgress(job, currentMs, totalMs, size);
    }
    void JobEnded(const app::TJobEnd& end) override {
        NoteHost(end.Job);
        const app::TRunSession::TJob& facts = Job(end.Job);
        reporter_.JobEnded(end.Job, end.State, facts.Check.Source, facts.Check.Output, end.Reason,
                           facts.Check.LeftOut);
    }
    void UnfinishedChanged(const std::vector<app::TUnfinishedOutput>&) override {}
    void RunOver(const app::TRunSummary& summary) override { summary_ = summary; }

    const app::TRunSummary& Summary() const { return summary_; }

private:
    // Valid only after Watch; ConvertFiles calls Watch before Start, so no event arrives while
    // session_ is still null.
    const app::TRunSession::TJob& Job(int job) const {
        return session_->Jobs()[static_cast<size_t>(job)];
    }
    // A job moves to another machine when one fails it.
    void NoteHost(int job) {
        if (!hosts_) return;
        const std::string host = hosts_->Host(job);
        // Repeats are dropped: the line is printed the first time a job is seen on a machine and
        // again only when it moves to a different one, and an empty name is never printed.
        if (host.empty() || known_[job] == host) return;
        known_[job] = host;
        reporter_.JobHost(job, host);
    }

    const app::TRunSession* session_ = nullptr;
    ConsoleReporter& reporter_;
    const THostJobRunner* hosts_;
    std::map<int, std::string> known_; // the machine last said of each job
    app::TRunSummary summary_;
};

// Copies each NAME=value entry of the process environment, in order, as the base that
// ParallelEnvironment adjusts for the other machines.
std::vector<std::string> ProcessEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

// The runner that spreads the files over the machines of --hosts, once every machine has
// answered as it should; otherwise nothing, the problems said.
std::unique_ptr<THostJobRunner> HostRunner(const CliRequest& request,
                                           component::TKivAVConverter& converter,
                                           ConsoleReporter& reporter, component::TLogLevel chosen,
                                           const std::atomic<bool>& interrupted) {
    std::vector<std::string> environment =
        ParallelEnvironment(ProcessEnvironment(), platform::ExecutableFolder());
    const std::vector<std::string> problems =
        CheckHosts(request.hosts, request.remoteCli, environment, HostCheckLimit, interrupted);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "tarnwick-cli: %s\n", problem.c_str());
    // An interrupt during the check also gives no runner; ConvertFiles tells the two cases apart
    // by reading the flag again.
    if (!problems.empty() || interrupted) return nullptr;
    return std::make_unique<THostJobRunner>(
        request, converter, std::move(environment),
        [&reporter, chosen](int job, const std::string& level, const std::string& text) {
            // A machine failing a job is said whatever the level: the run goes on elsewhere.
            if (level == "warning" || LevelFromName(level) <= chosen)
                reporter.Log(job, level, WithoutCarriageReturns(text));
        });
}

// The files that open, as the rows of a task list with the run's trim, crop and fit.
std::vector<app::TTaskRow> ProbedRows(const CliRequest& request, const TrimRequest& trim,
                                      ConsoleReporter& reporter, int& status) {
    std::vector<app::TTaskRow> rows;
    for (const std::string& file : request.files) {
        probe::TAVProbe probe;
        if (!probe.Open(file, "")) {
            reporter.Error(file, probe.LastError());
            // A file that cannot be opened marks the run as failed but does not stop the remaining
            // files from being probed.
            status = ExitFailure;
            continue;
        }
        app::TTaskRow row;
        // Indexes count only the files that opened: with a, a failing b, and c, a gets 0 and c
        // gets 1.
        row.Record.BatchIndex = static_cast<int32_t>(rows.size());
        // Relative paths are made absolute against the current directory and normalised.
        row.Record.SourceFile = fs::absolute(file).lexically_normal().string();
        row.Record.TrimStart = trim.startMs;
        row.Record.TrimLength = trim.lengthMs;
        if (request.crop) {
            row.Record.CropTop = (*request.crop)[0];
            row.Record.CropBottom = (*request.crop)[1];
            row.Record.CropLeft = (*request.crop)[2];
            row.Record.CropRight = (*request.crop)[3];
        }
        if (!request.fit.empty()) row.Record.ZoomMode = request.fit;
        rows.push_back(row);
    }
    return rows;
}

} // namespace

int ConvertFiles(const CliRequest& request, const SessionSettings& settings,
                 const platform::IniStore& presets, int presetIndex, const TrimRequest& trim,
                 ConsoleReporter& reporter, const std::atomic<bool>& interrupted) {
    platform::RunLoopScheduler loop;
    component::TKivAVConverter converter(&loop);
    const component::TLogLevel chosen = ChosenLogLevel(request);
    // Routing is set up before the libraries load, so their load messages are already filtered and
    // printed.
    RouteLog(converter, reporter, chosen);
    if (!LoadLibraries(converter, reporter)) return ExitFailure;

    std::unique_ptr<THostJobRunner> hosts;
    if (!request.hosts.empty()) {
        hosts = HostRunner(request, converter, reporter, chosen, interrupted);
        if (interrupted) return ExitInterrupted;
        if (!hosts) return ExitFailure;
    }

    int status = ExitOk;
    const std::vector<app::TTaskRow> rows = ProbedRows(request, trim, reporter, status);
    if (rows.empty()) return status;

    StderrMessageBox messages;
    const app::TRunSetup setup{settings.Store(),
                               presets,
                               messages,
                               [&](const std::string& line) {
                                   // Lines of the run itself, not of one job, go out as info with
                                   // job -1, and only at the info level or above.
                                   if (chosen >= component::llInfo)
                                       reporter.Log(-1, "info", WithoutCarriageReturns(line));
                               },
                               {}};
    // Declared before the session so that it is destroyed after the session that reports to it.
    BatchReport report(reporter, hosts.get());
    // The optional lets the session be built from either the host runner or the local converter
    // while both branches share one variable.
    std::optional<app::TRunSession> converting;
    if (hosts)
        converting.emplace(*hosts, loop, report);
    else
        converting.emplace(converter, loop, report);
    app::TRunSession& session = *converting;
    report.Watch(session);
    try {
        probe::TAVProbe sourceProbe;
        if (!session.Start(rows, presetIndex, setup, sourceProbe, request.jobs)) return status;
    } catch (const std::exception& error) {
        // A negative FailedRow is clamped, so the message then names the first row's file.
        const int failed = std::max(session.FailedRow(), 0);
        reporter.Error(rows[static_cast<size_t>(failed)].Record.SourceFile, error.what());
        return ExitFailure;
    }

    bool stopped = false;
    // The predicate turns an interrupt into a single Stop, refreshes the output and ends the loop
    // once the session no longer runs; the year-long limit is only an upper bound.
    loop.RunUntil(
        [&] {
            if (interrupted && !stopped) {
                stopped = true;
                session.Stop();
            }
            reporter.Refresh();
            return !session.Running();
        },
        std::chrono::hours(24 * 365));
    // An interrupted run reports ExitInterrupted even when some jobs finished.
    if (stopped) return ExitInterrupted;
    const app::TRunSummary& summary = report.Summary();
    // Any failed, stopped or left-out job fails the run; otherwise status still carries the files
    // that did not open.
    return summary.Failed + summary.Stopped + summary.LeftOut > 0 ? ExitFailure : status;
}

} // namespace tarnwick::cli

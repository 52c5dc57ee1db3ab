#include "cli/batch_run.h"

#include "app/core/run_session.h"
#include "cli/cli_session.h"
#include "cli/cli_support.h"
#include "component/av_converter.h"
#include "probe/av_probe.h"

#include <algorithm>
#include <filesystem>

namespace tarnwick::cli {
namespace {

namespace fs = std::filesystem;

// The session's reports as lines or JSON events.
class BatchReport : public app::TRunObserver {
public:
    explicit BatchReport(ConsoleReporter& reporter) : reporter_(reporter) {}
    // The session this report is the observer of.
    void Watch(const app::TRunSession& session) { session_ = &session; }

    void JobStarted(int job) override {
        const app::TRunSession::TJob& facts = Job(job);
        reporter_.JobStarted(job, job + 1, static_cast<int>(session_->Jobs().size()),
                             facts.Check.Source, facts.Check.Output, facts.StartedAt);
    }
    void JobProgress(int job, int32_t currentMs, int32_t totalMs, int64_t size) override {
        reporter_.JobProgress(job, currentMs, totalMs, size);
    }
    void JobEnded(const app::TJobEnd& end) override {
        const app::TRunSession::TJob& facts = Job(end.Job);
        reporter_.JobEnded(end.Job, end.State, facts.Check.Source, facts.Check.Output, end.Reason);
    }
    void UnfinishedChanged(const std::vector<app::TUnfinishedOutput>&) override {}
    void RunOver(const app::TRunSummary& summary) override { summary_ = summary; }

    const app::TRunSummary& Summary() const { return summary_; }

private:
    const app::TRunSession::TJob& Job(int job) const {
        return session_->Jobs()[static_cast<size_t>(job)];
    }

    const app::TRunSession* session_ = nullptr;
    ConsoleReporter& reporter_;
    app::TRunSummary summary_;
};

// The files that open, as the rows of a task list with the run's trim, crop and fit.
std::vector<app::TTaskRow> ProbedRows(const CliRequest& request, const TrimRequest& trim,
                                      ConsoleReporter& reporter, int& status) {
    std::vector<app::TTaskRow> rows;
    for (const std::string& file : request.files) {
        probe::TAVProbe probe;
        if (!probe.Open(file, "")) {
            reporter.Error(file, probe.LastError());
            status = ExitFailure;
            continue;
        }
        app::TTaskRow row;
        row.Record.BatchIndex = static_cast<int32_t>(rows.size());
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
    RouteLog(converter, reporter, chosen);
    if (!LoadLibraries(converter, reporter)) return ExitFailure;

    int status = ExitOk;
    const std::vector<app::TTaskRow> rows = ProbedRows(request, trim, reporter, status);
    if (rows.empty()) return status;

    StderrMessageBox messages;
    const app::TRunSetup setup{settings.Store(),
                               presets,
                               messages,
                               [&](const std::string& line) {
                                   if (chosen >= component::llInfo)
                                       reporter.Log(-1, "info", WithoutCarriageReturns(line));
                               },
                               {}};
    BatchReport report(reporter);
    app::TRunSession session(converter, loop, report);
    report.Watch(session);
    try {
        probe::TAVProbe sourceProbe;
        if (!session.Start(rows, presetIndex, setup, sourceProbe, request.jobs)) return status;
    } catch (const std::exception& error) {
        const int failed = std::max(session.FailedRow(), 0);
        reporter.Error(rows[static_cast<size_t>(failed)].Record.SourceFile, error.what());
        return ExitFailure;
    }

    bool stopped = false;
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
    if (stopped) return ExitInterrupted;
    const app::TRunSummary& summary = report.Summary();
    return summary.Failed + summary.Stopped + summary.LeftOut > 0 ? ExitFailure : status;
}

} // namespace tarnwick::cli

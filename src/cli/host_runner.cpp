#include "cli/host_runner.h"

#include "app/core/library_loading.h"
#include "app/core/output_name.h"
#include "app/core/presets.h"
#include "app/core/row_records.h"
#include "app/core/task_list_state.h"
#include "cli/parallel_command.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace tarnwick::cli {

namespace fs = std::filesystem;

struct THostJobRunner::TRemoteJob {
    std::string Source;  // here
    std::string Output;  // the output's name here, held by an empty file until it comes back
    std::string Folder;  // the job's folder, relative to a login's home and to staging_
    std::string Staged;  // where the output comes back to (or this machine writes it)
    std::string Refused; // why the output could not be set up
    std::string Host;
    int Tries = 0;
    bool Ended = false;
    // What the last try said: converted (and what it left out), or why not.
    bool Converted = false;
    std::vector<engine::TLeftOutStream> LeftOut;
    std::string Failure;
    // Lost with its machine: it goes to the next round, for this reason.
    bool Again = false;
    std::string AgainReason;
    // The first line that was no event (ssh's, rsync's): what went wrong first.
    std::string FirstLine;
};

namespace {

// How long the machines get to remove what a run left there.
constexpr auto CleanUpLimit = std::chrono::seconds(20);
// How long GNU parallel gets to stop its jobs before it is killed.
constexpr auto StopLimit = std::chrono::seconds(20);
// How often GNU parallel is run for jobs whose machine was lost under them.
constexpr int MaxRounds = 3;

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// "FOLDER/./NAME": GNU parallel then puts the file as NAME in the job's folder there.
std::string Transferred(const std::string& folder, const std::string& name) {
    return folder + "/./" + name;
}

// Writes the entries NUL-separated, one per job.
void WriteList(const std::string& path, const std::vector<std::string>& entries) {
    std::ofstream list(path, std::ios::binary);
    for (const std::string& entry : entries)
        list << entry << '\0';
    if (!list.flush()) throw std::runtime_error("cannot write " + path);
}

// Splits the complete lines off `text`, keeping an unfinished last one there. GNU parallel
// tags what follows a carriage return as a line of its own (ssh ends its complaints with one).
std::vector<std::string> TakeLines(std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find_first_of("\r\n", start)) != std::string::npos;
         start = end + 1)
        if (end > start) lines.push_back(text.substr(start, end - start));
    text.erase(0, start);
    return lines;
}

} // namespace

THostJobRunner::THostJobRunner(const CliRequest& request, component::TKivAVConverter& libraries,
                               std::vector<std::string> environment, TLogHandler log)
    : request_(request), libraries_(libraries), environment_(std::move(environment)),
      log_(std::move(log)) {}

THostJobRunner::~THostJobRunner() { Clear(); }

std::string THostJobRunner::Host(int job) const {
    std::lock_guard lock(mutex_);
    if (job < 0 || static_cast<size_t>(job) >= jobs_.size()) return "";
    return jobs_[static_cast<size_t>(job)].Host;
}

void THostJobRunner::SetHandlers(TProgressHandler progress, TTerminateHandler terminate) {
    progress_ = std::move(progress);
    terminate_ = std::move(terminate);
}

bool THostJobRunner::LoadLibraries(std::string& error) {
    return app::LoadMediaLibraries(libraries_, [&](const std::string& text) { error = text; });
}

std::vector<app::TQueuedJob> THostJobRunner::Queue(const std::vector<app::TTaskRow>& rows,
                                                   int presetIndex, const app::TRunSetup& setup,
                                                   probe::TAVProbe&) {
    Clear();
    const std::vector<app::TPlannedJob> planned = app::PlanRun(rows, presetIndex, setup);
    if (planned.empty()) return {};
    command_ = RemoteCommand(request_, presetIndex);
    const std::string suffix = app::RunSuffix(app::ReadPresetFileExt(setup.Presets, presetIndex));

    std::string pattern = fs::path(planned.front().Destination).parent_path() / ".tarnwick-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder in " +
                                 fs::path(pattern).parent_path().string() + ": " +
                                 std::strerror(errno));
    staging_ = pattern;
    // One run's folder on every machine: this machine's name, this process and the staging
    // folder's own random part keep two runs apart.
    char host[256] = "here";
    ::gethostname(host, sizeof host - 1);
    remoteFolder_ = ".parallel/tmp/tarnwick-" + std::string(host) + "-" +
                    std::to_string(::getpid()) + "-" + pattern.substr(pattern.size() - 6);
    const std::string settings = staging_ + "/tarnwick.ini";
    fs::copy_file(setup.Settings.Path(), settings);

    std::vector<app::TQueuedJob> queued;
    for (size_t i = 0; i < planned.size(); ++i) {
        const app::TlvFilesRecord& row = rows[static_cast<size_t>(planned[i].Row)].Record;
        // The same records this machine would convert with, for what the output will hold
        // (and the same complaint about a preset value that does not parse).
        const app::TRowRecords records = app::MakeRowRecords(
            row, presetIndex, planned[i].Destination, "", {}, setup.Settings, setup.Presets);
        TRemoteJob job;
        job.Source = row.SourceFile;
        job.Output = planned[i].Destination;
        job.Folder = remoteFolder_ + "/" + std::to_string(i + 1);
        const fs::path folder = fs::path(staging_) / job.Folder;
        job.Staged = (folder / app::NewOutputName(FileName(job.Source), suffix)).string();
        // This machine (":") converts in the job's folder too: the same names are there.
        fs::create_directories(folder / fs::path(RemoteSettingsPath).parent_path());
        std::error_code linked;
        fs::create_hard_link(settings, folder / RemoteSettingsPath, linked);
        if (linked) fs::copy_file(settings, folder / RemoteSettingsPath);
        fs::create_symlink(job.Source, folder / FileName(job.Source));
        // The output's name is held, as a job here holds the file it opens, so nothing else
        // takes it while the file is away.
        const int held = ::open(job.Output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (held < 0) {
            job.Refused = std::strerror(errno);
            if (setup.OutputRefused) setup.OutputRefused(static_cast<int32_t>(i), job.Refused);
        } else {
            ::close(held);
        }
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        queued.push_back(
            {planned[i].Row, planned[i].Destination, !records.Output.VideoCodec.empty()});
    }
    return queued;
}

int THostJobRunner::QueuedCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(jobs_.size());
}

void THostJobRunner::Start(int parallel) {
    stopping_ = false;
    someFailed_ = false;
    defaultSlots_ = parallel;
    std::vector<int> pending;
    for (size_t i = 0; i < jobs_.size(); ++i) {
        TRemoteJob& job = jobs_[i];
        if (job.Refused.empty()) {
            pending.push_back(static_cast<int>(i));
            continue;
        }
        job.Ended = true;
        terminate_(static_cast<int32_t>(i), false, true, job.Refused);
    }
    if (pending.empty()) {
        terminate_(-1, true, false, "");
        return;
    }
    follower_ = std::thread([this, pending] { Follow(pending); });
}

void THostJobRunner::Clear() {
    stopping_ = true;
    if (follower_.joinable()) follower_.join();
    parallel_.reset();
    std::lock_guard lock(mutex_);
    // Outputs held for jobs that never went (a queue that failed half-way) are let go while
    // they still hold nothing.
    for (const TRemoteJob& job : jobs_)
        if (!job.Ended && job.Refused.empty()) app::RemoveUnfinishedOutput({-1, job.Output}, false);
    jobs_.clear();
    sent_.clear();
    if (!staging_.empty()) {
        std::error_code ignored;
        fs::remove_all(staging_, ignored);
        staging_.clear();
    }
}

std::vector<engine::TLeftOutStream> THostJobRunner::LeftOutStreams(int job) const {
    std::lock_guard lock(mutex_);
    if (job < 0 || static_cast<size_t>(job) >= jobs_.size()) return {};
    return jobs_[static_cast<size_t>(job)].LeftOut;
}

void THostJobRunner::Follow(std::vector<int> pending) {
    for (int round = 1; !pending.empty(); ++round) {
        std::vector<int> again = FollowRound(pending);
        if (again.empty()) break;
        for (const int index : again) {
            TRemoteJob& job = jobs_[static_cast<size_t>(index)];
            job.Again = false;
            if (stopping_) {
                EndStopped(index);
            } else if (round == MaxRounds) {
                Fail(index, job.AgainReason);
            } else {
                log_(index, "warning",
                     FileName(job.Source) + ": " + job.AgainReason + "; it is tried again");
            }
        }
        if (stopping_ || round == MaxRounds) break;
        pending = std::move(again);
    }
    if (someFailed_ || stopping_) CleanUpMachines();
    terminate_(-1, true, false, "");
}

std::vector<int> THostJobRunner::FollowRound(const std::vector<int>& jobs) {
    sent_ = jobs;
    std::vector<int> again;
    try {
        std::array<std::vector<std::string>, 4> lists;
        for (const int index : jobs) {
            const TRemoteJob& job = jobs_[static_cast<size_t>(index)];
            const std::string folder = staging_ + "/" + job.Folder;
            lists[0].push_back(
                Transferred(fs::path(job.Source).parent_path().string(), FileName(job.Source)));
            lists[1].push_back(Transferred(folder, std::string(RemoteSettingsPath)));
            lists[2].push_back(Transferred(folder, FileName(job.Staged)));
            lists[3].push_back(job.Folder);
        }
        std::array<std::string, 4> files;
        for (size_t i = 0; i < lists.size(); ++i) {
            files[i] = staging_ + "/list" + std::to_string(i + 1);
            WriteList(files[i], lists[i]);
        }
        parallel_ = std::make_unique<ChildProcess>(
            BatchArguments(request_.hosts, defaultSlots_, files, command_), staging_, environment_);
    } catch (const std::exception& error) {
        for (const int index : jobs)
            Fail(index, std::string("cannot run GNU parallel: ") + error.what());
        return {};
    }

    ChildProcess::Output output;
    std::optional<std::chrono::steady_clock::time_point> stopAsked, ended;
    for (;;) {
        const bool open = parallel_->Read(std::chrono::milliseconds(100), output);
        // A job's complaints on stderr came before its job log line on stdout.
        for (const std::string& line : TakeLines(output.Err))
            HandleLine(line, again);
        for (const std::string& line : TakeLines(output.Out))
            HandleLine(line, again);
        if (!open) break;
        const auto now = std::chrono::steady_clock::now();
        // Whatever still holds the pipes a while after GNU parallel has gone is not its output.
        if (!ended && parallel_->Exit(false)) ended = now;
        if (ended && now - *ended > std::chrono::seconds(2)) break;
        if (stopping_ && !stopAsked) {
            // GNU parallel stops its jobs, here and there, before it goes.
            parallel_->Signal(SIGTERM);
            stopAsked = now;
        } else if (stopAsked && now - *stopAsked > StopLimit) {
            parallel_->Signal(SIGKILL);
        }
    }
    for (std::string* rest : {&output.Err, &output.Out})
        if (!rest->empty()) HandleLine(*rest, again);
    EndTheRest(parallel_->Exit(true).value_or(-1));
    return again;
}

void THostJobRunner::HandleLine(const std::string& line, std::vector<int>& again) {
    if (auto event = ParseJobLine(line)) {
        if (event->Job >= 0 && static_cast<size_t>(event->Job) < sent_.size())
            HandleEvent(sent_[static_cast<size_t>(event->Job)], *event);
        return;
    }
    if (const auto entry = ParseJobLogLine(line)) {
        if (entry->Job >= 0 && static_cast<size_t>(entry->Job) < sent_.size())
            Finish(sent_[static_cast<size_t>(entry->Job)], entry->ExitValue, again);
        return;
    }
    // GNU parallel's own words (and the job log's heading).
    if (line.starts_with("Seq\t") || line.empty()) return;
    parallelComplaint_ = line;
    log_(-1, "info", line);
}

void THostJobRunner::HandleEvent(int index, RemoteEvent& event) {
    TRemoteJob& job = jobs_[static_cast<size_t>(index)];
    if (job.Ended) return;
    switch (event.Kind) {
    case RemoteEvent::TKind::Host: {
        std::string before;
        {
            std::lock_guard lock(mutex_);
            before = job.Host;
            job.Host = event.Text;
            job.LeftOut.clear();
        }
        if (++job.Tries > 1) {
            someFailed_ = true;
            log_(index, "warning",
                 FileName(job.Source) + ": " + MachineName(before) + " did not convert it (" +
                     LastComplaint(job) + "); " + MachineName(event.Text) + " converts it now");
        }
        job.Converted = false;
        job.Failure.clear();
        job.FirstLine.clear();
        // Its first report: the job has started.
        progress_(index, 0, -1, 0);
        return;
    }
    case RemoteEvent::TKind::Progress:
        progress_(index, event.MediaMs, event.TotalMs, event.Size);
        return;
    case RemoteEvent::TKind::Log: log_(index, event.Level, event.Text); return;
    case RemoteEvent::TKind::End:
        if (event.Converted) {
            job.Converted = true;
            std::lock_guard lock(mutex_);
            job.LeftOut = std::move(event.LeftOut);
        } else if (!event.Message.empty()) {
            job.Failure = event.Message;
        }
        return;
    case RemoteEvent::TKind::Start: return;
    case RemoteEvent::TKind::Other:
        if (event.Text.empty()) return;
        if (job.FirstLine.empty()) job.FirstLine = event.Text;
        log_(index, "info", event.Text);
        return;
    }
}

std::string THostJobRunner::LastComplaint(const TRemoteJob& job) const {
    if (!job.Failure.empty()) return job.Failure;
    if (!job.FirstLine.empty()) return job.FirstLine;
    return "it did not say why";
}

void THostJobRunner::Finish(int index, int exitValue, std::vector<int>& again) {
    TRemoteJob& job = jobs_[static_cast<size_t>(index)];
    if (job.Ended || job.Again) return;
    std::error_code error;
    const bool converted = exitValue == 0 && job.Converted;
    if (converted && fs::is_regular_file(job.Staged, error)) {
        fs::rename(job.Staged, job.Output, error);
        if (error) {
            Fail(index, "the output from " + MachineName(job.Host) +
                            " could not be put in place: " + error.message());
            return;
        }
        job.Ended = true;
        fs::remove_all(fs::path(staging_) / job.Folder, error);
        terminate_(index, true, false, "");
        return;
    }
    if (stopping_) {
        EndStopped(index);
        return;
    }
    someFailed_ = true;
    // ssh's own failures end with 255, which the program never returns: the machine was lost
    // on the way, possibly with the file converted, and GNU parallel does not try again once a
    // job's command has succeeded. Such a job gets another round on the machines.
    if (converted || exitValue == 255) {
        job.Again = true;
        job.AgainReason = converted ? "the output did not come back from " + MachineName(job.Host) +
                                          " (" + LastComplaint(job) + ")"
                          : job.Host.empty()
                              ? "no machine took it (" + LastComplaint(job) + ")"
                              : MachineName(job.Host) + " was lost (" + LastComplaint(job) + ")";
        again.push_back(index);
        return;
    }
    Fail(index, "on " + MachineName(job.Host) + ": " + LastComplaint(job));
}

void THostJobRunner::Fail(int index, const std::string& message) {
    TRemoteJob& job = jobs_[static_cast<size_t>(index)];
    job.Ended = true;
    // The held name goes again while it holds nothing: a job that failed leaves no file.
    app::RemoveUnfinishedOutput({-1, job.Output}, false);
    std::error_code ignored;
    fs::remove_all(fs::path(staging_) / job.Folder, ignored);
    terminate_(index, false, true, message);
}

void THostJobRunner::EndStopped(int index) {
    jobs_[static_cast<size_t>(index)].Ended = true;
    terminate_(index, false, false, "");
}

void THostJobRunner::EndTheRest(int parallelStatus) {
    for (const int index : sent_) {
        TRemoteJob& job = jobs_[static_cast<size_t>(index)];
        if (job.Ended || job.Again) continue;
        if (stopping_) {
            EndStopped(index);
        } else {
            // GNU parallel ended before it had finished the job.
            someFailed_ = true;
            Fail(index, "GNU parallel ended with status " + std::to_string(parallelStatus) +
                            (parallelComplaint_.empty() ? "" : ": " + parallelComplaint_));
        }
    }
}

void THostJobRunner::CleanUpMachines() {
    try {
        ChildProcess cleanup(CleanupArguments(request_.hosts, remoteFolder_), staging_,
                             environment_);
        ChildProcess::Output ignored;
        const auto deadline = std::chrono::steady_clock::now() + CleanUpLimit;
        while (cleanup.Read(std::chrono::milliseconds(100), ignored) &&
               std::chrono::steady_clock::now() < deadline)
            ignored = {};
        // A machine that does not answer keeps what it holds.
        cleanup.Stop(std::chrono::seconds(5));
    } catch (const std::exception& error) {
        log_(-1, "info", std::string("could not clean up the other machines: ") + error.what());
    }
}

} // namespace tarnwick::cli

/*
 * Checks, before a batch is spread over machines, that the local tools exist on PATH and that each
 * machine answers with this program's exact version. The local tools are checked first, and a
 * missing one returns its problems without contacting any machine. Then one child process per host
 * runs the version check, all started together. A single loop polls each child with short reads
 * until all have exited, the time limit passes, or an interrupt stops them all and returns no
 * problems. Each answer is then judged into at most one sentence.
 */
#include "cli/host_check.h"

#include "app/core/program_version.h"
#include "cli/child_process.h"
#include "cli/parallel_command.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace tarnwick::cli {
namespace {

bool OnPath(const std::string& program, const std::string& path) {
    // A program named with a slash is checked at that path, not searched for on PATH.
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        std::erase(line, '\r');
        // Blank lines, including ones that held only a carriage return, are dropped.
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// What the machine or its shell said, without GNU parallel's report of the failed job (which
// repeats the command).
std::string Complaint(const std::string& err) {
    std::vector<std::string> lines = Lines(err);
    const auto report = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("parallel: This job failed");
    });
    // Everything from parallel's failed-job report onward is cut, and the last line left is the
    // complaint. Without such a report, the last line of all is used.
    lines.erase(report, lines.end());
    return lines.empty() ? "" : lines.back();
}

struct Asked {
    // Points into the caller's hosts vector, which must outlive the check.
    const HostLogin* host = nullptr;
    std::unique_ptr<ChildProcess> child;
    ChildProcess::Output output;
    // Stays empty for a child that never started or had not ended by the deadline.
    std::optional<int> status;
    std::string startError;
};

// The problem the answer of one machine shows, or nothing.
std::optional<std::string> Judge(const Asked& asked, const std::string& remoteCli) {
    const std::string& name = asked.host->login;
    const std::string machine = asked.host->Local() ? "this machine" : name;
    if (!asked.startError.empty()) return "cannot ask " + machine + ": " + asked.startError;
    if (!asked.status) return machine + " did not answer in time";
    const std::string complaint = Complaint(asked.output.Err);
    const std::string why = complaint.empty() ? "" : " (" + complaint + ")";
    // ssh's own failures end with 255, which the program never returns.
    if (*asked.status == 255 && !asked.host->Local()) return "cannot reach " + name + why;
    const std::vector<std::string> out = Lines(asked.output.Out);
    const std::string expected = std::string("tarnwick-cli ") + app::ProgramVersion();
    // Only the first line on stdout counts as the answer.
    const std::string answer = out.empty() ? "" : out.front();
    // An answer from another version of this program is named as such. Any other answer, or none
    // at all, is read as the program missing there.
    if (answer.starts_with("tarnwick-cli ") && answer != expected)
        return machine + " has " + answer + ", this machine " + expected +
               ": install the same version there";
    if (answer != expected)
        return machine + " has no " + remoteCli + why +
               ": install the package there, or name the program with --remote-cli";
    // The version matched but the command still failed, and that failure is read as rsync missing
    // on that machine.
    if (*asked.status != 0) return machine + " has no rsync to take the files" + why;
    return std::nullopt;
}

} // namespace

std::vector<std::string> CheckHosts(const std::vector<HostLogin>& hosts,
                                    const std::string& remoteCli,
                                    const std::vector<std::string>& environment,
                                    std::chrono::seconds limit,
                                    const std::atomic<bool>& interrupted) {
    // Without PATH, only programs named with a slash can be found.
    const std::string path(EnvironmentValue(environment, "PATH").value_or(""));
    std::vector<std::string> problems;
    if (!OnPath("parallel", path))
        problems.emplace_back("GNU parallel is not installed here (apt install parallel)");
    // ssh and rsync are needed only when some login is not ":".
    if (std::any_of(hosts.begin(), hosts.end(), [](const HostLogin& h) { return !h.Local(); })) {
        const std::string ssh = SshProgram(environment);
        if (!OnPath(ssh, path))
            problems.push_back(ssh + " is not installed here (apt install openssh-client)");
        if (!OnPath("rsync", path))
            problems.emplace_back("rsync is not installed here (apt install rsync)");
    }
    if (!problems.empty()) return problems;

    std::vector<Asked> asked(hosts.size());
    const std::string folder = std::filesystem::temp_directory_path().string();
    for (size_t i = 0; i < hosts.size(); ++i) {
        asked[i].host = &hosts[i];
        try {
            // A child that cannot be started records why and is judged later, so the other
            // machines are still asked.
            asked[i].child = std::make_unique<ChildProcess>(
                VersionCheckArguments(hosts[i], remoteCli), folder, environment);
        } catch (const std::exception& error) {
            asked[i].startError = error.what();
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool waiting = false;
        for (Asked& one : asked) {
            if (!one.child || one.status) continue;
            // Read returning false means the child's output has closed; its exit status is then
            // taken.
            if (!one.child->Read(std::chrono::milliseconds(20), one.output))
                one.status = one.child->Exit(true);
            waiting |= !one.status;
        }
        // Checked after each polling pass, so an interrupt is seen within about one 20 ms read per
        // host.
        if (interrupted) {
            for (Asked& one : asked)
                if (one.child) one.child->Stop(std::chrono::seconds(5));
            return {};
        }
        // A child still running at the deadline keeps no status and is reported as not answering
        // in time.
        if (!waiting || std::chrono::steady_clock::now() >= deadline) break;
    }
    // Problems come in the order the hosts were given.
    for (const Asked& one : asked)
        if (auto problem = Judge(one, remoteCli)) problems.push_back(*problem);
    return problems;
}

} // namespace tarnwick::cli

/*
 * Spawns a child with stdin on /dev/null and stdout and stderr on non-blocking pipes, in its own
 * process group with the handled signals reset to their defaults. Read polls both pipes and drains
 * whatever is there. Stop sends SIGTERM to the group, keeps draining until the child exits or the
 * grace runs out, then sends SIGKILL and reaps it. Exit caches the status, so Signal does nothing
 * once the child has been reaped.
 */
#include "cli/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarnwick::cli {
namespace {

// Reads what the pipe holds now into `text`; false at its end (the descriptor is then closed).
bool Drain(int& fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        // The descriptor is non-blocking, so the loop ends with EAGAIN once the pipe is empty;
        // zero means the child closed its end, and any other error is treated the same way.
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) return true;
        ::close(fd);
        fd = -1;
        return false;
    }
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::string& folder,
                           const std::vector<std::string>& environment) {
    int out[2], err[2];
    // O_CLOEXEC keeps the pipe ends out of the child except where dup2 copies them onto
    // descriptors 1 and 2.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error(std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own; the signals this program handles come back to their defaults.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 makes the child the leader of a new group whose id is its own pid, which Signal
    // relies on when it signals -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv, envp;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const int spawned =
        posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot run " + args[0] + ": " + std::strerror(spawned));
    }
    out_ = out[0];
    err_ = err[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
    ::fcntl(err_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    if (!status_) Stop(std::chrono::seconds(5));
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
}

bool ChildProcess::Read(std::chrono::milliseconds timeout, Output& into) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    // poll skips a negative descriptor, so a pipe already closed takes no part; when both are
    // closed there is nothing to wait for.
    if (out_ < 0 && err_ < 0) return false;
    const int ready = ::poll(fds, 2, static_cast<int>(timeout.count()));
    // A timeout, or a failed poll, counts as still open.
    if (ready <= 0) return true;
    // Both are read every time: what the child wrote to either before it wrote a later line
    // is here before that line is handled.
    if (out_ >= 0) Drain(out_, into.Out);
    if (err_ >= 0) Drain(err_, into.Err);
    return out_ >= 0 || err_ >= 0;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
    Signal(SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    Output dropped;
    // The child's output is read and dropped so it cannot block on a full pipe while shutting
    // down; once both pipes are closed Read returns at once, and the short sleep keeps the loop
    // from spinning.
    while (!Exit(false) && std::chrono::steady_clock::now() < deadline) {
        if (!Read(std::chrono::milliseconds(50), dropped))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        dropped = {};
    }
    // Does nothing when Exit has already recorded a status.
    Signal(SIGKILL);
    Exit(true);
}

void ChildProcess::Signal(int signal) {
    if (pid_ > 0 && !status_) ::kill(-pid_, signal);
}

std::optional<int> ChildProcess::Exit(bool wait) {
    if (status_ || pid_ <= 0) return status_;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) return std::nullopt;
    // A normal exit keeps its code; a signal gives 128 plus its number, for example 143 for
    // SIGTERM.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

} // namespace tarnwick::cli

#pragma once
// A program the command line runs and reads (GNU parallel). It runs in a process group of its
// own, so a Ctrl-C at the terminal reaches only this program, which decides how the child
// stops.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarnwick::cli {

class ChildProcess {
public:
    // Starts args[0] (looked up on PATH) with the arguments in `folder` with `environment`
    // ("NAME=value" each); its stdin is /dev/null, its stdout and stderr come back through
    // pipes. Raises std::runtime_error when it cannot be started.
    ChildProcess(const std::vector<std::string>& args, const std::string& folder,
                 const std::vector<std::string>& environment);
    // A child still running is stopped (Stop) and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    struct Output {
        std::string Out;
        std::string Err;
    };
    // Waits up to `timeout` for output and appends whatever has come on stdout and on stderr
    // (each read as far as it goes). False once both are closed.
    bool Read(std::chrono::milliseconds timeout, Output& into);
    // Sends the signal to the child's process group.
    void Signal(int signal);
    // Asks the child to stop (SIGTERM: GNU parallel then stops its jobs), drops what it still
    // prints, and kills its group when it has not ended within `grace`.
    void Stop(std::chrono::milliseconds grace);
    // The exit status, 128 + the signal when one ended it. Waits for it when `wait`; otherwise
    // nothing while the child runs.
    std::optional<int> Exit(bool wait);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::optional<int> status_;
};

} // namespace tarnwick::cli

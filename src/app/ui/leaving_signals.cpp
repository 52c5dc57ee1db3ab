/*
 * Carries SIGTERM, SIGINT and SIGHUP to the window thread through a pipe. The handler writes the
 * signal's number as one byte, and a socket notifier on the read end wakes the event loop.
 * Received then drains the pipe and calls `leave` only for the first signal. The file-level pipe
 * ends are shared by the handler, the constructor and the destructor.
 */
#include "app/ui/leaving_signals.h"

#include "app/ui/handler_guard.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace tarnwick::ui {
namespace {

constexpr std::array<int, 3> Leaving{SIGTERM, SIGINT, SIGHUP};

// The pipe from the handler to the window thread: a signal handler may only write.
int pipeEnds[2] = {-1, -1};

void OnSignal(int signal) {
    // `write` may change errno while the interrupted code could be reading it, so the handler
    // restores it.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

LeavingSignals::LeavingSignals(std::function<void(int)> leave, QObject* parent)
    : QObject(parent), leave_(std::move(leave)) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("Cannot make the pipe of the leaving signals");
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Received(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Leaving)
        sigaction(signal, &action, nullptr);
}

LeavingSignals::~LeavingSignals() {
    for (const int signal : Leaving)
        std::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void LeavingSignals::Received() {
    unsigned char byte = 0;
    int signal = 0;
    // Reads until the non-blocking pipe is empty, so the notifier does not fire again for bytes
    // already seen; only the first number is kept.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        if (signal == 0) signal = byte;
    if (signal == 0 || left_) return;
    left_ = true;
    RunGuarded([&] { leave_(signal); });
}

} // namespace tarnwick::ui

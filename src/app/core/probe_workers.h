#pragma once
// Probing the paths of one add off the owner's (window) thread. Each worker thread owns a
// converter component of its own, since a component's operations belong to one thread, and
// probes one path at a time; the outcomes come back to the owner's thread in path order, a
// slice of time at a time, so the owner's event loop keeps turning between them.

#include "app/core/file_adding.h"
#include "platform/main_thread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::app {

class TProbeWorkers {
public:
    // Called on the owner's thread with path k's outcome, for k = 0, 1, 2, ... in order. It may
    // call Cancel, and may run a nested event loop (a message box); it must not destroy the
    // object.
    using TOutcomeHandler = std::function<void(size_t k, const TProbedFile& probed)>;

    // At most one worker per processor core (and never more workers than paths to probe).
    static int WorkerCount(size_t pathsToProbe);

    // Starts the workers on the owner's thread. The media libraries must be loaded; each
    // worker's component loads them here. Path k is probed only when wanted[k]; otherwise its
    // outcome is NotProbed. Outcomes are handed over through the scheduler, each turn for at
    // most `slice`; `finished` follows the last one (not after Cancel). The scheduler outlives
    // the object.
    TProbeWorkers(std::vector<std::string> paths, const std::vector<bool>& wanted,
                  platform::MainThreadScheduler& scheduler, TOutcomeHandler handler,
                  std::function<void()> finished,
                  std::chrono::milliseconds slice = std::chrono::milliseconds(20));
    // Cancels, then waits for every worker to finish the file it is probing.
    ~TProbeWorkers();
    TProbeWorkers(const TProbeWorkers&) = delete;
    TProbeWorkers& operator=(const TProbeWorkers&) = delete;

    // No outcome is handed over once this returns; the workers stop after their current file.
    // Owner's thread.
    void Cancel();
    bool Cancelled() const { return cancelled_; }
    // Outcomes handed over so far.
    size_t Delivered() const { return next_; }
    // Every worker has left its loop: destroying the object now waits for nothing.
    bool Stopped() const { return working_ == 0; }

private:
    void Work(component::TKivAVConverter& converter);
    // Worker threads: stores an outcome and asks the owner's thread to take it when no
    // request is on its way.
    void Store(size_t k, TProbedFile probed);
    // Owner's thread: hands over the outcomes that are ready, in order, for one slice.
    void Deliver();
    void PostDelivery();

    const std::vector<std::string> paths_;
    const std::vector<bool> wanted_;
    platform::MainThreadScheduler& scheduler_;
    TOutcomeHandler handler_;
    std::function<void()> finished_;
    const std::chrono::milliseconds slice_;

    std::mutex lock_;
    std::vector<std::optional<TProbedFile>> outcomes_; // guarded by lock_
    bool deliveryPosted_ = false;                      // guarded by lock_
    std::atomic<size_t> nextToProbe_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<int> working_{0};
    // Owner's thread only.
    size_t next_ = 0;
    bool delivering_ = false;
    // Posted deliveries hold a weak reference: they do nothing once the object is gone.
    std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);
    std::vector<std::unique_ptr<component::TKivAVConverter>> converters_;
    std::vector<std::thread> threads_;
};

} // namespace tarnwick::app

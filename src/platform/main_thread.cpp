/*
 * Names the main thread and runs delayed work on it through RunLoopScheduler. Post queues each
 * item with its due time and a posting number under the mutex and wakes waiters. RunPending takes
 * due items one by one and runs each with the lock released. RunUntil repeats RunPending until the
 * predicate holds or the deadline passes, sleeping on the condition variable until the earliest
 * due item.
 */
#include "platform/main_thread.h"

#include <algorithm>

namespace tarnwick::platform {
namespace {
// Initialised during static initialisation, so it names the thread that ran this file's static
// initialisers.
const std::thread::id mainThreadId = std::this_thread::get_id();
}

std::thread::id MainThreadId() { return mainThreadId; }
bool IsMainThread() { return std::this_thread::get_id() == mainThreadId; }

void RunLoopScheduler::Post(std::function<void()> work, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    // The posting number orders items that fall due at the same instant.
    items_.push_back({std::chrono::steady_clock::now() + delay, nextOrder_++, std::move(work)});
    changed_.notify_all();
}

void RunLoopScheduler::Wake() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

bool RunLoopScheduler::TakeDue(std::function<void()>& work) {
    const auto now = std::chrono::steady_clock::now();
    auto best = items_.end();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        // Example: items due at the same time with orders 3 and 5 give order 3 first.
        if (it->due > now) continue;
        if (best == items_.end() || it->due < best->due ||
            (it->due == best->due && it->order < best->order))
            best = it;
    }
    if (best == items_.end()) return false;
    work = std::move(best->work);
    items_.erase(best);
    return true;
}

int RunLoopScheduler::RunPending() {
    int count = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (!TakeDue(work)) return count;
        }
        // Run unlocked, so the work may call Post or Wake without deadlocking.
        work();
        ++count;
    }
}

bool RunLoopScheduler::RunUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        RunPending();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        auto wakeAt = deadline;
        for (const auto& item : items_)
            wakeAt = std::min(wakeAt, item.due);
        // The predicate gets one last look before the call gives up at the deadline.
        if (std::chrono::steady_clock::now() >= deadline) return done();
        // A short upper bound keeps predicates that change without a Wake responsive.
        changed_.wait_until(lock, std::min(wakeAt, std::chrono::steady_clock::now() +
                                                       std::chrono::milliseconds(20)));
    }
}

} // namespace tarnwick::platform

#pragma once
// A small queue between two stages of a run. A full queue holds the stage that writes to it,
// an empty one the stage that reads it; both also wait out the run's pause and end at its
// abort (TRunControl). Items are swapped in and out, not copied: what an item holds (its frame
// and packet structures) goes back to the writing stage for the next item, so a queue costs
// no allocation once it has gone round.
//
// Threads: any number of writers, one reader; every call takes the run's lock.

#include "engine/run_control.h"

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace tarnwick::engine {

template <typename T> class TBoundedQueue {
public:
    TBoundedQueue(TRunControl& control, size_t capacity) : control_(control), slots_(capacity) {}
    TBoundedQueue(const TBoundedQueue&) = delete;
    TBoundedQueue& operator=(const TBoundedQueue&) = delete;

    // Before the stages start: one more stage writes to the queue (and will Close it).
    void AddWriter() { ++writers_; }

    // Swaps `item` into the queue, waiting while it is full; `item` comes back holding an item
    // the reader is done with, to be filled again. Raises TRunAborted.
    void Push(T& item) {
        std::unique_lock lock(control_.Mutex());
        control_.WaitUntil(lock, [this] { return count_ < slots_.size(); });
        std::swap(slots_[(head_ + count_) % slots_.size()], item);
        ++count_;
        control_.NotifyLocked();
    }
    // Swaps the oldest item into `item`, whose old content goes back to the writers, waiting
    // while the queue is empty. False once every writer has closed and nothing is left.
    // Raises TRunAborted.
    bool Pop(T& item) {
        std::unique_lock lock(control_.Mutex());
        control_.WaitUntil(lock, [this] { return count_ > 0 || writers_ == 0; });
        if (count_ == 0) return false;
        std::swap(slots_[head_], item);
        head_ = (head_ + 1) % slots_.size();
        --count_;
        control_.NotifyLocked();
        return true;
    }
    // A writer is done: the reader gets what is left, then the end.
    void Close() {
        std::lock_guard lock(control_.Mutex());
        --writers_;
        control_.NotifyLocked();
    }

private:
    TRunControl& control_;
    std::vector<T> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
    int writers_ = 0;
};

} // namespace tarnwick::engine

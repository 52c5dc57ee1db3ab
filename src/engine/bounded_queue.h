#pragma once
// A small queue between two stages of a run. A full queue holds the stage that writes to it
// until half of it is free again; the stage that reads it sleeps until it is half full (or its
// writers are done). So the two take turns in batches rather than waking each other for every
// item. Both also wait out the run's pause and end at its abort (TRunControl). Items are
// swapped in and out, not copied: what an item holds (its frame and packet structures) goes
// back to the writing stage for the next item, so a queue costs no allocation once it has gone
// round.
//
// Threads: any number of writers, one reader; every call takes the run's lock.

#include "engine/run_control.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace tarnwick::engine {

template <typename T> class TBoundedQueue {
public:
    TBoundedQueue(TRunControl& control, size_t capacity)
        : control_(control), slots_(capacity), wakeLevel_(std::max<size_t>(1, capacity / 2)),
          readable_(control.NewSignal()), writable_(control.NewSignal()) {}
    TBoundedQueue(const TBoundedQueue&) = delete;
    TBoundedQueue& operator=(const TBoundedQueue&) = delete;

    // Before the stages start: one more stage writes to the queue (and will Close it).
    void AddWriter() { ++writers_; }

    // Swaps `item` into the queue, waiting while it is full; `item` comes back holding an item
    // the reader is done with, to be filled again. Raises TRunAborted.
    void Push(T& item) {
        std::unique_lock lock(control_.Mutex());
        const bool full = count_ == slots_.size();
        control_.WaitUntil(lock, writable_, [this, full] {
            return count_ < slots_.size() && (!full || count_ + wakeLevel_ <= slots_.size());
        });
        std::swap(slots_[(head_ + count_) % slots_.size()], item);
        if (++count_ >= wakeLevel_) readable_.notify_one();
    }
    // Swaps the oldest item into `item`, whose old content goes back to the writers, waiting
    // while the queue is empty. False once every writer has closed and nothing is left.
    // Raises TRunAborted.
    bool Pop(T& item) {
        std::unique_lock lock(control_.Mutex());
        // Once awake, the reader takes what there is before it sleeps again.
        control_.WaitUntil(lock, readable_, [this] {
            return count_ >= wakeLevel_ || writers_ == 0 || (awake_ && count_ > 0);
        });
        awake_ = count_ > 1;
        if (count_ == 0) return false;
        std::swap(slots_[head_], item);
        head_ = (head_ + 1) % slots_.size();
        if (--count_ + wakeLevel_ == slots_.size()) writable_.notify_all();
        return true;
    }
    // A writer is done: the reader gets what is left, then the end.
    void Close() {
        std::lock_guard lock(control_.Mutex());
        --writers_;
        readable_.notify_one();
    }

private:
    TRunControl& control_;
    std::vector<T> slots_;
    const size_t wakeLevel_;
    std::condition_variable& readable_; // enough to read, or the writers are done
    std::condition_variable& writable_; // half of it free again
    size_t head_ = 0;
    size_t count_ = 0;
    bool awake_ = false; // the reader has not run the queue empty since it woke
    int writers_ = 0;
};

} // namespace tarnwick::engine

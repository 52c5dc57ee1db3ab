/*
 * Serves picture requests on one thread that owns the probe. Request overwrites a single pending
 * slot. Run takes the request, decodes it outside the mutex and delivers the result under
 * deliveryMutex_, unless generation_ has changed in the meantime. Request (for another file),
 * Close and the destructor bump generation_ to abandon the decode in hand, and busy_ and
 * closePending_ let WaitIdle tell when the work asked for is done.
 */
#include "app/core/picture_worker.h"

#include "probe/av_probe.h"

namespace tarnwick::app {

TPictureWorker::TPictureWorker(TDeliver deliver, std::chrono::milliseconds spacing)
    : deliver_(std::move(deliver)), spacing_(spacing), thread_([this] { Run(); }) {}

TPictureWorker::~TPictureWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // The decode in hand polls stopped(), so this lets it give up before the join.
        ++generation_;
    }
    changed_.notify_all();
    thread_.join();
}

void TPictureWorker::Request(const std::string& file, int64_t timeUs, uint64_t ticket) {
    {
        std::lock_guard lock(mutex_);
        pending_ = TRequest{file, timeUs, ticket};
        // The picture in hand is of a file no longer wanted.
        if (busy_ && fileInHand_ != file) ++generation_;
    }
    changed_.notify_all();
}

void TPictureWorker::Close() {
    {
        std::lock_guard lock(mutex_);
        pending_.reset();
        closePending_ = true;
        ++generation_;
    }
    changed_.notify_all();
    // A delivery under way finishes first; later ones see the new generation.
    std::lock_guard delivering(deliveryMutex_);
}

void TPictureWorker::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !closePending_ && !busy_; });
}

void TPictureWorker::Run() {
    probe::TAVProbe probe;
    std::string openFile;
    bool failed = false; // the open file cannot be opened or decoded: no more tries
    auto nextDecode = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || pending_ || closePending_; });
        if (stopping_) return;
        // A request that arrives before nextDecode waits for the spacing, but a close is served at
        // once.
        if (!closePending_ && std::chrono::steady_clock::now() < nextDecode) {
            // A newer request may replace this one meanwhile.
            changed_.wait_until(lock, nextDecode, [this] { return stopping_ || closePending_; });
            // Looping back takes whichever request is pending by the time the wait ends.
            continue;
        }
        if (closePending_) {
            closePending_ = false;
            lock.unlock();
            // The probe is closed outside the mutex, and failed is reset so the next file gets a
            // fresh try.
            probe.Close();
            openFile.clear();
            failed = false;
            lock.lock();
            changed_.notify_all();
            continue;
        }
        const TRequest request = std::move(*pending_);
        pending_.reset();
        // This is read under the mutex, so any later stop changes generation_ and makes stopped()
        // true.
        const uint64_t generation = generation_;
        fileInHand_ = request.File;
        busy_ = true;
        nextDecode = std::chrono::steady_clock::now() + spacing_;
        lock.unlock();

        const auto stopped = [this, generation] { return generation_ != generation; };
        TDelivery delivery{request.Ticket, nullptr, {}};
        try {
            if (request.File != openFile) {
                openFile = request.File;
                // A file that fails to open stays failed until another file is asked for or Close
                // runs.
                failed = !probe.Open(openFile, "");
            }
            if (!failed && probe.VideoStreamCount() > 0) {
                const platform::Bitmap24& picture =
                    probe.DecodeFrameAt(probe.FirstVideoStream(), request.TimeUs, stopped);
                if (picture.Width() > 0 && picture.Height() > 0) delivery.Picture = &picture;
            }
        } catch (...) {
            // The file is marked failed, so its error is delivered once and later requests for it
            // get an empty delivery.
            failed = true;
            delivery.Error = std::current_exception();
        }
        {
            std::lock_guard delivering(deliveryMutex_);
            // This is checked under deliveryMutex_, so once Close has taken that mutex, no earlier
            // request is delivered.
            if (!stopped()) deliver_(delivery);
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace tarnwick::app

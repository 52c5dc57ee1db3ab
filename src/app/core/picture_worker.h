#pragma once
// Decodes the pictures of files at times on a thread of its own, with a probe of its own, so
// that whoever asks never waits for a decode: the previews of the windows and the progress
// window's picture. Requests are merged, not queued: one that comes while the thread decodes
// replaces any other still waiting, and the newest is served next.
//
// Ownership: the probe lives and dies on the worker's thread; the destructor stops the decode
// in hand (between two packets) and joins the thread.

#include "platform/bitmap24.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarnwick::app {

class TPictureWorker {
public:
    struct TDelivery {
        uint64_t Ticket = 0; // the served request's
        // The picture at its own size, valid during the call only; nullptr when the file could
        // not be opened, has no pictures or its decoder failed.
        const platform::Bitmap24* Picture = nullptr;
        // Why the file's pictures cannot be decoded (the probe's error); said once per file.
        std::exception_ptr Error;
    };
    using TDeliver = std::function<void(const TDelivery& delivery)>;

    // `deliver` runs on the worker's thread once for every request served, in the order they
    // were made; it must not call the worker. A decode follows the one before by at least
    // `spacing` (the newest request waits for it).
    explicit TPictureWorker(TDeliver deliver,
                            std::chrono::milliseconds spacing = std::chrono::milliseconds{0});
    ~TPictureWorker();
    TPictureWorker(const TPictureWorker&) = delete;
    TPictureWorker& operator=(const TPictureWorker&) = delete;

    // Asks for the picture of the file's first video stream at timeUs (from the file's start).
    // Any thread; returns at once. A request for another file than the one in hand stops its
    // decode. The media libraries must be loaded.
    void Request(const std::string& file, int64_t timeUs, uint64_t ticket);
    // Drops the request waiting, stops the decode in hand and closes the file; nothing asked
    // before is delivered once it returns (it waits for a delivery under way). Any thread.
    void Close();
    // Waits until every request made before the call has been served. For tests and tools.
    void WaitIdle();

private:
    struct TRequest {
        std::string File;
        int64_t TimeUs = 0;
        uint64_t Ticket = 0;
    };
    void Run();

    const TDeliver deliver_;
    const std::chrono::milliseconds spacing_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<TRequest> pending_;
    std::string fileInHand_;
    bool busy_ = false;
    bool closePending_ = false;
    bool stopping_ = false;
    // Counts the stops (Close, a request for another file): a decode of an earlier count is
    // given up and not delivered. Written under mutex_; read without it by the decode.
    std::atomic<uint64_t> generation_{0};
    // Held while delivering, so that Close can wait for a delivery under way.
    std::mutex deliveryMutex_;
    std::thread thread_;
};

} // namespace tarnwick::app

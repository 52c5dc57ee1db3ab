#include "app/core/probe_workers.h"

#include "app/core/library_loading.h"

#include "platform/thread_priority.h"

#include <algorithm>

namespace tarnwick::app {

int TProbeWorkers::WorkerCount(size_t pathsToProbe) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp<size_t>(pathsToProbe, 1, cores));
}

TProbeWorkers::TProbeWorkers(std::vector<std::string> paths, const std::vector<bool>& wanted,
                             platform::MainThreadScheduler& scheduler, TOutcomeHandler handler,
                             std::function<void()> finished, std::chrono::milliseconds slice)
    : paths_(std::move(paths)), wanted_(wanted), scheduler_(scheduler),
      handler_(std::move(handler)), finished_(std::move(finished)), slice_(slice),
      outcomes_(paths_.size()) {
    const size_t toProbe = static_cast<size_t>(std::count(wanted_.begin(), wanted_.end(), true));
    const int workers = WorkerCount(toProbe);
    for (int i = 0; i < workers; ++i) {
        auto converter = std::make_unique<component::TKivAVConverter>();
        // The libraries are loaded already: this only hooks the component to them.
        LoadMediaLibraries(*converter, [](const std::string&) {});
        converters_.push_back(std::move(converter));
    }
    working_ = static_cast<int>(converters_.size());
    for (auto& converter : converters_)
        threads_.emplace_back([this, &converter = *converter] { Work(converter); });
    if (paths_.empty()) {
        // Nothing to store: the delivery that calls `finished` is asked for here.
        std::lock_guard hold(lock_);
        PostDelivery();
    }
}

TProbeWorkers::~TProbeWorkers() {
    cancelled_ = true;
    for (std::thread& thread : threads_)
        thread.join();
}

void TProbeWorkers::Cancel() { cancelled_ = true; }

void TProbeWorkers::Work(component::TKivAVConverter& converter) {
    // The window thread takes every outcome: with all cores probing it must still win its core.
    platform::ApplyPriorityToCurrentThread(platform::tpLower);
    for (size_t k = nextToProbe_++; k < paths_.size() && !cancelled_; k = nextToProbe_++) {
        TProbedFile probed;
        if (wanted_[k])
            probed = ProbeFileForAdding(converter, paths_[k]);
        else
            probed.Kind = TProbedFile::TKind::NotProbed;
        Store(k, std::move(probed));
    }
    --working_;
}

void TProbeWorkers::Store(size_t k, TProbedFile probed) {
    std::lock_guard hold(lock_);
    outcomes_[k] = std::move(probed);
    if (!deliveryPosted_) PostDelivery();
}

void TProbeWorkers::PostDelivery() {
    deliveryPosted_ = true;
    scheduler_.Post([this, alive = std::weak_ptr<int>(lifeToken_)] {
        if (alive.lock()) Deliver();
    });
}

void TProbeWorkers::Deliver() {
    {
        std::lock_guard hold(lock_);
        deliveryPosted_ = false;
    }
    // A handler's nested event loop (a message box) may run this again: the outer delivery
    // takes what is ready once the handler returns.
    if (delivering_) return;
    {
        struct Turn {
            bool& delivering;
            explicit Turn(bool& flag) : delivering(flag) { delivering = true; }
            ~Turn() { delivering = false; }
        } turn(delivering_);
        const auto end = std::chrono::steady_clock::now() + slice_;
        for (size_t handed = 0; !cancelled_ && next_ < paths_.size(); ++handed) {
            std::optional<TProbedFile> probed;
            {
                std::lock_guard hold(lock_);
                if (!outcomes_[next_]) break;
                // At least one outcome a turn, however short the slice.
                if (handed > 0 && std::chrono::steady_clock::now() >= end) {
                    // The rest waits for the next turn of the event loop.
                    if (!deliveryPosted_) PostDelivery();
                    break;
                }
                probed.swap(outcomes_[next_]);
            }
            const size_t k = next_++;
            handler_(k, *probed);
        }
    }
    if (!cancelled_ && next_ == paths_.size() && finished_) {
        // The owner may let go of this object from `finished`: nothing of it is used after.
        const auto finished = std::move(finished_);
        finished_ = nullptr;
        finished();
    }
}

} // namespace tarnwick::app

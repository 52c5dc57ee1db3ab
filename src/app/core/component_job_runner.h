#pragma once
// The jobs of a run converted here, by the converter component: QueueRun queues them, the
// component runs them on its worker threads in queue order.

#include "app/core/job_runner.h"
#include "component/av_converter.h"

namespace tarnwick::app {

class TComponentJobRunner final : public TJobRunner {
public:
    // The component outlives the runner; the runner installs its progress and terminate
    // handlers.
    explicit TComponentJobRunner(component::TKivAVConverter& converter) : converter_(converter) {}

    void SetHandlers(TProgressHandler progress, TTerminateHandler terminate) override;
    bool LoadLibraries(std::string& error) override;
    std::vector<TQueuedJob> Queue(const std::vector<TTaskRow>& rows, int presetIndex,
                                  const TRunSetup& setup, probe::TAVProbe& probe) override;
    int QueuedCount() const override { return converter_.JobCount(); }
    bool StartsInQueueOrder() const override { return true; }
    void Start(int parallel) override { converter_.StartJobs(parallel); }
    void Stop() override { converter_.StopJobs(); }
    void Pause() override { converter_.PauseJobs(); }
    void Resume() override { converter_.ResumeJobs(); }
    void Clear() override { converter_.ClearJobs(); }
    std::vector<engine::TLeftOutStream> LeftOutStreams(int job) const override {
        return converter_.JobLeftOutStreams(job);
    }

private:
    component::TKivAVConverter& converter_;
};

} // namespace tarnwick::app

/*
 * Adapts the converter component to the runner interface. SetHandlers narrows the component's
 * progress callback to the runner's four values and passes the terminate handler on unchanged.
 * Queue lets QueueRun queue the rows, then reads each queued job's output options back to report
 * the row it converts, its destination and whether it writes video.
 */
#include "app/core/component_job_runner.h"

#include "app/core/library_loading.h"

namespace tarnwick::app {

void TComponentJobRunner::SetHandlers(TProgressHandler progress, TTerminateHandler terminate) {
    // The component's callback carries more values than the runner's handler takes; the unnamed
    // ints and floats are dropped here.
    converter_.OnProgress = [progress = std::move(progress)](int32_t job, int32_t, int32_t,
                                                             int32_t currentMs, float, float,
                                                             int64_t size, int32_t totalMs) {
        progress(job, currentMs, totalMs, size);
    };
    converter_.OnTerminate = std::move(terminate);
}

bool TComponentJobRunner::LoadLibraries(std::string& error) {
    return LoadMediaLibraries(converter_, [&](const std::string& text) { error = text; });
}

std::vector<TQueuedJob> TComponentJobRunner::Queue(const std::vector<TTaskRow>& rows,
                                                   int presetIndex, const TRunSetup& setup,
                                                   probe::TAVProbe& probe) {
    const std::vector<int32_t> runRows = QueueRun(converter_, probe, rows, presetIndex, setup);
    std::vector<TQueuedJob> jobs;
    for (size_t job = 0; job < runRows.size(); ++job) {
        component::TOutputOptions output;
        converter_.GetJobOutputOptions(static_cast<int>(job), output);
        // Component job j is paired with runRows[j]. An empty video codec marks an audio-only
        // output, so MakesVideo is false.
        jobs.push_back({runRows[job], output.FileName, !output.VideoCodec.empty()});
    }
    return jobs;
}

} // namespace tarnwick::app

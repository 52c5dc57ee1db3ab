#pragma once
// Who converts the jobs of a run. The run session (run_session.h) queues the checked rows
// through a runner, starts, stops and clears its jobs and takes its two events; every rule of
// a run (the rows' states, the output check, what is removed, the full disk) stays in the
// session, whoever converts. TComponentJobRunner converts with the converter component on this
// machine; the command line has a runner that converts on other machines.
//
// Threads: every function is called on the session's owner's thread, except Stop, which the
// terminate handler may call too.

#include "app/core/run_plan.h"
#include "app/core/task_row.h"
#include "engine/engine_types.h"
#include "probe/av_probe.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnwick::app {

// A queued job: the list row it converts and the file it writes.
struct TQueuedJob {
    int32_t Row = -1;
    std::string Output;
    bool MakesVideo = true; // the preset gives the output a video stream
};

class TJobRunner {
public:
    // Where a job's output has got to, the length it should reach and its size so far.
    using TProgressHandler =
        std::function<void(int32_t job, int32_t currentMs, int32_t totalMs, int64_t size)>;
    // A job's end, once for every queued job and after its last progress: finished (converted
    // to its end) or not (stopped, or never started), exception with the message for a
    // failure. Job -1 comes after every job's end: the run is over.
    using TTerminateHandler =
        std::function<void(int32_t job, bool finished, bool exception, const std::string& message)>;

    virtual ~TJobRunner() = default;

    // The handlers are raised on any thread, one at a time. Set before the first Queue.
    virtual void SetHandlers(TProgressHandler progress, TTerminateHandler terminate) = 0;
    // Loads the media libraries on this machine, which reads every output back. False with
    // the loader's text.
    virtual bool LoadLibraries(std::string& error) = 0;
    // Queues one job per checked row in list order, as QueueRun does: its warnings, its
    // errors, its destinations. An output that cannot be set up goes to setup.OutputRefused
    // and its job fails when it runs.
    virtual std::vector<TQueuedJob> Queue(const std::vector<TTaskRow>& rows, int presetIndex,
                                          const TRunSetup& setup, probe::TAVProbe& probe) = 0;
    // How many jobs are queued (after Queue raised: those of the rows before the failing one).
    virtual int QueuedCount() const = 0;
    // True when the jobs start in queue order, `parallel` at once and the next one as each
    // ends, so the session knows which job converts; otherwise a job's first progress report
    // says that it has started.
    virtual bool StartsInQueueOrder() const = 0;
    virtual void Start(int parallel) = 0;
    // Every job stops; those not started yet end without having run.
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Forgets every job; one still running is stopped first and reports nothing more.
    virtual void Clear() = 0;
    // What a finished job left out of its output because it could not be converted.
    virtual std::vector<engine::TLeftOutStream> LeftOutStreams(int job) const = 0;
};

} // namespace tarnwick::app

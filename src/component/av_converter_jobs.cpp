// Creating the jobs: the input of a new job, the output of a job, and what a job keeps.
#include "component/av_converter.h"

#include "component/ffmpeg_job.h"
#include "component/option_application.h"

#include <exception>

namespace tarnwick::component {

namespace {
const char* const NotLoadedText = "The media libraries are not loaded: call LoadLibraries first";
const char* const RunGoingOnText =
    "The jobs are running: a job cannot be added before the run has ended";
} // namespace

// Checks the run state under EventLock, then builds the job without holding it; the job joins the
// list only after its input has opened, so every failure returns -1 and leaves the list as it was.
int TCustomAVConverter::AddJob(const std::string& inputFileName, TInputOptions* inputOptions) {
    if (!LibrariesLoaded) {
        LastError = NotLoadedText;
        return -1;
    }
    {
        std::lock_guard lock(EventLock);
        if (RunGoingOn()) {
            LastError = RunGoingOnText;
            return -1;
        }
    }
    // Kept jobs that have already reported their end are freed before a new one is made.
    FreeReportedJobs();
    auto job = std::make_unique<TFFmpeg>();
    TFFmpeg* owned = job.get();
    // Set before Prepare and the opening, so the job's log lines reach DoLog from the start; it is
    // cleared again when the opening fails and the job is discarded on return.
    job->LogHandler = [this, owned](engine::TCustomFFmpeg&, int level, const std::string& text) {
        DoLog(owned, level, text);
    };
    try {
        job->Prepare();
        // The engine level is the log level's ordinal minus one: llInfo (2) gives 1.
        job->SetVerbose(EngineLevelOfLogLevel(LogLevel()));
        if (inputOptions) {
            // The caller's record itself is written to, then copied into the job before it is
            // applied.
            if (inputOptions->FileName.empty()) inputOptions->FileName = inputFileName;
            job->InputOptions = *inputOptions;
            ApplyInputOptions(*job, *inputOptions);
        } else {
            ClearInputOptions(job->InputOptions);
        }
        if (!job->OpenInputFile(inputFileName)) {
            job->LogHandler = nullptr;
            LastError = job->LastErrorText;
            return -1;
        }
        // The probe is attached to the last opened input, the one just opened.
        job->JobProbe->AttachContext(job->InputFiles[job->InputFileCount - 1]);
        // The progress and terminate handlers are set only once the input has opened; like the log
        // handler, they carry the job's raw pointer.
        job->ProgressHandler = [this, owned](engine::TCustomFFmpeg&, int32_t frameNumber,
                                             int32_t fps, int32_t currentDurationMs, float quality,
                                             float bitRate, int64_t currentSize,
                                             int32_t totalOutputDurationMs) {
            DoProgress(*owned, frameNumber, fps, currentDurationMs, quality, bitRate, currentSize,
                       totalOutputDurationMs);
        };
        job->TerminateHandler = [this, owned](engine::TCustomFFmpeg&) { DoTerminate(owned); };
        // Added under EventLock because other threads look jobs up in the list (FindByThread)
        // while holding it.
        std::lock_guard lock(EventLock);
        return Jobs.Add(std::move(job));
    } catch (const std::exception& error) {
        LastError = error.what();
        return -1;
    }
}

bool TCustomAVConverter::SetJobOutput(int index, const std::string& outputFileName,
                                      TOutputOptions* outputOptions) {
    if (!LibrariesLoaded) {
        LastError = NotLoadedText;
        return false;
    }
    // Sits outside the try, so the std::out_of_range of a bad index reaches the caller.
    TFFmpeg& job = Jobs[index];
    // Launched is also set by StopJobs for a job that never ran, so such a job refuses its output
    // too.
    if (job.Launched) {
        LastError = "The job has already been started";
        return false;
    }
    try {
        if (outputOptions) {
            if (outputOptions->FileName.empty()) outputOptions->FileName = outputFileName;
            job.OutputOptions = *outputOptions;
            job.ApplyOptionText(outputOptions->ExtOptions);
            ApplyOutputOptions(job, *outputOptions);
            ApplyTargetOptions(job, *outputOptions);
            // Only one hook kind is installed: a custom hook takes precedence over a before hook,
            // and the hook ranges text is parsed only when neither is set.
            if (outputOptions->CustomHook) {
                job.CustomHookHandler =
                    [this, &job](engine::TCustomFFmpeg&, platform::Bitmap24& bitmap,
                                 int32_t frameNumber, int64_t pts, bool& update, bool& stopHook) {
                        DoCustomHook(job, bitmap, frameNumber, pts, update, stopHook);
                    };
            } else if (outputOptions->BeforeHook) {
                job.BeforeHookHandler = [this, &job](engine::TCustomFFmpeg&, int64_t pts,
                                                     THookAction& action) {
                    DoBeforeHook(job, pts, action);
                };
            } else {
                ParseHookRanges(job, outputOptions->HookRangesText);
            }
        } else {
            ClearOutputOptions(job.OutputOptions);
        }
        // On failure the job stays in the list with the options already applied.
        if (job.OpenOutputFile(outputFileName)) return true;
        LastError = job.LastErrorText;
        return false;
    } catch (const std::exception& error) {
        LastError = error.what();
        return false;
    }
}

// RunJob closes the probe but keeps it, so the reference stays valid after the job starts.
probe::TAVProbe& TCustomAVConverter::JobProbe(int index) { return *Jobs[index].JobProbe; }

void TCustomAVConverter::GetJobOutputOptions(int index, TOutputOptions& options) const {
    options = Jobs[index].OutputOptions;
}

std::vector<engine::TLeftOutStream> TCustomAVConverter::JobLeftOutStreams(int index) const {
    return Jobs[index].LeftOutStreams;
}

// Example: StartJobs(0) on three jobs leaves NextJob 1 and job 0 unlaunched on its 100 ms timer,
// so the second test holds; parallel 2 on five jobs leaves NextJob 2 and PendingCount 3 with jobs
// 2 to 4 unlaunched, so the third holds.
bool TCustomAVConverter::RunGoingOn() const {
    for (int i = 0; i < JobCount(); ++i) {
        const TFFmpeg& job = Jobs[i];
        if (RunInProgress(job)) return true;
        // Posted on the main thread's timer, or not yet started.
        if (!job.Launched && i < NextJob && Parallel <= 0) return true;
        if (!job.Launched && i >= NextJob && NextJob >= 0 && PendingCount > 0) return true;
    }
    return false;
}

} // namespace tarnwick::component

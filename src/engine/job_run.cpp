/*
 * Starts, runs, pauses and stops a job's transcode. Run refuses a running or ended job, checks for
 * inputs and outputs, then runs RunSync on the caller's thread or on a TFFmpegThread whose body
 * calls it. RunSync lends the file tables to Transcode, discards unfinished outputs on an
 * exception, then frees resources and calls Finish, which marks the job ended and calls
 * TerminateHandler. Pause and Resume suspend the worker under runLock_ and tell the run attached
 * through TRunAttachment, which also takes on a pause made before it attached.
 */
#include "engine/custom_ffmpeg.h"

#include "binding/log_levels.h"
#include "binding/media_libraries.h"
#include "engine/log_line.h"
#include "engine/output_file_origin.h"
#include "engine/transcode_run.h"
#include "platform/ffmpeg_exception.h"

#include <exception>

namespace tarnwick::engine {

using binding::AV;

TFFmpegThread::TFFmpegThread(TCustomFFmpeg& job, platform::TConvertPriority priority)
    : platform::WorkerThread([&job](platform::WorkerThread&) { job.RunSync(); }, priority),
      job_(job) {}

TFFmpegThread* TCustomFFmpeg::Run(bool threaded, platform::TConvertPriority priority) {
    // Finish sets Terminated, so an ended job runs again only after Prepare clears it.
    if (Running || Terminated) return nullptr;
    const char* refusal = nullptr;
    // With neither files, the missing output is reported.
    if (OutputFileCount <= 0)
        refusal = "Must supply at least one output file";
    else if (InputFileCount == 0)
        refusal = "Must supply at least one input file";
    if (refusal) {
        // A refused job ends like a failed run: resources freed, error recorded and Finish called,
        // so TerminateHandler still fires.
        FreeJobResources();
        Log(-1, refusal);
        ExceptionRaised = true;
        ExceptionMessage = refusal;
        Finish();
        return nullptr;
    }
    Running = true;
    StopRequested = false;
    Finished = false;
    Terminated = false;
    if (!threaded) {
        // Synchronous runs have ended by the time RunSync returns, so there is no thread to hand
        // back.
        RunSync();
        return nullptr;
    }
    // A thread of an earlier run has reported its end; it is joined before the next one.
    worker_ = std::make_unique<TFFmpegThread>(*this, priority);
    // WorkerThread is what Stop, Pause and Resume read; Finish clears it.
    WorkerThread = worker_.get();
    return worker_.get();
}

void TCustomFFmpeg::RunSync() {
    Finished = false;
    // The run borrows the files; the job keeps owning them.
    std::array<AVFormatContext*, MaxFiles> outputs{}, inputs{};
    for (int i = 0; i < OutputFileCount; ++i)
        outputs[i] = OutputFiles[i];
    for (int i = 0; i < InputFileCount; ++i)
        inputs[i] = InputFiles[i];
    try {
        Transcode(outputs.data(), OutputFileCount, inputs.data(), InputFileCount, StreamMaps.data(),
                  StreamMapCount);
    } catch (const std::exception& error) {
        DiscardOutputFiles();
        Log(-1, error.what());
        ExceptionRaised = true;
        ExceptionMessage = error.what();
    }
    // Runs on success and failure alike, before Finish reports the end.
    FreeJobResources();
    Finish();
}

void TCustomFFmpeg::DiscardOutputFiles() {
    for (int i = 0; i < OutputFileCount; ++i) {
        AVFormatContext* output = OutputFiles[i];
        // A format without a file of its own (picture series, devices) names no single file.
        if (!output || !output->url || !output->oformat || (output->oformat->flags & AVFMT_NOFILE))
            continue;
        // Closed first: what it still buffers would land in the file after it was emptied.
        if (output->pb) AV.avio_closep(&output->pb);
        // What happens to the file depends on how it came to exist, recorded per output; a kept
        // file logs nothing.
        switch (DiscardUnfinishedOutput(OutputFileOrigins[i], output->url)) {
        case TDiscardResult::Removed:
            LogFormat(0, "Removed the unfinished output '%s'", output->url);
            break;
        case TDiscardResult::Emptied:
            LogFormat(0, "Emptied the unfinished output '%s'", output->url);
            break;
        case TDiscardResult::Kept: break;
        }
    }
}

void TCustomFFmpeg::Finish() {
    Running = false;
    Terminated = true;
    // Cleared before the handler runs, so from then on Stop, Pause and Resume find no worker.
    WorkerThread = nullptr;
    if (TerminateHandler) TerminateHandler(*this);
}

void TCustomFFmpeg::Stop() {
    StopRequested = true;
    // A suspended worker is resumed so it can see StopRequested.
    if (TFFmpegThread* thread = WorkerThread.load(); thread && thread->Suspended()) Resume();
}

void TCustomFFmpeg::Pause() {
    // Same lock as TRunAttachment, so a pause cannot slip between a run attaching and reading the
    // thread's state.
    std::lock_guard lock(runLock_);
    TFFmpegThread* thread = WorkerThread.load();
    if (!thread || thread->Suspended()) return;
    thread->Suspend();
    // With no run attached only the thread is suspended; the attachment applies the pause when it
    // comes.
    if (run_) run_->SetPaused(true);
}

void TCustomFFmpeg::Resume() {
    std::lock_guard lock(runLock_);
    TFFmpegThread* thread = WorkerThread.load();
    if (!thread || !thread->Suspended()) return;
    thread->Resume();
    if (run_) run_->SetPaused(false);
}

TRunAttachment::TRunAttachment(TCustomFFmpeg& job, TTranscodeRun& run) : job_(job) {
    std::lock_guard lock(job.runLock_);
    job.run_ = &run;
    // A worker suspended before the run attached is reported to it at once.
    if (const TFFmpegThread* thread = job.WorkerThread.load(); thread && thread->Suspended())
        run.SetPaused(true);
}

TRunAttachment::~TRunAttachment() {
    std::lock_guard lock(job_.runLock_);
    // After detaching, Pause and Resume only suspend or resume the thread.
    job_.run_ = nullptr;
}

void TCustomFFmpeg::SetVerbose(int level) {
    Verbose = level;
    // The library's own log level follows the engine's level through the mapping.
    binding::SetLibraryLogLevel(binding::EngineToLibraryLogLevel(level));
}

void TCustomFFmpeg::Log(int level, const std::string& text) {
    // Without a handler the line is dropped.
    if (LogHandler) LogHandler(*this, level, text);
}

void TCustomFFmpeg::LogFormat(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Lines longer than the 1024-byte buffer are cut.
    const std::string line = FormatLogLine(format, args);
    va_end(args);
    Log(level, line);
}

} // namespace tarnwick::engine

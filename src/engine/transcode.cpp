// The run of a job: made from the job, set up, its stages started and joined, the end phase,
// and what it hands back to the job.
#include "engine/transcode_run.h"

#include "binding/media_libraries.h"
#include "engine/custom_ffmpeg.h"
#include "engine/log_line.h"
#include "engine/open_errors.h"
#include "engine/run_thread.h"
#include "platform/ffmpeg_exception.h"

#include <algorithm>
#include <cstdarg>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// A decoded picture waits here for the picture work, a chunk for the sound work, a frame or a
// packet for the writing: a few of each, so a stage runs ahead of the next only so far.
constexpr size_t PictureQueueLength = 4;
constexpr size_t SoundQueueLength = 32;
constexpr size_t WriteQueueLength = 16;

// The job's settings as the run uses them: the scaler flags are those the option text gave the
// scaler option context.
TJobSettings FrozenSettings(const TCustomFFmpeg& job) {
    TJobSettings settings = job;
    int64_t flags = settings.SwsFlags;
    if (job.ScalerOptions && AV.av_opt_get_int(job.ScalerOptions, "sws_flags", 0, &flags) >= 0)
        settings.SwsFlags = static_cast<int32_t>(flags);
    return settings;
}

// The job's worker thread when the run goes on it: only that thread is held at its gate.
platform::WorkerThread* WorkerOfCurrentThread(const TCustomFFmpeg& job) {
    platform::WorkerThread* current = platform::CurrentWorkerThread();
    return current && current == job.WorkerThread.load() ? current : nullptr;
}

} // namespace

void TCustomFFmpeg::Transcode(AVFormatContext** outputFiles, int outputFileCount,
                              AVFormatContext** inputFiles, int inputFileCount,
                              TStreamMap* streamMaps, int streamMapCount) {
    TTranscodeRun run(*this, outputFiles, outputFileCount, inputFiles, inputFileCount, streamMaps,
                      streamMapCount);
    // What the run counted reaches the job however it ends.
    struct THandBack {
        TTranscodeRun& Run;
        TCustomFFmpeg& Job;
        ~THandBack() { Run.HandBackTo(Job); }
    } handBack{run, *this};
    TRunAttachment attachment(*this, run);
    run.Execute();
}

TTranscodeRun::TTranscodeRun(TCustomFFmpeg& job, AVFormatContext** outputFiles, int outputFileCount,
                             AVFormatContext** inputFiles, int inputFileCount,
                             const TStreamMap* streamMaps, int streamMapCount)
    : job_(job), settings_(FrozenSettings(job)), log_(job.LogHandler),
      progress_(job.ProgressHandler), progressIntervalUs_(job.ProgressIntervalUs),
      totalOutputDurationMs_(job.TotalOutputDurationMs), inputTsOffset_(job.InputTsOffset),
      inputTsScale_(job.InputTsScale), streamMaps_(streamMaps, streamMaps + streamMapCount),
      streamsLeftOut_(!job.LeftOutStreams.empty()), outputFiles_(outputFiles),
      outputFileCount_(outputFileCount), inputFiles_(inputFiles), inputFileCount_(inputFileCount),
      control_(WorkerOfCurrentThread(job)), pictures_(control_, PictureQueueLength),
      sound_(control_, SoundQueueLength), writes_(control_, WriteQueueLength) {}

TTranscodeRun::~TTranscodeRun() {
    control_.Fail(nullptr);
    JoinStages();
    codecs_.CloseAll();
    // A second pass's statistics text is the run's to free, also when its encoder never opened.
    for (TOutputStreamRecord& ost : outputStreams_)
        if (ost.EncodingNeeded && ost.Encoder) AV.av_freep(&ost.Encoder->stats_in);
    // The records free what they hold; outputs first, as they are made for their inputs.
    outputStreams_.clear();
    inputStreams_.clear();
}

void TTranscodeRun::HandBackTo(TCustomFFmpeg& job) const {
    job.VideoBytes = videoBytes_;
    job.AudioBytes = audioBytes_;
    job.GlobalHeaderBytes = globalHeaderBytes_;
    job.FramesDuplicated = framesDuplicated_;
    job.FramesDropped = framesDropped_;
    job.FilterErrorText = filterErrorText_;
    if (hooks_) hooks_->HandBackTo(job);
}

bool TTranscodeRun::StopPending() const { return job_.StopRequested; }

void TTranscodeRun::Log(int level, const std::string& text) {
    if (!log_) return;
    std::lock_guard lock(handlerLock_);
    log_(job_, level, text);
}

void TTranscodeRun::LogFormat(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = FormatLogLine(format, args);
    va_end(args);
    Log(level, line);
}

void TTranscodeRun::Execute() {
    SetUp();
    timerStart_ = AV.av_gettime();
    StartStage(&TTranscodeRun::ReadInputs);
    if (pictureWork_) StartStage(&TTranscodeRun::WorkOnPictures);
    if (soundWork_) StartStage(&TTranscodeRun::WorkOnSound);
    try {
        WriteOutputs();
    } catch (const TRunAborted&) {
        // Another stage failed; its failure is the run's.
    } catch (...) {
        control_.Fail(std::current_exception());
    }
    JoinStages();
    control_.RethrowFailure();
    EndRun();
}

void TTranscodeRun::StartStage(void (TTranscodeRun::*body)()) {
    control_.StageStarted();
    try {
        threads_.emplace_back([this, body] {
            // The libraries' lines from this thread are the job's too. A new thread keeps the
            // priority of the worker that makes it.
            const TRunThreadMark mark(job_);
            try {
                (this->*body)();
            } catch (const TRunAborted&) {
                // Another stage failed; its failure is the run's.
            } catch (...) {
                control_.Fail(std::current_exception());
            }
            control_.StageEnded();
        });
    } catch (...) {
        control_.StageEnded();
        throw;
    }
}

void TTranscodeRun::JoinStages() {
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

void TTranscodeRun::EndRun() {
    // A trailer that cannot be written leaves a broken file: that is the run's failure, told
    // once every output has had its chance.
    int trailerError = 0;
    for (int f = 0; f < outputFileCount_; ++f) {
        const int result = AV.av_write_trailer(outputFiles_[f]);
        if (result < 0 && trailerError == 0) trailerError = result;
    }
    if (trailerError < 0) throw FFMpegException(OpenErrorText("av_write_trailer()", trailerError));
    // Streams left out as unconvertible, and the rest held nothing decodable either (headers
    // intact, the body damaged): an output without a single packet is no converted file.
    const bool nothingWritten = std::all_of(
        outputStreams_.begin(), outputStreams_.end(),
        [](const TOutputStreamRecord& ost) { return ost.Output.LastPts() == AV_NOPTS_VALUE; });
    if (nothingWritten && streamsLeftOut_ && !StopPending() && inputFileCount_ > 0)
        throw FFMpegException(std::string("Nothing in '") + inputFiles_[0]->url +
                              "' could be converted");

    ProgressReport(true);

    codecs_.CloseAll();
    job_.Finished = !StopPending();
}

} // namespace tarnwick::engine

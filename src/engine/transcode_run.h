#pragma once
// One run of a job. Transcode makes it on the job's worker thread from a frozen copy of the
// job's settings and the files the job opened; it owns the run's records and stages, their
// threads and queues, the counters and the work buffers until it ends. The stages:
//
//   reading and decoding (a thread of its own): reads the input whose output lags most,
//       corrects the packet's timestamps, sends copied packets and re-encoded subtitles on to
//       the writing, decoded pictures to the picture work and decoded sound to the sound work;
//   picture work (a thread, when video is re-encoded): deinterlacer, turner, the job's hooks,
//       filter graph, then per output frame-rate sync, crop, scale and pad;
//   sound work (a thread, when sound is re-encoded): volume, then per output sync, resampler
//       or converter, the FIFO of exact encoder frames and the sound encoder;
//   encoding and writing (the thread that runs the run, the job's worker): the picture
//       encoders, the bitstream filters and muxers, the progress report, and at the end the
//       trailers.
//
// Small bounded queues connect them; a full queue holds the stage that writes to it. The end of
// the input, a stop, a pause and a failure travel through them (TRunControl): every stage
// drains or ends, and every thread is joined before the run returns or raises.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/audio_output.h"
#include "engine/bounded_queue.h"
#include "engine/codec_registry.h"
#include "engine/engine_types.h"
#include "engine/job_settings.h"
#include "engine/picture_hooks.h"
#include "engine/run_control.h"
#include "engine/run_host.h"
#include "engine/run_items.h"
#include "engine/transcode_records.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::engine {

class TCustomFFmpeg;

class TTranscodeRun final : public TRunHost {
public:
    // On the thread that runs the run. The run borrows the files, the job's codec contexts and
    // its frame-hook modules; it copies the rest of what it needs from the job now.
    TTranscodeRun(TCustomFFmpeg& job, AVFormatContext** outputFiles, int outputFileCount,
                  AVFormatContext** inputFiles, int inputFileCount, const TStreamMap* streamMaps,
                  int streamMapCount);
    // Ends and joins the stages that still run, closes the codecs still open and releases the
    // records.
    ~TTranscodeRun();
    TTranscodeRun(const TTranscodeRun&) = delete;
    TTranscodeRun& operator=(const TTranscodeRun&) = delete;

    // Setup, the stages, the end phase. Raises the run's failure, an FFMpegException with its
    // text (the first failure of any stage).
    void Execute();
    // Any thread: holds every stage at its next pause point, or lets them go on.
    void SetPaused(bool paused) { control_.SetPaused(paused); }
    // What the run counted and the hook state it ended with, back to the job.
    void HandBackTo(TCustomFFmpeg& job) const;

    // TRunHost, for every stage: the job's log handler (one call at a time), the job's stop
    // request.
    void Log(int level, const std::string& text) override;
    bool StopPending() const override;
    void LogFormat(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    // ---- Setup, on the running thread (transcode_setup.cpp, stream_parameters.cpp,
    // codec_opening.cpp) ----
    void SetUp();
    void BuildInputTables();
    void CheckOutputs();
    void BuildOutputTable();
    // The first stream of the program that no output takes yet and that can feed an output
    // stream of the type, copied or re-encoded; -1 when none can.
    int FindProgramStream(AVMediaType type, bool copy) const;
    void PrepareOutputStream(int n);
    void PrepareStreamCopy(TOutputStreamRecord& ost, const TInputStreamRecord& ist);
    // Makes the output's re-encoding stage (and the source's video path, once per stream).
    void PrepareEncoding(TOutputStreamRecord& ost, TInputStreamRecord& ist);
    static void GiveSubtitleHeader(AVCodecContext* encoder, const AVCodecParameters* source);
    void OpenPassLogFile(TOutputStreamRecord& ost, int n);
    void LogStreamMapping();
    void OpenOutputEncoders(std::set<std::string>& reportedOptions);
    void OpenInputDecoders();
    void ReportUnusedOptions(const AVDictionary* options, const char* kind, const char* name,
                             std::set<std::string>& reportedOptions);
    void ApplyMetaDataMaps();
    void OpenBitstreamFilters();
    void WriteHeaders(std::set<std::string>& reportedOptions);
    // What the stages need once the codecs are open: subtitle encoders, the clocks that go with
    // decoded frames, the copy limits, the queues' writers.
    void PrepareStages();

    // ---- The stages (transcode_read.cpp, transcode_pictures.cpp, transcode_sound.cpp,
    // transcode_write.cpp) ----
    void StartStage(void (TTranscodeRun::*body)());
    void JoinStages();
    // Reading and decoding.
    void ReadInputs();
    int ChooseInputFile(double& outputTimeMin) const;
    void CorrectTimestamps(TInputStreamRecord& ist, AVPacket* packet);
    // One packet of input stream `index` to the outputs it feeds; false when its decoder
    // refused it.
    bool TakePacket(int index, const AVPacket& packet);
    bool DecodeSubtitle(int index, const AVPacket& packet);
    // The data of input stream `source` handed on to its re-encoded (`encoded`) or copied
    // outputs reaches `clockUs` on the stream's clock.
    void NoteRead(int source, bool encoded, int64_t clockUs);
    // The end of the input: the decoders' last frames, then the end of each decoded stream.
    void DrainInputs();
    // "Error while decoding stream #%d.%d": raised with ExitOnError, else logged.
    void ReportDecodingFailure(const TInputStreamRecord& ist);
    // Picture work and sound work.
    void WorkOnPictures();
    void WorkOnSound();
    // Encoding and writing; the progress report.
    void WriteOutputs();
    void Write(TWriteItem& item);
    // Calls visit(ost, n) for every output stream `n` that input stream `source` feeds by
    // re-encoding (`encoded`) or by copying, in table order.
    template <typename Visit> void ForEachOutputOf(int source, bool encoded, Visit&& visit) {
        for (size_t n = 0; n < outputStreams_.size(); ++n) {
            TOutputStreamRecord& ost = outputStreams_[n];
            if (ost.SourceIndex == source && ost.EncodingNeeded == encoded)
                visit(ost, static_cast<int32_t>(n));
        }
    }

    // ---- The end, on the running thread (transcode.cpp, progress_report.cpp) ----
    void EndRun();
    void ProgressReport(bool final);
    // One line of per-frame video statistics into the VstatsFileName file; `syncOpts` is the
    // stream's output position after the frame.
    void WriteFrameStatistics(const TOutputStreamRecord& ost, int frameSize, int64_t syncOpts);

    // ---- What the run copied from the job ----
    TCustomFFmpeg& job_; // for the handlers' first argument, its stop request and its files
    const TJobSettings settings_;
    std::function<void(TCustomFFmpeg&, int, const std::string&)> log_;
    std::function<void(TCustomFFmpeg&, int32_t, int32_t, int32_t, float, float, int64_t, int32_t)>
        progress_;
    int64_t progressIntervalUs_;
    int32_t totalOutputDurationMs_;
    std::array<int64_t, MaxFiles> inputTsOffset_; // the reading corrects it at discontinuities
    std::array<std::array<double, MaxStreamsPerFile>, MaxFiles> inputTsScale_;
    std::vector<TStreamMap> streamMaps_;
    bool streamsLeftOut_; // the outputs were opened without some unconvertible streams

    // ---- The files and the records ----
    AVFormatContext** outputFiles_;
    int outputFileCount_;
    AVFormatContext** inputFiles_;
    int inputFileCount_;
    std::vector<TInputFileRecord> inputFileRecords_;
    std::vector<TInputStreamRecord> inputStreams_;
    std::vector<TOutputStreamRecord> outputStreams_;
    TCodecRegistry codecs_;

    // ---- Stage state ----
    binding::PacketHandle readPacket_; // reading: every packet read, one at a time
    TDecodedItem readerDecoded_;       // reading: the items it hands on, going round the queues
    TWriteItem readerWrite_;
    // Reading: per output stream, the seconds of output the data handed on so far makes. The
    // stages' own positions (TOutputPosition) lag behind by what waits in the queues.
    std::vector<double> readSeconds_;
    std::unique_ptr<TPictureHooks> hooks_; // picture work
    TAudioWorkBuffers audioBuffers_;       // sound work
    binding::FileHandle vstatsFile_;       // writing
    // Writing, read by the reading for the file size limit: where the first output is.
    std::atomic<int64_t> firstOutputPosition_{0};

    // ---- Counters for the progress report ----
    int64_t timerStart_ = 0; // av_gettime when the stages start
    int64_t videoBytes_ = 0; // writing: video packet bytes produced (encoded or copied)
    int64_t audioBytes_ = 0;
    int64_t globalHeaderBytes_ = 0; // sum of the encoders' extra data sizes
    std::array<int32_t, 52> qpHistogram_{};
    std::atomic<int32_t> framesDuplicated_{0}; // picture work
    std::atomic<int32_t> framesDropped_{0};
    std::string filterErrorText_;

    // ---- Threads and queues ----
    // The job's log and progress handlers are called one at a time (a handler may log).
    std::recursive_mutex handlerLock_;
    TRunControl control_;
    TBoundedQueue<TDecodedItem> pictures_;
    TBoundedQueue<TDecodedItem> sound_;
    TBoundedQueue<TWriteItem> writes_;
    bool pictureWork_ = false;
    bool soundWork_ = false;
    std::vector<std::thread> threads_;
};

} // namespace tarnwick::engine

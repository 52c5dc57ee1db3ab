#pragma once
// One conversion job: every setting the option texts write, the tables of opened files and
// maps, and the run entry. Its member functions live in several files by topic.
//
// Threads: options are applied and files opened on the owner's thread; the run happens on the
// job's worker thread (or the caller's thread when not threaded), which runs it as stages on
// threads of its own (transcode_run.h). A job is used by one thread at a time, except Stop,
// Pause and Resume, which any thread may call.

#include "binding/frame_hooks.h"
#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/engine_types.h"
#include "engine/ffmpeg_thread.h"
#include "engine/job_settings.h"
#include "engine/output_file_origin.h"
#include "platform/bitmap24.h"
#include "platform/thread_priority.h"

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tarnwick::engine {

class TCustomFFmpeg;
class TTranscodeRun;

// The five handlers; each is called only when set.
using TBeforeHookHandler =
    std::function<void(TCustomFFmpeg& job, int64_t pts, THookAction& action)>;
using TCustomHookHandler =
    std::function<void(TCustomFFmpeg& job, platform::Bitmap24& bitmap, int32_t frameNumber,
                       int64_t pts, bool& update, bool& stop)>;
using TLogHandler = std::function<void(TCustomFFmpeg& job, int level, const std::string& text)>;
using TProgressHandler = std::function<void(TCustomFFmpeg& job, int32_t frameNumber, int32_t fps,
                                            int32_t currentDurationMs, float quality, float bitRate,
                                            int64_t currentSize, int32_t totalOutputDurationMs)>;
using TTerminateHandler = std::function<void(TCustomFFmpeg& job)>;

inline constexpr int64_t NoTimestamp = std::numeric_limits<int64_t>::min();

class TCustomFFmpeg : public TJobSettings {
public:
    TCustomFFmpeg();
    virtual ~TCustomFFmpeg();
    TCustomFFmpeg(const TCustomFFmpeg&) = delete;
    TCustomFFmpeg& operator=(const TCustomFFmpeg&) = delete;

    // ---- Life cycle (job.cpp) ----
    // Only with the media libraries loaded: releases everything, resets the settings and
    // makes the option contexts.
    void Prepare();
    // Settings of groups 2 and 3 to their defaults, counts to 0, hook state to its start.
    // What those settings and the hook state hold is freed with them.
    void Reset();
    // Releases the option contexts, files, buffers and hooks. Only with the libraries loaded.
    void FreeJobResources();

    // ---- Run entry (job_run.cpp) ----
    // Returns the suspended worker thread when threaded (the caller starts it; the job owns it
    // and joins it before the next run and when it is destroyed), else runs on the calling
    // thread and returns nullptr. Returns nullptr at once when running or done.
    TFFmpegThread* Run(bool threaded, platform::TConvertPriority priority);
    void RunSync();
    // After a run that raised: removes every output file it created and empties every regular
    // file it overwrote. Whatever part was written (a header, some packets, no trailer) cannot
    // be told from a finished file. Devices, pipes and links are left alone.
    void DiscardOutputFiles();
    void Finish();
    // Any thread: asks the run to end at its next poll; resumes a paused run so that it can.
    void Stop();
    // Any thread: holds every stage of the run at its next pause point (the worker thread last,
    // at its gate), or lets them go on. Nothing without a worker thread.
    void Pause();
    void Resume();
    void SetVerbose(int level);

    // The engine's own log line through LogHandler (level -1 ends a run, 0 to 3 ordinary).
    void Log(int level, const std::string& text);
    void LogFormat(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // ---- Tables (job_tables.cpp): refuse an addition past a table's capacity ----
    // A file added is owned by the job from then on; a refused one stays the caller's.
    int AddInputFile(AVFormatContext* context);
    int AddOutputFile(AVFormatContext* context);
    void AddStreamMap(const TStreamMap& map);
    void AddMetaDataMap(const TMetaDataMap& map);

    // ---- Option text (option_dispatcher.cpp) ----
    // Splits the text into name=value lines and dispatches each in order. An error ends the
    // text at that line; earlier lines stay applied.
    void ApplyOptionText(const std::string& text);
    // Looks the name up (exactly, case-sensitively) and performs its action; unknown names go
    // to SetGenericOption. Raises FFMpegException or platform::EConvertError.
    void DispatchOption(const std::string& name, const std::string& value);
    void IgnoreOption(const std::string& name);
    [[noreturn]] void RefuseOption(const std::string& name);

    // ---- Option value handlers (options_*.cpp); each raises FFMpegException ----
    // Formats (options_formats.cpp)
    void SetFormat(const std::string& value);
    void SetInputFormat(const std::string& value);
    void SetOutputFormat(const std::string& value);
    // Library options by name (options_generic.cpp). Returns whether a generic context or an
    // encoder's or muxer's private options took the name.
    bool SetGenericOption(const std::string& name, const std::string& value);
    bool SetGenericIntOption(const std::string& name, int32_t value);
    // Copies every option set on source (a codec option context: CodecOptionNames of its type;
    // else OptionNames) to target when the option's flags hold all bits of `flags`
    // (AV_OPT_FLAG_*). Both are objects with an AVClass.
    void ApplyContextOptions(void* target, void* source, int flags);
    void SetBitRate(const std::string& name, const std::string& value);
    // Private options kept for an encoder of the media type or for the muxer.
    // The caller owns the returned copy (pass it to avcodec_open2 / avformat_write_header,
    // then to ReportUnusedPrivateOptions, then free it).
    AVDictionary* CopyEncoderPrivateOptions(int mediaType) const;
    AVDictionary* CopyMuxerPrivateOptions() const;
    // Logs each option left in `leftover` as not used by `consumer`, once per name and job.
    void ReportUnusedPrivateOptions(const AVDictionary* leftover, const std::string& consumer);
    // Maps and times (options_maps_times.cpp)
    void SetStreamMap(const std::string& value);
    void SetMetaDataMap(const std::string& value);
    void SetRecordingTime(const std::string& name, const std::string& value);
    void SetRecordingTimeMs(int32_t ms);
    void SetStartTime(const std::string& name, const std::string& value);
    void SetStartTimeUs(int64_t us);
    void SetInputTsOffset(const std::string& name, const std::string& value);
    void SetRecTimestamp(const std::string& name, const std::string& value);
    void SetInputTsScale(const std::string& value);
    // Metadata: an empty value leaves the field as it was.
    void SetTitle(const std::string& value);
    void SetAuthor(const std::string& value);
    void SetCopyright(const std::string& value);
    void SetComment(const std::string& value);
    void SetGenre(const std::string& value);
    void SetAlbum(const std::string& value);
    // Picture and sound formats (options_picture.cpp)
    void SetFrameRate(const std::string& value);
    void SetFrameSize(const std::string& value);
    void SetAspect(const std::string& value);
    void SetPixFmt(const std::string& value);
    void SetSampleFmt(const std::string& value);
    // Crops shrink the current frame size, so they follow the input opening or "s".
    void SetCropTop(int32_t value);
    void SetCropBottom(int32_t value);
    void SetCropLeft(int32_t value);
    void SetCropRight(int32_t value);
    void SetPadTop(int32_t value);
    void SetPadBottom(int32_t value);
    void SetPadLeft(int32_t value);
    void SetPadRight(int32_t value);
    // Red in the lowest byte, then green, then blue.
    void SetPadColor(int32_t color);
    // Codecs, tags, quantisers, statistics, hooks, filters (options_codecs.cpp)
    void SetVideoCodec(const std::string& value);
    void SetAudioCodec(const std::string& value);
    void SetSubtitleCodec(const std::string& value);
    void SetVideoTag(const std::string& value);
    void SetAudioTag(const std::string& value);
    void SetQScale(const std::string& value);
    void SetPass(int32_t value);
    void SetIntraMatrix(const std::string& value);
    void SetInterMatrix(const std::string& value);
    void SetVstats();
    void SetVstatsFile(const std::string& value);
    void AddVideoHook(const std::string& value);
    void AddBitstreamFilter(const std::string& name, const std::string& value);
    void SetProgramId(int32_t value);

    // ---- Input opening (input.cpp, codec_lookup.cpp) ----
    // Opens `fileName` with the pending input settings, reads its stream information, seeks to
    // StartTime, makes one decoder context per stream into InputCodecContexts[file] (made from
    // the stream's parameters for the stream's decoder, not opened), copies the input's picture
    // and sound parameters into the pending fields and registers the file. False: nothing was
    // added, LastErrorText says why. Raises only for a stream of an invalid media type.
    bool OpenInputFile(const std::string& fileName);
    // Whether some input holds a video, an audio, a subtitle stream.
    void CheckInputStreamTypes(bool& hasVideo, bool& hasAudio, bool& hasSubtitle);
    // Of the kinds of stream an output is to have (video, audio, subtitle: `use...`), a kind
    // no input stream of which can be converted is left out, each of its streams named in a
    // log line and in LeftOutStreams, as long as another kind remains. When none would remain
    // the output keeps them, and the run fails naming the file.
    void LeaveOutUnconvertibleKinds(bool& useVideo, bool& useAudio, bool& useSubtitle);
    // An empty name gives AV_CODEC_ID_NONE and true. Otherwise the encoder or decoder of that
    // name ("libfaac" and "libamr_nb" stand for the encoders this library has instead); false
    // with LastErrorText "Unknown %s '%s'" or "Invalid %s type '%s'". `codec` (optional)
    // receives the codec found.
    bool FindCodecId(const std::string& name, AVMediaType type, bool encoder, AVCodecID& id,
                     const AVCodec** codec = nullptr);

    // ---- Output opening (output.cpp, output_streams.cpp) ----
    // Finds the muxer, creates the wanted streams with their encoder contexts, copies the
    // metadata and opens the file for writing. False: LastErrorText says why, nothing stays.
    //
    // State of an output after success, which the transcode relies on:
    // - OutputFiles[i] is made by avformat_alloc_output_context2 (muxer private data with its
    //   defaults); unless the muxer has AVFMT_NOFILE, pb is open (avio_open2, writing). The
    //   header is NOT written: the transcode writes it with CopyMuxerPrivateOptions(). The
    //   format options are applied, max_delay is set, and the muxer's private "preload" (mpeg)
    //   and "loop" (gif) are set on priv_data.
    // - Stream j of the file has OutputCodecContexts[i][j]; OutputStreamCopy[i][j] tells a copy.
    //   A copy's context has no codec (codec_type and, for video, sample_aspect_ratio set).
    //   An encoding stream's context is avcodec_alloc_context3(encoder) (codec set, nullptr
    //   when the library has no encoder for the guessed id, codec_id set either way) with the
    //   generic options applied and: video: width/height (padded), time_base (1/frame rate,
    //   snapped to the encoder's list), framerate, sample_aspect_ratio, pix_fmt, gop_size,
    //   flags (QSCALE with global_quality in lambda, PSNR, PASS1/2, GLOBAL_HEADER),
    //   matrices, rc_override, rc_initial_buffer_occupancy, intra_dc_precision, thread_count,
    //   codec_tag; audio: sample_rate, time_base 1/sample_rate, ch_layout (AudioChannels),
    //   sample_fmt, flags/global_quality, thread_count, codec_tag; subtitle: codec only. It is
    //   not opened. A codec tag the container cannot store is already dropped (see
    //   codec_tags.h; apply the same to copied streams).
    // - The stream's codecpar holds the context's parameters (avcodec_parameters_from_context)
    //   and its metadata the language; the muxer may still change stream time bases at header
    //   time. BitstreamFilterTable[i][j] holds the stream's bitstream filter chain.
    bool OpenOutputFile(const std::string& fileName);
    // Add one stream (and its encoder context) to `output`, which is OutputFiles[i] or the
    // output being opened; raise FFMpegException on failure.
    void NewVideoStream(AVFormatContext* output);
    void NewAudioStream(AVFormatContext* output);
    void NewSubtitleStream(AVFormatContext* output);
    // "newvideo", "newaudio", "newsubtitle": a stream for the last output.
    void AddVideoStreamToLastOutput();
    void AddAudioStreamToLastOutput();
    void AddSubtitleStreamToLastOutput();
    // Whether the filter text names a filter that changes the picture size.
    static bool HasResizingFilter(const std::string& filters);
    // Closes output i's file (deleting it when empty) and frees its encoder contexts and
    // context; the table entry becomes nullptr. The count is the caller's business.
    void ReleaseOutputFile(int index);

    // ---- Target presets (targets.cpp) ----
    // Type "vcd", "svcd", "dvd", "dv" or "dv50"; norm "pal", "ntsc", "film" or anything else
    // for the choice by frame rate, falling back on `defaultNorm`. Raises FFMpegException.
    void ApplyTarget(const std::string& type, const std::string& norm,
                     const std::string& defaultNorm);
    // "target": "[pal-|ntsc-|film-]type".
    void SetTarget(const std::string& value);

    // ---- Transcode (transcode*.cpp) ----
    // Makes the run (transcode_run.h) and executes it; raises its failure.
    void Transcode(AVFormatContext** outputFiles, int outputFileCount, AVFormatContext** inputFiles,
                   int inputFileCount, TStreamMap* streamMaps, int streamMapCount);

    // ======== 1. File and map tables ========
    std::array<binding::InputContextHandle, MaxFiles> InputFiles{};
    int32_t InputFileCount = 0;
    std::array<int64_t, MaxFiles> InputTsOffset{};
    std::array<std::array<double, MaxStreamsPerFile>, MaxFiles> InputTsScale{};
    std::array<binding::FormatContextHandle, MaxFiles> OutputFiles{};
    int32_t OutputFileCount = 0;
    std::array<TStreamMap, MaxStreamMaps> StreamMaps{};
    int32_t StreamMapCount = 0;
    std::array<TMetaDataMap, MaxMetaDataMaps> MetaDataMaps{};
    int32_t MetaDataMapCount = 0;
    std::array<std::array<BitstreamFilterChain, MaxStreamsPerFile>, MaxFiles>
        BitstreamFilterTable{};
    // This library generation keeps no codec context inside a stream: the job owns one decoder
    // context per input stream (made at input opening) and one encoder context per output
    // stream (made at stream creation), indexed like the files' streams.
    std::array<std::vector<binding::CodecContextHandle>, MaxFiles> InputCodecContexts{};
    std::array<std::vector<binding::CodecContextHandle>, MaxFiles> OutputCodecContexts{};

    // ======== Opened files: what the library generation keeps outside its contexts ========
    // Per output file: what its path named before the job opened it (output_file_origin.h).
    std::array<TOutputFileOrigin, MaxFiles> OutputFileOrigins{};
    // The input streams the outputs were opened without (LeaveOutUnconvertibleKinds).
    std::vector<TLeftOutStream> LeftOutStreams;
    // Per output file and stream: the stream is copied, not encoded.
    std::array<std::vector<bool>, MaxFiles> OutputStreamCopy{};
    // Per input file: "re" was given for it (feed no faster than real time).
    std::array<bool, MaxFiles> InputRateEmulation{};
    // Per input file: it was opened at a start time. Its clock then counts from that point, and
    // what it decodes from before it (the seek lands on the key frame before) is not output.
    std::array<bool, MaxFiles> InputCutBeforeStart{};

    // ======== 4. Library option contexts (made by Prepare) ========
    std::array<binding::CodecContextHandle, MediaTypeCount> CodecOptions{};
    binding::FormatContextHandle FormatOptions;
    binding::ScalerHandle ScalerOptions;
    std::vector<std::string> OptionNames;
    // Per media type: the names set on that type's codec option context, which are all that
    // ApplyContextOptions copies from it. A name set for one type alone (the video's "b") must
    // not carry the other contexts' defaults to their encoders.
    std::array<std::vector<std::string>, MediaTypeCount> CodecOptionNames;
    // Options that no generic context knows but an encoder (per media type) or the muxer of this
    // library generation takes privately; handed over when that encoder or muxer opens.
    std::array<binding::DictionaryHandle, MediaTypeCount> EncoderPrivateOptions{};
    binding::DictionaryHandle MuxerPrivateOptions;

    // ======== Option handler state ========
    // The texts the frame-hook arguments point into; a module may keep those pointers.
    std::deque<std::string> VideoHookArgumentTexts;
    // Private options already reported as not used.
    std::set<std::string> ReportedUnusedOptions;

    // ======== 5. Run state ========
    bool Running = false;
    std::atomic<bool> StopRequested{false};
    bool Finished = false;
    bool Terminated = false;
    bool ExceptionRaised = false;
    std::string ExceptionMessage;
    std::string LastErrorText;
    int32_t TotalOutputDurationMs = -1;
    int64_t ProgressIntervalUs = 500000;
    // The worker while its run goes on (cleared by Finish, its last act on the job).
    std::atomic<TFFmpegThread*> WorkerThread{nullptr};

    // ======== 6. Handlers ========
    TBeforeHookHandler BeforeHookHandler;
    TCustomHookHandler CustomHookHandler;
    TLogHandler LogHandler;
    TProgressHandler ProgressHandler;
    TTerminateHandler TerminateHandler;

    // The frame-hook modules "vhook" configured, in order; a run calls them on its pictures.
    binding::FrameHookList FrameHookList;

    // ======== What the last run ended with (its run keeps them while it goes on and hands
    // them back at its end) ========
    // Hook state of the video path: decoded pictures seen, the last answer.
    int32_t HookFrameNumber = 0;
    THookAction HookAction = haContinue;
    // Why the last filter graph configuration failed.
    std::string FilterErrorText;
    int32_t FramesDuplicated = 0;
    int32_t FramesDropped = 0;
    int64_t VideoBytes = 0; // video packet bytes produced (encoded or copied)
    int64_t AudioBytes = 0;
    int64_t GlobalHeaderBytes = 0; // sum of the encoders' extra data sizes

private:
    friend class TRunAttachment;

    std::unique_ptr<TFFmpegThread> worker_;
    // The run in progress, which Pause and Resume reach (TRunAttachment); guarded by runLock_.
    std::mutex runLock_;
    TTranscodeRun* run_ = nullptr;
};

// While it lives, the job's Pause, Resume and Stop reach `run`, and a pause that came first
// holds it.
class TRunAttachment {
public:
    TRunAttachment(TCustomFFmpeg& job, TTranscodeRun& run);
    ~TRunAttachment();
    TRunAttachment(const TRunAttachment&) = delete;
    TRunAttachment& operator=(const TRunAttachment&) = delete;

private:
    TCustomFFmpeg& job_;
};

} // namespace tarnwick::engine

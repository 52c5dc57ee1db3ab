/*
 * Sets up, resets and releases the job's state. Reset returns every setting to its default and
 * clears the tables' counts and the hook and statistics state. Prepare frees what an earlier job
 * left, resets, clears the run flags and creates fresh option-carrier contexts for codecs, formats
 * and the scaler. FreeJobResources releases those contexts, option dictionaries, output and input
 * files and per-job strings, and the destructor stops the worker before freeing anything it might
 * use.
 */
#include "engine/custom_ffmpeg.h"

#include "binding/frame_hooks.h"
#include "binding/media_libraries.h"

namespace tarnwick::engine {

using binding::AV;

TCustomFFmpeg::TCustomFFmpeg() { Reset(); }

TCustomFFmpeg::~TCustomFFmpeg() {
    Stop();
    // The worker uses the job's files and buffers until its body has returned.
    worker_.reset();
    // Runs after the worker is gone, so no running body can touch the released files.
    FreeJobResources();
}

void TCustomFFmpeg::Reset() {
    // Assigning default-constructed bases resets every field of both settings structs at once, so
    // new fields there reset without changes here.
    static_cast<TPendingFileSettings&>(*this) = TPendingFileSettings{};
    static_cast<TRunSettings&>(*this) = TRunSettings{};
    InputFileCount = 0;
    OutputFileCount = 0;
    StreamMapCount = 0;
    MetaDataMapCount = 0;
    ExceptionRaised = false;
    // Hooks are released here as well as in FreeJobResources, so a Reset alone leaves no hooks
    // behind.
    binding::ReleaseFrameHooks(FrameHookList);
    HookFrameNumber = 0;
    HookAction = haContinue;
    FilterErrorText.clear();
    FramesDuplicated = 0;
    FramesDropped = 0;
    LeftOutStreams.clear();
}

void TCustomFFmpeg::Prepare() {
    // Without the media libraries loaded no context can be made, and nothing is touched.
    if (!binding::MediaLibrariesLoaded()) return;
    FreeJobResources();
    Reset();
    Running = false;
    StopRequested = false;
    Finished = false;
    Terminated = false;
    // -1 until a run knows the total output duration.
    TotalOutputDurationMs = -1;
    for (int type = 0; type < MediaTypeCount; ++type) {
        // Contexts without a codec carry every generic option with its default; the media
        // type selects which options apply to them.
        CodecOptions[type].reset(AV.avcodec_alloc_context3(nullptr));
        // A failed allocation leaves that slot empty and is skipped.
        if (CodecOptions[type]) CodecOptions[type]->codec_type = static_cast<AVMediaType>(type);
    }
    FormatOptions.reset(AV.avformat_alloc_context());
    ScalerOptions.reset(AV.sws_alloc_context());
    if (ScalerOptions) {
        AV.av_opt_set_int(ScalerOptions, "srcw", 16, 0);
        AV.av_opt_set_int(ScalerOptions, "srch", 16, 0);
        AV.av_opt_set_int(ScalerOptions, "dstw", 16, 0);
        AV.av_opt_set_int(ScalerOptions, "dsth", 16, 0);
        // The scaler carrier takes the run's SwsFlags, which Reset has just set to SWS_BICUBIC.
        AV.av_opt_set_int(ScalerOptions, "sws_flags", SwsFlags, 0);
    }
}

void TCustomFFmpeg::FreeJobResources() {
    // With the libraries unloaded, nothing is released, since releasing goes through them.
    if (!binding::MediaLibrariesLoaded()) return;

    for (auto& context : CodecOptions)
        context.reset();
    FormatOptions.reset();
    ScalerOptions.reset();
    for (auto& dictionary : EncoderPrivateOptions)
        dictionary.reset();
    MuxerPrivateOptions.reset();

    // Outputs are released by the old count, which is then zeroed, so a second call releases
    // nothing twice.
    for (int i = 0; i < OutputFileCount; ++i)
        ReleaseOutputFile(i);
    OutputFileCount = 0;

    for (int i = 0; i < InputFileCount; ++i) {
        // Each used input slot drops its codec contexts and rate flags before its file is closed.
        InputCodecContexts[i].clear();
        InputRateEmulation[i] = false;
        InputCutBeforeStart[i] = false;
        InputFiles[i].reset();
    }
    InputFileCount = 0;

    IntraMatrix.clear();
    InterMatrix.clear();
    VstatsFileName.clear();
    OptionNames.clear();
    for (auto& names : CodecOptionNames)
        names.clear();
    VideoCodecName.clear();
    AudioCodecName.clear();
    SubtitleCodecName.clear();
    VideoStandard.clear();
    RcOverride.clear();
    AudioLanguage.clear();
    SubtitleLanguage.clear();

    binding::ReleaseFrameHooks(FrameHookList);
}

} // namespace tarnwick::engine

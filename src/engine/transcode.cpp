// The transcode of one run: setup, main loop, end phase, and the release of the run's tables.
#include "engine/custom_ffmpeg.h"

#include "binding/media_libraries.h"

#include <set>

namespace tarnwick::engine {

using binding::AV;

namespace {

// Releases the run's tables on every way out of the transcode. Codecs an error left open stay
// registered: the run entry closes them (CloseRegisteredEncoders, CloseRegisteredDecoders).
struct TRunRelease {
    TCustomFFmpeg& Job;
    TTranscodeTables& Run;
    ~TRunRelease() { Job.ReleaseRun(Run); }
};

} // namespace

void TCustomFFmpeg::Transcode(AVFormatContext** outputFiles, int outputFileCount,
                              AVFormatContext** inputFiles, int inputFileCount,
                              TStreamMap* streamMaps, int streamMapCount) {
    TTranscodeTables run;
    run.OutputFiles = outputFiles;
    run.OutputFileCount = outputFileCount;
    run.InputFiles = inputFiles;
    run.InputFileCount = inputFileCount;
    TRunRelease release{*this, run};
    SetUpRun(run, streamMaps, streamMapCount);
    RunMainLoop(run);
    EndRun(run);
}

void TCustomFFmpeg::SetUpRun(TTranscodeTables& run, const TStreamMap* streamMaps,
                             int streamMapCount) {
    TimerStart = 0;
    VideoBytes = AudioBytes = GlobalHeaderBytes = 0;
    QpHistogramCounts = {};

    BuildInputTables(run);
    CheckOutputs(run, streamMaps, streamMapCount);
    BuildOutputTable(run, streamMaps, streamMapCount);
    for (int n = 0; n < static_cast<int>(run.OutputStreams.size()); ++n)
        PrepareOutputStream(run, n);
    for (int f = 0; f < run.OutputFileCount; ++f)
        AV.av_dump_format(run.OutputFiles[f], f, run.OutputFiles[f]->url, 1);
    LogStreamMapping(run);

    std::set<std::string> reportedOptions;
    OpenOutputEncoders(run, reportedOptions);
    OpenInputDecoders(run);
    for (TInputStreamRecord& ist : run.InputStreams)
        ist.Input.Restart();
    ApplyMetaDataMaps(run);
    OpenBitstreamFilters(run);
    WriteHeaders(run, reportedOptions);
    TimerStart = AV.av_gettime();
}

void TCustomFFmpeg::ReleaseRun(TTranscodeTables& run) {
    // A second pass's statistics text is the caller's to free, not the encoder context's.
    for (TOutputStreamRecord& ost : run.OutputStreams)
        if (ost.EncodingNeeded && ost.Encoder) AV.av_freep(&ost.Encoder->stats_in);
    // The records free what they hold; outputs first, as they point at their inputs.
    run.OutputStreams.clear();
    run.InputStreams.clear();
    run.InputFileRecords.clear();
    run.ReadPacket.reset();
}

} // namespace tarnwick::engine

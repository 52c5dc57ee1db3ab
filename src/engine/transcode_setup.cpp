// First phase of a run: the three tables, the output checks and the source of every output
// stream (maps, program, first free stream of the type, then reuse).
#include "engine/transcode_run.h"

#include "engine/custom_ffmpeg.h"

#include "binding/media_libraries.h"
#include "engine/setup_failure.h"
#include "engine/stream_usability.h"
#include "platform/ffmpeg_exception.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

AVMediaType MediaType(const TInputStreamRecord& ist) { return ist.Stream->codecpar->codec_type; }

// The stream can feed an output stream of the type, copied or re-encoded.
bool Takes(const TInputStreamRecord& ist, AVMediaType type, bool copy) {
    return MediaType(ist) == type && ist.Decoder &&
           WhyStreamUnusable(*ist.Stream, *ist.Decoder, copy).empty();
}

} // namespace

// The order matters: the input tables come before the checks, which read each file's stream count;
// the output table and each output's preparation come before the codecs open; the input streams
// restart only after their decoders are open; PrepareStages runs last because it needs the open
// codecs. The same reportedOptions set goes to both the encoder opening and the header writing.
void TTranscodeRun::SetUp() {
    hooks_ = std::make_unique<TPictureHooks>(job_, *this);
    BuildInputTables();
    CheckOutputs();
    BuildOutputTable();
    for (int n = 0; n < static_cast<int>(outputStreams_.size()); ++n)
        PrepareOutputStream(n);
    for (int f = 0; f < outputFileCount_; ++f)
        AV.av_dump_format(outputFiles_[f], f, outputFiles_[f]->url, 1);
    LogStreamMapping();

    std::set<std::string> reportedOptions;
    OpenOutputEncoders(reportedOptions);
    OpenInputDecoders();
    for (TInputStreamRecord& ist : inputStreams_)
        ist.Input.Restart();
    ApplyMetaDataMaps();
    OpenBitstreamFilters();
    WriteHeaders(reportedOptions);
    PrepareStages();
}

// Runs once per run, after the headers are written and before any stage thread starts.
void TTranscodeRun::PrepareStages() {
    for (TOutputStreamRecord& ost : outputStreams_) {
        TInputStreamRecord& source = inputStreams_[ost.SourceIndex];
        // An output synced to a stream other than its own source gets a slot in the source's
        // ForeignSyncs. The slot is taken before the push, so a new entry's slot is the old size,
        // which is where the push puts it. For example, with an empty list find returns end, the
        // slot becomes 0 and the push lands at 0. A second output with the same sync input then
        // finds it at 0.
        if (ost.SyncInput && ost.SyncInput != &source) {
            std::vector<TInputStreamRecord*>& syncs = source.ForeignSyncs;
            const auto known = std::find(syncs.begin(), syncs.end(), ost.SyncInput);
            ost.SyncSlot = static_cast<int32_t>(known - syncs.begin());
            if (known == syncs.end()) syncs.push_back(ost.SyncInput);
        }
        const int type = ost.Encoder->codec_type;
        // Only copies get a packet limit here, looked up by media type. A type outside MaxFrames,
        // such as a negative unknown type, gets none.
        if (!ost.EncodingNeeded && type >= 0 && type < static_cast<int>(settings_.MaxFrames.size()))
            ost.Output.LimitCopiedPackets(settings_.MaxFrames[type]);
        if (ost.EncodingNeeded && type == AVMEDIA_TYPE_SUBTITLE)
            ost.Subtitle = std::make_unique<TSubtitleOutput>(*ost.Encoder, ost.Stream->time_base,
                                                             settings_.ExitOnError, *this);
        // The picture and sound threads run only when at least one output stream needs them.
        pictureWork_ = pictureWork_ || ost.Video;
        soundWork_ = soundWork_ || ost.Audio;
    }
    // One entry per output stream, indexed like outputStreams_, all starting at zero seconds.
    readSeconds_.assign(outputStreams_.size(), 0.0);
    // The reading writes to every queue; the picture and the sound work to the writing's.
    pictures_.AddWriter();
    // Each writer added here must be matched by one Close from a stage. ReadInputs closes all
    // three queues, and the picture and sound work each close writes_. So writes_ counts the
    // reading plus each of those two threads only when it runs.
    sound_.AddWriter();
    writes_.AddWriter();
    if (pictureWork_) writes_.AddWriter();
    if (soundWork_) writes_.AddWriter();
    // The file size limit compares later positions against this; an output with no IO context
    // keeps 0, and the reading then skips the limit.
    if (AVIOContext* first = outputFiles_[0]->pb)
        firstOutputPosition_ = AV.avio_seek(first, 0, SEEK_CUR);
}

// The streams of all input files go into one flat table. For example, files with 3 and 2 streams
// get FirstStreamIndex 0 and 3, so stream 1 of file 1 sits at index 4.
void TTranscodeRun::BuildInputTables() {
    inputFileRecords_.resize(inputFileCount_);
    int total = 0;
    for (int f = 0; f < inputFileCount_; ++f) {
        TInputFileRecord& record = inputFileRecords_[f];
        record.FirstStreamIndex = total;
        record.StreamCount = static_cast<int32_t>(inputFiles_[f]->nb_streams);
        total += record.StreamCount;
    }
    inputStreams_.resize(total);
    for (int f = 0; f < inputFileCount_; ++f) {
        const TInputFileRecord& file = inputFileRecords_[f];
        // Every stream of a file shares the file's window, built from the run's start and
        // recording time and the file's own cut setting.
        const TOutputWindow window{settings_.StartTime, settings_.RecordingTime,
                                   job_.InputCutBeforeStart[f]};
        for (int s = 0; s < file.StreamCount; ++s) {
            TInputStreamRecord& ist = inputStreams_[file.FirstStreamIndex + s];
            ist.FileIndex = f;
            ist.StreamIndex = s;
            ist.Stream = inputFiles_[f]->streams[s];
            const auto& decoders = job_.InputCodecContexts[f];
            // A stream past the end of the job's decoder list has no decoder; Takes never chooses
            // it, and BuildOutputTable fails if it is picked as a source.
            ist.Decoder = s < static_cast<int>(decoders.size()) ? decoders[s].get() : nullptr;
            // Every stream starts unclaimed; BuildOutputTable clears the flag on each stream it
            // assigns to an output.
            ist.Discard = true;
            ist.Input.Attach(ist.Stream, ist.Decoder, window, *this, settings_.Verbose);
            ist.PictureClock.Window = window;
            ist.Sound.Window = window;
            if (job_.InputRateEmulation[f]) ist.Input.EmulateRealTime();
        }
    }
    // This one packet is reused for every read of the run.
    readPacket_.reset(AV.av_packet_alloc());
    if (!readPacket_) throw FFMpegException("av_mallocz fail");
}

void TTranscodeRun::CheckOutputs() {
    int outputStreams = 0;
    for (int f = 0; f < outputFileCount_; ++f) {
        if (outputFiles_[f]->nb_streams == 0)
            throw FFMpegException("Output file does not contain any stream");
        outputStreams += static_cast<int>(outputFiles_[f]->nb_streams);
    }
    const int streamMapCount = static_cast<int>(streamMaps_.size());
    // BuildOutputTable reads streamMaps_[n] by output stream number, so the counts must be equal.
    if (streamMapCount > 0 && streamMapCount != outputStreams)
        throw FFMpegException("Number of stream maps must match number of output streams");
    const auto streamExists = [this](int file, int stream) {
        return file >= 0 && file < inputFileCount_ && stream >= 0 &&
               stream < inputFileRecords_[file].StreamCount;
    };
    for (const TStreamMap& map : streamMaps_) {
        if (!streamExists(map.FileIndex, map.StreamIndex))
            FailWithNumbers("Could not find input stream #%d.%d", map.FileIndex, map.StreamIndex);
        // The sync stream is checked as well because BuildOutputTable takes its table entry
        // without further bounds checks.
        if (!streamExists(map.SyncFileIndex, map.SyncStreamIndex))
            FailWithNumbers("Could not find sync stream #%d.%d", map.SyncFileIndex,
                            map.SyncStreamIndex);
    }
}

int TTranscodeRun::FindProgramStream(AVMediaType type, bool copy) const {
    for (int f = 0; f < inputFileCount_; ++f) {
        const AVFormatContext* input = inputFiles_[f];
        for (unsigned p = 0; p < input->nb_programs; ++p) {
            const AVProgram* program = input->programs[p];
            if (program->id != settings_.ProgramId) continue;
            for (unsigned i = 0; i < program->nb_stream_indexes; ++i) {
                // Program stream indexes count within their file; adding FirstStreamIndex turns
                // them into table indexes.
                const int index = inputFileRecords_[f].FirstStreamIndex +
                                  static_cast<int>(program->stream_index[i]);
                if (index >= static_cast<int>(inputStreams_.size())) continue;
                const TInputStreamRecord& ist = inputStreams_[index];
                // Only unclaimed streams count, so each output of a program gets a different
                // stream while one is free.
                if (ist.Discard && Takes(ist, type, copy)) return index;
            }
        }
    }
    return -1;
}

void TTranscodeRun::BuildOutputTable() {
    int total = 0;
    for (int f = 0; f < outputFileCount_; ++f)
        total += static_cast<int>(outputFiles_[f]->nb_streams);
    // Made in place: a record holds atomics, which do not move.
    outputStreams_ = std::vector<TOutputStreamRecord>(total);
    const bool mapped = !streamMaps_.empty();
    int n = 0;
    for (int f = 0; f < outputFileCount_; ++f) {
        AVFormatContext* output = outputFiles_[f];
        for (int s = 0; s < static_cast<int>(output->nb_streams); ++s, ++n) {
            TOutputStreamRecord& ost = outputStreams_[n];
            ost.FileIndex = f;
            ost.StreamIndex = s;
            ost.Stream = output->streams[s];
            const auto& encoders = job_.OutputCodecContexts[f];
            ost.Encoder = s < static_cast<int>(encoders.size()) ? encoders[s].get() : nullptr;
            if (!ost.Encoder) throw FFMpegException("invalid codec_type of output stream");
            const auto& copies = job_.OutputStreamCopy[f];
            // An output re-encodes unless the job's copy list has a true entry for it; a missing
            // entry means re-encoding.
            ost.EncodingNeeded = !(s < static_cast<int>(copies.size()) && copies[s]);
            const AVMediaType type = ost.Encoder->codec_type;
            // Only video and audio packet bytes are counted for the progress report; other types
            // get no counter.
            int64_t* byteCounter = type == AVMEDIA_TYPE_VIDEO   ? &videoBytes_
                                   : type == AVMEDIA_TYPE_AUDIO ? &audioBytes_
                                                                : nullptr;
            ost.Output.Attach(output, ost.Stream, s, ost.Encoder, byteCounter, *this,
                              settings_.ExitOnError);

            const bool copy = !ost.EncodingNeeded;
            int source = -1;
            // A source comes from the map, else from the chosen program, else from the first
            // unclaimed usable stream of the type. For example, two audio inputs and three audio
            // outputs give streams 0 and 1 to the first two outputs. The third output then falls
            // through to the reuse loop below and gets the last usable audio stream.
            if (mapped) {
                const TStreamMap& map = streamMaps_[n];
                source = inputFileRecords_[map.FileIndex].FirstStreamIndex + map.StreamIndex;
                if (MediaType(inputStreams_[source]) != type) {
                    AV.av_dump_format(output, f, output->url, 1);
                    char text[256];
                    std::snprintf(text, sizeof text,
                                  "Codec type mismatch for mapping #%d.%d -> #%d.%d", map.FileIndex,
                                  map.StreamIndex, f, s);
                    throw FFMpegException(text);
                }
            } else if (settings_.ProgramId != 0) {
                source = FindProgramStream(type, copy);
            } else {
                for (int i = 0; i < static_cast<int>(inputStreams_.size()) && source < 0; ++i)
                    if (inputStreams_[i].Discard && Takes(inputStreams_[i], type, copy)) source = i;
            }
            // Every input stream of the type is taken: the last one feeds this output too. A
            // stream that cannot be converted comes last, for the failure below to name it.
            if (source < 0 && settings_.ProgramId == 0)
                for (int i = 0; i < static_cast<int>(inputStreams_.size()); ++i)
                    if (Takes(inputStreams_[i], type, copy)) source = i;
            // When no usable stream is found, the last stream of the type is chosen anyway, so
            // that the WhyStreamUnusable check below names it in its failure.
            if (source < 0 && settings_.ProgramId == 0)
                for (int i = 0; i < static_cast<int>(inputStreams_.size()); ++i)
                    if (MediaType(inputStreams_[i]) == type) source = i;
            // Reached when no input stream has the type, or when a program is set and none of its
            // streams fits.
            if (source < 0) {
                AV.av_dump_format(output, f, output->url, 1);
                FailWithNumbers("Could not find input stream matching output stream #%d.%d", f, s);
            }
            ost.SourceIndex = source;
            TInputStreamRecord& ist = inputStreams_[source];
            if (!ist.Decoder) throw FFMpegException("invalid codec_type of input file");
            if (const std::string why = WhyStreamUnusable(*ist.Stream, *ist.Decoder, copy);
                !why.empty()) {
                char text[1024];
                std::snprintf(text, sizeof text,
                              "Input stream #%d.%d of '%s' cannot be converted (%s)", ist.FileIndex,
                              ist.StreamIndex, inputFiles_[ist.FileIndex]->url, why.c_str());
                throw FFMpegException(text);
            }
            // The stream is marked as claimed; the free-stream searches skip it for later outputs,
            // but the reuse loop may still pick it.
            ist.Discard = false;
            if (mapped) {
                const TStreamMap& map = streamMaps_[n];
                ost.SyncInput =
                    &inputStreams_[inputFileRecords_[map.SyncFileIndex].FirstStreamIndex +
                                   map.SyncStreamIndex];
            } else {
                // Without maps an output syncs to its own source, which PrepareStages gives no
                // foreign slot.
                ost.SyncInput = &ist;
            }
        }
    }
}

} // namespace tarnwick::engine

/*
 * Appends input files, output files, stream maps and metadata maps to the job's fixed tables. Each
 * add throws FFMpegException when its table is full; otherwise it stores the entry at the current
 * count and increments it.
 */
#include "engine/custom_ffmpeg.h"

#include "platform/ffmpeg_exception.h"

namespace tarnwick::engine {

using platform::FFMpegException;

int TCustomFFmpeg::AddInputFile(AVFormatContext* context) {
    // When full, the context is stored in no slot.
    if (InputFileCount >= MaxFiles)
        throw FFMpegException("Too many input files: the input file table holds 20");
    InputFiles[InputFileCount].reset(context);
    // The returned index is the file's slot, counted from 0.
    return InputFileCount++;
}

int TCustomFFmpeg::AddOutputFile(AVFormatContext* context) {
    if (OutputFileCount >= MaxFiles)
        throw FFMpegException("Too many output files: the output file table holds 20");
    OutputFiles[OutputFileCount].reset(context);
    return OutputFileCount++;
}

void TCustomFFmpeg::AddStreamMap(const TStreamMap& map) {
    if (StreamMapCount >= MaxStreamMaps)
        throw FFMpegException("Too many stream maps: the stream map table holds 400");
    // Maps are copied into the table.
    StreamMaps[StreamMapCount++] = map;
}

void TCustomFFmpeg::AddMetaDataMap(const TMetaDataMap& map) {
    if (MetaDataMapCount >= MaxMetaDataMaps)
        throw FFMpegException("Too many metadata maps: the metadata map table holds 20");
    MetaDataMaps[MetaDataMapCount++] = map;
}

} // namespace tarnwick::engine

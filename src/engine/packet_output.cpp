// The way out of the engine for every packet: encoding a frame into packets, copying a source's
// packets, the bitstream filter chain of the stream, and the muxer.
#include "engine/packet_output.h"

#include "binding/media_libraries.h"
#include "engine/open_errors.h"
#include "platform/ffmpeg_exception.h"

#include <cstring>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// This generation reports an encoded frame's quality, picture type and plane errors as side
// data of its packet.
void NoteCodedFrame(TCodedFrameInfo& coded, const AVPacket* packet) {
    // Validity and the key flag are set even when the packet carries no quality side data.
    coded.Valid = true;
    coded.KeyFrame = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    size_t size = 0;
    const uint8_t* stats = AV.av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &size);
    // The side data holds a 4-byte quality, then a picture-type byte and an error-count byte, then
    // 8-byte plane errors from offset 8. Shorter data leaves the previous frame's quality, type
    // and errors in place.
    if (!stats || size < 6) return;
    uint32_t quality = 0;
    std::memcpy(&quality, stats, sizeof quality);
    coded.Quality = static_cast<int32_t>(quality);
    coded.PictType = stats[4];
    const int errorCount = stats[5];
    // Planes beyond the error count, or beyond the data, read as 0. For example, a count of 3 in
    // 40 bytes fills planes 0–2 from offsets 8, 16 and 24, and sets plane 3 to 0.
    for (int plane = 0; plane < 4; ++plane) {
        const size_t offset = 8 + 8 * static_cast<size_t>(plane);
        if (plane < errorCount && offset + 8 <= size)
            std::memcpy(&coded.Error[plane], stats + offset, sizeof coded.Error[plane]);
        else
            coded.Error[plane] = 0;
    }
}

} // namespace

// Must precede every other call: the pointers stored here are used unchecked, and the scratch
// packet is used by FilterAndMux to keep a copy of the unfiltered input.
void TPacketOutput::Attach(AVFormatContext* file, AVStream* stream, int streamIndex,
                           AVCodecContext* encoder, int64_t* byteCounter, TRunHost& host,
                           bool exitOnError) {
    file_ = file;
    stream_ = stream;
    streamIndex_ = streamIndex;
    encoder_ = encoder;
    byteCounter_ = byteCounter;
    host_ = &host;
    exitOnError_ = exitOnError;
    filterPacket_.reset(AV.av_packet_alloc());
    if (!filterPacket_) throw FFMpegException("av_mallocz fail");
}

// Each filter takes the previous filter's output parameters and time base. The stream then takes
// the last filter's output parameters, so its parameters describe the filtered packets. An empty
// chain leaves the stream unchanged.
void TPacketOutput::OpenBitstreamFilters(const BitstreamFilterChain& chain, int fileIndex) {
    const AVCodecParameters* parameters = stream_->codecpar;
    AVRational timeBase = stream_->time_base;
    for (const AVBitStreamFilter* definition : chain) {
        binding::BitstreamFilterHandle& slot = filters_.emplace_back();
        if (AV.av_bsf_alloc(definition, slot.Receive()) < 0)
            throw FFMpegException("av_mallocz fail");
        AVBSFContext* filter = slot;
        filter->time_base_in = timeBase;
        if (AV.avcodec_parameters_copy(filter->par_in, parameters) < 0 ||
            AV.av_bsf_init(filter) < 0) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "Could not open the bitstream filter %s for stream #%d.%d",
                          definition->name, fileIndex, streamIndex_);
            throw FFMpegException(text);
        }
        parameters = filter->par_out;
        timeBase = filter->time_base_out;
    }
    if (!chain.empty() && AV.avcodec_parameters_copy(stream_->codecpar, parameters) < 0)
        throw FFMpegException("av_mallocz fail");
}

// The last muxed timestamp in seconds, for example pts 90000 in 1/90000 gives 1.0. Before anything
// is muxed it is 0.
double TPacketOutput::OutputTime() const {
    if (lastPts_ == AV_NOPTS_VALUE) return 0;
    return static_cast<double>(lastPts_) * av_q2d(stream_->time_base);
}

void TPacketOutput::WriteEncoded(AVPacket* packet) {
    NoteCodedFrame(codedFrame_, packet);
    // Counts the encoded size, before any bitstream filter changes the packet.
    if (byteCounter_) *byteCounter_ += packet->size;
    Write(packet);
}

void TPacketOutput::Copy(AVPacket* packet, AVRational sourceTimeBase, int64_t sourcePts) {
    const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    // Copying begins only at a key frame, and copyLimit_ caps how many packets are copied. A
    // dropped packet is unreferenced so that no reference to its data stays behind.
    if ((copiedPackets_ == 0 && !key) || copiedPackets_ >= copyLimit_) {
        AV.av_packet_unref(packet);
        return;
    }
    codedFrame_.Valid = true;
    codedFrame_.KeyFrame = key;
    if (byteCounter_) *byteCounter_ += packet->size;
    const AVRational to = stream_->time_base;
    const int64_t dts = packet->dts;
    // Timestamps move from the source's time base to the stream's, so pts 180000 in 1/90000
    // becomes 2000 in 1/1000. A missing dts is taken from sourcePts, which is in microseconds.
    packet->pts = packet->pts != AV_NOPTS_VALUE ? AV.av_rescale_q(packet->pts, sourceTimeBase, to)
                                                : AV_NOPTS_VALUE;
    packet->dts = dts != AV_NOPTS_VALUE ? AV.av_rescale_q(dts, sourceTimeBase, to)
                                        : AV.av_rescale_q(sourcePts, AV_TIME_BASE_Q, to);
    packet->duration = AV.av_rescale_q(packet->duration, sourceTimeBase, to);
    // A byte position in the source has no meaning in the output.
    packet->pos = -1;
    Write(packet);
    ++copiedPackets_;
}

void TPacketOutput::Write(AVPacket* packet) { FilterAndMux(packet, 0); }

// Sends the packet through filters `first` onwards and muxes whatever comes out. A filter that
// fails lets the packet go on without its change; one that keeps the packet back for more input
// writes nothing now.
void TPacketOutput::FilterAndMux(AVPacket* packet, size_t first) {
    // The end of the chain. The last timestamp is tracked from pts, or from dts when pts is
    // missing. The packet is unreferenced whether the write succeeds or not, and a failed write
    // throws.
    if (first == filters_.size()) {
        packet->stream_index = streamIndex_;
        if (packet->pts != AV_NOPTS_VALUE)
            lastPts_ = packet->pts;
        else if (packet->dts != AV_NOPTS_VALUE)
            lastPts_ = packet->dts;
        const int result = AV.av_interleaved_write_frame(file_, packet);
        AV.av_packet_unref(packet);
        if (result < 0)
            throw FFMpegException(OpenErrorText("av_interleaved_write_frame()", result));
        return;
    }
    AVBSFContext* filter = filters_[first];
    // A reference to the input is kept so that, if this filter fails, the unfiltered packet can
    // continue down the chain.
    AVPacket* unfiltered = filterPacket_;
    AV.av_packet_unref(unfiltered);
    int result = AV.av_packet_ref(unfiltered, packet);
    if (result >= 0) result = AV.av_bsf_send_packet(filter, packet);
    if (result >= 0) result = AV.av_bsf_receive_packet(filter, packet);
    // The filter is holding the packet for more input, so nothing reaches the rest of the chain
    // now.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
        AV.av_packet_unref(unfiltered);
        AV.av_packet_unref(packet);
        return;
    }
    if (result < 0) {
        ReportFilterFailure(filter, result);
        AV.av_packet_unref(packet);
        AV.av_packet_move_ref(packet, unfiltered);
        FilterAndMux(packet, first + 1);
        return;
    }
    AV.av_packet_unref(unfiltered);
    // One input can come out as several packets. Each goes through the rest of the chain, with
    // recursion as deep as the chain, until the filter asks for more input or reports its end; any
    // other code is reported.
    do {
        FilterAndMux(packet, first + 1);
        result = AV.av_bsf_receive_packet(filter, packet);
    } while (result >= 0);
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) ReportFilterFailure(filter, result);
}

// The message names the filter, the stream and the encoder, or "copy" when there is none.
// ReportOrRaise gets the exitOnError flag that was given to Attach.
void TPacketOutput::ReportFilterFailure(const AVBSFContext* filter, int code) {
    char text[1024];
    std::snprintf(text, sizeof text, "%s failed for stream %d, codec %s", filter->filter->name,
                  streamIndex_, encoder_ && encoder_->codec ? encoder_->codec->name : "copy");
    ReportOrRaise(*host_, exitOnError_, OpenErrorText(text, code));
}

} // namespace tarnwick::engine

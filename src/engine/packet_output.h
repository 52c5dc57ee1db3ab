#pragma once
// The last stage of an output stream: the packets of its encoder, or those copied from its
// source, go through the stream's bitstream filters into the muxer. Every packet a run writes
// reaches its output file here and nowhere else.
//
// Threads: the run's writing stage.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/job_settings.h"
#include "engine/run_host.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace tarnwick::engine {

// What this library generation reports about an encoded frame: the packet's flags and its
// quality side data (AV_PKT_DATA_QUALITY_STATS). Filled for every encoded packet written.
struct TCodedFrameInfo {
    bool Valid = false; // some packet was received from the encoder
    bool KeyFrame = false;
    int32_t Quality = 0; // lambda; divide by FF_QP2LAMBDA for the quantiser
    int32_t PictType = AV_PICTURE_TYPE_NONE;
    uint64_t Error[4] = {0, 0, 0, 0}; // per plane, with AV_CODEC_FLAG_PSNR
};

class TPacketOutput {
public:
    // Ties the stage to stream `streamIndex` of the muxer `file` and to the stream's encoder
    // context (for a copy, the context that carries the copy's time base; only its codec's name
    // is read, for messages); none of them is owned. `byteCounter` (optional) is the run's
    // count of the stream kind's packet bytes. Raises "av_mallocz fail" when its packets cannot
    // be had.
    void Attach(AVFormatContext* file, AVStream* stream, int streamIndex, AVCodecContext* encoder,
                int64_t* byteCounter, TRunHost& host, bool exitOnError);
    // The stream's chain of bitstream filters, fed with the stream's parameters; what the last
    // one puts out becomes the stream's parameters. Raises "Could not open the bitstream filter
    // %s for stream #%d.%d".
    void OpenBitstreamFilters(const BitstreamFilterChain& chain, int fileIndex);
    // A copied stream writes at most this many packets.
    void LimitCopiedPackets(int32_t limit) { copyLimit_ = limit; }

    // A packet of the stream's encoder (TStreamEncoder), in Stream()->time_base: bytes counted,
    // CodedFrame filled, written. Consumed as Write consumes it.
    void WriteEncoded(AVPacket* packet);
    // A packet of the stream's source as it is, from the first key packet on and up to the
    // copy limit: timestamps rescaled from `sourceTimeBase`, a packet without a decoding time
    // stamped at `sourcePts` (µs, the source's clock). The copied packets count as the stream's
    // frames. The packet is consumed (left blank).
    void Copy(AVPacket* packet, AVRational sourceTimeBase, int64_t sourcePts);
    // A packet in Stream()->time_base. It is consumed (left blank) in every case; raises on a
    // failed write.
    void Write(AVPacket* packet);

    AVStream* Stream() const { return stream_; }
    // The pts (in Stream()->time_base) of the last packet written: the muxer's running
    // timestamp of the stream; AV_NOPTS_VALUE before the first.
    int64_t LastPts() const { return lastPts_; }
    // Seconds of output by the muxer's running timestamp (0 before the first packet).
    double OutputTime() const;
    const TCodedFrameInfo& CodedFrame() const { return codedFrame_; }
    // Packets copied so far (the frames of a copied stream).
    int32_t CopiedPackets() const { return copiedPackets_; }

private:
    void FilterAndMux(AVPacket* packet, size_t first);
    void ReportFilterFailure(const AVBSFContext* filter, int code);

    AVFormatContext* file_ = nullptr;
    AVStream* stream_ = nullptr;
    int streamIndex_ = 0;
    AVCodecContext* encoder_ = nullptr;
    int64_t* byteCounter_ = nullptr;
    TRunHost* host_ = nullptr;
    bool exitOnError_ = false;
    std::vector<binding::BitstreamFilterHandle> filters_;
    // Keeps a packet while a bitstream filter works on it.
    binding::PacketHandle filterPacket_;
    int64_t lastPts_ = AV_NOPTS_VALUE;
    TCodedFrameInfo codedFrame_;
    int32_t copiedPackets_ = 0;
    int32_t copyLimit_ = INT32_MAX;
};

} // namespace tarnwick::engine

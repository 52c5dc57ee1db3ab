// One packet of one input stream on its way to the outputs that take the stream: copied as it
// is, or decoded by the stream's decoder stage and each frame handed to the stream's video path
// or straight to its audio outputs, then to every re-encoded output. At the end of the input
// the same way is drained.
#include "engine/custom_ffmpeg.h"

#include "binding/media_libraries.h"
#include "engine/audio_volume.h"
#include "platform/ffmpeg_exception.h"

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// Where the decoded frames and the pictures of one input stream go: its video path, then
// every re-encoded output of the stream.
class TStreamFeed final : public TFrameConsumer, public TPictureConsumer {
public:
    TStreamFeed(TCustomFFmpeg& job, TInputStreamRecord& ist, int index, TTranscodeTables& run)
        : job_(job), ist_(ist), index_(index), run_(run) {}

    void TakeFrame(AVFrame* frame) override {
        if (ist_.Decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (ist_.Video) ist_.Video->TakePicture(frame, ist_.Input, *this);
            return;
        }
        if (job_.AudioVolume != 256) ApplyAudioVolume(*frame, job_.AudioVolume);
        ist_.Input.EmulateRate();
        // Sound chunks may straddle the start: the audio path cuts them to the sample.
        job_.FeedEncoders(index_, run_, ist_, frame);
    }
    void TakePicture(AVFrame* picture) override { job_.FeedEncoders(index_, run_, ist_, picture); }

private:
    TCustomFFmpeg& job_;
    TInputStreamRecord& ist_;
    int index_;
    TTranscodeTables& run_;
};

} // namespace

int TCustomFFmpeg::DecodePacket(TInputStreamRecord& ist, int index, TTranscodeTables& run,
                                const AVPacket& packet) {
    ist.Input.TakePacketTime(packet);
    if (ist.Input.InOutputWindow()) CopyPacket(ist, index, run, packet);
    if (!ist.DecodingNeeded) {
        ist.Input.SkipPacket();
        return 0;
    }
    switch (ist.Decoder->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
    case AVMEDIA_TYPE_VIDEO: {
        TStreamFeed feed(*this, ist, index, run);
        return ist.Input.Decode(packet, feed) ? 0 : -1;
    }
    case AVMEDIA_TYPE_SUBTITLE: return DecodeSubtitle(ist, index, run, packet);
    default: return -1;
    }
}

int TCustomFFmpeg::DrainInputStream(TInputStreamRecord& ist, int index, TTranscodeTables& run) {
    // Subtitles are decoded one per packet and have nothing to drain.
    const AVMediaType type = ist.Decoder->codec_type;
    if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) return 0;
    TStreamFeed feed(*this, ist, index, run);
    const bool drained = ist.Input.Drain(feed);
    if (ist.Video) ist.Video->Drain(ist.Input, feed);
    DrainEncoders(index, run);
    return drained ? 0 : -1;
}

void TCustomFFmpeg::FeedEncoders(int index, TTranscodeTables& run, TInputStreamRecord& ist,
                                 AVFrame* frame) {
    run.ForEachOutputOf(index, true, [&](TOutputStreamRecord& ost, AVFormatContext*) {
        switch (ost.Encoder->codec_type) {
        case AVMEDIA_TYPE_AUDIO: AudioOutput(ost, ist, frame); break;
        case AVMEDIA_TYPE_VIDEO:
            if (const int frameSize = VideoOutput(ost, ist, frame);
                !VstatsFileName.empty() && frameSize > 0)
                WriteFrameStatistics(ost, frameSize);
            break;
        case AVMEDIA_TYPE_SUBTITLE: break; // fed by DecodeSubtitle
        default: throw FFMpegException("invalid codec_type");
        }
    });
}

int TCustomFFmpeg::VideoOutput(TOutputStreamRecord& ost, TInputStreamRecord& ist,
                               AVFrame* picture) {
    const TInputStreamRecord& sync = ost.SyncInput ? *ost.SyncInput : ist;
    return ost.Video->Output(picture, sync.Input.Pts(), ist.Input.Quality());
}

void TCustomFFmpeg::AudioOutput(TOutputStreamRecord& ost, TInputStreamRecord& ist,
                                AVFrame* samples) {
    const TInputStreamRecord& sync = ost.SyncInput ? *ost.SyncInput : ist;
    ost.Audio->Output(samples, ist.Input, sync.Input);
}

int TCustomFFmpeg::DecodeSubtitle(TInputStreamRecord& ist, int index, TTranscodeTables& run,
                                  const AVPacket& packet) {
    AVSubtitle subtitle{};
    // The decoded texts and pictures are freed on every way out.
    struct TSubtitleRelease {
        AVSubtitle& Subtitle;
        ~TSubtitleRelease() { AV.avsubtitle_free(&Subtitle); }
    } release{subtitle};
    int gotSubtitle = 0;
    // The decoder does not change the packet; the library's signature predates const.
    if (AV.avcodec_decode_subtitle2(ist.Decoder, &subtitle, &gotSubtitle,
                                    const_cast<AVPacket*>(&packet)) < 0)
        return -1;
    if (!gotSubtitle || !ist.Input.InOutputWindow()) return 0;
    run.ForEachOutputOf(index, true, [&](TOutputStreamRecord& ost, AVFormatContext*) {
        if (ost.Encoder->codec_type != AVMEDIA_TYPE_SUBTITLE)
            throw FFMpegException("invalid codec_type");
        WriteSubtitle(ost, packet.pts, &subtitle, ist);
    });
    return 0;
}

// The packet as it is, for every copied output of this stream.
void TCustomFFmpeg::CopyPacket(TInputStreamRecord& ist, int index, TTranscodeTables& run,
                               const AVPacket& packet) {
    run.ForEachOutputOf(index, false, [&](TOutputStreamRecord& ost, AVFormatContext*) {
        ost.Output.Copy(packet, ist.Stream->time_base, ist.Input.Pts());
    });
}

// After the decoder's last frame: what the audio paths still hold, then every encoder's
// delayed packets.
void TCustomFFmpeg::DrainEncoders(int index, TTranscodeTables& run) {
    run.ForEachOutputOf(index, true, [&](TOutputStreamRecord& ost, AVFormatContext*) {
        if (ost.Audio) ost.Audio->Drain();
        if (ost.Video) ost.Video->Drain();
        // Subtitles keep nothing back.
    });
}

void TCustomFFmpeg::WritePacket(AVPacket* packet, TOutputStreamRecord& ost) {
    ost.Output.Write(packet);
}

} // namespace tarnwick::engine

// How far a run is: the console-style status line, the progress handler's figures, the summary
// of the bytes written, and the per-frame video statistics file. All of it on the writing stage,
// which moves the figures.
#include "engine/transcode_run.h"

#include "engine/custom_ffmpeg.h"

#include "binding/media_libraries.h"
#include "platform/ffmpeg_exception.h"

#include <cmath>
#include <cstdarg>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// Turns a squared error already divided by the peak 255² into decibels as -10·log10: a ratio of
// 0.001 gives 30 dB.
double Psnr(double error) { return -10.0 * std::log(error) / std::log(10.0); }

// A copied stream has no quantiser and reports -1; otherwise the coded frame's quality, a lambda,
// is divided by FF_QP2LAMBDA, so a quality of 236 gives 2.0.
float Quantiser(const TOutputStreamRecord& ost) {
    if (!ost.EncodingNeeded) return -1;
    return static_cast<float>(ost.Output.CodedFrame().Quality) / FF_QP2LAMBDA;
}

// The status line: pieces appended into one fixed buffer, cut at its end.
class TStatusLine {
public:
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // Once the text reaches the last byte of the buffer, later pieces are dropped.
        if (length_ >= sizeof text_ - 1) return;
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(text_ + length_, sizeof text_ - length_, format, args);
        va_end(args);
        // vsnprintf returns the length it would have written, so the length is clamped to 1023; a
        // cut piece makes every later Append return at once.
        if (written > 0)
            length_ = std::min(sizeof text_ - 1, length_ + static_cast<size_t>(written));
    }
    const char* Text() const { return text_; }

private:
    char text_[1024] = {};
    size_t length_ = 0;
};

int64_t OutputSize(AVFormatContext* output) {
    AVIOContext* io = output->pb;
    if (!io) return 0;
    const int64_t size = AV.avio_size(io);
    // When the size cannot be told, the position reached by writing is taken instead.
    return size >= 0 ? size : AV.avio_seek(io, 0, SEEK_CUR);
}

} // namespace

// Builds the status line from the first video stream's frame count, speed, quantiser and PSNR,
// plus the quantiser of every later video stream. It takes the smallest positive output time over
// all streams and hands the figures to the progress handler or the log; when final, it also logs
// the byte summary.
void TTranscodeRun::ProgressReport(bool final) {
    // The size and the bitrate count only the first output file.
    const int64_t totalSize = OutputSize(outputFiles_[0]);
    TStatusLine line;
    // -1 means not known yet; the output time keeps its 1e10 until some stream reports a positive
    // time.
    int32_t frameNumber = -1;
    int32_t fps = -1;
    float q = -1.0f;
    double outputTime = 1e10;
    bool videoSeen = false;
    for (const TOutputStreamRecord& ost : outputStreams_) {
        const AVCodecContext* encoder = ost.Encoder;
        // Only the first video stream gives frame, fps and PSNR; each later video stream adds just
        // its quantiser.
        if (encoder->codec_type == AVMEDIA_TYPE_VIDEO && videoSeen) {
            line.Append("q=%2.1f ", Quantiser(ost));
        } else if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoSeen = true;
            const float elapsed = static_cast<float>(AV.av_gettime() - timerStart_) / 1000000.0f;
            frameNumber = ost.FrameNumber();
            // Until the first video picture is counted nothing is reported, not even the final
            // summary.
            if (frameNumber < 1) return;
            // Frames per second are rounded to the nearest and are 0 during the first second: 250
            // frames after 10 s gives 25.
            fps = elapsed > 1 ? static_cast<int32_t>(frameNumber / elapsed + 0.5f) : 0;
            q = Quantiser(ost);
            line.Append("frame=%5d fps=%3d q=%3.1f ", frameNumber, fps, q);
            if (final) line.Append("L");
            if (settings_.QpHistogram) {
                // The rounded quantiser counts in the histogram only when it is in range, so the
                // -1 of a copied stream is skipped.
                const int qp = static_cast<int>(std::lrint(q));
                if (qp >= 0 && qp < static_cast<int>(qpHistogram_.size())) qpHistogram_[qp] += 1;
                // Each of the first 32 bins shows as one hex digit, the rounded log2 of its count
                // plus one: 7 counts give 3.
                for (int j = 0; j < 32; ++j)
                    line.Append("%X", static_cast<int>(std::lrint(std::log2(qpHistogram_[j] + 1))));
            }
            if (encoder->flags & AV_CODEC_FLAG_PSNR) {
                double errorSum = 0;
                double scaleSum = 0;
                line.Append("PSNR=");
                for (int j = 0; j < 3; ++j) {
                    // The final line takes the encoder's error totals over the whole run, so the
                    // scale is multiplied by the frame count; other lines take the last coded
                    // frame's error.
                    double error = static_cast<double>(final ? encoder->error[j]
                                                             : ost.Output.CodedFrame().Error[j]);
                    double scale =
                        static_cast<double>(encoder->width) * encoder->height * 255.0 * 255.0;
                    if (final) scale *= frameNumber;
                    // U and V get a quarter of the luma scale, as for 4:2:0 chroma: a 640×480
                    // picture scales Y by 307200·255² and U and V by a quarter of that.
                    if (j) scale /= 4;
                    errorSum += error;
                    scaleSum += scale;
                    line.Append("%c:%2.2f ", "YUV"[j], Psnr(error / scale));
                }
                // The overall figure weights the planes by their scales.
                line.Append("*:%2.2f ", Psnr(errorSum / scaleSum));
            }
        }
        // A stream that has written nothing has no pts and gives no time.
        if (ost.Output.LastPts() != AV_NOPTS_VALUE) {
            const double pts = ost.Output.OutputTime();
            if (pts > 0 && pts < outputTime) outputTime = pts;
        }
    }
    // Until some stream has a positive timestamp the time is unknown; the handler gets 0 then.
    const bool timeKnown = outputTime < 1e10;
    // The 10 ms floor keeps the bitrate division below finite.
    if (outputTime < 0.01) outputTime = 0.01;

    // Size, time and bitrate are built only when a handler, verbose logging or the final report
    // needs them.
    if (progress_ || settings_.Verbose > 0 || final) {
        // Bytes are turned into kbit/s: 1,250,000 bytes in 10 s gives 1000.
        const double bitRate = static_cast<double>(totalSize) * 8 / outputTime / 1000;
        line.Append("size=%8.0fkB time=%0.2f bitrate=%6.1fkbits/s",
                    static_cast<double>(totalSize) / 1024, outputTime, bitRate);
        if (settings_.Verbose > 1)
            line.Append(" dup=%d drop=%d", framesDuplicated_.load(), framesDropped_.load());
        // With a handler set, the figures go to it and the line is not logged.
        if (progress_) {
            const auto durationMs = timeKnown ? static_cast<int32_t>(outputTime * 1000) : 0;
            std::lock_guard lock(handlerLock_);
            progress_(job_, frameNumber, fps, durationMs, q, static_cast<float>(bitRate), totalSize,
                      totalOutputDurationMs_);
        } else if (settings_.Verbose >= 0 && log_) {
            Log(1, line.Text());
        }
    }

    if (final && settings_.Verbose >= 0 && log_) {
        // The overhead is what the container adds over the payload: 1,050 kB written for 1,000 kB
        // of payload gives 5%.
        const double raw = static_cast<double>(videoBytes_ + audioBytes_ + globalHeaderBytes_);
        // Nothing written: no overhead to speak of.
        const double overhead = raw > 0 ? 100.0 * (static_cast<double>(totalSize) - raw) / raw : 0;
        LogFormat(1, "video:%1.0fkB audio:%1.0fkB global headers:%1.0fkB muxing overhead %f%%\r\n",
                  static_cast<double>(videoBytes_) / 1024, static_cast<double>(audioBytes_) / 1024,
                  static_cast<double>(globalHeaderBytes_) / 1024, overhead);
    }
}

// Appends one line for a video output stream to the statistics file; failing to open the file ends
// the run.
void TTranscodeRun::WriteFrameStatistics(const TOutputStreamRecord& ost, int frameSize,
                                         int64_t syncOpts) {
    const std::string& name = settings_.VstatsFileName;
    // The file is opened on the first call and stays open in vstatsFile_ for later calls.
    if (!vstatsFile_) {
        vstatsFile_.reset(std::fopen(name.c_str(), "w"));
        if (!vstatsFile_) throw FFMpegException("fopen fail: " + name);
    }
    FILE* file = vstatsFile_.get();
    const AVCodecContext* encoder = ost.Encoder;
    // Only video streams with a picture path get a line.
    if (encoder->codec_type != AVMEDIA_TYPE_VIDEO || !ost.Video) return;
    const TCodedFrameInfo& coded = ost.Output.CodedFrame();
    std::fprintf(file, "frame= %5d q= %2.1f ", ost.FrameNumber(), Quantiser(ost));
    // The PSNR here is for the luma plane of the last coded frame alone.
    if (encoder->flags & AV_CODEC_FLAG_PSNR)
        std::fprintf(file, "PSNR= %6.2f ",
                     Psnr(static_cast<double>(coded.Error[0]) /
                          (static_cast<double>(encoder->width) * encoder->height * 255.0 * 255.0)));
    std::fprintf(file, "f_size= %6d ", frameSize);
    // syncOpts counts encoder time-base units, so 300 at 1/25 is 12 s; anything under 10 ms is
    // raised to 10 ms so the average stays finite.
    const double timeBase = av_q2d(encoder->time_base);
    double time = static_cast<double>(syncOpts) * timeBase;
    if (time < 0.01) time = 0.01;
    // The frame's rate assumes it lasts one time-base unit: 5000 bytes at 1/25 gives
    // 5000·8·25/1000 = 1000 kbit/s.
    const double bitRate = frameSize * 8 / timeBase / 1000;
    // The average spreads all video bytes written so far over the elapsed time.
    const double averageBitRate = static_cast<double>(videoBytes_) * 8 / time / 1000;
    std::fprintf(file, "s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ",
                 static_cast<double>(videoBytes_) / 1024, time, bitRate, averageBitRate);
    std::fprintf(file, "type= %c\n",
                 AV.av_get_picture_type_char(static_cast<AVPictureType>(coded.PictType)));
}

} // namespace tarnwick::engine

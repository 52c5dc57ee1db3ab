// A decoded video stream's pictures: deinterlacer, turner, picture hooks and the filter graph
// of the job's "vfilters" text, up to the encoders.
#include "engine/video_path.h"

#include "binding/media_libraries.h"
#include "engine/deinterlace.h"
#include "engine/display_orientation.h"
#include "platform/ffmpeg_exception.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace tarnwick::engine {

using binding::AV;
using platform::FFMpegException;

namespace {

// Pictures enter the graph with their pts in microseconds, the engine's clock.
constexpr AVRational MicrosecondBase{1, 1000000};

} // namespace

TVideoPath::TVideoPath(const AVCodecContext& decoder, const AVStream& stream,
                       bool adaptiveDeinterlace, TPictureHooks& hooks, TRunHost& host)
    : hooks_(hooks), host_(host), frameRate_(stream.r_frame_rate) {
    if (adaptiveDeinterlace)
        deinterlacer_ = std::make_unique<TPictureGraph>(AdaptiveDeinterlaceFilters, true);

    width_ = decoder.width;
    height_ = decoder.height;
    format_ = decoder.pix_fmt;
    aspect_ = decoder.sample_aspect_ratio;
    const TDisplayOrientation orientation = StreamOrientation(stream);
    if (orientation.Upright()) return;
    turner_ = std::make_unique<TPictureTurner>(orientation);
    if (turner_->Configure(decoder.width, decoder.height, decoder.pix_fmt,
                           decoder.sample_aspect_ratio)) {
        width_ = turner_->TurnedWidth();
        height_ = turner_->TurnedHeight();
        format_ = turner_->TurnedFormat();
        aspect_ = turner_->TurnedSampleAspect();
    } else if (orientation.Transpose) {
        // A header too damaged for the graph: the first picture decides, and the sizes that
        // are known are at least the right way round.
        std::swap(width_, height_);
        aspect_ = aspect_.num > 0 ? av_inv_q(aspect_) : aspect_;
    }
}

void TVideoPath::ConfigureFilters(AVCodecContext& encoder, const TJobSettings& settings,
                                  std::string& errorText) {
    errorText.clear();
    // Why it failed, or nothing when the libraries did not say.
    const auto fail = [&errorText](const char* why = nullptr) {
        if (why) errorText = why;
        throw FFMpegException(errorText.empty() ? std::string("Error opening filters!")
                                                : "Error opening filters: " + errorText);
    };
    if (settings.CropTop + settings.CropBottom + settings.CropLeft + settings.CropRight != 0)
        fail("Cannot enable crop options and filters at the same time.");
    if (!filterFrame_) filterFrame_.reset(AV.av_frame_alloc());
    if (!filterPicture_) filterPicture_.reset(AV.av_frame_alloc());
    if (!filterFrame_ || !filterPicture_) throw FFMpegException("av_mallocz fail");

    filterIn_ = filterOut_ = nullptr;
    hasFilterFrame_ = false;
    AVFilterGraph* graph = AV.avfilter_graph_alloc();
    if (!graph) fail();
    filterGraph_.reset(graph);

    // The graph gets the pictures as the stream displays them (turned when it says so).
    const AVRational aspect = aspect_.num > 0 ? aspect_ : AVRational{0, 1};
    char args[256];
    std::snprintf(args, sizeof args,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", width_, height_,
                  format_, MicrosecondBase.num, MicrosecondBase.den, aspect.num, aspect.den);
    // Filters that make pictures of their own (padding, rate changes) time them by the
    // stream's frame rate.
    const AVRational rate = frameRate_;
    if (rate.num > 0 && rate.den > 0) {
        const size_t used = std::strlen(args);
        std::snprintf(args + used, sizeof args - used, ":frame_rate=%d/%d", rate.num, rate.den);
    }
    AVFilterContext* source = CreateFilter(graph, "buffer", "src", args);
    AVFilterContext* sink = CreateFilter(graph, "buffersink", "out", nullptr);
    const char* encoderFormat = AV.av_get_pix_fmt_name(encoder.pix_fmt);
    if (!source || !sink || !encoderFormat) fail();
    // The sink takes only the encoder's pixel format: a "format" filter right before it.
    std::snprintf(args, sizeof args, "pix_fmts=%s", encoderFormat);
    AVFilterContext* format = CreateFilter(graph, "format", "format", args);
    if (!format || AV.avfilter_link(format, 0, sink, 0) < 0) fail();

    const int padWidth = settings.PadLeft + settings.PadRight;
    const int padHeight = settings.PadTop + settings.PadBottom;
    AVFilterContext* last = source;
    if (width_ + padWidth != encoder.width || height_ + padHeight != encoder.height) {
        std::snprintf(args, sizeof args, "%d:%d", encoder.width - padWidth,
                      encoder.height - padHeight);
        AVFilterContext* scale = CreateFilter(graph, "scale", "scale", args);
        if (!scale || AV.avfilter_link(last, 0, scale, 0) < 0) fail();
        last = scale;
    }

    // The user's text has the open ends "in", fed by `last`, and "out", which feeds the sink.
    if (!LinkFilterChain(graph, settings.VideoFilters, last, format)) fail();

    if (AV.avfilter_graph_config(graph, nullptr) < 0) fail();
    filterIn_ = source;
    filterOut_ = sink;

    const int sinkWidth = AV.av_buffersink_get_w(sink);
    const int sinkHeight = AV.av_buffersink_get_h(sink);
    if (padWidth + padHeight == 0 ||
        (sinkWidth == settings.FrameWidth && sinkHeight == settings.FrameHeight)) {
        encoder.width = sinkWidth + padWidth;
        encoder.height = sinkHeight + padHeight;
        return;
    }
    fail("Cannot enable pad options and the filters which resize frame at the same time. "
         "(crop, rotate, scale, transpose, etc.)");
}

void TVideoPath::TakePicture(AVFrame* picture, TPictureClock& clock, TPictureConsumer& consumer) {
    if (!deinterlacer_) {
        OutputPicture(picture, clock, consumer);
        return;
    }
    picture->pts = clock.Pts;
    if (!deinterlacer_->Push(picture)) {
        // The pictures go on as they are, rather than not at all.
        host_.Log(0, "Deinterlacing failed.");
        deinterlacer_.reset();
        OutputPicture(picture, clock, consumer);
        return;
    }
    OutputDeinterlacedPictures(picture, clock, consumer);
}

// The deinterlacer's pictures carry their own time: it gives each out a picture late.
void TVideoPath::OutputDeinterlacedPictures(AVFrame* picture, TPictureClock& clock,
                                            TPictureConsumer& consumer) {
    while (deinterlacer_->Pull(picture)) {
        if (picture->pts != AV_NOPTS_VALUE) clock.Pts = picture->pts;
        OutputPicture(picture, clock, consumer);
        AV.av_frame_unref(picture);
    }
}

void TVideoPath::OutputPicture(AVFrame* picture, TPictureClock& clock, TPictureConsumer& consumer) {
    if (turner_ && !turner_->Turn(picture))
        throw FFMpegException("Cannot turn the picture as its stream displays it");
    hooks_.Process(picture, clock.Pts);
    const bool filtered = filterIn_ != nullptr;
    if (filtered) {
        AV.av_frame_unref(filterFrame_);
        if (AV.av_frame_ref(filterFrame_, picture) < 0) throw FFMpegException("av_frame_ref fail");
        hasFilterFrame_ = true;
    }

    if (clock.BeforeOutputStart()) return;
    if (!filtered) {
        consumer.TakePicture(picture, clock);
        return;
    }
    while (PullFilteredPicture(picture, clock))
        consumer.TakePicture(picture, clock);
    AV.av_frame_unref(filterPicture_);
}

bool TVideoPath::PullFilteredPicture(AVFrame* picture, TPictureClock& clock) {
    if (hasFilterFrame_) {
        hasFilterFrame_ = false;
        filterFrame_->pts = clock.Pts;
        filterFrame_->sample_aspect_ratio = aspect_;
        // The source takes over the frame's references and leaves it blank.
        if (AV.av_buffersrc_add_frame_flags(filterIn_, filterFrame_, 0) < 0) {
            AV.av_frame_unref(filterFrame_);
            return false;
        }
    }
    AV.av_frame_unref(filterPicture_);
    if (AV.av_buffersink_get_frame(filterOut_, filterPicture_) < 0) return false;
    if (filterPicture_->pts != AV_NOPTS_VALUE)
        clock.Pts = AV.av_rescale_q(filterPicture_->pts, AV.av_buffersink_get_time_base(filterOut_),
                                    MicrosecondBase);
    AV.av_frame_unref(picture);
    return AV.av_frame_ref(picture, filterPicture_) >= 0;
}

void TVideoPath::Drain(AVFrame* work, TPictureClock& clock, TPictureConsumer& consumer) {
    // The deinterlacer gives out the picture it kept back once it knows no more come.
    if (deinterlacer_ && deinterlacer_->Push(nullptr))
        OutputDeinterlacedPictures(work, clock, consumer);
    if (!filterIn_) return;
    // Filters that look ahead or collect (frame-rate changes, reversal, padding at the end)
    // give their last pictures only once the graph is told that no more will come.
    hasFilterFrame_ = false;
    if (AV.av_buffersrc_add_frame_flags(filterIn_, nullptr, 0) < 0) return;
    while (PullFilteredPicture(work, clock)) {
        if (!clock.BeforeOutputStart()) consumer.TakePicture(work, clock);
        AV.av_frame_unref(work);
    }
    AV.av_frame_unref(filterPicture_);
}

} // namespace tarnwick::engine

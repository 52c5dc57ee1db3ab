/*
 * Builds and runs a per-stream video filter graph of a buffer source, the configured text chain
 * with an optional format filter, and a buffersink. Push has Configure compare the incoming
 * picture with the parameters the graph was made for and rebuild it when they differ. Pull takes
 * pictures from the sink and rescales their timestamps back to microseconds. Release clears the
 * graph and the recorded input parameters together, so a failed Configure leaves nothing half-made
 * and the next Push tries again.
 */
#include "engine/picture_graph.h"

#include "binding/media_functions.h"

#include <cstdio>

namespace tarnwick::engine {

using binding::AV;

namespace {

// Pictures enter with their timestamps in microseconds, the engine's clock (a formality for
// filters that keep every timestamp as it is).
constexpr AVRational MicrosecondBase{1, 1000000};

// Builds a one-element list of open ends that names pad 0 of `filter`; nullptr when the library
// cannot allocate it.
AVFilterInOut* OpenEnd(const char* name, AVFilterContext* filter) {
    AVFilterInOut* end = AV.avfilter_inout_alloc();
    if (!end) return nullptr;
    end->name = AV.av_strdup(name);
    end->filter_ctx = filter;
    end->pad_idx = 0;
    end->next = nullptr;
    return end;
}

} // namespace

AVFilterContext* CreateFilter(AVFilterGraph* graph, const char* filterName, const char* name,
                              const char* args) {
    const AVFilter* filter = AV.avfilter_get_by_name(filterName);
    AVFilterContext* context = nullptr;
    if (!filter ||
        AV.avfilter_graph_create_filter(&context, filter, name, args, nullptr, graph) < 0)
        return nullptr;
    return context;
}

bool LinkFilterChain(AVFilterGraph* graph, const std::string& chain, AVFilterContext* from,
                     AVFilterContext* to) {
    // Without filters, pad 0 of the source is linked straight to pad 0 of the sink.
    if (chain.empty()) return AV.avfilter_link(from, 0, to, 0) >= 0;
    // The chain's open ends: its input "in" is fed by `from`, its output "out" feeds `to`.
    binding::FilterInOutHandle outputs(OpenEnd("in", from));
    binding::FilterInOutHandle inputs(OpenEnd("out", to));
    // Either list failing to allocate ends the link before any parsing.
    return outputs && inputs &&
           AV.avfilter_graph_parse_ptr(graph, chain.c_str(), inputs.Receive(), outputs.Receive(),
                                       nullptr) >= 0;
}

TPictureGraph::TPictureGraph(std::string chain, bool keepFormat)
    : chain_(std::move(chain)), keepFormat_(keepFormat) {}

void TPictureGraph::Release() {
    graph_.reset();
    source_ = sink_ = nullptr;
    width_ = height_ = 0;
    format_ = AV_PIX_FMT_NONE;
}

bool TPictureGraph::Configure(int width, int height, AVPixelFormat format,
                              AVRational sampleAspect) {
    // Any non-positive aspect is stored as 0/1, the libraries' "unknown", so pictures that differ
    // only in how they say unknown do not rebuild the graph.
    if (sampleAspect.num <= 0 || sampleAspect.den <= 0) sampleAspect = AVRational{0, 1};
    // The same input as last time keeps the graph and whatever pictures it still holds.
    if (graph_ && width == width_ && height == height_ && format == format_ &&
        av_cmp_q(sampleAspect, aspect_) == 0)
        return true;
    Release();
    const char* formatName = AV.av_get_pix_fmt_name(format);
    graph_.reset(AV.avfilter_graph_alloc());
    // Releasing here also drops an allocated but unusable graph, so graph_ is never left set
    // without a source and sink.
    if (!graph_ || width <= 0 || height <= 0 || !formatName) {
        Release();
        return false;
    }
    // The text fits: six ints of at most 11 characters each plus 48 fixed characters.
    char args[160];
    std::snprintf(args, sizeof args,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", width, height,
                  format, MicrosecondBase.num, MicrosecondBase.den, sampleAspect.num,
                  sampleAspect.den);
    source_ = CreateFilter(graph_, "buffer", "in", args);
    sink_ = CreateFilter(graph_, "buffersink", "out", nullptr);
    std::string chain = chain_;
    // Forces the chain's output back to the input format. Example: chain "hflip" on yuv420p
    // becomes "hflip,format=pix_fmts=yuv420p", and an empty chain becomes the format filter alone.
    if (keepFormat_)
        chain += (chain.empty() ? "" : ",") + std::string("format=pix_fmts=") + formatName;
    // Failures in creating, linking or configuring all end in Release, so a half-built graph is
    // never kept.
    if (!source_ || !sink_ || !LinkFilterChain(graph_, chain, source_, sink_) ||
        AV.avfilter_graph_config(graph_, nullptr) < 0) {
        Release();
        return false;
    }
    // The input parameters are recorded only after success, so after a failure the next picture
    // tries to build the graph again.
    width_ = width;
    height_ = height;
    format_ = format;
    aspect_ = sampleAspect;
    // The sink's negotiated values tell callers what the filters turn these pictures into.
    outputWidth_ = AV.av_buffersink_get_w(sink_);
    outputHeight_ = AV.av_buffersink_get_h(sink_);
    outputFormat_ = static_cast<AVPixelFormat>(AV.av_buffersink_get_format(sink_));
    outputAspect_ = AV.av_buffersink_get_sample_aspect_ratio(sink_);
    return true;
}

bool TPictureGraph::Push(AVFrame* picture) {
    // A null picture sends end of stream; without a graph there is nothing to flush.
    if (!picture) return graph_ && AV.av_buffersrc_add_frame_flags(source_, nullptr, 0) >= 0;
    // The graph gets a reference of its own, so a refused picture is still whole.
    if (!Configure(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                   picture->sample_aspect_ratio) ||
        AV.av_buffersrc_add_frame_flags(source_, picture, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return false;
    // The graph holds its own reference, so the caller's reference is dropped to leave the picture
    // blank.
    AV.av_frame_unref(picture);
    return true;
}

bool TPictureGraph::Pull(AVFrame* picture) {
    // A negative return covers both "nothing ready yet" and the end of the stream.
    if (!sink_ || AV.av_buffersink_get_frame(sink_, picture) < 0) return false;
    // Filters that make fields of pictures count in a finer unit than the one they were given.
    if (picture->pts != AV_NOPTS_VALUE)
        picture->pts =
            AV.av_rescale_q(picture->pts, AV.av_buffersink_get_time_base(sink_), MicrosecondBase);
    return true;
}

} // namespace tarnwick::engine

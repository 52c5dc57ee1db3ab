#pragma once
// The pictures of one decoded video stream on their way to its encoders: deinterlaced by the
// motion-adaptive filter when the job asks for it, turned the way the stream displays them,
// through the job's picture hooks and through the stream's filter graph.
//
// Threads: the run's picture stage.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/job_settings.h"
#include "engine/output_window.h"
#include "engine/picture_graph.h"
#include "engine/picture_hooks.h"
#include "engine/picture_turner.h"
#include "engine/run_host.h"

#include <memory>
#include <string>

namespace tarnwick::engine {

// The time of the picture a video path is at: the decoded picture's, or that of a picture a
// filter held back and gives out later.
struct TPictureClock {
    int64_t Pts = 0; // µs
    TOutputWindow Window;
    bool BeforeOutputStart() const { return Window.BeforeStart(Pts); }
};

// Where the pictures of a video path go: every re-encoded output of the stream.
class TPictureConsumer {
public:
    // A picture at the time of the path's clock, in the path's picture format.
    virtual void TakePicture(AVFrame* picture, const TPictureClock& clock) = 0;

protected:
    ~TPictureConsumer() = default;
};

class TVideoPath {
public:
    // Pictures are used as the stream displays them: the turner is made when the stream's
    // display matrix turns or mirrors them. With `adaptiveDeinterlace` every decoded picture
    // passes the motion-adaptive deinterlacer first. Every picture passes the run's `hooks`.
    TVideoPath(const AVCodecContext& decoder, const AVStream& stream, bool adaptiveDeinterlace,
               TPictureHooks& hooks, TRunHost& host);

    // The size, format and pixel aspect of the pictures the path gives (the decoder's when
    // nothing turns them).
    int Width() const { return width_; }
    int Height() const { return height_; }
    AVPixelFormat Format() const { return format_; }
    AVRational Aspect() const { return aspect_; }

    // Builds the filter graph of the job's "vfilters" text towards `encoder`: a buffer source,
    // a scale to the encoder's inner size when the pictures differ from it, the user's filters
    // and a sink that takes only the encoder's pixel format; the encoder's size becomes what the
    // graph gives, plus the padding. A later call replaces the graph. Raises "Error opening
    // filters: " followed by why, which `errorText` keeps, or "Error opening filters!" (with
    // `errorText` empty) for a failure inside the libraries.
    void ConfigureFilters(AVCodecContext& encoder, const TJobSettings& settings,
                          std::string& errorText);

    // A decoded picture of the stream at the time of `clock`: deinterlaced, turned,
    // pre-processed and filtered, and every picture that comes out handed to `consumer` with
    // the clock at its time. Raises "Cannot turn the picture as its stream displays it".
    void TakePicture(AVFrame* picture, TPictureClock& clock, TPictureConsumer& consumer);
    // The end of the stream: the pictures the deinterlacer and the graph still hold, given out
    // through the blank `work` frame.
    void Drain(AVFrame* work, TPictureClock& clock, TPictureConsumer& consumer);

private:
    void OutputPicture(AVFrame* picture, TPictureClock& clock, TPictureConsumer& consumer);
    void OutputDeinterlacedPictures(AVFrame* picture, TPictureClock& clock,
                                    TPictureConsumer& consumer);
    // Pushes the waiting picture into the graph, then takes one picture from its sink into
    // `picture` and sets the clock to its time: true; false when the graph has none ready.
    bool PullFilteredPicture(AVFrame* picture, TPictureClock& clock);

    TPictureHooks& hooks_;
    TRunHost& host_;
    AVRational frameRate_; // the stream's
    // It keeps one picture back to compare with the next, so its pictures come out one late
    // and the last at the end.
    std::unique_ptr<TPictureGraph> deinterlacer_;
    std::unique_ptr<TPictureTurner> turner_;
    int width_ = 0;
    int height_ = 0;
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    AVRational aspect_{0, 1};

    binding::FilterGraphHandle filterGraph_;
    AVFilterContext* filterIn_ = nullptr;  // buffer source (the graph's)
    AVFilterContext* filterOut_ = nullptr; // buffer sink (the graph's)
    // The picture waiting to enter the graph, and the last one taken from it.
    binding::FrameHandle filterFrame_;
    bool hasFilterFrame_ = false;
    binding::FrameHandle filterPicture_;
};

} // namespace tarnwick::engine

#pragma once
// The pictures of one decoded video stream on their way to its encoders: deinterlaced by the
// motion-adaptive filter when the job asks for it, turned the way the stream displays them,
// through the job's picture hooks and through the stream's filter graph.
//
// Threads: the job's run thread.

#include "binding/media_handles.h"
#include "binding/media_headers.h"
#include "engine/input_stream_decoder.h"
#include "engine/job_settings.h"
#include "engine/picture_graph.h"
#include "engine/picture_turner.h"
#include "engine/run_host.h"

#include <memory>
#include <string>

namespace tarnwick::engine {

// Where the pictures of a video path go: every re-encoded output of the stream.
class TPictureConsumer {
public:
    // A picture at the time of the stream's clock (Pts()), in the path's picture format.
    virtual void TakePicture(AVFrame* picture) = 0;

protected:
    ~TPictureConsumer() = default;
};

class TVideoPath {
public:
    // Pictures are used as the stream displays them: the turner is made when the stream's
    // display matrix turns or mirrors them. With `adaptiveDeinterlace` every decoded picture
    // passes the motion-adaptive deinterlacer first.
    TVideoPath(const AVCodecContext& decoder, const AVStream& stream, bool adaptiveDeinterlace,
               TRunHost& host);

    // The size, format and pixel aspect of the pictures the path gives (the decoder's when
    // nothing turns them).
    int Width() const { return width_; }
    int Height() const { return height_; }
    AVPixelFormat Format() const { return format_; }
    AVRational Aspect() const { return aspect_; }

    // Builds the filter graph of the job's "vfilters" text towards `encoder`: a buffer source,
    // a scale to the encoder's inner size when the pictures differ from it, the user's filters
    // and a sink that takes only the encoder's pixel format; the encoder's size becomes what the
    // graph gives, plus the padding. A later call replaces the graph. 0, or -1 with
    // `errorText` set (left empty by a failure inside the libraries).
    int ConfigureFilters(AVCodecContext& encoder, const TJobSettings& settings,
                         std::string& errorText);

    // A decoded picture of the stream at the clock of `input`: deinterlaced, turned,
    // pre-processed and filtered, and every picture that comes out handed to `consumer` with
    // the clock at its time. Raises "Cannot turn the picture as its stream displays it".
    void TakePicture(AVFrame* picture, TInputStreamDecoder& input, TPictureConsumer& consumer);
    // The end of the stream: the pictures the deinterlacer and the graph still hold.
    void Drain(TInputStreamDecoder& input, TPictureConsumer& consumer);

private:
    void OutputPicture(AVFrame* picture, TInputStreamDecoder& input, TPictureConsumer& consumer);
    void OutputDeinterlacedPictures(AVFrame* picture, TInputStreamDecoder& input,
                                    TPictureConsumer& consumer);
    // Pushes the waiting picture into the graph, then takes one picture from its sink into
    // `picture` and sets the clock to its time: true; false when the graph has none ready.
    bool PullFilteredPicture(AVFrame* picture, TInputStreamDecoder& input);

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

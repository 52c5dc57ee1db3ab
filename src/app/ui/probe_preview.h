#pragma once
// Showing a file's pictures in a picture view: the picture at a time, decoded off the window's
// thread by a picture worker with a probe of its own, kept as a copy and drawn scaled to fit.
// The main window's preview and the editors' previews share it. The window never waits for a
// decode: a request that comes while one is decoded is merged with it (only the newest is
// served), and the view draws the newest picture that is ready. Window thread only.

#include "platform/bitmap24.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::app {
class TPictureWorker;
}
namespace tarnwick::probe {
class TAVProbe;
}

namespace tarnwick::ui {

class PictureView;

class ProbePreview : public QObject {
    Q_OBJECT
public:
    explicit ProbePreview(PictureView& view, QObject* parent = nullptr);
    // Stops the decode in hand and joins the worker.
    ~ProbePreview() override;

    // Fills the view with its background and previews the file the probe has open, its first
    // video stream. The probe is only read here: the pictures come from the worker's own
    // probe, so the caller may close, reopen or destroy it whenever it likes (after Detach or
    // another Attach, Probe() no longer names it).
    void Attach(probe::TAVProbe& probe);
    // Forgets the file: the pictures on their way are dropped with what was to follow them,
    // and the worker closes its copy of the file.
    void Detach();
    probe::TAVProbe* Probe() const { return probe_; }
    int VideoStream() const { return videoStream_; }

    // Asks for the picture at timeUs of the video stream. `then` runs once a picture at least
    // as new as this request has been drawn, or could not be had; nothing is decoded without a
    // file or a video stream (`then` still runs, from the event loop).
    void ShowAt(int64_t timeUs, std::function<void()> then = {});
    // Runs `then` once the pictures asked for so far are drawn: at once when none is on its way.
    void AfterShown(std::function<void()> then);
    // Draws a picture the caller's probe has already decoded, at once.
    void ShowDecoded(const platform::Bitmap24& picture);
    // Whether a picture is on its way.
    bool Busy() const { return requested_ > served_; }

    // A copy of the last picture shown, at its decoded size; 0 x 0 before the first.
    const platform::Bitmap24& Picture() const { return *picture_; }

signals:
    // A picture was drawn into the view.
    void pictureShown();

private:
    // A served request, on the window thread: the picture (nullptr when none), the same
    // scaled to the view's fitted rectangle, and the reason its file cannot be decoded.
    void Served(uint64_t ticket, std::shared_ptr<platform::Bitmap24> picture, QImage fitted,
                std::exception_ptr error);
    void Draw(std::shared_ptr<platform::Bitmap24> picture, const QImage& fitted);
    void RunThensUpTo(uint64_t ticket);

    PictureView& view_;
    probe::TAVProbe* probe_ = nullptr;
    int videoStream_ = -1;
    std::string file_;
    // Requests are counted; a ticket at or below forgotten_ belongs to a file forgotten since.
    uint64_t requested_ = 0;
    uint64_t served_ = 0;
    uint64_t forgotten_ = 0;
    std::vector<std::pair<uint64_t, std::function<void()>>> thens_;
    std::shared_ptr<platform::Bitmap24> picture_;
    // The view's size, which the worker's thread scales the pictures for.
    std::atomic<int> viewWidth_{0}, viewHeight_{0};
    // Last: joined first, while everything its deliveries touch still exists.
    std::unique_ptr<app::TPictureWorker> worker_;
};

} // namespace tarnwick::ui

#include "app/ui/probe_preview.h"

#include "app/core/picture_fit.h"
#include "app/core/picture_worker.h"
#include "app/ui/bitmap_image.h"
#include "app/ui/handler_guard.h"
#include "app/ui/picture_view.h"
#include "probe/av_probe.h"

#include <QTimer>

#include <algorithm>

namespace tarnwick::ui {
namespace {

// The picture scaled to the rectangle it fills in a view of the size: done off the window's
// thread, so drawing it there is a plain copy. The picture is the caller's alone: it is scaled
// straight from its pixels, without a copy of its full size first (an image already of the
// rectangle's size is those pixels themselves, so it travels with the picture).
QImage FittedImage(const platform::Bitmap24& picture, int viewWidth, int viewHeight) {
    const auto fitted =
        app::DrawFitted({0, 0, viewWidth, viewHeight}, picture.Width(), picture.Height());
    if (!fitted || fitted->Width() <= 0 || fitted->Height() <= 0) return {};
    return ImageOverBitmap(picture).scaled(fitted->Width(), fitted->Height(), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
}

} // namespace

ProbePreview::ProbePreview(PictureView& view, QObject* parent)
    : QObject(parent), view_(view), picture_(std::make_shared<platform::Bitmap24>()) {
    worker_ = std::make_unique<app::TPictureWorker>(
        [this](const app::TPictureWorker::TDelivery& delivery) {
            // On the worker's thread: the copies the window thread takes over.
            std::shared_ptr<platform::Bitmap24> picture;
            QImage fitted;
            if (delivery.Picture) {
                picture = std::make_shared<platform::Bitmap24>();
                picture->Assign(*delivery.Picture);
                fitted = FittedImage(*picture, viewWidth_, viewHeight_);
            }
            QMetaObject::invokeMethod(
                this,
                [this, ticket = delivery.Ticket, picture = std::move(picture),
                 fitted = std::move(fitted), error = delivery.Error]() mutable {
                    Served(ticket, std::move(picture), fitted, error);
                },
                Qt::QueuedConnection);
        });
}

ProbePreview::~ProbePreview() { worker_.reset(); }

void ProbePreview::Attach(probe::TAVProbe& probe) {
    Detach();
    view_.Fill(PictureBackground);
    viewWidth_ = view_.width();
    viewHeight_ = view_.height();
    probe_ = &probe;
    videoStream_ = probe.FirstVideoStream();
    file_ = probe.FileName();
}

void ProbePreview::Detach() {
    worker_->Close();
    probe_ = nullptr;
    videoStream_ = -1;
    file_.clear();
    forgotten_ = served_ = requested_;
    thens_.clear();
}

void ProbePreview::ShowAt(int64_t timeUs, std::function<void()> then) {
    if (!probe_ || videoStream_ < 0 || file_.empty()) {
        if (then) QTimer::singleShot(0, this, Guarded(std::move(then)));
        return;
    }
    ++requested_;
    if (then) thens_.emplace_back(requested_, std::move(then));
    worker_->Request(file_, timeUs, requested_);
}

void ProbePreview::AfterShown(std::function<void()> then) {
    if (!then) return;
    if (!Busy()) {
        then();
        return;
    }
    thens_.emplace_back(requested_, std::move(then));
}

void ProbePreview::ShowDecoded(const platform::Bitmap24& picture) {
    if (picture.Width() <= 0 || picture.Height() <= 0) return;
    auto copy = std::make_shared<platform::Bitmap24>();
    copy->Assign(picture);
    Draw(std::move(copy), ImageFromBitmap(picture));
}

void ProbePreview::Draw(std::shared_ptr<platform::Bitmap24> picture, const QImage& fitted) {
    picture_ = std::move(picture);
    view_.DrawPicture(fitted);
    emit pictureShown();
}

void ProbePreview::Served(uint64_t ticket, std::shared_ptr<platform::Bitmap24> picture,
                          QImage fitted, std::exception_ptr error) {
    // Asked for a file forgotten since.
    if (ticket <= forgotten_) return;
    served_ = std::max(served_, ticket);
    if (picture) RunGuarded([&] { Draw(std::move(picture), fitted); });
    if (error) {
        // A stream that cannot be decoded is reported once, not at every tick.
        std::vector<std::pair<uint64_t, std::function<void()>>> waiting = std::move(thens_);
        Detach();
        for (auto& [waitingFor, then] : waiting)
            RunGuarded(then);
        HandleEscapedError(error);
        return;
    }
    RunThensUpTo(ticket);
}

void ProbePreview::RunThensUpTo(uint64_t ticket) {
    std::vector<std::function<void()>> due;
    std::erase_if(thens_, [&](auto& waiting) {
        if (waiting.first > ticket) return false;
        due.push_back(std::move(waiting.second));
        return true;
    });
    // A `then` may ask for more pictures or forget the file: the list is out of the way.
    for (const std::function<void()>& then : due)
        RunGuarded(then);
}

} // namespace tarnwick::ui

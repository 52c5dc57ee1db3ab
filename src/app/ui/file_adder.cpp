/*
 * Queues lists of paths from the open dialog or from a drop and runs them as adds, one at a time.
 * StartNext takes the front request only while no add runs and no modal widget is active; the main
 * window's WindowUnblocked event tries again later. A drop is first expanded on a looking thread
 * whose result comes back through the main-thread scheduler. StartBatch then builds a TAddBatch,
 * whose sink appends rows, and a TProbeWorkers that hands each probed file to Take. End writes the
 * summary and parks the batch and workers; a zero-delay timer then runs AfterEnd, which frees
 * them, emits finished and starts the next request.
 */
#include "app/ui/file_adder.h"

#include "app/core/dropped_files.h"
#include "app/core/file_adding.h"
#include "app/core/library_loading.h"
#include "app/core/probe_workers.h"
#include "app/ui/add_progress_dialog.h"
#include "app/ui/handler_guard.h"
#include "app/ui/main_window.h"
#include "app/ui/task_list.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

namespace tarnwick::ui {

// showTimer_ fires once per add, after the progress delay. lookingCount_ refreshes the found count
// every 100 ms while a drop is looked through. The filter on the window lets a waiting add start
// once a modal window goes away.
FileAdder::FileAdder(TfrmMain& window) : QObject(&window), window_(window) {
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(DefaultProgressDelay);
    connect(&showTimer_, &QTimer::timeout, this, Guarded([this] { ShowProgress(); }));
    lookingCount_.setInterval(100);
    connect(&lookingCount_, &QTimer::timeout, this, [this] {
        if (dialog_ && scan_) dialog_->ShowLooking(scan_->Found);
    });
    window_.installEventFilter(this);
}

// lifeToken_ is reset first, so anything the looking thread has posted sees an expired token and
// returns. The scan is then marked cancelled and the thread is joined before the workers go.
FileAdder::~FileAdder() {
    lifeToken_.reset();
    if (scan_) scan_->Cancelled = true;
    JoinLookingThread();
    // The workers' destructors cancel and wait.
    workers_.reset();
    retired_.clear();
}

void FileAdder::AddFiles(const QStringList& paths) { Queue(paths, false); }
void FileAdder::AddDropped(const QStringList& paths) { Queue(paths, true); }

// Every add goes through the queue, even with nothing running, so the modal-window check in
// StartNext applies to all of them.
void FileAdder::Queue(const QStringList& paths, bool dropped) {
    Request request;
    request.dropped = dropped;
    for (const QString& path : paths)
        request.paths.push_back(path.toStdString());
    waiting_.push_back(std::move(request));
    StartNext();
}

bool FileAdder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::WindowUnblocked && !waiting_.empty())
        // After the modal window has gone entirely.
        QTimer::singleShot(0, this, Guarded([this] { StartNext(); }));
    return QObject::eventFilter(watched, event);
}

// A request that arrives during a run stays in waiting_ until AfterEnd calls StartNext. The delay
// timer starts for drops too, so a slow look can show the dialog in its looking mode.
void FileAdder::StartNext() {
    if (running_ || waiting_.empty() || QApplication::activeModalWidget()) return;
    Request request = std::move(waiting_.front());
    waiting_.pop_front();
    running_ = true;
    showTimer_.start();
    if (request.dropped)
        LookThrough(std::move(request.paths));
    else
        StartBatch(std::move(request.paths));
}

// An earlier looking thread has already posted its result, so joining it here waits at most for
// its end. The new scan is shared with the thread, which keeps it alive even if scan_ is replaced.
void FileAdder::LookThrough(std::vector<std::string> dropped) {
    JoinLookingThread();
    scan_ = std::make_shared<app::TFolderScan>();
    lookingCount_.start();
    platform::MainThreadScheduler& scheduler = window_.Services().Scheduler;
    // The thread touches `this` only inside the posted task, after checking the weak token.
    lookingThread_ = std::thread([this, &scheduler, scan = scan_, dropped = std::move(dropped),
                                  alive = std::weak_ptr<int>(lifeToken_)] {
        std::vector<std::string> files = app::FilesOfDrop(dropped, *scan);
        scheduler.Post([this, scan, alive, files = std::move(files)]() mutable {
            // A cancelled look ended its add already.
            if (!alive.lock() || scan->Cancelled) return;
            lookingCount_.stop();
            RunGuarded([&] { StartBatch(std::move(files)); });
        });
    });
}

void FileAdder::JoinLookingThread() {
    if (lookingThread_.joinable()) lookingThread_.join();
}

void FileAdder::StartBatch(std::vector<std::string> paths) {
    const auto log = [this](const std::string& line) {
        window_.AddLogLine(QString::fromStdString(line));
    };
    component::TKivAVConverter& converter = window_.KivAVC;
    // With batch_ still null and cancelled false, End writes no summary of its own: the library
    // error shown here stays as the summary.
    if (!app::LoadMediaLibraries(converter, log)) {
        // Nothing can be probed: the reason (in the log already) is also the summary.
        window_.ShowAddSummary(QString::fromStdString(converter.LastError));
        End(false);
        return;
    }
    app::TAddSink sink;
    // The batch asks the task list whether a path already has a row.
    sink.IsListed = [this](const std::string& path) { return window_.Rows().Contains(path); };
    sink.Log = log;
    // Each added row turns on the start, clear and remove buttons and selects row 0.
    sink.Added = [this](const app::TlvFilesRecord& record) {
        window_.Rows().Append(record);
        const MainForm& form = window_.Form();
        for (QPushButton* button :
             {form.btnStart, form.btnStartBelow, form.btnClear, form.btnRemove})
            button->setEnabled(true);
        window_.SelectRow(0);
    };
    batch_ = std::make_unique<app::TAddBatch>(converter, std::move(paths), window_.PresetIndex(),
                                              window_.Settings(), window_.Presets(),
                                              window_.Services().Messages, std::move(sink));
    // One flag per path, in the batch's order, telling the workers which paths to probe.
    std::vector<bool> wanted;
    for (size_t k = 0; k < batch_->Paths().size(); ++k)
        wanted.push_back(batch_->WantsProbe(k));
    workers_ = std::make_unique<app::TProbeWorkers>(
        batch_->Paths(), wanted, window_.Services().Scheduler,
        [this](size_t k, const app::TProbedFile& probed) {
            bool taken = false;
            RunGuarded([&] {
                Take(k, probed);
                taken = true;
            });
            // An error (shown by the guard) ends the add there; the rows so far stay.
            if (!taken) Cancel();
        },
        [this] { End(false); });
    // A dialog left visible from the looking phase switches to "0 of N" for the new batch.
    if (dialog_ && dialog_->isVisible()) dialog_->ShowCount(0, batch_->Paths().size());
}

void FileAdder::Take(size_t k, const app::TProbedFile& probed) {
    // Adding the row may end the add (a "Cancel" clicked meanwhile): the batch stays alive
    // until AfterEnd, but is no longer batch_.
    app::TAddBatch& batch = *batch_;
    batch.Take(k, probed);
    // running_ is checked again because the take may have ended the add, which hid the dialog.
    if (running_ && dialog_ && dialog_->isVisible())
        dialog_->ShowCount(k + 1, batch.Paths().size());
}

// The dialog is made once and reused for later adds. It shows the probe count once a batch exists,
// and the looking count before that.
void FileAdder::ShowProgress() {
    if (!running_) return;
    if (!dialog_) {
        dialog_ = new AddProgressDialog(&window_);
        connect(dialog_, &AddProgressDialog::cancelled, this, Guarded([this] { Cancel(); }));
    }
    if (batch_)
        dialog_->ShowCount(batch_->Taken(), batch_->Paths().size());
    else if (scan_)
        dialog_->ShowLooking(scan_->Found);
    dialog_->show();
}

// Returns at once when nothing runs, so a late or repeated "Cancel" does nothing.
void FileAdder::Cancel() {
    if (!running_) return;
    if (scan_) scan_->Cancelled = true;
    if (workers_) workers_->Cancel();
    End(true);
}

// ending_ keeps Busy true until AfterEnd has run. A cancel during the looking phase still writes a
// summary, with 0 added and 0 skipped.
void FileAdder::End(bool cancelled) {
    running_ = false;
    ending_ = true;
    showTimer_.stop();
    lookingCount_.stop();
    if (dialog_) dialog_->hide();
    if (batch_ || cancelled) {
        const size_t added = batch_ ? batch_->AddedCount() : 0;
        const size_t skipped = batch_ ? batch_->SkippedCount() : 0;
        const QString summary =
            QString::fromStdString(app::AddSummaryText(added, skipped, cancelled));
        window_.ShowAddSummary(summary);
        window_.AddLogLine(summary);
    }
    // This may run inside the batch's or the workers' own calls: they are only put aside here.
    if (batch_) endedBatches_.push_back(std::move(batch_));
    if (workers_) retired_.push_back(std::move(workers_));
    QTimer::singleShot(0, this, Guarded([this] { AfterEnd(); }));
}

// Only workers whose threads have stopped are freed here; the others stay in retired_ until a
// later AfterEnd or the destructor.
void FileAdder::AfterEnd() {
    endedBatches_.clear();
    std::erase_if(retired_, [](const auto& workers) { return workers->Stopped(); });
    ending_ = false;
    emit finished();
    StartNext();
}

} // namespace tarnwick::ui

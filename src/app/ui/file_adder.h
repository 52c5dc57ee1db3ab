#pragma once
// The one way files get into the task list: "&Add", the program's arguments, a second launch
// and a drop all hand their paths here, and every add runs the core's add loop (TAddBatch)
// over the probes of TProbeWorkers, so the same paths give the same rows, BatchIndex values
// and destinations whichever way they came.
//
// Adds run one after another, each only while no other window is modal (a run's progress
// window, a dialog): one that comes in meanwhile waits its turn. The window thread only takes
// the probes' outcomes in order, so it repaints and answers throughout. An add that takes
// longer than the progress delay shows a window-modal dialog with the count and "Cancel";
// "Cancel" keeps the rows added so far. At the end a summary beside the command buttons (and
// in the log) gives the counts.

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::app {
class TAddBatch;
class TProbeWorkers;
struct TFolderScan;
struct TProbedFile;
} // namespace tarnwick::app

namespace tarnwick::ui {

class AddProgressDialog;
class TfrmMain;

class FileAdder : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultProgressDelay{500};

    explicit FileAdder(TfrmMain& window);
    // Stops looking and probing and waits for the threads to finish their current file.
    ~FileAdder() override;

    // Adds the paths as one selection of the open dialog, after the adds before them.
    void AddFiles(const QStringList& paths);
    // Adds what a drop of these files and folders holds (app::FilesOfDrop), looked for off
    // the window thread.
    void AddDropped(const QStringList& paths);

    // An add runs now.
    bool Running() const { return running_; }
    // An add runs, waits, or has ended without its `finished` yet.
    bool Busy() const { return running_ || ending_ || !waiting_.empty(); }
    // How long an add runs before its progress dialog shows.
    void SetProgressDelay(std::chrono::milliseconds delay) { showTimer_.setInterval(delay); }
    // The progress dialog, once made (it is made the first time it shows).
    AddProgressDialog* ProgressDialog() const { return dialog_; }

signals:
    // An add has ended: every path taken, cancelled, or the media libraries did not load.
    void finished();

protected:
    // Waiting adds start when the main window is no longer blocked by a modal window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Request {
        std::vector<std::string> paths;
        bool dropped = false;
    };

    void Queue(const QStringList& paths, bool dropped);
    void StartNext();
    void LookThrough(std::vector<std::string> dropped);
    void StartBatch(std::vector<std::string> paths);
    void Take(size_t k, const app::TProbedFile& probed);
    void Cancel();
    // Ends the running add with its summary (an error or "Cancel" stops it); the cleanup
    // and the next add follow on a later turn of the event loop, since this may be called
    // from inside a delivery.
    void End(bool cancelled);
    void AfterEnd();
    void ShowProgress();
    void JoinLookingThread();

    TfrmMain& window_;
    std::deque<Request> waiting_;
    bool running_ = false;
    bool ending_ = false;
    std::unique_ptr<app::TAddBatch> batch_;
    std::unique_ptr<app::TProbeWorkers> workers_;
    // Ended adds, put aside until the event loop has left their calls; cancelled workers
    // finish their current file before they can go.
    std::vector<std::unique_ptr<app::TAddBatch>> endedBatches_;
    std::vector<std::unique_ptr<app::TProbeWorkers>> retired_;
    std::shared_ptr<app::TFolderScan> scan_;
    std::thread lookingThread_;
    AddProgressDialog* dialog_ = nullptr;
    QTimer showTimer_;
    QTimer lookingCount_;
    // Work posted by the threads holds a weak reference: it does nothing once the adder is gone.
    std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);
};

} // namespace tarnwick::ui

// The desktop program's own speed: how long it takes from starting the program to the first
// painted main window (the median of several starts, each a child process of its own), and
// how "&Add" fares with 300 clips chosen at once: the time until every row is there and the
// longest the window's event loop was held up meanwhile (the media libraries loaded before,
// as after a first add; their first load is timed on its own). With --preview it times the
// "Fast preview" pane instead, on the clips of preview_clips.h: how long a picture takes to
// show after the seek bar is moved, and the longest the event loop was held up while the file
// plays and while it is sought through. Runs on the display it finds, or on the offscreen
// platform without one.
//
// usage: ui_bench [starts] [clips]
//        ui_bench --preview [seeks] [seconds of play]

#include "app/core/library_loading.h"
#include "app/core/power_off.h"
#include "app/ui/application.h"
#include "app/ui/main_window.h"
#include "app/ui/preview_pane.h"
#include "app/ui/probe_preview.h"
#include "app/ui/qt_desktop.h"
#include "fixtures/fixture_writer.h"
#include "preview_clips.h"

#include <QSlider>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Stops the child's event loop once the main window has been painted, printing the time
// since the parent started the child.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(int64_t startedNs) : startedNs_(startedNs) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // After this paint has been done.
            QTimer::singleShot(0, [this] {
                std::printf("%.1f\n", double(NowNs() - startedNs_) / 1e6);
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return false;
    }

private:
    int64_t startedNs_;
    bool seen_ = false;
};

int StartChild(int argc, char** argv, int64_t startedNs) {
    tarnwick::ui::TarnwickApplication application(argc, argv);
    tarnwick::ui::QtDesktop desktop;
    FirstPaint firstPaint(startedNs);
    // The program's own start, watched from the moment its main window exists.
    const auto windows = tarnwick::ui::StartWindows(desktop.Services());
    windows->Main->installEventFilter(&firstPaint);
    return QApplication::exec();
}

double TimeOneStart(const std::string& self) {
    const std::string started = std::to_string(NowNs());
    char* childArgs[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--start-child"),
                         const_cast<char*>(started.c_str()), nullptr};
    int pipe[2];
    if (::pipe(pipe) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, childArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) return -1;
    std::string output;
    char buffer[64];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return output.empty() ? -1 : std::atof(output.c_str());
}

// "&Add"'s open dialog answered with the clips, and no power-off.
class ChosenClips : public tarnwick::ui::FileChooser {
public:
    QStringList Clips;
    QStringList ChooseSourceFiles(QWidget*) override { return Clips; }
    QString ChooseFolder(QWidget*) override { return {}; }
};
class NoPowerOff : public tarnwick::app::TPowerOff {
public:
    void RequestPowerOff(std::function<void(const std::string&)> refused) override {
        refused("not in a benchmark");
    }
};
// A benchmark neither asks, holds the computer awake nor notifies anyone.
class NoQuestions : public tarnwick::ui::QuestionBox {
public:
    bool AskYesNo(const QString&, const QString&, TDefault) override { return false; }
};
class NoSleepHold : public tarnwick::ui::SleepInhibitor {
public:
    void Hold(const QString&) override {}
    void Release() override {}
};
class NoNotices : public tarnwick::ui::Notifier {
public:
    void Notify(const QString&, const QString&, const QString&, std::function<void()>) override {}
};

struct Adding {
    double libraryLoadMs = 0;
    double ms = 0;
    double longestGapMs = 0;
};

// "&Add" of `count` clips (one short clip copied), timed until every row is there, with the
// longest gap between two turns of the event loop meanwhile: how long the window could not
// repaint or answer a click. A 1 ms timer stamps every turn.
// The main window over a desktop that answers the open dialog with `Clips` and asks nothing.
struct BenchWindow {
    ChosenClips chooser;
    tarnwick::ui::QtMessageBox messages;
    tarnwick::ui::QtUrlOpener urls;
    tarnwick::ui::QtMainThreadScheduler scheduler;
    NoPowerOff powerOff;
    NoQuestions questions;
    NoSleepHold sleep;
    NoNotices notices;
    tarnwick::ui::Desktop desktop{messages, chooser,   urls,  scheduler,
                                  powerOff, questions, sleep, notices};
    tarnwick::ui::TfrmMain window{desktop};

    // "&Add" loads the media libraries before its open dialog shows, once per process; that
    // wait is timed on its own. Returns it in milliseconds.
    double LoadLibraries() {
        const auto loading = Clock::now();
        tarnwick::app::LoadMediaLibraries(window.KivAVC, [](const std::string&) {});
        return std::chrono::duration<double, std::milli>(Clock::now() - loading).count();
    }
    // "&Add" of the chosen clips, waited for.
    void AddClips() {
        const int count = static_cast<int>(chooser.Clips.size());
        const auto start = Clock::now();
        QTimer::singleShot(0, &window, [this] { window.btnAddClick(); });
        while (window.Rows().rowCount() < count && Clock::now() - start < std::chrono::minutes(10))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (window.Rows().rowCount() != count)
            std::fprintf(stderr, "only %d of %d rows were added\n", window.Rows().rowCount(),
                         count);
    }
};

// The longest gap between two turns of the event loop while it runs: a 1 ms timer stamps
// every turn.
class GapWatch {
public:
    GapWatch() {
        stamp_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&stamp_, &QTimer::timeout, [this] { Turned(); });
        stamp_.start(1);
    }
    void Restart() {
        longestMs_ = 0;
        lastTurn_ = Clock::now();
    }
    // The gap of the turn under way counts once the loop has turned again.
    double LongestMs() {
        QApplication::processEvents();
        Turned();
        return longestMs_;
    }

private:
    void Turned() {
        const auto now = Clock::now();
        longestMs_ = std::max(longestMs_,
                              std::chrono::duration<double, std::milli>(now - lastTurn_).count());
        lastTurn_ = now;
    }
    QTimer stamp_;
    Clock::time_point lastTurn_ = Clock::now();
    double longestMs_ = 0;
};

Adding TimeAdding(int argc, char** argv, const fs::path& folder, int count) {
    tarnwick::ui::TarnwickApplication application(argc, argv);
    BenchWindow bench;
    const fs::path first = folder / "clip0.mp4";
    tarnwick::fixtures::WriteClip(first.string(), tarnwick::fixtures::SimpleClip(50, true));
    for (int i = 0; i < count; ++i) {
        const fs::path clip = folder / ("clip" + std::to_string(i) + ".mp4");
        if (i > 0) fs::copy_file(first, clip);
        bench.chooser.Clips << QString::fromStdString(clip.string());
    }
    bench.window.show();
    QApplication::processEvents();

    Adding result;
    result.libraryLoadMs = bench.LoadLibraries();
    GapWatch gaps;
    const auto start = Clock::now();
    bench.AddClips();
    result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    result.longestGapMs = gaps.LongestMs();
    return result;
}

// Turns the event loop until `done` or the time is up; false when the time ran out.
template <typename Done> bool TurnUntil(Done done, std::chrono::milliseconds limit) {
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > limit) return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The preview of one clip: "Play" from the list (the file opens, its first picture shows),
// `playSeconds` of playing, then `seeks` moves of the paused seek bar to random places.
void TimePreview(const std::string& name, const std::string& clip, int seeks, int playSeconds) {
    BenchWindow bench;
    bench.chooser.Clips << QString::fromStdString(clip);
    bench.window.show();
    QApplication::processEvents();
    bench.LoadLibraries();
    bench.AddClips();
    tarnwick::ui::PreviewPane& pane = bench.window.Preview();
    QSlider& bar = *pane.trcPreview;
    int shown = 0;
    QObject::connect(&pane.Pictures(), &tarnwick::ui::ProbePreview::pictureShown, [&] { ++shown; });

    GapWatch gaps;
    auto start = Clock::now();
    bench.window.SelectRow(0);
    bench.window.lvFilesDblClick();
    const double openMs = MsSince(start);
    TurnUntil([&] { return shown > 0; }, std::chrono::minutes(1));
    const double firstPictureMs = MsSince(start);
    const double openGapMs = gaps.LongestMs();

    gaps.Restart();
    start = Clock::now();
    const int shownBefore = shown;
    TurnUntil([] { return false; }, std::chrono::seconds(playSeconds));
    const double playGapMs = gaps.LongestMs();
    const int playPictures = shown - shownBefore;

    pane.imgbtnPauseClick();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> position(0, bar.maximum() - 1);
    std::vector<double> seekMs;
    gaps.Restart();
    for (int i = 0; i < seeks; ++i) {
        const int before = shown;
        start = Clock::now();
        bar.setValue(position(random));
        if (!TurnUntil([&] { return shown > before; }, std::chrono::minutes(1))) break;
        seekMs.push_back(MsSince(start));
        // A user looks at the picture before moving the bar again.
        TurnUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    const double seekGapMs = gaps.LongestMs();
    double meanMs = 0;
    for (double ms : seekMs)
        meanMs += ms / static_cast<double>(seekMs.size());
    const double worstMs = seekMs.empty() ? 0 : *std::max_element(seekMs.begin(), seekMs.end());
    std::printf("%s:\n"
                "  \"Play\" on the row: %.1f ms in the handler, first picture after %.1f ms, "
                "longest event-loop gap %.1f ms\n"
                "  playing %d s: %d pictures shown, longest event-loop gap %.1f ms\n"
                "  %zu seeks: picture shown after mean %.1f ms, worst %.1f ms; longest event-loop "
                "gap %.1f ms\n",
                name.c_str(), openMs, firstPictureMs, openGapMs, playSeconds, playPictures,
                playGapMs, seekMs.size(), meanMs, worstMs, seekGapMs);
    std::fflush(stdout);
}

int PreviewMain(int argc, char** argv, const fs::path& folder) {
    const int seeks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const int playSeconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 6;
    tarnwick::ui::TarnwickApplication application(argc, argv);
    const std::string longKeys = tarnwick::bench::WriteLongKeyIntervalClip(folder.string());
    const std::string tv = tarnwick::bench::WriteInterlacedTvClip(folder.string());
    TimePreview("720p MPEG-4, a key picture every 10 s", longKeys, seeks, playSeconds);
    TimePreview("1080i H.264 transport stream", tv, seeks, playSeconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--start-child")
        return StartChild(argc, argv, std::atoll(argv[2]));
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A home of its own: the benchmark touches no one's settings.
    char pattern[] = "/tmp/tarnwick-ui-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    fs::create_directories(folder / "home");

    if (argc > 1 && std::string(argv[1]) == "--preview") {
        const int status = PreviewMain(argc, argv, folder);
        fs::remove_all(folder);
        return status;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    std::vector<double> times;
    for (int i = 0; i < starts; ++i)
        times.push_back(TimeOneStart(self));
    std::sort(times.begin(), times.end());
    std::printf("start to the first painted main window (%s), %d starts: median %.1f ms, "
                "fastest %.1f ms, slowest %.1f ms\n",
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "display", starts,
                times[times.size() / 2], times.front(), times.back());

    const Adding adding = TimeAdding(argc, argv, folder, count);
    std::printf("first load of the media libraries: %.1f ms\n", adding.libraryLoadMs);
    std::printf("\"&Add\" of %d clips (2 s, 160x120, with sound): %.1f ms until every row is "
                "there, longest event-loop gap %.1f ms\n",
                count, adding.ms, adding.longestGapMs);
    fs::remove_all(folder);
    return 0;
}

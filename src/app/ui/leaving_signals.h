#pragma once
// The signals that tell a program to end from outside: SIGTERM (a logout, a shutdown, kill),
// SIGINT (Ctrl-C in the terminal it was started from) and SIGHUP (that terminal closing). Each
// reaches the window thread as a call, where the program can stop its run and keep its task
// list before it goes, instead of ending in the middle of writing a file.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tarnwick::ui {

class LeavingSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; `leave` runs on the window thread with the signal's number, once
    // for the first signal (a second one while leaving is ignored). One instance at a time.
    explicit LeavingSignals(std::function<void(int signal)> leave, QObject* parent = nullptr);
    // Puts the default handlers back.
    ~LeavingSignals() override;

private:
    void Received();

    std::function<void(int)> leave_;
    QSocketNotifier* notifier_;
    bool left_ = false;
};

} // namespace tarnwick::ui

#pragma once
// The last word before the computer is powered off after a run: a box that counts down from
// a minute with "Cancel", so a user who is still there (or came back for the result) keeps
// the computer on. Only when the count reaches zero is the power-off asked for.
//
// The count is kept against a deadline, not by counting the ticks of a timer: a tick that
// comes late (a busy machine, an event loop held up) shows the time that is really left, and
// the box never stands at a number longer than that second lasts.

#include <QDialog>

#include <chrono>
#include <functional>

class QLabel;
class QTimer;

namespace tarnwick::ui {

class PowerOffCountdown : public QDialog {
    Q_OBJECT
public:
    static constexpr int DefaultSeconds = 60;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `clock` tells the time the count is kept against; tests drive one of their own.
    explicit PowerOffCountdown(QWidget* parent = nullptr,
                               Clock clock = &std::chrono::steady_clock::now);

    // Shows the box counting down from `seconds` (not blocking). Counting again while shown
    // starts over.
    void Start(int seconds = DefaultSeconds);
    // Whole seconds left, a started second counting whole.
    int SecondsLeft() const;

    // "The computer will shut down in 60 seconds." ("in 1 second.")
    static QString CountdownText(int seconds);

signals:
    // The count reached zero: the box has closed and the power-off is due.
    void expired();

private:
    void Tick();

    Clock clock_;
    std::chrono::steady_clock::time_point deadline_;
    QLabel* lblCountdown_;
    QTimer* ticks_;
};

} // namespace tarnwick::ui

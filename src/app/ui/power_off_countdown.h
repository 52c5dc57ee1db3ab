#pragma once
// The last word before the computer is powered off after a run: a box that counts down from
// a minute with "Cancel", so a user who is still there (or came back for the result) keeps
// the computer on. Only when the count reaches zero is the power-off asked for.

#include <QDialog>

class QLabel;
class QTimer;

namespace tarnwick::ui {

class PowerOffCountdown : public QDialog {
    Q_OBJECT
public:
    static constexpr int DefaultSeconds = 60;

    explicit PowerOffCountdown(QWidget* parent = nullptr);

    // Shows the box counting down from `seconds` (not blocking). Counting again while shown
    // starts over.
    void Start(int seconds = DefaultSeconds);
    int SecondsLeft() const { return left_; }

    // "The computer will shut down in 60 seconds."
    static QString CountdownText(int seconds);

signals:
    // The count reached zero: the box has closed and the power-off is due.
    void expired();

private:
    void Tick();

    QLabel* lblCountdown_;
    QTimer* clock_;
    int left_ = 0;
};

} // namespace tarnwick::ui

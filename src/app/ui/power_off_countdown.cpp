/*
 * A modal box that counts down to a deadline, then closes by accepting itself and emits expired,
 * unless Cancel, the close box or Escape rejects it first. Start sets the deadline from the
 * injected clock and starts a 200 ms precise timer. Each Tick works out the seconds left from that
 * deadline and either updates the label or ends the count. Finishing the dialog either way stops
 * the timer.
 */
#include "app/ui/power_off_countdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnwick::ui {

PowerOffCountdown::PowerOffCountdown(QWidget* parent, Clock clock)
    : QDialog(parent), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("frmShutDown"));
    setWindowTitle(QStringLiteral("Shut Down"));
    lblCountdown_ = new QLabel(this);
    lblCountdown_->setObjectName(QStringLiteral("lblCountdown"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCountdown_);
    layout->addLayout(buttons);

    // Looks at the deadline several times a second, so each number shows within a fifth of a
    // second of its due time.
    ticks_ = new QTimer(this);
    ticks_->setTimerType(Qt::PreciseTimer);
    ticks_->setInterval(200);
    connect(ticks_, &QTimer::timeout, this, [this] { Tick(); });
    // "Cancel", the close box and Escape all keep the computer on.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without this, a rejected box would keep ticking and could still emit expired.
    connect(this, &QDialog::finished, ticks_, &QTimer::stop);
}

QString PowerOffCountdown::CountdownText(int seconds) {
    return seconds == 1 ? QStringLiteral("The computer will shut down in 1 second.")
                        : QStringLiteral("The computer will shut down in %1 seconds.").arg(seconds);
}

void PowerOffCountdown::Start(int seconds) {
    deadline_ = clock_() + std::chrono::seconds(seconds);
    lblCountdown_->setText(CountdownText(SecondsLeft()));
    ticks_->start();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
}

int PowerOffCountdown::SecondsLeft() const {
    const auto left = deadline_ - clock_();
    if (left <= left.zero()) return 0;
    // Rounded up: 59.3 s left shows 60 and 0.2 s shows 1, so 0 appears only once the deadline has
    // passed.
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
}

void PowerOffCountdown::Tick() {
    if (const int left = SecondsLeft(); left > 0) {
        lblCountdown_->setText(CountdownText(left));
        return;
    }
    ticks_->stop();
    accept();
    emit expired();
}

} // namespace tarnwick::ui

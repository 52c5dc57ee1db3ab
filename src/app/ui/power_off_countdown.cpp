#include "app/ui/power_off_countdown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnwick::ui {

PowerOffCountdown::PowerOffCountdown(QWidget* parent) : QDialog(parent) {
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

    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, [this] { Tick(); });
    // "Cancel", the close box and Escape all keep the computer on.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, clock_, &QTimer::stop);
}

QString PowerOffCountdown::CountdownText(int seconds) {
    return QStringLiteral("The computer will shut down in %1 seconds.").arg(seconds);
}

void PowerOffCountdown::Start(int seconds) {
    left_ = seconds;
    lblCountdown_->setText(CountdownText(left_));
    clock_->start();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
}

void PowerOffCountdown::Tick() {
    if (--left_ > 0) {
        lblCountdown_->setText(CountdownText(left_));
        return;
    }
    clock_->stop();
    accept();
    emit expired();
}

} // namespace tarnwick::ui

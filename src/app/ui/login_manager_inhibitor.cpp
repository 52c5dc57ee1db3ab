/*
 * Asks the login manager over D-Bus, without waiting, to block sleep and idle, and keeps the
 * returned descriptor as the hold. Hold and Release share the counter `wanted_`: each Hold takes a
 * new number and each Release moves it on. An answer whose number no longer matches, or one that
 * arrives after Release, is dropped.
 */
#include "app/ui/login_manager_inhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tarnwick::ui {

LoginManagerInhibitor::LoginManagerInhibitor(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {}

void LoginManagerInhibitor::Hold(const QString& why) {
    if (holding_ || !bus_.isConnected()) return;
    holding_ = true;
    // Example: Hold takes request 1, then Release makes `wanted_` 2, so the late answer to request
    // 1 fails the check and keeps nothing.
    const uint64_t request = ++wanted_;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QCoreApplication::applicationName() << why
         << QStringLiteral("block");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                finished->deleteLater();
                // A refusal or a missing login manager leaves the computer as it was; the run
                // goes on regardless. A late answer's descriptor closes with the reply.
                if (reply.isError() || request != wanted_ || !holding_) return;
                lock_ = reply.value();
            });
}

void LoginManagerInhibitor::Release() {
    holding_ = false;
    ++wanted_;
    lock_ = QDBusUnixFileDescriptor();
}

} // namespace tarnwick::ui

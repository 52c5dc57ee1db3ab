#pragma once
// Keeping the computer awake the way a media player does: the login manager's Inhibit request
// on the system bus for "sleep:idle" in "block" mode. The login manager answers with a file
// descriptor; the hold lasts while the descriptor is open, so a program that dies gives it
// back by itself.

#include "app/ui/desktop.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <cstdint>

namespace tarnwick::ui {

class LoginManagerInhibitor : public QObject, public SleepInhibitor {
    Q_OBJECT
public:
    // The program passes QDBusConnection::systemBus(); tests a bus of their own.
    explicit LoginManagerInhibitor(const QDBusConnection& bus, QObject* parent = nullptr);

    // Asks without waiting: the answer arrives through the window thread's event loop. A bus
    // that is not connected, or a login manager that refuses, leaves nothing held.
    void Hold(const QString& why) override;
    void Release() override;
    // The login manager's descriptor is in hand.
    bool Held() const { return lock_.isValid(); }

private:
    QDBusConnection bus_;
    QDBusUnixFileDescriptor lock_;
    // Counts the holds asked for: an answer to an earlier one, or to one released meanwhile,
    // is dropped (closing its descriptor).
    uint64_t wanted_ = 0;
    bool holding_ = false;
};

} // namespace tarnwick::ui

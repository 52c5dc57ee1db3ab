#pragma once
// Desktop notifications through the notification server on the session bus
// (org.freedesktop.Notifications): a summary, a body and one action, the notice's default,
// which the server runs when the notification is clicked (and shows as its one button where
// it draws actions as buttons).

#include "app/ui/desktop.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <functional>

namespace tarnwick::ui {

class DesktopNotifications : public QObject, public Notifier {
    Q_OBJECT
public:
    // The program passes QDBusConnection::sessionBus(); tests a bus of their own.
    explicit DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    // Without a bus or a server nothing is shown, and nothing is said: the notice is a
    // courtesy, the run's outcome is in the window.
    void Notify(const QString& summary, const QString& body, const QString& actionLabel,
                std::function<void()> action) override;

private slots:
    void ActionInvoked(uint id, const QString& key);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    QHash<uint, std::function<void()>> actions_; // by the server's id of the notification
};

} // namespace tarnwick::ui

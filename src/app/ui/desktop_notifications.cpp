/*
 * Sends notifications with an asynchronous Notify call and keeps each action under the id the
 * server returns. It runs the action when the server reports the default action for that id, and
 * drops it when the notification closes. Without a connected bus nothing is connected or sent, so
 * every call does nothing.
 */
#include "app/ui/desktop_notifications.h"

#include "app/ui/handler_guard.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace tarnwick::ui {
namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// "default" is what the server runs when the notification itself is clicked; a server that
// draws actions as buttons draws it as one. The notice offers that one action only, so no
// server shows two buttons of the same name.
const QString DefaultAction = QStringLiteral("default");

} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    if (!bus_.isConnected()) return;
    // The empty service name takes these signals from any sender on the path and interface; ids
    // not in actions_ are ignored.
    bus_.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(ActionInvoked(uint, QString)));
    bus_.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(NotificationClosed(uint, uint)));
}

void DesktopNotifications::Notify(const QString& summary, const QString& body,
                                  const QString& actionLabel, std::function<void()> action) {
    if (!bus_.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!QGuiApplication::desktopFileName().isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    // Notify's arguments in order: application name, 0 to replace no earlier notification, no
    // icon, summary, body, the action key and its label, hints, and -1 for the server's default
    // timeout.
    call << QCoreApplication::applicationName() << uint(0) << QString() << summary << body
         << QStringList{DefaultAction, actionLabel} << hints << int(-1);
    // The watcher is a child of this object; deleteLater in the handler frees it once the reply
    // arrives.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, action = std::move(action)](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                finished->deleteLater();
                // A failed call stores no action, so no click can run it.
                if (!reply.isError()) actions_.insert(reply.value(), action);
            });
}

void DesktopNotifications::ActionInvoked(uint id, const QString& key) {
    if (key != DefaultAction) return;
    const auto found = actions_.find(id);
    if (found == actions_.end()) return;
    // Copied and erased before it runs, so each action runs at most once and its entry is gone
    // while it runs.
    const std::function<void()> action = found.value();
    actions_.erase(found);
    if (action) RunGuarded(action);
}

// The close reason is not used; any close forgets the action.
void DesktopNotifications::NotificationClosed(uint id, uint) { actions_.remove(id); }

} // namespace tarnwick::ui

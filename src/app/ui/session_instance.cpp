#include "app/ui/session_instance.h"

#include "app/ui/handler_guard.h"

#include <QDBusMessage>

namespace tarnwick::ui {

// A running window answers at once; one that does not within this time is taken for hung,
// and the new start opens a window of its own rather than losing the files.
constexpr int HandOverTimeoutMs = 10000;

SessionInstance::SessionInstance(QDBusConnection bus,
                                 std::function<void(const QStringList&)> received, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), received_(std::move(received)) {}

SessionInstance::~SessionInstance() {
    if (!registered_) return;
    bus_.unregisterService(SessionServiceName);
    bus_.unregisterObject(SessionObjectPath);
}

bool SessionInstance::Register() {
    if (!bus_.isConnected()) return false;
    // The object first: a hand-over may arrive the moment the name is ours.
    if (!bus_.registerObject(SessionObjectPath, this, QDBusConnection::ExportAllSlots))
        return false;
    if (!bus_.registerService(SessionServiceName)) {
        bus_.unregisterObject(SessionObjectPath);
        return false;
    }
    registered_ = true;
    return true;
}

bool SessionInstance::HandOver(QDBusConnection bus, const QStringList& files) {
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(SessionServiceName, SessionObjectPath,
                                                       SessionServiceName, "AddFiles");
    call << files;
    const QDBusMessage reply = bus.call(call, QDBus::Block, HandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void SessionInstance::AddFiles(const QStringList& paths) {
    RunGuarded([&] { received_(paths); });
}

} // namespace tarnwick::ui

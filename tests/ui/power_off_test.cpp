// The power-off, the sleep hold and the notifications as the login manager and the notification
// server receive them, on a message bus of the test's own: a private bus daemon with stand-ins,
// so no test ever reaches the system or the session bus.

#include "app/core/power_off.h"
#include "app/ui/desktop_notifications.h"
#include "app/ui/login_manager_inhibitor.h"
#include "app/ui/login_manager_power_off.h"
#include "app/ui/power_off_countdown.h"
#include "ui/ui_test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <QDBusUnixFileDescriptor>
#include <QLabel>

#include <poll.h>
#include <unistd.h>

#include <optional>

namespace tarnwick::ui {
namespace {

// Answers PowerOff as the login manager would, recording each request.
class StandInLoginManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<bool> requests; // the "interactive" argument of each
    QString refusal;      // when set, the request is refused with this text

    QStringList inhibits; // "what|who|why|mode" of each Inhibit
    int heldEnd = -1;     // the read end of the pipe whose write end each Inhibit hands out

    ~StandInLoginManager() override {
        if (heldEnd >= 0) close(heldEnd);
    }

    // Whether every copy of the handed-out descriptor is closed: the hold is over.
    bool HoldReleased() const {
        pollfd end{heldEnd, POLLIN, 0};
        return poll(&end, 1, 0) == 1 && (end.revents & (POLLIN | POLLHUP));
    }

public slots:
    void PowerOff(bool interactive) {
        requests << interactive;
        if (!refusal.isEmpty()) sendErrorReply(QDBusError::AccessDenied, refusal);
    }

    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        inhibits << QStringList{what, who, why, mode}.join('|');
        int ends[2];
        if (pipe(ends) != 0) return {};
        if (heldEnd >= 0) close(heldEnd);
        heldEnd = ends[0];
        QDBusUnixFileDescriptor handed(ends[1]); // a copy; ours closes now
        close(ends[1]);
        return handed;
    }
};

// Answers Notify as a notification server would, keeping what it was asked to show.
class StandInNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList shown; // "summary|body|actions" of each

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        shown << QStringList{summary, body, actions.join(',')}.join('|');
        return static_cast<uint>(shown.size());
    }
};

} // namespace

class PowerOffTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1")});
        daemon_.start();
        QVERIFY2(daemon_.waitForStarted(10000), "dbus-daemon does not start");
        QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), 10000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
    }

    // The hold is asked for as a media player asks, kept while the run lasts, and given back
    // by closing the descriptor.
    void sleepHoldIsTakenAndGivenBack() {
        LoginManagerInhibitor sleep(QDBusConnection::connectToBus(address_, "client"));
        sleep.Hold(QStringLiteral("Converting files"));
        QTRY_VERIFY(sleep.Held());
        const QString who = QCoreApplication::applicationName();
        QCOMPARE(manager_->inhibits, QStringList{"sleep:idle|" + who + "|Converting files|block"});
        QVERIFY(!manager_->HoldReleased());
        sleep.Release();
        QVERIFY(!sleep.Held());
        QVERIFY(manager_->HoldReleased());
    }

    void noBusHoldsNothing() {
        LoginManagerInhibitor sleep(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none"));
        sleep.Hold(QStringLiteral("Converting files"));
        sleep.Release();
        QVERIFY(!sleep.Held());
        QVERIFY(manager_->inhibits.isEmpty());
    }

    // The notice reaches the server with its action; the server's ActionInvoked runs it once.
    void notificationCarriesItsAction() {
        StandInNotificationServer server;
        QDBusConnection service(QStringLiteral("service"));
        const QString path = QStringLiteral("/org/freedesktop/Notifications");
        QVERIFY(service.registerObject(path, &server, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        DesktopNotifications notices(QDBusConnection::connectToBus(address_, "client"));
        int opened = 0;
        notices.Notify("Conversion finished", "2 files converted.", "Open Output Folder",
                       [&] { ++opened; });
        QTRY_COMPARE(server.shown.size(), 1);
        // One action: a server that draws actions as buttons shows one "Open Output Folder".
        QCOMPARE(
            server.shown[0],
            QStringLiteral("Conversion finished|2 files converted.|default,Open Output Folder"));
        // The id only becomes known with the reply; a later round trip has it handled.
        QDBusConnection(QStringLiteral("client")).interface()->isServiceRegistered(path.mid(1));
        QCoreApplication::processEvents();
        for (int click = 0; click < 2; ++click) {
            QDBusMessage invoked =
                QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.Notifications"),
                                           QStringLiteral("ActionInvoked"));
            invoked << uint(1) << QStringLiteral("default");
            QVERIFY(service.send(invoked));
        }
        QTRY_COMPARE(opened, 1);
        QDBusConnection(QStringLiteral("client")).interface()->isServiceRegistered(path.mid(1));
        QCoreApplication::processEvents();
        QCOMPARE(opened, 1);
        service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        service.unregisterObject(path);
    }

    // The countdown against a clock the test moves: each number while its second lasts, one
    // second said as such, a clock that jumps ahead (an event loop held up) shows the time
    // really left, and the deadline closes the box and asks for the power-off.
    void theCountdownSaysTheSecondsReallyLeft() {
        const auto start = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
        auto now = start;
        PowerOffCountdown box(nullptr, [&] { return now; });
        QSignalSpy expired(&box, &PowerOffCountdown::expired);
        const QLabel* label = box.findChild<QLabel*>("lblCountdown");
        box.Start(60);
        QCOMPARE(label->text(), QString("The computer will shut down in 60 seconds."));
        const struct {
            int ms;
            const char* left;
        } steps[] = {{999, "60 seconds"},   {1000, "59 seconds"}, {1500, "59 seconds"},
                     {50200, "10 seconds"}, {58001, "2 seconds"}, {59000, "1 second"},
                     {59999, "1 second"}};
        for (const auto& step : steps) {
            now = start + std::chrono::milliseconds(step.ms);
            QTRY_COMPARE(label->text(),
                         QString("The computer will shut down in %1.").arg(step.left));
            QVERIFY(box.isVisible());
            QCOMPARE(expired.count(), 0);
        }
        now = start + std::chrono::seconds(60);
        QTRY_COMPARE(expired.count(), 1);
        QVERIFY(!box.isVisible());
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        daemon_.terminate();
        daemon_.waitForFinished(10000);
    }

    void init() {
        manager_.emplace();
        QDBusConnection service = QDBusConnection::connectToBus(address_, "service");
        QVERIFY(service.isConnected());
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &*manager_,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.login1")));
    }

    void cleanup() {
        QDBusConnection service(QStringLiteral("service"));
        service.unregisterService(QStringLiteral("org.freedesktop.login1"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        manager_.reset();
    }

    void acceptedRequestIsInteractiveAndShowsNothing() {
        LoginManagerPowerOff powerOff(QDBusConnection::connectToBus(address_, "client"));
        test::RecordingMessageBox messages;
        app::ShutDownComputer(powerOff, messages);
        QTRY_COMPARE(manager_->requests.size(), 1);
        QCOMPARE(manager_->requests.front(), true);
        // Replies come back in order: once a later call has returned, the answer to the
        // request is queued, and handling the queue shows whatever it would show.
        QDBusConnection(QStringLiteral("client"))
            .interface()
            ->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
        QCoreApplication::processEvents();
        QVERIFY(messages.shown.empty());
    }

    void refusalIsShownAsAWarning_data() {
        QTest::addColumn<bool>("withManager");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no permission")
            << true << "The computer could not be shut down: Permission denied.";
        QTest::newRow("no login manager") << false << "The computer could not be shut down: ";
    }

    void refusalIsShownAsAWarning() {
        QFETCH(bool, withManager);
        QFETCH(QString, expected);
        if (withManager)
            manager_->refusal = QStringLiteral("Permission denied");
        else
            QDBusConnection(QStringLiteral("service"))
                .unregisterService(QStringLiteral("org.freedesktop.login1"));
        LoginManagerPowerOff powerOff(QDBusConnection::connectToBus(address_, "client"));
        test::RecordingMessageBox messages;
        app::ShutDownComputer(powerOff, messages);
        QTRY_COMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].caption, std::string("Warning"));
        QCOMPARE(messages.shown[0].icon, app::TMessageIcon::Warning);
        QVERIFY2(QString::fromStdString(messages.shown[0].text).startsWith(expected),
                 messages.shown[0].text.c_str());
    }

    void noBusRefusesAtOnce() {
        LoginManagerPowerOff powerOff(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none"));
        std::optional<std::string> reason;
        powerOff.RequestPowerOff([&](const std::string& why) { reason = why; });
        QVERIFY(reason.has_value());
        QVERIFY(!reason->empty());
        QVERIFY(manager_->requests.empty());
    }

private:
    QProcess daemon_;
    QString address_;
    std::optional<StandInLoginManager> manager_;
};

} // namespace tarnwick::ui

TARNWICK_UI_TEST_MAIN(tarnwick::ui::PowerOffTest)
#include "power_off_test.moc"

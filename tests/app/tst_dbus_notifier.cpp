/*
 * Runs the D-Bus notifier against a fake notification service on the session bus and inspects the
 * calls that arrive. registerFake puts the service on a second bus connection, and unregisterFake
 * takes it away again so that the following test starts without one. One test checks content and
 * delay of a delivered notification, the other that posting with no service present neither blocks
 * nor delivers later. Both need a bus on which the service name is free.
 */
#include "app/Notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QtTest>

using namespace kalvane;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A stand-in for the desktop's notification daemon, on its own bus connection.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Notify fills this by position, so the order of the members matters; it differs from the
    // order of Notify's parameters.
    struct Call
    {
        QString appName, icon, summary, body;
        uint replacesId = 0;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Call> calls;

public slots:
    // The parameter types form the D-Bus signature that callers must match, so changing one would
    // keep the call from reaching this slot.
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        calls.append({appName, icon, summary, body, replacesId, actions, hints, timeout});
        // The list has just grown, so the returned ids start at 1; 0 is not a valid notification
        // id.
        return uint(calls.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

} // namespace

class TestDBusNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deliversToTheService_data();
    void deliversToTheService();
    void nothingWhenNoServiceAnswers();
    void cleanupTestCase();

private:
    bool registerFake();
    void unregisterFake();

    std::unique_ptr<FakeNotificationService> m_fake;
    std::optional<QDBusConnection> m_serviceBus;
};

void TestDBusNotifier::initTestCase()
{
    // A skip in initTestCase skips the test functions of the whole class.
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no D-Bus session bus (run under dbus-run-session)");
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value())
        QSKIP("a real notification service owns the name on this bus");
}

bool TestDBusNotifier::registerFake()
{
    m_fake = std::make_unique<FakeNotificationService>();
    // A separate named connection gives the fake its own address on the bus, apart from the one
    // sessionBus() uses. The same name is needed later to disconnect it.
    m_serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications"));
    if (!m_serviceBus->isConnected())
        return false;
    // The object is exported before the name is claimed, so whoever sees the service appear also
    // finds the object.
    return m_serviceBus->registerObject(kPath, m_fake.get(), QDBusConnection::ExportAllSlots)
        && m_serviceBus->registerService(kService);
}

void TestDBusNotifier::unregisterFake()
{
    // Does nothing when no connection is set, so the final cleanup may call it again. It is needed
    // there because a failed check leaves a test before its own unregisterFake.
    if (m_serviceBus) {
        m_serviceBus->unregisterService(kService);
        m_serviceBus->unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
        m_serviceBus.reset();
    }
    m_fake.reset();
}

void TestDBusNotifier::cleanupTestCase()
{
    unregisterFake();
}

void TestDBusNotifier::deliversToTheService_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("sound");

    QTest::newRow("at once, with sound") << 0 << true;
    QTest::newRow("after a delay, silent") << 300 << false;
}

void TestDBusNotifier::deliversToTheService()
{
    QFETCH(int, delayMs);
    QFETCH(bool, sound);

    QVERIFY(registerFake());
    DBusNotifier notifier;
    Notification n;
    n.identifier = "server_test_1773000000.25";
    n.title = "Server test complete";
    n.body = "3 of 5 servers available";
    n.sound = sound;
    n.delayMs = delayMs;

    QElapsedTimer timer;
    timer.start();
    notifier.post(n);
    // Waiting this way keeps the event loop running, which the delay and the fake's slot in this
    // same thread depend on.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->calls.size(), 1, 5000);
    QVERIFY(timer.elapsed() >= delayMs);

    const auto &call = m_fake->calls.first();
    QCOMPARE(call.appName, DBusNotifier::appName());
    QCOMPARE(call.summary, n.title);
    QCOMPARE(call.body, n.body);
    // 0 asks for a new notification instead of replacing an earlier one.
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.hints.contains("sound-name"), sound);
    // -1 leaves the display time to the notification server.
    QCOMPARE(call.timeout, -1);
    unregisterFake();
}

void TestDBusNotifier::nothingWhenNoServiceAnswers()
{
    // Holds only if the test before has removed its fake.
    QVERIFY(!m_fake);
    DBusNotifier notifier;
    Notification n;
    n.title = "t";
    n.body = "b";

    // The call returns at once and nothing fails later.
    QElapsedTimer timer;
    timer.start();
    notifier.post(n);
    QVERIFY(timer.elapsed() < 1000);
    // Gives a late error reply time to surface while the event loop runs.
    QTest::qWait(200);

    // A service that appears afterwards does not receive the old request.
    QVERIFY(registerFake());
    // Without this pause the count would be 0 simply because a late call had not arrived yet.
    QTest::qWait(200);
    QCOMPARE(m_fake->calls.size(), 0);
    unregisterFake();
}

QTEST_GUILESS_MAIN(TestDBusNotifier)
#include "tst_dbus_notifier.moc"

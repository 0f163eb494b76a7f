// The PIN through the desktop's real Secret Service: gnome-keyring-daemon,
// started unlocked on this test's private session bus, with its keyrings in
// a temporary folder.

#include "app/SecretStore.h"
#include "parental/ParentalControlManager.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

// The setup either gets a private secret service running or skips, and a skip in initTestCase
// skips the test function too. The single test then takes one PIN through its whole life: set,
// stored, read after a restart, checked and removed.
class TestParentalSecretService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pinThroughSecretService();

private:
    // Declared before the process so that it is destroyed after it: the folder still exists for as
    // long as the daemon may be using it.
    QTemporaryDir m_home;
    QProcess m_daemon;
};

void TestParentalSecretService::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (daemon.isEmpty())
        QSKIP("gnome-keyring-daemon is not installed");
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus (run under dbus-run-session)");
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    // This has to be asked before the daemon starts, since afterwards the same name would be
    // registered by the test's own daemon.
    if (bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
        QSKIP("another secret service owns this bus; refusing to write into it");

    // Starting from the current environment keeps the session bus address, so the daemon joins the
    // bus this test is on. Only the folders are redirected into the temporary home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    QDir().mkpath(m_home.filePath(QStringLiteral("run")));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setProgram(daemon);
    // --unlock reads the login keyring's password from standard input and
    // creates that keyring when there is none.
    m_daemon.setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                           QStringLiteral("--components=secrets")});
    m_daemon.start();
    QVERIFY(m_daemon.waitForStarted(5000));
    // The line is the password for the new keyring. Closing the channel afterwards gives the
    // daemon an end of input, once the pending bytes are written.
    m_daemon.write("kalvane-test\n");
    m_daemon.closeWriteChannel();

    QElapsedTimer t;
    t.start();
    // A started process is not yet a registered service, so the name is polled every 50 ms for up
    // to 10 seconds. The loop also ends on timeout, which is why the name is checked once more
    // below.
    while (!bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")) && t.elapsed() < 10000)
        QTest::qWait(50);
    QVERIFY2(bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")), "secret service did not start");
}

void TestParentalSecretService::cleanupTestCase()
{
    // A process that was never started also reports NotRunning, so there is nothing to stop after
    // a skipped setup. Otherwise the daemon gets 3 seconds to end by itself before it is killed.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }
}

void TestParentalSecretService::pinThroughSecretService()
{
    // A service name of this run only.
    const QString service = QStringLiteral("com.kalvane.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    TempStores stores;
    FakeClock clock;
    ParentalControlManager::Options options;
    // The count is written into the stored record, where the check for "$1000$" finds it again. A
    // small count also keeps each derivation short.
    options.pinIterations = 1000;
    QByteArray stored;
    {
        // The manager holds a plain pointer to the store, so the store is declared first and
        // outlives it.
        KeychainSecretStore keychain(service);
        ParentalControlManager manager(stores.settings.get(), &keychain, nullptr, &clock, options);
        // Startup finishes asynchronously, so the PIN state is asked only after it is done.
        QTRY_VERIFY_WITH_TIMEOUT(manager.isStartupFinished(), 10000);
        QVERIFY(!manager.secretServiceUnavailable());
        QVERIFY(!manager.isPINSet());
        QVERIFY(await(manager.setupPIN("4826")));
        QVERIFY(manager.isPINSet());
    }

    // A fresh store reads back the record, not the digits.
    {
        KeychainSecretStore fresh(service);
        const QString account = ParentalControlManager::pinAccount;
        SecretStore::Result item = await(fresh.read(account));
        QVERIFY2(item.ok(), qPrintable(item.errorText));
        stored = item.data;
        QVERIFY(stored.startsWith("pbkdf2-sha256$1000$"));
        QVERIFY(!stored.contains("4826"));
    }

    // After a "restart" the PIN is still set, locked, and checks out.
    {
        // New store and manager objects share only the service name and the settings with the
        // first pair, so a PIN found here must have come from what was saved.
        KeychainSecretStore keychain(service);
        ParentalControlManager manager(stores.settings.get(), &keychain, nullptr, &clock, options);
        QTRY_VERIFY_WITH_TIMEOUT(manager.isStartupFinished(), 10000);
        QVERIFY(manager.isPINSet());
        QVERIFY(!manager.isUnlocked());
        // The wrong PIN differs in one digit. It must fail without keeping the right one from
        // being accepted straight afterwards.
        QVERIFY(!await(manager.verifyPIN("4827")));
        QVERIFY(await(manager.verifyPIN("4826")));
        QVERIFY(await(manager.removePIN("4826")));
        // Reading through a separate store shows that the record is gone from the service itself,
        // not just from the manager's state.
        KeychainSecretStore fresh(service);
        const QString account = ParentalControlManager::pinAccount;
        QCOMPARE(await(fresh.read(account)).status, SecretStore::Status::NotFound);
    }
}

QTEST_GUILESS_MAIN(TestParentalSecretService)
#include "tst_parental_secret_service.moc"

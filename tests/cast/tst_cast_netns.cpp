// End to end in two network namespaces joined by a veth pair: a real
// renderer (gmediarender) is found by SSDP, listed under its own name, told
// to play the fixture server's live stream, and stopped; then cast to again
// and killed mid-cast. Needs root; skipped otherwise.
#include "NetnsSupport.h"
#include "cast/AvTransportMessages.h"
#include "cast/CastHttp.h"
#include "cast/CastManager.h"
#include "cast/SsdpDiscovery.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <memory>
#include <QtTest/QtTest>
#include <QCoro/QCoroTask>

using namespace kalvane;
using namespace kalvane::test;

namespace {
// Set by main() before the test object exists and read by initTestCase(). Empty means the process
// is already inside the app namespace.
QString g_skipReason;
// Stays empty when no namespace was attempted, which tells main() there is nothing to tear down.
QString g_tag;
// Built from the tag that the script also receives: tag 4321 gives kc-rnd-4321 here and device
// kcr4321 below.
QString rendererNs() { return QStringLiteral("kc-rnd-") + g_tag; }
QString rendererDev() { return QStringLiteral("kcr") + g_tag; }
QString netnsScript() { return QStringLiteral(KALVANE_CAST_NETNS_SCRIPT); }
} // namespace

// The tests share one renderer process and one fixture server, started in initTestCase(). Qt Test
// runs the slots in declaration order, so a test that needs a live renderer must stand before
// rendererDiesMidCast().
class TstCastNetns : public QObject
{
    Q_OBJECT

    QProcess renderer;
    // Borrowed by the managers and by transportState(). Managers are locals of a test, so this
    // member outlives them.
    QNetworkAccessManager network;

    MediaFixtures media;
    QString ts;
    std::unique_ptr<FixtureServer> server;

    // A manager over the real SSDP group.
    std::unique_ptr<CastManager> makeManager()
    {
        // The server must already be listening. The URL is captured by value, so the callback does
        // not reach back into the server.
        const QUrl stream = server->url(QStringLiteral("/live.ts"));
        SsdpDiscovery::Options ssdp; // the real group and port: only the veth carries them
        ssdp.timeScale = 0.3;
        CastManager::Collaborators c;
        c.ssdp = new SsdpDiscovery(ssdp);
        c.network = &network;
        c.currentUrl = [stream] { return stream; };
        c.timeScale = 0.5;
        return std::make_unique<CastManager>(c);
    }
    // The renderer needs a moment to come up: scan until it answers.
    void scan(CastManager &manager)
    {
        // A scan that finds nothing is repeated, up to six times. A failed check in this helper
        // returns only from the helper, so callers must test currentTestFailed() before going on.
        for (int attempt = 0; attempt < 6 && manager.count() == 0; ++attempt) {
            manager.startScanning();
            QTRY_VERIFY_WITH_TIMEOUT(!manager.isScanning(), 15000);
        }
        QCOMPARE(manager.count(), 1);
    }

    // Asks the renderer itself instead of trusting the manager's own state. A failed request gives
    // a "(no answer: ...)" text, which matches no expected state and shows the error in the
    // comparison output.
    QString transportState(const QString &controlUrl)
    {
        const casthttp::Limits limits{3000, 64 * 1024};
        auto task = casthttp::postSoap(&network, QUrl(controlUrl), avtransport::soapActionHeader(QStringLiteral("GetTransportInfo")),
                                       avtransport::getTransportInfoEnvelope(), limits, true);
        const casthttp::Result r = QCoro::waitFor(task);
        return r.ok ? avtransport::transportState(QString::fromUtf8(r.body)) : QStringLiteral("(no answer: %1)").arg(r.error);
    }

private slots:
    void initTestCase()
    {
        // A skip here also skips the test functions, but cleanupTestCase() still runs, with no
        // server and no renderer started.
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        renderer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // "ip netns exec" replaces itself with the program it runs, so terminate() and kill() on
        // this process reach the renderer. The fakesinks need no screen or sound card, and
        // sync=true makes them consume the stream at playback speed rather than as fast as it
        // arrives.
        renderer.start(QStringLiteral("ip"),
                       {QStringLiteral("netns"), QStringLiteral("exec"), rendererNs(), QStringLiteral("gmediarender"),
                        QStringLiteral("-I"), rendererDev(), QStringLiteral("-f"), QStringLiteral("Kalvane Test Renderer"),
                        QStringLiteral("-u"), QUuid::createUuid().toString(QUuid::WithoutBraces),
                        QStringLiteral("--gstout-videopipe"), QStringLiteral("fakesink sync=true"),
                        QStringLiteral("--gstout-audiopipe"), QStringLiteral("fakesink sync=true")});
        // This proves only that the process was launched, not that it answers searches yet; scan()
        // covers that wait.
        QVERIFY(renderer.waitForStarted());
        ts = media.liveTs(60);
        QVERIFY(!ts.isEmpty());
        server = std::make_unique<FixtureServer>();
        // Loopback would not do: the renderer connects from the other namespace.
        QVERIFY(server->listen(QHostAddress(QStringLiteral("192.0.2.1"))));
        MediaFixtures::serveLive(*server, QStringLiteral("/live.ts"), ts, 60);
    }

    void cleanupTestCase()
    {
        server.reset();
        // Already false after rendererDiesMidCast(), which leaves the process finished.
        if (renderer.state() != QProcess::NotRunning) {
            renderer.terminate();
            if (!renderer.waitForFinished(3000))
                renderer.kill();
            renderer.waitForFinished(3000);
        }
    }

    void scanCastAndStop()
    {
        std::unique_ptr<CastManager> owned = makeManager();
        CastManager &manager = *owned;
        scan(manager);
        if (QTest::currentTestFailed())
            return;
        // Listed under the renderer's own name, from its description.
        QTRY_COMPARE_WITH_TIMEOUT(manager.availableDevices().first().name, QStringLiteral("Kalvane Test Renderer"), 10000);
        const CastDevice device = manager.availableDevices().first();
        QCOMPARE(device.id, QStringLiteral("dlna-192.0.2.2"));
        QVERIFY2(device.url.startsWith(QStringLiteral("http://192.0.2.2:")), qPrintable(device.url));
        qInfo().noquote() << "listed:" << device.name << device.url;

        // The spy has to exist before the cast starts, or an early signal would be missed.
        QSignalSpy ended(&manager, &CastManager::castSequenceEnded);
        manager.castToId(device.id);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);
        QVERIFY2(ended.first().first().toBool(), qPrintable(manager.scanStatus()));
        QCOMPARE(manager.scanStatus(), QStringLiteral("Casting to ") + device.name);
        QVERIFY(manager.isCasting());

        // The control URL is kept because the device is queried again after the cast has been
        // stopped.
        auto resolveTask = manager.resolveAVTransportURL(device.url, device);
        const CastManager::Resolved resolved = QCoro::waitFor(resolveTask);
        QVERIFY(!resolved.error);
        QCOMPARE(transportState(resolved.controlUrl), QStringLiteral("PLAYING"));
        // The renderer fetched the stream itself.
        QVERIFY(server->requestCount(QStringLiteral("/live.ts")) >= 1);

        QSignalSpy stopped(&manager, &CastManager::stopSequenceEnded);
        manager.stopCasting();
        QTRY_COMPARE_WITH_TIMEOUT(stopped.size(), 1, 20000);
        QVERIFY(stopped.first().first().toBool());
        // Each retry sends a new query, so the renderer may take a while to report the change.
        QTRY_COMPARE_WITH_TIMEOUT(transportState(resolved.controlUrl), QStringLiteral("STOPPED"), 10000);
        QVERIFY(!manager.isCasting());
        QCOMPARE(manager.scanStatus(), QString());
    }

    // Last: the renderer is killed while it plays.
    void rendererDiesMidCast()
    {
        std::unique_ptr<CastManager> owned = makeManager();
        CastManager &manager = *owned;
        scan(manager);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy ended(&manager, &CastManager::castSequenceEnded);
        manager.castToId(manager.availableDevices().first().id);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);
        QVERIFY2(ended.first().first().toBool(), qPrintable(manager.scanStatus()));
        QVERIFY(manager.isCasting());

        // SIGKILL gives the renderer no chance to say goodbye, so the manager has to notice the
        // silence by itself.
        renderer.kill();
        QVERIFY(renderer.waitForFinished(5000));
        QElapsedTimer sinceDeath;
        sinceDeath.start();
        // Well within half a minute at full scale (this manager runs at half).
        QTRY_VERIFY_WITH_TIMEOUT(!manager.isCasting(), 15000);
        qInfo() << "cast ended" << sinceDeath.elapsed() << "ms after the renderer died";
        QVERIFY(!manager.hasSelectedDevice());
        QCOMPARE(manager.scanStatus(), QStringLiteral("Casting ended: the device stopped responding"));
    }
};

int main(int argc, char *argv[])
{
    g_skipReason = netnsUnavailableReason({QStringLiteral("ip"), QStringLiteral("gmediarender")});
    if (g_skipReason.isEmpty()) {
        // At most five digits: pid 1234567 gives 34567. The device name then has at most 8
        // characters, within Linux's limit of 15.
        g_tag = QString::number(getpid() % 100000);
        // Namespaces belong to threads on Linux, so this one is entered before QCoreApplication
        // exists; threads started later inherit it.
        if (runProgram({netnsScript(), QStringLiteral("up"), g_tag}) != 0)
            g_skipReason = QStringLiteral("could not create the network namespaces (ip netns add failed)");
        else if (!enterNetns(QStringLiteral("kc-app-") + g_tag))
            g_skipReason = QStringLiteral("could not enter the test network namespace");
    }
    int rc = 0;
    {
        // The inner block destroys the test and the application before the namespaces are taken
        // down.
        QCoreApplication app(argc, argv);
        TstCastNetns test;
        QTEST_SET_MAIN_SOURCE_PATH
        rc = QTest::qExec(&test, argc, argv);
    }
    // Runs even if setup failed halfway, since the tag is set before the script is called.
    if (!g_tag.isEmpty())
        runProgram({netnsScript(), QStringLiteral("down"), g_tag});
    return rc;
}
#include "tst_cast_netns.moc"

// The manager's scan window and Chromecast list with a fake renderer
// discovery, and SSDP discovery against a loopback responder.
#include "cast/CastManager.h"
#include "cast/SsdpDiscovery.h"
#include "cast/SsdpMessages.h"
#include "CastFakes.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {
constexpr double kScale = 0.02; // the 10 s window lasts 200 ms

void *item(int n) { return reinterpret_cast<void *>(quintptr(0x1000 + n)); }

QByteArray renderReply(quint16 httpPort, const QByteArray &server = "Linux/6 UPnP/1.0 GMediaRender/1")
{
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nLOCATION: http://127.0.0.1:" + QByteArray::number(httpPort)
           + "/description.xml\r\nSERVER: " + server + "\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n";
}
} // namespace

// The fake discovery emits its signals directly, so the list, the status and the released items
// can be checked right after each call. Only the end of the scan window and the SSDP traffic need
// waiting.
class TstCastManager : public QObject
{
    Q_OBJECT

    struct Env
    {
        // Handed to the manager in the constructor and not deleted here; the tests use the pointer
        // only while the manager is alive.
        FakeRendererDiscovery *renderers = new FakeRendererDiscovery;
        // Declared before the manager, which keeps a pointer to it, and therefore destroyed after
        // it.
        FakeSink sink;
        std::unique_ptr<CastManager> manager;
        explicit Env(SsdpDiscovery *ssdp = nullptr)
        {
            CastManager::Collaborators c;
            c.renderers = renderers;
            c.ssdp = ssdp;
            c.sink = &sink;
            c.timeScale = kScale;
            c.currentUrl = [] { return QUrl(QStringLiteral("http://127.0.0.1:1/live.ts")); };
            manager = std::make_unique<CastManager>(c);
        }
    };

private slots:
    void scanWindow();
    void scanWhileScanningDoesNothing();
    void renderersListedOnce_data();
    void renderersListedOnce();
    void unnamedRenderer();
    void newScanEmptiesListAndReleases();
    void chromecastCastAndStop();
    void removedWhileSelected();
    void castToWithoutTarget();
    void switchingDevices();
    void listModelRoles();
    void ssdpFindsLoopbackRenderer();
    void ssdpLocationsMerge();
    void ssdpSocketClosesWithWindow();
};

void TstCastManager::scanWindow()
{
    Env env;
    QSignalSpy scanning(env.manager.get(), &CastManager::isScanningChanged);
    env.manager->startScanning();
    QVERIFY(env.manager->isScanning());
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Searching..."));
    QCOMPARE(env.renderers->starts, 1);
    // Nothing stops the scan here: the window has to run out by itself, after 200 ms at this
    // scale.
    QTRY_VERIFY(!env.manager->isScanning());
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("No devices found"));
    // The discoverers keep running after the window.
    QVERIFY(env.renderers->running);

    env.manager->startScanning();
    // The discoverers were still running, yet a new scan starts them again, so the count rises to
    // two.
    QCOMPARE(env.renderers->starts, 2);
    env.renderers->add(item(1), QStringLiteral("Kitchen"));
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Found: Kitchen"));
    QTRY_VERIFY(!env.manager->isScanning());
    // While the window is open the status names the latest device; when it closes, the total takes
    // its place.
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Found 1 device(s)"));
}

void TstCastManager::scanWhileScanningDoesNothing()
{
    Env env;
    env.manager->startScanning();
    env.renderers->add(item(1), QStringLiteral("A"));
    env.manager->startScanning();
    // The second call neither restarted discovery nor emptied the list, as a new scan would have
    // done.
    QCOMPARE(env.renderers->starts, 1);
    QCOMPARE(env.manager->count(), 1);
    env.manager->stopScanning();
    QVERIFY(!env.manager->isScanning());
    // The fake counts a stop only while it is running, so this shows that a live discovery was
    // stopped exactly once.
    QCOMPARE(env.renderers->stops, 1);
    QCOMPARE(env.manager->count(), 1); // stopping keeps the list
}

void TstCastManager::renderersListedOnce_data()
{
    QTest::addColumn<bool>("sameItem");
    QTest::newRow("same item reported twice") << true;
    QTest::newRow("two items, one name") << false;
}

// Every report of a renderer comes with a hold on its item that the manager must give back exactly
// once. A duplicate adds a hold but no row, so its hold has to be released separately.
void TstCastManager::renderersListedOnce()
{
    QFETCH(bool, sameItem);
    Env env;
    env.manager->startScanning();
    env.renderers->add(item(1), QStringLiteral("Living Room"));
    // In the first row item 1 arrives twice and one of its two holds is returned. In the second
    // row item 2 is the surplus one and item 1 stays with the listed device.
    env.renderers->add(sameItem ? item(1) : item(2), QStringLiteral("Living Room"));
    QCOMPARE(env.manager->count(), 1);
    QCOMPARE(env.manager->availableDevices().first().id, QStringLiteral("vlc-Living Room"));
    // The extra hold is given back at once.
    QCOMPARE(env.renderers->released, QList<void *>{sameItem ? item(1) : item(2)});
    env.renderers->remove(item(1), QStringLiteral("Living Room"));
    QCOMPARE(env.manager->count(), 0);
    // The second release is the hold that belonged to the listed device.
    QCOMPARE(env.renderers->released.size(), 2);
}

void TstCastManager::unnamedRenderer()
{
    Env env;
    env.manager->startScanning();
    env.renderers->add(item(7), QString());
    // With no name to compare, only the item pointer can show that this is the same renderer.
    env.renderers->add(item(7), QString());
    QCOMPARE(env.manager->count(), 1);
    const CastDevice d = env.manager->availableDevices().first();
    QCOMPARE(d.name, QStringLiteral("Chromecast"));
    QVERIFY(d.id.startsWith(QStringLiteral("vlc-")));
    // The four characters of "vlc-" are cut off and the rest must parse as a UUID. A random id
    // keeps two unnamed renderers apart, where an id made from the empty name would be the same
    // for both.
    QVERIFY(!QUuid::fromString(d.id.mid(4)).isNull());
    QCOMPARE(d.iconName(), QStringLiteral("tv.and.mediabox"));
    // Removal finds it by its item.
    env.renderers->remove(item(7), QString());
    QCOMPARE(env.manager->count(), 0);
}

void TstCastManager::newScanEmptiesListAndReleases()
{
    Env env;
    env.manager->startScanning();
    env.renderers->add(item(1), QStringLiteral("A"));
    env.renderers->add(item(2), QStringLiteral("B"));
    env.manager->castToId(QStringLiteral("vlc-A"));
    // The window has to close first, because startScanning does nothing during a scan.
    QTRY_VERIFY(!env.manager->isScanning());
    env.manager->startScanning();
    QCOMPARE(env.manager->count(), 0);
    // Both holds go back, including that of the device being cast to; the cast doesn't depend on
    // its row in the list.
    QCOMPARE(env.renderers->released.size(), 2);
    QCOMPARE(env.manager->selectedDeviceId(), QStringLiteral("vlc-A")); // the selection survives
    QVERIFY(env.manager->isCasting());
}

void TstCastManager::chromecastCastAndStop()
{
    Env env;
    env.manager->startScanning();
    env.renderers->add(item(1), QStringLiteral("Kitchen"));
    QSignalSpy casting(env.manager.get(), &CastManager::isCastingChanged);
    env.manager->castToId(QStringLiteral("vlc-Kitchen"));
    // A Chromecast cast is in effect as soon as castToId returns: the item goes straight to the
    // sink, with no exchange of requests to wait for.
    QVERIFY(env.manager->isCasting());
    QCOMPARE(env.sink.renderers, QList<void *>{item(1)});
    QCOMPARE(env.manager->selectedDeviceName(), QStringLiteral("Kitchen"));
    QVERIFY(env.manager->data(env.manager->index(0), CastManager::IsSelectedRole).toBool());
    env.manager->stopCasting();
    QVERIFY(!env.manager->isCasting());
    QVERIFY(!env.manager->hasSelectedDevice());
    // A null renderer sends playback back to the local output.
    QCOMPARE(env.sink.renderers, (QList<void *>{item(1), nullptr}));
    QCOMPARE(env.sink.refreshes, 1);
    // One change when the cast starts and one when it stops.
    QCOMPARE(casting.size(), 2);
    // Stopping with nothing selected still refreshes the picture.
    env.manager->stopCasting();
    QCOMPARE(env.sink.refreshes, 2);
    // The second stop must not pass another null renderer: the sink still has just the two earlier
    // entries.
    QCOMPARE(env.sink.renderers.size(), 2);
}

void TstCastManager::removedWhileSelected()
{
    Env env;
    env.manager->startScanning();
    env.renderers->add(item(1), QStringLiteral("Kitchen"));
    env.manager->castToId(QStringLiteral("vlc-Kitchen"));
    // The discovery withdraws the renderer in the middle of the cast. The row disappears, but the
    // selection is kept apart from the list, so the cast goes on until someone stops it.
    env.renderers->remove(item(1), QStringLiteral("Kitchen"));
    QCOMPARE(env.manager->count(), 0);
    QVERIFY(env.manager->isCasting());
    QCOMPARE(env.manager->selectedDeviceId(), QStringLiteral("vlc-Kitchen"));
}

// Each device here lacks what its type needs to be opened. castTo still moves the selection to it,
// so only isCasting tells whether anything was started.
void TstCastManager::castToWithoutTarget()
{
    Env env;
    CastDevice unknown;
    unknown.id = QStringLiteral("x");
    unknown.name = QStringLiteral("Box");
    env.manager->castTo(unknown);
    QCOMPARE(env.manager->selectedDeviceId(), QStringLiteral("x"));
    QVERIFY(!env.manager->isCasting());
    // A DLNA device without a description address has nowhere to send its actions.
    CastDevice noUrl;
    noUrl.id = QStringLiteral("dlna-1.2.3.4");
    noUrl.type = CastDeviceType::dlna;
    env.manager->castTo(noUrl);
    QCOMPARE(env.manager->selectedDeviceId(), noUrl.id);
    QVERIFY(!env.manager->isCasting());
    // A Chromecast without a renderer item must not reach the sink, not even with a null pointer,
    // as that would mean a switch to local output.
    CastDevice cc;
    cc.id = QStringLiteral("vlc-x");
    cc.type = CastDeviceType::chromecast;
    env.manager->castTo(cc);
    QVERIFY(!env.manager->isCasting());
    QVERIFY(env.sink.renderers.isEmpty());
    // AirPlay has nothing to open here, but counts as casting as before.
    CastDevice air;
    air.id = QStringLiteral("air");
    air.type = CastDeviceType::airplay;
    // Kept for comparison, because an AirPlay cast must leave the status line as it was.
    const QString status = env.manager->scanStatus();
    env.manager->castTo(air);
    QVERIFY(env.manager->isCasting());
    QCOMPARE(env.manager->scanStatus(), status);
    QVERIFY(!env.manager->airPlayAvailable());
}

void TstCastManager::switchingDevices()
{
    Env env;
    env.manager->startScanning();
    env.renderers->add(item(1), QStringLiteral("A"));
    env.renderers->add(item(2), QStringLiteral("B"));
    env.manager->castToId(QStringLiteral("vlc-A"));
    env.manager->castToId(QStringLiteral("vlc-B"));
    // From one renderer straight to the next: no detour through local output.
    QCOMPARE(env.sink.renderers, (QList<void *>{item(1), item(2)}));
    QCOMPARE(env.manager->selectedDeviceId(), QStringLiteral("vlc-B"));
    CastDevice air;
    air.id = QStringLiteral("air");
    air.type = CastDeviceType::airplay;
    // Unlike the step from A to B, leaving for a device that isn't a libVLC renderer has to take
    // the renderer off the sink.
    env.manager->castTo(air);
    QCOMPARE(env.sink.renderers.last(), nullptr);
}

void TstCastManager::listModelRoles()
{
    Env env;
    env.manager->startScanning();
    // The row exists as soon as the call returns, so the roles can be read without waiting.
    env.manager->addOrUpdateDLNADevice(QStringLiteral("dlna-192.0.2.2"), QStringLiteral("http://192.0.2.2/d.xml"),
                                       QStringLiteral("Samsung TV (192.0.2.2)"));
    const QModelIndex i = env.manager->index(0);
    QCOMPARE(i.data(CastManager::NameRole).toString(), QStringLiteral("Samsung TV (192.0.2.2)"));
    QCOMPARE(i.data(CastManager::TypeLabelRole).toString(), QStringLiteral("DLNA/UPnP"));
    QCOMPARE(i.data(CastManager::IconNameRole).toString(), QStringLiteral("tv"));
    QCOMPARE(i.data(CastManager::IdRole).toString(), QStringLiteral("dlna-192.0.2.2"));
    // QML delegates reach the role by this name, so renaming it would break them without a compile
    // error.
    QVERIFY(env.manager->roleNames().values().contains("typeLabel"));
}

void TstCastManager::ssdpFindsLoopbackRenderer()
{
    LoopbackResponder responder;
    // Every search gets three answers. The first is valid; the second points to a host other than
    // its sender, and the third is a media server rather than a renderer. Only the first may
    // produce a device.
    responder.replies << renderReply(49152)
                      << QByteArray("HTTP/1.1 200 OK\r\nLOCATION: http://198.51.100.7/d.xml\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n")
                      << QByteArray("HTTP/1.1 200 OK\r\nLOCATION: http://127.0.0.1:1/d.xml\r\nST: urn:schemas-upnp-org:device:MediaServer:1\r\n\r\n");
    SsdpDiscovery::Options o;
    // The loopback address replaces the multicast group, so the searches go straight to the
    // responder's port and nothing leaves the machine.
    o.group = QHostAddress(QHostAddress::LocalHost);
    o.port = responder.port();
    o.timeScale = kScale;
    auto *ssdp = new SsdpDiscovery(o);
    Env env(ssdp);
    env.manager->startScanning();
    QVERIFY(ssdp->isRunning());
    // The first burst goes out at once: the four targets in order.
    QTRY_COMPARE(responder.received.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(responder.received.at(i), ssdp::mSearchRequest(ssdp::searchTargets().at(i)));
    QTRY_COMPARE(env.manager->count(), 1);
    const CastDevice d = env.manager->availableDevices().first();
    // The id comes from the address alone, without the port, so several answers from one host fall
    // together.
    QCOMPARE(d.id, QStringLiteral("dlna-127.0.0.1"));
    // "Linux/6 UPnP/1.0 GMediaRender/1" is cut at the first slash and the address is added in
    // brackets.
    QCOMPARE(d.name, QStringLiteral("Linux (127.0.0.1)"));
    QCOMPARE(d.url, QStringLiteral("http://127.0.0.1:49152/description.xml"));
    QCOMPARE(d.type, CastDeviceType::dlna);
    // Four bursts of four, each answered: still one device.
    QTRY_COMPARE(responder.received.size(), 16);
    QTRY_VERIFY(!env.manager->isScanning());
    QCOMPARE(env.manager->count(), 1);
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Found 1 device(s)"));
}

// One host may answer with several description addresses. The first report fixes the name and the
// main address; later ones can only add to the list of locations.
void TstCastManager::ssdpLocationsMerge()
{
    Env env;
    QSignalSpy changed(env.manager.get(), &CastManager::availableDevicesChanged);
    const QString id = QStringLiteral("dlna-192.0.2.2");
    env.manager->addOrUpdateDLNADevice(id, QStringLiteral("http://192.0.2.2:1/a.xml"), QStringLiteral("TV"));
    env.manager->addOrUpdateDLNADevice(id, QStringLiteral("http://192.0.2.2:2/b.xml"), QStringLiteral("Other"));
    env.manager->addOrUpdateDLNADevice(id, QStringLiteral("http://192.0.2.2:1/a.xml"), QStringLiteral("TV"));
    // The first call adds the device and the second a new location. The third brings nothing new,
    // so views aren't told to update.
    QCOMPARE(changed.size(), 2); // the repeat notified nobody
    const CastDevice d = env.manager->availableDevices().first();
    QCOMPARE(d.name, QStringLiteral("TV"));
    QCOMPARE(d.url, QStringLiteral("http://192.0.2.2:1/a.xml"));
    QCOMPARE(d.allLocations, (QStringList{"http://192.0.2.2:1/a.xml", "http://192.0.2.2:2/b.xml"}));
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Found: TV"));
}

void TstCastManager::ssdpSocketClosesWithWindow()
{
    LoopbackResponder responder;
    SsdpDiscovery::Options o;
    o.group = QHostAddress(QHostAddress::LocalHost);
    o.port = responder.port();
    // Slow enough that the first burst can be seen on its own and the discovery stopped before the
    // second.
    o.timeScale = 0.5; // bursts at 0, 0.5, 1.5, 3 s; the window below ends first
    SsdpDiscovery ssdp(o);
    QVERIFY(ssdp.start());
    QTRY_COMPARE(responder.received.size(), 4);
    // Read before stop(), because the port can't be asked for once the socket is closed.
    const quint16 port = ssdp.localPort();
    QVERIFY(port != 0);
    ssdp.stop();
    QVERIFY(!ssdp.isRunning());
    // A late reply finds nobody, and no further bursts go out.
    QSignalSpy found(&ssdp, &SsdpDiscovery::deviceFound);
    // Sent from the responder to the old port as a valid answer, so it would be reported if
    // anything were still listening.
    responder.socket.writeDatagram(renderReply(1), QHostAddress(QHostAddress::LocalHost), port);
    // Runs past the second burst, due at 500 ms, so a timer left running would show up as more
    // than four searches.
    QTest::qWait(800);
    QCOMPARE(found.size(), 0);
    QCOMPARE(responder.received.size(), 4);
    // A new scan opens a new socket.
    QVERIFY(ssdp.start());
    // Four more searches on top of the first four: the restarted discovery begins again with a
    // full burst.
    QTRY_COMPARE(responder.received.size(), 8);
    ssdp.stop();
}

QTEST_GUILESS_MAIN(TstCastManager)
#include "tst_cast_manager.moc"

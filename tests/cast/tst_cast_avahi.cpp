// libVLC's renderer discovery on the player's own instance, against a real
// mDNS daemon: avahi-daemon on a private system bus inside a network
// namespace of the test's own, and a published "_googlecast._tcp" service.
// Needs root; skipped otherwise.
#include "NetnsSupport.h"
#include "cast/CastManager.h"
#include "cast/VlcRendererDiscovery.h"
#include "playback/SharedVLCPlayer.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {
// Filled in by main before the test object exists, because the namespace has to be set up before
// Qt starts; empty means the test can run.
QString g_skipReason;
// Stays empty unless the prerequisites are met. Once set, main deletes the namespace by this name,
// even after a setup that failed halfway.
QString g_ns;
// Points at a local of main, which outlives the whole test run; holds the bus socket and both
// configuration files.
QTemporaryDir *g_dir = nullptr;

// The bus listens here, the environment variable points here and initTestCase waits for this same
// file, so the three must agree.
QString busAddress() { return QStringLiteral("unix:path=") + g_dir->filePath(QStringLiteral("system_bus_socket")); }

// A short write counts as failure. The file is closed on return, so a daemon started next can read
// all of it.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A system bus refuses name ownership and method calls unless its policy allows them, so without
// these rules avahi-daemon could not take its name on the bus.
QByteArray busConfig()
{
    return "<busconfig>\n  <type>system</type>\n  <listen>" + busAddress().toUtf8()
           + "</listen>\n  <auth>EXTERNAL</auth>\n"
             "  <policy context=\"default\">\n"
             "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
             "    <allow send_type=\"method_call\"/>\n    <allow send_type=\"signal\"/>\n"
             "    <allow send_type=\"method_return\"/>\n    <allow send_type=\"error\"/>\n"
             "    <allow receive_type=\"method_call\"/>\n    <allow receive_type=\"signal\"/>\n"
             "    <allow receive_type=\"method_return\"/>\n    <allow receive_type=\"error\"/>\n"
             "  </policy>\n</busconfig>\n";
}

// The allowed interface must be the veth end that makeNamespace creates, and D-Bus must stay on
// because the readiness check talks to the daemon over it.
QByteArray avahiConfig()
{
    return "[server]\nhost-name=kalvane-cast-test\ndomain-name=local\nuse-ipv4=yes\nuse-ipv6=no\n"
           "allow-interfaces=kcm0\nenable-dbus=yes\nratelimit-interval-usec=1000000\nratelimit-burst=1000\n"
           "[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n"
           "[reflector]\n[rlimits]\n";
}

// A namespace with a veth pair of its own (both ends inside): avahi has an
// interface that carries multicast, and nothing it sends leaves the namespace.
bool makeNamespace()
{
    const QString ns = g_ns;
    // The order matters: the namespace comes before its links, and kcm0 must be up before a route
    // can use it. Both veth ends are raised because one end has no carrier while its peer is down.
    const QList<QStringList> steps = {
        {"ip", "netns", "add", ns},
        {"ip", "-n", ns, "link", "add", "kcm0", "type", "veth", "peer", "name", "kcm1"},
        {"ip", "-n", ns, "link", "set", "lo", "up"},
        {"ip", "-n", ns, "link", "set", "kcm0", "multicast", "on", "up"},
        {"ip", "-n", ns, "link", "set", "kcm1", "up"},
        {"ip", "-n", ns, "addr", "add", "192.0.2.10/24", "dev", "kcm0"},
        {"ip", "-n", ns, "route", "add", "224.0.0.0/4", "dev", "kcm0"},
    };
    // The first failing step ends the setup; whatever exists by then goes away when main deletes
    // the namespace.
    for (const QStringList &step : steps)
        if (runProgram(step) != 0)
            return false;
    return true;
}

// Asks politely, waits up to 3 s, then kills and waits again so that the child is reaped. A
// process that never started returns at once, which makes this fine to call after a skipped setup.
void stopProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000))
        p.kill();
    p.waitForFinished(3000);
}
} // namespace

class TstCastAvahi : public QObject
{
    Q_OBJECT

    QProcess bus;
    QProcess daemon;

private slots:
    void initTestCase()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        QVERIFY(writeFile(g_dir->filePath(QStringLiteral("bus.conf")), busConfig()));
        QVERIFY(writeFile(g_dir->filePath(QStringLiteral("avahi.conf")), avahiConfig()));
        bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                                  QStringLiteral("--config-file=") + g_dir->filePath(QStringLiteral("bus.conf"))});
        QVERIFY(bus.waitForStarted());
        // waitForStarted only shows that the program was launched. The socket file appears once
        // the bus listens, and avahi-daemon needs it when it connects.
        QTRY_VERIFY(QFile::exists(g_dir->filePath(QStringLiteral("system_bus_socket"))));
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(QStringLiteral("avahi-daemon"),
                     {QStringLiteral("-f"), g_dir->filePath(QStringLiteral("avahi.conf")), QStringLiteral("--no-drop-root"),
                      QStringLiteral("--no-chroot"), QStringLiteral("--no-rlimits"), QStringLiteral("--no-proc-title")});
        QVERIFY(daemon.waitForStarted());
        // Ready once it answers on the bus.
        QTRY_VERIFY_WITH_TIMEOUT(runProgram({"dbus-send", "--system", "--print-reply", "--dest=org.freedesktop.Avahi", "/",
                                             "org.freedesktop.Avahi.Server.GetVersionString"}) == 0,
                                 10000);
    }

    void cleanupTestCase()
    {
        // The daemon goes before the bus it is connected to.
        stopProcess(daemon);
        stopProcess(bus);
    }

    void chromecastListedAndGone()
    {
        SharedVLCPlayer::Options options;
        options.extraArguments = {QStringLiteral("--aout=adummy")};
        SharedVLCPlayer player(options);
        QVERIFY(player.instance());
        // Fails here at once if libVLC lacks the Avahi plugin, instead of after a 20 s wait for a
        // device that can't appear.
        QVERIFY(VlcRendererDiscovery::discovererNames(player.instance()).contains(QStringLiteral("avahi_renderer")));

        CastManager::Collaborators c;
        c.renderers = new VlcRendererDiscovery(player.instance());
        // The 10 s scan window shrinks to 1 s, but the discoverer keeps running after it, so the
        // longer wait below can still succeed.
        c.timeScale = 0.1;
        // Declared after player and so destroyed before it, while the libVLC instance used by the
        // discoverer still exists.
        CastManager manager(c);
        manager.startScanning();

        QProcess publisher;
        publisher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // avahi-publish keeps the service registered only while it runs, so ending the process is
        // what withdraws it.
        publisher.start(QStringLiteral("avahi-publish"),
                        {QStringLiteral("-s"), QStringLiteral("Kalvane Test Cast"), QStringLiteral("_googlecast._tcp"),
                         QStringLiteral("8009"), QStringLiteral("fn=Kalvane Test Cast"), QStringLiteral("md=Chromecast"),
                         QStringLiteral("ca=5"), QStringLiteral("id=0123456789abcdef")});
        QVERIFY(publisher.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(manager.count() == 1, 20000);
        const CastDevice device = manager.availableDevices().first();
        // The id is "vlc-" followed by the name the renderer was reported under.
        QCOMPARE(device.id, QStringLiteral("vlc-Kalvane Test Cast"));
        QCOMPARE(device.type, CastDeviceType::chromecast);
        QVERIFY(device.vlcRenderer);

        // The publisher ends: the renderer is withdrawn and leaves the list.
        stopProcess(publisher);
        QTRY_VERIFY_WITH_TIMEOUT(manager.count() == 0, 20000);
        manager.stopScanning();
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    g_dir = &dir;
    g_skipReason = netnsUnavailableReason({QStringLiteral("ip"), QStringLiteral("avahi-daemon"),
                                           QStringLiteral("avahi-publish"), QStringLiteral("dbus-daemon"),
                                           QStringLiteral("dbus-send")});
    // This comes before QGuiApplication because setns moves only the calling thread; threads and
    // child processes created afterwards inherit the new namespace.
    if (g_skipReason.isEmpty()) {
        // The remainder keeps at most five digits: process 1234567 gives kc-mdns-34567.
        g_ns = QStringLiteral("kc-mdns-%1").arg(getpid() % 100000);
        if (!makeNamespace())
            g_skipReason = QStringLiteral("could not create the network namespace (ip netns add failed)");
        else if (!enterNetns(g_ns))
            g_skipReason = QStringLiteral("could not enter the test network namespace");
    }
    // libVLC's mDNS discovery and the tools reach the private bus only.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress().toUtf8());
    int rc = 0;
    {
        // The inner scope destroys the test and the application before the namespace is deleted.
        QGuiApplication app(argc, argv);
        TstCastAvahi test;
        QTEST_SET_MAIN_SOURCE_PATH
        rc = QTest::qExec(&test, argc, argv);
    }
    // Only the network namespace was changed, so the entry under /run/netns can still be reached
    // from here.
    if (!g_ns.isEmpty())
        runProgram({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("del"), g_ns});
    return rc;
}
#include "tst_cast_avahi.moc"

// A DLNA cast against a fixture renderer on loopback: the order of the
// actions, failures as the user sees them, and stops and newer casts
// cancelling older ones.
#include "app/LanguageManager.h"
#include "cast/CastManager.h"
#include "CastFakes.h"
#include "FixtureRenderer.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest/QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {
constexpr double kScale = 0.01; // 0.5 s waits last 5 ms; 60 polls about a second
}

// Each test builds its own server, renderer and Env. castToId returns before the renderer has
// answered, so the tests connect their spies first and then wait for castSequenceEnded, whose
// first argument tells success from failure.
class TstCastDlna : public QObject
{
    Q_OBJECT

    struct Env
    {
        // The network manager and the sink are declared before the manager that points to them, so
        // they are destroyed after it.
        QNetworkAccessManager network;
        FakeSink sink;
        // The "&" in the query makes the XML escaping visible in the request body. The fixture
        // renderer never fetches this address.
        QUrl stream = QUrl(QStringLiteral("http://127.0.0.1:9/live/u/p/101.ts?token=a&b=1"));
        std::unique_ptr<CastManager> manager;
        explicit Env(double scale = kScale)
        {
            CastManager::Collaborators c;
            c.network = &network;
            c.sink = &sink;
            c.timeScale = scale;
            // Reads the member on each call, so a test can change or clear stream after
            // construction. The lambda captures this, so an Env must not be moved.
            c.currentUrl = [this] { return stream; };
            manager = std::make_unique<CastManager>(c);
        }
        void add(const QString &id, const QString &location, const QString &name)
        {
            manager->addOrUpdateDLNADevice(id, location, name);
        }
    };

private slots:
    void castSucceeds();
    void namedAfterTheDescription_data();
    void namedAfterTheDescription();
    void rendererGoneEndsTheCast();
    void failures_data();
    void failures();
    void stoppedEarlyThenPlaying();
    void redirectToAnotherHostRefused();
    void stopDuringCast();
    void castToSecondDevice();
    void relativeControlPath();
};

void TstCastDlna::castSucceeds()
{
    FixtureServer server;
    QVERIFY(server.listen());
    FixtureRenderer renderer(server);
    // One state for each expected poll: the second answer is PLAYING and completes the cast, hence
    // two GetTransportInfo entries in the action list below.
    renderer.states = {QStringLiteral("TRANSITIONING"), QStringLiteral("PLAYING")};
    Env env;
    env.add(QStringLiteral("dlna-127.0.0.1"), renderer.descriptionUrl(), QStringLiteral("Renderer (127.0.0.1)"));
    QSignalSpy ended(env.manager.get(), &CastManager::castSequenceEnded);
    // The status line is in the interface language.
    LanguageManager::shared()->setLanguage(QStringLiteral("hr"));
    // LanguageManager is shared by all tests in the process. The guard restores English even when
    // a failed check returns early; once the checks on the Croatian text have passed, it is
    // dismissed and the language is set back by hand.
    auto english = qScopeGuard([] { LanguageManager::shared()->setLanguage(QStringLiteral("en")); });
    env.manager->castToId(QStringLiteral("dlna-127.0.0.1"));
    // castToId selects the device at once, but nothing has been sent and answered yet, so
    // isCasting is still false.
    QVERIFY(!env.manager->isCasting()); // only once the renderer plays
    QCOMPARE(env.manager->selectedDeviceId(), QStringLiteral("dlna-127.0.0.1"));
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toBool(), true);
    QVERIFY(env.manager->isCasting());
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Emitiranje na Renderer (127.0.0.1)"));
    english.dismiss();
    LanguageManager::shared()->setLanguage(QStringLiteral("en"));
    // Stop clears whatever the renderer was playing before the new address is set, and polling
    // begins only after Play.
    QCOMPARE(renderer.actions, (QStringList{"Stop", "SetAVTransportURI", "Play", "GetTransportInfo", "GetTransportInfo"}));

    // Index 0 is the Stop request, so index 1 is SetAVTransportURI.
    const RecordedRequest set = server.requestsTo(QStringLiteral("/upnp/control/AVTransport1")).at(1);
    QCOMPARE(set.method, QByteArray("POST"));
    QCOMPARE(set.header("Content-Type"), QByteArray("text/xml; charset=\"utf-8\""));
    QCOMPARE(set.header("SOAPAction"), QByteArray("\"urn:schemas-upnp-org:service:AVTransport:1#SetAVTransportURI\""));
    QCOMPARE(set.header("Content-Length").toInt(), set.body.size());
    // As plain element text the address is escaped once: "&" becomes "&amp;".
    QVERIFY(set.body.contains("<CurrentURI>http://127.0.0.1:9/live/u/p/101.ts?token=a&amp;b=1</CurrentURI>"));
    // The same address also sits inside a metadata document that is itself sent as text. It is
    // escaped once for that document and again with it, so "&" ends as "&amp;amp;" and the tags
    // around it as "&lt;" and "&gt;".
    QVERIFY(set.body.contains("&gt;http://127.0.0.1:9/live/u/p/101.ts?token=a&amp;amp;b=1&lt;/res&gt;"));
    QVERIFY(set.body.contains("video/mpeg"));
    // Once to name the device, once for the cast.
    QCOMPARE(server.requestCount(QStringLiteral("/description.xml")), 2);
}

void TstCastDlna::namedAfterTheDescription_data()
{
    QTest::addColumn<QByteArray>("friendlyName");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("found");
    QTest::newRow("its own name") << QByteArray("TestTV") << "TestTV" << "en" << "Found: TestTV";
    QTest::newRow("its own name, croatian") << QByteArray("TestTV") << "TestTV" << "hr" << QString::fromUtf8("Pronađen: TestTV");
    // A null QByteArray makes the fixture leave the friendlyName element out altogether.
    QTest::newRow("none: the header's") << QByteArray() << "Linux (127.0.0.1)" << "en" << "Found: Linux (127.0.0.1)";
    // Here the element exists but holds only blanks, which must count as no name.
    QTest::newRow("empty: the header's") << QByteArray("  ") << "Linux (127.0.0.1)" << "en" << "Found: Linux (127.0.0.1)";
    // The entity is decoded and each run of white space becomes one space: the line break with its
    // blank, and the tab, both turn into a single space.
    QTest::newRow("entities and line breaks") << QByteArray("Den &amp; Co\n TV\t2") << "Den & Co TV 2" << "en"
                                              << "Found: Den & Co TV 2";
}

void TstCastDlna::namedAfterTheDescription()
{
    QFETCH(QByteArray, friendlyName);
    QFETCH(QString, listed);
    QFETCH(QString, language);
    QFETCH(QString, found);
    LanguageManager::shared()->setLanguage(language);
    auto english = qScopeGuard([] { LanguageManager::shared()->setLanguage(QStringLiteral("en")); });
    FixtureServer server;
    QVERIFY(server.listen());
    FixtureRenderer renderer(server);
    renderer.friendlyName = friendlyName;
    renderer.states = {QStringLiteral("PLAYING")};
    Env env;
    // Connected before the device is added, so that an early announcement under the header's name
    // would be counted as well.
    QSignalSpy status(env.manager.get(), &CastManager::scanStatusChanged);
    env.add(QStringLiteral("dlna-127.0.0.1"), renderer.descriptionUrl(), QStringLiteral("Linux (127.0.0.1)"));
    // Waits until the description has been requested, since the final name depends on its content.
    QTRY_COMPARE(server.requestCount(QStringLiteral("/description.xml")), 1);
    QTRY_COMPARE(env.manager->availableDevices().first().name, listed);
    QCOMPARE(env.manager->index(0).data(CastManager::NameRole).toString(), listed);
    // The device is announced once, under the name its description gives.
    QTRY_COMPARE(env.manager->scanStatus(), found);
    // Exactly one change means the device was not announced first under the header's name and then
    // again under its own.
    QCOMPARE(status.size(), 1);
    english.dismiss();
    LanguageManager::shared()->setLanguage(QStringLiteral("en"));
    QSignalSpy ended(env.manager.get(), &CastManager::castSequenceEnded);
    env.manager->castToId(QStringLiteral("dlna-127.0.0.1"));
    QTRY_COMPARE(ended.size(), 1);
    // The cast status has to use the name from the list, not the one the device was added with.
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Casting to ") + listed);
    env.manager->stopCasting();
}

void TstCastDlna::rendererGoneEndsTheCast()
{
    FixtureServer server;
    QVERIFY(server.listen());
    FixtureRenderer renderer(server);
    renderer.states = {QStringLiteral("PLAYING")};
    Env env;
    env.add(QStringLiteral("dlna-127.0.0.1"), renderer.descriptionUrl(), QStringLiteral("R"));
    QSignalSpy ended(env.manager.get(), &CastManager::castSequenceEnded);
    env.manager->castToId(QStringLiteral("dlna-127.0.0.1"));
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(env.manager->isCasting());
    // While it answers, the cast goes on.
    const int polls = renderer.count(QStringLiteral("GetTransportInfo"));
    QTRY_VERIFY(renderer.count(QStringLiteral("GetTransportInfo")) >= polls + 3);
    QVERIFY(env.manager->isCasting());
    // From now on state requests stall instead of failing, so the loss shows only through request
    // deadlines.
    renderer.gone = true;
    QTRY_VERIFY_WITH_TIMEOUT(!env.manager->isCasting(), 10000);
    QVERIFY(!env.manager->hasSelectedDevice());
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Casting ended: the device stopped responding"));
    // The loss is reported through the status and the cleared selection. castSequenceEnded belongs
    // to the start of a cast and must not fire a second time.
    QCOMPARE(ended.size(), 1);
}

// "polls" is the exact number of state requests expected, or -1 where it depends on timing and
// only has to exceed one. It also helps to choose the time scale in failures().
void TstCastDlna::failures_data()
{
    QTest::addColumn<int>("setUriStatus");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<bool>("stallPlay");
    QTest::addColumn<bool>("noStream");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("polls");
    // The error on SetAVTransportURI ends the cast there, so neither Play nor a state request
    // follows.
    QTest::newRow("soap 500") << 500 << QStringList{} << false << false << "Cast failed: SOAP error: 500" << 0;
    // The single state repeats for ever, so the cast gives up only after its full 60 polls.
    QTest::newRow("never playing") << 200 << QStringList{"TRANSITIONING"} << false << false
                                   << "Cast failed: Device did not start playing" << 60;
    // STOPPED right after Play may be a leftover, so the cast keeps polling through a grace period
    // before it fails; how many polls fit in is not fixed.
    QTest::newRow("stopped") << 200 << QStringList{"STOPPED"} << false << false
                             << "Cast failed: Device did not start playing" << -1;
    QTest::newRow("no media") << 200 << QStringList{"NO_MEDIA_PRESENT"} << false << false
                              << "Cast failed: Device did not start playing" << -1;
    // Play never gets an answer, so the cast times out before the first poll and the empty state
    // list is never used.
    QTest::newRow("play stalls") << 200 << QStringList{} << true << false << "Cast failed: The request timed out." << 0;
    QTest::newRow("nothing plays") << 200 << QStringList{} << false << true << "Cast failed: No stream URL available" << 0;
}

// The scale follows from the row: 0.03 when Play stalls, 0.1 when polls is 0 or -1, and 0.01 for
// the row with 60 polls, where each 0.5 s wait shrinks to 5 ms.
void TstCastDlna::failures()
{
    QFETCH(int, setUriStatus);
    QFETCH(QStringList, states);
    QFETCH(bool, stallPlay);
    QFETCH(bool, noStream);
    QFETCH(QString, status);
    QFETCH(int, polls);
    FixtureServer server;
    QVERIFY(server.listen());
    FixtureRenderer renderer(server);
    renderer.setUriStatus = setUriStatus;
    renderer.states = states;
    renderer.stallPlay = stallPlay;
    // A stalled Play needs a 10 s deadline of 300 ms; an end state needs a
    // 5 s grace (500 ms) longer than one poll. Rows that count no polls keep
    // a 1 s deadline for the description: 250 ms was too short under load.
    Env env(stallPlay ? 0.03 : polls <= 0 ? 0.1 : kScale);
    // Works after construction because the URL callback of Env reads the member when it is called.
    if (noStream)
        env.stream = QUrl();
    env.add(QStringLiteral("dlna-127.0.0.1"), renderer.descriptionUrl(), QStringLiteral("R"));
    QSignalSpy ended(env.manager.get(), &CastManager::castSequenceEnded);
    env.manager->castToId(QStringLiteral("dlna-127.0.0.1"));
    // The long limit covers the slowest row; the others end much sooner.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(env.manager->scanStatus(), status);
    QVERIFY(!env.manager->isCasting());
    // A failed cast also drops the selection, so the list shows no device as chosen.
    QVERIFY(!env.manager->hasSelectedDevice());
    if (polls >= 0)
        QCOMPARE(renderer.count(QStringLiteral("GetTransportInfo")), polls);
    else // an end state is believed only a while after Play
        QVERIFY(renderer.count(QStringLiteral("GetTransportInfo")) > 1);
    // Only the SOAP error row gets here: Play must not follow an address the renderer rejected.
    if (setUriStatus != 200)
        QCOMPARE(renderer.count(QStringLiteral("Play")), 0);
}

void TstCastDlna::stoppedEarlyThenPlaying()
{
    FixtureServer server;
    QVERIFY(server.listen());
    FixtureRenderer renderer(server);
    // Both end states arrive within the grace period and must be ignored; without it the first
    // STOPPED would fail a cast that is about to play.
    renderer.states = {QStringLiteral("STOPPED"), QStringLiteral("NO_MEDIA_PRESENT"), QStringLiteral("PLAYING")};
    Env env(0.1); // the 5 s grace lasts 500 ms; three polls take about 300 ms
    env.add(QStringLiteral("dlna-127.0.0.1"), renderer.descriptionUrl(), QStringLiteral("R"));
    QSignalSpy ended(env.manager.get(), &CastManager::castSequenceEnded);
    env.manager->castToId(QStringLiteral("dlna-127.0.0.1"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(ended.first().first().toBool(), true);
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Casting to R"));
}

void TstCastDlna::redirectToAnotherHostRefused()
{
    FixtureServer server, elsewhere;
    QVERIFY(server.listen());
    QVERIFY(elsewhere.listen());
    // The real description and control point live on the second server, so reaching them would
    // require following the redirect away from the first one.
    FixtureRenderer renderer(elsewhere);
    Reply redirect = Reply::text("", "text/plain", 302);
    // Both the host name and the port differ from the first server's, although the two names lead
    // to the same machine.
    redirect.headers << qMakePair(QByteArray("Location"),
                                  QStringLiteral("http://localhost:%1/description.xml").arg(elsewhere.port()).toUtf8());
    server.route(QStringLiteral("/description.xml"), redirect);
    Env env;
    env.add(QStringLiteral("dlna-127.0.0.1"), server.baseUrl() + QStringLiteral("/description.xml"), QStringLiteral("R"));
    QSignalSpy ended(env.manager.get(), &CastManager::castSequenceEnded);
    env.manager->castToId(QStringLiteral("dlna-127.0.0.1"));
    QTRY_COMPARE(ended.size(), 1);
    // With the redirect refused there is no description to read, so the failure shows up as a
    // missing AVTransport service.
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Cast failed: AVTransport not found on device"));
    // No request at all may arrive: the redirect has to be refused before the other host is
    // contacted.
    QCOMPARE(elsewhere.requestCount(), 0);

    // A redirect within the same origin is followed.
    server.route(QStringLiteral("/old.xml"), [&](const RecordedRequest &) {
        Reply r = Reply::text("", "text/plain", 301);
        // A Location without a host is resolved against the server that sent it, so the origin
        // stays the same.
        r.headers << qMakePair(QByteArray("Location"), QByteArray("/description.xml"));
        return r;
    });
    // Registers /description.xml on the first server again. The redirect set there earlier has to
    // give way, or /old.xml would lead to the other host as well.
    FixtureRenderer local(server);
    local.states = {QStringLiteral("PLAYING")};
    env.add(QStringLiteral("dlna-127.0.0.2"), server.baseUrl() + QStringLiteral("/old.xml"), QStringLiteral("S"));
    env.manager->castToId(QStringLiteral("dlna-127.0.0.2"));
    // The failed cast above already counted as one, so the second signal belongs to this device.
    QTRY_COMPARE(ended.size(), 2);
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Casting to S"));
}

void TstCastDlna::stopDuringCast()
{
    FixtureServer server;
    QVERIFY(server.listen());
    FixtureRenderer renderer(server);
    // The renderer never reaches PLAYING, so the cast is still polling when it is stopped.
    renderer.states = {QStringLiteral("TRANSITIONING")};
    Env env;
    env.add(QStringLiteral("dlna-127.0.0.1"), renderer.descriptionUrl(), QStringLiteral("R"));
    QSignalSpy ended(env.manager.get(), &CastManager::castSequenceEnded);
    QSignalSpy stopped(env.manager.get(), &CastManager::stopSequenceEnded);
    env.manager->castToId(QStringLiteral("dlna-127.0.0.1"));
    // Two polls show that the cast has passed Play and is waiting for the state.
    QTRY_VERIFY(renderer.count(QStringLiteral("GetTransportInfo")) >= 2);
    env.manager->stopCasting();
    // The selection is cleared at once, while the Stop request is still to be answered;
    // stopSequenceEnded reports that later.
    QVERIFY(!env.manager->hasSelectedDevice());
    QTRY_COMPARE(stopped.size(), 1);
    QCOMPARE(stopped.first().first().toBool(), true);
    const int pollsAtStop = renderer.count(QStringLiteral("GetTransportInfo"));
    // Eighty poll intervals of 5 ms, so a cast that went on polling would clearly exceed the limit
    // below.
    QTest::qWait(400);
    // The older cast ended silently: no more polls, no "Casting to", no failure.
    QVERIFY(renderer.count(QStringLiteral("GetTransportInfo")) <= pollsAtStop + 1);
    QCOMPARE(ended.size(), 0);
    QVERIFY(!env.manager->isCasting());
    QVERIFY(!env.manager->scanStatus().startsWith(QStringLiteral("Casting to")));
    QCOMPARE(renderer.actions.last(), QStringLiteral("Stop"));
}

void TstCastDlna::castToSecondDevice()
{
    FixtureServer serverA, serverB;
    QVERIFY(serverA.listen());
    QVERIFY(serverB.listen());
    // Each renderer has its own server and so its own action list, which shows which of the two
    // was told to stop.
    FixtureRenderer a(serverA), b(serverB);
    a.states = {QStringLiteral("TRANSITIONING")};
    b.states = {QStringLiteral("PLAYING")};
    Env env;
    env.add(QStringLiteral("dlna-a"), a.descriptionUrl(), QStringLiteral("A"));
    env.add(QStringLiteral("dlna-b"), b.descriptionUrl(), QStringLiteral("B"));
    QSignalSpy ended(env.manager.get(), &CastManager::castSequenceEnded);
    env.manager->castToId(QStringLiteral("dlna-a"));
    // Makes sure the first cast is well under way, past Play, before the second one replaces it.
    QTRY_VERIFY(a.count(QStringLiteral("GetTransportInfo")) >= 1);
    env.manager->castToId(QStringLiteral("dlna-b"));
    // A single signal: the replaced cast must not report an end of its own, neither success nor
    // failure.
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toBool(), true);
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Casting to B"));
    QCOMPARE(env.manager->selectedDeviceId(), QStringLiteral("dlna-b"));
    // The first renderer was told to stop, and its cast ended silently.
    QTRY_COMPARE(a.actions.last(), QStringLiteral("Stop"));
    // Leaves time for a late result of the first cast to show up and overwrite the status.
    QTest::qWait(300);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Casting to B"));
}

void TstCastDlna::relativeControlPath()
{
    FixtureServer server;
    QVERIFY(server.listen());
    // A control path without a leading "/" is relative to the description.
    FixtureRenderer renderer(server, QStringLiteral("/ctl/av"));
    // Built on each request from the fixture's own description, so only the control URL differs
    // from the usual one.
    server.route(QStringLiteral("/dev/description.xml"), [&](const RecordedRequest &) {
        QByteArray xml = renderer.description();
        // Resolved against /dev/description.xml, "../ctl/av" leads to /ctl/av, the path the
        // fixture answers on.
        xml.replace("<controlURL>/ctl/av</controlURL>", "<controlURL>../ctl/av</controlURL>");
        return Reply::text(xml, "text/xml");
    });
    renderer.states = {QStringLiteral("PLAYING")};
    Env env;
    env.add(QStringLiteral("dlna-127.0.0.1"), server.baseUrl() + QStringLiteral("/dev/description.xml"),
            QStringLiteral("R"));
    QSignalSpy ended(env.manager.get(), &CastManager::castSequenceEnded);
    env.manager->castToId(QStringLiteral("dlna-127.0.0.1"));
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(env.manager->scanStatus(), QStringLiteral("Casting to R"));
    // Play reached the fixture's route, so the relative path was resolved correctly.
    QCOMPARE(renderer.count(QStringLiteral("Play")), 1);
}

QTEST_GUILESS_MAIN(TstCastDlna)
#include "tst_cast_dlna.moc"

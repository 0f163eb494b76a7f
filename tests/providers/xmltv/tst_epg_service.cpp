/*
 * Runs EPGService against a local HTTP server, with temporary settings, a temporary cache
 * directory and a clock the tests move by hand. Each test builds its own Fixture, sets the
 * server's replies, may seed the cache, then loads and compares the published guide, status,
 * error, request count and cache files. A load can finish while a refresh it started is still
 * running, so tests that care about late answers keep the event loop going before they compare.
 * Routes and seeded files must be in place before the load that reads them.
 */
#include "GuideFixtures.h"

#include "providers/xmltv/EPGService.h"
#include "support/FakeClock.h"
#include "support/FixtureServer.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// The channel id marks the document: it comes back as a key in guideIds(), so "cached" or "fresh"
// tells which one was published. Equal arguments must give equal bytes, as cacheAge compares the
// cache file with a second call.
QByteArray guideWith(const QString &channelId, int programmes = 2)
{
    return xmltv({{channelId, channelId.toUpper(), hours(channelId, kNow, programmes)}});
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the event loop for the full time, in real milliseconds and not on the fake clock. It serves
// checks that nothing more happens: a late reply gets its chance to change the state before the
// comparison.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

class TestEpgService : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        Fixture()
        {
            // qFatal ends the whole run. A QVERIFY here would merely return from the constructor,
            // and the test would go on without a server.
            if (!server.listen())
                qFatal("fixture server did not start");
            service.setTimeouts(2000, 5000);
        }
        QString url(const QString &prefix = QString()) const { return server.baseUrl() + prefix; }
        // Returns when the load's own result is there. With an ageing cache that is before the
        // background refresh ends, so the final state needs a further wait.
        void load(const QString &serverURL, bool force = false, const QString &user = QStringLiteral("user"),
                  const QString &pass = QStringLiteral("pass"))
        {
            test::await(service.loadEPG(user, pass, serverURL, force));
        }
        QStringList guideIds() const
        {
            QStringList ids = service.programs().keys();
            ids.sort();
            return ids;
        }

        FixtureServer server;
        TempStores stores;
        QTemporaryDir cache;
        FakeClock clock{kNow};
        // Declared last because it is built from the members above: they exist before it and, as
        // destruction runs in reverse, outlive it.
        EPGService service{stores.settings.get(), &clock, cache.path()};
    };

private slots:
    void downloadPublishesAndCaches()
    {
        Fixture f;
        f.server.route("/xmltv.php", Reply::file(dataPath("xmltv/small.xml"), "application/xml"));
        QStringList statuses;
        connect(&f.service, &EPGService::loadingStatusChanged, this,
                [&] { statuses << f.service.loadingStatus(); });
        QSignalSpy published(&f.service, &EPGService::programsChanged);

        f.load(f.url());

        QCOMPARE(statuses, QStringList({"Učitavam EPG...", "Preuzimam podatke...", "Parsiram podatke...",
                                        "Učitano 2 kanala"}));
        QCOMPARE(published.count(), 1);
        QVERIFY(f.service.isReady());
        QVERIFY(!f.service.isLoading());
        QCOMPARE(f.service.error(), std::nullopt);
        QCOMPARE(f.service.lastUpdate(), std::optional<QDateTime>(kNow));
        QCOMPARE(f.guideIds(), QStringList({"hrt1.hr", "nova.hr"}));
        QCOMPARE(f.service.channelMapping().value("nova.hr"), QStringLiteral("Nova TV"));
        QCOMPARE(f.stores.settings->stringValue("epgDetectedOffset"), std::optional<QString>("+0100"));
        QCOMPARE(f.stores.settings->boolValue("epgOffsetAutoDetected"), std::optional<bool>(true));

        const RecordedRequest req = f.server.lastRequest();
        QCOMPARE(req.path, QStringLiteral("/xmltv.php"));
        QCOMPARE(req.queryValue("username"), QStringLiteral("user"));
        QCOMPARE(req.queryValue("password"), QStringLiteral("pass"));

        const QString xmlPath = f.service.cacheFilePath(f.url(), ".xml");
        QVERIFY(xmlPath.contains(QRegularExpression("/epg_[0-9]+\\.xml$")));
        // The cache holds the reply byte for byte. A later load checks the size in the metadata
        // against this file, so a change to how the document is stored has to keep the two in
        // step.
        QCOMPARE(fileBytes(xmlPath), readGuideData("small.xml"));
        const QJsonObject meta = QJsonDocument::fromJson(fileBytes(f.service.cacheFilePath(f.url(), ".meta"))).object();
        QCOMPARE(meta.value("size").toDouble(), double(readGuideData("small.xml").size()));
        QCOMPARE(meta.value("savedAt").toDouble(), double(kNow.toSecsSinceEpoch()));
        QCOMPARE(QDir(f.cache.path()).entryList(QDir::Files).size(), 2); // no leftovers
    }

    void credentialsArePercentEncoded()
    {
        Fixture f;
        f.server.route("/portal/xmltv.php", Reply::text(guideWith("x"), "application/xml"));
        // Sent raw, this name would split into username=a b and a further item c=d, and the '#' in
        // the password would end the query after p+w. The '+' and '%' matter as well, since a
        // server may read them as a blank or as the start of an escape.
        const QString user = QStringLiteral("a b&c=d");
        const QString pass = QStringLiteral("p+w#%?/&password=x");
        f.load(f.url("/portal/"), false, user, pass);
        QCOMPARE(f.service.error(), std::nullopt);
        const RecordedRequest req = f.server.lastRequest();
        QCOMPARE(req.path, QStringLiteral("/portal/xmltv.php"));
        QCOMPARE(req.query.queryItems().size(), 2);
        QCOMPARE(req.queryValue("username"), user);
        QCOMPARE(req.queryValue("password"), pass);
    }

    void invalidServerUrl_data()
    {
        QTest::addColumn<QString>("serverURL");
        QTest::newRow("blank in host") << "http://exa mple.com";
        QTest::newRow("no scheme") << "example.com";
        QTest::newRow("file scheme") << "file:///etc";
        QTest::newRow("empty") << "";
    }

    // The address is refused before anything is sent, which the request count of 0 shows. The load
    // must still complete, or the await in load() would not come back.
    void invalidServerUrl()
    {
        QFETCH(QString, serverURL);
        Fixture f;
        f.load(serverURL);
        QCOMPARE(f.service.error(), std::optional<QString>("Invalid EPG URL"));
        QVERIFY(!f.service.isLoading());
        QVERIFY(!f.service.isReady());
        QCOMPARE(f.server.requestCount(), 0);
    }

    // A failed download leaves the published guide and the cache as they were.
    void badRepliesKeepTheGuide_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("error"); // "*": any transport error text
        const QByteArray good = guideWith("fresh");
        Reply truncated = Reply::text(good, "application/xml");
        truncated.truncateAfter = good.size() / 2;
        Reply stalled = Reply::text(good, "application/xml");
        stalled.stall = true;
        Reply stalledMidway = Reply::text(good, "application/xml");
        stalledMidway.stallAfter = good.size() / 2;
        Reply trickle = Reply::text(good, "application/xml");
        // Bytes keep coming, so this is no stall: at 100 bytes a second about 200 arrive within
        // 2000 ms, the longer limit the test sets, and the document stays unfinished.
        trickle.bytesPerSecond = 100;
        QTest::newRow("HTML 404") << Reply::html(readGuideData("error_page.html"), 404) << "EPG server error (HTTP 404)";
        QTest::newRow("HTML page with 200") << Reply::html(readGuideData("error_page.html")) << "Invalid EPG data";
        QTest::newRow("JSON 500") << Reply::json("{\"error\":1}", 500) << "EPG server error (HTTP 500)";
        QTest::newRow("empty 200") << Reply::text("", "application/xml") << "Invalid EPG data";
        QTest::newRow("truncated") << truncated << "*";
        QTest::newRow("no answer") << stalled << "EPG download timed out";
        QTest::newRow("stalls midway") << stalledMidway << "EPG download timed out";
        QTest::newRow("too slow overall") << trickle << "EPG download timed out";
        // The entity points at a local file. The whole document counts as invalid, rather than
        // being published with the title left out.
        QTest::newRow("hostile document")
            << Reply::text("<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                           "<tv><programme start=\"20260301100000\" stop=\"20260301110000\" channel=\"x\">"
                           "<title>&x;</title></programme></tv>",
                           "application/xml")
            << "Invalid EPG data";
        // Blanks after the root element are legal XML, so the size alone is wrong: the cap is the
        // cached guide plus 2048 bytes, and 4096 are added here.
        QTest::newRow("larger than the cap") << Reply::text(good + QByteArray(4096, ' '), "application/xml")
                                             << "EPG download too large";
    }

    void badRepliesKeepTheGuide()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, error);
        Fixture f;
        f.service.setTimeouts(600, 2000);
        f.service.setMaxDownloadBytes(guideWith("cached").size() + 2048);
        f.server.route("/xmltv.php", Reply::text(guideWith("cached"), "application/xml"));
        f.load(f.url());
        QCOMPARE(f.guideIds(), QStringList({"cached"}));
        const QByteArray cachedBytes = fileBytes(f.service.cacheFilePath(f.url(), ".xml"));
        const QByteArray cachedMeta = fileBytes(f.service.cacheFilePath(f.url(), ".meta"));

        f.server.route("/xmltv.php", reply);
        // Ten minutes on, a lastUpdate or savedAt written by the failed load would differ from
        // kNow and show up.
        f.clock.advanceSeconds(600);
        // Forced, because a cache ten minutes old would be used without a request. The password
        // differs from the first load's, so the check below can spot it in an error text that
        // quotes the request URL.
        f.load(f.url(), true, QStringLiteral("user"), QStringLiteral("s3cret-pw"));

        QVERIFY(f.service.error());
        QVERIFY(!f.service.error()->contains(QStringLiteral("s3cret")));
        if (error != u"*")
            QCOMPARE(*f.service.error(), error);
        QVERIFY(!f.service.isLoading());
        QVERIFY(f.service.isReady());
        QCOMPARE(f.guideIds(), QStringList({"cached"}));
        QCOMPARE(f.service.lastUpdate(), std::optional<QDateTime>(kNow));
        QCOMPARE(fileBytes(f.service.cacheFilePath(f.url(), ".xml")), cachedBytes);
        QCOMPARE(fileBytes(f.service.cacheFilePath(f.url(), ".meta")), cachedMeta);
        QCOMPARE(QDir(f.cache.path()).entryList(QDir::Files).size(), 2);

        // The next good load clears the error.
        f.server.route("/xmltv.php", Reply::text(guideWith("fresh"), "application/xml"));
        f.load(f.url(), true);
        QCOMPARE(f.service.error(), std::nullopt);
        QCOMPARE(f.guideIds(), QStringList({"fresh"}));
    }

    // firstGuide and firstStatus hold when the load returns, finalGuide and finalStatus once any
    // refresh is done. The ages fall into three bands: use the cache, use it and refresh, or
    // download first. The rows put the borders between 30 minutes and 2 hours and between 2 and 13
    // hours.
    void cacheAge_data()
    {
        QTest::addColumn<int>("ageMinutes");
        QTest::addColumn<QString>("firstGuide");
        QTest::addColumn<QString>("finalGuide");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("firstStatus");
        QTest::addColumn<QString>("finalStatus");
        QTest::newRow("30 minutes: cache only")
            << 30 << "cached" << "cached" << 0 << "Učitano 1 kanala (cache)" << "Učitano 1 kanala (cache)";
        QTest::newRow("2 hours: cache, then refreshed")
            << 120 << "cached" << "fresh" << 1 << "Preuzimam podatke..." << "Učitano 1 kanala";
        QTest::newRow("13 hours: downloaded")
            << 13 * 60 << "fresh" << "fresh" << 1 << "Učitano 1 kanala" << "Učitano 1 kanala";
    }

    void cacheAge()
    {
        QFETCH(int, ageMinutes);
        QFETCH(QString, firstGuide);
        QFETCH(QString, finalGuide);
        QFETCH(int, requests);
        QFETCH(QString, firstStatus);
        QFETCH(QString, finalStatus);
        Fixture f;
        f.server.route("/xmltv.php", Reply::text(guideWith("fresh"), "application/xml"));
        seedCache(f.service, f.url(), guideWith("cached"), kNow.addSecs(-60 * ageMinutes));

        f.load(f.url());
        QCOMPARE(f.guideIds(), QStringList({firstGuide}));
        QVERIFY(f.service.isReady());
        QCOMPARE(f.service.loadingStatus(), firstStatus);

        QTRY_COMPARE(f.guideIds(), QStringList({finalGuide}));
        // Lets a further, unwanted request arrive and raise the count. The wait above ends as soon
        // as the guide is right, which is at once where no refresh is due.
        spin(100);
        QCOMPARE(f.server.requestCount(), requests);
        QCOMPARE(f.guideIds(), QStringList({finalGuide}));
        QVERIFY(!f.service.isLoading());
        QCOMPARE(f.service.loadingStatus(), finalStatus);
        if (requests > 0)
            QCOMPARE(fileBytes(f.service.cacheFilePath(f.url(), ".xml")), guideWith("fresh"));
    }

    void cacheNotUsed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("document without metadata") << 0;
        QTest::newRow("size differs from metadata") << 1;
        QTest::newRow("metadata not JSON") << 2;
        QTest::newRow("metadata without savedAt") << 3;
        QTest::newRow("document is no guide") << 4;
    }

    // The cache is stamped with kNow, age zero, and a valid one would be used without a request.
    // The one request therefore shows that it was rejected.
    void cacheNotUsed()
    {
        QFETCH(int, kind);
        Fixture f;
        f.server.route("/xmltv.php", Reply::text(guideWith("fresh"), "application/xml"));
        const QByteArray cached = kind == 4 ? QByteArray("<html/>") : guideWith("cached");
        seedCache(f.service, f.url(), cached, kNow, kind == 1 ? std::optional<qint64>(cached.size() + 1) : std::nullopt,
                  kind != 0);
        const QString metaPath = f.service.cacheFilePath(f.url(), ".meta");
        if (kind == 2 || kind == 3) {
            // The file closes at the end of this block, which writes the text out before the load
            // reads it.
            QFile meta(metaPath);
            QVERIFY(meta.open(QIODevice::WriteOnly | QIODevice::Truncate));
            meta.write(kind == 2 ? "not json" : "{\"size\": 1}");
        }
        f.load(f.url());
        QCOMPARE(f.server.requestCount(), 1);
        QCOMPARE(f.guideIds(), QStringList({"fresh"}));
    }

    void cacheSurvivesRestart()
    {
        Fixture f;
        f.server.route("/xmltv.php", Reply::text(guideWith("fresh"), "application/xml"));
        f.load(f.url());
        QCOMPARE(f.server.requestCount(), 1);

        // A second service over the same settings, clock and directory stands for the restarted
        // program. It has no guide in memory, so what it shows comes from the files.
        EPGService again(f.stores.settings.get(), &f.clock, f.cache.path());
        test::await(again.loadEPG("user", "pass", f.url(), false));
        QCOMPARE(f.server.requestCount(), 1);
        QCOMPARE(again.programs().keys(), QStringList({"fresh"}));
        QCOMPARE(again.loadingStatus(), QStringLiteral("Učitano 1 kanala (cache)"));
        QCOMPARE(EPGService::cacheKey(f.url()), EPGService::cacheKey(f.url()));
        QVERIFY(EPGService::cacheKey(f.url()) != EPGService::cacheKey(f.url() + "/"));
    }

    // The "recently loaded" window belongs to one server and account.
    void recentWindowIsPerServer()
    {
        Fixture f;
        f.server.route("/a/xmltv.php", Reply::text(guideWith("a"), "application/xml"));
        f.server.route("/b/xmltv.php", Reply::text(guideWith("b"), "application/xml"));
        f.load(f.url("/a"));
        QCOMPARE(f.guideIds(), QStringList({"a"}));

        // By the clock the loads of A come at 0, 100 and 200 seconds, so the last is 100 seconds
        // after the forced one and inside the window.
        f.clock.advanceSeconds(100);
        f.load(f.url("/a"), true);
        QCOMPARE(f.server.requestCount("/a/xmltv.php"), 2); // forced: no window
        f.clock.advanceSeconds(100);
        // Set up here to leave out the earlier signals. The request count couldn't tell a skipped
        // load from one served by the cache, but a cache load publishes.
        QSignalSpy published(&f.service, &EPGService::programsChanged);
        f.load(f.url("/a"));
        QCOMPARE(published.count(), 0); // same server within 300 s: skipped

        f.load(f.url("/b"));
        QCOMPARE(f.guideIds(), QStringList({"b"}));
        // The cache file goes by server address alone, so the other account gets A's guide without
        // a third request.
        f.load(f.url("/a"), false, "someone-else");
        QCOMPARE(f.guideIds(), QStringList({"a"})); // another account: loaded (from A's cache)
        QCOMPARE(f.server.requestCount("/a/xmltv.php"), 2);
    }

    // A refresh of an older load never overwrites a newer server's guide.
    void staleRefreshIsDropped()
    {
        Fixture f;
        Reply slowA = Reply::text(guideWith("a-fresh"), "application/xml");
        slowA.delayMs = 600;
        f.server.route("/a/xmltv.php", slowA);
        f.server.route("/b/xmltv.php", Reply::text(guideWith("b"), "application/xml"));
        seedCache(f.service, f.url("/a"), guideWith("a-cached"), kNow.addSecs(-2 * 3600));

        f.load(f.url("/a"));
        QCOMPARE(f.guideIds(), QStringList({"a-cached"})); // refresh of A now running
        // Without this wait B could be asked for before A's request was out, and there might be no
        // late answer to drop.
        QTRY_COMPARE(f.server.requestCount("/a/xmltv.php"), 1);
        f.load(f.url("/b"));
        QCOMPARE(f.guideIds(), QStringList({"b"}));
        spin(1200);
        QCOMPARE(f.guideIds(), QStringList({"b"}));
        QCOMPARE(f.service.error(), std::nullopt);
        QVERIFY(!f.service.isLoading());
    }

    void concurrentLoads()
    {
        Fixture f;
        Reply slowA = Reply::text(guideWith("a"), "application/xml");
        slowA.delayMs = 400;
        f.server.route("/a/xmltv.php", slowA);
        f.server.route("/b/xmltv.php", Reply::text(guideWith("b"), "application/xml"));

        // The same server twice: one download.
        auto first = f.service.loadEPG("user", "pass", f.url("/a"), false);
        QVERIFY(f.service.isLoading());
        f.load(f.url("/a"));
        test::await(std::move(first));
        QCOMPARE(f.server.requestCount("/a/xmltv.php"), 1);
        QCOMPARE(f.guideIds(), QStringList({"a"}));

        // Another server while one loads: the newer one wins.
        f.clock.advanceSeconds(400);
        // Forced, because A's cache is 400 seconds old and would answer at once, leaving no slow
        // load to overtake.
        auto slow = f.service.loadEPG("user", "pass", f.url("/a"), true);
        f.load(f.url("/b"));
        test::await(std::move(slow));
        spin(600);
        QCOMPARE(f.guideIds(), QStringList({"b"}));
        QCOMPARE(f.service.error(), std::nullopt);

        // Back to a server whose guide is already shown while another loads:
        // the running load is dropped.
        auto another = f.service.loadEPG("user", "pass", f.url("/a"), true);
        QVERIFY(f.service.isLoading());
        // B was loaded at this same clock time, so the window lets it skip the download. It still
        // has to end A's load, which the next line checks at once.
        f.load(f.url("/b"));
        QVERIFY(!f.service.isLoading());
        test::await(std::move(another));
        spin(600);
        QCOMPARE(f.guideIds(), QStringList({"b"}));
        QVERIFY(!f.service.isLoading());
    }
};

// Provides a QCoreApplication, and so an event loop, without needing a display.
QTEST_GUILESS_MAIN(TestEpgService)
#include "tst_epg_service.moc"

// Catalogue requests and progressive paged loading against the fake portal.

#include "PortalHarness.h"
#include "providers/http/InputLimits.h"

#include <QtTest/QtTest>

using namespace kalvane;
using namespace kalvane::test;
using Kind = StalkerAPIError::Kind;

namespace {

// What one handler call delivered, cut down to what the tests compare. The list handed over is
// cumulative, so the names are those of the first and last entry loaded so far, not of the latest
// page.
struct Report
{
    int listSize;
    LoadingProgress progress;
    QString firstName;
    QString lastName;
};

// (loaded, total, currentPage, maxPages) of every report.
using Counts = QList<QList<int>>;

// Leaves out the names and the error, so a test that cares whether a load ended well has to check
// progress.error as well.
Counts countsOf(const QList<Report> &reports)
{
    Counts out;
    for (const auto &r : reports)
        out.append({r.progress.loaded, r.progress.total, r.progress.currentPage, r.progress.maxPages});
    return out;
}

// Both handlers capture this, so a Collector has to stay in place and outlive the load it is
// passed to. Tests poll its reports with QTRY_COMPARE instead of counting them straight after the
// await.
struct Collector
{
    QList<Report> reports;

    StalkerAPI::ChannelPageHandler channels()
    {
        return [this](const QList<Channel> &list, const LoadingProgress &p) {
            // A failed check returns from the lambda only, so the report is not stored and the
            // test's count comes up short too.
            QVERIFY(list.size() == p.loaded);
            // An empty catalogue still reports once with an empty list, on which first() and
            // last() must not be called.
            reports.append({int(list.size()), p, list.isEmpty() ? QString() : list.first().name,
                            list.isEmpty() ? QString() : list.last().name});
        };
    }
    StalkerAPI::MoviePageHandler movies()
    {
        return [this](const QList<Movie> &list, const LoadingProgress &p) {
            reports.append({int(list.size()), p, list.isEmpty() ? QString() : list.first().title,
                            list.isEmpty() ? QString() : list.last().title});
        };
    }
};

// Path and raw query in the order received, so percent-encoding, parameter order and request order
// are all compared.
QStringList targets(const QList<RecordedRequest> &requests)
{
    QStringList out;
    for (const auto &r : requests)
        out << QString::fromLatin1(r.target);
    return out;
}

} // namespace

// Each test builds its own PortalHarness, so no session, token or recorded request carries over
// from one to the next. The input limits are the exception: they are set outside the harness and
// have to be put back by the test that changes them.
class TestStalkerCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void fetchesOnePageOfSeries()
    {
        PortalHarness h;
        h.portal.setApiPath("/portal.php");
        h.portal.on("series", "get_ordered_list", FakePortal::fixture("series_page.json"));
        h.portal.on("series", "get_categories", FakePortal::fixture("series_categories.json"));
        h.signIn();

        // The category holds & and =, which have to arrive as %26 and %3D or they would split the
        // query. The MAC goes in as lower case and is expected in upper case in the headers.
        const auto series = await(h.api.fetchSeries("a&b=c", 2, 20, testMac.toLower()));
        QCOMPARE(series.size(), 5);
        QCOMPARE(series[0].categoryName, std::optional<QString>("Crime"));
        // The category list is requested after the page; it supplies the names, such as "Crime",
        // that the series carry.
        QCOMPARE(targets(h.portal.server().requests()),
                 (QStringList{"/portal.php?type=series&action=get_ordered_list&category=a%26b%3Dc&p=2&limit=20"
                              "&JsHttpRequest=1-xml",
                              "/portal.php?type=series&action=get_categories&JsHttpRequest=1-xml"}));
        QCOMPARE(frameHeaders(h.portal.server().requests()[0]), expectedFrame(testMac.toLatin1(), "token-1"));
    }

    void seriesFailures()
    {
        PortalHarness h;
        // Without a sign-in there is no session to use, so the call throws before any page can be
        // read.
        QCOMPARE(errorOf(h.api.fetchSeries("1", 1, 20, testMac)), Kind::authFailed);

        h.signIn();
        // A refusal sent as a normal reply gives an empty list, not an exception, and the category
        // request is then skipped.
        h.portal.on("series", "get_ordered_list", Reply::html("Authorization failed."));
        QVERIFY(await(h.api.fetchSeries("1", 1, 20, testMac)).isEmpty());
        QCOMPARE(h.portal.requests("series", "get_categories").size(), 0);

        Reply dropped = Reply::json("{}");
        // Cutting the reply off at zero bytes makes it a transport failure, which reaches the
        // caller as an exception.
        dropped.truncateAfter = 0;
        h.portal.on("series", "get_ordered_list", dropped);
        QVERIFY_THROWS_EXCEPTION(PortalTransportError, await(h.api.fetchSeries("1", 1, 20, testMac)));
    }

    void fetchesOnePageOfMovies()
    {
        PortalHarness h;
        h.portal.setApiPath("/portal.php");
        h.portal.on("vod", "get_ordered_list", FakePortal::fixture("movies_page.json"));
        // Address, MAC and token are all passed in, so this call works without signIn(). The map
        // turns category id 10 into "Action".
        const auto movies = await(h.api.fetchMovies(3, 100, h.portal.url(), testMac, "tok", {{"10", "Action"}}));
        QCOMPARE(movies.size(), 5);
        QCOMPARE(movies[0].categoryName, std::optional<QString>("Action"));
        const auto requests = h.portal.server().requests();
        // The portal is set to /portal.php, yet the movie list is requested from /server/load.php:
        // this call does not follow the API path.
        QCOMPARE(QString::fromLatin1(requests[0].target),
                 QStringLiteral("/server/load.php?type=vod&action=get_ordered_list&p=3&limit=100&JsHttpRequest=1-xml"));
        QCOMPARE(frameHeaders(requests[0]), expectedFrame(testMac.toLatin1(), "tok"));

        // An address that cannot be used gives an empty list, while a valid one that refuses the
        // connection throws.
        QVERIFY(await(h.api.fetchMovies(1, 100, "no scheme", testMac, "tok", {})).isEmpty());
        QVERIFY_THROWS_EXCEPTION(PortalTransportError,
                                 await(h.api.fetchMovies(1, 100, "http://127.0.0.1:1", testMac, "tok", {})));
    }

    void probesTheTotal_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected");
        // When both fields are present, total_items wins: 250, not 14.
        QTest::newRow("integer") << QByteArray(R"({"js":{"total_items":250,"max_page_items":14}})") << 250;
        QTest::newRow("text") << QByteArray(R"({"js":{"total_items":"1234"}})") << 1234;
        // "0" is a valid number and is kept; only text that does not parse, like "12a" in the next
        // row, falls back to max_page_items.
        QTest::newRow("text zero") << QByteArray(R"({"js":{"total_items":"0","max_page_items":14}})") << 0;
        QTest::newRow("bad text falls to page size") << QByteArray(R"({"js":{"total_items":"12a","max_page_items":14}})")
                                                     << 14;
        QTest::newRow("nothing") << QByteArray(R"({"js":{}})") << 0;
        // A reply that is not JSON counts as an unknown total, reported as 0.
        QTest::newRow("refusal page") << QByteArray("Authorization failed.") << 0;
    }

    void probesTheTotal()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        PortalHarness h;
        h.portal.on("itv", "get_ordered_list", Reply::json(body));
        QCOMPARE(await(h.api.fetchTotalItems("itv", h.portal.url(), "/portal.php", testMac, "tok")), expected);
        // Checked before the next call, though that one goes to another address and would not be
        // recorded here. The probe asks for a single entry because only the total matters.
        QCOMPARE(QString::fromLatin1(h.portal.server().lastRequest().target),
                 QStringLiteral("/portal.php?type=itv&action=get_ordered_list&p=1&limit=1&JsHttpRequest=1-xml"));
        // An unreachable portal also gives 0 instead of throwing, so a failed probe does not stop
        // a load.
        QCOMPARE(await(h.api.fetchTotalItems("itv", "http://127.0.0.1:1", "/portal.php", testMac, "tok")), 0);
    }

    void loadsACatalogueInPages_data()
    {
        QTest::addColumn<bool>("movies");
        QTest::addColumn<QString>("apiPath");
        QTest::addColumn<int>("pauseMs");
        // The harness turns the pause between pages off, so this row sets one again; the other
        // rows run without it to stay quick.
        QTest::newRow("channels, default pause") << false << "/server/load.php" << 50;
        QTest::newRow("channels on portal.php") << false << "/portal.php" << 0;
        QTest::newRow("movies on portal.php") << true << "/portal.php" << 0;
    }

    void loadsACatalogueInPages()
    {
        QFETCH(bool, movies);
        QFETCH(QString, apiPath);
        QFETCH(int, pauseMs);
        PortalHarness h;
        h.api.setPagePause(std::chrono::milliseconds(pauseMs));
        h.portal.setApiPath(apiPath);
        h.portal.on("itv", "get_genres", FakePortal::fixture("genres.json"));
        h.portal.on("vod", "get_categories", FakePortal::fixture("vod_categories.json"));
        h.portal.setCatalogue(movies ? "vod" : "itv",
                              movies ? FakePortal::generateMovies(250) : FakePortal::generateChannels(250));
        Collector c;
        if (movies)
            await(h.api.loadAllMoviesProgressively("00:1a:79:ab:cd:ef", h.portal.url(), c.movies()));
        else
            await(h.api.loadAllChannelsProgressively("00:1a:79:ab:cd:ef", h.portal.url(), c.channels()));
        QTRY_COMPARE(c.reports.size(), 4);

        // 250 entries at 100 a page make 3 pages, and loaded climbs 100, 200, 250. The short third
        // page does not end the load: page 4 is requested, comes back empty and produces the final
        // report with 4 as both current and last page.
        QCOMPARE(countsOf(c.reports), (Counts{{100, 250, 1, 3}, {200, 250, 2, 3}, {250, 250, 3, 3}, {250, 250, 4, 4}}));
        for (const auto &r : c.reports) {
            QCOMPARE(r.progress.type, movies ? LoadingProgress::ContentType::movies : LoadingProgress::ContentType::channels);
            QVERIFY(!r.progress.error);
        }
        QCOMPARE(c.reports.last().lastName, movies ? QStringLiteral("Movie 250") : QStringLiteral("Channel 250"));

        const QString type = movies ? "vod" : "itv";
        // Channel requests follow the API path found at sign-in, while movie requests stay on
        // /server/load.php whatever that path is.
        const QString listPath = movies ? "/server/load.php" : apiPath;
        QStringList expected{
            (movies ? "/server/load.php?type=vod&action=get_categories" : apiPath + "?type=itv&action=get_genres")
                + "&JsHttpRequest=1-xml",
            listPath + "?type=" + type + "&action=get_ordered_list&p=1&limit=1&JsHttpRequest=1-xml"};
        for (int p = 1; p <= 4; ++p)
            expected << listPath + "?type=" + type + "&action=get_ordered_list&p=" + QString::number(p)
                            + "&limit=100&JsHttpRequest=1-xml";
        const auto sent = h.portal.server().requests();
        // Sign-in requests come first and are not under test here, so only the last six are
        // compared: categories, the probe and pages 1 to 4.
        QCOMPARE(targets(sent).mid(sent.size() - 6), expected);
        // The load was given a lower-case MAC; the headers must carry it in upper case.
        QCOMPARE(frameHeaders(sent.last()), expectedFrame(testMac.toLatin1(), "token-1"));
    }

    void totalsShapeTheReports_data()
    {
        QTest::addColumn<QByteArray>("probe");
        QTest::addColumn<Counts>("expected");
        // The probe yields 14, which is one page of 100, so maxPages stays 1 even on page 2. The
        // total is raised to what has been loaded whenever that is more: 100, then 150.
        QTest::newRow("page size only") << QByteArray(R"({"js":{"max_page_items":14}})")
                                        << Counts{{100, 100, 1, 1}, {150, 150, 2, 1}, {150, 150, 3, 3}};
        // With no total at all, maxPages follows the current page, 1 and then 2, and the total
        // follows loaded.
        QTest::newRow("probe fails") << QByteArray("<html>")
                                     << Counts{{100, 100, 1, 1}, {150, 150, 2, 2}, {150, 150, 3, 3}};
        // 1234 entries would be 13 pages, yet page 3 is already empty. The final report then
        // replaces the promised 1234 with the 150 really loaded.
        QTest::newRow("text total") << QByteArray(R"({"js":{"total_items":"1234"}})")
                                    << Counts{{100, 1234, 1, 13}, {150, 1234, 2, 13}, {150, 150, 3, 3}};
    }

    void totalsShapeTheReports()
    {
        QFETCH(QByteArray, probe);
        QFETCH(Counts, expected);
        PortalHarness h;
        h.portal.setCatalogue("itv", FakePortal::generateChannels(150));
        h.portal.on("itv", "get_ordered_list", [&](const RecordedRequest &r) {
            // The probe and page 1 both ask for p=1, so only the limit, 1 against 100, tells them
            // apart.
            if (r.queryValue("limit") == "1")
                return Reply::json(probe);
            return h.portal.catalogueReply(r);
        });
        Collector c;
        await(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), c.channels()));
        QTRY_COMPARE(c.reports.size(), expected.size());
        QCOMPARE(countsOf(c.reports), expected);
    }

    void emptyCatalogueGivesOneFinalReport()
    {
        PortalHarness h;
        Collector c;
        await(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), c.channels()));
        QTRY_COMPARE(c.reports.size(), 1);
        // Page 1 is empty and so is also the last one. Only the missing error tells an empty
        // catalogue from a failed load.
        QCOMPARE(countsOf(c.reports), (Counts{{0, 0, 1, 1}}));
        QVERIFY(!c.reports[0].progress.error);
    }

    void failingPageEndsWithAnError()
    {
        PortalHarness h;
        h.portal.setCatalogue("itv", FakePortal::generateChannels(250));
        h.portal.on("itv", "get_ordered_list", [&](const RecordedRequest &r) {
            // Page 3 is dropped every time it is asked for, so the repeat after the new sign-in
            // fails as well.
            if (r.queryValue("p") == "3" && r.queryValue("limit") == "100") {
                Reply dropped = Reply::json("{}");
                dropped.truncateAfter = 0;
                return dropped;
            }
            return h.portal.catalogueReply(r);
        });
        Collector c;
        // The await returns normally: once pages are coming in, a dropped connection is told
        // through the last report, not by an exception.
        await(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), c.channels()));
        QTRY_COMPARE(c.reports.size(), 3);
        // Pages 1 and 2, then a report that does not look complete.
        QCOMPARE(countsOf(c.reports), (Counts{{100, 250, 1, 3}, {200, 250, 2, 3}, {200, 250, 3, 3}}));
        QVERIFY(c.reports.last().progress.error.has_value());
        QVERIFY(!c.reports.last().progress.error->isEmpty());
        // One fresh sign-in, then page 3 once more.
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 2);
        int page3 = 0;
        // The comparison adds 1 for each match and 0 otherwise.
        for (const auto &r : h.portal.requests("itv", "get_ordered_list"))
            page3 += r.queryValue("p") == "3";
        QCOMPARE(page3, 2);
    }

    void pagePastALimitStopsTheLoad_data()
    {
        QTest::addColumn<bool>("drips");
        QTest::addColumn<int>("kind");
        QTest::newRow("page past the size cap") << false << int(InputLimitError::Kind::replyTooLarge);
        // A byte now and then never trips the idle time-out.
        QTest::newRow("page dripping past the time limit") << true << int(InputLimitError::Kind::tookTooLong);
    }

    void pagePastALimitStopsTheLoad()
    {
        QFETCH(bool, drips);
        QFETCH(int, kind);
        InputLimits limits;
        // Large enough for sign-in and an ordinary page of 100 channels, so that page 1 gets
        // through and only the altered page 2 breaks a limit.
        limits.maxReplyBytes = 64 * 1024;
        limits.portalTotalMs = 500;
        setInputLimits(limits);
        // The limits outlive this test, so the guard puts the defaults back even when a failed
        // check returns early; otherwise later tests would run with a 500 ms time limit.
        auto restore = qScopeGuard([] { setInputLimits(InputLimits()); });
        PortalHarness h;
        h.portal.setCatalogue("itv", FakePortal::generateChannels(250));
        h.portal.on("itv", "get_ordered_list", [&](const RecordedRequest &r) {
            if (r.queryValue("p") != "2")
                return h.portal.catalogueReply(r);
            Reply page = h.portal.catalogueReply(r);
            // At 200 bytes a second, about 100 bytes arrive within the 500 ms allowed, far less
            // than a page of 100 channels.
            if (drips)
                page.bytesPerSecond = 200;
            else
                page.body += QByteArray(64 * 1024, ' ');
            return page;
        });
        Collector c;
        try {
            // Unlike a dropped connection, a broken limit is thrown out of the load and leaves no
            // final error report.
            await(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), c.channels()), 10000);
            QFAIL("the load went on past the limit");
        } catch (const InputLimitError &e) {
            QCOMPARE(int(e.kind()), kind);
        }
        // The first page was handed on; the refused one is not asked for again.
        QTRY_COMPARE(c.reports.size(), 1);
        QCOMPARE(c.reports[0].progress.loaded, 100);
        int page2 = 0;
        for (const auto &r : h.portal.requests("itv", "get_ordered_list"))
            page2 += r.queryValue("p") == "2";
        QCOMPARE(page2, 1);
    }

    void unreadablePageEndsWithAnError()
    {
        PortalHarness h;
        h.portal.setCatalogue("vod", FakePortal::generateMovies(250));
        h.portal.on("vod", "get_ordered_list", [&](const RecordedRequest &r) {
            if (r.queryValue("p") == "2")
                return Reply::html("<html>502 Bad Gateway</html>", 502);
            return h.portal.catalogueReply(r);
        });
        Collector c;
        await(h.api.loadAllMoviesProgressively(testMac, h.portal.url(), c.movies()));
        QTRY_COMPARE(c.reports.size(), 2);
        // maxPages drops to the page where the load stopped, 2, but the total stays at 250, so 100
        // loaded still shows as incomplete.
        QCOMPARE(countsOf(c.reports), (Counts{{100, 250, 1, 3}, {100, 250, 2, 2}}));
        QCOMPARE(c.reports.last().progress.error, std::optional<QString>("No data received"));
    }

    void expiredTokenMidLoadSignsInAgain()
    {
        PortalHarness h;
        h.portal.setEnforceTokens(true);
        h.portal.setCatalogue("itv", FakePortal::generateChannels(250));
        h.portal.on("itv", "get_ordered_list", [&](const RecordedRequest &r) {
            // The reply is built before the tokens expire, so page 2 itself succeeds and page 3 is
            // the first to be refused. Swapping the two steps would move the failure to page 2.
            const Reply reply = h.portal.catalogueReply(r);
            // The portal drops the session right after page 2.
            if (r.queryValue("p") == "2")
                h.portal.expireTokens();
            return reply;
        });
        Collector c;
        await(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), c.channels()));
        QTRY_COMPARE(c.reports.size(), 4);
        // The same four reports as in an undisturbed load: page 3 is repeated with the new token
        // and neither lost nor counted twice.
        QCOMPARE(countsOf(c.reports), (Counts{{100, 250, 1, 3}, {200, 250, 2, 3}, {250, 250, 3, 3}, {250, 250, 4, 4}}));
        QVERIFY(!c.reports.last().progress.error);
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 2);
        QCOMPARE(h.api.token(), std::optional<QString>("token-2"));
        const auto pages = h.portal.requests("itv", "get_ordered_list");
        QCOMPARE(pages.last().header("Authorization"), QByteArray("Bearer token-2"));
    }

    void newerSignInElsewhereEndsTheOlderLoad()
    {
        PortalHarness h;
        FakePortal second;
        QVERIFY(second.listen());
        h.portal.setEnforceTokens(true);
        h.portal.setCatalogue("itv", FakePortal::generateChannels(250));
        // Keeps the second sign-in's task alive after the handler returns, and marks that it has
        // started, so a repeated page 2 would not start another. It is declared after both portals
        // and so is destroyed before them.
        std::optional<QCoro::Task<QString>> switchOver;
        h.portal.on("itv", "get_ordered_list", [&](const RecordedRequest &r) {
            if (r.queryValue("p") == "2" && !switchOver) {
                // The user connects another portal while this one is loading.
                h.portal.expireTokens();
                switchOver.emplace(h.api.authenticate(testMac, second.url(), false));
            }
            Reply reply = h.portal.catalogueReply(r);
            // Holds page 2 back so that the sign-in to the second portal can finish before the
            // older load goes on.
            if (r.queryValue("p") == "2")
                reply.delayMs = 200;
            return reply;
        });
        Collector c;
        await(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), c.channels()));
        QTRY_COMPARE(c.reports.size(), 3);
        QCOMPARE(c.reports.last().progress.error, std::optional<QString>("Token expired"));
        // Page 2 was still accepted, hence 200 loaded; the load ends on page 3, where the old
        // session no longer holds.
        QCOMPARE(countsOf({c.reports.last()}), (Counts{{200, 250, 3, 3}}));
        // The older load did not sign back in to its portal.
        QCOMPARE(h.api.cachedPortalURL(), std::optional<QString>(second.url()));
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 1);
    }

    void tokenAgingDuringTheLoadIsRenewed()
    {
        PortalHarness h;
        h.portal.setCatalogue("itv", FakePortal::generateChannels(250));
        h.portal.on("itv", "get_ordered_list", [&](const RecordedRequest &r) {
            if (r.queryValue("p") == "2")
                h.clock.advanceSeconds(3601);
            return h.portal.catalogueReply(r);
        });
        Collector c;
        await(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), c.channels()));
        QTRY_COMPARE(c.reports.size(), 4);
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 2);
        QCOMPARE(h.portal.requests("itv", "get_ordered_list").last().header("Authorization"),
                 QByteArray("Bearer token-2"));
    }

    void stopsAfterFiveHundredPages()
    {
        PortalHarness h;
        // Each page returns one channel numbered after the page, so no page is ever empty, and the
        // total of 0 gives no end either. Only the page limit can stop this load.
        h.portal.on("itv", "get_ordered_list", [](const RecordedRequest &r) {
            return FakePortal::js(QJsonObject{{"total_items", 0},
                                              {"data", FakePortal::generateChannels(1, r.queryValue("p").toInt())}});
        });
        Collector c;
        await(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), c.channels()), 60000);
        QTRY_COMPARE(c.reports.size(), 501);
        // Index 499 is page 500. One channel a page makes 500 loaded, and with no total from the
        // portal, total and maxPages simply follow.
        QCOMPARE(countsOf({c.reports[499]}), (Counts{{500, 500, 500, 500}}));
        // The final report names page 501 although that page is never requested.
        QCOMPARE(countsOf({c.reports.last()}), (Counts{{500, 500, 501, 501}}));
        QCOMPARE(h.portal.requests("itv", "get_ordered_list").size(), 501); // probe + 500 pages
    }

    void signInAndGenreFailuresThrowWithoutReports()
    {
        PortalHarness h;
        Collector c;
        // Failures before the first page are thrown to the caller, so the handler hears nothing
        // and has no error report to show.
        h.portal.on("stb", "handshake", Reply::notFound());
        QCOMPARE(errorOf(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), c.channels())), Kind::authFailed);
        QCOMPARE(errorOf(h.api.loadAllMoviesProgressively("bad mac", h.portal.url(), c.movies())), Kind::authFailed);

        PortalHarness g;
        Reply dropped = Reply::json("{}");
        dropped.truncateAfter = 0;
        // Genres are fetched before the channel pages, so losing them ends the load with the
        // transport error itself, not with authFailed.
        g.portal.on("itv", "get_genres", dropped);
        QVERIFY_THROWS_EXCEPTION(PortalTransportError,
                                 await(g.api.loadAllChannelsProgressively(testMac, g.portal.url(), c.channels())));
        // Gives a late report time to arrive; checking at once could pass too early.
        QTest::qWait(20);
        QVERIFY(c.reports.isEmpty());
    }

    void reusesTheSessionOfTheCachedPortal()
    {
        PortalHarness h;
        h.signIn();
        Collector c;
        // With no address given, the load uses the portal from the earlier sign-in. signIn()
        // cleared the record, so a handshake count of 0 means none was made since.
        await(h.api.loadAllChannelsProgressively(testMac, std::nullopt, c.channels()));
        QTRY_COMPARE(c.reports.size(), 1);
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 0);
    }

    void loadsALargePortal()
    {
        PortalHarness h;
        h.portal.on("itv", "get_genres", FakePortal::fixture("genres.json"));
        h.portal.on("vod", "get_categories", FakePortal::fixture("vod_categories.json"));
        h.portal.setCatalogue("itv", FakePortal::generateChannels(20000));
        h.portal.setCatalogue("vod", FakePortal::generateMovies(20000));

        Collector channels, movies;
        await(h.api.loadAllChannelsProgressively(testMac, h.portal.url(), channels.channels()), 120000);
        await(h.api.loadAllMoviesProgressively(testMac, h.portal.url(), movies.movies()), 120000);
        // 20000 entries at 100 a page are 200 full pages, plus the final report for the empty page
        // 201.
        QTRY_COMPARE(movies.reports.size(), 201);
        QCOMPARE(channels.reports.size(), 201);

        for (const auto *c : {&channels, &movies}) {
            for (int i = 0; i < 200; ++i) {
                const auto &p = c->reports[i].progress;
                QCOMPARE(p.currentPage, i + 1);
                // Index 0 is page 1 with 100 loaded, and index 199 is page 200 with all 20000.
                QCOMPARE(p.loaded, (i + 1) * 100);
                QCOMPARE(p.total, 20000);
                QCOMPARE(p.maxPages, 200);
            }
            QCOMPARE(countsOf({c->reports.last()}), (Counts{{20000, 20000, 201, 201}}));
            QVERIFY(!c->reports.last().progress.error);
        }
        // The last report still starts at the first channel, which shows that the whole list is
        // handed over each time and not just a page.
        QCOMPARE(channels.reports.last().firstName, QStringLiteral("Channel 1"));
        QCOMPARE(channels.reports.last().lastName, QStringLiteral("Channel 20000"));
        QCOMPARE(movies.reports.last().lastName, QStringLiteral("Movie 20000"));
        // One sign-in serves both loads: the movie load takes over the session the channel load
        // opened.
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 1);
    }
};

// Runs on QCoreApplication, which provides the event loop for the network calls without needing a
// display. The moc include has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStalkerCatalogue)
#include "tst_stalker_catalogue.moc"

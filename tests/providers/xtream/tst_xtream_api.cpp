/*
 * Tests the Xtream client against a local HTTP server that replays fixtures, broken bodies and
 * stalled replies. Before each test function and each data row, init() builds a new server,
 * network manager and API object, so request counts start at zero. A test sets up routes, awaits
 * one of the fetch coroutines, and then checks the decoded values, the kind of error, or the
 * requests the server recorded. Lists need two requests, one for the items and one for the
 * categories, and byAction() tells them apart by their action parameter.
 */
#include "model/Error.h"
#include "providers/http/NetworkError.h"
#include "providers/http/NetworkManager.h"
#include "providers/xtream/XtreamAPI.h"
#include "support/FixtureServer.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QtTest/QTest>
#include <functional>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Credentials with every character that could change a URL.
const QString kUser = QStringLiteral("ana+1@tv");
// The slash matters in two ways: it may stand unescaped in a query, but in a stream path it must
// become %2F, or it would split the password into two segments.
const QString kPass = QStringLiteral("p/a#s?s&w=o%rd 1");
// Written out by hand instead of being computed, so a mistake in the client's encoder cannot
// repeat itself in the expectation. The plus sign must be %2B because servers commonly read a bare
// plus in a query as a blank.
const QByteArray kCredentialQuery = "username=ana%2B1%40tv&password=p/a%23s%3Fs%26w%3Do%25rd%201";

QByteArray fixture(const QString &name)
{
    QFile f(dataPath("xtream/" + name));
    // Stops the whole run. An empty result would look like an empty reply, which is a case tested
    // on purpose in vodInfo_data(), and could let a test pass for the wrong reason.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// Serves each action from a map of replies; "" is the account request.
Handler byAction(QHash<QString, Reply> replies)
{
    // The map is captured by value because the server calls the handler long after byAction() has
    // returned.
    return [replies](const RecordedRequest &req) {
        const QString action = req.queryValue("action");
        // An action the test did not list gets a not-found reply, so an unexpected request does
        // not receive usable data.
        return replies.contains(action) ? replies.value(action) : Reply::notFound();
    };
}

// Lets failures() run one table of replies against several fetch methods. The value travels
// through the test data as an int.
enum class Op { live, vod, series, seriesInfo };

// Reduces the differently typed results to a count, so one caller can treat them alike. The server
// string is taken by value and so lives in the coroutine frame across suspensions. The API object
// is only referenced and must outlive the task.
QCoro::Task<int> runOp(const XtreamAPI &api, Op op, QString server)
{
    switch (op) {
    case Op::live: co_return int((co_await api.fetchLiveStreams(kUser, kPass, server)).size());
    case Op::vod: co_return int((co_await api.fetchVODStreams(kUser, kPass, server)).size());
    case Op::series: co_return int((co_await api.fetchSeries(kUser, kPass, server)).size());
    case Op::seriesInfo: co_return int((co_await api.fetchSeriesInfo(301, kUser, kPass, server)).size());
    }
    // Reached only for a value outside the enum, since each listed case returns by itself.
    co_return -1;
}

// Names the request that carries the reply under test. The category requests that go with a list
// are answered separately in failures().
QString listAction(Op op)
{
    switch (op) {
    case Op::live: return "get_live_streams";
    case Op::vod: return "get_vod_streams";
    case Op::series: return "get_series";
    case Op::seriesInfo: return "get_series_info";
    }
    return {};
}

} // namespace

// The fixtures and the server are set up per test in init(), and there is no cleanup slot: the
// last server goes with its parent, this object.
class TestXtreamApi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void requestsCarryEncodedCredentials_data();
    void requestsCarryEncodedCredentials();
    void liveStreams();
    void movies();
    void series();
    void seriesWithNumericMembers();
    void seriesInfo();
    void failures_data();
    void failures();
    void failedCategoriesFallBack();
    void invalidServerUrl();
    void accountInfo();
    void accountInfoTolerant();
    void accountInfoAbsentOrBroken_data();
    void accountInfoAbsentOrBroken();
    void vodInfo_data();
    void vodInfo();
    void vodInfoTransportFailure();

private:
    FixtureServer *m_server = nullptr;
    // Order matters for destruction: members go in reverse, so the API object is destroyed before
    // the manager it points to, and that one before the access manager.
    QNetworkAccessManager m_nam;
    std::unique_ptr<NetworkManager> m_net;
    std::unique_ptr<XtreamAPI> m_api;
};

// Qt Test calls this before each test function and once more for each data row, so nothing
// recorded or routed in one row reaches the next.
void TestXtreamApi::init()
{
    delete m_server;
    m_server = new FixtureServer(this);
    QVERIFY(m_server->listen());
    // The old API object was given a raw pointer to the old manager, so it has to go before that
    // manager is replaced on the next line.
    m_api.reset();
    m_net = std::make_unique<NetworkManager>(&m_nam);
    // Short, because the tests with stalled replies wait for this limit to run out. 400 ms keeps
    // them quick.
    m_net->setTimeoutMs(400);
    m_api = std::make_unique<XtreamAPI>(m_net.get());
}

void TestXtreamApi::requestsCarryEncodedCredentials_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QByteArray>("action");
    // The account request has no action parameter at all, so nothing follows the credentials.
    QTest::newRow("account") << 0 << QByteArray();
    QTest::newRow("live categories") << 1 << QByteArray("&action=get_live_categories");
    QTest::newRow("movie categories") << 2 << QByteArray("&action=get_vod_categories");
    QTest::newRow("series categories") << 3 << QByteArray("&action=get_series_categories");
    QTest::newRow("series info") << 4 << QByteArray("&action=get_series_info&series_id=301");
    // The test passes the id as "+012" and expects 12, so the text is read as a number and written
    // out again, not copied into the URL.
    QTest::newRow("movie info") << 5 << QByteArray("&action=get_vod_info&vod_id=12");
}

void TestXtreamApi::requestsCarryEncodedCredentials()
{
    QFETCH(int, which);
    QFETCH(QByteArray, action);
    // The same empty object answers each request. It does not suit every method, but only the
    // request matters here.
    m_server->setFallback([](const RecordedRequest &) { return Reply::json("{}"); });
    const QString server = m_server->baseUrl();
    try {
        switch (which) {
        case 0: await(m_api->fetchAccountInfo(kUser, kPass, server)); break;
        case 1: await(m_api->fetchLiveCategories(kUser, kPass, server)); break;
        case 2: await(m_api->fetchVODCategories(kUser, kPass, server)); break;
        case 3: await(m_api->fetchSeriesCategories(kUser, kPass, server)); break;
        case 4: await(m_api->fetchSeriesInfo(301, kUser, kPass, server)); break;
        case 5: await(m_api->fetchVodInfo("+012", kUser, kPass, server)); break;
        }
    } catch (const Error &) {
    }
    // Also shows that these calls do not fetch anything else along the way, such as categories for
    // the series info.
    QCOMPARE(m_server->requestCount(), 1);
    const RecordedRequest req = m_server->lastRequest();
    QCOMPARE(req.method, QByteArray("GET"));
    // Compares the raw target, including the order of the parameters. The decoded values below
    // could not tell two spellings of the same text apart.
    QCOMPARE(req.target, "/player_api.php?" + kCredentialQuery + action);
    // The server reads back exactly what the user typed.
    QCOMPARE(req.queryValue("username"), kUser);
    QCOMPARE(req.queryValue("password"), kPass);
    // No headers of the client's own beyond what Qt always sends.
    QVERIFY(!req.hasHeader("Authorization"));
}

void TestXtreamApi::liveStreams()
{
    m_server->route("/player_api.php", byAction({{"get_live_categories", Reply::json(fixture("live_categories.json"))},
                                                 {"get_live_streams", Reply::json(fixture("live_streams.json"))}}));
    const QList<Channel> channels = await(m_api->fetchLiveStreams(kUser, kPass, m_server->baseUrl()));
    const auto requests = m_server->requests();
    // The categories are fetched first and the streams second. series() expects the opposite
    // order.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].queryValue("action"), "get_live_categories");
    QCOMPARE(requests[1].queryValue("action"), "get_live_streams");

    QCOMPARE(channels.size(), 4);
    const Channel &sport = channels[0];
    QCOMPARE(sport.name, "Sport 4K");
    QCOMPARE(sport.category, "Sport HD"); // the map wins over category_name
    QCOMPARE(sport.logoURL, QUrl("http://logo.test/sport.png"));
    // In the path the slash of the password is %2F, unlike in the query, so the server sees
    // exactly one segment for the user and one for the password.
    QCOMPARE(sport.streamURL.toString(QUrl::FullyEncoded),
             m_server->baseUrl() + "/live/ana%2B1%40tv/p%2Fa%23s%3Fs%26w%3Do%25rd%201/101.m3u8");
    QCOMPARE(sport.resolution, Resolution::uhd);
    QVERIFY(sport.isHD && sport.catchupSupported);
    QCOMPARE(channels[1].category, "HR | Hrvatska");
    // Country and language come out of the category label "HR | Hrvatska".
    QCOMPARE(channels[1].country, "Hrvatska");
    QCOMPARE(channels[1].language, "hr");
    QVERIFY(!channels[1].logoURL);
    QVERIFY(!channels[1].catchupSupported);
    QCOMPARE(channels[2].category, "Vijesti");
    // The text shown when no category can be found for a channel.
    QCOMPARE(channels[3].category, "Uncategorized");
    QVERIFY(!channels[3].resolution);
}

void TestXtreamApi::movies()
{
    m_server->route("/player_api.php", byAction({{"get_vod_categories", Reply::json(fixture("vod_categories.json"))},
                                                 {"get_vod_streams", Reply::json(fixture("vod_streams.json"))}}));
    const QList<Movie> movies = await(m_api->fetchVODStreams("u", "p", m_server->baseUrl()));
    QCOMPARE(m_server->requests()[0].queryValue("action"), "get_vod_categories");
    QCOMPARE(movies.size(), 4);
    const Movie &film = movies[0];
    QCOMPARE(film.title, "Long Film");
    // Hours and minutes are turned into minutes: 1 * 60 + 45 = 105.
    QCOMPARE(film.duration, 105); // 01:45:00
    QCOMPARE(film.year, 2019);
    QCOMPARE(film.rating, 7.4);
    QCOMPARE(film.genres, (QStringList{"Drama", "Action", "Comedy"}));
    QCOMPARE(film.tmdbId, 550);
    QCOMPARE(film.description, "Plot.");
    QCOMPARE(film.categoryName, "Filmovi HR");
    QCOMPARE(film.videoURL.toString(), m_server->baseUrl() + "/movie/u/p/5001.mkv");
    QCOMPARE(movies[1].duration, 120);
    QCOMPARE(movies[1].rating, 8.0);
    QCOMPARE(movies[1].year, 2021);
    QCOMPARE(movies[1].categoryName, "Akcija");
    QCOMPARE(movies[2].duration, 90);
    QCOMPARE(movies[2].categoryName, "Ostalo");
    // Absent or unusable values must stay unset, so that no film shows a rating or a year of 0.
    QVERIFY(!movies[2].rating && !movies[2].year);
    QCOMPARE(movies[3].videoURL.toString(), m_server->baseUrl() + "/movie/u/p/5004.mp4");
    QCOMPARE(movies[3].categoryName, "Uncategorized");
    // A missing duration is likewise unset and not 0 minutes.
    QVERIFY(!movies[3].duration);
}

void TestXtreamApi::series()
{
    m_server->route("/player_api.php", byAction({{"get_series", Reply::json(fixture("series.json"))},
                                                 {"get_series_categories", Reply::json(fixture("series_categories.json"))}}));
    const QList<Series> list = await(m_api->fetchSeries("u", "p", m_server->baseUrl()));
    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    // Here the list comes first and its categories second, unlike for live streams and films.
    QCOMPARE(requests[0].queryValue("action"), "get_series");
    QCOMPARE(requests[1].queryValue("action"), "get_series_categories");
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].categoryName, "Drame");
    QCOMPARE(list[0].rating, 8.0);
    QCOMPARE(list[0].year, 2019);
    QCOMPARE(list[0].seriesId, 301);
    QCOMPARE(list[1].categoryName, "Komedije");
    // The year is kept as the number that was read. The client does not add a century to 19.
    QCOMPARE(list[1].year, 19);
    QCOMPARE(list[1].rating, 7.5);
    // A category name can also come from elsewhere than the fetched map. The same name appears for
    // the loosely typed list in seriesWithNumericMembers().
    QCOMPARE(list[2].categoryName, "SERIJE NOVO");
    QVERIFY(!list[2].rating && !list[2].year);
}

void TestXtreamApi::seriesWithNumericMembers()
{
    // Ids and category ids as numbers, counts as text, null and arrays where
    // a text is expected: every series still loads, in its category.
    m_server->route("/player_api.php",
                    byAction({{"get_series", Reply::json(fixture("series_loose.json"))},
                              {"get_series_categories", Reply::json(fixture("series_categories_numeric.json"))}}));
    const QList<Series> list = await(m_api->fetchSeries("u", "p", m_server->baseUrl()));
    // One member of an unexpected type must not cost the series or the rest of the list, so the
    // full count is checked first.
    QCOMPARE(list.size(), 4);
    QCOMPARE(list[0].title, QString::fromUtf8("Mreža"));
    QCOMPARE(list[0].seriesId, 30000);
    QCOMPARE(list[0].categoryName, "Drame");
    QCOMPARE(list[0].rating, 8.0);
    QCOMPARE(list[1].seriesId, 30001);
    QCOMPARE(list[1].categoryName, "Komedije");
    QCOMPARE(list[1].rating, 7.5);
    QCOMPARE(list[2].seriesId, 30002);
    QCOMPARE(list[2].categoryName, "SERIJE NOVO");
    // A title sent in an unexpected form still ends up as text.
    QCOMPARE(list[3].title, "12345");
    QCOMPARE(list[3].categoryName, "Drame");
}

void TestXtreamApi::seriesInfo()
{
    m_server->route("/player_api.php", Reply::json(fixture("series_info.json")));
    const QList<Season> seasons = await(m_api->fetchSeriesInfo(301, "u", "p", m_server->baseUrl()));
    QStringList names;
    // A season without a name appears as an empty string, so it would show up as a difference in
    // the comparison instead of being skipped.
    for (const auto &s : seasons)
        names << s.name.value_or("");
    // Seasons are ordered by number. Sorting by text would put "Season 10" between 1 and 2. The
    // specials come first.
    QCOMPARE(names, (QStringList{"Season Specials", "Season 1", "Season 2", "Season 10"}));
    QCOMPARE(seasons[2].episodes.size(), 2);
    QCOMPARE(seasons[2].episodes[0].videoURL.toString(), m_server->baseUrl() + "/series/u/p/9201.mp4");
    QCOMPARE(seasons[3].episodes[0].title, "S10E1");
    QCOMPARE(seasons[1].episodes[0].duration, 2700);
}

// Builds the full product of four methods and seven replies, 28 rows, so each method is held to
// the same handling of failures.
void TestXtreamApi::failures_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("reply");
    // The value "empty" is used as well, for a reply that decodes without error but yields no
    // items.
    QTest::addColumn<QString>("outcome"); // "ok", "server", "decoding", "network", "timeout"

    const struct { Op op; const char *name; } ops[] = {
        {Op::live, "live"}, {Op::vod, "movies"}, {Op::series, "series"}, {Op::seriesInfo, "series info"}};
    // The body decides, not the HTTP status: a good list sent with status 500 is "ok", while an
    // HTML page sent with 503 is a decoding error, not a server error.
    const struct { const char *reply; const char *outcome; } cases[] = {
        {"error", "server"},   {"error number", "decoding"}, {"html", "decoding"},  {"no usable item", "empty"},
        {"truncated", "network"}, {"stall", "timeout"},     {"http 500 with list", "ok"},
    };
    for (const auto &o : ops) {
        for (const auto &c : cases) {
            // A series-info object without "episodes" decodes to no seasons.
            const bool empty = o.op == Op::seriesInfo && QByteArray(c.reply) == "error number";
            // The row name joins method and reply, as in "movies: stall", so that a single
            // combination can be run by name.
            QTest::addRow("%s: %s", o.name, c.reply) << int(o.op) << c.reply << (empty ? "empty" : c.outcome);
        }
    }
}

void TestXtreamApi::failures()
{
    QFETCH(int, op);
    QFETCH(QString, reply);
    QFETCH(QString, outcome);
    const Op which = Op(op);
    Reply r;
    if (reply == "error") {
        r = Reply::json(fixture("error.json"));
    } else if (reply == "error number") {
        // The error member is a number and not a text, so it does not count as a message from the
        // server. For the list methods the object is then simply not a list.
        r = Reply::json(R"({"error":5})");
    } else if (reply == "html") {
        r = Reply::html("<html><body><h1>503 Service Unavailable</h1></body></html>", 503);
    } else if (reply == "no usable item") {
        // The items have wrong types for their ids, and one is null. They are skipped one by one,
        // leaving an empty list and no exception.
        r = which == Op::seriesInfo ? Reply::json(R"({"episodes":[]})")
                                    : Reply::json(R"([{"stream_id":true,"series_id":[1],"name":7},null])");
    } else {
        const QByteArray good = which == Op::seriesInfo ? fixture("series_info.json")
            : which == Op::series ? fixture("series.json")
            : which == Op::vod    ? fixture("vod_streams.json")
                                  : fixture("live_streams.json");
        // Starts from a fixture that decodes, so the status, the cut or the stall applied here is
        // the only thing that can go wrong.
        r = Reply::json(good, reply.startsWith("http 500") ? 500 : 200);
        // Both variants deliver the first 40 bytes. A reply cut short is expected as a network
        // error, and one that stops arriving as a timeout, so neither is handed on as half a
        // document.
        if (reply == "truncated")
            r.truncateAfter = 40;
        else if (reply == "stall")
            r.stallAfter = 40;
    }
    // The category requests get valid empty lists, which keeps the outcome tied to the one reply
    // under test.
    m_server->route("/player_api.php", byAction({{listAction(which), r}, {"get_live_categories", Reply::json("[]")},
                                                 {"get_vod_categories", Reply::json("[]")},
                                                 {"get_series_categories", Reply::json("[]")}}));
    QString got;
    try {
        const int n = await(runOp(*m_api, which, m_server->baseUrl()), 10000);
        got = n > 0 ? "ok" : "empty";
    } catch (const APIError &e) {
        QCOMPARE(e.kind(), APIError::Kind::serverError);
        // The message sent by the server must reach the user, behind a fixed prefix.
        QCOMPARE(e.description(), "Server error: Access denied");
        got = "server";
    } catch (const NetworkError &e) {
        // Timeouts are a kind of NetworkError and have to be separated here by kind, not by type.
        got = e.kind() == NetworkError::Kind::timedOut ? "timeout" : "network";
    } catch (const DecodingError &e) {
        QVERIFY(!e.description().isEmpty());
        got = "decoding";
    }
    QCOMPARE(got, outcome);
}

void TestXtreamApi::failedCategoriesFallBack()
{
    // Categories answer with an error page, an error reply or not at all.
    Reply stalled = Reply::json("[]");
    // No usable answer arrives at all, so this case costs one full timeout of 400 ms before the
    // streams are requested.
    stalled.stall = true;
    // Whichever way the categories fail, the channels themselves must still load, only with poorer
    // labels.
    for (const Reply &categories : {Reply::html("<html/>", 500), Reply::json(fixture("error.json")), stalled}) {
        m_server->clearRequests();
        m_server->route("/player_api.php", byAction({{"get_live_categories", categories},
                                                     {"get_live_streams", Reply::json(fixture("live_streams.json"))}}));
        const QList<Channel> channels = await(m_api->fetchLiveStreams("u", "p", m_server->baseUrl()));
        QCOMPARE(channels.size(), 4);
        // With the same streams but a working category map, liveStreams() expects "Sport HD" here
        // and "HR | Hrvatska" for the next channel.
        QCOMPARE(channels[0].category, "Other");
        QCOMPARE(channels[1].category, "Uncategorized");
    }
    // The stalled reply from the last round is still routed. Asked for directly, the categories
    // also come back as an empty list and not as an exception.
    QVERIFY(await(m_api->fetchLiveCategories("u", "p", m_server->baseUrl())).isEmpty());
}

void TestXtreamApi::invalidServerUrl()
{
    // The port is above 65535, the largest possible, so the URL is invalid before any connection
    // is tried.
    const QString bad = QStringLiteral("http://127.0.0.1:99999999");
    // A generic lambda, because the tasks carry different result types. The calls are evaluated
    // before its try block is entered, which works because a coroutine keeps an exception in its
    // task until that is awaited.
    auto expectInvalid = [](auto task) {
        try {
            await(std::move(task));
            // Reached when the task finishes without throwing, which counts as a failure of the
            // check. An exception of another type is not caught here and ends the test.
            return false;
        } catch (const APIError &e) {
            return e.kind() == APIError::Kind::invalidURL && e.description() == "Invalid URL";
        }
    };
    QVERIFY(expectInvalid(m_api->fetchAccountInfo("u", "p", bad)));
    QVERIFY(expectInvalid(m_api->fetchLiveCategories("u", "p", bad)));
    QVERIFY(expectInvalid(m_api->fetchLiveStreams("u", "p", bad)));
    QVERIFY(expectInvalid(m_api->fetchVODStreams("u", "p", bad)));
    QVERIFY(expectInvalid(m_api->fetchSeries("u", "p", bad)));
    QVERIFY(expectInvalid(m_api->fetchSeriesInfo(1, "u", "p", bad)));
    // Unlike the live categories above, the series categories swallow even an invalid URL and give
    // an empty list.
    QVERIFY(await(m_api->fetchSeriesCategories("u", "p", bad)).isEmpty());
    // The film details are optional extras, so the answer is an empty optional and no exception.
    QVERIFY(!await(m_api->fetchVodInfo("1", "u", "p", bad)));
    // None of the calls above may have sent anything, not even those that report no error.
    QCOMPARE(m_server->requestCount(), 0);
}

void TestXtreamApi::accountInfo()
{
    m_server->route("/player_api.php", Reply::json(fixture("account.json")));
    const auto info = await(m_api->fetchAccountInfo("ana", "pw", m_server->baseUrl()));
    QVERIFY(info);
    QCOMPARE(info->username, "ana");
    QCOMPARE(info->status, "Active");
    // Seconds since the epoch, read as UTC: 1798761600 is midnight on 1 January 2027.
    QCOMPARE(info->expiryDate, QDateTime::fromSecsSinceEpoch(1798761600, Qt::UTC));
    // The connection counts are kept as text, so they are compared with strings.
    QCOMPARE(info->maxConnections, "2");
    QCOMPARE(info->activeConnections, "0");
    QVERIFY(!info->isTrial);
}

void TestXtreamApi::accountInfoTolerant()
{
    // Numbers where texts are expected still make a valid login.
    m_server->route("/player_api.php", Reply::json(fixture("account_numeric.json")));
    const auto info = await(m_api->fetchAccountInfo("ana", "pw", m_server->baseUrl()));
    // The fixture differs in types, yet the expiry and the connection limit must match those in
    // accountInfo().
    QVERIFY(info);
    QCOMPARE(info->expiryDate, QDateTime::fromSecsSinceEpoch(1798761600, Qt::UTC));
    QCOMPARE(info->maxConnections, "2");
    QCOMPARE(info->activeConnections, "1");
    QVERIFY(!info->isTrial);
}

void TestXtreamApi::accountInfoAbsentOrBroken_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome"); // "none", "decoding", or "value:<user>|<status>|<expiry>|<trial>"
    // Without a user_info object there is no account to report. The result is empty but no
    // exception, even when the server sent an error text.
    QTest::newRow("error only") << QByteArray(R"({"error":"Access denied"})") << "none";
    QTest::newRow("empty object") << QByteArray("{}") << "none";
    // An empty object is enough for a valid account. The missing name is replaced by the one the
    // user typed, here "typed", and the missing status by "Unknown".
    QTest::newRow("empty user_info") << QByteArray(R"({"user_info":{}})") << "value:typed|Unknown|-|0";
    // A status that is present but empty stays empty. Only a missing one becomes "Unknown", as the
    // next row shows.
    QTest::newRow("null and empty expiry") << QByteArray(R"({"user_info":{"exp_date":null,"status":""}})") << "value:typed||-|0";
    QTest::newRow("empty expiry text") << QByteArray(R"({"user_info":{"exp_date":""}})") << "value:typed|Unknown|-|0";
    // The text is read as a floating-point number, so 1.7e9 becomes 1700000000.
    QTest::newRow("exponent expiry") << QByteArray(R"({"user_info":{"exp_date":"1.7e9"}})") << "value:typed|Unknown|1700000000|0";
    // Only the value 1 marks a trial. The word "true" does not, although it might be expected to.
    QTest::newRow("trial only for 1") << QByteArray(R"({"user_info":{"is_trial":"true"}})") << "value:typed|Unknown|-|0";
    QTest::newRow("trial") << QByteArray(R"({"user_info":{"is_trial":"1","username":"srv"}})") << "value:srv|Unknown|-|1";
    QTest::newRow("html") << QByteArray("<html>login</html>") << "decoding";
    // A list where an object belongs counts as no account, while a body that is not JSON is a
    // decoding error.
    QTest::newRow("user_info a list") << QByteArray(R"({"user_info":[]})") << "none";
    // Out of the range of dates: absent, never a wrapped or undefined value.
    QTest::newRow("expiry far beyond") << QByteArray(R"({"user_info":{"exp_date":"22222222222222222"}})") << "value:typed|Unknown|-|0";
    // Far too large for a 64-bit integer, so the range has to be checked while the value is still
    // a floating-point number. Converting first would be undefined.
    QTest::newRow("expiry huge number") << QByteArray(R"({"user_info":{"exp_date":1e300}})") << "value:typed|Unknown|-|0";
    QTest::newRow("expiry far before") << QByteArray(R"({"user_info":{"exp_date":"-1e20"}})") << "value:typed|Unknown|-|0";
    QTest::newRow("expiry as number") << QByteArray(R"({"user_info":{"exp_date":1700000000}})") << "value:typed|Unknown|1700000000|0";
    QTest::newRow("truncated") << QByteArray(R"({"user_info":{"user)") << "decoding";
}

void TestXtreamApi::accountInfoAbsentOrBroken()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    m_server->route("/player_api.php", Reply::json(body));
    QString got;
    try {
        const auto info = await(m_api->fetchAccountInfo("typed", "pw", m_server->baseUrl()));
        if (!info) {
            // An absent account and a failed decoding are different outcomes, and callers see the
            // first without an exception.
            got = "none";
        } else {
            // Folds the account into one string so that a row can state its outcome compactly. The
            // arguments are filled in together, so a percent sign inside a value is not taken for
            // a placeholder.
            got = QStringLiteral("value:%1|%2|%3|%4")
                      .arg(info->username, info->status,
                           info->expiryDate ? QString::number(info->expiryDate->toSecsSinceEpoch()) : "-",
                           info->isTrial ? "1" : "0");
            // Also checks the display texts for an unknown expiry: one says so, and the other
            // stays empty so that no number of days is shown.
            if (!info->expiryDate) {
                QCOMPARE(info->formattedExpiryDate(), "Unknown");
                QCOMPARE(info->daysRemainingText(), "");
            }
        }
    } catch (const DecodingError &) {
        got = "decoding";
    }
    QCOMPARE(got, outcome);
}

void TestXtreamApi::vodInfo_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("body");
    // An outcome of "|" is a result that exists but has no genres and no description, which is not
    // the same as "none".
    QTest::addColumn<QString>("outcome"); // "none" or "<genres joined by ;>|<description>"
    QTest::addColumn<int>("requests");
    QTest::newRow("good") << "5001" << fixture("vod_info.json") << "Drama;Thriller;Crime|A story." << 1;
    // The id is checked before the network is used, so a text that is no number yields nothing and
    // costs no request.
    QTest::newRow("not a number") << "abc" << QByteArray("{}") << "none" << 0;
    QTest::newRow("empty id") << "" << QByteArray("{}") << "none" << 0;
    // An empty plot counts as missing. The description inside info is the next choice, and the
    // plot in movie_data is used in the row after this one.
    QTest::newRow("description fallback")
        << "1" << QByteArray(R"({"info":{"plot":"","description":"Short text."}})") << "|Short text." << 1;
    QTest::newRow("movie data fallback")
        << "1" << QByteArray(R"({"info":{"plot":""},"movie_data":{"plot":"From movie data."}})") << "|From movie data." << 1;
    // An object without the expected members still gives an entry with empty fields. It does not
    // raise a server error as the list methods do.
    QTest::newRow("error reply is empty") << "1" << QByteArray(R"({"error":"x"})") << "|" << 1;
    QTest::newRow("info as array is no info") << "1" << QByteArray(R"({"info":[]})") << "|" << 1;
    // JSON permits blanks before the object, but this method gives no result for them. The
    // byte-order mark in the next row is treated the same way.
    QTest::newRow("leading space") << "1" << QByteArray(R"( {"info":{}})") << "none" << 1;
    QTest::newRow("byte-order mark") << "1" << QByteArray("\xEF\xBB\xBF{\"info\":{}}") << "none" << 1;
    // A rating of an unexpected type must not take the description down with it.
    QTest::newRow("numeric rating") << "1" << QByteArray(R"({"info":{"rating":7.5,"plot":"x"}})") << "|x" << 1;
    QTest::newRow("empty body") << "1" << QByteArray() << "none" << 1;
    QTest::newRow("html") << "1" << QByteArray("<html/>") << "none" << 1;
}

void TestXtreamApi::vodInfo()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(int, requests);
    m_server->route("/player_api.php", Reply::json(body));
    const auto e = await(m_api->fetchVodInfo(id, "u", "p", m_server->baseUrl()));
    // Genres and description are joined in one string, and a missing result gets a word of its
    // own, so one comparison covers both cases.
    QCOMPARE(e ? e->genres.join(';') + '|' + e->description : QStringLiteral("none"), outcome);
    // Separates "none" without a request, for a bad id, from "none" after a reply that could not
    // be used.
    QCOMPARE(m_server->requestCount(), requests);
}

void TestXtreamApi::vodInfoTransportFailure()
{
    Reply stalled = Reply::json("{}");
    // The request runs into the 400 ms timeout. The method must turn that into an empty result,
    // because an exception would escape here and fail the test.
    stalled.stall = true;
    m_server->route("/player_api.php", stalled);
    QVERIFY(!await(m_api->fetchVodInfo("1", "u", "p", m_server->baseUrl())));
}

// Provides an event loop through QCoreApplication, which the server and the network replies need,
// but no GUI.
QTEST_GUILESS_MAIN(TestXtreamApi)
#include "tst_xtream_api.moc"

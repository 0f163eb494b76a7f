/*
 * Drives NetworkManager through real requests to a FixtureServer and checks both ends: the
 * HttpReply or exception the caller gets, and what the server recorded. Each row starts with a
 * fresh server, so request counts begin at zero, and each test makes its own NetworkManager,
 * because time-outs and cancelling belong to that object. Replies that stall, break off or run too
 * long are described by fields of Reply, set before route() registers it. Bounds given to
 * setInputLimits() outlive a test, so cleanup() puts the defaults back.
 */
#include "providers/http/InputLimits.h"
#include "providers/http/NetworkError.h"
#include "providers/http/NetworkManager.h"
#include "support/FixtureServer.h"
#include "support/TestUtil.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <optional>
#include <QtTest/QTest>

using namespace kalvane;
using namespace kalvane::test;

class TestNetworkManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Qt Test runs this after each row, failed or not, so the small bounds of boundsReplies()
    // cannot leak into later rows.
    void cleanup() { setInputLimits(InputLimits()); }
    void joinsBaseAndPath_data();
    void joinsBaseAndPath();
    void encodesParameters();
    void parametersReplaceQuery();
    void errorStatusIsAReply();
    void transportFailures_data();
    void transportFailures();
    void refusedConnection();
    void badUrlSendsNothing_data();
    void badUrlSendsNothing();
    void readsLocalFiles();
    void cancelAbortsRunningAndLaterRequests();
    void boundsReplies_data();
    void boundsReplies();
    void requestEndsWhenItsManagerGoes();

private:
    FixtureServer *m_server = nullptr;
    // Shared by the tests; requestEndsWhenItsManagerGoes() has to delete its access manager and so
    // makes one of its own.
    QNetworkAccessManager m_nam;
};

// Called before every data row, not just every test function.
void TestNetworkManager::init()
{
    // Null after refusedConnection(), which makes this delete a no-op then. The last server is
    // freed by its parent, the test object.
    delete m_server;
    m_server = new FixtureServer(this);
    QVERIFY(m_server->listen());
    m_server->setFallback([](const RecordedRequest &) { return Reply::text("ok"); });
}

void TestNetworkManager::joinsBaseAndPath_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("base slash") << "/" << "player_api.php" << QByteArray("/player_api.php");
    // Neither side brings a slash, so fetch() has to put one in between.
    QTest::newRow("neither") << "" << "player_api.php" << QByteArray("/player_api.php");
    // Both slashes stay in the URL; Qt's HTTP layer sends the path normalised.
    QTest::newRow("both kept") << "/" << "/player_api.php" << QByteArray("/player_api.php");
    QTest::newRow("path slash") << "/sub" << "/x" << QByteArray("/sub/x");
    // The %26 must arrive as typed: decoded to & it would split one query item into two.
    QTest::newRow("query in text kept") << "" << "a?b=c%26d" << QByteArray("/a?b=c%26d");
}

void TestNetworkManager::joinsBaseAndPath()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QByteArray, target);
    NetworkManager net(&m_nam);
    // An empty parameter list leaves a query typed in the path alone; parametersReplaceQuery()
    // shows that a single parameter drops it.
    const HttpReply reply = await(net.fetch(m_server->baseUrl() + base, path, {}));
    QCOMPARE(reply.statusCode, 200);
    QCOMPARE(reply.body, QByteArray("ok"));
    if (base.endsWith('/') && path.startsWith('/'))
        QCOMPARE(reply.url.path(), "//player_api.php");
    QCOMPARE(m_server->lastRequest().method, QByteArray("GET"));
    QCOMPARE(m_server->lastRequest().target, target);
}

void TestNetworkManager::encodesParameters()
{
    NetworkManager net(&m_nam);
    // Sent raw, # would start a fragment, & would start the next item, and + could be read back as
    // a blank.
    const QString tricky = QStringLiteral("a/b#c?d&e+f%g=h i");
    await(net.fetch(m_server->baseUrl(), "player_api.php", {{"username", "ana"}, {"password", tricky}}));
    const RecordedRequest req = m_server->lastRequest();
    QCOMPARE(req.path, "/player_api.php");
    // The pairs go out ordered by name: password comes first although it was given second. The
    // blank becomes %20, not +.
    QCOMPARE(req.rawQuery, QByteArray("password=a%2Fb%23c%3Fd%26e%2Bf%25g%3Dh%20i&username=ana"));
    QCOMPARE(req.queryValue("password"), tricky);
}

void TestNetworkManager::parametersReplaceQuery()
{
    NetworkManager net(&m_nam);
    // The query in the path is replaced as a whole, so old=1 is gone and not merged with new=2.
    await(net.fetch(m_server->baseUrl(), "x?old=1", {{"new", "2"}}));
    QCOMPARE(m_server->lastRequest().target, QByteArray("/x?new=2"));
}

// A 404 or 500 is a finished exchange: fetch() returns it with its body and throws nothing, so
// callers have to look at statusCode themselves.
void TestNetworkManager::errorStatusIsAReply()
{
    m_server->route("/missing", Reply::html("<html>gone</html>", 404));
    m_server->route("/broken", Reply::json("[1]", 500));
    NetworkManager net(&m_nam);
    HttpReply reply = await(net.fetch(m_server->baseUrl(), "missing"));
    QCOMPARE(reply.statusCode, 404);
    QCOMPARE(reply.body, QByteArray("<html>gone</html>"));
    reply = await(net.fetch(m_server->baseUrl(), "broken"));
    QCOMPARE(reply.statusCode, 500);
    QCOMPARE(reply.body, QByteArray("[1]"));
}

void TestNetworkManager::transportFailures_data()
{
    QTest::addColumn<int>("mode");
    // The expected NetworkError kind as an int, or -1 where any kind will do as long as it has a
    // description.
    QTest::addColumn<int>("kind");
    QTest::newRow("stall before answer") << 0 << int(NetworkError::Kind::timedOut);
    QTest::newRow("stall mid body") << 1 << int(NetworkError::Kind::timedOut);
    QTest::newRow("truncated body") << 2 << -1;
}

void TestNetworkManager::transportFailures()
{
    QFETCH(int, mode);
    QFETCH(int, kind);
    // 4000 bytes put the stop at byte 100 well inside the body, after the status has already gone
    // out.
    Reply reply = Reply::json(QByteArray(4000, 'x'));
    if (mode == 0)
        reply.stall = true;
    else if (mode == 1)
        reply.stallAfter = 100;
    else
        reply.truncateAfter = 100;
    m_server->route("/x", reply);
    NetworkManager net(&m_nam);
    net.setTimeoutMs(300);
    try {
        await(net.fetch(m_server->baseUrl(), "x"), 5000);
        // Reached when a cut or stalled body was handed over as a whole reply.
        QFAIL("expected a transport error");
    } catch (const NetworkError &e) {
        if (kind >= 0)
            QCOMPARE(int(e.kind()), kind);
        QVERIFY(!e.description().isEmpty());
    }
}

void TestNetworkManager::refusedConnection()
{
    // Has to be read while the server lives; once it is deleted, nothing listens on that port.
    const QString base = m_server->baseUrl();
    delete m_server;
    // init() deletes m_server again, and a stale pointer would be freed twice.
    m_server = nullptr;
    NetworkManager net(&m_nam);
    try {
        await(net.fetch(base, "x"));
        QFAIL("expected a transport error");
    } catch (const NetworkError &e) {
        QCOMPARE(e.kind(), NetworkError::Kind::cannotConnect);
    }
}

// A port past 65535, text without a scheme, and a scheme fetch() does not serve all have to end as
// badURL.
void TestNetworkManager::badUrlSendsNothing_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("bad port") << "http://127.0.0.1:99999999";
    QTest::newRow("no scheme") << "127.0.0.1";
    QTest::newRow("other scheme") << "ftp://127.0.0.1";
}

void TestNetworkManager::badUrlSendsNothing()
{
    QFETCH(QString, base);
    NetworkManager net(&m_nam);
    try {
        await(net.fetch(base, "x"));
        QFAIL("expected a bad-URL error");
    } catch (const NetworkError &e) {
        QCOMPARE(e.kind(), NetworkError::Kind::badURL);
    }
    QCOMPARE(m_server->requestCount(), 0);
}

// get() takes file addresses too, and a missing file comes out as a NetworkError, the same type as
// a failed download.
void TestNetworkManager::readsLocalFiles()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("a.m3u"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n");
    // Closing flushes the buffered bytes, which get() might otherwise not find in the file.
    file.close();
    NetworkManager net(&m_nam);
    QCOMPARE(await(net.get(QUrl::fromLocalFile(file.fileName()))).body, QByteArray("#EXTM3U\n"));
    try {
        await(net.get(QUrl::fromLocalFile(dir.filePath("none.m3u"))));
        QFAIL("expected a missing-file error");
    } catch (const NetworkError &e) {
        QCOMPARE(e.kind(), NetworkError::Kind::fileNotFound);
    }
}

void TestNetworkManager::cancelAbortsRunningAndLaterRequests()
{
    Reply silent;
    silent.stall = true;
    m_server->route("/big.m3u", silent);
    NetworkManager net(&m_nam);
    // Stays empty until a NetworkError is caught, so has_value() also tells that the request has
    // ended.
    std::optional<NetworkError::Kind> outcome;
    // Everything comes in as a parameter because a coroutine frame copies its parameters, while
    // captures would stay behind in the lambda object.
    auto run = [](NetworkManager *n, QUrl url, std::optional<NetworkError::Kind> *out) -> QCoro::Task<void> {
        try {
            co_await n->get(url);
        } catch (const NetworkError &e) {
            *out = e.kind();
        }
    };
    const QUrl url = m_server->url("/big.m3u");
    // Starts at once and comes back at the first suspension, which leaves this function free to
    // call cancel().
    auto task = run(&net, url, &outcome);
    // Makes sure that cancel() meets a request already at the server, not one still waiting to be
    // sent.
    QTRY_COMPARE(m_server->requestCount("/big.m3u"), 1);
    net.cancel();
    // The request ends as cancelled (never a time-out or an error page), and
    // the server sees the connection closed.
    QTRY_VERIFY(outcome.has_value());
    QCOMPARE(*outcome, NetworkError::Kind::cancelled);
    QTRY_COMPARE(m_server->closedByClient("/big.m3u"), 1);
    // A cancelled manager sends nothing more.
    try {
        await(net.get(m_server->url("/other")));
        QFAIL("a request after cancel went through");
    } catch (const NetworkError &e) {
        QCOMPARE(e.kind(), NetworkError::Kind::cancelled);
    }
    QCOMPARE(m_server->requestCount("/other"), 0);
    QVERIFY(net.isCancelled());
}

void TestNetworkManager::boundsReplies_data()
{
    // mode: body sent as is / without a length / endless / a file; dripping.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<int>("outcome"); // -1: whole reply, else an InputLimitError kind
    const int tooLarge = int(InputLimitError::Kind::replyTooLarge);
    // One byte over, and the header says so; in the unsized rows only counting the bytes as they
    // arrive can show the excess.
    QTest::newRow("announced past the cap") << "sized" << 4097 << tooLarge;
    QTest::newRow("exactly the cap") << "sized" << 4096 << -1;
    QTest::newRow("unannounced past the cap") << "unsized" << 20000 << tooLarge;
    QTest::newRow("never ends") << "endless" << 0 << tooLarge;
    QTest::newRow("file past the cap") << "file" << 4097 << tooLarge;
    QTest::newRow("file at the cap") << "file" << 4096 << -1;
    // A byte now and then never trips the idle time-out; the whole-reply limit ends it.
    QTest::newRow("drips past the time limit") << "drip" << 2000 << int(InputLimitError::Kind::tookTooLong);
}

void TestNetworkManager::boundsReplies()
{
    QFETCH(QString, mode);
    QFETCH(int, bodyBytes);
    QFETCH(int, outcome);
    InputLimits limits;
    // The rows above and the limit() check below are built on 4096 and 600; change them together.
    limits.maxReplyBytes = 4096;
    limits.replyTotalMs = 600;
    setInputLimits(limits);
    const QByteArray body(bodyBytes, 'x');
    Reply reply = Reply::json(body);
    reply.noContentLength = mode == "unsized";
    if (mode == "endless")
        reply.produce = [](qint64) { return QByteArray(1000, 'x'); };
    if (mode == "drip")
        reply.bytesPerSecond = 100;
    m_server->route("/list", reply);
    QTemporaryDir dir;
    QUrl url = m_server->url("/list");
    if (mode == "file") {
        QFile file(dir.filePath("list.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        url = QUrl::fromLocalFile(file.fileName());
    }
    NetworkManager net(&m_nam);
    // Far above replyTotalMs, so the drip row is ended by the whole-reply limit and not by this
    // time-out.
    net.setTimeoutMs(5000);
    try {
        const HttpReply got = await(net.get(url), 10000);
        // A reply that came through although the row expects an error fails here.
        QCOMPARE(outcome, -1);
        QCOMPARE(got.body, body);
    } catch (const InputLimitError &e) {
        QCOMPARE(int(e.kind()), outcome);
        // limit() gives the bound that was hit in its own unit: 4096 bytes or 600 ms.
        QCOMPARE(e.limit(), outcome == int(InputLimitError::Kind::replyTooLarge) ? 4096 : 600);
        // A body still coming is cut off, not read to its end.
        if (mode == "endless" || mode == "drip")
            QTRY_COMPARE(m_server->closedByClient("/list"), 1);
    }
}

void TestNetworkManager::requestEndsWhenItsManagerGoes()
{
    // At exit the access manager takes its unfinished replies with it; the
    // waiting request must end then, or its frame (and its callers') is never freed.
    Reply silent;
    silent.stall = true;
    m_server->route("/slow", silent);
    // No parent and on the heap, so the test decides when it dies.
    auto *nam = new QNetworkAccessManager;
    NetworkManager net(nam);
    std::optional<NetworkError::Kind> outcome;
    // Set after the try block whether get() returned or threw a NetworkError, so a request that
    // ended without an error would show as ended with an empty outcome.
    bool ended = false;
    auto run = [](NetworkManager *n, QUrl url, std::optional<NetworkError::Kind> *out,
                  bool *done) -> QCoro::Task<void> {
        try {
            co_await n->get(url);
        } catch (const NetworkError &e) {
            *out = e.kind();
        }
        *done = true;
    };
    auto task = run(&net, m_server->url("/slow"), &outcome, &ended);
    QTRY_COMPARE(m_server->requestCount("/slow"), 1);
    delete nam;
    // Not QTRY_VERIFY: the coroutine must be done by the time delete returns, since at exit no
    // event loop may be left to resume it.
    QVERIFY(ended);
    QCOMPARE(outcome, std::optional(NetworkError::Kind::cancelled));
}

// Sets up a QCoreApplication, whose event loop the server and the requests need.
QTEST_GUILESS_MAIN(TestNetworkManager)
#include "tst_network_manager.moc"

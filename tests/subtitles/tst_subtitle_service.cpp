/*
 * Exercises login, session restore, search and download of OpenSubtitles against a local HTTP
 * server, with a fake clock and temporary settings and secrets. Before each test, init creates new
 * stores and points the base address at the local server. A test then sets its routes, may plant a
 * stored session, calls makeAuth and, where needed, builds a provider on that auth object. Routes
 * and secrets have to be in place before makeAuth(true), because restoring reads the secrets and
 * asks for the quota without a further call. Checks look both at the state of the objects and at
 * the requests the server recorded.
 */
#include "app/KeychainManager.h"
#include "app/SecretStore.h"
#include "subtitles/OpenSubtitlesAuth.h"
#include "subtitles/OpenSubtitlesProvider.h"

#include "support/FakeClock.h"
#include "support/FixtureServer.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Differs on purpose from the user info reply below: 20 allowed against 17 remaining, and vip
// false against true. The login test can thus tell which reply a value came from.
const QByteArray kLoginOk = R"({"token":"tok-1","status":200,"user":{"allowed_downloads":20,"vip":false,"level":"Sub leecher"}})";
const QByteArray kUserOk = R"({"data":{"allowed_downloads":20,"downloads_count":3,"remaining_downloads":17,"vip":true}})";
// Of the four items two are usable. The second has no file, the third has a file id that is not a
// number, and the fourth has nothing but a file id, so it shows the default values.
const QByteArray kSearch = R"({"total_count":3,"data":[
 {"id":"1","attributes":{"language":"hr","download_count":1500,"ratings":8.46,"hd":true,
   "feature_details":{"title":"The Matrix","year":1999},"files":[{"file_id":101,"file_name":"matrix.hr.srt"}]}},
 {"id":"2","attributes":{"files":[]}},
 {"id":"3","attributes":{"files":[{"file_id":"oops"}]}},
 {"id":"4","attributes":{"files":[{"file_id":104}]}}
]})";

// Runs the task to its end and gives the text of its Error. A task that succeeds gives a fixed
// marker, so a comparison with an expected message fails visibly. Exceptions of other types pass
// through.
template<typename T>
QString failure(QCoro::Task<T> task)
{
    try {
        // A QCoro task can be moved but not copied, so it is handed over here.
        await(std::move(task));
    } catch (const Error &e) {
        return e.description();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// The server and the clock live for the whole run, while stores, auth and provider are made anew
// for each test.
class TestSubtitleService : public QObject
{
    Q_OBJECT
private slots:
    // The server has to listen before the first init, which writes its address into the settings.
    void initTestCase() { QVERIFY(server.listen()); }
    void init()
    {
        stores = std::make_unique<TempStores>();
        // The store is set for the whole process and points into this test's stores, so cleanup
        // has to unset it before they are destroyed.
        KeychainManager::setStore(&stores->secrets);
        // Routes and recorded requests would otherwise carry over from the test before and spoil
        // the request counts.
        server.clearRoutes();
        server.clearRequests();
        stores->settings->setValue(OpenSubtitlesAuth::kApiKeySetting, "0123456789abcdefghijABCDEFGHIJkl");
        stores->settings->setValue(OpenSubtitlesAuth::kBaseUrlSetting, server.baseUrl() + "/api/v1");
    }
    void cleanup()
    {
        // Goes from user to used: the provider holds a pointer to auth, and auth holds one to the
        // settings inside stores. Another order would leave a living object with a dangling
        // pointer.
        provider.reset();
        auth.reset();
        KeychainManager::setStore(nullptr);
        stores.reset();
    }

    // An empty error column marks the row that must log in; the others name the exact message to
    // be shown.
    void login_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("ok") << 200 << kLoginOk << QString();
        QTest::newRow("401") << 401 << QByteArray("{}") << "Invalid username or password";
        // Only 401 is blamed on the user name or password; this status is reported by its number.
        QTest::newRow("403") << 403 << QByteArray("{}") << "Server error: 403";
        // Status 200 and a token are not enough: the body lacks fields that the good reply has,
        // and the login is refused.
        QTest::newRow("bad body") << 200 << QByteArray(R"({"token":"t","user":{"allowed_downloads":1}})")
                                  << "Invalid server response";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "Invalid server response";
    }
    void login()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        server.route("/api/v1/login", Reply::json(body, status));
        // Set in the failing rows as well, so that a quota request sent by mistake would be
        // answered and counted; those rows expect none.
        server.route("/api/v1/infos/user", Reply::json(kUserOk));
        makeAuth();
        // The leading space has to arrive untrimmed, and the quotes and the ampersand have to
        // survive the JSON encoding.
        await(auth->loginTask(" anna", "p&ss \"word\""));
        QCOMPARE(auth->errorMessageText(), error);
        QVERIFY(!auth->isLoading());
        // value(0) gives an empty request when none came in, so the checks below fail cleanly
        // instead of reading past the end.
        const auto req = server.requestsTo("/api/v1/login").value(0);
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.header("Api-Key"), QByteArray("0123456789abcdefghijABCDEFGHIJkl"));
        // The 2.3 comes from the appVersion that makeAuth passes in.
        QCOMPARE(req.header("User-Agent"), QByteArray("Kalvane v2.3"));
        QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!req.hasHeader("Authorization"));
        const auto sent = QJsonDocument::fromJson(req.body).object();
        QCOMPARE(sent.value("username").toString(), QStringLiteral(" anna"));
        QCOMPARE(sent.value("password").toString(), QStringLiteral("p&ss \"word\""));
        if (error.isEmpty()) {
            QVERIFY(auth->isLoggedIn());
            QCOMPARE(auth->username(), QStringLiteral(" anna"));
            QCOMPARE(stores->secrets.rawValue("opensubtitles_jwt"), QByteArray("tok-1"));
            QCOMPARE(stores->secrets.rawValue("opensubtitles_username"), QByteArray(" anna"));
            const double expiry = stores->secrets.rawValue("opensubtitles_expiry").toDouble();
            // The expiry is stored in seconds, not milliseconds, and lies one day (86400 seconds)
            // after the fake clock's present time.
            QCOMPARE(expiry, clock.now().toMSecsSinceEpoch() / 1000.0 + 86400);
            // The quota is asked for at once, never taken from the allowance.
            QCOMPARE(server.requestCount("/api/v1/infos/user"), 1);
            QCOMPARE(server.requestsTo("/api/v1/infos/user").value(0).header("Authorization"),
                     QByteArray("Bearer tok-1"));
            QCOMPARE(auth->remainingDownloads(), std::optional<int>(17));
            QVERIFY(auth->isVIP());
        } else {
            QVERIFY(!auth->isLoggedIn());
            // A failed login must leave nothing behind, neither the token nor the user name.
            QCOMPARE(stores->secrets.count(), 0);
            QCOMPARE(server.requestCount("/api/v1/infos/user"), 0);
        }
    }

    void loginClosedPortAndNoKey()
    {
        // Listening for a moment yields a free port; once closed again, it refuses the connection,
        // which gives a reliable network error.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        stores->settings->setValue(OpenSubtitlesAuth::kBaseUrlSetting,
                                   QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port));
        makeAuth();
        await(auth->loginTask("a", "b"));
        // Only the prefix is compared, because the rest of the message comes from the network
        // layer and varies by platform.
        QVERIFY(auth->errorMessageText().startsWith("Network error: "));
        QVERIFY(!auth->isLoggedIn());

        // Without a key, or with a plain address elsewhere, nothing is sent.
        stores->settings->setValue(OpenSubtitlesAuth::kBaseUrlSetting, server.baseUrl() + "/api/v1");
        // The auth object made above is kept: settings are looked up when needed, so a change
        // takes effect without building a new one.
        stores->settings->setValue(OpenSubtitlesAuth::kApiKeySetting, "");
        // An empty setting falls back to the built-in key, which a build may or may not have, so
        // the expected value is worked out from it.
        QCOMPARE(auth->isConfigured(), !OpenSubtitlesAuth::defaultApiKey().isEmpty());
        stores->settings->setValue(OpenSubtitlesAuth::kApiKeySetting, "k");
        stores->settings->setValue(OpenSubtitlesAuth::kBaseUrlSetting, "http://example.org/api/v1");
        QVERIFY(!auth->isConfigured());
        await(auth->loginTask("a", "b"));
        QCOMPARE(auth->errorMessageText(), QStringLiteral("The subtitle service is not configured"));
        // Covers the whole test, as the first attempt went to the closed port and not to this
        // server.
        QCOMPARE(server.requestCount(), 0);
    }

    // A remaining count of -1 stands for unknown. A 401 ends the session, while a 500 keeps it and
    // leaves just the count unknown.
    void userInfo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("remaining");
        QTest::newRow("200") << 200 << true << 17;
        QTest::newRow("401") << 401 << false << -1;
        QTest::newRow("500") << 500 << true << -1;
    }
    void userInfo()
    {
        QFETCH(int, status);
        QFETCH(bool, loggedIn);
        QFETCH(int, remaining);
        // No expiry is stored here, and such a session is still restored.
        storeSession("tok-9", "bob", std::nullopt);
        server.route("/api/v1/infos/user", Reply::json(status == 200 ? kUserOk : QByteArray("{}"), status));
        makeAuth(true);
        QVERIFY(QTest::qWaitFor([&] { return server.requestCount("/api/v1/infos/user") == 1; }));
        // The wait above ends when the server has the request, not when the client has handled the
        // reply, so the client gets a little more time.
        QTest::qWait(50);
        QCOMPARE(auth->isLoggedIn(), loggedIn);
        QCOMPARE(auth->remainingDownloadsValue(), remaining);
        // The stored token has to go together with the login, or the next start would restore a
        // session the server has rejected.
        QCOMPARE(stores->secrets.contains("opensubtitles_jwt"), loggedIn);
    }

    // Runs several starts in a row on the same stores. Each phase drops the auth object first, so
    // the next one has to read its state from the secrets again.
    void restoreAndExpiry()
    {
        // No user name: nothing restored, nothing deleted.
        stores->secrets.setRawValue("opensubtitles_jwt", "t");
        makeAuth(true);
        QVERIFY(!auth->isLoggedIn());
        QVERIFY(stores->secrets.contains("opensubtitles_jwt"));
        auth.reset();

        // Expiry equal to now is still valid; a moment later it is not.
        const double now = clock.now().toMSecsSinceEpoch() / 1000.0;
        storeSession("t", "anna", now);
        makeAuth(true);
        QVERIFY(auth->isLoggedIn());
        QCOMPARE(auth->validToken(), std::optional<QString>("t"));
        clock.advance(1);
        // Asking for an expired token does more than return nothing: the session is over
        // afterwards.
        QCOMPARE(auth->validToken(), std::nullopt);
        QVERIFY(!auth->isLoggedIn());
        // The secrets may be deleted only once the event loop runs, so it gets a moment before
        // they are counted.
        QTest::qWait(20);
        QCOMPARE(stores->secrets.count(), 0);
        auth.reset();

        // Expired at start: cleared.
        storeSession("t", "anna", now - 10);
        makeAuth(true);
        QVERIFY(!auth->isLoggedIn());
        QTest::qWait(20);
        QCOMPARE(stores->secrets.count(), 0);
        auth.reset();

        // Unavailable secret store: stays logged out and says so.
        stores->secrets.setUnavailable(true);
        // Restoring has to finish even when the secrets cannot be read, because makeAuth waits for
        // isRestored.
        makeAuth(true);
        QVERIFY(!auth->isLoggedIn());
        QVERIFY(!auth->secretStoreAvailable());
    }

    void logout()
    {
        storeSession("t", "anna", std::nullopt);
        // The server refuses the logout with a 500, and the local session and its secrets must go
        // all the same.
        server.route("/api/v1/logout", Reply::json("{}", 500));
        makeAuth(true);
        await(auth->logoutTask());
        QCOMPARE(server.requestsTo("/api/v1/logout").value(0).method, QByteArray("DELETE"));
        QVERIFY(!auth->isLoggedIn());
        QTest::qWait(20);
        QCOMPARE(stores->secrets.count(), 0);
    }

    void searchQuery()
    {
        server.route("/api/v1/subtitles", Reply::json(kSearch));
        makeAuth();
        provider = std::make_unique<OpenSubtitlesProvider>(auth.get());
        const auto results = await(provider->search("Tom & Jerry + #1", 1999, std::nullopt, {"en", "hr"}));
        const auto req = server.lastRequest();
        // Compares the raw bytes, since a parsed query would hide the encoding. A bare & would
        // split the title into two parameters, # would end the query, and + is often read as a
        // space; they become %26, %23 and %2B.
        QCOMPARE(req.rawQuery, QByteArray("query=Tom%20%26%20Jerry%20%2B%20%231&year=1999&languages=en%2Chr"
                                          "&order_by=download_count&order_direction=desc"));
        QCOMPARE(req.queryValue("query"), QStringLiteral("Tom & Jerry + #1"));
        QVERIFY(!req.hasHeader("Authorization")); // logged out: sent all the same
        // Items without a usable file are skipped; the rest keep their order.
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).title, QStringLiteral("The Matrix"));
        QCOMPARE(results.at(0).fileId, 101);
        QCOMPARE(results.at(0).downloads, std::optional<qint64>(1500));
        QVERIFY(results.at(0).isHD);
        // This is the item with only a file id: the language becomes "unknown", the title is taken
        // from the search text, and the file name is built from title, language and srt.
        QCOMPARE(results.at(1).languageCode, QStringLiteral("unknown"));
        QCOMPARE(results.at(1).title, QStringLiteral("Tom & Jerry + #1"));
        QCOMPARE(results.at(1).fileName, QStringLiteral("Tom & Jerry + #1.unknown.srt"));
        QVERIFY(!results.at(1).rating);

        // With an IMDb id the search text is left out of the request. The tt prefix is cut off but
        // the leading zero stays, so the id is handled as text and not as a number.
        await(provider->search("x", std::nullopt, QString("tt042"), {"en"}));
        QCOMPARE(server.lastRequest().queryValue("imdb_id"), QStringLiteral("042"));
        QVERIFY(!server.lastRequest().query.hasQueryItem("query"));
        QVERIFY(!server.lastRequest().query.hasQueryItem("year"));
    }

    // Setting a route again replaces the earlier reply for that path, so one provider goes through
    // three failures. An empty list counts as an error, not as an empty result, and data that is
    // not a list is an invalid response.
    void searchFailures()
    {
        makeAuth();
        provider = std::make_unique<OpenSubtitlesProvider>(auth.get());
        server.route("/api/v1/subtitles", Reply::json("{}", 401));
        QCOMPARE(failure(provider->search("x", {}, {}, {"en"})), QStringLiteral("Server error: 401"));
        server.route("/api/v1/subtitles", Reply::json(R"({"data":[]})"));
        QCOMPARE(failure(provider->search("x", {}, {}, {"en"})), QStringLiteral("No subtitles found"));
        server.route("/api/v1/subtitles", Reply::json(R"({"data":{}})"));
        QCOMPARE(failure(provider->search("x", {}, {}, {"en"})), QStringLiteral("Invalid server response"));
    }

    void download_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // How the file behind the link behaves: "ok" serves a subtitle, "big" one over the limit,
        // and "404" sets no route for it. "raw" marks replies whose link is used as written;
        // elsewhere LINK is replaced with the server's address, which the table cannot know.
        QTest::addColumn<QString>("linkKind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("remaining");
        QTest::newRow("ok") << 200 << QByteArray(R"({"link":"LINK","file_name":"Film.hr.srt","remaining":3})")
                            << "ok" << QString() << "Film.hr.srt" << 3;
        // Without a name in the reply, the last path part of the search result's file name is
        // used: "dir/result name.srt" gives "result name.srt".
        QTest::newRow("no name") << 200 << QByteArray(R"({"link":"LINK"})") << "ok" << QString()
                                 << "result name.srt" << -1;
        QTest::newRow("dot-dot name") << 200 << QByteArray(R"({"link":"LINK","file_name":"../x"})") << "ok"
                                      << QString() << "x" << -1;
        // A name with a control character is dropped as a whole and the search result's name is
        // used, whereas the path in the row above is merely cut off.
        QTest::newRow("control char") << 200 << QByteArray(R"({"link":"LINK","file_name":"a\u0007b.srt"})") << "ok"
                                      << QString() << "result name.srt" << -1;
        QTest::newRow("401") << 401 << QByteArray("{}") << "ok" << "Please login to OpenSubtitles in Settings"
                             << QString() << -1;
        QTest::newRow("406") << 406 << QByteArray("{}") << "ok"
                             << "Daily download limit reached (5/day for free accounts)" << QString() << -1;
        // The remaining count is taken from the download reply even though fetching the file fails
        // afterwards.
        QTest::newRow("link 404") << 200 << QByteArray(R"({"link":"LINK","remaining":3})") << "404"
                                  << "Download failed" << QString() << 3;
        QTest::newRow("link elsewhere over http") << 200 << QByteArray("{\"link\":\"http:/" "/example.org/f.srt\"}")
                                                  << "raw" << "Download failed" << QString() << -1;
        // A link from the reply must not make the download read a local file.
        QTest::newRow("link file scheme") << 200 << QByteArray("{\"link\":\"file:/" "//etc/passwd\"}") << "raw"
                                          << "Download failed" << QString() << -1;
        QTest::newRow("oversized") << 200 << QByteArray(R"({"link":"LINK"})") << "big"
                                   << "Subtitle file is too large (over 10 MiB)" << QString() << -1;
    }
    void download()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, linkKind);
        QFETCH(QString, error);
        QFETCH(QString, fileName);
        QFETCH(int, remaining);
        storeSession("tok", "anna", std::nullopt);
        // The quota request fails on purpose, so the count is unknown after the restore and any
        // number seen later can only come from the download reply.
        server.route("/api/v1/infos/user", Reply::json("{}", 500));
        const QString link = server.baseUrl() + "/files/f.srt";
        server.route("/api/v1/download", Reply::json(QByteArray(reply).replace("LINK", link.toUtf8()), status));
        if (linkKind == "ok")
            server.route("/files/f.srt", Reply::text("1\n00:00:01,000 --> 00:00:02,000\nhi\n"));
        else if (linkKind == "big")
            server.route("/files/f.srt", Reply::text(QByteArray(OpenSubtitlesProvider::maxDownloadBytes + 10, 'a')));
        makeAuth(true);
        provider = std::make_unique<OpenSubtitlesProvider>(auth.get());
        OnlineSubtitleResult r;
        r.fileId = 77;
        r.fileName = "dir/result name.srt";
        QUrl file;
        QString got;
        try {
            file = await(provider->download(r));
        } catch (const Error &e) {
            got = e.description();
        }
        QCOMPARE(got, error);
        QCOMPARE(auth->remainingDownloadsValue(), remaining);
        const auto req = server.requestsTo("/api/v1/download").value(0);
        QCOMPARE(req.header("Authorization"), QByteArray("Bearer tok"));
        // The id is sent as a JSON number and nothing else goes along with it.
        QCOMPARE(req.body, QByteArray(R"({"file_id":77})"));
        // The file link may lead to another host, so the token and the key must stay with the API
        // requests.
        for (const auto &fetch : server.requestsTo("/files/f.srt")) {
            QVERIFY(!fetch.hasHeader("Authorization"));
            QVERIFY(!fetch.hasHeader("Api-Key"));
        }
        if (error.isEmpty()) {
            QCOMPARE(QFileInfo(file.toLocalFile()).fileName(), fileName);
            // The file has to lie directly in the download folder; folders named in the reply or
            // in the search result are not created below it.
            QCOMPARE(QFileInfo(file.toLocalFile()).absolutePath(), provider->downloadFolder());
            QVERIFY(!provider->downloadFolder().isEmpty());
            // Neither the group nor others may read the folder; the expected value is an empty set
            // of permissions.
            QCOMPARE(QFile::permissions(provider->downloadFolder()) & (QFile::ReadOther | QFile::ReadGroup),
                     QFile::Permissions());
        }
    }

    void downloadRedirectStaysOnHost()
    {
        // The request carrying key and token must not follow a redirect to
        // another origin.
        FixtureServer other;
        QVERIFY(other.listen());
        other.route("/steal", Reply::json(R"({"link":"x"})"));
        storeSession("tok", "anna", std::nullopt);
        server.route("/api/v1/infos/user", Reply::json("{}", 500));
        // A 307 keeps the method and the body, so a client that followed it would repeat the whole
        // POST at the new address.
        Reply redirect = Reply::json("{}", 307);
        redirect.headers.append({"Location", other.url("/steal").toString().toUtf8()});
        server.route("/api/v1/download", redirect);
        makeAuth(true);
        provider = std::make_unique<OpenSubtitlesProvider>(auth.get());
        OnlineSubtitleResult r;
        r.fileId = 1;
        r.fileName = "a.srt";
        QVERIFY(!failure(provider->download(r)).isEmpty());
        // The other server has a working route for the target, so a followed redirect would show
        // up in this count.
        QCOMPARE(other.requestCount(), 0);
    }

    void downloadLoggedOut()
    {
        // Nobody is logged in, so the download must fail before anything is sent, with the same
        // message that a 401 from the server gives.
        makeAuth();
        provider = std::make_unique<OpenSubtitlesProvider>(auth.get());
        OnlineSubtitleResult r;
        QCOMPARE(failure(provider->download(r)), QStringLiteral("Please login to OpenSubtitles in Settings"));
        QCOMPARE(server.requestCount(), 0);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "a.srt" << "a.srt";
        QTest::newRow("path") << "/etc/x/a.srt" << "a.srt";
        // Backslashes separate folders too, on whatever platform the test runs.
        QTest::newRow("backslash") << "..\\..\\a.srt" << "a.srt";
        // Nothing usable is left of this name, so the fallback passed as the second argument is
        // returned.
        QTest::newRow("dotdot") << ".." << "fallback.srt";
        QTest::newRow("hidden") << ".bashrc" << "bashrc";
        QTest::newRow("reserved") << "a:b?.srt" << "a_b_.srt";
        // The name is cut to 150 characters in all, and the shortening is taken from the stem: 146
        // letters plus the four of ".srt".
        QTest::newRow("long") << QString(300, 'x') + ".srt" << QString(146, 'x') + ".srt";
    }
    void fileNames()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(OpenSubtitlesProvider::safeFileName(reply, "fallback.srt"), expected);
    }

    // With no version given, the user agent carries the application's
    // version, else the build's; never a made-up one.
    void userAgentVersion()
    {
        // The application version belongs to the whole process, so it is saved here and put back
        // at the end.
        const QString before = QCoreApplication::applicationVersion();
        OpenSubtitlesAuth::Options o;
        o.store = stores->settings.get();
        o.clock = &clock;
        o.restore = false;
        QCoreApplication::setApplicationVersion(QString());
        // The macro comes from the build and has to be a string literal, as it is joined to the
        // text before it at compile time.
        QCOMPARE(OpenSubtitlesAuth(o).userAgent(), QStringLiteral("Kalvane v" KALVANE_PROJECT_VERSION));
        QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
        QCOMPARE(OpenSubtitlesAuth(o).userAgent(), QStringLiteral("Kalvane v9.8.7"));
        QCoreApplication::setApplicationVersion(before);
    }

private:
    // Replaces the current auth object, so a provider has to be built after this call: it takes a
    // raw pointer to the object. With restore set, it waits up to two seconds for the stored
    // session to be read.
    void makeAuth(bool restore = false)
    {
        OpenSubtitlesAuth::Options o;
        o.store = stores->settings.get();
        o.clock = &clock;
        o.appVersion = "2.3";
        o.restore = restore;
        auth = std::make_unique<OpenSubtitlesAuth>(o);
        if (restore)
            QVERIFY(QTest::qWaitFor([&] { return auth->isRestored(); }, 2000));
    }
    // Plants a session as an earlier run would have left it, so it has to be called before
    // makeAuth(true). Without an expiry that secret is not written at all.
    void storeSession(const QByteArray &token, const QByteArray &name, std::optional<double> expiry)
    {
        stores->secrets.setRawValue("opensubtitles_jwt", token);
        stores->secrets.setRawValue("opensubtitles_username", name);
        // Seventeen significant digits bring a double back exactly. With fewer, the case where the
        // expiry equals the present time could fall on the wrong side.
        if (expiry)
            stores->secrets.setRawValue("opensubtitles_expiry", QByteArray::number(*expiry, 'g', 17));
    }

    FixtureServer server;
    // Never set back between tests, so expiry times are worked out from its present value and not
    // from fixed numbers.
    FakeClock clock;
    std::unique_ptr<TempStores> stores;
    std::unique_ptr<OpenSubtitlesAuth> auth;
    // Declared last and so destroyed first, before the auth object it points to; auth in turn goes
    // before stores and clock.
    std::unique_ptr<OpenSubtitlesProvider> provider;
};

// Sets up an application object without a GUI, which the network requests and waits need for their
// event loop.
QTEST_GUILESS_MAIN(TestSubtitleService)
#include "tst_subtitle_service.moc"

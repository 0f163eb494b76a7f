// Signing in to a portal: path discovery, the request frame, token reuse and
// expiry, MAC checks, switching portals, and the genre/category tables.

#include "PortalHarness.h"

#include <QtTest/QtTest>

using namespace kalvane;
using namespace kalvane::test;
using Kind = StalkerAPIError::Kind;

// Drives StalkerAPI against a fake HTTP portal and judges it by the requests the portal recorded
// and by the session state the client reports afterwards. A sign-in tries handshakes path by path
// until one yields a token, then sends a profile request; later table fetches reuse that token,
// MAC and path. Slots ending in _data supply rows, and Qt Test runs the slot of the same name once
// per row. Tests that talk to a portal build their own, so token numbering starts again at
// token-1. Expiry is tested by moving a fake clock, not by waiting.
class TestStalkerSession : public QObject
{
    Q_OBJECT

private slots:
    // The expected targets list the whole conversation in order, so a superfluous probe fails a
    // row just as a missing one does. A portal living on the third path costs four requests: three
    // handshakes, then one profile request on the path that answered.
    void discoversThePortalPath_data()
    {
        QTest::addColumn<QString>("apiPath");
        QTest::addColumn<QStringList>("expectedTargets");
        // The handshake has no token to send yet, but the empty parameter is still part of the
        // target. The profile request carries the token the handshake has just returned.
        const QString hs = QStringLiteral("?type=stb&action=handshake&token=&JsHttpRequest=1-xml");
        const QString profile = QStringLiteral("?type=stb&action=get_profile&token=token-1&JsHttpRequest=1-xml");
        QTest::newRow("server/load.php") << "/server/load.php"
                                         << QStringList{"/server/load.php" + hs, "/server/load.php" + profile};
        QTest::newRow("portal.php") << "/portal.php"
                                    << QStringList{"/server/load.php" + hs, "/portal.php" + hs, "/portal.php" + profile};
        QTest::newRow("stalker_portal")
            << "/stalker_portal/server/load.php"
            << QStringList{"/server/load.php" + hs, "/portal.php" + hs, "/stalker_portal/server/load.php" + hs,
                           "/stalker_portal/server/load.php" + profile};
    }

    void discoversThePortalPath()
    {
        QFETCH(QString, apiPath);
        QFETCH(QStringList, expectedTargets);
        PortalHarness h;
        h.portal.setApiPath(apiPath);

        // The trailing slash is deliberate: the targets must not begin with a double slash, and
        // the cached portal address below must come back without it.
        const QString token = await(h.api.authenticate(testMac, h.portal.url() + "/", false));

        QCOMPARE(token, QStringLiteral("token-1"));
        QStringList targets;
        for (const auto &r : h.portal.server().requests())
            targets << QString::fromLatin1(r.target);
        QCOMPARE(targets, expectedTargets);
        QCOMPARE(h.api.cachedApiPath(), std::optional<QString>(apiPath));
        QCOMPARE(h.api.apiPath(), apiPath);
        QCOMPARE(h.api.cachedPortalURL(), std::optional<QString>(h.portal.url()));
        // The token's age counts from the injected clock, which the expiry tests rely on to age a
        // session without waiting.
        QCOMPARE(h.api.tokenTimestamp(), std::optional<QDateTime>(h.clock.now()));
    }

    void sendsTheFrameHeadersExactly()
    {
        PortalHarness h;
        // Lower case in, upper case out, in the header and the cookie.
        await(h.api.authenticate("00:1a:79:ab:cd:ef", h.portal.url(), false));
        // Exactly two requests are expected because the default portal answers on the first path:
        // the handshake, compared with an empty token, and the profile request, compared with
        // token-1.
        const auto requests = h.portal.server().requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(frameHeaders(requests[0]), expectedFrame("00:1A:79:AB:CD:EF", {}, false));
        QCOMPARE(frameHeaders(requests[1]), expectedFrame("00:1A:79:AB:CD:EF", "token-1"));
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(h.api.cachedMac(), std::optional<QString>("00:1A:79:AB:CD:EF"));
    }

    void firstPathWithoutTokenMovesOn()
    {
        PortalHarness h;
        h.portal.setApiPath("/portal.php");
        // The first path answers with well-formed JSON whose js object lacks a token. A reply
        // alone must not settle the path; only a token does, so the client has to go on to the
        // second one.
        h.portal.onPath("/server/load.php", "stb", "handshake",
                        [](const RecordedRequest &) { return FakePortal::js(QJsonObject{{"random", "x"}}); });
        await(h.api.authenticate(testMac, h.portal.url(), false));
        QCOMPARE(h.api.cachedApiPath(), std::optional<QString>("/portal.php"));
        // The profile request is the proof that the path switch took effect: it must be sent once,
        // to the path that gave the token, and with that token as bearer.
        const auto profile = h.portal.requests("stb", "get_profile");
        QCOMPARE(profile.size(), 1);
        QCOMPARE(profile[0].path, QStringLiteral("/portal.php"));
        QCOMPARE(profile[0].header("Authorization"), QByteArray("Bearer token-1"));
    }

    // The body decides the outcome, not the HTTP status: a token inside a 500 reply signs in,
    // while a 200 reply without a usable token does not. Usable means a JSON string in the js
    // object of a top-level object; an empty string still counts.
    void handshakeReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("error status with a token") << QByteArray(R"({"js":{"token":"T500"}})") << 500 << true;
        QTest::newRow("empty token accepted") << QByteArray(R"({"js":{"token":""}})") << 200 << true;
        QTest::newRow("token not text") << QByteArray(R"({"js":{"token":12}})") << 200 << false;
        QTest::newRow("js not an object") << QByteArray(R"({"js":["token"]})") << 200 << false;
        QTest::newRow("not json") << QByteArray("<html>Server error</html>") << 200 << false;
        QTest::newRow("top level array") << QByteArray(R"([{"js":{"token":"x"}}])") << 200 << false;
        // Inside the raw string, \r\n is a JSON escape, so the parsed token holds a real line
        // break. Such a token would end the Authorization header early, so it has to count as no
        // token.
        QTest::newRow("token splitting headers") << QByteArray(R"({"js":{"token":"abc\r\nX-Evil: 1"}})") << 200
                                                 << false;
    }

    void handshakeReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, signsIn);
        PortalHarness h;
        // The reply is registered without a path, so the three candidate paths give the same
        // answer. That is why a refused body leads to three handshakes below rather than one.
        h.portal.on("stb", "handshake", Reply::json(body, status));
        if (signsIn) {
            await(h.api.authenticate(testMac, h.portal.url(), false));
            QVERIFY(h.api.token().has_value());
            QCOMPARE(h.portal.requests("stb", "get_profile").size(), 1);
        } else {
            QCOMPARE(errorOf(h.api.authenticate(testMac, h.portal.url(), false)), Kind::authFailed);
            // A failed first sign-in must leave no token behind, and no profile request may go
            // out, since there would be nothing to authorise it with.
            QVERIFY(!h.api.token());
            QCOMPARE(h.portal.requests("stb", "get_profile").size(), 0);
            QCOMPARE(h.portal.requests("stb", "handshake").size(), 3);
        }
    }

    // The token is already in hand when the profile is requested, so a reply that is unreadable,
    // late or cut off must not turn the sign-in into a failure.
    void profileOutcomeIsIgnored_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("garbage") << 0;
        QTest::newRow("times out") << 1;
        QTest::newRow("connection dropped") << 2;
    }

    void profileOutcomeIsIgnored()
    {
        QFETCH(int, mode);
        PortalHarness h;
        // The stalled reply ends only when the client gives up, so the short timeout keeps that
        // row to about 300 ms.
        h.api.setRequestTimeout(std::chrono::milliseconds(300));
        Reply reply = Reply::text("%%% not json");
        if (mode == 1)
            reply.stall = true;
        // Cutting the reply after zero bytes gives the client a broken connection instead of an
        // empty but complete answer.
        if (mode == 2)
            reply.truncateAfter = 0;
        h.portal.on("stb", "get_profile", reply);
        QCOMPARE(await(h.api.authenticate(testMac, h.portal.url(), false)), QStringLiteral("token-1"));
    }

    // The accepted form is six pairs of hex digits joined by colons and nothing after them. The
    // last two rows start with a well-formed address, so a check that looks only at the beginning
    // would let them into the header or cookie.
    void refusesMalformedMacs_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::newRow("empty") << "";
        QTest::newRow("five pairs") << "00:1A:79:AB:CD";
        QTest::newRow("dashes") << "00-1A-79-AB-CD-EF";
        QTest::newRow("not hex") << "00:1A:79:AB:CD:EG";
        QTest::newRow("header injection") << "00:1A:79:AB:CD:EF\r\nX-Evil: 1";
        QTest::newRow("cookie injection") << "00:1A:79:AB:CD:EF; admin=1";
    }

    void refusesMalformedMacs()
    {
        QFETCH(QString, mac);
        PortalHarness h;
        QCOMPARE(errorOf(h.api.authenticate(mac, h.portal.url(), false)), Kind::authFailed);
        // The MAC is checked before anything is sent, so a refused one costs no request at all.
        QCOMPARE(h.portal.server().requestCount(), 0);
        QVERIFY(!StalkerAPI::normalizeMac(mac));
    }

    void unreachablePortalFailsAfterThreePaths()
    {
        PortalHarness h;
        // A 404 on each path uses up the candidates; the caller then sees one authFailed, not
        // three separate errors.
        h.portal.on("stb", "handshake", Reply::notFound());
        QCOMPARE(errorOf(h.api.authenticate(testMac, h.portal.url(), false)), Kind::authFailed);
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 3);
        QCOMPARE(errorOf(h.api.authenticate(testMac, "not a url", false)), Kind::authFailed);
        // Nothing is expected to listen on this port, so the connection itself fails. During
        // sign-in that must surface as StalkerAPIError too; a transport exception would escape
        // this catch and fail the test.
        try {
            await(h.api.authenticate(testMac, "http://127.0.0.1:1", false));
            QFAIL("expected a failure");
        } catch (const StalkerAPIError &e) {
            QCOMPARE(e.description(), QStringLiteral("Authentication failed"));
        }
    }

    // A token is reused up to and including 3600 seconds of age, provided the MAC and portal are
    // unchanged and no renewal is forced. Case does not make a MAC different: the lower-case row
    // causes no handshake, whereas another address causes one after a single second.
    void reusesAFreshToken_data()
    {
        QTest::addColumn<double>("advanceSeconds");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<int>("newHandshakes");
        QTest::newRow("same session, exactly 3600 s") << 3600.0 << false << testMac << 0;
        QTest::newRow("same session, lower-case mac") << 10.0 << false << testMac.toLower() << 0;
        QTest::newRow("3601 s") << 3601.0 << false << testMac << 1;
        QTest::newRow("forced") << 1.0 << true << testMac << 1;
        QTest::newRow("other mac") << 1.0 << false << "00:1A:79:00:00:02" << 1;
    }

    void reusesAFreshToken()
    {
        QFETCH(double, advanceSeconds);
        QFETCH(bool, force);
        QFETCH(QString, mac);
        QFETCH(int, newHandshakes);
        PortalHarness h;
        // The harness sign-in leaves the request log empty, so the counts below cover only what
        // the second authenticate call sends.
        h.signIn();
        h.clock.advanceSeconds(advanceSeconds);
        const QString token = await(h.api.authenticate(mac, h.portal.url() + "/", force));
        QCOMPARE(h.portal.requests("stb", "handshake").size(), newHandshakes);
        // The fake portal numbers its tokens, so token-2 shows that a second handshake took place
        // and that its result was the one returned.
        QCOMPARE(token, newHandshakes ? QStringLiteral("token-2") : QStringLiteral("token-1"));
        // Handing out the token leaves the session holding it.
        QCOMPARE(h.api.token(), std::optional<QString>(token));
    }

    void validTokenRenewsOnTheCachedPortal()
    {
        PortalHarness h;
        // validToken takes no portal address, so before a first sign-in it has nowhere to renew
        // and must fail.
        QCOMPARE(errorOf(h.api.validToken(testMac)), Kind::authFailed);

        h.signIn();
        // At exactly 3600 seconds the token is still good and nothing is sent. One second more
        // makes it 3601, and the client signs in again on the portal it remembers.
        h.clock.advanceSeconds(3600);
        QCOMPARE(await(h.api.validToken(testMac)), QStringLiteral("token-1"));
        QCOMPARE(h.portal.server().requestCount(), 0);

        h.clock.advanceSeconds(1);
        QCOMPARE(await(h.api.validToken(testMac)), QStringLiteral("token-2"));
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 1);
    }

    void failedSignInKeepsTheSession()
    {
        PortalHarness h;
        h.signIn();
        h.portal.on("stb", "handshake", Reply::notFound());
        // Forcing is essential here: without it the fresh token would be handed back and the
        // failing handshake never reached. The new session may replace the old one only once it
        // has succeeded.
        QCOMPARE(errorOf(h.api.authenticate(testMac, h.portal.url(), true)), Kind::authFailed);
        QCOMPARE(h.api.token(), std::optional<QString>("token-1"));
        QCOMPARE(h.api.cachedPortalURL(), std::optional<QString>(h.portal.url()));
    }

    // -- Genres and categories ------------------------------------------------

    void fetchesCategoryTables_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("expectedTarget");
        // Expected targets carry no token parameter; the token travels in the frame headers
        // instead. An entry with an empty name, such as genre 3, stays in the table.
        QTest::addColumn<StalkerAPI::CategoryMap>("expected");
        // The portal signs in on /portal.php: genres and series follow it, movie categories do not.
        QTest::newRow("genres") << 0 << "genres.json"
                                << "/portal.php?type=itv&action=get_genres&JsHttpRequest=1-xml"
                                << StalkerAPI::CategoryMap{{"*", "All"}, {"1", "News"}, {"2", "Sport"}, {"3", ""}};
        QTest::newRow("movie categories")
            << 1 << "vod_categories.json" << "/server/load.php?type=vod&action=get_categories&JsHttpRequest=1-xml"
            << StalkerAPI::CategoryMap{{"10", "Action"}, {"11", "Comedy"}, {"12", "Drama"}};
        QTest::newRow("series categories")
            << 2 << "series_categories.json" << "/portal.php?type=series&action=get_categories&JsHttpRequest=1-xml"
            << StalkerAPI::CategoryMap{{"20", "Crime"}, {"21", "Kids"}};
    }

    void fetchesCategoryTables()
    {
        QFETCH(int, table);
        QFETCH(QString, fixture);
        QFETCH(QString, expectedTarget);
        QFETCH(StalkerAPI::CategoryMap, expected);
        PortalHarness h;
        h.portal.setApiPath("/portal.php");
        const QString type = table == 0 ? "itv" : table == 1 ? "vod" : "series";
        h.portal.on(type, table == 0 ? "get_genres" : "get_categories", FakePortal::fixture(fixture));
        // The session is opened with lower-case letters, yet the fetch has to go out with the
        // frame of testMac and the token already issued.
        h.signIn("00:1a:79:ab:cd:ef");
        // Each call starts a new fetch instead of awaiting one stored task again, which is what
        // lets the later calls test the remembered table.
        auto fetch = [&] {
            switch (table) {
            case 0: return h.api.fetchGenres(testMac);
            case 1: return h.api.fetchVODCategories(testMac);
            default: return h.api.fetchSeriesCategories(testMac);
            }
        };
        QCOMPARE(await(fetch()), expected);
        const auto requests = h.portal.server().requests();
        // One request means the fetch relied on the existing session: no handshake and no profile
        // request came before it.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(QString::fromLatin1(requests[0].target), expectedTarget);
        QCOMPARE(frameHeaders(requests[0]), expectedFrame(testMac.toLatin1(), "token-1"));

        // Served from the table afterwards, as often as asked.
        QCOMPARE(await(fetch()), expected);
        QCOMPARE(await(fetch()), expected);
        QCOMPARE(h.portal.server().requestCount(), 1);
    }

    // A reply that cannot be read as a list of entries gives an empty map, not an error. It must
    // not be remembered either, or one bad answer would leave the table empty for the rest of the
    // session.
    void unreadableTablesAreAskedAgain_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("js an object") << QByteArray(R"({"js":{"id":"1","title":"News"}})");
        QTest::newRow("not json") << QByteArray("Authorization failed.");
        QTest::newRow("list of another shape") << QByteArray(R"({"js":[7,8]})");
    }

    void unreadableTablesAreAskedAgain()
    {
        QFETCH(QByteArray, body);
        PortalHarness h;
        h.portal.on("itv", "get_genres", Reply::json(body));
        h.signIn();
        QVERIFY(await(h.api.fetchGenres(testMac)).isEmpty());
        QVERIFY(await(h.api.fetchGenres(testMac)).isEmpty());
        // Two fetches and two requests: the first empty result was not stored.
        QCOMPARE(h.portal.requests("itv", "get_genres").size(), 2);
    }

    void tablesNeedASession()
    {
        PortalHarness h;
        // Without a session, genres and movie categories throw, while series categories return an
        // empty map. Callers have to handle both forms, and neither of them sends a request.
        QCOMPARE(errorOf(h.api.fetchGenres(testMac)), Kind::authFailed);
        QCOMPARE(errorOf(h.api.fetchVODCategories(testMac)), Kind::authFailed);
        QVERIFY(await(h.api.fetchSeriesCategories(testMac)).isEmpty());
        QCOMPARE(h.portal.server().requestCount(), 0);
    }

    void tableTransportErrorsReachTheCaller()
    {
        PortalHarness h;
        h.signIn();
        Reply dropped = Reply::json("{}");
        dropped.truncateAfter = 0;
        h.portal.on("itv", "get_genres", dropped);
        // Unlike sign-in, which turns connection failures into authFailed, a table fetch lets the
        // transport error through, so the caller can tell a dropped connection from an empty
        // table.
        QVERIFY_THROWS_EXCEPTION(PortalTransportError, await(h.api.fetchGenres(testMac)));
    }

    // -- Switching portal or MAC ----------------------------------------------

    void anotherPortalDropsTheFormerTables()
    {
        PortalHarness h;
        FakePortal second;
        QVERIFY(second.listen());
        // Both portals use id 1 with different titles, so a table left over from the first would
        // show up as First where Second is expected.
        h.portal.on("itv", "get_genres", FakePortal::js(QJsonArray{QJsonObject{{"id", "1"}, {"title", "First"}}}));
        second.on("itv", "get_genres", FakePortal::js(QJsonArray{QJsonObject{{"id", "1"}, {"title", "Second"}}}));

        h.signIn();
        QCOMPARE(await(h.api.fetchGenres(testMac)).value("1"), QStringLiteral("First"));
        // No force is needed: the token is fresh, but the portal address differs, and that alone
        // rules out reuse.
        await(h.api.authenticate(testMac, second.url(), false));
        QCOMPARE(h.api.cachedPortalURL(), std::optional<QString>(second.url()));
        QCOMPARE(await(h.api.fetchGenres(testMac)).value("1"), QStringLiteral("Second"));
        QCOMPARE(second.requests("itv", "get_genres").size(), 1);
    }

    void anotherMacDropsTheFormerTables()
    {
        PortalHarness h;
        h.portal.on("vod", "get_categories", FakePortal::fixture("vod_categories.json"));
        h.signIn();
        await(h.api.fetchVODCategories(testMac));
        // The portal stays the same and only the MAC changes. The remembered table belongs to the
        // former MAC, so the second fetch has to ask again under the new one.
        await(h.api.authenticate("00:1A:79:00:00:02", h.portal.url(), false));
        await(h.api.fetchVODCategories("00:1A:79:00:00:02"));
        const auto asked = h.portal.requests("vod", "get_categories");
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].header("X-User-MAC"), QByteArray("00:1A:79:00:00:02"));
    }

    // Overlapping sign-ins are settled by the order they started in, not the order they finish in.
    // The first starts at once and is held for 400 ms, the second starts at about 50 ms and
    // completes; when the late token arrives it must be dropped and its caller told authFailed.
    void olderSignInDoesNotOverwriteANewerOne()
    {
        PortalHarness h;
        FakePortal second;
        QVERIFY(second.listen());
        // The first portal answers slowly; the second sign-in starts later and finishes first.
        h.portal.on("stb", "handshake", [](const RecordedRequest &) {
            Reply r = FakePortal::js(QJsonObject{{"token", "slow"}});
            r.delayMs = 400;
            return r;
        });
        std::optional<StalkerAPIError::Kind> slowError;
        bool slowDone = false;
        // The closure must outlive the coroutine that runs its body.
        auto slowSignIn = [&]() -> QCoro::Task<void> {
            try {
                co_await h.api.authenticate(testMac, h.portal.url(), false);
            } catch (const StalkerAPIError &e) {
                slowError = e.kind();
            }
            slowDone = true;
        };
        auto slow = slowSignIn();
        // Running the event loop here gets the slow handshake under way, so the second sign-in is
        // clearly the newer one.
        QTest::qWait(50);
        await(h.api.authenticate(testMac, second.url(), false));
        QTRY_VERIFY(slowDone);
        QCOMPARE(slowError, Kind::authFailed);
        QCOMPARE(h.api.cachedPortalURL(), std::optional<QString>(second.url()));
        // The second portal counts its own tokens, so token-1 is the newer session's token; the
        // slow portal would have left the text slow here.
        QCOMPARE(h.api.token(), std::optional<QString>("token-1"));
    }

    void clientDestroyedMidRequest()
    {
        FakePortal portal;
        QVERIFY(portal.listen());
        portal.on("stb", "handshake", [](const RecordedRequest &) {
            Reply r = FakePortal::js(QJsonObject{{"token", "late"}});
            r.delayMs = 200;
            return r;
        });
        // The client is created on the heap rather than taken from a harness because the test
        // deletes it itself, while the network manager and clock it points to stay alive.
        QNetworkAccessManager network;
        FakeClock clock;
        auto *api = new StalkerAPI(&network, &clock);
        auto task = api->authenticate(testMac, portal.url(), false);
        // The timer fires while the await below runs the event loop: at 50 ms, with the handshake
        // reply due only at 200 ms, so the deletion falls inside the pending request.
        QTimer::singleShot(50, [api] { delete api; });
        // The pending sign-in ends with an error instead of touching the deleted client.
        QVERIFY_THROWS_EXCEPTION(Error, await(std::move(task)));
        // One handshake shows that the ended sign-in did not go on to try the next path.
        QCOMPARE(portal.requests("stb", "handshake").size(), 1);
    }

    // The kinds pass through the table as int and are cast back in the test. Since what() must
    // give the same text as description(), generic exception handlers show the same message.
    void errorTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalidURL") << int(Kind::invalidURL) << "Invalid URL";
        QTest::newRow("authFailed") << int(Kind::authFailed) << "Authentication failed";
        QTest::newRow("noData") << int(Kind::noData) << "No data received";
        QTest::newRow("invalidStreamFormat") << int(Kind::invalidStreamFormat) << "Invalid stream format";
        QTest::newRow("streamNotAvailable") << int(Kind::streamNotAvailable) << "Stream not available";
        QTest::newRow("missingStreamId") << int(Kind::missingStreamId) << "Missing stream ID";
        QTest::newRow("tokenExpired") << int(Kind::tokenExpired) << "Token expired";
        QTest::newRow("parsingError") << int(Kind::parsingError) << "Parsing error";
    }

    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        const StalkerAPIError e(static_cast<Kind>(kind));
        QCOMPARE(e.description(), text);
        QCOMPARE(QString::fromUtf8(e.what()), text);
    }
};

// Runs on a core application without a GUI, which still provides the event loop that networking
// and timers need. The moc include below is required because the Q_OBJECT class is declared in
// this source file.
QTEST_GUILESS_MAIN(TestStalkerSession)
#include "tst_stalker_session.moc"

// Playable links from the portal: channels with the link cache, create_link
// for commands, movies, and episodes with their fallbacks.

#include "PortalHarness.h"

#include <QtTest/QtTest>

using namespace kalvane;
using namespace kalvane::test;
using Kind = StalkerAPIError::Kind;

namespace {

// The UUID is new on each call, so two channels made with the same id differ in it. A second
// channelWithId("2") still gets the cached link in cacheComesBeforeTheSession(), which shows that
// the cache goes by epgId and not by UUID.
Channel channelWithId(std::optional<QString> id)
{
    Channel c;
    c.id = QUuid::createUuid();
    c.name = QStringLiteral("Test");
    c.epgId = std::move(id);
    return c;
}

Reply link(const QString &cmd)
{
    return FakePortal::js(QJsonObject{{"cmd", cmd}});
}

} // namespace

// The ways to a link differ in how they treat a stale token, an unreadable reply, an error text
// and a repeated request, so a rule shown for one must not be assumed for another. Only
// channelStreamURL() is given a portal address; the other methods depend on the session that
// signIn() sets up.
class TestStalkerLinks : public QObject
{
    Q_OBJECT

private slots:
    void directChannelAddresses_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("direct");
        QTest::newRow("live.php address") << "http://s.example.net/play/live.php?stream=7&extension=ts" << true;
        QTest::newRow("m3u8 address") << "https://cdn.example.net/live/7/index.m3u8" << true;
        // Relative texts that merely contain ".ts" go through the portal.
        QTest::newRow("relative .tsx") << "news.tsx" << false;
        QTest::newRow("relative live.php") << "play/live.php?stream=7" << false;
        // An absolute address is not enough: with a scheme other than http or https the text goes
        // to the portal like a relative one.
        QTest::newRow("file scheme") << "file:///tmp/x.ts" << false;
    }

    void directChannelAddresses()
    {
        QFETCH(QString, id);
        QFETCH(bool, direct);
        PortalHarness h;
        // This address appears in none of the rows, so the result shows which way was taken.
        h.portal.on("itv", "create_link", link("ffmpeg http://portal-made.example.net/ch/1"));
        h.signIn();
        const QUrl url = await(h.api.channelStreamURL(channelWithId(id), testMac, h.portal.url()));
        if (direct) {
            QCOMPARE(url, QUrl(id));
            // The count covers requests of any type, so a direct address costs neither a link
            // request nor a handshake.
            QCOMPARE(h.portal.server().requestCount(), 0);
        } else {
            QCOMPARE(url, QUrl("http://portal-made.example.net/ch/1"));
            QCOMPARE(h.portal.requests("itv", "create_link").size(), 1);
            QCOMPARE(h.portal.requests("itv", "create_link")[0].queryValue("cmd"), "http://localhost/ch/" + id + "_");
        }
    }

    void channelLinkRequest_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("encodedCmd");
        QTest::newRow("plain id") << "1234" << QByteArray("http%3A%2F%2Flocalhost%2Fch%2F1234_");
        // A space has to go out as %20 and, in the next row, a plus as %2B, because a raw plus in
        // a query can be read back as a space.
        QTest::newRow("space") << "12 34" << QByteArray("http%3A%2F%2Flocalhost%2Fch%2F12%2034_");
        QTest::newRow("query characters") << "1&a=b+c" << QByteArray("http%3A%2F%2Flocalhost%2Fch%2F1%26a%3Db%2Bc_");
        QTest::newRow("empty id") << "" << QByteArray("http%3A%2F%2Flocalhost%2Fch%2F_");
    }

    void channelLinkRequest()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, encodedCmd);
        PortalHarness h;
        h.portal.setApiPath("/portal.php");
        h.portal.on("itv", "create_link", link("ffmpeg http://s.example.net/live/ch.ts"));
        h.signIn();
        // The MAC in lower case must count as the one signed in: a single request follows, without
        // a handshake, and its headers carry testMac as written.
        QCOMPARE(await(h.api.channelStreamURL(channelWithId(id), testMac.toLower(), h.portal.url())),
                 QUrl("http://s.example.net/live/ch.ts"));
        const auto sent = h.portal.server().requests();
        QCOMPARE(sent.size(), 1);
        // Always the fixed path, whatever path the handshake found.
        QCOMPARE(sent[0].path, QStringLiteral("/server/load.php"));
        // The token is part of the query here, unlike in the episode requests further down.
        QCOMPARE(sent[0].rawQuery,
                 "type=itv&action=create_link&cmd=" + encodedCmd + "&token=token-1&JsHttpRequest=1-xml");
        QCOMPARE(frameHeaders(sent[0]), expectedFrame(testMac.toLatin1(), "token-1"));
    }

    void channelReader_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("error"); // -1: a URL, -2: a JSON decoding error
        QTest::newRow("ffmpeg prefix") << QByteArray(R"({"js":{"cmd":"ffmpeg http:\/\/s\/x.ts"}})") << "http://s/x.ts"
                                       << -1;
        QTest::newRow("empty error ignored") << QByteArray(R"({"js":{"cmd":"http:\/\/s\/x.ts","error":""}})")
                                             << "http://s/x.ts" << -1;
        // A cmd that is text but no full address is invalidStreamFormat; one that is missing or
        // not text is noData.
        QTest::newRow("empty cmd") << QByteArray(R"({"js":{"cmd":""}})") << "" << int(Kind::invalidStreamFormat);
        QTest::newRow("relative cmd") << QByteArray(R"({"js":{"cmd":"\/ch\/1"}})") << ""
                                      << int(Kind::invalidStreamFormat);
        QTest::newRow("no cmd") << QByteArray(R"({"js":{"id":1}})") << "" << int(Kind::noData);
        QTest::newRow("cmd not text") << QByteArray(R"({"js":{"cmd":5}})") << "" << int(Kind::noData);
        // An error text outranks a usable cmd, whereas the empty error two rows after the start
        // counts as none.
        QTest::newRow("error wins") << QByteArray(R"({"js":{"cmd":"http:\/\/s\/x.ts","error":"limit"}})") << ""
                                    << int(Kind::streamNotAvailable);
        QTest::newRow("js not an object") << QByteArray(R"({"js":false})") << "" << int(Kind::noData);
        // A body that is not JSON throws DecodingError and not a StalkerAPIError, so it has no
        // Kind and needs the mark -2.
        QTest::newRow("not json") << QByteArray("Authorization failed.") << "" << -2;
    }

    void channelReader()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(int, error);
        PortalHarness h;
        h.portal.on("itv", "create_link", Reply::json(body));
        h.signIn();
        const Channel channel = channelWithId("7");
        if (error == -1) {
            QCOMPARE(await(h.api.channelStreamURL(channel, testMac, h.portal.url())), QUrl(expected));
        } else if (error == -2) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, await(h.api.channelStreamURL(channel, testMac, h.portal.url())));
        } else {
            QCOMPARE(errorOf(h.api.channelStreamURL(channel, testMac, h.portal.url())), Kind(error));
            // Nothing is cached after a failure: the next try asks again.
            QCOMPARE(errorOf(h.api.channelStreamURL(channel, testMac, h.portal.url())), Kind(error));
            QCOMPARE(h.portal.requests("itv", "create_link").size(), 2);
        }
    }

    void channelFailures()
    {
        PortalHarness h;
        // A channel without an id is refused here, in contrast to the empty id that
        // channelLinkRequest() sends on to the portal.
        QCOMPARE(errorOf(h.api.channelStreamURL(channelWithId(std::nullopt), testMac, h.portal.url())),
                 Kind::invalidURL);
        QCOMPARE(errorOf(h.api.channelStreamURL(channelWithId("1"), "bad", h.portal.url())), Kind::authFailed);
        // Until this line the portal accepts handshakes, so the failure above is due to the
        // malformed MAC alone. From here even a well-formed MAC cannot get a session.
        h.portal.on("stb", "handshake", Reply::notFound());
        QCOMPARE(errorOf(h.api.channelStreamURL(channelWithId("1"), testMac, h.portal.url())), Kind::authFailed);
    }

    void linkCacheLastsUnderFiveMinutes_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("cached");
        // This limit is exclusive: at exactly 300 s the link has expired, while the token is still
        // good at exactly 3600 s.
        QTest::newRow("299 s") << 299.0 << true;
        QTest::newRow("300 s") << 300.0 << false;
    }

    void linkCacheLastsUnderFiveMinutes()
    {
        QFETCH(double, age);
        QFETCH(bool, cached);
        PortalHarness h;
        int made = 0;
        // Each reply carries its own number, so the address returned tells which request made it:
        // link1 means the cache answered, link2 that a new link was made.
        h.portal.on("itv", "create_link",
                    [&](const RecordedRequest &) { return link(QStringLiteral("http://s/link%1.ts").arg(++made)); });
        h.signIn();
        const Channel c = channelWithId("9");
        QCOMPARE(await(h.api.channelStreamURL(c, testMac, h.portal.url())), QUrl("http://s/link1.ts"));
        h.clock.advanceSeconds(age);
        QCOMPARE(await(h.api.channelStreamURL(c, testMac, h.portal.url())),
                 QUrl(cached ? "http://s/link1.ts" : "http://s/link2.ts"));
        // The new link replaced the old one.
        QCOMPARE(await(h.api.channelStreamURL(c, testMac, h.portal.url())),
                 QUrl(cached ? "http://s/link1.ts" : "http://s/link2.ts"));
        // The third call comes at the same clock time as the second. If the renewed link were not
        // stored with its new time, a third request would raise the count to 3.
        QCOMPARE(made, cached ? 1 : 2);
    }

    // A fresh link is returned without a look at the token. Episodes behave otherwise, see
    // cachedEpisodeLinkStillRenewsAStaleToken().
    void cacheComesBeforeTheSession()
    {
        PortalHarness h;
        h.portal.on("itv", "create_link", link("http://s/a.ts"));
        h.signIn();
        const Channel cachedChannel = channelWithId("1");
        await(h.api.channelStreamURL(cachedChannel, testMac, h.portal.url()));
        // 3500 s is within the token's 3600 s, so the link for channel 2 is made with the first
        // token. The later step of 200 s then makes the token stale while that link stays under
        // its 300 s.
        h.clock.advanceSeconds(3500);
        await(h.api.channelStreamURL(channelWithId("2"), testMac, h.portal.url()));
        h.portal.server().clearRequests();

        h.clock.advanceSeconds(200); // token 3700 s old, link of channel 2 200 s old
        QCOMPARE(await(h.api.channelStreamURL(channelWithId("2"), testMac, h.portal.url())), QUrl("http://s/a.ts"));
        QCOMPARE(h.portal.server().requestCount(), 0);
        // A miss with a stale token signs in first.
        await(h.api.channelStreamURL(channelWithId("3"), testMac, h.portal.url()));
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 1);
        // "token-2" shows that the link request was built after the handshake and not with the
        // stale token.
        QCOMPARE(h.portal.requests("itv", "create_link").last().queryValue("token"), QStringLiteral("token-2"));
    }

    // Channel and MAC are the same for both portals, so a cache that went by those alone would
    // hand the first portal's link to a viewer of the second.
    void anotherPortalDoesNotGetTheFormerLinks()
    {
        PortalHarness h;
        FakePortal second;
        QVERIFY(second.listen());
        h.portal.on("itv", "create_link", link("http://first/ch.ts"));
        second.on("itv", "create_link", link("http://second/ch.ts"));
        h.signIn();
        const Channel c = channelWithId("5");
        QCOMPARE(await(h.api.channelStreamURL(c, testMac, h.portal.url())), QUrl("http://first/ch.ts"));
        QCOMPARE(await(h.api.channelStreamURL(c, testMac, second.url())), QUrl("http://second/ch.ts"));
        // The client remembers one portal, the latest. Going back is another change and starts
        // without links, which is why the first portal ends up with two link requests.
        QCOMPARE(h.api.cachedPortalURL(), std::optional<QString>(second.url()));
        // Back on the first portal, its link is asked for again.
        QCOMPARE(await(h.api.channelStreamURL(c, testMac, h.portal.url())), QUrl("http://first/ch.ts"));
        QCOMPARE(h.portal.requests("itv", "create_link").size(), 2);
    }

    void createLinkForACommand_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // empty: "Stream not available"
        // When both fields hold an address, url is preferred to cmd.
        QTest::newRow("url") << QByteArray(R"({"js":{"url":"http:\/\/s\/m.mp4","cmd":"http:\/\/other\/x"}})")
                             << "http://s/m.mp4";
        // An empty url gives way to cmd, from which the leading word "ffrt" is cut.
        QTest::newRow("empty url, ffrt cmd") << QByteArray(R"({"js":{"url":"","cmd":"ffrt http:\/\/s\/m.mkv"}})")
                                             << "http://s/m.mkv";
        QTest::newRow("error") << QByteArray(R"({"js":{"error":"nothing to play","cmd":"http:\/\/s\/m.mkv"}})") << "";
        // An unreadable body ends as streamNotAvailable here, not as the DecodingError that
        // channels throw.
        QTest::newRow("not json") << QByteArray("<html>") << "";
        QTest::newRow("nothing usable") << QByteArray(R"({"js":{"url":"\/relative","cmd":""}})") << "";
    }

    void createLinkForACommand()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        PortalHarness h;
        h.portal.on("vod", "create_link", Reply::json(body));
        // createLink() receives neither a MAC nor a portal address, so it cannot sign in by
        // itself: a session must exist before the call.
        QCOMPARE(errorOf(h.api.createLink("/media/1.mpg", "vod")), Kind::authFailed);
        h.signIn();
        if (expected.isEmpty())
            QCOMPARE(errorOf(h.api.createLink("/media/file_1.mpg?x=a+b&y=c", "vod")), Kind::streamNotAvailable);
        else
            QCOMPARE(await(h.api.createLink("/media/file_1.mpg?x=a+b&y=c", "vod")), QUrl(expected));
        const auto sent = h.portal.server().requests();
        QCOMPARE(sent.size(), 1);
        // The command has its own ?, & and =. Encoded, they stay inside cmd instead of adding a
        // parameter y to the request. The second argument of createLink() goes out as type.
        QCOMPARE(sent[0].target, QByteArray("/server/load.php?type=vod&action=create_link"
                                            "&cmd=%2Fmedia%2Ffile_1.mpg%3Fx%3Da%2Bb%26y%3Dc&token=token-1"
                                            "&JsHttpRequest=1-xml"));
        QCOMPARE(frameHeaders(sent[0]), expectedFrame(testMac.toLatin1(), "token-1"));
    }

    void movieLinks()
    {
        PortalHarness h;
        QCOMPARE(errorOf(h.api.vodStreamURL("123", testMac)), Kind::authFailed);
        // Movies are read more leniently than createLink() reads its reply: the error text does
        // not stop the call, and the empty url gives way to cmd.
        h.portal.on("vod", "create_link",
                    Reply::json(R"({"js":{"error":"ignored","url":"","cmd":"ffrt http:\/\/s\/123.mp4"}})"));
        h.signIn();
        h.clock.advanceSeconds(5000); // the portal decides whether the token still holds
        QCOMPARE(await(h.api.vodStreamURL("123", testMac.toLower())), QUrl("http://s/123.mp4"));

        // The comparison is byte for byte, so the compact form, the order of the keys and the
        // slashes written as \/ all matter: a JSON writer that left the slashes plain would change
        // the Base64 text.
        const QByteArray command = QByteArray(R"({"cmd":"ffrt http:\/\/localhost\/vod\/123","id":"123","type":"movie"})");
        const auto sent = h.portal.server().requests();
        // 5000 s is past the token's limit, yet one request means that no handshake took place.
        QCOMPARE(sent.size(), 1);
        // Base64 text may contain +, / and =, so it is percent-encoded on top.
        QCOMPARE(sent[0].rawQuery, "type=vod&action=create_link&cmd=" + QUrl::toPercentEncoding(command.toBase64())
                                       + "&token=token-1&JsHttpRequest=1-xml");
        QCOMPARE(sent[0].queryValue("cmd").toLatin1(), command.toBase64());
        QCOMPARE(frameHeaders(sent[0]), expectedFrame(testMac.toLatin1(), "token-1"));

        h.portal.on("vod", "create_link", Reply::html("<html>"));
        // The same id was answered a moment ago, yet this call meets the new reply: movie links
        // are not cached.
        QCOMPARE(errorOf(h.api.vodStreamURL("123", testMac)), Kind::streamNotAvailable);
    }

    // "12:1:3" is read as series 12, season 1, episode 3. A lookup of the season goes out first,
    // then the request for the link.
    void episodeLinkByColonId()
    {
        PortalHarness h;
        h.portal.setApiPath("/portal.php");
        h.portal.on("series", "get_ordered_list",
                    Reply::json(R"({"js":{"data":[{"series":[1,2],"episode":3,"id":"777"}]}})"));
        h.portal.on("vod", "create_link", link("http://s/ep3.mkv"));
        h.signIn();
        QCOMPARE(await(h.api.episodeStreamURLDeprecated("12:1:3", testMac.toLower())), QUrl("http://s/ep3.mkv"));
        const auto sent = h.portal.server().requests();
        QCOMPARE(sent.size(), 2);
        // Episode requests follow the path set above, in contrast to channel links, which keep to
        // /server/load.php.
        QCOMPARE(sent[0].target,
                 QByteArray("/portal.php?type=series&action=get_ordered_list&movie_id=12&season=1&JsHttpRequest=1-xml"));
        // The command joins series and episode as /media/12:3.mpg and leaves out the season; the
        // episode number is repeated in series=3. The id 777 from the lookup plays no part while
        // this request brings a usable link.
        QCOMPARE(sent[1].target, QByteArray("/portal.php?type=vod&action=create_link&cmd=%2Fmedia%2F12%3A3.mpg"
                                            "&series=3&disable_ad=1&JsHttpRequest=1-xml"));
        QCOMPARE(frameHeaders(sent[1]), expectedFrame(testMac.toLatin1(), "token-1"));

        // Same episode written differently, and extra pieces: served from the cache.
        h.portal.server().clearRequests();
        // The pieces are compared as numbers, so "01" and "+3" lead to the same cache entry as "1"
        // and "3", and a fourth piece is ignored.
        QCOMPARE(await(h.api.episodeStreamURLDeprecated("12:01:+3", testMac)), QUrl("http://s/ep3.mkv"));
        QCOMPARE(await(h.api.episodeStreamURLDeprecated("12:1:3:7", testMac)), QUrl("http://s/ep3.mkv"));
        QCOMPARE(h.portal.server().requestCount(), 0);

        // At 300 s the link is made again.
        h.clock.advanceSeconds(300);
        await(h.api.episodeStreamURLDeprecated("12:1:3", testMac));
        // The record was cleared before the cached calls, so this 1 counts the renewal alone.
        QCOMPARE(h.portal.requests("vod", "create_link").size(), 1);
    }

    void episodeFallbacks_data()
    {
        QTest::addColumn<QByteArray>("lookup");
        QTest::addColumn<bool>("firstDrops");
        QTest::addColumn<QString>("fallbackCmd");
        // The first link comes back with an empty stream value and is not accepted, so a second
        // one is asked for with the id from the lookup.
        QTest::newRow("found id after stream=&")
            << QByteArray(R"({"js":{"data":[{"series":[3],"episode":3,"id":"777"}]}})") << false
            << "http://localhost/vod/777";
        // An id counts only as text. Without one, the fallback command is put together from
        // series, season and episode number: 12_1_3.
        QTest::newRow("numeric id does not count")
            << QByteArray(R"({"js":{"data":[{"episode":3,"id":777}]}})") << false << "http://localhost/vod/12_1_3";
        // Neither an unreadable lookup nor a failed link request ends the call; both lead on to
        // the fallback.
        QTest::newRow("first request drops") << QByteArray("<html>") << true << "http://localhost/vod/12_1_3";
    }

    void episodeFallbacks()
    {
        QFETCH(QByteArray, lookup);
        QFETCH(bool, firstDrops);
        QFETCH(QString, fallbackCmd);
        PortalHarness h;
        h.portal.on("series", "get_ordered_list", Reply::json(lookup));
        h.portal.on("vod", "create_link", [&](const RecordedRequest &r) {
            // The first link request has a series parameter and the fallback has none, so its
            // presence tells the two apart. The fallback gets a good link in each row.
            if (r.query.hasQueryItem("series")) {
                if (firstDrops) {
                    Reply dropped = Reply::json("{}");
                    dropped.truncateAfter = 0;
                    return dropped;
                }
                return link("http://s/play?stream=&x=1");
            }
            return link("http://s/fallback.mkv");
        });
        h.signIn();
        QCOMPARE(await(h.api.episodeStreamURLDeprecated("12:1:3", testMac)), QUrl("http://s/fallback.mkv"));
        const auto links = h.portal.requests("vod", "create_link");
        QCOMPARE(links.size(), 2);
        QCOMPARE(links[1].queryValue("cmd"), fallbackCmd);
        QCOMPARE(links[1].rawQuery,
                 "type=vod&action=create_link&cmd=" + QUrl::toPercentEncoding(fallbackCmd) + "&JsHttpRequest=1-xml");
        // The fallback's link is cached like the first one would be.
        await(h.api.episodeStreamURLDeprecated("12:1:3", testMac));
        QCOMPARE(h.portal.requests("vod", "create_link").size(), 2);
    }

    void episodeFailures()
    {
        PortalHarness h;
        // The first request and the fallback both get this link. Its stream value has nothing
        // before ".mpg", so it is turned down twice and no further way is left.
        h.portal.on("vod", "create_link", link("http://s/play?stream=.mpg"));
        // Without a session, a colon id and a plain id fail in the same way.
        QCOMPARE(errorOf(h.api.episodeStreamURLDeprecated("12:1:3", testMac)), Kind::authFailed);
        QCOMPARE(errorOf(h.api.episodeStreamURLDeprecated("abc", testMac)), Kind::authFailed);
        h.signIn();
        QCOMPARE(errorOf(h.api.episodeStreamURLDeprecated("12:1:3", testMac)), Kind::streamNotAvailable);
        Episode bad;
        // episodeStreamURL() refuses this malformed id as invalidURL, whereas the deprecated
        // method takes "12:x:3" as a plain id in plainEpisodeIds().
        bad.fileId = QStringLiteral("12:x");
        QCOMPARE(errorOf(h.api.episodeStreamURL(bad, testMac)), Kind::invalidURL);
    }

    void plainEpisodeIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("encodedCmd");
        QTest::newRow("no colon") << "abc" << QByteArray("%2Fmedia%2Fabc.mpg");
        // The empty middle piece does not count, which leaves two where the colon form needs
        // three. The whole id, colons included, then goes into the command.
        QTest::newRow("two pieces") << "12::3" << QByteArray("%2Fmedia%2F12%3A%3A3.mpg");
        QTest::newRow("season not a number") << "12:x:3" << QByteArray("%2Fmedia%2F12%3Ax%3A3.mpg");
    }

    void plainEpisodeIds()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, encodedCmd);
        PortalHarness h;
        h.portal.on("vod", "create_link", link("ffrt http://s/plain.mkv"));
        h.signIn();
        h.clock.advanceSeconds(4000); // the token is sent unchanged on this way
        QCOMPARE(await(h.api.episodeStreamURLDeprecated(id, testMac)), QUrl("http://s/plain.mkv"));
        QCOMPARE(await(h.api.episodeStreamURLDeprecated(id, testMac)), QUrl("http://s/plain.mkv"));
        const auto sent = h.portal.server().requests();
        QCOMPARE(sent.size(), 2); // not cached, no sign-in
        // A plain id gives no episode number, so series is sent as 1.
        QCOMPARE(sent[0].rawQuery,
                 "type=vod&action=create_link&cmd=" + encodedCmd + "&series=1&disable_ad=1&JsHttpRequest=1-xml");
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer token-1"));
    }

    // Unlike channelStreamURL(), the episode way sees to the token before it answers from the
    // cache.
    void cachedEpisodeLinkStillRenewsAStaleToken()
    {
        PortalHarness h;
        h.portal.on("vod", "create_link", link("http://s/ep.mkv"));
        h.signIn();
        await(h.api.episodeStreamURLDeprecated("5:2:1", testMac));
        // At 3599 s the token is still valid, so this link is made with it. Two seconds later the
        // token is 3601 s old and stale, but the link is only 2 s old.
        h.clock.advanceSeconds(3599);
        await(h.api.episodeStreamURLDeprecated("5:2:2", testMac));
        h.portal.server().clearRequests();
        h.clock.advanceSeconds(2);
        QCOMPARE(await(h.api.episodeStreamURLDeprecated("5:2:2", testMac)), QUrl("http://s/ep.mkv"));
        QCOMPARE(h.portal.requests("stb", "handshake").size(), 1);
        // The new sign-in on the same portal leaves the link cache in place, so no second link is
        // made.
        QCOMPARE(h.portal.requests("vod", "create_link").size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStalkerLinks)
#include "tst_stalker_links.moc"

// Resolving the seasons and episodes of a portal series: the three methods,
// their fallbacks, the per-season fetch and the id repair.

#include "PortalHarness.h"

#include <QJsonDocument>
#include <QtTest/QtTest>

using namespace kalvane;
using namespace kalvane::test;
using Kind = StalkerAPIError::Kind;

namespace {

// Text that does not parse gives a null document, which is no array, so the result is an empty
// object: a typo in a literal shows up as missing data, not as an error here.
QJsonValue json(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Answers for get_ordered_list of type "series", picked by the query.
struct SeriesRoutes
{
    QHash<QString, Reply> byMovieId;     // movie_id without season
    // The key for series 40 and season 1 is "40/1"; install() joins the two query values with the
    // slash.
    QHash<QString, Reply> bySeason;      // "movie_id/season"
    QHash<QString, Reply> byCommand;     // cmd (decoded)
    QHash<QString, Reply> catalogue;     // p
    QHash<QString, Reply> info;          // action
};

// Fill the routes before calling this: the handlers capture them by value, so a later change to
// the caller's object does not reach the answers.
void install(PortalHarness &h, const SeriesRoutes &routes)
{
    // An id without a route gets a well-formed reply with an empty list, so the client sees
    // "nothing found" and goes on to its next method instead of meeting a failed request.
    const Reply nothing = FakePortal::js(QJsonObject{{"data", QJsonArray()}});
    h.portal.on("series", "get_ordered_list", [routes, nothing](const RecordedRequest &r) {
        const QString movie = r.queryValue("movie_id");
        // The order of these checks decides the answer. A season request also carries a movie_id,
        // so the season must be looked at first, or "40/1" would be answered from byMovieId["40"].
        if (r.query.hasQueryItem("cmd"))
            return routes.byCommand.value(r.queryValue("cmd"), nothing);
        if (r.query.hasQueryItem("season"))
            return routes.bySeason.value(movie + "/" + r.queryValue("season"), nothing);
        if (!movie.isEmpty())
            return routes.byMovieId.value(movie, nothing);
        // What is left is a page of the whole catalogue. First-method requests carry p too, but
        // they have already left by the movie_id branch.
        return routes.catalogue.value(r.queryValue("p"), nothing);
    });
    for (const char *action : {"get_series_info", "get_info", "get_movie_info"}) {
        // The lambda keeps its own copy of the name, so each handler looks up the action it was
        // registered for.
        const QString a = QLatin1String(action);
        h.portal.on("series", a, [routes, a](const RecordedRequest &) {
            return routes.info.value(a, FakePortal::js(QJsonObject{}));
        });
    }
}

// Turns the recorded requests into short lines such as "get_ordered_list movie_id=55 p=1", so a
// test can compare the whole course of methods tried with one list.
QStringList seriesActions(PortalHarness &h)
{
    QStringList out;
    for (const auto &r : h.portal.requests("series")) {
        QString line = r.queryValue("action");
        // The keys come in this fixed order whatever their order in the query, and an absent key
        // adds nothing. Other parameters, such as limit, do not show, so a test that cares about
        // them must read the request itself.
        for (const char *key : {"movie_id", "series_id", "season", "p", "cmd"})
            if (r.query.hasQueryItem(QLatin1String(key)))
                line += QStringLiteral(" %1=%2").arg(QLatin1String(key), r.queryValue(QLatin1String(key)));
        out << line;
    }
    return out;
}

// Gives "season:episode title" in the order received, so a comparison also checks the sorting. A
// season without episodes leaves no line, which is why some tests check the number of seasons too.
QStringList titlesOf(const QList<Season> &seasons)
{
    QStringList out;
    for (const auto &s : seasons)
        for (const auto &e : s.episodes)
            out << QStringLiteral("%1:%2 %3").arg(s.number).arg(e.number).arg(e.title);
    return out;
}

// Neither entry names its series, so an episode's seriesId has to come from the id that was asked
// for.
const char *twoEpisodes = R"({"js":{"data":[{"season":1,"episode":1,"name":"Pilot","cmd":"ep1"},{"season":1,"episode":2,"name":"Second","cmd":"ep2"}]}})";

} // namespace

// A slot ending in _data supplies rows to the slot without the suffix, which Qt Test runs once per
// row. Each run builds its own PortalHarness, so no token, route or recorded request passes from
// one to the next. The tests follow loadEpisodes() through its methods in turn: get_ordered_list
// by movie_id, the three info actions, then a scan of the catalogue.
class TestStalkerEpisodes : public QObject
{
    Q_OBJECT

private slots:
    void signsInOnlyWhenTheTokenIsStale_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<int>("handshakes");
        // The limit is inclusive: at 3600 s the token still serves, and one second more costs one
        // handshake.
        QTest::newRow("3600 s") << 3600.0 << 0;
        QTest::newRow("3601 s") << 3601.0 << 1;
    }

    void signsInOnlyWhenTheTokenIsStale()
    {
        QFETCH(double, age);
        QFETCH(int, handshakes);
        PortalHarness h;
        SeriesRoutes routes;
        routes.byMovieId["55"] = Reply::json(twoEpisodes);
        install(h, routes);
        // The token's age counts from here, so the clock must move after signing in. The row that
        // expects 0 handshakes also relies on signIn() leaving none on record.
        h.signIn();
        h.clock.advanceSeconds(age);
        const auto seasons = await(h.api.loadEpisodes(55, testMac, h.portal.url()));
        QCOMPARE(titlesOf(seasons), (QStringList{"1:1 Pilot", "1:2 Second"}));
        QCOMPARE(h.portal.requests("stb", "handshake").size(), handshakes);
        // The first method answered: nothing else was asked.
        QCOMPARE(seriesActions(h), QStringList{"get_ordered_list movie_id=55 p=1"});
        // Compared as raw text, so the order of the parameters counts as well as their values.
        QCOMPARE(QString::fromLatin1(h.portal.requests("series").first().target),
                 QStringLiteral("/server/load.php?type=series&action=get_ordered_list&movie_id=55&p=1&JsHttpRequest=1-xml"));
    }

    // First the portal refuses the handshake for a well-formed MAC, then the MAC itself is
    // malformed. Both must end as authFailed, not as an empty list that would look like a series
    // without episodes.
    void failsWithoutASession()
    {
        PortalHarness h;
        h.portal.on("stb", "handshake", Reply::notFound());
        QCOMPARE(errorOf(h.api.loadEpisodes(5, testMac, h.portal.url())), Kind::authFailed);
        QCOMPARE(errorOf(h.api.loadEpisodes(5, "nonsense", h.portal.url())), Kind::authFailed);
    }

    // Each id here is a run of digits written twice, so a real id and a doubled one look alike:
    // 1010 could be 10 twice. Hence the id goes out as given first, and the half is asked for only
    // after an empty answer.
    void realIdsAreTriedBeforeTheirHalves_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QStringList>("asked");
        // 1010 is a real series: the halved id (10) is never asked for.
        QTest::newRow("1010 is real") << qint64(1010) << "1010" << QStringList{"get_ordered_list movie_id=1010 p=1"};
        QTest::newRow("123123 is real") << qint64(123123) << "123123"
                                        << QStringList{"get_ordered_list movie_id=123123 p=1"};
        // A doubled id finds nothing as given and falls back to its half.
        QTest::newRow("doubled id") << qint64(12341234) << "1234"
                                    << QStringList{"get_ordered_list movie_id=12341234 p=1",
                                                   "get_ordered_list movie_id=1234 p=1"};
    }

    void realIdsAreTriedBeforeTheirHalves()
    {
        QFETCH(qint64, id);
        QFETCH(QString, known);
        QFETCH(QStringList, asked);
        PortalHarness h;
        SeriesRoutes routes;
        routes.byMovieId[known] = Reply::json(twoEpisodes);
        install(h, routes);
        h.signIn();
        const auto seasons = await(h.api.loadEpisodes(id, testMac, h.portal.url()));
        QCOMPARE(seasons.size(), 1);
        // The episode belongs to the id that answered, not to the one passed in: for 12341234 it
        // is 1234.
        QCOMPARE(seasons[0].episodes[0].seriesId, std::optional<qint64>(known.toLongLong()));
        QCOMPARE(seriesActions(h), asked);
    }

    void doubledIdReachesEveryMethodAndTheScan()
    {
        PortalHarness h;
        SeriesRoutes routes;
        // No other route is set, so both ids come back empty from the first two methods. The entry
        // with id 77 must be passed over, and "1234:1" matches the half by the part before its
        // colon.
        routes.catalogue["1"] = FakePortal::js(json(R"({"total_items":2,"data":[{"id":"77","name":"Other","cmd":"x"},{"id":"1234:1","name":"Found","cmd":"series-cmd"}]})"));
        install(h, routes);
        h.signIn();
        const auto seasons = await(h.api.loadEpisodes(12341234, testMac, h.portal.url()));
        // The order goes by method first and by id second: both ids pass through get_ordered_list,
        // then the three info actions run for the full id before they run for its half. One scan
        // serves both ids.
        QCOMPARE(seriesActions(h),
                 (QStringList{"get_ordered_list movie_id=12341234 p=1", "get_ordered_list movie_id=1234 p=1",
                              "get_series_info movie_id=12341234 series_id=12341234",
                              "get_info movie_id=12341234 series_id=12341234",
                              "get_movie_info movie_id=12341234 series_id=12341234",
                              "get_series_info movie_id=1234 series_id=1234", "get_info movie_id=1234 series_id=1234",
                              "get_movie_info movie_id=1234 series_id=1234", "get_ordered_list p=1"}));
        QCOMPARE(seasons.size(), 1);
        // A catalogue entry with a command but no episode list becomes a single episode of season
        // 1, with the entry's name as its title and the command as its fileId.
        const Episode &e = seasons[0].episodes[0];
        QCOMPARE(e.title, QStringLiteral("Found"));
        QCOMPARE(e.fileId, QStringLiteral("series-cmd"));
        QCOMPARE(e.videoURL, QUrl("stalker://series/1234/1/1"));
        QCOMPARE(seasons[0].name, std::optional<QString>("Season 1"));
    }

    void firstMethodReadsSeveralShapes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");
        // An empty data list does not end the method: the seasons list beside it is read as well.
        QTest::newRow("seasons beside empty data")
            << QByteArray(R"({"js":{"data":[],"seasons":[{"season_number":2,"name":"Two","episodes":[{"episode":1,"name":"A","cmd":"a"}]}]}})")
            << QStringList{"2:1 A"};
        // The objects of the first two entries land together in season 1; the plain numbers 3 and
        // 4 of the third entry add no episodes.
        QTest::newRow("series arrays joined")
            << QByteArray(R"({"js":{"data":[{"series":[{"season":1,"episode":1,"name":"A"}]},{"series":[{"season":1,"episode":2,"name":"B"}]},{"series":[3,4]}]}})")
            << QStringList{"1:1 A", "1:2 B"};
        // A number key is enough to make an entry an episode. With no season given both go to
        // season 1, and the reversed pair comes out sorted.
        QTest::newRow("episode keys without cmd")
            << QByteArray(R"({"js":{"data":[{"episode_number":2,"name":"E2"},{"episode_number":1,"name":"E1"}]}})")
            << QStringList{"1:1 E1", "1:2 E2"};
        // The query is for series 8, so the item with movie_id 9 is dropped. The one kept has
        // neither a season nor an episode number and gets 1:1.
        QTest::newRow("filter keeps the series' items")
            << QByteArray(R"({"js":{"data":[{"name":"Mine","movie_id":"8"},{"name":"Theirs","movie_id":"9"}]}})")
            << QStringList{"1:1 Mine"};
    }

    void firstMethodReadsSeveralShapes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        PortalHarness h;
        SeriesRoutes routes;
        routes.byMovieId["8"] = Reply::json(reply);
        install(h, routes);
        h.signIn();
        QCOMPARE(titlesOf(await(h.api.loadEpisodes(8, testMac, h.portal.url()))), expected);
    }

    // Here the answer for the movie id lists seasons, not episodes. The three entries show three
    // ways to fill a season: details narrowed by a list of numbers, placeholders made from such a
    // list when details are missing, and a request by command when there is no list.
    void seasonEntriesAreFetchedPerSeason()
    {
        PortalHarness h;
        SeriesRoutes routes;
        // The season number can be read only after decoding the command, and it outranks the name:
        // the entry called "Season 2" becomes season 5 but keeps its name.
        const QString seasonFive =
            QString::fromLatin1(QByteArray(R"({"season_num":5,"type":"series"})").toBase64());
        QJsonArray entries{
            QJsonObject{{"name", "Sezona 1"}, {"cmd", "season one&x=1+2"}, {"series", QJsonArray{3, 1}},
                        {"screenshot_uri", "/shots/s1.png"}},
            QJsonObject{{"name", "Season 2"}, {"cmd", seasonFive}, {"series", QJsonArray{1, 2, 2}},
                        {"description", "Placeholders"}, {"screenshot_uri", "shots/s2.png"}},
            QJsonObject{{"name", "Sezona 3"}, {"cmd", "by-command"}},
        };
        routes.byMovieId["40"] = FakePortal::js(QJsonObject{{"data", entries}});
        // Details of season 1: records 1, 2 and 3, and one numbered by text.
        routes.bySeason["40/1"] = Reply::json(R"({"js":{"data":[{"series_number":3,"name":"|EN| Third","cmd":"/media/p?stream=33&x"},{"series_number":2,"name":"Second"},{"episode_number":1,"series_number":1,"name":"First","id":"e1","duration":"42"},{"number":"1","name":"Text number"}]}})");
        // Season 3 is asked for by its command and lists its episodes itself.
        routes.byCommand["by-command"] = Reply::json(R"({"js":{"data":[{"name":"C2","series_number":2},{"o_name":"C1","episode_number":1}]}})");
        install(h, routes);
        h.signIn();

        const auto seasons = await(h.api.loadEpisodes(40, testMac, h.portal.url()));
        QCOMPARE(seasons.size(), 3);
        // Seasons are sorted by number: the entries come in as 1, 5, 3 and leave as 1, 3, 5.
        QCOMPARE(seasons[0].number, 1);
        QCOMPARE(seasons[1].number, 3);
        QCOMPARE(seasons[2].number, 5);
        QCOMPARE(seasons[2].name, std::optional<QString>("Season 2"));

        // The list {3, 1} selects the records: number 2 is not in it and drops out, and 1 and 3
        // come in ascending order. The record whose number is the text "1" adds no second episode
        // 1, and the prefix "|EN| " is cut from the title.
        QCOMPARE(titlesOf({seasons[0]}), (QStringList{"1:1 First", "1:3 Third"}));
        const Episode &first = seasons[0].episodes[0];
        // Series, season and episode number joined by colons, the form in which the link tests ask
        // for episodes.
        QCOMPARE(first.fileId, QStringLiteral("40:1:1"));
        QCOMPARE(first.episodeId, std::optional<QString>("e1"));
        QCOMPARE(first.duration, std::optional<qint64>(42));
        QCOMPARE(first.videoURL, QUrl("stalker://episode"));
        // This record has no id, so the number after stream= in its command is used.
        QCOMPARE(seasons[0].episodes[1].episodeId, std::optional<QString>("33"));

        // No details for season 5: placeholders in list order, duplicates kept.
        QCOMPARE(titlesOf({seasons[2]}), (QStringList{"5:1 Episode 1", "5:2 Episode 2", "5:2 Episode 2"}));
        const Episode &placeholder = seasons[2].episodes[0];
        QCOMPARE(placeholder.fileId, QStringLiteral("40:5:1"));
        // A placeholder has no record of its own, so its description and picture come from the
        // season entry. "shots/s2.png" lacks a leading slash, and one is put between it and the
        // portal address.
        QCOMPARE(placeholder.description, QStringLiteral("Placeholders"));
        QCOMPARE(placeholder.thumbnailURL, std::optional<QUrl>(QUrl(h.portal.url() + "/shots/s2.png")));

        // The reply lists C2 first, so this order comes from sorting. The number may be in
        // series_number or episode_number, and the title in name or, without it, in o_name.
        QCOMPARE(titlesOf({seasons[1]}), (QStringList{"3:1 C1", "3:2 C2"}));
        QCOMPARE(seasons[1].episodes[0].fileId, QStringLiteral("40:3:1"));
        QCOMPARE(seasons[1].episodes[0].videoURL, QUrl("http://placeholder/episode"));

        // The season request carries set-top-box headers and a fully encoded command.
        RecordedRequest byCommand;
        // The loop keeps the last request that has a command. If there were none, the record would
        // stay as constructed and the comparisons below would fail.
        for (const auto &r : h.portal.requests("series", "get_ordered_list"))
            if (r.query.hasQueryItem("cmd"))
                byCommand = r;
        QCOMPARE(byCommand.target,
                 QByteArray("/server/load.php?type=series&action=get_ordered_list&cmd=by-command&JsHttpRequest=1-xml"));
        // Comparing lists checks the order of the headers as well as their content. The MAC goes
        // out twice, as X-User-Agent and in the cookie.
        QCOMPARE(frameHeaders(byCommand),
                 (QList<QPair<QByteArray, QByteArray>>{
                     {"User-Agent", "Mozilla/5.0 (QtEmbedded; U; Linux; C)"},
                     {"X-User-Agent", testMac.toLatin1()},
                     {"Authorization", "Bearer token-1"},
                     {"Cookie", "mac=" + testMac.toLatin1() + "; stb_lang=en; timezone=Europe/Zagreb"}}));
        QVERIFY(!byCommand.hasHeader("X-User-MAC"));
        QVERIFY(!byCommand.hasHeader("X-Requested-With"));
    }

    // Sent raw, the & in "a+b&c=d/e" would end the value after "a+b" and start a parameter named
    // c.
    void seasonCommandIsEncoded()
    {
        PortalHarness h;
        SeriesRoutes routes;
        routes.byMovieId["41"] = FakePortal::js(json(R"({"data":[{"name":"Season 1","cmd":"a+b&c=d/e"}]})"));
        install(h, routes);
        h.signIn();
        const auto seasons = await(h.api.loadEpisodes(41, testMac, h.portal.url()));
        QCOMPARE(seasons.size(), 1);
        // No route answers this command and the entry has no number list for placeholders, so the
        // season stays in the result without episodes.
        QVERIFY(seasons[0].episodes.isEmpty());
        const auto requests = h.portal.requests("series", "get_ordered_list");
        // Index 1, because the lookup by movie_id=41 goes out first.
        QCOMPARE(requests[1].rawQuery,
                 QByteArray("type=series&action=get_ordered_list&cmd=a%2Bb%26c%3Dd%2Fe&JsHttpRequest=1-xml"));
    }

    // infoRequests counts the info actions sent up to and including the one that answers, in the
    // order get_series_info, get_info, get_movie_info.
    void secondMethodStopsAtTheFirstAnswer_data()
    {
        QTest::addColumn<QString>("answeringAction");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("infoRequests");
        QTest::newRow("seasons on get_series_info")
            << "get_series_info"
            << QByteArray(R"({"js":{"seasons":[{"season_number":1,"episodes":[{"episode":1,"name":"A","cmd":"a"}]}]}})")
            << QStringList{"1:1 A"} << 1;
        QTest::newRow("info seasons on get_info")
            << "get_info"
            << QByteArray(R"({"js":{"info":{"seasons":[{"season":2,"episodes":[{"episode":3,"name":"C","cmd":"c"}]}]}}})")
            << QStringList{"2:3 C"} << 2;
        // This flat list is taken because its series_id equals the requested 9; without a season
        // the episode goes to season 1.
        QTest::newRow("episodes on get_movie_info")
            << "get_movie_info" << QByteArray(R"({"js":{"episodes":[{"series_id":9,"episode":1,"name":"B"}]}})")
            << QStringList{"1:1 B"} << 3;
    }

    void secondMethodStopsAtTheFirstAnswer()
    {
        QFETCH(QString, answeringAction);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        QFETCH(int, infoRequests);
        PortalHarness h;
        SeriesRoutes routes;
        routes.info[answeringAction] = Reply::json(reply);
        // Episodes of another series are not taken.
        if (answeringAction != "get_series_info")
            routes.info["get_series_info"] = Reply::json(R"({"js":{"episodes":[{"series_id":8,"episode":1}]}})");
        install(h, routes);
        h.signIn();
        QCOMPARE(titlesOf(await(h.api.loadEpisodes(9, testMac, h.portal.url()))), expected);
        const QStringList asked = seriesActions(h);
        // The extra 1 is the first method's get_ordered_list. For get_movie_info that makes 1 + 3
        // = 4 requests, which leaves no room for a scan.
        QCOMPARE(asked.size(), 1 + infoRequests);
        QCOMPARE(asked.last(), answeringAction + " movie_id=9 series_id=9");
    }

    void emptySeasonListEndsTheSecondMethod()
    {
        PortalHarness h;
        SeriesRoutes routes;
        // The list has an entry, but the entry has no episodes. That is still enough to settle the
        // second method.
        routes.info["get_series_info"] = Reply::json(R"({"js":{"seasons":[{"season_number":1}]}})");
        install(h, routes);
        h.signIn();
        QVERIFY(await(h.api.loadEpisodes(9, testMac, h.portal.url())).isEmpty());
        // get_info and get_movie_info are not tried; the scan is.
        QCOMPARE(seriesActions(h), (QStringList{"get_ordered_list movie_id=9 p=1",
                                                "get_series_info movie_id=9 series_id=9", "get_ordered_list p=1"}));
    }

    void catalogueScan_data()
    {
        QTest::addColumn<QByteArray>("page1");
        QTest::addColumn<bool>("page2Fails");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("pagesAsked");
        // Only a numeric total leads to further pages: "500" as text stops after page 1, while the
        // number 500 in the next row brings a request for page 2.
        QTest::newRow("text total reads one page")
            << QByteArray(R"({"js":{"total_items":"500","data":[{"id":"123:7","name":"Show","cmd":"c","screenshot_uri":"/s.png","plot":"P"}]}})")
            << false << QStringList{"1:1 Show"} << 1;
        // The numeric id 123 matches like the text ids of other rows, and an entry without a name
        // gets the title "Unknown".
        QTest::newRow("match on page 1 survives a failing page 2")
            << QByteArray(R"({"js":{"total_items":500,"data":[{"id":123,"cmd":"c"}]}})") << true
            << QStringList{"1:1 Unknown"} << 2;
        // The empty piece before the colon is skipped, so ":123" matches, whereas "abc:123" in the
        // next row does not. Episodes inside the entry take precedence over its command.
        QTest::newRow("embedded episodes")
            << QByteArray(R"({"js":{"total_items":1,"data":[{"id":":123","series":[{"season":2,"episode":1,"name":"E"}],"cmd":"c"}]}})")
            << false << QStringList{"2:1 E"} << 1;
        QTest::newRow("no match") << QByteArray(R"({"js":{"total_items":1,"data":[{"id":"abc:123","cmd":"c"}]}})")
                                  << false << QStringList{} << 1;
        // The numbers in series are not episodes and there is no command to make one from, so even
        // a match yields an empty list.
        QTest::newRow("found without cmd or episodes")
            << QByteArray(R"({"js":{"total_items":1,"data":[{"id":"123","series":[1,2]}]}})") << false << QStringList{}
            << 1;
    }

    void catalogueScan()
    {
        QFETCH(QByteArray, page1);
        QFETCH(bool, page2Fails);
        QFETCH(QStringList, expected);
        QFETCH(int, pagesAsked);
        PortalHarness h;
        SeriesRoutes routes;
        routes.catalogue["1"] = Reply::json(page1);
        if (page2Fails) {
            // The reply is cut off at zero bytes, so page 2 fails as a request and is not merely
            // an empty page.
            Reply dropped = Reply::json("{}");
            dropped.truncateAfter = 0;
            routes.catalogue["2"] = dropped;
        }
        install(h, routes);
        h.signIn();
        const auto seasons = await(h.api.loadEpisodes(123, testMac, h.portal.url()));
        QCOMPARE(titlesOf(seasons), expected);
        int pages = 0;
        // The first method uses the same action with p=1, so pages of the scan are told apart by
        // the lack of a movie_id.
        for (const auto &r : h.portal.requests("series", "get_ordered_list"))
            if (r.query.hasQueryItem("p") && !r.query.hasQueryItem("movie_id")) {
                QCOMPARE(r.queryValue("limit"), QStringLiteral("100"));
                ++pages;
            }
        QCOMPARE(pages, pagesAsked);
        // The emptiness check must come first, since seasons[0] needs an element. An episode made
        // from the entry's command has that command as its fileId.
        if (!seasons.isEmpty() && seasons[0].episodes[0].cmd) {
            const Episode &e = seasons[0].episodes[0];
            QCOMPARE(e.fileId, QStringLiteral("c"));
            if (e.title == "Show") {
                QCOMPARE(e.thumbnailURL, std::optional<QUrl>(QUrl(h.portal.url() + "/s.png")));
                QCOMPARE(e.description, QStringLiteral("P"));
            }
        }
    }

    // 5000 titles at 100 a page would be 50 pages, so it is the cap of ten that ends this scan,
    // not the total. Each page holds a single entry, which shows that a short page does not end it
    // either.
    void scanStopsAfterTenPages()
    {
        PortalHarness h;
        SeriesRoutes routes;
        for (int p = 1; p <= 11; ++p)
            routes.catalogue[QString::number(p)] = FakePortal::js(QJsonObject{
                {"total_items", 5000}, {"data", QJsonArray{QJsonObject{{"id", QString::number(1000 + p)}, {"cmd", "x"}}}}});
        install(h, routes);
        h.signIn();
        // Series 1011 sits on page 11: never reached.
        QVERIFY(await(h.api.loadEpisodes(1011, testMac, h.portal.url())).isEmpty());
        // The pattern leaves out the first method's request, whose line has movie_id before p.
        QCOMPARE(seriesActions(h).filter(QRegularExpression("^get_ordered_list p=")).size(), 10);
    }

    // HTML in place of JSON counts as finding nothing, not as an error, so the call still goes
    // through its methods and returns an empty list.
    void nothingAnywhereIsAnEmptyList()
    {
        PortalHarness h;
        h.portal.on("series", "get_ordered_list", Reply::html("<html>nope</html>"));
        h.signIn();
        QVERIFY(await(h.api.loadEpisodes(77, testMac, h.portal.url())).isEmpty());
        // 77 is also one digit written twice, but five requests leave no room for asking about 7:
        // an id this short is not halved.
        QCOMPARE(h.portal.requests("series").size(), 5); // one, three, and one scan page
    }
};

// This main creates a QCoreApplication, so the network code has an event loop without a display.
// The moc file is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStalkerEpisodes)
#include "tst_stalker_episodes.moc"

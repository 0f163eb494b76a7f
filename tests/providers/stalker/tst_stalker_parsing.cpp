// Reading portal replies without a portal: catalogue items, titles, episode
// records, link replies and portal-relative addresses.

#include "providers/stalker/PortalJson.h"
#include "providers/stalker/StalkerAPI.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest/QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Text that is not valid JSON, or whose top level is not an object, comes back as an empty object
// rather than an error, so a typo in a literal shows up only in the checks that follow.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Elements that are not objects become empty objects instead of being dropped, so the list keeps
// the length and order of the JSON array.
QList<QJsonObject> objs(const char *json)
{
    QList<QJsonObject> out;
    for (const auto &v : QJsonDocument::fromJson(QByteArray(json)).array())
        out.append(v.toObject());
    return out;
}

// Unwraps the js.data array of a stored portal page. A missing file aborts the whole run, but
// malformed JSON or a missing key gives an empty array, which is why the callers check sizes
// before they index.
QJsonArray pageData(const QString &fixture)
{
    QFile f(dataPath("stalker/" + fixture));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing %s", qPrintable(fixture));
    return QJsonDocument::fromJson(f.readAll()).object()["js"].toObject()["data"].toArray();
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a partner ending in _data runs once per
// row of that table, the others run once. The slots keep no members, so they do not depend on each
// other: input comes from a row, a literal or a fixture page, goes through static StalkerAPI
// functions, and the result is compared field by field.
class TestStalkerParsing : public QObject
{
    Q_OBJECT

private slots:
    // The rule column selects the function under test, so four text rules share one table. Column
    // names must match the QFETCH names in textRules().
    void textRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Underscores are removed from the part after /ch/, and the digits on both sides join:
        // 1_2_ gives 12, not 1.
        QTest::newRow("channel id from ffrt cmd") << "channelId" << "ffrt http://localhost/ch/1_2_" << "12";
        QTest::newRow("channel id from ffmpeg cmd") << "channelId" << "ffmpeg http://localhost/ch/101_" << "101";
        // Without a /ch/ part there is no short id to take, so the whole address, minus the player
        // word, becomes the id.
        QTest::newRow("channel id of a full address")
            << "channelId" << "ffmpeg http://s.example.net/play/live.php?stream=7" << "http://s.example.net/play/live.php?stream=7";
        // The player word and the quotes go, and doubled slashes in the path shrink to one, while
        // the pair after the scheme must survive.
        QTest::newRow("clean quotes and doubled slashes") << "cleanStream" << "ffmpeg 'http://a//b//c.ts'" << "http://a/b/c.ts";
        QTest::newRow("clean //?") << "cleanStream" << "http://a/live//?x=1" << "http://a/live/?x=1";
        QTest::newRow("clean /.?play_token") << "cleanStream" << "http://a/s/.?play_token=abc"
                                             << "http://a/s/?play_token=abc";
        QTest::newRow("two schemes left alone") << "cleanStream" << "http://a//b?u=http://c//d"
                                                << "http://a//b?u=http://c//d";
        QTest::newRow("title tag and spaces") << "cleanTitle" << "|EN|  Big   Show " << "Big Show";
        // Tags are tried once each in a fixed order, with VM before FR, so both are removed here.
        QTest::newRow("two tags in pattern order") << "cleanTitle" << "|VM||FR| X" << "X";
        // The same two tags reversed: VM is not at the start when its turn comes, then FR is
        // removed, and VM stays because it is not tried again.
        QTest::newRow("tags out of order") << "cleanTitle" << "|FR||VM| X" << "|VM| X";
        QTest::newRow("lower-case tag stays") << "cleanTitle" << "|fr| X" << "|fr| X";
        QTest::newRow("line breaks") << "cleanTitle" << "A\nB" << "A B";
        QTest::newRow("episode marker SxxEyy") << "cleanEpisode" << "S01E02 - Pilot" << "Pilot";
        QTest::newRow("episode marker 1x02") << "cleanEpisode" << "1x02: Pilot" << "Pilot";
        QTest::newRow("episode marker Episode") << "cleanEpisode" << "Episode 3. Pilot" << "Pilot";
        QTest::newRow("episode marker Ep") << "cleanEpisode" << "Ep 4 Pilot" << "Pilot";
        // The marker patterns run one after another on what is left: S01E02 goes first, which
        // brings Episode 3 to the start, where it is removed with its dash.
        QTest::newRow("markers in turn") << "cleanEpisode" << "S01E02 Episode 3 - Pilot" << "Pilot";
        // A title made of a marker alone ends up empty; the marker is not put back as a fallback.
        QTest::newRow("marker only") << "cleanEpisode" << "S01E05" << "";
        // The markers are matched before the trim. The leading space keeps S01E02 from being at
        // the start, and only the space is removed afterwards.
        QTest::newRow("marker not at start") << "cleanEpisode" << " S01E02 Pilot" << "S01E02 Pilot";
    }

    void textRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString actual;
        if (rule == "channelId")
            actual = StalkerAPI::channelIdFromCmd(input);
        else if (rule == "cleanStream")
            actual = StalkerAPI::cleanStreamURL(input);
        else if (rule == "cleanTitle")
            actual = StalkerAPI::cleanTitle(input);
        else
            actual = StalkerAPI::cleanEpisodeTitle(input);
        QCOMPARE(actual, expected);
    }

    void macAndEncoding()
    {
        // Surrounding spaces are dropped and the hex digits are upper-cased.
        QCOMPARE(StalkerAPI::normalizeMac(" 00:1a:79:ab:cd:ef "), std::optional<QString>("00:1A:79:AB:CD:EF"));
        // Twelve digits without colons are refused with an empty optional; the separators are not
        // filled in.
        QVERIFY(!StalkerAPI::normalizeMac("001A79ABCDEF"));
        // Everything outside the unreserved characters is escaped.
        QCOMPARE(StalkerAPI::encodeQueryValue("http://localhost/ch/12 3_"),
                 QByteArray("http%3A%2F%2Flocalhost%2Fch%2F12%203_"));
        // A plus sign must become %2B, since many servers read a bare + in a query as a space. The
        // characters ~ . - stay as they are.
        QCOMPARE(StalkerAPI::encodeQueryValue("a+b&c=d?e#f~g.h-i"), QByteArray("a%2Bb%26c%3Dd%3Fe%23f~g.h-i"));
        // Text is escaped byte by byte in UTF-8, so this one letter gives two escapes.
        QCOMPARE(StalkerAPI::encodeQueryValue(QString::fromUtf8("č")), QByteArray("%C4%8D"));
    }

    // An id whose decimal digits are the same half written twice is reduced to one half, as
    // 12341234 to 1234. Everything else must come back unchanged.
    void duplicatedIds_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("four digits twice") << qint64(12341234) << qint64(1234);
        QTest::newRow("ten twice") << qint64(1010) << qint64(10);
        QTest::newRow("three digits twice") << qint64(123123) << qint64(123);
        QTest::newRow("odd length") << qint64(12312) << qint64(12312);
        // 11 also splits into two equal halves, 1 and 1, yet it is too short to be treated as a
        // doubled id. The shortest one reduced here has four digits.
        QTest::newRow("short") << qint64(11) << qint64(11);
        QTest::newRow("halves differ") << qint64(12341235) << qint64(12341235);
        // The digits 1212 would halve to 12, but a negative id is left alone.
        QTest::newRow("negative") << qint64(-1212) << qint64(-1212);
    }

    void duplicatedIds()
    {
        QFETCH(qint64, id);
        QFETCH(qint64, expected);
        QCOMPARE(StalkerAPI::fixDuplicatedID(id), expected);
    }

    void absoluteAddresses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected"); // empty: nothing
        QTest::newRow("empty") << "" << "http://p" << "";
        QTest::newRow("absolute") << "https://img/x.png" << "http://p" << "https://img/x.png";
        // The scheme is fixed to http and is not taken from the base, which is https in this row.
        QTest::newRow("scheme-relative is http") << "//img/x.png" << "https://p" << "http://img/x.png";
        QTest::newRow("upper-case scheme is a path") << "HTTP://img/x.png" << "http://p" << "http://p/HTTP://img/x.png";
        // The three slashes ending the base and the one starting the path become a single
        // separator.
        QTest::newRow("slashes collapse") << "/misc/x.png" << "http://p/c///" << "http://p/c/misc/x.png";
        QTest::newRow("relative gets a slash") << "misc/x.png" << "http://p" << "http://p/misc/x.png";
    }

    void absoluteAddresses()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const auto url = StalkerAPI::absoluteURL(path, base);
        // A missing address is compared as a null QString, which equals the empty text of the
        // table.
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    void linkReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cmd with ffrt and spaces") << QByteArray("{\"js\":{\"cmd\":\"  ffrt http://s/e.ts  \"}}")
                                                  << "http://s/e.ts";
        // A cmd whose stream value is empty rejects the whole reply. The url field is not used as
        // a fallback, although it holds a usable address.
        QTest::newRow("stream=. refused even with url")
            << QByteArray("{\"js\":{\"cmd\":\"http://s/play?stream=.ts\",\"url\":\"http://good/u\"}}") << "";
        // The value is also empty when another parameter follows directly, so stream=& is treated
        // like stream=. above.
        QTest::newRow("stream=& refused") << QByteArray("{\"js\":{\"cmd\":\"http://s/play?stream=&x=1\"}}") << "";
        // Unlike an empty stream value, a cmd that is no link at all only passes the choice on to
        // url.
        QTest::newRow("url when cmd unusable") << QByteArray("{\"js\":{\"cmd\":\"not a link\",\"url\":\"http://good/u\"}}")
                                               << "http://good/u";
        QTest::newRow("relative cmd is not playable") << QByteArray("{\"js\":{\"cmd\":\"/media/12.mpg\"}}") << "";
        // Having a scheme is not enough for a link to be accepted.
        QTest::newRow("file scheme refused") << QByteArray("{\"js\":{\"cmd\":\"file:///etc/passwd\"}}") << "";
        QTest::newRow("not json") << QByteArray("<html>") << "";
        // The js member must be an object; a bare address in its place is not picked up.
        QTest::newRow("js not object") << QByteArray("{\"js\":\"http://s/e.ts\"}") << "";
    }

    void linkReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const auto url = StalkerAPI::parseLinkReply(body);
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    void convertsChannels()
    {
        const StalkerAPI::CategoryMap genres{{"1", "News"}, {"2", "Sport"}};
        // Indexes below count the channels that were kept, not the fixture entries, so a new entry
        // in the page can shift them.
        const auto channels = StalkerAPI::convertChannels(pageData("channels_page.json"), "http://p.example.net", genres);
        // "No Command" and the empty name are left out.
        QCOMPARE(channels.size(), 5);

        const Channel &news = channels[0];
        QCOMPARE(news.name, QStringLiteral("News One HD"));
        QCOMPARE(news.epgId, std::optional<QString>("101"));
        // The stream address is the cmd without its player word, while originalCmd keeps the full
        // text.
        QCOMPARE(news.streamURL, QUrl("http://localhost/ch/101_"));
        QCOMPARE(news.originalCmd, std::optional<QString>("ffrt http://localhost/ch/101_"));
        QCOMPARE(news.category, QStringLiteral("News"));
        QCOMPARE(news.logoURL, std::optional<QUrl>(QUrl("http://p.example.net/stalker_portal/misc/logos/320/101.png")));
        QVERIFY(news.isHD);
        QCOMPARE(news.resolution, std::optional<Resolution>(Resolution::hd));
        QCOMPARE(news.country, std::optional<QString>("UK"));
        QCOMPARE(news.bitrate, std::optional<qint64>(4500));
        QVERIFY(news.catchupSupported);
        QCOMPARE(news.catchupDays, std::optional<qint64>(7));
        QCOMPARE(news.streamType, std::optional<StreamType>(StreamType::live));
        QVERIFY(!news.streamId);

        QCOMPARE(channels[1].category, QStringLiteral("Sport")); // integer genre id
        QCOMPARE(channels[1].resolution, std::optional<Resolution>(Resolution::uhd));
        QVERIFY(channels[1].isHD);
        QVERIFY(channels[1].catchupSupported);
        QCOMPARE(channels[2].category, QStringLiteral("Films")); // unknown id falls to the name
        QCOMPARE(channels[2].resolution, std::optional<Resolution>(Resolution::sd));
        QVERIFY(!channels[2].catchupSupported); // "1" as text is not catch-up
        QCOMPARE(channels[3].category, QStringLiteral("Uncategorized"));
        QVERIFY(!channels[3].isHD);
        QCOMPARE(channels[4].resolution, std::optional<Resolution>(Resolution::fhd));
        QCOMPARE(channels[4].groupName, std::optional<QString>("Main"));
        // This id is the complete stream address, the same outcome as the full-address row in
        // textRules_data().
        QCOMPARE(channels[4].epgId,
                 std::optional<QString>("http://stream.example.net/play/live.php?mac=00:1A:79:00:00:01&stream=107&extension=ts"));
        QVERIFY(channels[4].streamURL.isValid());
        QVERIFY(channels[0].id != channels[1].id);
    }

    void convertsMovies()
    {
        const StalkerAPI::CategoryMap categories{{"10", "Action"}, {"11", "Comedy"}};
        // The base ends in a slash here, unlike in the channel test, and the poster addresses must
        // still have a single separator.
        const auto movies = StalkerAPI::convertMovies(pageData("movies_page.json"), "http://p.example.net/", categories);
        QCOMPARE(movies.size(), 5);

        const Movie &film = movies[0];
        QCOMPARE(film.title, QStringLiteral("Le Film"));
        // The video address is a placeholder built from the movie's id; the portal's own command
        // is kept separately in originalCmd.
        QCOMPARE(film.videoURL, QUrl("http://localhost/vod/501"));
        QCOMPARE(film.posterURL, std::optional<QUrl>(QUrl("http://p.example.net/stalker_portal/screenshots/501.jpg")));
        QCOMPARE(film.year, std::optional<qint64>(2019));
        QCOMPARE(film.rating, std::optional<double>(7.5));
        QCOMPARE(film.duration, std::optional<qint64>(120));
        // The second genre keeps its leading space, so entries are not trimmed. The outer
        // parentheses stop the preprocessor from reading the comma inside the braces as a macro
        // argument separator.
        QCOMPARE(film.genres, (QStringList{"Drama", " Comedy"}));
        QCOMPARE(film.description, QStringLiteral("A film."));
        QCOMPARE(film.originalCmd, std::optional<QString>("/media/501.mpg"));
        QCOMPARE(film.categoryId, std::optional<QString>("10"));
        QCOMPARE(film.categoryName, std::optional<QString>("Action"));

        const Movie &integerId = movies[1];
        // An integer id keeps its number in the placeholder link.
        QCOMPARE(integerId.videoURL, QUrl("http://localhost/vod/55"));
        QVERIFY(!integerId.posterURL); // empty "cover" decides
        QVERIFY(!integerId.rating);     // "7,5" is not a number
        QCOMPARE(integerId.duration, std::optional<qint64>(95));
        // A category name can be present without a category id, so code using a movie must not
        // assume that the two come together.
        QVERIFY(!integerId.categoryId);
        QCOMPARE(integerId.categoryName, std::optional<QString>("Comedy"));
        QVERIFY(integerId.genres.isEmpty());

        QCOMPARE(movies[2].videoURL, QUrl("http://localhost/vod/0"));
        QCOMPARE(movies[2].posterURL, std::optional<QUrl>(QUrl("http://img.example.net/noid.png")));
        QVERIFY(!movies[2].year);
        // The name is set but empty, which differs both from an absent optional and from the
        // Uncategorized of the next movie.
        QCOMPARE(movies[2].categoryName, std::optional<QString>(""));
        QCOMPARE(movies[3].categoryName, std::optional<QString>("Uncategorized"));
        QVERIFY(!movies[3].duration);
        QCOMPARE(movies[3].posterURL, std::optional<QUrl>(QUrl("http://p.example.net/shots/503.png")));
        QCOMPARE(movies[4].categoryName, std::optional<QString>("Docs"));
    }

    void oddItemsAreSkippedNotThePage()
    {
        // One page goes through all three converters, which differ in what they accept: the item
        // titled Array cmd counts as a movie but not as a channel.
        const QJsonArray items = pageData("odd_items_page.json");
        const auto channels = StalkerAPI::convertChannels(items, "http://p.example.net", {});
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels[0].name, "One");
        QCOMPARE(channels[1].name, "Six");
        const auto movies = StalkerAPI::convertMovies(items, "http://p.example.net", {});
        QCOMPARE(movies.size(), 3); // One, Array cmd and Six
        QCOMPARE(movies[1].title, "Array cmd");
        QCOMPARE(movies[2].videoURL, QUrl("http://localhost/vod/6"));
        QCOMPARE(StalkerAPI::convertSeries(items, "http://p.example.net", {}).size(), 3);

        // A list with one element of another shape keeps its objects; a list
        // of plain numbers is another shape altogether.
        QCOMPARE(portal::objectArray(QJsonArray{QJsonObject{{"a", 1}}, 5, QJsonObject{{"b", 2}}})->size(), 2);
        QVERIFY(!portal::objectArray(QJsonArray{1, 2, 3}));
        // An empty array is a valid list with no objects, so the optional is set; reading it as
        // another shape would turn an empty page into an error.
        QCOMPARE(portal::objectArray(QJsonArray{})->size(), 0);
    }

    void convertsSeries()
    {
        const StalkerAPI::CategoryMap categories{{"20", "Crime"}, {"21", "Kids"}};
        const auto series = StalkerAPI::convertSeries(pageData("series_page.json"), "http://p.example.net", categories);
        QCOMPARE(series.size(), 5);
        QCOMPARE(series[0].seriesId, std::optional<qint64>(1234));
        QCOMPARE(series[0].posterURL, std::optional<QUrl>(QUrl("http://p.example.net/covers/1234.jpg")));
        QCOMPARE(series[0].backdropURL, std::optional<QUrl>(QUrl("http://p.example.net/backdrops/1234.jpg")));
        QCOMPARE(series[0].year, std::optional<qint64>(2015));
        QCOMPARE(series[0].rating, std::optional<double>(8.1));
        QCOMPARE(series[0].genres, (QStringList{"Drama", "Comedy"}));
        QCOMPARE(series[0].categoryName, std::optional<QString>("Crime"));
        QCOMPARE(series[0].description, QStringLiteral("Plot text"));
        QCOMPARE(series[1].seriesId, std::optional<qint64>(123));
        QCOMPARE(series[1].categoryName, std::optional<QString>("Crime")); // first genre
        // A series without a usable id is still kept in the list, so seriesId has to be tested
        // before use.
        QVERIFY(!series[2].seriesId);
        QCOMPARE(series[3].seriesId, std::optional<qint64>(99));
        QCOMPARE(series[3].categoryId, std::optional<QString>("21"));
        QCOMPARE(series[3].categoryName, std::optional<QString>("Kids"));
        QCOMPARE(series[3].rating, std::optional<double>(6.0));
        QCOMPARE(series[3].posterURL, std::optional<QUrl>(QUrl("http://img.example.net/99.jpg")));
        // This is a list holding one empty string, not an empty list.
        QCOMPARE(series[4].genres, QStringList{""});
        QCOMPARE(series[4].categoryName, std::optional<QString>(""));
    }

    // Season defaults to 1 and episode to position + 1, since position counts from zero. Most rows
    // give only one of the two numbers, so the other shows its default.
    void seasonAndEpisodeNumbers_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("position");
        QTest::addColumn<qint64>("season");
        QTest::addColumn<qint64>("episode");
        QTest::newRow("integers") << QByteArray("{\"season\":2,\"episode\":4}") << 0 << qint64(2) << qint64(4);
        QTest::newRow("texts") << QByteArray("{\"season\":\"3\",\"episode_number\":\"5\"}") << 0 << qint64(3) << qint64(5);
        // Integer fields are searched before text fields, so season_number 5 wins over season "7".
        QTest::newRow("integers before texts") << QByteArray("{\"season_number\":5,\"season\":\"7\"}") << 0 << qint64(5)
                                               << qint64(1);
        // Text that is not a number does not end the search: "x" is passed over and "4" is used.
        QTest::newRow("bad text falls through") << QByteArray("{\"season\":\"x\",\"season_number\":\"4\"}") << 0
                                                << qint64(4) << qint64(1);
        // Zero is a real season number and must not be mistaken for a missing one.
        QTest::newRow("zero season") << QByteArray("{\"season\":0}") << 0 << qint64(0) << qint64(1);
        QTest::newRow("marker in name") << QByteArray("{\"name\":\"Show S02E05\"}") << 0 << qint64(2) << qint64(5);
        QTest::newRow("season word") << QByteArray("{\"name\":\"season 3 Episode 4\"}") << 0 << qint64(3) << qint64(4);
        // The upper-case words match no pattern, so both defaults apply: season 1 and, at position
        // 2, episode 3.
        QTest::newRow("case-sensitive") << QByteArray("{\"name\":\"SEASON 3 EP 5\"}") << 2 << qint64(1) << qint64(3);
        // A name that is present but empty is still the text searched, so the marker in title is
        // not seen. Position 9 then gives episode 10.
        QTest::newRow("empty name shadows title") << QByteArray("{\"name\":\"\",\"title\":\"S04E01\"}") << 9 << qint64(1)
                                                  << qint64(10);
        // The field called number counts only as a JSON integer. The text "7" is ignored and
        // position 0 gives episode 1, while the next row yields 7.
        QTest::newRow("number integer only") << QByteArray("{\"number\":\"7\"}") << 0 << qint64(1) << qint64(1);
        QTest::newRow("number integer") << QByteArray("{\"number\":7}") << 0 << qint64(1) << qint64(7);
        QTest::newRow("ep5") << QByteArray("{\"title\":\"ep5\"}") << 0 << qint64(1) << qint64(5);
    }

    void seasonAndEpisodeNumbers()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, position);
        QFETCH(qint64, season);
        QFETCH(qint64, episode);
        const QJsonObject r = QJsonDocument::fromJson(record).object();
        QCOMPARE(StalkerAPI::extractSeasonNumber(r), season);
        QCOMPARE(StalkerAPI::extractEpisodeNumber(r, position), episode);
    }

    // Each record is tested against series 5. A readable series id decides alone; only without one
    // do the other keys matter.
    void episodeItemFilter_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same series") << QByteArray("{\"series_id\":5}") << true;
        // The cmd would be enough by itself, but the id of another series overrules it.
        QTest::newRow("other series with cmd") << QByteArray("{\"series_id\":6,\"cmd\":\"x\"}") << false;
        QTest::newRow("text id falls to movie_id") << QByteArray("{\"series_id\":\"abc\",\"movie_id\":\"5\"}") << true;
        QTest::newRow("cmd only") << QByteArray("{\"cmd\":\"x\"}") << true;
        // The presence of the key is what counts, not its value, so null is enough.
        QTest::newRow("null season key") << QByteArray("{\"season\":null}") << true;
        QTest::newRow("name and id only") << QByteArray("{\"name\":\"x\",\"id\":\"5\"}") << false;
    }

    void episodeItemFilter()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, kept);
        QCOMPARE(StalkerAPI::isEpisodeItem(QJsonDocument::fromJson(record).object(), 5), kept);
    }

    void seasonEntries()
    {
        // A command can also be base64 text around a JSON object with season fields; it is built
        // here so that the content stays readable.
        const QString cmd = QString::fromLatin1(QByteArray("{\"season_num\":2,\"type\":\"series\"}").toBase64());
        const QJsonObject named = obj("{\"name\":\"Sezona 1\"}");
        const QJsonObject plainCmd = obj("{\"name\":\"Extras\",\"cmd\":\"ffrt http://x\"}");
        QVERIFY(StalkerAPI::isSeasonEntry(named));
        // The name is the same as in plainCmd, so the encoded command alone makes this a season.
        // In named it is the name alone that does.
        QVERIFY(StalkerAPI::isSeasonEntry(QJsonObject{{"name", "Extras"}, {"cmd", cmd}}));
        QVERIFY(!StalkerAPI::isSeasonEntry(plainCmd));
    }

    void parsesEpisodeRecords()
    {
        // Four records in mixed order: they are grouped by season, the seasons come out ascending,
        // and the second record for season 2 episode 1 is dropped because the first one wins.
        const auto seasons = StalkerAPI::parseEpisodeItems(
            objs("[{\"season\":2,\"episode\":1,\"name\":\"S02E01 - Back\",\"cmd\":\"http://s/play?stream=42&x=1\",\"movie_image\":\"\",\"screenshot_uri\":\"/x.png\",\"duration\":\"45\"},{\"season\":1,\"episode\":2,\"name\":\"\",\"title\":\"Ignored\",\"id\":77},{\"season\":2,\"episode\":1,\"name\":\"Duplicate\"},{\"season\":1,\"episode\":3,\"cmd\":\"http://s/play?stream=\"}]"),
            5, "http://p");
        QCOMPARE(seasons.size(), 2);
        QCOMPARE(seasons[0].number, 1);
        QCOMPARE(seasons[0].name, std::optional<QString>("Season 1"));
        QCOMPARE(seasons[1].number, 2);
        QCOMPARE(seasons[1].episodes.size(), 1);

        const Episode &back = seasons[1].episodes[0];
        QCOMPARE(back.title, QStringLiteral("Back"));
        QCOMPARE(back.fileId, QStringLiteral("http://s/play?stream=42&x=1"));
        // The id is the stream parameter of the cmd, cut at the next &.
        QCOMPARE(back.episodeId, std::optional<QString>("42"));
        QVERIFY(!back.thumbnailURL); // empty "movie_image" decides
        QCOMPARE(back.duration, std::optional<qint64>(45));
        // The address is made of series id, season and episode: 5, 2 and 1.
        QCOMPARE(back.videoURL, QUrl("stalker://series/5/2/1"));
        QCOMPARE(back.cmd, std::optional<QString>("http://s/play?stream=42&x=1"));

        const Episode &numeric = seasons[0].episodes[0];
        // The empty name is kept as the title; the record's title field does not replace it.
        QCOMPARE(numeric.title, QString());
        // With no cmd the record's id serves as fileId, and the integer 77 is turned into text.
        QCOMPARE(numeric.fileId, QStringLiteral("77"));
        QVERIFY(!numeric.episodeId);
        // A stream parameter without a value gives a set but empty id, whereas a record without a
        // cmd, as above, gives none.
        QCOMPARE(seasons[0].episodes[1].episodeId, std::optional<QString>(""));

        const auto bare = StalkerAPI::parseEpisodeItems(objs("[{\"season\":1,\"episode\":3}]"), 5, "http://p");
        // With neither cmd nor id, the key is composed from series 5, season 1 and episode 3.
        QCOMPARE(bare[0].episodes[0].fileId, QStringLiteral("5_s1_e3"));
    }

    void parsesSeasonLists()
    {
        // Of four listed seasons two survive. Season 2 has no episodes, and the only episode of
        // season 4 belongs to series 9, not 5. The rest are sorted, so season 1 comes before
        // season 3 although it is listed second.
        const auto seasons = StalkerAPI::parseSeasonList(objs("[{\"season_number\":3,\"episodes\":[{\"season\":1,\"episode\":1,\"cmd\":\"a\"},{\"season\":1,\"episode\":2,\"cmd\":\"b\"},{\"season\":2,\"episode\":1,\"cmd\":\"c\"}]},{\"season_number\":1,\"name\":\"Pilot season\",\"episodes\":[{\"series_id\":5,\"episode\":1}]},{\"season_number\":2},{\"season_number\":4,\"episodes\":[{\"series_id\":9,\"episode\":1}]}]"),
                                                          5, "http://p");
        QCOMPARE(seasons.size(), 2);
        QCOMPARE(seasons[0].name, std::optional<QString>("Pilot season"));
        QCOMPARE(seasons[1].number, 3);
        QCOMPARE(seasons[1].name, std::optional<QString>("Season 3"));
        // Season 3 lists three episodes, but only a and b, which both say season 1, are taken; c
        // says season 2 and is left out.
        QCOMPARE(seasons[1].episodes.size(), 2);
        // The episodes keep the season from their own record, so this can differ from the number
        // of the season that holds them.
        QCOMPARE(seasons[1].episodes[0].seasonNumber, std::optional<qint64>(1));
    }
};

// Creates a main() with a core application only, so the tests need no display. The moc file has to
// be included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestStalkerParsing)
#include "tst_stalker_parsing.moc"

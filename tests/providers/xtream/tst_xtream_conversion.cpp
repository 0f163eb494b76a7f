/*
 * Checks the path from the JSON an Xtream panel sends to the values the app shows: decoding with
 * the xtream:: functions, conversion into channels, movies, series and seasons by XtreamAPI, and
 * the texts for expiry and errors. The tests are table driven: a slot ending in _data fills rows,
 * and the slot of the same name runs once per row. Two routes through the code are held against
 * each other, decoding a list and converting its items one by one, and reading the whole body in
 * one call. The logo service setting and the interface language are shared by the whole process,
 * so the tests that change them put them back on leaving.
 */
#include "app/LanguageManager.h"
#include "model/Error.h"
#include "providers/http/UrlHelpers.h"
#include "providers/xtream/XtreamAPI.h"
#include "providers/xtream/XtreamResponses.h"

#include <QScopeGuard>
#include <QtTest/QTest>

using namespace kalvane;

namespace {
const XtreamAPI::EncodedAccount kAccount{QStringLiteral("http://h:8080"), QStringLiteral("u"), QStringLiteral("p")};
}

// Qt Test finds the tests through the private slots, so a new test has to be declared here, and
// its table slot must carry the same name plus _data or it is not used as the table.
class TestXtreamConversion : public QObject
{
    Q_OBJECT
private slots:
    void encodeCredential_data();
    void encodeCredential();
    void pathSegments();
    void countryAndLanguage_data();
    void countryAndLanguage();
    void quality_data();
    void quality();
    void genres_data();
    void genres();
    void movieDuration_data();
    void movieDuration();
    void movieConversion();
    void liveConversion();
    void addressesKeptAsText_data();
    void addressesKeptAsText();
    void liveGuideId_data();
    void liveGuideId();
    void seriesConversion();
    void seasonsAndEpisodes();
    void seriesInfoMembers_data();
    void seriesInfoMembers();
    void looseMembers_data();
    void looseMembers();
    void oneBadItemKeepsTheList();
    void malformedJson_data();
    void malformedJson();
    void readerValues();
    void errorReply_data();
    void errorReply();
    void daysRemaining_data();
    void daysRemaining();
    void formattedExpiry_data();
    void formattedExpiry();
    void apiErrorTexts();
    void bigListsReadAsTheyGo();
};

// Eight characters are escaped and the rest pass unchanged, letters outside ASCII and "/"
// included. A "/" is left alone here because these values go into a query; encodePathSegment is
// the one that escapes it.
void TestXtreamConversion::encodeCredential_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << "ana" << "ana";
    QTest::newRow("amp equals space") << "a&b=c d" << "a%26b%3Dc%20d";
    // The percent sign has to be escaped before the others or in the same pass. If "&" were
    // replaced first, its "%26" would be escaped again into "%2526".
    QTest::newRow("percent first") << "x%26" << "x%2526";
    QTest::newRow("all eight") << "%&+=?@ #" << "%25%26%2B%3D%3F%40%20%23";
    QTest::newRow("others pass") << "a/b:c;d,ž" << "a/b:c;d,ž";
}

// The comparison is exact, so the case of the hex digits counts too: "%3d" in place of "%3D" would
// fail.
void TestXtreamConversion::encodeCredential()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(XtreamAPI::encodeCredential(text), encoded);
}

// Covers the two ways an account enters an address: as query values of player_api.php, and as path
// segments of a stream URL, where more characters have a meaning and must be escaped.
void TestXtreamConversion::pathSegments()
{
    // The server URL is used exactly as given.
    QCOMPARE(XtreamAPI::requestURLText("u", "p", "http://h/", "&action=x"),
             "http://h//player_api.php?username=u&password=p&action=x");
    // Each of the three would end the segment if left bare: "/" starts the next one, "#" the
    // fragment and "?" the query.
    QCOMPARE(XtreamAPI::encodePathSegment("p/a#s?w"), "p%2Fa%23s%3Fw");
    QCOMPARE(XtreamAPI::encodePathSegment("a\\b"), "a%5Cb");
    // Two bare dots as a segment mean the parent folder when a URL is resolved, so the dots
    // themselves are escaped although they are ordinary characters elsewhere.
    QCOMPARE(XtreamAPI::encodePathSegment(".."), "%2E%2E");
    // A password with "/" stays one path segment of the stream URL.
    const XtreamAPI::EncodedAccount account{"http://h", XtreamAPI::encodePathSegment("u"),
                                            XtreamAPI::encodePathSegment("p/../x#?")};
    // Only the id and the name are set. With no container or guide data given, the address still
    // comes out complete, with the fixed .m3u8 ending.
    xtream::StreamData s;
    s.streamId = 5;
    s.name = "A";
    const auto channel = XtreamAPI::convertStream(s, {}, account);
    QVERIFY(channel);
    QCOMPARE(channel->streamURL.toString(QUrl::FullyEncoded), "http://h/live/u/p%2F..%2Fx%23%3F/5.m3u8");
    // The path begins with "/", so the split gives an empty first part, then "live", "u", the
    // password and "5.m3u8", five in all. An unescaped "/" in the password would raise the count.
    QCOMPARE(channel->streamURL.path(QUrl::FullyEncoded).split('/').size(), 5);
    QVERIFY(channel->streamURL.fragment().isEmpty() && channel->streamURL.query().isEmpty());
}

// Country names are expected in Croatian whatever language the category is written in, while
// languages are two-letter codes: "DE: Deutschland" gives "Njemačka" and "de".
void TestXtreamConversion::countryAndLanguage_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("country");  // empty: none
    QTest::addColumn<QString>("language"); // empty: none
    QTest::newRow("croatia") << "HR | Hrvatska" << "Hrvatska" << "hr";
    // A category can name a language without a country, so the two lookups must be able to succeed
    // separately.
    QTest::newRow("english, no country") << "ENGLISH MOVIES" << "" << "en";
    QTest::newRow("german") << "DE: Deutschland" << "Njemačka" << "de";
    QTest::newRow("croatian letters") << "ŠPANJOLSKA liga" << "Španjolska" << "es";
    QTest::newRow("none") << "Dokumentarni" << "" << "";
    // The text names a country but no language. The country found first is handed to the language
    // lookup, and "de" is wanted from it.
    QTest::newRow("switzerland speaks de") << "Switzerland" << "Švicarska" << "de";
}

// The order matters: the country is looked up first because the language lookup takes it as its
// second argument. A missing result is compared as an empty string, so an empty string returned in
// place of none would pass as well.
void TestXtreamConversion::countryAndLanguage()
{
    QFETCH(QString, category);
    QFETCH(QString, country);
    QFETCH(QString, language);
    const auto c = XtreamAPI::countryFromCategory(category);
    QCOMPARE(c.value_or(QString()), country);
    QCOMPARE(XtreamAPI::languageFromCategory(category, c).value_or(QString()), language);
}

// Pairs two separate answers about a name: whether it counts as HD, and which resolution it
// states. "News SD" states a resolution and still is not HD, while "Kanal 1" gives neither.
void TestXtreamConversion::quality_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hd");
    QTest::addColumn<int>("resolution"); // -1: none
    QTest::newRow("4k") << "Sport 4K" << true << int(Resolution::uhd);
    QTest::newRow("fhd") << "Kino FHD" << true << int(Resolution::fhd);
    QTest::newRow("1080") << "Film 1080p" << true << int(Resolution::fhd);
    QTest::newRow("720") << "Film 720" << true << int(Resolution::hd);
    QTest::newRow("sd") << "News SD" << false << int(Resolution::sd);
    QTest::newRow("plain") << "Kanal 1" << false << -1;
    // Letters outside Latin, here "Š" and the Cyrillic pair before "HD", must not stop the search
    // from reaching the marker.
    QTest::newRow("not latin") << "Šport ТВ HD" << true << int(Resolution::hd);
    // U+212A is the Kelvin sign, which Unicode case folding turns into "k". A caseless match
    // therefore has to read this name as 4K, which a plain ASCII comparison would miss.
    QTest::newRow("kelvin sign") << "Sport 4\u212A" << true << int(Resolution::uhd);
    // The marker stands at position 200, in mixed case and joined to the letters before it, so
    // neither a length limit nor a demand for a word boundary may hide it.
    QTest::newRow("long name") << QString(200, QLatin1Char('x')) + "Fhd" << true << int(Resolution::fhd);
    QTest::newRow("capitals") << "NEWS 480" << false << int(Resolution::sd);
}

// The resolution is compared as an int so that "none" can be written as -1 in the table, next to
// the values of the enum.
void TestXtreamConversion::quality()
{
    QFETCH(QString, name);
    QFETCH(bool, hd);
    QFETCH(int, resolution);
    QCOMPARE(XtreamAPI::isHDName(name), hd);
    const auto r = XtreamAPI::resolutionFromName(name);
    QCOMPARE(r ? int(*r) : -1, resolution);
}

void TestXtreamConversion::genres_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("genres");
    // Comma, slash, bar and semicolon all separate. The pieces are trimmed and the blank ones
    // after "|" and ";" are dropped, which leaves three genres of the five pieces.
    QTest::newRow("mixed separators") << "Drama, Action/Comedy | ;" << QStringList{"Drama", "Action", "Comedy"};
    QTest::newRow("duplicates stay") << "A;A" << QStringList{"A", "A"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("line breaks trimmed") << "\nSci-Fi\n" << QStringList{"Sci-Fi"};
}

// The check with no text at all does not depend on the row. It shows that a missing member and an
// empty text both end as an empty list.
void TestXtreamConversion::genres()
{
    QFETCH(QString, text);
    QFETCH(QStringList, genres);
    QCOMPARE(XtreamAPI::parseGenres(text), genres);
    QVERIFY(XtreamAPI::parseGenres(std::nullopt).isEmpty());
}

// The accepted forms all come down to whole minutes. A text without digits has no duration, which
// is kept apart from a duration of zero by the -1 in the table.
void TestXtreamConversion::movieDuration_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minutes"); // -1: none
    QTest::newRow("h:mm:ss") << "01:45:00" << 105;
    // 2 * 60 + 5 = 125. The 59 seconds are dropped, not rounded up to a further minute.
    QTest::newRow("single-digit hours") << "2:05:59" << 125;
    QTest::newRow("minutes text") << "120 min" << 120;
    // 1 * 60 + 30 = 90. The unit letters decide how the numbers count, since a bare number such as
    // "95" is taken as minutes.
    QTest::newRow("hours and minutes") << "1h 30m" << 90;
    QTest::newRow("hours only") << "2h" << 120;
    QTest::newRow("number") << "95" << 95;
    QTest::newRow("no digits") << "n/a" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestXtreamConversion::movieDuration()
{
    QFETCH(QString, text);
    QFETCH(int, minutes);
    const auto d = XtreamAPI::parseDurationMinutes(text);
    QCOMPARE(d ? int(*d) : -1, minutes);
}

// One item is converted several times with fields changed in between, so the steps depend on their
// order: what an earlier step set stays in force until it is changed. The last step uses a port
// above 65535, which QUrl refuses, and expects no movie at all.
void TestXtreamConversion::movieConversion()
{
    VodItem item;
    item.streamId = 42;
    item.name = "Film";
    item.year = "2019";
    item.rating = "7.5";
    item.categoryId = "20";
    item.categoryName = "Other";
    // The blanks around the address are deliberate; the poster URL must come out without them.
    item.streamIcon = " http://img.test/p.jpg ";
    // The category map has a name for id "20", and that name replaces the "Other" the item
    // carries. No container is set yet, so the address ends in the default mp4.
    auto m = XtreamAPI::convertMovie(item, {{"20", "Filmovi"}}, kAccount);
    QVERIFY(m);
    QCOMPARE(m->videoURL.toString(), "http://h:8080/movie/u/p/42.mp4");
    QCOMPARE(m->categoryName, "Filmovi");
    QCOMPARE(m->categoryId, "20");
    QCOMPARE(m->year, 2019);
    QCOMPARE(m->rating, 7.5);
    QCOMPARE(m->streamId, "42");
    QCOMPARE(m->posterURL, QUrl("http://img.test/p.jpg"));
    QCOMPARE(m->description, "");
    QVERIFY(!m->isFavorite && !m->id.isNull());

    // From here the item names its own container, while the year "19a" and the rating "7,5" are
    // not whole numbers or decimals as a strict reader takes them. Both must become absent, not 19
    // or 7.
    item.containerExtension = "mkv";
    item.year = "19a";
    item.rating = "7,5";
    // With an empty map the name inside the item is the next choice, so the category goes back to
    // "Other".
    m = XtreamAPI::convertMovie(item, {}, kAccount);
    QCOMPARE(m->videoURL.toString(), "http://h:8080/movie/u/p/42.mkv");
    QCOMPARE(m->categoryName, "Other");
    QVERIFY(!m->year && !m->rating);

    // With neither a map entry nor a name of its own the movie falls to the fixed "Uncategorized".
    item.categoryName.reset();
    QCOMPARE(XtreamAPI::convertMovie(item, {}, kAccount)->categoryName, "Uncategorized");
    // A server URL that cannot make a URL skips the element.
    QVERIFY(!XtreamAPI::convertMovie(item, {}, {"http://h:99999999", "u", "p"}));
}

// A list's channels, movies and series keep their addresses as text, which
// reads back as the address each item alone converts to: the odd ones real
// panels send included, and odd ones after plain ones of the same host,
// which the list reads without parsing.
void TestXtreamConversion::addressesKeptAsText_data()
{
    // The kind chooses the decoder and the converter, so one row of addresses can be run for
    // channels, movies and series alike.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<QString>("cdn"); // a logo service configured for the row
    QTest::addColumn<QStringList>("extensions"); // of the movies, in turn; none: the default
    // Turns one description into three rows, one for each kind. The logo service and the
    // extensions are optional, and a row without them leaves the settings and the member out.
    auto add = [](const char *name, const QString &server, const QStringList &icons, const QString &cdn = {},
                  const QStringList &extensions = {}) {
        for (const char *kind : {"live", "movie", "series"})
            QTest::addRow("%s: %s", kind, name) << kind << server << icons << cdn << extensions;
    };
    const QString plain = QStringLiteral("http://logo.example/a.png");
    add("plain", "http://h:8080", {plain, plain, plain});
    // The same address is repeated three times, so that an item which follows another of the same
    // host gets tested as well as the first one.
    add("space and query", "http://h:8080", QStringList(3, "http://logo.example:81/my logo.png?w=100&h=50#x"));
    add("escaped and non-latin", "https://panel.example", QStringList(3, "http://logo.example/%C5%A1port/Šport.png"));
    add("address host", "http://[::1]:25461", QStringList(3, "http://[::1]:8000/i/1.png"));
    add("host only", "http://h", QStringList(3, "http://logo.example"));
    // A plain address comes first, then ones that need escaping, trimming or resolving, and a
    // plain one last. This shows that an odd address is not rushed through on the strength of its
    // host, and that the plain one after it still reads properly.
    add("odd after plain on one host", "http://h:8080",
        {plain, "http://logo.example/my logo.png", "http://logo.example/b.png?w=1", "http://logo.example/%41.png",
         "http://logo.example/Šport.png", " http://logo.example/c.png ", "http://logo.example/x/../d.png",
         "http://logo.example/", "http://logo.example/e.png#f", "http://logo.example/f.png"});
    // The hosts alternate, so anything remembered from the item before would be wrong at each
    // step.
    add("hosts change", "http://h:8080",
        {"http://a.example/1.png", "http://b.example/2.png", "http://a.example/3.png", "http://b.example/4.png"});
    // QUrl puts the host in lower case, so copying the text as it came would keep "LOGO.example"
    // and differ from the converted address.
    add("host spelt in capitals", "http://h:8080", {"http://LOGO.example/a.png", "http://LOGO.example/b.png"});
    // No result is written down for the two ftp addresses. The row asks that the list and the
    // single conversion agree on whether there is an image, and that the web address after them
    // still works.
    add("not a web image", "http://h:8080", {"ftp://logo.example/a.png", "ftp://logo.example/b.png", plain});
    // An empty and a blank address stand between two plain ones, so a missing image must not
    // disturb what the next item gets.
    add("empty and blank", "http://h:8080", {plain, "", "   ", plain});
    // These have no scheme, and some of them have no host. As elsewhere in this table, the single
    // conversion sets what the list has to give.
    add("relative", "http://h:8080", {"/i/a.png", "i/b.png", "//logo.example/c.png", "//logo.example/d.png", plain});
    // Mixes a subdomain of the logo service with the bare domain, and one path that already holds
    // the icons/png folder, since the configured service may change how such addresses are
    // written.
    add("logo service folder", "http://h:8080",
        {"http://x.iconcdn.test/a.png", "http://x.iconcdn.test/icons/png/b.png", "http://iconcdn.test/c.png",
         "http://iconcdn.test/d.png"},
        "iconcdn.test");
    add("server with a slash", "http://h:8080/", {plain, plain});
    add("server in capitals", "HTTP://H:8080", {plain, plain});
    add("server with a query", "http://h:8080/p?x=1#y", {plain, plain});
    // Seven icons go with seven extensions, one for each item. Blanks, a query, a letter outside
    // ASCII and an empty text sit between ordinary ones, so the address must be worked out afresh
    // for each movie.
    add("odd containers", "http://h:8080", QStringList(7, plain), {},
        {"mkv", "mp4", "m p4", "mkv?x=1#y", "mkü", "", "mkv"});
}

// Builds one JSON list from the row, reads it by both routes and compares item by item: decode and
// convert singly into `alone`, and the whole body at once into `listed`.
void TestXtreamConversion::addressesKeptAsText()
{
    QFETCH(QString, kind);
    QFETCH(QString, server);
    QFETCH(QStringList, icons);
    QFETCH(QString, cdn);
    QFETCH(QStringList, extensions);
    // Must come before both conversions, because the logo service is a process-wide setting and
    // not an argument of the calls.
    if (!cdn.isEmpty())
        setLogoCdn(cdn, QStringLiteral("png"));
    // A failed QVERIFY or QCOMPARE returns from the middle of the function. The guard clears the
    // setting on that way out too, so later rows and tests start without a logo service.
    const auto noCdn = qScopeGuard([] { setLogoCdn({}, {}); });
    // User and password are already escaped. A second escaping would turn "%20" into "%2520" and
    // "%26" into "%2526".
    const XtreamAPI::EncodedAccount account{server, QStringLiteral("us%20er"), QStringLiteral("p%26w")};
    // One id for each icon, and the longest row has ten icons, so a longer row needs more ids here
    // or the loop reads past the end. A negative id is included, and 9007199254740993 is 2^53 + 1,
    // which a double cannot hold exactly.
    const qint64 ids[] = {1, 250000, -7, 9007199254740993LL, 42, 3, 4, 5, 6, 7};
    const QString idKey = kind == "series" ? "series_id" : "stream_id";
    const QString iconKey = kind == "series" ? "cover" : "stream_icon";
    QByteArray body = "[";
    for (int i = 0; i < icons.size(); ++i) {
        if (i > 0)
            body += ',';
        // The id fills both places marked %2. The icon goes in last, because an escape inside it,
        // such as "%41", would be taken for a marker by a later arg(). Its slashes are written as
        // "\/", which JSON allows, so the reader has to unescape the address before using it.
        QString item = QStringLiteral(R"({"%1":%2,"name":"C%2","%3":"%4","category_id":"1")")
                           .arg(idKey)
                           .arg(ids[i])
                           .arg(iconKey, QString(icons[i]).replace(QLatin1Char('/'), QLatin1String("\\/")));
        // The extensions are taken in turn, starting over when there are fewer of them than items.
        // An empty list leaves the member out, which lets the default apply.
        if (!extensions.isEmpty())
            item += QStringLiteral(R"(,"container_extension":"%1")").arg(extensions[i % extensions.size()]);
        body += (item + '}').toUtf8();
    }
    body += ']';
    // What each item alone converts to, and what the list keeps; an address
    // held as a parsed QUrl has no text.
    struct Addresses
    {
        // Both may be absent: a series has no stream of its own, and an item may come without a
        // usable image.
        std::optional<UrlText> stream, image;
    };
    QList<Addresses> alone, listed;
    if (kind == "live") {
        const QList<xtream::StreamData> streams = xtream::decodeStreams(body);
        for (const auto &s : streams) {
            const auto c = XtreamAPI::convertStream(s, {}, account);
            QVERIFY(c);
            alone.append({c->streamURL, c->logoURL});
        }
        for (const Channel &c : XtreamAPI::channelsFromBody(body, {}, account))
            listed.append({c.streamURL, c.logoURL});
    } else if (kind == "movie") {
        for (const VodItem &item : xtream::decodeVodItems(body)) {
            const auto m = XtreamAPI::convertMovie(item, {}, account);
            QVERIFY(m);
            alone.append({UrlText(m->videoURL), m->posterURL ? std::optional<UrlText>(*m->posterURL) : std::nullopt});
        }
        for (const Movie &m : XtreamAPI::moviesFromBody(body, {}, account))
            listed.append({UrlText(m.videoURL), m.posterURL ? std::optional<UrlText>(*m.posterURL) : std::nullopt});
    } else {
        for (const auto &s : xtream::decodeSeriesList(body)) {
            const Series one = XtreamAPI::convertSeries(s, {});
            alone.append({std::nullopt, one.posterURL ? std::optional<UrlText>(*one.posterURL) : std::nullopt});
        }
        for (const Series &s : XtreamAPI::seriesFromBody(body, {}))
            listed.append({std::nullopt, s.posterURL ? std::optional<UrlText>(*s.posterURL) : std::nullopt});
    }
    // Both counts are checked before the loop. If one route dropped an item, the pairs below would
    // be shifted or the index would run past the end.
    QCOMPARE(alone.size(), icons.size());
    QCOMPARE(listed.size(), icons.size());
    for (int i = 0; i < icons.size(); ++i) {
        // Presence is compared first, so that the dereferences below are reached with a value on
        // both sides.
        QCOMPARE(listed[i].stream.has_value(), alone[i].stream.has_value());
        if (alone[i].stream) {
            // Non-empty text is the sign that the list kept the address as text and did not store
            // a parsed QUrl.
            QVERIFY(!listed[i].stream->text().isEmpty());
            QCOMPARE(listed[i].stream->toUrl(), alone[i].stream->toUrl());
            QCOMPARE(listed[i].stream->text(), alone[i].stream->toUrl().toEncoded());
            QVERIFY(listed[i].stream->toUrl().isValid());
        }
        QCOMPARE(listed[i].image.has_value(), alone[i].image.has_value());
        if (alone[i].image) {
            QVERIFY(!listed[i].image->text().isEmpty());
            QCOMPARE(listed[i].image->toUrl(), alone[i].image->toUrl());
            QCOMPARE(listed[i].image->text(), alone[i].image->toUrl().toEncoded());
        }
    }
}

// Uses one stream whose fields are changed between conversions, so each block builds on the state
// the last one left. It follows the choice of category name and the rules for catch-up.
void TestXtreamConversion::liveConversion()
{
    xtream::StreamData s;
    s.streamId = 7;
    s.name = "Sport HD";
    s.categoryId = "7";
    s.categoryName = "Other";
    s.tvArchive = 1;
    s.tvArchiveDays = 3;
    // The name from the map replaces "Other" and goes into both the category and the group name.
    // No guide id is set, so the stream id 7 serves as the guide id as well.
    auto c = XtreamAPI::convertStream(s, {{"7", "Sport HD"}}, kAccount);
    QCOMPARE(c->category, "Sport HD");
    QCOMPARE(c->groupName, "Sport HD");
    QCOMPARE(c->groupId, "7");
    QCOMPARE(c->streamURL.toString(), "http://h:8080/live/u/p/7.m3u8");
    QCOMPARE(c->epgId, "7");
    QCOMPARE(c->streamId, "7");
    QVERIFY(c->catchupSupported);
    QCOMPARE(c->catchupDays, 3);
    QCOMPARE(c->catchupType, CatchupType::xtream);
    QCOMPARE(c->streamType, StreamType::live);

    // Real panels send the depth as "tv_archive_duration"; it wins when both come.
    s.tvArchiveDays.reset();
    s.tvArchiveDuration = 7;
    c = XtreamAPI::convertStream(s, {}, kAccount);
    QVERIFY(c->catchupSupported);
    QCOMPARE(c->catchupDays, 7);
    // Now both depths are present, 3 and 7, and 7 from tvArchiveDuration must win.
    s.tvArchiveDays = 3;
    QCOMPARE(XtreamAPI::convertStream(s, {}, kAccount)->catchupDays, 7);
    // Removed again so that the next block goes back to reading the 3 days from tvArchiveDays.
    s.tvArchiveDuration.reset();

    // With the archive flag at 0 there is no catch-up and no catch-up type, yet the depth of 3
    // days is still passed on. Code that uses the depth has to look at catchupSupported first.
    s.tvArchive = 0;
    c = XtreamAPI::convertStream(s, {}, kAccount);
    QCOMPARE(c->category, "Other");
    QVERIFY(!c->catchupSupported);
    QCOMPARE(c->catchupDays, 3);
    QVERIFY(!c->catchupType);

    s.categoryName.reset();
    // The flag is not read as "anything but zero": 1 turned catch-up on above, and 2 must leave it
    // off.
    s.tvArchive = 2;
    c = XtreamAPI::convertStream(s, {}, kAccount);
    QCOMPARE(c->category, "Uncategorized");
    QVERIFY(!c->catchupSupported);
}

// Real panels name each stream's guide channel in "epg_channel_id", the key
// their xmltv.php uses; the stream id stands in only when it says nothing.
void TestXtreamConversion::liveGuideId_data()
{
    // Rows that give "7" fall back to the stream id: empty or blank text, null, an object and a
    // missing member. Usable text is kept with its capitals and inner spaces, and a number is
    // taken as text.
    QTest::addColumn<QByteArray>("member"); // the JSON after "epg_channel_id":, empty for none
    QTest::addColumn<QString>("epgId");
    QTest::newRow("guide id") << QByteArray("\"bbc1.uk\"") << "bbc1.uk";
    QTest::newRow("guide id with capitals and spaces") << QByteArray("\"HRT 1.hr\"") << "HRT 1.hr";
    QTest::newRow("number") << QByteArray("301") << "301";
    QTest::newRow("empty text") << QByteArray("\"\"") << "7";
    QTest::newRow("blank text") << QByteArray("\"  \"") << "7";
    QTest::newRow("null") << QByteArray("null") << "7";
    QTest::newRow("object") << QByteArray("{}") << "7";
    QTest::newRow("missing") << QByteArray() << "7";
}

void TestXtreamConversion::liveGuideId()
{
    QFETCH(QByteArray, member);
    QFETCH(QString, epgId);
    QByteArray item = R"({"num":1,"name":"BBC One HD","stream_type":"live","stream_id":7,"stream_icon":"",)";
    // A default-built QByteArray is null, while the one for empty text holds two quote characters.
    // Only the "missing" row therefore leaves the member out of the JSON.
    if (!member.isNull())
        item += R"("epg_channel_id":)" + member + ',';
    item += R"("category_id":"3","tv_archive":0})";
    const auto streams = xtream::decodeStreams('[' + item + ']');
    QCOMPARE(streams.size(), 1);
    const auto c = XtreamAPI::convertStream(streams.first(), {}, kAccount);
    QVERIFY(c);
    QCOMPARE(c->epgId, std::optional<QString>(epgId));
    // What favourites, resume points and stream links are keyed by stays the stream id.
    QCOMPARE(c->streamId, std::optional<QString>("7"));
    QCOMPARE(c->streamURL.toString(), "http://h:8080/live/u/p/7.m3u8");
}

// Series follow other category rules than movies and channels: the name in the item comes first,
// and the map is asked when that name is empty.
void TestXtreamConversion::seriesConversion()
{
    xtream::SeriesData s;
    s.seriesId = 9;
    s.name = "S";
    s.categoryId = "31";
    s.categoryName = "";
    s.releaseDate = "2019-05-01";
    s.rating = "8.0";
    s.cover = "http://img.test/c.jpg";
    // The item's own category name is empty, so the map supplies "Komedije" for id "31".
    Series out = XtreamAPI::convertSeries(s, {{"31", "Komedije"}});
    QCOMPARE(out.categoryName, "Komedije");
    // The id was used for the lookup but is not copied to the result, so code working with a
    // Series cannot count on finding it here.
    QVERIFY(!out.categoryId);
    QCOMPARE(out.year, 2019);
    QCOMPARE(out.rating, 8.0);
    QCOMPARE(out.seriesId, 9);
    QCOMPARE(out.posterURL, QUrl("http://img.test/c.jpg"));
    QVERIFY(out.seasons.isEmpty() && out.genres.isEmpty() && !out.backdropURL);

    // With an empty name and no map entry the series gets its own fixed category, not the
    // "Uncategorized" of movies and channels.
    QCOMPARE(XtreamAPI::convertSeries(s, {}).categoryName, "SERIJE NOVO");
    s.categoryName = "Drame";
    // Both names are available here and the item's "Drame" wins over the map's "Komedije", the
    // reverse of what convertMovie and convertStream do.
    QCOMPARE(XtreamAPI::convertSeries(s, {{"31", "Komedije"}}).categoryName, "Drame");
    // The year is the leading number of the date, with no check of its length: "2019-05-01" gives
    // 2019 and "19" gives 19. An empty date gives no year.
    s.releaseDate = "19";
    QCOMPARE(XtreamAPI::convertSeries(s, {}).year, 19);
    s.releaseDate = "";
    QVERIFY(!XtreamAPI::convertSeries(s, {}).year);
}

void TestXtreamConversion::seasonsAndEpisodes()
{
    // The seasons are out of order on purpose and mix ids and episode numbers given as text and as
    // numbers. Season 2 ends with an episode without an id, and season 3 holds nothing else.
    const QByteArray body = R"({"episodes":{
        "10":[{"id":"1","episode_num":1,"title":"T","info":{"duration":"00:45:00"}}],
        "2":[{"id":2,"episode_num":"3"},{"id":"3","episode_num":"3a"},{"episode_num":4}],
        "1":[{"id":"4","episode_num":4,"info":{"duration":"45","plot":"P","movie_image":"http://i/e.jpg"}}],
        "Specials":[{"id":"5","title":"Extra","container_extension":"mkv"}],
        "3":[{"title":"no id"}]}})";
    const QList<Season> seasons = XtreamAPI::convertSeasons(xtream::decodeSeriesInfo(body), kAccount);
    QStringList order;
    for (const auto &s : seasons)
        order << QString::number(s.number) + ":" + s.name.value_or(QString());
    // The order is by number, so 10 follows 2, where text order would put it before. "Specials" is
    // no number and becomes season 0 while keeping its name, and season 3 is left out because its
    // only episode has no id.
    QCOMPARE(order, (QStringList{"0:Season Specials", "1:Season 1", "2:Season 2", "10:Season 10"}));

    // Two of the three episodes remain. The number "3" given as text reads as 3, while "3a" reads
    // as 0, and since no titles were sent they are made from those numbers: "Episode 3" and
    // "Episode 0".
    const Season &two = seasons[2];
    QCOMPARE(two.episodes.size(), 2);
    QCOMPARE(two.episodes[0].number, 3);
    QCOMPARE(two.episodes[0].title, "Episode 3");
    QCOMPARE(two.episodes[0].videoURL.toString(), "http://h:8080/series/u/p/2.mp4");
    QCOMPARE(two.episodes[1].title, "Episode 0");
    // The duration "45" is a whole number and is taken as minutes. The fields checked as empty are
    // left unset by this conversion, so other code must not expect the season or episode number in
    // them.
    const Episode &one = seasons[1].episodes[0];
    QCOMPARE(one.duration, 45);
    QCOMPARE(one.description, "P");
    QCOMPARE(one.thumbnailURL, QUrl("http://i/e.jpg"));
    QCOMPARE(one.fileId, "");
    QVERIFY(!one.episodeId && !one.seriesId && !one.seasonNumber && !one.episodeNumber && !one.cmd);
    QVERIFY(!seasons[3].episodes[0].duration); // "00:45:00" is no whole integer
    QCOMPARE(seasons[0].episodes[0].videoURL.toString(), "http://h:8080/series/u/p/5.mkv");

    // A server-sent id cannot leave its path segment.
    xtream::EpisodeData e;
    // Left bare, this id would climb two folders and start a query and a fragment. Escaped, it
    // stays the last segment, with .mp4 added after it.
    e.id = "../../x?y#z";
    const auto hostile = XtreamAPI::convertEpisode(e, kAccount);
    QVERIFY(hostile);
    QCOMPARE(hostile->videoURL.path(QUrl::FullyEncoded), "/series/u/p/..%2F..%2Fx%3Fy%23z.mp4");
    QVERIFY(!hostile->videoURL.hasQuery() && !hostile->videoURL.hasFragment());

    // An answer without an "episodes" member is valid and gives no seasons.
    QVERIFY(XtreamAPI::convertSeasons(xtream::decodeSeriesInfo(R"({"info":{}})"), kAccount).isEmpty());
}

// Repeated members and odd shapes read as a JSON object holds them: the
// last value of a key counts, seasons come ordered by key.
void TestXtreamConversion::seriesInfoMembers_data()
{
    // The second column is a short summary of what was decoded: an error, then the series name,
    // then each season as key:ids. A "-" stands for nothing read or a missing value.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("read");
    QTest::newRow("repeated season: the last") << QByteArray(R"({"episodes":{"1":[{"id":"a"}],"1":[{"id":"b"}]}})")
                                               << "1:b";
    // The keys are compared as text, so "01" and "1" are two seasons and "01" comes first. Sorting
    // by number happens later, in convertSeasons.
    QTest::newRow("seasons by key") << QByteArray(R"({"episodes":{"2":[{"id":"x"}],"1":[{"id":"y"}],"01":[{"id":"z"}]}})")
                                    << "01:z 1:y 2:x";
    // An error text makes the whole answer a refusal: the season read before it must not appear in
    // the result. The next row shows that an error which is not text has no such effect.
    QTest::newRow("refusal after the seasons") << QByteArray(R"({"episodes":{"1":[{"id":"a"}]},"error":"No"})")
                                               << "error:No";
    QTest::newRow("error not text") << QByteArray(R"({"error":5,"episodes":{"1":[{"id":"a"}]}})") << "1:a";
    // The first episode ends with a null id and is skipped, although "a" came earlier. The second
    // ends with "c", which replaces the 1.
    QTest::newRow("repeated id: the last") << QByteArray(R"({"episodes":{"1":[{"id":"a","id":null},{"id":1,"id":"c"}]}})")
                                           << "1:c";
    // The second info replaces the first as a whole and is not merged into it, so the plot "P" is
    // gone and just the duration 9 remains.
    QTest::newRow("repeated episode info: the last")
        << QByteArray(R"({"episodes":{"1":[{"id":"a","info":{"plot":"P"},"info":{"duration":"9"}}]}})") << "1:a(-/9)";
    QTest::newRow("repeated series info: the last") << QByteArray(R"({"info":{"name":"A"},"info":5})") << "-";
    // A season that is an object is dropped, while an empty list is kept as a season without
    // episodes. That is why "3:" appears with nothing after it.
    QTest::newRow("season not a list") << QByteArray(R"({"episodes":{"1":{},"2":[{"id":"c"}],"3":[]}})") << "2:c 3:";
    QTest::newRow("episodes not an object") << QByteArray(R"({"info":{"name":"A"},"episodes":[1]})") << "info:A";
}

// Writes the decoded answer in the summary form of the table, so that one string comparison covers
// the error, the info and the seasons, including their order.
void TestXtreamConversion::seriesInfoMembers()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, read);
    const auto r = xtream::decodeSeriesInfo(body);
    QStringList parts;
    if (r.error)
        parts << "error:" + *r.error;
    if (r.info)
        parts << "info:" + r.info->name.value_or("-");
    // An answer without episodes is replaced by an empty container of the same type, which lets
    // the loop simply not run.
    for (const auto &[key, episodes] : r.episodes.value_or(decltype(r.episodes)::value_type())) {
        QStringList ids;
        // The id is dereferenced without a check, which relies on the decoder having left out
        // episodes without one.
        for (const auto &e : episodes)
            ids << *e.id + (e.info ? "(" + e.info->plot.value_or("-") + "/" + e.info->duration.value_or("-") + ")" : "");
        parts << key + ":" + ids.join(",");
    }
    QCOMPARE(parts.isEmpty() ? QStringLiteral("-") : parts.join(' '), read);
}

namespace {

// The values travel through the test table as int and also index decoderNames in
// looseMembers_data, so a new decoder needs its name at the same position there.
enum Decoder { streams, movies, series, categories, seriesInfo, vodInfo, account };

// How a member reads: an identifying integer id or text name (its absence
// skips the item), an integer, a text, or the tolerant rating.
enum class Role { id, name, integer, text, rating };

// Names one member of one decoder and the rule it is read by. The role picks the column of
// expected results in the shapes table.
struct MemberCase
{
    Decoder decoder;
    const char *member;
    Role role;
};

// One list item (or answer) of each decoder, with `member` set to `shape`
// (no member at all for an empty shape).
QByteArray bodyWith(Decoder d, const QByteArray &member, const QByteArray &shape)
{
    // The item starts with just the members it needs to be kept at all, in valid form. Whatever
    // then goes wrong is due to the shape under test and not to another missing member.
    QList<QPair<QByteArray, QByteArray>> members;
    switch (d) {
    case streams: members = {{"stream_id", "1"}, {"name", "\"A\""}}; break;
    case movies: members = {{"stream_id", "1"}, {"name", "\"M\""}}; break;
    case series: members = {{"series_id", "1"}, {"name", "\"S\""}}; break;
    case categories: members = {{"category_id", "\"1\""}, {"category_name", "\"C\""}}; break;
    case seriesInfo: members = {{"id", "\"1\""}}; break;
    case vodInfo: case account: break;
    }
    // If the member under test is one of those already present, its value is replaced in place.
    // Appending it would repeat the key, and for an empty shape the valid value would stay in the
    // item.
    bool replaced = false;
    for (auto &m : members) {
        if (m.first == member) {
            m.second = shape;
            replaced = true;
        }
    }
    if (!replaced)
        members.append({member, shape});
    QByteArray object = "{";
    for (const auto &m : members) {
        // An empty shape means the member is missing, so nothing is written for it, not even the
        // key.
        if (m.second.isEmpty())
            continue;
        // The object holds more than its opening brace once a member has been written, so the
        // comma depends on that and not on the position in the list, which may have a left-out
        // member at the front.
        if (object.size() > 1)
            object += ',';
        object += '"' + m.first + "\":" + m.second;
    }
    object += '}';
    switch (d) {
    case seriesInfo: return R"({"episodes":{"1":[)" + object + "]}}";
    case vodInfo: return R"({"info":)" + object + "}";
    case account: return R"({"user_info":)" + object + "}";
    default: return '[' + object + ']';
    }
}

// The marker keeps an absent value apart from an empty text, which would look the same in a plain
// string comparison.
QString show(const std::optional<QString> &v) { return v ? *v : QStringLiteral("<absent>"); }
QString show(const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("<absent>"); }

// The member as the decoder read it, "<absent>", or "<skipped>" when the item was left out.
QString decodedMember(Decoder d, const QByteArray &member, const QByteArray &body)
{
    const QString skipped = QStringLiteral("<skipped>");
    // The bodies hold a single item, so an empty list means that the decoder left that item out.
    auto pick = [&](auto &&list, auto &&read) -> QString { return list.isEmpty() ? skipped : read(list.first()); };
    switch (d) {
    case streams:
        return pick(xtream::decodeStreams(body), [&](const xtream::StreamData &s) {
            if (member == "stream_id") return QString::number(s.streamId);
            if (member == "name") return s.name;
            if (member == "stream_icon") return show(s.streamIcon);
            if (member == "category_id") return show(s.categoryId);
            if (member == "category_name") return show(s.categoryName);
            if (member == "tv_archive") return show(s.tvArchive);
            if (member == "epg_channel_id") return show(s.epgChannelId);
            if (member == "tv_archive_duration") return show(s.tvArchiveDuration);
            // Takes every member name not listed above. A new row for the streams decoder needs
            // its own branch, or it would be compared with this field; the last returns of the
            // other decoders work the same way.
            return show(s.tvArchiveDays);
        });
    case movies:
        return pick(xtream::decodeVodItems(body), [&](const VodItem &m) {
            if (member == "stream_id") return QString::number(m.streamId);
            if (member == "name") return m.name;
            if (member == "description") return show(m.description);
            if (member == "category_id") return show(m.categoryId);
            if (member == "container_extension") return show(m.containerExtension);
            if (member == "tmdb_id") return show(m.tmdbId);
            return show(m.rating);
        });
    case series:
        return pick(xtream::decodeSeriesList(body), [&](const xtream::SeriesData &s) {
            if (member == "series_id") return QString::number(s.seriesId);
            if (member == "name") return s.name;
            if (member == "cover") return show(s.cover);
            if (member == "plot") return show(s.plot);
            if (member == "category_id") return show(s.categoryId);
            if (member == "releasedate") return show(s.releaseDate);
            return show(s.rating);
        });
    case categories:
        return pick(xtream::decodeCategories(body), [&](const xtream::CategoryData &c) {
            return member == "category_id" ? c.categoryId : c.categoryName;
        });
    case seriesInfo: {
        const auto info = xtream::decodeSeriesInfo(body);
        QList<xtream::EpisodeData> episodes;
        // Joins the episodes of all seasons into one list, so that the single test episode can be
        // picked like an item of the other decoders.
        for (const auto &season : info.episodes.value_or(decltype(info.episodes)::value_type()))
            episodes += season.second;
        return pick(episodes, [&](const xtream::EpisodeData &e) {
            if (member == "id") return show(e.id);
            if (member == "title") return show(e.title);
            return show(e.containerExtension);
        });
    }
    case vodInfo: {
        // A missing info object is read as a default one, whose members then show as absent
        // instead of skipped.
        const auto info = xtream::decodeVodInfo(body).info.value_or(xtream::VodInfo());
        return member == "plot" ? show(info.plot) : member == "genre" ? show(info.genre) : show(info.rating);
    }
    case account: {
        const auto user = xtream::decodeAuthResponse(body).userInfo.value_or(xtream::UserInfo());
        return member == "exp_date" ? show(user.expDate) : show(user.maxConnections);
    }
    }
    return {};
}

} // namespace

// Crosses 27 members with 10 JSON shapes, so a rule is checked wherever its role is used. An id
// accepts whole numbers, also as text with blanks around them, and otherwise loses the item. A
// name needs text or a number. The other roles turn an unusable value into an absent one and keep
// the item.
void TestXtreamConversion::looseMembers_data()
{
    QTest::addColumn<int>("decoder");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("shape");
    QTest::addColumn<QString>("expected");

    // The role states how the decoder reads the member, not what its name suggests. The rating of
    // "movie info" is plain text, so the number 301 gives "301", while the ratings in the movie
    // and series lists give "301.0".
    const MemberCase members[] = {
        {streams, "stream_id", Role::id},       {streams, "name", Role::name},
        {streams, "stream_icon", Role::text},   {streams, "category_id", Role::text},
        {streams, "tv_archive", Role::integer}, {streams, "epg_channel_id", Role::text},
        {streams, "tv_archive_duration", Role::integer},
        {movies, "stream_id", Role::id},
        {movies, "name", Role::name},           {movies, "description", Role::text},
        {movies, "category_id", Role::text},    {movies, "tmdb_id", Role::integer},
        {movies, "rating", Role::rating},       {series, "series_id", Role::id},
        {series, "name", Role::name},           {series, "cover", Role::text},
        {series, "plot", Role::text},           {series, "category_id", Role::text},
        {series, "rating", Role::rating},       {categories, "category_id", Role::name}, // identifying, kept as text
        {categories, "category_name", Role::name}, {seriesInfo, "title", Role::text},
        {seriesInfo, "container_extension", Role::text}, {vodInfo, "plot", Role::text},
        {vodInfo, "rating", Role::text},        {account, "exp_date", Role::text},
        {account, "max_connections", Role::text},
    };
    // In the order of the Decoder enum, whose values index this array to build the row names.
    const char *decoderNames[] = {"live", "movies", "series", "categories", "series info", "movie info", "account"};
    // shape, then what an id / a name / an integer / a text / a rating member gives.
    const struct { const char *label; QByteArray shape; const char *id, *name, *integer, *text, *rating; } shapes[] = {
        {"number", "301", "301", "301", "301", "301", "301.0"},
        {"decimal text", "\"301\"", "301", "301", "301", "301", "301"},
        {"text with spaces", "\" 301 \"", "301", " 301 ", "301", " 301 ", " 301 "},
        {"fraction", "7.5", "<skipped>", "7.5", "<absent>", "7.5", "7.5"},
        {"word", "\"abc\"", "<skipped>", "abc", "<absent>", "abc", "abc"},
        {"null", "null", "<skipped>", "<skipped>", "<absent>", "<absent>", "<absent>"},
        {"array", "[\"a\",\"b\"]", "<skipped>", "<skipped>", "<absent>", "<absent>", "<absent>"},
        {"object", "{\"a\":1}", "<skipped>", "<skipped>", "<absent>", "<absent>", "<absent>"},
        {"true", "true", "<skipped>", "<skipped>", "<absent>", "<absent>", "<absent>"},
        {"missing", "", "<skipped>", "<skipped>", "<absent>", "<absent>", "<absent>"},
    };
    // A fraction shows the difference between the roles well: 7.5 loses the item as an id, is
    // absent as an integer without being rounded, and is kept as "7.5" by names, texts and
    // ratings.
    for (const auto &m : members) {
        for (const auto &s : shapes) {
            const char *expected = m.role == Role::id ? s.id
                : m.role == Role::name                ? s.name
                : m.role == Role::integer             ? s.integer
                : m.role == Role::rating              ? s.rating
                                                      : s.text;
            const QString want = QString::fromUtf8(expected);
            QTest::addRow("%s %s: %s", decoderNames[m.decoder], m.member, s.label)
                << int(m.decoder) << QByteArray(m.member) << s.shape << want;
        }
    }
    // Episodes are identified by "id" alone, as text or a whole number.
    QTest::newRow("series info id: number") << int(seriesInfo) << QByteArray("id") << QByteArray("12345") << "12345";
    // An episode with an unusable id is left out as a whole, since its id is what its video
    // address is built from.
    QTest::newRow("series info id: object") << int(seriesInfo) << QByteArray("id") << QByteArray("{}") << "<skipped>";
    QTest::newRow("series info id: null") << int(seriesInfo) << QByteArray("id") << QByteArray("null") << "<skipped>";
    // Out of range numbers are absent, never wrapped.
    QTest::newRow("live stream_id: beyond 64 bits")
        << int(streams) << QByteArray("stream_id") << QByteArray("\"99999999999999999999\"") << "<skipped>";
    // 1e300 is a valid JSON number but far beyond 64 bits, so the flag must be absent. The stream
    // itself stays in the list, unlike in the row before, where the id is the one out of range.
    QTest::newRow("live tv_archive: huge number")
        << int(streams) << QByteArray("tv_archive") << QByteArray("1e300") << "<absent>";
}

// Builds the body for the row, decodes it and compares the one member as text, so that kept,
// absent and skipped items can share a single column of expected values.
void TestXtreamConversion::looseMembers()
{
    QFETCH(int, decoder);
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, shape);
    QFETCH(QString, expected);
    const QByteArray body = bodyWith(Decoder(decoder), member, shape);
    QString got;
    // None of these shapes may fail the whole answer. A DecodingError is turned into text so that
    // it shows up as a wrong result, together with the body that caused it.
    try {
        got = decodedMember(Decoder(decoder), member, body);
    } catch (const DecodingError &e) {
        got = "<failed: " + e.description() + ">";
    }
    QVERIFY2(got == expected, qPrintable(QString::fromUtf8(body) + " gave " + got));
}

// One unusable item must cost just that item. Five items go in, the second, third and fourth are
// unusable, and the first and last have to come out in their order with loosely typed members
// still read.
void TestXtreamConversion::oneBadItemKeepsTheList()
{
    // Items shaped as real panels send them, one of each kind of bad.
    const QByteArray body = R"([
        {"num":1,"name":"A","stream_id":"1000000","category_id":301,"tv_archive":"1","backdrop_path":["x"]},
        {"num":"2","name":"No id","stream_id":null},
        7,
        {"name":null,"stream_id":3},
        {"name":"D","stream_id":4,"stream_icon":false,"category_id":"302"}
    ])";
    // Has to be set before the decode that logs the message. Qt Test also fails the test if the
    // expected message never comes, so the counts in it are checked too.
    QTest::ignoreMessage(QtWarningMsg,
                         "live streams: skipped 3 of 5 items (1 without an id, 1 without a name, 1 not an object)");
    const auto list = xtream::decodeStreams(body);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].streamId, 1000000);
    QCOMPARE(list[0].categoryId, "301");
    QCOMPARE(list[0].tvArchive, 1);
    QCOMPARE(list[1].streamId, 4);
    // A false where text belongs makes the icon absent without losing the stream.
    QVERIFY(!list[1].streamIcon);
    // The whole answer still has to be JSON of the right shape.
    QVERIFY_THROWS_EXCEPTION(DecodingError, xtream::decodeStreams(R"({"a":1})"));
}

// Separates answers that are broken as JSON or have the wrong outer shape, which must fail as a
// whole, from odd but valid ones, which must not. The kind column picks the decoder.
void TestXtreamConversion::malformedJson_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind"); // 0 streams, 1 series, 2 series info, 3 vod info, 4 movies
    QTest::addColumn<bool>("ok");
    QTest::newRow("object instead of list") << QByteArray(R"({"a":1})") << 0 << false;
    QTest::newRow("html") << QByteArray("<html>502 Bad Gateway</html>") << 0 << false;
    QTest::newRow("truncated json") << QByteArray(R"([{"stream_id":1,"na)") << 0 << false;
    // An empty array in place of the episodes object is read as no episodes, so the answer still
    // decodes.
    QTest::newRow("episodes as array is no episodes") << QByteArray(R"({"episodes":[]})") << 2 << true;
    // Holds nested lists and objects, an escaped quote and a number with an exponent in members
    // the decoder does not use. It has to find the end of each one to reach the id and the name.
    QTest::newRow("unknown members of every kind skipped")
        << QByteArray(R"([{"x":[1,{"a":[true,false,null]},"s\"q"],"stream_id":1,"y":{},"name":"A","z":-0.5e-3}])") << 0 << true;
    // The broken part lies in a value nobody reads. Skipping must still check the grammar, or
    // damaged JSON would pass as long as the known members looked right.
    QTest::newRow("missing comma in a skipped value") << QByteArray(R"([{"x":[[] 1],"stream_id":1,"name":"A"}])") << 0 << false;
    QTest::newRow("missing comma in a skipped element") << QByteArray(R"([[1 2],{"stream_id":1,"name":"A"}])") << 0 << false;
    QTest::newRow("trailing comma") << QByteArray(R"([{"stream_id":1,"name":"A"},])") << 0 << false;
    QTest::newRow("trailing member comma") << QByteArray(R"([{"stream_id":1,"name":"A",}])") << 0 << false;
    QTest::newRow("text after the list") << QByteArray(R"([] [])") << 0 << false;
    // This literal is not a raw one, so the text holds a real tab byte. JSON demands that control
    // characters inside a string are escaped.
    QTest::newRow("raw control byte in text") << QByteArray("[{\"stream_id\":1,\"name\":\"a\tb\"}]") << 0 << false;
    QTest::newRow("bad escape") << QByteArray(R"([{"stream_id":1,"name":"a\qb"}])") << 0 << false;
    // The byte A9 can only continue a UTF-8 sequence, and here nothing starts one.
    QTest::newRow("not utf-8") << QByteArray("[{\"stream_id\":1,\"name\":\"\xA9\"}]") << 0 << false;
    // A hundred thousand open brackets must end in a DecodingError. A reader that calls itself for
    // each level without a limit could run out of stack first.
    QTest::newRow("hostile nesting") << QByteArray(R"([{"x":)") + QByteArray(100000, '[') << 0 << false;
    QTest::newRow("leading zero") << QByteArray(R"([{"stream_id":01,"name":"A"}])") << 0 << false;
    // JSON allows 1e2 for the number 100. The row checks just that decoding does not fail, not
    // which id comes out.
    QTest::newRow("whole number in exponent form") << QByteArray(R"([{"stream_id":1e2,"name":"A"}])") << 0 << true;
    QTest::newRow("series info not an object") << QByteArray(R"([1])") << 2 << false;
    QTest::newRow("vod info not json") << QByteArray("{") << 3 << false;
    QTest::newRow("movies truncated") << QByteArray(R"([{"stream_id":1,"name":"M")") << 4 << false;
    QTest::newRow("series truncated") << QByteArray(R"([{"series_id":1)") << 1 << false;
}

// The decoded values are thrown away; what counts is whether a DecodingError came. An exception of
// another type is not caught here and would fail the test.
void TestXtreamConversion::malformedJson()
{
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(bool, ok);
    bool decoded = true;
    try {
        switch (kind) {
        case 0: xtream::decodeStreams(body); break;
        case 1: xtream::decodeSeriesList(body); break;
        case 2: xtream::decodeSeriesInfo(body); break;
        case 3: xtream::decodeVodInfo(body); break;
        case 4: xtream::decodeVodItems(body); break;
        }
    } catch (const DecodingError &e) {
        decoded = false;
        // The reason for a failure must not be empty, because the description is what can be shown
        // or logged.
        QVERIFY(!e.description().isEmpty());
    }
    QCOMPARE(decoded, ok);
}

// Reads exact values through the decoder: an id beyond what a double can hold, escapes in texts
// and in a key, and a repeated member.
void TestXtreamConversion::readerValues()
{
    const QByteArray body = R"([{"stream_id":9007199254740993,"name":"Caf\u00e9 \ud83d\udcfa \"x\" \\ \/",)"
                            R"("stre\u0061m_icon":"http://i/a.png","tv_archive":1,"name":"Second wins"}])";
    const auto streams = xtream::decodeStreams(body);
    QCOMPARE(streams.size(), 1);
    QCOMPARE(streams[0].streamId, Q_INT64_C(9007199254740993)); // exact beyond 2^53
    QCOMPARE(streams[0].name, "Second wins");
    QCOMPARE(streams[0].streamIcon, "http://i/a.png");
    QCOMPARE(streams[0].tvArchive, 1);
    const auto first = xtream::decodeStreams(R"([{"stream_id":1,"name":"Caf\u00e9 \ud83d\udcfa \"x\" \\ \/"}])");
    QCOMPARE(first[0].name, QString::fromUtf8("Café 📺 \"x\" \\ /"));
}

// Only an object at the top level with a text under "error" counts as an error reply. A number
// there, a list around the object or a page of HTML gives no message, and blanks ahead of the
// object do no harm.
void TestXtreamConversion::errorReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // null: not an error reply
    QTest::newRow("text") << QByteArray(R"({"error":"Access denied"})") << "Access denied";
    QTest::newRow("with blanks") << QByteArray(" \n{\"error\":\"x\",\"user_info\":{}}") << "x";
    QTest::newRow("number") << QByteArray(R"({"error":5})") << QString();
    QTest::newRow("list") << QByteArray(R"([{"error":"x"}])") << QString();
    QTest::newRow("html") << QByteArray("<html/>") << QString();
}

// The table marks "not an error reply" with a null QString, so the check uses isNull and would
// still expect a reply for an error whose text is empty.
void TestXtreamConversion::errorReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    const auto got = xtream::errorReply(body);
    QCOMPARE(got.has_value(), !message.isNull());
    if (got)
        QCOMPARE(*got, message);
}

// The text depends on the whole days left, with the remainder cut off: 30 hours are 1 day, and 2
// hours are 0 days.
void TestXtreamConversion::daysRemaining_data()
{
    QTest::addColumn<qint64>("offsetMinutes"); // expiry minus now
    QTest::addColumn<QString>("text");
    QTest::newRow("10 days and an hour") << qint64((10 * 24 + 1) * 60) << "Ostalo 10 dana";
    QTest::newRow("30 hours") << qint64(30 * 60) << "Ostao 1 dan";
    QTest::newRow("2 hours ahead") << qint64(120) << "Istječe danas!";
    // Two hours past the expiry still count as today, because -120 minutes cut toward zero give 0
    // days and not -1. Two full days past it give "Isteklo".
    QTest::newRow("2 hours ago") << qint64(-120) << "Istječe danas!";
    QTest::newRow("2 days ago") << qint64(-2 * 24 * 60) << "Isteklo";
}

void TestXtreamConversion::daysRemaining()
{
    QFETCH(qint64, offsetMinutes);
    QFETCH(QString, text);
    // A fixed moment is passed in, so the result does not depend on the clock of the machine that
    // runs the test.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    XtreamAccountInfo info;
    // Without an expiry date there is no text at all, which is a different case from an account
    // that has expired.
    QCOMPARE(info.daysRemainingText(now), "");
    info.expiryDate = now.addSecs(offsetMinutes * 60);
    QCOMPARE(info.daysRemainingText(now), text);
}

// Both the word for an unknown expiry and the form of the date follow the interface language, down
// to the short month name and the dots of the Croatian date.
void TestXtreamConversion::formattedExpiry_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("unknown");
    QTest::addColumn<QString>("date");
    QTest::newRow("en") << "en" << "Unknown" << "10 Mar 2026";
    QTest::newRow("hr") << "hr" << "Nepoznato" << QString::fromUtf8("10. ožu 2026.");
}

void TestXtreamConversion::formattedExpiry()
{
    QFETCH(QString, language);
    QFETCH(QString, unknown);
    QFETCH(QString, date);
    // The date is written in the interface language.
    LanguageManager::shared()->setLanguage(language);
    // The language belongs to the shared manager and would carry over to later tests. The guard
    // puts English back even when a comparison below fails and returns early.
    auto english = qScopeGuard([] { LanguageManager::shared()->setLanguage(QStringLiteral("en")); });
    XtreamAccountInfo info;
    QCOMPARE(info.formattedExpiryDate(), unknown);
    // The date is given in local time and at noon, so the day cannot move to the one before or
    // after when it is written out in local time.
    info.expiryDate = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);
    QCOMPARE(info.formattedExpiryDate(), date);
}

// The descriptions add a prefix for the kind of error, while serverMessage gives the panel's own
// words without it.
void TestXtreamConversion::apiErrorTexts()
{
    QCOMPARE(APIError::serverError("Access denied").description(), "Server error: Access denied");
    QCOMPARE(APIError::serverError("Access denied").serverMessage(), "Access denied");
    QCOMPARE(APIError::invalidURL().description(), "Invalid URL");
    QCOMPARE(APIError::authFailed().description(), "Authentication failed");
    QCOMPARE(APIError::noData().description(), "No data received");
    QCOMPARE(APIError::networkError("x").description(), "Network error: x");
    QCOMPARE(APIError::decodingError("y").description(), "Decoding error: y");
}

namespace {

// A list of many megabytes, so that the reader hands back the memory of what
// it has read while it goes on: escapes, other scripts and long texts in it.
QByteArray bigList(const char *idKey, int items)
{
    QByteArray out = "[";
    for (int i = 0; i < items; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += (i ? ",\n" : "") + QByteArray("{\"") + idKey + "\":" + n + ",\"name\":\"Kanal \\u010C " + n
            + " \\\"HD\\\" \xC5\xA0port\",\"stream_icon\":\"http://i.test/" + n + ".png\",\"category_id\":"
            + (i % 2 ? "\"" + QByteArray::number(i % 9) + "\"" : QByteArray::number(i % 9))
            + ",\"plot\":\"" + QByteArray(i % 50 * 40, 'p') + "\",\"cover\":\"http://c.test/" + n + ".jpg\"}";
    }
    return out + "]";
}

} // namespace

// Compares both routes on a large body: decoding into items which are then converted singly, and
// the call that takes the body over and gives the finished list.
void TestXtreamConversion::bigListsReadAsTheyGo()
{
    // Only id 3 has a name, so items 3 and 12 become "Tri", one with its id as text and the other
    // as a number, while the other ids go through the fallback.
    const XtreamAPI::CategoryMap categories{{"3", "Tri"}};
    {
        // The block ends the life of the first body and its lists before the second large body is
        // built.
        QByteArray body = bigList("stream_id", 12000);
        // Guards the purpose of the test: if bigList were changed to give less, the reading of
        // large bodies would no longer be covered and this line would say so.
        QVERIFY(body.size() > 12 * 1024 * 1024);
        // Has to happen before the body is moved into channelsFromBody below, since its content
        // cannot be relied on after that.
        const QList<xtream::StreamData> streams = xtream::decodeStreams(body);
        QCOMPARE(streams.size(), 12000);
        const QList<Channel> channels = XtreamAPI::channelsFromBody(std::move(body), categories, kAccount);
        QCOMPARE(channels.size(), streams.size());
        for (qsizetype i = 0; i < streams.size(); ++i) {
            // The result is dereferenced unchecked, because bigList gives each item an id and a
            // name and the account makes a valid address.
            const auto expected = XtreamAPI::convertStream(streams[i], categories, kAccount);
            QCOMPARE(channels[i].name, expected->name);
            QCOMPARE(channels[i].streamURL, expected->streamURL);
            QCOMPARE(channels[i].logoURL, expected->logoURL);
            QCOMPARE(channels[i].category, expected->category);
            QCOMPARE(channels[i].groupId, expected->groupId);
        }
    }
    {
        // The same list with another id key. The name, cover and category members are read by the
        // series decoder as well, and the members it does not use are skipped.
        QByteArray body = bigList("series_id", 12000);
        const QList<xtream::SeriesData> list = xtream::decodeSeriesList(body);
        QCOMPARE(list.size(), 12000);
        const QList<Series> series = XtreamAPI::seriesFromBody(std::move(body), categories);
        QCOMPARE(series.size(), list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const Series expected = XtreamAPI::convertSeries(list[i], categories);
            QCOMPARE(series[i].title, expected.title);
            QCOMPARE(series[i].posterURL, expected.posterURL);
            QCOMPARE(series[i].categoryName, expected.categoryName);
            QCOMPARE(series[i].seriesId, expected.seriesId);
        }
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included after
// the class because Q_OBJECT stands in a .cpp file, and the generated code needs the full class
// definition.
QTEST_GUILESS_MAIN(TestXtreamConversion)
#include "tst_xtream_conversion.moc"

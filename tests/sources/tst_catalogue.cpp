/*
 * Pins down the static functions of SourceManager that group channels, series and movies into
 * categories, sort those categories, and build playback addresses and favourite keys. No server,
 * store or network is involved: small builders make the items, and the results are compared with
 * literal values. Tests with a `_data` partner run once per row of its table, while the others
 * check one hand-made list. The test object has no fields, so no state passes from one test to the
 * next.
 */
#include "sources/SourceManager.h"

#include <QtTest>

using namespace kalvane;

namespace {

// Without a `streamId` the channel has none at all, which is the case `favouriteKeys` uses to see
// the name take its place.
Channel channel(const QString &name, const QString &category, std::optional<QString> streamId = std::nullopt)
{
    Channel c;
    c.id = QUuid::createUuid();
    c.name = name;
    c.category = category;
    c.streamId = streamId;
    c.streamURL = QUrl(QStringLiteral("http://x/") + name);
    return c;
}

// The category has no default because an absent name and a blank one end up in different groups.
Series series(const QString &title, std::optional<QString> categoryName)
{
    Series s;
    s.id = QUuid::createUuid();
    s.title = title;
    s.categoryName = categoryName;
    return s;
}

Movie movie(const QString &title, std::optional<QString> categoryId, std::optional<QString> categoryName)
{
    Movie m;
    m.id = QUuid::createUuid();
    m.title = title;
    m.categoryId = categoryId;
    m.categoryName = categoryName;
    return m;
}

QStringList names(const QList<VODCategory> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.name;
    return out;
}

// The decoded path segments of a URL.
QStringList segments(const QUrl &url)
{
    // Splits while the path is still encoded and decodes each part afterwards. Decoding first
    // would turn the `%2F` of a password into a separator, so `a%2Fb` would come out as two parts
    // instead of `a/b`.
    QStringList out;
    for (const QString &part : url.path(QUrl::FullyEncoded).split(QLatin1Char('/')))
        out << QUrl::fromPercentEncoding(part.toLatin1());
    return out;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    // QtTest finds a table by the test's name plus `_data`, so the two have to be renamed
    // together.
    void icons_data();
    void icons();
    void channelCategories();
    void seriesGrouping();
    void years_data();
    void years();
    void vodCategoryOrder();
    void vodCategoriesFromMovies();
    void emptyInputs();
    void liveURL_data();
    void liveURL();
    void catchupURL_data();
    void catchupURL();
    void stalkerMovieId_data();
    void stalkerMovieId();
    void favouriteKeys_data();
    void favouriteKeys();
};

void TestCatalogue::icons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    // Upper case on purpose: keywords match whatever their case.
    QTest::newRow("KIDS") << "KIDS" << "figure.2.and.child.holdinghands";
    QTest::newRow("Documentary") << "Documentary" << "doc.text";
    QTest::newRow("Filmovi") << "Filmovi" << "film";
    // Names with two keywords fix which one wins: sport beats news here, and film beats music in
    // the next row.
    QTest::newRow("Sports News") << "Sports News" << "sportscourt";
    QTest::newRow("Music Movies") << "Music Movies" << "film";
    QTest::newRow("Entertainment") << "Entertainment" << "sparkles.tv";
    QTest::newRow("empty") << "" << "tv";
}

void TestCatalogue::icons()
{
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QCOMPARE(SourceManager::iconForCategory(name), icon);
}

void TestCatalogue::channelCategories()
{
    // `sport` and `Sport` differ only in case and stay separate groups, so five channels make four
    // categories.
    const QList<Channel> list = {channel("a", "sport"), channel("b", "Sport"), channel("c", "News"),
                                 channel("d", "sport"), channel("e", "Ž")};
    const QList<Category> cats = SourceManager::buildChannelCategories(list);
    QStringList got;
    for (const auto &c : cats)
        got << c.name;
    // Names sort by character code, not by language rules: N (78), S (83), s (115), then Ž (381).
    QCOMPARE(got, (QStringList{"News", "Sport", "sport", "Ž"}));
    QCOMPARE(cats[2].channels.size(), 2);
    // Inside a group the channels keep the order of the list, so "a" comes before "d".
    QCOMPARE(cats[2].channels[0].name, QStringLiteral("a"));
    QCOMPARE(cats[2].channels[1].name, QStringLiteral("d"));
    QCOMPARE(cats[0].icon, QStringLiteral("newspaper"));
    // Each build makes new ids, so an id can't be used to find the same channel category after a
    // rebuild.
    QVERIFY(cats[0].id != SourceManager::buildChannelCategories(list)[0].id);

    // A list without groups (a million tiny items) is one group holding the
    // list itself, not a second copy of every channel.
    const QList<Channel> plain = {channel("a", ""), channel("b", ""), channel("c", "")};
    const QList<Category> one = SourceManager::buildChannelCategories(plain);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one[0].name, QString());
    QCOMPARE(one[0].channels, plain);
    // The comparison above would also pass for a deep copy; this one holds only while both lists
    // use the same storage.
    QVERIFY(one[0].channels.isSharedWith(plain));
}

void TestCatalogue::seriesGrouping()
{
    // Covers the three kinds of name: `" Drama \n"` is trimmed and joins `Drama`, an absent name
    // becomes `Uncategorized`, and a blank one is trimmed to the empty name, which keeps its own
    // group.
    const QList<Series> list = {series("Zeta", QStringLiteral(" Drama \n")), series("Alpha", QStringLiteral("Drama")),
                                series("Orphan", std::nullopt), series("Blank", QStringLiteral("  "))};
    const auto grouped = SourceManager::groupSeriesByCategory(list);
    QCOMPARE(grouped.value("Drama").size(), 2);
    // Grouping alone leaves the list order, Zeta before Alpha; the sort by title appears only in
    // `sortedSeriesCategories` below.
    QCOMPARE(grouped.value("Drama")[0].title, QStringLiteral("Zeta"));
    QCOMPARE(grouped.value("Uncategorized").size(), 1);
    QCOMPARE(grouped.value("").size(), 1);

    const auto cats = SourceManager::sortedSeriesCategories(list);
    QCOMPARE(cats.size(), 3);
    QCOMPARE(cats[0].name, QString()); // plain text order puts the empty name first
    QCOMPARE(cats[1].name, QStringLiteral("Drama"));
    QCOMPARE(cats[1].count, 2);
    QCOMPARE(cats[1].series[0].title, QStringLiteral("Alpha")); // sorted by title
    QVERIFY(cats[1].id.startsWith(QLatin1String("series_")));
    // Unlike channel categories, a series category gets the same id when the same list is built
    // again.
    QCOMPARE(cats[1].id, SourceManager::sortedSeriesCategories(list)[1].id);
}

void TestCatalogue::years_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year"); // -1: none
    QTest::newRow("Filmovi 2023") << "Filmovi 2023" << 2023;
    // The first year found counts, not the later one.
    QTest::newRow("range") << "2019 / 2020" << 2019;
    QTest::newRow("Top 10") << "Top 10" << -1;
    // Four digits are enough even inside a longer number, so 12345 gives 1234.
    QTest::newRow("long number") << "Serija 12345" << 1234;
    // Four digits, but not ASCII ones. A digit test that accepts all of Unicode would find a year
    // here.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("Filmovi ٢٠٢٣") << -1;
}

void TestCatalogue::years()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    const auto got = SourceManager::extractYear(text);
    QCOMPARE(got.value_or(-1), year);
}

void TestCatalogue::vodCategoryOrder()
{
    // The years are none, 2021, none, 2023, 2022 and 2021. Newest come first wherever the year
    // stands in the name, and names without a year go last. Equal years, and the names without
    // one, come out in an order that fits both the alphabet and the input.
    QList<VODCategory> list = {{"1", "Akcija", 0}, {"2", "Filmovi 2021", 0}, {"3", "Drama", 0},
                               {"4", "Filmovi 2023", 0}, {"5", "2022 Premijere", 0}, {"6", "Stari 2021", 0}};
    SourceManager::sortVODCategories(list);
    QCOMPARE(names(list), (QStringList{"Filmovi 2023", "2022 Premijere", "Filmovi 2021", "Stari 2021", "Akcija", "Drama"}));
}

void TestCatalogue::vodCategoriesFromMovies()
{
    // "a" and "c" share id 7 and make one category with a count of 2, named after the later movie.
    // "b" has no id and is left out despite its name, and "d" has an id but no name, so it gets
    // the placeholder `Nepoznato`.
    const QList<Movie> movies = {movie("a", QStringLiteral("7"), QStringLiteral("Old name")),
                                 movie("b", std::nullopt, QStringLiteral("Ignored")),
                                 movie("c", QStringLiteral("7"), QStringLiteral("New name")),
                                 movie("d", QStringLiteral("9"), std::nullopt)};
    const auto cats = SourceManager::buildVODCategories(movies);
    QCOMPARE(cats.size(), 2);
    // Id 7 is met first in the list, yet 9 leads the result: `Nepoznato` sorts before `New name`.
    QCOMPARE(cats[0], (VODCategory{"9", "Nepoznato", 1}));
    QCOMPARE(cats[1], (VODCategory{"7", "New name", 2}));
}

void TestCatalogue::emptyInputs()
{
    // No items means no categories, unlike channels with empty group names, which still make one
    // unnamed category.
    QVERIFY(SourceManager::buildChannelCategories({}).isEmpty());
    QVERIFY(SourceManager::groupSeriesByCategory({}).isEmpty());
    QVERIFY(SourceManager::sortedSeriesCategories({}).isEmpty());
    QVERIFY(SourceManager::buildVODCategories({}).isEmpty());
    QVERIFY(SourceManager::buildSeriesCategories({}).isEmpty());
    QVERIFY(SourceManager::portalSeriesCategories({}).isEmpty());
    QList<VODCategory> none;
    SourceManager::sortVODCategories(none);
    QVERIFY(none.isEmpty());
}

void TestCatalogue::liveURL_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Holds the complete expected address, despite the column's name.
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain") << "http://h:8080" << "user" << "pass" << "http://h:8080/live/user/pass/42.m3u8";
    // A raw slash would add a path segment and shift the ones after it.
    QTest::newRow("slash in password") << "http://h" << "user" << "a/b" << "http://h/live/user/a%2Fb/42.m3u8";
    // Left raw, `#` would start the fragment and `?` the query, cutting the path short before the
    // stream id.
    QTest::newRow("hash and question mark") << "http://h" << "u#1" << "p?x=1" << "http://h/live/u%231/p%3Fx%3D1/42.m3u8";
    // The percent sign is itself escaped, as `%25`, or it would be read as the start of an escape.
    QTest::newRow("percent and space") << "http://h" << "a b" << "100%" << "http://h/live/a%20b/100%25/42.m3u8";
    // The server text is joined as it stands, so its trailing slash gives a double one.
    QTest::newRow("trailing slash on server") << "http://h/" << "u" << "p" << "http://h//live/u/p/42.m3u8";
}

void TestCatalogue::liveURL()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, prefix);
    const auto url = SourceManager::xtreamLiveURL(server, user, password, QStringLiteral("42"));
    QVERIFY(url);
    // Compared fully encoded, because the default text form of a QUrl may show some escapes
    // decoded.
    QCOMPARE(url->toString(QUrl::FullyEncoded), prefix);
    QVERIFY(url->query().isEmpty());
    QVERIFY(url->fragment().isEmpty());
    const QStringList parts = segments(*url);
    // The round trip: each credential, once decoded, must be exactly one segment of the path.
    QVERIFY(parts.contains(user));
    QVERIFY(parts.contains(password));
}

void TestCatalogue::catchupURL_data()
{
    QTest::addColumn<QString>("streamURL");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("stored"); // empty: absent
    QTest::addColumn<int>("lengthSeconds");
    // What follows the credentials: length in minutes, start time, then stream id with extension.
    QTest::addColumn<QString>("tail");
    // 5400 s is 90 minutes. An m3u8 address gives `.ts` even though `mp4` is stored.
    QTest::newRow("hls, utc") << "http://h/live/u/p/42.m3u8" << 0 << "mp4" << 5400 << "/90/2026-03-05:20-30/42.ts";
    QTest::newRow("upper-case M3U8") << "http://h/live/u/p/42.M3U8" << 0 << "mkv" << 5400 << "/90/2026-03-05:20-30/42.ts";
    QTest::newRow("mp4 uses stored") << "http://h/movie/u/p/42.mp4" << 0 << "mkv" << 5400 << "/90/2026-03-05:20-30/42.mkv";
    // With nothing stored the extension is `ts`; the `mp4` in the address isn't used.
    QTest::newRow("mp4, nothing stored") << "http://h/x/42.mp4" << 0 << "" << 5400 << "/90/2026-03-05:20-30/42.ts";
    // The offset is in hours and moves the start only: 20:30 becomes 22:30, while the length stays
    // 60 minutes.
    QTest::newRow("offset 2") << "http://h/42.ts" << 2 << "" << 3600 << "/60/2026-03-05:22-30/42.ts";
    // 3594 s is 59.9 minutes and is cut to 59; rounding would give 60.
    QTest::newRow("59.9 minutes") << "http://h/42.ts" << 0 << "" << 3594 << "/59/2026-03-05:20-30/42.ts";
    // 99 isn't accepted as an offset and counts as 0, so the start stays 20:30.
    QTest::newRow("offset out of range") << "http://h/42.ts" << 99 << "" << 600 << "/10/2026-03-05:20-30/42.ts";
}

void TestCatalogue::catchupURL()
{
    QFETCH(QString, streamURL);
    QFETCH(int, offset);
    QFETCH(QString, stored);
    QFETCH(int, lengthSeconds);
    QFETCH(QString, tail);
    Channel c = channel("c", "x", QStringLiteral("42"));
    c.streamURL = QUrl(streamURL);
    EPGProgram p;
    // Fixed in UTC so that the expected times don't depend on the time zone of the machine.
    p.start = QDateTime(QDate(2026, 3, 5), QTime(20, 30), Qt::UTC);
    p.end = p.start.addSecs(lengthSeconds);
    // The credentials contain `/`, `#` and `?`, so every row also checks their escaping in this
    // address.
    const auto url = SourceManager::xtreamCatchupURL(QStringLiteral("http://h:80"), QStringLiteral("u/1"),
                                                     QStringLiteral("p#?"), c, p, offset,
                                                     stored.isEmpty() ? std::nullopt : std::optional<QString>(stored));
    QVERIFY(url);
    QCOMPARE(url->toString(QUrl::FullyEncoded), QStringLiteral("http://h:80/timeshift/u%2F1/p%23%3F") + tail);
}

void TestCatalogue::stalkerMovieId_data()
{
    QTest::addColumn<QString>("videoURL");
    QTest::addColumn<QString>("id");
    // Cuts after the last `/vod/`, not the first, and keeps the query as part of the id.
    QTest::newRow("after last /vod/") << "http://p/vod/1/vod/55.mkv?x=1" << "55.mkv?x=1";
    QTest::newRow("last component") << "http://p/stream/77" << "77";
}

void TestCatalogue::stalkerMovieId()
{
    QFETCH(QString, videoURL);
    QFETCH(QString, id);
    QCOMPARE(SourceManager::stalkerMovieId(QUrl(videoURL)), id);
}

void TestCatalogue::favouriteKeys_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");
    // Scheme and port are dropped, so favourites keep their key when only the port changes.
    QTest::newRow("host and port") << "http://tv.example:8080" << "tv.example";
    // Text from which no host can be read serves as the key unchanged.
    QTest::newRow("no host") << "just text" << "just text";
    QTest::newRow("empty") << "" << "";
}

void TestCatalogue::favouriteKeys()
{
    QFETCH(QString, address);
    QFETCH(QString, key);
    QCOMPARE(SourceManager::favoritesKeyForAddress(address), key);
    // With a stream id the key ends in the id, not the name. An empty address key still works and
    // leaves two underscores together: `fav_ch__12`.
    QCOMPARE(SourceManager::channelFavoriteKey(key, channel("Name", "x", QStringLiteral("12"))),
             QStringLiteral("fav_ch_") + key + QStringLiteral("_12"));
    QCOMPARE(SourceManager::channelFavoriteKey(key, channel("Name", "x")), QStringLiteral("fav_ch_") + key + QStringLiteral("_Name"));
    Series s = series("T", std::nullopt);
    // Series keys use this number, so the title "T" doesn't appear in the key.
    s.seriesId = 9;
    QCOMPARE(SourceManager::seriesFavoriteKey(key, s), QStringLiteral("fav_ser_") + key + QStringLiteral("_9"));
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"

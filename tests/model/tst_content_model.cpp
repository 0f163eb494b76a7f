/*
 * Checks the content value types: equality, enum texts, programme times, VOD decoding and decimal
 * formatting. Most tests are table driven: a _data slot fills rows, and Qt Test runs the slot of
 * the same name once per row, fetching values by column name. The equality tests copy a sample and
 * change one thing, because samples built separately already differ by id. Tests share no objects,
 * but the time range test changes the process's time zone and must put it back.
 */
#include "model/Channel.h"
#include "model/EPGProgram.h"
#include "model/Error.h"
#include "model/Movie.h"
#include "model/VodItem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <cmath>
#include <ctime>
#include <limits>

using namespace kalvane;

namespace {

// Both texts look the same on screen but hold different code points, so a plain QString comparison
// calls them different. The equality tests expect the models to treat them as one name.
const QString kComposed = QString::fromUtf8("Hrvatska Radiotelevizija \u010Cetiri");   // Č as one code point
const QString kDecomposed = QString::fromUtf8("Hrvatska Radiotelevizija C\u030Cetiri"); // C + combining caron

// Each call makes a new id, so two samples are never equal; copy one to get an equal pair.
// groupName is left unset for the row that compares absent with empty.
Channel sampleChannel()
{
    Channel c;
    c.id = QUuid::createUuid();
    c.name = kComposed;
    c.logoURL = QUrl("http://img.example/logo.png");
    c.streamURL = QUrl("http://provider.example/live/u/p/1.m3u8");
    c.category = "News";
    c.epgId = "hrt4.hr";
    c.streamId = "1";
    c.isHD = true;
    c.streamType = StreamType::live;
    c.bitrate = 4000;
    c.resolution = Resolution::fhd;
    c.catchupSupported = true;
    c.catchupDays = 7;
    c.catchupType = CatchupType::xtream;
    return c;
}

// tmdbId and categoryId stay unset so that rows can add them as the only difference.
Movie sampleMovie()
{
    Movie m;
    m.id = QUuid::createUuid();
    m.title = "Dune";
    m.description = "Spice.";
    m.year = 2021;
    m.rating = 8.0;
    m.duration = 155;
    m.genres = {"Sci-Fi", "Drama"};
    m.videoURL = QUrl("http://provider.example/movie/u/p/7.mkv");
    m.streamId = "7";
    return m;
}

// Number, title and id vary between calls, while the URL and file id stay the same.
Episode sampleEpisode(qint64 number)
{
    Episode e;
    e.id = QUuid::createUuid();
    e.number = number;
    e.title = QStringLiteral("Episode %1").arg(number);
    e.videoURL = QUrl("http://provider.example/series/u/p/1.mkv");
    e.fileId = "11";
    return e;
}

// Fixed day and UTC, so progress and duration results do not depend on the machine's time zone.
QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second), Qt::UTC);
}

// Fields are filled by position, so a reordering of EPGProgram's members must be followed here.
// The last two are optional and left empty.
EPGProgram programme(const QDateTime &start, const QDateTime &end)
{
    return EPGProgram{QUuid::createUuid(), "ch", "News", "", start, end, std::nullopt, std::nullopt};
}

} // namespace

class TestContentModel : public QObject
{
    Q_OBJECT

private slots:
    void enumerationTexts();
    void channelEquality_data();
    void channelEquality();
    void categoryEquality();
    void movieEquality_data();
    void movieEquality();
    void seriesSeasonsAndEpisodes();
    void programmeProgress_data();
    void programmeProgress();
    void programmeDurationText_data();
    void programmeDurationText();
    void programmeTimeRangeText();
    void vodItem_data();
    void vodItem();
    void vodItemFailures_data();
    void vodItemFailures();
    void shortestDecimal_data();
    void shortestDecimal();
};

void TestContentModel::enumerationTexts()
{
    // Checked in both directions; the other enums below are only sampled.
    const QList<std::pair<Resolution, QString>> resolutions = {
        {Resolution::sd, "SD"}, {Resolution::hd, "HD"}, {Resolution::fhd, "FHD"}, {Resolution::uhd, "UHD"}, {Resolution::qhd, "QHD"}};
    for (const auto &[r, text] : resolutions) {
        QCOMPARE(toText(r), text);
        QCOMPARE(resolutionFromText(text), r);
    }
    QCOMPARE(toText(StreamType::series), QStringLiteral("series"));
    QCOMPARE(streamTypeFromText("vod"), StreamType::vod);
    QCOMPARE(toText(CatchupType::flussonic), QStringLiteral("flussonic"));
    QCOMPARE(catchupTypeFromText("nimble"), CatchupType::nimble);
    // Matching is case sensitive, and an unknown text gives an empty optional rather than a
    // default: "HD" is known, "hd" is not.
    QVERIFY(!resolutionFromText("hd"));
    QVERIFY(!streamTypeFromText("Live"));
}

// The first column names the edit that channelEquality() makes to the copy; an empty text means no
// edit.
void TestContentModel::channelEquality_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("equal");

    QTest::newRow("copy") << "" << true;
    QTest::newRow("name composed vs decomposed") << "decomposed name" << true;
    QTest::newRow("same entry built again (new id)") << "id" << false;
    QTest::newRow("favourite set on the copy") << "isFavorite" << false;
    // An optional holding an empty string is a value, so it differs from one that holds nothing.
    QTest::newRow("epgId absent vs empty") << "epgId empty" << false;
    QTest::newRow("groupName absent vs empty") << "groupName empty" << false;
    QTest::newRow("logo absent") << "logoURL" << false;
    QTest::newRow("stream URL rewritten") << "streamURL" << false;
    QTest::newRow("stream type absent") << "streamType" << false;
    QTest::newRow("bitrate") << "bitrate" << false;
    QTest::newRow("resolution") << "resolution" << false;
    QTest::newRow("catch-up days absent") << "catchupDays" << false;
    QTest::newRow("name differs by case") << "name case" << false;
}

void TestContentModel::channelEquality()
{
    QFETCH(QString, change);
    QFETCH(bool, equal);

    Channel a = sampleChannel();
    // The sample has an epgId, so it is cleared before the copy is made. That leaves a without a
    // value and b with an empty one.
    if (change == "epgId empty")
        a.epgId.reset();
    Channel b = a;
    // A change name that matches no branch leaves b equal to a, so a misspelt row expecting false
    // fails instead of passing unnoticed.
    if (change == "decomposed name")
        b.name = kDecomposed;
    else if (change == "id")
        b.id = QUuid::createUuid();
    else if (change == "isFavorite")
        b.isFavorite = true;
    else if (change == "epgId empty")
        b.epgId = QString();
    else if (change == "groupName empty")
        b.groupName = QString();
    else if (change == "logoURL")
        b.logoURL.reset();
    else if (change == "streamURL")
        b.streamURL = QUrl("http://provider.example/live/u/p/1.ts");
    else if (change == "streamType")
        b.streamType.reset();
    else if (change == "bitrate")
        b.bitrate = 4001;
    else if (change == "resolution")
        b.resolution = Resolution::hd;
    else if (change == "catchupDays")
        b.catchupDays.reset();
    else if (change == "name case")
        b.name = a.name.toUpper();
    QCOMPARE(a == b, equal);
    // Equality must hold the same way from both sides.
    QCOMPARE(b == a, equal);
}

void TestContentModel::categoryEquality()
{
    // The two channels have different ids as well as different names.
    Channel one = sampleChannel();
    Channel two = sampleChannel();
    two.name = "Two";
    const Category a{QUuid::createUuid(), "News", "newspaper", {one, two}};
    Category b = a;
    QVERIFY(a == b);

    // Channel order is part of a category's identity.
    b.channels = {two, one};
    QVERIFY2(!(a == b), "the same channels in another order");

    // The original order is restored first, so that the flag is the only difference left.
    b.channels = {one, two};
    b.channels[1].isFavorite = true; // rewritten favourite flag inside the category
    QVERIFY(!(a == b));

    // Starting again from a drops the flag, leaving only the missing channel to be noticed.
    b = a;
    b.channels.removeLast();
    QVERIFY(!(a == b));
}

void TestContentModel::movieEquality_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("equal");

    QTest::newRow("copy") << "" << true;
    QTest::newRow("built again (new id)") << "id" << false;
    QTest::newRow("genres in another order") << "genres order" << false;
    QTest::newRow("genre decomposed") << "genre decomposed" << true;
    // IEEE comparison treats -0.0 and 0.0 as equal.
    QTest::newRow("rating -0 vs 0") << "negative zero" << true;
    // NaN is not equal to itself, so a movie with this rating differs even from an untouched copy.
    QTest::newRow("rating NaN") << "nan" << false;
    QTest::newRow("rating absent") << "rating absent" << false;
    QTest::newRow("tmdbId") << "tmdbId" << false;
    QTest::newRow("categoryId absent vs empty") << "categoryId" << false;
}

void TestContentModel::movieEquality()
{
    QFETCH(QString, change);
    QFETCH(bool, equal);

    Movie a = sampleMovie();
    // These three cases change a before it is copied, because both sides need a different starting
    // value from the sample's. For "negative zero" the rating goes from 8.0 to 0.0, and only b
    // then gets -0.0.
    if (change == "negative zero")
        a.rating = 0.0;
    if (change == "nan")
        a.rating = std::numeric_limits<double>::quiet_NaN();
    if (change == "genre decomposed")
        a.genres = {kComposed};
    Movie b = a;
    if (change == "id")
        b.id = QUuid::createUuid();
    else if (change == "genres order")
        b.genres = {"Drama", "Sci-Fi"};
    else if (change == "genre decomposed")
        b.genres = {kDecomposed};
    else if (change == "negative zero")
        b.rating = -0.0;
    else if (change == "rating absent")
        b.rating.reset();
    else if (change == "tmdbId")
        b.tmdbId = 438631;
    else if (change == "categoryId")
        b.categoryId = QString();
    QCOMPARE(a == b, equal);
}

void TestContentModel::seriesSeasonsAndEpisodes()
{
    Series catalogue;
    catalogue.id = QUuid::createUuid();
    catalogue.title = "The Series";
    catalogue.seriesId = 42;

    // Season number 1 with no name, so that an empty name can be tested against an absent one.
    Season season{QUuid::createUuid(), 1, std::nullopt, {sampleEpisode(1), sampleEpisode(2)}};
    Series opened = catalogue;
    opened.seasons = {season};
    // A series whose seasons have been loaded can't be found by comparing it with its catalogue
    // entry.
    QVERIFY2(!(opened == catalogue), "loaded seasons make the series differ from its catalogue copy");
    QVERIFY(opened == Series(opened));

    Season named = season;
    named.name = QString();
    QVERIFY2(!(named == season), "absent name vs empty name");

    Season reordered = season;
    reordered.episodes = {season.episodes[1], season.episodes[0]};
    QVERIFY(!(reordered == season));

    // The copy is equal until its id is replaced, which shows that the id alone decides here.
    Episode again = season.episodes[0];
    QVERIFY(again == season.episodes[0]);
    again.id = QUuid::createUuid();
    QVERIFY2(!(again == season.episodes[0]), "an episode built twice differs by id");

    // Another absent versus empty pair: the sample never sets cmd.
    Episode cmd = season.episodes[0];
    cmd.cmd = QString();
    QVERIFY(!(cmd == season.episodes[0]));
}

void TestContentModel::programmeProgress_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<double>("progress");

    // Progress is the elapsed share of the running time: 15 of 60 minutes is 0.25.
    QTest::newRow("a quarter in") << at(20, 0) << at(21, 0) << at(20, 15) << 0.25;
    QTest::newRow("before start") << at(20, 0) << at(21, 0) << at(19, 59) << 0.0;
    QTest::newRow("at start") << at(20, 0) << at(21, 0) << at(20, 0) << 0.0;
    // The end is exclusive. A finished programme falls back to 0 and does not stay at 1, so the
    // highest values come just before the end, as in the 3599/3600 row.
    QTest::newRow("at end") << at(20, 0) << at(21, 0) << at(21, 0) << 0.0;
    QTest::newRow("after end") << at(20, 0) << at(21, 0) << at(21, 30) << 0.0;
    QTest::newRow("one second before end") << at(20, 0) << at(21, 0) << at(20, 59, 59) << 3599.0 / 3600.0;
    // A programme without positive length has no progress. In the zero length row the division
    // would be by zero.
    QTest::newRow("end before start") << at(21, 0) << at(20, 0) << at(20, 30) << 0.0;
    QTest::newRow("zero length") << at(20, 0) << at(20, 0) << at(20, 0) << 0.0;
}

void TestContentModel::programmeProgress()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QDateTime, now);
    QFETCH(double, progress);
    // QCOMPARE is tolerant for doubles, but where 0.0 is expected only a true zero passes.
    QCOMPARE(programme(start, end).progress(now), progress);
}

void TestContentModel::programmeDurationText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("one hour") << qint64(3600) << "1h 0min";
    // Seconds are dropped, not rounded: 3599 / 60 gives 59, so the hour form starts only at 3600.
    QTest::newRow("59:59") << qint64(3599) << "59min";
    QTest::newRow("45 minutes") << qint64(45 * 60) << "45min";
    QTest::newRow("90 minutes") << qint64(90 * 60) << "1h 30min";
    QTest::newRow("two hours") << qint64(120 * 60) << "2h 0min";
    // 7530 seconds are 125 whole minutes, which split into 2 hours and 5 minutes; the 30 seconds
    // are lost.
    QTest::newRow("2h 5min, no leading zero") << qint64(125 * 60 + 30) << "2h 5min";
    QTest::newRow("zero") << qint64(0) << "0min";
    QTest::newRow("under a minute") << qint64(59) << "0min";
    QTest::newRow("end 5 minutes before start") << qint64(-5 * 60) << "-5min";
    // -359 / 60 is cut to -5; rounding down would give -6.
    QTest::newRow("negative part minute cut toward zero") << qint64(-5 * 60 - 59) << "-5min";
}

void TestContentModel::programmeDurationText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    // Negative seconds put the end before the start, which the text has to survive.
    QCOMPARE(programme(at(20, 0), at(20, 0).addSecs(seconds)).durationText(), text);
}

void TestContentModel::programmeTimeRangeText()
{
    // Clock times are shown in the system's time zone.
    const QByteArray oldTz = qgetenv("TZ");
    // TZ belongs to the whole process, and tzset() makes the C library read it again.
    qputenv("TZ", "Asia/Kolkata"); // UTC+05:30, no daylight saving
    tzset();
    const EPGProgram p = programme(at(14, 30), at(15, 30));
    // Formatted while the changed zone is active but compared only after it is restored: a failing
    // QCOMPARE returns at once and would leave the other zone to later tests.
    const QString text = p.timeRangeText();
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    // 14:30 UTC plus 5:30 is 20:00.
    QCOMPARE(text, QStringLiteral("20:00 - 21:00"));

    // Start and end are local times here, so the expected text is the same in whatever zone the
    // test runs. It also checks the leading zeros in 08:05.
    const QDateTime localStart(QDate(2026, 7, 1), QTime(8, 5), Qt::LocalTime);
    QCOMPARE(programme(localStart, localStart.addSecs(3600 * 15)).timeRangeText(), QStringLiteral("08:05 - 23:05"));
}

// Each row holds a JSON object, the field to read from it and the value expected there.
void TestContentModel::vodItem_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected"); // invalid: no value

    const QVariant none;
    // Supplies the required stream_id and name. The comma is added only when there are more
    // members, so item("") is still valid JSON.
    auto item = [](const char *members) {
        return QByteArray(R"({"stream_id":7,"name":"Dune")") + (*members ? "," : "") + members + "}";
    };
    // A numeric rating becomes text with at least one decimal, 8 to "8.0", while a rating sent as
    // text passes unchanged, "8" to "8".
    QTest::newRow("rating number 8") << item(R"("rating":8)") << "rating" << QVariant("8.0");
    QTest::newRow("rating number 7.5") << item(R"("rating":7.5)") << "rating" << QVariant("7.5");
    QTest::newRow("rating number 6.25") << item(R"("rating":6.25)") << "rating" << QVariant("6.25");
    QTest::newRow("rating string 8 unchanged") << item(R"("rating":"8")") << "rating" << QVariant("8");
    // An empty string counts as a value and must not turn into a missing rating.
    QTest::newRow("rating empty string") << item(R"("rating":"")") << "rating" << QVariant("");
    // For rating and year an unusable type means no value, not a failure. Other members are
    // stricter, as vodItemFailures_data() shows.
    QTest::newRow("rating true") << item(R"("rating":true)") << "rating" << none;
    QTest::newRow("rating null") << item(R"("rating":null)") << "rating" << none;
    QTest::newRow("rating array") << item(R"("rating":[8])") << "rating" << none;
    QTest::newRow("rating object") << item(R"("rating":{"v":8})") << "rating" << none;
    QTest::newRow("rating missing") << item("") << "rating" << none;
    QTest::newRow("year number") << item(R"("year":2019)") << "year" << QVariant("2019");
    // Only the value counts: 2019.0 is whole and reads as 2019, but 2019.5 is no year.
    QTest::newRow("year number written 2019.0") << item(R"("year":2019.0)") << "year" << QVariant("2019");
    QTest::newRow("year fraction") << item(R"("year":2019.5)") << "year" << none;
    QTest::newRow("year string") << item(R"("year":"2019-05")") << "year" << QVariant("2019-05");
    QTest::newRow("year false") << item(R"("year":false)") << "year" << none;
    QTest::newRow("description null") << item(R"("description":null)") << "description" << none;
    QTest::newRow("description") << item(R"("description":"Spice")") << "description" << QVariant("Spice");
    QTest::newRow("tmdb_id number") << item(R"("tmdb_id":438631)") << "tmdbId" << QVariant(qint64(438631));
    QTest::newRow("tmdb_id null") << item(R"("tmdb_id":null)") << "tmdbId" << none;
    // This is 2^53 + 1, which a double can't hold; reading it as one would give 9007199254740992.
    QTest::newRow("large stream_id kept exact")
        << QByteArray(R"({"stream_id":9007199254740993,"name":"x"})") << "streamId" << QVariant(qint64(9007199254740993LL));
    QTest::newRow("unknown members ignored") << item(R"("added":"1690000000","rating_5based":4.1,"cover":1)")
                                             << "name" << QVariant("Dune");
    // The expected text lists the six fields in the order in which vodItem() joins them.
    QTest::newRow("all text members")
        << item(R"("stream_icon":"http://i/x.jpg","category_id":"3","category_name":"Films","container_extension":"mkv","duration":"02:35:00","genre":"Sci-Fi")")
        << "all" << QVariant("http://i/x.jpg|3|Films|mkv|02:35:00|Sci-Fi");
}

void TestContentModel::vodItem()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    const VodItem v = VodItem::fromJson(QJsonDocument::fromJson(json).object());
    // An empty optional becomes an invalid QVariant, which keeps a missing value apart from an
    // empty string.
    auto text = [](const std::optional<QString> &s) { return s ? QVariant(*s) : QVariant(); };
    QVariant actual;
    if (field == "rating")
        actual = text(v.rating);
    else if (field == "year")
        actual = text(v.year);
    else if (field == "description")
        actual = text(v.description);
    else if (field == "tmdbId")
        actual = v.tmdbId ? QVariant(*v.tmdbId) : QVariant();
    else if (field == "streamId")
        actual = QVariant(v.streamId);
    else if (field == "name")
        actual = QVariant(v.name);
    else if (field == "all")
        actual = QStringList{*v.streamIcon, *v.categoryId, *v.categoryName, *v.containerExtension, *v.duration, *v.genre}
                     .join('|');
    QCOMPARE(actual, expected);
}

// A required member that is missing, null or of the wrong type fails the whole item, and so does
// an optional one of the wrong type in these rows. A null tmdb_id is accepted, though, as
// vodItem_data() shows.
void TestContentModel::vodItemFailures_data()
{
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("stream_id as digits text") << QByteArray(R"({"stream_id":"7","name":"x"})");
    QTest::newRow("stream_id fraction") << QByteArray(R"({"stream_id":7.5,"name":"x"})");
    QTest::newRow("stream_id null") << QByteArray(R"({"stream_id":null,"name":"x"})");
    QTest::newRow("stream_id missing") << QByteArray(R"({"name":"x"})");
    QTest::newRow("name missing") << QByteArray(R"({"stream_id":7})");
    QTest::newRow("name null") << QByteArray(R"({"stream_id":7,"name":null})");
    QTest::newRow("name number") << QByteArray(R"({"stream_id":7,"name":12})");
    QTest::newRow("tmdb_id as digits text") << QByteArray(R"({"stream_id":7,"name":"x","tmdb_id":"438631"})");
    QTest::newRow("tmdb_id fraction") << QByteArray(R"({"stream_id":7,"name":"x","tmdb_id":1.5})");
    QTest::newRow("duration number") << QByteArray(R"({"stream_id":7,"name":"x","duration":155})");
    QTest::newRow("genre array") << QByteArray(R"({"stream_id":7,"name":"x","genre":["a"]})");
    QTest::newRow("category_id number") << QByteArray(R"({"stream_id":7,"name":"x","category_id":3})");
    QTest::newRow("container_extension bool") << QByteArray(R"({"stream_id":7,"name":"x","container_extension":true})");
}

void TestContentModel::vodItemFailures()
{
    QFETCH(QByteArray, json);
    // Keep the rows well formed: broken JSON parses to an empty object, which throws as well, for
    // the missing stream_id, and would hide a mistake in the row.
    QVERIFY_THROWS_EXCEPTION(DecodingError, VodItem::fromJson(QJsonDocument::fromJson(json).object()));
}

void TestContentModel::shortestDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 8.0 << "8.0";
    QTest::newRow("half") << 7.5 << "7.5";
    QTest::newRow("tenth") << 0.1 << "0.1";
    // Sixteen digits are needed here to read back the same double; 0.1 needs just one.
    QTest::newRow("third") << 1.0 / 3.0 << "0.3333333333333333";
    QTest::newRow("zero") << 0.0 << "0.0";
    // The sign of zero is kept in the text. Only the text comparison can check it, since -0.0
    // equals 0.0 as a number.
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("negative") << -2.5 << "-2.5";
    // Large values are written out in full, without an exponent.
    QTest::newRow("seconds since 1970") << 1773000000.125 << "1773000000.125";
    QTest::newRow("whole seconds") << 1773000000.0 << "1773000000.0";
}

void TestContentModel::shortestDecimal()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(shortestDecimalText(value), text);
    // Reading the text back must give the value again, so shortening may not lose precision.
    QCOMPARE(text.toDouble(), value);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestContentModel)
#include "tst_content_model.moc"

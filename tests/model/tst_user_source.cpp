/*
 * Checks how a UserSource and its SourceType are written to JSON, read back and compared. Values
 * go out through toJsonBytes and return through fromJsonBytes, while other tests feed hand-written
 * JSON to the readers to fix the stored form apart from the writer. Failure rows mostly start from
 * one valid record and spoil a single key, and each must end in a DecodingError. Equality is
 * tested last, down to a millisecond and across different Unicode spellings of the same text.
 */
#include "model/Error.h"
#include "model/ReferenceDate.h"
#include "model/UserSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kalvane;

// Lets SourceType be used as a column type in the data tables below.
Q_DECLARE_METATYPE(kalvane::SourceType)

namespace {

// Reads an ISO text with milliseconds. The texts passed in end in "Z", so the result doesn't
// depend on the time zone of the machine.
QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

// Text that doesn't parse, or whose top level is no object, gives an empty object here and no
// error, so the JSON passed in has to be right.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A stored source with every key right; rows below break one thing at a time.
const char *const kValid = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Home",
    "type":{"m3u":{"url":"http://example.com/list.m3u"}},"createdAt":10.5,"lastUpdated":20.25})";

} // namespace

class TestUserSource : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void writtenForm();
    void reading_data();
    void reading();
    void decodingFailures_data();
    void decodingFailures();
    void equality_data();
    void equality();
};

void TestUserSource::roundTrip_data()
{
    QTest::addColumn<SourceType>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("created");

    // The password holds "&", "=" and "#", which have a meaning in URLs and must come back
    // unchanged.
    QTest::newRow("xtream") << SourceType::xtream("user", "p&ss=w#rd", "http://provider.example:8080")
                            << "Xtream" << utc("2024-05-01T10:20:30.123Z");
    // This moment is written as 0, because dates are stored as seconds from the start of 2001 in
    // UTC. The next row lies before it and so gives a negative number.
    QTest::newRow("stalker") << SourceType::stalker("00:1A:79:12:AB:CD", "http://portal.example/c/")
                             << "Portal" << utc("2001-01-01T00:00:00.000Z");
    QTest::newRow("m3u") << SourceType::m3u("http://example.com/list.m3u?x=1") << "Liste é" << utc("1999-12-31T23:59:59.999Z");
    // The name is empty, which is allowed, and the date lies past January 2038, where a signed
    // 32-bit count of Unix seconds ends.
    QTest::newRow("m3uFile") << SourceType::m3uFile("/home/u/Playlists/tv.m3u") << "" << utc("2038-02-01T00:00:00.001Z");
}

void TestUserSource::roundTrip()
{
    QFETCH(SourceType, type);
    QFETCH(QString, name);
    QFETCH(QDateTime, created);

    // lastUpdated is one millisecond after createdAt, so swapping the two or rounding to whole
    // seconds would be noticed.
    UserSource source{QUuid::createUuid(), name, type, created, created.addMSecs(1)};
    const UserSource back = UserSource::fromJsonBytes(source.toJsonBytes());
    QCOMPARE(back.id, source.id);
    QCOMPARE(back.name, source.name);
    QVERIFY(back.type == source.type);
    QCOMPARE(back.type.caseName(), type.caseName());
    // Dates are compared as milliseconds because they pass through a floating-point number of
    // seconds on the way, and that must not cost a millisecond.
    QCOMPARE(back.createdAt.toMSecsSinceEpoch(), created.toMSecsSinceEpoch());
    QCOMPARE(back.lastUpdated.toMSecsSinceEpoch(), created.toMSecsSinceEpoch() + 1);
    QVERIFY(back == source);
}

// Pins the stored form itself. A round trip alone would still pass if writer and reader changed
// together, but records saved earlier would then no longer read.
void TestUserSource::writtenForm()
{
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    const UserSource source{id, "Home", SourceType::xtream("u", "secret", "http://h"),
                            utc("2001-01-01T00:00:10.500Z"), utc("2001-01-02T00:00:00.000Z")};
    const QByteArray bytes = source.toJsonBytes();
    // The bytes must be one compact line.
    QVERIFY(!bytes.contains('\n'));

    const QJsonObject o = parse(bytes);
    QCOMPARE(o.size(), 5);
    // The id was given in lower case and is written in upper case without braces, unlike QUuid's
    // default text.
    QCOMPARE(o.value("id").toString(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    QCOMPARE(o.value("name").toString(), QStringLiteral("Home"));
    // 00:00:10.500 on 1 January 2001 is 10.5 seconds after the zero point, and midnight a day
    // later is 86400.
    QCOMPARE(o.value("createdAt").toDouble(), 10.5);
    QCOMPARE(o.value("lastUpdated").toDouble(), 86400.0);

    const QJsonObject type = o.value("type").toObject();
    // The type is an object with a single key that names the case; the values of that case sit in
    // the object under it.
    QCOMPARE(type.keys(), QStringList{"xtream"});
    const QJsonObject inner = type.value("xtream").toObject();
    QCOMPARE(inner.value("username").toString(), QStringLiteral("u"));
    QCOMPARE(inner.value("password").toString(), QStringLiteral("secret"));
    QCOMPARE(inner.value("serverURL").toString(), QStringLiteral("http://h"));

    QCOMPARE(SourceType::stalker("m", "p").toJson(),
             parse(R"({"stalker":{"macAddress":"m","portalURL":"p"}})"));
    QCOMPARE(SourceType::m3uFile("/x").toJson(), parse(R"({"m3uFile":{"path":"/x"}})"));
}

void TestUserSource::reading_data()
{
    QTest::addColumn<QByteArray>("typeJson");
    QTest::addColumn<SourceType>("expected");

    // Only known case names count towards the one key allowed. "other" is not one, even though its
    // content looks like that of m3uFile, so the m3u case is read.
    QTest::newRow("m3u with a foreign member") << QByteArray(R"({"m3u":{"url":"u"},"other":{"path":"p"}})")
                                               << SourceType::m3u("u");
    QTest::newRow("extra inner members ignored")
        << QByteArray(R"({"stalker":{"macAddress":"m","portalURL":"p","token":"t"}})") << SourceType::stalker("m", "p");
    QTest::newRow("xtream") << QByteArray(R"({"xtream":{"serverURL":"s","password":"p","username":"u"}})")
                            << SourceType::xtream("u", "p", "s");
}

void TestUserSource::reading()
{
    QFETCH(QByteArray, typeJson);
    QFETCH(SourceType, expected);

    // The type is read alone first and then inside a whole record, so both entry points are
    // covered.
    QVERIFY(SourceType::fromJson(parse(typeJson)) == expected);

    // Lower-case ids and unknown keys are accepted in the whole value too.
    QJsonObject whole = parse(kValid);
    whole.insert("id", whole.value("id").toString().toLower());
    whole.insert("type", parse(typeJson));
    whole.insert("futureKey", true);
    const UserSource source = UserSource::fromJson(whole);
    QVERIFY(source.type == expected);
    QCOMPARE(source.id, QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    QCOMPARE(source.createdAt, utc("2001-01-01T00:00:10.500Z"));
    QCOMPARE(source.lastUpdated, utc("2001-01-01T00:00:20.250Z"));

    // Out-of-range numbers still give a usable date.
    whole.insert("createdAt", 1e300);
    whole.insert("lastUpdated", -1e300);
    const UserSource extreme = UserSource::fromJson(whole);
    // 1e300 seconds is far beyond what a 64-bit count of milliseconds can hold, and in C++ casting
    // such a double to an integer is undefined. Both dates must still be valid and keep their
    // order.
    QVERIFY(extreme.createdAt.isValid());
    QVERIFY(extreme.lastUpdated.isValid());
    QVERIFY(extreme.createdAt > extreme.lastUpdated);
}

void TestUserSource::decodingFailures_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message"); // expected text, empty: any

    // Builds the bytes for one row from a fresh copy of kValid, with one top-level key replaced,
    // or left out when the value is undefined. Everything else stays right, so a failure can only
    // come from that key.
    auto with = [](const char *key, const QJsonValue &value) {
        QJsonObject o = parse(kValid);
        if (value.isUndefined())
            o.remove(QLatin1String(key));
        else
            o.insert(QLatin1String(key), value);
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    const QString oneKey = QStringLiteral("Invalid number of keys found, expected one.");

    QTest::newRow("m3u and m3uFile") << with("type", parse(R"({"m3u":{"url":"u"},"m3uFile":{"path":"p"}})")) << oneKey;
    QTest::newRow("empty type object") << with("type", QJsonObject()) << oneKey;
    // An unknown case counts as no key at all, so this gives the same message as an empty object.
    QTest::newRow("only unknown cases") << with("type", parse(R"({"hls":{"url":"u"}})")) << oneKey;
    // The inner objects are empty too, yet the message is about the number of keys: that count has
    // to be checked before any case is read.
    QTest::newRow("all four cases") << with("type", parse(R"({"xtream":{},"stalker":{},"m3u":{},"m3uFile":{}})"))
                                    << oneKey;
    // No key of the record has a default; each one missing is an error.
    for (const char *key : {"id", "name", "type", "createdAt", "lastUpdated"})
        QTest::newRow(qPrintable(QStringLiteral("missing %1").arg(key))) << with(key, QJsonValue::Undefined) << "";
    QTest::newRow("id is a number") << with("id", 5) << "";
    QTest::newRow("id is no UUID") << with("id", "not-a-uuid") << "";
    QTest::newRow("id without hyphens") << with("id", "0F8FAD5BD9CB469FA16570867728950E") << "";
    QTest::newRow("name is null") << with("name", QJsonValue::Null) << "";
    QTest::newRow("createdAt as text") << with("createdAt", "2024-01-01T00:00:00Z") << "";
    QTest::newRow("lastUpdated is null") << with("lastUpdated", QJsonValue::Null) << "";
    QTest::newRow("type is text") << with("type", "m3u") << "";
    QTest::newRow("case value is text") << with("type", parse(R"({"m3u":"u"})")) << "";
    QTest::newRow("xtream without password") << with("type", parse(R"({"xtream":{"username":"u","serverURL":"s"}})"))
                                             << "";
    QTest::newRow("portalURL is a number") << with("type", parse(R"({"stalker":{"macAddress":"m","portalURL":1}})"))
                                           << "";
    QTest::newRow("path is null") << with("type", parse(R"({"m3uFile":{"path":null}})")) << "";
    // The last two rows bypass the helper: one is cut-off JSON, the other is valid JSON whose top
    // level is an array.
    QTest::newRow("not JSON") << QByteArray("{\"id\":") << "";
    QTest::newRow("an array") << QByteArray("[]") << "";
}

void TestUserSource::decodingFailures()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);

    try {
        // The result is dropped because the call has to throw. Only DecodingError is caught, so an
        // exception of another type fails the row too.
        UserSource::fromJsonBytes(json);
        QFAIL("read a source that should not read");
    } catch (const DecodingError &e) {
        QVERIFY(!e.description().isEmpty());
        // Just the rows about the number of keys fix the wording; for the others a description
        // that isn't empty is enough.
        if (!message.isEmpty())
            QCOMPARE(e.description(), message);
    }
}

void TestUserSource::equality_data()
{
    // Names the one change made to the copy; the empty text makes none.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("equal");

    QTest::newRow("copy") << "" << true;
    // "é" can be one code point or an "e" followed by a combining accent. QString's == sees
    // different code units, so equality here has to go by canonical equivalence, for the name as
    // well as for texts inside the type.
    QTest::newRow("composed vs decomposed name") << "decomposed name" << true;
    QTest::newRow("decomposed password") << "decomposed password" << true;
    QTest::newRow("other id") << "id" << false;
    QTest::newRow("other password") << "password" << false;
    // The m3u URL is "s", the same text as the server URL of the other value, so only the case
    // tells them apart.
    QTest::newRow("other case, same text") << "case" << false;
    QTest::newRow("lastUpdated a millisecond later") << "lastUpdated" << false;
}

void TestUserSource::equality()
{
    QFETCH(QString, change);
    QFETCH(bool, equal);

    const QDateTime t = utc("2024-01-01T12:00:00.000Z");
    const UserSource a{QUuid::createUuid(), QString::fromUtf8("Caf\u00e9"), SourceType::xtream("u", QString::fromUtf8("\u00e9"), "s"), t, t};
    UserSource b = a;
    if (change == "decomposed name")
        b.name = QString::fromUtf8("Cafe\u0301");
    else if (change == "decomposed password")
        b.type = SourceType::xtream("u", QString::fromUtf8("e\u0301"), "s");
    else if (change == "id")
        b.id = QUuid::createUuid();
    else if (change == "password")
        b.type = SourceType::xtream("u", "x", "s");
    else if (change == "case")
        b.type = SourceType::m3u("s");
    else if (change == "lastUpdated")
        b.lastUpdated = t.addMSecs(1);
    // Asked both ways round, since the composed and the decomposed spelling then change sides.
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
}

QTEST_GUILESS_MAIN(TestUserSource)
#include "tst_user_source.moc"

/*
 * Checks how a stored server record is read from and written to JSON, compared, given an expiry
 * text and turned into a playable source, and how a stored list is split by byte offsets without
 * decoding it. Most cases are tables: Qt Test runs a slot once for each row its _data partner
 * adds, and QFETCH picks up the columns by name and type. Each test builds its own records and
 * passes a fixed moment in as the current time, so results don't depend on the clock.
 */
#include "app/LanguageManager.h"
#include "model/Error.h"
#include "model/UserSource.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "sources/StoredListScan.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kalvane;

namespace {
// A whole second in UTC. Tests that need a fraction add milliseconds themselves, and the time zone
// of the machine can't shift a result.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
// Upper case matters: the reading test compares this text with uuidText(), also for the row whose
// JSON has the id in lower case.
const QString kId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");

// Text that doesn't parse gives a null document and so an empty object. A typing slip in a row
// would therefore show up as missing fields, not as a syntax error.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

class TestServerRecord : public QObject
{
    Q_OBJECT
private slots:
    void scansStoredListWithoutDecoding_data();
    void scansStoredListWithoutDecoding();
    void readsTolerantlyAndStrictly_data();
    void readsTolerantlyAndStrictly();
    void writesAndReadsBack();
    void equalityCoversEveryField();
    void expiry_data();
    void expiry();
    void typeTexts();
    void normalizesPortalAddress_data();
    void normalizesPortalAddress();
    void xtreamBaseAddress_data();
    void xtreamBaseAddress();
    void sourceNeedsTheKindsCredentials();
};

void TestServerRecord::readsTolerantlyAndStrictly_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("isAvailable");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<double>("lastConnected"); // seconds since 1970; -1: the moment of reading

    // The outer braces are left off so that a row can append members before closing the object.
    const QByteArray base = "\"id\":\"" + kId.toLatin1() + "\",\"name\":\"A\",\"type\":\"Xtream Codes\",\"url\":\"h:1\"";
    QTest::newRow("minimal") << QByteArray("{" + base + "}") << true << true << false << -1.0;
    // toLower() changes the whole text, so the type has to be put back: type texts are matched
    // with exact case. The name turns into "a" as well, which the test doesn't check.
    QTest::newRow("lower-case id") << QByteArray("{" + base.toLower().replace("xtream codes", "Xtream Codes") + "}")
                                   << true << true << false << -1.0;
    // For rows with readable false the last three columns are fillers, since the test returns from
    // its catch block before comparing them.
    QTest::newRow("unknown type") << QByteArray("{\"id\":\"" + kId.toLatin1() + "\",\"name\":\"A\",\"type\":\"Xtream\",\"url\":\"u\"}")
                                  << false << true << false << 0.0;
    QTest::newRow("no url") << QByteArray("{\"id\":\"" + kId.toLatin1() + "\",\"name\":\"A\",\"type\":\"M3U URL\"}")
                            << false << true << false << 0.0;
    QTest::newRow("bad id") << QByteArray("{\"id\":\"nope\",\"name\":\"A\",\"type\":\"M3U URL\",\"url\":\"u\"}")
                            << false << true << false << 0.0;
    // A null counts like a missing member, so the default of true applies.
    QTest::newRow("isAvailable null") << QByteArray("{" + base + ",\"isAvailable\":null}") << true << true << false << -1.0;
    QTest::newRow("isAvailable false") << QByteArray("{" + base + ",\"isAvailable\":false}") << true << false << false << -1.0;
    // A wrong type in this member rejects the whole record. lastConnected is treated more gently:
    // the last rows show it falling back to the moment of reading.
    QTest::newRow("isDefault as text") << QByteArray("{" + base + ",\"isDefault\":\"true\"}") << false << true << false << 0.0;
    QTest::newRow("username as number") << QByteArray("{" + base + ",\"username\":5}") << false << true << false << 0.0;
    QTest::newRow("lastConnected number") << QByteArray("{" + base + ",\"lastConnected\":1700000000,\"isDefault\":true}")
                                          << true << true << true << 1700000000.0;
    // The same instant as in the row above, written as ISO text, so both forms must give
    // 1700000000 seconds.
    QTest::newRow("lastConnected ISO text") << QByteArray("{" + base + ",\"lastConnected\":\"2023-11-14T22:13:20Z\"}")
                                            << true << true << false << 1700000000.0;
    QTest::newRow("lastConnected other text") << QByteArray("{" + base + ",\"lastConnected\":\"yesterday\"}")
                                              << true << true << false << -1.0;
    QTest::newRow("lastConnected wrong type") << QByteArray("{" + base + ",\"lastConnected\":true}")
                                              << true << true << false << -1.0;
}

void TestServerRecord::readsTolerantlyAndStrictly()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QFETCH(bool, isAvailable);
    QFETCH(bool, isDefault);
    QFETCH(double, lastConnected);

    Server s;
    try {
        s = Server::fromJson(parse(json), kNow);
    } catch (const DecodingError &e) {
        // An exception in a row marked readable fails here and prints the decoder's own
        // description.
        QVERIFY2(!readable, qPrintable(e.description()));
        QVERIFY(!e.description().isEmpty());
        return;
    }
    // Reached only when nothing was thrown, so a record that should have been rejected fails here.
    QVERIFY(readable);
    QCOMPARE(uuidText(s.id), kId);
    QCOMPARE(s.isAvailable, isAvailable);
    QCOMPARE(s.isDefault, isDefault);
    // No row supplies these members validly, so this and the next checks pin the defaults for
    // absent ones.
    QVERIFY(!s.isConnected);
    QVERIFY(!s.isTrial);
    QCOMPARE(s.lastTested, 0.0);
    QVERIFY(!s.username && !s.password && !s.expiryDate);
    if (lastConnected < 0)
        QCOMPARE(s.lastConnected, kNow);
    else
        QCOMPARE(s.lastConnected.toMSecsSinceEpoch(), qint64(lastConnected * 1000));
}

void TestServerRecord::writesAndReadsBack()
{
    // The 123 ms here and the 500 ms on the expiry date put a fraction into the times, so cutting
    // them to whole seconds on the way would change the moment.
    Server s = Server::create(QStringLiteral("Kući"), ServerType::xtream, QStringLiteral("host:8080"), kNow.addMSecs(123));
    s.username = QStringLiteral("user");
    s.password = QStringLiteral("p/ss#?");
    s.isDefault = true;
    s.expiryDate = kNow.addDays(30).addMSecs(500);
    s.maxConnections = QStringLiteral("2");
    s.isTrial = true;
    // A quarter is exact in binary, so the value can be compared after the round trip without a
    // tolerance.
    s.lastTested = 1700000000.25;

    // The argument decides whether the password is written: false leaves the key out altogether,
    // true stores it as plain text.
    const QJsonObject stored = s.toJson(false);
    QVERIFY(!stored.contains("password"));
    QCOMPARE(stored.value("id").toString(), uuidText(s.id));
    QCOMPARE(stored.value("type").toString(), QStringLiteral("Xtream Codes"));
    QVERIFY(stored.value("lastConnected").isDouble());
    QVERIFY(!stored.contains("activeConnections"));
    QCOMPARE(s.toJson(true).value("password").toString(), QStringLiteral("p/ss#?"));

    // The fallback time differs from s.lastConnected by 123 ms, so a reader that ignored the
    // stored value would not return an equal time.
    const Server back = Server::fromJson(s.toJson(true), kNow);
    QCOMPARE(back, s);

    Server bare = Server::create(QStringLiteral("M"), ServerType::m3u, QStringLiteral("x"), kNow);
    const QJsonObject bareJson = bare.toJson(true);
    // Unset optional fields leave no key behind, rather than a null.
    QVERIFY(!bareJson.contains("username") && !bareJson.contains("password") && !bareJson.contains("expiryDate"));
}

void TestServerRecord::equalityCoversEveryField()
{
    const Server a = Server::create(QStringLiteral("A"), ServerType::stalker, QStringLiteral("u"), kNow);
    Server b = a;
    QCOMPARE(a, b);
    b.lastTested = 1;
    QVERIFY(!(a == b));
    b = a;
    // This sets the optional to an empty string, while in a it holds nothing. Equality has to tell
    // the two apart.
    b.password = QString();
    QVERIFY(!(a == b));
}

// Days are whole 24-hour spans cut toward zero: 36 hours give 1 and 23 hours give 0.
void TestServerRecord::expiry_data()
{
    QTest::addColumn<qint64>("aheadSeconds"); // 0 with hasExpiry false: no expiry
    QTest::addColumn<bool>("hasExpiry");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("key");

    QTest::newRow("none") << qint64(0) << false << 0 << QString();
    QTest::newRow("3 days 2 hours") << qint64(3 * 86400 + 7200) << true << 3 << QStringLiteral("expiry.days_left");
    QTest::newRow("36 hours") << qint64(36 * 3600) << true << 1 << QStringLiteral("expiry.one_day_left");
    QTest::newRow("23 hours") << qint64(23 * 3600) << true << 0 << QStringLiteral("expiry.today");
    QTest::newRow("10 hours") << qint64(10 * 3600) << true << 0 << QStringLiteral("expiry.today");
    // -18000 / 86400 is about -0.2, which cuts to 0, so a record that ran out a few hours ago
    // still reads as today. Rounding down would give -1.
    QTest::newRow("5 hours past") << qint64(-5 * 3600) << true << 0 << QStringLiteral("expiry.today");
    // -1.25 days cut to -1, the first whole day past the date, and the text changes to expired.
    QTest::newRow("30 hours past") << qint64(-30 * 3600) << true << -1 << QStringLiteral("expiry.expired_short");
}

void TestServerRecord::expiry()
{
    QFETCH(qint64, aheadSeconds);
    QFETCH(bool, hasExpiry);
    QFETCH(int, days);
    QFETCH(QString, key);

    Server s = Server::create(QStringLiteral("A"), ServerType::xtream, QStringLiteral("u"), kNow);
    if (hasExpiry)
        s.expiryDate = kNow.addSecs(aheadSeconds);
    // Without a date all three results are empty optionals, so they must be tested before value()
    // or -> is used on them, as below.
    if (!hasExpiry) {
        QVERIFY(!s.daysUntilExpiry(kNow));
        QVERIFY(!s.expiryText(kNow));
        QVERIFY(!s.formattedExpiryDate());
        return;
    }
    QCOMPARE(s.daysUntilExpiry(kNow).value(), days);
    // Only the text for several days takes a number; the others are looked up as they stand.
    const QString expected = key == QLatin1String("expiry.days_left")
        ? LanguageManager::shared()->format(key, {days})
        : LanguageManager::shared()->localized(key);
    QCOMPARE(s.expiryText(kNow).value(), expected);
    QVERIFY(expected != key); // the table has the text
    if (days > 1)
        QVERIFY(expected.contains(QString::number(days)));
    QVERIFY(!s.formattedExpiryDate()->isEmpty());
}

void TestServerRecord::typeTexts()
{
    QCOMPARE(allServerTypes().size(), 3);
    QCOMPARE(serverTypeText(ServerType::stalker), QStringLiteral("Stalker Portal"));
    QCOMPARE(serverTypeFromText(QStringLiteral("M3U URL")), ServerType::m3u);
    // Lookup is case-sensitive, so a differently cased text gives no type.
    QVERIFY(!serverTypeFromText(QStringLiteral("m3u url")));
}

// Blanks around the address, trailing slashes, known path endings and the default port 80 are
// removed; another port such as 8080 stays.
void TestServerRecord::normalizesPortalAddress_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks") << QStringLiteral("  http://p.tv/c/ \n") << QStringLiteral("http://p.tv");
    QTest::newRow(":80/c/") << QStringLiteral("http://p.tv:80/c/") << QStringLiteral("http://p.tv");
    QTest::newRow("portal folder + /c/") << QStringLiteral("http://p.tv/stalker_portal/c/") << QStringLiteral("http://p.tv");
    QTest::newRow("other port + /c") << QStringLiteral("http://p.tv:8080/c") << QStringLiteral("http://p.tv:8080");
    QTest::newRow("many slashes") << QStringLiteral("http://p.tv///") << QStringLiteral("http://p.tv");
    // Only one ending is cut: /load.php goes, and the /server that then stands last is kept.
    QTest::newRow("load.php, one pass") << QStringLiteral("http://p.tv/server/load.php") << QStringLiteral("http://p.tv/server");
    QTest::newRow("plain") << QStringLiteral("http://p.tv:8080") << QStringLiteral("http://p.tv:8080");
}

void TestServerRecord::normalizesPortalAddress()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ServerManager::normalizePortalURL(input), expected);
}

void TestServerRecord::xtreamBaseAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host:port") << QStringLiteral("host:8080") << QStringLiteral("http://host:8080");
    QTest::newRow("https") << QStringLiteral("https://host") << QStringLiteral("https://host");
    // The scheme is recognised in either case and left as typed.
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTP://host") << QStringLiteral("HTTP://host");
    // Starting with the letters http is not enough; without a real scheme the prefix is still
    // added.
    QTest::newRow("host starting with http") << QStringLiteral("httpserver.tv:80") << QStringLiteral("http://httpserver.tv:80");
}

void TestServerRecord::xtreamBaseAddress()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(ServerManager::xtreamBaseAddress(url), expected);
    Server s = Server::create(QStringLiteral("X"), ServerType::xtream, url, kNow);
    // makeSource() gives nothing for this type without both credentials, and the -> below needs a
    // value.
    s.username = QStringLiteral("u");
    s.password = QStringLiteral("p");
    QCOMPARE(ServerManager::makeSource(s, kNow)->type.asXtream()->serverURL, expected);
}

void TestServerRecord::sourceNeedsTheKindsCredentials()
{
    Server x = Server::create(QStringLiteral("X"), ServerType::xtream, QStringLiteral("h"), kNow);
    x.username = QStringLiteral("u");
    QVERIFY(!ServerManager::makeSource(x, kNow));
    x.password = QString(); // present but empty passes
    QVERIFY(ServerManager::makeSource(x, kNow));

    // The general address is empty, so the portal address has to come from portalURL. The MAC
    // address is the other thing this type can't do without.
    Server st = Server::create(QStringLiteral("S"), ServerType::stalker, QString(), kNow);
    st.portalURL = QStringLiteral("http://p.tv/stalker_portal/c/");
    QVERIFY(!ServerManager::makeSource(st, kNow));
    st.macAddress = QStringLiteral("00:1A:79:00:00:01");
    const auto source = ServerManager::makeSource(st, kNow);
    // makeSource() normalizes the portal address on the way, so callers may store it as typed.
    QCOMPARE(source->type.asStalker()->portalURL, QStringLiteral("http://p.tv"));
    QCOMPARE(source->name, QStringLiteral("S"));
    // The time passed in becomes the creation time of the source.
    QCOMPARE(source->createdAt, kNow);

    Server m = Server::create(QStringLiteral("M"), ServerType::m3u, QString(), kNow);
    QVERIFY(!ServerManager::makeSource(m, kNow));
    m.m3uURL = QStringLiteral("http://x/list.m3u");
    QCOMPARE(ServerManager::makeSource(m, kNow)->type.asM3U()->url, QStringLiteral("http://x/list.m3u"));
}

void TestServerRecord::scansStoredListWithoutDecoding_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isArray");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("head"); // the first two members, read as an array
    QTest::addColumn<QByteArray>("rest");
    QTest::newRow("empty") << QByteArray(" [ ]\n") << true << 0 << QByteArray(" [ ]") << QByteArray();
    QTest::newRow("within the limit") << QByteArray("[1, {\"a\":2}]") << true << 2 << QByteArray("[1, {\"a\":2}]")
                                      << QByteArray();
    // With a limit of 2, headEnd is 16, just after [2]; restBegin is 19, at the quote of "x", past
    // the comma and blanks; restEnd is 29, right after true and before the line break.
    QTest::newRow("past the limit") << QByteArray("[\n {\"a\":1},\n [2],\n \"x\",\n true\n]\n") << true << 4
                                    << QByteArray("[\n {\"a\":1},\n [2]]") << QByteArray("\"x\",\n true");
    // Brackets, commas and escaped quotes inside strings must not count as structure. In "a\\" the
    // backslash is itself escaped, so the next quote does end the string.
    QTest::newRow("brackets and quotes in strings")
        << QByteArray(R"([{"n":"],}"},{"n":"\"]"},"a\\",{"n":"[{"}])") << true << 4
        << QByteArray(R"([{"n":"],}"},{"n":"\"]"}])") << QByteArray(R"("a\\",{"n":"[{"})");
    QTest::newRow("an object") << QByteArray("{\"a\":[1,2,3]}") << false << 0 << QByteArray() << QByteArray();
    // Only blanks may follow the closing bracket; the first row has a line break there and passes.
    QTest::newRow("text after it") << QByteArray("[1,2,3] x") << false << 3 << QByteArray() << QByteArray();
    QTest::newRow("not closed") << QByteArray("[1,2,3,{\"a\":[}") << false << 4 << QByteArray() << QByteArray();
    // A closing bracket must be of the same kind as the one last opened; here ] meets an open {.
    QTest::newRow("crossed brackets") << QByteArray("[1,2,{\"a\":]}]") << false << 3 << QByteArray() << QByteArray();
    QTest::newRow("empty member") << QByteArray("[1,,2]") << false << 1 << QByteArray() << QByteArray();
    QTest::newRow("open string") << QByteArray("[1,2,\"abc]") << false << 3 << QByteArray() << QByteArray();
}

void TestServerRecord::scansStoredListWithoutDecoding()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isArray);
    QFETCH(int, count);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, rest);
    const StoredListScan scan = scanStoredList(text, 2);
    QCOMPARE(scan.isArray, isArray);
    // For text that is not a proper array only the verdict is compared; count and offsets in those
    // rows go unchecked.
    if (!isArray)
        return;
    QCOMPARE(scan.count, count);
    // headEnd lies before the comma or closing bracket that follows, so adding one bracket makes
    // the head an array that can be parsed alone.
    QCOMPARE(text.left(scan.headEnd) + "]", head);
    // The rest has no brackets of its own. When all members fit the limit, it must come out empty.
    QCOMPARE(text.mid(scan.restBegin, scan.restEnd - scan.restBegin), rest);
}

// Runs on a core application, so no display is needed. The generated file included next has to
// follow the class, because Q_OBJECT is used in a source file here.
QTEST_GUILESS_MAIN(TestServerRecord)
#include "tst_server_record.moc"

/*
 * Exercises the XMLTV guide reader end to end: documents go in, and status, channel names,
 * programmes and the detected offset are compared with fixed UTC times. Most tests build a fresh
 * parser and call parse() on a fixture or on bytes made in place, while the time tests call
 * parseDate() with a zone taken from a temporary settings store. The data-driven slots take their
 * rows from the matching _data slot. Large generated guides are parsed with one thread and with
 * four, and both results must agree. One test calls the fast slice reader directly to see whether
 * it accepts a document or declines it.
 */
#include "providers/xmltv/XMLTVParser.h"
#include "providers/xmltv/XMLTVReading.h"

#include "GuideFixtures.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Expected times are built in UTC, so the comparisons do not depend on the zone of the machine
// that runs the tests.
QDateTime utc(int y, int mo, int d, int h, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// A guide large enough to be read in several slices.
QByteArray bigGuide(int channels, int perChannel, const QByteArray &afterProgramme = {},
                    const QByteArray &encoding = "UTF-8", const QByteArray &titleWord = "Emisija")
{
    // The encoding goes only into the declaration. Nothing is converted here, so the caller must
    // pass a titleWord whose bytes already fit the declared encoding.
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<tv>\n";
    for (int c = 0; c < channels; ++c)
        doc += "<channel id=\"c" + QByteArray::number(c) + "\"><display-name>Kanal " + QByteArray::number(c)
             + "</display-name></channel>\n";
    // Each channel gets the same half-hour grid without holes or overlaps, so the parser has no
    // reason to drop or trim a programme and the expected count is simply channels times
    // perChannel.
    const QDateTime base = utc(2026, 3, 1, 0);
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < perChannel; ++i) {
            // For i = 3 this gives 3 * 1800 = 5400 seconds, so start is 20260301013000, and stop
            // is 20260301020000, which is also the start of i = 4.
            const QByteArray s = base.addSecs(i * 1800).toString("yyyyMMddHHmmss").toLatin1();
            const QByteArray e = base.addSecs(i * 1800 + 1800).toString("yyyyMMddHHmmss").toLatin1();
            // The 300 filler bytes give the document its bulk: 200 programmes on 30 channels come
            // to more than 2 MiB. The entity in each description makes the text arrive in more
            // than one piece.
            doc += "<programme start=\"" + s + " +0000\" stop=\"" + e + " +0000\" channel=\"c" + QByteArray::number(c)
                 + "\"><title>" + titleWord + " " + QByteArray::number(i) + "</title><desc>"
                 + QByteArray(300, 'x') + " &amp; " + QByteArray::number(c) + "</desc></programme>\n"
                 + afterProgramme;
        }
    }
    doc += "</tv>\n";
    return doc;
}

// Everything but the random ids.
} // namespace

// Each private slot is run by Qt Test as a test of its own. The slots share no members, so they
// can run alone or in any order.
class TestXmltvParser : public QObject
{
    Q_OBJECT

private slots:
    void smallGuide()
    {
        // A parser without a zone and with the default thread count. The times expected below are
        // in UTC whatever offsets the fixture writes.
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parse(readGuideData("small.xml"));
        QCOMPARE(r.status, XMLTVParseResult::Status::ok);
        QCOMPARE(r.programs.size(), 2);
        QCOMPARE(r.channelNames.value("hrt1.hr"), QStringLiteral("HRT 1"));
        QCOMPARE(r.channelNames.value("nova.hr"), QStringLiteral("Nova TV"));

        const QList<EPGProgram> hrt = r.programs.value("hrt1.hr");
        QCOMPARE(hrt.size(), 2);
        QCOMPARE(hrt[0].title, QStringLiteral("Dnevnik"));
        QCOMPARE(hrt[0].description, QStringLiteral("Vijesti dana."));
        QCOMPARE(hrt[0].category, std::optional<QString>(QStringLiteral("Vijesti")));
        QCOMPARE(hrt[0].icon, std::optional<QUrl>(QUrl("http://img.example.com/p/dnevnik.jpg")));
        QCOMPARE(hrt[0].start, utc(2026, 3, 1, 9));
        QCOMPARE(hrt[0].end, utc(2026, 3, 1, 10));
        QCOMPARE(hrt[0].channelId, QStringLiteral("hrt1.hr"));
        QVERIFY(!hrt[0].id.isNull());
        QVERIFY(hrt[0].id != hrt[1].id);
        // Ids are random UUIDs made during the parse, not derived from the content, so two parses
        // of one document give different ids.
        QCOMPARE(hrt[0].id.version(), QUuid::Random);
        // A missing category or icon must stay an empty optional and not turn into an empty string
        // or an empty URL.
        QCOMPARE(hrt[1].category, std::nullopt);
        QCOMPARE(hrt[1].icon, std::nullopt);

        const EPGProgram tom = r.programs.value("nova.hr").value(0);
        QCOMPARE(tom.title, QStringLiteral("Tom & Jerry"));
        QCOMPARE(tom.description, QStringLiteral("Mačak i miš."));
    }

    // Text is trimmed once per element; the first title, description and
    // display name win; programmes without what they need are dropped.
    void textsAndDroppedProgrammes()
    {
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parse(readGuideData("texts.xml"));
        QCOMPARE(r.status, XMLTVParseResult::Status::ok);
        QCOMPARE(r.channelNames.value("a"), QStringLiteral("Kanal A"));
        QCOMPARE(r.channelNames.value("b"), QStringLiteral("Kanal Četiri"));
        // This name is filed under itself: the display name acts as the key of the channel.
        QCOMPARE(r.channelNames.value("No Id"), QStringLiteral("No Id"));

        // Only channel a has programmes left, although three names were kept above. Names and
        // programmes are separate maps, and a name does not need a programme.
        QCOMPARE(r.programs.size(), 1);
        const QList<EPGProgram> a = r.programs.value("a");
        QCOMPARE(a.size(), 4);
        QCOMPARE(a[0].title, QStringLiteral("Tom & Jerry"));
        QCOMPARE(a[0].description, QStringLiteral("Prvi opis <b>"));
        QCOMPARE(a[0].category, std::optional<QString>(QStringLiteral("Djeca")));
        // Trimming affects the ends of the text only. The two blanks inside the title must
        // survive, and the decoded ampersand must not split or trim it.
        QCOMPARE(a[1].title, QStringLiteral("Rock & Roll  Šou"));
        QCOMPARE(a[1].icon, std::nullopt);
        QCOMPARE(a[2].title, QStringLiteral("No stop"));
        // The missing stop is filled from the next programme of the channel: a[3] starts at 16:00,
        // so a[2] ends at 16:00.
        QCOMPARE(a[2].end, utc(2026, 3, 1, 16));
        QCOMPARE(a[3].title, QStringLiteral("Short start"));
        QCOMPARE(a[3].start, utc(2026, 3, 1, 16));
    }

    // The format's shorter forms: times without seconds, and programmes
    // without a stop, which end where the next one of their channel starts.
    // Both readers (UTF-8 and the general one for other encodings) agree.
    void shortFormsAndMissingStops_data()
    {
        QTest::addColumn<QByteArray>("document");
        const QByteArray doc = readGuideData("short_forms.xml");
        QTest::newRow("utf-8") << doc;
        // Only the declared encoding is changed and the bytes stay as they are, which is enough to
        // send the same content through the general reader. The checks in the test therefore
        // compare ASCII text only.
        QByteArray latin = doc;
        latin.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
        QTest::newRow("latin-1") << latin;
    }

    void shortFormsAndMissingStops()
    {
        QFETCH(QByteArray, document);
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parse(document);
        QCOMPARE(r.status, XMLTVParseResult::Status::ok);

        const QList<EPGProgram> bbc = r.programs.value("bbc1.uk");
        QCOMPARE(bbc.size(), 2); // "Late" has no stop and nothing after it
        QCOMPARE(bbc[0].title, QStringLiteral("News"));
        // The guide's local times are one hour ahead of UTC, as the detected +0100 below shows, so
        // 15:00 UTC stands for 16:00 in the guide.
        QCOMPARE(bbc[0].start, utc(2026, 12, 17, 15));
        QCOMPARE(bbc[0].end, utc(2026, 12, 17, 16));
        QCOMPARE(bbc[1].title, QStringLiteral("Film"));
        QCOMPARE(bbc[1].start, utc(2026, 12, 17, 16));
        QCOMPARE(bbc[1].end, utc(2026, 12, 17, 17, 30));

        const QList<EPGProgram> local = r.programs.value("local.hr");
        QCOMPARE(local.size(), 2);
        QCOMPARE(local[0].start, utc(2026, 12, 17, 16));
        // The end equals the start of local[1], 17:30, so the two programmes join without a hole.
        QCOMPARE(local[0].end, utc(2026, 12, 17, 17, 30));
        QCOMPARE(local[1].start, utc(2026, 12, 17, 17, 30));

        // A channel left without programmes is no guide channel at all;
        // what is not a time still drops its programme.
        QVERIFY(!r.programs.contains("lonely.hr"));
        // An unreadable time costs the programme, not the document: the status checked above is
        // still ok.
        QVERIFY(!r.programs.contains("bad.hr"));
        QCOMPARE(r.programs.size(), 2);
        // Two programmes on bbc1.uk and two on local.hr make four. Those dropped for a missing end
        // or a bad time are not counted.
        QCOMPARE(r.programmeCount(), 4);
        QCOMPARE(r.channelNames.value("lonely.hr"), QStringLiteral("Samo jedna"));
        // The offset is reported as the text found in the guide, with its sign and four digits,
        // not as a number of seconds.
        QCOMPARE(r.detectedOffset, std::optional<QString>("+0100"));
    }

    void times_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // A default QDateTime is invalid, and times() reads that as the expectation that
        // parseDate() returns nothing.
        const QDateTime none;
        QTest::newRow("offset ahead") << "" << "20260301120000 +0100" << utc(2026, 3, 1, 11);
        // An offset behind UTC is added back: 12:00 at -0530 is 12:00 + 5:30 = 17:30 UTC.
        QTest::newRow("offset behind") << "" << "20260301120000 -0530" << utc(2026, 3, 1, 17, 30);
        QTest::newRow("offset with colon") << "" << "20260301120000 +01:00" << utc(2026, 3, 1, 11);
        QTest::newRow("offset without blank") << "" << "20260301120000+0100" << utc(2026, 3, 1, 11);
        QTest::newRow("blanks around") << "" << " \t20260301120000 +0100\t" << utc(2026, 3, 1, 11);
        QTest::newRow("no offset, no zone set") << "" << "20260301120000" << utc(2026, 3, 1, 12);
        // Johannesburg is two hours ahead all year, so the expected value needs no thought about
        // summer time: 12:00 local is 10:00 UTC.
        QTest::newRow("no offset, zone two hours ahead")
            << "Africa/Johannesburg" << "20260301120000" << utc(2026, 3, 1, 10);
        QTest::newRow("unknown zone is UTC") << "Mars/Olympus" << "20260301120000" << utc(2026, 3, 1, 12);
        // The time itself is still used when its suffix cannot be read. It then counts as having
        // no offset, and with no zone set that means UTC.
        QTest::newRow("unreadable offset: local time") << "" << "20260301120000 CET" << utc(2026, 3, 1, 12);
        QTest::newRow("no seconds, offset") << "" << "202612171600 +0100" << utc(2026, 12, 17, 15);
        QTest::newRow("no seconds, offset without blank") << "" << "202612171600-0200" << utc(2026, 12, 17, 18);
        QTest::newRow("no seconds, no offset") << "" << "202612171600" << utc(2026, 12, 17, 16);
        QTest::newRow("no seconds, zone two hours ahead")
            << "Africa/Johannesburg" << "202603011200" << utc(2026, 3, 1, 10);
        // Only 14 digits, or 12 without the seconds, make a time. Lengths between and below are
        // rejected instead of being padded or cut.
        QTest::newRow("13 digits") << "" << "2026030112000" << none;
        QTest::newRow("10 digits") << "" << "2026030112" << none;
        QTest::newRow("no seconds, minute 60") << "" << "202603011260" << none;
        QTest::newRow("month 13") << "" << "20261301120000" << none;
        // Having the right number of digits is not enough. The date must exist, and a day past the
        // end of the month is not rolled over into March.
        QTest::newRow("30 February") << "" << "20260230120000" << none;
        QTest::newRow("letters") << "" << "2026030112000x" << none;
        QTest::newRow("empty") << "" << "" << none;
    }

    void times()
    {
        QFETCH(QString, zone);
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        test::TempStores stores;
        // An empty zone leaves the setting absent, which is a different case from a setting that
        // holds an unknown name.
        if (!zone.isEmpty())
            stores.settings->setValue("epgTimezone", zone);
        XMLTVParser parser(XMLTVParser::configuredTimeZone(stores.settings.get()));
        const auto ms = parser.parseDate(text);
        // The rejected rows must end here, because the code below dereferences the optional.
        if (!expected.isValid()) {
            QCOMPARE(ms, std::nullopt);
            return;
        }
        QVERIFY(ms);
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC), expected);
    }

    // "local" is no zone id: it means the system zone, not UTC.
    void localMeansSystemZone()
    {
        // A null array means TZ was not set at all, while an empty one means it was set to
        // nothing. The restore below needs that difference.
        const QByteArray old = qgetenv("TZ");
        // The zone has to be in place before it is resolved and used, so both the parser's
        // construction and parseDate() stand between this line and the restore.
        qputenv("TZ", "Europe/Zagreb");
        test::TempStores stores;
        stores.settings->setValue("epgTimezone", "local");
        XMLTVParser parser(XMLTVParser::configuredTimeZone(stores.settings.get()));
        const auto ms = parser.parseDate(QStringLiteral("20260115120000"));
        // The restore comes before the checks because a failing QVERIFY or QCOMPARE returns at
        // once and would leave the changed zone to the tests that follow.
        if (old.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", old);
        QVERIFY(ms);
        // Zagreb is one hour ahead in January, so 12:00 local becomes 11:00 UTC. A fall back to
        // UTC would give 12:00 and fail here.
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC), utc(2026, 1, 15, 11));
    }

    void daylightSavingChange()
    {
        test::TempStores stores;
        stores.settings->setValue("epgTimezone", "Europe/Zagreb");
        XMLTVParser parser(XMLTVParser::configuredTimeZone(stores.settings.get()));
        const XMLTVParseResult r = parser.parse(readGuideData("dst.xml"));
        const QList<EPGProgram> local = r.programs.value("local");
        QCOMPARE(local.size(), 3);
        // Zagreb is still at +1 here, so 23:00 UTC on the 28th is local midnight at the start of
        // the 29th.
        QCOMPARE(local[0].start, utc(2026, 3, 28, 23));
        // The clocks jump from 02:00 to 03:00 local at 01:00 UTC. This programme starts before the
        // jump at 01:30 local and ends after it at 04:00, so it lasts 1.5 hours although the clock
        // moves by 2.5.
        QCOMPARE(local[1].start, utc(2026, 3, 29, 0, 30));
        QCOMPARE(local[1].end, utc(2026, 3, 29, 2)); // 04:00 is already summer time
        QCOMPARE(local[2].start, utc(2026, 3, 29, 2));
        QCOMPARE(local[2].end, utc(2026, 3, 29, 3));
        const EPGProgram explicitOffsets = r.programs.value("explicit").value(0);
        // The same programme written with explicit offsets must land on the same instants, which
        // checks the zone's conversion against plain arithmetic.
        QCOMPARE(explicitOffsets.start, local[1].start);
        QCOMPARE(explicitOffsets.end, local[1].end);
    }

    // Programmes are sorted, one per exact start, short holes closed and
    // overlaps cut.
    void orderDuplicatesAndGaps()
    {
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parse(readGuideData("rules.xml"));

        const QList<EPGProgram> ep = r.programs.value("ep");
        QCOMPARE(ep.size(), 3);
        QCOMPARE(ep[0].description, QStringLiteral("Epizoda 1"));
        QCOMPARE(ep[1].description, QStringLiteral("Epizoda 2"));
        QCOMPARE(ep[1].start, utc(2026, 3, 1, 10, 30));
        QCOMPARE(ep[2].title, QStringLiteral("Prvi"));
        QCOMPARE(ep[2].end, utc(2026, 3, 1, 12));

        const QList<EPGProgram> gap = r.programs.value("gap");
        QCOMPARE(gap.size(), 6);
        // The cases below fix the limit from both sides: a hole of 10 minutes is closed by moving
        // the end forward, and one of exactly 15 minutes stays open. Changing the comparison from
        // less-than to less-or-equal at 15 minutes would break gap[4].
        QCOMPARE(gap[0].end, utc(2026, 3, 1, 11));       // 10-minute hole closed
        QCOMPARE(gap[1].end, utc(2026, 3, 1, 11, 50));   // 30-minute hole kept
        QCOMPARE(gap[2].end, utc(2026, 3, 1, 13));       // no hole
        // The later programme keeps its start and the earlier one gives way, so an overlap is
        // resolved by shortening the end.
        QCOMPARE(gap[3].end, utc(2026, 3, 1, 14));       // overlap cut
        QCOMPARE(gap[4].end, utc(2026, 3, 1, 15));       // 15-minute hole kept
        QCOMPARE(gap[5].start, utc(2026, 3, 1, 15, 15));
    }

    void offsetDetection_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("offset");
        // The offsets in a guide need not agree. The row expects the dominant one to be reported.
        QTest::newRow("mostly two hours ahead") << readGuideData("offsets_plus2.xml") << "+0200";
        QTest::newRow("no offsets") << QByteArray("<tv><programme start=\"20260301100000\" stop=\"20260301110000\" "
                                                  "channel=\"x\"><title>T</title></programme></tv>")
                                    << "";
        // The times with a colon are still converted, as times_data() shows, but such an offset is
        // not taken as the zone of the guide.
        QTest::newRow("offset with colon makes no zone") << readGuideData("offsets_colon.xml") << "";
    }

    void offsetDetection()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, offset);
        test::TempStores stores;
        // No zone is passed, so whatever effectiveTimezone() returns after the parse comes from
        // the document or from the UTC default.
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parse(document);
        QVERIFY(r.usable());
        // Parsing alone does not write settings. The result has to be handed over in this separate
        // step, and the checks below look at what it stored.
        XMLTVParser::storeDetectedOffset(stores.settings.get(), r);
        if (offset.isEmpty()) {
            QCOMPARE(r.detectedOffset, std::nullopt);
            // Without a detected offset neither key may be written, so their absence tells later
            // readers that nothing was found.
            QVERIFY(!stores.settings->contains("epgDetectedOffset"));
            QVERIFY(!stores.settings->contains("epgOffsetAutoDetected"));
            QCOMPARE(parser.effectiveTimezone(), QTimeZone::utc());
            return;
        }
        QCOMPARE(r.detectedOffset, std::optional<QString>(offset));
        QCOMPARE(stores.settings->stringValue("epgDetectedOffset"), std::optional<QString>(offset));
        QCOMPARE(stores.settings->boolValue("epgOffsetAutoDetected"), std::optional<bool>(true));
        // The zone has a fixed offset, so the date used for the query does not matter: +0200 is 2
        // * 3600 = 7200 seconds.
        QCOMPARE(parser.effectiveTimezone().offsetFromUtc(QDateTime::currentDateTimeUtc()), 7200);
    }

    void timeZoneFromOffset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds"); // -1: none
        QTest::newRow("+0200") << "+0200" << 7200;
        // The sign applies to hours and minutes together: -(3 * 3600 + 30 * 60) = -12600. Applying
        // it to the hours alone would give -9000.
        QTest::newRow("-0330") << "-0330" << -12600;
        QTest::newRow("+0000") << "+0000" << 0;
        QTest::newRow("colon") << "+02:00" << -1;
        QTest::newRow("short") << "+020" << -1;
        QTest::newRow("out of range") << "+9900" << -1;
    }

    void timeZoneFromOffset()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        const auto zone = XMLTVParser::timeZoneFromOffset(text);
        // The value -1 can serve as the mark for no zone because an offset written in hours and
        // minutes is a multiple of 60 seconds.
        if (seconds == -1) {
            QCOMPARE(zone, std::nullopt);
            return;
        }
        QVERIFY(zone);
        QCOMPARE(zone->offsetFromUtc(QDateTime::currentDateTimeUtc()), seconds);
    }

    void truncatedKeepsCompleteProgrammes()
    {
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parse(readGuideData("truncated.xml"));
        // A document that breaks off is partial, not refused. It stays usable, and the programmes
        // closed before the break are kept.
        QCOMPARE(r.status, XMLTVParseResult::Status::partial);
        QVERIFY(r.usable());
        const QList<EPGProgram> x = r.programs.value("x");
        QCOMPARE(x.size(), 2);
        QCOMPARE(x[1].title, QStringLiteral("Također cijeli"));
    }

    void rejected_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("status");
        // Two kinds of rejection are kept apart: notXmltv for input that is not a guide at all,
        // and refused for a guide that goes past what the parser agrees to read.
        const int notXmltv = int(XMLTVParseResult::Status::notXmltv);
        const int refused = int(XMLTVParseResult::Status::refused);
        QTest::newRow("empty") << QByteArray() << notXmltv;
        QTest::newRow("not xml") << QByteArray("{\"error\": \"nope\"}") << notXmltv;
        QTest::newRow("html page") << readGuideData("error_page.html") << notXmltv;
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><rss><channel/></rss>") << notXmltv;
        // Three levels of ten give 10 * 10 * 10 = 1000 characters. That is little text, so the
        // refusal must not depend on how large the expansion becomes.
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                          "<tv><programme start=\"20260301100000\" stop=\"20260301110000\" channel=\"x\">"
                          "<title>&c;</title></programme></tv>")
            << refused;
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                          "<tv><programme start=\"20260301100000\" stop=\"20260301110000\" channel=\"x\">"
                          "<title>&x;</title></programme></tv>")
            << refused;
        // The elements are opened and not closed. The row expects refused, so the depth has to be
        // noticed before the missing end tags make the document look merely truncated.
        QByteArray deep = "<tv>";
        for (int i = 0; i < 100000; ++i)
            deep += "<a>";
        QTest::newRow("deep nesting") << deep << refused;
        // The text is 3 MiB long in an otherwise complete document, so only the length of one text
        // can cause the refusal.
        QTest::newRow("huge text")
            << QByteArray("<tv><programme start=\"20260301100000\" stop=\"20260301110000\" channel=\"x\"><title>"
                          + QByteArray(3 << 20, 'x') + "</title></programme></tv>")
            << refused;
        // Here 70 MiB follow an open title that does not end. The result must be refused, not
        // partial as for an ordinary cut.
        QTest::newRow("huge element")
            << QByteArray("<tv><programme start=\"20260301100000\" stop=\"20260301110000\" channel=\"x\"><title>"
                          + QByteArray(70 << 20, 'x'))
            << refused;
        // One start tag with 100,000 attributes: refused before the reader
        // spends minutes checking them pair by pair, in the sliced read and
        // in the one-pass read that other encodings take.
        QByteArray attributes;
        // The names a0 to a99999 all differ, so no repeated name can end the read early. Together
        // they make a tag of about 1.09 million bytes, and a pairwise check would need about five
        // billion comparisons.
        for (int i = 0; i < 100000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"1\"";
        // A good programme stands before the oversized tag. Since rejected() expects no
        // programmes, a refusal must also discard what was already read.
        const QByteArray programmes = "<programme start=\"20260301100000\" stop=\"20260301110000\" channel=\"x\">"
                                      "<title>T</title></programme>";
        QTest::newRow("start tag too long")
            << QByteArray("<?xml version=\"1.0\"?><tv>" + programmes + "<channel" + attributes + "/></tv>") << refused;
        QTest::newRow("start tag too long, latin-1")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv>" + programmes + "<channel" + attributes
                          + "/></tv>")
            << refused;
    }

    void rejected()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, status);
        XMLTVParser parser;
        // Several threads are allowed, so a rejection found in any slice has to decide the result
        // of the whole document.
        parser.setThreadCount(4);
        const XMLTVParseResult r = parser.parse(document);
        QCOMPARE(int(r.status), status);
        QVERIFY(!r.usable());
        QVERIFY(r.programs.isEmpty());
    }

    // Tags with many attributes (under the tag-size bound) are read by the
    // fast reader, not handed to the general one, which checks them pair by
    // pair; a repeated name is still not well-formed.
    void manyAttributesStayOnTheFastPath_data()
    {
        QTest::addColumn<int>("attributes");
        QTest::addColumn<int>("repeatAt"); // -1: all names differ
        QTest::addColumn<bool>("fast");
        QTest::newRow("33 attributes") << 33 << -1 << true;
        // The names and values of 6,000 extra attributes take 64,890 bytes in each start tag.
        QTest::newRow("6,000 attributes") << 6000 << -1 << true;
        // The name at position 5 becomes x-1 and repeats the one at position 1. The next row puts
        // the repeat at the very end of 3,000 names, where a check of only the first ones would
        // miss it.
        QTest::newRow("a name repeated among few") << 8 << 5 << false;
        QTest::newRow("a name repeated among many") << 3000 << 2999 << false;
    }

    void manyAttributesStayOnTheFastPath()
    {
        QFETCH(int, attributes);
        QFETCH(int, repeatAt);
        QFETCH(bool, fast);
        QByteArray extra;
        for (int i = 0; i < attributes; ++i)
            extra += " x-" + QByteArray::number(i == repeatAt ? 1 : i) + "=\"v\"";
        QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        // Programme i starts at hour 10 + i % 10 on channel c(i / 10) and lasts 30 minutes, so
        // number 13 runs on c1 from 13:00 to 13:30. No start occurs twice on a channel, and none
        // of the 20 is dropped as a duplicate.
        for (int i = 0; i < 20; ++i)
            doc += "<programme start=\"202603011" + QByteArray::number(i % 10) + "0000 +0000\" stop=\"202603011"
                 + QByteArray::number(i % 10) + "3000 +0000\" channel=\"c" + QByteArray::number(i / 10) + "\"" + extra
                 + "><title>T" + QByteArray::number(i) + "</title></programme>\n";
        doc += "</tv>\n";
        // The output only points to the store, so the store must live at least as long as the
        // output and the checks on its records.
        xmltv::WorkerStore store;
        xmltv::ChunkOutput out;
        out.store = &store;
        // A false return means that the fast reader declined the document. The parser is then run
        // on it separately below.
        QCOMPARE(xmltv::readSliceFast(doc, true, true, -1, XMLTVParser::Limits(), QTimeZone::utc(), &out), fast);
        if (fast)
            QCOMPARE(store.records.size(), size_t(20));
        // Either way the parse gives what the general reader gives.
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parse(doc);
        // With a repeated name the very first programme is already malformed, so nothing complete
        // comes before the error and the count is 0.
        QCOMPARE(r.programmeCount(), fast ? 20 : 0);
    }

    void doctypeWithoutDeclarationsIsRead()
    {
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parse(
            "<?xml version=\"1.0\"?><!DOCTYPE tv SYSTEM \"xmltv.dtd\"><tv><programme start=\"20260301100000\" "
            "stop=\"20260301110000\" channel=\"x\"><title>Naslov</title></programme></tv>");
        QCOMPARE(r.status, XMLTVParseResult::Status::ok);
        QCOMPARE(r.programmeCount(), 1);
    }

    // Large documents are read in slices on several threads; the result must
    // be the one a single pass gives, also when a slice boundary falls in an
    // odd place or the encoding is not UTF-8.
    void slicedReadMatchesSinglePass_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<qsizetype>("programmes");
        QTest::newRow("plain") << bigGuide(40, 200) << qsizetype(8000);
        // The comment holds an end tag that is not one. A search for places to cut can hit it, and
        // the result must still match the single pass.
        QTest::newRow("cut inside a comment") << bigGuide(30, 200, "<!-- </programme> -->\n") << qsizetype(6000);
        // The byte E9 followed by a blank is a letter in Latin-1 but malformed in UTF-8, so
        // reading this guide with the wrong decoder would show.
        QTest::newRow("latin-1")
            << bigGuide(30, 200, {}, "ISO-8859-1", QByteArray("Emisij\xE9")) << qsizetype(6000);
    }

    void slicedReadMatchesSinglePass()
    {
        QFETCH(QByteArray, document);
        QFETCH(qsizetype, programmes);
        // Guards the purpose of the test: a guide that shrank below 2 MiB could pass without being
        // sliced at all.
        QVERIFY(document.size() > (2 << 20));
        XMLTVParser single;
        // One thread gives the reference result that the sliced read is measured against.
        single.setThreadCount(1);
        XMLTVParser sliced;
        sliced.setThreadCount(4);
        const XMLTVParseResult a = single.parse(document);
        const XMLTVParseResult b = sliced.parse(document);
        QCOMPARE(a.status, XMLTVParseResult::Status::ok);
        QCOMPARE(b.status, XMLTVParseResult::Status::ok);
        QCOMPARE(a.programmeCount(), programmes);
        // The two parses produce different random ids, so the results are compared in flattened
        // form and not directly.
        QCOMPARE(flatten(b), flatten(a));
        QVERIFY(a.programs.value("c3").value(0).title.startsWith(QStringLiteral("Emisij")));
    }

    void slicedTruncatedKeepsCompleteProgrammes()
    {
        QByteArray document = bigGuide(20, 200);
        // Leaves the document ending five bytes into the last end tag, at "</pro". The last
        // programme is then complete but for its closing tag.
        document.chop(document.size() - document.lastIndexOf("</programme>") - 5);
        XMLTVParser parser;
        parser.setThreadCount(4);
        const XMLTVParseResult r = parser.parse(document);
        QCOMPARE(r.status, XMLTVParseResult::Status::partial);
        // 20 channels with 200 programmes make 4000, less the one that was cut.
        QCOMPARE(r.programmeCount(), 3999);
    }

    void unreadableFile()
    {
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parseFile(QStringLiteral("/nonexistent/guide.xml"));
        // A file that cannot be opened has a status of its own, so callers can tell it from an
        // empty or foreign document.
        QCOMPARE(r.status, XMLTVParseResult::Status::unreadable);
        QVERIFY(!r.usable());
    }
};

// Runs the slots under a QCoreApplication, without a display. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestXmltvParser)
#include "tst_xmltv_parser.moc"

// How the guide holds programmes: the quick slice reader gives what the full
// XML reader gives, descriptions come back from the document on disk (and
// never wrong when that file changes), and lookups answer from the compact
// form.
#include "GuideFixtures.h"

#include "providers/xmltv/EPGService.h"
#include "providers/xmltv/XMLTVParser.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

QByteArray document(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv>\n" + body
        + "</tv>\n";
}

// The same document with a comment the quick reader leaves to the full one.
QByteArray forFullReader(QByteArray doc)
{
    // If the opening tv line were not found, nothing would be replaced and both parses would take
    // the same reader, so this text has to match what document() writes.
    return doc.replace("<tv>\n", "<tv>\n<!-- read in full -->\n");
}

// The parts go in unescaped, which lets a row write references, single quotes or no channel at all
// (attrs = ""). The default times are 10:00 to 11:00 UTC; programmes meant to follow one another
// need times of their own.
QByteArray programme(const QByteArray &inner, const QByteArray &attrs = "channel=\"c\"",
                     const QByteArray &start = "20260301100000 +0000", const QByteArray &stop = "20260301110000 +0000")
{
    return "<programme start=\"" + start + "\" stop=\"" + stop + "\" " + attrs + ">" + inner + "</programme>\n";
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace

class TestGuideStorage : public QObject
{
    Q_OBJECT

private slots:
    // Both readers, from memory and from a file, give the same programmes.
    void readersAgree_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The two numeric references are the same letter, as hexadecimal 10D is 269.
        QTest::newRow("references")
            << programme("<title>Tom &amp; Jerry &#x10D;&#269;</title><desc>&lt;b&gt; &quot;x&quot; &apos;y&apos;</desc>");
        // XML turns CR LF and a lone CR into one LF, so the description reads as three lines, x, y
        // and z; the quick reader has to match this.
        QTest::newRow("line ends") << programme("<title>A\r\nB</title><desc>x\ry\r\nz</desc>");
        // Blank is judged after decoding: the reference to character 32 takes five characters in
        // the file but is a single space as text. The bytes C2 A0 around the title are a no-break
        // space.
        QTest::newRow("blank texts, first non-empty wins")
            << programme("<title>   </title><title>\xC2\xA0 Naslov \xC2\xA0</title><desc>&#32;</desc>"
                         "<desc>\n Drugi opis \n</desc><desc>Treći</desc>");
        QTest::newRow("title with a child element")
            << programme("<title>a<b>x</b>c</title><title>Drugi</title><desc>d<i>e</i></desc>");
        // XML turns a tab or line break inside an attribute value into a blank, and decodes
        // references there too. So the channel is a&b, the start has a leading blank and the stop
        // a blank before its offset.
        QTest::newRow("attributes with references and breaks")
            << programme("<title>T</title><icon src=\" http://img.example.com/a.png?x=1&amp;y=2 \"/>",
                         "channel=\"a&amp;b\"", "\t20260301100000 +0000", "20260301110000\n+0000");
        QTest::newRow("categories")
            << programme("<title>T</title><category></category><category>Film</category><category> </category>")
                   + programme("<title>U</title><category lang='en'>Film</category><category>Drama</category>",
                               "channel=\"c\"", "20260301110000 +0000", "20260301120000 +0000");
        QTest::newRow("icons") << programme("<title>T</title><icon src=\"http://img.example.com/x.png\"/><icon/>")
                                      + programme("<title>U</title><icon src=\"http://exa mple.com/x\"/>",
                                                  "channel=\"c\"", "20260301110000 +0000", "20260301120000 +0000")
                                      + programme("<title>V</title><icon src=\"\"/>", "channel=\"c\"",
                                                  "20260301120000 +0000", "20260301130000 +0000")
                                      + programme("<title>W</title><icon src=\"http://a..b/x.png\"/>", "channel=\"c\"",
                                                  "20260301130000 +0000", "20260301140000 +0000")
                                      + programme("<title>X</title><icon src=\"https://IMG.example.com:8080/p?a=1;b=@x\"/>",
                                                  "channel=\"c\"", "20260301140000 +0000", "20260301150000 +0000");
        QTest::newRow("single quotes and empty elements")
            << programme("<title>T</title><desc/><desc></desc><desc>Opis</desc>", "channel='c'");
        // The last programme is complete on purpose: readersAgree insists on a result that isn't
        // empty.
        QTest::newRow("missing parts are dropped")
            << programme("<desc>no title</desc>") + programme("<title>no channel</title>", "")
                   + programme("<title>bad start</title>", "channel=\"c\"", "2026", "20260301110000")
                   + programme("<title>kept</title>", "channel=\"c\"", "20260301130000", "20260301140000");
        // A runs until 11:30, past B's start at 11:00, A and A2 both start at 10:00, and Z ends an
        // hour before it starts. B comes first in the document though it starts later than A.
        QTest::newRow("unordered, repeated starts and overlaps")
            << programme("<title>B</title>", "channel=\"c\"", "20260301110000 +0000", "20260301130000 +0000")
                   + programme("<title>A</title>", "channel=\"c\"", "20260301100000 +0000", "20260301113000 +0000")
                   + programme("<title>A2</title>", "channel=\"c\"", "20260301100000 +0000", "20260301103000 +0000")
                   + programme("<title>Z</title>", "channel=\"z\"", "20260301100000 +0000", "20260301090000 +0000");
        QTest::newRow("channels")
            << QByteArray("<channel id=\"c\"><display-name> Kanal &amp; Co </display-name><display-name>Drugi"
                          "</display-name></channel><channel id=\"\"><display-name>Bez id</display-name></channel>"
                          "<channel id=\"e\"><display-name/></channel>\n")
                   + programme("<title>T</title>");
        QTest::newRow("other elements and attributes")
            << programme("<title lang=\"hr\">T</title><credits><actor role=\"x\">A</actor></credits>"
                         "<episode-num system=\"xmltv_ns\">1.2.0/1</episode-num><desc lang=\"hr\">D</desc>",
                         "channel=\"c\" catchup-id=\"9\"");
    }

    void readersAgree()
    {
        QFETCH(QByteArray, body);
        const QByteArray doc = document(body);
        XMLTVParser parser;
        const XMLTVParseResult full = parser.parse(forFullReader(doc));
        const XMLTVParseResult quick = parser.parse(doc);
        QCOMPARE(full.status, XMLTVParseResult::Status::ok);
        QCOMPARE(quick.status, XMLTVParseResult::Status::ok);
        // Two empty results would agree as well, so make sure there is something to compare.
        QVERIFY(!flatten(full).isEmpty());
        QCOMPARE(flatten(quick), flatten(full));

        // The directory has to outlive the comparison, since descriptions from parseFile are read
        // from the file when asked for.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("guide.xml"));
        QVERIFY(writeFile(path, doc));
        const XMLTVParseResult fromFile = parser.parseFile(path);
        QCOMPARE(flatten(fromFile), flatten(full));
    }

    // Descriptions stay in the file until asked for; the file is checked
    // when they are read.
    void descriptionsComeFromTheDocument()
    {
        QByteArray body;
        // Times are counted as plain numbers: adding 100 moves the minute digits, so i = 7 runs
        // from 00:07 to 00:08. This works up to i = 58; at 59 the end would be minute 60, which is
        // no valid time.
        for (int i = 0; i < 40; ++i)
            body += programme("<title>T" + QByteArray::number(i) + "</title><desc>Opis broj " + QByteArray::number(i)
                                  + " &amp; još</desc>",
                              "channel=\"c\"", QByteArray::number(20260301000000 + i * 100) + " +0000",
                              QByteArray::number(20260301000100 + i * 100) + " +0000");
        const QByteArray doc = document(body);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("guide.xml"));
        QVERIFY(writeFile(path, doc));
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parseFile(path);
        QCOMPARE(r.programmeCount(), 40);
        QCOMPARE(r.programs.programme(0, 7).description, QStringLiteral("Opis broj 7 & još"));

        // Same size, other text: no description rather than another one.
        QByteArray other = doc;
        // The word before the number and the blank after it pick out programme 7 and leave 17, 27
        // and 37 alone. The size stays the same, so a check by size would miss the change.
        other.replace("Opis broj 7 ", "Opis broj 8 ");
        QCOMPARE(other.size(), doc.size());
        QVERIFY(writeFile(path, other));
        QCOMPARE(r.programs.programme(0, 7).description, QString());
        const QList<EPGProgram> list = r.programs.value(QStringLiteral("c"));
        QCOMPARE(list.size(), 40);
        QCOMPARE(list[8].title, QStringLiteral("T8"));
        // The text of programme 8 did not change in the file, yet it isn't given either: the check
        // covers more than the programme's own bytes.
        QCOMPARE(list[8].description, QString());
    }

    // A description read on demand after the cache file changed under a
    // published guide: the programme's own text or none, never another's.
    void descriptionAfterCacheReplaced_data()
    {
        // keepsText tells whether the original text is still to be had. Moving a file over the old
        // one or removing it changes the directory entry, while a document already open keeps its
        // bytes on a POSIX system. The other three changes hit those bytes themselves.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("keepsText");
        QTest::newRow("new document moved over it") << "rename" << true;
        QTest::newRow("removed") << "remove" << true;
        QTest::newRow("rewritten in place") << "rewrite" << false;
        QTest::newRow("cut short") << "truncate" << false;
        QTest::newRow("emptied") << "empty" << false;
    }

    void descriptionAfterCacheReplaced()
    {
        QFETCH(QString, change);
        QFETCH(bool, keepsText);
        TempStores stores;
        QTemporaryDir cache;
        FakeClock clock(kNow);
        EPGService service(stores.settings.get(), &clock, cache.path());
        const QString server = QStringLiteral("http://guide.test");

        // Times are written without a date and completed afterwards: 100000 becomes
        // 20260301100000. The two replaced attribute openings occur nowhere else in the text, so
        // nothing more is touched.
        const auto guide = [](const QByteArray &word) {
            QByteArray body;
            for (const QByteArray &id : {QByteArray("a"), QByteArray("b")})
                for (int h = 10; h < 14; ++h)
                    body += programme("<title>" + id + QByteArray::number(h) + "</title><desc>" + word + " " + id
                                          + QByteArray::number(h) + "</desc>",
                                      "channel=\"" + id + "\"", QByteArray::number(h) + "0000",
                                      QByteArray::number(h + 1) + "0000");
            return document(body).replace("<programme start=\"", "<programme start=\"20260301")
                .replace("stop=\"", "stop=\"20260301");
        };
        const QByteArray original = guide("Prvi");
        const QByteArray replacement = guide("Drug"); // same size, other words
        QCOMPARE(replacement.size(), original.size());
        // Saved at kNow and so of age zero: the load is answered from this file and needs nothing
        // from the host in the URL.
        seedCache(service, server, original, kNow);
        test::await(service.loadEPG("user", "pass", server));
        QCOMPARE(service.programs().size(), 2);

        const QString xml = service.cacheFilePath(server, QStringLiteral(".xml"));
        if (change == u"rename") {
            const QString next = cache.filePath(QStringLiteral("next.xml"));
            QVERIFY(writeFile(next, replacement));
            // QFile::rename does not overwrite an existing file, whereas std::rename replaces it
            // on POSIX. Both names lie in one directory, so it is a move and not a copy.
            QVERIFY(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(xml).constData()) == 0);
        } else if (change == u"remove") {
            QVERIFY(QFile::remove(xml));
        } else if (change == u"rewrite") {
            QVERIFY(writeFile(xml, replacement));
        } else if (change == u"truncate") {
            // The first programmes are still whole in the remaining half, but their descriptions
            // are expected to be empty too.
            QVERIFY(QFile::resize(xml, original.size() / 2));
        } else {
            QVERIFY(writeFile(xml, QByteArray()));
        }

        const auto expected = [keepsText](const QString &text) { return keepsText ? text : QString(); };
        const QList<EPGProgram> a = service.programs(channel("A", QString("a")));
        QCOMPARE(a.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(a[i].title, QStringLiteral("a%1").arg(10 + i));
            QCOMPARE(a[i].description, expected(QStringLiteral("Prvi a%1").arg(10 + i)));
        }
        // 12:30, halfway through b12.
        clock.set(kNow.addSecs(1800));
        const auto now = service.currentProgram(channel("B", QString("b")));
        QVERIFY(now);
        QCOMPARE(now->title, QStringLiteral("b12"));
        QCOMPARE(now->description, expected(QStringLiteral("Prvi b12")));
    }

    // Now and next answer as a walk through the channel in order would, also
    // when a programme ending before it starts breaks the order of the ends.
    void nowAndNextFollowTheWalk_data()
    {
        QTest::addColumn<QByteArray>("body");
        // There is a gap from 11:30 to 12:00. Apart from two seconds at either end it has a next
        // programme, C, but no current one.
        QTest::newRow("plain day")
            << programme("<title>A</title>", "channel=\"x\"", "20260301100000", "20260301110000")
                   + programme("<title>B</title>", "channel=\"x\"", "20260301110000", "20260301113000")
                   + programme("<title>C</title>", "channel=\"x\"", "20260301120000", "20260301130000");
        // By start time the ends run 11:00, 09:00, 12:00, 11:00, 14:00. A binary search on them
        // alone could pass over a programme that is running.
        QTest::newRow("an end before its start")
            << programme("<title>A</title>", "channel=\"x\"", "20260301100000", "20260301110000")
                   + programme("<title>Bad</title>", "channel=\"x\"", "20260301110000", "20260301090000")
                   + programme("<title>C</title>", "channel=\"x\"", "20260301113000", "20260301120000")
                   + programme("<title>D</title>", "channel=\"x\"", "20260301120000", "20260301110000")
                   + programme("<title>E</title>", "channel=\"x\"", "20260301130000", "20260301140000");
    }

    void nowAndNextFollowTheWalk()
    {
        QFETCH(QByteArray, body);
        XMLTVParser parser;
        const XMLTVParseResult r = parser.parse(document(body));
        // Taken from the parser's result rather than from the input, so positions match the
        // indexes compared below.
        const QList<EPGProgram> list = r.programs.value(QStringLiteral("x"));
        QVERIFY(list.size() >= 3);
        // The plain answer to compare with: the first match in order, or -1. A programme counts as
        // current from 2000 ms before its start until 2000 ms after its end. Where two meet at
        // 11:00 the earlier is still returned at 11:00:01, and the later from 11:00:02.
        const auto walk = [&list](qint64 nowMs, bool current) -> qsizetype {
            for (qsizetype i = 0; i < list.size(); ++i) {
                const qint64 start = list[i].start.toMSecsSinceEpoch();
                const qint64 end = list[i].end.toMSecsSinceEpoch();
                if (current ? start - 2000 <= nowMs && nowMs < end + 2000 : start > nowMs)
                    return i;
            }
            return -1;
        };
        const qint64 from = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
        // The extra 999 ms shift each sample further from the five-minute mark. The 72 samples run
        // from before the first start, at 09:00, to after the last end, at about 14:56.
        for (qint64 t = from; t < from + 6 * 3600 * 1000; t += 1000 * 60 * 5 + 999) {
            QCOMPARE(r.programs.currentIndex(0, t), walk(t, true));
            QCOMPARE(r.programs.nextIndex(0, t), walk(t, false));
        }
    }
};

QTEST_GUILESS_MAIN(TestGuideStorage)
#include "tst_guide_storage.moc"

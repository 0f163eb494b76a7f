// The schedule record (next start, length text, stored form) and the file
// names and stream-output option of recordings.
#include "recording/HlsPlaylist.h"
#include "recording/RecordingFiles.h"
#include "recording/ScheduledRecording.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using Mode = ScheduledRecording::RepeatMode;

// Lets the mode travel in a QVariant, which the Mode column of nextOccurrence_data() needs. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ScheduledRecording::RepeatMode)

namespace {
// A zone with daylight saving. In 2026 its clocks go forward on 29 March, from 02:00 to 03:00, and
// back on 25 October, from 03:00 to 02:00; several rows below are built around these two nights.
const QTimeZone kZagreb("Europe/Zagreb");

QDateTime zg(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), kZagreb);
}

// Stores the start in UTC, although the tests give it as Zagreb wall time. The code under test
// therefore has to convert it back with the zone it is handed before it can keep the time of day.
ScheduledRecording record(Mode mode, QDateTime start, double duration = 3600)
{
    ScheduledRecording r;
    r.id = QUuid::createUuid();
    r.channelId = QStringLiteral("C1");
    r.channelName = QStringLiteral("News One");
    r.channelURL = QStringLiteral("http://127.0.0.1/live/1.ts");
    r.title = QStringLiteral("Evening news");
    r.startTime = start.toUTC();
    r.duration = duration;
    r.repeatMode = mode;
    r.notifyBefore = 300;
    return r;
}
} // namespace

// Checks the parts of recording that need no running manager: when a schedule next starts, how it
// is saved and read back, how files are named and created, and what is read from a stream or
// playlist before its output option is built. Most tests are tables, where a _data function
// supplies the rows and the function of the same name runs once per row. The tests share no state;
// each builds its own records, and exclusiveCreation() works in a temporary folder.
class TestScheduledRecording : public QObject
{
    Q_OBJECT

private slots:
    void nextOccurrence_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("expected"); // invalid: none

        // A default QDateTime is invalid, and the test reads that as no further start.
        const QDateTime none;
        QTest::newRow("once ahead") << Mode::once << zg(2026, 5, 1, 20, 0) << zg(2026, 5, 1, 19, 0)
                                    << zg(2026, 5, 1, 20, 0);
        // The next start has to be strictly later than now. A start equal to now has been reached
        // already, so a one-time schedule has none left.
        QTest::newRow("once exactly now") << Mode::once << zg(2026, 5, 1, 20, 0) << zg(2026, 5, 1, 20, 0) << none;
        QTest::newRow("once past") << Mode::once << zg(2026, 5, 1, 20, 0) << zg(2026, 5, 2, 8, 0) << none;
        QTest::newRow("daily at a start instant") << Mode::daily << zg(2026, 5, 1, 20, 0) << zg(2026, 5, 3, 20, 0)
                                                  << zg(2026, 5, 4, 20, 0);
        // From 20:00 on the 28th to 20:00 on the 29th is just 23 hours. Adding 24 hours would give
        // 21:00, so days have to be counted on the calendar.
        QTest::newRow("daily over spring forward") << Mode::daily << zg(2026, 3, 27, 20, 0)
                                                   << zg(2026, 3, 28, 21, 0) << zg(2026, 3, 29, 20, 0);
        // The opposite case: these two starts are 25 hours apart, and adding 24 hours would give
        // 19:00.
        QTest::newRow("daily over fall back") << Mode::daily << zg(2026, 10, 20, 20, 0) << zg(2026, 10, 24, 21, 0)
                                              << zg(2026, 10, 25, 20, 0);
        // 02:30 doesn't exist on 29 March. The start moves forward by the missing hour to 03:30
        // and isn't skipped for that day.
        QTest::newRow("daily in the spring gap") << Mode::daily << zg(2026, 3, 27, 2, 30)
                                                 << zg(2026, 3, 28, 3, 0) << zg(2026, 3, 29, 3, 30);
        // The shift holds for that one day. The next start is worked out from the original 02:30
        // again, not from the shifted 03:30.
        QTest::newRow("daily after the gap keeps its time") << Mode::daily << zg(2026, 3, 27, 2, 30)
                                                           << zg(2026, 3, 29, 4, 0) << zg(2026, 3, 30, 2, 30);
        // Both dates are Wednesdays, 42 weeks apart, with both clock changes in between. The
        // weekday and the 21:15 have to survive them.
        QTest::newRow("weekly months later") << Mode::weekly << zg(2026, 1, 7, 21, 15) << zg(2026, 10, 26, 12, 0)
                                             << zg(2026, 10, 28, 21, 15);
        // A start that still lies ahead is the answer itself; no earlier week is derived from it.
        QTest::newRow("weekly future unchanged") << Mode::weekly << zg(2026, 6, 1, 9, 0) << zg(2026, 5, 1, 9, 0)
                                                 << zg(2026, 6, 1, 9, 0);
        // 2026-05-08 is a Friday.
        QTest::newRow("weekdays Friday to Monday") << Mode::weekdays << zg(2026, 5, 4, 20, 0)
                                                   << zg(2026, 5, 8, 21, 0) << zg(2026, 5, 11, 20, 0);
        // The first date needn't fit the mode. This Saturday is not a weekday, so the first run is
        // on Monday the 11th, not on the start date.
        QTest::newRow("weekdays Saturday start runs Monday") << Mode::weekdays << zg(2026, 5, 9, 20, 0)
                                                            << zg(2026, 5, 1, 0, 0) << zg(2026, 5, 11, 20, 0);
        QTest::newRow("weekends Sunday to Saturday") << Mode::weekends << zg(2026, 5, 2, 20, 0)
                                                     << zg(2026, 5, 10, 21, 0) << zg(2026, 5, 16, 20, 0);
        // Now is exactly Saturday's start, so the answer is Sunday at the same time and not the
        // following weekend.
        QTest::newRow("weekends at a start instant") << Mode::weekends << zg(2026, 5, 2, 20, 0)
                                                     << zg(2026, 5, 9, 20, 0) << zg(2026, 5, 10, 20, 0);
        QTest::newRow("weekends over fall back") << Mode::weekends << zg(2026, 10, 3, 18, 0)
                                                 << zg(2026, 10, 24, 19, 0) << zg(2026, 10, 25, 18, 0);
    }

    // The result is compared as an instant in milliseconds, so it makes no difference in which
    // zone it is expressed.
    void nextOccurrence()
    {
        QFETCH(Mode, mode);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, expected);
        const ScheduledRecording r = record(mode, start);
        const auto next = r.nextOccurrence(now.toUTC(), kZagreb);
        if (!expected.isValid()) {
            QVERIFY(!next);
            return;
        }
        QVERIFY(next);
        QCOMPARE(next->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        // Holds for each row with a result. A start equal to now would let a caller arm the same
        // run again.
        QVERIFY(*next > now);
    }

    // Direct computation against a day-by-day walk over a long stretch.
    void nextOccurrenceMatchesWalking()
    {
        // Each mode is checked at 400 moments over about 120 days, which takes in the spring clock
        // change. A slow search that is easy to follow serves as the reference for the direct
        // calculation.
        for (Mode mode : ScheduledRecording::allModes()) {
            const ScheduledRecording r = record(mode, zg(2026, 3, 1, 20, 30));
            // Begins two days before the first start, so the case where the whole schedule still
            // lies ahead is included.
            QDateTime now = zg(2026, 2, 27, 0, 0);
            // Steps of 7 h 13 min don't divide a day evenly, so the moments drift through the
            // hours and fall on both sides of 20:30.
            for (int step = 0; step < 400; ++step, now = now.addSecs(7 * 3600 + 13 * 60)) {
                std::optional<QDateTime> walked;
                // A one-time schedule has no series to walk; its start counts as long as it is
                // still ahead.
                if (mode == Mode::once) {
                    if (r.startTime > now)
                        walked = r.startTime;
                } else {
                    QDate day = QDate(2026, 3, 1);
                    // 400 days from 1 March reach far beyond the last moment tested, so for a
                    // repeating mode the walk can't run out before it finds a start.
                    for (int i = 0; i < 400 && !walked; ++i, day = day.addDays(1)) {
                        const QDateTime d(day, QTime(20, 30), kZagreb);
                        const int wd = day.dayOfWeek();
                        // The first day is a Sunday, so i % 7 == 0 picks Sundays for the weekly
                        // mode. Weekdays begin on Monday the 2nd, although the record starts on
                        // the 1st.
                        const bool ok = mode == Mode::daily || (mode == Mode::weekly && i % 7 == 0)
                            || (mode == Mode::weekdays && wd <= 5) || (mode == Mode::weekends && wd >= 6);
                        if (ok && d > now)
                            walked = d;
                    }
                }
                const auto direct = r.nextOccurrence(now.toUTC(), kZagreb);
                // Whether there is a start at all is compared first, since both values are
                // dereferenced afterwards.
                QCOMPARE(direct.has_value(), walked.has_value());
                if (direct)
                    QCOMPARE(direct->toMSecsSinceEpoch(), walked->toMSecsSinceEpoch());
            }
        }
    }

    // Looks back instead of ahead. At 20:30 the latest start is that day's 20:00, at 19:00 it is
    // the previous day's, and before the first start there is none, even for a repeating schedule.
    void lastOccurrence()
    {
        const ScheduledRecording r = record(Mode::daily, zg(2026, 5, 1, 20, 0));
        QCOMPARE(r.lastOccurrence(zg(2026, 5, 3, 20, 30).toUTC(), kZagreb)->toMSecsSinceEpoch(),
                 zg(2026, 5, 3, 20, 0).toMSecsSinceEpoch());
        QCOMPARE(r.lastOccurrence(zg(2026, 5, 3, 19, 0).toUTC(), kZagreb)->toMSecsSinceEpoch(),
                 zg(2026, 5, 2, 20, 0).toMSecsSinceEpoch());
        QVERIFY(!r.lastOccurrence(zg(2026, 4, 30, 19, 0).toUTC(), kZagreb));
    }

    // Minutes are cut off, not rounded: 3599.9 s stays at 59m and doesn't become 1h 0m. From one
    // hour on, the minutes are shown even when they are 0.
    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0m";
        QTest::newRow("59") << 59.0 << "0m";
        QTest::newRow("2700") << 2700.0 << "45m";
        QTest::newRow("3599.9") << 3599.9 << "59m";
        QTest::newRow("3600") << 3600.0 << "1h 0m";
        QTest::newRow("3660") << 3660.0 << "1h 1m";
        QTest::newRow("5400") << 5400.0 << "1h 30m";
        QTest::newRow("7260") << 7260.0 << "2h 1m";
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(record(Mode::once, zg(2026, 5, 1, 20, 0), seconds).durationText(), text);
    }

    void jsonRoundTrip()
    {
        // The extra 250 ms prove that the stored start keeps fractions of a second.
        ScheduledRecording r = record(Mode::weekdays, zg(2026, 5, 1, 20, 0).addMSecs(250));
        r.isEnabled = false;
        const QByteArray bytes = ScheduledRecordingList::encode({r});
        QVERIFY(!bytes.contains('\n'));
        const QJsonObject o = QJsonDocument::fromJson(bytes).array().first().toObject();
        // A member added to or dropped from the stored form fails here, as a reminder that lists
        // already saved have to stay readable.
        QCOMPARE(o.keys().size(), 10);
        QCOMPARE(o.value("id").toString(), r.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(o.value("repeatMode").toString(), QStringLiteral("Weekdays"));
        // The stored start is in seconds with a fraction, counted from a fixed offset to Unix
        // time. For this record the value is 799351200.25.
        QCOMPARE(o.value("startTime").toDouble(), (r.startTime.toMSecsSinceEpoch() - 978307200000LL) / 1000.0);
        const auto back = ScheduledRecordingList::decode(bytes);
        QCOMPARE(back.skipped, 0);
        QCOMPARE(back.records.size(), 1);
        QVERIFY(back.records.first() == r);
    }

    // Each row spoils one member of an otherwise good record. Values have to match in type and in
    // case: "daily" isn't Daily, the text "3600" isn't a number, and 1 isn't a boolean. No member
    // is guessed or given a default; the element is skipped and counted, and its neighbour is
    // still read.
    void badElementsAreSkippedOneByOne_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("unknown repeat mode") << "repeatMode" << QJsonValue("Monthly");
        QTest::newRow("lower-case mode") << "repeatMode" << QJsonValue("daily");
        QTest::newRow("malformed id") << "id" << QJsonValue("not-a-uuid");
        QTest::newRow("duration as text") << "duration" << QJsonValue("3600");
        QTest::newRow("missing title") << "title" << QJsonValue();
        QTest::newRow("enabled as number") << "isEnabled" << QJsonValue(1);
    }
    void badElementsAreSkippedOneByOne()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        const ScheduledRecording good = record(Mode::daily, zg(2026, 5, 1, 20, 0));
        QJsonObject bad = record(Mode::once, zg(2026, 5, 2, 20, 0)).toJson();
        // A null value in the row means that the member is taken out, not that a null is stored.
        if (value.isNull())
            bad.remove(member);
        else
            bad.insert(member, value);
        // This text is indented, unlike the compact one encode() writes, so the reader can't
        // depend on the layout.
        const QByteArray bytes = QJsonDocument(QJsonArray{good.toJson(), bad}).toJson();
        const auto list = ScheduledRecordingList::decode(bytes);
        QCOMPARE(list.skipped, 1);
        QCOMPARE(list.records.size(), 1);
        QVERIFY(list.records.first() == good);
    }

    // A title becomes a file name by replacing or dropping characters, then trimming and cutting.
    // Separators and control characters turn into dashes, blanks into underscores, and quotes
    // vanish.
    void safeBase_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("separators") << "a/b\\c:d" << "a-b-c-d";
        QTest::newRow("quotes and blanks") << "It's \"Live\" now" << "Its_Live_now";
        // The zero character is added separately, because a C string literal would end at it.
        QTest::newRow("control characters") << QString("a\nb\tc") + QChar(0) + "d" << "a-b-c-d";
        QTest::newRow("leading dot") << ".hidden" << "hidden";
        // The slashes become dashes first, giving "..-..-etc"; then the leading dots and dashes
        // go, so nothing is left that points to a parent folder or hides the file.
        QTest::newRow("leading dots and dashes") << "../../etc" << "etc";
        QTest::newRow("slash first") << "/x" << "x";
        QTest::newRow("80 characters") << QString(80, 'x') << QString(50, 'x');
        // 49 letters and a family emoji (one character of several code units).
        const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
        // The limit of 50 counts characters as a reader sees them. The emoji is the 50th, although
        // it takes 8 UTF-16 units, so 57 units are kept and "zz" is dropped. Cutting by units
        // would split the emoji.
        QTest::newRow("emoji at the cut") << QString(49, 'a') + family + "zz" << QString(49, 'a') + family;
        QTest::newRow("emoji after the cut") << QString(50, 'a') + family << QString(50, 'a');
    }
    void safeBase()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(RecordingFiles::safeBase(input), expected);
    }

    // The time in the name is wall time in the given zone: 01:05:09 UTC becomes 03-05-09, as
    // summer time has just begun. An empty title leaves a name that starts with the underscore.
    void fileName()
    {
        const QDateTime at = zg(2026, 3, 29, 3, 5, 9);
        QCOMPARE(RecordingFiles::fileName(QStringLiteral("News"), at.toUTC(), kZagreb),
                 QStringLiteral("News_2026-03-29_03-05-09.ts"));
        QCOMPARE(RecordingFiles::fileName(QString(), at.toUTC(), kZagreb),
                 QStringLiteral("_2026-03-29_03-05-09.ts"));
    }

    // The path stands between single quotes inside the output chain, so a quote or backslash in it
    // gets a backslash in front. Otherwise /home/o'neil would close the quotes early and the rest
    // of the path would be read as chain text.
    void chainOption_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/home/a/x.ts" << "/home/a/x.ts";
        QTest::newRow("single quote") << "/home/o'neil/x.ts" << "/home/o\\'neil/x.ts";
        QTest::newRow("double quote") << "/home/a\"b/x.ts" << "/home/a\\\"b/x.ts";
        QTest::newRow("backslash") << "/home/a\\b/x.ts" << "/home/a\\\\b/x.ts";
    }
    void chainOption()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QStringList options = RecordingFiles::recorderOptions(path);
        // The count and the positions are both fixed, because the checks here and in the language
        // test find the chain at index 4.
        QCOMPARE(options.size(), 6);
        QCOMPARE(options.at(0), QStringLiteral(":network-caching=2000"));
        QCOMPARE(options.at(3), QStringLiteral(":clock-synchro=0"));
        QCOMPARE(options.at(4), QStringLiteral(":sout=#std{access=file,mux=ts,dst='") + expected + "'}");
        QCOMPARE(options.at(5), QStringLiteral(":sout-keep"));
    }

    // A programme map split over two packets, after a stray byte and a video
    // packet, declaring "eng" and "deu" audio: both are read, and the chain
    // gives the writer the codes it knows.
    void streamLanguagesFromTheProgrammeMap()
    {
        // Builds one 188-byte transport packet: 4 header bytes, then the payload, with 0xFF
        // filling the rest. The payload may have at most 184 bytes, or the packet would grow and
        // shift those after it. The 13-bit PID is spread over two bytes: 0x1000 gives 0x10 in the
        // first, plus 0x40 when a unit starts.
        auto packet = [](int pid, bool unitStart, const QByteArray &payload) {
            QByteArray p(188, char(0xFF));
            p[0] = 0x47;
            p[1] = char((unitStart ? 0x40 : 0) | ((pid >> 8) & 0x1F));
            p[2] = char(pid & 0xFF);
            p[3] = 0x10;
            p.replace(4, payload.size(), payload);
            return p;
        };
        auto section = [](quint8 table, const QByteArray &body) {
            QByteArray s;
            s.append(char(table));
            // The length counts what follows the length field: 5 more header bytes, the body and 4
            // bytes of CRC. The programme map's body has 231 bytes, so its length is 240.
            const int length = int(body.size()) + 5 + 4;
            s.append(char(0xB0 | (length >> 8)));
            s.append(char(length & 0xFF));
            s.append(QByteArray::fromHex("0001C10000"));
            s.append(body);
            s.append(QByteArray(4, 0)); // CRC (unchecked)
            return s;
        };
        const QByteArray pat = section(0x00, QByteArray::fromHex("0001F000")); // programme 1 -> PID 0x1000
        QByteArray es;
        es += QByteArray::fromHex("1BE100F000");                     // video 0x100
        es += QByteArray::fromHex("03E101F006") + QByteArray::fromHex("0A04656E6700"); // "eng"
        es += QByteArray::fromHex("03E102F006") + QByteArray::fromHex("0A0464657500"); // "deu"
        // A long programme descriptor makes the map longer than one packet.
        const QByteArray programInfo = QByteArray::fromHex("FEC6") + QByteArray(198, 'p');
        const QByteArray pmt = section(0x02, QByteArray::fromHex("E100F0C8") + programInfo + es);
        // The zero in front is the pointer that says the section starts at once. It belongs to the
        // first packet of a section, so the second packet goes without one.
        const QByteArray pmtPayload = QByteArray(1, 0) + pmt;
        QVERIFY(pmtPayload.size() > 184);
        // One stray byte puts the packets out of step with the start of the data, so the reader
        // has to search for the first sync byte.
        QByteArray ts = QByteArray(1, 'x');
        ts += packet(0, true, QByteArray(1, 0) + pat);
        ts += packet(0x100, true, QByteArray(10, 0));
        ts += packet(0x1000, true, pmtPayload.left(184));
        // Starts as true, so the false checked below must have been written by the reader.
        bool complete = true;
        // With half a map there are no languages yet, and the cleared flag tells the caller that
        // more data is needed.
        QVERIFY(readTsLanguages(ts, &complete).isEmpty());
        QVERIFY(!complete);
        ts += packet(0x1000, false, pmtPayload.mid(184));
        ts += packet(0x100, false, QByteArray(10, 0));
        const QList<TsStreamLanguage> languages = readTsLanguages(ts, &complete);
        QVERIFY(complete);
        // The codes come back as the stream spells them, "deu" included, and the video stream
        // isn't listed. The change to "ger" happens when the chain is built.
        QCOMPARE(languages, (QList<TsStreamLanguage>{{0x101, "eng"}, {0x102, "deu"}}));
        const QStringList options = RecordingFiles::recorderOptions("/r/x.ts", languages);
        // One setlang step per stream comes before the file output, and its id is the PID in
        // decimal: 0x101 is 257 and 0x102 is 258.
        QCOMPARE(options.at(4), QStringLiteral(":sout=#setlang{id=257,lang=eng}:setlang{id=258,lang=ger}:"
                                               "std{access=file,mux=ts,dst='/r/x.ts'}"));
        // Data without any packet gives an empty list and no error.
        QVERIFY(readTsLanguages(QByteArray(4000, 'x')).isEmpty());
    }

    // The codes the writer keeps: bibliographic for the terminological
    // ones, the primary subtag of a language tag.
    void writerLanguageCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known as is") << "eng" << "eng";
        QTest::newRow("terminological") << "deu" << "ger";
        QTest::newRow("upper case") << "FRA" << "fre";
        QTest::newRow("two letters") << "de" << "de";
        QTest::newRow("region tag") << "pt-BR" << "pt";
        QTest::newRow("underscore tag") << "en_US" << "en";
        QTest::newRow("three-letter tag") << "deu-AT" << "ger";
        QTest::newRow("Croatian") << "hrv" << "scr";
    }
    void writerLanguageCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(tsWriterLanguageCode(code), expected);
    }

    // What a recording reads of an HLS playlist: a master's first variant
    // and the languages of that variant's audio renditions, a media
    // playlist's first segment; addresses resolved against the playlist's.
    void hlsPlaylist_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isHls");
        QTest::addColumn<bool>("isMaster");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("segment");
        // The lines end in CRLF, which must not stick to the address. The %2F in the query has to
        // stay encoded, since decoding it would request a different address.
        QTest::newRow("media playlist")
            << QByteArray("#EXTM3U\r\n#EXT-X-TARGETDURATION:6\r\n#EXT-X-MEDIA-SEQUENCE:1041\r\n"
                          "#EXTINF:6.0,\r\n1041.ts?token=a%2Fb\r\n#EXTINF:6.0,\r\n1042.ts\r\n")
            << true << false << QString() << QStringList() << "http://p.example/hls/77/1041.ts?token=a%2Fb";
        // Packs several traps into one master. It opens with a byte order mark, and the commas
        // inside NAME and CODECS are quoted, so they don't separate attributes. The first variant
        // names the group "lo", so "fr" from the other group and "es" from the subtitles are left
        // out. "deu" counts although it has no address of its own, and the rendition without a
        // language adds nothing.
        QTest::newRow("master with renditions")
            << QByteArray("\xEF\xBB\xBF#EXTM3U\n"
                          "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"lo\",NAME=\"Hrvatski, HR\",LANGUAGE=\"hr\",URI=\"a/hr.m3u8\"\n"
                          "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"hi\",NAME=\"Other group\",LANGUAGE=\"fr\",URI=\"a/fr.m3u8\"\n"
                          "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"lo\",NAME=\"Subs\",LANGUAGE=\"es\",URI=\"s.m3u8\"\n"
                          "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"lo\",NAME=\"Deutsch\",LANGUAGE=\"deu\"\n"
                          "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"lo\",NAME=\"None\",URI=\"a/x.m3u8\"\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=1200000,CODECS=\"avc1.4d401f,mp4a.40.2\",AUDIO=\"lo\"\n"
                          "/other/low.m3u8\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=4000000,AUDIO=\"hi\"\nhigh.m3u8\n")
            << true << true << "http://p.example/other/low.m3u8" << QStringList{"hr", "deu"} << QString();
        // The variant names no audio group, so the rendition's "en" isn't taken over. An absolute
        // address is used as it stands.
        QTest::newRow("master without audio group")
            << QByteArray("#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",LANGUAGE=\"en\"\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=1\nhttps://cdn.example/v.m3u8\n")
            << true << true << "https://cdn.example/v.m3u8" << QStringList() << QString();
        // The text still counts as HLS, but a playlist fetched over http must not lead to a local
        // file, so the segment stays empty.
        QTest::newRow("segment of another scheme")
            << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nfile:///etc/passwd\n")
            << true << false << QString() << QStringList() << QString();
        // A channel list has the same first line and #EXTINF entries, so these alone don't make a
        // text HLS. Treating it as HLS would take the first channel for a segment.
        QTest::newRow("plain M3U channel list")
            << QByteArray("#EXTM3U\n#EXTINF:-1 tvg-id=\"a\",News\nhttp://p.example/live/1.ts\n")
            << false << false << QString() << QStringList() << QString();
        QTest::newRow("not a playlist") << QByteArray("\x47\x40\x00\x10") << false << false << QString()
                                        << QStringList() << QString();
    }
    void hlsPlaylist()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, isHls);
        QFETCH(bool, isMaster);
        QFETCH(QString, variant);
        QFETCH(QStringList, languages);
        QFETCH(QString, segment);
        const HlsPlaylist p = parseHlsPlaylist(text, QUrl("http://p.example/hls/77/index.m3u8"));
        QCOMPARE(p.isHls, isHls);
        QCOMPARE(p.isMaster, isMaster);
        // Compared in encoded form, so a lost or doubled escape shows up. An empty address gives
        // an empty text.
        QCOMPARE(p.firstVariant.toString(QUrl::FullyEncoded), variant);
        QCOMPARE(p.audioLanguages, languages);
        QCOMPARE(p.firstSegment.toString(QUrl::FullyEncoded), segment);
    }

    // Asking three times for one name must give three files: the number goes before the extension
    // and starts at 2. The folder doesn't exist yet, nor does its parent, so the first call has to
    // make both.
    void exclusiveCreation()
    {
        QTemporaryDir dir;
        RecordingFiles files(dir.filePath("sub/IPTV Recordings"));
        const auto a = files.createOutputFile("News_2026-03-29_03-05-09.ts");
        const auto b = files.createOutputFile("News_2026-03-29_03-05-09.ts");
        const auto c = files.createOutputFile("News_2026-03-29_03-05-09.ts");
        QVERIFY(a && b && c);
        QVERIFY(a->endsWith("/News_2026-03-29_03-05-09.ts"));
        QVERIFY(b->endsWith("/News_2026-03-29_03-05-09-2.ts"));
        QVERIFY(c->endsWith("/News_2026-03-29_03-05-09-3.ts"));
        // A name that would lead out of the folder is refused.
        QVERIFY(!files.createOutputFile("../escape.ts"));
        // By now "sub" exists, so the file could have been made there; its absence shows that the
        // name was refused and not that a folder was missing.
        QVERIFY(!QFile::exists(dir.filePath("sub/escape.ts")));
    }

    // Below one hour the text is minutes and seconds, both with two digits. From 3600 s on the
    // hours come in front without a leading zero: 3725 s is 1 h, 2 min and 5 s, so 1:02:05.
    void formatDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59") << 59.0 << "00:59";
        QTest::newRow("75") << 75.0 << "01:15";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        QTest::newRow("3725") << 3725.0 << "1:02:05";
    }
    void formatDuration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(RecordingFiles::formatDuration(seconds), text);
    }

    // The decision rests on the scheme, in any letter case. Network streams pass, while local
    // files, network shares and text without a scheme are turned down.
    void recordableUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::newRow("http") << "http://h/live/1.ts" << true;
        QTest::newRow("HTTPS capitals") << "HTTPS://h/a.m3u8" << true;
        QTest::newRow("rtmps") << "rtmps://h/app" << true;
        QTest::newRow("udp multicast") << "udp://@239.0.0.1:1234" << true;
        QTest::newRow("mmsh") << "mmsh://h/x" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("smb") << "smb://h/share" << false;
        QTest::newRow("no scheme") << "h/live/1.ts" << false;
        QTest::newRow("blank") << "   " << false;
    }
    void recordableUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QString reason;
        QCOMPARE(isRecordableUrl(url, &reason), ok);
        // The reason is filled exactly when the address is refused, so a caller can show it
        // without a second check.
        QCOMPARE(reason.isEmpty(), ok);
    }
};

// No window is needed here, so the tests also run without a display. The .moc include must follow,
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestScheduledRecording)
#include "tst_scheduled_recording.moc"

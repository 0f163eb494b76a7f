/*
 * Takes subtitle bytes through decoding, normalising and parsing, and checks the cues that come
 * out, along with timecodes, styled text and languages found in file names. Most tests are
 * table-driven: a function ending in _data fills the rows, and the function named without that
 * ending runs once for each row and fetches the columns by name. The load helper chains the
 * stages, while tests of a single stage call it directly. Fixtures are found through the
 * KALVANE_TEST_DATA environment variable, which has to be set before the run. The language name
 * test also changes the default locale of the process.
 */
#include "subtitles/SubtitleParsing.h"

#include <QFile>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::subtitles;

// Makes the enum usable as a test data column, whose cells are stored by meta type. The macro has
// to stand outside any namespace and before the first addColumn that names the type.
Q_DECLARE_METATYPE(kalvane::SubtitleEncoding)

namespace {
QByteArray fixture(const QString &name)
{
    QFile f(qEnvironmentVariable("KALVANE_TEST_DATA") + QStringLiteral("/subtitles/") + name);
    // Ends the whole run. An empty array returned instead would pass for a real result, since
    // empty input decodes to empty text.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// An empty list can mean that the bytes were declined or that no cue was found. The encoding is
// written only when decoding succeeds, so the caller's value survives a failure.
QList<SubtitleEntry> load(const QByteArray &bytes, SubtitleEncoding *encoding = nullptr)
{
    const auto decoded = decodeSubtitleData(bytes);
    if (!decoded)
        return {};
    if (encoding)
        *encoding = decoded->encoding;
    const QString text = normalize(decoded->text);
    auto entries = parseSRT(text);
    // The regex parser runs only when the block parser finds nothing at all; even a single cue
    // from the block parser is kept as the result.
    return entries.isEmpty() ? parseWithRegex(text) : entries;
}
} // namespace

// QtTest runs the private slots in the order they are declared. The class has no fields, so tests
// pass nothing to each other through it.
class TestSubtitleParsing : public QObject
{
    Q_OBJECT
private slots:
    // Apart from the Latin-2 row, each file is expected to give the same two cues, so a row
    // differs from the next in the file and in the encoding that must be reported.
    void decodesFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<SubtitleEncoding>("encoding");
        QTest::addColumn<QString>("firstCue");
        QTest::addColumn<QString>("secondCue");
        const QString cue = QStringLiteral("čćžšđ ČĆŽŠĐ");
        const QString second = QStringLiteral("Drugi red\ni još jedan");
        QTest::newRow("utf-8") << "utf8.srt" << SubtitleEncoding::utf8 << cue << second;
        QTest::newRow("utf-8 with mark") << "utf8_bom.srt" << SubtitleEncoding::utf8 << cue << second;
        QTest::newRow("utf-8 crlf") << "utf8_crlf.srt" << SubtitleEncoding::utf8 << cue << second;
        QTest::newRow("cp1250") << "cp1250.srt" << SubtitleEncoding::windows1250 << cue << second;
        // Latin-2 bytes that differ from Windows-1250 (ž š Ž Š) come out as
        // that order reads them.
        QTest::newRow("latin-2 read as cp1250") << "latin2.srt" << SubtitleEncoding::windows1250
                                                << QStringLiteral("čćľąđ ČĆ®©Đ")
                                                << QStringLiteral("Drugi red\ni joą jedan");
        QTest::newRow("utf-16 le mark") << "utf16le_bom.srt" << SubtitleEncoding::utf16LittleEndian << cue << second;
        QTest::newRow("utf-16 be mark") << "utf16be_bom.srt" << SubtitleEncoding::utf16BigEndian << cue << second;
        // The UTF-32 little-endian mark, FF FE 00 00, begins with the UTF-16 one, FF FE. This row
        // fails if the shorter mark is tried first and wins.
        QTest::newRow("utf-32 le mark") << "utf32le_bom.srt" << SubtitleEncoding::utf32LittleEndian << cue << second;
        QTest::newRow("utf-32 be mark") << "utf32be_bom.srt" << SubtitleEncoding::utf32BigEndian << cue << second;
    }
    void decodesFixtures()
    {
        QFETCH(QString, file);
        QFETCH(SubtitleEncoding, encoding);
        QFETCH(QString, firstCue);
        QFETCH(QString, secondCue);
        // Keeps the enum's zero value if decoding fails, as load then leaves it alone; the entry
        // count below would fail in that case too.
        SubtitleEncoding used{};
        const auto entries = load(fixture(file), &used);
        QCOMPARE(used, encoding);
        // A failed QCOMPARE returns from the test, so this check also guards the at() calls below
        // against a list that is too short.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).text, firstCue);
        QCOMPARE(entries.at(0).startTime, 1.0);
        QCOMPARE(entries.at(0).endTime, 2.5);
        QCOMPARE(entries.at(1).text, secondCue);
        QCOMPARE(entries.at(1).index, 2);
    }

    // One encoding at a time: what each makes of bytes, or that it declines.
    void decodeWithOne_data()
    {
        QTest::addColumn<SubtitleEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nextstep ascii") << SubtitleEncoding::nextStep << QByteArray("abc\n") << true << "abc\n";
        // Six bytes give six characters. The last one gives the single ligature U+FB01, not the
        // two letters f and i.
        QTest::newRow("nextstep letters")
            << SubtitleEncoding::nextStep << QByteArray("\x81\xDD\xE8\xFB\xA4\xAE") << true
            << QStringLiteral("Àé\u0141ß\u2044\uFB01");
        QTest::newRow("nextstep unassigned") << SubtitleEncoding::nextStep << QByteArray("a\xFE") << false << "";
        QTest::newRow("non-lossy escapes")
            << SubtitleEncoding::nonLossyAscii << QByteArray("\\u010dovjek \\351t\\351 a\\\\b") << true
            << QStringLiteral("\u010Dovjek été a\\b");
        QTest::newRow("non-lossy plain") << SubtitleEncoding::nonLossyAscii << QByteArray("plain\n") << true
                                         << "plain\n";
        QTest::newRow("non-lossy eight-bit byte") << SubtitleEncoding::nonLossyAscii << QByteArray("a\xE9") << false
                                                  << "";
        QTest::newRow("non-lossy bad escape") << SubtitleEncoding::nonLossyAscii << QByteArray("a\\q12") << false
                                              << "";
        // The u escape needs four hex digits and gets two here. The input is declined as a whole
        // instead of being padded or kept as plain text.
        QTest::newRow("non-lossy cut escape") << SubtitleEncoding::nonLossyAscii << QByteArray("a\\u01") << false
                                              << "";
    }
    void decodeWithOne()
    {
        QFETCH(SubtitleEncoding, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QFETCH(QString, text);
        const auto got = decodeWith(encoding, bytes);
        QCOMPARE(got.has_value(), decodes);
        // The text column means something only when the bytes decode; rows that expect a refusal
        // leave it empty.
        if (decodes)
            QCOMPARE(*got, text);
    }

    // Compares whole entries, so times and indexes have to agree as well as text. The second half
    // checks that a byte order mark is removed by decoding itself, before normalize sees the text.
    void crlfParsesLikeLf()
    {
        QCOMPARE(load(fixture("utf8_crlf.srt")), load(fixture("utf8.srt")));
        const auto withMark = decodeSubtitleData(fixture("utf8_bom.srt"));
        QVERIFY(withMark);
        QVERIFY(!withMark->text.startsWith(QChar(0xFEFF)));
    }

    void decodeEdges()
    {
        // Eight bytes without a line feed: no list entry accepts them; the
        // second UTF-8 attempt takes them.
        auto shortText = decodeSubtitleData(fixture("short8.txt"));
        QVERIFY(shortText);
        QCOMPARE(shortText->text, QStringLiteral("abcdefgh"));
        QCOMPARE(shortText->encoding, SubtitleEncoding::utf8);

        // A lone E8 is c with caron in Windows-1250, not e grave.
        auto e8 = decodeSubtitleData(QByteArray("line one\nna\xE8in\n"));
        // The optional has to be checked before it is dereferenced below; on failure QVERIFY
        // leaves the test.
        QVERIFY(e8);
        QCOMPARE(e8->encoding, SubtitleEncoding::windows1250);
        QVERIFY(e8->text.contains(QChar(0x010D)));

        // ASCII UTF-16 without a mark is valid UTF-8 (with NULs) and has no cue.
        const QByteArray ascii("1\n00:00:01,000 --> 00:00:02,000\nhi\n");
        // Puts a zero byte after each character, so "1" and a line feed become 31 00 0A 00. Those
        // NULs also split up the digits and the arrow of the timing line, which is why no cue is
        // found.
        QByteArray wide;
        for (char c : ascii)
            wide.append(c).append('\0');
        auto w = decodeSubtitleData(wide);
        QVERIFY(w);
        QCOMPARE(w->encoding, SubtitleEncoding::utf8);
        QVERIFY(parseSRT(normalize(w->text)).isEmpty());

        // Strict converters decline bytes their table lacks.
        QVERIFY(!decodeWith(SubtitleEncoding::windows1250, QByteArray("\x81")));
        QVERIFY(!decodeWith(SubtitleEncoding::ascii, QByteArray("a\xE8")));
        // C4 opens a two-byte UTF-8 sequence, and the input ends before the second byte.
        QVERIFY(!decodeWith(SubtitleEncoding::utf8, QByteArray("ab\xC4")));
        // Latin-1 takes the byte 81 that Windows-1250 declined above, so an encoding that accepts
        // this much can hide the ones tried after it.
        QVERIFY(decodeWith(SubtitleEncoding::isoLatin1, QByteArray("\x81\xFF")));
        QCOMPARE(*decodeWith(SubtitleEncoding::macRoman, QByteArray("\x8E")), QStringLiteral("é"));
        // Pins the size of the list: adding or removing an encoding means changing this number
        // too.
        QCOMPARE(supportedEncodings().size(), 14);
        // Nothing at all still decodes (to nothing) as UTF-8.
        QCOMPARE(decodeSubtitleData(QByteArray())->text, QString());

        // Grapheme count: a base letter with a combining mark is one.
        QCOMPARE(graphemeCount(QStringLiteral("c\u030C")), 1);
        QVERIFY(decodeSubtitleData(QByteArray("0123456789a"))->encoding == SubtitleEncoding::utf8);
    }

    void webVtt()
    {
        // WebVTT has no parser of its own in this test; it goes through the same load chain as
        // SubRip.
        const auto entries = load(fixture("sample.vtt"));
        // The header and NOTE blocks fall away, tags are gone, the hour-less
        // cue is rejected by both parsers, cue settings do no harm.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).text, QStringLiteral("Hello there"));
        QCOMPARE(entries.at(0).startTime, 1.0);
        QCOMPARE(entries.at(0).endTime, 2.0);
        QCOMPARE(entries.at(1).text, QStringLiteral("Bold end"));
        QCOMPARE(entries.at(1).startTime, 5.5);
    }

    // The fraction is read as decimal places and cut after three digits, and whatever follows the
    // timecode is ignored.
    void timecode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds"); // negative: absent
        QTest::newRow("tenths") << "00:00:01,5" << 1.5;
        // Here 05 means five hundredths, giving 1.05. Read as a count of milliseconds it would
        // give 1.005.
        QTest::newRow("hundredths") << "00:00:01,05" << 1.05;
        QTest::newRow("millis") << "00:00:01,500" << 1.5;
        // Only the first three digits count: 5009 becomes 500 milliseconds, so the result is 1.5
        // and not 1.5009.
        QTest::newRow("four digits") << "00:00:01,5009" << 1.5;
        // A fraction without digits counts as zero, and the whole seconds are still kept.
        QTest::newRow("letters") << "00:00:01,abc" << 1.0;
        // One hour, two minutes and 3.25 seconds: 3600 + 120 + 3.25 = 3723.25.
        QTest::newRow("dot, one-digit hour") << "1:02:03.250" << 3723.25;
        QTest::newRow("no hours") << "02:03,250" << -1.0;
        // Space inside the timecode makes it invalid, while the next row shows that space around
        // it is trimmed.
        QTest::newRow("space inside") << "00: 00:01,000" << -1.0;
        QTest::newRow("tabs around") << "\t00:00:02,000 " << 2.0;
        QTest::newRow("cue settings") << "00:00:02,000 align:start" << 2.0;
    }
    void timecode()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        const auto v = parseTimecode(text);
        if (seconds < 0) {
            QVERIFY(!v);
        } else {
            QVERIFY(v);
            // QCOMPARE allows a tiny relative difference between doubles, so rounding in the
            // parser's sums does not fail a row.
            QCOMPARE(*v, seconds);
        }
    }

    // The indexes column holds the numbers the parser gives out, which are not the counters
    // written in the file.
    void blocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("indexes");
        QTest::newRow("no counter") << "00:00:01,000 --> 00:00:02,000\nHi" << QStringList{"Hi"} << QList<int>{1};
        // A cue without text is dropped and uses up no number, so B gets 1 although the file calls
        // it 2.
        QTest::newRow("timing only") << "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nB"
                                     << QStringList{"B"} << QList<int>{1};
        QTest::newRow("two arrows") << "00:00:01,000 --> 00:00:02,000 --> 00:00:03,000\nX" << QStringList{}
                                    << QList<int>{};
        // Numbers are given before the cues are sorted by start time: Late is read first and keeps
        // 1, Early gets 2, and sorting then puts Early in front. An index is therefore not a
        // position in the list.
        QTest::newRow("out of order sorted, numbered in file order")
            << "00:00:05,000 --> 00:00:06,000\nLate\n\n00:00:01,000 --> 00:00:02,000\nEarly"
            << QStringList{"Early", "Late"} << QList<int>{2, 1};
        QTest::newRow("short arrow repaired") << "1\n00:00:01,000 -> 00:00:02,000\nA" << QStringList{"A"}
                                              << QList<int>{1};
        QTest::newRow("dot fraction") << "1\n00:00:01.000 --> 00:00:02.000\nA" << QStringList{"A"} << QList<int>{1};
        // A lone "<" stays within its line and cannot swallow the next cue.
        QTest::newRow("lone angle bracket")
            << "1\n00:00:01,000 --> 00:00:02,000\na < b\n\n2\n00:00:03,000 --> 00:00:04,000\nc > d"
            << QStringList{"a < b", "c > d"} << QList<int>{1, 2};
        // A tag has to close on the line where it opens; otherwise its characters stay as cue
        // text.
        QTest::newRow("tag across lines kept apart")
            << "1\n00:00:01,000 --> 00:00:02,000\n<i\nx>y" << QStringList{"<i\nx>y"} << QList<int>{1};
        // Mixes CRLF and bare CR line ends in one text, and checks that a run of blank lines
        // separates two cues just as one blank line does.
        QTest::newRow("crlf and blank runs") << "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n\r\n\r\n2\r00:00:03,000 --> 00:00:04,000\rB"
                                             << QStringList{"A", "B"} << QList<int>{1, 2};
    }
    void blocks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, indexes);
        const auto entries = parseSRT(normalize(text));
        QStringList gotTexts;
        QList<int> gotIndexes;
        for (const auto &e : entries) {
            gotTexts << e.text;
            gotIndexes << e.index;
        }
        // Both lists are filled in the same loop, so these two comparisons also cover the number
        // of cues and their order.
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotIndexes, indexes);
    }

    void regexFallback()
    {
        // Blocks glued without blank lines: the block parser takes one cue
        // with the rest as text, so call the fallback directly.
        const QString text = normalize(QStringLiteral(
            "1\n00:00:01,000 --> 00:00:02,000\nFirst\n2\n00:00:03,000 --> 00:00:04,000\n42\n3\n"
            "00:00:05,000 --> 00:00:06,000\nThird"));
        const auto entries = parseWithRegex(text);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).text, QStringLiteral("First"));
        QCOMPARE(entries.at(0).index, 0);
        // The only text line of the second cue is a number: it goes, and the cue with it.
        QCOMPARE(entries.at(1).text, QStringLiteral("Third"));
        // The fallback counts from 0, and the dropped cue still uses up number 1, so Third gets 2.
        // The block parser counts from 1 and skips cues without text.
        QCOMPARE(entries.at(1).index, 2);
    }

    // Two detectors are checked on each name and may disagree: language and code come from
    // detectLanguage, scanCode from detectLanguageCode.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("scanCode");
        QTest::newRow("upper marker") << "Movie.HR.srt" << "Croatian" << "hr" << "hr";
        QTest::newRow("dash eng") << "movie-eng.srt" << "Unknown" << "unk" << "en";
        // Both markers are present and en stands first in the name, yet hr wins: the detectors'
        // own order decides, not the position in the name.
        QTest::newRow("table order") << "film.en.hr.srt" << "Croatian" << "hr" << "hr";
        QTest::newRow("serbian") << "film.sr.srt" << "Unknown" << "unk" << "sr";
        QTest::newRow("hrv without dot") << "film.hrvatski.srt" << "Croatian" << "hr" << "unk";
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, scanCode);
        const auto [lang, c] = detectLanguage(name);
        QCOMPARE(lang, language);
        QCOMPARE(c, code);
        QCOMPARE(detectLanguageCode(name), scanCode);
    }

    // Italic, bold and underline of SubRip tags and ASS override codes stay
    // as rich text; other markup goes, and the file's own text is escaped.
    void cueStyles_data()
    {
        QTest::addColumn<QString>("cue");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("styled");
        QTest::newRow("italic") << "<i>Hello</i> there" << "Hello there" << "<i>Hello</i> there";
        QTest::newRow("bold over two lines") << "<b>One\nTwo</b>" << "One\nTwo" << "<b>One<br>Two</b>";
        QTest::newRow("capitals and spaces") << "< I >x</ i>" << "x" << "<i>x</i>";
        // One pair of braces may hold several codes: b1 opens bold while fs20 beside it is
        // dropped. Bold is never closed in the cue, so the closing tag is added at the end.
        QTest::newRow("ass codes") << "{\\an8}{\\i1}Up{\\i0} {\\b1\\fs20}top" << "Up top" << "<i>Up</i> <b>top</b>";
        // Output tags have to nest, so the crossed pair is cut into three runs: a in italic, b in
        // both, c in bold alone.
        QTest::newRow("crossed") << "<i>a<b>b</i>c</b>" << "abc" << "<i>a</i><i><b>b</b></i><b>c</b>";
        QTest::newRow("unclosed") << "<u>open" << "open" << "<u>open</u>";
        QTest::newRow("stray close") << "x</i>" << "x" << "x";
        QTest::newRow("font tag and escapes") << "<font color=\"red\">R&D</font> 1 < 2"
                                              << "R&D 1 < 2" << "R&amp;D 1 &lt; 2";
        QTest::newRow("no markup") << "plain" << "plain" << "plain";
    }
    void cueStyles()
    {
        QFETCH(QString, cue);
        QFETCH(QString, plain);
        QFETCH(QString, styled);
        const QString file = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n") + cue + QStringLiteral("\n");
        // The second argument keeps the markup in the entry text for the plain and styled
        // functions to work on. The last check parses again without it: tags are then gone but
        // brace codes remain, so a brace is expected only where the cue had one.
        const auto entries = parseSRT(normalize(file, true));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(plainCueText(entries[0].text), plain);
        QCOMPARE(styledCueText(entries[0].text), styled);
        // Without style the plain text is what it always was.
        QCOMPARE(parseSRT(normalize(file)).value(0).text.contains(QLatin1Char('{')), cue.contains("{\\"));
    }

    void languageNames_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name"); // empty: none
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale hr(QLocale::Croatian, QLocale::Croatia);
        QTest::newRow("en: hr") << us << "hr" << "Croatian";
        QTest::newRow("en: unk") << us << "unk" << "";
        QTest::newRow("en: empty") << us << "" << "";
        QTest::newRow("hr: de") << hr << "de" << QStringLiteral("njemački");
        // The C and POSIX locales name nothing themselves: English names.
        QTest::newRow("C: hr") << QLocale::c() << "hr" << "Croatian";
        // The region is left out of the name: pt-BR is plain Portuguese.
        QTest::newRow("C: pt-BR") << QLocale::c() << "pt-BR" << "Portuguese";
        QTest::newRow("C: unk") << QLocale::c() << "unk" << "";
    }
    void languageNames()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, code);
        QFETCH(QString, name);
        // languageDisplayName takes no locale argument, so a row can choose the language of the
        // names only through the process default.
        QLocale::setDefault(locale);
        // A missing name becomes an empty string here, which is how the table writes "none".
        QCOMPARE(languageDisplayName(code).value_or(QString()), name);
        // Keeps the row's locale from reaching whatever runs next in this process.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// Runs without a GUI application object. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSubtitleParsing)
#include "tst_subtitle_parsing.moc"

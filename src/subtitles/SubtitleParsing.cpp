/*
 * Turns the raw bytes of a subtitle file into timed cues. decodeSubtitleData() finds the encoding
 * by trial, normalize() evens out line ends, arrows and markup, and parseSRT() or parseWithRegex()
 * cuts the result into entries. Italic, bold and underline travel through the parsers as single
 * private-use characters, which plainCueText() removes and styledCueText() turns into tags. The
 * parsers expect normalized text, above all line feeds alone as line ends, and leave out a cue
 * they cannot read without stopping. The language helpers at the end work on file names and codes
 * alone.
 */
#include "subtitles/SubtitleParsing.h"

#include "app/HexDigit.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QVarLengthArray>

#include <cerrno>
#include <iconv.h>
#include <unicode/uloc.h>

namespace kalvane {

QString encodingName(SubtitleEncoding encoding)
{
    switch (encoding) {
    case SubtitleEncoding::utf8: return QStringLiteral("UTF-8");
    case SubtitleEncoding::windows1250: return QStringLiteral("Windows-1250");
    case SubtitleEncoding::isoLatin1: return QStringLiteral("ISO-8859-1");
    case SubtitleEncoding::isoLatin2: return QStringLiteral("ISO-8859-2");
    case SubtitleEncoding::macRoman: return QStringLiteral("Mac OS Roman");
    case SubtitleEncoding::nextStep: return QStringLiteral("NeXTSTEP");
    case SubtitleEncoding::ascii: return QStringLiteral("ASCII");
    case SubtitleEncoding::nonLossyAscii: return QStringLiteral("Non-lossy ASCII");
    case SubtitleEncoding::utf16: return QStringLiteral("UTF-16");
    case SubtitleEncoding::utf16BigEndian: return QStringLiteral("UTF-16BE");
    case SubtitleEncoding::utf16LittleEndian: return QStringLiteral("UTF-16LE");
    case SubtitleEncoding::utf32: return QStringLiteral("UTF-32");
    case SubtitleEncoding::utf32BigEndian: return QStringLiteral("UTF-32BE");
    case SubtitleEncoding::utf32LittleEndian: return QStringLiteral("UTF-32LE");
    }
    return QString();
}

namespace subtitles {

namespace {

std::optional<QString> decodeQt(QStringConverter::Encoding enc, const QByteArray &bytes)
{
    // Stateless: a sequence cut at the end is an error, not pending state.
    QStringDecoder decoder(enc, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Strict: an invalid or incomplete sequence declines the whole text.
std::optional<QString> decodeIconv(const char *charset, const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == iconv_t(-1))
        return std::nullopt;
    QByteArray out;
    // The conversion runs once, so the buffer is sized for the worst case: the character sets used
    // here have one byte per character, and UTF-8 needs at most four bytes for one.
    out.resize(bytes.size() * 4 + 16);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

// The upper half of the NeXTSTEP character set (the lower half is ASCII);
// 0xFE and 0xFF are unassigned.
constexpr char16_t kNextStepHigh[128] = {
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7, // 80
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // 88
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9, // 90
    0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00B5, 0x00D7, 0x00F7, // 98
    0x00A9, 0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192, 0x00A7, // A0
    0x00A4, 0x2019, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02, // A8
    0x00AE, 0x2013, 0x2020, 0x2021, 0x00B7, 0x00A6, 0x00B6, 0x2022, // B0
    0x201A, 0x201E, 0x201D, 0x00BB, 0x2026, 0x2030, 0x00AC, 0x00BF, // B8
    0x00B9, 0x02CB, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, // C0
    0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD, 0x02DB, 0x02C7, // C8
    0x2014, 0x00B1, 0x00BC, 0x00BD, 0x00BE, 0x00E0, 0x00E1, 0x00E2, // D0
    0x00E3, 0x00E4, 0x00E5, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, // D8
    0x00EC, 0x00C6, 0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1, // E0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00F2, 0x00F3, 0x00F4, 0x00F5, // E8
    0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB, 0x0131, 0x00FC, 0x00FD, // F0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF, 0x0000, 0x0000, // F8
};

std::optional<QString> decodeNextStep(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char16_t u = b < 0x80 ? char16_t(b) : kNextStepHigh[b - 0x80];
        // Zero marks an unassigned place in the table, while a NUL byte in the lower half is a
        // real character and passes.
        if (b >= 0x80 && u == 0)
            return std::nullopt;
        *o++ = QChar(u);
    }
    return out;
}

// Seven-bit text in which every other character is escaped: "\\" for a
// backslash, "\uXXXX" for a UTF-16 unit, "\ooo" (octal) for one up to 0xFF.
std::optional<QString> decodeNonLossyAscii(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b >= 0x80)
            return std::nullopt;
        if (b != '\\') {
            out += QChar(b);
            continue;
        }
        if (i + 1 < n && bytes.at(i + 1) == '\\') {
            out += QLatin1Char('\\');
            ++i;
        } else if (i + 5 < n && bytes.at(i + 1) == 'u') {
            int value = 0;
            for (int k = 2; k < 6; ++k) {
                const int h = hexValue(bytes.at(i + k));
                if (h < 0)
                    return std::nullopt;
                value = value * 16 + h;
            }
            out += QChar(char16_t(value));
            i += 5;
        } else if (i + 3 < n) {
            int value = 0;
            for (int k = 1; k < 4; ++k) {
                const char d = bytes.at(i + k);
                if (d < '0' || d > '7')
                    return std::nullopt;
                value = value * 8 + (d - '0');
            }
            // Three octal digits can reach 511: "\351" gives 3 * 64 + 5 * 8 + 1 = 233 and passes,
            // "\400" gives 256 and is declined.
            if (value > 0xFF)
                return std::nullopt;
            out += QChar(char16_t(value));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Keeps the trial of encodings from settling on a handful of characters: without a line feed, a
// text needs more than 10 graphemes to count. A short text such as "Hello" is declined for each
// encoding and reaches the last UTF-8 attempt in decodeSubtitleData().
bool accepted(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || graphemeCount(text) > 10;
}

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : mark)
        if (static_cast<unsigned char>(bytes.at(i++)) != b)
            return false;
    return true;
}

} // namespace

// The order is the order of trial in decodeSubtitleData(). UTF-8 has to stand before the one-byte
// sets, because it refuses most other text while they take nearly any bytes: the UTF-8 pair C4 8D,
// a single letter, would pass as two letters in Windows-1250.
const QList<SubtitleEncoding> &supportedEncodings()
{
    static const QList<SubtitleEncoding> list{
        SubtitleEncoding::utf8,           SubtitleEncoding::windows1250,
        SubtitleEncoding::isoLatin1,      SubtitleEncoding::isoLatin2,
        SubtitleEncoding::macRoman,       SubtitleEncoding::nextStep,
        SubtitleEncoding::ascii,          SubtitleEncoding::nonLossyAscii,
        SubtitleEncoding::utf16,          SubtitleEncoding::utf16BigEndian,
        SubtitleEncoding::utf16LittleEndian, SubtitleEncoding::utf32,
        SubtitleEncoding::utf32BigEndian, SubtitleEncoding::utf32LittleEndian,
    };
    return list;
}

std::optional<QString> decodeWith(SubtitleEncoding encoding, const QByteArray &bytes)
{
    switch (encoding) {
    case SubtitleEncoding::utf8: return decodeQt(QStringConverter::Utf8, bytes);
    case SubtitleEncoding::windows1250: return decodeIconv("CP1250", bytes);
    case SubtitleEncoding::isoLatin1: return decodeIconv("ISO-8859-1", bytes);
    case SubtitleEncoding::isoLatin2: return decodeIconv("ISO-8859-2", bytes);
    case SubtitleEncoding::macRoman: return decodeIconv("MACINTOSH", bytes);
    case SubtitleEncoding::ascii: return decodeIconv("ASCII", bytes);
    // Neither iconv nor ICU carries these two: our own tables.
    case SubtitleEncoding::nextStep: return decodeNextStep(bytes);
    case SubtitleEncoding::nonLossyAscii: return decodeNonLossyAscii(bytes);
    case SubtitleEncoding::utf16: return decodeQt(QStringConverter::Utf16, bytes);
    case SubtitleEncoding::utf16BigEndian: return decodeQt(QStringConverter::Utf16BE, bytes);
    case SubtitleEncoding::utf16LittleEndian: return decodeQt(QStringConverter::Utf16LE, bytes);
    case SubtitleEncoding::utf32: return decodeQt(QStringConverter::Utf32, bytes);
    case SubtitleEncoding::utf32BigEndian: return decodeQt(QStringConverter::Utf32BE, bytes);
    case SubtitleEncoding::utf32LittleEndian: return decodeQt(QStringConverter::Utf32LE, bytes);
    }
    return std::nullopt;
}

// Counts characters as a reader sees them, so a letter followed by a combining accent is one. The
// finder starts at 0 and reports each later boundary: for "ab" it gives 1, 2, then -1, so the
// count is 2.
int graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::optional<DecodedText> decodeSubtitleData(const QByteArray &bytes)
{
    // A byte-order mark names its encoding; without this, UTF-16 and UTF-32
    // files with a mark would be read as Windows-1250 first.
    struct Mark { std::initializer_list<unsigned char> bytes; SubtitleEncoding encoding; int skip; };
    // FF FE 00 00 must come before FF FE, which is its beginning; the other way round a UTF-32
    // file would be taken for UTF-16.
    const Mark marks[] = {
        {{0xFF, 0xFE, 0x00, 0x00}, SubtitleEncoding::utf32LittleEndian, 4},
        {{0x00, 0x00, 0xFE, 0xFF}, SubtitleEncoding::utf32BigEndian, 4},
        {{0xEF, 0xBB, 0xBF}, SubtitleEncoding::utf8, 3},
        {{0xFF, 0xFE}, SubtitleEncoding::utf16LittleEndian, 2},
        {{0xFE, 0xFF}, SubtitleEncoding::utf16BigEndian, 2},
    };
    for (const Mark &mark : marks) {
        if (!startsWith(bytes, mark.bytes))
            continue;
        if (auto text = decodeWith(mark.encoding, bytes.mid(mark.skip)))
            return DecodedText{*text, mark.encoding};
        // A mark that does not decode: try the other marks, then the list.
    }

    // The first encoding that decodes and is accepted wins; later ones are not compared with it.
    for (SubtitleEncoding encoding : supportedEncodings()) {
        auto text = decodeWith(encoding, bytes);
        if (text && accepted(*text))
            return DecodedText{*text, encoding};
    }
    // Texts too short for accepted() end up here. So does an empty file: it decodes to an empty
    // text, not to a failure, and the lack of cues shows only after parsing.
    if (auto text = decodeWith(SubtitleEncoding::utf8, bytes))
        return DecodedText{*text, SubtitleEncoding::utf8};
    // As a last resort bad bytes become replacement characters, rather than losing the whole text.
    const QString lossy = QString::fromUtf8(bytes);
    if (!lossy.isEmpty())
        return DecodedText{lossy, SubtitleEncoding::utf8};
    return std::nullopt;
}

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Removes "<...>" where the tag holds at least one character and no "<",
// ">" or line feed: a tag ends on its own line, so a lone "<" cannot
// swallow the cues that follow.
QString removeTags(const QString &text)
{
    if (!text.contains(QLatin1Char('<')))
        return text;
    QString out(text.size(), Qt::Uninitialized);
    QChar *o = out.data();
    const QChar *d = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (d[i] == QLatin1Char('<')) {
            qsizetype j = i + 1;
            while (j < n && d[j] != QLatin1Char('>') && d[j] != QLatin1Char('<') && d[j] != QLatin1Char('\n'))
                ++j;
            // In "a < b <font>x</font>" the first "<" meets another "<" before any ">" and is
            // copied as text, while the two tags go, leaving "a < b x". An empty "<>" stays.
            if (j < n && d[j] == QLatin1Char('>') && j > i + 1) {
                i = j + 1;
                continue;
            }
        }
        *o++ = d[i++];
    }
    out.truncate(o - out.constData());
    return out;
}

// "hh:mm:ss.fff" becomes "hh:mm:ss,fff".
void commaBeforeFraction(QString &text)
{
    const qsizetype n = text.size();
    QChar *d = text.data();
    // Starts at 8 because hh:mm:ss takes eight characters before the point, and ends where three
    // digits can no longer follow. A one-digit hour, as in a line starting with 1:02:03.500, keeps
    // its point, which parseTimecodeView() accepts as well.
    for (qsizetype i = 8; i + 3 < n; ++i) {
        if (d[i] != QLatin1Char('.'))
            continue;
        const QChar *t = d + i - 8;
        if (isDigit(t[0]) && isDigit(t[1]) && t[2] == QLatin1Char(':') && isDigit(t[3]) && isDigit(t[4])
            && t[5] == QLatin1Char(':') && isDigit(t[6]) && isDigit(t[7]) && isDigit(d[i + 1])
            && isDigit(d[i + 2]) && isDigit(d[i + 3]))
            d[i] = QLatin1Char(',');
    }
}

// Style marks, from the private use area: italic, bold, underline on and off.
constexpr char16_t kMarkBase = 0xE000;
// The order carries meaning: each "on" is even and its "off" is one higher, and markFor() and
// styledCueText() compute with that. markCount must stay last, as isMark() takes it as the end of
// the range U+E000 to U+E005.
enum Mark { italicOn, italicOff, boldOn, boldOff, underlineOn, underlineOff, markCount };

bool isMark(QChar c) { return c.unicode() >= kMarkBase && c.unicode() < kMarkBase + markCount; }

QChar markFor(QChar letter, bool on)
{
    // For "b" switched off, boldOn is 2 and adding 1 gives 3, so the mark is U+E003. A letter
    // other than i or b counts as underline; the patterns in markStyles() let only i, b and u
    // through.
    const char16_t l = letter.toLower().unicode();
    const int base = l == u'i' ? italicOn : l == u'b' ? boldOn : underlineOn;
    return QChar(char16_t(kMarkBase + base + (on ? 0 : 1)));
}

// "<i>", "</B>", "{\i1}", "{\b0\fs20}" and the like become marks;
// other ASS override blocks ("{\an8}") go.
QString markStyles(QString text)
{
    // Must come first: characters of the file that happen to lie in the mark range would otherwise
    // be taken for style marks.
    text.removeIf(isMark);
    // The first pattern takes one letter only, so "<br>" is left for removeTags(). The lookahead
    // in the third keeps a number such as "\b100" from being read as bold on.
    static const QRegularExpression tag(QStringLiteral("<\\s*(/?)\\s*([ibuIBU])\\s*>"));
    static const QRegularExpression override(QStringLiteral("\\{\\\\[^{}\\n]*\\}"));
    static const QRegularExpression code(QStringLiteral("\\\\([ibu])([01])(?![0-9])"));
    QString out;
    qsizetype last = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += markFor(m.capturedView(2).at(0), m.capturedView(1).isEmpty());
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    text = std::move(out);
    out.clear();
    last = 0;
    for (auto it = override.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // One block can hold several codes, each adding its own mark: "{\i1\b1}Hi" becomes U+E000,
        // U+E002 and "Hi". A block without such a code vanishes.
        for (auto c = code.globalMatch(m.capturedView()); c.hasNext();) {
            const auto cm = c.next();
            out += markFor(cm.capturedView(1).at(0), cm.capturedView(2) == u"1");
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString normalize(QString text, bool keepStyle)
{
    // The pair goes first. If single carriage returns were replaced before it, each CRLF would
    // become two line feeds, which parseSRT() reads as the end of a cue.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // One pass is not enough, as replaced text is not looked at again: five line feeds become
    // four, then three, then two.
    while (text.contains(QLatin1String("\n\n\n")))
        text.replace(QLatin1String("\n\n\n"), QLatin1String("\n\n"));
    // Has to run before removeTags(), which would drop the style tags without a trace.
    if (keepStyle)
        text = markStyles(std::move(text));
    text = removeTags(text);
    // The leading space in the pattern keeps a proper " --> " from matching, so no further dash is
    // added to it.
    text.replace(QLatin1String(" -> "), QLatin1String(" --> "));
    // An en dash arrow, as word processors write it.
    text.replace(QStringLiteral(" \u2013> "), QLatin1String(" --> "));
    commaBeforeFraction(text);
    return text;
}

QString plainCueText(const QString &marked)
{
    QString out = marked;
    out.removeIf(isMark);
    return out;
}

QString styledCueText(const QString &marked)
{
    bool want[3] = {false, false, false};
    bool open[3] = {false, false, false};
    static const char *names[3] = {"i", "b", "u"};
    QString out;
    out.reserve(marked.size() + 16);
    auto closeAll = [&] {
        for (int k = 2; k >= 0; --k)
            if (open[k]) {
                out += QStringLiteral("</%1>").arg(QLatin1String(names[k]));
                open[k] = false;
            }
    };
    auto sync = [&] {
        if (want[0] == open[0] && want[1] == open[1] && want[2] == open[2])
            return;
        // All tags are closed and reopened at each change, so that they nest properly even if the
        // marks overlap. With italic on, "a", bold on, "b", italic off, "c", both tags are closed
        // after "b" and bold alone is opened again for "c".
        closeAll();
        for (int k = 0; k < 3; ++k)
            if (want[k]) {
                out += QStringLiteral("<%1>").arg(QLatin1String(names[k]));
                open[k] = true;
            }
    };
    for (QChar c : marked) {
        if (isMark(c)) {
            // m runs from 0 to 5: U+E003 gives 3, so 3 / 2 = 1 is bold and the remainder 1
            // switches it off.
            const int m = c.unicode() - kMarkBase;
            want[m / 2] = (m % 2) == 0;
            continue;
        }
        // Tags are written only in front of a character, so marks with no text between them leave
        // no empty tags.
        sync();
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("<br>");
        else
            out += c;
    }
    // Closes what the cue left open, so a style without its end tag does not reach beyond the cue.
    closeAll();
    return out;
}

namespace {

std::optional<int> wholeNumber(QStringView part)
{
    // Nine digits at most, so the largest value is 999999999 and int cannot overflow.
    if (part.isEmpty() || part.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QStringView trimSpacesAndTabs(QStringView s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && (s.at(a) == QLatin1Char(' ') || s.at(a) == QLatin1Char('\t')))
        ++a;
    while (b > a && (s.at(b - 1) == QLatin1Char(' ') || s.at(b - 1) == QLatin1Char('\t')))
        --b;
    return s.mid(a, b - a);
}

QString trimSpacesAndTabs(const QString &s)
{
    return trimSpacesAndTabs(QStringView(s)).toString();
}

std::optional<double> parseTimecodeView(QStringView input)
{
    const QStringView trimmed = trimSpacesAndTabs(input);
    QStringView parts[4];
    int count = 0;
    qsizetype from = 0;
    // The loop runs one step past the end so that the last part is taken too. It stops after four
    // parts, and whatever follows a further separator is ignored.
    for (qsizetype i = 0; i <= trimmed.size() && count < 4; ++i) {
        if (i == trimmed.size() || trimmed.at(i) == QLatin1Char(':') || trimmed.at(i) == QLatin1Char(',')
            || trimmed.at(i) == QLatin1Char('.')) {
            parts[count++] = trimmed.mid(from, i - from);
            from = i + 1;
        }
    }
    if (count < 4)
        return std::nullopt;
    const auto h = wholeNumber(parts[0]);
    const auto m = wholeNumber(parts[1]);
    const auto s = wholeNumber(parts[2]);
    if (!h || !m || !s)
        return std::nullopt;
    // Read as decimal places: "5" is 500 ms, "05" is 50 ms and "4567" is cut to 456. Only the
    // first three characters count, so coordinates after the time, as in "000 X1", do not disturb
    // it. A fraction that is no number counts as 0.
    const QStringView frac = parts[3];
    int ms = 0;
    if (frac.size() >= 3)
        ms = wholeNumber(frac.left(3)).value_or(0);
    else if (frac.size() == 2)
        ms = wholeNumber(frac).value_or(0) * 10;
    else if (frac.size() == 1)
        ms = wholeNumber(frac).value_or(0) * 100;
    // Minutes and seconds have no upper limit here: "00:90:00,000" is 5400 seconds.
    return *h * 3600.0 + *m * 60.0 + *s + ms / 1000.0;
}

} // namespace

std::optional<double> parseTimecode(const QString &input)
{
    return parseTimecodeView(input);
}

QList<SubtitleEntry> parseSRT(const QString &text)
{
    // Views into the text: only the cue texts are copied.
    QList<SubtitleEntry> entries;
    int count = 0;
    const QStringView all(text);
    QVarLengthArray<QStringView, 16> lines;
    qsizetype pos = 0;
    while (pos <= all.size()) {
        qsizetype next = all.indexOf(u"\n\n", pos);
        if (next < 0)
            next = all.size();
        const QStringView block = all.mid(pos, next - pos).trimmed();
        pos = next + 2;
        if (block.isEmpty())
            continue;
        lines.clear();
        for (qsizetype from = 0; from <= block.size();) {
            qsizetype to = block.indexOf(u'\n', from);
            if (to < 0)
                to = block.size();
            const QStringView line = block.mid(from, to - from).trimmed();
            if (!line.isEmpty())
                lines.append(line);
            from = to + 1;
        }
        if (lines.size() < 2)
            continue;
        // Lines before the timing are not read, so missing or wrong cue numbers do not matter. A
        // block of "1", "00:00:01,000 --> 00:00:03,500" and "Hi" gives timing 1 and a cue from 1.0
        // to 3.5.
        qsizetype timing = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(u"-->")) {
                timing = i;
                break;
            }
        }
        if (timing < 0)
            continue;
        const QStringView timingLine = lines.at(timing);
        const qsizetype arrow = timingLine.indexOf(u"-->");
        if (timingLine.indexOf(u"-->", arrow + 3) >= 0)
            continue; // more than two parts
        const auto start = parseTimecodeView(timingLine.left(arrow));
        const auto end = parseTimecodeView(timingLine.mid(arrow + 3));
        if (!start || !end || timing + 1 >= lines.size())
            continue;
        QString cueText;
        for (qsizetype i = timing + 1; i < lines.size(); ++i) {
            if (i > timing + 1)
                cueText += QLatin1Char('\n');
            cueText += lines.at(i);
        }
        // Numbered from 1 in file order, before the sort, and only for cues that are kept.
        // SubtitleManager::update() tells cues apart by this number, so it must be unique in the
        // list.
        entries.append(SubtitleEntry{*start, *end, cueText, ++count});
    }
    // SubtitleManager::update() searches by bisection and needs this order. The sort is stable, so
    // cues with the same start stay in file order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SubtitleEntry &a, const SubtitleEntry &b) { return a.startTime < b.startTime; });
    return entries;
}

// Works without blocks: a timing found anywhere in the text starts a cue, whose words run up to
// the next timing. That also reads cues with their words on the timing line, which parseSRT()
// leaves out.
QList<SubtitleEntry> parseWithRegex(const QString &text)
{
    static const QRegularExpression timing(QStringLiteral(
        "(\\d{1,2}:\\d{2}:\\d{2}[,\\.]\\d{3})\\s*-->\\s*(\\d{1,2}:\\d{2}:\\d{2}[,\\.]\\d{3})"));
    static const QRegularExpression integerLine(QStringLiteral("^[+-]?\\d+$"));
    QList<QRegularExpressionMatch> matches;
    for (auto it = timing.globalMatch(text); it.hasNext();)
        matches.append(it.next());

    QList<SubtitleEntry> entries;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const auto &m = matches.at(i);
        const auto start = parseTimecode(m.captured(1));
        const auto end = parseTimecode(m.captured(2));
        if (!start || !end)
            continue;
        const qsizetype from = m.capturedEnd(0);
        const qsizetype to = i + 1 < matches.size() ? matches.at(i + 1).capturedStart(0) : text.size();
        if (to <= from)
            continue;
        QStringList kept;
        for (const QString &line : text.mid(from, to - from).trimmed().split(QLatin1Char('\n'))) {
            const QString t = trimSpacesAndTabs(line);
            // The stretch before the next timing usually ends with the next cue's number: of "Hi"
            // and "2" only "Hi" is kept. Lines holding just a whole number are dropped for that
            // reason.
            if (t.isEmpty() || integerLine.match(t).hasMatch())
                continue;
            kept.append(t);
        }
        if (kept.isEmpty())
            continue;
        // The index is the place among the matches, so skipped ones leave gaps but no number comes
        // twice.
        entries.append(SubtitleEntry{*start, *end, kept.join(QLatin1Char('\n')), int(i)});
    }
    return entries;
}

// The first row with a marker anywhere in the lower-cased name wins. "Movie.EN.srt" contains
// ".en." and gives English and "en". The third marker has no closing dot, so ".eng" also fits
// "movie.english.srt".
QPair<QString, QString> detectLanguage(const QString &fileName)
{
    struct Row { const char *markers[3]; const char *language; const char *code; };
    static const Row rows[] = {
        {{"-hr.", ".hr.", ".hrv"}, "Croatian", "hr"},
        {{"-en.", ".en.", ".eng"}, "English", "en"},
        {{"-de.", ".de.", ".ger"}, "German", "de"},
        {{"-fr.", ".fr.", ".fre"}, "French", "fr"},
        {{"-es.", ".es.", ".spa"}, "Spanish", "es"},
        {{"-it.", ".it.", ".ita"}, "Italian", "it"},
    };
    const QString name = fileName.toLower();
    for (const Row &row : rows)
        for (const char *marker : row.markers)
            if (name.contains(QLatin1String(marker)))
                return {QString::fromLatin1(row.language), QString::fromLatin1(row.code)};
    return {QStringLiteral("Unknown"), QStringLiteral("unk")};
}

// Unlike in detectLanguage(), each marker here ends in a dot, so "movie.english.srt" gives "unk".
// The name must still carry its extension: "movie.hr.srt" gives "hr", while "movie.hr" has no
// closing dot to match.
QString detectLanguageCode(const QString &fileName)
{
    struct Row { const char *code; QList<const char *> markers; };
    static const QList<Row> rows = {
        {"hr", {".hr.", ".hrv.", ".cro.", "-hr.", "-hrv.", "-cro."}},
        {"en", {".en.", ".eng.", "-en.", "-eng."}},
        {"sr", {".sr.", ".srp.", "-sr.", "-srp."}},
        {"bs", {".bs.", ".bos.", "-bs.", "-bos."}},
        {"sl", {".sl.", ".slv.", "-sl.", "-slv."}},
        {"de", {".de.", ".ger.", ".deu.", "-de.", "-ger.", "-deu."}},
        {"fr", {".fr.", ".fre.", ".fra.", "-fr.", "-fre.", "-fra."}},
        {"es", {".es.", ".spa.", "-es.", "-spa."}},
        {"it", {".it.", ".ita.", "-it.", "-ita."}},
    };
    const QString name = fileName.toLower();
    for (const Row &row : rows)
        for (const char *marker : row.markers)
            if (name.contains(QLatin1String(marker)))
                return QString::fromLatin1(row.code);
    return QStringLiteral("unk");
}

std::optional<QString> languageDisplayName(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    // ICU separates the parts with underscores. For "pt-BR" the id is "pt_BR" and bare is "pt",
    // against which the answer is compared to notice a language without a name.
    const QByteArray id = code.toLatin1().replace('-', '_');
    const QString bare = code.section(QLatin1Char('-'), 0, 0);
    auto nameIn = [&](const QByteArray &display) -> std::optional<QString> {
        UChar buffer[128];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uloc_getDisplayLanguage(id.constData(), display.constData(), buffer,
                                                       int32_t(std::size(buffer)), &status);
        // ICU answers with the code itself when it has no name for it.
        if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
            return std::nullopt;
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
        if (name.compare(bare, Qt::CaseInsensitive) == 0)
            return std::nullopt;
        return name;
    };
    // The C and POSIX locales name no language: English names then.
    const QLocale locale;
    return nameIn(locale.language() == QLocale::C ? QByteArrayLiteral("en") : locale.name().toLatin1());
}

} // namespace subtitles
} // namespace kalvane

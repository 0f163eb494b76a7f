/*
 * Reads one slice of a guide in a single forward pass and gives up, returning false, on XML it
 * does not handle, so that the full reader can take it. The slice is first checked as a whole for
 * valid UTF-8 and permitted characters. Then a loop alternates between a run of text and the tag
 * after it, keeping a stack of open names. Start tags reset or set the fields of the current
 * programme or channel, end tags turn collected text into table indexes, and the end of a
 * programme hands a finished record to the writer. Names, attributes and texts are views into the
 * slice, which must stay in memory throughout.
 */
#include "providers/xmltv/XMLTVReading.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace kalvane::xmltv {

namespace {

// Up to this many attributes a tag's names are compared pair by pair; past
// it they go into a set, so that a tag of thousands costs no more than that
// many short tags.
constexpr int kPairwiseAttributes = 16;

// Valid UTF-8 holding no character XML forbids.
bool isPlainXmlText(QByteArrayView data)
{
    // Works in two gears: eight bytes at a time while they are plain ASCII, and one character at a
    // time at whatever stopped the fast loop. After each single character the fast loop is tried
    // again, so a newline costs one slow step and not the rest of the text.
    const auto *p = reinterpret_cast<const uchar *>(data.data());
    const uchar *const e = p + data.size();
    constexpr quint64 kHigh = 0x8080808080808080ull;
    constexpr quint64 kBlank = 0x2020202020202020ull;
    while (p < e) {
        while (e - p >= 8) {
            quint64 x;
            // For a byte below 0x20 the subtraction wraps and sets its high bit: 0x09 - 0x20 gives
            // 0xE9. A borrow can also flag the byte next to such a one, which does no harm, since
            // a stop only sends the bytes to the exact test below.
            std::memcpy(&x, p, 8);
            // Stop at a byte >= 0x80 or < 0x20.
            if ((x & kHigh) || ((x - kBlank) & ~x & kHigh))
                break;
            p += 8;
        }
        if (p >= e)
            break;
        const uchar c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++p;
            continue;
        }
        int n = 0;
        quint32 cp = 0;
        // Leads 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes, so
        // two-byte forms need no minimum check later.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead and its n continuation bytes must all lie in the data. A slice cut in the
        // middle of a character therefore fails here.
        if (e - p <= n)
            return false;
        for (int k = 1; k <= n; ++k) {
            const uchar b = p[k];
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Refuses characters written longer than needed (E0 80 80 would give 0), values past
        // 0x10FFFF, surrogates, and the two noncharacters that XML forbids.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)
            || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        p += n + 1;
    }
    return true;
}

bool isXmlChar(quint32 cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD)
        || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Every '&' starts a predefined entity or a character reference.
bool referencesAreKnown(QByteArrayView text)
{
    qsizetype i = text.indexOf('&');
    while (i >= 0) {
        const qsizetype semi = text.indexOf(';', i);
        // Limits the distance from '&' to ';'. The longest reference normally written, &#x10FFFF;,
        // has a distance of 9 and fits; a stray '&' far from the next ';' is refused without
        // looking at the text between.
        if (semi < 0 || semi - i > 12)
            return false;
        const QByteArrayView name = text.sliced(i + 1, semi - i - 1);
        if (name.startsWith('#')) {
            // Only a lower-case x marks hexadecimal, as XML requires. In &#X41; the X is taken as
            // a decimal digit and fails.
            const bool hex = name.size() > 1 && name[1] == 'x';
            const QByteArrayView digits = name.sliced(hex ? 2 : 1);
            if (digits.isEmpty())
                return false;
            quint32 cp = 0;
            for (const char d : digits) {
                int v = -1;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                if (v < 0)
                    return false;
                cp = cp * (hex ? 16 : 10) + quint32(v);
            }
            if (!isXmlChar(cp))
                return false;
        } else if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
            return false;
        }
        // Continuing from the ';' is enough: a second '&' inside the name would already have
        // failed as a digit or as an unknown name.
        i = text.indexOf('&', semi);
    }
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Works on bytes, not characters. Every byte of a multi-byte UTF-8 character is 0x80 or above and
// so counts as part of a name, which keeps a non-ASCII name in one piece.
bool isNameStart(char c)
{
    const uchar u = uchar(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameChar(char c)
{
    const uchar u = uchar(c);
    return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.';
}

// The first byte of a character QString::trimmed() would also drop.
bool mayStartUnicodeSpace(uchar c) { return c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3; }

// Returns a view inside s and copies nothing; text of blanks alone gives an empty view.
QByteArrayView trimmedAscii(QByteArrayView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (isBlank(s[b]) || s[b] == '\v' || s[b] == '\f'))
        ++b;
    while (e > b && (isBlank(s[e - 1]) || s[e - 1] == '\v' || s[e - 1] == '\f'))
        --e;
    return s.sliced(b, e - b);
}

// An attribute value as the XML reader gives it: blanks normalised to
// spaces, references replaced.
QByteArray attributeValue(QByteArrayView raw)
{
    QByteArray spaced;
    spaced.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Dropping the '\r' of a pair leaves the '\n' to become the one space, so "a\r\nb" gives
        // "a b" and not two spaces.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        spaced.append(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
    }
    if (!spaced.contains('&'))
        return spaced;
    // Decode references the way element text is decoded, keeping blanks.
    QByteArray out;
    out.reserve(spaced.size());
    // decodeElementText trims its result, but blanks at the ends of an attribute count. The x on
    // each side shields them and is cut off again below: " &amp; " goes in as "x &amp; x", comes
    // back as "x & x" and ends as " & ".
    const QString decoded = decodeElementText(QByteArray("x" + spaced + "x"));
    out = decoded.toUtf8();
    return out.sliced(1, out.size() - 2);
}

// A view of one attribute in the slice, with the quotes left out of raw. needsDecoding is set when
// raw holds a reference, tab or line end; otherwise raw is already the value and is used without a
// copy.
struct Attribute
{
    QByteArrayView name;
    QByteArrayView raw;
    bool needsDecoding = false;
};

// The element whose text is being collected. With none, text is still checked for being
// well-formed but not kept.
enum class Target { none, title, desc, category, displayName };

// Parser state for one slice, used for a single run. Fields of the current programme or channel
// are overwritten by the next start tag of that kind, so they mean something only while
// m_inProgramme or m_inChannel is set.
class FastReader
{
public:
    // documentOffset is the position of the slice's first byte in the document on disk. A negative
    // value means descriptions cannot be read back from there and are stored in memory.
    FastReader(QByteArrayView data, qint64 documentOffset, const XMLTVParser::Limits &limits, const QTimeZone &zone,
               ChunkOutput *out)
        : m_data(data)
        , m_p(data.data())
        , m_end(data.data() + data.size())
        , m_documentOffset(documentOffset)
        , m_limits(limits)
        , m_out(out)
        , m_writer(out)
        , m_time(zone, &out->offsetSamples)
    {
    }

    // first says that the slice begins with the document's prolog, last that it must contain the
    // end of the root. False can come after records have already been written to the output.
    bool run(bool first, bool last)
    {
        if (first) {
            if (!prolog())
                return false;
        } else {
            // A later slice starts between children of the root, so the root is put on the stack
            // as if its tag had been read. The depth limit and the matching of end tags then work
            // as in the first slice.
            m_stack.push_back("tv");
            m_out->sawRoot = true;
        }
        while (true) {
            const char *text = m_p;
            const void *lt = std::memchr(m_p, '<', size_t(m_end - m_p));
            m_p = lt ? static_cast<const char *>(lt) : m_end;
            if (!characters(QByteArrayView(text, m_p - text)))
                return false;
            if (m_p == m_end)
                break;
            // Once the root is closed only blanks may follow, so any further tag is refused. A
            // lone '<' at the end has no next byte to look at.
            if (m_rootClosed || m_end - m_p < 2)
                return false;
            if (m_p[1] == '/') {
                if (!endTag())
                    return false;
            } else if (m_p[1] == '!' || m_p[1] == '?') {
                return false; // comments, sections and instructions: the full reader
            } else if (!startTag()) {
                return false;
            }
        }
        if (m_rootClosed)
            return true;
        // A slice before the last has to end with just the root open. A cut inside a programme
        // leaves more on the stack and fails, as does a last slice whose root never closes.
        return !last && m_stack.size() == 1;
    }

private:
    // Up to the root element, which must be `tv`.
    bool prolog()
    {
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        bool atStart = true;
        while (true) {
            while (m_p < m_end && isBlank(*m_p))
                ++m_p;
            if (m_end - m_p < 2 || *m_p != '<')
                return false;
            const QByteArrayView rest(m_p, m_end - m_p);
            // The XML declaration counts only as the first item. A second one matches no branch
            // and ends in the final return false.
            if (rest.startsWith("<?xml") && atStart) {
                const qsizetype close = rest.indexOf("?>");
                if (close < 0)
                    return false;
                m_p += close + 2;
            } else if (rest.startsWith("<!DOCTYPE")) {
                // An external reference only; declarations are the full reader's to refuse.
                const char *p = m_p + 9;
                // Inside quotes, '>' and '[' are ordinary characters, so an identifier that
                // contains them neither ends the DOCTYPE nor looks like an internal subset.
                char quote = 0;
                for (; p < m_end; ++p) {
                    if (quote) {
                        if (*p == quote)
                            quote = 0;
                    } else if (*p == '"' || *p == '\'') {
                        quote = *p;
                    } else if (*p == '[' || *p == '<') {
                        return false;
                    } else if (*p == '>') {
                        break;
                    }
                }
                if (p >= m_end)
                    return false;
                m_p = p + 1;
            } else if (isNameStart(m_p[1])) {
                if (!startTag())
                    return false;
                // startTag() takes a self-closing root off the stack again, so an empty <tv/>
                // gives a size of 0 here and false.
                return m_stack.size() == 1 && m_stack.front() == "tv";
            } else {
                return false;
            }
            atStart = false;
        }
    }

    bool characters(QByteArrayView text)
    {
        if (text.isEmpty())
            return true;
        // The limit is in raw bytes, before references are decoded, and applies to blank runs
        // between elements as well.
        if (text.size() > m_limits.maxTextLength)
            return false;
        if (text.contains('&') && !referencesAreKnown(text))
            return false;
        // XML forbids "]]>" in text. The search for a single ']' comes first because it is cheap
        // and rules out nearly all text.
        if (text.contains(']') && text.contains("]]>"))
            return false;
        if (m_stack.empty() || m_rootClosed) {
            for (const char c : text)
                if (!isBlank(c))
                    return false;
            return true;
        }
        if (m_target != Target::none) {
            // One run of text per element here: comments and sections, which
            // could split it, are left to the full reader.
            m_text = text;
            m_hasText = true;
        }
        return true;
    }

    // Parses the whole tag through a local pointer. m_p moves only when the tag is complete, and
    // the element is handled after that, when all its attributes are known.
    bool startTag()
    {
        const char *p = m_p + 1;
        const char *nameStart = p;
        if (p >= m_end || !isNameStart(*p))
            return false;
        while (p < m_end && isNameChar(*p))
            ++p;
        const QByteArrayView name(nameStart, p - nameStart);
        m_attributes.clear();
        m_attributeNames.clear();
        bool selfClosing = false;
        while (true) {
            const char *blankFrom = p;
            while (p < m_end && isBlank(*p))
                ++p;
            if (p >= m_end)
                return false;
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (p + 1 >= m_end || p[1] != '>')
                    return false;
                p += 2;
                selfClosing = true;
                break;
            }
            // Attributes must be separated by blanks: in a="1"b="2" the pointer has not moved
            // since the first closing quote, so the tag is refused.
            if (p == blankFrom || !isNameStart(*p))
                return false;
            const char *attrStart = p;
            while (p < m_end && isNameChar(*p))
                ++p;
            const QByteArrayView attrName(attrStart, p - attrStart);
            while (p < m_end && isBlank(*p))
                ++p;
            if (p >= m_end || *p != '=')
                return false;
            ++p;
            while (p < m_end && isBlank(*p))
                ++p;
            if (p >= m_end || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            // Looking for the same quote character lets a value contain '>' and the other kind of
            // quote.
            const void *close = std::memchr(p, quote, size_t(m_end - p));
            if (!close)
                return false;
            const QByteArrayView raw(p, static_cast<const char *>(close) - p);
            p = static_cast<const char *>(close) + 1;
            if (raw.contains('<') || (raw.contains('&') && !referencesAreKnown(raw)))
                return false;
            if (!isNewAttribute(attrName))
                return false;
            bool decode = raw.contains('&');
            for (const char c : raw)
                decode = decode || c == '\t' || c == '\n' || c == '\r';
            m_attributes.push_back({attrName, raw, decode});
        }
        m_p = p;
        if (int(m_stack.size()) + 1 > m_limits.maxDepth)
            return false;
        m_stack.push_back(name);
        startElement(name);
        // Takes the same steps as a separate end tag, so <title/> begins a text and ends it with
        // none.
        if (selfClosing) {
            m_stack.pop_back();
            endElement(name);
        }
        return true;
    }

    bool endTag()
    {
        const char *p = m_p + 2;
        const char *nameStart = p;
        while (p < m_end && isNameChar(*p))
            ++p;
        const QByteArrayView name(nameStart, p - nameStart);
        while (p < m_end && isBlank(*p))
            ++p;
        // The end tag must name the innermost open element, which is what refuses crossed tags
        // such as <a><b></a></b>.
        if (p >= m_end || *p != '>' || m_stack.empty() || m_stack.back() != name)
            return false;
        m_p = p + 1;
        m_stack.pop_back();
        // The root holds no collected data, so its end only sets the flag that run() checks.
        if (m_stack.empty()) {
            m_rootClosed = true;
            return true;
        }
        endElement(name);
        return true;
    }

    // False when the tag already has an attribute of that name (not well-formed).
    bool isNewAttribute(QByteArrayView name)
    {
        if (m_attributes.size() < kPairwiseAttributes) {
            for (const Attribute &a : m_attributes)
                if (a.name == name)
                    return false;
            return true;
        }
        // Reached first by the 17th attribute: the 16 names before it are put into the set, then
        // its own. Later ones find the set filled and insert only themselves. The set keeps views,
        // which stay valid because the names lie in the slice.
        if (m_attributeNames.empty()) {
            for (const Attribute &a : m_attributes)
                m_attributeNames.insert(std::string_view(a.name.data(), size_t(a.name.size())));
        }
        return m_attributeNames.insert(std::string_view(name.data(), size_t(name.size()))).second;
    }

    // The value of an attribute, decoded when it has to be; null when absent.
    QByteArrayView attribute(QByteArrayView name, QByteArray *storage) const
    {
        // The view returned may point into *storage, so it must be used before the same storage is
        // passed in again. An attribute that is present but empty gives a view that is not null,
        // which callers can tell from an absent one.
        for (const Attribute &a : m_attributes) {
            if (a.name != name)
                continue;
            if (!a.needsDecoding)
                return a.raw.isNull() ? QByteArrayView("", 0) : a.raw;
            *storage = attributeValue(a.raw);
            return QByteArrayView(storage->constData(), storage->size());
        }
        return QByteArrayView();
    }

    void startElement(QByteArrayView name)
    {
        m_target = Target::none;
        if (name == "programme") {
            QByteArray storage;
            m_inProgramme = true;
            m_channel = m_writer.channel(attribute("channel", &storage));
            m_start = m_time.read(attribute("start", &storage));
            const QByteArrayView stop = attribute("stop", &storage);
            // A missing or blank stop becomes kOpenEnd, so the programme is kept; a stop that is
            // present but yields no time leaves m_stop unset, and finishProgramme() drops it.
            m_stop = isBlankValue(stop) ? std::optional<qint64>(kOpenEnd) : m_time.read(stop);
            // Needed beside m_title because 0 is a valid title index and cannot stand for "none".
            m_hasTitle = false;
            m_title = 0;
            m_descOffset = 0;
            m_descLength = 0;
            m_descCheck = 0;
            m_category = 0;
            m_icon = 0;
        } else if (name == "channel") {
            QByteArray storage;
            m_inChannel = true;
            // An absent id gives an empty key, which endElement() replaces with the display name.
            m_channelKey = QString::fromUtf8(attribute("id", &storage));
            m_displayName.clear();
        } else if (m_inProgramme && name == "title") {
            beginText(Target::title);
        } else if (m_inProgramme && name == "desc") {
            beginText(Target::desc);
        } else if (m_inProgramme && name == "category") {
            beginText(Target::category);
        } else if (m_inChannel && name == "display-name") {
            beginText(Target::displayName);
        } else if (m_inProgramme && name == "icon") {
            QByteArray storage;
            const QByteArrayView src = attribute("src", &storage);
            // Each icon with a src replaces the one before, so the last in a programme is kept.
            if (!src.isNull())
                m_icon = m_writer.icon(src);
        }
    }

    void beginText(Target target)
    {
        m_target = target;
        m_hasText = false;
        m_text = QByteArrayView();
    }

    // Whether the element text is empty once trimmed.
    static bool isEmptyText(QByteArrayView raw)
    {
        const QByteArrayView t = trimmedAscii(raw);
        if (t.isEmpty())
            return true;
        // Any other first byte proves that something remains after trimming, so most texts are
        // settled without decoding. A reference may itself be blank: &#32; decodes to a space and
        // is trimmed to nothing.
        if (t[0] == '&' || mayStartUnicodeSpace(uchar(t[0])))
            return decodeElementText(raw).isEmpty();
        return false;
    }

    // Element text decoded and trimmed, as UTF-8.
    static QByteArray plainText(QByteArrayView raw, QByteArrayView *view)
    {
        // Either sets *view to part of raw and returns an empty array, or returns the decoded
        // bytes with *view pointing into them. Callers must therefore keep the returned array for
        // as long as they use the view.
        const QByteArrayView t = trimmedAscii(raw);
        // A final byte of 0x80 or above might end a Unicode space, as 0xA0 ends U+00A0, so such
        // text goes the slow way even when it turns out to be a letter, as in "Café".
        const bool simple = !t.isEmpty() && !t.contains('&') && !t.contains('\r')
            && !mayStartUnicodeSpace(uchar(t[0])) && uchar(t[t.size() - 1]) < 0x80;
        if (simple) {
            *view = t;
            return QByteArray();
        }
        QByteArray text = decodeElementText(raw).toUtf8();
        *view = QByteArrayView(text.constData(), text.size());
        return text;
    }

    void endElement(QByteArrayView name)
    {
        if (m_target != Target::none) {
            const Target target = m_target;
            // Cleared before the text is handled, so blanks between this end tag and the next tag
            // are not collected.
            m_target = Target::none;
            const QByteArrayView raw = m_hasText ? m_text : QByteArrayView();
            switch (target) {
            case Target::title:
                // The first title that is not empty wins; later ones, in other languages for
                // example, are ignored.
                if (!m_hasTitle && !isEmptyText(raw)) {
                    QByteArrayView text;
                    const QByteArray storage = plainText(raw, &text);
                    m_title = m_writer.title(text);
                    m_hasTitle = true;
                }
                break;
            case Target::desc:
                // A length of 0 means no description yet, so the first one that is not empty is
                // kept.
                if (m_descLength == 0 && !isEmptyText(raw)) {
                    if (m_documentOffset >= 0) {
                        // The position in the slice is added to the slice's own: a slice at 1000
                        // with the text 250 bytes in gives 1250. Offset, length and check all
                        // describe the raw text, untrimmed and undecoded, because those are the
                        // bytes that will be read back from the document.
                        m_descOffset = m_documentOffset + (raw.data() - m_data.data());
                        m_descLength = quint32(raw.size());
                        m_descCheck = descriptionCheck(raw);
                        m_out->descriptionsInDocument = true;
                    } else {
                        QByteArrayView text;
                        const QByteArray storage = plainText(raw, &text);
                        std::tie(m_descOffset, m_descLength) = m_writer.memoryDescription(text);
                    }
                }
                break;
            case Target::category:
                // Unlike titles and descriptions, a later category replaces an earlier one; an
                // empty one leaves it as it was.
                if (!isEmptyText(raw)) {
                    QByteArrayView text;
                    const QByteArray storage = plainText(raw, &text);
                    m_category = m_writer.category(text);
                }
                break;
            case Target::displayName:
                if (m_displayName.isEmpty())
                    m_displayName = decodeElementText(raw);
                break;
            case Target::none:
                break;
            }
            return;
        }
        if (name == "programme" && m_inProgramme) {
            m_inProgramme = false;
            finishProgramme();
        } else if (name == "channel" && m_inChannel) {
            m_inChannel = false;
            // A channel without a display name is not reported. One without an id is listed under
            // its display name.
            if (!m_displayName.isEmpty())
                m_out->channelNames.append({m_channelKey.isEmpty() ? m_displayName : m_channelKey, m_displayName});
        }
    }

    void finishProgramme()
    {
        // A programme needs a start, an end or open end, a title and a known channel; lacking one,
        // it is skipped and reading goes on, since the XML itself is sound.
        if (!m_start || !m_stop || !m_hasTitle || m_channel < 0)
            return;
        ProgramRecord r;
        r.start = *m_start;
        r.end = *m_stop;
        r.title = m_title;
        r.descOffset = m_descOffset;
        r.descLength = m_descLength;
        r.descCheck = m_descCheck;
        r.category = m_category;
        r.icon = m_icon;
        m_writer.add(m_channel, r);
    }

    // Kept beside m_p, which moves, as the base for turning a text's address into its offset in
    // the document.
    QByteArrayView m_data;
    const char *m_p;
    const char *m_end;
    qint64 m_documentOffset;
    XMLTVParser::Limits m_limits;
    ChunkOutput *m_out;
    ChunkWriter m_writer;
    TimeReader m_time;

    std::vector<QByteArrayView> m_stack;
    bool m_rootClosed = false;
    std::vector<Attribute> m_attributes;
    std::unordered_set<std::string_view> m_attributeNames; // filled only for tags with many

    Target m_target = Target::none;
    QByteArrayView m_text;
    bool m_hasText = false;

    bool m_inProgramme = false;
    bool m_inChannel = false;
    int m_channel = -1;
    std::optional<qint64> m_start;
    std::optional<qint64> m_stop;
    bool m_hasTitle = false;
    quint32 m_title = 0;
    qint64 m_descOffset = 0;
    quint32 m_descLength = 0;
    quint32 m_descCheck = 0;
    quint32 m_category = 0;
    quint32 m_icon = 0;
    QString m_channelKey;
    QString m_displayName;
};

} // namespace

bool readSliceFast(QByteArrayView slice, bool first, bool last, qint64 documentOffset,
                   const XMLTVParser::Limits &limits, const QTimeZone &zone, ChunkOutput *out)
{
    // Must come before the reader, which does not check encoding or control characters itself and
    // takes every byte from 0x80 up as part of a name.
    if (!isPlainXmlText(slice))
        return false;
    FastReader reader(slice, documentOffset, limits, zone, out);
    return reader.run(first, last);
}

} // namespace kalvane::xmltv

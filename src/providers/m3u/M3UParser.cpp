#include "providers/m3u/M3UParser.h"

#include "providers/http/Background.h"
#include "providers/http/InputLimits.h"
#include "providers/http/NetworkError.h"
#include "providers/http/NetworkManager.h"
#include "providers/http/UrlHelpers.h"
#include "providers/http/UrlParseCache.h"
#include "providers/http/Utf8.h"

#include <QFile>
#include <QHashFunctions>
#include <QLoggingCategory>
#include <QUuid>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

Q_LOGGING_CATEGORY(lcM3U, "kalvane.m3u", QtWarningMsg)

namespace kalvane {

namespace {

// The scanner works on code units of either UTF-16 (char16_t) or UTF-8
// (char), so a playlist read from disk is parsed without a wide copy.
// Everything it looks for is ASCII; other characters are only carried.

template<typename Ch>
struct Span
{
    const Ch *data = nullptr;
    qsizetype size = 0;

    Ch operator[](qsizetype i) const { return data[i]; }
    Span mid(qsizetype from, qsizetype n) const { return {data + from, n}; }
    Span mid(qsizetype from) const { return {data + from, size - from}; }
    bool isEmpty() const { return size == 0; }
};

inline unsigned unit(char c) { return static_cast<unsigned char>(c); }
inline unsigned unit(char16_t c) { return c; }

// Length of the line separator starting at i, 0 when there is none.
inline qsizetype newlineAt(Span<char16_t> s, qsizetype i)
{
    const unsigned c = s[i];
    return ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) ? 1 : 0;
}

inline qsizetype newlineAt(Span<char> s, qsizetype i)
{
    const unsigned c = unit(s[i]);
    if (c >= 0x0A && c <= 0x0D)
        return 1;
    if (c == 0xC2 && i + 1 < s.size && unit(s[i + 1]) == 0x85)
        return 2;
    if (c == 0xE2 && i + 2 < s.size && unit(s[i + 1]) == 0x80
        && (unit(s[i + 2]) == 0xA8 || unit(s[i + 2]) == 0xA9))
        return 3;
    return 0;
}

inline bool mayStartNewline(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
inline bool mayStartNewline(char c)
{
    const unsigned u = unit(c);
    return (u >= 0x0A && u <= 0x0D) || u == 0xC2 || u == 0xE2;
}

// Skips code units that cannot start a line separator, eight bytes (or
// four UTF-16 units) at a time: only units below 0x0E or at or above 0x80
// need a closer look.
inline qsizetype skipPlain(Span<char> s, qsizetype i)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    while (i + 8 <= s.size) {
        quint64 x;
        std::memcpy(&x, s.data + i, 8);
        if (((x - 0x0E * ones) | x) & (0x80 * ones))
            break;
        i += 8;
    }
    return i;
}

inline qsizetype skipPlain(Span<char16_t> s, qsizetype i)
{
    while (i + 4 <= s.size) {
        quint64 x;
        std::memcpy(&x, s.data + i, 8);
        if (((x - 0x000E000E000E000EULL) | x) & 0xFF80FF80FF80FF80ULL)
            break;
        i += 4;
    }
    return i;
}

inline qsizetype findUnit(Span<char> s, qsizetype from, char c)
{
    if (from >= s.size)
        return s.size;
    const void *hit = std::memchr(s.data + from, c, size_t(s.size - from));
    return hit ? static_cast<const char *>(hit) - s.data : s.size;
}

inline qsizetype findUnit(Span<char16_t> s, qsizetype from, char c)
{
    while (from < s.size && s.data[from] != char16_t(c))
        ++from;
    return from;
}

// Blanks: tab and the Unicode space separators.
inline bool isBlank16(unsigned c)
{
    return c == 0x20 || c == 0x09 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F
        || c == 0x205F || c == 0x3000;
}

inline qsizetype blankAtStart(Span<char16_t> s, qsizetype i) { return isBlank16(s[i]) ? 1 : 0; }
inline qsizetype blankBeforeEnd(Span<char16_t> s, qsizetype end) { return isBlank16(s[end - 1]) ? 1 : 0; }

inline qsizetype blankAtStart(Span<char> s, qsizetype i)
{
    const unsigned a = unit(s[i]);
    if (a == 0x20 || a == 0x09)
        return 1;
    if (a == 0xC2 && i + 1 < s.size && unit(s[i + 1]) == 0xA0)
        return 2;
    if ((a == 0xE1 || a == 0xE2 || a == 0xE3) && i + 2 < s.size) {
        const unsigned b = unit(s[i + 1]), c = unit(s[i + 2]);
        if ((a == 0xE1 && b == 0x9A && c == 0x80) || (a == 0xE2 && b == 0x80 && (c <= 0x8A || c == 0xAF))
            || (a == 0xE2 && b == 0x81 && c == 0x9F) || (a == 0xE3 && b == 0x80 && c == 0x80))
            return 3;
    }
    return 0;
}

inline qsizetype blankBeforeEnd(Span<char> s, qsizetype end)
{
    const unsigned z = unit(s[end - 1]);
    if (z == 0x20 || z == 0x09)
        return 1;
    if (z == 0xA0 && end >= 2 && unit(s[end - 2]) == 0xC2)
        return 2;
    if (end >= 3 && z >= 0x80) {
        const unsigned a = unit(s[end - 3]), b = unit(s[end - 2]);
        if ((a == 0xE1 && b == 0x9A && z == 0x80) || (a == 0xE2 && b == 0x80 && (z <= 0x8A || z == 0xAF))
            || (a == 0xE2 && b == 0x81 && z == 0x9F) || (a == 0xE3 && b == 0x80 && z == 0x80))
            return 3;
    }
    return 0;
}

template<typename Ch>
Span<Ch> trimmed(Span<Ch> s)
{
    qsizetype from = 0, to = s.size;
    while (from < to) {
        const qsizetype n = blankAtStart(s, from);
        if (!n)
            break;
        from += n;
    }
    while (to > from) {
        const qsizetype n = blankBeforeEnd(s, to);
        if (!n || to - n < from)
            break;
        to -= n;
    }
    return s.mid(from, to - from);
}

inline QString toQString(Span<char16_t> s)
{
    return QString(reinterpret_cast<const QChar *>(s.data), s.size);
}
inline QString toQString(Span<char> s) { return utf8ToString(QByteArrayView(s.data, s.size)); }

inline std::optional<QUrl> parseWith(UrlParseCache &cache, Span<char16_t> s)
{
    return cache.parse(QStringView(reinterpret_cast<const QChar *>(s.data), s.size));
}
inline std::optional<QUrl> parseWith(UrlParseCache &cache, Span<char> s)
{
    return cache.parseUtf8(QByteArrayView(s.data, s.size));
}

// Keeps URL texts read from bytes. Most addresses of a playlist start like
// the one before up to the last "/" of their path (host, port, folders,
// credentials); that start is held once for all of them.
class UrlTexts
{
public:
    // s must read as a valid URL.
    UrlText keep(Span<char> s)
    {
        const qsizetype head = headSize(s);
        const QByteArrayView start(s.data, head);
        if (head > 0 && head < s.size && start == QByteArrayView(m_lastHead)) {
            if (m_start.isNull())
                m_start = UrlText::Start(m_lastHead);
            return UrlText::fromValidText(m_start, QByteArrayView(s.data + head, s.size - head));
        }
        m_lastHead = start.toByteArray();
        m_start = {};
        return UrlText::fromValidText(QByteArrayView(s.data, s.size));
    }

    // Whether keep(s) would share the start kept before and need no
    // allocation for the rest.
    bool keepsInPlace(Span<char> s) const
    {
        const qsizetype head = headSize(s);
        return head > 0 && head < s.size && s.size - head <= UrlText::inPlaceSize
            && QByteArrayView(s.data, head) == QByteArrayView(m_lastHead);
    }

private:
    // Up to the last "/" of the path.
    static qsizetype headSize(Span<char> s)
    {
        const qsizetype pathEnd = std::min(findUnit(s, 0, '?'), findUnit(s, 0, '#'));
        qsizetype head = pathEnd;
        while (head > 0 && s[head - 1] != '/')
            --head;
        return head;
    }

    QByteArray m_lastHead;
    // Made once a second text starts with m_lastHead.
    UrlText::Start m_start;
};

inline bool isWebScheme(const QString &scheme)
{
    // Parsed schemes are lower case; the comparison that ignores case is the slow one.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// A stream address read from bytes stays text until it is played.
inline std::optional<UrlText> streamUrl(UrlParseCache &cache, UrlTexts &, Span<char16_t> s)
{
    if (auto url = parseWith(cache, s))
        return UrlText(std::move(*url));
    return std::nullopt;
}
inline std::optional<UrlText> streamUrl(UrlParseCache &cache, UrlTexts &texts, Span<char> s)
{
    if (!cache.parsesUtf8(QByteArrayView(s.data, s.size)))
        return std::nullopt;
    return texts.keep(s);
}

// So does a logo, which is fetched over http(s) only.
inline std::optional<UrlText> webImageUrl(UrlParseCache &cache, UrlTexts &, Span<char16_t> s)
{
    if (auto url = onlyWebImage(parseWith(cache, s)))
        return UrlText(std::move(*url));
    return std::nullopt;
}
inline std::optional<UrlText> webImageUrl(UrlParseCache &cache, UrlTexts &texts, Span<char> s)
{
    QString scheme;
    if (!cache.parsesUtf8(QByteArrayView(s.data, s.size), &scheme) || !isWebScheme(scheme))
        return std::nullopt;
    return texts.keep(s);
}

template<typename Ch>
bool startsWith(Span<Ch> s, const char *prefix)
{
    const qsizetype n = qsizetype(std::strlen(prefix));
    if (s.size < n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (unit(s[i]) != unsigned(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

inline unsigned asciiLower(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Finds the first quote character at or after a position. Positions only
// grow while one line is read, so the search resumes where it stopped and a
// hostile line full of unclosed quotes stays linear.
template<typename Ch>
class QuoteFinder
{
public:
    QuoteFinder(Span<Ch> line, unsigned quote) : m_line(line), m_quote(quote) {}
    // Index of the first quote at or after from, or the line size.
    qsizetype from(qsizetype pos)
    {
        if (m_found >= pos)
            return m_found;
        const qsizetype i = findUnit(m_line, std::max(pos, m_scanned), char(m_quote));
        m_scanned = i;
        m_found = i;
        return i;
    }

private:
    Span<Ch> m_line;
    unsigned m_quote;
    qsizetype m_found = -1;
    qsizetype m_scanned = 0;
};

// The attributes an entry uses, in this order.
constexpr std::array<QLatin1StringView, 4> kAttributeNames = {
    QLatin1StringView("tvg-logo"), QLatin1StringView("group-title"), QLatin1StringView("tvg-id"),
    QLatin1StringView("tvg-name")};

template<typename Ch>
bool nameEndsAt(Span<Ch> line, qsizetype end, QLatin1StringView name)
{
    const qsizetype n = name.size();
    if (end < n)
        return false;
    // From the end: the names an entry uses share their starts.
    for (qsizetype k = n - 1; k >= 0; --k)
        if (asciiLower(unit(line[end - n + k])) != unsigned(name[k].unicode()))
            return false;
    return true;
}

// Values of name="…" (else name='…') for each of the given names: for each,
// the first place in the line where the name (any case) is followed by "=",
// a quote, at least one other character and the closing quote. One pass
// over the line for all names.
template<typename Ch, size_t N>
std::array<std::optional<Span<Ch>>, N> attributes(Span<Ch> line, const std::array<QLatin1StringView, N> &names)
{
    std::array<std::optional<Span<Ch>>, N> doubleQuoted, singleQuoted;
    QuoteFinder<Ch> doubles(line, '"'), singles(line, '\'');
    for (qsizetype i = findUnit(line, 0, '='); i + 1 < line.size; i = findUnit(line, i + 1, '=')) {
        const unsigned quote = unit(line[i + 1]);
        if (quote != '"' && quote != '\'')
            continue;
        const qsizetype valueStart = i + 2;
        const qsizetype end = (quote == '"' ? doubles : singles).from(valueStart);
        if (end >= line.size || end == valueStart)
            continue;
        auto &target = quote == '"' ? doubleQuoted : singleQuoted;
        for (size_t k = 0; k < N; ++k)
            if (!target[k] && nameEndsAt(line, i, names[k]))
                target[k] = line.mid(valueStart, end - valueStart);
    }
    for (size_t k = 0; k < N; ++k)
        if (!doubleQuoted[k])
            doubleQuoted[k] = singleQuoted[k];
    return doubleQuoted;
}

// Start of the title: just after the first comma that is not inside a
// quoted attribute value; -1 when there is none.
template<typename Ch>
qsizetype titleStart(Span<Ch> line)
{
    QuoteFinder<Ch> doubles(line, '"'), singles(line, '\'');
    // Next comma and next "=" at or after i; both only move forward.
    qsizetype comma = -1, equals = -1;
    qsizetype i = 0;
    while (i < line.size) {
        if (comma < i)
            comma = findUnit(line, i, ',');
        if (equals < i)
            equals = findUnit(line, i, '=');
        if (comma < equals)
            return comma < line.size ? comma + 1 : -1;
        if (equals >= line.size)
            return -1;
        i = equals + 1;
        if (i < line.size && (unit(line[i]) == '"' || unit(line[i]) == '\'')) {
            const qsizetype end = (unit(line[i]) == '"' ? doubles : singles).from(i + 1);
            if (end < line.size)
                i = end + 1; // skip the quoted value
        }
    }
    return -1;
}

// Values made from texts that repeat across a playlist, found by the text.
// Open addressing over one array, keys side by side in one buffer: a lookup
// touches two places in memory instead of a chain of nodes, and a key costs
// no allocation of its own. A full table starts over so that memory stays
// bounded; a long text is never kept.
template<typename Ch, typename V>
class TextTable
{
public:
    template<typename Make>
    V lookup(Span<Ch> text, Make make)
    {
        const std::basic_string_view<Ch> key(text.data, size_t(text.size));
        if (text.size > kMaxKey)
            return make();
        const size_t hash = hashOf(text);
        if (m_slots.empty())
            m_slots.assign(kFirstSlots, 0);
        size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        for (; m_slots[i]; i = (i + 1) & mask) {
            const Entry &e = m_entries[m_slots[i] - 1];
            if (e.hash == hash && std::basic_string_view<Ch>(m_keys.data() + e.offset, e.length) == key)
                return e.value;
        }
        if (qsizetype(m_entries.size()) >= kMaxEntries) {
            clear();
            return lookup(text, make);
        }
        if (2 * (m_entries.size() + 1) > m_slots.size()) {
            grow();
            mask = m_slots.size() - 1;
            for (i = hash & mask; m_slots[i]; i = (i + 1) & mask) {}
        }
        m_entries.push_back(Entry{hash, m_keys.size(), key.size(), make()});
        m_keys.append(key);
        m_slots[i] = quint32(m_entries.size());
        return m_entries.back().value;
    }

private:
    // Seeded per run, so that a playlist cannot be made to collide.
    static size_t hashOf(Span<Ch> text)
    {
        if constexpr (sizeof(Ch) == 1)
            return qHash(QByteArrayView(text.data, text.size), QHashSeed::globalSeed());
        else
            return qHash(QStringView(text.data, text.size), QHashSeed::globalSeed());
    }

    struct Entry
    {
        size_t hash;
        size_t offset;
        size_t length;
        V value;
    };

    void grow()
    {
        std::vector<quint32> table(m_slots.size() * 2, 0);
        const size_t mask = table.size() - 1;
        for (size_t n = 0; n < m_entries.size(); ++n) {
            size_t i = m_entries[n].hash & mask;
            while (table[i])
                i = (i + 1) & mask;
            table[i] = quint32(n + 1);
        }
        m_slots = std::move(table);
    }

    void clear()
    {
        m_slots.assign(kFirstSlots, 0);
        m_entries.clear();
        m_keys.clear();
    }

    static constexpr qsizetype kMaxEntries = 1 << 16;
    static constexpr qsizetype kMaxKey = 1024;
    static constexpr size_t kFirstSlots = 256;
    std::vector<quint32> m_slots; // entry index + 1; 0 is free
    std::vector<Entry> m_entries;
    std::basic_string<Ch> m_keys;
};

// Makes the texts of one playlist side by side in shared blocks: names and
// guide ids cost no allocation each, and a hundred thousand of them fill
// memory without the gaps and headers of as many small allocations. Each
// text holds a reference to its block and reads as any other QString; it is
// copied before it is written to while others share the block.
class TextArena
{
public:
    QString make(Span<char> utf8)
    {
        const QByteArrayView bytes(utf8.data, utf8.size);
        for (char c : bytes)
            if (uchar(c) >= 0x80)
                return make(utf8ToString(bytes));
        char16_t *out = room(utf8.size);
        if (!out)
            return toQString(utf8);
        for (qsizetype i = 0; i < utf8.size; ++i)
            out[i] = char16_t(uchar(utf8.data[i]));
        return take(out, utf8.size);
    }
    QString make(Span<char16_t> text)
    {
        char16_t *out = room(text.size);
        if (!out)
            return toQString(text);
        std::copy_n(text.data, text.size, out);
        return take(out, text.size);
    }

private:
    static constexpr qsizetype kBlock = 32 * 1024 - 64; // code units; a block stays below 64 KiB
    static constexpr qsizetype kLongest = kBlock / 16;

    QString make(const QString &text)
    {
        char16_t *out = room(text.size());
        if (!out)
            return text;
        std::copy_n(reinterpret_cast<const char16_t *>(text.constData()), text.size(), out);
        return take(out, text.size());
    }

    // Room for n units and a terminating zero; null for a text kept on its own.
    char16_t *room(qsizetype n)
    {
        if (n == 0 || n > kLongest)
            return nullptr;
        if (!m_block.d_ptr() || m_used + n + 1 > kBlock) {
            auto [header, data] = QTypedArrayData<char16_t>::allocate(kBlock);
            if (!header)
                qBadAlloc();
            m_block = QStringPrivate(header, data, 0);
            m_used = 0;
        }
        return m_block.data() + m_used;
    }

    QString take(char16_t *text, qsizetype n)
    {
        text[n] = u'\0';
        m_used += n + 1;
        m_block.d_ptr()->ref();
        return QString(QStringPrivate(m_block.d_ptr(), text, n));
    }

    // Holds one reference to the block being filled.
    QStringPrivate m_block;
    qsizetype m_used = 0;
};

// Reuses the texts and URLs that repeat across a playlist (group titles,
// logos, stream hosts) so that big playlists parse fast and share memory.
// Keys are copies: a file is read a block at a time.
template<typename Ch>
class Interner
{
public:
    QString group(Span<Ch> text)
    {
        return m_groups.lookup(text, [&] { return toQString(text); });
    }
    std::optional<UrlText> logo(Span<Ch> text)
    {
        // A logo next to others of its host and folder costs no memory of its
        // own: looking it up would cost more than making it again.
        if constexpr (sizeof(Ch) == 1) {
            if (m_logoTexts.keepsInPlace(text))
                return webImageUrl(m_logoUrls, m_logoTexts, text);
        }
        return m_logos.lookup(text, [&] { return webImageUrl(m_logoUrls, m_logoTexts, text); });
    }
    std::optional<UrlText> stream(Span<Ch> text) { return streamUrl(m_urls, m_streamTexts, text); }

    UuidSource ids;
    TextArena texts;

private:
    // Logos and streams each keep their own last host and folder.
    UrlParseCache m_logoUrls;
    UrlParseCache m_urls;
    UrlTexts m_logoTexts;
    UrlTexts m_streamTexts;
    TextTable<Ch, QString> m_groups;
    TextTable<Ch, std::optional<UrlText>> m_logos;
};

// A big list is written once from start to end: huge pages spare a page
// fault every few records, which is most of the time a large playlist takes.
// The list is only appended to, so its data starts where its block does.
void adviseHugePages(const QList<Channel> &channels)
{
#ifdef Q_OS_LINUX
    constexpr quintptr kHugePage = quintptr(2) << 20;
    const quintptr begin = (quintptr(channels.constData()) + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = quintptr(channels.constData() + channels.capacity()) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(channels);
#endif
}

// Room for the usual entry size, so that the list is rarely moved.
void reserveFor(QList<Channel> &channels, qint64 bytes)
{
    channels.reserve(qsizetype(std::min<qint64>(bytes / 200, 1 << 22)));
    adviseHugePages(channels);
}

template<typename Ch>
M3UParser::ExtInf extInf(Span<Ch> line, Interner<Ch> *interner)
{
    M3UParser::ExtInf entry;
    const auto found = attributes(line, kAttributeNames);
    if (found[0]) {
        if (interner)
            entry.logoURL = interner->logo(*found[0]);
        else
            entry.logoURL = onlyWebImage(parseUrl(toQString(*found[0])));
    }
    if (found[1])
        entry.groupTitle = interner ? interner->group(*found[1]) : toQString(*found[1]);
    else
        entry.groupTitle = QStringLiteral("Uncategorized");
    auto text = [&](Span<Ch> s) { return interner ? interner->texts.make(s) : toQString(s); };
    if (found[2])
        entry.tvgId = text(*found[2]);
    const qsizetype start = titleStart(line);
    if (start >= 0) {
        const Span<Ch> title = trimmed(line.mid(start));
        if (!title.isEmpty()) {
            entry.name = text(title);
            return entry;
        }
    }
    entry.name = found[3] ? text(*found[3]) : QStringLiteral("Unknown");
    return entry;
}

// Turns whole lines into channels; text may come in pieces that each end
// with a line.
template<typename Ch>
class Scanner
{
public:
    QList<Channel> channels;
    qint64 skippedLines = 0;

    // Each piece holds whole lines; the first one may start with a byte-order mark.
    void feed(Span<Ch> text, bool first)
    {
        qsizetype pos = 0;
        // A byte-order mark is no part of the first line.
        if (first) {
            if constexpr (sizeof(Ch) == 1) {
                if (text.size >= 3 && unit(text[0]) == 0xEF && unit(text[1]) == 0xBB && unit(text[2]) == 0xBF)
                    pos = 3;
            } else {
                if (text.size >= 1 && unit(text[0]) == 0xFEFF)
                    pos = 1;
            }
        }
        while (pos < text.size) {
            qsizetype end = pos;
            qsizetype sep = 0;
            while (end < text.size) {
                end = skipPlain(text, end);
                if (end >= text.size)
                    break;
                if (mayStartNewline(text[end]) && (sep = newlineAt(text, end)))
                    break;
                ++end;
            }
            // No entry is this long; such a line is junk and is not read.
            if (end - pos > m_maxLine)
                ++skippedLines;
            else
                line(trimmed(text.mid(pos, end - pos)));
            pos = end + sep;
        }
    }

private:
    void line(Span<Ch> line)
    {
        if (line.isEmpty() || startsWith(line, "#EXTM3U"))
            return;
        if (startsWith(line, "#EXTINF:")) {
            m_pending = extInf(line, &m_interner);
            return;
        }
        if (unit(line[0]) == '#')
            return;
        if (!(startsWith(line, "http://") || startsWith(line, "https://") || startsWith(line, "rtsp://")
              || startsWith(line, "rtmp://")))
            return;
        if (m_pending) {
            if (auto url = m_interner.stream(line)) {
                // Each channel costs memory; no real playlist comes near this many.
                if (channels.size() >= m_maxItems)
                    throw InputLimitError(InputLimitError::Kind::tooManyItems, m_maxItems);
                const qsizetype capacity = channels.capacity();
                Channel &c = channels.emplaceBack();
                if (channels.capacity() != capacity)
                    adviseHugePages(channels);
                c.id = m_interner.ids.next();
                c.name = std::move(m_pending->name);
                c.logoURL = std::move(m_pending->logoURL);
                c.streamURL = std::move(*url);
                c.category = std::move(m_pending->groupTitle);
                c.epgId = std::move(m_pending->tvgId);
                c.streamType = StreamType::live;
            }
        }
        m_pending.reset();
    }

    Interner<Ch> m_interner;
    std::optional<M3UParser::ExtInf> m_pending;
    const qint64 m_maxLine = inputLimits().maxPlaylistLineBytes;
    const qint64 m_maxItems = inputLimits().maxListItems;
};

// Over-long lines are skipped with a count; when nothing else came of the
// text, it was no playlist.
template<typename Ch>
QList<Channel> finished(Scanner<Ch> &scanner)
{
    if (scanner.skippedLines > 0) {
        qCWarning(lcM3U) << "⚠️ skipped" << scanner.skippedLines << "over-long playlist lines";
        if (scanner.channels.isEmpty())
            throw M3UError::notAPlaylist();
    }
    return std::move(scanner.channels);
}

template<typename Ch>
QList<Channel> parseText(Span<Ch> text)
{
    Scanner<Ch> scanner;
    reserveFor(scanner.channels, text.size);
    scanner.feed(text, true);
    return finished(scanner);
}

Span<char16_t> spanOf(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), text.size()};
}

} // namespace

M3UParser::M3UParser(NetworkManager *network) : m_network(network) {}

bool M3UParser::isValidUtf8(QByteArrayView bytes)
{
    return kalvane::isValidUtf8(bytes);
}

QList<Channel> M3UParser::parseContent(const QString &text) const
{
    return parseText(spanOf(text));
}

QList<Channel> M3UParser::parseUtf8(QByteArrayView utf8) const
{
    return parseText(Span<char>{utf8.data(), utf8.size()});
}

QList<Channel> M3UParser::parseFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw M3UError::fileNotFound();
    const InputLimits limits = inputLimits();
    if (file.size() > limits.maxPlaylistBytes)
        throw InputLimitError(InputLimitError::Kind::playlistTooLarge, limits.maxPlaylistBytes);
    Scanner<char> scanner;
    reserveFor(scanner.channels, file.size());
    // Read a block at a time and parse the whole lines in it: the text is
    // never held whole, and each block is still in the cache when parsed.
    constexpr qsizetype kBlock = 1 << 20;
    QByteArray buffer;
    // Room for a block after an unfinished line, so that the buffer is made once.
    buffer.reserve(2 * kBlock);
    qsizetype kept = 0; // bytes of an unfinished line at the start of buffer
    bool first = true;
    bool header = false, headerDecided = false, hasEntry = false, invalid = false;
    auto piece = [&](QByteArrayView text) {
        // The same test as looksLikePlaylist, made over the pieces.
        if (!headerDecided) {
            QByteArrayView rest = text;
            if (first && rest.startsWith("\xEF\xBB\xBF"))
                rest = rest.sliced(3);
            while (!rest.isEmpty() && (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n'))
                rest = rest.sliced(1);
            if (!rest.isEmpty()) {
                headerDecided = true;
                header = rest.size() >= 7 && rest.first(7).compare("#EXTM3U", Qt::CaseInsensitive) == 0;
            }
        }
        if (!hasEntry)
            hasEntry = text.indexOf("#EXTINF") >= 0;
        // What follows text that is not UTF-8 is only looked at for the test above.
        if (!invalid && !isValidUtf8(text))
            invalid = true;
        if (!invalid)
            scanner.feed(Span<char>{text.data(), text.size()}, first);
        first = false;
    };
    qint64 total = 0;
    bool skipping = false; // inside a line too long to be an entry
    for (;;) {
        buffer.resize(kept + kBlock);
        const qint64 got = file.read(buffer.data() + kept, kBlock);
        if (got < 0)
            throw M3UError::fileNotFound();
        // A file that grows while it is read stops at the limit too.
        total += got;
        if (total > limits.maxPlaylistBytes)
            throw InputLimitError(InputLimitError::Kind::playlistTooLarge, limits.maxPlaylistBytes);
        qsizetype size = kept + got;
        if (skipping) {
            const char *from = buffer.constData();
            const char *at = std::find_if(from, from + size, [](char c) { return uchar(c) >= 0x0A && uchar(c) <= 0x0D; });
            if (at == from + size) {
                if (got == 0)
                    break;
                continue;
            }
            skipping = false;
            size -= qsizetype(at - from);
            std::memmove(buffer.data(), at, size_t(size));
        }
        if (got == 0) {
            if (size > 0)
                piece(QByteArrayView(buffer.constData(), size));
            break;
        }
        // Whole lines end at the last ASCII line break; a piece never splits a
        // character, and the rest waits for the next block.
        qsizetype cut = size;
        while (cut > kept && !(uchar(buffer[cut - 1]) >= 0x0A && uchar(buffer[cut - 1]) <= 0x0D))
            --cut;
        if (cut == kept) {
            if (size > limits.maxPlaylistLineBytes) {
                // Not an entry: dropped up to its end, never held whole.
                ++scanner.skippedLines;
                skipping = true;
                first = false;
                kept = 0;
                continue;
            }
            kept = size; // one line longer than a block: read on
            continue;
        }
        piece(QByteArrayView(buffer.constData(), cut));
        std::memmove(buffer.data(), buffer.constData() + cut, size_t(size - cut));
        kept = size - cut;
    }
    if (!header && !hasEntry)
        throw M3UError::notAPlaylist();
    if (invalid)
        throw M3UError::invalidEncoding();
    return finished(scanner);
}

QCoro::Task<QList<Channel>> M3UParser::parseContentAsync(QString text) const
{
    auto job = [text]() { return M3UParser().parseContent(text); };
    text.clear();
    co_return co_await runInBackground(std::move(job));
}

bool M3UParser::looksLikePlaylist(QByteArrayView body)
{
    QByteArrayView rest = body;
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    while (!rest.isEmpty() && (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n'))
        rest = rest.sliced(1);
    if (rest.size() >= 7 && rest.first(7).compare("#EXTM3U", Qt::CaseInsensitive) == 0)
        return true;
    return body.indexOf("#EXTINF") >= 0;
}

QCoro::Task<QList<Channel>> M3UParser::parse(QUrl url) const
{
    NetworkManager *network = m_network ? m_network : NetworkManager::shared();
    const qint64 maxBytes = inputLimits().maxPlaylistBytes;
    HttpReply reply;
    try {
        reply = co_await network->get(url, maxBytes);
    } catch (const InputLimitError &e) {
        if (e.kind() != InputLimitError::Kind::replyTooLarge)
            throw;
        throw InputLimitError(InputLimitError::Kind::playlistTooLarge, maxBytes);
    }
    // The job is a named local: GCC 12 mishandles lambda temporaries that
    // live across a co_await.
    auto job = [body = reply.body]() {
        if (!looksLikePlaylist(body))
            throw M3UError::notAPlaylist();
        if (!isValidUtf8(body))
            throw M3UError::invalidEncoding();
        return M3UParser().parseUtf8(body);
    };
    reply.body.clear();
    QList<Channel> channels = co_await runInBackground(std::move(job));
    qCDebug(lcM3U).noquote() << "📊 Playlist channels:" << channels.size() << "from" << redactUrl(url);
    co_return channels;
}

M3UParser::ExtInf M3UParser::parseExtInf(const QString &line)
{
    return extInf<char16_t>(spanOf(line), nullptr);
}

std::optional<QString> M3UParser::extractAttribute(const QString &name, const QString &line)
{
    const QByteArray lower = name.toLower().toLatin1();
    const std::array<QLatin1StringView, 1> names = {QLatin1StringView(lower)};
    if (auto value = attributes(spanOf(line), names)[0])
        return toQString(*value);
    return std::nullopt;
}

} // namespace kalvane

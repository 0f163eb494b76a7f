#include "providers/m3u/M3UParser.h"

#include "providers/http/Background.h"
#include "providers/http/NetworkError.h"
#include "providers/http/NetworkManager.h"
#include "providers/http/UrlHelpers.h"

#include <QLoggingCategory>
#include <QUuid>
#include <cstring>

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
inline QString toQString(Span<char> s) { return QString::fromUtf8(s.data, s.size); }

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

// Value of name="…" (then name='…') anywhere in the line: the first place
// where the name (any case) is followed by "=", a quote, at least one other
// character and the closing quote.
template<typename Ch>
std::optional<Span<Ch>> attribute(Span<Ch> line, QLatin1StringView name)
{
    const qsizetype n = name.size();
    for (const char quote : {'"', '\''}) {
        for (qsizetype i = 0; i + n + 2 < line.size; ++i) {
            bool same = true;
            for (qsizetype k = 0; k < n && same; ++k)
                same = asciiLower(unit(line[i + k])) == unsigned(name[k].unicode());
            if (!same || unit(line[i + n]) != '=' || unit(line[i + n + 1]) != unsigned(quote))
                continue;
            const qsizetype valueStart = i + n + 2;
            qsizetype end = valueStart;
            while (end < line.size && unit(line[end]) != unsigned(quote))
                ++end;
            if (end < line.size && end > valueStart)
                return line.mid(valueStart, end - valueStart);
        }
    }
    return std::nullopt;
}

// Start of the title: just after the first comma that is not inside a
// quoted attribute value; -1 when there is none.
template<typename Ch>
qsizetype titleStart(Span<Ch> line)
{
    for (qsizetype i = 0; i < line.size; ++i) {
        const unsigned c = unit(line[i]);
        if (c == ',')
            return i + 1;
        if (c == '=' && i + 1 < line.size && (unit(line[i + 1]) == '"' || unit(line[i + 1]) == '\'')) {
            const unsigned quote = unit(line[i + 1]);
            qsizetype end = i + 2;
            while (end < line.size && unit(line[end]) != quote)
                ++end;
            if (end < line.size)
                i = end; // skip the quoted value
        }
    }
    return -1;
}

template<typename Ch>
M3UParser::ExtInf extInf(Span<Ch> line)
{
    M3UParser::ExtInf entry;
    if (auto logo = attribute(line, QLatin1StringView("tvg-logo")))
        entry.logoURL = parseUrl(toQString(*logo));
    if (auto group = attribute(line, QLatin1StringView("group-title")))
        entry.groupTitle = toQString(*group);
    else
        entry.groupTitle = QStringLiteral("Uncategorized");
    if (auto id = attribute(line, QLatin1StringView("tvg-id")))
        entry.tvgId = toQString(*id);
    const qsizetype start = titleStart(line);
    if (start >= 0) {
        const Span<Ch> title = trimmed(line.mid(start));
        if (!title.isEmpty()) {
            entry.name = toQString(title);
            return entry;
        }
    }
    if (auto name = attribute(line, QLatin1StringView("tvg-name")))
        entry.name = toQString(*name);
    else
        entry.name = QStringLiteral("Unknown");
    return entry;
}

template<typename Ch>
QList<Channel> parseText(Span<Ch> text)
{
    QList<Channel> channels;
    std::optional<M3UParser::ExtInf> pending;
    qsizetype pos = 0;
    // A byte-order mark is no part of the first line.
    if constexpr (sizeof(Ch) == 1) {
        if (text.size >= 3 && unit(text[0]) == 0xEF && unit(text[1]) == 0xBB && unit(text[2]) == 0xBF)
            pos = 3;
    } else {
        if (text.size >= 1 && unit(text[0]) == 0xFEFF)
            pos = 1;
    }
    while (pos < text.size) {
        qsizetype end = pos;
        qsizetype sep = 0;
        while (end < text.size) {
            if (mayStartNewline(text[end]) && (sep = newlineAt(text, end)))
                break;
            ++end;
        }
        const Span<Ch> line = trimmed(text.mid(pos, end - pos));
        pos = end + sep;
        if (line.isEmpty() || startsWith(line, "#EXTM3U"))
            continue;
        if (startsWith(line, "#EXTINF:")) {
            pending = extInf(line);
            continue;
        }
        if (unit(line[0]) == '#')
            continue;
        if (!(startsWith(line, "http://") || startsWith(line, "https://") || startsWith(line, "rtsp://")
              || startsWith(line, "rtmp://")))
            continue;
        if (pending) {
            if (auto url = parseUrl(toQString(line))) {
                Channel c;
                c.id = QUuid::createUuid();
                c.name = std::move(pending->name);
                c.logoURL = std::move(pending->logoURL);
                c.streamURL = std::move(*url);
                c.category = std::move(pending->groupTitle);
                c.epgId = std::move(pending->tvgId);
                c.streamType = StreamType::live;
                channels.append(std::move(c));
            }
        }
        pending.reset();
    }
    return channels;
}

Span<char16_t> spanOf(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), text.size()};
}

} // namespace

M3UParser::M3UParser(NetworkManager *network) : m_network(network) {}

bool M3UParser::isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (!(word & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        qsizetype len;
        unsigned min;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2; min = 0x80; cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3; min = 0x800; cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4; min = 0x10000; cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (qsizetype k = 1; k < len; ++k) {
            const unsigned b = p[i + k];
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

QList<Channel> M3UParser::parseContent(const QString &text) const
{
    return parseText(spanOf(text));
}

QList<Channel> M3UParser::parseUtf8(QByteArrayView utf8) const
{
    return parseText(Span<char>{utf8.data(), utf8.size()});
}

QCoro::Task<QList<Channel>> M3UParser::parseContentAsync(QString text) const
{
    auto job = [text]() { return M3UParser().parseContent(text); };
    text.clear();
    co_return co_await runInBackground(std::move(job));
}

QCoro::Task<QList<Channel>> M3UParser::parse(QUrl url) const
{
    NetworkManager *network = m_network ? m_network : NetworkManager::shared();
    HttpReply reply = co_await network->get(url);
    // The job is a named local: GCC 12 mishandles lambda temporaries that
    // live across a co_await.
    auto job = [body = reply.body]() {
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
    return extInf(spanOf(line));
}

std::optional<QString> M3UParser::extractAttribute(const QString &name, const QString &line)
{
    const QByteArray lower = name.toLower().toLatin1();
    if (auto value = attribute(spanOf(line), QLatin1StringView(lower)))
        return toQString(*value);
    return std::nullopt;
}

} // namespace kalvane

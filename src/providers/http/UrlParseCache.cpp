/*
 * Parses long runs of URLs that share their scheme and authority. The text is split by a plain
 * scan, the part up to the authority is parsed once and kept, and path, query and fragment are set
 * on a copy of that base. Texts the scan can't handle, or whose prefix gives no clean base, go
 * through parseUrl instead. The last base is remembered beside its prefix in both UTF-16 and
 * UTF-8, and these must change together. A source of random UUIDs stands at the end, independent
 * of the cache.
 */
#include "providers/http/UrlParseCache.h"

#include "providers/http/UrlHelpers.h"
#include "providers/http/Utf8.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kalvane {

namespace {
constexpr qsizetype kMaxPrefixes = 64;
}

namespace {

// Where the parts of "scheme://authority/path?query#fragment" end.
struct Split
{
    qsizetype authEnd = -1, pathEnd = -1, queryEnd = -1;
    bool usable = false;
};

template<typename View>
Split split(View text)
{
    Split s;
    // Anything beyond ASCII reads as 0x7f, which is no delimiter. Merely cutting it to a byte
    // would turn U+012F into "/".
    auto at = [&](qsizetype i) -> char {
        if constexpr (std::is_same_v<View, QStringView>)
            return text[i].unicode() < 0x80 ? char(text[i].unicode()) : '\x7f';
        else
            return text[i];
    };
    qsizetype schemeEnd = -1;
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        if (at(i) == ':' && at(i + 1) == '/' && at(i + 2) == '/') {
            schemeEnd = i;
            break;
        }
    }
    if (schemeEnd <= 0)
        return s;
    qsizetype authEnd = schemeEnd + 3;
    qsizetype pathEnd, queryEnd;
    if constexpr (std::is_same_v<View, QByteArrayView>) {
        // The first "/", "?" and "#" after the scheme, found a block at a time.
        auto first = [&](char c) {
            const void *hit = std::memchr(text.data() + authEnd, c, size_t(text.size() - authEnd));
            return hit ? qsizetype(static_cast<const char *>(hit) - text.data()) : text.size();
        };
        // The search starts at authEnd, which is still the start of the authority here. It may be
        // moved only after the last search, or the others would start too late.
        const qsizetype question = first('?'), hash = first('#');
        pathEnd = std::min(question, hash);
        authEnd = std::min(first('/'), pathEnd);
        // A "?" after the "#" belongs to the fragment, so there is no query and queryEnd equals
        // pathEnd.
        queryEnd = question < hash ? hash : pathEnd;
    } else {
        while (authEnd < text.size() && at(authEnd) != '/' && at(authEnd) != '?' && at(authEnd) != '#')
            ++authEnd;
        pathEnd = authEnd;
        while (pathEnd < text.size() && at(pathEnd) != '?' && at(pathEnd) != '#')
            ++pathEnd;
        queryEnd = pathEnd;
        if (queryEnd < text.size() && at(queryEnd) == '?')
            while (queryEnd < text.size() && at(queryEnd) != '#')
                ++queryEnd;
    }
    // An empty query or fragment ("x?" or "x#") keeps its marker only in a full parse.
    if (pathEnd + 1 == queryEnd || (queryEnd < text.size() && queryEnd + 1 == text.size()))
        return s;
    s.authEnd = authEnd;
    s.pathEnd = pathEnd;
    s.queryEnd = queryEnd;
    s.usable = true;
    return s;
}

} // namespace

const QUrl *UrlParseCache::baseFor(const QString &prefix)
{
    auto it = m_prefixes.constFind(prefix);
    if (it == m_prefixes.constEnd()) {
        // A new prefix arriving when the table is full empties it whole. The last base is a copy
        // and is not affected.
        if (m_prefixes.size() >= kMaxPrefixes)
            m_prefixes.clear();
        QUrl base(prefix, QUrl::TolerantMode);
        // The base must hold nothing beyond the authority, or its own path or query would leak
        // into URLs that have none. A refused prefix is not stored, and the last base stays as it
        // was.
        if (!base.isValid() || !base.path().isEmpty() || base.hasQuery() || base.hasFragment())
            return nullptr;
        it = m_prefixes.insert(prefix, base);
    }
    m_lastPrefix = it.key();
    m_lastBase = it.value();
    return &m_lastBase;
}

std::optional<QUrl> UrlParseCache::fromBase(const QUrl &base, const QString &path,
                                            const std::optional<QString> &query,
                                            const std::optional<QString> &fragment)
{
    QUrl url = base;
    if (!path.isEmpty())
        url.setPath(path, QUrl::TolerantMode);
    // A missing query leaves the base as it is, which differs from setting an empty one: that
    // would add a bare "?".
    if (query)
        url.setQuery(*query, QUrl::TolerantMode);
    if (fragment)
        url.setFragment(*fragment, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> UrlParseCache::parse(QStringView text)
{
    const Split s = split(text);
    if (!s.usable)
        return parseUrl(text.toString());
    const QStringView prefix = text.first(s.authEnd);
    // The empty test covers the first call, when no base has been remembered yet.
    if (m_lastBase.isEmpty() || prefix != m_lastPrefix) {
        if (!baseFor(prefix.toString()))
            return parseUrl(text.toString());
        // Keeps the UTF-8 twin in step; with a stale one, baseForUtf8 could match an old prefix
        // and hand out the base of another host.
        m_lastPrefixUtf8 = m_lastPrefix.toUtf8();
    }
    std::optional<QString> query, fragment;
    if (s.queryEnd > s.pathEnd)
        query = text.sliced(s.pathEnd + 1, s.queryEnd - s.pathEnd - 1).toString();
    if (s.queryEnd < text.size())
        fragment = text.sliced(s.queryEnd + 1).toString();
    return fromBase(m_lastBase, text.sliced(s.authEnd, s.pathEnd - s.authEnd).toString(), query, fragment);
}

const QUrl *UrlParseCache::baseForUtf8(QByteArrayView prefix)
{
    // Comparing the raw bytes spares a conversion to UTF-16 while the prefix stays the same. Null
    // tells the caller to parse the whole text.
    if (m_lastBase.isEmpty() || prefix != m_lastPrefixUtf8) {
        if (!baseFor(utf8ToString(prefix)))
            return nullptr;
        m_lastPrefixUtf8 = prefix.toByteArray();
    }
    return &m_lastBase;
}

// Answers whether parseUtf8 would give a URL without building one when the base is known; scheme
// is written only on success.
bool UrlParseCache::parsesUtf8(QByteArrayView text, QString *scheme)
{
    const Split s = split(text);
    // With a valid scheme and authority, a path starting with "/" and any
    // query or fragment read tolerantly, the URL is valid (see fromBase).
    if (s.usable) {
        if (const QUrl *base = baseForUtf8(text.first(s.authEnd))) {
            if (scheme)
                *scheme = base->scheme();
            return true;
        }
    }
    const std::optional<QUrl> url = parseUrl(utf8ToString(text));
    if (url && scheme)
        *scheme = url->scheme();
    return url.has_value();
}

std::optional<QUrl> UrlParseCache::parseUtf8(QByteArrayView text)
{
    const Split s = split(text);
    if (!s.usable || !baseForUtf8(text.first(s.authEnd)))
        return parseUrl(utf8ToString(text));
    std::optional<QString> query, fragment;
    if (s.queryEnd > s.pathEnd)
        query = utf8ToString(text.sliced(s.pathEnd + 1, s.queryEnd - s.pathEnd - 1));
    if (s.queryEnd < text.size())
        fragment = utf8ToString(text.sliced(s.queryEnd + 1));
    return fromBase(m_lastBase, utf8ToString(text.sliced(s.authEnd, s.pathEnd - s.authEnd)), query, fragment);
}

UuidSource::UuidSource()
{
    quint32 seed[8];
    // The system generator is asked once, for a 256-bit seed; later UUIDs come from the member
    // generator alone.
    QRandomGenerator::system()->fillRange(seed);
    m_generator = QRandomGenerator64(seed);
}

QUuid UuidSource::next()
{
    quint64 words[2];
    m_generator.fillRange(words);
    const quint64 hi = words[0];
    const quint64 lo = words[1];
    char bytes[16];
    for (int i = 0; i < 8; ++i) {
        // Highest byte first, whatever the machine's byte order: i = 0 shifts by 56, i = 7 by 0.
        bytes[i] = char(hi >> (56 - 8 * i));
        bytes[8 + i] = char(lo >> (56 - 8 * i));
    }
    // The fixed bits replace random ones and leave 122 random: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in byte 8.
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x40); // version 4
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

} // namespace kalvane

#include "providers/http/UrlParseCache.h"

#include "providers/http/UrlHelpers.h"

namespace kalvane {

namespace {
constexpr qsizetype kMaxPrefixes = 64;
}

std::optional<QUrl> UrlParseCache::parse(QStringView text)
{
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return parseUrl(text.toString());
    qsizetype authEnd = schemeEnd + 3;
    while (authEnd < text.size()) {
        const QChar c = text[authEnd];
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            break;
        ++authEnd;
    }
    qsizetype pathEnd = authEnd;
    while (pathEnd < text.size() && text[pathEnd] != QLatin1Char('?') && text[pathEnd] != QLatin1Char('#'))
        ++pathEnd;
    qsizetype queryEnd = pathEnd;
    if (queryEnd < text.size() && text[queryEnd] == QLatin1Char('?'))
        while (queryEnd < text.size() && text[queryEnd] != QLatin1Char('#'))
            ++queryEnd;
    // An empty query or fragment ("x?" or "x#") keeps its marker only in a full parse.
    if (pathEnd + 1 == queryEnd || (queryEnd < text.size() && queryEnd + 1 == text.size()))
        return parseUrl(text.toString());

    const QStringView prefix = text.left(authEnd);
    if (m_lastBase.isEmpty() || prefix != m_lastPrefix) {
        auto it = m_prefixes.constFind(prefix.toString());
        if (it == m_prefixes.constEnd()) {
            if (m_prefixes.size() >= kMaxPrefixes)
                m_prefixes.clear();
            QUrl base(prefix.toString(), QUrl::TolerantMode);
            if (!base.isValid() || !base.path().isEmpty() || base.hasQuery() || base.hasFragment())
                return parseUrl(text.toString());
            it = m_prefixes.insert(prefix.toString(), base);
        }
        m_lastPrefix = it.key();
        m_lastBase = it.value();
    }
    QUrl url = m_lastBase;
    if (pathEnd > authEnd)
        url.setPath(text.mid(authEnd, pathEnd - authEnd).toString(), QUrl::TolerantMode);
    if (queryEnd > pathEnd)
        url.setQuery(text.mid(pathEnd + 1, queryEnd - pathEnd - 1).toString(), QUrl::TolerantMode);
    if (queryEnd < text.size())
        url.setFragment(text.mid(queryEnd + 1).toString(), QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

UuidSource::UuidSource()
{
    quint32 seed[8];
    QRandomGenerator::system()->fillRange(seed);
    m_generator = QRandomGenerator64(seed);
}

QUuid UuidSource::next()
{
    const quint64 hi = m_generator.generate64();
    const quint64 lo = m_generator.generate64();
    char bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = char(hi >> (56 - 8 * i));
        bytes[8 + i] = char(lo >> (56 - 8 * i));
    }
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x40); // version 4
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

} // namespace kalvane

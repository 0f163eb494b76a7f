#pragma once

#include <QHash>
#include <QRandomGenerator64>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace kalvane {

// Parses many URL texts that share a few "scheme://authority" prefixes, as
// the stream and logo URLs of one playlist or catalogue do. The authority is
// parsed once per prefix and each URL only sets its path, query and
// fragment, which is about three times faster than a full parse and shares
// the host text between the URLs. Results equal parseUrl(text). Not shared
// between threads: make one per job.
class UrlParseCache
{
public:
    std::optional<QUrl> parse(QStringView text);
    // The same from UTF-8 bytes, without making text of the whole URL.
    std::optional<QUrl> parseUtf8(QByteArrayView text);
    // Whether parseUtf8(text) gives a URL, without making it; scheme, when
    // given, is set to that URL's scheme.
    bool parsesUtf8(QByteArrayView text, QString *scheme = nullptr);

private:
    std::optional<QUrl> fromBase(const QUrl &base, const QString &path, const std::optional<QString> &query,
                                 const std::optional<QString> &fragment);
    // The base URL of a "scheme://authority" prefix, or nothing when the
    // prefix does not parse on its own.
    const QUrl *baseFor(const QString &prefix);
    // The base for the prefix of UTF-8 text that splits into parts.
    const QUrl *baseForUtf8(QByteArrayView prefix);

    QHash<QString, QUrl> m_prefixes;
    // The prefix of the previous call: most calls share it.
    QString m_lastPrefix;
    QByteArray m_lastPrefixUtf8;
    QUrl m_lastBase;
};

// Random (version 4) UUIDs from a generator seeded once from the system,
// for the many ids of one big list. Not shared between threads.
class UuidSource
{
public:
    UuidSource();
    QUuid next();

private:
    QRandomGenerator64 m_generator;
};

} // namespace kalvane

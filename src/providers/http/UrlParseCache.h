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

private:
    QHash<QString, QUrl> m_prefixes;
    // The prefix of the previous call: most calls share it.
    QString m_lastPrefix;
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

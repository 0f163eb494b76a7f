#include "providers/http/UrlHelpers.h"

#include <QStringList>
#include <QUrlQuery>

namespace kalvane {

QString redactUrl(const QUrl &url)
{
    QUrl out(url);
    if (!out.password().isEmpty())
        out.setPassword(QStringLiteral("***"));
    static const QStringList secretKeys = {"username", "password", "user", "pass", "mac", "token"};
    QUrlQuery query(out);
    auto items = query.queryItems(QUrl::FullyEncoded);
    for (auto &item : items)
        if (secretKeys.contains(item.first.toLower()))
            item.second = QStringLiteral("***");
    query.setQueryItems(items);
    if (!items.isEmpty())
        out.setQuery(query);
    static const QStringList streamDirs = {"live", "movie", "series", "timeshift"};
    QStringList segments = out.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (streamDirs.contains(segments[i].toLower())) {
            for (qsizetype j = i + 1; j <= i + 2 && j < segments.size(); ++j)
                segments[j] = QStringLiteral("***");
            i += 2;
        }
    }
    out.setPath(segments.join(QLatin1Char('/')), QUrl::TolerantMode);
    return out.toString(QUrl::FullyEncoded).replace(QStringLiteral("%2A%2A%2A"), QStringLiteral("***"));
}

QString redactUrl(const QString &url)
{
    return redactUrl(QUrl(url));
}

} // namespace kalvane

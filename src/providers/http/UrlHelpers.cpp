/*
 * Masks credentials in URL texts and turns logo texts into web image URLs. Masking cuts the text
 * into authority, path and the rest, masks each by its own rule, then looks for bearer tokens in
 * the joined result; it never needs the text to parse. A logo text is trimmed, parsed, repaired if
 * it belongs to the configured CDN, and dropped unless it ends up as http or https. The CDN
 * setting is shared by all threads and is read and written under a mutex.
 */
#include "providers/http/UrlHelpers.h"

#include "providers/http/UrlParseCache.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

namespace kalvane {

namespace {

const QString kMask = QStringLiteral("***");

bool isSensitiveQueryName(QStringView name)
{
    // Names may arrive percent-encoded ("pass%77ord"); compare decoded.
    QString decoded = name.contains(QLatin1Char('%'))
        ? QUrl::fromPercentEncoding(name.toUtf8()) : name.toString();
    decoded = decoded.toLower();
    return decoded == QLatin1String("username") || decoded == QLatin1String("password")
        || decoded == QLatin1String("user") || decoded == QLatin1String("pass")
        || decoded == QLatin1String("mac") || decoded == QLatin1String("token");
}

bool isCredentialPathKind(QStringView segment)
{
    return segment.compare(QLatin1String("live"), Qt::CaseInsensitive) == 0
        || segment.compare(QLatin1String("movie"), Qt::CaseInsensitive) == 0
        || segment.compare(QLatin1String("series"), Qt::CaseInsensitive) == 0
        || segment.compare(QLatin1String("timeshift"), Qt::CaseInsensitive) == 0;
}

// Masks every sensitive item of a query text (without "?").
QString maskQuery(QStringView query)
{
    QString out;
    out.reserve(query.size());
    qsizetype start = 0;
    // The bound is inclusive so that an empty last item, as after a trailing "&", still takes its
    // turn; start then becomes size + 1 and ends the loop. "user=a&x=1" becomes "user=***&x=1".
    while (start <= query.size()) {
        qsizetype end = query.indexOf(QLatin1Char('&'), start);
        if (end < 0)
            end = query.size();
        const QStringView item = query.mid(start, end - start);
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // An item without "=" has no value to hide and is copied as it stands.
        if (eq >= 0 && isSensitiveQueryName(item.left(eq)))
            out += item.left(eq + 1).toString() + kMask;
        else
            out += item;
        if (end < query.size())
            out += QLatin1Char('&');
        start = end + 1;
    }
    return out;
}

// Masks the two segments after each credential path kind.
QString maskPath(QStringView path)
{
    QList<QStringView> segments = path.split(QLatin1Char('/'));
    QStringList out;
    out.reserve(segments.size());
    for (qsizetype i = 0; i < segments.size(); ++i) {
        out << segments[i].toString();
        if (isCredentialPathKind(segments[i])) {
            for (qsizetype j = i + 1; j <= i + 2 && j < segments.size(); ++j)
                out << kMask;
            // Steps over the segments just masked. Otherwise they would be written a second time
            // in clear, and a user name such as "live" would start a new masking.
            i += 2;
        }
    }
    return out.join(QLatin1Char('/'));
}

QString maskBearer(const QString &text)
{
    if (!text.contains(QLatin1String("bearer"), Qt::CaseInsensitive))
        return text;
    // The gap after the word may be white space, "%20" or "+", as in a header or an encoded query.
    // The token runs up to white space, "&", a quote, a comma or a semicolon, so the text after it
    // survives.
    static const QRegularExpression bearer(QStringLiteral("(bearer)(\\s+|%20|\\+)[^\\s&\"',;]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(bearer, QStringLiteral("\\1\\2***"));
    return out;
}

struct LogoCdn
{
    QString domain;
    QString label;
};

QMutex &cdnMutex()
{
    static QMutex mutex;
    return mutex;
}

LogoCdn &cdnConfig()
{
    static LogoCdn config;
    return config;
}

} // namespace

QString redactQueryCredentials(const QString &url)
{
    const qsizetype q = url.indexOf(QLatin1Char('?'));
    if (q < 0)
        return url;
    // Searched from the "?" on, so a "?" inside a fragment still has the items after it masked.
    qsizetype end = url.indexOf(QLatin1Char('#'), q + 1);
    if (end < 0)
        end = url.size();
    return url.left(q + 1) + maskQuery(QStringView(url).mid(q + 1, end - q - 1)) + url.mid(end);
}

QString redactUrl(const QString &url)
{
    // Scheme and authority: "scheme://[userinfo@]host".
    qsizetype pathStart = 0;
    QString head;
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    // Without a scheme there is no authority to cut off, and the text up to "?" or "#" is treated
    // as a path.
    if (schemeEnd > 0) {
        const qsizetype authStart = schemeEnd + 3;
        qsizetype authEnd = authStart;
        while (authEnd < url.size() && url[authEnd] != QLatin1Char('/') && url[authEnd] != QLatin1Char('?')
               && url[authEnd] != QLatin1Char('#'))
            ++authEnd;
        QString authority = url.mid(authStart, authEnd - authStart);
        // The last "@" counts, since a password may hold one itself: "a:b@c@host" becomes
        // "***@host".
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0)
            authority = kMask + authority.mid(at);
        head = url.left(authStart) + authority;
        pathStart = authEnd;
    }
    qsizetype pathEnd = pathStart;
    while (pathEnd < url.size() && url[pathEnd] != QLatin1Char('?') && url[pathEnd] != QLatin1Char('#'))
        ++pathEnd;
    QString out = head + maskPath(QStringView(url).mid(pathStart, pathEnd - pathStart));
    out += redactQueryCredentials(url.mid(pathEnd));
    // Runs last and over the whole text, because a bearer token may stand in any part of it.
    return maskBearer(out);
}

bool carriesCredentials(const QString &url)
{
    // An empty value counts as well, since "user=" is changed to "user=***". Text whose
    // credentials are already "***" comes out unchanged and gives false.
    return redactUrl(url) != url;
}

bool isRedacted(const QString &url)
{
    return url.contains(kMask);
}

QString redactUrl(const QUrl &url)
{
    return redactUrl(url.toString(QUrl::FullyEncoded));
}

std::optional<QUrl> parseUrl(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> onlyWebImage(std::optional<QUrl> url)
{
    if (!url)
        return std::nullopt;
    // A text without a scheme, such as "logo.png", is dropped here too.
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

void setLogoCdn(const QString &domain, const QString &pngLabel)
{
    QMutexLocker lock(&cdnMutex());
    // Lower case because QUrl gives hosts in lower case and the repair compares them exactly.
    cdnConfig() = LogoCdn{domain.toLower(), pngLabel.toLower()};
}

std::optional<QUrl> normalizedLogoURL(const std::optional<QString> &input)
{
    return normalizedLogoURL(input, nullptr);
}

std::optional<QUrl> normalizedLogoURL(const std::optional<QString> &input, UrlParseCache *cache)
{
    if (!input)
        return std::nullopt;
    const QString text = input->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    std::optional<QUrl> parsed = cache ? cache->parse(text) : parseUrl(text);
    if (!parsed)
        return std::nullopt;
    QUrl url = std::move(*parsed);

    // Copied under the lock and used after it, so that threads working through long lists don't
    // wait for each other's repairs.
    LogoCdn cdn;
    {
        QMutexLocker lock(&cdnMutex());
        cdn = cdnConfig();
    }
    if (cdn.domain.isEmpty() || cdn.label.isEmpty())
        return onlyWebImage(url);

    QString host = url.host();
    if (!host.isEmpty()) {
        if (!host.contains(cdn.domain))
            return onlyWebImage(url);
        const QString png = cdn.label + QLatin1Char('.') + cdn.domain;
        const QStringList variants = {
            cdn.domain,
            QStringLiteral("image.") + cdn.domain,
            QStringLiteral("media.") + cdn.domain,
            QStringLiteral("static.") + cdn.domain,
            QStringLiteral("cdn.") + cdn.domain,
            QStringLiteral("www.") + cdn.domain,
            cdn.label + QLatin1Char('.') + png,
        };
        if (variants.contains(host))
            host = png;
        // Catches a doubled label in hosts outside the list: "a.L.L.D" becomes "a.L.D".
        const QString doubled = cdn.label + QLatin1Char('.') + cdn.label;
        if (host.contains(doubled))
            host.replace(doubled, cdn.label);
        url.setHost(host);
    }
    // Taken encoded so that escapes survive being set again; decoded, "%2541" would turn into
    // "%41" and then be read as "A".
    QString path = url.path(QUrl::FullyEncoded);
    if (path.contains(QLatin1String("/icons/png/"))) {
        path.replace(QLatin1String("/icons/png/"), QLatin1String("/"));
        url.setPath(path, QUrl::TolerantMode);
    }
    if (!url.isValid())
        return std::nullopt;
    return onlyWebImage(url);
}

} // namespace kalvane

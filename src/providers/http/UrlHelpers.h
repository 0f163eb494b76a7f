#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace kalvane {

// The one routine every logged URL goes through: credentials become "***".
// Masks the values of the query items username, password, user, pass, mac and
// token (any case), the two path segments after a live, movie, series or
// timeshift segment, user info, and bearer tokens. Works on the text as it
// stands, so nothing else of the URL changes and unparsable text is masked too.
QString redactUrl(const QUrl &url);
QString redactUrl(const QString &url);

// True when redactUrl would mask part of `url` (user info, a password,
// token or key in the query, credentials in the path).
bool carriesCredentials(const QString &url);
// True when `url` holds the mask redactUrl writes.
bool isRedacted(const QString &url);

// The query part of the masking alone.
QString redactQueryCredentials(const QString &url);
// Same as redactUrl; the name the diagnostic lines use.
inline QString redactedURLForLog(const QString &url) { return redactUrl(url); }

// Trims a provider's logo text and parses it as a URL; nothing for blank or
// unparsable text. Repairs the host and path variants of one icon CDN when
// it is configured (setLogoCdn); without it only trims and parses.
std::optional<QUrl> normalizedLogoURL(const std::optional<QString> &text);
class UrlParseCache;
// The same, parsing through a cache (for long lists).
std::optional<QUrl> normalizedLogoURL(const std::optional<QString> &text, UrlParseCache *cache);
// domain: the CDN's domain D; pngLabel: L, the label of its PNG host L.D.
// Empty texts switch the repair off.
void setLogoCdn(const QString &domain, const QString &pngLabel);

// Images are fetched over http(s) only: anything else (file:, data:, …)
// from a provider becomes nothing.
std::optional<QUrl> onlyWebImage(std::optional<QUrl> url);

// Parses a URL text as the clients do; nothing when it is empty or invalid.
std::optional<QUrl> parseUrl(const QString &text);

} // namespace kalvane

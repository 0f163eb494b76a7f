/*
 * Turns a probe's outcome into text for the screens and decides what a panel's JSON reply means.
 * Each kind maps to a code and to a key part, which gets one of two prefixes and is then looked up
 * through the shared LanguageManager together with the HTTP status. The classifier parses the
 * body, searches it for a usable "auth" value and falls back on the shape of the reply only when
 * the search finds none. It keeps no state between calls.
 */
#include "sources/ServerProbe.h"

#include "app/LanguageManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kalvane {

// A new kind needs a case here and in keyPart(). Without one, code() is empty and the string keys
// end at their prefix, as in "probe.".
QString ProbeResult::code() const
{
    switch (kind) {
    case Kind::available: return QStringLiteral("available");
    case Kind::refused: return QStringLiteral("refused");
    case Kind::notXtream: return QStringLiteral("notXtream");
    case Kind::notPlaylist: return QStringLiteral("notPlaylist");
    case Kind::httpError: return QStringLiteral("httpError");
    case Kind::noAnswer: return QStringLiteral("noAnswer");
    case Kind::missingCredentials: return QStringLiteral("missingCredentials");
    case Kind::passwordNotKept: return QStringLiteral("passwordNotKept");
    case Kind::invalidAddress: return QStringLiteral("invalidAddress");
    case Kind::unreadableFile: return QStringLiteral("unreadableFile");
    }
    return QString();
}

namespace {
QString keyPart(ProbeResult::Kind kind)
{
    using Kind = ProbeResult::Kind;
    switch (kind) {
    case Kind::available: return QStringLiteral("available");
    case Kind::refused: return QStringLiteral("refused");
    case Kind::notXtream: return QStringLiteral("not_xtream");
    case Kind::notPlaylist: return QStringLiteral("not_playlist");
    case Kind::httpError: return QStringLiteral("http_error");
    case Kind::noAnswer: return QStringLiteral("no_answer");
    case Kind::missingCredentials: return QStringLiteral("missing_credentials");
    case Kind::passwordNotKept: return QStringLiteral("password_not_kept");
    case Kind::invalidAddress: return QStringLiteral("invalid_address");
    case Kind::unreadableFile: return QStringLiteral("unreadable_file");
    }
    return QString();
}
} // namespace

QString ProbeResult::messageKey() const
{
    return QStringLiteral("probe.") + keyPart(kind);
}

QString ProbeResult::shortKey() const
{
    return QStringLiteral("card.reason.") + keyPart(kind);
}

// The status is passed whatever the kind: httpError with 404 formats "probe.http_error" with 404,
// while a result that never had a status passes 0.
QString ProbeResult::message() const
{
    return LanguageManager::shared()->format(messageKey(), {httpStatus});
}

QString ProbeResult::shortMessage() const
{
    return LanguageManager::shared()->format(shortKey(), {httpStatus});
}

namespace {

// "none" means no verdict, so the search goes on; it is not a refusal.
enum class Auth { none, granted, refused };

// Accepts a boolean, a number or text: false, 0, "0" and " False " refuse, while true, 1 and "1"
// grant. Null, blank text, objects and arrays give no verdict.
Auth authValue(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool() ? Auth::granted : Auth::refused;
    if (v.isDouble())
        return v.toDouble() == 0 ? Auth::refused : Auth::granted;
    if (v.isString()) {
        const QString t = v.toString().trimmed();
        if (t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return Auth::refused;
        if (!t.isEmpty())
            return Auth::granted;
    }
    return Auth::none;
}

// The first "auth" found, top level first; nested no deeper than panels do.
Auth findAuth(const QJsonValue &v, int depth)
{
    // The root is depth 0, so containers down to depth 3 are still read. This also bounds the
    // recursion on a deeply nested reply.
    if (depth > 3)
        return Auth::none;
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        if (o.contains(QLatin1String("auth"))) {
            const Auth a = authValue(o.value(QLatin1String("auth")));
            if (a != Auth::none)
                return a;
        }
        // Also reached when this level's "auth" gave no verdict:
        // {"auth":null,"user_info":{"auth":0}} still ends as refused. QJsonObject iterates in key
        // order, so among siblings the first key alphabetically wins, not the first in the text.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const Auth a = findAuth(it.value(), depth + 1);
            if (a != Auth::none)
                return a;
        }
    } else if (v.isArray()) {
        for (const QJsonValue &e : v.toArray()) {
            const Auth a = findAuth(e, depth + 1);
            if (a != Auth::none)
                return a;
        }
    }
    return Auth::none;
}

} // namespace

ProbeResult::Kind classifyXtreamAnswer(const QByteArray &body)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    // An empty body or an HTML page fails to parse and ends here.
    if (err.error != QJsonParseError::NoError || doc.isNull())
        return ProbeResult::Kind::notXtream;
    const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    const Auth auth = findAuth(root, 0);
    // A verdict comes before the check for "user_info" below; otherwise {"user_info":{"auth":0}}
    // would count as available.
    if (auth == Auth::refused)
        return ProbeResult::Kind::refused;
    if (auth == Auth::granted)
        return ProbeResult::Kind::available;
    // Some panels leave "auth" out of a good answer; the account is there.
    if (doc.isObject() && doc.object().value(QLatin1String("user_info")).isObject())
        return ProbeResult::Kind::available;
    return ProbeResult::Kind::notXtream;
}

} // namespace kalvane

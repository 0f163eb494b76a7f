/*
 * Converts resume points to and from JSON, formats their times, and rebuilds a playable address
 * from a stored one. Saving redacts the video address, so the stored form can hold *** where
 * credentials were. To play it, the caller supplies the user source, whose current credentials are
 * put back into the path and query. Reading throws DecodingError on malformed required fields,
 * while rebuilding returns no address when a mask it handles cannot be filled.
 */
#include "playback/MovieProgress.h"

#include "app/LanguageManager.h"
#include "model/Error.h"
#include "model/ReferenceDate.h"
#include "providers/http/UrlHelpers.h"

#include <QJsonValue>
#include <QStringList>
#include <QUrlQuery>
#include <cmath>

namespace kalvane {

namespace {

const QString kMask = QStringLiteral("***");

// A missing field fails here too, since an undefined value is not a double.
double requireNumber(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw DecodingError(QStringLiteral("resume point: bad \"%1\"").arg(QLatin1String(name)));
    return v.toDouble();
}

QString requireString(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isString())
        throw DecodingError(QStringLiteral("resume point: bad \"%1\"").arg(QLatin1String(name)));
    return v.toString();
}

// Absent and null both mean "no value"; a value of another type is an error that rejects the whole
// point.
std::optional<QString> optionalString(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw DecodingError(QStringLiteral("resume point: bad \"%1\"").arg(QLatin1String(name)));
    return v.toString();
}

std::optional<QUrl> optionalUrl(const QJsonObject &o, const char *name)
{
    const auto text = optionalString(o, name);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || text->isEmpty())
        throw DecodingError(QStringLiteral("resume point: bad \"%1\"").arg(QLatin1String(name)));
    return url;
}

// Reserved characters are escaped too, so a password "a/b" becomes "a%2Fb" and remains a single
// path segment.
QString encoded(const QString &secret)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(secret));
}

} // namespace

ProgressSourceRef ProgressSourceRef::from(const UserSource &source)
{
    ProgressSourceRef ref;
    ref.sourceId = uuidText(source.id);
    ref.kind = source.type.caseName();
    // Addresses are redacted before they are kept, whereas a playlist file is identified by its
    // plain path.
    if (const auto *x = source.type.asXtream())
        ref.server = redactUrl(x->serverURL);
    else if (const auto *s = source.type.asStalker())
        ref.server = redactUrl(s->portalURL);
    else if (const auto *m = source.type.asM3U())
        ref.server = redactUrl(m->url);
    else if (const auto *f = source.type.asM3UFile())
        ref.server = f->path;
    return ref;
}

QString formatProgressTime(double seconds)
{
    // Fractions are cut off, and negative or non-finite input counts as 0. So 3599.9 gives
    // "59:59", 3661 gives "1:01:01" and NaN gives "00:00".
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    if (s < 3600)
        return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

QString MovieProgress::formattedPosition() const
{
    return formatProgressTime(position);
}

QString MovieProgress::formattedDuration() const
{
    return formatProgressTime(duration);
}

QString MovieProgress::remainingText() const
{
    // With a duration of 7200 and a position of 1500, 5700 seconds are left: 5700 / 3600 is 1 hour
    // and 2100 / 60 is 35 minutes. A position at or past the end counts as 0 and gets the
    // under-a-minute text.
    const double left = duration - position;
    const qint64 r = std::isfinite(left) && left > 0 ? qint64(left) : 0;
    const qint64 m = (r % 3600) / 60;
    // "0 min left" reads as over; under a minute is said so.
    if (r < 60)
        return LanguageManager::shared()->localized(QStringLiteral("progress.remaining.under_minute"));
    if (r < 3600)
        return LanguageManager::shared()->format(QStringLiteral("progress.remaining.minutes"), {m});
    return LanguageManager::shared()->format(QStringLiteral("progress.remaining.hours_minutes"),
                                             {r / 3600, m});
}

QJsonObject MovieProgress::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("key"), key);
    o.insert(QStringLiteral("position"), position);
    o.insert(QStringLiteral("duration"), duration);
    // Dates are stored as a number of seconds, which fromJson() converts back with the matching
    // function.
    o.insert(QStringLiteral("lastWatched"), toReferenceSeconds(lastWatched));
    o.insert(QStringLiteral("percentage"), percentage);
    o.insert(QStringLiteral("title"), title);
    if (posterURL)
        o.insert(QStringLiteral("posterURL"), posterURL->toString(QUrl::FullyEncoded));
    // Any *** that redaction leaves here is what playableUrl() later looks for.
    if (videoURL)
        o.insert(QStringLiteral("videoURL"), redactUrl(*videoURL));
    if (source) {
        o.insert(QStringLiteral("source"), QJsonObject{{QStringLiteral("id"), source->sourceId},
                                                       {QStringLiteral("kind"), source->kind},
                                                       {QStringLiteral("server"), source->server}});
    }
    if (itemId)
        o.insert(QStringLiteral("itemId"), *itemId);
    if (category) {
        o.insert(QStringLiteral("category"), QJsonObject{{QStringLiteral("kind"), category->kind},
                                                         {QStringLiteral("id"), category->id},
                                                         {QStringLiteral("name"), category->name}});
    }
    if (seriesId)
        o.insert(QStringLiteral("seriesId"), *seriesId);
    return o;
}

MovieProgress MovieProgress::fromJson(const QJsonObject &o)
{
    MovieProgress p;
    p.key = requireString(o, "key");
    p.position = requireNumber(o, "position");
    p.duration = requireNumber(o, "duration");
    p.lastWatched = fromReferenceSeconds(requireNumber(o, "lastWatched"));
    p.percentage = requireNumber(o, "percentage");
    p.title = requireString(o, "title");
    p.posterURL = optionalUrl(o, "posterURL");
    p.videoURL = optionalUrl(o, "videoURL");
    const QJsonValue src = o.value(QStringLiteral("source"));
    // A source may be absent or null, but one that is present must have all three strings, or the
    // whole point is rejected.
    if (src.isObject()) {
        const QJsonObject so = src.toObject();
        p.source = ProgressSourceRef{requireString(so, "id"), requireString(so, "kind"),
                                     requireString(so, "server")};
    } else if (!src.isUndefined() && !src.isNull()) {
        throw DecodingError(QStringLiteral("resume point: bad \"source\""));
    }
    p.itemId = optionalString(o, "itemId");
    // Written by later versions only: one that cannot be read costs the point nothing.
    const QJsonObject cat = o.value(QStringLiteral("category")).toObject();
    // toObject() and toString() give empty values instead of failing, so a missing or unknown kind
    // just leaves the category unset. The id and name may be empty.
    const QString kind = cat.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("vod") || kind == QLatin1String("series"))
        p.category = ProgressCategory{kind, cat.value(QStringLiteral("id")).toString(),
                                      cat.value(QStringLiteral("name")).toString()};
    p.seriesId = optionalString(o, "seriesId");
    return p;
}

// Returns the stored address with its masks replaced by the credentials of src, or nothing when
// that cannot be done.
std::optional<QUrl> MovieProgress::playableUrl(const std::optional<UserSource> &src) const
{
    if (!videoURL)
        return std::nullopt;
    const QString text = videoURL->toString(QUrl::FullyEncoded);
    // The mask can appear literally or with its asterisks percent-encoded. An address without
    // either form needs no credentials and is returned even when there is no source.
    if (!text.contains(kMask) && !text.contains(QStringLiteral("%2A%2A%2A")))
        return *videoURL;
    if (!src)
        return std::nullopt;
    // Credentials of one kind of source do not fit an address of another. Only the kind is
    // compared, so the caller must pass the source the point belongs to. A point without a
    // recorded source skips this check.
    if (source && !source->kind.isEmpty() && source->kind != src->type.caseName())
        return std::nullopt;

    QString user, pass, mac;
    // Source types other than these two leave all three values empty, so a masked credential
    // handled below then yields no address.
    if (const auto *x = src->type.asXtream()) {
        user = x->username;
        pass = x->password;
    } else if (const auto *s = src->type.asStalker()) {
        mac = s->macAddress;
    }

    QUrl url(*videoURL);
    // Path: the two segments after /live/, /movie/, /series/ or /timeshift/
    // are user name and password.
    QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString dir = segments[i].toLower();
        if (dir == QLatin1String("live") || dir == QLatin1String("movie")
            || dir == QLatin1String("series") || dir == QLatin1String("timeshift")) {
            const QStringList values{user, pass};
            // The second bound covers paths that end before both credentials. Segments that are
            // not masked are kept as they are.
            for (qsizetype j = 0; j < 2 && i + 1 + j < segments.size(); ++j) {
                QString &seg = segments[i + 1 + j];
                if (seg == kMask || seg == QLatin1String("%2A%2A%2A")) {
                    // Giving up here avoids returning an address with an empty or partly filled
                    // login.
                    if (values[j].isEmpty())
                        return std::nullopt;
                    seg = encoded(values[j]);
                }
            }
            // Together with the loop's own increment this skips both credentials, so a user called
            // "live" is not mistaken for a directory.
            i += 2;
        }
    }
    // The segments are already encoded, and this mode keeps their escapes. Decoded mode would turn
    // "%2F" into "%252F" and change the password.
    url.setPath(segments.join(QLatin1Char('/')), QUrl::TolerantMode);

    QUrlQuery query(url);
    // Items are read in encoded form, so parameters without a mask go back with their escapes
    // intact.
    auto items = query.queryItems(QUrl::FullyEncoded);
    for (auto &item : items) {
        if (item.second != kMask && item.second != QLatin1String("%2A%2A%2A"))
            continue;
        const QString name = item.first.toLower();
        QString value;
        if (name == QLatin1String("username") || name == QLatin1String("user"))
            value = user;
        else if (name == QLatin1String("password") || name == QLatin1String("pass"))
            value = pass;
        else if (name == QLatin1String("mac"))
            value = mac;
        if (value.isEmpty())
            return std::nullopt; // a token, or a secret this source does not hold
        // Encoding keeps a character such as '&' in a password from starting a new parameter.
        item.second = encoded(value);
    }
    if (!items.isEmpty()) {
        query.setQueryItems(items);
        url.setQuery(query);
    }
    // A login in front of the host is not filled in from the source, so a masked password there
    // makes the address unusable.
    if (!url.password().isEmpty() && url.password() == kMask)
        return std::nullopt;
    return url;
}

} // namespace kalvane

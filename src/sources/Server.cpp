/*
 * Turns provider accounts into JSON and back, and prepares their values for QML. Reading goes
 * through RecordReader, which remembers the first problem while the remaining members are still
 * read; tryFromJson then rejects the record or returns it whole, and fromJson turns a rejection
 * into an exception. The expiry texts are derived on request from expiryDate and a time the caller
 * passes in, so nothing here reads the clock.
 */
#include "sources/Server.h"

#include "app/LanguageManager.h"
#include "model/Days.h"
#include "model/Error.h"
#include "model/ReferenceDate.h"
#include "model/UserSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace kalvane {

// toJson stores this text and serverTypeFromText matches it, so changing a string makes existing
// records of that type unreadable.
QString serverTypeText(ServerType type)
{
    switch (type) {
    case ServerType::xtream: return QStringLiteral("Xtream Codes");
    case ServerType::stalker: return QStringLiteral("Stalker Portal");
    case ServerType::m3u: return QStringLiteral("M3U URL");
    }
    return {};
}

// The match is exact, including case and spaces.
std::optional<ServerType> serverTypeFromText(const QString &text)
{
    for (ServerType t : allServerTypes()) {
        if (serverTypeText(t) == text)
            return t;
    }
    return std::nullopt;
}

// A type left out of this list is not recognised by serverTypeFromText, and its stored records are
// then rejected.
QList<ServerType> allServerTypes()
{
    return {ServerType::xtream, ServerType::stalker, ServerType::m3u};
}

// Fields not set here keep the struct's defaults, so a new record starts as neither connected nor
// available.
Server Server::create(QString name, ServerType type, QString url, const QDateTime &now)
{
    Server s;
    s.id = QUuid::createUuid();
    s.name = std::move(name);
    s.type = type;
    s.url = std::move(url);
    s.lastConnected = now;
    return s;
}

namespace {

// Milliseconds survive as a fraction: 1500 ms is written as 1.5.
double secondsSince1970(const QDateTime &dt)
{
    return double(dt.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<QDateTime> fromSeconds1970(double seconds)
{
    return dateFromUnixSeconds(seconds);
}

// Reads one stored record member by member; the first failure is kept and
// the rest reads as absent, so a bad record costs no exception.
struct RecordReader
{
    // Held by reference, so the JSON object must outlive the reader.
    const QJsonObject &o;
    QString error;

    // Later failures are ignored, so the reported reason names the first bad member in reading
    // order.
    void fail(const QString &key, const QString &what)
    {
        if (error.isEmpty())
            error = L(QStringLiteral("error.data.wrong_format_member"), {key, what});
    }

    // On failure it still returns an empty string, which lets the caller carry on and check error
    // once at the end. Text that is present but empty is accepted.
    QString requiredText(const QString &key)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            fail(key, L(QStringLiteral("error.data.missing")));
        else if (!v.isString())
            fail(key, L(QStringLiteral("error.data.expected_text")));
        return v.toString();
    }

    // A missing member and an explicit null both count as unset and are no error; only a value of
    // another kind fails the record.
    std::optional<QString> optionalText(const QString &key)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            fail(key, L(QStringLiteral("error.data.expected_text")));
            return std::nullopt;
        }
        return v.toString();
    }

    // Only a JSON true or false is accepted: a 1 or the text "true" fails the record instead of
    // being converted.
    bool optionalBool(const QString &key, bool fallback)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return fallback;
        if (!v.isBool()) {
            fail(key, L(QStringLiteral("error.data.expected_bool")));
            return fallback;
        }
        return v.toBool();
    }

    std::optional<double> optionalNumber(const QString &key)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isDouble()) {
            fail(key, L(QStringLiteral("error.data.expected_number")));
            return std::nullopt;
        }
        return v.toDouble();
    }
};

} // namespace

// Unset optional fields are left out rather than written as null, and tryFromJson reads them back
// as unset. With withPassword false the password is dropped silently, so a record read back from
// that output has none.
QJsonObject Server::toJson(bool withPassword) const
{
    QJsonObject o;
    o.insert("id", uuidText(id));
    o.insert("name", name);
    o.insert("type", serverTypeText(type));
    o.insert("url", url);
    if (username)
        o.insert("username", *username);
    if (password && withPassword)
        o.insert("password", *password);
    if (macAddress)
        o.insert("macAddress", *macAddress);
    if (portalURL)
        o.insert("portalURL", *portalURL);
    if (m3uURL)
        o.insert("m3uURL", *m3uURL);
    o.insert("isDefault", isDefault);
    o.insert("isConnected", isConnected);
    o.insert("isAvailable", isAvailable);
    o.insert("lastTested", lastTested);
    if (expiryDate)
        o.insert("expiryDate", secondsSince1970(*expiryDate));
    if (maxConnections)
        o.insert("maxConnections", *maxConnections);
    if (activeConnections)
        o.insert("activeConnections", *activeConnections);
    o.insert("isTrial", isTrial);
    o.insert("lastConnected", secondsSince1970(lastConnected));
    return o;
}

// The exception carries the reason that tryFromJson recorded.
Server Server::fromJson(const QJsonObject &o, const QDateTime &now)
{
    QString why;
    auto s = tryFromJson(o, now, &why);
    if (!s)
        throw DecodingError(why);
    return std::move(*s);
}

std::optional<Server> Server::tryFromJson(const QJsonObject &o, const QDateTime &now, QString *why)
{
    RecordReader r{o, {}};
    Server s;
    const QString idText = r.requiredText(QStringLiteral("id"));
    const auto id = uuidFromText(idText);
    if (!id)
        r.fail(QStringLiteral("id"), L(QStringLiteral("error.data.not_uuid")));
    // The fallbacks here and for the type only let reading continue; both cases have already
    // recorded a failure, so such a record is never returned.
    s.id = id.value_or(QUuid());
    s.name = r.requiredText(QStringLiteral("name"));
    const auto type = serverTypeFromText(r.requiredText(QStringLiteral("type")));
    if (!type)
        r.fail(QStringLiteral("type"), L(QStringLiteral("error.data.unknown_kind")));
    s.type = type.value_or(ServerType::xtream);
    s.url = r.requiredText(QStringLiteral("url"));
    s.username = r.optionalText(QStringLiteral("username"));
    s.password = r.optionalText(QStringLiteral("password"));
    s.macAddress = r.optionalText(QStringLiteral("macAddress"));
    s.portalURL = r.optionalText(QStringLiteral("portalURL"));
    s.m3uURL = r.optionalText(QStringLiteral("m3uURL"));
    s.isDefault = r.optionalBool(QStringLiteral("isDefault"), false);
    s.isConnected = r.optionalBool(QStringLiteral("isConnected"), false);
    // A record without this member counts as available, unlike a newly created one.
    s.isAvailable = r.optionalBool(QStringLiteral("isAvailable"), true);
    s.lastTested = r.optionalNumber(QStringLiteral("lastTested")).value_or(0);
    // A number that gives no date leaves the expiry unset and does not reject the record.
    if (auto e = r.optionalNumber(QStringLiteral("expiryDate")))
        s.expiryDate = fromSeconds1970(*e);
    s.maxConnections = r.optionalText(QStringLiteral("maxConnections"));
    s.activeConnections = r.optionalText(QStringLiteral("activeConnections"));
    s.isTrial = r.optionalBool(QStringLiteral("isTrial"), false);
    // The single check for all the reads above; why is written only on rejection.
    if (!r.error.isEmpty()) {
        if (why)
            *why = r.error;
        return std::nullopt;
    }

    // Older files wrote an ISO date; anything unreadable means "now".
    const QJsonValue lc = o.value(QStringLiteral("lastConnected"));
    // Read straight from the object instead of through the reader, so a value of the wrong kind
    // falls back to now without failing the record.
    s.lastConnected = now;
    if (lc.isDouble()) {
        s.lastConnected = fromSeconds1970(lc.toDouble()).value_or(now);
    } else if (lc.isString()) {
        const QDateTime parsed = QDateTime::fromString(lc.toString(), Qt::ISODate);
        // A date alone, such as "2024-05-01", parses as valid but has no time part, so it is
        // passed over and now stays.
        if (parsed.isValid() && lc.toString().contains(QLatin1Char('T')))
            s.lastConnected = parsed;
    }
    return s;
}

// Gives nothing when there is no expiry or either date is invalid. The result is negative once the
// expiry day has passed, which expiryText relies on.
std::optional<int> Server::daysUntilExpiry(const QDateTime &now) const
{
    if (!expiryDate || !expiryDate->isValid() || !now.isValid())
        return std::nullopt;
    const qint64 days = wholeLocalDaysBetween(now, *expiryDate);
    return int(days);
}

// The date is taken after conversion to local time, so an expiry at 23:30 UTC shows as the next
// day in a zone two hours ahead.
std::optional<QString> Server::formattedExpiryDate() const
{
    if (!expiryDate)
        return std::nullopt;
    return LanguageManager::shared()->locale().toString(expiryDate->toLocalTime().date(), QLocale::ShortFormat);
}

// Works in whole days: -1 gives the expired text, 0 today, 1 the singular form, and 5 the general
// text with 5 filled in. An expiry earlier today therefore still reads as today as long as the day
// count is 0.
std::optional<QString> Server::expiryText(const QDateTime &now) const
{
    const auto days = daysUntilExpiry(now);
    if (!days)
        return std::nullopt;
    LanguageManager *lm = LanguageManager::shared();
    if (*days < 0)
        return lm->localized(QStringLiteral("expiry.expired_short"));
    if (*days == 0)
        return lm->localized(QStringLiteral("expiry.today"));
    if (*days == 1)
        return lm->localized(QStringLiteral("expiry.one_day_left"));
    return lm->format(QStringLiteral("expiry.days_left"), {*days});
}

// The password itself is not passed to QML, only whether a non-empty one exists. The type goes out
// as its enum number (xtream 0, stalker 1, m3u 2), so reordering ServerType changes what QML
// receives, though not the stored files.
QVariantMap Server::toVariantMap(const QDateTime &now) const
{
    auto opt = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
    QVariantMap m;
    m.insert("id", uuidText(id));
    m.insert("name", name);
    m.insert("type", int(type));
    m.insert("typeText", serverTypeText(type));
    m.insert("url", url);
    m.insert("username", opt(username));
    m.insert("hasPassword", password.has_value() && !password->isEmpty());
    m.insert("macAddress", opt(macAddress));
    m.insert("portalURL", opt(portalURL));
    m.insert("m3uURL", opt(m3uURL));
    m.insert("lastConnected", lastConnected);
    m.insert("isDefault", isDefault);
    m.insert("isConnected", isConnected);
    m.insert("expiryDate", expiryDate ? QVariant(*expiryDate) : QVariant());
    m.insert("maxConnections", opt(maxConnections));
    m.insert("activeConnections", opt(activeConnections));
    m.insert("isTrial", isTrial);
    m.insert("isAvailable", isAvailable);
    m.insert("lastTested", lastTested);
    // Without a known expiry this is undefined in QML, while the two texts below become empty
    // strings.
    m.insert("daysUntilExpiry", daysUntilExpiry(now) ? QVariant(*daysUntilExpiry(now)) : QVariant());
    m.insert("expiryText", expiryText(now).value_or(QString()));
    m.insert("formattedExpiryDate", formattedExpiryDate().value_or(QString()));
    return m;
}

// Keeps the order of the list; an empty list gives an empty array. The password choice applies to
// all records alike.
QByteArray serversToJson(const QList<Server> &servers, bool withPasswords)
{
    QJsonArray array;
    for (const Server &s : servers)
        array.append(s.toJson(withPasswords));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace kalvane

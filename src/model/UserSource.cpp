/*
 * Turns a content source into JSON and back, and compares sources by value. A written source nests
 * its kind as a "type" object with a single key, the case name, whose value holds that kind's
 * strings. Reading walks the same structure inwards and throws DecodingError at the first thing
 * that doesn't fit, so a caller gets a complete source or none. Ids travel as upper-case text and
 * dates as numbers made by the reference-second helpers.
 */
#include "model/UserSource.h"

#include "model/Compare.h"
#include "model/Error.h"
#include "model/ReferenceDate.h"

#include <QJsonDocument>

namespace kalvane {

namespace {

// The context only fills the error message. An empty string passes, since the check is for
// presence and type, not content.
QString requireString(const QJsonObject &o, const QString &key, const QString &context)
{
    auto it = o.constFind(key);
    if (it == o.constEnd())
        throw DecodingError(QStringLiteral("No value associated with key \"%1\" in %2.").arg(key, context));
    if (!it->isString())
        throw DecodingError(QStringLiteral("Expected to decode String for key \"%1\" in %2.").arg(key, context));
    return it->toString();
}

// JSON has one number type, so isDouble() also holds for a whole number such as 700000000.
double requireNumber(const QJsonObject &o, const QString &key)
{
    auto it = o.constFind(key);
    if (it == o.constEnd())
        throw DecodingError(QStringLiteral("No value associated with key \"%1\" in UserSource.").arg(key));
    if (!it->isDouble())
        throw DecodingError(QStringLiteral("Expected to decode Double for key \"%1\" in UserSource.").arg(key));
    return it->toDouble();
}

} // namespace

QString uuidText(const QUuid &id)
{
    // QUuid writes lower-case hex digits, hence the upper-casing.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    // 32 digits and 4 hyphens make 36. QUuid::fromString also reads the form in braces, which has
    // 38 characters and is turned away here.
    if (text.size() != 36)
        return std::nullopt;
    QUuid id = QUuid::fromString(text);
    // fromString reports unreadable text by returning the null id, so a null result counts only
    // when the text really spells out the zeros.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    // Writing the id back and comparing proves that the whole text was in the hyphenated form. The
    // text is lowered first because QUuid writes lower-case, which lets either case through.
    if (id.toString(QUuid::WithoutBraces) != text.toLower())
        return std::nullopt;
    return id;
}

bool SourceType::Xtream::operator==(const Xtream &o) const
{
    return textEquals(username, o.username) && textEquals(password, o.password) && textEquals(serverURL, o.serverURL);
}

bool SourceType::Stalker::operator==(const Stalker &o) const
{
    return textEquals(macAddress, o.macAddress) && textEquals(portalURL, o.portalURL);
}

bool SourceType::M3U::operator==(const M3U &o) const
{
    return textEquals(url, o.url);
}

bool SourceType::M3UFile::operator==(const M3UFile &o) const
{
    return textEquals(path, o.path);
}

bool UserSource::operator==(const UserSource &o) const
{
    // QDateTime compares moments, so the same instant given in two time zones is equal.
    return id == o.id && textEquals(name, o.name) && type == o.type && createdAt == o.createdAt
        && lastUpdated == o.lastUpdated;
}

QString SourceType::caseName() const
{
    // The numbers follow the order of the alternatives in the variant. Reordering or adding a kind
    // there has to be matched here, as well as in toJson and fromJson.
    switch (value.index()) {
    case 0: return QStringLiteral("xtream");
    case 1: return QStringLiteral("stalker");
    case 2: return QStringLiteral("m3u");
    default: return QStringLiteral("m3uFile");
    }
}

QJsonObject SourceType::toJson() const
{
    QJsonObject inner;
    if (auto x = asXtream()) {
        // These keys are the ones fromJson asks for by name; a rename on one side alone makes
        // stored sources unreadable.
        inner = {{"username", x->username}, {"password", x->password}, {"serverURL", x->serverURL}};
    } else if (auto s = asStalker()) {
        inner = {{"macAddress", s->macAddress}, {"portalURL", s->portalURL}};
    } else if (auto m = asM3U()) {
        inner = {{"url", m->url}};
    } else if (auto f = asM3UFile()) {
        inner = {{"path", f->path}};
    }
    return QJsonObject{{caseName(), inner}};
}

SourceType SourceType::fromJson(const QJsonObject &object)
{
    static const QStringList cases = {"xtream", "stalker", "m3u", "m3uFile"};
    QString found;
    // Only the four known keys are counted, so an unrelated extra key does no harm. An empty
    // object counts 0 and one with both "m3u" and "stalker" counts 2; both are refused.
    int count = 0;
    for (const QString &c : cases) {
        if (object.contains(c)) {
            found = c;
            ++count;
        }
    }
    if (count != 1)
        throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));
    const QJsonValue v = object.value(found);
    if (!v.isObject())
        throw DecodingError(QStringLiteral("Expected to decode Dictionary for key \"%1\".").arg(found));
    const QJsonObject inner = v.toObject();
    if (found == QLatin1String("xtream"))
        return xtream(requireString(inner, "username", found), requireString(inner, "password", found),
                      requireString(inner, "serverURL", found));
    if (found == QLatin1String("stalker"))
        return stalker(requireString(inner, "macAddress", found), requireString(inner, "portalURL", found));
    if (found == QLatin1String("m3u"))
        return m3u(requireString(inner, "url", found));
    // Exactly one of the four keys was found, so what remains here is "m3uFile".
    return m3uFile(requireString(inner, "path", found));
}

UserSource UserSource::create(QString name, SourceType type, const QDateTime &now)
{
    return UserSource{QUuid::createUuid(), std::move(name), std::move(type), now, now};
}

QJsonObject UserSource::toJson() const
{
    return QJsonObject{
        {"id", uuidText(id)},
        {"name", name},
        {"type", type.toJson()},
        {"createdAt", toReferenceSeconds(createdAt)},
        {"lastUpdated", toReferenceSeconds(lastUpdated)},
    };
}

QByteArray UserSource::toJsonBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

UserSource UserSource::fromJson(const QJsonObject &o)
{
    // The checks run in the order id, name, type, dates, and the first to fail decides the
    // message.
    const QString idText = requireString(o, "id", "UserSource");
    auto id = uuidFromText(idText);
    if (!id)
        throw DecodingError(QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    const QString name = requireString(o, "name", "UserSource");
    auto typeIt = o.constFind("type");
    if (typeIt == o.constEnd())
        throw DecodingError(QStringLiteral("No value associated with key \"type\" in UserSource."));
    if (!typeIt->isObject())
        throw DecodingError(QStringLiteral("Expected to decode Dictionary for key \"type\" in UserSource."));
    SourceType type = SourceType::fromJson(typeIt->toObject());
    const double created = requireNumber(o, "createdAt");
    const double updated = requireNumber(o, "lastUpdated");
    return UserSource{*id, name, std::move(type), fromReferenceSeconds(created), fromReferenceSeconds(updated)};
}

UserSource UserSource::fromJsonBytes(const QByteArray &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The data couldn't be read because it isn't in the correct format."));
    // Well-formed JSON may still be an array at the top, which gets past the parse check and is
    // refused here.
    if (!doc.isObject())
        throw DecodingError(QStringLiteral("Expected to decode Dictionary but found another value."));
    return fromJson(doc.object());
}

} // namespace kalvane

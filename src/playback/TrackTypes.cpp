/*
 * Turns SubtitleTrack values into JSON objects and back. toJson writes the source type through
 * rawValue and fromJson reads it through sourceTypeFromRawValue, so the two string tables must
 * stay in step or stored tracks stop loading. Reading is strict: fromJson either returns a filled
 * track or throws DecodingError.
 */
#include "playback/TrackTypes.h"

#include "model/Error.h"

#include <QJsonValue>

namespace kalvane {

QString SubtitleTrack::rawValue(SourceType type)
{
    switch (type) {
    case SourceType::embedded: return QStringLiteral("embedded");
    case SourceType::local: return QStringLiteral("local");
    case SourceType::external: return QStringLiteral("external");
    }
    // Reached only for a value outside the three enumerators; the switch has no default, so a
    // compiler can warn when a new one is left out.
    return QString();
}

std::optional<SubtitleTrack::SourceType> SubtitleTrack::sourceTypeFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("embedded"))
        return SourceType::embedded;
    if (raw == QLatin1String("local"))
        return SourceType::local;
    if (raw == QLatin1String("external"))
        return SourceType::external;
    // The match is exact and case-sensitive, so "Local" gives nullopt, which fromJson turns into
    // an error.
    return std::nullopt;
}

QJsonObject SubtitleTrack::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("languageCode"), languageCode);
    o.insert(QStringLiteral("language"), language);
    o.insert(QStringLiteral("sourceType"), rawValue(sourceType));
    // Unset optionals leave their key out entirely, which fromJson reads back as unset.
    if (fileURL)
        o.insert(QStringLiteral("fileURL"), fileURL->toString(QUrl::FullyEncoded));
    if (embeddedIndex)
        o.insert(QStringLiteral("embeddedIndex"), *embeddedIndex);
    return o;
}

SubtitleTrack SubtitleTrack::fromJson(const QJsonObject &o)
{
    // Requires the key to hold a string; an empty string passes, while a number, a null or a
    // missing key throws.
    auto text = [&](const char *key) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString())
            throw DecodingError(QStringLiteral("SubtitleTrack: missing or invalid \"%1\"").arg(QLatin1String(key)));
        return v.toString();
    };
    SubtitleTrack t;
    t.id = text("id");
    t.name = text("name");
    t.languageCode = text("languageCode");
    t.language = text("language");
    const auto type = sourceTypeFromRawValue(text("sourceType"));
    if (!type)
        throw DecodingError(QStringLiteral("SubtitleTrack: unknown sourceType"));
    t.sourceType = *type;
    // Missing and null both mean no file; only a value of another type is an error.
    const QJsonValue url = o.value(QLatin1String("fileURL"));
    if (url.isString())
        t.fileURL = QUrl(url.toString());
    else if (!url.isUndefined() && !url.isNull())
        throw DecodingError(QStringLiteral("SubtitleTrack: invalid \"fileURL\""));
    const QJsonValue index = o.value(QLatin1String("embeddedIndex"));
    if (index.isDouble())
        t.embeddedIndex = index.toInt();
    else if (!index.isUndefined() && !index.isNull())
        throw DecodingError(QStringLiteral("SubtitleTrack: invalid \"embeddedIndex\""));
    return t;
}

} // namespace kalvane

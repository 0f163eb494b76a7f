/*
 * Reads one movie entry from JSON with differing strictness per member, and writes doubles as
 * text. The stream id and name must be there with the right type. The optional strings and the
 * TMDB id may be missing or null, but throw when they hold another type. Rating and year take a
 * string or a number and are left unset for anything else.
 */
#include "model/VodItem.h"

#include "model/Error.h"

#include <QJsonValue>
#include <QVariant>
#include <QLocale>
#include <cmath>

namespace kalvane {

namespace {

std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // Integers are kept exact; going through double would round large ids.
    const QVariant exact = v.toVariant();
    if (exact.metaType().id() == QMetaType::LongLong)
        return exact.toLongLong();
    const double d = v.toDouble();
    // The range is that of qint64: -2^63 fits, while 2^63 is a double just past the largest value,
    // so the upper bound is exclusive. Converting outside it would be undefined. 5.0 gives 5; 5.5
    // gives nothing.
    if (!std::isfinite(d) || std::floor(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return std::nullopt;
    return qint64(d);
}

std::optional<QString> optionalString(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw DecodingError(QStringLiteral("Expected to decode String for key \"%1\".").arg(QLatin1String(key)));
    return v.toString();
}

} // namespace

QString shortestDecimalText(double value)
{
    // Whole values below 1e16 fit qint64 exactly, so 7 becomes "7.0". The integer drops the sign
    // of negative zero, so it is put back to give "-0.0".
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e16) {
        const QString sign = std::signbit(value) && value == 0 ? QStringLiteral("-") : QString();
        return sign + QString::number(qint64(value)) + QStringLiteral(".0");
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

VodItem VodItem::fromJson(const QJsonObject &o)
{
    VodItem item;
    const QJsonValue id = o.value(QLatin1String("stream_id"));
    // Only a missing key ends here; an explicit null goes on to wholeNumber and fails as a wrong
    // type.
    if (id.isUndefined())
        throw DecodingError(QStringLiteral("No value associated with key \"stream_id\"."));
    auto idNumber = wholeNumber(id);
    if (!idNumber)
        throw DecodingError(QStringLiteral("Expected to decode Int for key \"stream_id\"."));
    item.streamId = *idNumber;

    const QJsonValue name = o.value(QLatin1String("name"));
    if (name.isUndefined())
        throw DecodingError(QStringLiteral("No value associated with key \"name\"."));
    if (!name.isString())
        throw DecodingError(QStringLiteral("Expected to decode String for key \"name\"."));
    item.name = name.toString();

    item.description = optionalString(o, "description");
    item.streamIcon = optionalString(o, "stream_icon");
    item.categoryId = optionalString(o, "category_id");
    item.categoryName = optionalString(o, "category_name");
    item.containerExtension = optionalString(o, "container_extension");
    item.duration = optionalString(o, "duration");
    item.genre = optionalString(o, "genre");

    const QJsonValue tmdb = o.value(QLatin1String("tmdb_id"));
    if (!tmdb.isUndefined() && !tmdb.isNull()) {
        auto n = wholeNumber(tmdb);
        if (!n)
            throw DecodingError(QStringLiteral("Expected to decode Int for key \"tmdb_id\"."));
        item.tmdbId = n;
    }

    const QJsonValue rating = o.value(QLatin1String("rating"));
    // A string is kept as sent, so "8" stays "8" while the number 8 becomes "8.0".
    if (rating.isString())
        item.rating = rating.toString();
    else if (rating.isDouble())
        item.rating = shortestDecimalText(rating.toDouble());

    const QJsonValue year = o.value(QLatin1String("year"));
    // The number 2014 becomes "2014"; 2014.5 is not whole and leaves the year unset without an
    // error.
    if (year.isString())
        item.year = year.toString();
    else if (auto y = wholeNumber(year))
        item.year = QString::number(*y);

    return item;
}

} // namespace kalvane

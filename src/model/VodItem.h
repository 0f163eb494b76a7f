#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace kalvane {

// One entry of the Xtream movie list, read with lenient rating and year.
struct VodItem
{
    qint64 streamId = 0;
    QString name;
    std::optional<QString> description;
    std::optional<QString> streamIcon;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    std::optional<QString> containerExtension;
    std::optional<QString> rating;
    std::optional<QString> year;
    std::optional<QString> duration;
    std::optional<QString> genre;
    std::optional<qint64> tmdbId;

    // Throws DecodingError for the first member that fails.
    static VodItem fromJson(const QJsonObject &object);
};

// Shortest decimal text that reads back as the same double, ".0" on whole values.
QString shortestDecimalText(double value);

} // namespace kalvane

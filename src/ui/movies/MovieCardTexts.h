#pragma once

#include "model/Movie.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kalvane::moviecards {

// "%lld" of the year; empty without one.
QString yearText(const std::optional<qint64> &year);
// "%.1f" (full stop, one decimal); empty unless the rating is a number above 0.
QString ratingText(const std::optional<double> &rating);
// The first two genres joined by " · "; empty for none.
QString genreLine(const QStringList &genres);

// The last item of a poster card's details row: the fetched genres in the
// accent colour, else the category name dimmed, else nothing.
struct DetailLine
{
    QString text;
    bool isGenre = false;
};
DetailLine detailLine(const QStringList &fetchedGenres, const std::optional<QString> &categoryName);

// "4K" when the title, or else the category name, holds "4K" (exact case); "HD" otherwise.
QString qualityBadge(const QString &title, const std::optional<QString> &categoryName);

} // namespace kalvane::moviecards

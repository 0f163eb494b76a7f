/*
 * Turns a movie's optional fields into the short strings a card draws, leaving year and rating
 * formatting to the shared infopanel helpers.
 */
#include "ui/movies/MovieCardTexts.h"

#include "ui/main/InfoPanelFacts.h"

namespace kalvane::moviecards {

QString yearText(const std::optional<qint64> &year)
{
    return infopanel::yearText(year);
}

QString ratingText(const std::optional<double> &rating)
{
    return infopanel::ratingText(rating);
}

QString genreLine(const QStringList &genres)
{
    // mid() stops at the end of the list, so a single genre comes out without a separator.
    return genres.mid(0, 2).join(QStringLiteral(" \u00B7 "));
}

DetailLine detailLine(const QStringList &fetchedGenres, const std::optional<QString> &categoryName)
{
    if (!fetchedGenres.isEmpty())
        return {genreLine(fetchedGenres), true};
    // An empty category name counts as a missing one and falls through to the blank line.
    if (categoryName && !categoryName->isEmpty())
        return {*categoryName, false};
    return {};
}

QString qualityBadge(const QString &title, const std::optional<QString> &categoryName)
{
    const QString k4 = QStringLiteral("4K");
    if (title.contains(k4) || categoryName.value_or(QString()).contains(k4))
        return k4;
    return QStringLiteral("HD");
}

} // namespace kalvane::moviecards

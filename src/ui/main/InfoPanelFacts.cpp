/*
 * Turns the focused series into display texts keyed by name for the info panel. facts gathers the
 * map from the small text helpers, and a missing year, rating or season count becomes an empty
 * text under a key that is still present.
 */
#include "ui/main/InfoPanelFacts.h"

#include "app/LanguageManager.h"

#include <cmath>

namespace kalvane::infopanel {

namespace {
// Without a language manager the key itself is shown.
QString text(const LanguageManager *lang, const QString &key)
{
    return lang ? lang->localized(key) : key;
}
} // namespace

QString yearText(const std::optional<qint64> &year)
{
    return year ? QString::number(*year) : QString();
}

QString ratingText(const std::optional<double> &rating)
{
    // Infinity and NaN are turned away before formatting, as are zero and negative ratings; 7
    // gives "7.0".
    if (!rating || !std::isfinite(*rating) || !(*rating > 0))
        return {};
    return QString::asprintf("%.1f", *rating);
}

QString seasonsText(qsizetype count, const LanguageManager *lang)
{
    if (count <= 0)
        return {};
    if (count == 1)
        return text(lang, QStringLiteral("info.season_single"));
    const QString key = QStringLiteral("info.seasons");
    return lang ? lang->formatCount(key, count) : key;
}

QVariantMap facts(ContentTab tab, const std::optional<Series> &series, const LanguageManager *lang)
{
    if (tab != ContentTab::Series || !series)
        return {};
    const Series &s = *series;
    return {
        {QStringLiteral("title"), s.title},
        {QStringLiteral("year"), yearText(s.year)},
        {QStringLiteral("rating"), ratingText(s.rating)},
        {QStringLiteral("seasons"), seasonsText(s.seasons.size(), lang)},
        {QStringLiteral("genres"), s.genres.join(QStringLiteral(", "))},
        {QStringLiteral("description"), s.description},
        {QStringLiteral("hint"), text(lang, QStringLiteral("info.hint_episodes"))},
        {QStringLiteral("seriesId"), s.id.toString(QUuid::WithoutBraces)},
    };
}

} // namespace kalvane::infopanel

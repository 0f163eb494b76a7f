#include "ui/series/SeriesTexts.h"

#include "app/LanguageManager.h"
#include "ui/main/InfoPanelFacts.h"

namespace kalvane::seriestexts {

QString ratingText(const std::optional<double> &rating)
{
    return infopanel::ratingText(rating);
}

QString yearText(const std::optional<qint64> &year)
{
    return infopanel::yearText(year);
}

QString genresText(const QStringList &genres)
{
    return genres.join(QStringLiteral("  \u00B7  "));
}

QString seasonsCountText(int count)
{
    return LanguageManager::shared()->formatCount(QStringLiteral("series.seasons_count"), count);
}

QString durationText(const std::optional<qint64> &minutes)
{
    if (!minutes)
        return {};
    // Episodes keep their running time in minutes already.
    return LanguageManager::shared()->format(QStringLiteral("series.duration_min"), {*minutes});
}

QString nextEpisodeText(const Episode &episode)
{
    return QStringLiteral("Ep. ") + QString::number(episode.number) + QStringLiteral(": ") + episode.title;
}

QString seasonBadgeText(int count)
{
    return count == 1 ? QStringLiteral("1 Season") : QString::number(count) + QStringLiteral(" Seasons");
}

QString seasonsFactText(int count, const LanguageManager *language)
{
    return infopanel::seasonsText(count, language ? language : LanguageManager::shared());
}

} // namespace kalvane::seriestexts

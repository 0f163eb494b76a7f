/*
 * Builds the display strings for series, seasons and episodes as free functions without state of
 * their own. Rating, year and the season fact are delegated to infopanel, the counted and filled
 * texts come from LanguageManager in its current language, and the rest is assembled here.
 */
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

QString episodeCardTitle(const QString &title, const QString &seriesTitle)
{
    const QString name = seriesTitle.trimmed();
    const QString text = title.trimmed();
    if (name.isEmpty() || !text.startsWith(name, Qt::CaseInsensitive))
        return title;
    // For the series "Lights" and the title "Lights: S1E2 - Dawn", i starts at 6, the loop skips
    // the colon and the space, and "S1E2 - Dawn" remains.
    qsizetype i = name.size();
    // Only a whole name: "Lights" does not take the front of "Lightship".
    if (i < text.size() && text[i].isLetterOrNumber())
        return title;
    while (i < text.size() && (text[i].isSpace() || text[i] == QLatin1Char('-') || text[i] == QChar(0x2013)
                               || text[i] == QChar(0x2014) || text[i] == QLatin1Char(':')
                               || text[i] == QLatin1Char('|') || text[i] == QLatin1Char('.')))
        ++i;
    const QString rest = text.mid(i);
    // A title that is nothing but the series name would leave an empty card, so it is kept whole.
    return rest.isEmpty() ? title : rest;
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
    return LanguageManager::shared()->format(QStringLiteral("series.episode_number_title"), {episode.number, episode.title});
}

QString seasonBadgeText(int count)
{
    // These words are fixed English and do not follow the chosen language. A count of 0 reads "0
    // Seasons".
    return count == 1 ? QStringLiteral("1 Season") : QString::number(count) + QStringLiteral(" Seasons");
}

QString seasonsFactText(int count, const LanguageManager *language)
{
    // A null language means the shared manager.
    return infopanel::seasonsText(count, language ? language : LanguageManager::shared());
}

} // namespace kalvane::seriestexts

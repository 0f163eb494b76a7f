#pragma once

#include "model/Movie.h"

#include <QString>
#include <optional>

namespace kalvane {
class LanguageManager;
}

namespace kalvane::seriestexts {

// "%.1f" as C prints it; empty when absent or not above 0.
QString ratingText(const std::optional<double> &rating);
// The year in decimal; empty when absent.
QString yearText(const std::optional<qint64> &year);
// Genres joined by two spaces, a middle dot and two spaces.
QString genresText(const QStringList &genres);
// "series.seasons_count" in the plural form for the number of seasons.
QString seasonsCountText(int count);
// "series.duration_min" filled with the stored minutes.
QString durationText(const std::optional<qint64> &minutes);
// An episode's title on its card: without the series' name in front
// ("Show - S1E1 - Pilot" reads "S1E1 - Pilot"), so the two lines the card
// has are not spent on the name the sheet already shows.
QString episodeCardTitle(const QString &title, const QString &seriesTitle);
// "Ep. N: title" for the next-episode offer.
QString nextEpisodeText(const Episode &episode);
// "1 Season" / "N Seasons" for the poster badge.
QString seasonBadgeText(int count);
// The carousel card's season fact: "info.season_single" for one,
// "info.seasons" filled with the number for more, empty for none.
QString seasonsFactText(int count, const LanguageManager *language);

} // namespace kalvane::seriestexts

/*
 * Defines equality for movies, episodes, seasons and series, member by member and starting with
 * the id. Texts and addresses go through Compare.h, so differently composed accents do not make
 * two values unequal. The operators nest: a series compares its seasons in order and each season
 * its episodes, so a change in one episode makes the whole series unequal.
 */
#include "model/Movie.h"

#include "model/Compare.h"

namespace kalvane {

namespace {
// Numeric equality: -0 equals 0, NaN equals nothing.
bool realEquals(const std::optional<double> &a, const std::optional<double> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Two absent ratings are equal, but a NaN rating makes a record unequal even to its own copy.
    return !a || *a == *b;
}
} // namespace

bool operator==(const Movie &a, const Movie &b)
{
    // Genres are compared in order, so the same genres listed differently make two movies unequal.
    return a.id == b.id
        && textEquals(a.title, b.title)
        && urlEquals(a.posterURL, b.posterURL)
        && textEquals(a.description, b.description)
        && a.year == b.year
        && realEquals(a.rating, b.rating)
        && a.duration == b.duration
        && textEquals(a.genres, b.genres)
        && urlEquals(a.videoURL, b.videoURL)
        && textEquals(a.originalCmd, b.originalCmd)
        && textEquals(a.categoryId, b.categoryId)
        && textEquals(a.categoryName, b.categoryName)
        && a.tmdbId == b.tmdbId
        && textEquals(a.streamId, b.streamId)
        && a.isFavorite == b.isFavorite;
}

bool operator==(const Episode &a, const Episode &b)
{
    // The addresses are QUrl here, not UrlText, so comparing them writes out both URLs in full;
    // the chain gets there only when the members before them agree.
    return a.id == b.id
        && a.number == b.number
        && textEquals(a.title, b.title)
        && textEquals(a.description, b.description)
        && urlEquals(a.thumbnailURL, b.thumbnailURL)
        && a.duration == b.duration
        && urlEquals(a.videoURL, b.videoURL)
        && textEquals(a.fileId, b.fileId)
        && textEquals(a.episodeId, b.episodeId)
        && a.seriesId == b.seriesId
        && a.seasonNumber == b.seasonNumber
        && a.episodeNumber == b.episodeNumber
        && textEquals(a.cmd, b.cmd);
}

bool operator==(const Season &a, const Season &b)
{
    // A missing name and an empty name count as different.
    return a.id == b.id && a.number == b.number && textEquals(a.name, b.name)
        && listEquals(a.episodes, b.episodes);
}

bool operator==(const Series &a, const Series &b)
{
    return a.id == b.id
        && textEquals(a.title, b.title)
        && urlEquals(a.posterURL, b.posterURL)
        && urlEquals(a.backdropURL, b.backdropURL)
        && textEquals(a.description, b.description)
        && a.year == b.year
        && realEquals(a.rating, b.rating)
        && textEquals(a.genres, b.genres)
        && listEquals(a.seasons, b.seasons)
        && a.seriesId == b.seriesId
        && textEquals(a.categoryName, b.categoryName)
        && textEquals(a.categoryId, b.categoryId)
        && a.isFavorite == b.isFavorite;
}

} // namespace kalvane

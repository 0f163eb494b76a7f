#pragma once

#include "model/Channel.h"
#include "model/Movie.h"
#include "sources/SourceCategories.h"
#include "ui/main/ContentTab.h"
#include "ui/main/LoweredTexts.h"
#include "ui/main/MovieGenreIndex.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>
#include <functional>
#include <optional>

namespace kalvane {

struct VodEnrichment;

enum class MovieFilterMode { all, genre, rating };

// Filtering of the content area. Every result is a vector of row numbers into
// the source manager's lists, in source order unless a rating sort applies.
// Lower-cased texts are made once per published batch by the caller.
namespace pipelines {

inline const QString favoritesMarker = QStringLiteral("favorites");

struct ChannelRows
{
    QVector<int> category; // before the search
    QVector<int> visible;  // after the search
};

ChannelRows channelRows(const QList<Channel> &channels, const QList<Category> &categories,
                        const QHash<QUuid, int> &rowById, const PackedTexts &lowerNames, ContentTab tab,
                        const std::optional<QString> &category, const QString &search);

struct MovieQuery
{
    std::optional<QString> category;
    QString search;
    MovieFilterMode mode = MovieFilterMode::all;
    std::optional<QString> genre;
    std::optional<QString> ratingBucket;
    QString favoritesSourceKey;
};

struct MovieRows
{
    QVector<int> category; // before search and filters
    QVector<int> visible;
};

using EnrichmentFinder = std::function<const VodEnrichment *(const QString &streamId)>;

MovieRows movieRows(const QList<Movie> &movies, const QList<VODCategory> &vodCategories,
                    const QSet<QString> &favoriteKeys, const PackedTexts &lowerTitles,
                    const InternedTexts &lowerCategoryNames, const EnrichmentFinder &enrichment,
                    const MovieQuery &query);
// The same, with the genres read from the index (rows of `movies`).
MovieRows movieRows(const QList<Movie> &movies, const QList<VODCategory> &vodCategories,
                    const QSet<QString> &favoriteKeys, const PackedTexts &lowerTitles,
                    const InternedTexts &lowerCategoryNames, const MovieGenreIndex &genres,
                    const MovieQuery &query);

// Whether a movie's title or category name holds the lower-cased `needle`.
bool movieMatchesSearch(const QList<Movie> &movies, const PackedTexts &lowerTitles,
                        const InternedTexts &lowerCategoryNames, int row, const QString &needle);

// Lowest rating a bucket admits: "9+" 9, "8+" 8, "7+" 7, anything else 6.
double ratingBucketLowerBound(const QString &bucket);

QVector<int> seriesRows(const QList<Series> &series, const QList<SeriesCategory> &seriesCategories,
                        const PackedTexts &lowerTitles, const InternedTexts &lowerCategoryNames,
                        const InternedTextLists &lowerGenres, const std::optional<QString> &category,
                        const QString &search);

// The category's name within the tab's own categories; none for "all" or
// "favorites" or when nothing matches (the caller supplies those texts).
std::optional<QString> categoryName(ContentTab tab, const std::optional<QString> &category,
                                    const QList<Category> &categories, const QList<VODCategory> &vodCategories,
                                    const QList<SeriesCategory> &seriesCategories);

// "<raw tab>_<category or all>_<stored mode>".
QString channelLayoutIdentity(ContentTab tab, const std::optional<QString> &category, const QString &storedMode);
// "movies_<category or all>_<stored mode>".
QString movieLayoutIdentity(const std::optional<QString> &category, const QString &storedMode);
// "series_<category or all>_<stored mode>_<search>".
QString seriesLayoutIdentity(const std::optional<QString> &category, const QString &storedMode,
                             const QString &search);

} // namespace pipelines
} // namespace kalvane

/*
 * Turns the source's channel, movie and series lists into vectors of row numbers for the content
 * area, and builds the strings that identify its layouts. Each list function first gathers the
 * rows of the chosen category and then narrows them by the search; movies also pass through a
 * genre filter, or a rating filter and sort. Searches read lower-cased texts that the caller
 * prepared under the same row numbers, and lower-case the item itself for a row beyond the end of
 * those texts. No state is kept between calls, so the lists, texts and indexes passed in must
 * agree on their rows.
 */
#include "ui/main/ContentPipelines.h"

#include "model/UserSource.h"
#include "providers/xtream/VodEnrichment.h"
#include "sources/SourceManager.h"

#include <algorithm>
#include <cmath>

namespace kalvane::pipelines {

namespace {

// Compares the text form of the UUID, so the id must be spelled as uuidText writes it. The result
// points into the caller's list and holds only while that list is unchanged.
const Category *findCategory(const QList<Category> &categories, const QString &id)
{
    for (const Category &c : categories)
        if (uuidText(c.id) == id)
            return &c;
    return nullptr;
}

template<typename C>
const C *findById(const QList<C> &list, const QString &id)
{
    for (const C &c : list)
        if (c.id == id)
            return &c;
    return nullptr;
}

} // namespace

ChannelRows channelRows(const QList<Channel> &channels, const QList<Category> &categories,
                        const QHash<QUuid, int> &rowById, const PackedTexts &lowerNames, ContentTab tab,
                        const std::optional<QString> &category, const QString &search)
{
    ChannelRows out;
    const bool catchup = tab == ContentTab::Catchup;
    const int n = int(channels.size());
    // An id that matches no category leaves this null, and the branch below then lists the whole
    // tab rather than nothing. The favorites marker is not an id, so it skips the lookup.
    const Category *found = category && *category != favoritesMarker ? findCategory(categories, *category) : nullptr;
    if (found) {
        out.category.reserve(found->channels.size());
        for (const Channel &c : found->channels) {
            // The category holds its own channel entries, so each is mapped by id to its row in
            // the full list. This keeps the category's order, and the rows need not ascend. The
            // range check drops channels missing from the map or mapped past the end of the list.
            const int row = rowById.value(c.id, -1);
            if (row < 0 || row >= n)
                continue;
            // The catch-up flag is read from the full list, not from the category's entry.
            if (catchup && !channels[row].catchupSupported)
                continue;
            out.category.append(row);
        }
    } else {
        const bool favorites = category && *category == favoritesMarker;
        out.category.reserve(n);
        for (int i = 0; i < n; ++i) {
            const Channel &c = channels[i];
            if (catchup && !c.catchupSupported)
                continue;
            if (favorites && !c.isFavorite)
                continue;
            out.category.append(i);
        }
    }
    if (search.isEmpty()) {
        out.visible = out.category;
        return out;
    }
    const QString needle = search.toLower();
    for (int row : std::as_const(out.category)) {
        // With 100 prepared names, row 120 is still searched, by lower-casing its name here.
        // Without the size test, at() would be asked for a row it does not hold.
        const bool hit = row < lowerNames.size() ? lowerNames.at(row).contains(needle)
                                                 : channels[row].name.toLower().contains(needle);
        if (hit)
            out.visible.append(row);
    }
    return out;
}

double ratingBucketLowerBound(const QString &bucket)
{
    if (bucket == QLatin1String("9+"))
        return 9;
    if (bucket == QLatin1String("8+"))
        return 8;
    if (bucket == QLatin1String("7+"))
        return 7;
    return 6;
}

bool movieMatchesSearch(const QList<Movie> &movies, const PackedTexts &lowerTitles,
                        const InternedTexts &lowerCategoryNames, int row, const QString &needle)
{
    const bool hit = row < lowerTitles.size() ? lowerTitles.at(row).contains(needle)
                                              : movies[row].title.toLower().contains(needle);
    // The category name is looked at only when the title misses. A movie without one counts as
    // having an empty name, which no non-empty needle matches.
    return hit
        || (row < lowerCategoryNames.size() ? lowerCategoryNames.at(row)
                                            : movies[row].categoryName.value_or(QString()).toLower())
               .contains(needle);
}

namespace {

// `hasGenre(row)` is asked only in genre mode with a genre chosen.
template<typename HasGenre>
MovieRows filterMovies(const QList<Movie> &movies, const QList<VODCategory> &vodCategories,
                       const QSet<QString> &favoriteKeys, const PackedTexts &lowerTitles,
                       const InternedTexts &lowerCategoryNames, const HasGenre &hasGenre, const MovieQuery &q)
{
    MovieRows out;
    const int n = int(movies.size());
    out.category.reserve(n);
    if (!q.category) {
        for (int i = 0; i < n; ++i)
            out.category.append(i);
    } else if (*q.category == favoritesMarker) {
        for (int i = 0; i < n; ++i)
            if (favoriteKeys.contains(SourceManager::movieFavoriteKey(q.favoritesSourceKey, movies[i])))
                out.category.append(i);
    } else if (const VODCategory *cat = findById(vodCategories, *q.category)) {
        // Movies carry their category's name, not its id, so the match is by exact name. Two
        // categories with the same name list the same movies, and a movie without a category name
        // appears in neither.
        for (int i = 0; i < n; ++i)
            if (movies[i].categoryName && *movies[i].categoryName == cat->name)
                out.category.append(i);
    } else {
        for (int i = 0; i < n; ++i)
            out.category.append(i);
    }

    // Works on a copy, so that out.category keeps the rows from before the search and filters.
    QVector<int> rows = out.category;
    if (!q.search.isEmpty()) {
        const QString needle = q.search.toLower();
        QVector<int> kept;
        for (int row : std::as_const(rows))
            if (movieMatchesSearch(movies, lowerTitles, lowerCategoryNames, row, needle))
                kept.append(row);
        rows = std::move(kept);
    }

    // Genre mode with no genre chosen leaves the rows as they are. Testing q.genre here is also
    // what lets hasGenre dereference it.
    if (q.mode == MovieFilterMode::genre && q.genre) {
        QVector<int> kept;
        for (int row : std::as_const(rows))
            if (hasGenre(row))
                kept.append(row);
        rows = std::move(kept);
    } else if (q.mode == MovieFilterMode::rating) {
        if (q.ratingBucket) {
            const double bound = ratingBucketLowerBound(*q.ratingBucket);
            QVector<int> kept;
            for (int row : std::as_const(rows)) {
                // A chosen bucket drops unrated movies, and NaN ratings too, since NaN >= bound is
                // false. Without a bucket both stay in the list.
                const auto &r = movies[row].rating;
                if (r && *r >= bound)
                    kept.append(row);
            }
            rows = std::move(kept);
        }
        // Missing and NaN ratings sort as 0. A NaN reaching the comparison would break the strict
        // weak ordering that std::stable_sort requires.
        auto ratingOf = [&](int row) {
            const auto &r = movies[row].rating;
            return r && !std::isnan(*r) ? *r : 0.0;
        };
        // Highest rating first, with equal ratings left in source order: rows 0 to 3 rated 7,
        // none, 9 and 7 come out as 2, 0, 3, 1.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return ratingOf(a) > ratingOf(b); });
    }
    out.visible = std::move(rows);
    return out;
}

} // namespace

MovieRows movieRows(const QList<Movie> &movies, const QList<VODCategory> &vodCategories,
                    const QSet<QString> &favoriteKeys, const PackedTexts &lowerTitles,
                    const InternedTexts &lowerCategoryNames, const EnrichmentFinder &enrichment,
                    const MovieQuery &q)
{
    auto hasGenre = [&](int row) {
        const Movie &m = movies[row];
        // Enrichment is found by stream id, so a movie without one never matches a genre. The
        // finder is tested because calling an empty std::function throws.
        if (!m.streamId || !enrichment)
            return false;
        const VodEnrichment *e = enrichment(*m.streamId);
        return e && e->genres.contains(*q.genre);
    };
    return filterMovies(movies, vodCategories, favoriteKeys, lowerTitles, lowerCategoryNames, hasGenre, q);
}

MovieRows movieRows(const QList<Movie> &movies, const QList<VODCategory> &vodCategories,
                    const QSet<QString> &favoriteKeys, const PackedTexts &lowerTitles,
                    const InternedTexts &lowerCategoryNames, const MovieGenreIndex &genres, const MovieQuery &q)
{
    // The genre is resolved to its id once, so each row is tested by number instead of text. The
    // -1 is never used for a test, as filterMovies asks hasGenre only when a genre is chosen.
    const int id = q.genre ? genres.genreId(*q.genre) : -1;
    auto hasGenre = [&genres, id](int row) { return genres.has(row, id); };
    return filterMovies(movies, vodCategories, favoriteKeys, lowerTitles, lowerCategoryNames, hasGenre, q);
}

QVector<int> seriesRows(const QList<Series> &series, const QList<SeriesCategory> &seriesCategories,
                        const PackedTexts &lowerTitles, const InternedTexts &lowerCategoryNames,
                        const InternedTextLists &lowerGenres, const std::optional<QString> &category,
                        const QString &search)
{
    QVector<int> rows;
    const int n = int(series.size());
    rows.reserve(n);
    if (!category) {
        for (int i = 0; i < n; ++i)
            rows.append(i);
    } else if (*category == favoritesMarker) {
        for (int i = 0; i < n; ++i)
            if (series[i].isFavorite)
                rows.append(i);
    } else if (const SeriesCategory *cat = findById(seriesCategories, *category)) {
        for (int i = 0; i < n; ++i)
            if (series[i].categoryName && *series[i].categoryName == cat->name)
                rows.append(i);
    } else {
        // An unknown category id lists all series, as it does for channels and movies.
        for (int i = 0; i < n; ++i)
            rows.append(i);
    }
    if (search.isEmpty())
        return rows;
    const QString needle = search.toLower();
    QVector<int> kept;
    for (int row : std::as_const(rows)) {
        const Series &s = series[row];
        bool hit = row < lowerTitles.size() ? lowerTitles.at(row).contains(needle) : s.title.toLower().contains(needle);
        // Title, category name and genres are tried in that order, and the first hit ends the
        // search for this row.
        if (!hit)
            hit = (row < lowerCategoryNames.size() ? lowerCategoryNames.at(row)
                                                   : s.categoryName.value_or(QString()).toLower())
                      .contains(needle);
        if (!hit) {
            const QStringList genres = row < lowerGenres.size() ? lowerGenres.at(row) : QStringList();
            for (const QString &g : genres)
                if (g.contains(needle)) {
                    hit = true;
                    break;
                }
            // Only rows beyond the prepared genres get here. A row that has prepared genres, even
            // an empty list, is not tried again.
            if (!hit && row >= lowerGenres.size())
                for (const QString &g : s.genres)
                    if (g.toLower().contains(needle)) {
                        hit = true;
                        break;
                    }
        }
        if (hit)
            kept.append(row);
    }
    return kept;
}

std::optional<QString> categoryName(ContentTab tab, const std::optional<QString> &category,
                                    const QList<Category> &categories, const QList<VODCategory> &vodCategories,
                                    const QList<SeriesCategory> &seriesCategories)
{
    if (!category || *category == favoritesMarker)
        return std::nullopt;
    // The id is looked up only in the lists of the given tab, so an id belonging to another tab's
    // category falls through to no name.
    switch (tab) {
    case ContentTab::Live:
    case ContentTab::Catchup:
        if (const Category *c = findCategory(categories, *category))
            return c->name;
        break;
    case ContentTab::Movies:
        if (const VODCategory *c = findById(vodCategories, *category))
            return c->name;
        break;
    case ContentTab::Series:
        if (const SeriesCategory *c = findById(seriesCategories, *category))
            return c->name;
        break;
    }
    return std::nullopt;
}

QString channelLayoutIdentity(ContentTab tab, const std::optional<QString> &category, const QString &storedMode)
{
    return rawValue(tab) + QLatin1Char('_') + category.value_or(QStringLiteral("all")) + QLatin1Char('_')
        + storedMode;
}

QString movieLayoutIdentity(const std::optional<QString> &category, const QString &storedMode)
{
    // With no category and a stored mode of "grid" this gives "movies_all_grid".
    return QStringLiteral("movies_") + category.value_or(QStringLiteral("all")) + QLatin1Char('_') + storedMode;
}

QString seriesLayoutIdentity(const std::optional<QString> &category, const QString &storedMode,
                             const QString &search)
{
    // The search goes in exactly as typed, so each edit gives a new identity: "series_all_grid_"
    // when empty, then "series_all_grid_D" after typing D.
    return QStringLiteral("series_") + category.value_or(QStringLiteral("all")) + QLatin1Char('_') + storedMode
        + QLatin1Char('_') + search;
}

} // namespace kalvane::pipelines

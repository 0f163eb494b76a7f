/*
 * Counts channels, movies and series for the sidebar and turns the counts into the rows of a tab.
 * The recount methods start again from zero, while the add methods count just a range of appended
 * items, so a range must be passed once or it is counted twice. The lists are handed in at each
 * call and not kept. rows() reads the stored counts, so they have to be brought up to date before
 * it is called.
 */
#include "ui/sidebar/SidebarCounts.h"

#include "sources/SourceManager.h"
#include "model/UserSource.h"

#include <algorithm>

namespace kalvane {

namespace {

// A null list reads as an empty one. The static list lives on after the call, so the returned
// reference stays valid.
template<typename T>
const QList<T> &orEmpty(const QList<T> *list)
{
    static const QList<T> empty;
    return list ? *list : empty;
}

// Indices clamped to the list, so a stale range never reads past its end.
std::pair<int, int> clampRange(int first, int last, qsizetype size)
{
    // With 5 items, 3 to 9 becomes 3 to 4. An empty list gives a last index of -1, so the callers'
    // loops do not run.
    return {std::max(first, 0), int(std::min<qsizetype>(last, size - 1))};
}

} // namespace

void SidebarCounts::countChannel(const Channel &c)
{
    ++m_channels;
    if (c.isFavorite)
        ++m_channelFav;
    if (c.catchupSupported) {
        ++m_catchup;
        if (c.isFavorite)
            ++m_catchupFav;
    }
}

void SidebarCounts::recountChannels(const CatalogueLists &l)
{
    m_channels = m_channelFav = m_catchup = m_catchupFav = 0;
    for (const Channel &c : orEmpty(l.channels))
        countChannel(c);
}

void SidebarCounts::addChannels(const CatalogueLists &l, int first, int last)
{
    const auto &list = orEmpty(l.channels);
    const auto [from, to] = clampRange(first, last, list.size());
    for (int i = from; i <= to; ++i)
        countChannel(list[i]);
}

void SidebarCounts::recountChannelCategories(const CatalogueLists &l)
{
    const auto &cats = orEmpty(l.categories);
    // Counts are held by position in the category list, and rows() reads them by the same index. A
    // reordered list therefore needs this pass again.
    m_catchupPerCategory.resize(cats.size());
    for (qsizetype i = 0; i < cats.size(); ++i) {
        const auto &channels = cats[i].channels;
        m_catchupPerCategory[i] = int(std::count_if(channels.cbegin(), channels.cend(),
                                                    [](const Channel &c) { return c.catchupSupported; }));
    }
}

bool SidebarCounts::isFavoriteMovie(const CatalogueLists &l, const Movie &m) const
{
    // Checked first so that no key is built for each movie when there are no favourites.
    if (!l.favoriteMovieKeys || l.favoriteMovieKeys->isEmpty())
        return false;
    return l.favoriteMovieKeys->contains(SourceManager::movieFavoriteKey(l.favoritesSourceKey, m));
}

void SidebarCounts::recountMovies(const CatalogueLists &l)
{
    m_movies = m_movieFav = 0;
    m_moviesByCategory.clear();
    // The whole list is added as one range; an empty list passes -1 as its end and adds nothing.
    addMovies(l, 0, int(orEmpty(l.movies).size()) - 1);
}

void SidebarCounts::addMovies(const CatalogueLists &l, int first, int last)
{
    const auto &list = orEmpty(l.movies);
    const auto [from, to] = clampRange(first, last, list.size());
    for (int i = from; i <= to; ++i) {
        const Movie &m = list[i];
        ++m_movies;
        // A movie without a category counts in the total only.
        if (m.categoryName)
            ++m_moviesByCategory[*m.categoryName];
        if (isFavoriteMovie(l, m))
            ++m_movieFav;
    }
}

// Renews just the favourite total; the movie total and the counts by category do not depend on the
// keys.
void SidebarCounts::recountMovieFavorites(const CatalogueLists &l)
{
    m_movieFav = 0;
    if (!l.favoriteMovieKeys || l.favoriteMovieKeys->isEmpty())
        return;
    for (const Movie &m : orEmpty(l.movies)) {
        if (isFavoriteMovie(l, m))
            ++m_movieFav;
    }
}

void SidebarCounts::recountSeries(const CatalogueLists &l)
{
    m_series = m_seriesFav = 0;
    m_seriesByCategory.clear();
    addSeries(l, 0, int(orEmpty(l.series).size()) - 1);
}

void SidebarCounts::addSeries(const CatalogueLists &l, int first, int last)
{
    const auto &list = orEmpty(l.series);
    const auto [from, to] = clampRange(first, last, list.size());
    for (int i = from; i <= to; ++i) {
        const Series &s = list[i];
        ++m_series;
        if (s.isFavorite)
            ++m_seriesFav;
        if (s.categoryName)
            ++m_seriesByCategory[*s.categoryName];
    }
}

const QString &SidebarCounts::iconFor(const QString &name) const
{
    auto it = m_icons.find(name);
    if (it == m_icons.end()) {
        // Keeps the cache from growing without limit as names come and go. The reference returned
        // below points into the hash, so callers copy it before the next lookup.
        if (m_icons.size() > 20000)
            m_icons.clear();
        it = m_icons.insert(name, categoryIcon(name));
    }
    return *it;
}

QList<SidebarCategory> SidebarCounts::rows(ContentTab tab, const CatalogueLists &l, const QString &favoritesName,
                                           const QString &allName) const
{
    QList<SidebarCategory> out;
    int favorites = 0;
    int all = 0;
    switch (tab) {
    case ContentTab::Live:
        favorites = m_channelFav;
        all = m_channels;
        break;
    case ContentTab::Catchup:
        favorites = m_catchupFav;
        all = m_catchup;
        break;
    case ContentTab::Movies:
        favorites = m_movieFav;
        all = m_movies;
        break;
    case ContentTab::Series:
        favorites = m_seriesFav;
        all = m_series;
        break;
    }
    // The same two rows lead every tab, with favourites left out at 0. The row for all items has
    // no id, which is also how "no category selected" is stored.
    if (favorites > 0)
        out.append({QStringLiteral("favorites"), favoritesName, QStringLiteral("star.fill"), favorites});
    out.append({std::nullopt, allName, QStringLiteral("square.grid.2x2"), all});

    switch (tab) {
    case ContentTab::Live:
        for (const Category &c : orEmpty(l.categories))
            out.append({uuidText(c.id), c.name, iconFor(c.name), int(c.channels.size())});
        break;
    case ContentTab::Catchup: {
        const auto &cats = orEmpty(l.categories);
        for (qsizetype i = 0; i < cats.size(); ++i) {
            // The category list may have grown since the last recount; a category without a stored
            // count is taken as 0 and left out.
            const int n = i < m_catchupPerCategory.size() ? m_catchupPerCategory[i] : 0;
            if (n > 0)
                out.append({uuidText(cats[i].id), cats[i].name, iconFor(cats[i].name), n});
        }
        break;
    }
    case ContentTab::Movies:
        // Movies are counted by category name, not id, so two categories of the same name show the
        // same number.
        for (const VODCategory &c : orEmpty(l.vodCategories))
            out.append({c.id, c.name, iconFor(c.name), moviesIn(c.name)});
        break;
    case ContentTab::Series:
        for (const SeriesCategory &c : orEmpty(l.seriesCategories))
            out.append({c.id, c.name, iconFor(c.name), seriesIn(c.name)});
        break;
    }
    return out;
}

} // namespace kalvane

#pragma once

#include "model/Channel.h"
#include "model/Movie.h"
#include "sources/SourceCategories.h"
#include "ui/main/ContentTab.h"
#include "ui/sidebar/SidebarCategory.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kalvane {

// The published lists the counts are taken from.
struct CatalogueLists
{
    const QList<Channel> *channels = nullptr;
    const QList<Movie> *movies = nullptr;
    const QList<Series> *series = nullptr;
    const QList<Category> *categories = nullptr;
    const QList<VODCategory> *vodCategories = nullptr;
    const QList<SeriesCategory> *seriesCategories = nullptr;
    const QSet<QString> *favoriteMovieKeys = nullptr;
    QString favoritesSourceKey;
};

// Item counts of the sidebar rows of every tab, kept up to date as the lists
// grow: appended items are counted as they come; a replaced list is counted
// again in one pass (movies and series by category name through a hash).
class SidebarCounts
{
public:
    void recountChannels(const CatalogueLists &l);
    void addChannels(const CatalogueLists &l, int first, int last);
    // Catch-up counts of each live category (its own channel list).
    void recountChannelCategories(const CatalogueLists &l);

    void recountMovies(const CatalogueLists &l);
    void addMovies(const CatalogueLists &l, int first, int last);
    void recountMovieFavorites(const CatalogueLists &l);

    void recountSeries(const CatalogueLists &l);
    void addSeries(const CatalogueLists &l, int first, int last);

    // The rows of one tab: favourites (when any), all, then the categories in
    // list order (catch-up leaves out categories without an archive channel).
    QList<SidebarCategory> rows(ContentTab tab, const CatalogueLists &l, const QString &favoritesName,
                                const QString &allName) const;

    int channelCount() const { return m_channels; }
    int channelFavorites() const { return m_channelFav; }
    int catchupCount() const { return m_catchup; }
    int catchupFavorites() const { return m_catchupFav; }
    int movieCount() const { return m_movies; }
    int movieFavorites() const { return m_movieFav; }
    int seriesCount() const { return m_series; }
    int seriesFavorites() const { return m_seriesFav; }
    int moviesIn(const QString &categoryName) const { return m_moviesByCategory.value(categoryName); }
    int seriesIn(const QString &categoryName) const { return m_seriesByCategory.value(categoryName); }

private:
    void countChannel(const Channel &c);
    bool isFavoriteMovie(const CatalogueLists &l, const Movie &m) const;
    const QString &iconFor(const QString &name) const;

    int m_channels = 0;
    int m_channelFav = 0;
    int m_catchup = 0;
    int m_catchupFav = 0;
    QList<int> m_catchupPerCategory;
    int m_movies = 0;
    int m_movieFav = 0;
    QHash<QString, int> m_moviesByCategory;
    int m_series = 0;
    int m_seriesFav = 0;
    QHash<QString, int> m_seriesByCategory;
    // Category names repeat on every rebuild; their symbols are worked out once.
    mutable QHash<QString, QString> m_icons;
};

} // namespace kalvane

// Prints: channels= movies= full_recount_ms= page_update_ms=<median>/<max>
// A page update is what the sidebar does when a portal delivers 14 more
// items: count them and rebuild the rows of the shown tab.

#include "sources/SourceManager.h"
#include "ui/sidebar/SidebarCounts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace kalvane;

namespace {

// These sizes divide evenly: 200 channels in each live category and 300 movies in each movie
// category.
constexpr int kChannels = 60000;
constexpr int kMovies = 150000;
constexpr int kLiveCategories = 300;
constexpr int kMovieCategories = 500;
// Gives 4286 channel pages, the last with 10 items, and 10715 movie pages, the last with 4: 15001
// timed updates in all.
constexpr int kPage = 14;

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

// Builds the full catalogue first, untimed, then feeds it page by page into the lists the counts
// read, timing each update, and last times complete recounts over the finished lists.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QList<Channel> allChannels;
    allChannels.reserve(kChannels);
    QList<Category> categories(kLiveCategories);
    for (int i = 0; i < kLiveCategories; ++i) {
        categories[i].id = QUuid::createUuid();
        categories[i].name = QStringLiteral("Live group %1").arg(i);
    }
    for (int i = 0; i < kChannels; ++i) {
        Channel c;
        c.id = QUuid::createUuid();
        c.name = QStringLiteral("Channel %1").arg(i);
        // Every third channel has catch-up, 20000 in all, and every 997th is a favourite, which
        // makes 61.
        c.catchupSupported = i % 3 == 0;
        c.isFavorite = i % 997 == 0;
        // The link to the category is its name, not its id. The channel is also copied into the
        // category's own list, so the categories are complete before any page arrives.
        c.category = categories[i % kLiveCategories].name;
        categories[i % kLiveCategories].channels.append(c);
        allChannels.append(c);
    }
    QList<VODCategory> vod(kMovieCategories);
    for (int i = 0; i < kMovieCategories; ++i)
        vod[i] = {QString::number(i), QStringLiteral("Movie group %1").arg(i), 0};
    QList<Movie> allMovies;
    allMovies.reserve(kMovies);
    for (int i = 0; i < kMovies; ++i) {
        Movie m;
        m.id = QUuid::createUuid();
        m.title = QStringLiteral("Movie %1").arg(i);
        m.streamId = QString::number(i);
        m.categoryName = vod[i % kMovieCategories].name;
        allMovies.append(m);
    }
    QSet<QString> favorites;
    // Marks 50 movies, from index 0 to 147049. The "k" must be the same as in `lists` below, or
    // the keys would not match.
    for (int i = 0; i < kMovies; i += 3001)
        favorites.insert(SourceManager::movieFavoriteKey(QStringLiteral("k"), allMovies[i]));

    QList<Channel> channels;
    QList<Movie> movies;
    QList<Series> series;
    QList<SeriesCategory> seriesCategories;
    // Holds pointers, so items appended later are seen without building it again; the lists must
    // stay in scope as long as it is used.
    const CatalogueLists lists{&channels, &movies, &series, &categories, &vod, &seriesCategories, &favorites,
                               QStringLiteral("k")};
    SidebarCounts counts;
    // Once is enough here, since the page loops below leave the categories unchanged.
    counts.recountChannelCategories(lists);

    // Appended page by page, as a portal delivers them; the shown tab's rows
    // are rebuilt after each page.
    QList<double> pages;
    int total = 0;
    for (int start = 0; start < kChannels; start += kPage) {
        // The index of the first new item. addChannels() takes both ends inclusive, so the first
        // page is 0 to 13 and the last 59990 to 59999.
        const int first = int(channels.size());
        for (int i = start; i < std::min(start + kPage, kChannels); ++i)
            channels.append(allChannels[i]);
        // Started after the append, so growing the list is not part of the page's time.
        QElapsedTimer t;
        t.start();
        counts.addChannels(lists, first, int(channels.size()) - 1);
        // The row counts are summed and printed at the end, so the rows are really used and
        // building them cannot be optimised away.
        total += int(counts.rows(ContentTab::Catchup, lists, "F", "A").size());
        pages.append(ms(t));
    }
    for (int start = 0; start < kMovies; start += kPage) {
        const int first = int(movies.size());
        for (int i = start; i < std::min(start + kPage, kMovies); ++i)
            movies.append(allMovies[i]);
        QElapsedTimer t;
        t.start();
        counts.addMovies(lists, first, int(movies.size()) - 1);
        total += int(counts.rows(ContentTab::Movies, lists, "F", "A").size());
        pages.append(ms(t));
    }

    // Replaced: every list counted again in one pass, rows of two tabs.
    QList<double> full;
    // Five runs, so the median is the third value after sorting. The series list is empty
    // throughout and adds next to nothing.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        counts.recountChannels(lists);
        counts.recountChannelCategories(lists);
        counts.recountMovies(lists);
        counts.recountSeries(lists);
        total += int(counts.rows(ContentTab::Live, lists, "F", "A").size());
        total += int(counts.rows(ContentTab::Movies, lists, "F", "A").size());
        full.append(ms(t));
    }
    // The median is picked by index and the maximum is the last entry, so both lists have to be
    // sorted first. Channel and movie pages share one list, whose median is at index 7500.
    std::sort(pages.begin(), pages.end());
    std::sort(full.begin(), full.end());
    std::printf("channels=%d movies=%d full_recount_ms=%.2f page_update_ms=%.3f/%.3f (rows=%d fav=%d)\n",
                counts.channelCount(), counts.movieCount(), full[full.size() / 2], pages[pages.size() / 2],
                pages.last(), total, counts.movieFavorites());
    return 0;
}

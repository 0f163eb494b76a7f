/*
 * Decides which channels, movies and series the content area lists and which screen it shows.
 * Source lists are never copied into the views: each recompute runs a pipeline over cached
 * lower-cased texts, removes locked items and hands row numbers to an index model. The texts are
 * matched to items by position, so they must be brought up to date before a pipeline reads them.
 * Each recompute ends in updateScreen(), and a channel recompute also schedules the lists the
 * player zaps through. Navigation, search, filter, lock and source changes all lead back to these
 * recomputes.
 */
#include "ui/main/ContentAreaModel.h"

#include "app/LanguageManager.h"
#include "parental/ContentLock.h"
#include "playback/PlayerViewModel.h"
#include "sources/SourceManager.h"
#include "sources/VodEnrichmentStore.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/NavigationState.h"
#include "ui/main/ViewSettings.h"

#include <algorithm>

namespace kalvane {

namespace {

// Without a language manager the key itself is returned, so a title still has some text.
QString lang(const MainDependencies &d, const QString &key)
{
    return d.language ? d.language->localized(key) : key;
}

// An invalid or null value means nothing is chosen, while a valid empty string stays a value of
// its own.
std::optional<QString> optionalText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// Leaves out the rows whose item is locked, keeping the order.
template<typename T, typename Locked>
void dropLocked(QVector<int> &rows, const QList<T> &items, const Locked &locked)
{
    // A row outside the list is kept, since there is no item to ask about; the range test also
    // guards the access to items.
    rows.removeIf([&](int row) { return row >= 0 && row < items.size() && locked(items[row]); });
}

} // namespace

ContentAreaModel::ContentAreaModel(MainWindowModel *main, const MainDependencies &deps, QObject *parent)
    : QObject(parent), m_main(main), m_deps(deps)
{
    SourceManager *sm = deps.sources;
    m_channels = new IndexListModel(sm ? sm->channelsModel() : nullptr, this);
    m_movies = new IndexListModel(sm ? sm->moviesModel() : nullptr, this);
    // Shares its source with m_movies: this one holds the whole category, the other what remains
    // after search and filter. updateScreen() and retestMovieRow() need the unfiltered rows.
    m_categoryMovies = new IndexListModel(sm ? sm->moviesModel() : nullptr, this);
    m_series = new IndexListModel(sm ? sm->seriesModel() : nullptr, this);
    // Single shot with a restart on each schedule, so a burst of channel recomputes reaches the
    // player as one update, 250 ms after the last of them.
    m_zapTimer.setSingleShot(true);
    m_zapTimer.setInterval(250);
    connect(&m_zapTimer, &QTimer::timeout, this, &ContentAreaModel::flushZapLists);

    // Read before the recomputes at the end of the constructor, so the first rows already belong
    // to the selected tab and category.
    if (deps.navigation) {
        m_tab = deps.navigation->selectedTab();
        m_category = deps.navigation->selectedCategory();
    }
    if (sm) {
        // Lower-cased texts follow the published batches: appended rows add
        // their texts, a replaced list makes them all again.
        auto follow = [this](ContentListModel *model, auto rebuild, auto append) {
            connect(model, &QAbstractItemModel::modelReset, this, rebuild);
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this, append](const QModelIndex &, int first, int last) { (this->*append)(first, last); });
        };
        // The channels' texts are made only when a search or a chosen
        // category asks for them: a replaced list drops them, appended rows
        // are added then.
        connect(sm->channelsModel(), &QAbstractItemModel::modelReset, this, &ContentAreaModel::dropChannelTexts);
        connect(sm->channelsModel(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int) {
                    // Rows inserted inside the cached part shift the ones behind them, so the
                    // position match is lost. Rows added at or after its end leave it intact, and
                    // ensureChannelTexts() adds them later.
                    if (first < m_channelNames.size())
                        dropChannelTexts();
                });
        follow(sm->moviesModel(), &ContentAreaModel::rebuildMovieTexts, &ContentAreaModel::appendMovieTexts);
        follow(sm->seriesModel(), &ContentAreaModel::rebuildSeriesTexts, &ContentAreaModel::appendSeriesTexts);
        // A batch publishes its items and then its categories; the rows depend
        // on the category lists only through a chosen category.
        auto whenCategoryChosen = [this](void (ContentAreaModel::*recompute)()) {
            // The category is tested when the signal arrives, not when the connection is made, so
            // one connection serves every later choice. The favorites marker is no entry of the
            // category lists, so it needs no recompute here.
            return [this, recompute] {
                if (m_category && *m_category != pipelines::favoritesMarker)
                    (this->*recompute)();
            };
        };
        connect(sm, &SourceManager::channelsChanged, this, &ContentAreaModel::recomputeChannels);
        connect(sm, &SourceManager::categoriesChanged, this, whenCategoryChosen(&ContentAreaModel::recomputeChannels));
        connect(sm, &SourceManager::moviesChanged, this, &ContentAreaModel::recomputeMovies);
        connect(sm, &SourceManager::vodCategoriesChanged, this, whenCategoryChosen(&ContentAreaModel::recomputeMovies));
        connect(sm, &SourceManager::seriesChanged, this, &ContentAreaModel::recomputeSeries);
        connect(sm, &SourceManager::seriesCategoriesChanged, this, whenCategoryChosen(&ContentAreaModel::recomputeSeries));
        connect(sm, &SourceManager::favoritesChanged, this, [this] {
            // Channel and movie toggles publish their lists too; series flags only come with a load.
            if (m_category == pipelines::favoritesMarker)
                recomputeSeries();
        });
        connect(sm, &SourceManager::categoriesChanged, this, &ContentAreaModel::groupTitleChanged);
        connect(sm, &SourceManager::vodCategoriesChanged, this, &ContentAreaModel::groupTitleChanged);
        connect(sm, &SourceManager::seriesCategoriesChanged, this, &ContentAreaModel::groupTitleChanged);
        rebuildMovieTexts();
        rebuildSeriesTexts();
    }
    if (deps.enrichment) {
        connect(deps.enrichment, &EnrichmentLookup::entryChanged, this, &ContentAreaModel::onMovieEntryChanged);
        connect(deps.enrichment, &EnrichmentLookup::cleared, this, [this] {
            // The genres only affect the shown rows while a genre is chosen in genre mode; in any
            // other state dropping them needs no recompute.
            m_movieGenres.clearGenres();
            if (m_filterMode == MovieFilterMode::genre && m_genre)
                recomputeMovies();
        });
    }
    if (deps.viewSettings) {
        connect(deps.viewSettings, &ViewSettings::channelViewModeChanged, this, &ContentAreaModel::layoutChanged);
        connect(deps.viewSettings, &ViewSettings::movieViewModeChanged, this, &ContentAreaModel::layoutChanged);
        connect(deps.viewSettings, &ViewSettings::seriesViewModeChanged, this, &ContentAreaModel::layoutChanged);
    }
    // The title is a localized text when no category or the favorites are chosen, so it has to be
    // read again after a language change.
    if (deps.language)
        connect(deps.language, &LanguageManager::revisionChanged, this, &ContentAreaModel::groupTitleChanged);
    if (deps.lock) {
        // Locked items are removed while rows are made, not while they are drawn, so a change of
        // the lock requires all three lists to be made again.
        connect(deps.lock, &ContentLock::changed, this, [this] {
            recomputeChannels();
            recomputeMovies();
            recomputeSeries();
        });
    }
    recomputeChannels();
    recomputeMovies();
    recomputeSeries();
}

ContentAreaModel::~ContentAreaModel() = default;

// --- lower-cased texts -------------------------------------------------------

void ContentAreaModel::dropChannelTexts()
{
    m_channelNames.clear();
    m_channelRowById.clear();
}

// Brings the cache level with the channel list by comparing sizes. With 5000 texts and 6000
// channels it adds rows 5000 to 5999; with more texts than channels the list must have been
// replaced, so it starts from nothing. Equal sizes are taken as up to date, which relies on
// dropChannelTexts() having run on a model reset.
void ContentAreaModel::ensureChannelTexts()
{
    const qsizetype n = m_deps.sources ? m_deps.sources->channels().size() : 0;
    if (m_channelNames.size() > n)
        dropChannelTexts();
    if (m_channelNames.size() < n)
        appendChannelTexts(int(m_channelNames.size()), int(n) - 1);
}

// Keeps the rule that entry i of m_channelNames belongs to channel i. A first row that is not the
// current end would break it, so the cache is cleared and filled again from row 0. Needs a source
// manager; ensureChannelTexts() calls it only when there are channels.
void ContentAreaModel::appendChannelTexts(int first, int last)
{
    const QList<Channel> &list = m_deps.sources->channels();
    if (first != m_channelNames.size()) {
        m_channelNames.clear();
        m_channelRowById.clear();
        first = 0;
    }
    // Keeps the loop inside the list even when the caller's range reaches past its end.
    last = std::min(last, int(list.size()) - 1);
    for (int i = first; i <= last; ++i) {
        m_channelNames.append(list[i].name.toLower());
        m_channelRowById.insert(list[i].id, i);
    }
    // Gives back the spare capacity that growing by append leaves behind.
    m_channelNames.squeeze();
}

// Clears the three movie caches together, because they share one row numbering, then fills them
// through appendMovieTexts(). An empty list gives a last row of -1, so nothing is appended.
void ContentAreaModel::rebuildMovieTexts()
{
    m_movieTitles.clear();
    m_movieCategories.clear();
    m_movieGenres.clear();
    if (m_deps.sources)
        appendMovieTexts(0, int(m_deps.sources->movies().size()) - 1);
}

void ContentAreaModel::appendMovieTexts(int first, int last)
{
    const QList<Movie> &list = m_deps.sources->movies();
    // The range must continue exactly where the cache ends. With 100 texts, a first row of 100
    // appends; a first row of 120 would leave a gap, so everything is made again from 0.
    if (first != m_movieTitles.size()) {
        m_movieTitles.clear();
        m_movieCategories.clear();
        m_movieGenres.clear();
        first = 0;
    }
    last = std::min(last, int(list.size()) - 1);
    const VodEnrichmentStore *store = m_deps.enrichment;
    for (int i = first; i <= last; ++i) {
        m_movieTitles.append(list[i].title.toLower());
        m_movieCategories.append(list[i].categoryName.value_or(QString()).toLower());
        // A movie without a stream id, or without an entry in the store, still gets a row with no
        // genres. Skipping it would shift the genres of all movies after it.
        const VodEnrichment *e = store && list[i].streamId ? store->entry(*list[i].streamId) : nullptr;
        m_movieGenres.appendRow(list[i].streamId, e ? e->genres : QStringList());
    }
    m_movieTitles.squeeze();
    m_movieCategories.squeeze();
}

void ContentAreaModel::rebuildSeriesTexts()
{
    m_seriesTitles.clear();
    m_seriesCategories.clear();
    m_seriesGenres.clear();
    if (m_deps.sources)
        appendSeriesTexts(0, int(m_deps.sources->series().size()) - 1);
}

// Works like appendMovieTexts(), except that the genres come with the series itself and are
// lower-cased here, so no later enrichment has to update them.
void ContentAreaModel::appendSeriesTexts(int first, int last)
{
    const QList<Series> &list = m_deps.sources->series();
    if (first != m_seriesTitles.size()) {
        m_seriesTitles.clear();
        m_seriesCategories.clear();
        m_seriesGenres.clear();
        first = 0;
    }
    last = std::min(last, int(list.size()) - 1);
    for (int i = first; i <= last; ++i) {
        m_seriesTitles.append(list[i].title.toLower());
        m_seriesCategories.append(list[i].categoryName.value_or(QString()).toLower());
        QStringList genres;
        genres.reserve(list[i].genres.size());
        for (const QString &g : list[i].genres)
            genres.append(g.toLower());
        m_seriesGenres.append(genres);
    }
    m_seriesTitles.squeeze();
    m_seriesCategories.squeeze();
    m_seriesGenres.squeeze();
}

// --- pipelines ---------------------------------------------------------------

void ContentAreaModel::recomputeChannels()
{
    filterChannels(false);
}

// Makes both channel row lists: the category's rows before the search, which decide whether the
// screen is empty and feed the zap list, and the visible rows after it. Pass true for searchOnly
// only when nothing but the search text changed, since the flag goes to the index model together
// with the new rows.
void ContentAreaModel::filterChannels(bool searchOnly)
{
    SourceManager *sm = m_deps.sources;
    if (!sm)
        return;
    // Made here, not as the list is published: with all channels and no
    // search (the first view after Connect) they are not needed, and making
    // them for 60,000 channels held that view's first frame back by about
    // 35 ms.
    if (!channelSearch().isEmpty() || (m_category && *m_category != pipelines::favoritesMarker))
        ensureChannelTexts();
    auto rows = pipelines::channelRows(sm->channels(), sm->categories(), m_channelRowById, m_channelNames, m_tab,
                                       m_category, channelSearch());
    // Locked channels leave both lists, so they can neither be shown nor reached by zapping within
    // the category, and a category with only locked channels counts as empty.
    if (ContentLock *lock = m_deps.lock; lock && !lock->isIdle()) {
        auto locked = [lock](const Channel &c) { return lock->isChannelLocked(c); };
        dropLocked(rows.category, sm->channels(), locked);
        dropLocked(rows.visible, sm->channels(), locked);
    }
    m_categoryChannelRows = std::move(rows.category);
    // A search typed or deleted keeps the rows that stay; anything else starts over.
    m_channels->setRows(std::move(rows.visible), searchOnly);
    emit channelsChanged();
    // Comes after both row lists are stored, because the screen is chosen from their sizes.
    updateScreen();
    scheduleZapLists();
}

void ContentAreaModel::recomputeMovies()
{
    SourceManager *sm = m_deps.sources;
    if (!sm)
        return;
    // The source can hold more or fewer movies than the caches when this runs. The pipeline reads
    // texts by row number, so a difference in size forces a rebuild first.
    if (m_movieTitles.size() != sm->movies().size())
        rebuildMovieTexts();
    pipelines::MovieQuery q;
    q.category = m_category;
    q.search = m_movieSearch;
    q.mode = m_filterMode;
    q.genre = m_genre;
    q.ratingBucket = m_bucket;
    q.favoritesSourceKey = sm->favoritesSourceKey();
    auto rows = pipelines::movieRows(sm->movies(), sm->vodCategories(), sm->favoriteMovieKeys(), m_movieTitles,
                                     m_movieCategories, m_movieGenres, q);
    if (ContentLock *lock = m_deps.lock; lock && !lock->isIdle()) {
        auto locked = [lock](const Movie &m) { return lock->isMovieLocked(m); };
        dropLocked(rows.category, sm->movies(), locked);
        dropLocked(rows.visible, sm->movies(), locked);
    }
    // The category rows are set before the visible ones, and both before updateScreen(), which
    // reads the category's count.
    m_categoryMovies->setRows(std::move(rows.category));
    m_movies->setRows(std::move(rows.visible));
    updateScreen();
}

// Takes over new genres for one movie without running the whole pipeline. The genres are stored
// even when no genre filter is active, so that a genre chosen later finds them; the shown rows are
// touched only while one is.
void ContentAreaModel::onMovieEntryChanged(const QString &streamId)
{
    SourceManager *sm = m_deps.sources;
    if (!sm || !m_deps.enrichment)
        return;
    const bool filtering = m_filterMode == MovieFilterMode::genre && m_genre;
    // With the caches out of step the row numbers below could mean other movies. The full
    // recompute rebuilds the texts and reads the genres from the store again, which covers the new
    // entry too.
    if (filtering && m_movieTitles.size() != sm->movies().size()) {
        recomputeMovies();
        return;
    }
    const VodEnrichment *e = m_deps.enrichment->entry(streamId);
    const QStringList genres = e ? e->genres : QStringList();
    // Entries arrive one by one while a genre is shown: only this movie can
    // come or go, so it alone is tested again.
    for (int row : m_movieGenres.rowsOf(streamId)) {
        // Has to be read before setGenres() overwrites the row; comparing it with the state
        // afterwards avoids a retest when the movie's match with the chosen genre did not change.
        const bool before = filtering && m_movieGenres.has(row, *m_genre);
        m_movieGenres.setGenres(row, genres);
        if (filtering && m_movieGenres.has(row, *m_genre) != before)
            retestMovieRow(row);
    }
}

// Brings one row of the visible movies in line with the filters. Requires a chosen genre, since
// m_genre is dereferenced, and ascending row lists, since both are searched by halving. The screen
// needs no update, because for movies it depends on the category rows, which stay as they are.
void ContentAreaModel::retestMovieRow(int row)
{
    const QVector<int> &shown = m_movies->rows(); // ascending: the genre filter keeps source order
    // Gives the row's position, or the place where it belongs. With rows 2, 5 and 9 shown, row 7
    // gets place 2 and goes in before 9, which keeps the order.
    const auto at = std::lower_bound(shown.cbegin(), shown.cend(), row);
    const int place = int(at - shown.cbegin());
    const bool isShown = at != shown.cend() && *at == row;
    bool wanted = m_movieGenres.has(row, *m_genre);
    if (wanted) {
        const QVector<int> &category = m_categoryMovies->rows();
        // A matching genre is not enough: the movie must also be in the category rows, from which
        // locked movies are already gone, and pass the search if there is one.
        wanted = std::binary_search(category.cbegin(), category.cend(), row)
            && (m_movieSearch.isEmpty()
                || pipelines::movieMatchesSearch(m_deps.sources->movies(), m_movieTitles, m_movieCategories, row,
                                                 m_movieSearch.toLower()));
    }
    if (wanted && !isShown)
        m_movies->insertRow(place, row);
    else if (!wanted && isShown)
        m_movies->removeRowAt(place);
}

void ContentAreaModel::recomputeSeries()
{
    SourceManager *sm = m_deps.sources;
    if (!sm)
        return;
    // Same check as for movies: the pipeline reads titles, categories and genres by row, so their
    // number has to fit the list.
    if (m_seriesTitles.size() != sm->series().size())
        rebuildSeriesTexts();
    QVector<int> rows = pipelines::seriesRows(sm->series(), sm->seriesCategories(), m_seriesTitles,
                                              m_seriesCategories, m_seriesGenres, m_category, m_seriesSearch);
    // There is only one row list for series, so updateScreen() cannot tell an empty category from
    // an empty search by the rows; it looks at the search text instead.
    if (ContentLock *lock = m_deps.lock; lock && !lock->isIdle())
        dropLocked(rows, sm->series(), [lock](const Series &s) { return lock->isSeriesLocked(s); });
    m_series->setRows(std::move(rows));
    updateScreen();
}

// Derives the screen from the guide flag, the tab and the sizes of the row lists, so it has to run
// after any of them changes. The signal is sent only when the result differs, which makes extra
// calls cheap.
void ContentAreaModel::updateScreen()
{
    const bool guide = m_main && m_main->showEPG();
    const bool channelTab = m_tab == ContentTab::Live || m_tab == ContentTab::Catchup;
    Screen s = Browser;
    // Only the channel tabs show the guide; the flag stays set while another
    // tab is shown, so going back to Live shows the guide again.
    if (guide && channelTab) {
        s = Guide;
    } else if (channelTab) {
        // The category is tested first: if it has no channels at all, the search is not to blame
        // and EmptyState wins over SearchEmpty.
        if (m_categoryChannelRows.isEmpty())
            s = EmptyState;
        else if (m_channels->count() == 0 && !channelSearch().isEmpty())
            s = SearchEmpty;
    } else if (m_tab == ContentTab::Movies) {
        // Looks at the category, not at the filtered rows, so a movie search or filter without a
        // match stays on the Browser screen.
        if (m_categoryMovies->count() == 0)
            s = EmptyState;
    } else {
        if (m_series->count() == 0)
            s = m_seriesSearch.isEmpty() ? EmptyState : SearchEmpty;
    }
    if (s != m_screen) {
        m_screen = s;
        emit screenChanged();
    }
}

// --- zap lists ---------------------------------------------------------------

void ContentAreaModel::scheduleZapLists()
{
    if (!m_deps.player)
        return;
    m_zapPending = true;
    m_zapTimer.start();
}

// Hands the player copies of the channels it can zap through. Runs from the timer, or directly
// from chooseChannel() when playback cannot wait. Stopping the timer and testing the pending flag
// keep the same lists from being sent twice.
void ContentAreaModel::flushZapLists()
{
    m_zapTimer.stop();
    if (!m_zapPending || !m_deps.player || !m_deps.sources)
        return;
    m_zapPending = false;
    const QList<Channel> &all = m_deps.sources->channels();
    auto collect = [&all](const QVector<int> &rows) {
        QList<Channel> out;
        out.reserve(rows.size());
        // The rows may have been made up to the timer's delay earlier, so each is checked against
        // the list as it is now.
        for (int r : rows)
            if (r >= 0 && r < all.size())
                out.append(all[r]);
        return out;
    };
    // A chosen category limits zapping to its channels, and the catch-up tab always sends its own
    // rows. Otherwise nullopt says there is no category list, which avoids copying every channel.
    if (m_category || m_tab == ContentTab::Catchup)
        m_deps.player->setCurrentCategoryChannels(collect(m_categoryChannelRows));
    else
        m_deps.player->setCurrentCategoryChannels(std::nullopt);
    // An empty list stands for no search here; a search without a match also gives one.
    m_deps.player->setFilteredChannels(channelSearch().isEmpty() ? QList<Channel>() : collect(m_channels->rows()));
}

// --- filter state --------------------------------------------------------------

QString ContentAreaModel::channelSearch() const
{
    return m_main ? m_main->channelSearch() : QString();
}

void ContentAreaModel::setChannelSearch(const QString &text)
{
    if (m_main)
        m_main->setChannelSearch(text);
}

// The text itself lives in the main window, so it is read again during filtering. Only the search
// changed, hence the true, which lets the rows that stay be kept.
void ContentAreaModel::onChannelSearchChanged()
{
    filterChannels(true);
    emit channelSearchChanged();
}

void ContentAreaModel::onGuideChanged()
{
    updateScreen();
}

void ContentAreaModel::setSeriesSearchText(const QString &text)
{
    if (text == m_seriesSearch)
        return;
    m_seriesSearch = text;
    recomputeSeries();
    emit seriesSearchTextChanged();
    // The series layout identity contains the search text, so it changes with each edit.
    emit layoutChanged();
}

void ContentAreaModel::setMovieSearchText(const QString &text)
{
    if (text == m_movieSearch)
        return;
    m_movieSearch = text;
    recomputeMovies();
    emit movieFiltersChanged();
}

// Leaves the chosen genre and rating bucket alone, so returning to a mode finds its earlier choice
// until navigation resets it.
void ContentAreaModel::setMovieFilterMode(MovieFilterMode mode)
{
    if (mode == m_filterMode)
        return;
    m_filterMode = mode;
    recomputeMovies();
    emit movieFiltersChanged();
}

QString ContentAreaModel::movieFilterModeText() const
{
    switch (m_filterMode) {
    case MovieFilterMode::genre: return QStringLiteral("genre");
    case MovieFilterMode::rating: return QStringLiteral("rating");
    case MovieFilterMode::all: break;
    }
    return QStringLiteral("all");
}

// Any text other than "genre" or "rating" selects all movies, so an unknown value removes the
// filter instead of keeping the old one.
void ContentAreaModel::setMovieFilterModeText(const QString &text)
{
    if (text == QLatin1String("genre"))
        setMovieFilterMode(MovieFilterMode::genre);
    else if (text == QLatin1String("rating"))
        setMovieFilterMode(MovieFilterMode::rating);
    else
        setMovieFilterMode(MovieFilterMode::all);
}

void ContentAreaModel::setMovieSelectedGenre(const std::optional<QString> &genre)
{
    if (genre == m_genre)
        return;
    m_genre = genre;
    // In the other modes the genre is only remembered; the switch to genre mode does the recompute
    // then. The rating bucket below works the same way.
    if (m_filterMode == MovieFilterMode::genre)
        recomputeMovies();
    emit movieFiltersChanged();
}

void ContentAreaModel::setMovieSelectedRatingBucket(const std::optional<QString> &bucket)
{
    if (bucket == m_bucket)
        return;
    m_bucket = bucket;
    if (m_filterMode == MovieFilterMode::rating)
        recomputeMovies();
    emit movieFiltersChanged();
}

void ContentAreaModel::setMovieSelectedGenreValue(const QVariant &v)
{
    setMovieSelectedGenre(optionalText(v));
}

void ContentAreaModel::setMovieSelectedRatingBucketValue(const QVariant &v)
{
    setMovieSelectedRatingBucket(optionalText(v));
}

QString ContentAreaModel::groupTitle() const
{
    if (!m_category)
        return lang(m_deps, QStringLiteral("general.all"));
    if (*m_category == pipelines::favoritesMarker)
        return lang(m_deps, QStringLiteral("general.favorites"));
    // The name is looked up in the lists of the current tab. If it is not found, for example
    // before the categories have arrived, the title falls back to the one for all items; the
    // category signals connected in the constructor announce the name later.
    if (m_deps.sources)
        if (auto name = pipelines::categoryName(m_tab, m_category, m_deps.sources->categories(),
                                                m_deps.sources->vodCategories(),
                                                m_deps.sources->seriesCategories()))
            return *name;
    return lang(m_deps, QStringLiteral("general.all"));
}

// --- layouts -----------------------------------------------------------------

QString ContentAreaModel::channelLayout() const
{
    return m_deps.viewSettings ? m_deps.viewSettings->channelLayout() : QStringLiteral("tower");
}

QString ContentAreaModel::movieLayout() const
{
    return m_deps.viewSettings ? m_deps.viewSettings->movieLayout() : QStringLiteral("carousel");
}

QString ContentAreaModel::seriesLayout() const
{
    return m_deps.viewSettings ? m_deps.viewSettings->seriesLayout() : QStringLiteral("carousel");
}

// Built from the tab, the category and the view mode, so a change in any of them can give a
// different identity. Without view settings it uses the same fallback name as channelLayout().
QString ContentAreaModel::channelLayoutIdentity() const
{
    return pipelines::channelLayoutIdentity(
        m_tab, m_category, m_deps.viewSettings ? m_deps.viewSettings->channelViewMode() : QStringLiteral("tower"));
}

QString ContentAreaModel::movieLayoutIdentity() const
{
    return pipelines::movieLayoutIdentity(
        m_category, m_deps.viewSettings ? m_deps.viewSettings->movieViewMode() : QStringLiteral("carousel"));
}

QString ContentAreaModel::seriesLayoutIdentity() const
{
    return pipelines::seriesLayoutIdentity(
        m_category, m_deps.viewSettings ? m_deps.viewSettings->seriesViewMode() : QStringLiteral("carousel"),
        m_seriesSearch);
}

QString ContentAreaModel::layoutIdentity() const
{
    switch (m_tab) {
    case ContentTab::Movies: return movieLayoutIdentity();
    case ContentTab::Series: return seriesLayoutIdentity();
    default: return channelLayoutIdentity();
    }
}

// Equals layoutIdentity() except for series, where the search text is left out, so typing changes
// the layout's identity but not this one.
QString ContentAreaModel::navigationIdentity() const
{
    if (m_tab == ContentTab::Series)
        return pipelines::seriesLayoutIdentity(
            m_category, m_deps.viewSettings ? m_deps.viewSettings->seriesViewMode() : QStringLiteral("carousel"),
            QString());
    return layoutIdentity();
}

// Returns empty fields when there is no current source or when it is of another type, so callers
// have to expect empty values.
ContentAreaModel::XtreamCredentials ContentAreaModel::xtreamCredentials() const
{
    if (!m_deps.sources || !m_deps.sources->currentSource())
        return {};
    if (const auto *x = m_deps.sources->currentSource()->type.asXtream())
        return {x->username, x->password, x->serverURL};
    return {};
}

// --- actions -----------------------------------------------------------------

const Channel *ContentAreaModel::channelAt(int row) const
{
    const int src = m_channels->sourceRow(row);
    if (src < 0 || !m_deps.sources || src >= m_deps.sources->channels().size())
        return nullptr;
    return &m_deps.sources->channels()[src];
}

const Movie *ContentAreaModel::movieAt(int row) const
{
    const int src = m_movies->sourceRow(row);
    if (src < 0 || !m_deps.sources || src >= m_deps.sources->movies().size())
        return nullptr;
    return &m_deps.sources->movies()[src];
}

const Series *ContentAreaModel::seriesAt(int row) const
{
    const int src = m_series->sourceRow(row);
    if (src < 0 || !m_deps.sources || src >= m_deps.sources->series().size())
        return nullptr;
    return &m_deps.sources->series()[src];
}

void ContentAreaModel::chooseChannel(int row)
{
    const Channel *c = channelAt(row);
    if (!c || !m_main)
        return;
    // The catch-up tab opens the channel's details instead of playing it, so this branch comes
    // before the test for a player.
    if (m_tab == ContentTab::Catchup) {
        m_main->setShowCatchupDetail(*c);
        return;
    }
    if (!m_deps.player)
        return;
    // Copied because the pointer leads into the source list, which the calls below could cause to
    // change.
    const Channel channel = *c;
    // Sends any waiting lists before playback starts, so that zapping right after the choice does
    // not use those of an earlier category or search.
    flushZapLists();
    m_deps.player->playChannel(channel);
}

// A row without a channel clears the focused channel rather than leaving the previous one in
// place.
void ContentAreaModel::focusChannel(int row)
{
    if (!m_main)
        return;
    const Channel *c = channelAt(row);
    m_main->setFocusedChannel(c ? std::optional<Channel>(*c) : std::nullopt);
}

void ContentAreaModel::chooseMovie(int row)
{
    const Movie *m = movieAt(row);
    if (!m || !m_deps.player)
        return;
    // A copy for the same reason as in chooseChannel(): the player gets a movie that does not
    // depend on the list.
    const Movie movie = *m;
    m_deps.player->playMovie(movie);
}

void ContentAreaModel::focusMovie(int row)
{
    if (!m_main)
        return;
    const Movie *m = movieAt(row);
    m_main->setFocusedMovie(m ? std::optional<Movie>(*m) : std::nullopt);
}

void ContentAreaModel::chooseSeries(int row)
{
    const Series *s = seriesAt(row);
    if (!s || !m_main)
        return;
    m_main->setShowEpisodePicker(*s);
}

void ContentAreaModel::focusSeries(int row)
{
    if (!m_main)
        return;
    const Series *s = seriesAt(row);
    m_main->setFocusedSeries(s ? std::optional<Series>(*s) : std::nullopt);
}

// The two signals differ: the local one is sent only for a new text, while descriptionChanged() is
// sent for each report, even a repeated one.
void ContentAreaModel::reportMovieDescription(const QString &text)
{
    if (text != m_description) {
        m_description = text;
        emit localMovieDescriptionChanged();
    }
    emit descriptionChanged(text);
}

void ContentAreaModel::closeGuide()
{
    if (m_main)
        m_main->setShowEPG(false);
}

void ContentAreaModel::clearSearch()
{
    // The series search is held here and the channel search in the main window, so the tab decides
    // which one is emptied. Each setter starts its own recompute.
    if (m_tab == ContentTab::Series)
        setSeriesSearchText(QString());
    else
        setChannelSearch(QString());
}

// --- navigation ----------------------------------------------------------------

void ContentAreaModel::onNavigationChanged()
{
    if (m_deps.navigation) {
        m_tab = m_deps.navigation->selectedTab();
        m_category = m_deps.navigation->selectedCategory();
    }
    // The main window has cleared the focus and the live search; the local
    // filters start over too. The description and the guide flag stay.
    const bool filtersChanged = !m_seriesSearch.isEmpty() || !m_movieSearch.isEmpty()
        || m_filterMode != MovieFilterMode::all || m_genre || m_bucket;
    const bool seriesSearchChanged = !m_seriesSearch.isEmpty();
    // Cleared directly instead of through the setters, each of which would run a recompute and
    // send signals while the other filters still hold old values.
    m_seriesSearch.clear();
    m_movieSearch.clear();
    m_filterMode = MovieFilterMode::all;
    m_genre.reset();
    m_bucket.reset();
    recomputeChannels();
    recomputeMovies();
    recomputeSeries();
    emit navigationChanged();
    emit groupTitleChanged();
    emit layoutChanged();
    if (seriesSearchChanged)
        emit seriesSearchTextChanged();
    if (filtersChanged)
        emit movieFiltersChanged();
}

} // namespace kalvane

/*
 * Connects the toolbar to filters that live in the content area of the current main window:
 * getters read them from there and setters write them back, with defaults while there is no
 * content area. What the object keeps itself are tallies for the category. rebuildCategory()
 * counts genres and ratings from scratch when the category's rows change, and countEntry() adjusts
 * the genre tallies when one store entry changes. Signals of the store, the sources, the view
 * settings and the content area are passed on as the toolbar's own change signals.
 */
#include "ui/movies/MovieToolbarModel.h"

#include "sources/SourceManager.h"
#include "sources/VodEnrichmentStore.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/ContentPipelines.h"
#include "ui/main/IndexListModel.h"
#include "ui/main/MainDependencies.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/ViewSettings.h"

#include <utility>

namespace kalvane {

const QStringList &MovieToolbarModel::ratingBuckets()
{
    static const QStringList buckets = {QStringLiteral("9+"), QStringLiteral("8+"), QStringLiteral("7+"),
                                        QStringLiteral("6+")};
    return buckets;
}

MovieToolbarModel::MovieToolbarModel(QObject *parent) : MovieToolbarModel(MainDependencies::fromApp(), parent) {}

MovieToolbarModel::MovieToolbarModel(const MainDependencies &deps, QObject *parent)
    : QObject(parent), m_sources(deps.sources), m_store(deps.enrichment), m_viewSettings(deps.viewSettings),
      m_genreRows(new MovieGenreRows(this))
{
    // Connected to its own signal, so that each emission of genresChanged also refreshes the
    // popover rows. Being the first connection, it runs before listeners outside, which then find
    // genreRows up to date.
    connect(this, &MovieToolbarModel::genresChanged, this, &MovieToolbarModel::syncGenreRows);
    if (m_store) {
        connect(m_store, &VodEnrichmentStore::batchFetchingChanged, this, &MovieToolbarModel::countsChanged);
        connect(m_store, &VodEnrichmentStore::genresChanged, this, &MovieToolbarModel::genresChanged);
        // The tally is corrected at once for each entry, but the signals wait for
        // scheduleEntryUpdate(). An entry outside the category leaves the genre tallies alone and
        // still changes the store's count in progressText().
        connect(m_store, &EnrichmentLookup::entryChanged, this, [this](const QString &id) {
            const bool inCategory = m_categoryIds.contains(id);
            if (inCategory)
                countEntry(id);
            scheduleEntryUpdate(inCategory);
        });
        connect(m_store, &EnrichmentLookup::cleared, this, [this] {
            // m_categoryIds stays, because the category has not changed. Entries that arrive later
            // are counted against it again.
            m_counted.clear();
            m_genreCounts.clear();
            emit countsChanged();
            emit genresChanged();
        });
    }
    if (m_viewSettings)
        connect(m_viewSettings, &ViewSettings::movieViewModeChanged, this, &MovieToolbarModel::viewModeChanged);
    // Ratings can change under unchanged category rows.
    if (m_sources)
        connect(m_sources, &SourceManager::moviesChanged, this, [this] {
            // The old tallies are kept for comparison, so a change of the movies that moves no
            // rating across a floor does not rebuild the bucket rows.
            const QHash<double, int> before = m_bucketCounts;
            recountBuckets();
            if (m_bucketCounts != before)
                emit bucketsChanged();
        });
}

MovieToolbarModel::~MovieToolbarModel() = default;

void MovieToolbarModel::setMainModel(MainWindowModel *main)
{
    if (m_main == main)
        return;
    // content() still goes through the old m_main here, so the disconnects have to come before the
    // assignment. Otherwise the previous content area would keep driving this toolbar.
    if (ContentAreaModel *old = content()) {
        disconnect(old, nullptr, this, nullptr);
        disconnect(old->categoryMovieModel(), nullptr, this, nullptr);
        disconnect(old->movieModel(), nullptr, this, nullptr);
    }
    m_main = main;
    if (ContentAreaModel *area = content()) {
        connect(area, &ContentAreaModel::movieFiltersChanged, this, &MovieToolbarModel::onFiltersChanged);
        IndexListModel *category = area->categoryMovieModel();
        // The tallies depend on which rows make up the category, so a change of its row set
        // rebuilds them whole instead of patching them.
        connect(category, &QAbstractItemModel::modelReset, this, &MovieToolbarModel::rebuildCategory);
        connect(category, &QAbstractItemModel::layoutChanged, this, &MovieToolbarModel::rebuildCategory);
        connect(category, &QAbstractItemModel::rowsInserted, this, &MovieToolbarModel::rebuildCategory);
        connect(category, &QAbstractItemModel::rowsRemoved, this, &MovieToolbarModel::rebuildCategory);
        connect(area->movieModel(), &IndexListModel::countChanged, this, &MovieToolbarModel::countsChanged);
    }
    ContentAreaModel *area = content();
    // Takes over the selections the new content area already has. onFiltersChanged() then compares
    // with these and not with those of the previous window.
    m_shownGenre = area ? area->movieSelectedGenre() : std::nullopt;
    m_shownBucket = area ? area->movieSelectedRatingBucket() : std::nullopt;
    rebuildCategory();
    emit mainModelChanged();
    emit filtersChanged();
}

ContentAreaModel *MovieToolbarModel::content() const
{
    return m_main ? m_main->contentArea() : nullptr;
}

void MovieToolbarModel::rebuildCategory()
{
    m_categoryIds.clear();
    // Both genre tables have to be emptied together. A leftover in m_counted would make
    // countEntry() subtract genres that are no longer in the tallies.
    m_counted.clear();
    m_genreCounts.clear();
    ContentAreaModel *area = content();
    if (area && m_sources) {
        const QList<Movie> &movies = m_sources->movies();
        // The rows are positions in the source's movie list, and a row outside the list is
        // skipped. Movies without a stream id are left out, and two movies sharing an id give it
        // the value 2, which later weighs its genres.
        for (int row : area->categoryMovieRows())
            if (row >= 0 && row < movies.size() && movies[row].streamId)
                ++m_categoryIds[*movies[row].streamId];
        if (m_store)
            for (auto it = m_categoryIds.cbegin(); it != m_categoryIds.cend(); ++it)
                countEntry(it.key());
    }
    recountBuckets();
    emit countsChanged();
    emit genresChanged();
    emit bucketsChanged();
}

void MovieToolbarModel::recountBuckets()
{
    m_bucketCounts.clear();
    ContentAreaModel *area = content();
    if (!area || !m_sources)
        return;
    const QList<Movie> &movies = m_sources->movies();
    for (const QString &bucket : ratingBuckets()) {
        // Buckets overlap: a rating that meets a higher floor is also counted under each lower
        // one. A movie without a rating is in none.
        const double floor = pipelines::ratingBucketLowerBound(bucket);
        int n = 0;
        for (int row : area->categoryMovieRows())
            if (row >= 0 && row < movies.size() && movies[row].rating && *movies[row].rating >= floor)
                ++n;
        // The floor is the key. bucketCount() gets it from the same function, so the lookup by a
        // double finds exactly the same value.
        m_bucketCounts.insert(floor, n);
    }
}

// Search keystrokes change neither the counts nor the current rows, so the
// popover rows are rebuilt only when a selection moved.
void MovieToolbarModel::onFiltersChanged()
{
    emit filtersChanged();
    ContentAreaModel *area = content();
    if (!area)
        return;
    // The stored selection is updated before the signal goes out, so a listener that causes
    // another filter change is compared with the current value.
    if (area->movieSelectedRatingBucket() != m_shownBucket) {
        m_shownBucket = area->movieSelectedRatingBucket();
        emit bucketsChanged();
    }
    if (area->movieSelectedGenre() != m_shownGenre) {
        m_shownGenre = area->movieSelectedGenre();
        emit genresChanged();
    }
}

void MovieToolbarModel::countEntry(const QString &streamId)
{
    // An id outside the category has no weight and is ignored. The weight must be the one its
    // genres were added with, which holds because m_categoryIds changes only in rebuildCategory(),
    // where the tallies start again.
    const int times = m_categoryIds.value(streamId);
    if (times == 0 || !m_store)
        return;
    auto drop = [this, times](const QStringList &genres) {
        for (const QString &g : genres) {
            auto it = m_genreCounts.find(g);
            // Takes back the whole weight of the id: with two movies on it, a genre at 5 falls to
            // 3 and one at 2 is erased, so no zero entries stay behind.
            if (it != m_genreCounts.end() && (*it -= times) <= 0)
                m_genreCounts.erase(it);
        }
    };
    // The earlier contribution goes out before the new one comes in. Without this a replaced entry
    // would be counted twice, and a genre it no longer has would keep its count.
    auto old = m_counted.constFind(streamId);
    if (old != m_counted.cend())
        drop(*old);
    const VodEnrichment *entry = m_store->entry(streamId);
    if (!entry) {
        m_counted.remove(streamId);
        return;
    }
    QStringList genres = entry->genres;
    // A genre listed twice in one entry counts once. The list without duplicates is also the one
    // stored below, so that drop() later removes exactly what was added here.
    genres.removeDuplicates();
    for (const QString &g : std::as_const(genres))
        m_genreCounts[g] += times;
    m_counted.insert(streamId, genres);
}

void MovieToolbarModel::scheduleEntryUpdate(bool genres)
{
    // One entry of the category is enough for the whole batch to announce genres, so the flag is
    // only ever raised here and is lowered when the update runs.
    m_entryGenresPending = m_entryGenresPending || genres;
    if (m_entryUpdatePending)
        return;
    m_entryUpdatePending = true;
    // The queued call runs once control is back in the event loop. Fifty entries arriving in one
    // go therefore lead to one countsChanged and at most one genresChanged. With this object as
    // the context, Qt drops the call if the toolbar is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the signals, so that an entry arriving from within a listener
            // schedules a new update and is not lost.
            m_entryUpdatePending = false;
            emit countsChanged();
            if (std::exchange(m_entryGenresPending, false))
                emit genresChanged();
        },
        Qt::QueuedConnection);
}

QString MovieToolbarModel::searchText() const
{
    return content() ? content()->movieSearchText() : QString();
}

void MovieToolbarModel::setSearchText(const QString &text)
{
    if (ContentAreaModel *area = content())
        area->setMovieSearchText(text);
}

QString MovieToolbarModel::filterMode() const
{
    return content() ? content()->movieFilterModeText() : QStringLiteral("all");
}

QVariant MovieToolbarModel::selectedGenre() const
{
    return content() ? content()->movieSelectedGenreValue() : QVariant();
}

QVariant MovieToolbarModel::selectedRatingBucket() const
{
    return content() ? content()->movieSelectedRatingBucketValue() : QVariant();
}

bool MovieToolbarModel::showClearFilters() const
{
    ContentAreaModel *area = content();
    // The filter mode alone does not count: after a click on the rating button the mode is rating,
    // but there is nothing to clear until a bucket is chosen.
    return area
        && (area->movieSelectedGenre() || area->movieSelectedRatingBucket() || !area->movieSearchText().isEmpty());
}

void MovieToolbarModel::setShowGenrePopover(bool on)
{
    if (on == m_showGenre)
        return;
    m_showGenre = on;
    emit popoversChanged();
}

void MovieToolbarModel::setShowRatingPopover(bool on)
{
    if (on == m_showRating)
        return;
    m_showRating = on;
    emit popoversChanged();
}

bool MovieToolbarModel::isBatchFetching() const
{
    return m_store && m_store->isBatchFetching();
}

QString MovieToolbarModel::countText() const
{
    ContentAreaModel *area = content();
    const int total = area ? area->categoryMovieModel()->count() : 0;
    // A running batch replaces the text altogether: "12 / 340" while idle, "57/340" during the
    // fetch. The spaces around the slash differ between the two.
    if (isBatchFetching())
        return progressText();
    const int shown = area ? area->movieModel()->count() : 0;
    return QString::number(shown) + QStringLiteral(" / ") + QString::number(total);
}

QString MovieToolbarModel::progressText() const
{
    ContentAreaModel *area = content();
    const int total = area ? area->categoryMovieModel()->count() : 0;
    return QString::number(m_store ? m_store->count() : 0) + QLatin1Char('/') + QString::number(total);
}

void MovieToolbarModel::syncGenreRows()
{
    QList<MovieGenreRows::Row> rows;
    if (m_store) {
        const QVariant selected = selectedGenre();
        const QStringList all = m_store->allGenres();
        rows.reserve(all.size());
        // The names come from the whole store, not from the category, so a genre that none of the
        // category's movies has is listed with a count of 0.
        for (const QString &g : all)
            rows.append({g, m_genreCounts.value(g), selected.isValid() && selected.toString() == g});
    }
    m_genreRows->sync(rows);
}

QVariantList MovieToolbarModel::genres() const
{
    QVariantList out;
    if (!m_store)
        return out;
    const QVariant selected = selectedGenre();
    const QStringList all = m_store->allGenres();
    out.reserve(all.size());
    for (const QString &g : all)
        out.append(QVariantMap{{QStringLiteral("name"), g},
                               {QStringLiteral("count"), m_genreCounts.value(g)},
                               {QStringLiteral("current"), selected.isValid() && selected.toString() == g}});
    return out;
}

int MovieToolbarModel::bucketCount(const QString &bucket) const
{
    return m_bucketCounts.value(pipelines::ratingBucketLowerBound(bucket));
}

QVariantList MovieToolbarModel::buckets() const
{
    QVariantList out;
    const QVariant selected = selectedRatingBucket();
    for (const QString &b : ratingBuckets())
        out.append(QVariantMap{{QStringLiteral("bucket"), b},
                               {QStringLiteral("count"), bucketCount(b)},
                               {QStringLiteral("current"), selected.isValid() && selected.toString() == b}});
    return out;
}

QString MovieToolbarModel::viewMode() const
{
    // Anything but "grid", and also missing settings, reads as the carousel.
    return m_viewSettings && m_viewSettings->movieViewMode() == QLatin1String("grid") ? QStringLiteral("grid")
                                                                                      : QStringLiteral("carousel");
}

void MovieToolbarModel::clearSearch()
{
    setSearchText(QString());
}

void MovieToolbarModel::clickGenreButton()
{
    // The toggle comes first, so that the test of m_showGenre below holds only when this click
    // opened the list. A click that closes it fetches nothing.
    setShowGenrePopover(!m_showGenre);
    setShowRatingPopover(false);
    if (m_showGenre && m_store && m_sources) {
        if (ContentAreaModel *area = content()) {
            // Without a category the list is the whole catalogue: one open
            // asks for a bounded share of what is still unknown, so a large
            // panel is not sent a request per movie.
            const bool wholeCatalogue = !area->selectedCategory();
            QStringList ids;
            const QList<Movie> &movies = m_sources->movies();
            for (int row : area->categoryMovieRows()) {
                if (row < 0 || row >= movies.size() || !movies[row].streamId)
                    continue;
                // Known ids are skipped only for the whole catalogue, where they would use up the
                // limit. With a limit of 200, the first open takes the first 200 unknown ids, and
                // the next one moves past those the store holds by then. For a chosen category all
                // ids are handed over.
                if (wholeCatalogue && m_store->contains(*movies[row].streamId))
                    continue;
                ids.append(*movies[row].streamId);
                if (wholeCatalogue && ids.size() >= m_catalogueBatchLimit)
                    break;
            }
            m_store->fetchMissing(ids);
        }
    }
}

void MovieToolbarModel::clickRatingButton()
{
    // The mode becomes rating on each click, also on the one that closes the popover.
    if (ContentAreaModel *area = content())
        area->setMovieFilterMode(MovieFilterMode::rating);
    setShowRatingPopover(!m_showRating);
    setShowGenrePopover(false);
}

void MovieToolbarModel::chooseGenre(const QVariant &genre)
{
    ContentAreaModel *area = content();
    if (!area)
        return;
    // From QML, undefined arrives as an invalid variant and null as a null one. Both remove the
    // selection and set the mode back to all, so mode and selection change together.
    const bool none = !genre.isValid() || genre.isNull();
    area->setMovieSelectedGenre(none ? std::nullopt : std::optional<QString>(genre.toString()));
    area->setMovieFilterMode(none ? MovieFilterMode::all : MovieFilterMode::genre);
    setShowGenrePopover(false);
}

void MovieToolbarModel::chooseRatingBucket(const QVariant &bucket)
{
    ContentAreaModel *area = content();
    if (!area)
        return;
    // The same rule as in chooseGenre(). A genre chosen earlier keeps its selection here, since
    // only the bucket and the mode are written.
    const bool none = !bucket.isValid() || bucket.isNull();
    area->setMovieSelectedRatingBucket(none ? std::nullopt : std::optional<QString>(bucket.toString()));
    area->setMovieFilterMode(none ? MovieFilterMode::all : MovieFilterMode::rating);
    setShowRatingPopover(false);
}

void MovieToolbarModel::clearFilters()
{
    ContentAreaModel *area = content();
    if (!area)
        return;
    // Search text, both selections and the mode are reset one by one, because each is a separate
    // value in the content area. The popovers stay as they are.
    area->setMovieSearchText(QString());
    area->setMovieSelectedGenre(std::nullopt);
    area->setMovieSelectedRatingBucket(std::nullopt);
    area->setMovieFilterMode(MovieFilterMode::all);
}

void MovieToolbarModel::selectViewMode(const QString &raw)
{
    // The raw text is reduced to one of the two known modes before it is stored, so an unknown
    // value becomes the carousel. The new mode is announced through the settings' own signal, not
    // from here.
    if (m_viewSettings)
        m_viewSettings->setMovieViewMode(raw == QLatin1String("grid") ? QStringLiteral("grid")
                                                                      : QStringLiteral("carousel"));
}

} // namespace kalvane

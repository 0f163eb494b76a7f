/*
 * Joins the movie cards and their carousel to the main window's content area. Setting the main
 * model feeds its movie list into the card model, which the carousel walks; the carousel's signals
 * come back here and turn into focus reports, description updates and metadata requests. Row
 * numbers pass between cards, carousel and content area unconverted, so the three must keep the
 * same order. The main model and the store may be missing and are checked before use.
 */
#include "ui/movies/MovieBrowserModel.h"

#include "ui/app/PosterCache.h"
#include "sources/SourceManager.h"
#include "sources/VodEnrichmentStore.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainDependencies.h"
#include "ui/main/MainWindowModel.h"
#include "ui/movies/CarouselController.h"
#include "ui/movies/MovieCardModel.h"
#include "ui/movies/MovieCardTexts.h"

#include <algorithm>

namespace kalvane {

MovieBrowserModel::MovieBrowserModel(QObject *parent) : MovieBrowserModel(MainDependencies::fromApp(), parent) {}

MovieBrowserModel::MovieBrowserModel(const MainDependencies &deps, QObject *parent)
    : QObject(parent), m_sources(deps.sources), m_store(deps.enrichment)
{
    m_cards = new MovieCardModel(deps.sources, deps.enrichment, this);
    m_carousel = new CarouselController(this);
    m_carousel->setModel(m_cards);
    connect(m_carousel, &CarouselController::focusReported, this, &MovieBrowserModel::reportFocus);
    connect(m_carousel, &CarouselController::prefetchRequested, this, &MovieBrowserModel::prefetchAround);
    connect(m_carousel, &CarouselController::selectedIndexChanged, this, &MovieBrowserModel::backdropChanged);
    connect(m_cards, &MovieCardModel::countChanged, this, &MovieBrowserModel::backdropChanged);
    if (m_store)
        connect(m_store, &EnrichmentLookup::entryChanged, this, &MovieBrowserModel::onEntryChanged);
}

MovieBrowserModel::~MovieBrowserModel() = default;

void MovieBrowserModel::setMainModel(MainWindowModel *main)
{
    if (m_main == main)
        return;
    // Without this, focus changes in the old window would still refresh the details shown here.
    if (m_main)
        disconnect(m_main, nullptr, this, nullptr);
    m_main = main;
    m_cards->setSourceModel(main ? main->contentArea()->movieModel() : nullptr);
    if (main)
        connect(main, &MainWindowModel::focusChanged, this, &MovieBrowserModel::detailsChanged);
    emit mainModelChanged();
    emit detailsChanged();
    emit backdropChanged();
}

ContentAreaModel *MovieBrowserModel::content() const
{
    return m_main ? m_main->contentArea() : nullptr;
}

QUrl MovieBrowserModel::backdropSource() const
{
    const int i = m_carousel->selectedIndex();
    // movieAt gives null for a row outside the list, so an empty carousel has an empty backdrop.
    const Movie *m = m_cards->movieAt(i);
    if (!m || !m->posterURL)
        return {};
    const QUrl poster = m->posterURL->toUrl();
    return isAllowedImageUrl(poster) ? poster : QUrl();
}

bool MovieBrowserModel::hasDetails() const
{
    // The other details getters rely on this check before they dereference the focused movie.
    return m_main && m_main->focusedMovie().has_value();
}

QString MovieBrowserModel::detailsTitle() const
{
    return hasDetails() ? m_main->focusedMovie()->title : QString();
}

QString MovieBrowserModel::detailsYear() const
{
    return hasDetails() ? moviecards::yearText(m_main->focusedMovie()->year) : QString();
}

QString MovieBrowserModel::detailsRating() const
{
    return hasDetails() ? moviecards::ratingText(m_main->focusedMovie()->rating) : QString();
}

void MovieBrowserModel::hoverCard(int row)
{
    ContentAreaModel *area = content();
    if (!area || !m_cards->movieAt(row))
        return;
    area->focusMovie(row);
    if (m_store)
        m_store->request(m_cards->streamIdAt(row));
}

void MovieBrowserModel::play(int row)
{
    if (ContentAreaModel *area = content())
        area->chooseMovie(row);
}

void MovieBrowserModel::toggleFavorite(int row)
{
    const Movie *m = m_cards->movieAt(row);
    if (!m || !m_sources)
        return;
    // movieAt points into the source manager's own list. The copy stays valid even if the toggle
    // changes that list while it runs.
    const Movie copy = *m;
    m_sources->toggleMovieFavorite(copy);
}

void MovieBrowserModel::reportFocus(int row)
{
    ContentAreaModel *area = content();
    const Movie *m = m_cards->movieAt(row);
    if (!area || !m)
        return;
    // The description always belongs to the movie just focused.
    const VodEnrichment *entry = m_store && m->streamId ? m_store->entry(*m->streamId) : nullptr;
    // Copied out before focusMovie, so nothing below depends on m or entry still being valid. The
    // movie's own text serves only when the store has no entry for it.
    const QString description = entry ? entry->description : m->description;
    area->focusMovie(row);
    area->reportMovieDescription(description);
}

void MovieBrowserModel::prefetchAround(int row)
{
    const int n = m_cards->rowCount();
    if (n == 0 || !m_store)
        return;
    // Up to three rows on each side are requested: row 10 of 100 covers 7 to 13, and row 0 covers
    // 0 to 3.
    const int last = std::min(row + 4, n);
    for (int i = std::max(0, row - 3); i < last; ++i)
        m_store->request(m_cards->streamIdAt(i));
    if (row >= 0 && row < n) {
        const QString id = m_cards->streamIdAt(row);
        // A description already in the store is shown now; one that is still being fetched can
        // follow through onEntryChanged.
        if (const VodEnrichment *entry = id.isEmpty() ? nullptr : m_store->entry(id))
            if (ContentAreaModel *area = content())
                area->reportMovieDescription(entry->description);
    }
}

void MovieBrowserModel::onEntryChanged(const QString &streamId)
{
    // An entry that arrives while its movie stays focused in the carousel is
    // shown at once, not only when the movie is focused again.
    if (!m_carousel->isShown() || !m_store)
        return;
    const int i = m_carousel->selectedIndex();
    // A movie without a stream id also yields an empty string here, so the empty test keeps the
    // two from matching.
    if (streamId.isEmpty() || m_cards->streamIdAt(i) != streamId)
        return;
    if (const VodEnrichment *entry = m_store->entry(streamId))
        if (ContentAreaModel *area = content())
            area->reportMovieDescription(entry->description);
}

} // namespace kalvane

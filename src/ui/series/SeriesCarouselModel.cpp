/*
 * Joins a title-filtered card list to a carousel controller and passes the user's focus and choice
 * on to the content area. Indexes from the carousel are card rows, which areaRow() turns into the
 * area's rows before use. When the search changes, the cards are filtered first, then the
 * selection is reset, and then the no-results state is announced.
 */
#include "ui/series/SeriesCarouselModel.h"

#include "app/LanguageManager.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainDependencies.h"

namespace kalvane {

SeriesCarouselModel::SeriesCarouselModel(QObject *parent)
    : SeriesCarouselModel(MainDependencies::fromApp(), parent)
{
}

SeriesCarouselModel::SeriesCarouselModel(const MainDependencies &deps, QObject *parent)
    : QObject(parent), m_language(deps.language ? deps.language : LanguageManager::shared())
{
    m_cards = new SeriesCardModel(deps.sources, m_language, true, this);
    m_carousel = new CarouselController(this);
    m_carousel->setModel(m_cards);
    connect(m_carousel, &CarouselController::focusReported, this, &SeriesCarouselModel::reportFocus);
    // Direct connections run in the order they were made, so the selection is reset before
    // noResultsChanged is emitted.
    connect(m_cards, &SeriesCardModel::searchChanged, this, &SeriesCarouselModel::resetForSearch);
    connect(m_cards, &SeriesCardModel::searchChanged, this, &SeriesCarouselModel::noResultsChanged);
    connect(m_cards, &SeriesCardModel::countChanged, this, &SeriesCarouselModel::noResultsChanged);
    connect(m_language, &LanguageManager::revisionChanged, this, &SeriesCarouselModel::noResultsChanged);
}

SeriesCarouselModel::~SeriesCarouselModel() = default;

void SeriesCarouselModel::setMainModel(MainWindowModel *main)
{
    if (m_main == main)
        return;
    m_main = main;
    m_cards->setArea(main ? main->contentArea() : nullptr);
    emit mainModelChanged();
    // Emitted here as well because setArea() returns early, with no countChanged, when the area
    // stays the same.
    emit noResultsChanged();
}

ContentAreaModel *SeriesCarouselModel::content() const
{
    return m_main ? m_main->contentArea() : nullptr;
}

// An empty list counts as "no results" only with a search text; an area that has no series does
// not show it.
bool SeriesCarouselModel::showNoResults() const
{
    return m_cards->count() == 0 && !searchText().isEmpty();
}

QString SeriesCarouselModel::noResultsText() const
{
    if (!showNoResults() || !m_language)
        return {};
    // The search text is an argument only: a "%d" typed by the user stays text.
    return m_language->format(QStringLiteral("series.no_results"), {searchText()});
}

void SeriesCarouselModel::select(int index)
{
    ContentAreaModel *area = content();
    // An index outside the cards gives -1 and is ignored below.
    const int row = m_cards->areaRow(index);
    if (area && row >= 0)
        area->chooseSeries(row);
}

void SeriesCarouselModel::resetForSearch()
{
    m_carousel->resetSelection();
}

void SeriesCarouselModel::reportFocus(int index)
{
    ContentAreaModel *area = content();
    const int row = m_cards->areaRow(index);
    if (area && row >= 0)
        area->focusSeries(row);
}

} // namespace kalvane

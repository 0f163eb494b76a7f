/*
 * Offers the content area's series as an unfiltered card list and passes hover and click on to the
 * area as focus and choice.
 */
#include "ui/series/SeriesGridModel.h"

#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainDependencies.h"

namespace kalvane {

SeriesGridModel::SeriesGridModel(QObject *parent) : SeriesGridModel(MainDependencies::fromApp(), parent) {}

SeriesGridModel::SeriesGridModel(const MainDependencies &deps, QObject *parent) : QObject(parent)
{
    // With the title filter off, a card's row equals its area row, yet the methods below still go
    // through areaRow(), which turns an index out of range into -1.
    m_cards = new SeriesCardModel(deps.sources, deps.language, false, this);
}

SeriesGridModel::~SeriesGridModel() = default;

void SeriesGridModel::setMainModel(MainWindowModel *main)
{
    if (m_main == main)
        return;
    m_main = main;
    m_cards->setArea(main ? main->contentArea() : nullptr);
    emit mainModelChanged();
}

void SeriesGridModel::hoverCard(int index)
{
    const int row = m_cards->areaRow(index);
    if (ContentAreaModel *area = content(); area && row >= 0)
        area->focusSeries(row);
}

void SeriesGridModel::select(int index)
{
    const int row = m_cards->areaRow(index);
    if (ContentAreaModel *area = content(); area && row >= 0)
        area->chooseSeries(row);
}

} // namespace kalvane

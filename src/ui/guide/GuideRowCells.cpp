/*
 * Presents part of one guide row as a list model whose slots are reused and whose row count does
 * not shrink. View changes go through updateRange and setRanges to moveRange, which swaps cells at
 * the ends; a new grid, row or revision goes to replace, which refills slots from the first. Clock
 * ticks reach refreshStatus. Slot order therefore need not follow programme order, and an index of
 * -1 marks a slot as free.
 */
#include "ui/guide/GuideRowCells.h"

#include <algorithm>
#include <cmath>

namespace kalvane {

GuideRowCells::GuideRowCells(QObject *parent) : QAbstractListModel(parent) {}

int GuideRowCells::rowCount(const QModelIndex &parent) const
{
    // The count includes free slots, so a view must check programIndex before showing an item.
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant GuideRowCells::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    const GuideGridModel::Cell &c = m_cells.at(index.row());
    switch (role) {
    case ProgramIndexRole:
        return c.index;
    case CellXRole:
        return c.x;
    case CellWidthRole:
        return c.width;
    case TitleRole:
        return c.title;
    case StartTextRole:
        return c.startText;
    case StatusRole:
        return c.status;
    case TitleMutedRole:
        return c.titleMuted;
    case ProgressRole:
        return c.progress;
    }
    return {};
}

QHash<int, QByteArray> GuideRowCells::roleNames() const
{
    return {{ProgramIndexRole, "programIndex"}, {CellXRole, "cellX"},         {CellWidthRole, "cellWidth"},
            {TitleRole, "title"},               {StartTextRole, "startText"}, {StatusRole, "status"},
            {TitleMutedRole, "titleMuted"},     {ProgressRole, "progress"}};
}

void GuideRowCells::setGrid(GuideGridModel *grid)
{
    if (grid == m_grid)
        return;
    // Without this the old grid's signals would go on triggering updates here.
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    m_grid = grid;
    if (m_grid) {
        connect(m_grid, &GuideGridModel::revisionChanged, this, &GuideRowCells::replace);
        connect(m_grid, &GuideGridModel::nowChanged, this, &GuideRowCells::refreshStatus);
    }
    emit gridChanged();
    replace();
}

void GuideRowCells::setRow(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    emit rowChanged();
    replace();
}

void GuideRowCells::setViewX(double x)
{
    if (x == m_viewX)
        return;
    m_viewX = x;
    emit viewChanged();
    updateRange();
}

void GuideRowCells::setViewWidth(double width)
{
    if (width == m_viewWidth)
        return;
    m_viewWidth = width;
    emit viewChanged();
    updateRange();
}

void GuideRowCells::setStep(double step)
{
    // A step of zero or less is refused because updateRange divides by it.
    if (step == m_step || step <= 0)
        return;
    m_step = step;
    emit viewChanged();
    updateRange();
}

void GuideRowCells::updateRange()
{
    if (m_viewWidth <= 0)
        return setRange(0, 0);
    const auto down = [this](double x) { return std::floor(x / m_step) * m_step; };
    const auto up = [this](double x) { return std::ceil(x / m_step) * m_step; };
    // With step 200, left edge 450 and width 800, cells are kept in [-400, 2200) and join in [200,
    // 1600). Moving the edge to 460 gives the same four bounds, so setRanges stops early and no
    // cell is touched.
    setRanges(down(m_viewX - m_viewWidth), up(m_viewX + 2 * m_viewWidth), down(m_viewX - m_step),
              up(m_viewX + m_viewWidth + m_step));
}

void GuideRowCells::setRanges(double x0, double x1, double joinX0, double joinX1)
{
    // Clamps the join range into the kept one, or a cell could join and be thrown out at the next
    // move. The outer max keeps the end from falling below the start.
    joinX0 = std::max(joinX0, x0);
    joinX1 = std::max(joinX0, std::min(joinX1, x1));
    if (x0 == m_x0 && x1 == m_x1 && joinX0 == m_j0 && joinX1 == m_j1)
        return;
    m_x0 = x0;
    m_x1 = x1;
    m_j0 = joinX0;
    m_j1 = joinX1;
    moveRange();
}

void GuideRowCells::notifySlots(const QVector<int> &which, const QList<int> &roles)
{
    for (qsizetype i = 0; i < which.size();) {
        qsizetype j = i + 1;
        // Slots 2, 3, 4, 7 give two signals, 2 to 4 and 7 to 7. An unsorted list would break into
        // more runs.
        while (j < which.size() && which.at(j) == which.at(j - 1) + 1)
            ++j;
        emit dataChanged(index(which.at(i)), index(which.at(j - 1)), roles);
        i = j;
    }
}

void GuideRowCells::replace()
{
    const bool any = m_grid && m_row >= 0 && m_j1 > m_j0;
    // Only the join range is filled here; the wider kept range matters only for cells already
    // held. With no grid, no row or an empty range the list is empty and every slot ends up free.
    const QVector<int> wanted = any ? m_grid->cellIndexes(m_row, m_j0, m_j1) : QVector<int>{};
    // One instant and one zone are read for the whole pass, so all cells are built against the
    // same time.
    const QDateTime now = any ? m_grid->time().now() : QDateTime();
    const QTimeZone zone = any && !wanted.isEmpty() ? m_grid->time().zone() : QTimeZone();
    // The cells take the first slots in order; slots holding the same cell
    // already are left alone, the rest are freed.
    QVector<int> changed, freed;
    const qsizetype kept = std::min(wanted.size(), m_cells.size());
    for (qsizetype i = 0; i < kept; ++i) {
        GuideGridModel::Cell c = m_grid->cell(m_row, wanted.at(i), now, zone);
        if (c == m_cells.at(i))
            continue;
        m_cells[i] = std::move(c);
        changed.append(int(i));
    }
    for (qsizetype i = kept; i < m_cells.size(); ++i) {
        if (m_cells.at(i).index < 0)
            continue;
        // Only the index is reset. Title and geometry stay behind, which is why just
        // ProgramIndexRole is announced for freed slots.
        m_cells[i].index = -1;
        freed.append(int(i));
    }
    notifySlots(changed);
    notifySlots(freed, {ProgramIndexRole});
    if (wanted.size() > m_cells.size()) {
        beginInsertRows({}, int(m_cells.size()), int(wanted.size() - 1));
        for (qsizetype i = m_cells.size(); i < wanted.size(); ++i)
            m_cells.append(m_grid->cell(m_row, wanted.at(i), now, zone));
        endInsertRows();
    }
}

void GuideRowCells::moveRange()
{
    const bool any = m_grid && m_row >= 0 && m_x1 > m_x0;
    const QVector<int> kept = any ? m_grid->cellIndexes(m_row, m_x0, m_x1) : QVector<int>{};
    const QVector<int> wanted = any && m_j1 > m_j0 ? m_grid->cellIndexes(m_row, m_j0, m_j1) : QVector<int>{};
    // Cells that left free their slots; cells that stay keep theirs.
    QVector<int> freeSlots, freed;
    QVector<int> have;
    for (qsizetype s = 0; s < m_cells.size(); ++s) {
        const int i = m_cells.at(s).index;
        if (i < 0) {
            // Slots are visited in ascending order, so freeSlots, freed and later filled come out
            // sorted, as binary_search and notifySlots need. The search in kept likewise relies on
            // cellIndexes giving ascending indexes.
            freeSlots.append(int(s));
        } else if (std::binary_search(kept.cbegin(), kept.cend(), i)) {
            have.append(i);
        } else {
            m_cells[s].index = -1;
            freeSlots.append(int(s));
            freed.append(int(s));
        }
    }
    // Reused slots hold programmes out of order, so the indexes must be sorted before they are
    // searched.
    std::sort(have.begin(), have.end());
    QVector<int> joining;
    for (const int i : wanted) {
        if (!std::binary_search(have.cbegin(), have.cend(), i))
            joining.append(i);
    }
    const QDateTime now = joining.isEmpty() ? QDateTime() : m_grid->time().now();
    const QTimeZone zone = joining.isEmpty() ? QTimeZone() : m_grid->time().zone();
    // Joining cells take free slots first (the lowest ones), then new slots.
    QVector<int> filled;
    qsizetype next = 0;
    for (; next < joining.size() && next < freeSlots.size(); ++next) {
        const int s = freeSlots.at(next);
        // If slots hold 3, 4, 5, 6 and 3 leaves as 7 joins, slot 0 takes 7 and the slots read 7,
        // 4, 5, 6.
        m_cells[s] = m_grid->cell(m_row, joining.at(next), now, zone);
        filled.append(s);
    }
    QVector<int> emptied;
    for (const int s : std::as_const(freed)) {
        // A slot freed and refilled in this pass is already announced with all its roles, so only
        // those still empty are reported here.
        if (!std::binary_search(filled.cbegin(), filled.cend(), s))
            emptied.append(s);
    }
    notifySlots(filled);
    notifySlots(emptied, {ProgramIndexRole});
    if (next < joining.size()) {
        const qsizetype first = m_cells.size();
        // The last row is inclusive: with 4 slots, 3 joining and 1 already placed, rows 4 to 5 are
        // added.
        beginInsertRows({}, int(first), int(first + joining.size() - next - 1));
        for (; next < joining.size(); ++next)
            m_cells.append(m_grid->cell(m_row, joining.at(next), now, zone));
        endInsertRows();
    }
}

void GuideRowCells::refreshStatus()
{
    if (!m_grid)
        return;
    const QDateTime now = m_grid->time().now();
    QVector<int> changed;
    for (qsizetype s = 0; s < m_cells.size(); ++s) {
        // Free slots are skipped, and a slot is announced only if updateStatus returns true.
        if (m_cells.at(s).index >= 0 && m_grid->updateStatus(m_cells[s], m_row, now))
            changed.append(int(s));
    }
    notifySlots(changed, {StatusRole, TitleMutedRole, ProgressRole});
}

int GuideRowCells::cellAt(double x) const
{
    // Later cells are drawn above earlier ones.
    int found = -1;
    for (const auto &c : m_cells) {
        // Starting from -1 also rules out free slots, whose index is not greater. Where cells
        // overlap, the highest index wins whatever its slot.
        if (c.index > found && x >= c.x && x < c.x + c.width)
            found = c.index;
    }
    return found;
}

QVariantMap GuideRowCells::cellInfo(int programIndex) const
{
    // Without this check -1 would match a free slot and return its leftover geometry.
    if (programIndex < 0)
        return {};
    for (const auto &c : m_cells) {
        if (c.index == programIndex) {
            return {{"x", c.x},
                    {"width", c.width},
                    {"tooltip", m_grid ? m_grid->tooltip(m_row, programIndex) : QString()}};
        }
    }
    return {};
}

} // namespace kalvane

#include "ui/guide/GuideRowCells.h"

namespace kalvane {

GuideRowCells::GuideRowCells(QObject *parent) : QAbstractListModel(parent) {}

int GuideRowCells::rowCount(const QModelIndex &parent) const
{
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
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    m_grid = grid;
    if (m_grid)
        connect(m_grid, &GuideGridModel::revisionChanged, this, &GuideRowCells::replace);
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

void GuideRowCells::setX0(double x)
{
    if (x == m_x0)
        return;
    m_x0 = x;
    emit rangeChanged();
    moveRange();
}

void GuideRowCells::setX1(double x)
{
    if (x == m_x1)
        return;
    m_x1 = x;
    emit rangeChanged();
    moveRange();
}

void GuideRowCells::replace()
{
    QVector<GuideGridModel::Cell> next;
    if (m_grid && m_row >= 0 && m_x1 > m_x0)
        next = m_grid->cellList(m_row, m_x0, m_x1);
    const qsizetype kept = std::min(next.size(), m_cells.size());
    if (next.size() < m_cells.size()) {
        beginRemoveRows({}, int(kept), int(m_cells.size() - 1));
        m_cells.resize(kept);
        endRemoveRows();
    }
    for (qsizetype i = 0; i < kept; ++i)
        m_cells[i] = next.at(i);
    if (kept > 0)
        emit dataChanged(index(0), index(int(kept - 1)));
    if (next.size() > kept) {
        beginInsertRows({}, int(kept), int(next.size() - 1));
        m_cells.append(next.mid(kept));
        endInsertRows();
    }
}

void GuideRowCells::moveRange()
{
    QVector<GuideGridModel::Cell> next;
    if (m_grid && m_row >= 0 && m_x1 > m_x0)
        next = m_grid->cellList(m_row, m_x0, m_x1);
    // Both lists are in programme order: drop the cells that left, from the
    // back, then add the ones that came, each run at its place.
    QSet<int> wanted;
    for (const auto &c : std::as_const(next))
        wanted.insert(c.index);
    for (qsizetype end = m_cells.size(); end > 0;) {
        if (wanted.contains(m_cells.at(end - 1).index)) {
            --end;
            continue;
        }
        qsizetype begin = end - 1;
        while (begin > 0 && !wanted.contains(m_cells.at(begin - 1).index))
            --begin;
        beginRemoveRows({}, int(begin), int(end - 1));
        m_cells.remove(begin, end - begin);
        endRemoveRows();
        end = begin;
    }
    QSet<int> have;
    for (const auto &c : std::as_const(m_cells))
        have.insert(c.index);
    for (qsizetype i = 0; i < next.size();) {
        if (have.contains(next.at(i).index)) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < next.size() && !have.contains(next.at(j).index))
            ++j;
        beginInsertRows({}, int(i), int(j - 1));
        m_cells.insert(i, j - i, GuideGridModel::Cell());
        for (qsizetype k = i; k < j; ++k)
            m_cells[k] = next.at(k);
        endInsertRows();
        i = j;
    }
}

int GuideRowCells::cellAt(double x) const
{
    // Later cells are drawn above earlier ones.
    for (qsizetype i = m_cells.size() - 1; i >= 0; --i) {
        const auto &c = m_cells.at(i);
        if (x >= c.x && x < c.x + c.width)
            return c.index;
    }
    return -1;
}

QVariantMap GuideRowCells::cellInfo(int programIndex) const
{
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

/*
 * Shows a movable slice of another list model as a list of its own. Row r here is source row
 * m_lower + r: reads add the lower end, and the source's change signals have it subtracted again.
 * The range methods differ in what views are told: a full reset, rows coming and going at the
 * ends, or a resize with the kept rows refreshed.
 */
#include "ui/movies/CarouselWindowModel.h"

#include <algorithm>

namespace kalvane {

CarouselWindowModel::CarouselWindowModel(QObject *parent) : QAbstractListModel(parent) {}

void CarouselWindowModel::setSource(QAbstractItemModel *source)
{
    if (m_source == source)
        return;
    beginResetModel();
    if (m_dataConnection)
        disconnect(m_dataConnection);
    m_source = source;
    // The old range means nothing for a new source, so the window stays empty until a range is
    // set.
    m_lower = m_upper = 0;
    if (source)
        m_dataConnection = connect(source, &QAbstractItemModel::dataChanged, this,
                                   &CarouselWindowModel::onSourceDataChanged);
    endResetModel();
    emit countChanged();
}

int CarouselWindowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_upper - m_lower;
}

QVariant CarouselWindowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const int row = m_lower + index.row();
    if (role == CarouselIndexRole)
        return row;
    if (!m_source || row >= m_source->rowCount())
        return {};
    return m_source->data(m_source->index(row, 0), role);
}

QHash<int, QByteArray> CarouselWindowModel::roleNames() const
{
    QHash<int, QByteArray> names = m_source ? m_source->roleNames() : QHash<int, QByteArray>();
    names.insert(CarouselIndexRole, "carouselIndex");
    return names;
}

void CarouselWindowModel::resetRange(int lower, int upper)
{
    const int before = count();
    beginResetModel();
    m_lower = lower;
    m_upper = std::max(lower, upper);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void CarouselWindowModel::refreshRange(int lower, int upper)
{
    upper = std::max(lower, upper);
    const int before = count();
    const int after = upper - lower;
    // With one side empty there is no kept row for the dataChanged below to name, so a reset
    // covers it.
    if (before == 0 || after == 0) {
        resetRange(lower, upper);
        return;
    }
    // The rows already show the changed source from the new lower end.
    m_lower = lower;
    // The old size is kept for now, so that rowCount agrees with the removal or insertion
    // announced next. Going from 13 rows to 10 removes rows 10 to 12 and refreshes 0 to 9.
    m_upper = lower + before;
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_upper = upper;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_upper = upper;
        endInsertRows();
    }
    emit dataChanged(index(0), index(std::min(before, after) - 1));
    if (after != before)
        emit countChanged();
}

void CarouselWindowModel::setRange(int lower, int upper)
{
    upper = std::max(lower, upper);
    if (lower == m_lower && upper == m_upper)
        return;
    const int before = count();
    // Disjoint windows (a jump, or one of them empty): start over.
    if (upper <= m_lower || lower >= m_upper || m_lower == m_upper || lower == upper) {
        resetRange(lower, upper);
        return;
    }
    // Trim and grow at the front.
    if (lower > m_lower) {
        beginRemoveRows({}, 0, lower - m_lower - 1);
        m_lower = lower;
        endRemoveRows();
    } else if (lower < m_lower) {
        beginInsertRows({}, 0, m_lower - lower - 1);
        m_lower = lower;
        endInsertRows();
    }
    // And at the back.
    if (upper < m_upper) {
        beginRemoveRows({}, upper - m_lower, m_upper - m_lower - 1);
        m_upper = upper;
        endRemoveRows();
    } else if (upper > m_upper) {
        // Back rows are counted from the m_lower just updated, so the front has to be done first.
        // Moving [4, 17) to [5, 18) removes row 0, then inserts row 12.
        beginInsertRows({}, m_upper - m_lower, upper - m_lower - 1);
        m_upper = upper;
        endInsertRows();
    }
    if (count() != before)
        emit countChanged();
}

void CarouselWindowModel::onSourceDataChanged(const QModelIndex &from, const QModelIndex &to, const QList<int> &roles)
{
    // Clips the changed source rows to the window: rows 0 to 99 with window [4, 17) become window
    // rows 0 to 12. An empty window ends at the test below.
    const int first = std::max(from.row(), m_lower);
    const int last = std::min(to.row(), m_upper - 1);
    if (first > last)
        return;
    emit dataChanged(index(first - m_lower), index(last - m_lower), roles);
}

} // namespace kalvane

/*
 * Presents source rows m_first to m_last as a list numbered from 0. setRange() turns a move into
 * inserts and removals at the two ends, and data() adds m_first to get back to the source row.
 * Inserts and removals in the source do not move the range; they only refresh the rows shown, so
 * the range has to be set again when the list's length calls for it.
 */
#include "ui/live/RowWindowModel.h"

#include <algorithm>

namespace kalvane {

RowWindowModel::RowWindowModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void RowWindowModel::setSourceModel(QAbstractItemModel *source)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    beginResetModel();
    m_source = source;
    // A new source starts with an empty range and shows nothing until setRange() is called.
    m_first = 0;
    m_last = -1;
    endResetModel();
    emit countChanged();
    emit rangeChanged();
    if (source) {
        m_connections << connect(source, &QAbstractItemModel::dataChanged, this, &RowWindowModel::sourceDataChanged);
        // Rows under an unchanged range may now hold other channels.
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, &RowWindowModel::refreshAll);
        m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, &RowWindowModel::refreshAll);
        m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, &RowWindowModel::refreshAll);
        m_connections << connect(source, &QAbstractItemModel::layoutChanged, this, &RowWindowModel::refreshAll);
    }
}

void RowWindowModel::setRange(int first, int last)
{
    // Empty ranges all become 0 to -1, so going from one to another counts as no change.
    if (first > last) {
        first = 0;
        last = -1;
    }
    if (first == m_first && last == m_last)
        return;
    const int oldCount = count();
    // One shared row is enough: 3..7 and 7..9 overlap, while 3..7 and 8..9 do not and cause a
    // reset.
    const bool overlap = oldCount > 0 && first <= last && first <= m_last && last >= m_first;
    if (!overlap) {
        beginResetModel();
        m_first = first;
        m_last = last;
        endResetModel();
    } else {
        // Each bound moves between its begin and end, so the next step counts from the new
        // numbering. From 3..7 to 5..9, rows 0 and 1 are removed, which leaves 5..7 as rows 0 to
        // 2, and then rows 3 and 4 are inserted.
        if (first > m_first) {
            beginRemoveRows({}, 0, first - m_first - 1);
            m_first = first;
            endRemoveRows();
        }
        if (last < m_last) {
            beginRemoveRows({}, last - m_first + 1, m_last - m_first);
            m_last = last;
            endRemoveRows();
        }
        if (first < m_first) {
            beginInsertRows({}, 0, m_first - first - 1);
            m_first = first;
            endInsertRows();
        }
        if (last > m_last) {
            beginInsertRows({}, m_last - m_first + 1, last - m_first);
            m_last = last;
            endInsertRows();
        }
    }
    if (count() != oldCount)
        emit countChanged();
    emit rangeChanged();
}

QVariant RowWindowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source || index.row() >= count())
        return {};
    const int row = m_first + index.row();
    if (role == SourceRowRole)
        return row;
    return m_source->data(m_source->index(row, 0), role);
}

QHash<int, QByteArray> RowWindowModel::roleNames() const
{
    QHash<int, QByteArray> names = m_source ? m_source->roleNames() : QHash<int, QByteArray>();
    names.insert(SourceRowRole, "listRow");
    return names;
}

void RowWindowModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (count() == 0)
        return;
    // Cuts the change to the window and renumbers it: source rows 2 to 6 seen through 5..9 become
    // rows 0 and 1.
    const int a = std::max(topLeft.row(), m_first);
    const int b = std::min(bottomRight.row(), m_last);
    if (a > b)
        return;
    emit dataChanged(index(a - m_first), index(b - m_first), roles);
}

void RowWindowModel::refreshAll()
{
    // Only rows the source still has: the range follows the list a moment later.
    const int n = m_source ? std::min(count(), m_source->rowCount() - m_first) : 0;
    // With 8 source rows left under 5..9, n is 3 and rows 0 to 2 are refreshed. It is zero or less
    // when the whole range lies past the end.
    if (n > 0)
        emit dataChanged(index(0), index(n - 1));
}

} // namespace kalvane

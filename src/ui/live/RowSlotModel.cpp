/*
 * Spreads the rows of a RowWindowModel over a fixed ring of slots. m_rows holds the source row
 * each slot shows, or -1; reassign() recomputes it when the window's range changes, and data()
 * turns it back into a window row for the lookup. The slots are inserted together once the window
 * has rows, and later moves reach the view as data changes only, until setWindow() starts over.
 */
#include "ui/live/RowSlotModel.h"

#include <algorithm>

namespace kalvane {

// At least one slot, as the slot count is the divisor in the remainders below.
RowSlotModel::RowSlotModel(int slotCount, QObject *parent)
    : QAbstractListModel(parent)
    , m_rows(std::max(1, slotCount), -1)
{
}

void RowSlotModel::setWindow(RowWindowModel *window)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    beginResetModel();
    m_window = window;
    m_rows.fill(-1);
    m_open = false;
    endResetModel();
    if (!window)
        return;
    // The window moves its two ends in separate steps, so its row signals would show ranges in
    // between; rangeChanged comes after the last step.
    m_connections << connect(window, &RowWindowModel::rangeChanged, this, &RowSlotModel::reassign);
    m_connections << connect(window, &QAbstractItemModel::dataChanged, this, &RowSlotModel::windowDataChanged);
    reassign();
}

void RowSlotModel::reassign()
{
    const int n = int(m_rows.size());
    const int first = m_window ? m_window->first() : 0;
    const int end = first + (m_window ? m_window->count() : 0);
    if (!m_open) {
        // Views read the roles when they build the slots: not before the
        // list has rows, as the roles may come with them.
        if (end == first)
            return;
        beginInsertRows({}, 0, n - 1);
        for (int slot = 0; slot < n; ++slot) {
            // Adding n keeps the remainder from going negative. With 5 slots and first 7, slot 1
            // gives (-6 % 5 + 5) % 5 = 4, so row 11, and 11 % 5 is 1 again.
            const int row = first + ((slot - first) % n + n) % n;
            m_rows[slot] = row < end ? row : -1;
        }
        m_open = true;
        endInsertRows();
        return;
    }
    for (int slot = 0; slot < n; ++slot) {
        // The one row of the window that falls in this slot, if any.
        const int row = first + ((slot - first) % n + n) % n;
        const int shown = row < end ? row : -1;
        if (shown == m_rows[slot])
            continue;
        m_rows[slot] = shown;
        const QModelIndex at = index(slot);
        if (shown < 0)
            emit dataChanged(at, at, {RowWindowModel::SourceRowRole});
        else
            emit dataChanged(at, at);
    }
}

void RowSlotModel::windowDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (!m_window || !m_open)
        return;
    const int n = int(m_rows.size());
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const int row = m_window->first() + r;
        const int slot = row % n;
        // In a window longer than the slots, a row's slot may be showing another row; such a row
        // is skipped.
        if (m_rows[slot] == row)
            emit dataChanged(index(slot), index(slot), roles);
    }
}

QVariant RowSlotModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int row = m_rows[index.row()];
    if (role == RowWindowModel::SourceRowRole)
        return row;
    if (row < 0 || !m_window)
        return {};
    return m_window->data(m_window->index(row - m_window->first()), role);
}

QHash<int, QByteArray> RowSlotModel::roleNames() const
{
    return m_window ? m_window->roleNames() : QHash<int, QByteArray>{{RowWindowModel::SourceRowRole, "listRow"}};
}

} // namespace kalvane

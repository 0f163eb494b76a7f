/*
 * Tracks the hovered card by channel id as well as row, so the highlight follows a channel when
 * the list shifts. `enter()` also remembers the id it reported as focus, and `listChanged()`
 * checks both ids against the new rows.
 */
#include "ui/live/GridHoverModel.h"

namespace kalvane {

GridHoverModel::GridHoverModel(QObject *parent)
    : QObject(parent)
{
}

void GridHoverModel::setModel(QAbstractItemModel *model)
{
    if (m_rows.model() == model)
        return;
    for (const auto &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    m_rows.setModel(model);
    m_modelConnections = m_rows.watch(this, &GridHoverModel::listChanged);
    emit modelChanged();
    listChanged();
}

void GridHoverModel::setHover(const QString &id, int row)
{
    if (id == m_hoveredId && row == m_hoveredRow)
        return;
    m_hoveredId = id;
    m_hoveredRow = row;
    emit hoverChanged();
}

void GridHoverModel::enter(int row)
{
    const QString id = m_rows.idAt(row);
    if (id.isEmpty())
        return;
    setHover(id, row);
    // Kept after `leave()`, so focus is still withdrawn if the channel disappears once the pointer
    // has moved away.
    m_reportedId = id;
    emit focusReported(row);
}

void GridHoverModel::leave(int row)
{
    // The leave of one card may arrive after the enter of the next.
    if (!m_hoveredId.isEmpty() && m_rows.idAt(row) == m_hoveredId)
        setHover(QString(), -1);
}

void GridHoverModel::click(int row)
{
    if (row >= 0 && row < m_rows.count())
        emit selected(row);
}

void GridHoverModel::reset()
{
    // Cleared without a signal, so a later list change does not report -1 for it.
    m_reportedId.clear();
    setHover(QString(), -1);
}

void GridHoverModel::listChanged()
{
    // Rows are half old and half new during a run; `rowsSettled` calls this again.
    if (m_rows.changing())
        return;
    if (!m_hoveredId.isEmpty()) {
        const int row = m_rows.rowOf(m_hoveredId, m_hoveredRow);
        setHover(row >= 0 ? m_hoveredId : QString(), row);
    }
    // The channel last reported is no longer listed: the focus goes with it.
    if (!m_reportedId.isEmpty() && m_rows.rowOf(m_reportedId, -1) < 0) {
        // Cleared before the signal, so the loss is reported once.
        m_reportedId.clear();
        emit focusReported(-1);
    }
}

} // namespace kalvane

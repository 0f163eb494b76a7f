/*
 * Keeps one focused card for the shelf and reports it through signals. A rested pointer, the arrow
 * keys and the first card of a list go through focusChannel(), which stores the focus with
 * setFocus(), asks for centring and reports the row. setFocus() alone updates the focus quietly
 * and rearms the preview timer when the id changes. Focus and hover are kept as an id with its
 * last row, because rows can move in the list. List changes are acted on only between start() and
 * stop().
 */
#include "ui/live/ShelfFocusModel.h"

#include <algorithm>

namespace kalvane {

ShelfFocusModel::ShelfFocusModel(QObject *parent)
    : QObject(parent)
{
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, &ShelfFocusModel::hoverRested);
    m_revealTimer.setSingleShot(true);
    connect(&m_revealTimer, &QTimer::timeout, this, &ShelfFocusModel::revealPreview);
}

void ShelfFocusModel::setModel(QAbstractItemModel *model)
{
    if (m_rows.model() == model)
        return;
    for (const auto &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    m_rows.setModel(model);
    m_modelConnections = m_rows.watch(this, &ShelfFocusModel::listChanged);
    emit modelChanged();
    // Run by hand, so that rows the new model already has are taken into account at once.
    listChanged();
}

void ShelfFocusModel::start()
{
    m_started = true;
    // With an empty list nothing is focused here; listChanged() picks the first card once rows
    // arrive.
    if (m_focusedId.isEmpty() && m_rows.count() > 0)
        focusChannel(0, false);
}

void ShelfFocusModel::stop()
{
    m_started = false;
    m_hoverTimer.stop();
    m_hoverId.clear();
    m_hoverRow = -1;
    // Cleared so that an empty list at the next showing does not report -1 for a focus of this
    // one.
    m_reported = false;
    setFocus(QString(), -1);
    m_entered.clear();
}

void ShelfFocusModel::setFocus(const QString &id, int row)
{
    // A channel that only changed its row keeps its running timer or visible preview.
    const bool idChanged = id != m_focusedId;
    if (!idChanged && row == m_focusedRow)
        return;
    m_focusedId = id;
    m_focusedRow = row;
    if (idChanged) {
        // The reveal belongs to the card that has the focus.
        m_revealTimer.stop();
        if (m_showPreview) {
            m_showPreview = false;
            emit showPreviewChanged();
        }
        if (row >= 0 && !m_rows.previewAt(row).isEmpty())
            m_revealTimer.start(timings().previewRevealMs);
    }
    emit focusChanged();
}

void ShelfFocusModel::focusChannel(int row, bool animated)
{
    const QString id = m_rows.idAt(row);
    if (id.isEmpty())
        return;
    setFocus(id, row);
    emit centreRequested(row, animated);
    m_reported = true;
    emit focusReported(row);
}

void ShelfFocusModel::moveFocus(int offset)
{
    if (m_focusedRow < 0)
        return;
    const int target = m_focusedRow + offset;
    // A step past either end is ignored; the focus does not wrap around.
    if (target < 0 || target >= m_rows.count())
        return;
    focusChannel(target, true);
}

bool ShelfFocusModel::activate()
{
    if (m_focusedRow >= 0)
        emit selected(m_focusedRow);
    return true;
}

void ShelfFocusModel::select(int row)
{
    if (row >= 0 && row < m_rows.count())
        emit selected(row);
}

void ShelfFocusModel::hoverEnter(int row)
{
    m_hoverId = m_rows.idAt(row);
    m_hoverRow = row;
    if (m_hoverId.isEmpty()) {
        m_hoverTimer.stop();
        return;
    }
    // Starting again restarts the wait, so a pointer sweeping over the cards moves the focus only
    // where it pauses.
    m_hoverTimer.start(timings().hoverRestMs);
}

void ShelfFocusModel::hoverLeave(int row)
{
    // Only the card the pointer rests on can cancel its own pending focus:
    // the leave of the previous card may arrive after the enter of the next.
    if (m_hoverTimer.isActive() && m_rows.idAt(row) == m_hoverId)
        m_hoverTimer.stop();
}

void ShelfFocusModel::hoverRested()
{
    // The row is looked up again because the list may have changed during the wait.
    const int row = m_rows.rowOf(m_hoverId, m_hoverRow);
    if (row >= 0)
        focusChannel(row, true);
}

void ShelfFocusModel::revealPreview()
{
    if (m_focusedRow < 0 || m_showPreview)
        return;
    m_showPreview = true;
    emit showPreviewChanged();
}

bool ShelfFocusModel::takeEntry(const QString &id)
{
    if (id.isEmpty() || m_entered.contains(id))
        return false;
    // Ids stay here until stop(), so a card built again during the same showing does not repeat
    // its entry.
    m_entered.insert(id);
    return true;
}

// The list changed under the shelf (the search narrowed or widened it).
void ShelfFocusModel::listChanged()
{
    if (m_rows.changing())
        return;
    const int count = m_rows.count();
    if (!m_started)
        return;
    if (count == 0) {
        m_hoverTimer.stop();
        setFocus(QString(), -1);
        // The -1 goes out once, and only after a channel was reported.
        if (m_reported) {
            m_reported = false;
            emit focusReported(-1);
        }
        return;
    }
    if (m_focusedId.isEmpty()) {
        // The list filled after the shelf appeared.
        focusChannel(0, false);
        return;
    }
    // Say the focus was on row 4. If its id is now at row 2, only the row is updated, with no
    // centring and no report. If the id is gone and 3 rows remain, 4 is clamped to 2 and that
    // channel is focused.
    const int row = m_rows.rowOf(m_focusedId, m_focusedRow);
    if (row >= 0) {
        setFocus(m_focusedId, row);
        return;
    }
    // The focused channel left: the channel now at its place takes the focus.
    focusChannel(std::clamp(m_focusedRow, 0, count - 1), false);
}

} // namespace kalvane

/*
 * Keeps one focused position in a channel list and turns keys, clicks, wheel events and drags into
 * moves of it. Input goes through setFocused(), which updates the row window before announcing the
 * new index and reports the row while the tower is started. Changes of the list go through
 * listChanged() instead, which clamps the focus. Both paths share m_reportedId, so a list change
 * is reported only when a different channel lands at the focus.
 */
#include "ui/live/TowerFocusModel.h"

#include <algorithm>
#include <cmath>

namespace kalvane {

TowerFocusModel::TowerFocusModel(QObject *parent)
    : QObject(parent)
    , m_window(new RowWindowModel(this))
{
    m_slots = new RowSlotModel(m_layout.visibleCount, this);
    m_slots->setWindow(m_window);
}

void TowerFocusModel::updateWindow()
{
    const tower::Window w = window();
    m_window->setRange(w.first, w.last);
}

void TowerFocusModel::setModel(QAbstractItemModel *model)
{
    if (m_rows.model() == model)
        return;
    // The old model's connections go first; otherwise it could still trigger listChanged() after
    // the new one is in place.
    for (const auto &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    m_rows.setModel(model);
    m_window->setSourceModel(model);
    m_modelConnections = m_rows.watch(this, &TowerFocusModel::listChanged);
    emit modelChanged();
    listChanged();
}

int TowerFocusModel::indexForSlot(int slot) const
{
    // With five slots, slot 2 is the focus: at focus 7, slot 0 gives row 5; at focus 0, slot 1
    // gives -1.
    const int index = m_focused + slot - m_layout.visibleCount / 2;
    return index >= 0 && index < m_count ? index : -1;
}

void TowerFocusModel::start()
{
    m_started = true;
    if (m_count > 0) {
        m_reportedId = m_rows.idAt(m_focused);
        emit focusReported(m_focused);
    }
}

void TowerFocusModel::stop()
{
    // Cleared before setFocused(0), so the return to the first row is not reported.
    m_started = false;
    m_reportedId.clear();
    if (m_dragging || m_dragOffset != 0) {
        m_dragging = false;
        m_dragOffset = 0;
        emit dragOffsetChanged();
    }
    setFocused(0);
}

void TowerFocusModel::setFocused(int index)
{
    if (index == m_focused)
        return;
    m_focused = index;
    updateWindow();
    emit focusedIndexChanged();
    if (m_started && index >= 0 && index < m_count) {
        m_reportedId = m_rows.idAt(index);
        emit focusReported(index);
    }
}

// The list changed under the tower (the search narrowed or widened it): the
// focus stays a position, kept inside the list, and the channel now at it is
// reported when it is another one.
void TowerFocusModel::listChanged()
{
    if (m_rows.changing())
        return;
    const int count = m_rows.count();
    if (count != m_count) {
        m_count = count;
        emit countChanged();
    }
    const int clamped = m_count > 0 ? std::clamp(m_focused, 0, m_count - 1) : 0;
    const bool moved = clamped != m_focused;
    m_focused = clamped;
    updateWindow();
    if (moved)
        emit focusedIndexChanged();
    reportIfChanged();
}

void TowerFocusModel::reportIfChanged()
{
    if (!m_started)
        return;
    const QString id = m_rows.idAt(m_focused);
    if (id == m_reportedId)
        return;
    // An empty id is stored too, so an emptied list reports -1 once and not again on later
    // changes.
    m_reportedId = id;
    emit focusReported(id.isEmpty() ? -1 : m_focused);
}

bool TowerFocusModel::stepDown()
{
    if (m_count == 0)
        return false;
    const int before = m_focused;
    setFocused(std::min(m_focused + 1, m_count - 1));
    return m_focused != before;
}

bool TowerFocusModel::stepUp()
{
    if (m_count == 0)
        return false;
    const int before = m_focused;
    setFocused(std::max(m_focused - 1, 0));
    return m_focused != before;
}

bool TowerFocusModel::jump(int delta)
{
    if (m_count == 0)
        return false;
    const int before = m_focused;
    // Widened to 64 bits because a large delta could overflow int before the clamp.
    const qint64 target = qint64(m_focused) + delta;
    setFocused(int(std::clamp<qint64>(target, 0, m_count - 1)));
    return m_focused != before;
}

bool TowerFocusModel::activate()
{
    if (m_focused >= 0 && m_focused < m_count)
        emit selected(m_focused);
    return true;
}

void TowerFocusModel::click(int index)
{
    if (index < 0 || index >= m_count)
        return;
    if (index == m_focused)
        emit selected(index);
    else
        setFocused(index);
}

void TowerFocusModel::wheel(double pixelDeltaY, double angleDeltaY)
{
    const int step = tower::wheelStep(tower::wheelDelta(pixelDeltaY, angleDeltaY));
    if (step > 0)
        stepDown();
    else if (step < 0)
        stepUp();
}

void TowerFocusModel::dragUpdate(double translationY)
{
    // Movement under 10 is ignored until a drag has begun; after that smaller values count too, so
    // the offset can follow the pointer back to 0.
    if (!m_dragging && std::abs(translationY) < 10)
        return;
    m_dragging = true;
    m_dragOffset = translationY;
    emit dragOffsetChanged();
}

void TowerFocusModel::dragEnd(double translationY, double velocityY)
{
    // A release at 10 or more counts as a drag even when no update came before it.
    const bool wasDragging = m_dragging || std::abs(translationY) >= 10;
    m_dragging = false;
    if (wasDragging) {
        const int step = tower::dragStep(translationY, velocityY, timings().predictionSeconds);
        if (step > 0)
            stepDown();
        else if (step < 0)
            stepUp();
    }
    m_dragOffset = 0;
    emit dragOffsetChanged();
}

} // namespace kalvane

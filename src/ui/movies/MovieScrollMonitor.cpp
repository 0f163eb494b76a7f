/*
 * Turns wheel events into single paging steps. While started, the object is an event filter on the
 * application: eventFilter() picks out wheel events at the window, reachesArea() checks that
 * nothing on top of the area would take them, and handleScroll() adds their deltas to a running
 * sum. A full step is announced through a queued signal, and the true result swallows the event.
 * start() switches the monitor to inactive, so isActive has to be set after it.
 */
#include "ui/movies/MovieScrollMonitor.h"

#include "app/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QQuickWindow>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kalvane {

MovieScrollMonitor::MovieScrollMonitor(QObject *parent) : QObject(parent) {}

MovieScrollMonitor::~MovieScrollMonitor()
{
    stop();
}

namespace {

// The topmost shown item at `scenePos` under `item` that takes pointer
// events (a sheet, a popup, a control), or `area` itself when the point
// reaches it first (what lies beneath it does not matter); children in
// stacking order.
QQuickItem *topTakerAt(QQuickItem *item, const QPointF &scenePos, QQuickItem *area)
{
    QList<QQuickItem *> children = item->childItems();
    // The stable sort keeps siblings of equal z in child order. Walking the result backwards then
    // visits the topmost first.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QQuickItem *child = *it;
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        const bool inside = child->contains(child->mapFromScene(scenePos));
        // A clipping item hides its children outside its own bounds, so the whole subtree is
        // skipped. Without clipping a child may lie outside its parent and still has to be
        // searched.
        if (child->clip() && !inside)
            continue;
        if (QQuickItem *found = topTakerAt(child, scenePos, area))
            return found;
        if (inside && (child == area || child->acceptedMouseButtons() != Qt::NoButton))
            return child;
    }
    return nullptr;
}

} // namespace

void MovieScrollMonitor::setArea(QQuickItem *area)
{
    if (m_area == area)
        return;
    m_area = area;
    emit areaChanged();
}

bool MovieScrollMonitor::reachesArea(QObject *window, const QPointF &position) const
{
    if (!m_area)
        return true;
    QQuickWindow *own = m_area->window();
    if (!own || window != own || !m_area->isVisible())
        return false;
    if (!m_area->contains(m_area->mapFromScene(position)))
        return false;
    QQuickItem *top = topTakerAt(own->contentItem(), position, m_area);
    // An item inside the area, such as a button on a card, still counts as the area. Only a taker
    // elsewhere in the window blocks the scroll.
    return !top || top == m_area || m_area->isAncestorOf(top);
}

void MovieScrollMonitor::setActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    emit activeChanged();
}

void MovieScrollMonitor::start()
{
    stop();
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(this);
    m_started = true;
    emit startedChanged();
}

void MovieScrollMonitor::stop()
{
    if (m_started) {
        if (auto *app = QCoreApplication::instance())
            app->removeEventFilter(this);
        m_started = false;
        emit startedChanged();
    }
    m_accumulator = 0;
    setActive(false);
}

double MovieScrollMonitor::stepDelta(double dx, double dy)
{
    // The larger motion wins and a tie goes to dx: (2, -5) gives 5, a step back, while (-5, 2)
    // gives -5, a step forward.
    return std::abs(dy) <= std::abs(dx) ? dx : -dy;
}

bool MovieScrollMonitor::handleScroll(double dx, double dy)
{
    if (!m_active)
        return false;
    const QDateTime now = (m_clock ? m_clock : Clock::system())->now();
    // The gap runs from the previous event, not from the start of the burst. Exactly 400 ms still
    // continues it.
    if (!m_lastScrollTime.isValid() || m_lastScrollTime.msecsTo(now) > kBurstGapMs)
        m_accumulator = 0;
    m_lastScrollTime = now;
    const double delta = stepDelta(dx, dy);
    if (delta == 0 || !std::isfinite(delta))
        return false;
    m_accumulator += delta;
    // The test is strict and the rest is dropped: deltas 2 and 2 sum to 4, fire one step and leave
    // 0, while a sum of exactly 3 keeps waiting.
    if (m_accumulator > kThreshold) {
        m_accumulator = 0;
        QMetaObject::invokeMethod(this, &MovieScrollMonitor::scrollLeft, Qt::QueuedConnection);
        return true;
    }
    if (m_accumulator < -kThreshold) {
        m_accumulator = 0;
        QMetaObject::invokeMethod(this, &MovieScrollMonitor::scrollRight, Qt::QueuedConnection);
        return true;
    }
    return false;
}

bool MovieScrollMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel event reaches the window first and then each item on its way;
    // it is counted once, at the window. Swallowing it there keeps it from
    // the items too.
    if (event->type() != QEvent::Wheel || !watched->isWindowType() || !m_active)
        return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    if (!reachesArea(watched, wheel->position()))
        return false;
    double dx = 0;
    double dy = 0;
    if (!wheel->pixelDelta().isNull()) {
        dx = wheel->pixelDelta().x();
        dy = wheel->pixelDelta().y();
    } else {
        // Half a notch is 60 / 120 * 4 = 2, so two halves reach 4 and page once, as a full notch
        // does.
        dx = wheel->angleDelta().x() / 120.0 * kNotchDelta;
        dy = wheel->angleDelta().y() / 120.0 * kNotchDelta;
    }
    return handleScroll(dx, dy);
}

} // namespace kalvane

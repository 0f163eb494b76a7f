#include "ui/movies/MovieScrollMonitor.h"

#include "app/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWheelEvent>
#include <cmath>

namespace kalvane {

MovieScrollMonitor::MovieScrollMonitor(QObject *parent) : QObject(parent) {}

MovieScrollMonitor::~MovieScrollMonitor()
{
    stop();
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
    return std::abs(dy) <= std::abs(dx) ? dx : -dy;
}

bool MovieScrollMonitor::handleScroll(double dx, double dy)
{
    if (!m_active)
        return false;
    const QDateTime now = (m_clock ? m_clock : Clock::system())->now();
    if (!m_lastScrollTime.isValid() || m_lastScrollTime.msecsTo(now) > kBurstGapMs)
        m_accumulator = 0;
    m_lastScrollTime = now;
    const double delta = stepDelta(dx, dy);
    if (delta == 0 || !std::isfinite(delta))
        return false;
    m_accumulator += delta;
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
    if (event->type() != QEvent::Wheel || !watched->isWindowType())
        return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    double dx = 0;
    double dy = 0;
    if (!wheel->pixelDelta().isNull()) {
        dx = wheel->pixelDelta().x();
        dy = wheel->pixelDelta().y();
    } else {
        dx = wheel->angleDelta().x() / 120.0 * kNotchDelta;
        dy = wheel->angleDelta().y() / 120.0 * kNotchDelta;
    }
    return handleScroll(dx, dy);
}

} // namespace kalvane

#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class Clock;

// Scroll-wheel paging of a carousel. Watches every wheel event of the
// application while started, sums the deltas of a burst and, each time the
// sum passes +3 or -3, asks for one step back or forward and swallows that
// event. Only acts while `isActive` (the pointer is over the carousel);
// every other event passes untouched.
//
// Deltas: a trackpad's `pixelDelta` when the event has one; otherwise the
// wheel's `angleDelta`, one notch (120) counting a little over a step, so a
// notch pages once and a smooth wheel's fractions of a notch add up to the
// same. Positive horizontal or negative vertical motion steps back.
class MovieScrollMonitor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool isStarted READ isStarted NOTIFY startedChanged)
    Q_PROPERTY(QQuickItem *area READ area WRITE setArea NOTIFY areaChanged)
public:
    static constexpr double kThreshold = 3.0;
    static constexpr qint64 kBurstGapMs = 400;
    // Over the strict threshold, or a single notch would never page.
    static constexpr double kNotchDelta = kThreshold + 1.0;

    explicit MovieScrollMonitor(QObject *parent = nullptr);
    ~MovieScrollMonitor() override;

    void setClock(Clock *clock) { m_clock = clock; }

    bool isActive() const { return m_active; }
    void setActive(bool on);
    bool isStarted() const { return m_started; }
    QQuickItem *area() const { return m_area; }
    void setArea(QQuickItem *area);
    // Whether a wheel event for `window` at `position` (window coordinates)
    // falls on the area; true without an area.
    bool reachesArea(QObject *window, const QPointF &position) const;
    double accumulator() const { return m_accumulator; }
    const QDateTime &lastScrollTime() const { return m_lastScrollTime; }

    // Installs the application-wide filter (removing an earlier one first);
    // leaves the monitor inactive.
    Q_INVOKABLE void start();
    // Removes the filter; the sum starts again and the monitor is inactive.
    Q_INVOKABLE void stop();

    // One event's deltas: true when it completed a step and is swallowed.
    // The step is announced after the call returns (queued).
    bool handleScroll(double dx, double dy);

    // The step delta of a wheel event (see the class comment).
    static double stepDelta(double dx, double dy);

signals:
    // Queued: the sum passed +3 / -3.
    void scrollLeft();
    void scrollRight();
    void activeChanged();
    void startedChanged();
    void areaChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Clock *m_clock = nullptr;
    QPointer<QQuickItem> m_area;
    bool m_active = false;
    bool m_started = false;
    double m_accumulator = 0;
    QDateTime m_lastScrollTime; // invalid: the distant past
};

} // namespace kalvane

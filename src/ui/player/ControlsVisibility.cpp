/*
 * Turns pointer moves, drags, clicks and a posted notification into two flags, one for the
 * controls and one for the pointer, with a single-shot timer that clears them. Moves past the
 * threshold, drags and the notification end in reveal(), which shows both and starts the delay
 * afresh, while a click can also hide the controls at once. Changing the playing, full-screen or
 * always-show state leaves the timer alone.
 */
#include "ui/player/ControlsVisibility.h"

#include "app/NotificationCenter.h"
#include "ui/player/PlayerControlsLogic.h"

#include <QTimer>
#include <cmath>

namespace kalvane {

ControlsVisibility::ControlsVisibility(QObject *parent) : QObject(parent)
{
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(m_hideDelayMs);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        // A single-shot timer is already inactive when it times out, so hideTimerRunning reads
        // false here and the change must be announced.
        emit hideTimerRunningChanged();
        hideTimerFired();
    });
    connect(NotificationCenter::instance(), &NotificationCenter::posted, this, [this](const QString &name) {
        if (name == QLatin1String(controls::interactedNotification))
            reveal();
    });
}

void ControlsVisibility::setHideDelayMs(int ms)
{
    ms = std::max(0, ms);
    if (ms == m_hideDelayMs)
        return;
    m_hideDelayMs = ms;
    m_hideTimer->setInterval(ms);
    emit hideDelayMsChanged();
}

void ControlsVisibility::setMouseMoveThreshold(double points)
{
    if (points == m_threshold)
        return;
    m_threshold = points;
    emit mouseMoveThresholdChanged();
}

void ControlsVisibility::setAlwaysShow(bool always)
{
    if (always == m_alwaysShow)
        return;
    m_alwaysShow = always;
    emit alwaysShowChanged();
    if (always) {
        setShowControls(true);
        showPointer();
    }
}

void ControlsVisibility::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

void ControlsVisibility::setFullscreen(bool fullscreen)
{
    if (fullscreen == m_fullscreen)
        return;
    m_fullscreen = fullscreen;
    emit fullscreenChanged();
    // Leaving full screen never leaves the pointer hidden.
    if (!fullscreen)
        showPointer();
}

bool ControlsVisibility::hideTimerRunning() const
{
    return m_hideTimer->isActive();
}

void ControlsVisibility::appeared()
{
    restartHideTimer();
}

void ControlsVisibility::disappeared()
{
    const bool wasRunning = m_hideTimer->isActive();
    m_hideTimer->stop();
    if (wasRunning)
        emit hideTimerRunningChanged();
    showPointer();
}

void ControlsVisibility::pointerMoved(QPointF position)
{
    const double d = std::hypot(position.x() - m_lastPosition.x(), position.y() - m_lastPosition.y());
    // With the default threshold of 5, a move from (0,0) to (3,4) measures exactly 5 and is
    // ignored. The stored position stays put until a move counts, so small steps in one direction
    // add up. The negated test also drops a NaN distance.
    if (!(d > m_threshold))
        return;
    m_lastPosition = position;
    reveal();
}

void ControlsVisibility::clicked()
{
    if (m_alwaysShow) {
        reveal();
        return;
    }
    // Hiding by click leaves the timer running; when it fires, the setters find nothing to change.
    setShowControls(!m_showControls);
    if (m_showControls) {
        restartHideTimer();
        showPointer();
    } else if (m_fullscreen) {
        hidePointer();
    }
}

void ControlsVisibility::reveal()
{
    setShowControls(true);
    showPointer();
    restartHideTimer();
}

void ControlsVisibility::restartHideTimer()
{
    const bool wasRunning = m_hideTimer->isActive();
    m_hideTimer->start();
    if (!wasRunning)
        emit hideTimerRunningChanged();
}

void ControlsVisibility::hideTimerFired()
{
    // The states are read at firing time, and the timer is not started again: controls kept up by
    // a pause stay until the next interaction or disappearance of the delay's cause is followed by
    // a new start.
    if (!m_playing || m_alwaysShow)
        return;
    setShowControls(false);
    if (m_fullscreen)
        hidePointer();
}

void ControlsVisibility::setShowControls(bool show)
{
    if (show == m_showControls)
        return;
    m_showControls = show;
    emit showControlsChanged();
}

void ControlsVisibility::hidePointer()
{
    if (m_cursorHidden)
        return;
    m_cursorHidden = true;
    emit cursorHiddenChanged();
}

void ControlsVisibility::showPointer()
{
    if (!m_cursorHidden)
        return;
    m_cursorHidden = false;
    emit cursorHiddenChanged();
}

} // namespace kalvane

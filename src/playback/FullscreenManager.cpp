/*
 * Follows window state changes through an application-wide event filter and hides the controls and
 * pointer after a quiet period in full screen. The filter posts its reactions to the event loop
 * instead of running them inside event delivery, so the handlers check the state again when they
 * run. Entering full screen turns monitoring on and starts the timer, activity restarts it, and
 * leaving stops both and shows everything again. One set of flags serves all windows, so the
 * latest transition decides.
 */
#include "playback/FullscreenManager.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace kalvane {

namespace {
QPointer<FullscreenManager> g_shared;
}

FullscreenManager::FullscreenManager(QObject *parent)
    : QObject(parent)
    , m_controlsTimer(new QTimer(this))
{
    m_controlsTimer->setSingleShot(true);
    // Hiding is queued as well, so full screen may end between the timeout and the call;
    // hideTimerFired() checks for that.
    connect(m_controlsTimer, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(this, [this] { hideTimerFired(); }, Qt::QueuedConnection);
    });
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

FullscreenManager::~FullscreenManager()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    // The override cursor belongs to the application, so a blank one would otherwise outlive this
    // object.
    setPointerHidden(false);
}

// The QPointer becomes null when the instance is destroyed, and the next call then creates a new
// one.
FullscreenManager *FullscreenManager::shared()
{
    if (!g_shared)
        g_shared = new FullscreenManager();
    return g_shared;
}

void FullscreenManager::setShared(FullscreenManager *manager)
{
    g_shared = manager;
}

bool FullscreenManager::isHideTimerRunning() const
{
    return m_controlsTimer->isActive();
}

bool FullscreenManager::eventFilter(QObject *watched, QEvent *event)
{
    // Only what reaches a window itself: items get the same event again.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        auto *window = static_cast<QWindow *>(watched);
        // Comparing old and new state filters out changes such as minimising. Going from maximised
        // to full screen gives was = false and is = true, which counts as entering.
        const bool was = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowFullScreen;
        const bool is = window->windowStates() & Qt::WindowFullScreen;
        if (is != was) {
            QPointer<FullscreenManager> self(this);
            QMetaObject::invokeMethod(this, [self, is] {
                if (!self)
                    return;
                if (is)
                    self->windowEnteredFullscreen();
                else
                    self->windowExitedFullscreen();
            }, Qt::QueuedConnection);
        }
        break;
    }
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        // activity() tests m_monitoring again, because leaving full screen may be handled before
        // this queued call.
        if (m_monitoring)
            QMetaObject::invokeMethod(this, [this] { activity(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return false; // the application still gets the event
}

void FullscreenManager::windowEnteredFullscreen()
{
    if (!m_isFullscreen) {
        m_isFullscreen = true;
        emit isFullscreenChanged();
    }
    setShowControls(true);
    removeEventMonitor();
    m_monitoring = true;
    restartHideTimer();
}

void FullscreenManager::windowExitedFullscreen()
{
    if (m_isFullscreen) {
        m_isFullscreen = false;
        emit isFullscreenChanged();
    }
    setShowControls(true);
    m_controlsTimer->stop();
    removeEventMonitor();
    setPointerHidden(false);
}

void FullscreenManager::restartHideTimer()
{
    // Starting a running timer begins the delay anew: with 3000 ms, a key press after 2 seconds
    // moves hiding to 5 seconds.
    m_controlsTimer->start(m_hideDelayMs);
}

void FullscreenManager::removeEventMonitor()
{
    m_monitoring = false;
}

void FullscreenManager::activity()
{
    if (!m_monitoring)
        return;
    setShowControls(true);
    setPointerHidden(false);
    restartHideTimer();
}

void FullscreenManager::hideTimerFired()
{
    if (!m_isFullscreen)
        return;
    setShowControls(false);
    setPointerHidden(true);
}

void FullscreenManager::setShowControls(bool show)
{
    if (m_showControls == show)
        return;
    m_showControls = show;
    emit showControlsChanged();
}

void FullscreenManager::setPointerHidden(bool hidden)
{
    // Override cursors form a stack, so each push needs exactly one pop. Returning early on an
    // unchanged value keeps them paired.
    if (m_pointerHidden == hidden)
        return;
    m_pointerHidden = hidden;
    // Without a GUI application there is no cursor to change, but the flag is still updated.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (hidden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace kalvane

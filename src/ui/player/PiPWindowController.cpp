/*
 * Runs the life of one picture-in-picture window and the service that makes such controllers.
 * showPiP builds the QML window, then starts the sleep inhibit, the playback check and the display
 * sleep handlers; windowClosed undoes all of it once and hands the video back. In between, pointer
 * calls go through moved, which snaps the panel and arms the timer that leads to stash. PiPManager
 * keeps one open controller at a time and lets it delete itself after closing.
 */
#include "ui/player/PiPWindowController.h"

#include "app/NotificationCenter.h"
#include "playback/DisplayPowerMonitor.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/SleepPreventer.h"
#include "ui/player/PiPSticky.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPiP, "kalvane.pip", QtWarningMsg)

namespace kalvane {

namespace {

const QUrl windowQml(QStringLiteral("qrc:/qt/qml/Kalvane/player/PiPWindow.qml"));

// Calls a method by name on an object we only know by its duck type (a C++
// controller or a QML item); false when it has no such method.
bool callBool(QObject *object, const char *method, bool *result)
{
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    QVariant variant;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        // Only a method without parameters matches, and the first match decides the result.
        if (m.name() != method || m.parameterCount() != 0)
            continue;
        // The return type has to match the invoke: C++ methods declare bool, while untyped QML
        // functions return a QVariant. A match with some other return type makes the second invoke
        // fail, which reads as false.
        if (m.returnType() == QMetaType::Bool) {
            bool value = false;
            if (!m.invoke(object, Qt::DirectConnection, Q_RETURN_ARG(bool, value)))
                return false;
            *result = value;
            return true;
        }
        if (!m.invoke(object, Qt::DirectConnection, Q_RETURN_ARG(QVariant, variant)))
            return false;
        *result = variant.toBool();
        return true;
    }
    return false;
}

bool callVoid(QObject *object, const char *method)
{
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.name() == method && m.parameterCount() == 0)
            return m.invoke(object, Qt::DirectConnection);
    }
    return false;
}

// Tries the object as a window, then as an item inside one, then its "window" property, which may
// hold either a QWindow pointer or a plain QObject pointer.
QWindow *windowOf(QObject *object)
{
    if (auto *w = qobject_cast<QWindow *>(object))
        return w;
    if (auto *item = qobject_cast<QQuickItem *>(object))
        return item->window();
    if (object) {
        const QVariant v = object->property("window");
        if (auto *w = qvariant_cast<QWindow *>(v))
            return w;
        if (auto *w = qobject_cast<QWindow *>(v.value<QObject *>()))
            return w;
    }
    return nullptr;
}

} // namespace

PiPWindowController::PiPWindowController(Options options, QObject *parent)
    : QObject(parent), m_options(options), m_detached(options.detachedWindow)
{
    // Collaborators given in the options are used as they are; the sleep preventer and power
    // monitor made here are children of this controller and die with it.
    m_player = options.player ? options.player : SharedVLCPlayer::shared();
    m_sleep = options.sleepPreventer
                  ? options.sleepPreventer
                  : new SleepPreventer(QDBusConnection::sessionBus(), QString::fromLatin1(sleepReason), this);
    m_monitor = options.powerMonitor ? options.powerMonitor : new DisplayPowerMonitor(this);
    if (options.selfPlacement >= 0)
        m_selfPlacement = options.selfPlacement != 0;
    else
        m_selfPlacement = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));

    m_pauseCheck = new QTimer(this);
    m_pauseCheck->setInterval(options.pauseCheckMs);
    connect(m_pauseCheck, &QTimer::timeout, this, &PiPWindowController::pauseCheck);

    m_stashTimer = new QTimer(this);
    m_stashTimer->setSingleShot(true);
    m_stashTimer->setInterval(options.stashDelayMs);
    connect(m_stashTimer, &QTimer::timeout, this, &PiPWindowController::stash);
}

PiPWindowController::~PiPWindowController()
{
    // Gone without closing (the app quits): still give everything back.
    if (m_isOpen)
        windowClosed();
    // windowClosed only schedules the deletion, and the event loop may not run again when the app
    // quits, so the window is deleted here directly. The QPointer is null if it has already gone,
    // and deleting null does nothing.
    delete m_window.data();
}

QQuickItem *PiPWindowController::videoHost() const
{
    if (!m_window)
        return nullptr;
    return m_window->contentItem()->findChild<QQuickItem *>(QStringLiteral("pipHost"));
}

bool PiPWindowController::isStashPending() const
{
    return m_stashTimer->isActive();
}

bool PiPWindowController::isPauseCheckRunning() const
{
    return m_pauseCheck->isActive();
}

bool PiPWindowController::showPiP()
{
    // m_closed is never reset, so a controller opens once; another opening needs a new controller.
    if (m_isOpen || m_closed || !m_options.engine)
        return false;

    // Where the video goes back to: the detached window when it shows now.
    bool detachedOnScreen = false;
    if (m_detached && callBool(m_detached, "isOnScreen", &detachedOnScreen) && detachedOnScreen)
        m_returnDestination = ReturnDestination::detachedWindow;
    else
        m_returnDestination = ReturnDestination::mainApp;

    QQmlComponent component(m_options.engine, windowQml);
    // The controller is passed as an initial property so that the QML bindings can already use it
    // while the window is being created.
    QObject *object = component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(this)}});
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qCWarning(lcPiP) << "picture-in-picture window failed:" << component.errorString();
        // The object may exist without being a QQuickWindow, and is then still ours to delete.
        delete object;
        return false;
    }
    m_window = window;
    window->setFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window->setMinimumSize(pip::minimumSize);
    window->setMaximumSize(pip::maximumSize);
    window->resize(pip::initialSize);

    // Placed on the screen of the window it was opened from.
    QScreen *screen = m_options.openingScreen;
    if (!screen && QGuiApplication::focusWindow())
        screen = QGuiApplication::focusWindow()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        window->setScreen(screen);
        if (m_selfPlacement)
            window->setPosition(pip::initialPosition(screen->availableGeometry(), pip::initialSize));
    }

    // Any way of hiding the window counts as closing it. The m_isOpen test keeps the hide() inside
    // windowClosed from running the steps again.
    connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible && m_isOpen)
            windowClosed();
    });

    // The order matters: create() makes the native window so that the desktop property can be set
    // before show() maps it, and the sticky request follows once it is shown.
    window->create();
    pip::prepareSticky(window);
    window->show();
    pip::makeSticky(window);

    m_isOpen = true;
    emit isOpenChanged();
    // Taken at once, whether or not the video plays yet; the first pauseCheck, after 30 seconds by
    // default, drops it if nothing is playing.
    preventDisplaySleep();
    m_pauseCheck->start();
    connect(m_monitor, &DisplayPowerMonitor::displaysSlept, this, &PiPWindowController::handleSleep);
    connect(m_monitor, &DisplayPowerMonitor::displaysWoke, this, &PiPWindowController::handleWake);
    NotificationCenter::instance()->post(QStringLiteral("pipOpened"));
    return true;
}

void PiPWindowController::closePiP()
{
    if (m_window && m_isOpen)
        m_window->close();
    // A window that closed without hiding (or is gone) still runs the steps.
    if (m_isOpen)
        windowClosed();
}

void PiPWindowController::windowClosed()
{
    if (!m_isOpen)
        return;
    // The flags change before anything else, so a nested call from the signals or the hide below
    // stops at the check above.
    m_isOpen = false;
    m_closed = true;
    allowDisplaySleep();
    m_pauseCheck->stop();
    m_stashTimer->stop();
    if (m_animation)
        m_animation->stop();
    // Drops the sleep and wake handlers, so a closed panel no longer pauses the player or takes
    // the inhibit.
    disconnect(m_monitor, nullptr, this, nullptr);
    // Must come before the window is hidden and deleted, because the video host is looked up
    // inside it.
    returnVideo();
    emit isOpenChanged();
    NotificationCenter::instance()->post(QStringLiteral("pipClosed"));
    emit closed();
    if (m_window) {
        m_window->hide();
        // Deleted later because this can run from the window's own visibleChanged signal.
        m_window->deleteLater();
    }
}

void PiPWindowController::returnVideo()
{
    QQuickItem *host = videoHost();
    bool onScreen = false;
    // The destination was chosen at opening, so the detached window is asked again: if it has left
    // the screen since, our host just releases the video.
    if (m_returnDestination == ReturnDestination::detachedWindow && m_detached
        && callBool(m_detached, "isOnScreen", &onScreen) && onScreen) {
        callVoid(m_detached, "takeVideo");
        // A detached object without a callable raise() has its window raised and activated
        // instead.
        if (!callVoid(m_detached, "raise")) {
            if (QWindow *w = windowOf(m_detached)) {
                w->raise();
                w->requestActivate();
            }
        }
    }
    // Our host lets go: the video goes to the most recent host still there
    // (the detached window that just took it, or the main window's).
    if (host) {
        host->setProperty("active", false);
        QMetaObject::invokeMethod(host, "releaseVideo");
    }
}

void PiPWindowController::preventDisplaySleep()
{
    if (m_sleep)
        m_sleep->enable();
}

void PiPWindowController::allowDisplaySleep()
{
    if (m_sleep)
        m_sleep->disable();
}

// Runs on each tick of the timer, so a pause or resume made anywhere reaches the inhibit within
// one interval.
void PiPWindowController::pauseCheck()
{
    // Until the queued pause has run, the player can still report that it is playing, and this
    // check would take back the inhibit that handleSleep just released.
    if (m_sleepPausePending)
        return;
    if (m_player && m_player->isPlaying())
        preventDisplaySleep();
    else
        allowDisplaySleep();
}

void PiPWindowController::handleSleep()
{
    // Paused as the user would: no catch-up resume, no live reconnect.
    QPointer<PiPWindowController> self(this);
    m_sleepPausePending = true;
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            self->m_sleepPausePending = false;
            if (self->m_player && self->m_player->isPlaying())
                self->m_player->pause();
        },
        Qt::QueuedConnection);
    allowDisplaySleep();
}

// After a pause made by handleSleep the player is no longer playing, so waking takes no inhibit;
// once playback resumes, the next pauseCheck does.
void PiPWindowController::handleWake()
{
    if (!m_sleepPausePending && m_player && m_player->isPlaying())
        preventDisplaySleep();
}

void PiPWindowController::toggleMute()
{
    if (m_player)
        m_player->toggleMute();
}

void PiPWindowController::playPause()
{
    if (!m_player)
        return;
    if (m_player->playerIsPlaying())
        m_player->pause();
    else
        m_player->resume();
}

QList<QRect> PiPWindowController::screenGeometries() const
{
    QList<QRect> out;
    for (QScreen *s : QGuiApplication::screens())
        out << s->geometry();
    return out;
}

QRect PiPWindowController::panelScreenArea(QScreen **which) const
{
    QScreen *screen = nullptr;
    // A tucked panel lies mostly outside its screen, so its frame could point to a neighbour. The
    // remembered screen is used instead, unless it has been removed.
    if (m_isStashed && m_stashScreen) {
        screen = m_stashScreen;
    } else {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // The index fits this list because screenGeometries walks the same
        // QGuiApplication::screens() order.
        const int index = pip::screenIndexFor(frame(), screenGeometries());
        if (index >= 0 && index < screens.size())
            screen = screens.at(index);
    }
    if (which)
        *which = screen;
    return screen ? screen->availableGeometry() : QRect();
}

QRect PiPWindowController::frame() const
{
    return m_window ? QRect(m_window->position(), m_window->size()) : QRect();
}

void PiPWindowController::setFrame(const QRect &f)
{
    if (!m_window)
        return;
    if (f.size() != m_window->size())
        m_window->resize(f.size());
    if (f.topLeft() != m_window->position())
        m_window->setPosition(f.topLeft());
}

void PiPWindowController::moved(const QRect &f)
{
    const QRect v = panelScreenArea();
    // Where the platform places windows, or no screen is found, the frame is applied without
    // snapping or tucking.
    if (!m_selfPlacement || v.isNull()) {
        setFrame(f);
        return;
    }
    const QRect r(pip::snapped(f, v), f.size());
    setFrame(r);
    // The snapped position is what gets tested. A panel 15 px from the left snaps to 12, which is
    // under the 30 px stash zone; at 25 px it does not snap but still counts.
    if (const auto edge = pip::stashEdge(r, v, screenGeometries())) {
        m_stashEdge = *edge;
        // start() restarts a running timer, so each drag step postpones the tuck and it happens
        // only after the panel has rested for the whole delay.
        m_stashTimer->start();
    } else {
        m_stashTimer->stop();
    }
}

void PiPWindowController::animateTo(const QRect &f)
{
    if (!m_window)
        return;
    if (!m_animation) {
        m_animation = new QPropertyAnimation(this);
        // Only x is animated, since tucking moves the panel sideways; its y stays as it was.
        m_animation->setPropertyName("x");
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    // The one animation object is reused, and a new slide starts from wherever the previous one
    // had got to.
    m_animation->stop();
    m_animation->setTargetObject(m_window);
    m_animation->setDuration(m_options.animationMs);
    m_animation->setStartValue(m_window->x());
    m_animation->setEndValue(f.x());
    m_animation->start();
}

void PiPWindowController::stash()
{
    QScreen *screen = nullptr;
    const QRect v = panelScreenArea(&screen);
    if (!m_window || v.isNull() || m_isStashed || !m_selfPlacement)
        return;
    // stash can also be called directly, and a timer still pending then has nothing left to do.
    m_stashTimer->stop();
    m_isStashed = true;
    m_stashScreen = screen;
    emit isStashedChanged();
    // The edge is the last one moved() found, or the right one before that. For a 320 px wide
    // panel on a screen starting at 0, the left edge gives x = -312, leaving 8 px visible.
    animateTo(pip::stashedFrame(frame(), v, m_stashEdge));
}

void PiPWindowController::unstash()
{
    // Read while m_isStashed is still true, so that the area is that of the screen the panel was
    // tucked at.
    const QRect v = panelScreenArea();
    if (!m_window || v.isNull() || !m_isStashed)
        return;
    m_isStashed = false;
    emit isStashedChanged();
    animateTo(pip::unstashedFrame(frame(), v, m_stashEdge));
}

void PiPWindowController::toggleStash()
{
    if (m_isStashed)
        unstash();
    else
        stash();
}

void PiPWindowController::pressed(QPointF globalPosition)
{
    if (!m_window)
        return;
    // The panel never takes focus; a press is what "becoming key" was.
    if (m_isStashed) {
        unstash();
        // This press only brings the panel back; with m_dragging false, the pointer moves that
        // follow are ignored.
        m_dragging = false;
        return;
    }
    if (!m_selfPlacement) {
        // The window system carries out the whole move, so m_dragging stays false and dragged()
        // does nothing.
        m_window->startSystemMove();
        return;
    }
    if (m_animation)
        m_animation->stop();
    m_dragging = true;
    m_dragStart = globalPosition;
    m_frameStart = m_window->position();
}

void PiPWindowController::dragged(QPointF globalPosition)
{
    if (!m_dragging || !m_window)
        return;
    // Measured from the press, not from the previous step, so snapping does not trap the panel.
    // Pressed at x = 100, a pointer move of -85 asks for 15 and snaps to 12; going back to -75
    // asks for 25 and frees it.
    const QPoint delta = (globalPosition - m_dragStart).toPoint();
    moved(QRect(m_frameStart + delta, m_window->size()));
}

void PiPWindowController::released()
{
    m_dragging = false;
}

void PiPWindowController::resizeDragged(QPointF globalPosition)
{
    if (!m_window)
        return;
    const QPoint topLeft = m_window->position();
    // The top left corner stays fixed and the pointer marks the wanted bottom right. With the
    // panel at (100, 100) and the pointer at (500, 200), 400x100 is asked for and becomes 400x225.
    const QSize wanted(int(globalPosition.x()) - topLeft.x(), int(globalPosition.y()) - topLeft.y());
    m_window->resize(pip::aspectSize(wanted));
}

// --- the service -------------------------------------------------------------

PiPManager::PiPManager(QQmlEngine *engine, QObject *parent) : PictureInPicture(parent)
{
    m_options.engine = engine;
}

PiPManager::~PiPManager()
{
    // Deleting an open controller runs its closing steps, so the video is handed back while the
    // manager still exists.
    if (m_current)
        delete m_current.data();
}

QObject *PiPManager::open()
{
    if (m_current && m_current->isOpen())
        return m_current;
    PiPWindowController::Options options = m_options;
    // A detached window set in the options wins over the one from setDetachedWindow.
    if (!options.detachedWindow)
        options.detachedWindow = m_detached;
    auto *controller = new PiPWindowController(options, this);
    if (!controller->showPiP()) {
        delete controller;
        return nullptr;
    }
    m_current = controller;
    // Between closing and the actual deletion m_current still points to the controller, which is
    // why open() and current() also test isOpen().
    connect(controller, &PiPWindowController::closed, controller, &QObject::deleteLater);
    return controller;
}

void PiPManager::close(QObject *controller)
{
    // Null or an object of another type fails the cast and is ignored.
    if (auto *c = qobject_cast<PiPWindowController *>(controller))
        c->closePiP();
}

QObject *PiPManager::current() const
{
    return m_current && m_current->isOpen() ? m_current.data() : nullptr;
}

} // namespace kalvane

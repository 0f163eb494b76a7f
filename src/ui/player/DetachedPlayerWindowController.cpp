#include "ui/player/DetachedPlayerWindowController.h"

#include "app/NotificationCenter.h"
#include "playback/VideoSurface.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstring>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>

Q_LOGGING_CATEGORY(lcDetached, "kalvane.ui.detached", QtWarningMsg)

namespace kalvane {

namespace {
QPointer<DetachedPlayerWindowController> g_shared;
const QSize kInitialSize(960, 540);
// Ends priming when no frame comes (the window was never exposed).
constexpr int kPrimeTimeoutMs = 3000;

// A small black picture in the player's own frame format, so that priming
// also readies what drawing the video needs.
QVideoFrame blackFrame()
{
    QVideoFrame frame(VideoSurface::formatFor(QSize(64, 36)));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int i = 0; i < frame.planeCount(); ++i)
        std::memset(frame.bits(i), i == 0 ? 16 : 128, size_t(frame.mappedBytes(i)));
    frame.unmap();
    return frame;
}

QVideoSink *outputSink(QQuickWindow *window)
{
    QObject *slot = window ? window->findChild<QObject *>(QStringLiteral("videoOutputSlot")) : nullptr;
    return slot ? slot->property("videoSink").value<QVideoSink *>() : nullptr;
}
}

DetachedPlayerWindowController::DetachedPlayerWindowController(QObject *parent) : QObject(parent) {}

DetachedPlayerWindowController::~DetachedPlayerWindowController()
{
    delete m_window.data();
}

DetachedPlayerWindowController *DetachedPlayerWindowController::shared()
{
    if (!g_shared)
        g_shared = new DetachedPlayerWindowController(QCoreApplication::instance());
    return g_shared;
}

void DetachedPlayerWindowController::setShared(DetachedPlayerWindowController *controller)
{
    g_shared = controller;
}

void DetachedPlayerWindowController::setEngine(QQmlEngine *engine)
{
    if (!m_engine && engine)
        m_engine = engine;
}

void DetachedPlayerWindowController::prepare()
{
    ensureWindow();
}

QPoint DetachedPlayerWindowController::initialPosition(const QRect &available, const QSize &size)
{
    return QPoint(available.left() + 100, available.bottom() + 1 - 100 - size.height());
}

bool DetachedPlayerWindowController::ensureWindow()
{
    if (m_window)
        return true;
    if (!m_engine)
        return false;
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Kalvane/player/DetachedPlayerWindow.qml")));
    QObject *made = component.create();
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        qCWarning(lcDetached) << "cannot make the player window:" << component.errorString();
        delete made;
        return false;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    m_window = window;
    window->resize(kInitialSize);
    if (QScreen *screen = window->screen())
        window->setPosition(initialPosition(screen->availableGeometry(), kInitialSize));
    // The close event's type is private to Qt Quick: connected by signature.
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SLOT(windowClosing()));
    connect(window, &QWindow::visibilityChanged, this, [this] {
        if (!m_priming)
            emit onScreenChanged();
    });
    // Gone before the engine that made it (the app deletes its engine first).
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
    return true;
}

bool DetachedPlayerWindowController::prime()
{
    if (m_priming || !ensureWindow() || m_window->isVisible())
        return false;
    // Elsewhere a window mapped for a frame may be seen (Wayland places and
    // decorates every toplevel).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QQuickWindow *window = m_window;
    m_priming = true;
    m_savedFlags = window->flags();
    m_savedGeometry = window->geometry();
    m_savedOpacity = window->opacity();
    // Override-redirect: no window manager places, decorates, lists or
    // focuses it; transparent, and it takes no input.
    window->setFlags(m_savedFlags | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint
                     | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    window->setOpacity(0.0);
    // Its full size, all but one corner pixel beyond the top left of the
    // desktop: drawn whole, seen nowhere, and not resized when it opens.
    const QRect desktop = window->screen() ? window->screen()->virtualGeometry() : QRect();
    window->setGeometry(QRect(desktop.topLeft() - QPoint(m_savedGeometry.width() - 1, m_savedGeometry.height() - 1),
                              m_savedGeometry.size()));
    if (QVideoSink *sink = outputSink(window))
        sink->setVideoFrame(blackFrame());
    connect(window, &QQuickWindow::frameSwapped, this, &DetachedPlayerWindowController::endPriming,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(kPrimeTimeoutMs, this, &DetachedPlayerWindowController::endPriming);
    window->setVisible(true);
    return true;
}

void DetachedPlayerWindowController::endPriming()
{
    if (!m_priming)
        return;
    if (QQuickWindow *window = m_window) {
        // The render thread and its graphics stay (persistent graphics).
        window->setVisible(false);
        if (QVideoSink *sink = outputSink(window))
            sink->setVideoFrame(QVideoFrame());
        window->setFlags(m_savedFlags);
        window->setOpacity(m_savedOpacity);
        window->setGeometry(m_savedGeometry);
    }
    m_priming = false;
    emit primed();
}

bool DetachedPlayerWindowController::isOnScreen() const
{
    return !m_priming && m_window && m_window->isVisible() && m_window->visibility() != QWindow::Minimized;
}

void DetachedPlayerWindowController::takeVideo()
{
    if (m_window)
        QMetaObject::invokeMethod(m_window, "takeVideo");
}

void DetachedPlayerWindowController::raise()
{
    if (!m_window || m_priming)
        return;
    m_window->raise();
    m_window->requestActivate();
}

void DetachedPlayerWindowController::show()
{
    if (!ensureWindow())
        return;
    endPriming();
    if (isOnScreen()) {
        // Taking the video again also mends a window left black after the
        // panel was rebuilt and took it.
        takeVideo();
        raise();
        return;
    }
    QMetaObject::invokeMethod(m_window, "rebuildOverlay");
    QMetaObject::invokeMethod(m_window, "openHost");
    if (m_window->visibility() == QWindow::Minimized)
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
    NotificationCenter::instance()->post(QStringLiteral("detachedPlayerOpened"));
}

void DetachedPlayerWindowController::windowClosing()
{
    // The window only hides; it lets the video go so the panel can take it.
    QMetaObject::invokeMethod(m_window, "closeHost");
    NotificationCenter::instance()->post(QStringLiteral("detachedPlayerClosed"));
}

} // namespace kalvane

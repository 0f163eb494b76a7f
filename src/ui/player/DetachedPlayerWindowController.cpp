#include "ui/player/DetachedPlayerWindowController.h"

#include "app/NotificationCenter.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>

Q_LOGGING_CATEGORY(lcDetached, "kalvane.ui.detached", QtWarningMsg)

namespace kalvane {

namespace {
QPointer<DetachedPlayerWindowController> g_shared;
const QSize kInitialSize(960, 540);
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
    connect(window, &QWindow::visibilityChanged, this, &DetachedPlayerWindowController::onScreenChanged);
    // Gone before the engine that made it (the app deletes its engine first).
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
    return true;
}

bool DetachedPlayerWindowController::isOnScreen() const
{
    return m_window && m_window->isVisible() && m_window->visibility() != QWindow::Minimized;
}

void DetachedPlayerWindowController::takeVideo()
{
    if (m_window)
        QMetaObject::invokeMethod(m_window, "takeVideo");
}

void DetachedPlayerWindowController::raise()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->requestActivate();
}

void DetachedPlayerWindowController::show()
{
    if (!ensureWindow())
        return;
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

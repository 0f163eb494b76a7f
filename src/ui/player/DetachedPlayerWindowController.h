#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include <QQuickWindow>

namespace kalvane {

// Owns the one detached player window ("Player"): made once from QML on
// first use, hidden (never destroyed) when closed, shown again with fresh
// controls. Posts "detachedPlayerOpened" when it comes on screen and
// "detachedPlayerClosed" when the user closes it. Its place is not saved:
// each launch starts 100 from the screen's left and bottom edges.
class DetachedPlayerWindowController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool onScreen READ isOnScreen NOTIFY onScreenChanged)
public:
    explicit DetachedPlayerWindowController(QObject *parent = nullptr);
    ~DetachedPlayerWindowController() override;

    // The process-wide controller, made on first use and kept.
    static DetachedPlayerWindowController *shared();
    static void setShared(DetachedPlayerWindowController *controller);

    // The engine the window is made with (the first one given is kept).
    void setEngine(QQmlEngine *engine);
    // Makes the window now, hidden, so that its first opening, a move of
    // the playing video, does not also build it. Without an engine: nothing.
    void prepare();
    // Has the hidden window draw one frame, unseen, and hides it again, so
    // that its first opening finds its render thread and graphics context
    // made (where the window system lets a window be mapped unseen: X11).
    // Returns whether it started; `primed()` follows when it is done.
    bool prime();
    bool isPriming() const { return m_priming; }
    QQmlEngine *engine() const { return m_engine; }

    // On screen: raise, activate and take the video again, nothing posted.
    // Hidden or minimised: fresh controls, take the video, show, raise,
    // activate, post "detachedPlayerOpened". Without an engine: nothing.
    Q_INVOKABLE virtual void show();
    // Visible and not minimised. Invokable: picture-in-picture asks it by name.
    Q_INVOKABLE virtual bool isOnScreen() const;
    // Moves the video into the window (used when picture-in-picture hands it back).
    Q_INVOKABLE virtual void takeVideo();
    // Raises and activates the window when there is one.
    Q_INVOKABLE void raise();

    QQuickWindow *window() const { return m_window; }
    // Where a window of `size` starts on a screen of `available` geometry.
    static QPoint initialPosition(const QRect &available, const QSize &size);

signals:
    void onScreenChanged();
    void primed();

private slots:
    void windowClosing();

private:
    bool ensureWindow();
    void endPriming();

    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    // While priming: the window is mapped off the desktop, transparent and
    // out of the window manager's hands; what it had before comes back after.
    bool m_priming = false;
    Qt::WindowFlags m_savedFlags;
    QRect m_savedGeometry;
    qreal m_savedOpacity = 1.0;
};

// QML face: `DetachedPlayer.show()`, `DetachedPlayer.onScreen`.
struct DetachedPlayerWindowControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::DetachedPlayerWindowController)
    QML_NAMED_ELEMENT(DetachedPlayer)
    QML_SINGLETON
public:
    static DetachedPlayerWindowController *create(QQmlEngine *engine, QJSEngine *)
    {
        DetachedPlayerWindowController *c = DetachedPlayerWindowController::shared();
        c->setEngine(engine);
        QQmlEngine::setObjectOwnership(c, QQmlEngine::CppOwnership);
        return c;
    }
};

} // namespace kalvane

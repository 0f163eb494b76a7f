#include "root/StartupWork.h"

#include "playback/SharedVLCPlayer.h"
#include "ui/app/AppController.h"
#include "ui/player/DetachedPlayerWindowController.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <memory>

namespace kalvane {

void prepareDetachedPlayerAfterStart(QQmlApplicationEngine &engine, DetachedPlayerWindowController *detached)
{
    auto prepare = [detached] {
        SharedVLCPlayer::shared()->ensureEngine();
        detached->prepare();
        detached->prime();
    };
    const QList<QObject *> roots = engine.rootObjects();
    QPointer<QQuickWindow> window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    const int appType = qmlTypeId("Kalvane", 1, 0, "App");
    QPointer<AppController> app = window && appType >= 0 ? engine.singletonInstance<AppController *>(appType) : nullptr;
    if (!window || !app) {
        QTimer::singleShot(0, detached, prepare);
        return;
    }
    // The first frame without the splash must be on screen before the
    // detached player's heavy start: a frame synchronised under the splash
    // can still be swapped after the splash has ended.
    auto gate = std::make_shared<FrameAfterChange>();
    auto arm = [gate, app] {
        if (app && !app->isInitializing())
            gate->arm();
    };
    arm();
    QObject::connect(app, &AppController::isInitializingChanged, detached, arm);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [gate] { gate->synchronized(); },
                     Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [gate, detached, prepare] {
        if (gate->swapped())
            QMetaObject::invokeMethod(detached, prepare, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}

} // namespace kalvane

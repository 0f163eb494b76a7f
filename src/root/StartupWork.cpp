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
    // Swaps are told from the render thread; the check runs on this one.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(window, &QQuickWindow::frameSwapped, detached, [once, app, prepare] {
        if (!*once || (app && app->isInitializing()))
            return;
        QObject::disconnect(*once);
        *once = {};
        prepare();
    }, Qt::QueuedConnection);
}

} // namespace kalvane

#include "playback/FullscreenManager.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/SleepPreventer.h"
#include "root/AppIdentity.h"
#include "root/AppRoot.h"
#include "root/HeapArenas.h"
#include "root/StartupWork.h"
#include "ui/app/PosterCache.h"
#include "ui/player/DetachedPlayerWindowController.h"
#include "ui/player/PiPWindowController.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(KalvanePlugin)

int main(int argc, char *argv[])
{
    kalvane::limitHeapArenas();
    QGuiApplication app(argc, argv);
    kalvane::applyAppIdentity();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // libVLC starts beside the window's first frames; nothing plays before
    // the start screen.
    kalvane::SharedVLCPlayer::Options playerOptions;
    playerOptions.sleepPreventer = kalvane::SleepPreventer::shared();
    playerOptions.fullscreen = kalvane::FullscreenManager::shared();
    playerOptions.engineInBackground = true;
    kalvane::SharedVLCPlayer::setShared(new kalvane::SharedVLCPlayer(playerOptions));

    kalvane::AppRoot::Options options;
    // "--ssdp-target=HOST:PORT" aims the cast search at a test responder
    // instead of the multicast group.
    for (const QString &arg : QCoreApplication::arguments()) {
        if (!arg.startsWith(QLatin1String("--ssdp-target=")))
            continue;
        const QString target = arg.section(QLatin1Char('='), 1);
        const QHostAddress address(target.section(QLatin1Char(':'), 0, 0));
        const quint16 port = target.section(QLatin1Char(':'), 1).toUShort();
        if (!address.isNull() && port != 0) {
            options.castSsdpAddress = address;
            options.castSsdpPort = port;
        }
    }
    kalvane::AppRoot root(options);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The image cache is in place before the first request.
    engine.setNetworkAccessManagerFactory(new kalvane::ImageNetworkFactory);
    // The floating picture-in-picture panel, opened by the player panel. On
    // closing it gives the video to the detached window when that window
    // was showing at the opening and still is.
    kalvane::DetachedPlayerWindowController *detached = kalvane::DetachedPlayerWindowController::shared();
    detached->setEngine(&engine);
    kalvane::PiPManager pip(&engine);
    pip.setDetachedWindow(detached);
    kalvane::PictureInPicture::setShared(&pip);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kalvane/app/Main.qml")));
    // Made once the main window's first screen is up, before anything
    // plays, and drawn once unseen so that its first opening does not start
    // its graphics.
    kalvane::prepareDetachedPlayerAfterStart(engine, detached);
    return app.exec();
}

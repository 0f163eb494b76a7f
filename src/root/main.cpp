#include "root/AppRoot.h"
#include "root/PosterCache.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(KalvanePlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Kalvane"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("com.kalvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Kalvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kalvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvane"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    kalvane::AppRoot root;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The image cache is in place before the first request.
    engine.setNetworkAccessManagerFactory(new kalvane::ImageNetworkFactory);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kalvane/app/Main.qml")));
    return app.exec();
}

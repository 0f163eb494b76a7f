#include "root/AppIdentity.h"

#include <QGuiApplication>
#include <QIcon>
#include <QtTest>

class TestAppIdentity : public QObject
{
    Q_OBJECT

private slots:
    void namesTheAppToTheDesktop();
};

void TestAppIdentity::namesTheAppToTheDesktop()
{
    kalvane::applyAppIdentity();
    // The version shown in About and sent by the subtitle service is the project's.
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(KALVANE_PROJECT_VERSION));
    QCOMPARE(kalvane::appVersion(), QStringLiteral(KALVANE_PROJECT_VERSION));
    // The installed desktop entry is kalvane.desktop.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("kalvane"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kalvane"));
    const QIcon icon = QGuiApplication::windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(64, 64).isNull());
}

QTEST_MAIN(TestAppIdentity)
#include "tst_app_identity.moc"

// The real app window under X: splash, start screen, theme, root switch and
// the start-up auto-connect.
#include "app/LanguageManager.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "subtitles/SubtitleManager.h"
#include "support/FixtureServer.h"
#include "support/UiHarness.h"
#include "root/StartupWork.h"
#include "ui/player/DetachedPlayerWindowController.h"
#include "ui/app/AppController.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

void seedServer(SettingsStore *store, const QString &m3uUrl, bool connected)
{
    Server s = Server::create("Home", ServerType::m3u, m3uUrl, QDateTime::currentDateTimeUtc());
    s.m3uURL = m3uUrl;
    s.isAvailable = true;
    s.isConnected = connected;
    store->setValue(QString::fromLatin1(ServerManager::serversKey), QString::fromUtf8(serversToJson({s}, false)));
}

// A quiet start: no welcome guide over the screen, no background server test.
void quietStart(UiHarness &h)
{
    h.stores().settings->setValue("hasSeenWelcomeGuide", true);
    h.stores().settings->setValue("autoTestServers", false);
}

AppController *appController(QQmlEngine &engine)
{
    return engine.singletonInstance<AppController *>(qmlTypeId("Kalvane", 1, 0, "App"));
}

// The named item when it is in the window's visual tree and visible (a root
// screen the loader let go of may linger until it is deleted).
} // namespace

class TestAppWindow : public QObject
{
    Q_OBJECT

private slots:
    void splashThenStartScreen();
    void screenshotAfterSplash_data();
    void screenshotAfterSplash();
    void rootFollowsTheConnectedServer();
    void autoConnectStartedOnce();
    void subtitleFileDialogLoadsTheChosenFile();
    void detachedPlayerMadeAfterTheSplash();
};

void TestAppWindow::splashThenStartScreen()
{
    UiHarness h;
    quietStart(h);
    QElapsedTimer timer;
    timer.start();
    // Not waiting for the start screen: on a busy machine the splash's time
    // may be over by the time it is made.
    QQuickWindow *w = h.startApp(false);
    QVERIFY(w);
    QCOMPARE(w->size(), QSize(1280, 800));

    QQuickItem *splash = visibleItem(w, "splash");
    QVERIFY2(splash, "the splash is shown first");
    QVERIFY(UiHarness::showsText(w->contentItem(), "Initializing..."));
    QVERIFY(appController(h.engine())->isInitializing());
    UiHarness::save(w->grabWindow(), QStringLiteral("app-splash"));

    QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 5000);
    QVERIFY(timer.elapsed() >= 500);
    QVERIFY(!UiHarness::showsText(w->contentItem(), "Initializing..."));
    QTRY_VERIFY(visibleItem(w, "serverSelectionView"));
    QVERIFY(!visibleItem(w, "cinematicMainView"));
}

void TestAppWindow::screenshotAfterSplash_data()
{
    QTest::addColumn<QString>("appTheme");
    QTest::addColumn<QColor>("background");

    QTest::newRow("dark") << "dark" << QColor(0x0B, 0x0D, 0x12);
    QTest::newRow("light") << "light" << QColor(0xF4, 0xF5, 0xF8);
}

void TestAppWindow::screenshotAfterSplash()
{
    QFETCH(QString, appTheme);
    QFETCH(QColor, background);

    UiHarness h;
    quietStart(h);
    h.stores().settings->setValue("appTheme", appTheme);
    QQuickWindow *w = h.startApp();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(!appController(h.engine())->isInitializing(), 5000);
    QTest::qWait(400); // the root screen's fade-in

    const QImage shot = UiHarness::grab(w);
    UiHarness::save(shot, QStringLiteral("app-after-splash-%1").arg(appTheme));
    QCOMPARE(shot.size(), w->size() * w->devicePixelRatio());

    // The window's background at the left margin, half-way down.
    const QColor seen = shot.pixelColor(4, shot.height() / 2);
    QVERIFY2(qAbs(seen.red() - background.red()) <= 2 && qAbs(seen.green() - background.green()) <= 2
                 && qAbs(seen.blue() - background.blue()) <= 2,
             qPrintable(QStringLiteral("background %1, expected %2").arg(seen.name(), background.name())));

    // The start screen's title is on screen: its box holds pixels that are
    // not background.
    auto *title = visibleItem(w, "startTitle");
    QVERIFY(title);
    QVERIFY(!title->property("text").toString().isEmpty());
    const QRectF box = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(w->size())).contains(box));
    int ink = 0;
    for (int y = int(box.top()); y < int(box.bottom()); ++y)
        for (int x = int(box.left()); x < int(box.right()); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qAbs(c.lightness() - background.lightness()) > 80)
                ++ink;
        }
    QVERIFY2(ink > 50, qPrintable(QStringLiteral("only %1 text pixels in the title").arg(ink)));
}

void TestAppWindow::rootFollowsTheConnectedServer()
{
    UiHarness h;
    quietStart(h);
    seedServer(h.stores().settings.get(), "http://127.0.0.1:9/list.m3u", /*connected=*/true);
    QQuickWindow *w = h.startApp();
    QVERIFY(w);
    ServerManager *servers = h.root()->serverManager();
    QVERIFY(servers->hasConnectedServer());
    QTRY_VERIFY_WITH_TIMEOUT(!appController(h.engine())->isInitializing(), 5000);

    QTRY_VERIFY(visibleItem(w, "cinematicMainView"));
    QVERIFY(!visibleItem(w, "serverSelectionView"));

    // The server list asked for while connected: the start screen.
    servers->setShowingServerSelection(true);
    QTRY_VERIFY(visibleItem(w, "serverSelectionView"));
    QVERIFY(!visibleItem(w, "cinematicMainView"));

    servers->setShowingServerSelection(false);
    QTRY_VERIFY(visibleItem(w, "cinematicMainView"));
    QVERIFY(!visibleItem(w, "serverSelectionView"));
}

void TestAppWindow::autoConnectStartedOnce()
{
    FixtureServer provider;
    QVERIFY(provider.listen());
    // Slow enough that the App scene asks while the start screen's attempt runs.
    Reply slow = Reply::notFound();
    slow.delayMs = 3000;
    provider.route("/list.m3u", slow);

    UiHarness h;
    quietStart(h);
    seedServer(h.stores().settings.get(), provider.url("/list.m3u").toString(), /*connected=*/false);
    h.createRoot();
    ServerManager *servers = h.root()->serverManager();
    QSignalSpy attempts(servers, &ServerManager::autoConnectFinished);

    // Both the start screen (on appearing) and the App scene (after the
    // splash) ask; one attempt runs.
    QQuickWindow *w = h.startApp();
    QVERIFY(w);
    AppController *app = appController(h.engine());
    QTRY_VERIFY_WITH_TIMEOUT(!app->isInitializing(), 5000);
    QCOMPARE(app->autoConnectStarts(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(attempts.count() >= 1, 15000);
    QTest::qWait(300);
    QCOMPARE(attempts.count(), 1);
    QCOMPARE(app->autoConnectStarts(), 1);
    QVERIFY(!servers->autoConnectRunning());
}

// "Load file…" in any player's subtitle menu asks the manager for the file
// dialog; the main window hosts the one dialog that answers.
void TestAppWindow::subtitleFileDialogLoadsTheChosenFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("episode.en.srt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n\n");
    file.close();

    UiHarness h;
    quietStart(h);
    QQuickWindow *w = h.startApp();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(!appController(h.engine())->isInitializing(), 5000);

    auto *dialog = w->findChild<QObject *>(QStringLiteral("subtitleFileDialog"));
    QVERIFY2(dialog, "the main window hosts the subtitle file dialog");
    QVERIFY(!dialog->property("visible").toBool());

    SubtitleManager *subtitles = h.root()->subtitleManager();
    subtitles->openSubtitleFilePanel();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), 3000);
    UiHarness::save(h.grab(w), QStringLiteral("app-subtitle-file-dialog"));

    QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(path)));
    QTRY_COMPARE(dialog->property("selectedFile").toUrl(), QUrl::fromLocalFile(path));
    // The dialog's own list and buttons are Qt's; what matters here is what
    // its acceptance does with the chosen file.
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    QTRY_COMPARE_WITH_TIMEOUT(subtitles->currentFileName(), QStringLiteral("episode.en.srt"), 5000);
    QVERIFY(subtitles->isLoaded());
}

int main(int argc, char *argv[])
{
    // Without an X server there is nothing to test: report a skip to CTest.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "No X display: run under xvfb-run.\n");
        return 77;
    }
    QGuiApplication app(argc, argv);
    TestAppWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
// The detached player window is made and drawn unseen only once the first
// screen past the splash is up, as main() starts it: made at once, it held
// back the main window's first frames.
void TestAppWindow::detachedPlayerMadeAfterTheSplash()
{
    UiHarness h;
    quietStart(h);
    h.createRoot();
    DetachedPlayerWindowController *detached = DetachedPlayerWindowController::shared();
    detached->setEngine(&h.engine());
    QSignalSpy primed(detached, &DetachedPlayerWindowController::primed);
    h.engine().load(QUrl(QStringLiteral("qrc:/qt/qml/Kalvane/app/Main.qml")));
    QVERIFY(!h.engine().rootObjects().isEmpty());
    prepareDetachedPlayerAfterStart(h.engine(), detached);
    AppController *app = appController(h.engine());
    QVERIFY(app->isInitializing());
    bool madeDuringSplash = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (detached->window() && app->isInitializing())
            madeDuringSplash = true;
    });
    watch.start(1);
    QVERIFY(primed.wait(15000));
    watch.stop();
    QVERIFY(!madeDuringSplash);
    QVERIFY(!app->isInitializing());
    QVERIFY(detached->window());
    QVERIFY(!detached->window()->isVisible());
    QVERIFY(!detached->isOnScreen());
}

#include "tst_app_window.moc"

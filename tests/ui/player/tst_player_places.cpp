// The one video in the real main window, on a real X server with libVLC
// playing colour bars from the loopback server: in the panel, filling the
// window when expanded, back with Escape, in the detached window while the
// panel shows its backdrop, and back when that window closes. Playback never
// restarts on the way. The expanded player and the detached window carry the
// real controls bar over the video, and picture-in-picture opened from the
// panel over the detached window hands the video back to that window.
#include "app/NotificationCenter.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "support/ColourBars.h"
#include "support/LiveColourBars.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/UiHarness.h"
#include "ui/main/MainWindowModel.h"
#include "ui/player/DetachedPlayerWindowController.h"
#include "ui/player/PiPWindowController.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;
using MS = SharedVLCPlayer::MediaState;

namespace {

const BarProbe kBars{48, {0.2, 0.5, 0.8}};

// No bar colour anywhere in `area`: only the dark backdrop.
bool showsBackdrop(const QImage &image, const QRectF &area)
{
    for (int ix = 1; ix < 8; ++ix)
        for (int iy = 1; iy < 4; ++iy) {
            const QColor c = image.pixelColor(int(area.x() + ix * area.width() / 8),
                                              int(area.y() + iy * area.height() / 4));
            if (c.red() > 40 || c.green() > 40 || c.blue() > 60 || c.blue() < 8)
                return false;
        }
    return true;
}

QImage grabScaled(QQuickWindow *window)
{
    QImage image = UiHarness::grab(window);
    if (window->devicePixelRatio() != 1.0)
        image = image.scaled(window->size());
    return image;
}

// Polls until the bars show in `area` of `window`; saves the last picture on failure.
QString waitBars(QQuickWindow *window, const std::function<QRectF()> &area, const QString &name)
{
    QString problems;
    QImage image;
    QElapsedTimer t;
    t.start();
    do {
        image = grabScaled(window);
        problems = checkBars(image, area(), kBars);
        if (problems.isEmpty())
            return problems;
        QTest::qWait(100);
    } while (t.elapsed() < 8000);
    UiHarness::save(image, name);
    return problems;
}

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QQuickItem *findBelow(QQuickItem *item, const QString &name)
{
    return UiHarness::findItem(item, name);
}

// What is wrong with the controls overlay below `layer` (empty when it is the
// real bar: its model, the bar while shown, the cast button in its slot,
// the close button exactly when `withClose`); then waits for it to hide
// while the video plays, so the picture is the video's own.
QString checkControls(QQuickItem *layer, bool withClose)
{
    QQuickItem *overlay = findBelow(layer, QStringLiteral("PlayerControlsOverlay"));
    if (!overlay)
        return QStringLiteral("no controls overlay");
    if (!overlay->property("controls").value<QObject *>())
        return QStringLiteral("the overlay has no controls model (the stand-in?)");
    QQuickItem *bar = findBelow(overlay, QStringLiteral("FullscreenPlayerControls"));
    if (!bar || !overlay->property("showControls").toBool())
        return QStringLiteral("the bar is not shown at first");
    QQuickItem *slot = findBelow(bar, QStringLiteral("castSlot"));
    if (!slot || !findBelow(slot, QStringLiteral("controlsCastButton")))
        return QStringLiteral("no cast button in the bar");
    QQuickItem *close = findBelow(bar, QStringLiteral("closeButton"));
    if ((close && close->isVisible()) != withClose)
        return QStringLiteral("close button shown: %1").arg(close && close->isVisible());
    QElapsedTimer t;
    t.start();
    while (overlay->property("showControls").toBool() && t.elapsed() < 8000)
        QTest::qWait(50);
    if (overlay->property("showControls").toBool())
        return QStringLiteral("the bar stays while playing");
    return {};
}

} // namespace

class PlayerPlacesTest : public QObject
{
    Q_OBJECT

    LiveColourBars m_bars;
    SharedVLCPlayer *m_player = nullptr;
    std::unique_ptr<UiHarness> m_ui;
    std::unique_ptr<PiPManager> m_pip;

private slots:
    void initTestCase()
    {
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_bars.start(QSize(640, 360), 60));
        m_player = m_bars.player();
        m_ui = std::make_unique<UiHarness>();
        // Registered as the app does, before the panel is built (the
        // harness makes its engine with the root).
        m_ui->createRoot();
        m_pip = std::make_unique<PiPManager>(&m_ui->engine());
        m_pip->setDetachedWindow(DetachedPlayerWindowController::shared());
        PictureInPicture::setShared(m_pip.get());
    }

    void cleanupTestCase()
    {
        m_pip.reset();
        if (auto *detached = DetachedPlayerWindowController::shared())
            delete detached->window();
        m_ui.reset();
        m_bars.stop();
        m_player = nullptr;
    }

    void oneVideoInEveryPlace()
    {
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            CinematicMainView {})",
                                          QSize(1600, 1000));
        QVERIFY(window);
        // As in the app, the main window drives asynchronous loading.
        if (!m_ui->engine().incubationController())
            m_ui->engine().setIncubationController(window->incubationController());
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *view = UiHarness::find<QQuickItem>(window, QStringLiteral("cinematicMainView"));
        QVERIFY(view);
        auto *main = view->property("mainModel").value<MainWindowModel *>();
        QVERIFY(main);
        auto panelHost = [&] { return UiHarness::find<QQuickItem>(window, QStringLiteral("panelVideoHost")); };
        QVERIFY(panelHost());

        QStringList posted;
        QObject context;
        connect(NotificationCenter::instance(), &NotificationCenter::posted, &context,
                [&](const QString &name, const QVariant &) {
                    if (name.startsWith(QLatin1String("detachedPlayer")))
                        posted << name;
                });
        QSignalSpy states(m_player, &SharedVLCPlayer::mediaStateChanged);

        // The detached window made ahead, as the app does: hidden, holding
        // nothing, nothing posted; opening later shows this one.
        DetachedPlayerWindowController *controller = DetachedPlayerWindowController::shared();
        controller->setEngine(&m_ui->engine());
        controller->prepare();
        const QPointer<QQuickWindow> prepared = controller->window();
        QVERIFY(prepared);
        QVERIFY(!prepared->isVisible());
        QVERIFY(!controller->isOnScreen());

        // Drawn once unseen, as the app does next: never on screen, nothing
        // posted, no video taken, and back hidden with its flags and place.
        const QRect placed = prepared->geometry();
        const Qt::WindowFlags flags = prepared->flags();
        const QString place = m_player->videoPlace();
        QSignalSpy onScreen(controller, &DetachedPlayerWindowController::onScreenChanged);
        QSignalSpy primed(controller, &DetachedPlayerWindowController::primed);
        QVERIFY(controller->prime());
        QVERIFY(controller->isPriming());
        QVERIFY(!controller->isOnScreen());
        QVERIFY(!controller->prime());
        QVERIFY(primed.wait(5000));
        QVERIFY(!controller->isPriming());
        QVERIFY(!prepared->isVisible());
        QVERIFY(!controller->isOnScreen());
        QCOMPARE(prepared->geometry(), placed);
        QCOMPARE(prepared->flags(), flags);
        QCOMPARE(prepared->opacity(), 1.0);
        QCOMPARE(onScreen.count(), 0);
        QVERIFY(posted.isEmpty());
        QCOMPARE(m_player->videoPlace(), place);
        QVERIFY(place != QLatin1String("detached"));

        QVERIFY(m_player->play(m_bars.url(), false, 1.0));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->videoSurface()->framesShown() > 10, 20000);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("panel"));
        const auto panelArea = [&] { return sceneRect(panelHost()); };
        QString problems = waitBars(window, panelArea, QStringLiteral("places_panel_failed.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        UiHarness::save(grabScaled(window), QStringLiteral("player_mini.png"));
        const qsizetype statesAfterStart = states.count();
        int time = m_player->currentTime();

        // Expanded: the bars fill the window.
        main->expandPlayer();
        QVERIFY(main->isExpandedTransitioning());
        QTRY_VERIFY(main->isExpanded());
        QTRY_COMPARE(m_player->videoPlace(), QStringLiteral("expanded"));
        // The panel is kept hidden while expanded, so the place is kept.
        QTRY_VERIFY(!UiHarness::visibleItem(window, QStringLiteral("panelVideoHost")));
        auto *expandedLayer = UiHarness::find<QQuickItem>(window, QStringLiteral("ExpandedPlayerOverlay"));
        QVERIFY(expandedLayer);
        problems = checkControls(expandedLayer, true);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        const auto whole = [&] { return QRectF(0, 0, window->width(), window->height()); };
        problems = waitBars(window, whole, QStringLiteral("places_expanded_failed.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        UiHarness::save(grabScaled(window), QStringLiteral("player_expanded.png"));

        // An item in the PIN slot lies above the expanded layer.
        auto *pinSlot = UiHarness::find<QQuickItem>(window, QStringLiteral("pinSlot"));
        QVERIFY(pinSlot);
        {
            QQmlComponent c(&m_ui->engine());
            c.setData("import QtQuick\nRectangle { x: 700; y: 400; width: 200; height: 200; color: \"#ff00ff\" }",
                      QUrl(QStringLiteral("qrc:/harness/Probe.qml")));
            auto *rect = qobject_cast<QQuickItem *>(c.create());
            QVERIFY(rect);
            rect->setParentItem(pinSlot);
            const QImage image = grabScaled(window);
            QCOMPARE(image.pixelColor(800, 500), QColor(255, 0, 255));
            delete rect;
        }

        // Escape brings them back to the panel, which starts afresh.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!main->isExpanded());
        QTRY_VERIFY(panelHost());
        QTRY_COMPARE(m_player->videoPlace(), QStringLiteral("panel"));
        problems = waitBars(window, panelArea, QStringLiteral("places_back_failed.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QVERIFY(m_player->currentTime() > time);
        time = m_player->currentTime();

        // Open window: the bars in the second window, the panel's backdrop.
        auto *openButton = UiHarness::find<QQuickItem>(window, QStringLiteral("openWindowButton"));
        QVERIFY(openButton);
        QTRY_VERIFY(openButton->isVisible() && openButton->opacity() > 0.99);
        const QPointF at = openButton->mapToScene(QPointF(openButton->width() / 2, openButton->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
        QTRY_VERIFY(controller->isOnScreen());
        QQuickWindow *detached = controller->window();
        QCOMPARE(detached, prepared.data());
        QVERIFY(QTest::qWaitForWindowExposed(detached));
        QCOMPARE(detached->title(), QStringLiteral("Player"));
        QCOMPARE(detached->minimumSize(), QSize(480, 270));
        QCOMPARE(posted, QStringList{QStringLiteral("detachedPlayerOpened")});
        QTRY_COMPARE(m_player->videoPlace(), QStringLiteral("detached"));
        // The controls are built over the window's first frames.
        auto *overlayLoader = UiHarness::find<QQuickItem>(detached, QStringLiteral("detachedOverlay"));
        QVERIFY(overlayLoader);
        QTRY_VERIFY(overlayLoader->property("item").value<QQuickItem *>());
        problems = checkControls(detached->contentItem(), false);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        problems = waitBars(detached, [&] { return QRectF(0, 0, detached->width(), detached->height()); },
                            QStringLiteral("places_detached_failed.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        UiHarness::save(grabScaled(detached), QStringLiteral("player_detached.png"));
        QTRY_VERIFY(showsBackdrop(grabScaled(window), panelArea()));
        UiHarness::save(grabScaled(window), QStringLiteral("player_mini_backdrop.png"));

        // Opening again only raises it: nothing posted.
        QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
        QTest::qWait(200);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("detached"));

        // Picture-in-picture from the panel's button, the detached window
        // showing: closing it by the same button gives the video back to the
        // detached window (raised and active), not to the panel.
        auto *pipButton = UiHarness::find<QQuickItem>(window, QStringLiteral("pipButton"));
        QVERIFY(pipButton);
        const QPointF pipAt = pipButton->mapToScene(QPointF(pipButton->width() / 2, pipButton->height() / 2));
        QTest::mouseMove(window, pipAt.toPoint());
        QTRY_VERIFY(pipButton->isVisible() && pipButton->isEnabled() && pipButton->opacity() > 0.99);
        QTest::mouseClick(window, Qt::LeftButton, {}, pipAt.toPoint());
        QTRY_VERIFY(m_pip->current());
        auto *pip = qobject_cast<PiPWindowController *>(m_pip->current());
        QVERIFY(pip);
        QCOMPARE(pip->returnDestination(), PiPWindowController::ReturnDestination::detachedWindow);
        QTRY_COMPARE(m_player->videoPlace(), QStringLiteral("pip"));
        problems = waitBars(pip->window(), [&] { return QRectF(0, 0, pip->window()->width(), pip->window()->height()); },
                            QStringLiteral("places_pip_failed.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTRY_VERIFY(pipButton->isVisible() && pipButton->opacity() > 0.99);
        QTest::mouseClick(window, Qt::LeftButton, {}, pipAt.toPoint());
        QTRY_VERIFY(!m_pip->current());
        QTRY_COMPARE(m_player->videoPlace(), QStringLiteral("detached"));
        QTRY_COMPARE(QGuiApplication::focusWindow(), detached);
        problems = waitBars(detached, [&] { return QRectF(0, 0, detached->width(), detached->height()); },
                            QStringLiteral("places_pip_back_failed.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QTRY_VERIFY(!pipButton->property("active").toBool());
        QCOMPARE(posted.size(), 1);

        // Closing posts once and the panel shows the bars again.
        detached->close();
        QTRY_COMPARE(posted, (QStringList{QStringLiteral("detachedPlayerOpened"), QStringLiteral("detachedPlayerClosed")}));
        QVERIFY(!controller->isOnScreen());
        QTRY_COMPARE(m_player->videoPlace(), QStringLiteral("panel"));
        problems = waitBars(window, panelArea, QStringLiteral("places_after_close_failed.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));

        // Escape closes it as its close does (the keyboard has no other way).
        QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
        QTRY_VERIFY(controller->isOnScreen());
        QTRY_COMPARE(m_player->videoPlace(), QStringLiteral("detached"));
        detached->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), detached);
        QTest::keyClick(detached, Qt::Key_Escape);
        QTRY_VERIFY(!controller->isOnScreen());
        QCOMPARE(posted.count(QStringLiteral("detachedPlayerClosed")), 2);
        QTRY_COMPARE(m_player->videoPlace(), QStringLiteral("panel"));

        // Time ran on and nothing but buffering happened to the player.
        QTRY_VERIFY2_WITH_TIMEOUT(m_player->currentTime() > time, qPrintable(QStringLiteral("time %1 then %2, frames %3").arg(time).arg(m_player->currentTime()).arg(m_player->videoSurface()->framesShown())), 3000);
        QVERIFY(m_player->isPlaying());
        for (qsizetype i = statesAfterStart; i < states.count(); ++i) {
            const MS state = states.at(i).at(0).value<MS>();
            QVERIFY2(state == MS::Buffering, "moving the video changed the player's state");
        }
        m_player->stop();
        delete window;
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "SKIP: no X display\n");
        return 77;
    }
    QGuiApplication app(argc, argv);
    PlayerPlacesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_places.moc"

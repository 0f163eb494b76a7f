// The picture-in-picture round trip with real libVLC under Xvfb: colour bars
// play in a test window's host; opening the panel shows them there (pixels
// checked) and blacks out the window while time runs on; closing it (by its
// button, by the service, by the window) brings them back once, with one
// "pipOpened" and one "pipClosed"; with a second host standing for the
// detached player window on screen, that host gets the video and is raised.
#include "app/NotificationCenter.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "support/ColourBars.h"
#include "support/LiveColourBars.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/UiHarness.h"
#include "ui/player/PiPWindowController.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Drives a PiPManager against live playback and judges each step by grabbed pixels, by the notices
// posted and by which host took the video. initTestCase starts the bars and waits until they show
// in the main window; each test then opens a panel, closes it in one way and polls for the bars
// where they should land. Player, windows and manager are shared by the tests, which run in
// declaration order. The test that hands the video to the detached window comes last because it
// leaves the main window black.
const BarProbe kBars{56, {0.3, 0.5, 0.7}};

// Brings the picture to the window's logical size, so that areas given in QML units also work as
// pixel coordinates. At a ratio of 2 the 500x290 window would be grabbed as 1000x580, and an area
// of 480x270 would cover only part of the host.
QImage grab(QQuickWindow *window)
{
    QImage image = UiHarness::grab(window);
    if (window->devicePixelRatio() != 1.0)
        image = image.scaled(window->size());
    return image;
}

// Polls until the bars show in `area` of `window`; saves the last picture on failure.
QString waitBars(QQuickWindow *window, const QRectF &area, const QString &name)
{
    // An empty text means the bars are right. Otherwise it holds what the last try found, which
    // the callers print through QVERIFY2.
    QString problems;
    QImage image;
    QElapsedTimer t;
    t.start();
    // The loop body runs before the clock is read, so there is at least one picture to judge and
    // to save. qWait keeps the event loop turning between tries; without it no new frames or
    // window events would be handled.
    do {
        image = grab(window);
        problems = checkBars(image, area, kBars);
        if (problems.isEmpty())
            return problems;
        QTest::qWait(100);
    } while (t.elapsed() < 6000);
    UiHarness::save(image, name);
    return problems;
}

// Collects the notices posted during its lifetime, in order and with duplicates. Create it before
// open(), or "pipOpened" is missed and the list comparisons fail.
struct Notices
{
    QStringList seen;
    // Kept because the lambda is connected without a context object: nothing else would end the
    // connection when this local object dies, and the next notice would write to a dead `seen`.
    QMetaObject::Connection c;
    Notices()
    {
        c = QObject::connect(NotificationCenter::instance(), &NotificationCenter::posted, [this](const QString &n) {
            // Other notices are dropped, so the tests can compare the whole list exactly.
            if (n.startsWith(QLatin1String("pip")))
                seen << n;
        });
    }
    ~Notices() { QObject::disconnect(c); }
};

} // namespace

// The windows are raw pointers deleted by hand in cleanupTestCase, while the harness and the
// manager are owned by unique_ptr and reset there in a fixed order.
class TestPiPWindow : public QObject
{
    Q_OBJECT

    LiveColourBars m_bars;
    // Borrowed from m_bars and not deleted here. It stays null when initTestCase skips.
    SharedVLCPlayer *m_player = nullptr;
    std::unique_ptr<UiHarness> m_ui;
    QQuickWindow *m_main = nullptr;
    QQuickWindow *m_detached = nullptr;
    std::unique_ptr<PiPManager> m_pip;
    // Must match x, y, width and height of the "mainHost" item in the QML below, since the pixel
    // checks look at this rectangle.
    const QRectF m_mainArea{10, 10, 480, 270};

    QQuickItem *mainHost() { return UiHarness::find<QQuickItem>(m_main, QStringLiteral("mainHost")); }
    QObject *detachedController() { return UiHarness::find<QObject>(m_detached, QStringLiteral("detachedController")); }

    // Returns null instead of asserting, because QVERIFY leaves a function with a plain return and
    // so cannot be used where a value is returned. Each caller checks the result.
    PiPWindowController *open()
    {
        auto *pip = qobject_cast<PiPWindowController *>(m_pip->open());
        if (pip)
            QTest::qWaitForWindowExposed(pip->window());
        return pip;
    }

private slots:
    void initTestCase()
    {
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_bars.start(QSize(640, 360), 60));
        m_player = m_bars.player();
        m_ui = std::make_unique<UiHarness>();

        // Stretch makes the picture fill the whole host, so no letterbox edges fall inside
        // m_mainArea. The window is the host plus 10 units on each side: 480 + 20 by 270 + 20.
        m_main = m_ui->show(R"(
            import QtQuick
            import QtMultimedia
            import Kalvane
            Rectangle {
                color: "#404040"
                VideoHost { objectName: "mainHost"; x: 10; y: 10; width: 480; height: 270; fillMode: VideoOutput.Stretch }
            })",
                            QSize(500, 290));
        QVERIFY(m_main);
        // Stands for the detached player window: its controller answers
        // isOnScreen() and takeVideo().
        m_detached = m_ui->show(R"(
            import QtQuick
            import QtMultimedia
            import Kalvane
            Rectangle {
                color: "#202020"
                VideoHost { id: host; objectName: "detachedHost"; x: 10; y: 10; width: 320; height: 180; active: false; fillMode: VideoOutput.Stretch }
                Item {
                    objectName: "detachedController"
                    property bool onScreen: true
                    property int takes: 0
                    function isOnScreen() { return onScreen && host.visible }
                    function takeVideo() { takes += 1; host.active = true; host.takeVideo() }
                }
            })",
                                QSize(340, 200));
        QVERIFY(m_detached);
        m_detached->setPosition(600, 40);

        m_pip = std::make_unique<PiPManager>(&m_ui->engine());
        // Reads the current options, changes three times and writes them back, so the other
        // options keep their values.
        PiPWindowController::Options o = m_pip->options();
        o.pauseCheckMs = 200;
        o.stashDelayMs = 100;
        o.animationMs = 60;
        m_pip->setOptions(o);

        QVERIFY(m_player->play(m_bars.url(), false, 1.0));
        // Playing alone does not prove that a picture has reached the surface, so more than 10
        // shown frames are required too.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->videoSurface()->framesShown() > 10, 20000);
        // The baseline: if the bars were not right before any panel opened, a later failure would
        // say nothing about the panel.
        const QString problems = waitBars(m_main, m_mainArea, QStringLiteral("pip_before"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void cleanupTestCase()
    {
        // The manager was given the harness's engine, so it goes before m_ui. The windows are
        // deleted before the harness as well.
        m_pip.reset();
        // cleanupTestCase also runs after a skipped or failed initTestCase, when there may be no
        // player. The deletes and resets accept null.
        if (m_player)
            m_player->stop();
        delete m_detached;
        delete m_main;
        m_ui.reset();
        m_bars.stop();
        m_player = nullptr;
    }

    void openAndCloseByButton()
    {
        Notices notices;
        // Read before the panel opens, so the later check covers the move of the video and would
        // notice playback starting over.
        const int timeBefore = m_player->currentTime();
        PiPWindowController *pip = open();
        QVERIFY(pip);
        // Compared without polling: the notice has to be posted by the time open() returns.
        QCOMPARE(notices.seen, QStringList{"pipOpened"});
        QQuickWindow *panel = pip->window();
        QCOMPARE(panel->size(), QSize(320, 180));
        const QRectF panelArea(0, 0, panel->width(), panel->height());
        QString problems = waitBars(panel, panelArea, QStringLiteral("pip_panel"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // The picture shows in one host at a time, so the main area must turn black while the
        // panel has the bars. It is polled because the change needs a new frame.
        QTRY_VERIFY(isBlack(grab(m_main), m_mainArea));
        QTRY_VERIFY(m_player->currentTime() > timeBefore + 500); // time runs on
        QVERIFY(m_player->isPlaying());

        // Hovered: the controls show over the picture (screenshot).
        QTest::mouseMove(panel, QPoint(160, 90));
        auto *overlay = UiHarness::find<QQuickItem>(panel, QStringLiteral("pipOverlay"));
        QVERIFY(overlay);
        // Hover arrives through the event loop after the synthetic move to (160, 90), the centre
        // of the 320x180 panel, hence the polling.
        QTRY_VERIFY(overlay->property("isHovered").toBool());
        QTest::qWait(300);
        UiHarness::save(grab(panel), QStringLiteral("pip_hovered"));

        // The close button.
        auto *close = UiHarness::find<QQuickItem>(panel, QStringLiteral("pipClose"));
        QVERIFY(close);
        // The click point is worked out from the button's own geometry in scene coordinates, so
        // the test still hits it if the layout moves.
        const QPointF c = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, c.toPoint());
        QTRY_COMPARE(notices.seen, (QStringList{"pipOpened", "pipClosed"}));
        problems = waitBars(m_main, m_mainArea, QStringLiteral("pip_back"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // Gives a repeated "pipClosed" time to arrive. The comparison above passes as soon as the
        // list matches and would miss a later duplicate.
        QTest::qWait(200);
        QCOMPARE(notices.seen.size(), 2);
        QVERIFY(!m_pip->current());
    }

    // Both ways of closing share one body, since they must end alike: the same two notices and the
    // bars back in the main window.
    void closeByTheServiceAndByTheWindow_data()
    {
        QTest::addColumn<bool>("byService");
        QTest::newRow("service close()") << true;
        QTest::newRow("window closed") << false;
    }
    void closeByTheServiceAndByTheWindow()
    {
        QFETCH(bool, byService);
        QObject *detached = detachedController();
        detached->setProperty("onScreen", false); // the detached window is not showing
        Notices notices;
        PiPWindowController *pip = open();
        QVERIFY(pip);
        // The destination is read while the panel is still open, before anything has been handed
        // back.
        QCOMPARE(pip->returnDestination(), PiPWindowController::ReturnDestination::mainApp);
        QTRY_VERIFY(isBlack(grab(m_main), m_mainArea));
        if (byService)
            m_pip->close(pip);
        else
            pip->window()->close();
        QTRY_COMPARE(notices.seen, (QStringList{"pipOpened", "pipClosed"}));
        const QString problems = waitBars(m_main, m_mainArea, QStringLiteral("pip_back_closed"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // `takes` counts over the whole run and is not reset. It must still be 0 here, because the
        // next test expects exactly 1.
        QCOMPARE(detached->property("takes").toInt(), 0);
        // The next test needs isOnScreen() to answer true again.
        detached->setProperty("onScreen", true);
    }

    void theDetachedWindowGetsTheVideoBack()
    {
        QObject *detached = detachedController();
        m_pip->setDetachedWindow(detached);
        // Puts the focus on the main window first. If the detached window already had it, the
        // focus check at the end would pass without any raise.
        m_main->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_main);
        Notices notices;
        PiPWindowController *pip = open();
        QVERIFY(pip);
        QCOMPARE(pip->returnDestination(), PiPWindowController::ReturnDestination::detachedWindow);
        const QRectF panelArea(0, 0, pip->window()->width(), pip->window()->height());
        QString problems = waitBars(pip->window(), panelArea, QStringLiteral("pip_panel2"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        m_pip->close(pip);
        QTRY_COMPARE(notices.seen, (QStringList{"pipOpened", "pipClosed"}));
        // Exactly one call, and already made when "pipClosed" is seen, since this is not polled.
        // takeVideo() also activates the host, which starts out inactive.
        QCOMPARE(detached->property("takes").toInt(), 1);
        problems = waitBars(m_detached, QRectF(10, 10, 320, 180), QStringLiteral("pip_detached"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        // Raised and made active.
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_detached);
        // The main host must not get the picture as well, so its area stays black after the close.
        QVERIFY(isBlack(grab(m_main), m_mainArea));
        m_pip->setDetachedWindow(nullptr);
    }
};

int main(int argc, char **argv)
{
    // Has to come before QGuiApplication, which aborts the process when the xcb plugin finds no
    // display. Other platform settings go on to the tests.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "SKIP: no X display\n");
        return 77;
    }
    QGuiApplication app(argc, argv);
    TestPiPWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pip_window.moc"

// When the controls over the video show and hide, and the pointer with them.
#include "app/NotificationCenter.h"
#include "ui/player/ControlsVisibility.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;

// Each case builds its own ControlsVisibility, so no timer or pointer state passes from one case
// to the next. NotificationCenter::instance() is shared, and its posts reach the object under test
// without a direct call.
class TestControlsVisibility : public QObject
{
    Q_OBJECT

    // A short delay stands for the three seconds.
    static constexpr int delay = 60;

    // Delay, playing and full screen are set before appeared(), so the first countdown already
    // uses the short delay. Callers can rely on the hide timer running afterwards, even when
    // paused.
    static void make(ControlsVisibility &v, bool playing, bool fullscreen = false)
    {
        v.setHideDelayMs(delay);
        v.setPlaying(playing);
        v.setFullscreen(fullscreen);
        v.appeared();
    }

private slots:
    // The pointer hides under stricter conditions than the controls: playing, full screen and not
    // always shown must all hold, which is true of the second row alone.
    void hidesAfterTheDelayOnlyWhilePlaying_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<bool>("always");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("pointerHidden");
        QTest::newRow("playing, window") << true << false << false << true << false;
        QTest::newRow("playing, full screen") << true << true << false << true << true;
        QTest::newRow("paused") << false << false << false << false << false;
        QTest::newRow("paused, full screen") << false << true << false << false << false;
        QTest::newRow("always shown") << true << true << true << false << false;
    }
    void hidesAfterTheDelayOnlyWhilePlaying()
    {
        QFETCH(bool, playing);
        QFETCH(bool, fullscreen);
        QFETCH(bool, always);
        ControlsVisibility v;
        v.setAlwaysShow(always);
        // The controls are up from construction, before appeared() is called.
        QVERIFY(v.showControls());
        make(v, playing, fullscreen);
        QVERIFY(v.hideTimerRunning());
        // Three delays, 180 ms against a 60 ms timer, so controls that are still up were kept up
        // and are not merely late.
        QTest::qWait(delay * 3);
        QTEST(!v.showControls(), "hidden");
        QTEST(v.cursorHidden(), "pointerHidden");
        // A paused stream's timer is spent; nothing is scheduled again.
        QVERIFY(!v.hideTimerRunning());
    }

    // A move counts when its straight-line distance from the last counted point is more than 5.
    // That point starts at (0, 0), so (3, 4) gives sqrt(9 + 16) = 5 and is ignored, while (5.01,
    // 0) just passes.
    void pointerThreshold_data()
    {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("counts");
        QTest::newRow("exactly 5") << QPointF(3, 4) << false;
        QTest::newRow("5.01") << QPointF(5.01, 0) << true;
        QTest::newRow("tiny") << QPointF(1, 1) << false;
        QTest::newRow("far") << QPointF(40, 30) << true;
    }
    void pointerThreshold()
    {
        QFETCH(QPointF, to);
        QFETCH(bool, counts);
        ControlsVisibility v;
        make(v, true);
        // The controls must be hidden and the timer spent first. Otherwise an ignored move would
        // also find them shown and the timer running.
        QTRY_VERIFY(!v.showControls());
        v.pointerMoved(to);
        QCOMPARE(v.showControls(), counts);
        // An ignored move must not shift the reference point, which keeps its initial (0, 0).
        QCOMPARE(v.lastPointerPosition(), counts ? to : QPointF());
        QCOMPARE(v.hideTimerRunning(), counts);
    }

    void slowDriftCountsFromTheLastCountedPoint()
    {
        ControlsVisibility v;
        make(v, true);
        QTRY_VERIFY(!v.showControls());
        for (int x = 1; x <= 5; ++x) {
            v.pointerMoved(QPointF(x, 0)); // each step 1 pt, all within 5 of (0,0)
            QVERIFY(!v.showControls());
        }
        // This is half a point from the previous sample but 5.5 from (0, 0). If ignored moves
        // updated the reference, a slow pointer would never bring the controls back.
        v.pointerMoved(QPointF(5.5, 0));
        QVERIFY(v.showControls());
        QCOMPARE(v.lastPointerPosition(), QPointF(5.5, 0));
    }

    void clicks_data()
    {
        QTest::addColumn<bool>("fullscreen");
        QTest::newRow("window") << false;
        QTest::newRow("full screen") << true;
    }
    void clicks()
    {
        QFETCH(bool, fullscreen);
        ControlsVisibility v;
        make(v, true, fullscreen);
        // A click while shown hides at once; the pointer goes only in full screen.
        v.clicked();
        QVERIFY(!v.showControls());
        QCOMPARE(v.cursorHidden(), fullscreen);
        // The running timer is left alone and finds them hidden.
        QVERIFY(v.hideTimerRunning());
        // The expiry must not act as a toggle: the controls stay hidden. Waiting for it also means
        // that a timer running after the next click was started by that click.
        QTRY_VERIFY(!v.hideTimerRunning());
        QVERIFY(!v.showControls());
        // A click while hidden shows both and restarts the delay.
        v.clicked();
        QVERIFY(v.showControls());
        QVERIFY(!v.cursorHidden());
        QVERIFY(v.hideTimerRunning());
    }

    void notificationAndDragsReveal()
    {
        ControlsVisibility v;
        make(v, true, true);
        QTRY_VERIFY(!v.showControls());
        QVERIFY(v.cursorHidden());
        // Posting is enough to reveal the controls and the pointer. It also restarts the delay,
        // since the controls hide again below with no further call.
        NotificationCenter::instance()->post(QStringLiteral("playerControlsInteracted"));
        QVERIFY(v.showControls());
        QVERIFY(!v.cursorHidden());
        QTRY_VERIFY(!v.showControls());
        v.dragged();
        QVERIFY(v.showControls());
        // Other notifications do nothing.
        QTRY_VERIFY(!v.showControls());
        NotificationCenter::instance()->post(QStringLiteral("pipOpened"));
        QVERIFY(!v.showControls());
    }

    void interactionsKeepThemUp()
    {
        ControlsVisibility v;
        make(v, true);
        // Five rounds of 30 ms make 150 ms, more than two full delays. Without a restart on each
        // post the controls would be gone by about the second round.
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(delay / 2);
            NotificationCenter::instance()->post(QStringLiteral("playerControlsInteracted"));
            QVERIFY(v.showControls());
        }
        QTRY_VERIFY(!v.showControls());
    }

    void resumingElsewhereLeavesThemUpUntilTheNextInteraction()
    {
        ControlsVisibility v;
        make(v, false);
        // Lets the timer run out while paused, so nothing is pending when playing resumes.
        QTest::qWait(delay * 2);
        QVERIFY(v.showControls());
        v.setPlaying(true); // resumed by something other than the bar
        QTest::qWait(delay * 2);
        QVERIFY(v.showControls());
        // About 70.7 from (0, 0), so the move counts and starts a new delay, which now ends with
        // playing on and hides the controls.
        v.pointerMoved(QPointF(50, 50));
        QTRY_VERIFY(!v.showControls());
    }

    void leavingShowsThePointer()
    {
        ControlsVisibility v;
        make(v, true, true);
        QTRY_VERIFY(v.cursorHidden());
        // Created once the pointer is already hidden, so the count covers just the changes made by
        // disappeared().
        QSignalSpy pointer(&v, &ControlsVisibility::cursorHiddenChanged);
        v.disappeared();
        QVERIFY(!v.cursorHidden());
        QVERIFY(!v.hideTimerRunning());
        QCOMPARE(pointer.count(), 1);
        // Hides and shows stay balanced: showing again changes nothing.
        v.disappeared();
        QCOMPARE(pointer.count(), 1);
    }

    void leavingFullScreenShowsThePointer()
    {
        ControlsVisibility v;
        make(v, true, true);
        QTRY_VERIFY(v.cursorHidden());
        v.setFullscreen(false);
        // Checked without waiting: the pointer must be back by the time setFullscreen() returns.
        QVERIFY(!v.cursorHidden());
    }
};

// The timers need an event loop but no window is created, so the variant without a GUI is enough.
QTEST_GUILESS_MAIN(TestControlsVisibility)
#include "tst_controls_visibility.moc"

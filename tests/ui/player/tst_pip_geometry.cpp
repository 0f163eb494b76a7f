// Where the picture-in-picture panel is placed, snaps, tucks away and comes
// back, on one screen and with a second screen to the right.
#include "ui/player/PiPGeometry.h"

#include <QtTest>

using namespace kalvane;
using namespace kalvane::pip;

namespace {
// A 1920x1080 screen with a 30 px top bar, and a 1280x1024 one to its right.
const QRect screenA(0, 0, 1920, 1080);
// Covers x 0 to 1919 and y 30 to 1079. The bar shortens the height, so the bottom edge stays at
// 1080 while distances from the top count from 30.
const QRect visibleA(0, 30, 1920, 1050);
// Starts where the first screen ends and reaches to x = 3200, the figure used in the sums for its
// right side.
const QRect screenB(1920, 0, 1280, 1024);
const QRect visibleB = screenB;
const QSize panel(320, 180);
} // namespace

// The functions get every rectangle as an argument, so two-screen layouts can be tested without a
// display.
class TestPiPGeometry : public QObject
{
    Q_OBJECT

private slots:
    void placement()
    {
        // Bottom right with a margin of 12 on both sides, giving (1588, 888) here and (2868, 832)
        // on the second screen.
        QCOMPARE(initialPosition(visibleA, panel), QPoint(1920 - 320 - 12, 1080 - 180 - 12));
        QCOMPARE(initialPosition(visibleB, panel), QPoint(3200 - 320 - 12, 1024 - 180 - 12));
    }

    // A side closer than 20 to the edge of the visible area is pulled to 12. Tucking is judged
    // separately, for the left and right sides closer than 30, so a panel can be ready to tuck
    // without having snapped.
    void snapAndTuck_data()
    {
        QTest::addColumn<QRect>("visible");
        QTest::addColumn<bool>("secondScreen");
        QTest::addColumn<QPoint>("dropped");
        QTest::addColumn<QPoint>("settled");
        QTest::addColumn<int>("edge"); // -1 none, 0 left, 1 right
        // The y at which the panel touches the bottom, 900. In the first row y goes from 885 to
        // 888 and x from 10 to 12, as both axes snap independently.
        const int bottom = 1080 - 180;
        QTest::newRow("15 from bottom, 10 from left") << visibleA << false << QPoint(10, bottom - 15)
                                                      << QPoint(12, bottom - 12) << 0;
        // The snap limit is exclusive, so 20 stays. It is still under 30, hence edge 0.
        QTest::newRow("exactly 20 from left stays") << visibleA << false << QPoint(20, 400) << QPoint(20, 400) << 0;
        QTest::newRow("19 from left snaps") << visibleA << false << QPoint(19, 400) << QPoint(12, 400) << 0;
        QTest::newRow("exactly 30 from left: no tuck") << visibleA << false << QPoint(30, 400) << QPoint(30, 400)
                                                       << -1;
        // x goes from 1585 to 1588: the gap on the right shrinks from 15 to 12.
        QTest::newRow("right edge") << visibleA << false << QPoint(1920 - 320 - 15, 400)
                                    << QPoint(1920 - 320 - 12, 400) << 1;
        QTest::newRow("exactly 20 from right stays") << visibleA << false << QPoint(1920 - 320 - 20, 400)
                                                     << QPoint(1920 - 320 - 20, 400) << 1;
        // Ten below the visible top at 30, so y goes from 40 to 42. Measured from the screen's own
        // top it would be 40 away and would not snap.
        QTest::newRow("top snaps, never tucks") << visibleA << false << QPoint(800, 30 + 10) << QPoint(800, 42) << -1;
        QTest::newRow("exactly 20 from the top stays") << visibleA << false << QPoint(800, 50) << QPoint(800, 50)
                                                       << -1;
        QTest::newRow("bottom snaps, never tucks") << visibleA << false << QPoint(800, bottom - 5)
                                                   << QPoint(800, bottom - 12) << -1;
        QTest::newRow("middle") << visibleA << false << QPoint(800, 400) << QPoint(800, 400) << -1;
        // With a second screen to the right, the shared side snaps but does
        // not tuck (the panel would land on the other screen).
        QTest::newRow("A's right side, B beyond") << visibleA << true << QPoint(1920 - 320 - 15, 400)
                                                  << QPoint(1920 - 320 - 12, 400) << -1;
        QTest::newRow("B's left side, A beyond") << visibleB << true << QPoint(1920 + 5, 400) << QPoint(1932, 400)
                                                 << -1;
        QTest::newRow("B's right side") << visibleB << true << QPoint(3200 - 320 - 15, 400)
                                        << QPoint(3200 - 320 - 12, 400) << 1;
        // The gap of 19 is just inside the limit, so y goes from 825 to 832.
        QTest::newRow("B's bottom") << visibleB << true << QPoint(2400, 1024 - 180 - 19)
                                    << QPoint(2400, 1024 - 180 - 12) << -1;
        QTest::newRow("A's left side with B present") << visibleA << true << QPoint(5, 400) << QPoint(12, 400) << 0;
    }
    void snapAndTuck()
    {
        QFETCH(QRect, visible);
        QFETCH(bool, secondScreen);
        QFETCH(QPoint, dropped);
        QFETCH(QPoint, settled);
        QFETCH(int, edge);
        const QList<QRect> screens = secondScreen ? QList<QRect>{screenA, screenB} : QList<QRect>{screenA};
        const QPoint got = snapped(QRect(dropped, panel), visible);
        QCOMPARE(got, settled);
        // The tuck is judged on the settled frame, not on the point where the panel was dropped.
        const auto tuck = stashEdge(QRect(got, panel), visible, screens);
        // An empty result maps to -1. The cast relies on Edge having left as 0 and right as 1.
        QCOMPARE(tuck ? int(*tuck) : -1, edge);
    }

    void tuckAndBringBack_data()
    {
        QTest::addColumn<QRect>("visible");
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("tuckedX");
        QTest::addColumn<int>("backX");
        // Tucked at x = -312, the panel covers -312 to 7, which leaves columns 0 to 7 in view. On
        // the right of the first screen, 1912 leaves 1912 to 1919.
        QTest::newRow("left of A") << visibleA << 0 << -320 + 8 << 12;
        QTest::newRow("right of A") << visibleA << 1 << 1920 - 8 << 1920 - 320 - 12;
        QTest::newRow("right of B") << visibleB << 1 << 3200 - 8 << 3200 - 320 - 12;
    }
    void tuckAndBringBack()
    {
        QFETCH(QRect, visible);
        QFETCH(int, edge);
        QFETCH(int, tuckedX);
        QFETCH(int, backX);
        // On the right, right() is the last column, so the panel starts at 1919 - 320 = 1599
        // instead of the margin position 1588. Bringing it back must therefore compute the margin
        // and not restore the old x. The y of 500 is kept throughout.
        const QRect f(QPoint(edge ? visible.right() - 320 : visible.x() + 12, 500), panel);
        const QRect tucked = stashedFrame(f, visible, Edge(edge));
        QCOMPARE(tucked, QRect(QPoint(tuckedX, 500), panel));
        // 8 px stay on screen.
        QCOMPARE(tucked.intersected(visible).width(), peekWidth);
        QCOMPARE(unstashedFrame(tucked, visible, Edge(edge)), QRect(QPoint(backX, 500), panel));
    }

    void screenOfThePanel()
    {
        const QList<QRect> screens{screenA, screenB};
        QCOMPARE(screenIndexFor(QRect(QPoint(100, 100), panel), screens), 0);
        // The panel spans 1800 to 2119: 120 columns on the first screen and 200 on the second. The
        // larger share decides, not the top left corner.
        QCOMPARE(screenIndexFor(QRect(QPoint(1800, 100), panel), screens), 1); // mostly on B
        // Just 8 columns, 3192 to 3199, are on a screen, and they are enough to find it.
        QCOMPARE(screenIndexFor(QRect(QPoint(3192, 100), panel), screens), 1); // tucked at B's right
        QCOMPARE(screenIndexFor(QRect(QPoint(-312, 100), panel), screens), 0); // tucked at A's left
        // Without screens there is no index to give, so callers must handle -1.
        QCOMPARE(screenIndexFor(QRect(QPoint(0, 0), panel), {}), -1);
    }

    void sizes_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("given");
        QTest::newRow("too small") << QSize(100, 100) << QSize(240, 135);
        QTest::newRow("too large") << QSize(1000, 10) << QSize(800, 450);
        QTest::newRow("wide") << QSize(400, 100) << QSize(400, 225);
        // The height asks for 300 * 16 / 9 = 533 wide, more than the 300 given, so the height
        // wins. In the row above, 100 high asks for about 178, less than 400, so the width wins.
        // Widths are held between 240 and 800.
        QTest::newRow("tall follows the height") << QSize(300, 300) << QSize(533, 300);
        QTest::newRow("16:9") << QSize(640, 360) << QSize(640, 360);
    }
    void sizes()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, given);
        QCOMPARE(aspectSize(asked), given);
    }
};

// Pure arithmetic on rectangles, so no application object is needed.
QTEST_APPLESS_MAIN(TestPiPGeometry)
#include "tst_pip_geometry.moc"

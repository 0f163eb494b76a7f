// The carousel's placement maths and its controller over a plain list model:
// steps, clicks, drags, clamping when the list changes, the card window and
// the auto-hide.
#include "ui/movies/CarouselController.h"
#include "ui/movies/CarouselLayout.h"

#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::carousel;

namespace {

// The number in each name is its row, so a name read back through a model tells which source row
// it came from.
QStringList names(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("m%1").arg(i);
    return out;
}

// Translates the window's rows into positions in the full list; row 0 of the window may be item 14
// of the list.
QList<int> windowIndices(const CarouselController &c)
{
    QList<int> out;
    CarouselWindowModel *w = c.window();
    for (int r = 0; r < w->rowCount(); ++r)
        out << w->data(w->index(r), CarouselWindowModel::CarouselIndexRole).toInt();
    return out;
}

// Takes the first argument of each recorded signal in the order sent, so a comparison checks
// number, order and values at once.
QList<int> reported(const QSignalSpy &spy)
{
    QList<int> out;
    for (const auto &args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

// The first tests call the layout functions alone; the rest drive a controller. In those the list
// is declared before the controller, so it is destroyed after it and the controller never outlives
// its model.
class TestCarouselController : public QObject
{
    Q_OBJECT

private slots:
    // The expected values are for a card of 180 x 270. The centre card is a quarter larger, 225 x
    // 337.5. Per position the rotation changes by -12 degrees, the scale drops by 0.1 down to 0.7,
    // the opacity by 0.22 down to 0.12 and z by 10. The sign of p mirrors x and rotation only.
    void placement_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("z");
        QTest::newRow("0") << 0.0 << 225.0 << 337.5 << 0.0 << 0.0 << 1.0 << 1.0 << 0.0 << 100.0;
        QTest::newRow("+1") << 1.0 << 180.0 << 270.0 << 143.0 << -12.0 << 0.9 << 0.78 << 0.0 << 90.0;
        QTest::newRow("-1") << -1.0 << 180.0 << 270.0 << -143.0 << 12.0 << 0.9 << 0.78 << 0.0 << 90.0;
        QTest::newRow("+2") << 2.0 << 180.0 << 270.0 << 287.75 << -24.0 << 0.8 << 0.56 << 0.0 << 80.0;
        QTest::newRow("-3") << -3.0 << 180.0 << 270.0 << -433.3 << 36.0 << 0.7 << 0.34 << 3.0 << 70.0;
        QTest::newRow("+4") << 4.0 << 180.0 << 270.0 << 579.4 << -48.0 << 0.7 << 0.12 << 3.0 << 60.0;
        QTest::newRow("-5") << -5.0 << 180.0 << 270.0 << -725.92 << 60.0 << 0.7 << 0.12 << 3.0 << 50.0;
        QTest::newRow("+6") << 6.0 << 180.0 << 270.0 << 872.8 << -72.0 << 0.7 << 0.12 << 3.0 << 40.0;
        // While dragging: growth fades over one card, full opacity under 0.3.
        QTest::newRow("+0.25") << 0.25 << 213.75 << 320.625 << 35.375 << -3.0 << 0.975 << 1.0 << 0.0 << 98.0;
        QTest::newRow("-0.5") << -0.5 << 202.5 << 303.75 << -71.105 << 6.0 << 0.95 << 0.89 << 0.0 << 95.0;
    }

    void placement()
    {
        QFETCH(double, p);
        // The full name is needed because this test slot has the same name and would hide the
        // function.
        const Placement pl = kalvane::carousel::placement(p, 180, 270);
        // The table gives x to two decimals or fewer, hence the tolerance of 0.01; blur and z go
        // through QCOMPARE instead.
        auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, x);
        QFETCH(double, rotation);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        QFETCH(double, blur);
        QFETCH(double, z);
        QVERIFY2(near(pl.width, width), qPrintable(QString::number(pl.width)));
        QVERIFY2(near(pl.height, height), qPrintable(QString::number(pl.height)));
        QVERIFY2(near(pl.x, x), qPrintable(QString::number(pl.x)));
        QVERIFY(near(pl.rotation, rotation));
        QVERIFY(near(pl.scale, scale));
        QVERIFY2(near(pl.opacity, opacity), qPrintable(QString::number(pl.opacity)));
        QCOMPARE(pl.blur, blur);
        QCOMPARE(pl.z, z);
    }

    // The upper bound is exclusive: 44 to 57 means cards 44 to 56, which is the selected card with
    // six on each side. At the ends the range is cut and not shifted, so the first item of a long
    // list gets seven cards.
    void visibleRange_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::newRow("empty") << 0 << 0 << 0 << 0;
        QTest::newRow("first of many") << 100 << 0 << 0 << 7;
        QTest::newRow("middle: thirteen cards") << 100 << 50 << 44 << 57;
        QTest::newRow("last") << 100 << 99 << 93 << 100;
        QTest::newRow("short list") << 3 << 1 << 0 << 3;
        QTest::newRow("selection past the end") << 5 << 20 << 0 << 0;
    }

    void visibleRange()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(int, lower);
        QFETCH(int, upper);
        const Range r = kalvane::carousel::visibleRange(count, selected, 9);
        // For the rows expecting nothing only emptiness counts; the bounds of an empty range are
        // left open.
        if (lower >= upper) {
            QVERIFY(r.isEmpty());
        } else {
            QCOMPARE(r.lower, lower);
            QCOMPARE(r.upper, upper);
        }
    }

    // A positive result moves forward, which is a drag to the left and so a negative offset. With
    // a card 180 wide the distance threshold is 54, or 0.3 of the width. The first row sits
    // exactly on both limits, -54 and -80, and gives 0, so a limit has to be passed and not just
    // reached.
    void dragEndSteps_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("momentum");
        QTest::addColumn<int>("steps");
        QTest::newRow("short drag springs back") << -54.0 << -80.0 << 0;
        QTest::newRow("past the threshold to the left: forward") << -60.0 << 0.0 << 1;
        QTest::newRow("past the threshold to the right: back") << 60.0 << 0.0 << -1;
        QTest::newRow("fast flick alone") << -10.0 << -81.0 << 1;
        QTest::newRow("flick of 600 to the left after a short drag") << -20.0 << -600.0 << 3;
        QTest::newRow("flick of 600 to the right") << 20.0 << 600.0 << -3;
        QTest::newRow("flick against the drag takes steps away") << -60.0 << 500.0 << -1;
    }

    void dragEndSteps()
    {
        QFETCH(double, offset);
        QFETCH(double, momentum);
        QFETCH(int, steps);
        QCOMPARE(kalvane::carousel::dragEndSteps(offset, momentum, 180), steps);
    }

    void dampedDrag()
    {
        // A slow drag of 300 points ends well above the 54-point threshold.
        double offset = 0;
        // Each call gets the offset the last one returned, as during a real drag, so the result
        // depends on the path and not just on the final -300.
        for (int t = 0; t >= -300; t -= 10)
            offset = dampedDragOffset(t, offset);
        QVERIFY(offset < -54);
        // Damping may not let the card travel further than 45 percent of the pointer's way, here
        // 135 points; the 0.01 absorbs rounding.
        QVERIFY(offset > -300 * 0.45 - 0.01);
    }

    void appearSelectsTheFirstAndReports()
    {
        QStringListModel list(names(20));
        CarouselController c;
        c.setModel(&list);
        QSignalSpy focus(&c, &CarouselController::focusReported);
        QSignalSpy prefetch(&c, &CarouselController::prefetchRequested);
        c.moveNext(); // not shown yet: moves, but the next appearance starts over
        c.appear();
        QCOMPARE(c.selectedIndex(), 0);
        // Only the last report is compared, since the spies were already listening during the step
        // made before appear().
        QCOMPARE(reported(focus).last(), 0);
        QCOMPARE(reported(prefetch).last(), 0);
        QVERIFY(c.scrollMonitor()->isStarted());
        // Started and active are two states: appearing starts the monitor, and it becomes active
        // only while the pointer is over the carousel.
        QVERIFY(!c.scrollMonitor()->isActive());
        QVERIFY(c.isHideTimerActive());
        c.disappear();
        QVERIFY(!c.scrollMonitor()->isStarted());
        QVERIFY(!c.isHideTimerActive());
    }

    // Hidden and kept, the carousel goes back to its first item without
    // reporting or fetching; shown again, its controls show as when new.
    void disappearStartsOverSilently()
    {
        QStringListModel list(names(20));
        CarouselController c;
        c.setUiHideDelayMs(20);
        c.setModel(&list);
        c.appear();
        c.moveNext();
        c.moveNext();
        // The controls must really be hidden first, or the later check that appear() brings them
        // back would prove nothing.
        QTRY_VERIFY(!c.showUI());
        // Created after the two steps, so the spies hold nothing but what disappear() and the
        // later list change might send.
        QSignalSpy focus(&c, &CarouselController::focusReported);
        QSignalSpy prefetch(&c, &CarouselController::prefetchRequested);
        c.disappear();
        QCOMPARE(c.selectedIndex(), 0);
        QCOMPARE(c.dragOffset(), 0.0);
        // Going from 20 to 5 items would bring a report in a shown carousel; hidden, it has to
        // pass in silence.
        list.setStringList(names(5));
        QVERIFY(focus.isEmpty());
        QVERIFY(prefetch.isEmpty());
        c.appear();
        QVERIFY(c.showUI());
        // Exactly one report, for item 0, shows that the silent reset is made known on the next
        // appearance.
        QCOMPARE(reported(focus), QList<int>{0});
    }

    // The pointer leaving a carousel as it hides, or one never shown, starts
    // no countdown: its controls would fade out unseen, and a running fade
    // keeps the window drawing frames while nothing on screen changes.
    void hiddenCarouselLeavesItsControlsAlone()
    {
        QStringListModel list(names(5));
        CarouselController never;
        never.setUiHideDelayMs(20);
        never.setModel(&list);
        // This controller has a model but never appeared, so a pointer leaving it must not start
        // the countdown.
        never.hoverChanged(false);
        QVERIFY(!never.isHideTimerActive());

        CarouselController c;
        c.setUiHideDelayMs(20);
        c.setModel(&list);
        c.appear();
        c.disappear();
        // The same event after disappear(), which has already stopped the timer that appear()
        // started.
        c.hoverChanged(false);
        QVERIFY(!c.isHideTimerActive());
        QVERIFY(!c.scrollMonitor()->isActive());
        QVERIFY(c.showUI());
        // Being hidden blocks the countdown only for as long as it lasts; the next appearance
        // starts it again.
        c.appear();
        QVERIFY(c.isHideTimerActive());
    }

    void stepsStopAtTheEnds()
    {
        QStringListModel list(names(3));
        CarouselController c;
        // Long enough that the auto-hide cannot fire while the steps are being checked.
        c.setUiHideDelayMs(100000);
        c.setModel(&list);
        c.appear();
        QSignalSpy focus(&c, &CarouselController::focusReported);
        QVERIFY(!c.hasPrevious());
        QVERIFY(c.hasNext());
        c.movePrevious(); // at the first: nothing, no report
        QCOMPARE(c.selectedIndex(), 0);
        QCOMPARE(focus.count(), 0);
        c.moveNext();
        c.moveNext();
        QCOMPARE(c.selectedIndex(), 2);
        QVERIFY(c.hasPrevious());
        QVERIFY(!c.hasNext());
        c.moveNext();
        QCOMPARE(c.selectedIndex(), 2);
        // Five steps were asked for but only two changed the selection, and only those two were
        // reported.
        QCOMPARE(reported(focus), (QList<int>{1, 2}));

        // With a single item the first is also the last, so neither arrow has anywhere to go.
        QStringListModel one(names(1));
        CarouselController single;
        single.setModel(&one);
        single.appear();
        QVERIFY(!single.hasPrevious());
        QVERIFY(!single.hasNext());
    }

    // The checks build on one another: the selection has to be at 0 for movePrevious() to do
    // nothing, and each QTRY_VERIFY waits for the controls to fade before the next action is
    // tried.
    void hideTimerFollowsInteraction()
    {
        QStringListModel list(names(5));
        CarouselController c;
        c.setUiHideDelayMs(60);
        c.setModel(&list);
        c.appear();
        QVERIFY(c.showUI());
        QTRY_VERIFY(!c.showUI());
        // Moving at the end neither reveals nor restarts.
        c.movePrevious();
        QVERIFY(!c.showUI());
        QVERIFY(!c.isHideTimerActive());
        c.moveNext();
        QVERIFY(c.showUI());
        QVERIFY(c.isHideTimerActive());
        QTRY_VERIFY(!c.showUI());
        // Entering shows the controls and activates the monitor; leaving deactivates it and starts
        // the countdown anew.
        c.hoverChanged(true);
        QVERIFY(c.showUI());
        QVERIFY(c.scrollMonitor()->isActive());
        c.hoverChanged(false);
        QVERIFY(!c.scrollMonitor()->isActive());
        QVERIFY(c.isHideTimerActive());
        // A click focuses without touching the controls.
        QTRY_VERIFY(!c.showUI());
        c.focusCard(3);
        QCOMPARE(c.selectedIndex(), 3);
        QVERIFY(!c.showUI());
    }

    void clickOnTheFocusedCardDoesNothing()
    {
        QStringListModel list(names(5));
        CarouselController c;
        c.setModel(&list);
        c.appear();
        QSignalSpy focus(&c, &CarouselController::focusReported);
        // Item 0 is selected by appear(), so this is a click on the card already in focus.
        c.focusCard(0);
        c.focusCard(7); // outside the list
        QCOMPARE(focus.count(), 0);
        c.focusCard(2);
        QCOMPARE(reported(focus), QList<int>{2});
    }

    // One click acts: a side card is focused, the focused card is to be
    // played or opened.
    void clickCard()
    {
        QStringListModel list(names(5));
        CarouselController c;
        c.setModel(&list);
        c.appear();
        QSignalSpy focus(&c, &CarouselController::focusReported);
        // The result tells the caller what to do: true means the card was already focused and
        // should now be played or opened, false means it was a side card or no card at all.
        QVERIFY(c.clickCard(0));
        QVERIFY(!c.clickCard(3));
        QCOMPARE(c.selectedIndex(), 3);
        QVERIFY(c.clickCard(3));
        QVERIFY(!c.clickCard(9)); // outside the list
        QCOMPARE(c.selectedIndex(), 3);
        // Of the four clicks so far only the one that moved the focus sent a report.
        QCOMPARE(reported(focus), QList<int>{3});
        // While dragged away the focused card is a side card again.
        c.dragChanged(-30, 0);
        // The index still matches, but the drag has shifted the card from the centre, so the click
        // must not open it.
        QVERIFY(!c.clickCard(3));
    }

    // The moves are distances from where the drag began, not steps between events, so {-100, -200,
    // -300} is one drag of 300 points. The list has 20 items, numbered 0 to 19.
    void drags_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("reports");
        // 45 percent of 100 is 45 points, which stays below the threshold of 54, so the selection
        // holds at 5.
        QTest::newRow("small drag springs back, still reports")
            << 5 << QList<QPointF>{{-40, 0}, {-100, 2}} << 0.0 << 5 << true;
        QTest::newRow("slow drag of 300 to the left moves forward")
            << 5 << QList<QPointF>{{-100, 0}, {-200, 0}, {-300, 0}} << 0.0 << 6 << true;
        QTest::newRow("to the right moves back") << 5 << QList<QPointF>{{150, 0}, {300, 0}} << 0.0 << 4 << true;
        // 40 points of drag are damped to no more than about 18, so the three steps come from the
        // speed alone.
        QTest::newRow("flick to the left: three forward")
            << 5 << QList<QPointF>{{-20, 0}, {-40, 0}} << -2400.0 << 8 << true;
        // From 18 there is one item left to go, so a flick worth several steps ends at 19.
        QTest::newRow("flick past the end clamps") << 18 << QList<QPointF>{{-300, 0}} << -5000.0 << 19 << true;
        // A drag that runs mainly up or down is not the carousel's: even a fast sideways speed at
        // its end neither moves it nor sends a report.
        QTest::newRow("mostly vertical never moves") << 5 << QList<QPointF>{{-10, -200}, {-30, -400}} << -3000.0 << 5
                                                     << false;
    }

    void drags()
    {
        QFETCH(int, start);
        QFETCH(QList<QPointF>, moves);
        QFETCH(double, velocity);
        QFETCH(int, expected);
        QFETCH(bool, reports);
        QStringListModel list(names(20));
        CarouselController c;
        c.setModel(&list);
        c.appear();
        c.focusCard(start);
        // Created after focusCard(), so the report for reaching the start position is not counted.
        QSignalSpy focus(&c, &CarouselController::focusReported);
        for (const QPointF &m : moves)
            c.dragChanged(m.x(), m.y());
        const QPointF last = moves.last();
        c.dragEnded(last.x(), last.y(), velocity);
        QCOMPARE(c.selectedIndex(), expected);
        QCOMPARE(c.dragOffset(), 0.0);
        QVERIFY(!c.isDragging());
        // A sideways drag sends one report when it ends, even if it springs back to the same card;
        // the moves on the way send none.
        QCOMPARE(focus.count(), reports ? 1 : 0);
        if (reports)
            QCOMPARE(focus.at(0).at(0).toInt(), expected);
    }

    void focusedCardNeedsASmallOffset()
    {
        QStringListModel list(names(5));
        CarouselController c;
        c.setModel(&list);
        c.appear();
        // Index and offset decide together: at rest the selected card is focused, and a shift of
        // 13.5 points is already too much.
        QVERIFY(c.isFocusedCard(0));
        c.dragChanged(-30, 0); // damped to 13.5
        QVERIFY(!c.isFocusedCard(0));
    }

    void listChangesClampAndReport()
    {
        QStringListModel list(names(50));
        CarouselController c;
        c.setModel(&list);
        c.appear();
        c.focusCard(29);
        QSignalSpy focus(&c, &CarouselController::focusReported);
        list.setStringList(names(10));
        // Item 29 no longer exists among ten, so the selection falls back to the last one, 9.
        QCOMPARE(c.selectedIndex(), 9);
        QCOMPARE(reported(focus), QList<int>{9});
        QVERIFY(!c.hasNext());
        list.setStringList(names(50));
        // The old position 29 is not remembered; the selection stays at 9 but is reported again
        // because the number of items changed.
        QCOMPARE(c.selectedIndex(), 9);
        QCOMPARE(reported(focus), (QList<int>{9, 9}));
        QVERIFY(c.hasNext());
        // A list of the same size keeps the selection without a report.
        list.setStringList(names(50));
        QCOMPARE(focus.count(), 2);
        // Empty: nothing to report, no arrows.
        list.setStringList({});
        // An empty list has selection 0, not -1, so an index of 0 alone does not prove that an
        // item exists.
        QCOMPARE(c.selectedIndex(), 0);
        QCOMPARE(focus.count(), 2);
        QVERIFY(!c.hasPrevious());
        QVERIFY(!c.hasNext());
        QCOMPARE(c.window()->rowCount(), 0);
        // A step with the selection outside the list clamps.
        c.movePrevious();
        QCOMPARE(c.selectedIndex(), 0);
    }

    void growingListKeepsTheSelection()
    {
        QStringListModel list(names(10));
        CarouselController c;
        c.setModel(&list);
        c.appear();
        c.focusCard(4);
        // Leaves a drag under way, so that the checks below see the arriving rows cancel it.
        c.dragChanged(-50, 0);
        QSignalSpy focus(&c, &CarouselController::focusReported);
        for (int batch = 0; batch < 3; ++batch) {
            const int n = list.rowCount();
            // Rows are added at the end, the way a list loaded in batches grows, so item 4 stays
            // the same item.
            list.insertRows(n, 10);
            QCOMPARE(c.selectedIndex(), 4);
            QCOMPARE(c.dragOffset(), 0.0);
        }
        // The selection never changed, yet each of the three batches is reported once.
        QCOMPARE(reported(focus), (QList<int>{4, 4, 4}));
        QCOMPARE(c.count(), 40);
    }

    void windowHoldsAtMostThirteenCards()
    {
        QStringListModel list(names(100));
        CarouselController c;
        c.setModel(&list);
        c.appear();
        // At the start there is nothing to the left, so the window holds the selected card and six
        // to its right.
        QCOMPARE(windowIndices(c), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
        QSignalSpy inserted(c.window(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(c.window(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(c.window(), &QAbstractItemModel::modelReset);
        for (int i = 0; i < 20; ++i)
            c.moveNext();
        // Twenty steps lead to item 20, and 20 - 6 = 14 to 20 + 6 = 26 makes thirteen cards.
        QCOMPARE(c.window()->rowCount(), 13);
        QCOMPARE(windowIndices(c).first(), 14);
        QCOMPARE(windowIndices(c).last(), 26);
        // Stepping moves the ends; the cards in between stay.
        QCOMPARE(reset.count(), 0);
        // Rows came in at one end and left at the other; without a reset the views of the cards in
        // between can live on.
        QVERIFY(inserted.count() > 0);
        QVERIFY(removed.count() > 0);
        // A jump far away starts the window over.
        c.focusCard(90);
        // 84 to 96 shares no card with 14 to 26, so there is nothing to keep and a single reset
        // replaces the window.
        QCOMPARE(windowIndices(c).first(), 84);
        QCOMPARE(windowIndices(c).last(), 96);
        QCOMPARE(reset.count(), 1);
        // The window shows the source's roles.
        QCOMPARE(c.window()->data(c.window()->index(6), Qt::DisplayRole).toString(), QStringLiteral("m90"));
    }

    void filteredListKeepsTheBuiltCards()
    {
        QStringListModel list(names(100));
        CarouselController c;
        c.setModel(&list);
        c.appear();
        c.focusCard(20);
        QCOMPARE(windowIndices(c).size(), 13);
        // Created after the jump to item 20, which may itself reset the window, so the counts
        // cover the list changes alone.
        QSignalSpy reset(c.window(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(c.window(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(c.window(), &QAbstractItemModel::dataChanged);
        // A filter replaces the whole list: the cards stay and show the new
        // rows; the window shrinks at its end.
        list.setStringList(names(100).mid(0, 10));
        QCOMPARE(c.selectedIndex(), 9);
        // Thirteen rows become seven. The positions 3 to 9 have nothing in common with the earlier
        // 14 to 26, yet the rows are reused and not reset, unlike after a jump within the same
        // list.
        QCOMPARE(windowIndices(c), (QList<int>{3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(c.window()->data(c.window()->index(6), Qt::DisplayRole).toString(), QStringLiteral("m9"));
        QCOMPARE(reset.count(), 0);
        QVERIFY(removed.count() > 0);
        // The remaining rows now stand for other items, which a view learns only through
        // dataChanged.
        QVERIFY(changed.count() > 0);
        // And grows at its end when the filter is lifted.
        QSignalSpy inserted(c.window(), &QAbstractItemModel::rowsInserted);
        list.setStringList(names(100));
        QCOMPARE(c.selectedIndex(), 9);
        // The first seven rows stay as they were and six are added behind them, up to 9 + 6 = 15.
        QCOMPARE(windowIndices(c), (QList<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
        QCOMPARE(reset.count(), 0);
        QVERIFY(inserted.count() > 0);
        // Emptied, the window starts over.
        list.setStringList({});
        QCOMPARE(c.window()->rowCount(), 0);
        // This is the first reset since the spy was set up, so neither filtering nor lifting the
        // filter caused one.
        QCOMPARE(reset.count(), 1);
    }
};

QTEST_MAIN(TestCarouselController)
#include "tst_carousel_controller.moc"

// Wheel paging of the carousels: the summing rules on a fake clock, and real
// wheel events through the application filter with an item beneath.
#include "support/FakeClock.h"
#include "ui/movies/MovieScrollMonitor.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// An item that takes every wheel event and counts them.
class WheelSink : public QQuickItem
{
public:
    // Read directly by the tests: it stays 0 when the event was taken before it reached this item.
    int received = 0;
    WheelSink() { setAcceptedMouseButtons(Qt::AllButtons); }

protected:
    void wheelEvent(QWheelEvent *e) override
    {
        // Accepting the event ends its delivery, so items underneath don't count it too. The tests
        // that add up several sinks depend on this.
        ++received;
        e->accept();
    }
};

// One call of handleScroll() in a table row, with the time that passes before it.
struct Step
{
    double dx;
    double dy;
    qint64 afterMs; // since the previous event
};

} // namespace

// Lets a list of steps be stored in a QVariant, which the test table's columns need. It has to
// stand outside the namespace above.
Q_DECLARE_METATYPE(QList<Step>)

class TestMovieScrollMonitor : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the events, what handleScroll() must return for each of them, the steps
    // announced in both directions, and the sum left over. A positive sum steps left and a
    // negative one right; vertical movement is added with its sign turned round.
    void summing_data()
    {
        QTest::addColumn<QList<Step>>("events");
        QTest::addColumn<QList<bool>>("swallowed");
        QTest::addColumn<int>("lefts");
        QTest::addColumn<int>("rights");
        QTest::addColumn<double>("sum");

        // The sum goes 1.5, 3.0, 4.5. The third event passes three and fires, and the sum then
        // drops to zero: the 1.5 beyond the limit is not carried over.
        QTest::newRow("three small steps right of zero")
            << QList<Step>{{1.5, 0, 0}, {1.5, 0, 100}, {1.5, 0, 100}} << QList<bool>{false, false, true} << 1 << 0
            << 0.0;
        // The limit itself is not enough: at 3.0 the event is let through and the sum is kept for
        // the next one.
        QTest::newRow("exactly three does not fire")
            << QList<Step>{{1.5, 0, 0}, {1.5, 0, 100}} << QList<bool>{false, false} << 0 << 0 << 3.0;
        QTest::newRow("tie goes to horizontal")
            << QList<Step>{{2, -2, 0}} << QList<bool>{false} << 0 << 0 << 2.0;
        // 5 is larger than 1, so the vertical part counts and the horizontal one is dropped. It
        // enters as -5, past the limit on the negative side, which is a step right.
        QTest::newRow("vertical wins and steps forward at once")
            << QList<Step>{{1, 5, 0}} << QList<bool>{true} << 0 << 1 << 0.0;
        // -4 enters as +4 and so steps left, as a horizontal +4 would.
        QTest::newRow("negative vertical steps back")
            << QList<Step>{{0, -4, 0}} << QList<bool>{true} << 1 << 0 << 0.0;
        // After 500 ms the old 2.9 is discarded and the sum is 2.0. Kept, it would have been 4.9
        // and fired.
        QTest::newRow("a pause of more than 0.4 s starts a new burst")
            << QList<Step>{{2.9, 0, 0}, {2.0, 0, 500}} << QList<bool>{false, false} << 0 << 0 << 2.0;
        // The burst ends when the gap is greater than 400 ms, not equal to it, so 2.0 and 2.0
        // still add up to 4.0 and fire.
        QTest::newRow("0.4 s exactly is still the same burst")
            << QList<Step>{{2.0, 0, 0}, {2.0, 0, 400}} << QList<bool>{false, true} << 1 << 0 << 0.0;
        // The two real movements are 600 ms apart, too far for one burst, but the zero event
        // between them renews the time. Both gaps are then 300 ms, and 2.0 plus 2.0 fires.
        QTest::newRow("a zero event restarts the timing")
            << QList<Step>{{2.0, 0, 0}, {0, 0, 300}, {2.0, 0, 300}} << QList<bool>{false, false, true} << 1 << 0
            << 0.0;
        // 4 fires at once and clears the sum. The next four events give 1, 2, 3 and 4, so the
        // second step comes with the last of them.
        QTest::newRow("long swipe steps once per further three")
            << QList<Step>{{4, 0, 0}, {1, 0, 10}, {1, 0, 10}, {1, 0, 10}, {1, 0, 10}}
            << QList<bool>{true, false, false, false, true} << 2 << 0 << 0.0;
    }

    void summing()
    {
        QFETCH(QList<Step>, events);
        QFETCH(QList<bool>, swallowed);
        QFETCH(int, lefts);
        QFETCH(int, rights);
        QFETCH(double, sum);

        FakeClock clock;
        MovieScrollMonitor monitor;
        monitor.setClock(&clock);
        QSignalSpy left(&monitor, &MovieScrollMonitor::scrollLeft);
        QSignalSpy right(&monitor, &MovieScrollMonitor::scrollRight);
        monitor.setActive(true);
        for (int i = 0; i < events.size(); ++i) {
            // The clock moves before the call, so afterMs is the gap in front of an event. The
            // monitor has no other source of time here, which makes the 400 ms limit testable to
            // the millisecond.
            clock.advance(events[i].afterMs);
            QCOMPARE(monitor.handleScroll(events[i].dx, events[i].dy), swallowed[i]);
        }
        // The steps are announced after the handler returned.
        QCOMPARE(left.count() + right.count(), 0);
        // The signals are queued by the handler and arrive when the event loop runs; the zero
        // count above and the counts below pin down that order.
        QCoreApplication::processEvents();
        QCOMPARE(left.count(), lefts);
        QCOMPARE(right.count(), rights);
        QCOMPARE(monitor.accumulator(), sum);
    }

    // 50 is far past the limit, yet nothing is taken, summed or timed. As the time stays unset
    // too, movement seen while inactive can't become part of a later burst.
    void inactiveMonitorLeavesEverythingAlone()
    {
        FakeClock clock;
        MovieScrollMonitor monitor;
        monitor.setClock(&clock);
        QVERIFY(!monitor.handleScroll(50, 0));
        QCOMPARE(monitor.accumulator(), 0.0);
        QVERIFY(!monitor.lastScrollTime().isValid());
    }

    void stopResetsSumAndActivity()
    {
        FakeClock clock;
        MovieScrollMonitor monitor;
        monitor.setClock(&clock);
        monitor.setActive(true);
        // 2 stays below the limit, so there is a sum left for stop() to clear.
        monitor.handleScroll(2, 0);
        monitor.stop(); // never started: only the sum and the flag
        QCOMPARE(monitor.accumulator(), 0.0);
        QVERIFY(!monitor.isActive());
        QVERIFY(!monitor.isStarted());
        monitor.start();
        QVERIFY(monitor.isStarted());
        QVERIFY(!monitor.isActive()); // starting leaves it inactive
    }

    // An angle of 120, one notch, counts as 4, so a single notch passes the limit of three. A null
    // pixel delta means that the angle is used.
    void wheelEventsThroughTheFilter_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<int>("itemGets");
        QTest::addColumn<int>("lefts");
        QTest::addColumn<int>("rights");
        QTest::addColumn<double>("sum");

        // Being active is not enough: without start() no filter is installed, and the item gets
        // the event.
        QTest::newRow("not started") << false << true << QPoint(0, -240) << QPoint() << 1 << 0 << 0 << 0.0;
        QTest::newRow("started, pointer elsewhere") << true << false << QPoint(0, -240) << QPoint() << 1 << 0 << 0
                                                    << 0.0;
        // One notch pages once, and the event is counted once.
        QTest::newRow("one notch steps back, swallowed")
            << true << true << QPoint(0, -120) << QPoint() << 0 << 1 << 0 << 0.0;
        QTest::newRow("one notch down steps forward")
            << true << true << QPoint(0, 120) << QPoint() << 0 << 0 << 1 << 0.0;
        // A smooth wheel's eighth of a notch is not a step yet.
        QTest::newRow("an eighth of a notch passes") << true << true << QPoint(0, -15) << QPoint() << 1 << 0 << 0
                                                     << 0.5;
        // Two notches in one event count as 8 but give one step, not two; what is left of the sum
        // is dropped, as in the summing rules.
        QTest::newRow("two notches step back, swallowed")
            << true << true << QPoint(0, -240) << QPoint() << 0 << 1 << 0 << 0.0;
        // The angle alone would step left. The pixels, -5 across, step right, so the result shows
        // which of the two was used.
        QTest::newRow("trackpad pixels win over the angle")
            << true << true << QPoint(0, -120) << QPoint(-5, 0) << 0 << 0 << 1 << 0.0;
    }

    void wheelEventsThroughTheFilter()
    {
        QFETCH(bool, started);
        QFETCH(bool, active);
        QFETCH(QPoint, angle);
        QFETCH(QPoint, pixels);
        QFETCH(int, itemGets);
        QFETCH(int, lefts);
        QFETCH(int, rights);
        QFETCH(double, sum);

        QQuickWindow window;
        window.resize(200, 200);
        // The sink fills the window, so an event that gets past the filter reaches it wherever the
        // pointer is.
        WheelSink sink;
        sink.setParentItem(window.contentItem());
        sink.setSize(QSizeF(200, 200));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        FakeClock clock;
        MovieScrollMonitor monitor;
        monitor.setClock(&clock);
        if (started) {
            monitor.start();
            monitor.start(); // twice: still one filter, each event counted once
        }
        monitor.setActive(active);
        QSignalSpy left(&monitor, &MovieScrollMonitor::scrollLeft);
        QSignalSpy right(&monitor, &MovieScrollMonitor::scrollRight);

        const QPointF pos(100, 100);
        QWheelEvent event(pos, window.mapToGlobal(pos), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent() delivers at once and passes the application's event filters on its way to
        // the window, which is where the monitor takes its share. The steps are queued, so they
        // need processEvents() before they are counted.
        QGuiApplication::sendEvent(&window, &event);
        QCoreApplication::processEvents();
        QCOMPARE(sink.received, itemGets);
        QCOMPARE(left.count(), lefts);
        QCOMPARE(right.count(), rights);
        QCOMPARE(monitor.accumulator(), sum);
    }

    // With its carousel set, the monitor takes a notch only over the
    // carousel itself: a sheet laid over it, the rest of the window and
    // other windows keep their wheel.
    void wheelOnlyOverItsCarousel_data()
    {
        // Positions are in the target window's coordinates. The carousel covers the top half, 200
        // by 100, and its card the left half of that: (50, 50) is on the card, (150, 50) on the
        // bare carousel and (50, 150) below both.
        QTest::addColumn<bool>("sheetOver");
        QTest::addColumn<bool>("otherWindow");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("pages");
        QTest::newRow("over a card of the carousel") << false << false << QPointF(50, 50) << 1;
        QTest::newRow("over the carousel between cards") << false << false << QPointF(150, 50) << 1;
        QTest::newRow("a sheet laid over the carousel") << true << false << QPointF(50, 50) << 0;
        QTest::newRow("below the carousel") << false << false << QPointF(50, 150) << 0;
        QTest::newRow("another window") << false << true << QPointF(50, 50) << 0;
    }

    void wheelOnlyOverItsCarousel()
    {
        QFETCH(bool, sheetOver);
        QFETCH(bool, otherWindow);
        QFETCH(QPointF, at);
        QFETCH(int, pages);

        QQuickWindow window;
        window.resize(200, 200);
        WheelSink below; // what lies under the carousel and around it
        below.setParentItem(window.contentItem());
        below.setSize(QSizeF(200, 200));
        // A plain item that takes no wheel events itself. Between its cards an event that is not
        // filtered would fall through to the sink below, and the count would show it.
        QQuickItem carousel;
        carousel.setParentItem(window.contentItem());
        carousel.setSize(QSizeF(200, 100));
        WheelSink card;
        card.setParentItem(&carousel);
        card.setSize(QSizeF(100, 100));
        WheelSink sheet;
        sheet.setParentItem(window.contentItem());
        // Raised above the carousel so that it is the topmost item at the pointer. It is present
        // in all the rows but hidden unless the row asks for it, and a hidden sheet must not stop
        // the paging.
        sheet.setZ(10);
        sheet.setSize(QSizeF(200, 200));
        sheet.setVisible(sheetOver);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickWindow other;
        other.resize(200, 200);
        WheelSink elsewhere;
        elsewhere.setParentItem(other.contentItem());
        elsewhere.setSize(QSizeF(200, 200));
        if (otherWindow) {
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
        }

        FakeClock clock;
        MovieScrollMonitor monitor;
        monitor.setClock(&clock);
        monitor.setArea(&carousel);
        monitor.start();
        monitor.setActive(true); // the pointer was over the carousel last
        // One spy is enough, since the event below is a notch of -120, which steps left.
        QSignalSpy left(&monitor, &MovieScrollMonitor::scrollLeft);

        QQuickWindow *target = otherWindow ? &other : &window;
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
        QCOMPARE(left.count(), pages);
        const int delivered = below.received + card.received + sheet.received + elsewhere.received;
        // The event goes to exactly one place: the monitor when it pages, otherwise a single sink.
        // This catches both an event lost on the way and one that pages and still reaches an item.
        QCOMPARE(delivered, pages == 0 ? 1 : 0);
        if (sheetOver)
            QCOMPARE(sheet.received, 1);
    }

    void destructionRemovesTheFilter()
    {
        QQuickWindow window;
        window.resize(100, 100);
        WheelSink sink;
        sink.setParentItem(window.contentItem());
        sink.setSize(QSizeF(100, 100));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            // The inner block destroys the monitor while it is started and active, without a call
            // to stop(), so the destructor has to take the filter out.
            MovieScrollMonitor monitor;
            monitor.start();
            monitor.setActive(true);
        }
        // Four notches, well past the limit: a filter still in place would have swallowed this
        // event, and the sink would have counted nothing.
        QWheelEvent event(QPointF(50, 50), window.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -480),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&window, &event);
        QCOMPARE(sink.received, 1);
    }
};

QTEST_MAIN(TestMovieScrollMonitor)
#include "tst_movie_scroll_monitor.moc"

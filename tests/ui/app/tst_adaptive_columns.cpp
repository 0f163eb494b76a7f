/*
 * Checks the arithmetic behind an adaptive item grid: how many columns fit a width, which item a
 * key moves to, and where the view scrolls for its outer rows. These are free functions, tested
 * mostly through tables in which a _data slot supplies the rows for the slot of the same name. The
 * last test drives the AdaptiveColumns object, which offers the layout as properties with a change
 * signal.
 */
#include "ui/app/AdaptiveColumns.h"

#include <QSignalSpy>
#include <QTest>

using namespace kalvane;

class TestAdaptiveColumns : public QObject
{
    Q_OBJECT
private slots:
    // Each column but the last also needs a gap, so the expected count is floor((width + 12) /
    // (minimum + 12)), but at least 1. A width of 1000 gives 1012 / 172, so 5 columns.
    void rule_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("itemWidth");
        QTest::addColumn<double>("inset");
        // spacing 12 throughout
        QTest::newRow("narrower than one item") << 100.0 << 160.0 << 200.0 << 1 << 160.0 << 0.0;
        QTest::newRow("exactly one") << 160.0 << 160.0 << 200.0 << 1 << 160.0 << 0.0;
        QTest::newRow("one, grown to the maximum and centred") << 300.0 << 160.0 << 200.0 << 1 << 200.0 << 50.0;
        QTest::newRow("exactly two") << 332.0 << 160.0 << 200.0 << 2 << 160.0 << 0.0;
        // One gap of 12 leaves 388 for two items, 194 each, which is below the maximum of 220.
        QTest::newRow("two sharing the spare width") << 400.0 << 160.0 << 220.0 << 2 << 194.0 << 0.0;
        QTest::newRow("five sharing the spare width") << 1000.0 << 160.0 << 200.0 << 5 << 190.4 << 0.0;
        // Six items could be (1100 - 5 * 12) / 6 = 173.3 wide but are capped at 170. With their
        // gaps they take 1080, and half of the spare 20 is the inset.
        QTest::newRow("capped and centred") << 1100.0 << 160.0 << 170.0 << 6 << 170.0 << 10.0;
        QTest::newRow("no width yet") << 0.0 << 160.0 << 200.0 << 1 << 160.0 << 0.0;
    }

    void rule()
    {
        QFETCH(double, width);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, count);
        QFETCH(double, itemWidth);
        QFETCH(double, inset);
        const ColumnLayout layout = adaptiveColumns(width, minimum, maximum, 12);
        QCOMPARE(layout.count, count);
        // A fixed tolerance, because QCOMPARE compares doubles relatively, which does not work
        // against an expected 0.
        QVERIFY(qAbs(layout.itemWidth - itemWidth) < 1e-9);
        QVERIFY(qAbs(layout.leadingInset - inset) < 1e-9);
    }

    // 10 items in 4 columns (rows 0-3, 4-7, 8-9), pages of 2 rows.
    void gridKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // As `current`, -1 means that no item has the focus yet; as a result it means that the key
        // is not handled.
        QTest::newRow("first arrow shows the first card") << int(Qt::Key_Down) << -1 << 10 << 0;
        QTest::newRow("first End goes to the last") << int(Qt::Key_End) << -1 << 10 << 9;
        QTest::newRow("right") << int(Qt::Key_Right) << 2 << 10 << 3;
        QTest::newRow("right wraps to the next row") << int(Qt::Key_Right) << 3 << 10 << 4;
        QTest::newRow("right stops at the last") << int(Qt::Key_Right) << 9 << 10 << 9;
        QTest::newRow("left stops at the first") << int(Qt::Key_Left) << 0 << 10 << 0;
        QTest::newRow("down a row") << int(Qt::Key_Down) << 1 << 10 << 5;
        // 7 + 4 = 11 is past the end, but a row follows, so the target is its last item. From 8 no
        // row follows and the focus stays.
        QTest::newRow("down into a short last row") << int(Qt::Key_Down) << 7 << 10 << 9;
        QTest::newRow("down on the last row stays") << int(Qt::Key_Down) << 8 << 10 << 8;
        QTest::newRow("up a row") << int(Qt::Key_Up) << 6 << 10 << 2;
        QTest::newRow("up on the first row stays") << int(Qt::Key_Up) << 2 << 10 << 2;
        QTest::newRow("page down two rows") << int(Qt::Key_PageDown) << 1 << 10 << 9;
        QTest::newRow("page down past the end") << int(Qt::Key_PageDown) << 5 << 10 << 9;
        // 6 - 2 * 4 is negative, so the column is kept in the first row: 6 % 4 = 2.
        QTest::newRow("page up to the first row's column") << int(Qt::Key_PageUp) << 6 << 10 << 2;
        QTest::newRow("home") << int(Qt::Key_Home) << 7 << 10 << 0;
        QTest::newRow("end") << int(Qt::Key_End) << 1 << 10 << 9;
        QTest::newRow("a focus past a shrunk list starts over") << int(Qt::Key_Right) << 40 << 10 << 0;
        QTest::newRow("empty grid takes no key") << int(Qt::Key_Down) << -1 << 0 << -1;
        QTest::newRow("other keys are left alone") << int(Qt::Key_A) << 2 << 10 << -1;
        QTest::newRow("Return is the caller's") << int(Qt::Key_Return) << 2 << 10 << -1;
    }

    void gridKeys()
    {
        QFETCH(int, key);
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(gridKeyTarget(key, current, count, 4, 2), expected);
    }

    // 10 items in 4 columns, rows of 100 in a 250 high view with margins
    // of 16: content from 0 to 300, scrolled from -16 to 66.
    void gridEdges_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("contentY"); // after scrolling the item into view
        QTest::addColumn<double>("expected");
        QTest::newRow("first row shows the top margin") << 0 << 0.0 << -16.0;
        QTest::newRow("first row's last column") << 3 << 0.0 << -16.0;
        QTest::newRow("middle row stays") << 5 << 20.0 << 20.0;
        // Item 9 is in row 9 / 4 = 2, the last; the bottom margin is in view at 300 + 16 - 250 =
        // 66.
        QTest::newRow("short last row shows the bottom margin") << 9 << 50.0 << 66.0;
        QTest::newRow("last row's first column") << 8 << 50.0 << 66.0;
        QTest::newRow("an item past the list leaves the view") << 12 << 30.0 << 30.0;
    }

    void gridEdges()
    {
        QFETCH(int, index);
        QFETCH(double, contentY);
        QFETCH(double, expected);
        QCOMPARE(gridEdgeContentY(index, 10, 4, contentY, 0, 300, 250, 16, 16), expected);
    }

    // Aligning to the bottom margin would give 300 + 16 - 600 = -284, which lies before the top
    // position, so the result stops at -16.
    void gridEdgesOfAShortGrid()
    {
        // All rows fit: the last row keeps the top margin in view too.
        QCOMPARE(gridEdgeContentY(9, 10, 4, 0, 0, 300, 600, 16, 16), -16.0);
        // One row: first and last at once.
        QCOMPARE(gridEdgeContentY(2, 3, 4, 0, 0, 100, 250, 16, 16), -16.0);
    }

    void objectFollowsItsInputs()
    {
        AdaptiveColumns columns;
        QSignalSpy spy(&columns, &AdaptiveColumns::layoutChanged);
        columns.setMinimum(160);
        QCOMPARE(spy.count(), 0); // unchanged input, nothing sent
        columns.setMaximum(220);
        columns.setAvailableWidth(400);
        QCOMPARE(columns.count(), 2);
        QCOMPARE(columns.itemWidth(), 194.0);
        QCOMPARE(columns.cellWidth(), 206.0);
        QCOMPARE(spy.count(), 2);
    }
};

// No window or QML engine is created, so a core application is enough.
QTEST_GUILESS_MAIN(TestAdaptiveColumns)
#include "tst_adaptive_columns.moc"

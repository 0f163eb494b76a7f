#include "ui/app/AdaptiveColumns.h"

#include <QSignalSpy>
#include <QTest>

using namespace kalvane;

class TestAdaptiveColumns : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::newRow("two sharing the spare width") << 400.0 << 160.0 << 220.0 << 2 << 194.0 << 0.0;
        QTest::newRow("five sharing the spare width") << 1000.0 << 160.0 << 200.0 << 5 << 190.4 << 0.0;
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
        QTest::newRow("first arrow shows the first card") << int(Qt::Key_Down) << -1 << 10 << 0;
        QTest::newRow("first End goes to the last") << int(Qt::Key_End) << -1 << 10 << 9;
        QTest::newRow("right") << int(Qt::Key_Right) << 2 << 10 << 3;
        QTest::newRow("right wraps to the next row") << int(Qt::Key_Right) << 3 << 10 << 4;
        QTest::newRow("right stops at the last") << int(Qt::Key_Right) << 9 << 10 << 9;
        QTest::newRow("left stops at the first") << int(Qt::Key_Left) << 0 << 10 << 0;
        QTest::newRow("down a row") << int(Qt::Key_Down) << 1 << 10 << 5;
        QTest::newRow("down into a short last row") << int(Qt::Key_Down) << 7 << 10 << 9;
        QTest::newRow("down on the last row stays") << int(Qt::Key_Down) << 8 << 10 << 8;
        QTest::newRow("up a row") << int(Qt::Key_Up) << 6 << 10 << 2;
        QTest::newRow("up on the first row stays") << int(Qt::Key_Up) << 2 << 10 << 2;
        QTest::newRow("page down two rows") << int(Qt::Key_PageDown) << 1 << 10 << 9;
        QTest::newRow("page down past the end") << int(Qt::Key_PageDown) << 5 << 10 << 9;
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

QTEST_GUILESS_MAIN(TestAdaptiveColumns)
#include "tst_adaptive_columns.moc"

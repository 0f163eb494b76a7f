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

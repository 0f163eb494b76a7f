// The channel grid's hover focus and its columns.

#include "LiveFixtures.h"
#include "ui/app/AdaptiveColumns.h"
#include "ui/live/GridHoverModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using kalvane::test::IdListModel;

namespace {
QList<int> rows(const QSignalSpy &spy)
{
    QList<int> out;
    for (const auto &args : spy)
        out << args.at(0).toInt();
    return out;
}
} // namespace

class GridHoverTest : public QObject
{
    Q_OBJECT

private slots:
    void hover_data()
    {
        QTest::addColumn<QString>("script"); // e<row>, l<row>, c<row>
        QTest::addColumn<int>("hovered");
        QTest::addColumn<QList<int>>("reports");
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("enter") << "e2" << 2 << QList<int>{2} << QList<int>{};
        QTest::newRow("enter leave") << "e2 l2" << -1 << QList<int>{2} << QList<int>{};
        QTest::newRow("re-enter reports again") << "e2 l2 e2" << 2 << QList<int>{2, 2} << QList<int>{};
        QTest::newRow("leave of A after enter of B keeps B") << "e1 e2 l1" << 2 << QList<int>{1, 2} << QList<int>{};
        QTest::newRow("click selects without a report") << "e3 c3" << 3 << QList<int>{3} << QList<int>{3};
    }
    void hover()
    {
        QFETCH(QString, script);
        QFETCH(int, hovered);
        QFETCH(QList<int>, reports);
        QFETCH(QList<int>, selected);
        IdListModel list(6);
        GridHoverModel model;
        model.setModel(&list);
        QSignalSpy reported(&model, &GridHoverModel::focusReported);
        QSignalSpy chosen(&model, &GridHoverModel::selected);
        for (const QString &step : script.split(' ')) {
            const int n = step.mid(1).toInt();
            if (step[0] == 'e')
                model.enter(n);
            else if (step[0] == 'l')
                model.leave(n);
            else
                model.click(n);
        }
        QCOMPARE(model.hoveredRow(), hovered);
        QCOMPARE(rows(reported), reports);
        QCOMPARE(rows(chosen), selected);
    }

    void listChanges_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("hovered");
        QTest::addColumn<QList<int>>("reports");
        QTest::newRow("hovered channel moves") << QStringList{"c3", "c4"} << 0 << QList<int>{};
        QTest::newRow("hovered channel leaves") << QStringList{"c0", "c1"} << -1 << QList<int>{-1};
        QTest::newRow("emptied") << QStringList{} << -1 << QList<int>{-1};
    }
    void listChanges()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, hovered);
        QFETCH(QList<int>, reports);
        IdListModel list(6);
        GridHoverModel model;
        model.setModel(&list);
        model.enter(3);
        QSignalSpy reported(&model, &GridHoverModel::focusReported);
        list.setIds(ids);
        QCOMPARE(model.hoveredRow(), hovered);
        QCOMPARE(rows(reported), reports);
    }

    void emptyBeforeAnyHoverReportsNothing()
    {
        IdListModel list(3);
        GridHoverModel model;
        model.setModel(&list);
        QSignalSpy reported(&model, &GridHoverModel::focusReported);
        list.setIds({});
        QVERIFY(reported.isEmpty());
    }

    // The grid's column rule: 160 to 220 wide, 12 apart, inside 16 padding.
    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::newRow("one column") << 200.0 << 1;
        QTest::newRow("two at the minimum") << 332.0 << 2;
        QTest::newRow("wide window") << 1200.0 << 7;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(int, count);
        const ColumnLayout c = adaptiveColumns(width, 160, 220, 12);
        QCOMPARE(c.count, count);
        QVERIFY(c.itemWidth >= 160 || count == 1);
        QVERIFY(c.itemWidth <= 220);
        QVERIFY(count * c.itemWidth + (count - 1) * 12 <= width + 0.001);
    }
};

QTEST_GUILESS_MAIN(GridHoverTest)
#include "tst_grid_hover.moc"

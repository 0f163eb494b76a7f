// The channel grid's hover focus, its columns and its rows.

#include "LiveFixtures.h"
#include "ui/app/AdaptiveColumns.h"
#include "ui/live/GridHoverModel.h"
#include "ui/live/RowRebindModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using kalvane::test::IdListModel;
using kalvane::test::SearchedList;

namespace {
// Drives the hover model, the row model and the column rule of the channel grid with small
// scripted inputs and compares the signals they emit. The hover tests use IdListModel, which
// announces a new list as a reset; the row test uses SearchedList, which tells it in runs of rows.
// Spies are attached after the starting state is set up, so they count only what the step under
// test causes. For the hover signals, the first argument of each emission is the row.
QList<int> rows(const QSignalSpy &spy)
{
    QList<int> out;
    for (const auto &args : spy)
        out << args.at(0).toInt();
    return out;
}

// The ids have the form SearchedList::setIds expects: it drops the first letter and reads the rest
// as the channel's number.
QStringList names(std::initializer_list<int> rows)
{
    QStringList out;
    for (int r : rows)
        out << QStringLiteral("c%1").arg(r);
    return out;
}
} // namespace

class GridHoverTest : public QObject
{
    Q_OBJECT

private slots:
    // A script is a list of steps parted by single spaces, each a letter and a row: "e2 l2" enters
    // row 2 and leaves it. The last two columns are the rows given by focusReported and by
    // selected, in order.
    void hover_data()
    {
        QTest::addColumn<QString>("script"); // e<row>, l<row>, c<row>
        QTest::addColumn<int>("hovered");
        QTest::addColumn<QList<int>>("reports");
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("enter") << "e2" << 2 << QList<int>{2} << QList<int>{};
        // Leaving clears the hovered row but sends no report, so the only report is the one from
        // entering.
        QTest::newRow("enter leave") << "e2 l2" << -1 << QList<int>{2} << QList<int>{};
        QTest::newRow("re-enter reports again") << "e2 l2 e2" << 2 << QList<int>{2, 2} << QList<int>{};
        // Entering row 2 replaces row 1 before the leave of row 1 arrives. That late leave must
        // not clear the hover, since it names a row that is no longer the hovered one.
        QTest::newRow("leave of A after enter of B keeps B") << "e1 e2 l1" << 2 << QList<int>{1, 2} << QList<int>{};
        QTest::newRow("click selects without a report") << "e3 c3" << 3 << QList<int>{3} << QList<int>{3};
    }
    void hover()
    {
        QFETCH(QString, script);
        QFETCH(int, hovered);
        QFETCH(QList<int>, reports);
        QFETCH(QList<int>, selected);
        // Declared before the model that reads it, so that it is destroyed after it.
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

    // The hover belongs to the channel, not to the row number. Row 3 holds "c3"; in the list "c3",
    // "c4" it is found again at row 0 and nothing is reported, and only when it is gone does a
    // report of -1 follow.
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
        // Entered before the spy exists, so the report of row 3 is not among those compared.
        model.enter(3);
        QSignalSpy reported(&model, &GridHoverModel::focusReported);
        list.setIds(ids);
        QCOMPARE(model.hoveredRow(), hovered);
        QCOMPARE(rows(reported), reports);
    }

    // The report of -1 tells that a hovered channel was lost. With no hover beforehand there is
    // nothing to lose, so emptying the list stays silent.
    void emptyBeforeAnyHoverReportsNothing()
    {
        IdListModel list(3);
        GridHoverModel model;
        model.setModel(&list);
        QSignalSpy reported(&model, &GridHoverModel::focusReported);
        list.setIds({});
        QVERIFY(reported.isEmpty());
    }

    // The grid's rows: with rebind, a search change told in runs reaches the
    // grid as the rows added or taken at the end and one change of the rows
    // kept, so no card on screen is rebuilt; without, exactly as told.
    void rebindRows_data()
    {
        QTest::addColumn<bool>("rebind");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("inserted"); // rows the grid is told of, -n for removed
        QTest::addColumn<int>("changed");  // rows told as changed
        QTest::addColumn<int>("runs");     // insertions and removals told
        // Of the 20 rows shown, row 0 and rows 2 to 9 go: 9 rows in 2 runs. With rebind the same
        // change is one removal of 9 rows at the end and 11 kept rows told as changed.
        const QStringList narrow = names({1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
        // Rows 1, 3, 5, 7, 9 and 11 go one by one and rows 13 to 19 together, which makes 13 rows
        // in 7 runs.
        const QStringList scattered = names({0, 2, 4, 6, 8, 10, 12});
        QTest::newRow("narrowed at the top") << true << narrow << -9 << 11 << 1;
        QTest::newRow("scattered at the top") << true << scattered << -13 << 7 << 1;
        QTest::newRow("narrowed below the top") << false << narrow << -9 << 0 << 2;
        QTest::newRow("scattered below the top") << false << scattered << -13 << 0 << 7;
        // Rows 20 and 21 join at the end and the first 20 keep their channels, so no row is told
        // as changed.
        QTest::newRow("extended at the top") << true << names({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})
                                             << 2 << 0 << 1;
    }
    void rebindRows()
    {
        QFETCH(bool, rebind);
        QFETCH(QStringList, ids);
        QFETCH(int, inserted);
        QFETCH(int, changed);
        QFETCH(int, runs);
        // Two channels more than are shown at first, so that the extended case has something to
        // add.
        SearchedList list(22);
        list.setIds(names({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
        RowRebindModel grid;
        grid.setCards(list.cards());
        grid.setRebind(rebind);
        // Checks the model's own consistency at every signal and fails the test if, for instance,
        // a row count does not match the rows announced.
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy in(&grid, &QAbstractItemModel::rowsInserted);
        QSignalSpy out(&grid, &QAbstractItemModel::rowsRemoved);
        QSignalSpy data(&grid, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
        // Arguments 1 and 2 are the first and last row of a run, both included, hence the + 1.
        auto told = [](const QSignalSpy &spy) {
            int n = 0;
            for (const auto &args : spy)
                n += args.at(2).toInt() - args.at(1).toInt() + 1;
            return n;
        };
        // Here arguments 0 and 1 are the top left and bottom right index of the changed block,
        // again both included.
        auto changedRows = [&] {
            int n = 0;
            for (const auto &args : std::as_const(data))
                n += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
            return n;
        };

        list.setIds(ids);
        QCOMPARE(told(in) - told(out), inserted);
        QCOMPARE(changedRows(), changed);
        QCOMPARE(in.size() + out.size(), runs);
        // A reset would make a view build all its cards anew, so it is ruled out with and without
        // rebind. The spy is not cleared, so the check after the way back covers both changes.
        QVERIFY(reset.isEmpty());
        QCOMPARE(grid.rowCount(), ids.size());

        // And back to the whole list.
        data.clear();
        list.setIds(names({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
        QCOMPARE(grid.rowCount(), 20);
        QVERIFY(reset.isEmpty());
    }

    // The grid's column rule: 160 to 220 wide, 12 apart, inside 16 padding.
    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::newRow("one column") << 200.0 << 1;
        // 332 is exactly 2 * 160 + 12; anything narrower leaves room for one column.
        QTest::newRow("two at the minimum") << 332.0 << 2;
        // Seven columns need 7 * 160 + 6 * 12 = 1192, while eight would need 1364.
        QTest::newRow("wide window") << 1200.0 << 7;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(int, count);
        const ColumnLayout c = adaptiveColumns(width, 160, 220, 12);
        QCOMPARE(c.count, count);
        // A lone column may fall below the minimum, because there is no smaller count to fall back
        // to.
        QVERIFY(c.itemWidth >= 160 || count == 1);
        QVERIFY(c.itemWidth <= 220);
        // The items and their gaps must fit the width; the small allowance is for floating point
        // rounding.
        QVERIFY(count * c.itemWidth + (count - 1) * 12 <= width + 0.001);
    }
};

QTEST_GUILESS_MAIN(GridHoverTest)
#include "tst_grid_hover.moc"

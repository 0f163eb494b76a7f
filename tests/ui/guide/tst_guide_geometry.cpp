#include "GuideTestEnv.h"
#include "app/SettingsStore.h"
#include "ui/guide/GuideGridModel.h"
#include "ui/guide/GuideRowCells.h"

#include <QSignalSpy>
#include <ctime>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

class TstGuideGeometry : public QObject
{
    Q_OBJECT

    static GuideTime zagrebTime(FakeClock *clock) { return GuideTime(clock, zagreb()); }

private slots:
    void placement_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("shiftMinutes");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        const QDate d(2026, 3, 10);
        QTest::newRow("20:00-21:30") << zg(2026, 3, 10, 20) << zg(2026, 3, 10, 21, 30) << 0 << 4000.0 << 298.0;
        QTest::newRow("cut at midnight") << zg(2026, 3, 10, 23, 30) << zg(2026, 3, 11, 1) << 0 << 4700.0 << 98.0;
        QTest::newRow("from the day before") << zg(2026, 3, 9, 22) << zg(2026, 3, 10, 6) << 0 << 0.0 << 1198.0;
        QTest::newRow("shift +30") << zg(2026, 3, 10, 10) << zg(2026, 3, 10, 11) << 30 << 2100.0 << 198.0;
        QTest::newRow("shift -60 out of the day") << zg(2026, 3, 10, 0, 10) << zg(2026, 3, 10, 0, 40) << -60 << 0.0 << 2.0;
        QTest::newRow("shift +60 past the end") << zg(2026, 3, 10, 23, 30) << zg(2026, 3, 11, 0, 30) << 60 << 4900.0 << 2.0;
        Q_UNUSED(d);
    }
    void placement()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(int, shiftMinutes);
        QFETCH(double, x);
        QFETCH(double, width);
        const QDateTime dayStart = zg(2026, 3, 10, 0);
        const QDateTime dayEnd = zg(2026, 3, 11, 0);
        const EPGProgram p = program(start, end);
        QCOMPARE(GuideGridModel::xOffset(p, dayStart, shiftMinutes * 60, 200), x);
        QCOMPARE(GuideGridModel::cellWidth(p, dayStart, dayEnd, shiftMinutes * 60, 200), width);
    }

    void dayFilter()
    {
        const QDateTime s = zg(2026, 3, 10, 0), e = zg(2026, 3, 11, 0);
        const QList<EPGProgram> all = {
            program(zg(2026, 3, 10, 12), zg(2026, 3, 10, 13), "b"),
            program(zg(2026, 3, 9, 23), zg(2026, 3, 10, 0), "ends at day start"),
            program(zg(2026, 3, 11, 0), zg(2026, 3, 11, 1), "starts at day end"),
            program(zg(2026, 3, 9, 23, 10), zg(2026, 3, 9, 23, 50), "day before"),
            program(zg(2026, 3, 10, 12), zg(2026, 3, 10, 12, 30), "c"),
            program(zg(2026, 3, 10, 6), zg(2026, 3, 10, 7), "a"),
        };
        const auto day = GuideGridModel::dayPrograms(all, s, e);
        QStringList titles;
        for (const auto &p : day)
            titles << p.title;
        QCOMPARE(titles, (QStringList{"a", "b", "c"})); // stable for equal starts
    }

    // Elapsed time from the start of the day places cells, hour labels and now alike.
    void changeOverDays_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QStringList>("firstLabels");
        QTest::addColumn<QString>("lastLabel");
        QTest::newRow("summer time begins") << QDate(2026, 3, 29) << 23 << QStringList{"00:00", "01:00", "03:00"} << "23:00";
        QTest::newRow("summer time ends") << QDate(2026, 10, 25) << 25 << QStringList{"00:00", "01:00", "02:00", "02:00"} << "23:00";
        QTest::newRow("ordinary day") << QDate(2026, 3, 10) << 24 << QStringList{"00:00", "01:00", "02:00"} << "23:00";
    }
    void changeOverDays()
    {
        QFETCH(QDate, day);
        QFETCH(int, hours);
        QFETCH(QStringList, firstLabels);
        QFETCH(QString, lastLabel);
        FakeClock clock(QDateTime(day, QTime(14, 37), zagreb()).toUTC());
        GuideServiceEnv env(clock.now());
        const QString id = QStringLiteral("one.x");
        const QDateTime lastStart = QDateTime(day, QTime(23, 0), zagreb());
        env.load(xmltv({{id, "One"}}, {{id, "late", lastStart, lastStart.addSecs(3600)},
                                        {id, "after three", QDateTime(day, QTime(3, 0), zagreb()),
                                         QDateTime(day, QTime(4, 0), zagreb())}}));
        GuideGridModel grid(&env.service, nullptr, zagrebTime(&clock));
        grid.setChannels({channel("One", id)});
        QCOMPARE(grid.dayHours(), hours);
        QCOMPARE(grid.contentWidth(), hours * 200.0);
        const auto labels = grid.hourLabels();
        QCOMPARE(labels.size(), hours);
        for (int i = 0; i < firstLabels.size(); ++i)
            QCOMPARE(labels.at(i).toMap().value("text").toString(), firstLabels.at(i));
        QCOMPARE(labels.last().toMap().value("text").toString(), lastLabel);

        // The last hour is whole and sits under the last label.
        const auto cells = grid.cells(0, 0, grid.contentWidth());
        QCOMPARE(cells.size(), 2);
        const auto late = cells.at(1).toMap();
        QCOMPARE(late.value("x").toDouble(), (hours - 1) * 200.0);
        QCOMPARE(late.value("width").toDouble(), 198.0);
        // The now line at 14:37 wall time is where that hour's label says.
        const int elapsedHoursAt14 = hours == 23 ? 13 : (hours == 25 ? 15 : 14);
        QCOMPARE(labels.at(elapsedHoursAt14).toMap().value("text").toString(), QStringLiteral("14:00"));
        QVERIFY(qAbs(grid.nowOffset() - (elapsedHoursAt14 * 200 + 37.0 / 60 * 200)) < 1e-6);
    }

    void nowOffsetAndMarker()
    {
        FakeClock clock(zg(2026, 3, 10, 14, 37, 50).toUTC());
        GuideGridModel grid(nullptr, nullptr, zagrebTime(&clock));
        QVERIFY(grid.isToday());
        QVERIFY(qAbs(grid.nowOffset() - 2923.333) < 0.01); // seconds do not count
        const double x = grid.nowOffset();
        // X = 160 + nowOffset - scrollX; hidden at exactly the column edge and the right edge.
        QVERIFY(!grid.markerVisible(x, 1280));
        QVERIFY(grid.markerVisible(x - 0.5, 1280));
        QVERIFY(!grid.markerVisible(160 + x - 1280, 1280));
        QVERIFY(grid.markerVisible(160 + x - 1280 + 0.5, 1280));

        grid.setSelectedDate(zg(2026, 3, 9, 12));
        QVERIFY(!grid.isToday());
        QCOMPARE(grid.nowOffset(), 0.0);
        QVERIFY(!grid.markerVisible(0, 1280));

        clock.set(zg(2026, 3, 9, 0, 0).toUTC());
        grid.tick();
        QVERIFY(grid.isToday());
        QCOMPARE(grid.nowOffset(), 0.0);
    }

    void columnWindow_data()
    {
        QTest::addColumn<double>("scrollY");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("1039") << 1039.0 << 300 << 17 << 33;
        QTest::newRow("1000") << 1000.0 << 300 << 17 << 33;
        QTest::newRow("60") << 60.0 << 300 << 0 << 16;
        QTest::newRow("negative") << -40.0 << 300 << 0 << 16;
        QTest::newRow("fewer channels") << 0.0 << 5 << 0 << 5;
        QTest::newRow("shrunk list") << 1039.0 << 10 << 0 << 0;
        QTest::newRow("no channels") << 0.0 << 0 << 0 << 0;
    }
    void columnWindow()
    {
        QFETCH(double, scrollY);
        QFETCH(int, count);
        QFETCH(int, first);
        QFETCH(int, last);
        const auto w = GuideGridModel::window(scrollY, 600, 52, count);
        QCOMPARE(w.first, first);
        QCOMPARE(w.last, last);
    }

    // A row's cells come from a cache made once per day, guide load and shift;
    // only cells near the visible range are handed out.
    void rowsCachePerDayAndShift()
    {
        FakeClock clock(zg(2026, 3, 10, 12, 0).toUTC());
        GuideServiceEnv env(clock.now());
        QList<GuideEntry> entries;
        for (int h = 0; h < 24; ++h)
            entries.append({"one.x", QStringLiteral("h%1").arg(h), zg(2026, 3, 10, h), zg(2026, 3, 10, h).addSecs(3600)});
        env.load(xmltv({{"one.x", "One"}}, entries));
        GuideGridModel grid(&env.service, env.stores.settings.get(), zagrebTime(&clock));
        grid.setChannels({channel("One", "one.x"), channel("Nothing", "none.x")});

        auto titles = [&](double x0, double x1) {
            QStringList t;
            for (const auto &c : grid.cells(0, x0, x1))
                t << c.toMap().value("title").toString();
            return t;
        };
        QCOMPARE(titles(1000, 1400), (QStringList{"h5", "h6"}));
        QCOMPARE(titles(900, 1250), (QStringList{"h4", "h5", "h6"}));
        QCOMPARE(grid.cells(1, 0, 4800).size(), 0); // no guide data: an empty row
        QCOMPARE(grid.cachedRows(), 2);

        const auto live = grid.cells(0, 2400, 2500).first().toMap();
        QCOMPARE(live.value("status").toInt(), int(GuideGridModel::Live));
        QCOMPARE(live.value("startText").toString(), QStringLiteral("12:00"));
        QCOMPARE(grid.cells(0, 2000, 2100).first().toMap().value("status").toInt(), int(GuideGridModel::Past));

        QSignalSpy revision(&grid, &GuideGridModel::revisionChanged);
        env.stores.settings->setValue(QStringLiteral("epgTimeshiftMinutes"), 30);
        QCOMPARE(revision.size(), 1);
        QCOMPARE(grid.cachedRows(), 0);
        const auto shifted = grid.cells(0, 2500, 2550).first().toMap();
        QCOMPARE(shifted.value("x").toDouble(), 2500.0);
        QCOMPARE(shifted.value("startText").toString(), QStringLiteral("12:30"));
        QCOMPARE(shifted.value("status").toInt(), int(GuideGridModel::Live)); // stored times decide

        grid.setSelectedDate(zg(2026, 3, 11, 9));
        // 23:00-24:00 of the day before, shifted into this day, stays out:
        // the day's programmes are chosen by their stored times.
        QCOMPARE(grid.cells(0, 0, 4800).size(), 0);
    }

    // A row's cells as the range moves along the day, the row is handed to
    // another channel and the clock moves: the shown cells are always those
    // of the range, kept cells stay in their slots, slots are reused rather
    // than added, and the clock touches only the statuses that changed.
    void rowCellsFollowTheRange()
    {
        FakeClock clock(zg(2026, 3, 10, 11, 50).toUTC());
        GuideServiceEnv env(clock.now());
        QList<GuideEntry> entries;
        for (int h = 0; h < 24; ++h) {
            entries.append({"one.x", QStringLiteral("h%1").arg(h), zg(2026, 3, 10, h), zg(2026, 3, 10, h).addSecs(3600)});
            // Two programmes an hour on the second channel.
            for (int half = 0; half < 2; ++half) {
                const QDateTime s = zg(2026, 3, 10, h).addSecs(half * 1800);
                entries.append({"two.x", QStringLiteral("t%1.%2").arg(h).arg(half), s, s.addSecs(1800)});
            }
        }
        env.load(xmltv({{"one.x", "One"}, {"two.x", "Two"}}, entries));
        GuideGridModel grid(&env.service, env.stores.settings.get(), zagrebTime(&clock));
        grid.setChannels({channel("One", "one.x"), channel("Two", "two.x")});

        GuideRowCells row;
        row.setGrid(&grid);
        row.setRow(0);
        row.setRange(1000, 1800);
        auto shown = [&] {
            QMap<int, QString> out; // programme index -> title
            for (int i = 0; i < row.rowCount(); ++i) {
                const QModelIndex m = row.index(i);
                const int program = m.data(GuideRowCells::ProgramIndexRole).toInt();
                if (program >= 0)
                    out.insert(program, m.data(GuideRowCells::TitleRole).toString());
            }
            return out;
        };
        auto expected = [&](int rowIndex, double x0, double x1) {
            QMap<int, QString> out;
            for (const QVariant &c : grid.cells(rowIndex, x0, x1))
                out.insert(c.toMap().value("index").toInt(), c.toMap().value("title").toString());
            return out;
        };
        QCOMPARE(shown(), expected(0, 1000, 1800));
        QCOMPARE(row.rowCount(), 4); // h5..h8

        QSignalSpy inserted(&row, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&row, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&row, &QAbstractItemModel::dataChanged);
        // Along the day in hour steps: each step frees one slot at the left
        // and fills it at the right.
        for (double x = 1200; x <= 3400; x += 200) {
            const int slotOfLast = [&] {
                for (int i = 0; i < row.rowCount(); ++i)
                    if (row.index(i).data(GuideRowCells::ProgramIndexRole).toInt() == int(x / 200) + 2)
                        return i;
                return -1;
            }();
            row.setRange(x, x + 800);
            QCOMPARE(shown(), expected(0, x, x + 800));
            // A cell that stays keeps its slot.
            QCOMPARE(row.index(slotOfLast).data(GuideRowCells::ProgramIndexRole).toInt(), int(x / 200) + 2);
        }
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(row.rowCount(), 4);
        // And back in one jump.
        row.setRange(0, 800);
        QCOMPARE(shown(), expected(0, 0, 800));
        QCOMPARE(row.rowCount(), 4);

        // Handed to a row with twice the programmes: slots are added only for the extra cells.
        row.setRow(1);
        QCOMPARE(shown(), expected(1, 0, 800));
        QCOMPARE(row.rowCount(), 8);
        QCOMPARE(removed.size(), 0);
        // Back to the first row: the surplus slots are freed, not removed.
        row.setRow(0);
        QCOMPARE(shown(), expected(0, 0, 800));
        QCOMPARE(row.rowCount(), 8);
        QCOMPARE(removed.size(), 0);
        // The same content again (a list updated in place) changes nothing.
        row.setRange(2200, 3000);
        changed.clear();
        grid.setChannels({channel("One", "one.x"), channel("Two", "two.x"), channel("Three", "three.x")});
        QCOMPARE(changed.size(), 0);
        QCOMPARE(shown(), expected(0, 2200, 3000));

        // The clock: 11:50 -> 12:10 ends h11 and starts h12; only those two
        // cells change, and only in their status, muted title and progress.
        QCOMPARE(grid.cells(0, 2400, 2500).first().toMap().value("status").toInt(), int(GuideGridModel::Upcoming));
        clock.set(zg(2026, 3, 10, 12, 10).toUTC());
        changed.clear();
        grid.tick();
        QSet<int> touched;
        for (const auto &args : std::as_const(changed)) {
            const auto roles = args.at(2).value<QList<int>>();
            QVERIFY(!roles.isEmpty() && !roles.contains(GuideRowCells::TitleRole)
                    && !roles.contains(GuideRowCells::CellXRole));
            for (int i = args.at(0).toModelIndex().row(); i <= args.at(1).toModelIndex().row(); ++i)
                touched.insert(row.index(i).data(GuideRowCells::ProgramIndexRole).toInt());
        }
        QCOMPARE(touched, (QSet<int>{11, 12}));
        for (int i = 0; i < row.rowCount(); ++i) {
            const QModelIndex m = row.index(i);
            const int program = m.data(GuideRowCells::ProgramIndexRole).toInt();
            if (program == 11 || program == 12)
                QCOMPARE(m.data(GuideRowCells::StatusRole).toInt(),
                         int(program == 12 ? GuideGridModel::Live : GuideGridModel::Past));
        }
        // The topmost cell under a point, and none in a free slot.
        QCOMPARE(row.cellAt(2450), 12);
        QCOMPARE(row.cellAt(100), -1);
        QVERIFY(row.cellInfo(-1).isEmpty());

        // From the view, ends on whole steps: cells join within a step of it
        // and stay until a view width away.
        row.setViewWidth(400);
        row.setViewX(1010);
        QCOMPARE(row.x0(), 600.0);
        QCOMPARE(row.x1(), 2000.0);
        QCOMPARE(shown(), expected(0, 800, 1800));
        row.setViewX(1210);
        QCOMPARE(shown(), expected(0, 800, 2000));
        row.setViewX(810);
        QCOMPARE(shown(), expected(0, 600, 1800));
        // A row handed over makes only the cells near the view.
        row.setRow(1);
        QCOMPARE(shown(), expected(1, 600, 1600));
    }

    // The label follows the system zone in use now, not the one of the first cell.
    void labelsFollowTheCurrentZone()
    {
        const QByteArray oldTz = qgetenv("TZ");
        FakeClock clock(zg(2026, 3, 10, 12, 0).toUTC());
        GuideServiceEnv env(clock.now());
        env.load(xmltv({{"one.x", "One"}}, {{"one.x", "noon", zg(2026, 3, 10, 12), zg(2026, 3, 10, 13)}}));
        GuideGridModel grid(&env.service, nullptr, GuideTime(&clock));
        grid.setChannels({channel("One", "one.x")});
        qputenv("TZ", "Europe/Zagreb");
        tzset();
        QCOMPARE(grid.cells(0, 0, 4800).first().toMap().value("startText").toString(), QStringLiteral("12:00"));
        qputenv("TZ", "Europe/London");
        tzset();
        QCOMPARE(grid.cells(0, 0, 4800).first().toMap().value("startText").toString(), QStringLiteral("11:00"));
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
    }
};

QTEST_GUILESS_MAIN(TstGuideGeometry)
#include "tst_guide_geometry.moc"

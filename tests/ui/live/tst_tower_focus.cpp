// The channel tower's focus and geometry.

#include "LiveFixtures.h"
#include "ui/live/TowerFocusModel.h"
#include "ui/live/TowerGeometry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using kalvane::test::IdListModel;

namespace {
// Collects the row or index that each signal carries as its first argument. For focusReported a -1
// stands for a list that has become empty.
QList<int> rows(const QSignalSpy &spy)
{
    QList<int> out;
    for (const auto &args : spy)
        out << args.at(0).toInt();
    return out;
}

// A tower over `n` channels, on screen, with its focus moved to `focus`.
struct Tower
{
    // `runs`: over the app's own list models, which tell a search change in runs.
    explicit Tower(int n, int focus = 0, bool runs = false)
        : list(n)
        , searched(runs ? n : 0)
        , runs(runs)
    {
        BrowserTimings t;
        // A drag is judged by where it would end: the distance plus the velocity times this value.
        // The expected results of the drag rows in steps_data() are worked out with 0.2.
        t.predictionSeconds = 0.2;
        model.setTimings(t);
        // Both branches need one pointer type, hence the cast.
        model.setModel(runs ? static_cast<QAbstractItemModel *>(searched.cards()) : &list);
        // The tower must be started before the steps below, since stop() puts the focus back to 0
        // and a stopped tower does not report.
        model.start();
        for (int i = 0; i < focus; ++i)
            model.stepDown();
        // Drops the report made by start() and those of the steps that brought the focus here.
        reported.clear();
        selected.clear();
    }
    void setIds(const QStringList &ids) { runs ? searched.setIds(ids) : list.setIds(ids); }

    // Filled in both modes, but the model listens to it only when `runs` is false. Tests that
    // change `list` directly rely on that default.
    IdListModel list;
    kalvane::test::SearchedList searched;
    bool runs;
    TowerFocusModel model;
    QSignalSpy reported{&model, &TowerFocusModel::focusReported};
    QSignalSpy selected{&model, &TowerFocusModel::selected};
};
} // namespace

// Three layers are tested in turn: the pure functions in `tower`, which turn a distance from the
// focus into size and position; the two row models, which decide the cards that exist; and the
// focus model, which drives both. The focus is a place in the list, not a channel, and most
// expectations on list changes follow from that. Nothing here waits for time to pass, so results
// are checked right after each call.
class TowerFocusTest : public QObject
{
    Q_OBJECT

private slots:
    // `d` is the distance from the focused card in cards, negative above it and positive below.
    // Width, scale, opacity, blur and stacking depend on its size alone; the tilt also takes the
    // opposite sign.
    void geometry_data()
    {
        QTest::addColumn<double>("towerWidth");
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("z");
        // 85 % of 1000 would be 850, so the width is held at its limit of 520. A tower 500 wide
        // stays below the limit and gets 425. From there a card loses 30 for each step away: 490,
        // 460 and, four steps off, 400.
        QTest::newRow("W1000 focus") << 1000.0 << 0.0 << 520.0 << 1.08 << 1.0 << 0.0 << 0.0 << 10.0;
        QTest::newRow("W1000 below") << 1000.0 << 1.0 << 490.0 << 0.92 << 0.72 << 0.0 << -3.0 << 9.0;
        QTest::newRow("W1000 two above") << 1000.0 << -2.0 << 460.0 << 0.82 << 0.42 << 2.5 << 6.0 << 8.0;
        QTest::newRow("W500 focus") << 500.0 << 0.0 << 425.0 << 1.08 << 1.0 << 0.0 << 0.0 << 10.0;
        QTest::newRow("W500 below") << 500.0 << 1.0 << 395.0 << 0.92 << 0.72 << 0.0 << -3.0 << 9.0;
        QTest::newRow("W500 two below") << 500.0 << 2.0 << 365.0 << 0.82 << 0.42 << 2.5 << -6.0 << 8.0;
        // At four steps the blur is the same 2.5 as at two, while the tilt goes on by 3 a step to
        // -12 and the stacking falls by 1 a step to 6.
        QTest::newRow("far card") << 1000.0 << 4.0 << 400.0 << 0.7 << 0.2 << 2.5 << -12.0 << 6.0;
        // Never narrower than 60 % of the focused card.
        QTest::newRow("narrow floor") << 100.0 << 2.0 << 51.0 << 0.82 << 0.42 << 2.5 << -6.0 << 8.0;
    }
    void geometry()
    {
        QFETCH(double, towerWidth);
        QFETCH(double, d);
        QFETCH(double, width);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        QFETCH(double, blur);
        QFETCH(double, tilt);
        QFETCH(double, z);
        QCOMPARE(tower::cardWidth(towerWidth, d), width);
        QCOMPARE(tower::scale(d), scale);
        QCOMPARE(tower::opacity(d), opacity);
        QCOMPARE(tower::blur(d), blur);
        QCOMPARE(tower::tilt(d), tilt);
        QCOMPARE(tower::stacking(d), z);
    }

    // Neighbouring cards lie 104 apart. A drag moves the focused card by 35 % of its distance, and
    // the others by a share of that movement which shrinks with the distance from the focus.
    void offsets_data()
    {
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("drag");
        QTest::addColumn<double>("offset");
        QTest::newRow("focus at rest") << 0.0 << 0.0 << 0.0;
        QTest::newRow("one below") << 1.0 << 0.0 << 104.0;
        QTest::newRow("two above") << -2.0 << 0.0 << -208.0;
        QTest::newRow("focus follows 35 %") << 0.0 << -100.0 << -35.0;
        // A drag of -100 moves the focus by -35; the neighbour takes 85 % of that, -29.75, and
        // ends at 74.25.
        QTest::newRow("neighbour 85 %") << 1.0 << -100.0 << 104.0 - 29.75;
        QTest::newRow("far 70 %") << 2.0 << 100.0 << 208.0 + 24.5;
        // 60 % of 35 is 21, the smallest share in this table.
        QTest::newRow("farther keeps 60 %") << 3.0 << 100.0 << 312.0 + 21.0;
    }
    void offsets()
    {
        QFETCH(double, d);
        QFETCH(double, drag);
        QFETCH(double, offset);
        QCOMPARE(tower::offsetY(tower::Layout(), d, drag), offset);
    }

    // The window reaches two rows to either side of the focus and is cut at the ends of the list,
    // not shifted to stay five long: at the top of ten it holds only rows 0 to 2.
    void windows_data()
    {
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("top of ten") << 0 << 10 << 0 << 2;
        QTest::newRow("middle of ten") << 5 << 10 << 3 << 7;
        QTest::newRow("end of ten") << 9 << 10 << 7 << 9;
        QTest::newRow("shorter than a window") << 1 << 2 << 0 << 1;
        // Both ends are inclusive, so a last row of -1 is what makes an empty window of size 0.
        QTest::newRow("empty") << 0 << 0 << 0 << -1;
    }
    void windows()
    {
        QFETCH(int, focus);
        QFETCH(int, count);
        QFETCH(int, first);
        QFETCH(int, last);
        const tower::Window w = tower::window(focus, count, 5);
        QCOMPARE(w.first, first);
        QCOMPARE(w.last, last);
        QCOMPARE(w.size(), std::max(0, last - first + 1));
    }

    void slotsShowTheWindow()
    {
        Tower t(10, 5);
        QList<int> shown;
        for (int slot = 0; slot < 5; ++slot)
            shown << t.model.indexForSlot(slot);
        // Here slot 2 is the focused row and the slots run from top to bottom, two rows to each
        // side. This differs from slotModel(), where a row's slot depends on the row alone.
        QCOMPARE(shown, (QList<int>{3, 4, 5, 6, 7}));
        Tower top(10);
        // With the focus on row 0 the two places above it have no row.
        QCOMPARE(top.model.indexForSlot(0), -1);
        QCOMPARE(top.model.indexForSlot(1), -1);
        QCOMPARE(top.model.indexForSlot(2), 0);
    }

    // The delegates to build: the window's rows; a step moves one in and one out.
    void windowModel()
    {
        Tower t(10, 5);
        RowWindowModel *w = t.model.windowModel();
        // Reads the list row behind each row of the window through the model's own role, as a
        // delegate would.
        auto sourceRows = [w] {
            QList<int> out;
            for (int r = 0; r < w->rowCount(); ++r)
                out << w->data(w->index(r), RowWindowModel::SourceRowRole).toInt();
            return out;
        };
        QCOMPARE(sourceRows(), (QList<int>{3, 4, 5, 6, 7}));
        // Roles of the source list are passed through, so row 0 of the window answers with the id
        // of list row 3.
        QCOMPARE(w->data(w->index(0), IdListModel::IdRole).toString(), QStringLiteral("c3"));
        // The spies are attached after the tower has been moved to 5, so they count only the step
        // below.
        QSignalSpy inserted(w, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(w, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(w, &QAbstractItemModel::modelReset);
        t.model.stepDown();
        // Row 3 leaves and row 8 enters. One insert and one removal without a reset means the four
        // cards in between are kept.
        QCOMPARE(sourceRows(), (QList<int>{4, 5, 6, 7, 8}));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 1);
        QVERIFY(reset.isEmpty());
        t.list.setIds({"x0", "x1"});
        // The focus of 6 no longer exists in a list of two and falls back to row 1, whose window
        // is both rows.
        QCOMPARE(sourceRows(), (QList<int>{0, 1}));
        QCOMPARE(w->data(w->index(1), IdListModel::IdRole).toString(), QStringLiteral("x1"));
        t.list.setIds({});
        QCOMPARE(w->rowCount(), 0);
    }

    // The cards: row r in slot r % 5, a slot with no row empty (-1); no
    // slots before the list first has a row.
    void slotRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("top") << 10 << 0 << QList<int>{0, 1, 2, -1, -1};
        // The window is rows 3 to 7. Rows 5, 6 and 7 have remainders 0, 1 and 2, while 3 and 4
        // keep slots 3 and 4, so the order of the slots is not the order on screen.
        QTest::newRow("middle") << 10 << 5 << QList<int>{5, 6, 7, 3, 4};
        // Rows 7 to 9 take slots 2 to 4. Rows 5 and 6, which would use slots 0 and 1, lie outside
        // the window.
        QTest::newRow("end") << 10 << 9 << QList<int>{-1, -1, 7, 8, 9};
        QTest::newRow("one channel") << 1 << 0 << QList<int>{0, -1, -1, -1, -1};
        QTest::newRow("empty") << 0 << 0 << QList<int>{};
    }
    void slotRows()
    {
        QFETCH(int, count);
        QFETCH(int, focus);
        QFETCH(QList<int>, expected);
        Tower t(count, focus);
        RowSlotModel *m = t.model.slotModel();
        QCOMPARE(m->rowCount(), expected.size());
        QList<int> shown;
        for (int slot = 0; slot < m->rowCount(); ++slot) {
            shown << m->data(m->index(slot), RowWindowModel::SourceRowRole).toInt();
            // The role that delegates read and the direct accessor must agree, for empty slots as
            // well.
            QCOMPARE(shown.last(), m->rowInSlot(slot));
            const QVariant id = m->data(m->index(slot), IdListModel::IdRole);
            // A slot without a row answers with an id that reads as an empty string.
            QCOMPARE(id.toString(), shown.last() >= 0 ? QStringLiteral("c%1").arg(shown.last()) : QString());
        }
        QCOMPARE(shown, expected);
    }

    // The slots open when the list first has rows, with its roles, and stay
    // (empty) when it empties again.
    void slotsOpenWithTheListsRoles()
    {
        TowerFocusModel model;
        RowSlotModel *m = model.slotModel();
        QByteArrayList rolesAtOpen;
        // The roles are read while the insertion is being announced, because a view may ask for
        // them at that moment. Checking after setCount() would miss roles that arrive too late.
        QObject::connect(m, &QAbstractItemModel::rowsInserted, m, [&] { rolesAtOpen = m->roleNames().values(); });
        IdListModel list(0);
        // start() is not called in this test: the slots follow the list even while the tower is
        // off screen.
        model.setModel(&list);
        QCOMPARE(m->rowCount(), 0);
        list.setCount(3);
        // The number of slots is that of a full window, not of the three rows.
        QCOMPARE(m->rowCount(), 5);
        QVERIFY(rolesAtOpen.contains("channelId"));
        QVERIFY(rolesAtOpen.contains("listRow"));
        list.setIds({});
        QCOMPARE(m->rowCount(), 5);
        for (int slot = 0; slot < 5; ++slot)
            QCOMPARE(m->rowInSlot(slot), -1);
    }

    // A step rebinds only the slot whose row left to the row that entered;
    // the slots themselves (the cards) are never inserted, removed or reset,
    // not even when a shorter list moves the window far.
    void slotsRebindOneCardPerStep()
    {
        Tower t(10, 5);
        RowSlotModel *m = t.model.slotModel();
        QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(m, &QAbstractItemModel::modelReset);
        // Gives the first slot of each dataChanged signal since the last call and then forgets
        // them, so each check covers one action only.
        auto changedSlots = [&] {
            QList<int> out;
            for (const auto &args : std::as_const(changed))
                out << args.at(0).toModelIndex().row();
            changed.clear();
            return out;
        };
        t.model.stepDown(); // window 4..8: row 8 takes row 3's slot
        // 3 and 8 have the same remainder by 5, so the row that enters takes exactly the slot that
        // was freed and the other four cards are not touched.
        QCOMPARE(changedSlots(), QList<int>{3});
        QCOMPARE(m->rowInSlot(3), 8);
        t.model.stepUp(); // and back
        QCOMPARE(changedSlots(), QList<int>{3});
        QCOMPARE(m->rowInSlot(3), 3);
        // A channel's data changing in the source reaches its slot.
        t.list.item(6)->setData(QStringLiteral("renamed"), IdListModel::IdRole);
        // The window is back at rows 3 to 7, where row 6 sits in slot 1.
        QCOMPARE(changedSlots(), QList<int>{1});
        QCOMPARE(m->data(m->index(1), IdListModel::IdRole).toString(), QStringLiteral("renamed"));
        // The list shrinks to two: the focus is clamped to 1, window 0..1.
        t.list.setIds({"x0", "x1"});
        QCOMPARE(m->rowInSlot(0), 0);
        QCOMPARE(m->rowInSlot(1), 1);
        for (int slot = 2; slot < 5; ++slot)
            QCOMPARE(m->rowInSlot(slot), -1);
        QCOMPARE(m->data(m->index(1), IdListModel::IdRole).toString(), QStringLiteral("x1"));
        // These spies were never cleared, so they cover the steps, the renaming and the shrinking
        // together.
        QVERIFY(inserted.isEmpty());
        QVERIFY(removed.isEmpty());
        QVERIFY(reset.isEmpty());
    }

    void appearance_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("reports");
        QTest::newRow("channels") << 10 << QList<int>{0};
        QTest::newRow("empty") << 0 << QList<int>{};
    }
    void appearance()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, reports);
        // Built without Tower, which would clear the first report.
        IdListModel list(count);
        TowerFocusModel model;
        QSignalSpy spy(&model, &TowerFocusModel::focusReported);
        model.setModel(&list);
        QVERIFY(spy.isEmpty()); // nothing before the tower is on screen
        model.start();
        QCOMPARE(rows(spy), reports);
    }

    // Off screen the tower reports nothing, even when its list changes, and
    // it is back at the first channel when it comes on screen again.
    void stoppedTowerIsSilentAndStartsOver()
    {
        Tower t(10, 4);
        t.model.stop();
        // stop() moves the focus from 4 to 0 without a report.
        QCOMPARE(t.model.focusedIndex(), 0);
        // Swapping ten channels for three would count as a change of list on a running tower; here
        // it must stay unheard.
        t.setIds(IdListModel::ids(3));
        QVERIFY(t.reported.isEmpty());
        t.model.start();
        QCOMPARE(rows(t.reported), QList<int>{0});
        t.model.stepDown();
        // The spy was not cleared after start(), so its report of 0 comes first.
        QCOMPARE(rows(t.reported), (QList<int>{0, 1}));
    }

    // Every input steps one channel at a time, never past an end, and
    // reports only a real change.
    void steps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("expected");
        QTest::newRow("down") << 10 << 4 << "down" << 5;
        QTest::newRow("up") << 10 << 4 << "up" << 3;
        QTest::newRow("down at the end") << 10 << 9 << "down" << 9;
        QTest::newRow("up at the top") << 10 << 0 << "up" << 0;
        // The amount decides only whether there is a step, not how many: -3.5 moves by one. It has
        // to be more than 3, so exactly 3 does nothing.
        QTest::newRow("wheel -3.5") << 10 << 4 << "wheel:-3.5" << 5;
        QTest::newRow("wheel 3.5") << 10 << 4 << "wheel:3.5" << 3;
        QTest::newRow("wheel 3 ignored") << 10 << 4 << "wheel:3" << 4;
        QTest::newRow("wheel -3 ignored") << 10 << 4 << "wheel:-3" << 4;
        QTest::newRow("wheel horizontal gives 0") << 10 << 4 << "wheel:0" << 4;
        QTest::newRow("wheel angle -120") << 10 << 4 << "angle:-120" << 5;
        // An angle is divided by 8 before it meets the same threshold: 24 gives 3 and is ignored,
        // -120 gives -15 and steps.
        QTest::newRow("wheel angle 24 is 3") << 10 << 4 << "angle:24" << 4;
        // However long the drag, it moves one card.
        QTest::newRow("drag 300 up") << 10 << 4 << "drag:-300:0" << 5;
        QTest::newRow("drag 60 down") << 10 << 4 << "drag:60:0" << 3;
        // -30 plus -100 * 0.2 is -50. The predicted distance must be beyond 50, so the limit
        // itself springs back.
        QTest::newRow("drag predicted exactly 50 up") << 10 << 4 << "drag:-30:-100" << 4;
        // -20 plus -400 * 0.2 is -100: the speed makes up for the short distance.
        QTest::newRow("flick short drag far") << 10 << 4 << "drag:-20:-400" << 5;
        QTest::newRow("drag 40 springs back") << 10 << 4 << "drag:-40:0" << 4;
        // -60 plus 400 * 0.2 is +20. The throw cancels the drag, and 20 is too little for a step
        // the other way.
        QTest::newRow("throw back against the drag") << 10 << 4 << "drag:-60:400" << 4;
        QTest::newRow("drag down at the top") << 10 << 0 << "drag:300:0" << 0;
        QTest::newRow("page down: a tower of cards") << 20 << 4 << "jump:5" << 9;
        // 7 + 5 would be 12; a jump is cut to the last row instead of being refused.
        QTest::newRow("page down near the end") << 10 << 7 << "jump:5" << 9;
        QTest::newRow("page up near the top") << 10 << 3 << "jump:-5" << 0;
        QTest::newRow("end") << 10 << 2 << "jump:10" << 9;
        QTest::newRow("home") << 10 << 6 << "jump:-10" << 0;
        QTest::newRow("end at the end") << 10 << 9 << "jump:10" << 9;
    }
    void steps()
    {
        QFETCH(int, count);
        QFETCH(int, focus);
        QFETCH(QString, input);
        QFETCH(int, expected);
        Tower t(count, focus);
        // The parts are the kind of input and its numbers; for a drag these are the distance and
        // then the velocity at release.
        const QStringList parts = input.split(':');
        if (input == "down")
            t.model.stepDown();
        else if (input == "up")
            t.model.stepUp();
        else if (parts[0] == "wheel")
            t.model.wheel(parts[1].toDouble(), 0);
        else if (parts[0] == "angle")
            t.model.wheel(0, parts[1].toDouble());
        else if (parts[0] == "jump")
            QCOMPARE(t.model.jump(parts[1].toInt()), expected != focus);
        else if (parts[0] == "drag") {
            // Updates carry the whole distance since the press, not the increase. The offset
            // therefore equals the second value, not the sum of both.
            t.model.dragUpdate(parts[1].toDouble() / 2);
            t.model.dragUpdate(parts[1].toDouble());
            QCOMPARE(t.model.dragOffset(), parts[1].toDouble());
            t.model.dragEnd(parts[1].toDouble(), parts[2].toDouble());
            // Letting go clears the offset whether or not the drag led to a step.
            QCOMPARE(t.model.dragOffset(), 0.0);
        }
        QCOMPARE(t.model.focusedIndex(), expected);
        // One report for a move and none for an input that changed nothing, however it was made.
        QCOMPARE(rows(t.reported), expected == focus ? QList<int>{} : QList<int>{expected});
    }

    void dragUnderTenPointsDoesNotMove()
    {
        Tower t(10, 4);
        // Below ten points the movement does not count as a drag, so a slightly unsteady click
        // leaves the cards in place.
        t.model.dragUpdate(-8);
        QCOMPARE(t.model.dragOffset(), 0.0);
        QVERIFY(!t.model.dragging());
        t.model.dragUpdate(-12);
        QVERIFY(t.model.dragging());
        // Once the limit is passed the full -12 applies, not just the 2 points beyond it.
        QCOMPARE(t.model.dragOffset(), -12.0);
    }

    void clicks()
    {
        Tower t(10, 4);
        t.model.click(6); // two below: jumps there
        QCOMPARE(t.model.focusedIndex(), 6);
        QCOMPARE(rows(t.reported), QList<int>{6});
        QVERIFY(t.selected.isEmpty());
        t.model.click(6); // the focused card: selects
        QCOMPARE(rows(t.selected), QList<int>{6});
        // Selecting the focused card does not report the focus again; the one report is from the
        // first click.
        QCOMPARE(t.reported.size(), 1);
        t.model.click(42); // no such card
        QCOMPARE(t.model.focusedIndex(), 6);
    }

    void returnSelectsTheFocus()
    {
        Tower t(10, 3);
        QVERIFY(t.model.activate());
        QCOMPARE(rows(t.selected), QList<int>{3});
        Tower empty(0);
        QVERIFY(empty.model.activate()); // taken, nothing selected
        QVERIFY(empty.selected.isEmpty());
    }

    // The list changes under the tower (search): the focus stays a place in
    // the list, and the channel now there is reported.
    void listChanges_data()
    {
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QList<int>>("reports");
        // The same outcome whether the list is replaced or told in runs.
        for (const bool runs : {false, true}) {
            const char *how = runs ? "in runs" : "replaced";
            // Only four rows are left, so place 10 falls back to the last one, 3.
            QTest::addRow("narrowed past the focus, %s", how)
                << runs << 20 << 10 << QStringList{"c1", "c2", "c3", "c4"} << 3 << QList<int>{3};
            // The index becomes 0 although there is no row, while the report says -1. Listeners
            // learn of the empty list from the report, not from the index.
            QTest::addRow("emptied, %s", how) << runs << 20 << 10 << QStringList{} << 0 << QList<int>{-1};
            // c2 is still at place 2, so nothing has changed for the listener and nothing is
            // reported.
            QTest::addRow("same channel stays, %s", how)
                << runs << 20 << 2 << QStringList{"c0", "c1", "c2", "c7"} << 2 << QList<int>{};
            // The index stays 2 but c5 is there now. The report follows the channel at the place,
            // not a change of the number.
            QTest::addRow("another channel at the place, %s", how)
                << runs << 20 << 2 << QStringList{"c0", "c1", "c5", "c7"} << 2 << QList<int>{2};
            // c4 had the focus and survives at row 2, but the tower stays at place 4 and reports
            // c8 there. The shelf would have followed c4. Told in runs, the removals before the
            // focus must not shift the place or cause reports of their own.
            QTest::addRow("several runs before the focus, %s", how)
                << runs << 20 << 4 << QStringList{"c1", "c3", "c4", "c6", "c8"} << 4 << QList<int>{4};
            // The rows are added behind the focus, so c2 keeps its place and there is no report.
            QTest::addRow("widened keeps the place, %s", how)
                << runs << 4 << 2 << IdListModel::ids(20) << 2 << QList<int>{};
        }
    }
    void listChanges()
    {
        QFETCH(bool, runs);
        QFETCH(int, from);
        QFETCH(int, focus);
        QFETCH(QStringList, ids);
        QFETCH(int, expected);
        QFETCH(QList<int>, reports);
        Tower t(from, focus, runs);
        t.setIds(ids);
        QCOMPARE(t.model.focusedIndex(), expected);
        QCOMPARE(rows(t.reported), reports);
        // The count already matches the new list when the change has been announced.
        QCOMPARE(t.model.count(), int(ids.size()));
    }

    void emptyListStepsStayInside()
    {
        Tower t(0);
        QVERIFY(!t.model.stepDown());
        // The index is 0 even without rows, so code that uses it must also look at the count or at
        // indexForSlot().
        QCOMPARE(t.model.focusedIndex(), 0);
        QVERIFY(!t.model.stepUp());
        QVERIFY(t.reported.isEmpty());
        // Slot 2 is the place of the focus, and it too has no row.
        QCOMPARE(t.model.indexForSlot(2), -1);
    }

    void firstFillIsReported()
    {
        Tower t(0);
        t.list.setCount(3);
        // start() had nothing to report on the empty list, so the first rows bring the report of
        // 0.
        QCOMPARE(rows(t.reported), QList<int>{0});
        t.list.setIds({});
        t.list.setCount(2);
        // Emptying reports -1, and because of that the refill reports 0 again although the index
        // was 0 all along.
        QCOMPARE(rows(t.reported), (QList<int>{0, -1, 0}));
    }
};

// The focus and its geometry need no window, so no GUI application is made.
QTEST_GUILESS_MAIN(TowerFocusTest)
#include "tst_tower_focus.moc"

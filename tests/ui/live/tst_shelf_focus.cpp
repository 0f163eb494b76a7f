// The shelf's focus: by id, following a resting pointer and the arrow keys,
// and the focused card's preview reveal.

#include "LiveFixtures.h"
#include "ui/live/ShelfFocusModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using kalvane::test::IdListModel;

namespace {
// The first argument of each recorded signal, in order of arrival. The spy is not emptied, so the
// result covers all signals since it was last cleared.
QList<int> rows(const QSignalSpy &spy)
{
    QList<int> out;
    for (const auto &args : spy)
        out << args.at(0).toInt();
    return out;
}

// The waits in the tests lean on these two values: 10 ms stays under the rest and 100 ms goes past
// it, and twice the reveal (160 ms) outlasts both.
constexpr int kRest = 40;   // the hover rest in these tests
constexpr int kReveal = 80; // the preview reveal in these tests

// A shelf that is already on screen, with its first card focused and the reports of that first
// focus thrown away. The model is declared after both lists and the spies after the model, so
// destruction runs the other way round and nothing outlives what it points to.
struct Shelf
{
    // `runs`: over the app's own list models, which tell a search change in runs.
    explicit Shelf(int n, const QSet<QString> &previews = {}, bool runs = false)
        : searched(runs ? n : 0)
        , runs(runs)
    {
        list.setIds(IdListModel::ids(n), previews);
        BrowserTimings t;
        // Set before start(), because the first focus already begins a preview delay.
        t.hoverRestMs = kRest;
        t.previewRevealMs = kReveal;
        model.setTimings(t);
        // The cast gives both branches one pointer type, which the conditional needs.
        model.setModel(runs ? static_cast<QAbstractItemModel *>(searched.cards()) : &list);
        model.start();
        // start() reports row 0 and asks for it to be centred; clearing both spies leaves only
        // what a test causes itself.
        reported.clear();
        centred.clear();
    }
    void setIds(const QStringList &ids) { runs ? searched.setIds(ids) : list.setIds(ids); }
    // The app's own models use ids other than "c0", "c1" and so on, so with `runs` the id is
    // translated back to the name the tests compare.
    QString focusedName() const { return runs ? searched.name(model.focusedId()) : model.focusedId(); }

    IdListModel list;
    // Stays empty unless `runs` is set; the model then listens to `list` instead.
    kalvane::test::SearchedList searched;
    bool runs;
    ShelfFocusModel model;
    QSignalSpy reported{&model, &ShelfFocusModel::focusReported};
    QSignalSpy selected{&model, &ShelfFocusModel::selected};
    QSignalSpy centred{&model, &ShelfFocusModel::centreRequested};
};
} // namespace

// The timers are real ones with shortened delays, so the hover and preview tests wait in an event
// loop, while keys, clicks and list changes are checked right after the call. Most tests use Shelf
// and clear its spies before the action of interest.
class ShelfFocusTest : public QObject
{
    Q_OBJECT

private slots:
    void appearance_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QList<int>>("reports");
        QTest::newRow("channels") << 5 << "c0" << QList<int>{0};
        // An empty list gives no report at all, not a report of -1; that one is kept for a list
        // that becomes empty.
        QTest::newRow("empty") << 0 << "" << QList<int>{};
    }
    void appearance()
    {
        QFETCH(int, count);
        QFETCH(QString, focused);
        QFETCH(QList<int>, reports);
        // Put together by hand because Shelf throws away the very signals that are checked here.
        IdListModel list(count);
        ShelfFocusModel model;
        QSignalSpy spy(&model, &ShelfFocusModel::focusReported);
        QSignalSpy centred(&model, &ShelfFocusModel::centreRequested);
        model.setModel(&list);
        model.start();
        QCOMPARE(model.focusedId(), focused);
        QCOMPARE(rows(spy), reports);
        // The first focus does not scroll.
        for (const auto &args : centred)
            QCOMPARE(args.at(1).toBool(), false);
    }

    void keys_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QList<int>>("reports");
        QTest::newRow("right") << 5 << 0 << "R" << 1 << QList<int>{1};
        // Each move is reported, so coming back to row 1 reports it a second time.
        QTest::newRow("right right left") << 5 << 0 << "RRL" << 1 << QList<int>{1, 2, 1};
        QTest::newRow("right at the end") << 5 << 4 << "R" << 4 << QList<int>{};
        QTest::newRow("left at the start") << 5 << 0 << "L" << 0 << QList<int>{};
        // The start of -1 makes the stepping loop run zero times, and it is also the focused row
        // of an empty shelf.
        QTest::newRow("empty") << 0 << -1 << "LR" << -1 << QList<int>{};
    }
    void keys()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QString, keys);
        QFETCH(int, expected);
        QFETCH(QList<int>, reports);
        Shelf s(count);
        for (int i = 0; i < start; ++i)
            s.model.keyRight();
        s.reported.clear();
        for (QChar k : keys)
            QVERIFY(k == 'L' ? s.model.keyLeft() : s.model.keyRight()); // always taken
        QCOMPARE(s.model.focusedRow(), expected);
        QCOMPARE(rows(s.reported), reports);
    }

    void returnSelects()
    {
        Shelf s(5);
        s.model.keyRight();
        QVERIFY(s.model.activate());
        QCOMPARE(rows(s.selected), QList<int>{1});
        Shelf empty(0);
        // Return is taken on an empty shelf too, but there is no row to select.
        QVERIFY(empty.model.activate());
        QVERIFY(empty.selected.isEmpty());
    }

    // The pointer sweeps over cards; only a rest moves the focus.
    void hover_data()
    {
        QTest::addColumn<QString>("script"); // e<row>, l<row>, w<ms>
        QTest::addColumn<int>("expected");
        QTest::addColumn<QList<int>>("reports");
        QTest::newRow("rest") << "e2 w100" << 2 << QList<int>{2};
        // Rows 1 to 3 are left after 10 ms each, short of the 40 ms rest, so only row 4 is ever
        // reported.
        QTest::newRow("sweep then rest on the fourth") << "e1 w10 l1 e2 w10 l2 e3 w10 l3 e4 w100" << 4 << QList<int>{4};
        QTest::newRow("early leave") << "e2 w10 l2 w100" << 0 << QList<int>{};
        // The leave of row 1 arrives while row 2 is waiting and must not cancel that wait: a leave
        // counts only for the card that is being hovered.
        QTest::newRow("leave of the last card after the enter of the next") << "e1 w10 e2 l1 w100" << 2 << QList<int>{2};
        QTest::newRow("rest on the focused card reports again") << "e0 w100" << 0 << QList<int>{0};
        QTest::newRow("leave after the rest keeps the focus") << "e3 w100 l3 w100" << 3 << QList<int>{3};
    }
    void hover()
    {
        QFETCH(QString, script);
        QFETCH(int, expected);
        QFETCH(QList<int>, reports);
        Shelf s(6);
        for (const QString &step : script.split(' ')) {
            // The number follows the letter: "e2" enters row 2, "w100" waits 100 ms.
            const int n = step.mid(1).toInt();
            if (step[0] == 'e')
                s.model.hoverEnter(n);
            else if (step[0] == 'l')
                s.model.hoverLeave(n);
            else
                QTest::qWait(n);
        }
        QCOMPARE(s.model.focusedRow(), expected);
        QCOMPARE(rows(s.reported), reports);
        // A focus set by hovering asks for a scroll, unlike the one set by start().
        if (!reports.isEmpty())
            QCOMPARE(s.centred.last().at(1).toBool(), true);
    }

    void clickSelectsWithoutMovingFocus()
    {
        Shelf s(5);
        s.model.hoverEnter(3);
        s.model.select(3);
        QCOMPARE(rows(s.selected), QList<int>{3});
        // Checked before any event loop runs, so the rest begun by hoverEnter() cannot have ended
        // yet.
        QCOMPARE(s.model.focusedRow(), 0);
        QTRY_COMPARE(s.model.focusedRow(), 3); // the pending rest still runs
    }

    // The shelf starts with c0 to c7 and the focus on c3. A channel that survives keeps the focus
    // without a report, even though its row changes from 3 to 0. If it is gone, row 3 of the new
    // list takes over: in c1, c4, c5, c6, c7 that is c6, however many channels before it were
    // removed. In runs the list passes through states in between, and none of those may be
    // reported.
    void listChanges_data()
    {
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<int>>("reports");
        // The same outcome whether the list is replaced or told in runs.
        for (const bool runs : {false, true}) {
            const char *how = runs ? "in runs" : "replaced";
            QTest::addRow("focus moves with its channel, %s", how)
                << runs << 3 << QStringList{"c3", "c4"} << "c3" << 0 << QList<int>{};
            QTest::addRow("focused channel leaves: the one at its place, %s", how)
                << runs << 3 << QStringList{"c0", "c1", "c2", "c5", "c6"} << "c5" << 3 << QList<int>{3};
            QTest::addRow("leaves with channels before it: the one at its place, %s", how)
                << runs << 3 << QStringList{"c1", "c4", "c5", "c6", "c7"} << "c6" << 3 << QList<int>{3};
            QTest::addRow("leaves past the end: the last, %s", how)
                << runs << 3 << QStringList{"c0", "c1"} << "c1" << 1 << QList<int>{1};
            QTest::addRow("emptied, %s", how) << runs << 3 << QStringList{} << "" << -1 << QList<int>{-1};
        }
    }
    void listChanges()
    {
        QFETCH(bool, runs);
        QFETCH(int, focus);
        QFETCH(QStringList, ids);
        QFETCH(QString, focused);
        QFETCH(int, row);
        QFETCH(QList<int>, reports);
        Shelf s(8, {}, runs);
        for (int i = 0; i < focus; ++i)
            s.model.keyRight();
        s.reported.clear();
        s.setIds(ids);
        QCOMPARE(s.focusedName(), focused);
        QCOMPARE(s.model.focusedRow(), row);
        QCOMPARE(rows(s.reported), reports);
    }

    // The shelf is started on an empty list, so the first rows to arrive must bring the focus that
    // start() could not set.
    void firstFillFocusesTheFirst()
    {
        Shelf s(0);
        s.list.setCount(4);
        QCOMPARE(s.model.focusedId(), QStringLiteral("c0"));
        QCOMPARE(rows(s.reported), QList<int>{0});
    }

    void previewReveal()
    {
        // c2 is left without a preview, so there is a card between the others on which nothing may
        // become pending.
        Shelf s(4, {"c0", "c1", "c3"});
        // The first focus reveals too, after the delay.
        QVERIFY(s.model.revealPending());
        QVERIFY(!s.model.showPreview());
        QTRY_VERIFY(s.model.showPreview());

        // Focus moves on: hidden at once; moving back waits afresh.
        s.model.keyRight();
        QVERIFY(!s.model.showPreview());
        QVERIFY(s.model.revealPending());
        s.model.keyRight(); // c2 has no preview: nothing pending
        QVERIFY(!s.model.revealPending());
        QTest::qWait(kReveal * 2);
        QVERIFY(!s.model.showPreview());

        // Moving on within the delay cancels the reveal.
        s.model.keyRight(); // c3
        QVERIFY(s.model.revealPending());
        // 20 ms of the 80 ms delay, so the reveal is still pending when the focus leaves c3.
        QTest::qWait(kReveal / 4);
        s.model.keyLeft(); // c2
        // Long enough for a reveal that was not cancelled to show itself.
        QTest::qWait(kReveal * 2);
        QVERIFY(!s.model.showPreview());
    }

    // Off screen: no pending reveal or hover, no preview, nothing reported
    // on a list change; shown again it focuses the first without scrolling
    // and its cards make their entry again.
    void stoppedShelfIsSilentAndStartsOver()
    {
        Shelf s(4, {"c0", "c1"});
        s.model.keyRight();
        // Uses up the entry of c1, so that the same call at the end can succeed only if the shelf
        // has forgotten it.
        QVERIFY(s.model.takeEntry("c1"));
        QTRY_VERIFY(s.model.showPreview());
        s.model.hoverEnter(2); // its rest would move the focus
        s.model.stop();
        QVERIFY(!s.model.showPreview());
        QVERIFY(!s.model.revealPending());
        // A stopped shelf has no focused row.
        QCOMPARE(s.model.focusedRow(), -1);
        s.reported.clear();
        s.centred.clear();
        s.list.setCount(0);
        // Emptying and filling the list would each be reported on a running shelf.
        s.list.setCount(3);
        QTest::qWait(kReveal * 2);
        QVERIFY(s.reported.isEmpty());
        QVERIFY(!s.model.showPreview());

        s.model.start();
        QCOMPARE(s.model.focusedId(), QStringLiteral("c0"));
        QCOMPARE(rows(s.reported), QList<int>{0});
        QCOMPARE(s.centred.last().at(1).toBool(), false);
        QVERIFY(s.model.takeEntry("c1"));
    }

    // takeEntry() answers true the first time it is asked about an id and false from then on. An
    // empty id is refused outright. It needs neither a list nor start().
    void entryOncePerChannel()
    {
        ShelfFocusModel model;
        QVERIFY(model.takeEntry("c1"));
        QVERIFY(!model.takeEntry("c1"));
        QVERIFY(model.takeEntry("c2"));
        QVERIFY(!model.takeEntry(""));
    }
};

// No window is shown, and the timers need only a core application.
QTEST_GUILESS_MAIN(ShelfFocusTest)
#include "tst_shelf_focus.moc"

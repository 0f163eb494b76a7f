/*
 * Checks that a locked parental control hides or guards blocked content in every place the tests
 * reach: the content lists, zapping, the sidebar counts, the guide, catch-up and the recording
 * picker. LockRig puts a ContentLock between the parental manager and the models of MainRig, and
 * the tests drive the models and compare names or counts. Most tests go through the same cycle of
 * locked, unlocked by PIN and locked again, on the same model objects, so they also check that a
 * change of lock state reaches models that already exist.
 */
#include "MainFixtures.h"

#include "parental/ContentLock.h"
#include "parental/PINOverlayManager.h"
#include "parental/ParentalFixtures.h"
#include "providers/xmltv/XMLTVParser.h"
#include "ui/guide/EPGTimelineViewModel.h"
#include "ui/guide/GuidePlayer.h"
#include "ui/recording/ChannelPickerModel.h"
#include "ui/sidebar/SidebarModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The main window's models over the loopback catalogue, with the real
// parental manager: a PIN set, "Sport" (live), "Action" (movies, id 10) and
// "Crime" (series, by the id the catalogue gives it) blocked, and the
// control locked.
struct LockRig
{
    LockRig()
    {
        parental.sources = main.sources.get();
        ParentalControlManager *pc = parental.start();
        pc->overlay()->setSuccessDelayMs(0);
        QVERIFY(parental.setup(QStringLiteral("1234")));
        // With detection off, the three blocks set below are the only ones, and the expected lists
        // do not depend on how names are judged.
        pc->setAutoDetectAdultContent(false);
        // The three kinds are blocked by different keys: live by category name, movies by the
        // panel's id, series by the id the source manager holds. That last one has to be looked up
        // after loading.
        pc->toggleLiveCategory(QStringLiteral("Sport"));
        pc->toggleVODCategory(QStringLiteral("10"));
        for (const SeriesCategory &c : main.sources->seriesCategories())
            if (c.name == QLatin1String("Crime"))
                pc->setBlockedSeriesCategories({c.id});
        // Locking comes after the PIN and the blocks are set, so each test starts from the locked
        // state.
        pc->lock();
        lock = std::make_unique<ContentLock>(pc, main.sources.get());
        // The player was built by MainRig without a lock, so it gets the check as a callback. The
        // lambda holds a plain pointer and does not own the lock.
        main.player->setZapSkip([l = lock.get()](const Channel &c) { return l->isChannelLocked(c); });
        main.deps.lock = lock.get();
        // The first window model was made from dependencies without a lock, so it is replaced by
        // one that has it. The zap delay must be set again because content() now returns the new
        // model's content area.
        main.main = std::make_unique<MainWindowModel>(main.deps);
        main.content()->setZapDelayMs(0);
    }

    ParentalControlManager *manager() const { return parental.manager.get(); }
    ContentAreaModel *content() const { return main.content(); }

    // Returns the visible titles for a tab but does not select it; a test sets the tab on the
    // navigation state first. Live and catch-up both read the channel rows, and the selected tab
    // decides which channels those are.
    QStringList visible(ContentTab tab) const
    {
        QStringList out;
        ContentAreaModel *c = content();
        switch (tab) {
        case ContentTab::Live:
        case ContentTab::Catchup:
            for (int r : c->visibleChannelRows())
                out << main.sources->channels()[r].name;
            break;
        case ContentTab::Movies:
            for (int r : c->visibleMovieRows())
                out << main.sources->movies()[r].title;
            break;
        case ContentTab::Series:
            for (int r : c->visibleSeriesRows())
                out << main.sources->series()[r].title;
            break;
        }
        return out;
    }

    const Channel &channel(const QString &name) const
    {
        for (const Channel &c : main.sources->channels())
            if (c.name == name)
                return c;
        // qFatal ends the program, so a misspelt name stops the run at once and no return value is
        // needed.
        qFatal("no channel");
    }

    MainRig main;
    ParentalRig parental;
    std::unique_ptr<ContentLock> lock;
};

} // namespace

// Qt Test runs each slot that has a matching _data slot once per row of that table. Each run
// builds its own LockRig, so favourites, unlocks and searches do not carry over between rows.
class ContentLockTest : public QObject
{
    Q_OBJECT
private slots:
    void listsLeaveOutLockedItems_data();
    void listsLeaveOutLockedItems();
    void sessionUnlockOpensOneCategory();
    void zappingPassesOverLockedChannels();
    void sidebarCountsOnlyOpenItems_data();
    void sidebarCountsOnlyOpenItems();
    void guideAndCatchupAskForThePin_data();
    void guideAndCatchupAskForThePin();
    void guideLeavesOutLockedChannels_data();
    void guideLeavesOutLockedChannels();
    void recordingPickerLeavesOutLockedChannels();
};

void ContentLockTest::listsLeaveOutLockedItems_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("category"); // empty: all
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("whileLocked");
    QTest::addColumn<QStringList>("unlocked");

    const int live = int(ContentTab::Live);
    const int movies = int(ContentTab::Movies);
    const int series = int(ContentTab::Series);
    QTest::newRow("live, all") << live << QString() << QString()
                               << QStringList{"BBC One", "CNN", "Cartoons", "bbc two", "Discovery", "Nat Geo",
                                              "Kids Fun"}
                               << QStringList{"BBC One", "CNN", "Sky Sport", "Eurosport", "Cartoons", "bbc two",
                                              "Discovery", "Nat Geo", "Sport Klub", "Kids Fun"};
    // The three matches are all in the blocked category, so the search finds nothing while locked.
    // The query is lower case and the names are not, so the row also needs a search that ignores
    // case.
    QTest::newRow("live, search") << live << QString() << "sport" << QStringList{}
                                  << QStringList{"Sky Sport", "Eurosport", "Sport Klub"};
    QTest::newRow("live, favourites") << live << "favorites" << QString() << QStringList{"CNN"}
                                      << QStringList{"CNN", "Sky Sport"};
    // Of the three channels with an archive only Sky Sport is blocked, which leaves two.
    QTest::newRow("catch-up, all") << int(ContentTab::Catchup) << QString() << QString()
                                   << QStringList{"BBC One", "Discovery"}
                                   << QStringList{"BBC One", "Sky Sport", "Discovery"};
    QTest::newRow("movies, all") << movies << QString() << QString() << QStringList{"Up", "Cars", "Low"}
                                 << QStringList{"Heat", "Alien", "Up", "Cars", "Blade", "Low"};
    // The letter "e" occurs in Heat, Alien and Blade, all in Action, and in no title from Drama.
    // The locked result is therefore empty, though open movies exist.
    QTest::newRow("movies, search") << movies << QString() << "e" << QStringList{}
                                    << QStringList{"Heat", "Alien", "Blade"};
    QTest::newRow("movies, favourites") << movies << "favorites" << QString() << QStringList{"Up"}
                                        << QStringList{"Heat", "Up"};
    QTest::newRow("series, all") << series << QString() << QString() << QStringList{"The Office", "Friends"}
                                 << QStringList{"Breaking Bad", "Sherlock", "The Office", "Friends"};
    // "r" matches three of the four series, and only Friends is outside Crime, so search and lock
    // must both apply to give one title.
    QTest::newRow("series, search") << series << QString() << "r" << QStringList{"Friends"}
                                    << QStringList{"Breaking Bad", "Sherlock", "Friends"};
}

void ContentLockTest::listsLeaveOutLockedItems()
{
    QFETCH(int, tab);
    QFETCH(QString, category);
    QFETCH(QString, search);
    QFETCH(QStringList, whileLocked);
    QFETCH(QStringList, unlocked);

    LockRig rig;
    SourceManager *sm = rig.main.sources.get();
    sm->toggleChannelFavorite(rig.channel(QStringLiteral("CNN")));
    sm->toggleChannelFavorite(rig.channel(QStringLiteral("Sky Sport")));
    // The loop runs over a copy of the list, so toggling a favourite cannot disturb the iteration
    // if it changes the manager's movies.
    for (const Movie &m : QList<Movie>(sm->movies()))
        if (m.title == QLatin1String("Heat") || m.title == QLatin1String("Up"))
            sm->toggleMovieFavorite(m);

    rig.main.navigation.setSelectedTab(ContentTab(tab));
    // An empty category in the table becomes no selection, which shows all; "favorites" is passed
    // on as it stands.
    rig.main.navigation.setSelectedCategory(category.isEmpty() ? std::nullopt : std::optional(category));
    // Movies and series have their own search fields on the content area, while live and catch-up
    // share the channel search of the window model.
    if (tab == int(ContentTab::Movies))
        rig.content()->setMovieSearchText(search);
    else if (tab == int(ContentTab::Series))
        rig.content()->setSeriesSearchText(search);
    else
        rig.main.main->setChannelSearch(search);
    // Here and below the list is read without waiting, so filtering has to be finished by the time
    // the setters, verify() and lock() return.
    QCOMPARE(rig.visible(ContentTab(tab)), whileLocked);

    // The right PIN opens everything; locking again hides it once more.
    QVERIFY(rig.parental.verify(QStringLiteral("1234")));
    QCOMPARE(rig.visible(ContentTab(tab)), unlocked);
    rig.manager()->lock();
    QCOMPARE(rig.visible(ContentTab(tab)), whileLocked);
}

// A session unlock opens a single category while the control stays locked. Sport was blocked by
// name but is opened by id, so the lock has to match the two forms. The movie category uses "10"
// for both.
void ContentLockTest::sessionUnlockOpensOneCategory()
{
    LockRig rig;
    // The sidebar remembers a live category opened by PIN under its id.
    rig.manager()->unlockCategoryForSession(rig.main.categoryId(QStringLiteral("Sport")));
    QVERIFY(rig.visible(ContentTab::Live).contains(QStringLiteral("Sky Sport")));
    rig.main.navigation.setSelectedTab(ContentTab::Movies);
    QVERIFY(!rig.visible(ContentTab::Movies).contains(QStringLiteral("Heat")));
    rig.manager()->unlockCategoryForSession(QStringLiteral("10"));
    QVERIFY(rig.visible(ContentTab::Movies).contains(QStringLiteral("Heat")));
    // Locking again must also drop the session unlocks, not just the general unlocked state.
    rig.manager()->lock();
    QVERIFY(!rig.visible(ContentTab::Movies).contains(QStringLiteral("Heat")));
}

void ContentLockTest::zappingPassesOverLockedChannels()
{
    LockRig rig;
    // No category and no search: zapping walks every channel of the source.
    rig.main.player->playChannel(rig.channel(QStringLiteral("CNN")));
    QTRY_COMPARE(rig.main.player->currentChannelNameText(), QStringLiteral("CNN"));
    QStringList seen;
    // Seven channels are open, so ten steps each way are enough to cross the list. Going back
    // meets the blocked channels from the other side. The name is read right after each call, so
    // it must change within the call and not after a later event.
    for (int i = 0; i < 10; ++i) {
        rig.main.player->nextChannel();
        seen << rig.main.player->currentChannelNameText();
    }
    for (int i = 0; i < 10; ++i) {
        rig.main.player->previousChannel();
        seen << rig.main.player->currentChannelNameText();
    }
    QVERIFY2(!seen.contains(QStringLiteral("Sky Sport")) && !seen.contains(QStringLiteral("Eurosport"))
                 && !seen.contains(QStringLiteral("Sport Klub")),
             qPrintable(seen.join(", ")));
    // From CNN the next two rows, Sky Sport and Eurosport, are passed over in one step, so the
    // first stop is Cartoons. BBC One lies before CNN and shows that zapping also reaches the
    // start of the list.
    QCOMPARE(seen.mid(0, 3), (QStringList{"Cartoons", "bbc two", "Discovery"}));
    QVERIFY(seen.contains(QStringLiteral("BBC One")));
}

void ContentLockTest::sidebarCountsOnlyOpenItems_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("whileLocked");
    QTest::addColumn<int>("unlocked");
    // The counts follow from the catalogue: ten channels less three in Sport, three with an
    // archive less Sky Sport, six movies less three in Action, four series less two in Crime.
    QTest::newRow("live") << int(ContentTab::Live) << 7 << 10;
    QTest::newRow("catch-up") << int(ContentTab::Catchup) << 2 << 3;
    QTest::newRow("movies") << int(ContentTab::Movies) << 3 << 6;
    QTest::newRow("series") << int(ContentTab::Series) << 2 << 4;
}

void ContentLockTest::sidebarCountsOnlyOpenItems()
{
    QFETCH(int, tab);
    QFETCH(int, whileLocked);
    QFETCH(int, unlocked);
    LockRig rig;
    SidebarDependencies d;
    d.navigation = &rig.main.navigation;
    d.sources = rig.main.sources.get();
    d.parental = rig.manager();
    d.lock = rig.lock.get();
    d.language = rig.main.language.get();
    SidebarModel sidebar(d);
    rig.main.navigation.setSelectedTab(ContentTab(tab));
    // The row for all items is the one with a null id. If there is none the result is -1, which
    // matches no expected count and so fails the comparison.
    auto allCount = [&] {
        for (int i = 0; i < sidebar.rowCount(); ++i)
            if (sidebar.index(i).data(SidebarModel::IdRole).isNull())
                return sidebar.index(i).data(SidebarModel::CountRole).toInt();
        return -1;
    };
    // The counts are polled, so the sidebar may update them after control returns to the event
    // loop.
    QTRY_COMPARE(allCount(), whileLocked);
    QVERIFY(rig.parental.verify(QStringLiteral("1234")));
    QTRY_COMPARE(allCount(), unlocked);
}

void ContentLockTest::guideAndCatchupAskForThePin_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("catchup");
    QTest::addColumn<bool>("asks");
    // Both channels have an archive, so the rows differ only in the lock and the way of playing.
    QTest::newRow("live, locked") << "Sky Sport" << false << true;
    QTest::newRow("catch-up, locked") << "Sky Sport" << true << true;
    QTest::newRow("live, open") << "BBC One" << false << false;
    QTest::newRow("catch-up, open") << "BBC One" << true << false;
}

void ContentLockTest::guideAndCatchupAskForThePin()
{
    QFETCH(QString, channel);
    QFETCH(bool, catchup);
    QFETCH(bool, asks);

    LockRig rig;
    PlayerViewModelGuidePlayer guide(rig.main.player.get(), rig.lock.get());
    PINOverlayManager *overlay = rig.manager()->overlay();
    const Channel c = rig.channel(channel);
    EPGProgram program;
    program.title = QStringLiteral("Match");
    // The programme ran from two hours ago to one hour ago by the rig's clock, so it is over and
    // can only be watched as catch-up.
    program.start = rig.main.clock.now().addSecs(-7200);
    program.end = rig.main.clock.now().addSecs(-3600);
    auto play = [&] {
        if (catchup)
            guide.playCatchup(c, program);
        else
            guide.playChannel(c);
    };
    // The player's name text tells the two paths apart: "Sky Sport" for live and "Sky Sport
    // (Catch-up)" for an archived programme.
    const QString expected = catchup ? channel + QStringLiteral(" (Catch-up)") : channel;

    play();
    QCOMPARE(overlay->isShowing(), asks);
    // An open channel must start without the overlay, and the PIN steps below do not apply to it.
    if (!asks) {
        QTRY_COMPARE(rig.main.player->currentChannelNameText(), expected);
        return;
    }
    QCOMPARE(overlay->categoryName(), QStringLiteral("Sport"));
    // A cancel plays nothing.
    overlay->hide();
    // Polling cannot prove that nothing happens, so the test gives a wrongly started playback 50
    // ms to show up before it checks.
    QTest::qWait(50);
    QVERIFY(rig.main.engine.played.isEmpty());
    QCOMPARE(rig.main.player->currentChannelNameText(), QString());
    // The right PIN plays it.
    play();
    QVERIFY(overlay->isShowing());
    overlay->pinAccepted();
    QTRY_COMPARE(rig.main.player->currentChannelNameText(), expected);
    // One entry means the request cancelled earlier was dropped, and was not played along with the
    // second one.
    QCOMPARE(rig.main.engine.played.size(), 1);
}

void ContentLockTest::guideLeavesOutLockedChannels_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("whileLocked");
    QTest::addColumn<QStringList>("unlocked");
    QTest::newRow("all") << "All"
                         << QStringList{"BBC One", "CNN", "Cartoons", "bbc two", "Discovery", "Nat Geo", "Kids Fun"}
                         << QStringList{"BBC One", "CNN", "Sky Sport", "Eurosport", "Cartoons", "bbc two",
                                        "Discovery", "Nat Geo", "Sport Klub", "Kids Fun"};
    QTest::newRow("favourites") << "favorites" << QStringList{"CNN"} << QStringList{"CNN", "Sky Sport"};
    QTest::newRow("the locked category") << "Sport" << QStringList{}
                                         << QStringList{"Sky Sport", "Eurosport", "Sport Klub"};
}

void ContentLockTest::guideLeavesOutLockedChannels()
{
    QFETCH(QString, group);
    QFETCH(QStringList, whileLocked);
    QFETCH(QStringList, unlocked);

    LockRig rig;
    SourceManager *sm = rig.main.sources.get();
    sm->toggleChannelFavorite(rig.channel(QStringLiteral("CNN")));
    // One favourite is open and one is blocked, so the "favourites" row shows the lock applied on
    // top of the group.
    sm->toggleChannelFavorite(rig.channel(QStringLiteral("Sky Sport")));
    // A guide keyed by the panel's epg_channel_id, one programme per channel.
    const QDateTime at = rig.main.clock.now();
    // The offset is a quoted literal, so the time must be converted to UTC before formatting.
    // 3:04:05 UTC on 2 January 2030 becomes "20300102030405 +0000".
    const QString time = QStringLiteral("yyyyMMddhhmmss '+0000'");
    QByteArray doc = "<tv>";
    // The ids "ch1" to "ch10" must equal the epg_channel_id values that the catalogue gives its
    // ten channels.
    for (int n = 1; n <= 10; ++n) {
        const QByteArray id = "ch" + QByteArray::number(n);
        doc += "<channel id=\"" + id + "\"><display-name>" + id + "</display-name></channel>"
               "<programme start=\"" + at.toUTC().toString(time).toUtf8() + "\" stop=\""
               + at.addSecs(3600).toUTC().toString(time).toUtf8() + "\" channel=\"" + id
               + "\"><title>P</title></programme>";
    }
    doc += "</tv>";
    XMLTVParser parser;
    const XMLTVParseResult parsed = parser.parse(doc);
    auto index = std::make_shared<const GuideNameIndex>(parsed.programs, parsed.channelNames);

    EPGTimelineViewModel vm(sm, nullptr);
    vm.setContentLock(rig.lock.get());
    // The callback captures local variables by reference, so they are declared before the view
    // model and outlive it. It reads channels() anew on each call and maps category ids to names,
    // with the same id text that is passed as the selected category.
    vm.setSnapshotSource([&] {
        EPGTimelineViewModel::Snapshot snap{{}, at, sm->channels(), index, {}};
        for (const Category &c : sm->categories())
            snap.categoryNames.insert(uuidText(c.id), c.name);
        return snap;
    });
    // A real category is selected by its id, whereas "All" and "favorites" are passed as plain
    // words.
    vm.setSelectedCategory(group == QLatin1String("Sport") ? rig.main.categoryId(group) : group);
    vm.computeChannels();
    // The computation finishes later, so the list is read only once the busy flag has cleared.
    QTRY_VERIFY(!vm.isComputingChannels());
    auto listed = [&] {
        QStringList out;
        for (const Channel &c : vm.filteredChannels())
            out << c.name;
        return out;
    };
    QCOMPARE(listed(), whileLocked);
    // The spy starts after the first computation, so a signal it holds comes from the unlock. The
    // list is then compared without a wait or another computeChannels(), so the view model must
    // apply the lock change itself.
    QSignalSpy results(&vm, &EPGTimelineViewModel::resultsChanged);
    QVERIFY(rig.parental.verify(QStringLiteral("1234")));
    QVERIFY(!results.isEmpty());
    QCOMPARE(listed(), unlocked);
    rig.manager()->lock();
    QCOMPARE(listed(), whileLocked);
}

void ContentLockTest::recordingPickerLeavesOutLockedChannels()
{
    LockRig rig;
    ChannelPickerModel picker(rig.main.player.get(), rig.lock.get());
    const QStringList open{"BBC One", "CNN", "Cartoons", "bbc two", "Discovery", "Nat Geo", "Kids Fun"};
    QCOMPARE(picker.visibleNames(), open);
    // The search text stays set through the unlock and the second lock, so the picker has to
    // filter again on the lock change alone. Clearing it at the end brings back the seven open
    // channels.
    picker.setSearchText(QStringLiteral("sport"));
    QCOMPARE(picker.visibleNames(), QStringList());
    QVERIFY(rig.parental.verify(QStringLiteral("1234")));
    QCOMPARE(picker.visibleNames(), (QStringList{"Sky Sport", "Eurosport", "Sport Klub"}));
    rig.manager()->lock();
    QCOMPARE(picker.visibleNames(), QStringList());
    picker.setSearchText(QString());
    QCOMPARE(picker.visibleNames(), open);
}

// The Q_OBJECT class is declared in this .cpp, so the .moc include has to stand below it.
QTEST_MAIN(ContentLockTest)
#include "tst_content_lock.moc"

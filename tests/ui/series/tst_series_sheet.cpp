// The series sheet over the real player controller (fake engine and source)
// and, for the seasons, the real source manager on a loopback Xtream server.

#include "app/LanguageManager.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlayerViewModel.h"
#include "playback/PlayerViewModelSetup.h"
#include "playback/ExternalPlayerService.h"
#include "playback/PlayerFakes.h"
#include "sources/SourcesFixtures.h"
#include "ui/series/SeriesSheetModel.h"
#include "ui/series/SeriesTexts.h"

#include <QCoro/QCoroTimer>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The title doubles as the file name in the URL, so a test can tell from the engine's last URL
// which episode was asked for: episode("Two", 2) gives the path /series/u/p/Two.mkv. Each call
// makes a new id, so two episodes with one title are still different episodes.
Episode episode(const QString &title, qint64 number)
{
    Episode e;
    e.id = QUuid::createUuid();
    e.title = title;
    e.number = number;
    e.videoURL = QUrl(QStringLiteral("http://127.0.0.1:9/series/u/p/%1.mkv").arg(title));
    return e;
}

// Keeps the episodes in the order given and accepts a number used before; the tests rely on both
// to feed the sheet unsorted and duplicate seasons.
Season season(qint64 number, QList<Episode> episodes)
{
    Season s;
    s.id = QUuid::createUuid();
    s.number = number;
    s.episodes = std::move(episodes);
    return s;
}

// The fixed seriesId of 77 is what seasonsFromTheXtreamServer looks for in the request. The id is
// new on each call, so a test that opens the same series twice has to keep the returned value.
Series makeSeries(const QString &title = QStringLiteral("Harbour Lights"))
{
    Series s;
    s.id = QUuid::createUuid();
    s.title = title;
    s.seriesId = 77;
    return s;
}

// Short waits: the sheet's timings in milliseconds.
SeriesSheetTimings shortTimings()
{
    SeriesSheetTimings t;
    // The tests that prove the sheet stays open wait 200 to 400 ms. Raising this value to that
    // range would let them pass without proving it.
    t.autoCloseMs = 150;
    t.dismissMs = 40;
    t.retryMs = 20;
    // Has to stay well above the 100 ms for which clickAlwaysPlaysItsEpisode holds a click back,
    // or the retries would end before the player accepts it.
    t.retryLimitMs = 2000;
    return t;
}

// The player controller with a fake engine, as the controller's own tests build it.
struct Player
{
    Player()
    {
        // The source is read through the lambda at each call, so a change to the fake's source is
        // seen later too. It captures this, so a Player has to stay where it was built.
        progress = std::make_unique<MovieProgressManager>(
            stores.settings.get(), [this] { return source.source; }, &clock);
        PlayerViewModel::Dependencies deps;
        deps.engine = &engine;
        deps.source = &source;
        deps.progress = progress.get();
        deps.external = &external;
        deps.store = stores.settings.get();
        deps.clock = &clock;
        deps.platformFactory = [](PlayerViewModel &) { return std::make_unique<FakePlatformPlayer>(); };
        deps.timings = PlayerTimings().scaled(0.02);
        // Set after scaled(), so these three keep the lengths given here. pass() moves the fake
        // clock by 1000 ms, beyond this 500 ms debounce; a debounce above 1000 ms would leave a
        // repeated request refused even after pass().
        deps.timings.playDebounceMs = 500;
        deps.timings.minSwitchIntervalMs = 1000;
        deps.timings.reconnectSpacingMs = 3000;
        vm = std::make_unique<PlayerViewModel>(std::move(deps));
    }

    // The engine reports playing (or not) and the controller publishes it.
    void setPlaying(bool playing)
    {
        // The flag comes before the sync, because the sync publishes what the engine says at that
        // moment. Syncing again with the flag unchanged is how a test imitates a repeated time
        // update.
        engine.playing = playing;
        vm->syncFromSharedPlayer();
    }
    // Lets the controller's debounce pass between two requests.
    void pass() { clock.advanceSeconds(1); }

    // The order of these members matters. The controller and the progress manager hold plain
    // pointers into the ones above them, and members are destroyed from the last to the first, so
    // vm goes first, then progress, then what they point to.
    FakeClock clock;
    FakeEngine engine;
    FakeSource source;
    TempStores stores;
    ExternalPlayerService external;
    std::unique_ptr<MovieProgressManager> progress;
    std::unique_ptr<PlayerViewModel> vm;
};

// Seasons handed over directly, optionally after a delay or as a failure.
struct Loader
{
    QList<Season> seasons;
    int delayMs = 0;
    bool fail = false;
    int calls = 0;

    // The returned function points back to this Loader, so the Loader has to outlive the sheets
    // that use it. The fields are read when a load starts: a change made after fn() still counts
    // for the next load.
    SeriesSheetModel::SeasonLoader fn()
    {
        return [this](const Series &) -> QCoro::Task<QList<Season>> {
            ++calls;
            // All fields are copied before the first suspension. A coroutine lambda's captures
            // live in the lambda object, not in the coroutine's frame, and
            // closedSheetLeavesNothingBehind destroys the sheet that holds the lambda during the
            // sleep. Reading a field through this after the co_await could then use a dead object;
            // the local copies stay valid.
            const int wait = delayMs;
            const bool failing = fail;
            const QList<Season> result = seasons;
            if (wait > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
            // Checked after the sleep, so a failure can be delayed too. It also wins over the
            // seasons set: keptListFilledInPlace sets both and gets the failure.
            if (failing)
                throw Error(QStringLiteral("no seasons"));
            co_return result;
        };
    }
};

// Reads through data() and the title role, as a view would, so the result is what the rows show,
// in row order. A model without rows gives an empty list.
QStringList titles(const SeriesEpisodeListModel *model)
{
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->data(model->index(i), SeriesEpisodeListModel::TitleRole).toString();
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared, once for each row where a _data slot
// exists. The sheet points into the player, the loader and the registry, so a test declares those
// first and the sheet after them; it is then destroyed before them. Only keptListGoingFirst has
// something the sheet uses go earlier, on purpose.
class SeriesSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // With PATH pointing to an empty directory, a search for programs through it finds none,
        // so the results don't depend on what is installed on the machine. The change holds for
        // the whole process.
        m_emptyPath.reset(new QTemporaryDir);
        qputenv("PATH", m_emptyPath->path().toUtf8());
    }

    void seasonsSortedEpisodesInStoredOrder()
    {
        Player p;
        Loader l;
        // Stored as 3, 1, 2, so that the stored order differs from the order by number and the
        // list can be seen to keep the former.
        const Episode e3 = episode("Three", 3), e1 = episode("One", 1), e2 = episode("Two", 2);
        // Given as 3, 1, 2, 1. Sorted, index 0 is the season 1 with three episodes, index 1 the
        // one with "Dup", index 2 the empty season 2 and index 3 season 3.
        l.seasons = {season(3, {episode("C1", 1)}), season(1, {e3, e1, e2}), season(2, {}),
                     season(1, {episode("Dup", 1)})};
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), shortTimings());
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        QCOMPARE(m.seasonNumbers(), QVariantList({"1", "1", "2", "3"}));
        QCOMPARE(m.selectedSeasonIndex(), 0);
        // Equal numbers keep their order: the first season 1 is the one listed first.
        QCOMPARE(titles(m.episodes()), QStringList({"Three", "One", "Two"}));
        // The four include both seasons numbered 1 and the empty one. The expected text is built
        // by the language manager, so the check holds in whatever language is set.
        QCOMPARE(m.seasonsCountText(), LanguageManager::shared()->formatCount("series.seasons_count", 4));

        // The controller gets the season sorted by number: after "One" comes "Two".
        m.playEpisodeAt(1);
        QCOMPARE(m.selectedEpisode()->title, QString("One"));
        QTRY_COMPARE(p.vm->currentEpisodeTitle(), std::optional<QString>("One"));
        QCOMPARE(p.vm->nextEpisodeTitleText(), QString("Two"));

        // The argument is an index into the sorted seasons, not a season number. Index 2 is the
        // season without episodes, so the rows of season 1 have to go.
        m.selectSeason(2);
        QCOMPARE(m.episodes()->rowCount(), 0);
        // An index beyond the last season, here 3, is ignored and the selection stays where it
        // was.
        m.selectSeason(9);
        QCOMPARE(m.selectedSeasonIndex(), 2);
    }

    void failedOrEmptyLoadShowsTheEmptyStateAndStaysOpen_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("failure") << true;
        QTest::newRow("no seasons") << false;
    }
    void failedOrEmptyLoadShowsTheEmptyStateAndStaysOpen()
    {
        QFETCH(bool, fail);
        Player p;
        Loader l;
        // When not failing, the loader returns its empty list. Both rows must end alike: loading
        // over, no seasons and -1 as the selected index.
        l.fail = fail;
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), shortTimings());
        QSignalSpy closed(&m, &SeriesSheetModel::closeRequested);
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        QVERIFY(m.seasonNumbers().isEmpty());
        QCOMPARE(m.selectedSeasonIndex(), -1);
        QCOMPARE(m.seasonsCountText(), QString());
        // Nothing was asked to play: the user closes it.
        QTest::qWait(400);
        QCOMPARE(closed.size(), 0);
        QVERIFY(m.isOpen());
    }

    // The sheet stays while the user reads; only a play request arms its
    // closing, for when nothing plays after it.
    void autoCloseIsArmedByAPlayRequest()
    {
        Player p;
        Loader l;
        // The load ends about 100 ms after opening and the test then waits 400 ms, so the 150 ms
        // auto-close would have shown whether it was counted from the opening or from the end of
        // the load.
        l.delayMs = 100;
        l.seasons = {season(1, {episode("One", 1)})};
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), shortTimings());
        QSignalSpy closed(&m, &SeriesSheetModel::closeRequested);
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        QCOMPARE(m.episodes()->rowCount(), 1);
        QTest::qWait(400); // well past the shortened auto-close
        QCOMPARE(closed.size(), 0);
        // Asked to play, and the engine never reports playing: it closes.
        m.playEpisodeAt(0);
        // Makes sure the request reached the engine first. Otherwise the close below could not be
        // told from one that follows a request never made.
        QTRY_COMPARE(p.engine.played.size(), 1);
        QTRY_COMPARE(closed.size(), 1);
    }

    void stayOpenWhilePlayingAtAutoClose()
    {
        Player p;
        // Playing before the sheet exists, so the sheet sees no change to playing, only the state
        // it finds. The 300 ms wait below is twice the auto-close.
        p.setPlaying(true);
        Loader l;
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), shortTimings());
        QSignalSpy closed(&m, &SeriesSheetModel::closeRequested);
        m.open(makeSeries());
        QTest::qWait(300);
        QCOMPARE(closed.size(), 0);
        QVERIFY(m.isOpen());
    }

    void closesShortlyAfterTheRequestedEpisodePlays()
    {
        Player p;
        Loader l;
        l.seasons = {season(1, {episode("One", 1), episode("Two", 2)})};
        SeriesSheetTimings t = shortTimings();
        // Puts the auto-close far away, so that the close seen here is the one that follows
        // playback, after 80 ms. That delay also leaves time to check that nothing closes at once.
        t.autoCloseMs = 5000;
        t.dismissMs = 80;
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), t);
        QSignalSpy closed(&m, &SeriesSheetModel::closeRequested);
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        m.playEpisodeAt(0);
        QTRY_COMPARE(p.vm->currentEpisodeTitle(), std::optional<QString>("One"));
        p.setPlaying(true);
        // Time updates re-send the same value: not a change.
        p.vm->syncFromSharedPlayer();
        QCOMPARE(closed.size(), 0);
        QTRY_COMPARE(closed.size(), 1);
        // Longer than the 80 ms delay, so a second dismissal started by the repeated sync would
        // show up as a second signal.
        QTest::qWait(100);
        QCOMPARE(closed.size(), 1);
    }

    // The sheet shows the player's own offer (the one the player's places
    // show), and its buttons are the player's.
    void offerIsThePlayersOne()
    {
        Player p;
        Loader l;
        l.seasons = {season(1, {episode("Three", 3), episode("One", 1), episode("Two", 2)})};
        SeriesSheetTimings t = shortTimings();
        // Both ways of closing are put off, so the sheet is still open while the offer is shown
        // and cancelled.
        t.autoCloseMs = t.dismissMs = 5000;
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), t);
        QSignalSpy offers(&m, &SeriesSheetModel::autoplayChanged);
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        m.playEpisodeAt(1); // "One"
        QTRY_COMPARE(p.vm->currentEpisodeTitle(), std::optional<QString>("One"));
        QVERIFY(!m.showAutoplayBanner());

        // Near the end the player offers "Two"; the sheet shows that offer.
        p.engine.vod = true;
        // Set together with vod before setPlaying(), whose sync makes the controller look at the
        // engine. At 98 % of the episode the next one is offered.
        p.engine.pos = 0.98f;
        p.setPlaying(true);
        QTRY_VERIFY(p.vm->showAutoplayBanner());
        QVERIFY(m.showAutoplayBanner());
        QVERIFY(!offers.isEmpty());
        QCOMPARE(m.pendingNextEpisode()->title, QString("Two"));
        QCOMPARE(m.pendingEpisodeText(), QString("Ep. 2: Two"));
        // Compared with the player's own value and not with a number: the sheet must not run a
        // countdown of its own.
        QCOMPARE(m.autoplayCountdown(), p.vm->autoplayCountdown());
        // Cancelling here cancels the player's offer: there is only one.
        m.cancelNextEpisodeOffer();
        QVERIFY(!p.vm->showAutoplayBanner());
        // Checked without waiting, so the sheet has to follow the player's cancelled offer at
        // once, not on a later pass of the event loop.
        QVERIFY(!m.showAutoplayBanner());
        QVERIFY(!m.pendingNextEpisode());
    }

    // The player is handed every season in order, so the offer after a
    // season's last episode is the next season's first, past an empty one.
    void nextEpisodeCrossesSeasons_data()
    {
        QTest::addColumn<bool>("secondSeasonEmpty");
        QTest::addColumn<QString>("offered");
        QTest::newRow("next season's lowest number") << false << "S2E1";
        QTest::newRow("empty next season: the one after") << true << "S3E1";
    }
    void nextEpisodeCrossesSeasons()
    {
        QFETCH(bool, secondSeasonEmpty);
        QFETCH(QString, offered);
        Player p;
        Loader l;
        // Number 2 is stored first, so "S2E1" can only be offered if the next season is sorted by
        // number; in stored order it would be "S2E2".
        QList<Episode> second = {episode("S2E2", 2), episode("S2E1", 1)};
        l.seasons = {season(3, {episode("S3E1", 1)}), season(1, {episode("S1E1", 1), episode("S1E2", 2)}),
                     season(2, secondSeasonEmpty ? QList<Episode>() : second)};
        SeriesSheetTimings t = shortTimings();
        t.autoCloseMs = t.dismissMs = 5000;
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), t);
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        m.playEpisodeAt(1); // S1E2, the last of season 1
        QTRY_COMPARE(p.vm->currentEpisodeTitle(), std::optional<QString>("S1E2"));
        // The next episode is known as soon as "S1E2" is current, before the position is near the
        // end. With season 2 empty the order handed over is S1E1, S1E2, S3E1, so "S3E1" follows.
        QCOMPARE(p.vm->nextEpisodeTitleText(), offered);
        p.engine.vod = true;
        p.engine.pos = 0.98f;
        p.setPlaying(true);
        QTRY_VERIFY(m.showAutoplayBanner());
        QCOMPARE(m.pendingNextEpisode()->title, offered);
        // Played now: the offered episode starts, whether or not the sheet is still there.
        m.playPendingEpisode();
        m.close();
        // The test has not moved the fake clock since "S1E2" was asked for, so the new request
        // would still be within the 500 ms debounce. The sheet is closed by now: the request has
        // to outlive close().
        p.pass();
        QTRY_COMPARE(p.vm->currentEpisodeTitle(), std::optional<QString>(offered));
    }

    // A click always plays its episode: one the player drops (a request
    // too soon after the last) is asked again; a double click plays once.
    void clickAlwaysPlaysItsEpisode()
    {
        Player p;
        Loader l;
        l.seasons = {season(1, {episode("One", 1), episode("Two", 2)})};
        SeriesSheetTimings t = shortTimings();
        t.autoCloseMs = t.dismissMs = 5000;
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), t);
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        m.playEpisodeAt(0);
        m.playEpisodeAt(0); // the second click of a double click
        QTRY_COMPARE(p.engine.played.size(), 1);
        m.playEpisodeAt(1); // within the player's 0.5 s
        // Real time for several retries at 20 ms. They stay refused, because the debounce follows
        // the fake clock and only pass() moves that.
        QTest::qWait(100);
        QCOMPARE(p.engine.played.size(), 1);
        // The selection follows the click at once, although the player has not accepted the
        // episode yet.
        QCOMPARE(m.selectedEpisode()->title, QString("Two"));
        p.pass();
        QTRY_COMPARE(p.engine.played.size(), 2);
        QTRY_COMPARE(p.vm->currentEpisodeTitle(), std::optional<QString>("Two"));
        QCOMPARE(p.engine.played.last().path(), QString("/series/u/p/Two.mkv"));
        // Retrying has to stop once the episode is accepted; a retry still running would add a
        // third entry within these 100 ms.
        QTest::qWait(100);
        QCOMPARE(p.engine.played.size(), 2);
    }

    // Something else pausing and playing again while the user reads does not
    // close the sheet; only the episode asked for here does.
    void otherPlaybackLeavesItOpen()
    {
        Player p;
        p.vm->playChannel(makeChannel("News", "5"));
        p.setPlaying(true);
        Loader l;
        l.seasons = {season(1, {episode("One", 1)})};
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), shortTimings());
        QSignalSpy closed(&m, &SeriesSheetModel::closeRequested);
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        p.setPlaying(false);
        p.setPlaying(true);
        // Longer than both the 40 ms dismissal and the 150 ms auto-close, so either one started by
        // the pause and resume above would have closed the sheet.
        QTest::qWait(200);
        QCOMPARE(closed.size(), 0);
    }

    void closedSheetLeavesNothingBehind()
    {
        Player p;
        Loader l;
        l.delayMs = 80;
        l.seasons = {season(1, {episode("One", 1)})};
        SeriesSheetTimings t = shortTimings();
        t.dismissMs = 60;
        t.autoCloseMs = 5000;
        // Held by pointer so that it can be destroyed in the middle of the test, while its 80 ms
        // load is still sleeping.
        auto first = std::make_unique<SeriesSheetModel>(l.fn(), nullptr, p.vm.get(), t);
        first->open(makeSeries());
        // The first sheet goes while its load and a dismissal are pending.
        p.setPlaying(true);
        first->close();
        first.reset();
        // Changes the playing state after the sheet is gone. A connection or timer it left behind
        // would now act on a destroyed object.
        p.setPlaying(false);

        SeriesSheetModel second(l.fn(), nullptr, p.vm.get(), t);
        QSignalSpy closed(&second, &SeriesSheetModel::closeRequested);
        second.open(makeSeries());
        // Past the 80 ms load of both sheets and the 60 ms dismissal, so anything left over from
        // the first would have reached the second. The one row checked below comes from the second
        // sheet's own load.
        QTest::qWait(200);
        QCOMPARE(closed.size(), 0);
        QCOMPARE(second.episodes()->rowCount(), 1);
    }

    // The sheet keeps one list between openings: its rows are changed in
    // place, never reset, and end as the selected season whatever they held.
    void keptListFilledInPlace_data()
    {
        QTest::addColumn<QStringList>("held");  // "" is a blank row made ahead
        QTest::addColumn<QStringList>("season"); // empty: the load fails
        QTest::newRow("blank rows, fewer episodes") << QStringList({"", "", "", ""}) << QStringList({"A", "B"});
        QTest::newRow("blank rows, more episodes") << QStringList({"", ""}) << QStringList({"A", "B", "C"});
        QTest::newRow("an earlier series, as many") << QStringList({"X", "Y"}) << QStringList({"A", "B"});
        QTest::newRow("an earlier series, failed load") << QStringList({"X", "Y"}) << QStringList();
        QTest::newRow("empty list") << QStringList() << QStringList({"A"});
    }
    void keptListFilledInPlace()
    {
        QFETCH(QStringList, held);
        QFETCH(QStringList, season);
        Player p;
        SeriesEpisodeListModel kept;
        // Watches the list through the whole test and reports a wrong row signal, such as an
        // insertion announced with the wrong range, as a test failure.
        QAbstractItemModelTester tester(&kept, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Episode> before;
        // An empty title becomes a default Episode, the blank row. The others are numbered by
        // position, starting at 1.
        for (const QString &t : held)
            before << (t.isEmpty() ? Episode() : episode(t, before.size() + 1));
        kept.setEpisodes(before);
        Loader l;
        // An empty season column stands for the failed load, after which the rows held before must
        // be gone as well.
        l.fail = season.isEmpty();
        QList<Episode> episodes;
        for (const QString &t : season)
            episodes << episode(t, episodes.size() + 1);
        // The :: is needed because the fetched column named season hides the helper function of
        // that name.
        l.seasons = {::season(1, episodes), ::season(2, {episode("Other", 1)})};
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), shortTimings());
        m.setEpisodeList(&kept);
        // Created after the list was given its first rows, so only what the sheet does to it is
        // counted.
        QSignalSpy resets(&kept, &QAbstractItemModel::modelReset);
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        QCOMPARE(m.episodes(), &kept);
        QCOMPARE(titles(&kept), season);
        m.selectSeason(1);
        // After a failed load there is no season with index 1, so the selection is ignored and the
        // list stays empty.
        QCOMPARE(titles(&kept), season.isEmpty() ? QStringList() : QStringList({"Other"}));
        QCOMPARE(resets.size(), 0);
        if (!season.isEmpty()) {
            // A card plays the episode of its row as it is now.
            m.playEpisodeAt(0);
            // Row 0 held "A" when the load ended and "Other" after the season changed. The row has
            // to be looked up at the click, not remembered from when it was first filled.
            QCOMPARE(m.selectedEpisode()->title, QString("Other"));
        }
    }

    // A replaced opening, closed, does not fill the list the next one shows.
    void replacedOpeningLeavesTheKeptListAlone()
    {
        Player p;
        SeriesEpisodeListModel kept;
        Loader slow;
        slow.delayMs = 80;
        slow.seasons = {season(1, {episode("Old", 1)})};
        Loader quick;
        // Two episodes against the single "Old", so a late fill by the first sheet would change
        // the number of rows as well as the titles.
        quick.seasons = {season(1, {episode("New", 1), episode("New 2", 2)})};
        SeriesSheetModel first(slow.fn(), nullptr, p.vm.get(), shortTimings());
        first.setEpisodeList(&kept);
        first.open(makeSeries());
        SeriesSheetModel second(quick.fn(), nullptr, p.vm.get(), shortTimings());
        second.setEpisodeList(&kept);
        first.close();
        second.open(makeSeries(QStringLiteral("Other")));
        QTRY_VERIFY(!second.isLoadingSeasons());
        // Outlasts the 80 ms of the slow load. The first sheet still exists then, so it is close()
        // alone that has to keep its result out of the shared list.
        QTest::qWait(150);
        QCOMPARE(titles(&kept), QStringList({"New", "New 2"}));
    }

    // The list handed in may go first: the opening falls back on its own.
    void keptListGoingFirst()
    {
        Player p;
        Loader l;
        l.seasons = {season(1, {episode("A", 1)})};
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), shortTimings());
        auto kept = std::make_unique<SeriesEpisodeListModel>();
        m.setEpisodeList(kept.get());
        kept.reset();
        // Checked before open(), since a view may ask for the list at that point already; the
        // destroyed one must not be returned.
        QVERIFY(m.episodes() != nullptr);
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        QCOMPARE(titles(m.episodes()), QStringList({"A"}));
    }

    // Cards draw their hover from their own row's role.
    void hoverIsTheRowsRole()
    {
        Player p;
        Loader l;
        l.seasons = {season(1, {episode("A", 1), episode("B", 2), episode("C", 3)}), season(2, {episode("D", 1)})};
        SeriesSheetModel m(l.fn(), nullptr, p.vm.get(), shortTimings());
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        SeriesEpisodeListModel *rows = m.episodes();
        // Collects all rows whose role is set, so two cards hovered at once would show as two
        // entries.
        auto hovered = [rows] {
            QList<int> out;
            for (int i = 0; i < rows->rowCount(); ++i)
                if (rows->data(rows->index(i), SeriesEpisodeListModel::HoveredRole).toBool())
                    out << i;
            return out;
        };
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        m.setEpisodePointer(0, true);
        // The pointer enters row 2 before row 0 has reported leaving. The new row takes over the
        // hover, and the late leave of row 0 must not clear it.
        m.setEpisodePointer(2, true);
        QCOMPARE(hovered(), QList<int>({2}));
        QCOMPARE(m.hoveredEpisodeRow(), 2);
        // Leaving a card the pointer already left changes nothing.
        m.setEpisodePointer(0, false);
        QCOMPARE(hovered(), QList<int>({2}));
        QCOMPARE(changed.size(), 3); // row 0 on, row 0 off, row 2 on
        m.setEpisodePointer(2, false);
        QCOMPARE(hovered(), QList<int>());
        m.setEpisodePointer(1, true);
        // The hover is on row 1, but season 2 has one row only. Kept, the index would point past
        // the end, so changing the season resets it to -1.
        m.selectSeason(1);
        QCOMPARE(hovered(), QList<int>());
        QCOMPARE(m.hoveredEpisodeRow(), -1);
    }

    void cardTexts_data()
    {
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QVariant() << "";
        QTest::newRow("59 minutes") << QVariant(59) << "59 min";
        QTest::newRow("90 minutes") << QVariant(90) << "90 min";
        QTest::newRow("0") << QVariant(0) << "0 min";
    }
    void cardTexts()
    {
        QFETCH(QVariant, minutes);
        QFETCH(QString, text);
        // The expected texts are English. The language manager is shared, so this setting stays
        // for the tests that run later in the process.
        LanguageManager::shared()->setLanguage("en");
        // An invalid variant becomes nullopt, which keeps an unknown length apart from a length of
        // 0: the first shows nothing, the second "0 min". Minutes are not turned into hours, so 90
        // stays "90 min".
        const std::optional<qint64> m = minutes.isValid() ? std::optional<qint64>(minutes.toLongLong()) : std::nullopt;
        QCOMPARE(seriestexts::durationText(m), text);
    }

    void episodeCardTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name, dash, number") << "Harbour Lights - S01E01 - Pilot" << "Harbour Lights"
                                            << "S01E01 - Pilot";
        QTest::newRow("name and number only") << "Harbour Lights S1E1" << "Harbour Lights" << "S1E1";
        QTest::newRow("other case, colon") << "HARBOUR LIGHTS: S2E3" << "Harbour Lights" << "S2E3";
        QTest::newRow("no name in front") << "Pilot" << "Harbour Lights" << "Pilot";
        QTest::newRow("the name alone stays") << "Harbour Lights" << "Harbour Lights" << "Harbour Lights";
        QTest::newRow("a longer word stays") << "Harbour Lightship S1E1" << "Harbour Lights"
                                             << "Harbour Lightship S1E1";
        QTest::newRow("no series name") << "Show - S1E1" << "" << "Show - S1E1";
    }
    // The series name is dropped from the front, whatever its case, together with the separator
    // after it, but only if a whole word ends there and something remains. "Harbour Lightship"
    // begins with the letters of "Harbour Lights"; a plain prefix check would leave "hip S1E1".
    void episodeCardTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, series);
        QTEST(seriestexts::episodeCardTitle(title, series), "shown");
    }

    void headerTexts()
    {
        // One decimal, rounded: 7.46 becomes "7.5". Zero, a negative value and no value give an
        // empty text, so no rating is shown for them.
        QCOMPARE(seriestexts::ratingText(7.46), QString("7.5"));
        QCOMPARE(seriestexts::ratingText(0.0), QString());
        QCOMPARE(seriestexts::ratingText(std::nullopt), QString());
        QCOMPARE(seriestexts::ratingText(-1.0), QString());
        QCOMPARE(seriestexts::yearText(2019), QString("2019"));
        QCOMPARE(seriestexts::genresText({"Drama", "Crime"}), QString("Drama  \u00B7  Crime"));
        // The badge is written with a capital S, the count pill below in lower case: they are two
        // separate texts, each with its own singular.
        QCOMPARE(seriestexts::seasonBadgeText(1), QString("1 Season"));
        QCOMPARE(seriestexts::seasonBadgeText(12), QString("12 Seasons"));
        // The sheet's count pill: one season is singular.
        QCOMPARE(seriestexts::seasonsCountText(1), QString("1 season"));
        QCOMPARE(seriestexts::seasonsCountText(4), QString("4 seasons"));
    }

    // ---- the real source manager on a loopback Xtream server -----------------
    void seasonsFromTheXtreamServer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("seasons");
        QTest::newRow("recorded reply") << "recorded" << QStringList({"1", "2"});
        QTest::newRow("500") << "500" << QStringList();
        QTest::newRow("html") << "html" << QStringList();
    }
    void seasonsFromTheXtreamServer()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, seasons);
        XtreamFixture web;
        // The three answers are a good reply, a server error and a page that is not JSON. The last
        // two must both end as an empty list, with loading over.
        if (answer == "recorded")
            web.overrides.insert("get_series_info", readData("xtream_series_info.json"));
        else if (answer == "500")
            web.failing.insert("get_series_info");
        else
            web.overrides.insert("get_series_info", "<html><body>Maintenance</body></html>");
        Registry r;
        r.sources->switchSource(UserSource::create(
            "Home", SourceType::xtream("demo", "secret", web.baseUrl()), r.clock.now()));
        Player p;
        // Without a loader function the sheet asks the source manager for the seasons. The player
        // keeps its own fake source, so it does not affect this request.
        SeriesSheetModel m({}, r.sources.get(), p.vm.get(), shortTimings());
        m.open(makeSeries());
        QTRY_VERIFY_WITH_TIMEOUT(!m.isLoadingSeasons(), 5000);
        QStringList got;
        for (const QVariant &v : m.seasonNumbers())
            got << v.toString();
        QCOMPARE(got, seasons);
        if (answer == "recorded") {
            // Stored order within the season; the ids of the request are the series'.
            QCOMPARE(titles(m.episodes()), QStringList({"Lantern", "Arrival"}));
            QVERIFY(web.server.lastRequest().target.contains("series_id=77"));
        }
    }

    void m3uSourceSendsNothing()
    {
        FixtureServer web;
        QVERIFY(web.listen());
        Registry r;
        r.sources->switchSource(UserSource::create("List", SourceType::m3u(web.baseUrl() + "/list.m3u"), r.clock.now()));
        // Forgets what switching the source may have requested, so the count below covers the
        // sheet alone.
        web.clearRequests();
        Player p;
        SeriesSheetModel m({}, r.sources.get(), p.vm.get(), shortTimings());
        m.open(makeSeries());
        QTRY_VERIFY(!m.isLoadingSeasons());
        QVERIFY(m.seasonNumbers().isEmpty());
        QCOMPARE(web.requestCount(), 0);
    }

    void heartIsTheStoredFavourite()
    {
        Registry r;
        Player p;
        // One series for both openings, because the favourite is stored under a key made from it.
        const Series s = makeSeries();
        Loader l;
        {
            SeriesSheetModel m(l.fn(), r.sources.get(), p.vm.get(), shortTimings());
            m.open(s);
            QVERIFY(!m.isFavorite());
            m.toggleFavorite();
            QVERIFY(m.isFavorite());
        }
        // Read from the store once the first sheet is gone. The second sheet has no state of its
        // own yet, so its heart has to come from the favourites kept outside it.
        const QJsonArray stored = r.store()->jsonValue("favSer_default").toArray();
        QCOMPARE(stored, QJsonArray({SourceManager::seriesFavoriteKey("default", s)}));
        SeriesSheetModel again(l.fn(), r.sources.get(), p.vm.get(), shortTimings());
        again.open(s);
        QVERIFY(again.isFavorite());
        again.toggleFavorite();
        QVERIFY(!again.isFavorite());
        // Taking the heart back removes the entry from the stored list; it is not kept with a
        // flag.
        QVERIFY(r.store()->jsonValue("favSer_default").toArray().isEmpty());
    }

private:
    // Kept for the life of the test object, because QTemporaryDir deletes its directory when
    // destroyed and PATH still points there.
    std::unique_ptr<QTemporaryDir> m_emptyPath;
};

// The main function supplies the application object and event loop that the timers and coroutines
// need. The moc file is included below because the Q_OBJECT class is defined in this .cpp and not
// in a header.
QTEST_MAIN(SeriesSheetTest)
#include "tst_series_sheet.moc"

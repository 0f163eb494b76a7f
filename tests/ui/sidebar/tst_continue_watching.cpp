/*
 * Checks the row of resume points: which ones it lists, how it marks those of another server, and
 * what happens when one is resumed or removed. ResumeRig saves points while one of two loopback
 * servers is connected, and a ContinueWatchingModel built from its dependencies presents them.
 * Resuming goes from the model through the player controller to a fake engine, which records the
 * addresses played and the seeks made. The server connected at the time of a save becomes part of
 * the point, so the order of save() and connect() calls decides what a test sees. Connecting,
 * playing and seeking finish later, hence the waiting checks.
 */
#include "SidebarFixtures.h"

#include "parental/ContentLock.h"
#include "ui/sidebar/ContinueWatchingModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Two saved Xtream servers on loopback, the real progress manager, and the
// player controller on the fake engine with the real source adapter.
struct ResumeRig
{
    ResumeRig()
    {
        // Both servers offer the same catalogue, so a stream id alone cannot tell which of them a
        // point belongs to.
        MainCatalogue::serve(a);
        MainCatalogue::serve(b);
        const QDateTime now = registry.clock.now();
        await(registry.servers->addServer(xtreamServer("Alpha", a.baseUrl(), now)));
        await(registry.servers->addServer(xtreamServer("Beta", b.baseUrl(), now)));
        // The source is asked for on each call instead of being fixed here, so every point is tied
        // to the server connected at that moment.
        progress = std::make_unique<MovieProgressManager>(
            registry.store(), [this] { return registry.sources->currentSource(); }, &registry.clock);
        playSource = std::make_unique<SourceManagerPlaybackSource>(registry.sources.get(), registry.servers.get(),
                                                                   &registry.clock);
        PlayerViewModel::Dependencies pd;
        pd.engine = &engine;
        pd.source = playSource.get();
        pd.progress = progress.get();
        pd.store = registry.store();
        pd.clock = &registry.clock;
        // The delays shrink to a fiftieth to keep the tests short. Debounce and minimum switch
        // interval are then set to zero, so that a play request is not held back or dropped for
        // following another too closely.
        pd.timings = PlayerTimings().scaled(0.02);
        pd.timings.playDebounceMs = 0;
        pd.timings.minSwitchIntervalMs = 0;
        player = std::make_unique<PlayerViewModel>(std::move(pd));
    }

    // Returns a copy, so the result stays valid when connecting or deleting changes the server
    // list.
    Server server(const QString &name) const
    {
        for (const Server &s : registry.servers->servers())
            if (s.name == name)
                return s;
        qFatal("no server");
    }
    void connect(const QString &name)
    {
        const Server s = server(name);
        await(registry.servers->connectAnyway(s));
        // The content load starts on a timer: wait for the whole catalogue.
        if (!waitFor([this] {
                // The counts are the full size of the catalogue and have to change along with it,
                // or every connect() ends in qFatal. They are not enough alone, since a load may
                // still be running when they match.
                return registry.sources->movies().size() == 6 && registry.sources->series().size() == 4
                    && !registry.sources->isLoadRunning();
            }))
            qFatal("catalogue not loaded");
    }
    // A resume point saved while `name` was the connected server.
    void save(const QString &name, const QString &streamId, double position, double duration,
              bool withUrl = true, bool withItemId = true)
    {
        // Connecting comes first because the point takes its server from the current source. That
        // server stays connected afterwards, so a test that needs the other one has to switch
        // back.
        connect(name);
        const QString base = name == "Alpha" ? a.baseUrl() : b.baseUrl();
        const QUrl url(base + "/movie/demo/secret/" + streamId + ".mp4");
        // The key is built from the server address and the numeric stream id, so stream 503 on
        // Alpha and on Beta gives two separate points.
        progress->saveProgress(MovieProgressManager::progressKey(base, streamId.toLongLong()), "Movie " + streamId,
                               position, duration, QUrl("http://127.0.0.1:9/p.jpg"),
                               withUrl ? std::optional<QUrl>(url) : std::nullopt,
                               withItemId ? std::optional<QString>(streamId) : std::nullopt);
        progress->flush();
    }
    SidebarDependencies deps()
    {
        // Parental control and lock are left out. The test for locked categories adds them to its
        // own copy.
        SidebarDependencies d;
        d.sources = registry.sources.get();
        d.servers = registry.servers.get();
        d.progress = progress.get();
        d.player = player.get();
        d.language = registry.language.get();
        d.clock = &registry.clock;
        return d;
    }
    QString connectedName() const
    {
        for (const Server &s : registry.servers->servers())
            if (s.isConnected)
                return s.name;
        // An empty name means that no server is connected.
        return {};
    }
    QString currentAddress() const
    {
        const auto src = registry.sources->currentSource();
        // Empty when there is no source or when it is not an Xtream one.
        return src && src->type.asXtream() ? src->type.asXtream()->serverURL : QString();
    }
    // The engine reports the movie running with this length; the start
    // position is applied then.
    void engineRuns(double lengthSeconds)
    {
        // Only fields are set and no signal is sent, so the controller notices on its own schedule
        // and the callers wait for the seek.
        engine.playing = true;
        engine.playerPlaying = true;
        engine.lengthMs = qint64(lengthSeconds * 1000);
    }

    XtreamFixture a;
    XtreamFixture b;
    Registry registry;
    std::unique_ptr<MovieProgressManager> progress;
    std::unique_ptr<SourceManagerPlaybackSource> playSource;
    // The engine is declared before the player that holds a pointer to it, so it is destroyed
    // after it. The progress manager and the source adapter stand above the player for the same
    // reason.
    FakeEngine engine;
    std::unique_ptr<PlayerViewModel> player;
};

int rowOf(const ContinueWatchingModel &m, const QString &title)
{
    for (int i = 0; i < m.rowCount(); ++i)
        if (m.index(i).data(ContinueWatchingModel::TitleRole).toString() == title)
            return i;
    // With -1 the model index is invalid and its data empty, so a missing title shows up as a
    // failed comparison.
    return -1;
}

} // namespace

class TestContinueWatching : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndForeignMarks()
    {
        ResumeRig rig;
        // Alpha is saved second, which makes its point the newest and leaves Alpha connected, so
        // Beta's point is the foreign one.
        rig.save("Beta", "503", 600, 6000);
        rig.save("Alpha", "501", 1200, 6000);
        ContinueWatchingModel model(rig.deps());
        QCOMPARE(model.rowCount(), 2);
        // Newest first.
        QCOMPARE(model.index(0).data(ContinueWatchingModel::TitleRole).toString(), QString("Movie 501"));
        const QModelIndex alpha = model.index(rowOf(model, "Movie 501"));
        const QModelIndex beta = model.index(rowOf(model, "Movie 503"));
        QCOMPARE(alpha.data(ContinueWatchingModel::ForeignRole).toBool(), false);
        QCOMPARE(beta.data(ContinueWatchingModel::ForeignRole).toBool(), true);
        QCOMPARE(beta.data(ContinueWatchingModel::SourceNameRole).toString(), QString("Beta"));
        // 600 of 6000 seconds is 0.1. As text, 600 s is 10:00 and 6000 s is 1:40:00.
        QCOMPARE(beta.data(ContinueWatchingModel::PercentageRole).toDouble(), 0.1);
        QCOMPARE(beta.data(ContinueWatchingModel::PositionTextRole).toString(), QString("10:00 / 1:40:00"));
        QCOMPARE(beta.data(ContinueWatchingModel::PosterRole).toString(), QString("http://127.0.0.1:9/p.jpg"));

        // A reconnect makes a new source id: the point is still not foreign.
        rig.connect("Alpha");
        // Rows are looked up again by title after each switch, because the indexes taken earlier
        // are not persistent and may be outdated once the model updates.
        QCOMPARE(model.index(rowOf(model, "Movie 501")).data(ContinueWatchingModel::ForeignRole).toBool(), false);

        // The other server connected: the marks swap.
        rig.connect("Beta");
        QCOMPARE(model.index(rowOf(model, "Movie 501")).data(ContinueWatchingModel::ForeignRole).toBool(), true);
        QCOMPARE(model.index(rowOf(model, "Movie 503")).data(ContinueWatchingModel::ForeignRole).toBool(), false);

        // A deleted server: named by its masked address.
        rig.registry.servers->deleteServer(rig.server("Alpha").id);
        QCOMPARE(model.index(rowOf(model, "Movie 501")).data(ContinueWatchingModel::SourceNameRole).toString(),
                 rig.a.baseUrl());
    }

    // A point of a movie in a locked category stays out of the row until the PIN.
    void lockedCategoryPointsAreLeftOut()
    {
        ResumeRig rig;
        rig.save("Alpha", "501", 600, 6000); // Heat, Action
        rig.save("Alpha", "503", 900, 6000); // Up, Drama
        FakeParental parental;
        // Categories are blocked by name but opened by id: Action is the name of the category that
        // is unlocked as 10 further down.
        parental.blockedVod = {QStringLiteral("Action")};
        ContentLock lock(&parental, rig.registry.sources.get());
        // The model comes after the lock and the parental control it points to, so it is destroyed
        // before them.
        SidebarDependencies d = rig.deps();
        d.parental = &parental;
        d.lock = &lock;
        ContinueWatchingModel model(d);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0).data(ContinueWatchingModel::TitleRole).toString(), QString("Movie 503"));
        // The list has to follow changed() by itself, as nothing else tells the model to look
        // again.
        parental.set([](FakeParental &p) { p.unlocked = true; });
        QCOMPARE(model.rowCount(), 2);
        parental.relock();
        QCOMPARE(model.rowCount(), 1);
        // Opened by PIN for this session under its id.
        parental.set([](FakeParental &p) { p.session.insert(QStringLiteral("10")); });
        QCOMPARE(model.rowCount(), 2);

        // An episode's point is judged by the series category it was saved with.
        parental.set([](FakeParental &p) { p.blockedSeries = {QStringLiteral("Crime")}; });
        // The point carries the category name Crime, the same text that blockedSeries holds, so it
        // can be judged without finding the episode in the catalogue.
        rig.progress->saveProgress("srv_ep_7", "Pilot", 600, 2700, std::nullopt, std::nullopt, QString("7"),
                                   ProgressCategory{"series", QString(), "Crime"});
        rig.progress->flush();
        // The two movies are still listed, since category 10 remains open for the session. Only
        // the episode is held back.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(rowOf(model, "Pilot"), -1);
        parental.set([](FakeParental &p) { p.unlocked = true; });
        QVERIFY(rowOf(model, "Pilot") >= 0);
    }

    // Every case plays from the saved second: the start position goes to the
    // controller (no delayed seek, no second resume prompt).
    void resume_data()
    {
        QTest::addColumn<QString>("savedOn");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<bool>("deleteBeta");
        QTest::addColumn<QString>("expect"); // catalogue, built, switched, unavailable
        QTest::addColumn<bool>("withItemId"); // false: found by its address alone
        QTest::newRow("movie in the catalogue") << "Alpha" << "502" << false << "catalogue" << true;
        // Without an item id, the stream has to be recognised from the saved address, and the
        // result must be the same catalogue movie.
        QTest::newRow("movie in the catalogue by address") << "Alpha" << "502" << false << "catalogue" << false;
        // Stream 599 is not in the catalogue, so a movie is built from the saved point and played
        // from its address.
        QTest::newRow("movie not in the catalogue") << "Alpha" << "599" << false << "built" << true;
        QTest::newRow("other server: connects it, then plays") << "Beta" << "503" << false << "switched" << true;
        // The point outlives its server. Resuming it must report an error and leave the present
        // connection alone.
        QTest::newRow("deleted server: not available") << "Beta" << "503" << true << "unavailable" << true;
    }
    void resume()
    {
        QFETCH(QString, savedOn);
        QFETCH(QString, stream);
        QFETCH(bool, deleteBeta);
        QFETCH(QString, expect);
        QFETCH(bool, withItemId);
        ResumeRig rig;
        rig.save(savedOn, stream, 600, 6000, true, withItemId);
        // save() may have left Beta connected. Every case has to start from Alpha, or the switch
        // would have nothing to do.
        rig.connect("Alpha");
        if (deleteBeta)
            rig.registry.servers->deleteServer(rig.server("Beta").id);
        ContinueWatchingModel model(rig.deps());
        QCOMPARE(model.rowCount(), 1);
        model.resume(0);

        if (expect == "unavailable") {
            // The error is checked without waiting, so resume() has to set it before it returns.
            QCOMPARE(rig.player->errorText(), QString("Movie failed: The source of this title is not available"));
            QCOMPARE(rig.connectedName(), QString("Alpha"));
            QCOMPARE(rig.currentAddress(), rig.a.baseUrl());
            QVERIFY(rig.engine.played.isEmpty());
            return;
        }
        // Connecting the other server takes time, so the play request may come well after resume()
        // has returned.
        QTRY_COMPARE(rig.engine.played.size(), 1);
        const QUrl played = rig.engine.played.last();
        QCOMPARE(played.path(), "/movie/demo/secret/" + stream + ".mp4");
        // A pending resume would mean that the viewer is asked again, although choosing the card
        // was already the answer.
        QVERIFY(!rig.player->hasPendingResume());
        if (expect == "catalogue") {
            QCOMPARE(rig.registry.sources->movies().size(), 6);
            // Stream 502 is the second movie of the catalogue. The player has to carry that
            // movie's own id, not the id of a copy built from the point.
            const Movie &m = rig.registry.sources->movies()[1];
            QCOMPARE(m.streamId.value_or(QString()), stream);
            QCOMPARE(rig.player->currentMovieId(), std::optional<QUuid>(m.id));
        } else {
            // A built movie has an id of its own, so it must match no catalogue entry. After a
            // switch this is checked against the new server's list.
            for (const Movie &m : rig.registry.sources->movies())
                QVERIFY(rig.player->currentMovieId() != std::optional<QUuid>(m.id));
        }
        if (expect == "switched") {
            QCOMPARE(rig.connectedName(), QString("Beta"));
            QCOMPARE(rig.currentAddress(), rig.b.baseUrl());
            // Both servers run on loopback and use the same paths, so only the port shows which
            // one is really playing.
            QCOMPARE(played.port(), rig.b.server.port());
        } else {
            QCOMPARE(rig.connectedName(), QString("Alpha"));
            QCOMPARE(played.port(), rig.a.server.port());
        }
        // The engine knows the length: the start is applied once, at 600 s.
        rig.engineRuns(6000);
        QTRY_COMPARE(rig.engine.seeks.size(), 1);
        // The engine takes a fraction of the length: 600 s of 6000 s is 0.1.
        QCOMPARE(rig.engine.seeks[0], 0.1f);
        // The wait gives a second, delayed seek time to appear. The check above would have passed
        // before it came.
        QTest::qWait(100);
        QCOMPARE(rig.engine.seeks.size(), 1);
    }

    // An episode resumed from the row plays on in its series as one started
    // from the series sheet: its seasons in order, the next episode named and
    // offered, and its own point keeps the series for the next resume.
    void episodePlaysOnInItsSeries()
    {
        ResumeRig rig;
        // Season 2 is listed before season 1, and episode 2 before episode 1, so the expected
        // order can only come from sorting.
        const QByteArray info = R"({"seasons":[],"info":{"name":"Breaking Bad"},"episodes":{
            "2":[{"id":"7003","episode_num":1,"title":"Season two","container_extension":"mp4"}],
            "1":[{"id":"7002","episode_num":2,"title":"Second","container_extension":"mp4"},
                 {"id":"7001","episode_num":1,"title":"First","container_extension":"mp4"}]}})";
        rig.a.overrides.insert("get_series_info", info);
        rig.connect("Alpha");
        const QString base = rig.a.baseUrl();
        const QString key = "srv_" + QUrl(base).host() + "_ep_7002";
        // The point has no poster and no category, but its last argument keeps the reference to
        // the series, which lets the other episodes be found.
        rig.progress->saveProgress(key, "Second", 600, 6000, std::nullopt,
                                   QUrl(base + "/series/demo/secret/7002.mp4"), QStringLiteral("7002"),
                                   std::nullopt, QStringLiteral("901"));
        rig.progress->flush();
        ContinueWatchingModel model(rig.deps());
        QCOMPARE(model.rowCount(), 1);
        model.resume(0);

        QTRY_COMPARE(rig.engine.played.size(), 1);
        QCOMPARE(rig.engine.played[0].path(), QString("/series/demo/secret/7002.mp4"));
        QCOMPARE(rig.player->currentEpisodeTitleText(), QString("Second"));
        // Second is the last episode of season 1, so the next one has to come from season 2.
        QCOMPARE(rig.player->nextEpisodeTitleText(), QString("Season two"));
        QStringList order;
        for (const Episode &e : rig.player->currentSeriesEpisodes())
            order << e.title;
        QCOMPARE(order, (QStringList{"First", "Second", "Season two"}));
        QVERIFY(!rig.player->hasPendingResume());
        rig.engineRuns(6000);
        QTRY_COMPARE(rig.engine.seeks.size(), 1);
        QCOMPARE(rig.engine.seeks[0], 0.1f);
    }

    // A point whose length was never known starts at its second, not at the end.
    void durationZero()
    {
        ResumeRig rig;
        rig.connect("Alpha");
        MovieProgress item;
        item.key = "k";
        item.title = "Odd";
        item.position = 600;
        // With no length there is no fraction to store, so the start must be handed over in
        // seconds and converted once the engine knows the length.
        item.duration = 0;
        // The saved address has its account parts masked. They have to be filled in from the
        // connected server, as the played path below shows.
        item.videoURL = QUrl(rig.a.baseUrl() + "/movie/***/***/598.mp4");
        item.source = ProgressSourceRef::from(*rig.registry.sources->currentSource());
        ContinueWatchingModel model(rig.deps());
        // The item is passed in directly and never saved, so the row plays no part here.
        model.resumeItem(item);
        QTRY_COMPARE(rig.engine.played.size(), 1);
        QCOMPARE(rig.engine.played[0].path(), QString("/movie/demo/secret/598.mp4"));
        rig.engineRuns(1200);
        QTRY_COMPARE(rig.engine.seeks.size(), 1);
        // The length comes from the engine, not from the point: 600 s of 1200 s is 0.5.
        QCOMPARE(rig.engine.seeks[0], 0.5f);
    }

    void withoutAddressNothingHappens()
    {
        ResumeRig rig;
        // The item id is still saved, but without an address the point cannot be played. Unlike a
        // deleted server, this gives no error, and Beta is not connected either.
        rig.save("Beta", "503", 600, 6000, /*withUrl=*/false);
        rig.connect("Alpha");
        ContinueWatchingModel model(rig.deps());
        QCOMPARE(model.rowCount(), 1);
        model.resume(0);
        // Nothing is expected to happen, so there is no state to wait for. The pause gives an
        // unwanted play or switch time to show.
        QTest::qWait(50);
        QVERIFY(rig.engine.played.isEmpty());
        QCOMPARE(rig.connectedName(), QString("Alpha"));
        QCOMPARE(rig.player->errorText(), QString());
    }

    void removeAndClearAll()
    {
        ResumeRig rig;
        rig.save("Alpha", "501", 600, 6000);
        rig.save("Alpha", "502", 600, 6000);
        rig.save("Alpha", "503", 600, 6000);
        ContinueWatchingModel model(rig.deps());
        QCOMPARE(model.rowCount(), 3);
        QSignalSpy count(&model, &ContinueWatchingModel::countChanged);
        // remove() takes a row number, which is looked up just before the call because rows shift
        // as points come and go.
        model.remove(rowOf(model, "Movie 502"));
        rig.progress->flush();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(rowOf(model, "Movie 502"), -1);
        model.clearAll();
        rig.progress->flush();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(rig.progress->allItems().isEmpty());
        // One point goes through remove() and two through clearAll(), which makes at least three
        // signals.
        QVERIFY(count.count() >= 3); // republished after each removal
    }

    // The periodic save of the playing item moves its position only: the rows
    // stay (a hovered card keeps its buttons); a new item resets the list.
    void positionSaveUpdatesInPlace()
    {
        ResumeRig rig;
        rig.save("Alpha", "501", 600, 6000);
        // 502 is saved last and is therefore already on top. Saving it again below keeps the
        // order, so no row has to move.
        rig.save("Alpha", "502", 600, 6000);
        ContinueWatchingModel model(rig.deps());
        QCOMPARE(model.rowCount(), 2);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        const QString base = rig.a.baseUrl();
        // Key, title, poster, address and item id repeat the earlier save, so only the position
        // differs, now 1200 s or 20:00.
        rig.progress->saveProgress(MovieProgressManager::progressKey(base, 502), "Movie 502", 1200, 6000,
                                   QUrl("http://127.0.0.1:9/p.jpg"),
                                   QUrl(base + "/movie/demo/secret/502.mp4"), QStringLiteral("502"));
        rig.progress->flush();
        QTRY_VERIFY(!changes.isEmpty());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model.index(rowOf(model, "Movie 502")).data(ContinueWatchingModel::PositionTextRole).toString(),
                 QString("20:00 / 1:40:00"));

        // The helper reconnects Alpha before it saves. The total must still be a single reset, so
        // only the new row may cause one.
        rig.save("Alpha", "503", 600, 6000);
        QTRY_COMPARE(model.rowCount(), 3);
        QCOMPARE(resets.count(), 1);
    }
};

QTEST_MAIN(TestContinueWatching)
#include "tst_continue_watching.moc"

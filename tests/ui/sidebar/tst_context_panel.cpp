/*
 * Checks the sidebar card that describes what is playing, with its live, movie and series parts.
 * Each test builds a ContextRig, creates a ContextPanelModel from its dependencies, starts content
 * through the player controller and sets the built-in player's state by hand. The controller
 * supplies what is playing, while the driven player supplies whether it is loading or running and
 * how far it has got. Guide data and movie enrichment come from the loopback server and a fake
 * lookup, so a test can let them arrive after playback has started. Functions ending in _data
 * supply the rows for the test of the same name.
 */
#include "SidebarFixtures.h"

#include "playback/SharedVLCPlayer.h"
#include "providers/xmltv/GuideFixtures.h"
#include "sources/EnrichmentLookup.h"
#include "ui/sidebar/ContextPanelModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The built-in player without libVLC: its state is set by hand.
class DrivenVlc final : public SharedVLCPlayer
{
public:
    DrivenVlc() : SharedVLCPlayer(options()) {}
    // Static because it is called to build the base class argument, before any member of this
    // object exists.
    static Options options()
    {
        Options o;
        o.createEngine = false;
        return o;
    }
    void loading(const QString &url) { play(QUrl(url), false, 1.0); }
    void playing(float position = 0)
    {
        handleStateChange(MediaState::Playing);
        publishPlaying(true);
        // Publishes against a made-up length of 1000 ms, so the time always agrees with the
        // position: 0.5 gives 500 of 1000.
        publishTime(int(position * 1000), 1000, position);
    }
    void stopped()
    {
        // Both flags have to drop. A player still loading would keep the card visible, as the row
        // for an opening channel expects.
        setLoading(false);
        publishPlaying(false);
    }
};

class FakeEnrichment final : public EnrichmentLookup
{
public:
    QHash<QString, VodEnrichment> entries;
    // The pointer leads into the hash, so the next put() may invalidate it. An unknown id gives
    // null, not an empty entry.
    const VodEnrichment *enrichment(const QString &id) const override
    {
        const auto it = entries.constFind(id);
        return it == entries.constEnd() ? nullptr : &*it;
    }
    void put(const QString &id, const VodEnrichment &e)
    {
        // The entry is stored before the signal goes out, so a listener that looks it up in its
        // handler gets the new facts.
        entries.insert(id, e);
        emit entryChanged(id);
    }
};

// The controller in main and the driven player are separate objects, and nothing here links them:
// starting content on one does not change the state of the other. Tests therefore move both. The
// dependencies point at members of this rig, so a panel must be declared after it and go away
// first.
struct ContextRig
{
    ContextRig()
    {
        SidebarDependencies d;
        d.sources = main.sources.get();
        d.player = main.player.get();
        d.vlc = &vlc;
        d.epg = main.epg.get();
        d.enrichment = &enrichment;
        d.clock = &main.clock;
        d.language = main.language.get();
        deps = d;
    }
    const Channel &channel(const QString &name) const
    {
        // The first match wins. The result is a reference to an element of the source manager's
        // list, so take a copy before changing fields or loading the catalogue again.
        for (const Channel &c : main.sources->channels())
            if (c.name == name)
                return c;
        qFatal("no channel");
    }
    const Movie &movie(const QString &title) const
    {
        for (const Movie &m : main.sources->movies())
            if (m.title == title)
                return m;
        qFatal("no movie");
    }
    void playEpisode(bool withNext)
    {
        Series s;
        s.id = QUuid::createUuid();
        s.title = "Sherlock";
        QList<Episode> list;
        for (int i = 1; i <= 2; ++i) {
            Episode e;
            e.id = QUuid::createUuid();
            e.title = QString("Episode %1").arg(i);
            e.videoURL = QUrl(QString("http://127.0.0.1:9/series/u/p/%1.mp4").arg(i));
            list.append(e);
        }
        // The first of the two episodes has a successor and the second has none, which is all that
        // withNext selects. The series is made up here and does not come from the catalogue.
        main.player->playEpisode(list[withNext ? 0 : 1], s, list);
    }

    MainRig main;
    DrivenVlc vlc;
    FakeEnrichment enrichment;
    SidebarDependencies deps;
};

} // namespace

class TestContextPanel : public QObject
{
    Q_OBJECT

private slots:
    void kindAndVisibility_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("engine"); // none, loading, playing
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("channel while opening") << "channel" << "loading" << int(ContextPanelModel::Live) << true;
        QTest::newRow("channel playing") << "channel" << "playing" << int(ContextPanelModel::Live) << true;
        // Kind and visibility are separate answers. The controller has a channel, so the kind is
        // Live, but the built-in player is idle, so the card stays hidden.
        QTest::newRow("channel in another player") << "channel" << "none" << int(ContextPanelModel::Live) << false;
        QTest::newRow("movie") << "movie" << "playing" << int(ContextPanelModel::Movie) << true;
        // An empty title must not be taken for "no movie": the kind depends on what was started,
        // not on its text.
        QTest::newRow("movie with an empty title") << "untitled" << "playing" << int(ContextPanelModel::Movie) << true;
        QTest::newRow("episode shows the series") << "episode" << "playing" << int(ContextPanelModel::Series) << true;
        QTest::newRow("channel, then a movie") << "channel+movie" << "playing" << int(ContextPanelModel::Movie) << true;
        // The reverse of the idle player case: the built-in player runs, but without content from
        // the controller there is nothing to describe.
        QTest::newRow("nothing") << "" << "playing" << int(ContextPanelModel::None) << false;
    }
    void kindAndVisibility()
    {
        QFETCH(QString, start);
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QFETCH(bool, shown);
        ContextRig rig;
        ContextPanelModel panel(rig.deps);
        QVERIFY(!panel.shown());
        // The value "channel+movie" passes this check and the next one, so the channel starts
        // first and the movie replaces it. The card must then follow the later start.
        if (start.startsWith("channel"))
            rig.main.player->playChannel(rig.channel("BBC One"));
        if (start.endsWith("movie"))
            rig.main.player->playMovie(rig.movie("Heat"));
        if (start == "untitled") {
            Movie m = rig.movie("Heat");
            m.title.clear();
            rig.main.player->playMovie(m);
        }
        if (start == "episode")
            rig.playEpisode(true);
        if (engine == "loading")
            rig.vlc.loading("http://127.0.0.1:9/live/u/p/1.ts");
        if (engine == "playing")
            rig.vlc.playing();
        QCOMPARE(int(panel.contentType()), kind);
        QCOMPARE(panel.shown(), shown);
        // The row "nothing" takes part too, so accentFor() also has to accept None.
        QCOMPARE(panel.accentColor(), ContextPanelModel::accentFor(ContextPanelModel::Kind(kind)));
        // Stopping hides the card.
        rig.main.player->stop();
        // The controller's stop does not reach the driven player, so its loading and playing flags
        // are cleared separately.
        rig.vlc.stopped();
        QVERIFY(!panel.shown());
        QCOMPARE(panel.contentType(), ContextPanelModel::None);
    }

    void accentColours()
    {
        // The card has to share its colours with the content tabs, so a colour changed in only one
        // of the two places fails here.
        QCOMPARE(ContextPanelModel::accentFor(ContextPanelModel::Live), accentColor(ContentTab::Live));
        QCOMPARE(ContextPanelModel::accentFor(ContextPanelModel::Movie), accentColor(ContentTab::Movies));
        QCOMPARE(ContextPanelModel::accentFor(ContextPanelModel::Series), accentColor(ContentTab::Series));
    }

    // A guide with an overlap, a gap and a last programme; the clock moves.
    void liveProgrammes_data()
    {
        QTest::addColumn<int>("offsetSeconds"); // from T0
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<double>("progress");
        // One second before T0, Noon already counts as started, but Morning comes first in order
        // and stays current. It began at -3600 s, so 3599 of its 3600 seconds are over.
        QTest::newRow("early start counts, first in order wins") << -1 << "Morning" << "Noon" << 3599.0 / 3600.0;
        // The guide reader cuts an overlap: the overlapping programme follows.
        QTest::newRow("overlap cut by the guide follows") << 600 << "Noon" << "Overlap" << 0.5;
        // One second after its shortened end, Noon is still current although Overlap has begun.
        // Its bar is empty rather than full.
        QTest::newRow("grace after the end, empty bar") << 1201 << "Noon" << "Overlap" << 0.0;
        // Overlap runs from 1200 to 3000 s, so 1700 of its 1800 seconds are over. Late starts only
        // at 5400 s and is still offered as next.
        QTest::newRow("next spans the gap") << 2900 << "Overlap" << "Late" << 1700.0 / 1800.0;
        // Between 3000 and 5400 s nothing is on. Without a current programme the next one stays
        // empty too, although Late is still to come.
        QTest::newRow("gap: no data") << 3600 << "" << "" << 0.0;
        QTest::newRow("last programme: no next") << 6000 << "Late" << "" << 600.0 / 1800.0;
    }
    void liveProgrammes()
    {
        QFETCH(int, offsetSeconds);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(double, progress);
        ContextRig rig;
        // The integer division rounds down to a full minute. The guide passes through XMLTV text,
        // which has no milliseconds, and whole values come back unchanged, so the progress can be
        // compared closely.
        const QDateTime t0 = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() / 60 * 60, Qt::UTC);
        const QList<GuideProgramme> progs{{"Morning", t0.addSecs(-3600), t0},
                                          {"Noon", t0, t0.addSecs(1800)},
                                          {"Overlap", t0.addSecs(1200), t0.addSecs(3000)},
                                          {"Late", t0.addSecs(5400), t0.addSecs(7200)}};
        // The route must be in place before loadEPG() fetches it further down.
        rig.main.xtream.server.route("/xmltv.php", Reply::text(xmltv({{"ch1", "BBC One", progs}}), "application/xml"));
        rig.main.clock.set(t0.addSecs(offsetSeconds));
        ContextPanelModel panel(rig.deps);
        rig.main.player->playChannel(rig.channel("BBC One"));
        LiveContextModel *live = panel.live();
        // The channel starts before the guide is loaded, so the values checked below can only
        // appear if the card refreshes when the guide arrives.
        QVERIFY(!live->hasCurrent()); // before the guide
        QSignalSpy changed(live, &LiveContextModel::changed);
        await(rig.main.epg->loadEPG("demo", "secret", rig.main.xtream.baseUrl()));
        QCOMPARE(live->currentTitle(), current);
        QCOMPARE(live->hasCurrent(), !current.isEmpty());
        QCOMPARE(live->nextTitle(), next);
        QCOMPARE(live->hasNext(), !next.isEmpty());
        QVERIFY(qAbs(live->progress() - progress) < 1e-6);
        // In the gap there is no programme to read an end time from, and no change signal is
        // demanded, since the card was empty before as well.
        if (!current.isEmpty()) {
            QVERIFY(changed.count() >= 1);
            QCOMPARE(live->currentEndText(), LiveContextModel::clockText(live->currentProgram()->end));
        }
        if (!next.isEmpty())
            QCOMPARE(live->nextStartText(), LiveContextModel::clockText(live->nextProgram()->start));
    }

    void liveFollowsTheClock()
    {
        ContextRig rig;
        const QDateTime t0 = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() / 60 * 60, Qt::UTC);
        rig.main.xtream.server.route("/xmltv.php",
                                     Reply::text(xmltv({{"ch1", "BBC One", hours("Show", t0, 2)}}), "application/xml"));
        await(rig.main.epg->loadEPG("demo", "secret", rig.main.xtream.baseUrl()));
        rig.main.clock.set(t0.addSecs(60));
        ContextPanelModel panel(rig.deps);
        rig.main.player->playChannel(rig.channel("BBC One"));
        QCOMPARE(panel.live()->currentTitle(), QString("Show 1"));
        // At 3700 s the second hour has been running for 100 s, well past the moment where the
        // first show could still count as current. It is also the last show, so there is no next
        // one.
        rig.main.clock.set(t0.addSecs(3700));
        rig.vlc.playing(); // a time publication
        QCOMPARE(panel.live()->currentTitle(), QString("Show 2"));
        QVERIFY(!panel.live()->hasNext());
        // Unknown channel: no data.
        Channel stranger = rig.channel("CNN");
        // The fresh id belongs to no channel in the catalogue. The programme of the channel before
        // it must not stay on the card.
        stranger.id = QUuid::createUuid();
        rig.main.player->playChannel(stranger);
        QVERIFY(!panel.live()->hasCurrent());
    }

    void movieFacts()
    {
        ContextRig rig;
        ContextPanelModel panel(rig.deps);
        MovieContextModel *m = panel.movie();
        rig.main.player->playMovie(rig.movie("Cars"));
        QCOMPARE(m->title(), QString("Cars"));
        QCOMPARE(m->ratingText(), QString("7.2"));
        QCOMPARE(m->genresText(), QString());
        QCOMPARE(m->plot(), QString());
        // Enrichment arrives while it plays: genres (first two) and plot appear.
        QSignalSpy changed(m, &MovieContextModel::changed);
        // Enrichment is filed under the stream id, while the card finds its catalogue movie by
        // title. The dereference needs a movie that has a stream id.
        const QString id = *rig.movie("Cars").streamId;
        rig.enrichment.put(id, {{"Animation", "Family", "Comedy", "Sport", "Road"}, "Cars race."});
        // One entry gives exactly one change, although genres and plot both get new values.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m->genresText(), QString("Animation \u00B7 Family"));
        QCOMPARE(m->plot(), QString("Cars race."));
        // A later entry replaces the earlier one completely: its empty plot clears the old text
        // instead of leaving it.
        rig.enrichment.put(id, {{"Animation"}, ""});
        QCOMPARE(m->genresText(), QString("Animation"));
        QCOMPARE(m->plot(), QString());
        // No rating: no star.
        rig.main.player->playMovie(rig.movie("Blade"));
        QCOMPARE(m->title(), QString("Blade"));
        QCOMPARE(m->ratingText(), QString());
        // A title the catalogue does not hold: only the title.
        Movie other = rig.movie("Up");
        // The copy keeps the stream id and other fields of Up, so only the title stops it from
        // being matched. The card then falls back to the title alone.
        other.title = "Unknown";
        rig.main.player->playMovie(other);
        QCOMPARE(m->title(), QString("Unknown"));
        QCOMPARE(m->ratingText(), QString());
    }

    void firstMovieOfATitleWins()
    {
        ContextRig rig;
        QJsonArray movies = QJsonDocument::fromJson(MainCatalogue::vodStreams()).array();
        movies.append(QJsonObject{{"num", 7}, {"name", "Heat"}, {"stream_type", "movie"}, {"stream_id", 777},
                                  {"rating", "2"}, {"category_id", "10"}, {"container_extension", "mp4"}});
        // The rig already holds a catalogue by now, so the override takes effect only through the
        // load that follows.
        rig.main.xtream.overrides.insert("get_vod_streams", QJsonDocument(movies).toJson());
        rig.main.loadXtream();
        ContextPanelModel panel(rig.deps);
        Movie second = rig.main.sources->movies().last();
        QCOMPARE(second.title, QString("Heat"));
        rig.main.player->playMovie(second);
        // The card matches by title, so playing the second Heat, rated 2, shows the rating and
        // stream id of the first one, 8.3 and 501.
        QCOMPARE(panel.movie()->ratingText(), QString("8.3"));
        QCOMPARE(panel.movie()->matchedMovie()->streamId, std::optional<QString>("501"));
    }

    void percentages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<float>("position");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<QString>("percent");
        // The percentage is cut, not rounded: 42.5 becomes 42 and 99.9 stays at 99, so a title
        // that is still running does not read as 100%.
        QTest::newRow("on demand") << "http://127.0.0.1:9/movie/u/p/1.mp4" << 0.425f << true << "42%";
        QTest::newRow("almost done") << "http://127.0.0.1:9/movie/u/p/1.mp4" << 0.999f << true << "99%";
        QTest::newRow("at zero: bar, no percentage") << "http://127.0.0.1:9/movie/u/p/1.mp4" << 0.0f << true << "";
        // The address decides whether there is a bar. A live stream gets none, even with a
        // position of 0.5.
        QTest::newRow("not on demand") << "http://127.0.0.1:9/live/u/p/1.ts" << 0.5f << false << "";
    }
    void percentages()
    {
        QFETCH(QString, url);
        QFETCH(float, position);
        QFETCH(bool, bar);
        QFETCH(QString, percent);
        ContextRig rig;
        ContextPanelModel panel(rig.deps);
        rig.playEpisode(true);
        // The address has to be known before the position is published, because the bar depends on
        // both.
        rig.vlc.loading(url);
        rig.vlc.playing(position);
        // The movie and series parts read the same player, so both must report the same progress
        // even though an episode is playing.
        QCOMPARE(panel.movie()->showProgress(), bar);
        QCOMPARE(panel.movie()->percentText(), percent);
        QCOMPARE(panel.series()->showProgress(), bar);
        QCOMPARE(panel.series()->percentText(), percent);
        QCOMPARE(panel.series()->position(), double(position));
    }

    void seriesRows_data()
    {
        QTest::addColumn<bool>("withNext");
        QTest::addColumn<QString>("episode");
        QTest::addColumn<QString>("next");
        QTest::newRow("first episode offers the next") << true << "Episode 1" << "Episode 2";
        QTest::newRow("last episode: no next row") << false << "Episode 2" << "";
    }
    void seriesRows()
    {
        QFETCH(bool, withNext);
        QFETCH(QString, episode);
        QFETCH(QString, next);
        ContextRig rig;
        ContextPanelModel panel(rig.deps);
        // The driven player is left idle: these rows are filled from the controller alone and do
        // not wait for playback.
        rig.playEpisode(withNext);
        SeriesContextModel *s = panel.series();
        QCOMPARE(s->seriesTitle(), QString("Sherlock"));
        QVERIFY(s->hasEpisode());
        QCOMPARE(s->episodeTitle(), episode);
        QCOMPARE(s->hasNext(), !next.isEmpty());
        QCOMPARE(s->nextTitle(), next);
    }
};

// The test class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below,
// or its meta-object would be missing at link time.
QTEST_MAIN(TestContextPanel)
#include "tst_context_panel.moc"

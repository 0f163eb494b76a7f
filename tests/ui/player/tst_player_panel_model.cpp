// The player panel's state: the controls' hide timer, where the video is
// (notifications, open window, picture-in-picture), the seek bar, the badge,
// the up-next banner and the resume prompt.
#include "PanelFakes.h"
#include "main/MainFixtures.h"
#include "playback/MovieProgressManager.h"
#include "ui/player/PlayerPanelModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The panel gets its picture-in-picture lookup as the address of a plain function, which cannot
// carry a rig with it, so the current rig's fake is reached through this global. Only one PanelRig
// may live at a time: a second would redirect the first one's panel, and its destructor would
// leave null behind.
FakePiP *g_pip = nullptr;
PictureInPicture *currentPiP() { return g_pip; }

// Each call draws a new id, so two episodes with the same title and number still differ. The
// number also ends up in the URL: 2 gives a path ending in 2.mp4.
Episode makeEpisode(const QString &title, qint64 number)
{
    Episode e;
    e.id = QUuid::createUuid();
    e.title = title;
    e.number = number;
    e.videoURL = QUrl(QStringLiteral("http://h/series/u/p/%1.mp4").arg(number));
    return e;
}

// A controller on the fake engine with resume points on a temporary store,
// and the panel's other collaborators as fakes.
struct PanelRig
{
    PanelRig()
    {
        // Built before the player, which takes a raw pointer to it below. The source callback
        // returns an empty optional, so these tests run without a user source.
        progress = std::make_unique<MovieProgressManager>(stores.settings.get(), [] { return std::optional<UserSource>(); },
                                                          &clock);
        PlayerViewModel::Dependencies pd;
        pd.engine = &engine;
        pd.source = &source;
        pd.progress = progress.get();
        pd.store = stores.settings.get();
        pd.clock = &clock;
        // Shrinks the controller's waits to a fiftieth so that the tests can sit them out. The two
        // zeros are set after the scaling and let a play call, or a second one right behind it, go
        // ahead without a pause.
        pd.timings = PlayerTimings().scaled(0.02);
        pd.timings.playDebounceMs = 0;
        pd.timings.minSwitchIntervalMs = 0;
        player = std::make_unique<PlayerViewModel>(std::move(pd));
        language = std::make_unique<LanguageManager>(stores.settings.get());
        // Set before any panel exists, since a panel built by deps() may ask currentPiP() from its
        // constructor on.
        g_pip = &pip;
    }
    // The body runs before the members are destroyed, so a lookup during teardown gets null and
    // not a dying fake.
    ~PanelRig() { g_pip = nullptr; }

    // Everything is handed over as raw pointers and the rig stays the owner. A panel must
    // therefore go before its rig, which holds in the tests because the panel is declared after
    // it. Without withPiP the lookup keeps its default, and the panel then reports
    // picture-in-picture as unavailable.
    PlayerPanelModel::Dependencies deps(bool withPiP = true)
    {
        PlayerPanelModel::Dependencies d;
        d.player = player.get();
        d.vlc = &vlc;
        d.language = language.get();
        d.detached = &detached;
        if (withPiP)
            d.pip = &currentPiP;
        return d;
    }
    std::unique_ptr<PlayerPanelModel> panel(bool withPiP = true)
    {
        auto p = std::make_unique<PlayerPanelModel>(deps(withPiP));
        // Short enough for the 80 ms wait in hideTimer to outlast it, where the default of 5000 ms
        // would not fit.
        p->setHideDelayMs(30);
        return p;
    }

    // The order of the members matters: they are destroyed from the bottom up, so the player goes
    // before the progress manager, source, engine and clock it points to, and the stores go last
    // of all.
    TempStores stores;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    FakeEngine engine;
    FakeSource source;
    std::unique_ptr<MovieProgressManager> progress;
    std::unique_ptr<PlayerViewModel> player;
    std::unique_ptr<LanguageManager> language;
    DrivenVlc vlc;
    FakeDetached detached;
    FakePiP pip;
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Each row builds its own rig, so no state carries over except
// in process-wide objects such as the notification center.
class PlayerPanelModelTest : public QObject
{
    Q_OBJECT
private slots:
    void startsFresh();
    void hideTimer_data();
    void hideTimer();
    void notifications_data();
    void notifications();
    void flagsStartFromOpenWindows();
    void openWindow();
    void pipToggle_data();
    void pipToggle();
    void seekBar_data();
    void seekBar();
    void cardActions();
    void badgeRule_data();
    void badgeRule();
    void badgeFollowsPlayerAndList();
    void badgeFindsChannelsOfAReload();
    void upNextBanner_data();
    void upNextBanner();
    void resumeFromStart_data();
    void resumeFromStart();
    void resumeSeeksLater_data();
    void resumeSeeksLater();
};

void PlayerPanelModelTest::startsFresh()
{
    PanelRig rig;
    auto panel = rig.panel();
    QVERIFY(panel->showControls());
    QVERIFY(!panel->isDetachedActive());
    QVERIFY(!panel->isPiPActive());
    QVERIFY(panel->videoIsHere());
    QVERIFY(!panel->hideTimerActive());
    // Two different questions: whether the panel holds a controller it opened itself, and, on the
    // next line, whether there is an implementation to open one with.
    QVERIFY(!panel->hasPiPController());
    QVERIFY(panel->pipAvailable());
    QCOMPARE(panel->nowPlayingTitle(), QStringLiteral("No signal"));
    // Built straight from deps() because rig.panel() has already replaced the default delay with
    // 30 ms.
    QCOMPARE(PlayerPanelModel(rig.deps()).hideDelayMs(), 5000);
}

void PlayerPanelModelTest::hideTimer_data()
{
    // steps: appear, enter, exit, wait (the hide delay passes), play, pause
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("showControls");
    // In each row this equals showControls or not playing, while badge equals showControls and
    // playing. After "play,exit,wait,pause" showControls is false and playback is paused, which
    // gives a visible card and no badge.
    QTest::addColumn<bool>("controlsVisible");
    QTest::addColumn<bool>("badge");
    QTest::addColumn<bool>("timerPending");

    QTest::newRow("coming on screen starts a hide") << "play,appear,wait" << false << false << false << false;
    QTest::newRow("leave while playing hides") << "play,enter,exit,wait" << false << false << false << false;
    QTest::newRow("leave while paused keeps them") << "enter,exit,wait" << true << true << false << false;
    // The exit happens while paused and so arms no timer. Starting playback afterwards arms none
    // either, and the second wait changes nothing.
    QTest::newRow("resuming later does not hide by itself") << "enter,exit,wait,play,wait" << true << true << true << false;
    // The exit arms the timer and the enter must disarm it. If it only set the flag, the old timer
    // would still fire during the wait and hide the controls under the pointer.
    QTest::newRow("enter during a pending hide cancels it") << "play,exit,enter,wait" << true << true << true << false;
    QTest::newRow("pending hide") << "play,exit" << true << true << true << true;
    // Pausing makes the card visible without setting showControls back to true. The next row
    // depends on this: playing again hides the card at once, with no new timer.
    QTest::newRow("pausing while hidden shows the card, not the badge")
        << "play,exit,wait,pause" << false << true << false << false;
    QTest::newRow("playing again hides the card again") << "play,exit,wait,pause,play" << false << false << false << false;
    QTest::newRow("enter after hiding shows them") << "play,exit,wait,enter" << true << true << true << false;
}

void PlayerPanelModelTest::hideTimer()
{
    QFETCH(QString, steps);
    PanelRig rig;
    auto panel = rig.panel();
    // Only the wait step lets the event loop run. The "play,exit" row is therefore checked before
    // its timer can fire, which is how it sees the timer pending.
    for (const QString &step : steps.split(QLatin1Char(','))) {
        if (step == QLatin1String("appear"))
            panel->appeared();
        else if (step == QLatin1String("enter"))
            panel->pointerEntered();
        else if (step == QLatin1String("exit"))
            panel->pointerExited();
        else if (step == QLatin1String("wait"))
            QTest::qWait(80);
        else if (step == QLatin1String("play"))
            rig.vlc.setPlayingState(true);
        else if (step == QLatin1String("pause"))
            rig.vlc.setPlayingState(false);
    }
    QTEST(panel->showControls(), "showControls");
    QTEST(panel->controlsVisible(), "controlsVisible");
    QTEST(panel->showBadge(), "badge");
    QTEST(panel->hideTimerActive(), "timerPending");
}

void PlayerPanelModelTest::notifications_data()
{
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<bool>("detached");
    QTest::addColumn<bool>("pip");
    QTest::addColumn<bool>("here");

    QTest::newRow("detached opened") << QStringList{"detachedPlayerOpened"} << true << false << false;
    QTest::newRow("detached closed") << QStringList{"detachedPlayerOpened", "detachedPlayerClosed"} << false << false << true;
    QTest::newRow("pip opened") << QStringList{"pipOpened"} << false << true << false;
    QTest::newRow("pip closed") << QStringList{"pipOpened", "pipClosed"} << false << false << true;
    // The two flags are independent. Closing the window clears only its own, and the video is back
    // in the panel only when both are false.
    QTest::newRow("both, detached closes") << QStringList{"detachedPlayerOpened", "pipOpened", "detachedPlayerClosed"}
                                           << false << true << false;
    // Names must match in full: pipOpenedX begins with a known name and still has to be ignored.
    QTest::newRow("unrelated names") << QStringList{"towerNavigateUp", "pipOpenedX"} << false << false << true;
}

void PlayerPanelModelTest::notifications()
{
    QFETCH(QStringList, posted);
    PanelRig rig;
    auto panel = rig.panel();
    // No event loop turn comes between the posts and the checks, so the panel has to update its
    // flags while the post is being delivered.
    for (const QString &name : posted)
        NotificationCenter::instance()->post(name);
    QTEST(panel->isDetachedActive(), "detached");
    QTEST(panel->isPiPActive(), "pip");
    QTEST(panel->videoIsHere(), "here");
}

void PlayerPanelModelTest::flagsStartFromOpenWindows()
{
    // A panel rebuilt after a collapse while the other windows are open
    // leaves the video where it is.
    PanelRig rig;
    // Both are opened before the panel exists, so it cannot have heard a notification about them.
    // It has to ask its collaborators when it is built.
    rig.detached.onScreen = true;
    rig.pip.openElsewhere();
    auto panel = rig.panel();
    QVERIFY(panel->isDetachedActive());
    QVERIFY(panel->isPiPActive());
    QVERIFY(!panel->videoIsHere());
    // The flag says that picture-in-picture is open somewhere. The controller is held only by the
    // panel that opened it, and this one did not.
    QVERIFY(!panel->hasPiPController());

    // Open window then raises the window and takes the video back into it.
    panel->openWindow();
    QTRY_COMPARE(rig.detached.shows, 1);
    QCOMPARE(rig.detached.posts, 0);
}

void PlayerPanelModelTest::openWindow()
{
    PanelRig rig;
    auto panel = rig.panel();
    QSignalSpy opened(NotificationCenter::instance(), &NotificationCenter::posted);
    panel->openWindow();
    // The flag at once, the window on the next turn.
    QVERIFY(panel->isDetachedActive());
    QCOMPARE(rig.detached.shows, 0);
    QTRY_COMPARE(rig.detached.shows, 1);
    QCOMPARE(rig.detached.posts, 1);

    // Again while on screen: shown to the front, nothing posted.
    panel->openWindow();
    QTRY_COMPARE(rig.detached.shows, 2);
    QCOMPARE(rig.detached.posts, 1);
    QVERIFY(panel->isDetachedActive());

    rig.detached.userCloses();
    QVERIFY(!panel->isDetachedActive());
    QVERIFY(panel->videoIsHere());

    // A panel gone before the next turn still opens the window.
    panel->openWindow();
    // The window is opened on a later turn, after the panel is destroyed. That deferred step must
    // therefore not touch the panel or be cancelled along with it.
    panel.reset();
    QTRY_COMPARE(rig.detached.shows, 3);
}

void PlayerPanelModelTest::pipToggle_data()
{
    // steps: press (the button), elsewhere (opened by another part),
    // closedByPanel (the panel closes itself with its own control)
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("steps");
    // opens and closes are counted by the fake, active and held are the panel's own view, and open
    // is the fake's. A row fails if the panel and the fake disagree about what is on screen.
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("closes");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("open");

    QTest::newRow("press opens") << true << "press" << 1 << 0 << true << true << true;
    QTest::newRow("press twice closes its own") << true << "press,press" << 1 << 1 << false << false << false;
    // Here the close starts on the fake's side, not with the button. The panel has to drop both
    // its flag and its controller, or the next press would try to close something already gone.
    QTest::newRow("closed by its own control") << true << "press,closedByPanel" << 1 << 1 << false << false << false;
    // The button acts on what is open, whoever opened it, so the press closes and does not open a
    // second one. openElsewhere does not count as an open, hence 0 opens and 1 close.
    QTest::newRow("opened elsewhere, press closes it") << true << "elsewhere,press" << 0 << 1 << false << false << false;
    // The first press closes the one from elsewhere and the second opens the panel's own, so a
    // controller is held only at the end.
    QTest::newRow("opened elsewhere then reopened") << true << "elsewhere,press,press" << 1 << 1 << true << true << true;
    QTest::newRow("no implementation: nothing") << false << "press" << 0 << 0 << false << false << false;
}

void PlayerPanelModelTest::pipToggle()
{
    QFETCH(bool, available);
    QFETCH(QString, steps);
    PanelRig rig;
    auto panel = rig.panel(available);
    QCOMPARE(panel->pipAvailable(), available);
    for (const QString &step : steps.split(QLatin1Char(','))) {
        if (step == QLatin1String("press"))
            panel->togglePiP();
        else if (step == QLatin1String("elsewhere"))
            rig.pip.openElsewhere();
        else if (step == QLatin1String("closedByPanel"))
            rig.pip.close(rig.pip.current());
    }
    QTEST(rig.pip.opens, "opens");
    QTEST(int(rig.pip.closed.size()), "closes");
    QTEST(panel->isPiPActive(), "active");
    QTEST(panel->hasPiPController(), "held");
    QTEST(rig.pip.current() != nullptr, "open");
    // No detached window is opened in these rows, so picture-in-picture alone decides where the
    // video is.
    QCOMPARE(panel->videoIsHere(), !panel->isPiPActive());
}

void PlayerPanelModelTest::seekBar_data()
{
    QTest::addColumn<bool>("vod");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    // The expected value is x divided by width, held to the range 0 to 1: 150 / 300 gives 0.5, 420
    // / 300 = 1.4 becomes 1, and -40 / 300 becomes 0.
    QTest::addColumn<double>("expected"); // negative: no seek

    QTest::newRow("click in the middle") << true << 150.0 << 300.0 << 0.5;
    QTest::newRow("left end") << true << 0.0 << 300.0 << 0.0;
    QTest::newRow("dragged past the right end") << true << 420.0 << 300.0 << 1.0;
    QTest::newRow("dragged past the left end") << true << -40.0 << 300.0 << 0.0;
    // There is no fraction to compute before the bar has a width, so the click is dropped and the
    // division never reaches the player.
    QTest::newRow("zero width seeks nothing") << true << 10.0 << 0.0 << -1.0;
    QTest::newRow("live: nothing") << false << 150.0 << 300.0 << -1.0;
}

void PlayerPanelModelTest::seekBar()
{
    QFETCH(bool, vod);
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(double, expected);
    PanelRig rig;
    auto panel = rig.panel();
    rig.vlc.setVod(vod);
    rig.vlc.setPositionFraction(0.25f);
    // The fake reports a position of 0.25 in the live row too, so the 0 there comes from the
    // panel, which shows no progress for a live stream.
    QCOMPARE(panel->seekFill(), vod ? 0.25 : 0.0);
    panel->seekAt(x, width);
    if (expected < 0) {
        QVERIFY(rig.vlc.seeks.isEmpty());
        return;
    }
    QCOMPARE(rig.vlc.seeks.size(), 1);
    QCOMPARE(rig.vlc.seeks.first(), float(expected));
}

void PlayerPanelModelTest::cardActions()
{
    PanelRig rig;
    auto panel = rig.panel();
    rig.source.channels = {};
    Channel channel;
    channel.id = QUuid::createUuid();
    channel.name = QStringLiteral("Arena");
    channel.streamURL = QUrl(QStringLiteral("http://h/live/u/p/1.ts"));
    rig.player->playChannel(channel);
    // The start completes on a later turn even with a zero debounce. Stopping earlier would not
    // show that a running stream is torn down.
    QTRY_VERIFY(rig.player->currentURL().has_value());
    QVERIFY(rig.player->currentChannelId());

    panel->toggleMute();
    QCOMPARE(rig.vlc.mutes, 1);

    // Stop is the controller's full stop, whatever the engine: the channel
    // and the supervision go too, not only libVLC's picture.
    const int engineStops = rig.engine.stops;
    panel->stop();
    QCOMPARE(rig.engine.stops, engineStops + 1);
    QVERIFY(!rig.player->currentChannelId());
    QVERIFY(!rig.player->currentURL());
    QVERIFY(!rig.player->watchdogRunning());
    QCOMPARE(rig.vlc.stops, 0);

    // Play/pause goes through the controller.
    rig.engine.playerPlaying = true;
    rig.player->playChannel(channel);
    QTRY_VERIFY(rig.player->currentURL().has_value());
    // Set once more after the start so that the toggle finds the engine playing and takes the
    // pause branch, which the count of one pause then confirms.
    rig.engine.playerPlaying = true;
    panel->togglePlayPause();
    QCOMPARE(rig.engine.pauses, 1);
}

void PlayerPanelModelTest::badgeRule_data()
{
    QTest::addColumn<QString>("channel"); // the name found for the channel id; "-" none
    QTest::addColumn<QString>("movie");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("episode");
    QTest::addColumn<QString>("expected");

    // The rows follow the order of precedence: a channel name first, then a movie, then series and
    // episode together, then the fallback. A series or an episode on its own is not enough and
    // gives the fallback.
    QTest::newRow("channel found beats the movie") << "Arena" << "Film" << "-" << "-" << "Arena";
    QTest::newRow("channel gone: movie") << "-" << "Film" << "-" << "-" << "Film";
    QTest::newRow("series and episode") << "-" << "-" << "Show" << "Pilot" << "Show - Pilot";
    QTest::newRow("series alone: no signal") << "-" << "-" << "Show" << "-" << "NS";
    QTest::newRow("episode alone: no signal") << "-" << "-" << "-" << "Pilot" << "NS";
    QTest::newRow("nothing: no signal") << "-" << "-" << "-" << "-" << "NS";
    QTest::newRow("markup stays text") << "<b>X</b>" << "-" << "-" << "-" << "<b>X</b>";
}

void PlayerPanelModelTest::badgeRule()
{
    // A dash in a row stands for "no name" and becomes a null string. The fallback is passed in as
    // NS, so these rows do not depend on the language.
    auto value = [](const QString &s) { return s == QLatin1String("-") ? QString() : s; };
    QFETCH(QString, channel);
    QFETCH(QString, movie);
    QFETCH(QString, series);
    QFETCH(QString, episode);
    QTEST(PlayerPanelModel::nowPlayingTitleFor(value(channel), value(movie), value(series), value(episode),
                                               QStringLiteral("NS")),
          "expected");
}

void PlayerPanelModelTest::badgeFollowsPlayerAndList()
{
    MainRig rig;
    DrivenVlc vlc;
    // Filled by hand because this test needs the source list of MainRig, through which the panel
    // turns the playing channel's id into a name. The window and picture-in-picture are left out.
    PlayerPanelModel::Dependencies d;
    d.player = rig.player.get();
    d.vlc = &vlc;
    d.sources = rig.sources.get();
    d.language = rig.language.get();
    PlayerPanelModel panel(d);
    QCOMPARE(panel.nowPlayingTitle(), QStringLiteral("No signal"));

    const Channel channel = rig.sources->channels().at(2);
    rig.player->playChannel(channel);
    QTRY_COMPARE(panel.nowPlayingTitle(), channel.name);

    // The playback tick does not touch it.
    QSignalSpy titles(&panel, &PlayerPanelModel::nowPlayingTitleChanged);
    rig.player->syncFromSharedPlayer();
    QCOMPARE(titles.count(), 0);

    // Another language: the fallback follows.
    rig.player->stop();
    QCOMPARE(panel.nowPlayingTitle(), QStringLiteral("No signal"));
    rig.language->setLanguage(QStringLiteral("hr"));
    QCOMPARE(panel.nowPlayingTitle(), QStringLiteral("Nema signala"));
}

void PlayerPanelModelTest::badgeFindsChannelsOfAReload()
{
    MainRig rig;
    DrivenVlc vlc;
    PlayerPanelModel::Dependencies d;
    d.player = rig.player.get();
    d.vlc = &vlc;
    d.sources = rig.sources.get();
    d.language = rig.language.get();
    PlayerPanelModel panel(d);
    const Channel before = rig.sources->channels().at(2);
    rig.player->playChannel(before);
    QTRY_COMPARE(panel.nowPlayingTitle(), before.name);
    // The title alone does not show that the stream has started, so the URL is awaited as well
    // before the list is replaced under it.
    QTRY_VERIFY(rig.player->currentURL()); // started

    // The list is emptied (the playing channel is gone with it), then the
    // new load arrives as appended rows with new ids.
    rig.loadXtream();
    QCOMPARE(panel.nowPlayingTitle(), QStringLiteral("No signal"));
    // A row of the new load, with an id the panel has not seen before. A lookup built once from
    // the first list would miss it and leave the badge on the fallback.
    const Channel channel = rig.sources->channels().at(3);
    rig.player->playChannel(channel);
    QTRY_COMPARE(panel.nowPlayingTitle(), channel.name);
}

void PlayerPanelModelTest::upNextBanner_data()
{
    QTest::addColumn<int>("countdown");
    // The ring is the part of the five seconds already gone, 1 - countdown / 5: a countdown of 3
    // gives 0.4 and 1 gives 0.8.
    QTest::addColumn<double>("ring");

    QTest::newRow("offer opens: empty ring") << 5 << 0.0;
    QTest::newRow("two seconds in") << 3 << 0.4;
    QTest::newRow("last second") << 1 << 0.8;
}

void PlayerPanelModelTest::upNextBanner()
{
    QFETCH(int, countdown);
    PanelRig rig;
    // Replaces the rig's player with one that has its own countdown tick. This must come before
    // rig.panel(), because the panel keeps the raw pointer it is given and the old player is
    // destroyed here.
    rig.player = std::make_unique<PlayerViewModel>([&] {
        PlayerViewModel::Dependencies pd;
        pd.engine = &rig.engine;
        pd.source = &rig.source;
        pd.clock = &rig.clock;
        pd.timings.playDebounceMs = 0;
        // Slow enough for the polling compare below to catch each value, yet quick enough that
        // going from 5 to 1, four ticks or about a second, stays within its 2000 ms limit.
        pd.timings.autoplayTickMs = 250;
        return pd;
    }());
    auto panel = rig.panel();
    QVERIFY(!panel->showUpNext());

    const QList<Episode> list{makeEpisode(QStringLiteral("Pilot"), 1), makeEpisode(QStringLiteral("Second <i>part</i>"), 2)};
    Series series;
    series.id = QUuid::createUuid();
    series.title = QStringLiteral("Show");
    rig.player->playEpisode(list.first(), series, list);
    // The next episode is found from the current one's place in the list, so the countdown can
    // offer nothing until that index is known.
    QTRY_VERIFY(rig.player->currentEpisodeIndex().has_value());
    QSignalSpy changes(panel.get(), &PlayerPanelModel::upNextChanged);
    rig.player->startAutoplayCountdown();
    QVERIFY(changes.count() > 0);
    QVERIFY(panel->showUpNext());
    // The text is built from the episode's number and title. The markup in the title must come
    // through as it is, neither removed nor escaped.
    QCOMPARE(panel->upNextText(), QStringLiteral("Ep. 2: Second <i>part</i>"));
    QTRY_COMPARE_WITH_TIMEOUT(panel->autoplayCountdown(), countdown, 2000);
    // Read with no event loop turn after the compare, so the countdown cannot have moved on in
    // between.
    QTEST(panel->ringFraction(), "ring");

    panel->cancelAutoplay();
    QVERIFY(!panel->showUpNext());
    QCOMPARE(panel->ringFraction(), 1.0); // countdown 0: full, though hidden
}

void PlayerPanelModelTest::resumeFromStart_data()
{
    QTest::addColumn<bool>("withKey");
    QTest::newRow("removes the point under the key") << true;
    QTest::newRow("no key: still clears and seeks to 0") << false;
}

void PlayerPanelModelTest::resumeFromStart()
{
    QFETCH(bool, withKey);
    PanelRig rig;
    auto panel = rig.panel();
    const QString key = QStringLiteral("fallback_42");
    rig.progress->saveProgress(key, QStringLiteral("Film"), 600, 5400, std::nullopt, std::nullopt);
    // A second point that nothing here plays. It is still there at the end, which shows that
    // starting over removes one entry and not the whole store.
    rig.progress->saveProgress(QStringLiteral("fallback_7"), QStringLiteral("Other"), 600, 5400, std::nullopt,
                               std::nullopt);
    rig.progress->flush();
    Movie movie;
    movie.id = QUuid::createUuid();
    movie.title = QStringLiteral("Film");
    // The stored key matches the 42 in the first URL. The second URL has no number to build a key
    // from, so no point is found for it and no prompt appears.
    movie.videoURL = withKey ? QUrl(QStringLiteral("http://h/movie/u/p/42.mp4")) : QUrl(QStringLiteral("http://h/clip"));
    rig.player->playMovie(movie);
    QTRY_VERIFY(rig.player->currentURL().has_value());
    QCOMPARE(panel->showResumePrompt(), withKey);
    if (withKey)
        QCOMPARE(panel->resumePositionText(), QStringLiteral("10:00"));
    rig.engine.playing = true;
    rig.engine.lengthMs = 5400000;
    rig.player->syncFromSharedPlayer();
    // Moves away from the start first, so that a current time of 0 afterwards is a real change.
    // The recorded seek is then cleared, leaving only the one that resumeFromStart makes.
    rig.player->seek(900);
    rig.engine.seeks.clear();

    panel->resumeFromStart();
    QVERIFY(!panel->showResumePrompt());
    QCOMPARE(rig.engine.seeks, QList<float>{0.0f});
    QCOMPARE(rig.player->currentTime(), 0.0);
    rig.progress->flush();
    const auto all = rig.progress->loadAll();
    // With a key the point is removed. Without one the film cannot be tied to fallback_42, so that
    // entry has to survive.
    QCOMPARE(all.contains(key), !withKey);
    QVERIFY(all.contains(QStringLiteral("fallback_7")));
}

void PlayerPanelModelTest::resumeSeeksLater_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("seeks");
    QTest::newRow("nothing in between: seeks") << "" << true;
    QTest::newRow("a stop drops it") << "stop" << false;
    QTest::newRow("a channel start drops it") << "channel" << false;
    QTest::newRow("another movie drops it") << "movie" << false;
}

void PlayerPanelModelTest::resumeSeeksLater()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, seeks);
    PanelRig rig;
    auto panel = rig.panel();
    rig.progress->saveProgress(QStringLiteral("fallback_42"), QStringLiteral("Film"), 600, 5400, std::nullopt,
                               std::nullopt);
    rig.progress->flush();
    Movie movie;
    movie.id = QUuid::createUuid();
    movie.title = QStringLiteral("Film");
    movie.videoURL = QUrl(QStringLiteral("http://h/movie/u/p/42.mp4"));
    rig.player->playMovie(movie);
    QTRY_VERIFY(rig.player->currentURL().has_value());
    rig.engine.playing = true;
    // 5400000 ms is the 5400 s saved with the point. The engine seeks by fraction, so 600 s can
    // only be turned into a position once the length is known.
    rig.engine.lengthMs = 5400000;
    rig.player->syncFromSharedPlayer();
    QVERIFY(panel->showResumePrompt());

    panel->resume();
    QVERIFY(!panel->showResumePrompt());
    // resume() closes the prompt at once but only schedules the seek. That gap is what the
    // branches below use to put something else in its place.
    QVERIFY(rig.engine.seeks.isEmpty());
    QVERIFY(rig.player->resumeSeekPending());
    if (meanwhile == QLatin1String("stop")) {
        rig.player->stop();
    } else if (meanwhile == QLatin1String("channel")) {
        Channel channel;
        channel.id = QUuid::createUuid();
        channel.name = QStringLiteral("Arena");
        rig.player->playChannel(channel);
    } else if (meanwhile == QLatin1String("movie")) {
        // Film 43 has no saved point of its own, so a seek recorded after this could only be the
        // one left over from film 42.
        Movie other = movie;
        other.id = QUuid::createUuid();
        other.videoURL = QUrl(QStringLiteral("http://h/movie/u/p/43.mp4"));
        rig.player->playMovie(other);
    }
    QTest::qWait(60); // the delay is 6 ms here
    if (seeks) {
        QCOMPARE(rig.engine.seeks.size(), 1);
        // 600 / 5400 is about 0.1111, which a float cannot hold exactly, hence the tolerance.
        QVERIFY(qAbs(rig.engine.seeks.first() - float(600.0 / 5400.0)) < 1e-4f);
    } else {
        QVERIFY2(rig.engine.seeks.isEmpty(), "the resume seek reached a newer item");
    }
}

// Runs on a core application without a display. The event loop it provides is still needed for the
// timers and the deferred window opening.
QTEST_GUILESS_MAIN(PlayerPanelModelTest)
#include "tst_player_panel_model.moc"

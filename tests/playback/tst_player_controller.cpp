/*
 * Drives the player view model without real playback, over fake engines, a fake source and
 * temporary stores; a second rig builds the app's own services over a real source manager. A test
 * typically sends a request, changes what the fake engine reports, calls syncFromSharedPlayer() to
 * have it copied, then checks the state, the engine's call records or the stored points. Two times
 * run side by side: rate limits compare with a hand-moved clock, while timers run in the event
 * loop at a fraction of their length. A test must therefore advance the clock for the limits and
 * wait for the timers.
 */
#include "app/LanguageManager.h"
// The player controller driven through a fake engine, a fake source and a
// fake platform player, with every timer shortened.

#include "PlayerFakes.h"
#include "app/NotificationCenter.h"
#include "app/SettingsStore.h"
#include "playback/ExternalPlayerService.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlatformPlayer.h"
#include "playback/PlayerViewModel.h"
#include "playback/PlayerViewModelSetup.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/SourceManagerPlaybackSource.h"
#include "playback/VideoSurface.h"
#include "sources/SourceManager.h"
#include "support/FakePortal.h"
#include "support/FixtureServer.h"
#include "support/TestUtil.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"

#include <QCryptographicHash>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoSink>
#include <QtTest>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// 1 s of the real controller is 20 ms here.
constexpr double kScale = 0.02;
// Turns seconds of the real controller into milliseconds of waiting here: unit(12) is 12 * 1000 *
// 0.02 = 240. The result is cut to whole milliseconds, so anything under 0.05 s becomes 0.
int unit(double seconds)
{
    return int(seconds * 1000 * kScale);
}

// One view model with everything it depends on. The view model gets raw pointers to the other
// members, so the rig has to stay where it is and tests reach into the members to play the part of
// the engine or the source.
struct Rig
{
    explicit Rig(PlayerMode mode = PlayerMode::internalLibVLC,
                 const std::function<void(PlayerTimings &)> &tweak = {})
    {
        // initTestCase() leaves no player program on the PATH, so an external start ends in this
        // opener. It records the address and reports success, which makes opened the list of
        // external starts.
        external.setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // The mode has to be in the store before the view model is built, because it is read
        // there. The libVLC mode is what an empty store gives, so nothing is written for it and
        // tests can still see whether a value was stored.
        if (mode != PlayerMode::internalLibVLC)
            stores.settings->setValue(QStringLiteral("playerMode"), rawValue(mode));
        // The source is read on each call, not copied now: tests set source.source after the rig
        // is built, and the manager has to see that one.
        progress = std::make_unique<MovieProgressManager>(
            stores.settings.get(), [this] { return source.source; }, &clock);
        PlayerViewModel::Dependencies deps;
        deps.engine = &engine;
        deps.source = &source;
        deps.progress = progress.get();
        deps.external = &external;
        deps.store = stores.settings.get();
        deps.clock = &clock;
        // The view model owns the player it gets; platforms keeps just the raw pointer. A replay
        // makes a new player, so use last() for the current one and do not touch an older one
        // after it was replaced.
        deps.platformFactory = [this](PlayerViewModel &) {
            auto p = std::make_unique<FakePlatformPlayer>();
            platforms.append(p.get());
            return p;
        };
        // Shortens the waits first. What is set after this line is in real milliseconds and is not
        // scaled again.
        deps.timings = PlayerTimings().scaled(kScale);
        // These compare with the fake clock, which tests move by hand.
        deps.timings.playDebounceMs = 500;
        // Kept at full length because tests step the clock in full seconds. Scaled, this limit
        // would be 20 ms, and a step of 0.5 s would wrongly pass it.
        deps.timings.minSwitchIntervalMs = 1000;
        deps.timings.reconnectSpacingMs = 3000;
        // Runs last, so a test's own values win over both the scaled and the full-length ones.
        if (tweak)
            tweak(deps.timings);
        vm = std::make_unique<PlayerViewModel>(std::move(deps));
    }

    // Moves the fake clock and lets the (shortened) timers run for as long.
    void wait(double seconds)
    {
        // The clock jumps the whole way before any timer runs, so a handler that fires during the
        // wait already sees the end time, not a moment in between. wait(12) takes about 240 ms.
        clock.advanceSeconds(seconds);
        QTest::qWait(unit(seconds));
    }

    // Members are destroyed in reverse order: vm is declared last and so goes first, while the
    // clock, engine, source, stores and progress manager it points to still exist. Keep it at the
    // end.
    FakeClock clock;
    FakeEngine engine;
    FakeSource source;
    TempStores stores;
    ExternalPlayerService external;
    QList<QUrl> opened;
    std::unique_ptr<MovieProgressManager> progress;
    QList<FakePlatformPlayer *> platforms;
    std::unique_ptr<PlayerViewModel> vm;
};

// The player services as the app builds them, over a real source manager
// and a libVLC player that starts no engine.
struct ServicesRig
{
    // Without a mode the store stays empty and the services start with the default. With one, it
    // must be stored before createPlayerServices(), as the view model takes its mode from there.
    explicit ServicesRig(std::optional<PlayerMode> mode = std::nullopt)
    {
        if (mode)
            stores.settings->setValue(QStringLiteral("playerMode"), rawValue(*mode));
        services = createPlayerServices(stores.settings.get(), &sources, nullptr, &vlc, &clock);
    }
    static SharedVLCPlayer::Options withoutEngine()
    {
        SharedVLCPlayer::Options options;
        // Has to be set before the player is constructed. The player then still keeps the address
        // it was asked to play, which is what the tests compare.
        options.createEngine = false;
        return options;
    }
    // Serves the playlist on loopback and makes it the current source.
    void switchToList(const QByteArray &playlist)
    {
        // The server must already be listening, since url() is used here. The route is set before
        // the switch, so a load that the switch starts finds the playlist.
        server.route("/list.m3u", Reply::text(playlist, "audio/x-mpegurl"));
        sources.switchSource(UserSource::create("List", SourceType::m3u(server.url("/list.m3u").toString()),
                                                clock.now()));
    }
    PlayerViewModel *vm() const { return services.player.get(); }

    FixtureServer server;
    TempStores stores;
    QNetworkAccessManager network;
    FakeClock clock;
    // Initialisers run in the order of declaration, so stores, network and clock must stand above
    // this line.
    SourceManager sources{stores.settings.get(), &stores.secrets, &network, &clock};
    SharedVLCPlayer vlc{withoutEngine()};
    // Declared last and so destroyed first: the services were given pointers to the sources, the
    // libVLC player and the clock above.
    PlayerServices services;
};

// The default host gives the "srv_host.example_" that begins the progress keys in the tests below;
// scheme and port do not appear there. Another server gives other keys and another sign-in.
UserSource xtreamSource(const QString &server = QStringLiteral("http://host.example:8080"))
{
    return UserSource::create(QStringLiteral("Home"),
                              SourceType::xtream(QStringLiteral("user"), QStringLiteral("s3cret"), server),
                              QDateTime::currentDateTimeUtc());
}

// A current source of a kind: "xtream", "portal", "playlist"; none otherwise.
std::optional<UserSource> sourceOfKind(const QString &kind)
{
    if (kind == QLatin1String("xtream"))
        return xtreamSource();
    if (kind == QLatin1String("portal"))
        return UserSource::create("S", SourceType::stalker("00:1A", "http://portal"), QDateTime());
    if (kind == QLatin1String("playlist"))
        return UserSource::create("P", SourceType::m3u("http://h/list.m3u"), QDateTime());
    return std::nullopt;
}

// The id is new on each call, so two episodes with the same title and number are still different
// episodes. The address ends in 1000 + number: episode 1 has stream number 1001. It sets number
// but not episodeNumber, which the season keys use.
Episode makeEpisode(const QString &title, int number)
{
    Episode e;
    e.id = QUuid::createUuid();
    e.title = title;
    e.number = number;
    e.videoURL = QUrl(QStringLiteral("http://127.0.0.1:9/series/u/p/%1.mkv").arg(1000 + number));
    return e;
}

} // namespace

// Tests build their own rig and share no player state. The language and the PATH set at the start
// belong to the process and last for the whole run, so a test that changes the PATH has to put it
// back.
class PlayerControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // These tests check the Croatian texts of the messages.
        kalvane::LanguageManager::shared()->setLanguage(QStringLiteral("hr"));
        // No player program of this machine may be found by accident.
        m_emptyPath.reset(new QTemporaryDir);
        // The folder has nothing in it, so a search for a player program fails and external starts
        // go to the address opener of the rig.
        qputenv("PATH", m_emptyPath->path().toUtf8());
    }

    // ---- player mode -----------------------------------------------------
    void loadsStoredMode_data()
    {
        // An invalid QVariant stands for a key that is not in the store. For that row storedAfter
        // is invalid too: falling back to the default must not write it.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expectedMode");
        QTest::addColumn<QVariant>("storedAfter");
        QTest::newRow("nothing stored") << QVariant() << "Internal VLC" << QVariant();
        // The one row where loading changes the store: the platform player is no longer a choice
        // to start with, and the mode that replaces it is written back.
        QTest::newRow("platform player turns into libVLC")
            << QVariant("Internal AVPlayer") << "Internal VLC" << QVariant("Internal VLC");
        QTest::newRow("external") << QVariant("External VLC") << "External VLC" << QVariant("External VLC");
        QTest::newRow("auto") << QVariant("Auto") << "Auto" << QVariant("Auto");
        // A value that is not recognised gives the default but stays in the store as it was; the
        // match is on the exact text.
        QTest::newRow("wrong case is unknown") << QVariant("auto") << "Internal VLC" << QVariant("auto");
        QTest::newRow("not a string") << QVariant(3) << "Internal VLC" << QVariant(3);
    }
    void loadsStoredMode()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expectedMode);
        QFETCH(QVariant, storedAfter);
        Rig rig;
        if (stored.isValid())
            rig.stores.settings->setValue("playerMode", stored);
        // The rig built its view model before the value was stored, so the mode has to be read
        // again.
        rig.vm->loadPlayerMode();
        QCOMPARE(rig.vm->playerModeText(), expectedMode);
        QCOMPARE(rig.stores.settings->value("playerMode"), storedAfter);
    }

    void settingsNotificationReloadsMode()
    {
        Rig rig;
        // A direct switch takes the platform player as it is and stores it. The reload from the
        // store is what turns it into libVLC, and the rest of the test checks that this happens
        // after the notification.
        rig.vm->switchPlayerMode(PlayerMode::internalAVPlayer);
        QCOMPARE(rig.stores.settings->stringValue("playerMode"), QString("Internal AVPlayer"));
        NotificationCenter::instance()->post("playerSettingsChanged");
        QCoreApplication::processEvents();
        QCOMPARE(rig.vm->playerMode(), PlayerMode::internalLibVLC);
        QCOMPARE(rig.stores.settings->stringValue("playerMode"), QString("Internal VLC"));
    }

    void modeSwitchIsRateLimitedAndReplaysTheChannel()
    {
        Rig rig;
        const Channel a = makeChannel("A", "1");
        rig.vm->playChannel(a);
        rig.engine.playing = true;
        rig.vm->syncFromSharedPlayer();
        QVERIFY(rig.vm->isPlaying());
        // Starting the channel may have stopped the engine already, so the switch is measured
        // against the count at this point and must add exactly one stop.
        const int stopsBefore = rig.engine.stops;

        rig.vm->switchPlayerMode(PlayerMode::externalVLC);
        QCOMPARE(rig.engine.stops, stopsBefore + 1);
        QCOMPARE(rig.stores.settings->stringValue("playerMode"), QString("External VLC"));
        QVERIFY(!rig.vm->isPlaying());

        // Half a second is less than the 1000 ms between two switches, so the second one is
        // dropped and the external mode stays. No event loop has run since the first switch, so
        // the replay is still waiting.
        rig.clock.advanceSeconds(0.5);
        rig.vm->switchPlayerMode(PlayerMode::automatic);
        QCOMPARE(rig.vm->playerMode(), PlayerMode::externalVLC);

        // 0.3 s later the same channel starts again, now outside.
        rig.clock.advanceSeconds(0.5);
        // The replay comes from a timer, and QTRY_COMPARE runs the event loop until it has fired.
        // The clock stands at 1 s by then, past the 500 ms debounce.
        QTRY_COMPARE(rig.opened.size(), 1);
        QCOMPARE(rig.vm->currentChannelId(), std::optional(a.id));
        QVERIFY(rig.vm->isPlaying());
    }

    // ---- channel requests --------------------------------------------------
    void channelRequestGuards()
    {
        Rig rig;
        const Channel a = makeChannel("A", "1");
        const Channel b = makeChannel("B", "2");
        rig.vm->playChannel(a);
        QCOMPARE(rig.source.streamCalls, 1);
        // Without a delay the fake source answers within the call, so the start can be checked at
        // once, with no event loop in between.
        QCOMPARE(rig.engine.played.size(), 1);

        // 0.2 s later: dropped by the debounce, but it still leaves catch-up.
        rig.engine.streamCls = PlaybackEngine::StreamClass::catchup;
        rig.clock.advanceSeconds(0.2);
        rig.vm->playChannel(b);
        QCOMPARE(rig.source.streamCalls, 1);
        QCOMPARE(rig.engine.streamCls, PlaybackEngine::StreamClass::live);

        // 0.4 s after that (0.6 s after the first): passes.
        rig.clock.advanceSeconds(0.4);
        // The debounce counts from the last accepted request. Counted from the dropped one, the
        // 0.4 s would be less than 0.5 s and this request would be lost as well.
        rig.vm->playChannel(b);
        QCOMPARE(rig.source.streamCalls, 2);
        QCOMPARE(rig.vm->currentChannelId(), std::optional(b.id));

        // The channel that plays is not started again; one that stopped is.
        rig.engine.playing = true;
        rig.vm->syncFromSharedPlayer();
        // A full second rules out the debounce, so the request can be refused here just because
        // the channel is already playing. After the stop below, the same request with the same
        // pause must go through.
        rig.clock.advanceSeconds(1);
        rig.vm->playChannel(b);
        QCOMPARE(rig.source.streamCalls, 2);
        rig.engine.playing = false;
        rig.vm->syncFromSharedPlayer();
        rig.clock.advanceSeconds(1);
        rig.vm->playChannel(b);
        QCOMPARE(rig.source.streamCalls, 3);
    }

    void requestDuringAStartIsIgnored()
    {
        Rig rig;
        // Keeps the first start open for 200 ms of real time, so that the second request falls
        // into it.
        rig.source.delayMs = 200;
        rig.vm->playChannel(makeChannel("A", "1"));
        QVERIFY(rig.vm->isStartingPlayer());
        // Passes the debounce, which leaves the running start as the one reason to ignore channel
        // B.
        rig.clock.advanceSeconds(1);
        rig.vm->playChannel(makeChannel("B", "2"));
        QCOMPARE(rig.source.streamCalls, 1);
        QTRY_VERIFY(!rig.vm->isStartingPlayer());
        QCOMPARE(rig.vm->currentChannelName(), std::optional<QString>("A"));
    }

    // Stop while the address is still on its way: nothing starts when it comes.
    void stopCancelsAStartStillFetching_data()
    {
        // The four kinds go through different play calls, and each has to drop an answer that
        // arrives after stop().
        QTest::addColumn<QString>("kind");
        QTest::newRow("channel") << "channel";
        QTest::newRow("movie") << "movie";
        QTest::newRow("episode") << "episode";
        QTest::newRow("catch-up") << "catch-up";
    }
    void stopCancelsAStartStillFetching()
    {
        QFETCH(QString, kind);
        Rig rig;
        rig.source.delayMs = 150;
        if (kind == QLatin1String("channel")) {
            rig.vm->playChannel(makeChannel("A", "1"));
        } else if (kind == QLatin1String("movie")) {
            Movie m;
            m.id = QUuid::createUuid();
            m.title = "Film";
            m.videoURL = QUrl("http://127.0.0.1:9/movie/u/p/7.mp4");
            rig.vm->playMovie(m);
        } else if (kind == QLatin1String("episode")) {
            const Episode e = makeEpisode("One", 1);
            rig.vm->playEpisode(e, std::nullopt, {e});
        } else {
            rig.vm->playCatchup(makeChannel("A", "1"), EPGProgram());
        }
        rig.vm->stop();
        QVERIFY(!rig.vm->isStartingPlayer());
        // More than twice the 150 ms delay, so the late answer has surely come by now and the
        // checks see what it did.
        QTest::qWait(400);
        QVERIFY(rig.engine.played.isEmpty());
        QVERIFY(!rig.vm->currentURL().has_value());
        QVERIFY(!rig.vm->isLoading());
        QVERIFY(!rig.vm->isPlayingCatchup());
        QVERIFY(!rig.vm->trackingProgress());

        // The next request is taken as usual.
        rig.clock.advanceSeconds(1);
        // Also shows that the cancelled start left no lock behind: once the debounce has passed, a
        // new request goes straight to the engine.
        rig.source.delayMs = 0;
        rig.vm->playChannel(makeChannel("B", "2"));
        QCOMPARE(rig.engine.played.size(), 1);
    }

    void failedFetchShowsErrorAndSchedulesReconnect()
    {
        Rig rig;
        rig.source.failWith = QStringLiteral("No stream id");
        rig.vm->playChannel(makeChannel("A", "1"));
        QCOMPARE(rig.vm->error(), std::optional<QString>("No stream id"));
        QVERIFY(!rig.vm->isLoading());
        QVERIFY(!rig.vm->isStartingPlayer());
        QVERIFY(rig.vm->reconnectPending());
        // The attempt is counted when the reconnect is scheduled, not when it runs; a fetch that
        // fails before anything played counts as well.
        QCOMPARE(rig.vm->reconnectAttempts(), 1);
    }

    void automaticModeRule_data()
    {
        // Two conditions have to hold: a local file, and the ending mp4 or mov in any case. "http
        // mp4" fails the first, "local ts" and "local m3u8" the second.
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("platform");
        QTest::newRow("local MP4 in capitals") << QUrl::fromLocalFile("/tmp/MOVIE.MP4") << true;
        QTest::newRow("local mov") << QUrl::fromLocalFile("/tmp/a.mov") << true;
        QTest::newRow("http mp4") << QUrl("http://h/a.mp4") << false;
        QTest::newRow("local m3u8") << QUrl::fromLocalFile("/tmp/a.m3u8") << false;
        QTest::newRow("query after mp4") << QUrl("http://h/a.mp4?x=1") << false;
        QTest::newRow("rtsp") << QUrl("rtsp://h/a.mp4") << false;
        QTest::newRow("local ts") << QUrl::fromLocalFile("/tmp/a.ts") << false;
    }
    void automaticModeRule()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, platform);
        QCOMPARE(PlayerViewModel::isAVPlayerCompatible(url), platform);
    }

    // ---- one engine at a time ------------------------------------------------
    void everyEngineStartStopsTheOthers()
    {
        // Automatic mode chooses an engine for each address, so one view model can be sent from
        // libVLC to the platform player without a mode switch.
        Rig rig(PlayerMode::automatic);
        // The second argument is the channel's stream id as given to makeChannel(), so a test
        // picks the kind of address by naming the channel's id.
        rig.source.urlMaker = [](const QString &, const QString &id) {
            return id == "file" ? QUrl::fromLocalFile("/tmp/clip.mp4") : QUrl("http://127.0.0.1:9/live/a.ts");
        };
        // libVLC plays a stream, then a local file goes to the platform player.
        rig.vm->playChannel(makeChannel("A", "net"));
        QCOMPARE(rig.engine.played.size(), 1);
        rig.engine.playing = true;
        const int stops = rig.engine.stops;
        rig.clock.advanceSeconds(1);
        rig.vm->playChannel(makeChannel("B", "file"));
        QCOMPARE(rig.platforms.size(), 1);
        // Compared with "more than" rather than an exact count, since what matters is that libVLC
        // was stopped, not how many times a start does it.
        QVERIFY(rig.engine.stops > stops);

        // An external start stops both built-in engines.
        Rig ext(PlayerMode::externalVLC);
        // Makes libVLC look busy before the external start, although this view model did not start
        // it.
        ext.engine.playing = true;
        ext.vm->playChannel(makeChannel("C", "3"));
        QCOMPARE(ext.opened.size(), 1);
        QVERIFY(ext.engine.stops >= 1);
        // ... and a libVLC start ends the external player.
        QVERIFY(ext.vm->isPlaying());
    }

    void libVlcStartEndsTheExternalPlayer()
    {
        // A player program that just waits.
        QTemporaryDir bin;
        QFile script(bin.filePath("vlc"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // exec lets sleep take the place of the shell, so ending the process ends the sleep too
        // and leaves no child behind. It needs its full path, as the PATH holds nothing but this
        // folder.
        script.write("#!/bin/sh\nexec /bin/sleep 30\n");
        // Closed before it is run, so that the whole text is in the file.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        // Has to be in place before the external start, because that is when the program is looked
        // for. It is now found there, and the address opener of the rig is not used.
        qputenv("PATH", bin.path().toUtf8());

        Rig rig(PlayerMode::externalVLC);
        rig.vm->playChannel(makeChannel("A", "1"));
        QTRY_VERIFY(rig.external.isPlaying());
        // The service owns the process and may delete it once it has ended. The QPointer then
        // turns null, so the later check accepts either a deleted process or one that is no longer
        // running.
        QPointer<QProcess> program = rig.external.process();
        QVERIFY(program);

        // The settings window picks libVLC: the next start plays inside and
        // the program is ended.
        rig.stores.settings->setValue("playerMode", "Internal VLC");
        NotificationCenter::instance()->post("playerSettingsChanged");
        QCoreApplication::processEvents();
        rig.clock.advanceSeconds(1);
        rig.vm->playChannel(makeChannel("B", "2"));
        QCOMPARE(rig.engine.played.size(), 1);
        QVERIFY(!rig.external.isPlaying());
        QTRY_VERIFY(!program || program->state() == QProcess::NotRunning);
        // The PATH belongs to the whole process; later tests count on finding no player in it.
        qputenv("PATH", oldPath);
    }

    void platformReplaysKeepTheReconnectSeries()
    {
        Rig rig(PlayerMode::automatic);
        rig.source.urlMaker = [](const QString &, const QString &) { return QUrl::fromLocalFile("/tmp/x.mp4"); };
        rig.vm->playChannel(makeChannel("A", "1"));
        // Each replay starts a new platform player. If that start cleared the count, the second
        // round would read 1 again and a channel that keeps ending would be restarted without
        // limit.
        for (int round = 1; round <= 2; ++round) {
            rig.platforms.last()->finish();
            QCoreApplication::processEvents();
            QCOMPARE(rig.vm->reconnectAttempts(), round);
            const int players = rig.platforms.size();
            // Well past the 3 s that must lie between two reconnects. The restart itself waits for
            // a timer in the event loop, which QTRY_COMPARE runs.
            rig.clock.advanceSeconds(8);
            QTRY_COMPARE(rig.platforms.size(), players + 1);
        }
        // The third end in a row gives up instead of starting a third round.
        rig.clock.advanceSeconds(8);
        rig.platforms.last()->finish();
        QCoreApplication::processEvents();
        QVERIFY(rig.vm->error()->startsWith("Kanal trenutno nije dostupan"));
        QVERIFY(!rig.vm->reconnectPending());
    }

    void seekMovesTheEngineThatPlays()
    {
        Rig rig(PlayerMode::automatic);
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Film";
        m.videoURL = QUrl("http://h/movie/u/p/5.mkv"); // a network file goes to libVLC
        rig.vm->playMovie(m);
        // The engine seeks by a fraction of the length, so the length must be known: 120 s of 600
        // s gives 0.2. The view model's own time moves at once, without waiting for the engine to
        // report it.
        rig.engine.lengthMs = 600000;
        rig.vm->seek(120);
        QCOMPARE(rig.engine.seeks, QList<float>{0.2f});
        QCOMPARE(rig.vm->currentTime(), 120.0);
    }

    void externalPlaybackIsNotWatched()
    {
        Rig rig(PlayerMode::externalVLC);
        rig.vm->playChannel(makeChannel("A", "1"));
        QCOMPARE(rig.opened.size(), 1);
        QVERIFY(rig.vm->isPlaying());
        // An external player reports no position. To the watchdog that would look like a frozen
        // picture, and it would keep opening the channel again.
        QVERIFY(!rig.vm->watchdogRunning());
        // Longer than the eight still seconds after which a watched stream would be restarted, as
        // frozenCount() shows.
        rig.wait(12);
        QCOMPARE(rig.opened.size(), 1);
        QCOMPARE(rig.source.streamCalls, 1);
    }

    void refusedExternalAddressIsReported()
    {
        Rig rig(PlayerMode::externalVLC);
        // An address with a scheme that is not for media has to be refused before it reaches the
        // opener, so opened stays empty and an error is shown in place of a playing state.
        rig.source.urlMaker = [](const QString &, const QString &) { return QUrl("javascript:alert(1)"); };
        rig.vm->playChannel(makeChannel("A", "1"));
        QVERIFY(rig.opened.isEmpty());
        QVERIFY(!rig.vm->isPlaying());
        QVERIFY(rig.vm->error().has_value());
    }

    // ---- supervision ----------------------------------------------------------
    void frozenCount_data()
    {
        // The limit for movement lies between 0.05 and 0.125 s per tick. 0.125 has an exact binary
        // form, so adding it up brings no rounding error into the row.
        QTest::addColumn<double>("stepPerTick");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("standing still") << 0.0 << true;
        QTest::newRow("0.05 s per tick is frozen") << 0.05 << true;
        QTest::newRow("0.125 s per tick moves") << 0.125 << false;
    }
    void frozenCount()
    {
        QFETCH(double, stepPerTick);
        QFETCH(bool, reconnects);
        Rig rig;
        rig.vm->playChannel(makeChannel("A", "1"));
        rig.engine.playing = true;
        rig.engine.timeMs = 10000;
        rig.vm->syncFromSharedPlayer();
        QVERIFY(rig.vm->watchdogRunning());
        // Ticks are called by hand. No event loop runs in this test, so the watchdog's own timer
        // adds none and the count is exact. This first tick sees the jump to 10 s as movement,
        // which leaves the count at 0.
        rig.vm->watchdogTick(); // takes the starting position
        QCOMPARE(rig.vm->frozenSeconds(), 0);
        double t = 10.0;
        for (int tick = 1; tick <= 8; ++tick) {
            t += stepPerTick;
            rig.vm->seek(t); // the position the engine reports
            // Each tick compares with the one before it. Measured from the start, steps of 0.05 s
            // would add up to 0.15 s by the third tick and pass for movement, and the reconnect
            // expected at the eighth would not come.
            rig.vm->watchdogTick();
            // Seven still ticks are not enough; the eighth decides.
            if (tick < 8)
                QVERIFY(!rig.vm->reconnectPending());
        }
        QCOMPARE(rig.vm->reconnectPending(), reconnects);
    }

    void pauseKeepsTheFrozenCount()
    {
        Rig rig;
        rig.vm->playChannel(makeChannel("A", "1"));
        rig.engine.playing = true;
        rig.vm->syncFromSharedPlayer();
        // Nothing moves from the start here, so the very first tick counts as well and five ticks
        // give 5.
        for (int i = 0; i < 5; ++i)
            rig.vm->watchdogTick();
        QCOMPARE(rig.vm->frozenSeconds(), 5);
        rig.engine.playing = false;
        rig.vm->syncFromSharedPlayer();
        // A paused stream stands still by nature, so a tick neither adds to the count nor clears
        // it. A pause thus cannot hide a stream that was already frozen.
        rig.vm->watchdogTick();
        QCOMPARE(rig.vm->frozenSeconds(), 5);
        rig.engine.playing = true;
        // A jump from 0 to 3 s is real movement, and that is what clears the count.
        rig.engine.timeMs = 3000;
        rig.vm->syncFromSharedPlayer();
        rig.vm->watchdogTick();
        QCOMPARE(rig.vm->frozenSeconds(), 0);
    }

    void reconnectSeriesGivesUpAfterTwo()
    {
        // No start check or start confirmation within the test's time.
        Rig rig(PlayerMode::internalLibVLC, [](PlayerTimings &t) {
            // The start check would report an error for a stream that does not play, and a
            // confirmed start could end the series. Both are moved out of reach, so just the calls
            // below drive the count.
            t.startCheckIntervalMs = 60000;
            t.startConfirmDelayMs = 60000;
            t.reconnectUnitMs = 100; // restarts after 500 ms and 700 ms
        });
        const Channel a = makeChannel("A", "1");
        rig.vm->playChannel(a);
        QCOMPARE(rig.source.streamCalls, 1);

        rig.vm->attemptReconnect();
        QCOMPARE(rig.vm->reconnectAttempts(), 1);
        QVERIFY(rig.vm->isReconnecting());
        // A second request 1 s later does not count.
        rig.clock.advanceSeconds(1);
        // One second is less than the 3 s spacing, so the request is dropped: no new attempt and
        // no second timer.
        rig.vm->attemptReconnect();
        QCOMPARE(rig.vm->reconnectAttempts(), 1);
        // The restart comes 5 units after the request and fetches the address again.
        QTest::qWait(250);
        QCOMPARE(rig.source.streamCalls, 1);
        QTRY_COMPARE(rig.source.streamCalls, 2);
        QVERIFY(!rig.vm->isReconnecting());

        // Past the spacing, so this one counts. The restart in between must not have cleared the
        // count, as no playing picture has been confirmed.
        rig.clock.advanceSeconds(5);
        rig.vm->attemptReconnect();
        QCOMPARE(rig.vm->reconnectAttempts(), 2);
        // The second restart waits 7 units, 700 ms, so after 350 ms the address must not have been
        // fetched again.
        QTest::qWait(350);
        QCOMPARE(rig.source.streamCalls, 2);
        QTRY_COMPARE(rig.source.streamCalls, 3);

        rig.clock.advanceSeconds(8);
        // Two attempts are used up, so the third request ends the series with a message and starts
        // nothing.
        rig.vm->attemptReconnect();
        QCOMPARE(rig.vm->error(),
                 std::optional<QString>(QString::fromUtf8("Kanal trenutno nije dostupan (nakon 2 pokušaja).")));
        // Giving up clears the count, so a later request by the user begins a fresh series of two.
        QCOMPARE(rig.vm->reconnectAttempts(), 0);
        QVERIFY(!rig.vm->watchdogRunning());
        QVERIFY(!rig.vm->reconnectPending());
    }

    // A stream that is refused on every start: the start check tells why but
    // leaves the pending restart alone, both restarts run (each with a new
    // address), then the series gives up; Play starts the channel again.
    void deadStreamIsRetriedThenGivenUp()
    {
        Rig rig(PlayerMode::internalLibVLC, [](PlayerTimings &t) {
            // Three checks at this interval. The first restart is due after 200 ms, so the message
            // appears while the restart is still waiting, which is what the test wants to see.
            t.startCheckIntervalMs = 20;  // the check ends 60 ms after a start
            t.reconnectUnitMs = 40;       // restarts after 200 ms and 280 ms
            // Shorter than both restart waits, so the spacing does not hold back a series that
            // runs without outside help.
            t.reconnectSpacingMs = 100;
        });
        // The fake clock follows the real one here: the series runs by itself.
        QTimer clockTick;
        // Adds 10 ms to the fake clock for each 10 ms of real time, so that limits and timers
        // agree.
        connect(&clockTick, &QTimer::timeout, this, [&] { rig.clock.advanceSeconds(0.01); });
        clockTick.start(10);
        QStringList errors;
        // The message is cleared by the next start, so looking at error() now and then could miss
        // it. The list keeps each change and can be counted afterwards.
        connect(rig.vm.get(), &PlayerViewModel::errorChanged, this,
                [&] { errors << rig.vm->error().value_or(QString()); });
        rig.engine.failOnPlay = true;
        // The engine's own text: the state copy takes it, but it does not
        // replace the give-up message or start a new series.
        rig.engine.failText = QStringLiteral("The stream could not be played.");
        rig.vm->playChannel(makeChannel("A", "1"));
        QTRY_VERIFY(rig.vm->reconnectPending());
        QTRY_COMPARE(rig.vm->error(), std::optional<QString>("Stream nije dostupan"));
        QVERIFY(rig.vm->reconnectPending());
        QCOMPARE(rig.vm->shownError(), QString("Stream nije dostupan"));

        const QString gaveUp = QString::fromUtf8("Kanal trenutno nije dostupan (nakon 2 pokušaja).");
        QTRY_COMPARE_WITH_TIMEOUT(rig.vm->error(), std::optional<QString>(gaveUp), 3000);
        // The first start plus two restarts. Each of them fetched an address, so the two counts
        // are equal.
        QCOMPARE(rig.source.streamCalls, 3);
        QCOMPARE(rig.engine.played.size(), 3);
        QVERIFY(errors.count("Stream nije dostupan") >= 2);
        // Longer than either restart wait, so a third restart would show by now.
        QTest::qWait(500);
        QCOMPARE(rig.source.streamCalls, 3);
        QVERIFY(!rig.vm->reconnectPending());
        QCOMPARE(rig.vm->shownError(), gaveUp);
        QVERIFY(rig.vm->canRetry());

        // Play after the error starts the channel again.
        rig.engine.failOnPlay = false;
        // The fake keeps its error until it is cleared. Left in place, the next sync would copy it
        // again and hide whether Play had really recovered.
        rig.engine.err.reset();
        rig.engine.autoPlay = true;
        rig.vm->togglePlayPause();
        QCOMPARE(rig.source.streamCalls, 4);
        QCOMPARE(rig.engine.played.size(), 4);
        QVERIFY(!rig.vm->error().has_value());
        // With nothing loaded that could be paused, the button has to start the channel anew. A
        // zero sum shows that it neither paused nor resumed the dead engine.
        QCOMPARE(rig.engine.pauses + rig.engine.resumes, 0);
        rig.vm->syncFromSharedPlayer();
        QVERIFY(rig.vm->isPlaying());
        QVERIFY(rig.vm->shownError().isEmpty());
        QVERIFY(!rig.vm->canRetry());
    }

    // A portal keeps links for minutes; the restart of a channel whose link
    // failed must not be handed the same link again.
    void portalRestartAsksForAFreshLink()
    {
        FakePortal portal;
        QVERIFY(portal.listen());
        int links = 0;
        // The counter goes into the address, so links from two requests differ and the engine's
        // list shows which one was used.
        portal.on("itv", "create_link", [&](const RecordedRequest &) {
            ++links;
            return FakePortal::js(QJsonObject{{"cmd", QStringLiteral("ffrt http://127.0.0.1:9/ch/1234.ts?n=%1").arg(links)}});
        });
        TempStores stores;
        QNetworkAccessManager network;
        FakeClock clock;
        SourceManager sources(stores.settings.get(), &stores.secrets, &network, &clock);
        sources.switchSource(UserSource::create("S", SourceType::stalker("00:1A:79:00:00:01", portal.url()), clock.now()));
        SourceManagerPlaybackSource source(&sources, nullptr, &clock);
        FakeEngine engine;
        engine.videoOutput = true; // no start check message in the way
        // Built by hand rather than with Rig, because the real playback source is what keeps the
        // links. The progress manager, external player and platform factory are left out, as a
        // channel in libVLC mode needs none of them here.
        PlayerViewModel::Dependencies deps;
        deps.engine = &engine;
        deps.source = &source;
        deps.store = stores.settings.get();
        deps.clock = &clock;
        deps.timings = PlayerTimings().scaled(kScale);
        // As in Rig, limits that compare with the fake clock go back to full length after the
        // scaling.
        deps.timings.playDebounceMs = 500;
        deps.timings.reconnectSpacingMs = 3000;
        PlayerViewModel vm(std::move(deps));

        Channel channel = makeChannel("Portal One", "1234");
        channel.epgId = QStringLiteral("1234");
        vm.playChannel(channel);
        // The link comes over a loopback connection, so unlike with the fake source the start
        // needs the event loop.
        QTRY_COMPARE(engine.played.size(), 1);
        QCOMPARE(links, 1);
        vm.attemptReconnect();
        QTRY_COMPARE(engine.played.size(), 2);
        // The clock has not moved, so the first link still counts as fresh. The second request
        // shows that the restart went past the kept link on purpose.
        QCOMPARE(links, 2);
        QVERIFY(engine.played[1] != engine.played[0]);

        // Tuning in again while the link is fresh still costs no request.
        clock.advanceSeconds(1);
        vm.stop();
        vm.playChannel(channel);
        QTRY_COMPARE(engine.played.size(), 3);
        // A third start with still two requests: the link fetched by the restart was kept and used
        // again, so a restart replaces the kept link and does not just skip it.
        QCOMPARE(links, 2);
    }

    void reconnectForAChannelLeftBehindDoesNothing()
    {
        Rig rig;
        rig.vm->playChannel(makeChannel("A", "1"));
        rig.vm->attemptReconnect();
        QVERIFY(rig.vm->reconnectPending());
        // The user moves on while the restart waits.
        rig.clock.advanceSeconds(1);
        // Changes the channel while the restart for A is waiting. The restart has to compare its
        // own channel with the current one when it fires.
        rig.vm->replayChannel(makeChannel("B", "2"));
        // Taken after B has fetched its own address, so any further call would come from the old
        // restart.
        const int calls = rig.source.streamCalls;
        // The restart is due 5 units after the request, so 8 s of scaled time is enough for it to
        // fire and be found out of date.
        rig.wait(8);
        QCOMPARE(rig.source.streamCalls, calls);
        QVERIFY(!rig.vm->isReconnecting());
    }

    void startCheck_data()
    {
        QTest::addColumn<double>("playsAfter"); // seconds; negative: never
        QTest::addColumn<bool>("switchChannel");
        QTest::addColumn<bool>("unavailable");
        QTest::newRow("never plays") << -1.0 << false << true;
        // 2.5 intervals are 1000 ms, between the second check at 800 ms and the third at 1200 ms.
        // The stream is late but in time, since the third check is the one that decides.
        QTest::newRow("plays after 2.5 s") << 2.5 << false << false;
        QTest::newRow("user moved on") << -1.0 << true << false;
    }
    void startCheck()
    {
        QFETCH(double, playsAfter);
        QFETCH(bool, switchChannel);
        QFETCH(bool, unavailable);
        // Checks 400 ms apart, so the moments are clear of timer jitter.
        const int interval = 400;
        // The lambda can use interval without capturing it because it is a const int with a
        // constant value. If it becomes a variable, it has to be captured.
        Rig rig(PlayerMode::internalLibVLC, [](PlayerTimings &t) { t.startCheckIntervalMs = interval; });
        rig.vm->playChannel(makeChannel("A", "1"));
        QVERIFY(rig.vm->startCheckRunning());
        if (playsAfter >= 0) {
            QTest::qWait(int(playsAfter * interval));
            rig.engine.playing = true;
        }
        if (switchChannel) {
            Channel other = makeChannel("B", "2");
            rig.vm->replayChannel(other);
            rig.engine.playing = false;
            // The new start runs its own check; let it see a picture.
            rig.engine.videoOutput = true;
        }
        // The check ends 1200 ms after a start at the latest; the rest of the limit is room for a
        // slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.vm->startCheckRunning(), 4 * interval + 2000);
        // Compares with this one message rather than asking for no error at all: the row where the
        // user moved on must not show A's failure on channel B.
        QCOMPARE(rig.vm->error() == std::optional<QString>("Stream nije dostupan"), unavailable);
        if (unavailable)
            QVERIFY(!rig.vm->isLoading());
    }

    void unexpectedStopDispatch()
    {
        // A live channel: the live reconnect.
        {
            Rig rig;
            rig.vm->playChannel(makeChannel("A", "1"));
            rig.engine.raiseUnexpectedStop();
            QCoreApplication::processEvents();
            QVERIFY(rig.vm->reconnectPending());
        }
        // Catch-up taken for live: the catch-up state ends, nothing restarts.
        {
            Rig rig;
            EPGProgram p;
            // The fake engine is not told that this is a recording, so the stop looks like that of
            // a live stream. The view model has to know from its own state that a catch-up was
            // running.
            rig.vm->playCatchup(makeChannel("A", "1"), p);
            QVERIFY(rig.vm->isPlayingCatchup());
            rig.engine.raiseUnexpectedStop();
            QCoreApplication::processEvents();
            QVERIFY(!rig.vm->isPlayingCatchup());
            QCOMPARE(rig.engine.streamCls, PlaybackEngine::StreamClass::live);
            // Still the one start from playCatchup(). A live reconnect here would put the viewer
            // on the live channel in place of the recording.
            QCOMPARE(rig.engine.played.size(), 1);
        }
    }

    void vodReconnectSeeksBack()
    {
        // Attempt n waits 2n x 200 ms; its check comes 300 ms after the replay.
        Rig rig(PlayerMode::internalLibVLC, [](PlayerTimings &t) {
            // The first attempt waits 2 * 200 = 400 ms. Both values leave wide gaps, so the test
            // can look before and after each step.
            t.vodReconnectUnitMs = 200;
            t.vodCheckDelayMs = 300;
        });
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Film";
        m.videoURL = QUrl("http://127.0.0.1:9/movie/u/p/555.mkv");
        rig.engine.videoOutput = true; // the start check sees a picture
        rig.vm->playMovie(m);
        QCOMPARE(rig.engine.played.size(), 1);
        rig.engine.vod = true;
        rig.engine.playing = true;
        rig.engine.timeMs = 600000;
        rig.engine.lengthMs = 5400000;
        // Copies 600 s of 5400 s while the film still plays. This is the place to return to, so it
        // must be known before the engine stops.
        rig.vm->syncFromSharedPlayer();
        rig.engine.playing = false;
        rig.engine.raiseUnexpectedStop();
        QCoreApplication::processEvents();
        QVERIFY(rig.vm->isReconnecting());
        // Well inside the 400 ms wait, so the film must not have been started again yet.
        QTest::qWait(150);
        QCOMPARE(rig.engine.played.size(), 1);
        QTRY_COMPARE(rig.engine.played.size(), 2);
        QCOMPARE(rig.engine.played.last(), m.videoURL);
        // Has to be set before the check that follows the replay by 300 ms. That check sees a
        // playing film and seeks.
        rig.engine.playing = true;
        QTRY_COMPARE(rig.engine.seeks.size(), 1);
        QVERIFY(!rig.vm->isReconnecting());
        // 600 / 5400 is about 0.1111. The engine takes a float, so the fraction is compared with a
        // small tolerance.
        QVERIFY(qAbs(rig.engine.seeks.first() - 600.0f / 5400.0f) < 1e-4f);
    }

    void vodEndIsNotAFailure()
    {
        Rig rig;
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Film";
        m.videoURL = QUrl("http://127.0.0.1:9/movie/u/p/556.mkv");
        rig.vm->playMovie(m);
        rig.engine.vod = true;
        rig.engine.lengthMs = 5400000;
        // Half a second before the end of 5400 s. The engine still reports an unexpected stop, and
        // without a look at the position the film would start again as its credits end.
        rig.engine.timeMs = 5399500;
        rig.engine.pos = 0.9999f;
        rig.engine.raiseUnexpectedStop();
        QCoreApplication::processEvents();
        QVERIFY(!rig.vm->isReconnecting());
        rig.wait(6);
        QCOMPARE(rig.engine.played.size(), 1);
    }

    // ---- platform player --------------------------------------------------
    void platformPlayerPath()
    {
        Rig rig(PlayerMode::automatic);
        // Set before there is a platform player. The new player must be given the volume at its
        // start, or the first moment would be heard.
        rig.vm->setMuted(true);
        rig.source.urlMaker = [](const QString &, const QString &) { return QUrl::fromLocalFile("/tmp/x.mp4"); };
        const Channel a = makeChannel("A", "1");
        rig.vm->playChannel(a);
        QCOMPARE(rig.platforms.size(), 1);
        FakePlatformPlayer *p = rig.platforms.first();
        QCOMPARE(p->volume, 0.0);
        // No sync is needed: starting a platform player already counts as playing, while libVLC's
        // state arrives through the copy.
        QVERIFY(rig.vm->isPlaying());
        // NaN is how a player can say that it does not know the length. It has to become 0 and not
        // spread into later sums.
        p->observe(3.5, qQNaN());
        QCOMPARE(rig.vm->currentTime(), 3.5);
        QCOMPARE(rig.vm->duration(), 0.0); // a live stream has no length
        p->observe(4.0, 60.0);
        QCOMPARE(rig.vm->duration(), 60.0);

        // The end of a live item reconnects; the failure in the platform mode
        // falls back to libVLC.
        p->finish();
        QCoreApplication::processEvents();
        QVERIFY(!rig.vm->isPlaying());
        QVERIFY(rig.vm->reconnectPending());
    }

    void platformFailureFallsBackToLibVLC()
    {
        Rig rig;
        // Set by a switch after the start, because a platform mode read from the store would be
        // turned into libVLC and this path could not be reached.
        rig.vm->switchPlayerMode(PlayerMode::internalAVPlayer);
        const Channel a = makeChannel("A", "1");
        rig.vm->playChannel(a);
        QCOMPARE(rig.platforms.size(), 1);
        rig.platforms.first()->fail();
        QCoreApplication::processEvents();
        QCOMPARE(rig.engine.played.size(), 1);
        QCOMPARE(rig.vm->error(), std::nullopt); // cleared by the libVLC start
        // The fallback holds for this playback; the chosen mode stays and the next channel tries
        // the platform player again.
        QCOMPARE(rig.vm->playerMode(), PlayerMode::internalAVPlayer);

        // Automatic mode, a local movie without a channel: the message stays.
        Rig autoRig(PlayerMode::automatic);
        // The fallback replays the current channel. A movie has none, so there is nothing to
        // replay: libVLC is not started and the user has to see the message.
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Clip";
        m.videoURL = QUrl::fromLocalFile("/tmp/77.mp4");
        autoRig.vm->playMovie(m);
        QCOMPARE(autoRig.platforms.size(), 1);
        autoRig.platforms.first()->fail();
        QCoreApplication::processEvents();
        QCOMPARE(autoRig.vm->error(), std::optional<QString>("Reprodukcija nije uspjela"));
        QVERIFY(autoRig.engine.played.isEmpty());
    }

    // ---- zapping ------------------------------------------------------------
    void zapping_data()
    {
        QTest::addColumn<int>("current"); // index into A, B, C, D (D is outside the list)
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("expected");
        QTest::newRow("next from C wraps to A") << 2 << true << 0;
        QTest::newRow("previous from A wraps to C") << 0 << false << 2;
        QTest::newRow("next from outside gives A") << 3 << true << 0;
        // A search that gives -1 for "not found" would yield 0 by adding one but -2 by taking one
        // away, so the step back from outside needs its own case. Both directions enter the list
        // at their near end.
        QTest::newRow("previous from outside gives C") << 3 << false << 2;
        QTest::newRow("next from A gives B") << 0 << true << 1;
    }
    void zapping()
    {
        QFETCH(int, current);
        QFETCH(bool, next);
        QFETCH(int, expected);
        Rig rig;
        const QList<Channel> all = {makeChannel("A", "1"), makeChannel("B", "2"), makeChannel("C", "3"),
                                    makeChannel("D", "4")};
        rig.vm->setFilteredChannels(all.mid(0, 3));
        rig.vm->playChannel(all[current]);
        // Zapping goes through the same debounce as a direct request, so the clock has to move
        // first.
        rig.clock.advanceSeconds(1);
        if (next)
            rig.vm->nextChannel();
        else
            rig.vm->previousChannel();
        QCOMPARE(rig.vm->currentChannelId(), std::optional(all[expected].id));
    }

    void zapListsFollowTheSource()
    {
        Rig rig;
        const Channel a = makeChannel("A", "1", "News");
        const Channel b = makeChannel("B", "2", "Sport");
        const Channel c = makeChannel("C", "3", "News");
        // Nothing to zap through: nothing happens.
        rig.vm->playChannel(a);
        rig.clock.advanceSeconds(1);
        // With no list at all, A stays current, and the call must not use up the debounce.
        rig.vm->nextChannel();
        QCOMPARE(rig.vm->currentChannelId(), std::optional(a.id));

        rig.source.setChannels({a, b, c});
        QCOMPARE(rig.vm->allChannels().size(), 3);
        rig.vm->setBrowsingCategory("News");
        QCOMPARE(rig.vm->currentCategoryChannels()->size(), 2);
        // News holds A and C, so the step goes past B. No clock step is needed, since the call on
        // the empty lists started nothing.
        rig.vm->nextChannel();
        QCOMPARE(rig.vm->currentChannelId(), std::optional(c.id));

        // A filtered list wins; an empty category list falls back to all.
        rig.vm->setFilteredChannelIds({uuidText(b.id)});
        QCOMPARE(rig.vm->zapList().size(), 1);
        rig.vm->setFilteredChannels({});
        // A list that is set but empty, which is not the same as no list. Taken literally it would
        // leave nothing to zap through, so the full list is used.
        rig.vm->setCurrentCategoryChannels(QList<Channel>());
        QCOMPARE(rig.vm->zapList().size(), 3);

        // A new source clears the lists of the old one.
        emit rig.source.currentSourceChanged();
        // The optional itself is empty again, so the old source's category cannot shadow the
        // channels of the new one.
        QVERIFY(!rig.vm->currentCategoryChannels().has_value());
    }

    // ---- state copy and audio ------------------------------------------------
    void stateCopyTolerance()
    {
        Rig rig;
        rig.engine.timeMs = 61500;
        // The engine says 61.5 s, so the view model is 0.3 s behind. That is close enough, and the
        // sync leaves the time alone.
        rig.vm->seek(61.2);
        rig.vm->syncFromSharedPlayer();
        QCOMPARE(rig.vm->currentTime(), 61.2);
        // Now the gap is 0.6 s and the engine's time is taken over.
        rig.vm->seek(60.9);
        rig.vm->syncFromSharedPlayer();
        QCOMPARE(rig.vm->currentTime(), 61.5);

        // Other modes copy nothing.
        Rig autoRig(PlayerMode::automatic);
        // In automatic mode with nothing started, the values on the libVLC engine belong to no
        // playback of this view model and must not show up as its state.
        autoRig.engine.playing = true;
        autoRig.engine.timeMs = 5000;
        autoRig.vm->syncFromSharedPlayer();
        QVERIFY(!autoRig.vm->isPlaying());
        QCOMPARE(autoRig.vm->currentTime(), 0.0);
    }

    void engineErrorStartsOneReconnectPerText()
    {
        Rig rig;
        rig.vm->playChannel(makeChannel("A", "1"));
        rig.engine.err = "A";
        rig.vm->syncFromSharedPlayer();
        // The engine keeps its error between syncs, and the state is copied many times a second in
        // use. Without a memory of the last text, each copy would ask for another reconnect.
        rig.vm->syncFromSharedPlayer();
        QCOMPARE(rig.vm->error(), std::optional<QString>("A"));
        QCOMPARE(rig.vm->reconnectAttempts(), 1);
        // Exactly the 3 s spacing, which is enough. Without this step the reconnect for the new
        // text would be dropped and the count would stay at 1.
        rig.clock.advanceSeconds(3);
        rig.engine.err = "B";
        rig.vm->syncFromSharedPlayer();
        QCOMPARE(rig.vm->error(), std::optional<QString>("B"));
        QCOMPARE(rig.vm->reconnectAttempts(), 2);
    }

    void audioLanguageGuess_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("english") << "English" << "en";
        QTest::newRow("hrvatski") << "Hrvatski" << "hr";
        // "Bengali" contains "eng" and "Default" begins with "de", so a plain search for codes
        // would give the wrong language. Names and codes have to match whole words, and an unknown
        // language gives no code.
        QTest::newRow("bengali is not english") << "Bengali" << "";
        QTest::newRow("default is not german") << "Default" << "";
        QTest::newRow("portuguese") << "Portuguese" << "";
        QTest::newRow("francais") << QString::fromUtf8("Français") << "fr";
        // Brackets end a word too, so a three-letter code inside them is found and turned into its
        // two-letter form.
        QTest::newRow("code in brackets") << "Track 2 [eng]" << "en";
        QTest::newRow("english inside a word") << "Englishman" << "";
        QTest::newRow("german by its own name") << "Deutsch (AC3)" << "de";
    }
    void audioLanguageGuess()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(PlayerViewModel::audioLanguageCode(name).value_or(QString()), code);
    }

    void audioTrackSelection()
    {
        Rig rig;
        // The first number is the engine's id of the track; -1 is the entry for no sound.
        rig.engine.publishTracks({{-1, "Disable"}, {1, "English"}, {2, "Hrvatski"}});
        QTRY_COMPARE(rig.vm->audioTracks().size(), 3);
        // Despite its name this holds the id, not the place in the list: near the end of the test
        // the list has one entry, at place 0, and 1 is still expected.
        QCOMPARE(rig.vm->currentAudioTrackIndex(), 1);
        QCOMPARE(rig.vm->currentAudioTrack()->id, 1);
        QCOMPARE(rig.vm->audioTracks()[2].languageCode, std::optional<QString>("hr"));
        // Showing a track is not choosing one. The engine must not be told anything until the user
        // selects.
        QVERIFY(rig.engine.selectedTracks.isEmpty());

        rig.vm->selectAudioTrack(2);
        QCOMPARE(rig.engine.selectedTracks, QList<int>{2});
        // The engine publishes the same list again, and that must not throw the user's choice back
        // to the first real track.
        rig.engine.publishTracks(rig.engine.tracks);
        QCoreApplication::processEvents();
        QCOMPARE(rig.vm->currentAudioTrack()->id, 2);

        // No track has this id, so the call does nothing: no order to the engine and no change of
        // the shown track.
        rig.vm->selectAudioTrack(7);
        QCOMPARE(rig.engine.selectedTracks, QList<int>{2});
        QCOMPARE(rig.vm->currentAudioTrackIndex(), 2);

        rig.engine.publishTracks({{1, "English"}});
        QCoreApplication::processEvents();
        // The list no longer has an entry for -1, but turning the sound off must work all the
        // same. No track is current then, although the index is set.
        rig.vm->selectAudioTrack(-1);
        QCOMPARE(rig.vm->currentAudioTrackIndex(), -1);
        QVERIFY(!rig.vm->currentAudioTrack().has_value());
        QCOMPARE(rig.engine.selectedTracks.last(), -1);

        // A new index from the engine shows before the track follows.
        rig.engine.publishTrackIndex(1);
        QCoreApplication::processEvents();
        QCOMPARE(rig.vm->currentAudioTrackIndex(), 1);
        QCOMPARE(rig.vm->currentAudioTrack()->id, 1);
    }

    // ---- catch-up, movies, episodes --------------------------------------------
    void movieKeys_data()
    {
        QTest::addColumn<QString>("videoUrl");
        QTest::addColumn<bool>("xtream");
        QTest::addColumn<QString>("key");
        // The key is made of the server's host and the stream number from the address. User name
        // and password are path parts too, but do not go into it.
        QTest::newRow("xtream") << "http://h/movie/u/p/12345.mkv" << true << "srv_host.example_12345";
        // A playlist source has no server of its own to name, so the same number gets a fixed
        // beginning.
        QTest::newRow("playlist") << "http://h/movie/u/p/12345.mkv" << false << "fallback_12345";
        // Without a number the movie has no key at all, which the empty text stands for here; it
        // does not fall back to the title as episodes do.
        QTest::newRow("no number") << "http://h/play.php" << true << "";
    }
    void movieKeys()
    {
        QFETCH(QString, videoUrl);
        QFETCH(bool, xtream);
        QFETCH(QString, key);
        Rig rig;
        if (xtream)
            rig.source.source = xtreamSource();
        else
            rig.source.source = UserSource::create("P", SourceType::m3u("http://h/list.m3u"), QDateTime());
        Movie m;
        m.videoURL = QUrl(videoUrl);
        QCOMPARE(rig.vm->movieProgressKey(m).value_or(QString()), key);
    }

    void episodeKeys_data()
    {
        QTest::addColumn<QString>("source"); // xtream, portal, playlist or none
        QTest::addColumn<QString>("episodeId");
        QTest::addColumn<int>("seriesId"); // 0: none
        QTest::addColumn<int>("season");   // 0: none
        QTest::addColumn<QString>("videoUrl");
        QTest::addColumn<QString>("key");
        const QString numbered = QStringLiteral("http://h/series/u/p/1005.mkv");
        const QString unnumbered = QStringLiteral("http://h/series/play.php");
        // The xtream rows show the order of choice: episode id, then series with season and
        // episode number, then stream number from the address, then series with title, then title
        // alone. A less exact part is used when the better ones are missing.
        QTest::newRow("title only") << "xtream" << "" << 0 << 0 << unnumbered << "srv_host.example_PilotPart1";
        QTest::newRow("stream number before the title") << "xtream" << "" << 0 << 0 << numbered
                                                        << "srv_host.example_ep_1005";
        QTest::newRow("numbers") << "xtream" << "" << 77 << 2 << numbered << "srv_host.example_s77_s2e5";
        QTest::newRow("series without season") << "xtream" << "" << 77 << 0 << unnumbered
                                               << "srv_host.example_s77_PilotPart1";
        // Season 0 means none, so the series and episode numbers are not enough, and the stream
        // number comes before the title.
        QTest::newRow("series without season, stream number") << "xtream" << "" << 77 << 0 << numbered
                                                              << "srv_host.example_ep_1005";
        QTest::newRow("episode id") << "xtream" << "901" << 77 << 2 << numbered << "srv_host.example_ep_901";
        QTest::newRow("portal, episode id") << "portal" << "901" << 77 << 2 << numbered << "srv_portal_ep_901";
        QTest::newRow("portal, numbers") << "portal" << "" << 77 << 2 << numbered << "srv_portal_s77_s2e5";
        // On a portal the number in the address is passed over and the title is used, even though
        // the address has one.
        QTest::newRow("portal, no season") << "portal" << "" << 77 << 0 << numbered << "ep_PilotPart1";
        // The hash is worked out here again from the encoded address, so the row states the stored
        // form: SHA-1 gives 40 hex digits, of which the first 20 are kept.
        const QString hashed = QStringLiteral("ep_url_") + QString::fromLatin1(
            QCryptographicHash::hash(QUrl(numbered).toEncoded(), QCryptographicHash::Sha1).toHex().left(20));
        // A playlist goes by the address even when ids and numbers are set, and so does an episode
        // without a source. The title is left for an episode with no address.
        QTest::newRow("playlist") << "playlist" << "901" << 77 << 2 << numbered << hashed;
        QTest::newRow("no source") << "none" << "" << 0 << 0 << numbered << hashed;
        QTest::newRow("playlist, no address") << "playlist" << "" << 0 << 0 << "" << "ep_PilotPart1";
    }
    void episodeKeys()
    {
        QFETCH(QString, source);
        QFETCH(QString, episodeId);
        QFETCH(int, seriesId);
        QFETCH(int, season);
        QFETCH(QString, videoUrl);
        QFETCH(QString, key);
        Rig rig;
        rig.source.source = sourceOfKind(source);
        // The space and the tab both have to go, which gives PilotPart1 in the keys.
        Episode e = makeEpisode("Pilot Part\t1", 5);
        e.videoURL = QUrl(videoUrl);
        if (!episodeId.isEmpty())
            e.episodeId = episodeId;
        // 0 in the table means that the field is left unset, which is not the same as a series
        // with the number 0.
        if (seriesId)
            e.seriesId = seriesId;
        if (season)
            e.seasonNumber = season;
        e.episodeNumber = 5;
        QCOMPARE(rig.vm->episodeProgressKey(e), key);
        // The user name and password stand in the address between these parts. Keys are stored as
        // they are, so neither may get into one.
        QVERIFY(!key.contains(QStringLiteral("/u/p/")));
    }

    // Two episodes of one title (two series' pilots) keep a point each.
    void episodesSharingATitleKeepTheirOwnPoints_data()
    {
        QTest::addColumn<QString>("firstUrl");
        QTest::addColumn<QString>("secondUrl");
        QTest::addColumn<QString>("firstId"); // empty: none
        QTest::addColumn<QString>("secondId");
        // Title and episode number are equal in both rows. Here the numbers in the addresses tell
        // the episodes apart; in the next row the addresses are equal and have no number, so the
        // ids have to.
        QTest::newRow("stream numbers") << "http://h/series/u/p/1001.mp4" << "http://h/series/u/p/2001.mp4"
                                        << "" << "";
        QTest::newRow("episode ids") << "http://h/series/play.php" << "http://h/series/play.php" << "e-1"
                                     << "e-2";
    }
    void episodesSharingATitleKeepTheirOwnPoints()
    {
        QFETCH(QString, firstUrl);
        QFETCH(QString, secondUrl);
        QFETCH(QString, firstId);
        QFETCH(QString, secondId);
        Rig rig;
        rig.source.source = xtreamSource();
        Episode first = makeEpisode("Pilot", 1);
        first.videoURL = QUrl(firstUrl);
        Episode second = makeEpisode("Pilot", 1);
        second.videoURL = QUrl(secondUrl);
        if (!firstId.isEmpty()) {
            first.episodeId = firstId;
            second.episodeId = secondId;
        }
        // One viewing from start to saved point. The clock moves first to pass the debounce, the
        // sync copies position and length from the engine, stop() saves them, and the flush makes
        // them readable.
        auto watch = [&](const Episode &e, double seconds) {
            rig.clock.advanceSeconds(1);
            rig.vm->playEpisode(e, std::nullopt, {e});
            QTRY_VERIFY(!rig.vm->isStartingPlayer());
            rig.engine.playing = true;
            rig.engine.lengthMs = 2700000;
            rig.engine.timeMs = qint64(seconds * 1000);
            rig.vm->syncFromSharedPlayer();
            rig.vm->stop();
            rig.progress->flush();
        };
        watch(first, 600);
        watch(second, 1200);
        const auto all = rig.progress->loadAll();
        QCOMPARE(all.size(), 2);
        // With a key from the title alone the second save would have replaced the first, and just
        // 1200 would be left.
        QCOMPARE(all.value(rig.vm->episodeProgressKey(first)).position, 600.0);
        QCOMPARE(all.value(rig.vm->episodeProgressKey(second)).position, 1200.0);

        // Each offers its own point again.
        for (const auto &[e, at] : {std::pair(first, 600.0), std::pair(second, 1200.0)}) {
            rig.clock.advanceSeconds(1);
            rig.vm->playEpisode(e, std::nullopt, {e});
            QVERIFY(rig.vm->hasPendingResume());
            QCOMPARE(rig.vm->pendingResumeProgress()->position, at);
            QTRY_VERIFY(!rig.vm->isStartingPlayer());
            rig.vm->stop();
        }
    }

    // A point stored under the title key of earlier versions is offered;
    // taking it moves it to the episode's own key, refusing it drops it.
    void pointUnderTheTitleKeyIsStillOffered_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("accept");
        QTest::newRow("xtream, taken") << "xtream" << "srv_host.example_Pilot" << true;
        QTest::newRow("xtream, refused") << "xtream" << "srv_host.example_Pilot" << false;
        QTest::newRow("portal, taken") << "portal" << "ep_Pilot" << true;
        QTest::newRow("portal, refused") << "portal" << "ep_Pilot" << false;
        QTest::newRow("playlist, taken") << "playlist" << "ep_Pilot" << true;
    }
    void pointUnderTheTitleKeyIsStillOffered()
    {
        QFETCH(QString, source);
        QFETCH(QString, earlier);
        QFETCH(bool, accept);
        Rig rig;
        rig.source.source = sourceOfKind(source);
        QJsonObject rec{{"key", earlier}, {"position", 600.0}, {"duration", 2700.0}, {"lastWatched", 1000.0},
                        {"percentage", 600.0 / 2700}, {"title", "Pilot"}};
        rig.stores.settings->setJsonValue(MovieProgressManager::kStoreKey, QJsonObject{{earlier, rec}});
        Episode e = makeEpisode("Pilot", 1);
        e.videoURL = QUrl("http://host.example:8080/series/user/s3cret/1001.mp4");
        // Without these numbers a portal episode's own key would be the title key itself,
        // ep_Pilot, and there would be nothing to move.
        if (source == QLatin1String("portal")) {
            e.seriesId = 77;
            e.seasonNumber = 1;
            e.episodeNumber = 1;
        }
        rig.vm->playEpisode(e, std::nullopt, {e});
        const QString own = rig.vm->episodeProgressKey(e);
        QVERIFY(own != earlier);
        // Tracking uses the new key from the start, even though the offered point was found under
        // the earlier one. Otherwise new saves would keep the old key alive.
        QCOMPARE(rig.vm->currentMovieProgressKey(), std::optional<QString>(own));
        QVERIFY(rig.vm->hasPendingResume());
        QCOMPARE(rig.vm->pendingResumeProgress()->position, 600.0);
        QTRY_VERIFY(!rig.vm->isStartingPlayer());
        if (accept)
            rig.vm->acceptResume();
        else
            rig.vm->declineResume();
        rig.progress->flush();
        const auto all = rig.progress->loadAll();
        // Gone in both cases: left behind after a refusal, the point would be offered again at the
        // next start.
        QVERIFY(!all.contains(earlier));
        QCOMPARE(all.contains(own), accept);
        if (accept)
            QCOMPARE(all.value(own).position, 600.0);
    }

    void resumeOffer_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("offered");
        QTest::newRow("600 of 5400") << 600.0 << true;
        // The same end limit as for saving: 5400 - 30 = 5370, and 5380 lies past it. A stored
        // point can still be there, so the offer has to check again.
        QTest::newRow("5380 of 5400 is too near the end") << 5380.0 << false;
        QTest::newRow("10.5 of 5400") << 10.5 << true;
    }
    void resumeOffer()
    {
        QFETCH(double, position);
        QFETCH(bool, offered);
        Rig rig;
        rig.source.source = xtreamSource();
        QJsonObject rec{{"key", "srv_host.example_42"}, {"position", position}, {"duration", 5400.0},
                        {"lastWatched", 1000.0}, {"percentage", position / 5400}, {"title", "Film"}};
        rig.stores.settings->setJsonValue(MovieProgressManager::kStoreKey,
                                          QJsonObject{{"srv_host.example_42", rec}});
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Film";
        m.videoURL = QUrl("http://host.example:8080/movie/user/s3cret/42.mp4");
        rig.vm->playMovie(m);
        QCOMPARE(rig.vm->hasPendingResume(), offered);
        // The first word is the Croatian label for a movie, the second the title of this one.
        QCOMPARE(rig.vm->currentChannelName(), std::optional<QString>("Film: Film"));
        if (!offered)
            return;
        // Taking the offer moves the engine there once the length is known.
        rig.engine.playing = true;
        rig.engine.lengthMs = 5400000;
        rig.vm->syncFromSharedPlayer();
        // The length is known from the sync above, so the target can be worked out as a fraction:
        // 600 / 5400 is about 0.1111, and 10.5 / 5400 about 0.0019.
        rig.vm->acceptResume();
        QVERIFY(!rig.vm->hasPendingResume());
        // The seek follows a moment later.
        QCOMPARE(rig.engine.seeks.size(), 0);
        QTRY_COMPARE(rig.engine.seeks.size(), 1);
        QVERIFY(qAbs(rig.engine.seeks.first() - float(position / 5400)) < 1e-4f);
    }

    void movieAndCatchupFailures()
    {
        Rig rig;
        rig.source.failWith = "No source";
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Film";
        m.videoURL = QUrl("http://h/1.mp4");
        rig.vm->playMovie(m);
        // The source's own reason follows a beginning that depends on what was to be played; a
        // channel shows the bare reason.
        QCOMPARE(rig.vm->error(), std::optional<QString>(QString::fromUtf8("Film se ne može pokrenuti: No source")));
        QVERIFY(!rig.vm->isStartingPlayer());

        rig.clock.advanceSeconds(1);
        rig.vm->playEpisode(makeEpisode("E", 1), std::nullopt, {});
        QCOMPARE(rig.vm->error(), std::optional<QString>(QString::fromUtf8("Epizoda se ne može pokrenuti: No source")));

        // No clock step before this call: unlike the episode above it does not have to wait for
        // the debounce.
        rig.vm->playCatchup(makeChannel("Arena"), EPGProgram());
        QCOMPARE(rig.vm->error(), std::optional<QString>(QString::fromUtf8("Reprodukcija iz arhive nije uspjela: No source")));
        // The catch-up state is entered before the address is known, so a failure has to leave it
        // again. The name stays, so the message can still be tied to a channel.
        QVERIFY(!rig.vm->isPlayingCatchup());
        QCOMPARE(rig.vm->currentChannelName(), std::optional<QString>("Arena (arhiva)"));
    }

    void catchupIsAcceptedDuringAMovieStart()
    {
        Rig rig;
        rig.source.delayMs = 100;
        rig.engine.videoOutput = true; // the catch-up start check sees a picture
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Film";
        m.videoURL = QUrl("http://h/1.mp4");
        rig.vm->playMovie(m);
        QVERIFY(rig.vm->isStartingPlayer());
        // A channel request would be ignored at this point, as requestDuringAStartIsIgnored()
        // shows. A catch-up is taken and replaces the movie whose address is still on its way.
        rig.vm->playCatchup(makeChannel("Arena"), EPGProgram());
        QCOMPARE(rig.source.catchupCalls, 1);
        QVERIFY(rig.vm->isPlayingCatchup());
        // Both answers arrive while this waits. The late one for the movie must not leave the
        // start flag set.
        QTRY_VERIFY(!rig.vm->isStartingPlayer());
    }

    void stopSavesTheResumePoint_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("saved");
        QTest::newRow("600 of 5400") << 600.0 << true;
        // The save rule wants more than 10 s, so a stop at exactly 10 leaves no point.
        QTest::newRow("exactly 10") << 10.0 << false;
    }
    void stopSavesTheResumePoint()
    {
        QFETCH(double, position);
        QFETCH(bool, saved);
        Rig rig;
        rig.source.source = xtreamSource();
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Film";
        m.videoURL = QUrl("http://host.example:8080/movie/user/s3cret/42.mp4");
        rig.vm->playMovie(m);
        rig.engine.playing = true;
        rig.engine.lengthMs = 5400000;
        rig.engine.timeMs = qint64(position * 1000);
        // The position and length have to be copied from the engine before stop() ends the
        // playback they belong to.
        rig.vm->syncFromSharedPlayer();
        rig.vm->stop();
        rig.progress->flush();
        const auto all = rig.progress->loadAll();
        QCOMPARE(all.contains("srv_host.example_42"), saved);
        if (saved) {
            QCOMPARE(all["srv_host.example_42"].position, 600.0);
            QCOMPARE(all["srv_host.example_42"].duration, 5400.0);
        }
        QVERIFY(!rig.vm->currentURL().has_value());
        QVERIFY(!rig.vm->currentMovieTitle().has_value());
    }

    // A point remembers the category of its movie or series, so a locked
    // category's points can be left out without the catalogue.
    void savedPointsKeepTheirCategory_data()
    {
        QTest::addColumn<bool>("episode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("movie") << false << "vod" << "10" << "Action";
        QTest::newRow("episode") << true << "series" << "20" << "Crime";
    }
    void savedPointsKeepTheirCategory()
    {
        QFETCH(bool, episode);
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, name);
        Rig rig;
        if (episode) {
            Series s;
            // An episode gets its category from the series passed along with it, which is why the
            // episode itself sets none.
            s.title = "Show";
            s.categoryId = id;
            s.categoryName = name;
            Episode e = makeEpisode("Pilot", 1);
            rig.vm->playEpisode(e, s, {e});
        } else {
            Movie m;
            m.id = QUuid::createUuid();
            m.title = "Film";
            m.categoryId = id;
            m.categoryName = name;
            m.videoURL = QUrl("http://host.example:8080/movie/user/s3cret/42.mp4");
            rig.vm->playMovie(m);
        }
        QTRY_VERIFY(!rig.vm->isStartingPlayer());
        rig.engine.playing = true;
        rig.engine.lengthMs = 5400000;
        rig.engine.timeMs = 600000;
        rig.vm->syncFromSharedPlayer();
        rig.vm->stop();
        rig.progress->flush();
        const auto all = rig.progress->loadAll();
        QCOMPARE(all.size(), 1);
        // The test does not build the key itself: the one stored point is taken, and its key is
        // used for the resume below.
        const MovieProgress p = all.begin().value();
        QCOMPARE(p.category, std::optional<ProgressCategory>(ProgressCategory{kind, id, name}));

        // Resumed from the row, the point keeps it.
        rig.vm->resumeByKey(p.key);
        QTRY_VERIFY(!rig.vm->isStartingPlayer());
        rig.engine.playing = true;
        rig.engine.timeMs = 700000;
        rig.vm->syncFromSharedPlayer();
        rig.vm->stop();
        rig.progress->flush();
        // The resume starts from the stored point, with no movie or series at hand to read a
        // category from. A save replaces the whole record, so the category has to be carried along
        // or it would be lost at the second stop.
        QCOMPARE(rig.progress->loadAll().value(p.key).category, p.category);
    }

    void resumeRebuildsTheAddressWithoutStoringSecrets()
    {
        Rig rig;
        rig.source.source = xtreamSource();
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Film";
        m.videoURL = QUrl("http://host.example:8080/movie/user/s3cret/42.mp4");
        rig.vm->playMovie(m);
        rig.engine.playing = true;
        rig.engine.lengthMs = 5400000;
        rig.engine.timeMs = 600000;
        rig.vm->syncFromSharedPlayer();
        rig.vm->stop();
        rig.progress->flush();
        // Written out first, so that the search below covers the whole stored state and not an
        // older file.
        rig.stores.settings->sync();
        QFile file(rig.stores.settingsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("s3cret"));

        // From the continue-watching row: the address is whole again and the
        // player moves to the point once the length is known.
        rig.clock.advanceSeconds(1);
        // Takes the length away again, so the start cannot seek at once and has to hold the
        // position until the length arrives.
        rig.engine.lengthMs = 0;
        rig.vm->resumeByKey("srv_host.example_42");
        // The stored address has the name and password masked, so an exact match shows that both
        // were put back from the current source.
        QCOMPARE(rig.engine.played.last(), m.videoURL);
        QCOMPARE(rig.vm->currentMovieProgressKey(), std::optional<QString>("srv_host.example_42"));
        // Choosing the row is already the answer to the question, so the player must not ask
        // again.
        QVERIFY(!rig.vm->hasPendingResume());
        rig.engine.playing = true;
        rig.engine.lengthMs = 5400000;
        rig.vm->syncFromSharedPlayer();
        // The first sync that brings a length releases the seek, and it happens once.
        QCOMPARE(rig.engine.seeks.size(), 1);
        QVERIFY(qAbs(rig.engine.seeks.first() - 600.0f / 5400.0f) < 1e-4f);

        // Saved from a server that is not the active one: not playable here.
        rig.vm->stop();
        // The masked parts belong to the first server. Filled from this source they would send one
        // server's sign-in to the other, so the start is refused with a message.
        rig.source.source = xtreamSource(QStringLiteral("http://elsewhere.example"));
        rig.clock.advanceSeconds(1);
        const int played = rig.engine.played.size();
        rig.vm->resumeByKey("srv_host.example_42");
        QCOMPARE(rig.engine.played.size(), played);
        QVERIFY(rig.vm->error()->startsWith(QString::fromUtf8("Film se ne može pokrenuti: ")));
    }

    void trackingSavesEveryThirtySeconds()
    {
        // The external player reports no time: the tracking tick is the clock.
        Rig rig(PlayerMode::externalVLC);
        rig.source.source = xtreamSource();
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "Long";
        // Becomes 180 * 60 = 10800 s. With the external player this is the one length there is,
        // and without it the point could not be saved.
        m.duration = 180; // minutes in the catalogue
        m.videoURL = QUrl("http://host.example:8080/movie/user/s3cret/43.mp4");
        rig.vm->playMovie(m);
        QVERIFY(rig.vm->trackingProgress());
        // A tick adds one second and takes about 20 ms here. Waiting for 31 makes sure that the
        // tick of second 30 has passed.
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm->currentTime() >= 31, 5000);
        rig.progress->flush();
        const auto all = rig.progress->loadAll();
        QVERIFY(all.contains("srv_host.example_43"));
        // Exactly 30, although the time has moved on: later seconds are not saved before the next
        // multiple of 30.
        QCOMPARE(all["srv_host.example_43"].position, 30.0);
        QCOMPARE(all["srv_host.example_43"].duration, 10800.0);
        QCOMPARE(rig.vm->duration(), 10800.0);
    }

    void unknownLengthIsReadFromTheEngine()
    {
        Rig rig;
        Movie m;
        m.id = QUuid::createUuid();
        m.title = "NoLength";
        m.videoURL = QUrl("http://h/movie/u/p/44.mp4");
        rig.vm->playMovie(m);
        // The catalogue gives no length, and a point cannot be judged or saved without one, so
        // tracking has to wait for the engine.
        QVERIFY(!rig.vm->trackingProgress());
        rig.engine.lengthMs = 5400000;
        QTRY_VERIFY(rig.vm->trackingProgress());
        rig.engine.playing = true;
        // Milliseconds from the engine become seconds: 5400000 gives 5400.
        QTRY_COMPARE(rig.vm->duration(), 5400.0);
    }

    void episodeAutoplay()
    {
        Rig rig;
        Series s;
        s.title = "Show";
        const QList<Episode> list = {makeEpisode("One", 1), makeEpisode("Two", 2)};
        rig.vm->playEpisode(list[0], s, list);
        QCOMPARE(rig.vm->currentEpisodeIndex(), std::optional<int>(0));
        QCOMPARE(rig.vm->nextEpisodeTitle(), std::optional<QString>("Two"));
        QCOMPARE(rig.vm->currentChannelName(), std::optional<QString>("Show: One"));

        rig.engine.vod = true;
        rig.engine.playing = true;
        // At exactly 0.97 there is no offer yet. The wait lets the position checks run, so the
        // missing banner is a decision and not a check that has not happened.
        rig.engine.pos = 0.97f;
        rig.vm->syncFromSharedPlayer();
        rig.wait(2);
        QVERIFY(!rig.vm->showAutoplayBanner());

        // A step past the limit is enough, which shows that the comparison is "greater than".
        rig.engine.pos = 0.9701f;
        QTRY_VERIFY(rig.vm->showAutoplayBanner());
        QCOMPARE(rig.vm->autoplayNextEpisodeTitle(), QString("Two"));
        // Countdown 5 ... 1, then the next episode 0.3 s later.
        QTRY_COMPARE_WITH_TIMEOUT(rig.vm->currentEpisodeTitle(), std::optional<QString>("Two"), 3000);
        // The countdown takes 5.3 s of scaled time, little more than 100 ms. The new episode has
        // to clear the banner and move the index, or the offer would stand for the episode that
        // already plays.
        QVERIFY(!rig.vm->showAutoplayBanner());
        QCOMPARE(rig.vm->currentEpisodeIndex(), std::optional<int>(1));
        QVERIFY(!rig.vm->nextEpisodeTitle().has_value());
    }

    void cancelledOfferIsNotRepeated()
    {
        Rig rig;
        const QList<Episode> list = {makeEpisode("One", 1), makeEpisode("Two", 2)};
        rig.vm->playEpisode(list[0], std::nullopt, list);
        rig.engine.vod = true;
        rig.engine.playing = true;
        // Stays past 0.97 for the rest of the test, so the position keeps asking for an offer.
        // What holds it back after the cancel is the remembered id of the next episode.
        rig.engine.pos = 0.98f;
        rig.vm->syncFromSharedPlayer();
        QTRY_VERIFY(rig.vm->showAutoplayBanner());
        rig.vm->cancelAutoplay();
        QCOMPARE(rig.vm->cancelledEpisodeId(), std::optional(list[1].id));
        QVERIFY(!rig.vm->showAutoplayBanner());
        QCOMPARE(rig.vm->autoplayCountdown(), 0);
        // Longer than a full countdown with the pause after it, so neither a new banner nor a
        // countdown that kept running could go unseen.
        rig.wait(8);
        QVERIFY(!rig.vm->showAutoplayBanner());
        QCOMPARE(rig.vm->currentEpisodeTitle(), std::optional<QString>("One"));
    }

    void playNowStopsTheCountdown()
    {
        // Slow ticks, so that the countdown can be caught at 3 and stopped before it moves on.
        Rig rig(PlayerMode::internalLibVLC, [](PlayerTimings &t) { t.autoplayTickMs = 400; });
        const QList<Episode> list = {makeEpisode("One", 1), makeEpisode("Two", 2)};
        rig.vm->playEpisode(list[0], std::nullopt, list);
        rig.vm->startAutoplayCountdown();
        QTRY_COMPARE(rig.vm->autoplayCountdown(), 3);
        rig.clock.advanceSeconds(1);
        rig.vm->playNextEpisodeNow();
        // The number stays where it was, because the countdown is halted and not reset;
        // cancelAutoplay() by contrast sets it to 0.
        QCOMPARE(rig.vm->autoplayCountdown(), 3);
        QVERIFY(!rig.vm->showAutoplayBanner());
        QTRY_COMPARE(rig.vm->currentEpisodeTitle(), std::optional<QString>("Two"));
    }

    void lastEpisodeAndUnknownEpisodeGetNoOffer()
    {
        Rig rig;
        const QList<Episode> list = {makeEpisode("One", 1), makeEpisode("Two", 2)};
        rig.vm->playEpisode(list[1], std::nullopt, list);
        // Called directly, with no position needed: the refusal has to come from the missing next
        // episode itself.
        rig.vm->startAutoplayCountdown();
        QVERIFY(!rig.vm->showAutoplayBanner());
        rig.clock.advanceSeconds(1);
        // An episode that is not in the list has no index. Taking that for a place before the
        // first one would offer episode "One" as its successor.
        rig.vm->playEpisode(makeEpisode("Stray", 9), std::nullopt, list);
        QVERIFY(!rig.vm->currentEpisodeIndex().has_value());
        rig.vm->startAutoplayCountdown();
        QVERIFY(!rig.vm->showAutoplayBanner());
    }

    void pauseFollowsTheActiveEngine()
    {
        Rig rig;
        rig.vm->playChannel(makeChannel("A", "1"));
        // No sync has run, so the view model's own copy does not say "playing" yet. The choice
        // between pause and resume therefore has to come from the engine.
        rig.engine.playerPlaying = true;
        rig.vm->togglePlayPause();
        QCOMPARE(rig.engine.pauses, 1);
        rig.vm->togglePlayPause();
        QCOMPARE(rig.engine.resumes, 1);

        Rig ext(PlayerMode::externalVLC);
        ext.vm->playChannel(makeChannel("A", "1"));
        ext.vm->togglePlayPause();
        // The external program is not under the view model's control, and the idle libVLC engine
        // must not receive its pause.
        QCOMPARE(ext.engine.pauses + ext.engine.resumes, 0);
    }

    // ---- wiring with the real source manager ------------------------------
    void channelsAndAddressesComeFromTheSourceManager()
    {
        ServicesRig rig;
        // The port is known once the server listens, so this has to come before any url() call.
        QVERIFY(rig.server.listen());
        // Building the services also makes them the shared ones, and code that asks for shared()
        // must get these very objects.
        QCOMPARE(PlayerViewModel::shared(), rig.vm());
        QCOMPARE(MovieProgressManager::shared(), rig.services.progress.get());

        const QUrl first = rig.server.url("/s/1.ts");
        rig.switchToList("#EXTM3U\n"
                         "#EXTINF:-1 group-title=\"News\",First\n" + first.toEncoded() + "\n"
                         "#EXTINF:-1 group-title=\"Sport\",Second\n" + rig.server.url("/s/2.ts").toEncoded() + "\n");
        await(rig.sources.loadContent());
        PlayerViewModel *vm = rig.vm();
        // The view model gets its channels from the source manager's signals, which may arrive
        // after the load itself has finished.
        QTRY_COMPARE(vm->allChannels().size(), 2);
        vm->setBrowsingCategory("Sport");
        QCOMPARE(vm->currentCategoryChannels()->size(), 1);

        vm->playChannelById(uuidText(vm->allChannels().first().id));
        // The libVLC player has no engine here but still takes the address, so the way from
        // playlist entry to player can be followed without playing anything.
        QTRY_COMPARE(rig.vlc.currentURL(), first);
        QCOMPARE(vm->currentURL(), std::optional(first));
    }

    // The services' platform player shows its picture where libVLC's goes.
    void platformPlayerDrawsWhereLibVlcDraws()
    {
        ServicesRig rig(PlayerMode::automatic);
        QVERIFY(rig.server.listen());
        PlayerViewModel *vm = rig.vm();
        QCOMPARE(vm->playerMode(), PlayerMode::automatic);
        // An empty playlist is enough: it makes a source current, and the movie below is not taken
        // from it.
        rig.switchToList("#EXTM3U\n");

        // Read as it starts: a file it cannot open ends it soon after.
        QPointer<QVideoSink> sink;
        bool started = false;
        connect(vm, &PlayerViewModel::playbackStateChanged, this, [&] {
            // The cast gives null while there is no platform player or when it is of another type.
            // started keeps the first sink, so later state changes of the failing player do not
            // replace it.
            if (auto *platform = qobject_cast<QtPlatformPlayer *>(vm->platformPlayer()); platform && !started) {
                started = true;
                sink = platform->mediaPlayer()->videoSink();
            }
        });
        QTemporaryDir dir;
        Movie movie;
        movie.id = QUuid::createUuid();
        movie.title = QStringLiteral("Clip");
        // No such file is created. The address is local and ends in mp4, which is all that
        // automatic mode looks at to choose the platform player.
        movie.videoURL = QUrl::fromLocalFile(dir.filePath(QStringLiteral("clip.mp4")));
        vm->playMovie(movie);
        QTRY_VERIFY(started);
        // Null would mean that the player had no sink when it started, or that the sink died with
        // the player; the surface's own sink outlives it.
        QVERIFY(sink);
        QCOMPARE(sink.data(), rig.vlc.videoSurface()->platformSink());
    }

private:
    // Owns the folder that the PATH points to. QTemporaryDir deletes the folder when it is
    // destroyed, so it has to live as long as the tests run.
    std::unique_ptr<QTemporaryDir> m_emptyPath;
};

// Qt Test finds the private slots through the moc data included below and pairs each test with the
// _data slot of the same name. The application object made here is what the timers run on.
QTEST_MAIN(PlayerControllerTest)
#include "tst_player_controller.moc"

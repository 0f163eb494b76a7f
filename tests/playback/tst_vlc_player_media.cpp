// The libVLC player against real media made by ffmpeg and served on loopback:
// states, unexpected stops, track lists, the software-decoding retry, seeking.
#include "app/LanguageManager.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <vlc/vlc.h>

using namespace kalvane;
using namespace kalvane::test;
using MS = SharedVLCPlayer::MediaState;

// Runs one player per test against streams generated with ffmpeg and served by a local HTTP
// fixture, and checks the state the player reports. initTestCase fills the shared server with
// routes before any test runs, and the tests then address streams by path. Most tests build a
// player, attach signal spies before calling play(), wait in waitPlaying() while the event loop
// runs, and then check getters and spy counts. Checks that something did not happen follow a fixed
// wait, so that late events have time to arrive. Times are in milliseconds throughout.
class TestVlcPlayerMedia : public QObject
{
    Q_OBJECT

    MediaFixtures m_media;
    // Declared after m_media, so it is destroyed before the fixtures whose files it was given. Its
    // routes are added in initTestCase and then used by the tests through url().
    FixtureServer m_server;

    // Short track polling only where a test waits for its end: two quick
    // ticks can come before the first picture and look like a missing one.
    std::unique_ptr<SharedVLCPlayer> makePlayer(const QStringList &extra = {}, int refreshMs = 0)
    {
        SharedVLCPlayer::Options o;
        // The dummy audio output lets the tests run on a machine without a sound device. Arguments
        // from the caller come after it, as with --no-video in the decoding retry test.
        o.extraArguments = QStringList{QStringLiteral("--aout=adummy")} + extra;
        // Zero keeps the default intervals. A positive value is applied to live and VOD alike, so
        // a caller need not know which of the two its path will count as.
        if (refreshMs > 0) {
            o.liveTrackRefreshMs = refreshMs;
            o.vodTrackRefreshMs = refreshMs;
        }
        // Kept well below the 600 ms wait in pauses(), so that a catch-up stream has time to
        // resume by itself before that test looks at its states.
        o.catchupResumeDelayMs = 100;
        auto player = std::make_unique<SharedVLCPlayer>(o);
        // A helper that returns a pointer cannot use QVERIFY, which returns without a value, so a
        // missing engine ends the whole run here instead of failing later on a null player.
        if (!player->player())
            qFatal("libVLC could not be started");
        return player;
    }

    // Expected error texts go through the same lookup as the interface strings, so the comparisons
    // hold in whatever language is active.
    static QString L(const char *key) { return LanguageManager::shared()->localized(QLatin1String(key)); }

    // Returns false on timeout instead of failing by itself: a QVERIFY in here would leave only
    // this helper, so callers wrap the call in their own QVERIFY. All three conditions must hold
    // in the same poll, which rules out a moment when playing is reported while loading is still
    // set.
    static bool waitPlaying(SharedVLCPlayer &p, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (p.isPlaying() && !p.isLoading() && p.hasStartedPlaying())
                return true;
            // qWait runs the event loop between polls. A plain sleep would hold back queued
            // signals and timers on this thread, and the state being polled might not change.
            QTest::qWait(20);
        }
        return false;
    }

    // Unpacks the first argument of each recorded mediaStateChanged, in order of emission. The
    // order matters to pauses(), which looks at what follows the first Paused.
    static QList<MS> states(const QSignalSpy &spy)
    {
        QList<MS> list;
        for (const auto &args : spy)
            list.append(args.at(0).value<MS>());
        return list;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test in the class, so a machine without ffmpeg
        // reports skips rather than failures.
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_media.isValid());
        QVERIFY(m_server.listen());
        const QString live = m_media.liveTs(4);
        QVERIFY(!live.isEmpty());
        MediaFixtures::serveLive(m_server, QStringLiteral("/live/u/p/1.ts"), live, 4);
        // The same file is served under a live and a timeshift path. The tests choose the kind of
        // stream through the path alone, so a difference in behaviour cannot come from the media.
        MediaFixtures::serveLive(m_server, QStringLiteral("/timeshift/u/p/60/2026-03-01:12-00/1.ts"), live, 4);
        const QString longLive = m_media.liveTs(20);
        QVERIFY(!longLive.isEmpty());
        MediaFixtures::serveLive(m_server, QStringLiteral("/live/u/p/long.ts"), longLive, 20);
        MediaFixtures::serveLive(m_server, QStringLiteral("/timeshift/u/p/60/long.ts"), longLive, 20);
        const QString radio = m_media.audioOnlyTs(8);
        QVERIFY(!radio.isEmpty());
        MediaFixtures::serveLive(m_server, QStringLiteral("/live/u/p/radio.ts"), radio, 8);
        const QString movie = m_media.mp4Movie(4);
        QVERIFY(!movie.isEmpty());
        MediaFixtures::serveFile(m_server, QStringLiteral("/movie/u/p/1.mp4"), movie, "video/mp4");
        const QString longMovie = m_media.mp4Movie(12);
        QVERIFY(!longMovie.isEmpty());
        MediaFixtures::serveFile(m_server, QStringLiteral("/movie/u/p/2.mp4"), longMovie, "video/mp4");
        // A movie whose connection breaks at a third of the file, every time.
        Reply broken = Reply::file(longMovie, "video/mp4");
        // With range requests refused, the rest of the file cannot be fetched by asking for a
        // later offset. The break therefore stays a break: a body of 900 bytes would end after 300
        // on each request.
        broken.supportRanges = false;
        broken.truncateAfter = broken.body.size() / 3;
        m_server.route(QStringLiteral("/movie/u/p/broken.mp4"), broken);
        const QString tracks = m_media.multiTrackMkv(6);
        QVERIFY(!tracks.isEmpty());
        MediaFixtures::serveFile(m_server, QStringLiteral("/movie/u/p/tracks.mkv"), tracks, "video/x-matroska");
        const QString hls = m_media.hls(6);
        QVERIFY(!hls.isEmpty());
        MediaFixtures::serveHls(m_server, QStringLiteral("/live/hls"), hls);
    }

    void liveStreamPlaysAndItsEndIsUnexpected()
    {
        auto p = makePlayer();
        QSignalSpy raised(p.get(), &SharedVLCPlayer::unexpectedStopRaised);
        QSignalSpy seen(p.get(), &SharedVLCPlayer::mediaStateChanged);
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/u/p/1.ts")), false, 1.0));
        // Checked with no wait after play(), so loading and the stream type must already be set
        // when it returns, before any libVLC event has been handled.
        QVERIFY(p->isLoading());
        QCOMPARE(p->streamType(), SharedVLCPlayer::StreamType::live);
        QVERIFY(waitPlaying(*p));
        QVERIFY(states(seen).contains(MS::Playing));
        QTRY_VERIFY_WITH_TIMEOUT(p->currentTime() > 0, 5000);
        QCOMPARE(raised.count(), 0);
        // The server ends the body: a live channel has no end, so it broke.
        QTRY_VERIFY_WITH_TIMEOUT(raised.count() >= 1, 20000);
        QVERIFY(p->unexpectedStop());
        QVERIFY(!p->isLoading());
    }

    // libVLC started on a thread of its own: nothing is handed out before
    // it is finished, and the first play finishes it and plays; a second
    // finish does nothing.
    void engineStartedInTheBackgroundPlays_data()
    {
        QTest::addColumn<bool>("finishFirst");
        QTest::newRow("finished by the first play") << false;
        QTest::newRow("finished before playing") << true;
    }
    void engineStartedInTheBackgroundPlays()
    {
        QFETCH(bool, finishFirst);
        SharedVLCPlayer::Options o;
        o.extraArguments = {QStringLiteral("--aout=adummy")};
        o.engineInBackground = true;
        SharedVLCPlayer p(o);
        QVERIFY(!p.instance());
        QVERIFY(!p.player());
        QVERIFY(!p.worker());
        if (finishFirst) {
            p.ensureEngine();
            QVERIFY(p.player());
            // The pointer is kept to show that the second ensureEngine() leaves the same player in
            // place; a rebuilt one would invalidate handles already given out.
            libvlc_media_player_t *made = p.player();
            p.ensureEngine();
            QCOMPARE(p.player(), made);
        }
        QVERIFY(p.play(m_server.url(QStringLiteral("/live/u/p/long.ts")), false, 1.0));
        QVERIFY(p.instance());
        QVERIFY(p.worker());
        QVERIFY(waitPlaying(p));
        QTRY_VERIFY_WITH_TIMEOUT(p.currentTime() > 0, 5000);
        p.stop();
    }

    // Dropped before it was ever finished: the start still under way is
    // waited for and released.
    void engineStartedInTheBackgroundIsReleasedUnused()
    {
        SharedVLCPlayer::Options o;
        o.extraArguments = {QStringLiteral("--aout=adummy")};
        o.engineInBackground = true;
        auto p = std::make_unique<SharedVLCPlayer>(o);
        p.reset();
    }

    // A speed chosen for one stream never reaches the next; a live stream
    // stays at 1x (faster, it would only stall at its edge).
    void everyStreamStartsAtNormalSpeed()
    {
        auto p = makePlayer();
        QVERIFY(p->play(m_server.url(QStringLiteral("/movie/u/p/2.mp4")), true, 1.0));
        QVERIFY(waitPlaying(*p));
        p->setRate(1.25f);
        QCOMPARE(p->rate(), 1.25f);

        // The rate is still 1.25 when this stream is loaded, so the 1.0 below proves a reset by
        // play(). The later setRate(1.5f) must then be ignored because the stream is live.
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/u/p/long.ts")), true, 1.0));
        QVERIFY(waitPlaying(*p));
        QCOMPARE(p->rate(), 1.0f);
        p->setRate(1.5f);
        QCOMPARE(p->rate(), 1.0f);

        QVERIFY(p->play(m_server.url(QStringLiteral("/movie/u/p/2.mp4")), true, 1.0));
        QVERIFY(waitPlaying(*p));
        p->setRate(2.0f);
        QCOMPARE(p->rate(), 2.0f);
        // Going from movie to movie at 2.0 shows that the reset belongs to each new stream and
        // does not come just from the live limit.
        QVERIFY(p->play(m_server.url(QStringLiteral("/movie/u/p/1.mp4")), true, 1.0));
        QVERIFY(waitPlaying(*p));
        QCOMPARE(p->rate(), 1.0f);
        p->stop();
    }

    void userStopRaisesNothing()
    {
        auto p = makePlayer();
        QSignalSpy raised(p.get(), &SharedVLCPlayer::unexpectedStopRaised);
        QSignalSpy seen(p.get(), &SharedVLCPlayer::mediaStateChanged);
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/u/p/long.ts")), false, 1.0));
        QVERIFY(waitPlaying(*p));
        p->stop();
        QVERIFY(!p->isPlaying());
        QCOMPARE(p->currentTime(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(states(seen).contains(MS::Stopped), 10000);
        // A false alarm could still arrive after Stopped, so the event loop runs a little longer
        // before the spy is expected to be empty.
        QTest::qWait(300);
        QCOMPARE(raised.count(), 0);
        QVERIFY(!p->unexpectedStop());
        QVERIFY(!p->hasError());
    }

    void stopDuringStartCancelsTheStart()
    {
        auto p = makePlayer();
        QSignalSpy seen(p.get(), &SharedVLCPlayer::mediaStateChanged);
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/u/p/long.ts")), false, 1.0));
        p->stop(); // before the delayed start
        // Long enough for a start that was not cancelled to show up as Playing. No event marks a
        // cancelled start, so the test can only wait and find nothing.
        QTest::qWait(1500);
        QVERIFY(!states(seen).contains(MS::Playing));
        QVERIFY(!p->playerIsPlaying());
    }

    // A start keeps its delay after the media is set, but never waits for
    // the main thread: one busy drawing (asleep here, handling no events)
    // holds no channel back.
    void startKeepsItsDelayWithoutTheMainThread()
    {
        auto p = makePlayer();
        struct Seen
        {
            // Started before play() and then only read, so the callback can use it from a libVLC
            // thread. The result is atomic because the callback writes it while the main thread
            // reads it.
            QElapsedTimer clock;
            std::atomic<qint64> openedMs{-1};
        } seen;
        // libVLC takes a plain C function pointer, so the lambda captures nothing and receives its
        // state through data.
        libvlc_callback_t onOpening = [](const libvlc_event_t *, void *data) {
            auto *s = static_cast<Seen *>(data);
            qint64 none = -1;
            // Stores the time only while the value is still -1. If Opening came at 400 and again
            // at 900, 400 would remain.
            s->openedMs.compare_exchange_strong(none, s->clock.elapsed());
        };
        libvlc_event_manager_t *events = libvlc_media_player_event_manager(p->player());
        libvlc_event_attach(events, libvlc_MediaPlayerOpening, onOpening, &seen);
        seen.clock.start();
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/u/p/long.ts")), true, 1.0));
        // msleep blocks this thread without running its event loop, unlike qWait. A start that
        // relied on a timer or queued call here could not happen until after the value is read.
        QThread::msleep(1500);
        const qint64 opened = seen.openedMs.load();
        // Detached before the checks below, because a failing QVERIFY2 returns at once and
        // destroys seen while libVLC could still call back into it. The function and data must
        // match those given to attach.
        libvlc_event_detach(events, libvlc_MediaPlayerOpening, onOpening, &seen);
        QVERIFY2(opened >= 0, "the start waited for the main thread");
        // The clock was started just before play(), so the measured time includes the whole delay
        // and must not be shorter than the default startDelayMs, which makePlayer leaves
        // unchanged.
        QVERIFY2(opened >= SharedVLCPlayer::Options{}.startDelayMs, qPrintable(QString::number(opened)));
        QVERIFY(waitPlaying(*p));
        QCOMPARE(p->mediaURL(), m_server.url(QStringLiteral("/live/u/p/long.ts")));
        p->stop();
    }

    void zappingPlaysOnlyTheLastChannel()
    {
        auto p = makePlayer();
        QSignalSpy raised(p.get(), &SharedVLCPlayer::unexpectedStopRaised);
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/u/p/1.ts")), false, 1.0));
        // Replaces the first channel straight away, with no wait between the calls. Dropping that
        // channel must not count as an unexpected stop, which the later spy check confirms.
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/u/p/long.ts")), false, 1.0));
        QVERIFY(waitPlaying(*p));
        QCOMPARE(p->mediaURL(), m_server.url(QStringLiteral("/live/u/p/long.ts")));
        QTest::qWait(500);
        QCOMPARE(raised.count(), 0);
    }

    void missingStream_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("raises");
        QTest::newRow("live") << "/live/u/p/missing.ts" << true;
        QTest::newRow("catch-up") << "/timeshift/u/p/60/missing.ts" << false;
        QTest::newRow("movie") << "/movie/u/p/missing.mp4" << false;
    }
    // play() succeeds even for a path without a route; the failure shows later through error().
    // All three kinds publish the same text, but only the live row also raises the unexpected
    // stop.
    void missingStream()
    {
        QFETCH(QString, path);
        QFETCH(bool, raises);
        auto p = makePlayer();
        QSignalSpy raised(p.get(), &SharedVLCPlayer::unexpectedStopRaised);
        QVERIFY(p->play(m_server.url(path), false, 1.0));
        QTRY_COMPARE_WITH_TIMEOUT(p->error(), L("player.playback_error"), 15000);
        QVERIFY(!p->isLoading());
        QTest::qWait(300);
        QCOMPARE(raised.count() > 0, raises);
    }

    void movieEndIsCompletionNotABreak()
    {
        auto p = makePlayer();
        QSignalSpy raised(p.get(), &SharedVLCPlayer::unexpectedStopRaised);
        QSignalSpy completed(p.get(), &SharedVLCPlayer::playbackCompleted);
        QSignalSpy seen(p.get(), &SharedVLCPlayer::mediaStateChanged);
        QVERIFY(p->play(m_server.url(QStringLiteral("/movie/u/p/1.mp4")), false, 1.0));
        QVERIFY(p->isVOD());
        QVERIFY(waitPlaying(*p));
        QTRY_VERIFY_WITH_TIMEOUT(p->duration() > 3000, 5000);
        // Requires exactly one completion, and the wait after it leaves time for a late break
        // signal. The same end of data on a live path is expected to raise instead.
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 15000);
        QTest::qWait(300);
        QCOMPARE(raised.count(), 0);
        QVERIFY(!p->unexpectedStop());
    }

    void brokenMovieIsUnexpected()
    {
        auto p = makePlayer();
        QSignalSpy raised(p.get(), &SharedVLCPlayer::unexpectedStopRaised);
        QSignalSpy completed(p.get(), &SharedVLCPlayer::playbackCompleted);
        QVERIFY(p->play(m_server.url(QStringLiteral("/movie/u/p/broken.mp4")), false, 1.0));
        // Completion is among the awaited outcomes although it is wrong here unless an error is
        // published too, so a false completion fails at once instead of using up the 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(raised.count() >= 1 || completed.count() >= 1 || p->hasError(), 30000);
        if (p->hasError())
            QCOMPARE(p->error(), L("player.playback_error")); // a VOD error is published, not raised
        else
            QCOMPARE(completed.count(), 0);
    }

    void hlsPlays()
    {
        auto p = makePlayer();
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/hls/index.m3u8")), false, 1.0));
        QVERIFY(waitPlaying(*p));
        const int t0 = p->currentTime();
        // Measures progress from t0 rather than from zero, since a stream may begin at a nonzero
        // time. A clock stuck at its first value would fail.
        QTRY_VERIFY_WITH_TIMEOUT(p->currentTime() > t0 + 500, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(p->hasVideoOutput(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(p->videoSurface()->framesDecoded() > 10, 5000);
        QVERIFY(m_server.requestCount(QStringLiteral("/live/hls/seg0.ts")) >= 1);
    }

    void seeking()
    {
        auto p = makePlayer();
        QVERIFY(p->play(m_server.url(QStringLiteral("/movie/u/p/2.mp4")), false, 1.0));
        QVERIFY(waitPlaying(*p));
        QTRY_VERIFY_WITH_TIMEOUT(p->duration() > 10000, 5000);
        p->seekToPosition(0.5f);
        // Half of a 12 second movie is 6000. The window runs from 5500 to 9000 because a seek may
        // land near a keyframe and playback goes on between polls.
        QTRY_VERIFY_WITH_TIMEOUT(p->currentTime() >= 5500 && p->currentTime() <= 9000, 8000);
        p->setTime(2000);
        QTRY_VERIFY_WITH_TIMEOUT(p->currentTime() >= 1500 && p->currentTime() <= 4500, 8000);
        p->seekToPosition(-3.0f); // clamps to the start
        QTRY_VERIFY_WITH_TIMEOUT(p->currentTime() <= 2000, 8000);
        // These spies are created after the earlier seeks, so their counts cover only the jump to
        // the end, which must look like a normal completion.
        QSignalSpy completed(p.get(), &SharedVLCPlayer::playbackCompleted);
        QSignalSpy raised(p.get(), &SharedVLCPlayer::unexpectedStopRaised);
        p->seekToPosition(7.0f); // clamps to the end
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 10000);
        QCOMPARE(raised.count(), 0);
    }

    void pauses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("raises");
        QTest::addColumn<bool>("resumesByItself");
        QTest::newRow("live, user") << "/live/u/p/long.ts" << true << false << false;
        QTest::newRow("live, not user") << "/live/u/p/long.ts" << false << true << false;
        QTest::newRow("catch-up, not user") << "/timeshift/u/p/60/long.ts" << false << false << true;
    }
    void pauses()
    {
        QFETCH(QString, path);
        QFETCH(bool, byUser);
        QFETCH(bool, raises);
        QFETCH(bool, resumesByItself);
        auto p = makePlayer();
        QSignalSpy raised(p.get(), &SharedVLCPlayer::unexpectedStopRaised);
        QSignalSpy seen(p.get(), &SharedVLCPlayer::mediaStateChanged);
        QVERIFY(p->play(m_server.url(path), false, 1.0));
        QVERIFY(waitPlaying(*p));
        // Drops the states recorded while starting, so the Paused searched for below belongs to
        // this test's own pause.
        seen.clear();
        // The second branch calls libVLC directly and bypasses the player's pause(), so the player
        // sees a pause nobody asked for. That difference is what the byUser column tests.
        if (byUser)
            p->pause();
        else
            libvlc_media_player_set_pause(p->player(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(states(seen).contains(MS::Paused), 5000);
        QTest::qWait(600);
        QCOMPARE(raised.count() > 0, raises);
        // Keeps the states from the first Paused on. A list of Paused, Playing means the stream
        // resumed by itself; Paused alone means it stayed paused. The wait above guarantees that a
        // Paused is found.
        const QList<MS> after = states(seen).mid(states(seen).indexOf(MS::Paused));
        QCOMPARE(after.contains(MS::Playing), resumesByItself);
        if (byUser) {
            p->resume();
            QTRY_VERIFY_WITH_TIMEOUT(p->isPlaying(), 5000);
            QCOMPARE(raised.count(), 0);
        }
    }

    void audioOnlyStreamIsNotRetried()
    {
        auto p = makePlayer({}, 150);
        QSignalSpy retried(p.get(), &SharedVLCPlayer::softwareDecodingRetried);
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/u/p/radio.ts")), false, 1.0));
        QVERIFY(waitPlaying(*p));
        // Waits until the track polling has used up its attempts and stopped, because a retry
        // could still be triggered before then. The 150 ms interval keeps this within the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(p->trackRefreshAttempts() >= SharedVLCPlayer::maxTrackRefreshAttempts
                                     && !p->isTrackRefreshRunning(),
                                 5000);
        QTest::qWait(200);
        QCOMPARE(retried.count(), 0);
        QVERIFY(!p->hasError());
        QVERIFY(p->isPlaying());
        QVERIFY(!p->hasVideoOutput());
        // Two entries for one audio track: the list also holds the entry that disables audio, as
        // trackLists() shows.
        QCOMPARE(p->audioTracks().size(), 2);
    }

    void videoWithoutOutputIsRetriedOnce()
    {
        // Video output switched off: the stream has a picture nobody shows.
        auto p = makePlayer({QStringLiteral("--no-video")}, 150);
        QSignalSpy retried(p.get(), &SharedVLCPlayer::softwareDecodingRetried);
        QSignalSpy raised(p.get(), &SharedVLCPlayer::unexpectedStopRaised);
        QVERIFY(p->play(m_server.url(QStringLiteral("/live/u/p/long.ts")), false, 1.0));
        QTRY_COMPARE_WITH_TIMEOUT(retried.count(), 1, 15000);
        QVERIFY(p->hasTriedSoftwareDecode());
        QCOMPARE(p->mediaURL(), m_server.url(QStringLiteral("/live/u/p/long.ts")));
        // The first attempt ends in a software-decoding reload and the second in this error. The
        // count is checked again afterwards, so a second reload would fail the test. Playback goes
        // on despite the error, since only the picture is missing.
        QTRY_COMPARE_WITH_TIMEOUT(p->error(), L("player.no_video"), 15000);
        QCOMPARE(retried.count(), 1);
        QCOMPARE(raised.count(), 0); // the reload is not a break of the stream
        QVERIFY(p->isPlaying());
    }

    void trackLists()
    {
        auto p = makePlayer();
        QVERIFY(p->play(m_server.url(QStringLiteral("/movie/u/p/tracks.mkv")), false, 1.0));
        QVERIFY(waitPlaying(*p));
        // Three entries are the disable entry with id -1 followed by two real tracks. Tracks can
        // appear after playback has started, hence the wait instead of a direct comparison.
        QTRY_COMPARE_WITH_TIMEOUT(p->audioTracks().size(), 3, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(p->embeddedSubtitleTracks().size(), 1, 5000);
        const QList<TrackInfo> audio = p->audioTracks();
        QCOMPARE(audio.at(0), (TrackInfo{-1, L("player.audio_disable")}));
        QCOMPARE(SharedVLCPlayer::languageCode(audio.at(1).name), QStringLiteral("en"));
        QCOMPARE(SharedVLCPlayer::languageCode(audio.at(2).name), QStringLiteral("hr"));
        const QList<TrackInfo> subs = p->subtitleTracks();
        QCOMPARE(subs.size(), 2);
        QCOMPARE(subs.at(0).id, -1);
        const SubtitleTrack embedded = p->embeddedSubtitleTracks().at(0);
        // embeddedIndex carries the libVLC track id, the same one as in the plain subtitle list.
        // The id field is a separate identity, which the refresh below replaces.
        QCOMPARE(embedded.embeddedIndex, std::optional<int>(subs.at(1).id));
        QCOMPARE(embedded.languageCode, QStringLiteral("en"));
        QCOMPARE(embedded.language, QStringLiteral("English"));
        QCOMPARE(embedded.sourceType, SubtitleTrack::SourceType::embedded);
        QVERIFY(!embedded.fileURL);
        QVERIFY(p->hasEmbeddedSubtitles());

        // New ids on every refresh, the same tracks.
        p->refreshEmbeddedSubtitles();
        QTRY_VERIFY_WITH_TIMEOUT(p->embeddedSubtitleTracks().at(0).id != embedded.id, 2000);

        p->selectAudioTrack(audio.at(2).id);
        // The player's own index must change at once, while libVLC may apply the selection later,
        // so its value is polled on the next line.
        QCOMPARE(p->currentAudioTrackIndex(), audio.at(2).id);
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_audio_get_track(p->player()), audio.at(2).id, 3000);
        p->selectSubtitleTrack(-1);
        QCOMPARE(p->currentSubtitleTrackIndex(), -1);
        // Refreshing after subtitles were turned off must not select a track again; libVLC has to
        // report -1, its value for no subtitle track.
        p->refreshSubtitleTracks();
        QTRY_COMPARE_WITH_TIMEOUT(libvlc_video_get_spu(p->player()), -1, 3000);

        p->stop();
        QVERIFY(p->audioTracks().isEmpty());
        QVERIFY(p->embeddedSubtitleTracks().isEmpty());
        QVERIFY(!p->hasEmbeddedSubtitles());
    }
};

// Creates a QCoreApplication, which gives the event loop that the waits and spies need without
// requiring a display. The moc output is included below because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestVlcPlayerMedia)
#include "tst_vlc_player_media.moc"

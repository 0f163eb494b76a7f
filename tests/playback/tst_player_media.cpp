// The controller with real engines: libVLC on a loopback stream that stalls,
// a movie resumed at its saved point, the platform player on a local MP4, and
// the external player launcher with fake player programs on PATH.

#include "PlayerFakes.h"
#include "app/LanguageManager.h"
#include "app/SettingsStore.h"
#include "playback/ExternalPlayerService.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VlcPlaybackEngine.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/TempStores.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Real libVLC player and engine behind a PlayerViewModel, with a fake source and temporary stores.
// The view model gets plain pointers to its parts, so the rig owns them all and must outlive every
// use of vm.
struct VlcRig
{
    explicit VlcRig(PlayerMode mode = PlayerMode::internalLibVLC,
                    const std::function<void(PlayerTimings &)> &adjust = {})
    {
        SharedVLCPlayer::Options options;
        // Dummy audio output, so the tests run on machines without a sound device.
        options.extraArguments = {QStringLiteral("--aout=adummy")};
        player = std::make_unique<SharedVLCPlayer>(options);
        engine = std::make_unique<VlcPlaybackEngine>(player.get());
        // Reports success without opening anything, so external mode never starts a real desktop
        // program from a test.
        external.setUrlOpener([](const QUrl &) { return true; });
        // Stored before the view model is built, so the mode is in place however early it is read.
        stores.settings->setValue(QStringLiteral("playerMode"), rawValue(mode));
        // The callback reads source.source at each call, so a test may set the user source after
        // the rig is built, as the resume test does.
        progress = std::make_unique<MovieProgressManager>(stores.settings.get(),
                                                          [this] { return source.source; });
        PlayerViewModel::Dependencies deps;
        deps.engine = engine.get();
        deps.source = &source;
        deps.progress = progress.get();
        deps.external = &external;
        deps.store = stores.settings.get();
        // A fifth of the real durations: 8 frozen ticks take 1.6 s.
        deps.timings = PlayerTimings().scaled(0.2);
        // Runs after the scaling, so values set here are final: watchdogTickMs = 600 means a real
        // 600 ms tick, and 8 frozen ticks take 4.8 s instead of 1.6 s.
        if (adjust)
            adjust(deps.timings);
        vm = std::make_unique<PlayerViewModel>(std::move(deps));
    }
    ~VlcRig()
    {
        // Playback stops first, then users go before what they use: vm points to the engine, and
        // the engine was given the player's plain pointer. Another order would leave one of them
        // with a dangling pointer.
        vm->stop();
        vm.reset();
        engine.reset();
        player.reset();
    }

    // Declared before the members that keep pointers to the settings store, so it is destroyed
    // after them.
    TempStores stores;
    FakeSource source;
    ExternalPlayerService external;
    std::unique_ptr<SharedVLCPlayer> player;
    std::unique_ptr<VlcPlaybackEngine> engine;
    std::unique_ptr<MovieProgressManager> progress;
    std::unique_ptr<PlayerViewModel> vm;
};

// Makes a shell script its owner can run. QVERIFY returns only from this helper: a failure marks
// the test as failed, but the caller goes on.
void writeScript(const QString &path, const QString &body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.write(body.toUtf8());
    // Closed before the script can be started: this writes out buffered text, and a system may
    // refuse to run a file that is still open for writing.
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// A file that cannot be opened gives an empty list. Text ending in a newline splits into one empty
// item too many ("a\nb\n" gives a, b and an empty one), so exactly one is dropped and real blank
// lines before it stay.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A file served as a live stream: no length, the whole of it over about
// `seconds` seconds.
Reply liveReply(const QString &file, int seconds)
{
    Reply reply = Reply::file(file, "video/mp2t");
    reply.noContentLength = true;
    // The rate never falls below 64 KiB/s, so a small file ends sooner than asked: 400 KiB over 8
    // s would be 50 KiB/s, is raised to 64 and takes 6.25 s. seconds must not be zero, as it
    // divides.
    reply.bytesPerSecond = qMax<qint64>(64 * 1024, reply.body.size() / seconds);
    return reply;
}

} // namespace

class PlayerMediaTest : public QObject
{
    Q_OBJECT

private slots:
    // A skip or failure here keeps all the test functions from running, so they need not check for
    // ffmpeg themselves.
    void initTestCase()
    {
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg is needed to make the test media");
        QVERIFY(m_media.isValid());
    }

    void stalledLiveStreamIsReconnectedWithAFreshAddress()
    {
        const QString file = m_media.liveTs(20);
        QVERIFY(!file.isEmpty());
        FixtureServer server;
        QVERIFY(server.listen());
        Reply reply = liveReply(file, 8);
        // Some seconds of picture, then the server goes silent.
        reply.stallAfter = reply.body.size() / 4;
        server.route("/live/stream.ts", reply);

        VlcRig rig;
        int fetches = 0;
        // Every fetch numbers its address, so the token in a recorded request tells which fetch it
        // came from. A restart that reused the old address would show token 1 again.
        rig.source.urlMaker = [&](const QString &, const QString &) {
            ++fetches;
            return server.url(QStringLiteral("/live/stream.ts?token=%1").arg(fetches));
        };
        QSignalSpy frozen(rig.vm.get(), &PlayerViewModel::streamFrozen);
        rig.vm->playChannel(makeChannel("Loop", "1"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm->isPlaying(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm->currentTime() > 0.5, 20000);
        QCOMPARE(fetches, 1);

        // Picture stops: frozen after 8 ticks, restarted with a new address.
        QTRY_VERIFY_WITH_TIMEOUT(fetches >= 2, 30000);
        // Checked as soon as the second fetch is seen: the new stream stalls at the same byte, so
        // a later look could find a second freeze.
        QCOMPARE(frozen.count(), 1);
        // The address is fetched before the player connects, so the second request needs a wait of
        // its own.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/live/stream.ts") >= 2, 10000);
        const QList<RecordedRequest> requests = server.requestsTo("/live/stream.ts");
        QCOMPARE(requests.first().queryValue("token"), QString("1"));
        QCOMPARE(requests.last().queryValue("token"), QString("2"));
        QVERIFY(rig.vm->currentChannel().has_value());
    }

    // A server that refuses the stream, then serves it: the restarts run by
    // themselves and the channel plays once the server serves. Refused for
    // good, the series gives up with its message; Play then starts it again.
    void refusedStreamIsRetriedUntilItServes()
    {
        const QString file = m_media.liveTs(20);
        QVERIFY(!file.isEmpty());
        FixtureServer server;
        QVERIFY(server.listen());
        Reply live = liveReply(file, 16);
        bool serving = false;
        // The handler reads serving at each request, so flipping the flag changes the next answer
        // without a new route.
        server.route("/live/flaky.ts", [&](const RecordedRequest &) {
            return serving ? live : Reply::text("busy", "text/plain", 503);
        });

        // Declared after the server and the reply, so it is destroyed first and the player is gone
        // before what it reads from.
        VlcRig rig;
        rig.source.urlMaker = [&](const QString &, const QString &) { return server.url("/live/flaky.ts"); };
        rig.vm->playChannel(makeChannel("Flaky", "7"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.vm->shownError().isEmpty(), 10000);
        // The error may be seen while a restart is waiting or when it has already begun, so either
        // state is right.
        QVERIFY(rig.vm->reconnectPending() || rig.vm->isLoading());
        serving = true;
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm->isPlaying(), 20000);
        QVERIFY(server.requestCount("/live/flaky.ts") >= 2);
        QVERIFY(rig.source.streamCalls >= 2);
        // The message of the failed attempt may outlast the start of playback for a moment, hence
        // the wait.
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm->shownError().isEmpty(), 5000);

        // Refused for good: two restarts, then the message, and no more requests.
        rig.vm->stop();
        // Changed only after stop(), and the counts are cleared after that, so the first channel
        // adds nothing to the numbers below.
        serving = false;
        server.clearRequests();
        rig.source.streamCalls = 0;
        const Channel dead = makeChannel("Dead", "8");
        QTest::qWait(600); // past the play debounce
        rig.vm->playChannel(dead);
        const QString gaveUp = LanguageManager::shared()->format(QStringLiteral("player.channel_unavailable"), {2});
        QTRY_COMPARE_WITH_TIMEOUT(rig.vm->shownError(), gaveUp, 20000);
        // The first start plus two restarts, each with its own call to the source.
        QCOMPARE(rig.source.streamCalls, 3);
        // At least one request per attempt; libVLC may send more after a refusal. The exact number
        // is kept to show that it no longer grows once the series has given up.
        const int requests = server.requestCount("/live/flaky.ts");
        QVERIFY(requests >= 3);
        QTest::qWait(2000);
        QCOMPARE(rig.source.streamCalls, 3);
        QCOMPARE(server.requestCount("/live/flaky.ts"), requests);

        serving = true;
        rig.vm->togglePlayPause();
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm->isPlaying(), 20000);
        // Play after giving up adds one source call to the three before, and the channel is
        // remembered without being chosen again.
        QCOMPARE(rig.source.streamCalls, 4);
        QCOMPARE(rig.vm->currentChannelName(), std::optional<QString>("Dead"));
    }

    // Providers often allow one connection per account: a start and each of
    // its restarts ask the server for the stream once. A stream that stands
    // still from its first bytes on is restarted twice, then given up, like
    // one that is refused. After a refusal libVLC's older HTTP module asks
    // once more within the same attempt (there is no stream left to harm).
    void eachAttemptRequestsTheStreamOnce_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stallsAtOnce");
        QTest::addColumn<int>("attempts");
        // Multiplied by attempts for the expected total: a refused stream gives 3 x 2 = 6
        // requests, a stalled one 3 x 1 = 3.
        QTest::addColumn<int>("requestsPerAttempt");
        QTest::newRow("served") << 200 << false << 1 << 1;
        QTest::newRow("stands still from its first bytes") << 200 << true << 3 << 1;
        QTest::newRow("refused") << 503 << false << 3 << 2;
        QTest::newRow("no such stream") << 404 << false << 3 << 2;
    }

    void eachAttemptRequestsTheStreamOnce()
    {
        QFETCH(int, status);
        QFETCH(bool, stallsAtOnce);
        QFETCH(int, attempts);
        QFETCH(int, requestsPerAttempt);
        const QString file = m_media.liveTs(20);
        QVERIFY(!file.isEmpty());
        FixtureServer server;
        QVERIFY(server.listen());
        Reply live = liveReply(file, 16);
        // At 64 KiB/s or more, these 24 KiB are sent in under 0.4 s, and then the connection stays
        // silent.
        if (stallsAtOnce)
            live.stallAfter = 24 * 1024;
        server.route("/live/one.ts", [&](const RecordedRequest &) {
            return status == 200 ? live : Reply::text("no", "text/plain", status);
        });

        // A start takes a moment to show its first second: the frozen
        // picture counts from about 5 s here.
        VlcRig rig(PlayerMode::internalLibVLC, [](PlayerTimings &t) { t.watchdogTickMs = 600; });
        rig.source.urlMaker = [&](const QString &, const QString &) { return server.url("/live/one.ts"); };
        rig.vm->playChannel(makeChannel("Single", "3"));
        if (attempts == 1) {
            QTRY_VERIFY_WITH_TIMEOUT(rig.vm->isPlaying(), 20000);
            // Past the 4.8 s after which a still picture counts as frozen, so a healthy stream
            // wrongly taken for frozen would have been restarted by now and would show in the
            // counts.
            QTRY_VERIFY_WITH_TIMEOUT(rig.vm->currentTime() > 7, 30000);
            QVERIFY(rig.vm->shownError().isEmpty());
        } else {
            const QString gaveUp =
                LanguageManager::shared()->format(QStringLiteral("player.channel_unavailable"), {2});
            // Errors of single attempts differ from this text, so the wait ends only when the
            // whole series has given up.
            QTRY_COMPARE_WITH_TIMEOUT(rig.vm->error().value_or(QString()), gaveUp, 60000);
            QTest::qWait(2000); // a late restart would come now
        }
        QCOMPARE(rig.source.streamCalls, attempts);
        QCOMPARE(server.requestCount("/live/one.ts"), attempts * requestsPerAttempt);
    }

    void movieResumesAtItsSavedPoint()
    {
        const QString source = m_media.mp4Movie(90);
        QVERIFY(!source.isEmpty());
        QTemporaryDir dir;
        // The file name carries the 4242 of the progress key. The movie itself gets a random id,
        // so that id cannot lead to the saved point.
        const QString file = dir.filePath("4242.mp4");
        QVERIFY(QFile::copy(source, file));

        VlcRig rig;
        // Set before saveProgress, because the progress manager asks for the current source
        // through its callback.
        rig.source.source = UserSource::create("List", SourceType::m3u("http://127.0.0.1:9/list.m3u"),
                                               QDateTime::currentDateTimeUtc());
        rig.progress->saveProgress("fallback_4242", "Test Film", 40, 90, std::nullopt,
                                   QUrl::fromLocalFile(file));
        rig.progress->flush();

        Movie movie;
        movie.id = QUuid::createUuid();
        movie.title = "Test Film";
        movie.videoURL = QUrl::fromLocalFile(file);
        rig.vm->playMovie(movie);
        QCOMPARE(rig.vm->currentMovieProgressKey(), std::optional<QString>("fallback_4242"));
        QVERIFY(rig.vm->hasPendingResume());
        QCOMPARE(rig.vm->pendingResumePosition(), 40.0);
        // A seek needs running media with a known length, so the resume is accepted only after
        // both are there.
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm->isPlaying() && rig.player->duration() > 0, 20000);
        rig.vm->acceptResume();
        // The player counts in milliseconds, the saved point in seconds. A seek may land a little
        // before 40 s, so 39000 is enough; the upper limit below catches a jump far past the
        // point.
        QTRY_VERIFY_WITH_TIMEOUT(rig.player->currentTime() >= 39000, 10000);
        QVERIFY(rig.player->currentTime() < 60000);

        // From the continue-watching row: plays from the point again.
        rig.vm->stop();
        rig.progress->flush();
        QVERIFY(rig.progress->loadAll().value("fallback_4242").position >= 39);
        // Unlike playMovie, this needs no acceptResume(): the position is reached without an
        // answer to a prompt.
        rig.vm->resumeByKey("fallback_4242");
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm->isPlaying(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.player->currentTime() >= 39000, 10000);
    }

    void platformPlayerPlaysAndEndsALocalFile()
    {
        const QString source = m_media.mp4Movie(3);
        QVERIFY(!source.isEmpty());
        VlcRig rig(PlayerMode::automatic);
        Movie movie;
        movie.id = QUuid::createUuid();
        movie.title = "Clip";
        movie.videoURL = QUrl::fromLocalFile(source);
        rig.vm->playMovie(movie);
        QVERIFY(rig.vm->platformPlayer());
        QVERIFY(rig.vm->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(rig.vm->currentTime() > 0.5, 15000);
        // The end of the clip must look like a normal stop: no error, and no reconnect as for a
        // live stream that breaks off. The shared VLC player stays idle throughout.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.vm->isPlaying(), 15000);
        QVERIFY(rig.vm->duration() > 2.5 && rig.vm->duration() < 3.5);
        QVERIFY(!rig.vm->error().has_value());
        QVERIFY(!rig.vm->isReconnecting());
        QVERIFY(!rig.player->isPlaying());
    }

    void externalPlayerProgramGetsTheAddressAfterDashes_data()
    {
        QTest::addColumn<QStringList>("programs"); // on PATH
        QTest::addColumn<QString>("chosen");       // in the settings: "mine" (exists), "gone", or none
        // The first item is the name the fake program writes about itself, the rest are its
        // arguments. An empty list means that no program runs and the URL opener gets the address.
        QTest::addColumn<QStringList>("expectedArgs"); // %URL stands for the address
        QTest::newRow("vlc first")
            << QStringList{"vlc", "mpv"} << QString()
            << QStringList{"vlc", "--fullscreen", "--play-and-exit", "--", "%URL"};
        QTest::newRow("mpv when no vlc") << QStringList{"mpv"} << QString() << QStringList{"mpv", "--", "%URL"};
        QTest::newRow("no program: default handler") << QStringList{} << QString() << QStringList{};
        QTest::newRow("the chosen program before vlc")
            << QStringList{"vlc", "mpv"} << "mine" << QStringList{"mine", "--", "%URL"};
        QTest::newRow("the chosen program without any on PATH")
            << QStringList{} << "mine" << QStringList{"mine", "--", "%URL"};
        QTest::newRow("the chosen program gone: vlc")
            << QStringList{"vlc"} << "gone" << QStringList{"vlc", "--fullscreen", "--play-and-exit", "--", "%URL"};
        QTest::newRow("the chosen program gone, none on PATH: default handler")
            << QStringList{} << "gone" << QStringList{};
    }
    void externalPlayerProgramGetsTheAddressAfterDashes()
    {
        QFETCH(QStringList, programs);
        QFETCH(QString, chosen);
        QFETCH(QStringList, expectedArgs);
        QTemporaryDir bin;
        QTemporaryDir apps;
        const QString out = bin.filePath("args.txt");
        // The fake player writes its name and arguments to a temporary file and then renames it,
        // so once args.txt exists it is complete. mv and sleep have full paths because PATH will
        // hold only the fake programs. exec turns the shell into the sleep, so the process that
        // the service started is the one that stays alive and can be ended.
        auto recorder = [&](const QString &path, const QString &name) {
            writeScript(path,
                        QStringLiteral("{ echo \"%1\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"%2.tmp\"\n"
                                       "/bin/mv \"%2.tmp\" \"%2\"\nexec /bin/sleep 30\n")
                            .arg(name, out));
        };
        for (const QString &name : programs)
            recorder(bin.filePath(name), name);
        // The settings window stores the path the user browsed to.
        TempStores stores;
        if (!chosen.isEmpty()) {
            // Kept in a folder outside PATH, so only the stored path can lead to it. For "gone"
            // the path is stored but no file is made.
            const QString path = apps.filePath(chosen);
            if (chosen == "mine")
                recorder(path, chosen);
            stores.settings->setJsonValue("appSettings", QJsonObject{{"externalPlayerPath", path}});
        }
        const QByteArray oldPath = qgetenv("PATH");
        // Replaces PATH instead of adding to it, so a VLC or mpv installed on the machine cannot
        // be picked.
        qputenv("PATH", bin.path().toUtf8());

        ExternalPlayerService service;
        service.setProgramChoice(ExternalPlayerService::storedChoice(stores.settings.get()));
        QList<QUrl> opened;
        service.setUrlOpener([&](const QUrl &u) {
            opened.append(u);
            return true;
        });
        // Characters a shell would act on reach the program as they are.
        const QUrl url("http://127.0.0.1:9/live/a;b/$(id)%20x.ts");
        QVERIFY(service.launch(url));
        if (expectedArgs.isEmpty()) {
            QVERIFY(!service.process());
            QCOMPARE(opened, QList<QUrl>{url});
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 10000);
            QTRY_VERIFY(service.isPlaying());
            QStringList expected = expectedArgs;
            // The program gets the encoded form, so %20 stays %20 and the address remains one
            // argument.
            expected.replaceInStrings("%URL", url.toString(QUrl::FullyEncoded));
            // Comparing the whole list also shows that the address was not split and that "--"
            // stands before it, where option parsing ends.
            QCOMPARE(readLines(out), expected);
            QVERIFY(opened.isEmpty());
            // A second launch ends the first program.
            QProcess *first = service.process();
            // Set up before the second launch, which may end the first program before it returns.
            // wait() then sees no new signal and times out, so a count of 1 is accepted as well.
            QSignalSpy ended(first, &QProcess::finished);
            // Removed so that the file's return proves that the second program ran.
            QFile::remove(out);
            QVERIFY(service.launch(QUrl("http://127.0.0.1:9/other.ts")));
            QVERIFY(ended.wait(5000) || ended.count() == 1);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 10000);
            service.stop();
            QVERIFY(!service.isPlaying());
        }
        qputenv("PATH", oldPath);
    }

    // Without any player or opener, the address (with the account in its
    // path) is in no log line, ours or Qt's.
    void externalPlayerLogsNoPassword()
    {
        QTemporaryDir bin;
        const QByteArray oldPath = qgetenv("PATH");
        const QByteArray oldBrowser = qgetenv("BROWSER");
        // An empty folder as PATH hides players and desktop openers alike; BROWSER is cleared too,
        // as Qt may start the program named there.
        qputenv("PATH", bin.path().toUtf8());
        qunsetenv("BROWSER");
        // Static because a Qt message handler is a plain function pointer, so the lambda cannot
        // capture a local list. It outlives the call and is therefore cleared first.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { logged << message; });
        // Turns on all levels of our own categories, so debug lines are checked too.
        QLoggingCategory::setFilterRules(QStringLiteral("kalvane.*=true"));
        {
            // The inner block destroys the service while the handler is still installed, so lines
            // logged during its destruction are caught as well.
            ExternalPlayerService service;
            QVERIFY(service.launch(QUrl("http://127.0.0.1:9/movie/demo/s3cretpass/501.mp4")));
            QTest::qWait(200);
            QVERIFY(!service.process());
        }
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        qputenv("PATH", oldPath);
        // Null means that the variable was not set before, and then it stays unset.
        if (!oldBrowser.isNull())
            qputenv("BROWSER", oldBrowser);
        // Checked after the handler and environment are restored, so a failure here is printed
        // normally and leaves nothing changed for later tests.
        for (const QString &line : std::as_const(logged))
            QVERIFY2(!line.contains("s3cretpass"), qPrintable(line));
    }

    // In the external mode nothing offers to resume: the prompt would sit
    // over an empty view while the outside program plays.
    void externalPlayerOffersNoResume()
    {
        QTemporaryDir bin; // no player program: the (stand-in) default handler
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
        VlcRig rig(PlayerMode::externalVLC);
        const QUrl url("http://127.0.0.1:9/movie/demo/secret/4243.mp4");
        // A point at 40 of 600 s that could be resumed, so the missing prompt below comes from the
        // external mode and not from a lack of saved progress.
        rig.progress->saveProgress("fallback_4243", "Film", 40, 600, std::nullopt, url, QStringLiteral("4243"));
        rig.progress->flush();
        Movie movie;
        movie.id = QUuid::createUuid();
        movie.title = "Film";
        movie.videoURL = url;
        rig.vm->playMovie(movie);
        QTRY_VERIFY(rig.vm->isPlaying());
        QVERIFY(!rig.vm->hasPendingResume());
        rig.vm->stop();
        qputenv("PATH", oldPath);
    }

    void externalPlayerRefusesOtherSchemes()
    {
        ExternalPlayerService service;
        QList<QUrl> opened;
        service.setUrlOpener([&](const QUrl &u) {
            opened.append(u);
            return true;
        });
        QVERIFY(!service.launch(QUrl("javascript:alert(1)")));
        QVERIFY(!service.launch(QUrl("smb://host/share")));
        // A refused address must reach neither way out, the opener or a player process; the false
        // result alone would not show that.
        QVERIFY(opened.isEmpty());
        QVERIFY(!service.process());
    }

private:
    // Shared by the test functions, while servers, rigs and temporary folders are made anew in
    // each one that needs them.
    MediaFixtures m_media;
};

// Creates the application object that timers, processes and signals rely on. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PlayerMediaTest)
#include "tst_player_media.moc"

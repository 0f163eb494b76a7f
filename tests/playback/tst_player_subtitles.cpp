// The player controller's subtitle side: the clock throttle, the resets on a
// channel change, the embedded-track follow, and the subtitle file lookup.

#include "PlayerFakes.h"

#include "playback/ExternalPlayerService.h"
#include "playback/PlayerViewModel.h"
#include "playback/SubtitleLoader.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Stands in for the real loader: it records what the player asks for and answers from
// discoverResult and loadResult. A test sets those two before it starts the lookup and reads the
// lists afterwards.
class FakeLoader : public SubtitleLoader
{
public:
    void update(double seconds) override { updates.append(seconds); }
    void selectEmbeddedTrack(int index) override { embeddedSelections.append(index); }
    void clearSubtitle(const std::optional<SubtitleTrack> &) override { ++clears; }
    // The address comes by value because a coroutine can outlive the caller's argument; the copy
    // lives in its frame. There is no co_await in the body, so the answer is ready without a turn
    // of the event loop.
    QCoro::Task<QList<SubtitleTrack>> discoverLocalSubtitles(QUrl videoURL) override
    {
        discovered.append(videoURL);
        co_return discoverResult;
    }
    QCoro::Task<bool> loadSubtitle(QUrl fileURL) override
    {
        loads.append(fileURL);
        co_return loadResult;
    }

    QList<double> updates;
    QList<int> embeddedSelections;
    int clears = 0;
    QList<QUrl> discovered;
    QList<SubtitleTrack> discoverResult;
    QList<QUrl> loads;
    // Loads succeed unless a test says otherwise.
    bool loadResult = true;
};

// Creates the parent folders first, because opening a QFile for writing does not make them. The
// content is a single byte; the lookup tests depend on names and places, not on what a file holds.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// Each call draws a new id, so two tracks differ even when they share an index. The index is what
// the tests compare with the engine's selections.
SubtitleTrack embedded(int index)
{
    SubtitleTrack t;
    t.id = QUuid::createUuid().toString();
    t.name = QStringLiteral("Track %1").arg(index);
    t.embeddedIndex = index;
    return t;
}

// A player controller wired to fakes and a temporary home folder. The order of the members
// matters: vm is declared last and so destroyed first, while the engine, source, clock, stores and
// loader it was given as plain pointers still exist.
struct Rig
{
    Rig()
    {
        PlayerViewModel::Dependencies deps;
        deps.engine = &engine;
        deps.source = &source;
        deps.external = &external;
        deps.store = stores.settings.get();
        deps.clock = &clock;
        deps.platformFactory = [](PlayerViewModel &) { return std::make_unique<FakePlatformPlayer>(); };
        deps.timings = PlayerTimings().scaled(0.02);
        // Set after the scaling, so these two stay at their full 100 ms and 20 ms. clockThrottled
        // counts on the 100 ms interval.
        deps.timings.subtitleClockMs = 100;
        deps.timings.subtitleLookupDelayMs = 20;
        deps.subtitles = &loader;
        // The order is the search order: lookupOrder expects a match under Movies to win over one
        // under Downloads. All three lie in the temporary home, so the real user's folders cannot
        // change a result.
        deps.subtitleFallbackRoots = {home.filePath("Movies"), home.filePath("Downloads"), home.filePath("Desktop")};
        vm = std::make_unique<PlayerViewModel>(std::move(deps));
    }
    QTemporaryDir home;
    FakeClock clock;
    FakeEngine engine;
    FakeSource source;
    TempStores stores;
    ExternalPlayerService external;
    FakeLoader loader;
    std::unique_ptr<PlayerViewModel> vm;
};

// Runs the asynchronous lookup to its end from a plain test function by turning the event loop for
// up to two seconds.
std::optional<QUrl> lookup(PlayerViewModel &vm, const QUrl &video)
{
    // The outer optional says whether the lookup has finished, the inner one whether it found a
    // file. A search that finds nothing therefore ends the wait with a filled outer and an empty
    // inner value.
    std::optional<std::optional<QUrl>> result;
    // The captures live in the lambda object, not in the coroutine's frame, so the lambda must be
    // a named local that outlasts the task. Calling a temporary here would leave the references
    // dangling after the first suspension.
    auto run = [&]() -> QCoro::Task<> {
        const QUrl v = video;
        result = co_await vm.searchSubtitles(v);
    };
    auto t = run();
    QElapsedTimer timer;
    timer.start();
    while (!result && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Ends the whole test program, since there is no answer to hand back and the unfinished task
    // still refers to this function's locals.
    if (!result)
        qFatal("subtitle lookup did not finish");
    return *result;
}

} // namespace

class TestPlayerSubtitles : public QObject
{
    Q_OBJECT
private slots:
    void clockThrottled()
    {
        Rig rig;
        // The first value goes at once; values within 100 ms collapse into
        // the latest, delivered at the end of the interval.
        rig.engine.publishTime(1000);
        // The engine counts in milliseconds, the loader in seconds: 1000 arrives as 1.0.
        QCOMPARE(rig.loader.updates, QList<double>{1.0});
        rig.engine.publishTime(1040);
        rig.engine.publishTime(1080);
        QCOMPARE(rig.loader.updates.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.loader.updates.size(), 2, 1000);
        // Only the newest waiting value is delivered; 1.04 was replaced by 1.08 and never reaches
        // the loader.
        QCOMPARE(rig.loader.updates.last(), 1.08);
        // More than two intervals long, so a throttle that kept repeating its last value would
        // show up as a third update.
        QTest::qWait(250);
        QCOMPARE(rig.loader.updates.size(), 2);
        // A seek reports its time at once.
        rig.vm->seek(42);
        // Compared without any wait: the seek has to bypass the interval that holds back ordinary
        // time reports.
        QCOMPARE(rig.loader.updates.last(), 42.0);
    }

    void channelResets()
    {
        Rig rig;
        // Gives the channel change something to clear; with no tracks the checks for an empty list
        // below would prove nothing.
        rig.engine.publishTracks({{1, "English"}, {2, "Deutsch"}});
        QTRY_VERIFY(!rig.vm->audioTracks().isEmpty());
        const Channel channel = makeChannel("News");
        rig.vm->playChannel(channel);
        QTRY_VERIFY(rig.loader.clears >= 1);
        QVERIFY(rig.vm->audioTracks().isEmpty());
        QCOMPARE(rig.vm->currentAudioTrackIndex(), -1);
        // The count so far is the baseline, as one channel start may clear more than once.
        const int clears = rig.loader.clears;
        rig.vm->replayChannel(channel); // the same channel again resets again
        QTRY_VERIFY(rig.loader.clears > clears);
    }

    void embeddedStreamClearsFile()
    {
        Rig rig;
        // An index of -1 means no embedded subtitle is running, so a loaded file must stay. The
        // wait gives a delayed clear time to appear before the check.
        rig.engine.publishSubtitleIndex(-1);
        QTest::qWait(20);
        QCOMPARE(rig.loader.clears, 0);
        rig.engine.publishSubtitleIndex(3);
        QCOMPARE(rig.loader.clears, 0); // one turn later
        QTRY_COMPARE(rig.loader.clears, 1);
    }

    // Each step adds a file in a place of higher rank and leaves the earlier ones lying there, so
    // every comparison also shows that the new place beats all those before it. The steps
    // therefore build on one another and cannot be reordered.
    void lookupOrder()
    {
        Rig rig;
        const QString videos = rig.home.filePath("videos");
        touch(videos + "/Show S01E02 720p.mkv");
        // A neighbour that is no subtitle: it must not end the search beside the video.
        touch(videos + "/notes.txt");
        const QUrl video = QUrl::fromLocalFile(videos + "/Show S01E02 720p.mkv");
        // Nothing beside it: the "Subtitle" folder, then the fall-back folders.
        touch(rig.home.filePath("Downloads/Subtitle/s01e02.hr.srt"));
        QCOMPARE(lookup(*rig.vm, video), QUrl::fromLocalFile(rig.home.filePath("Downloads/Subtitle/s01e02.hr.srt")));
        touch(rig.home.filePath("Movies/Subtitle/Show S01E02 720p.srt"));
        QCOMPARE(lookup(*rig.vm, video), QUrl::fromLocalFile(rig.home.filePath("Movies/Subtitle/Show S01E02 720p.srt")));
        touch(videos + "/Subtitle/Show S01E02 720p.en.srt");
        QCOMPARE(lookup(*rig.vm, video), QUrl::fromLocalFile(videos + "/Subtitle/Show S01E02 720p.en.srt"));
        touch(videos + "/show s01e02 720p.en.srt");
        // The file beside the video wins over the "Subtitle" folder, and its lower-case name still
        // matches.
        QCOMPARE(lookup(*rig.vm, video), QUrl::fromLocalFile(videos + "/show s01e02 720p.en.srt"));
        // The user's folder replaces the fall-backs when it exists.
        rig.stores.settings->setValue("globalSubtitleDirectory", rig.home.filePath("mine"));
        // The configured folder does not exist yet, so the first fall-back still answers. The next
        // line creates it, and the same call then returns it.
        QCOMPARE(rig.vm->subtitleSearchDirectories(), QUrl::fromLocalFile(rig.home.filePath("Movies/Subtitle")));
        QDir().mkpath(rig.home.filePath("mine"));
        QCOMPARE(rig.vm->subtitleSearchDirectories(), QUrl::fromLocalFile(rig.home.filePath("mine")));
        // A track the manager found comes first.
        SubtitleTrack t;
        t.sourceType = SubtitleTrack::SourceType::local;
        t.fileURL = QUrl::fromLocalFile("/x/found.srt");
        rig.loader.discoverResult = {t};
        QCOMPARE(lookup(*rig.vm, video), QUrl::fromLocalFile("/x/found.srt"));
    }

    void folderMatching_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dotted candidate") << QStringList{"Show.S01E02.720p.srt"} << "Show S01E02 720p" << false << "Show.S01E02.720p.srt";
        QTest::newRow("episode code") << QStringList{"s01e02.hr.srt"} << "Show S01E02 720p" << false << "s01e02.hr.srt";
        // Has the episode code but neither equals it nor carries the full base name with "720p",
        // so it does not match, unlike the "s01e02.hr.srt" row.
        QTest::newRow("no candidate") << QStringList{"Show.S01E02.en.srt"} << "Show S01E02 720p" << false << "";
        QTest::newRow("text skipped") << QStringList{"Show S01E02 720p.txt"} << "Show S01E02 720p" << false << "";
        QTest::newRow("stream exact") << QStringList{"12345.srt"} << "12345" << true << "12345.srt";
        QTest::newRow("stream with suffix") << QStringList{"12345.hr.srt"} << "12345" << true << "12345.hr.srt";
        // A stream number must stand alone: 12345 inside 123456, or directly after a letter, is
        // another name.
        QTest::newRow("stream digits inside") << QStringList{"Movie 123456.srt", "a12345.srt"} << "12345" << true << "";
        QTest::newRow("empty name") << QStringList{"a.srt"} << "" << false << "";
    }
    void folderMatching()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, base);
        QFETCH(bool, stream);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &f : files)
            touch(dir.filePath(f));
        const auto found = PlayerViewModel::searchSubtitleDirectory(QUrl::fromLocalFile(dir.path()), base,
                                                                    {"srt", "vtt", "ass", "ssa", "sub"}, stream);
        // No match is turned into an empty string, which is how the rows write it.
        QCOMPARE(found ? found->fileName() : QString(), expected);
    }

    void streamNeverLookedUpOnDisk()
    {
        Rig rig;
        // A folder that happens to exist under the stream's path on this disk.
        touch(rig.home.filePath("live/u/p/Subtitle/12345.srt"));
        touch(rig.home.filePath("Movies/Subtitle/512345.srt"));
        const QUrl stream = QUrl::fromLocalFile(rig.home.filePath("live/u/p/12345.ts"));
        // Dropping the leading slash with mid(1) gives the remote address the same path as the
        // folder on disk. Only the scheme and host tell the two apart.
        const QUrl remote("http://127.0.0.1:9/" + rig.home.filePath("live/u/p/12345.ts").mid(1));
        QCOMPARE(lookup(*rig.vm, remote), std::nullopt);
        QVERIFY(lookup(*rig.vm, stream)); // a real file is searched beside it
    }

    void fallBackToEmbedded()
    {
        Rig rig;
        // With no subtitle file anywhere in the temporary home and an empty discoverResult, the
        // first embedded track, index 2, is the one to expect.
        rig.engine.subtitleTracks = {embedded(2), embedded(3)};
        Movie movie;
        movie.id = QUuid::createUuid();
        movie.title = QStringLiteral("Film");
        movie.videoURL = QUrl("http://127.0.0.1:9/movie/u/p/777.mp4");
        rig.vm->playMovie(movie);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.engine.selectedSubtitleTracks.isEmpty(), 3000);
        // Title and address changes may each look; every pick is track 2.
        for (int id : rig.engine.selectedSubtitleTracks)
            QCOMPARE(id, 2);
        QVERIFY(rig.loader.loads.isEmpty());
    }

    void loadedFileTurnsEmbeddedOff()
    {
        Rig rig;
        rig.engine.subtitleTracks = {embedded(2), embedded(3)};
        // The engine starts with an embedded track on, so loading a file has something to turn
        // off.
        rig.engine.currentSubtitle = 3;
        const QString videos = rig.home.filePath("v");
        touch(videos + "/Film.mkv");
        touch(videos + "/Film.hr.srt");
        Movie movie;
        movie.id = QUuid::createUuid();
        movie.title = QStringLiteral("Film");
        movie.videoURL = QUrl::fromLocalFile(videos + "/Film.mkv");
        rig.vm->playMovie(movie);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.loader.loads.isEmpty(), 3000);
        QCOMPARE(rig.loader.loads.first(), QUrl::fromLocalFile(videos + "/Film.hr.srt"));
        QVERIFY(rig.engine.selectedSubtitleTracks.contains(-1));
        // The loader is told as well as the engine. value(0) yields 0 for an empty list, so a
        // missing call fails the comparison and does not read out of bounds.
        QCOMPARE(rig.loader.embeddedSelections.value(0), -1);
    }
};

QTEST_GUILESS_MAIN(TestPlayerSubtitles)
#include "tst_player_subtitles.moc"

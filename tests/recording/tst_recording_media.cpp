// Real recordings through libVLC's stream output from streams made by ffmpeg
// and served on loopback, checked with ffprobe.
#include "RecordingFakes.h"
#include "app/LanguageManager.h"
#include "playback/SharedVLCPlayer.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingManager.h"
#include "recording/ScheduledRecordingManager.h"
#include "recording/VlcStreamRecorder.h"
#include "support/FakeClock.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

// The engine, server and folder are built once and shared by the tests, so each test empties the
// folder first. The engine is declared after the server and is therefore destroyed before it.
class TestRecordingMedia : public QObject
{
    Q_OBJECT

    MediaFixtures m_media;
    FixtureServer m_server;
    std::unique_ptr<SharedVLCPlayer> m_engine;
    QTemporaryDir m_dir;
    QString m_folder;

    // The returned factory makes a new recorder per call, all on the one shared engine. It
    // captures this and reads m_engine only when called, so initTestCase() must have run by then.
    StreamRecorderFactory recorders(int noDataMs = 10000)
    {
        return [this, noDataMs] {
            auto recorder = std::make_unique<VlcStreamRecorder>(m_engine->instance(), m_engine->worker(), noDataMs);
            recorder->setLanguageProbe();
            return recorder;
        };
    }
    QString url(const QString &path) const { return m_server.url(path).toString(); }
    // QDir lists nothing for a folder that does not exist, so clearFolder() also works before the
    // first recording.
    QStringList files() const { return QDir(m_folder).entryList(QDir::Files); }
    void clearFolder()
    {
        for (const QString &f : files())
            QFile::remove(QDir(m_folder).filePath(f));
    }

private slots:
    void initTestCase()
    {
        // ffmpeg makes the streams and ffprobe checks the results, so neither can be missing.
        if (!MediaFixtures::ffmpegAvailable() || QStandardPaths::findExecutable("ffprobe").isEmpty())
            QSKIP("ffmpeg/ffprobe are not installed");
        QVERIFY(m_server.listen());
        const QString live = m_media.liveTs(20);
        QVERIFY(!live.isEmpty());
        MediaFixtures::serveLive(m_server, QStringLiteral("/live/u/p/1.ts"), live, 20);
        const QString hls = m_media.hls(6);
        QVERIFY(!hls.isEmpty());
        MediaFixtures::serveHls(m_server, QStringLiteral("/hls"), hls);
        const QString languages = m_media.twoLanguageTs(20);
        QVERIFY(!languages.isEmpty());
        MediaFixtures::serveLive(m_server, QStringLiteral("/live/u/p/2.ts"), languages, 20);
        const QString hlsLanguages = m_media.twoLanguageHls(8);
        QVERIFY(!hlsLanguages.isEmpty());
        MediaFixtures::serveHls(m_server, QStringLiteral("/hls2"), hlsLanguages);
        m_server.route(QStringLiteral("/missing.ts"), Reply::notFound());
        SharedVLCPlayer::Options o;
        // The dummy audio output needs no sound device, so the tests also run on machines without
        // one.
        o.extraArguments = {QStringLiteral("--aout=adummy")};
        m_engine = std::make_unique<SharedVLCPlayer>(o);
        QVERIFY(m_engine->instance());
        // A folder name that needs escaping in the stream-output chain.
        m_folder = m_dir.filePath(QStringLiteral("it's a \"b\\c\" folder/IPTV Recordings"));
    }

    void instantRecordingOfALiveStream()
    {
        clearFolder();
        RecordingFiles files(m_folder);
        QList<QUrl> opened;
        FileRevealer revealer([&](const QUrl &u) { opened.append(u); return true; });
        const QUrl source(url("/live/u/p/1.ts"));
        RecordingManager manager([source] { return source; }, recorders(), &files, &revealer, Clock::system(),
                                 LanguageManager::shared());
        manager.startRecording(QStringLiteral("Live: Test/One"));
        QVERIFY(manager.isRecording());
        const QString path = manager.currentRecordingPathText();
        // The channel name becomes part of a file name: ':' and '/' turn into '-' and the space
        // into '_', so "Live: Test/One" gives "Live-_Test-One", followed by '_' and the rest of
        // the name.
        QVERIFY(QFileInfo(path).fileName().startsWith("Live-_Test-One_"));
        // The manager runs on the system clock here, so the four seconds must really pass. The
        // check after it shows the recording did not fail meanwhile, and prints the error if it
        // did.
        QTest::qWait(4000);
        QVERIFY2(manager.isRecording(), qPrintable(manager.recordingErrorText()));
        manager.stopRecording();
        QVERIFY(!manager.isRecording());
        QCOMPARE(manager.recordingDuration(), 0.0);
        // isRecording() is already false at this point, but the file may still be being written,
        // and probing it too early could give a short duration.
        MediaFixtures::waitForFileToSettle(path);
        const MediaProbe p = MediaFixtures::probe(path);
        QCOMPARE(p.format, QStringLiteral("mpegts"));
        QCOMPARE(p.video, 1);
        QCOMPARE(p.audio, 1);
        // Accepts 2.5 to 5.5 seconds, since starting and stopping a live stream is not exact.
        QVERIFY2(qAbs(p.duration - 4.0) <= 1.5, qPrintable(QString::number(p.duration)));
        QTRY_COMPARE(opened.size(), 1); // no file manager here: the folder opens
    }

    // Every audio stream is recorded with its language, whether the source
    // is a transport stream or HLS (a media playlist, a master over it, or a
    // master whose audio comes from renditions declaring their languages).
    void audioLanguagesAreKept_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("inOrder");
        // Only this row checks the order of the streams. The other rows compare after sorting, so
        // their expected lists must be written alphabetically: "deu" before "eng".
        QTest::newRow("transport stream") << QStringLiteral("/live/u/p/2.ts") << QStringList{"eng", "deu"} << true;
        QTest::newRow("HLS media playlist")
            << QStringLiteral("/hls2/index.m3u8") << QStringList{"deu", "eng"} << false;
        QTest::newRow("HLS master") << QStringLiteral("/hls2/master.m3u8") << QStringList{"deu", "eng"} << false;
        QTest::newRow("HLS audio renditions")
            << QStringLiteral("/hls2/renditions.m3u8") << QStringList{"deu", "eng"} << false;
    }
    void audioLanguagesAreKept()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, languages);
        QFETCH(bool, inOrder);
        clearFolder();
        RecordingFiles files(m_folder);
        FileRevealer revealer([](const QUrl &) { return true; });
        const QUrl source(url(address));
        RecordingManager manager([source] { return source; }, recorders(), &files, &revealer, Clock::system(),
                                 LanguageManager::shared());
        manager.startRecording(QStringLiteral("Two languages"));
        // Taken while the recording has just begun, because an HLS playlist may end it before the
        // checks below.
        const QString path = manager.currentRecordingPathText();
        // A few seconds in the file (an HLS playlist may end by itself first).
        MediaFixtures::waitForDuration(path, 3.0, 30000, [&] { return !manager.isRecording(); });
        // The wait also returns when the recording ends early, so this tells a normal end from a
        // failure.
        QVERIFY2(manager.recordingErrorText().isEmpty(), qPrintable(manager.recordingErrorText()));
        manager.stopRecording();
        MediaFixtures::waitForFileToSettle(path);
        const MediaProbe p = MediaFixtures::probe(path);
        QCOMPARE(p.format, QStringLiteral("mpegts"));
        QCOMPARE(p.video, 1);
        QStringList recorded = p.audioLanguages;
        if (!inOrder)
            recorded.sort(); // the writer takes the streams in the order their data comes
        QCOMPARE(recorded, languages);
    }

    // Two times run side by side: the schedule follows the fake clock, while the recorder takes in
    // the stream in real time. The test moves the first by hand and waits out the second.
    void scheduledRecordingDrivenByTheClock()
    {
        clearFolder();
        TempStores stores;
        FakeClock clock(QDateTime(QDate(2026, 5, 8), QTime(12, 0), Qt::UTC));
        FakeNotifier notifier;
        RecordingFiles files(m_folder);
        FileRevealer revealer([](const QUrl &) { return true; });
        ScheduledRecordingManager::Options o;
        // A fixed zone keeps the schedule independent of the machine's own time zone.
        o.zone = QTimeZone::utc();
        ScheduledRecordingManager manager(stores.settings.get(), &stores.secrets, &notifier, &clock, recorders(),
                                          &files, &revealer, LanguageManager::shared(), o);
        // Submitting comes only after the manager's secrets are ready.
        await(manager.waitForSecrets());
        ScheduledRecording r;
        r.id = QUuid::createUuid();
        r.channelName = "Test";
        r.channelURL = url("/live/u/p/1.ts");
        r.title = "Scheduled 'test'";
        // Starts at 12:01:00 on the fake clock and, with a duration of 4 seconds, is due to end at
        // 12:01:04.
        r.startTime = clock.now().addSecs(60);
        r.duration = 4;
        r.repeatMode = ScheduledRecording::RepeatMode::once;
        // An empty string means the recording was accepted; otherwise the comparison prints the
        // returned text.
        QCOMPARE(await(manager.submit(r)), QString());
        // Brings the clock exactly to the start time; the tick() after it makes the manager act on
        // the change.
        clock.advanceSeconds(60);
        manager.tick();
        QVERIFY(manager.isActive(r.id));
        const QString path = manager.activeRecordings().first().filePath;
        // Four real seconds of stream go into the file while the fake clock stands at 12:01:00, so
        // the recording must still be active afterwards.
        QTest::qWait(4000);
        QVERIFY(manager.isActive(r.id));
        // Now 12:01:04, start plus duration, so the next tick() must stop the recording.
        clock.advanceSeconds(4);
        manager.tick();
        QVERIFY(!manager.isActive(r.id));
        MediaFixtures::waitForFileToSettle(path);
        const MediaProbe p = MediaFixtures::probe(path);
        QCOMPARE(p.format, QStringLiteral("mpegts"));
        QCOMPARE(p.video, 1);
        QCOMPARE(p.audio, 1);
        QVERIFY2(qAbs(p.duration - 4.0) <= 1.5, qPrintable(QString::number(p.duration)));
        // A recording that starts and ends as planned posts no notification.
        QVERIFY(notifier.posted.isEmpty());
    }

    void finishedPlaylistRecordsWholeAndEnds()
    {
        clearFolder();
        RecordingFiles files(m_folder);
        FileRevealer revealer([](const QUrl &) { return true; });
        const QUrl source(url("/hls/index.m3u8"));
        RecordingManager manager([source] { return source; }, recorders(), &files, &revealer, Clock::system(),
                                 LanguageManager::shared());
        manager.startRecording(QStringLiteral("HLS"));
        const QString path = manager.currentRecordingPathText();
        // Nothing calls stopRecording() here: the recording has to finish by itself when the
        // playlist runs out, within 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!manager.isRecording(), 30000);
        // Reaching the end of the source must not be reported as an error.
        QVERIFY2(manager.recordingErrorText().isEmpty(), qPrintable(manager.recordingErrorText()));
        MediaFixtures::waitForFileToSettle(path);
        const MediaProbe p = MediaFixtures::probe(path);
        QCOMPARE(p.format, QStringLiteral("mpegts"));
        // The playlist is made 6 seconds long, so 4.5 to 7.5 passes; losing more than 1.5 seconds
        // at either end fails.
        QVERIFY2(qAbs(p.duration - 6.0) <= 1.5, qPrintable(QString::number(p.duration)));
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("dead address") << QStringLiteral("http://127.0.0.1:9/live.ts");
        QTest::newRow("404") << QStringLiteral("/missing.ts");
    }
    void failuresLeaveNoFile()
    {
        QFETCH(QString, address);
        clearFolder();
        RecordingFiles files(m_folder);
        FileRevealer revealer([](const QUrl &) { return true; });
        // A row starting with '/' is a path on the fixture server and gets its address put in
        // front; the other is already complete.
        const QUrl source(address.startsWith('/') ? url(address) : address);
        // A no-data limit of 1.5 seconds instead of the default 10 keeps these rows short and well
        // inside the 15 second wait below.
        RecordingManager manager([source] { return source; }, recorders(1500), &files, &revealer, Clock::system(),
                                 LanguageManager::shared());
        manager.startRecording(QStringLiteral("Broken"));
        QTRY_VERIFY_WITH_TIMEOUT(!manager.isRecording(), 15000);
        QVERIFY(!manager.recordingErrorText().isEmpty());
        // Leaves time for a file that is written or removed late, so the check below sees the
        // final state.
        QTest::qWait(300);
        // Passes when there is no recording folder at all or when it holds no files; on failure
        // the names left behind are printed.
        QVERIFY2(files.folder().isEmpty() || QDir(m_folder).entryList(QDir::Files).isEmpty(),
                 qPrintable(QDir(m_folder).entryList(QDir::Files).join(',')));
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecordingMedia)
#include "tst_recording_media.moc"

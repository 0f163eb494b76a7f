// The scheduler with a fake clock, a fake recorder and notifier, and
// temporary stores: arming, runs, switch-off, reminders, conflicts, missed
// starts, secrets and restarts.
#include "RecordingFakes.h"
#include "app/LanguageManager.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingManager.h"
#include "recording/ScheduledRecordingManager.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;
using Mode = ScheduledRecording::RepeatMode;
using K = ScheduledRecordingManager::DueKind;

// Drives one scheduler through simulated time and checks what reaches the recorder log, the
// notifier, the due list and the stores. A test makes a manager with make(), hands it schedules
// built by rec(), and moves the clock with advance(), which also ticks the manager. The stores,
// files, clock and log belong to the fixture, not to the manager, so destroying one manager and
// making another within a test plays an app restart. Expected times are offsets in seconds from
// the clock's start.
class TestScheduledManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempStores> m_stores;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeNotifier> m_notifier;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingFiles> m_files;
    std::unique_ptr<FileRevealer> m_revealer;
    // Addresses the revealer passed to its opener callback. Nothing is really opened, and the
    // callback reports success.
    QList<QUrl> m_opened;
    // Shared by the recorders of every manager in a test, so its counts run on across a restart: a
    // run before and a run after give started == 2.
    FakeRecorder::Log m_log;
    // Read through this when the factory makes a recorder, not when the manager is made, so a test
    // has to set it before the run starts.
    bool m_writeData = true;

    std::unique_ptr<ScheduledRecordingManager> make()
    {
        ScheduledRecordingManager::Options o;
        // Fixing the zone to UTC keeps file names and next-day starts the same on every machine,
        // whatever its local zone.
        o.zone = QTimeZone::utc();
        auto m = std::make_unique<ScheduledRecordingManager>(
            m_stores->settings.get(), &m_stores->secrets, m_notifier.get(), m_clock.get(),
            [this] { return std::make_unique<FakeRecorder>(&m_log, m_writeData); }, m_files.get(),
            m_revealer.get(), LanguageManager::shared(), o);
        // The secrets load asynchronously. Without this wait a test could look at a schedule, or
        // start it, before its full address has been filled in.
        await(m->waitForSecrets());
        return m;
    }

    // Builds a schedule without adding it. The start counts from the fake clock's present, so a
    // negative offset puts it in the past: -600 with a duration of 1800 gives a window with 1200 s
    // left. Each call draws a new id, which is why a second call can stand for a schedule the
    // manager doesn't know. A notify of 0 is used where reminders would disturb the count of
    // notifications.
    ScheduledRecording rec(Mode mode, qint64 startInSeconds, double duration = 3600, double notify = 300)
    {
        ScheduledRecording r;
        r.id = QUuid::createUuid();
        r.channelId = QStringLiteral("C1");
        r.channelName = QStringLiteral("News One");
        r.channelURL = QStringLiteral("http://127.0.0.1:9/live.ts");
        // The colon, the blank and the slash are there on purpose: the file name has to replace
        // them, while the notification shows the title as written.
        r.title = QStringLiteral("Evening: news/today");
        r.startTime = m_clock->now().addSecs(startInSeconds);
        r.duration = duration;
        r.repeatMode = mode;
        r.isEnabled = true;
        r.notifyBefore = notify;
        return r;
    }

    // Makes one jump followed by one tick, not a tick per second. Whatever fell due in between is
    // handled late and together, which is how the tests play a suspended machine.
    void advance(double seconds, ScheduledRecordingManager &m)
    {
        m_clock->advanceSeconds(seconds);
        m.tick();
    }

    // Reads the list through a reopened store, so a test sees what was really saved and not the
    // manager's memory. A missing value becomes an empty text and so an empty array.
    QJsonArray storedArray()
    {
        auto store = m_stores->reopen();
        return QJsonDocument::fromJson(store->stringValue(ScheduledRecordingManager::saveKey).value_or("").toUtf8())
            .array();
    }

    // Also works before the first recording, since QDir lists nothing for a folder that doesn't
    // exist.
    QStringList recordingFiles() const
    {
        return QDir(m_files->folder()).entryList(QDir::Files);
    }

private slots:
    // QtTest calls this before each test function and each data row, so no row sees the schedules,
    // files or counts of another one.
    void init()
    {
        m_stores = std::make_unique<TempStores>();
        // A Friday noon, so a weekday schedule one hour ahead has its first run on the same day.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 5, 8), QTime(12, 0), Qt::UTC));
        m_notifier = std::make_unique<FakeNotifier>();
        m_dir = std::make_unique<QTemporaryDir>();
        // Names a folder inside the temporary directory without making it;
        // theFolderIsMadeWhenFirstNeeded depends on its absence.
        m_files = std::make_unique<RecordingFiles>(m_dir->filePath("IPTV Recordings"));
        m_opened.clear();
        m_revealer = std::make_unique<FileRevealer>([this](const QUrl &u) { m_opened.append(u); return true; });
        m_log = {};
        m_writeData = true;
    }

    // Follows a run from 14:00 to 15:00. The reminder is due at 13:55, the start at 14:00 and the
    // stop exactly 3600 s later; the file is revealed half a second after the stop, and the
    // schedule is switched off within the second after that.
    void oneTimeRunFromArmToSwitchOff()
    {
        auto m = make();
        const ScheduledRecording r = rec(Mode::once, 7200);
        m->addRecording(r);
        QCOMPARE(*m->dueAt(K::start, r.id), r.startTime);
        QCOMPARE(*m->dueAt(K::reminder, r.id), r.startTime.addSecs(-300));

        advance(7200 - 300, *m);
        QCOMPARE(m_notifier->posted.size(), 1);
        QCOMPARE(m_notifier->posted[0].identifier, ScheduledRecording::idText(r.id));
        QVERIFY(m_notifier->posted[0].body.contains("Evening: news/today"));
        // The 300 s of notifyBefore appear in the text as 5 minutes.
        QVERIFY(m_notifier->posted[0].body.contains("5"));

        advance(300, *m);
        QCOMPARE(m_log.started, 1);
        QVERIFY(m->isActive(r.id));
        QCOMPARE(m_log.sources[0], QUrl(r.channelURL));
        // The title's colon and slash become dashes and its blank an underscore, followed by the
        // start time in the manager's zone.
        QCOMPARE(QFileInfo(m_log.paths[0]).fileName(), QStringLiteral("Evening-_news-today_2026-05-08_14-00-00.ts"));

        // One second before the end the run must still be going, so a stop that comes early fails
        // here.
        advance(3599, *m);
        QCOMPARE(m_log.stopped, 0);
        advance(1, *m);
        QCOMPARE(m_log.stopped, 1);
        QVERIFY(!m->isActive(r.id));
        QVERIFY(m->dueAt(K::reveal, r.id));
        QSignalSpy shown(m_revealer.get(), &FileRevealer::shown);
        advance(0.4, *m);
        QCOMPARE(shown.size() + m_opened.size(), 0);
        advance(0.1, *m);
        // The signal may arrive through the event loop, so the check waits for it instead of
        // looking once.
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].toString(), m_log.paths[0]);
        // Reveal and switch-off are separate steps: half a second after the end the schedule still
        // counts as enabled.
        QVERIFY(m->recording(r.id)->isEnabled);
        advance(1, *m);
        QVERIFY(!m->recording(r.id)->isEnabled);
        QCOMPARE(storedArray()[0].toObject().value("isEnabled").toBool(), false);
        QVERIFY(m->dueList().isEmpty());
    }

    void repeatingRunIsReArmedWithoutNewReminder()
    {
        auto m = make();
        const ScheduledRecording r = rec(Mode::daily, 3600, 1800);
        m->addRecording(r);
        advance(3600 - 300, *m);
        QCOMPARE(m_notifier->posted.size(), 1);
        advance(300, *m);
        QCOMPARE(m_log.started, 1);
        // The next day's start is armed at the moment this run begins, not when it ends. Its
        // reminder isn't armed along with it.
        QCOMPARE(*m->dueAt(K::start, r.id), r.startTime.addDays(1));
        QVERIFY(!m->dueAt(K::reminder, r.id));
        advance(1800, *m);
        QCOMPARE(m_log.stopped, 1);
        QVERIFY(m->recording(r.id)->isEnabled);
    }

    // Three schedules that must not get a reminder: one is disabled, one had its window end an
    // hour ago, and one starts in 120 s, so that its reminder would have been due 180 s ago. The
    // last one still gets its start.
    void remindersOnlyForEnabledAheadSchedules()
    {
        auto m = make();
        ScheduledRecording off = rec(Mode::once, 7200);
        off.isEnabled = false;
        m->addRecording(off);
        m->addRecording(rec(Mode::once, -7200)); // a wholly past window
        m->addRecording(rec(Mode::once, 120)); // reminder time already passed
        QVERIFY(!m->dueAt(K::start, off.id));
        QVERIFY(!m->dueAt(K::reminder, off.id));
        QCOMPARE(m->dueList().size(), 1); // the start of the third only
    }

    void updateOfUnknownIdWritesNothing()
    {
        auto m = make();
        m->addRecording(rec(Mode::once, 7200));
        const QJsonArray before = storedArray();
        // rec() gives this schedule an id the manager has never seen, so the update finds nothing
        // to replace and must not turn into an add.
        m->updateRecording(rec(Mode::daily, 100));
        QCOMPARE(storedArray(), before);
        QCOMPARE(m->scheduledRecordings().size(), 1);
    }

    // Windows are half-open: touching ends don't conflict. Another schedule at 7200 s starts just
    // as the candidate ends and is allowed, one at 7199 s shares a single second and is reported.
    void conflicts_data()
    {
        QTest::addColumn<qint64>("otherStart");
        QTest::addColumn<bool>("otherEnabled");
        QTest::addColumn<bool>("conflict");
        // The candidate runs 3600..7200 s from now.
        QTest::newRow("ends when the candidate starts") << qint64(0) << true << false;
        QTest::newRow("starts when the candidate ends") << qint64(7200) << true << false;
        QTest::newRow("one second of overlap") << qint64(7199) << true << true;
        QTest::newRow("inside") << qint64(4000) << true << true;
        QTest::newRow("disabled other") << qint64(4000) << false << false;
    }
    void conflicts()
    {
        QFETCH(qint64, otherStart);
        QFETCH(bool, otherEnabled);
        QFETCH(bool, conflict);
        auto m = make();
        // The row with 0 is turned into a start at 1 s with a length of 3599 s. The other schedule
        // then still lies ahead of the clock, yet ends at 3600 s, exactly where the candidate
        // begins.
        ScheduledRecording other = rec(Mode::once, otherStart == 0 ? 1 : otherStart, otherStart == 0 ? 3599 : 3600);
        other.isEnabled = otherEnabled;
        m->addRecording(other);
        ScheduledRecording candidate = rec(Mode::once, 3600);
        QCOMPARE(m->checkConflict(candidate).has_value(), conflict);
        if (conflict)
            QCOMPARE(m->checkConflict(candidate)->id, other.id);
        // The stored version of the candidate itself never conflicts.
        m->addRecording(candidate);
        // In the rows that expect no conflict, the stored copy of the candidate is the one enabled
        // entry that overlaps it. A conflict here would mean it was compared with itself, so
        // entries with the candidate's id have to be left out.
        candidate.title = "edited";
        QCOMPARE(m->checkConflict(candidate).has_value(), conflict);
    }

    // Disabling a schedule takes effect on later starts, not on the run in progress. The stop has
    // to survive the re-arming done by the update, or the recorder would run on without an end.
    void updatingARunningScheduleKeepsItsEnd()
    {
        auto m = make();
        ScheduledRecording r = rec(Mode::daily, 60, 600, 0);
        m->addRecording(r);
        advance(60, *m);
        QVERIFY(m->isActive(r.id));
        r.isEnabled = false;
        m->updateRecording(r);
        QVERIFY(m->dueAt(K::stop, r.id));
        advance(600, *m);
        QVERIFY(!m->isActive(r.id));
        QCOMPARE(m_log.stopped, 1);
    }

    void aRepeatDueDuringItsOwnRunIsSkipped()
    {
        auto m = make();
        // The run lasts 25 hours, so the daily start comes round one hour before it ends. That
        // start is dropped, not queued, and the one armed next is two days after the first.
        const ScheduledRecording r = rec(Mode::daily, 60, 25 * 3600.0, 0);
        m->addRecording(r);
        advance(60, *m);
        QCOMPARE(m_log.started, 1);
        advance(24 * 3600, *m); // the next day's start, one hour before this run ends
        QCOMPARE(m_log.started, 1);
        QCOMPARE(m_log.stopped, 0);
        QCOMPARE(*m->dueAt(K::start, r.id), r.startTime.addDays(2));
        advance(3600, *m);
        QCOMPARE(m_log.stopped, 1);
    }

    void switchOffKeepsLaterEdits()
    {
        auto m = make();
        ScheduledRecording r = rec(Mode::once, 60, 600, 0);
        m->addRecording(r);
        advance(60, *m);
        r.title = QStringLiteral("Renamed while running");
        m->updateRecording(r);
        // One second past the end, so this single tick covers both the stop and the switch-off.
        // The switch-off has to change the stored schedule as it is now; writing back a copy taken
        // at the start would undo the new title.
        advance(601, *m);
        const auto stored = m->recording(r.id);
        QVERIFY(!stored->isEnabled);
        QCOMPARE(stored->title, QStringLiteral("Renamed while running"));
    }

    // An address that can't be recorded is accepted when added and found out at the start: no
    // recorder, no file, one notification. The failure uses up that day's start and leaves the
    // next day's armed.
    void badAddressIsReportedAndTheRepeatGoesOn_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("not an address") << "::::";
        QTest::newRow("file scheme") << "file:///etc/passwd";
    }
    void badAddressIsReportedAndTheRepeatGoesOn()
    {
        QFETCH(QString, url);
        auto m = make();
        ScheduledRecording r = rec(Mode::daily, 60, 600, 0);
        r.channelURL = url;
        r.title = QStringLiteral("<b>Tom & Jerry</b>");
        m->addRecording(r);
        advance(60, *m);
        QCOMPARE(m_log.started, 0);
        QVERIFY(recordingFiles().isEmpty());
        QCOMPARE(m_notifier->posted.size(), 1);
        // The title goes into the body escaped, so its markup shows as text.
        QVERIFY(m_notifier->posted[0].body.contains("&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;"));
        QCOMPARE(*m->dueAt(K::start, r.id), r.startTime.addDays(1));
    }

    // The output file exists as soon as the run starts, even though this fake writes no data. When
    // the recorder fails, the manager has to end the run, remove the empty file, skip the reveal
    // and pass the reason on in a notification.
    void recorderFailureEndsTheRunAndLeavesNoEmptyFile()
    {
        m_writeData = false;
        auto m = make();
        const ScheduledRecording r = rec(Mode::once, 60, 600, 0);
        m->addRecording(r);
        advance(60, *m);
        QCOMPARE(recordingFiles().size(), 1);
        m_log.live.last()->fail(QStringLiteral("no data"));
        QVERIFY(!m->isActive(r.id));
        // Accepts an empty list, a null entry or a stopped recorder, so the check doesn't depend
        // on when the fake is deleted. What it rules out is one still running.
        QVERIFY(m_log.live.isEmpty() || !m_log.live.last() || m_log.live.last()->isStopped());
        QVERIFY(recordingFiles().isEmpty());
        QVERIFY(!m->dueAt(K::reveal, r.id));
        QCOMPARE(m_notifier->posted.size(), 1);
        QVERIFY(m_notifier->posted[0].body.contains("no data"));
    }

    // A source that ends by itself, before the planned stop, counts as a normal end: the file
    // stays and is revealed, and no failure is reported.
    void endOfSourceStopsAndReveals()
    {
        auto m = make();
        const ScheduledRecording r = rec(Mode::once, 60, 600, 0);
        m->addRecording(r);
        advance(60, *m);
        m_log.live.last()->end();
        QVERIFY(!m->isActive(r.id));
        QVERIFY(m->dueAt(K::reveal, r.id));
        QCOMPARE(recordingFiles().size(), 1);
        QVERIFY(m_notifier->posted.isEmpty());
    }

    void deletingARunningScheduleStopsIt()
    {
        auto m = make();
        const ScheduledRecording r = rec(Mode::daily, 60, 600, 0);
        m->addRecording(r);
        advance(60, *m);
        m->deleteRecording(r.id);
        QCOMPARE(m_log.stopped, 1);
        QVERIFY(m->scheduledRecordings().isEmpty());
        QVERIFY(storedArray().isEmpty());
        // The reveal outlives the deleted schedule, because the part recorded so far is still a
        // file to show.
        QVERIFY(m->dueAt(K::reveal, r.id));
        QVERIFY(!m->dueAt(K::start, r.id));
    }

    // Equal titles and equal start times give equal file names, so the second run needs a name of
    // its own or both would write to one file. Overlapping schedules are both recorded;
    // addRecording() doesn't refuse them.
    void twoStartsInOneSecondGiveTwoFiles()
    {
        auto m = make();
        ScheduledRecording a = rec(Mode::once, 60, 600, 0);
        ScheduledRecording b = rec(Mode::once, 60, 600, 0);
        m->addRecording(a);
        m->addRecording(b);
        advance(60, *m);
        QCOMPARE(m_log.started, 2);
        QVERIFY(m_log.paths[0] != m_log.paths[1]);
        QCOMPARE(recordingFiles().size(), 2);
    }

    void missedStartsAfterSuspend()
    {
        auto m = make();
        const ScheduledRecording r = rec(Mode::daily, 3600, 3600, 0);
        m->addRecording(r);
        advance(5400, *m); // asleep through the start, woken inside the window
        QCOMPARE(m_log.started, 1);
        // A late start shortens the run and doesn't shift its end: woken 1800 s into the window,
        // it records the remaining 1800 s.
        QCOMPARE(*m->dueAt(K::stop, r.id), r.startTime.addSecs(3600));
        advance(1800, *m);
        QCOMPARE(m_log.stopped, 1);
        // Asleep through a whole window: nothing starts, the next day is armed.
        advance(24 * 3600 + 2 * 3600, *m);
        QCOMPARE(m_log.started, 1);
        QCOMPARE(*m->dueAt(K::start, r.id), r.startTime.addDays(2));
    }

    // Covers what a fresh manager makes of a saved list. The open window has 1200 s left and is
    // recorded to its planned end, the one ahead gets its start and reminder, and the one-time
    // schedule whose window is over gets switched off and drops out of the upcoming ones.
    void restartAsANewManager()
    {
        const ScheduledRecording open = rec(Mode::daily, -600, 1800, 0);
        const ScheduledRecording future = rec(Mode::weekdays, 3600, 600, 300);
        const ScheduledRecording passedOnce = rec(Mode::once, -7200, 600, 0);
        // Stored while the app was closed.
        m_stores->settings->setValue(ScheduledRecordingManager::saveKey,
                                     QString::fromUtf8(ScheduledRecordingList::encode({open, future, passedOnce})));
        auto m = make();
        QCOMPARE(m->scheduledRecordings().size(), 3);
        m->tick();
        QCOMPARE(m_log.started, 1); // the open window, for the rest of its length
        QVERIFY(m->isActive(open.id));
        QCOMPARE(*m->dueAt(K::stop, open.id), open.startTime.addSecs(1800));
        QCOMPARE(*m->dueAt(K::start, future.id), future.startTime);
        QCOMPARE(*m->dueAt(K::reminder, future.id), future.startTime.addSecs(-300));
        QVERIFY(!m->recording(passedOnce.id)->isEnabled);
        QCOMPARE(m->upcomingRecordings().size(), 2);
    }

    // A run the user stopped stays stopped: not resumed by a restart inside
    // its window, nor by switching the schedule off and on again.
    void aStoppedRunIsOverForGood_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enabledAfterStop");
        QTest::newRow("once: switched off") << int(Mode::once) << false;
        QTest::newRow("daily: waits for the next day") << int(Mode::daily) << true;
    }
    void aStoppedRunIsOverForGood()
    {
        QFETCH(int, mode);
        QFETCH(bool, enabledAfterStop);
        const ScheduledRecording r = rec(Mode(mode), 60, 3600, 0);
        {
            auto m = make();
            m->addRecording(r);
            advance(60, *m);
            QVERIFY(m->isActive(r.id));
            advance(600, *m);
            m->stopRecording(r.id);
            QVERIFY(!m->isActive(r.id));
            QCOMPARE(m_log.stopped, 1);
            QCOMPARE(m->recording(r.id)->isEnabled, enabledAfterStop);
            QCOMPARE(storedArray()[0].toObject().value("isEnabled").toBool(), enabledAfterStop);
            if (enabledAfterStop)
                QCOMPARE(*m->dueAt(K::start, r.id), r.startTime.addDays(1));
            else
                QVERIFY(!m->dueAt(K::start, r.id));
            // Off and on again inside the window: still not recorded.
            ScheduledRecording edited = *m->recording(r.id);
            // The one-time schedule was switched off by the stop, so this first update switches it
            // on; for the daily one it switches off. Both are enabled after the second update,
            // with the window still open.
            edited.isEnabled = !edited.isEnabled;
            m->updateRecording(edited);
            edited.isEnabled = true;
            m->updateRecording(edited);
            m->tick();
            QCOMPARE(m_log.started, 1);
        }
        const QStringList files = recordingFiles();
        // Restarts inside the window make no new file.
        for (int restart = 0; restart < 3; ++restart) {
            // Three restarts add 180 s to the 660 s already passed, well inside a window that
            // closes at 3660 s.
            m_clock->advanceSeconds(60);
            auto m = make();
            m->tick();
            QVERIFY(!m->isActive(r.id));
        }
        QCOMPARE(m_log.started, 1);
        QCOMPARE(recordingFiles(), files);
    }

    // A run that was not stopped (the app quit or crashed) still resumes.
    void anUnstoppedRunResumesAfterARestart()
    {
        const ScheduledRecording r = rec(Mode::daily, 60, 3600, 0);
        {
            auto m = make();
            m->addRecording(r);
            advance(60, *m);
            QVERIFY(m->isActive(r.id));
        }
        m_clock->advanceSeconds(600);
        auto m = make();
        m->tick();
        QVERIFY(m->isActive(r.id));
        QCOMPARE(m_log.started, 2);
    }

    void aScheduleAddedInsideItsWindowRecordsTheRest()
    {
        auto m = make();
        const ScheduledRecording r = rec(Mode::once, -600, 1800, 0);
        m->addRecording(r);
        // No tick comes between adding and this check: addRecording() itself has to start a window
        // that is already open.
        QVERIFY(m->isActive(r.id));
        QCOMPARE(*m->dueAt(K::stop, r.id), r.startTime.addSecs(1800));
        advance(1200, *m);
        QVERIFY(!m->isActive(r.id));
        advance(1, *m);
        QVERIFY(!m->recording(r.id)->isEnabled);
    }

    // The recordings folder is made by the first recording, not at launch.
    void theFolderIsMadeWhenFirstNeeded()
    {
        const QUrl source("http://127.0.0.1:9/live.ts");
        // The instant recorder and the scheduler share one RecordingFiles. Making either of them
        // must leave the disk alone.
        RecordingManager instant([source] { return source; },
                                 [this] { return std::make_unique<FakeRecorder>(&m_log, true); }, m_files.get(),
                                 m_revealer.get(), m_clock.get(), LanguageManager::shared());
        auto m = make();
        QVERIFY(!QFileInfo::exists(m_files->folder()));
        instant.startRecording(QStringLiteral("News"));
        QVERIFY(instant.isRecording());
        QVERIFY(QFileInfo(m_files->folder()).isDir());
        instant.stopRecording();
    }

    void unreadableElementIsKeptAside()
    {
        const ScheduledRecording good = rec(Mode::daily, 3600);
        QJsonObject bad = rec(Mode::once, 3600).toJson();
        bad.insert("repeatMode", "Monthly");
        const QByteArray raw = QJsonDocument(QJsonArray{good.toJson(), bad}).toJson(QJsonDocument::Compact);
        m_stores->settings->setValue(ScheduledRecordingManager::saveKey, QString::fromUtf8(raw));
        auto m = make();
        QCOMPARE(m->scheduledRecordings().size(), 1);
        // The next save writes just the readable schedules, so the old text must have been put
        // aside by then, or the unreadable entry would be lost. The whole text is kept, byte for
        // byte.
        m->addRecording(rec(Mode::once, 7200));
        auto store = m_stores->reopen();
        QCOMPARE(store->stringValue(QStringLiteral("ScheduledRecordings_v2.unreadable")).value_or(""),
                 QString::fromUtf8(raw));
        QCOMPARE(storedArray().size(), 2);
    }

    // The settings hold an address without user name or password, and the secret store holds the
    // full one under the schedule's id. A new manager joins the two again, so the recorder gets
    // the full address. Deleting the schedule has to remove the secret as well.
    void credentialsLiveInTheSecretStore()
    {
        const QString full = QStringLiteral("http://127.0.0.1:9/live/alice/s3cret/7.ts");
        ScheduledRecording r = rec(Mode::daily, 3600, 600, 0);
        r.channelURL = full;
        {
            auto m = make();
            // submit() gives back a message for the user; an empty one means the schedule was
            // stored.
            QCOMPARE(await(m->submit(r)), QString());
            const QString stored = storedArray()[0].toObject().value("channelURL").toString();
            QVERIFY(!stored.contains("s3cret"));
            QVERIFY(!stored.contains("alice"));
            QCOMPARE(m_stores->secrets.rawValue(ScheduledRecordingManager::secretAccount(r.id)), full.toUtf8());
        }
        auto m = make();
        QCOMPARE(m->recording(r.id)->channelURL, full);
        advance(3600, *m);
        QCOMPARE(m_log.sources.value(0), QUrl(full));
        m->deleteRecording(r.id);
        // The removal is asynchronous too, so the store can't be checked straight after
        // deleteRecording().
        await(m->waitForSecrets());
        QVERIFY(!m_stores->secrets.contains(ScheduledRecordingManager::secretAccount(r.id)));
    }

    void secretStoreFailures()
    {
        ScheduledRecording r = rec(Mode::daily, 3600, 600, 0);
        r.channelURL = QStringLiteral("http://127.0.0.1:9/live/alice/s3cret/7.ts");
        {
            auto m = make();
            // When the secret can't be saved, submit() must add nothing at all, so the same
            // schedule can be sent again once the store is back.
            m_stores->secrets.setUnavailable(true);
            const QString message = await(m->submit(r));
            QVERIFY(!message.isEmpty());
            QVERIFY(m->scheduledRecordings().isEmpty());
            m_stores->secrets.setUnavailable(false);
            QCOMPARE(await(m->submit(r)), QString());
        }
        // Set before make(), so that the new manager already fails to load the secret. The start
        // is then reported instead of recording from an incomplete address.
        m_stores->secrets.setUnavailable(true);
        auto m = make();
        advance(3600, *m);
        QCOMPARE(m_log.started, 0);
        QCOMPARE(m_notifier->posted.size(), 1);
        // The prefix keeps this apart from the schedule's reminder, whose identifier is the bare
        // id.
        QCOMPARE(m_notifier->posted[0].identifier, QStringLiteral("recording-failed-") + ScheduledRecording::idText(r.id));
    }
};

// Runs on a QCoreApplication, so no display is needed, while await() and QTRY_COMPARE still have
// an event loop.
QTEST_GUILESS_MAIN(TestScheduledManager)
#include "tst_scheduled_manager.moc"

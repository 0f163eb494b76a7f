// The recording screens' view models against a scheduler with a fake clock
// and recorder, and a temporary recordings folder.
#include "app/LanguageManager.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingManager.h"
#include "recording/RecordingFakes.h"
#include "recording/ScheduledRecordingManager.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"
#include "ui/recording/ChannelPickerModel.h"
#include "ui/recording/QuickScheduleModel.h"
#include "ui/recording/RecordingIndicatorModel.h"
#include "ui/recording/RecordingsListModel.h"
#include "ui/recording/ScheduleFormModel.h"
#include "ui/recording/ScheduledRecordingsListModel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;
using Mode = ScheduledRecording::RepeatMode;

// Checks what the recording screens would show by driving their view models directly, with no user
// interface loaded. Qt Test runs init() before each test and data row, so each starts with a new
// store, clock, folder and manager. A test usually puts recordings into the manager, builds a
// model over it, moves the fake clock, calls tick() and reads the model back. The recorders are
// fakes that report into one shared log, so starts and stops can be counted without recording a
// stream.
class TestRecordingViewModels : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempStores> m_stores;
    std::unique_ptr<FakeClock> m_clock;
    // Lives as long as the test object, unlike the members behind unique_ptr, so init() has to
    // clear what it collected.
    FakeNotifier m_notifier;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingFiles> m_files;
    // The fake recorders of both the scheduler and the instant recording manager write here
    // through a pointer, so its counts cover the two together.
    FakeRecorder::Log m_log;
    // Declared last: members are destroyed in reverse order, so at the end the manager goes before
    // the clock, notifier, files and log it was given pointers to.
    std::unique_ptr<ScheduledRecordingManager> m_manager;

    // One shared instance for the whole process, so a language set by one test stays set until
    // init() puts English back.
    LanguageManager *lang() { return LanguageManager::shared(); }
    // Expected texts looked up by key keep a test independent of the wording; tests that care
    // about the wording compare literals instead.
    QString L(const char *key) { return lang()->localized(QLatin1String(key)); }

    // Builds a recording but does not add it to the manager. startIn is in seconds from the fake
    // clock's present, so a negative value lies in the past; duration is in seconds too.
    ScheduledRecording rec(Mode mode, qint64 startIn, double duration = 3600, bool enabled = true,
                           const QString &title = QStringLiteral("Show"))
    {
        ScheduledRecording r;
        r.id = QUuid::createUuid();
        r.channelId = "C";
        r.channelName = "News One";
        r.channelURL = "http://127.0.0.1:9/1.ts";
        r.title = title;
        r.startTime = m_clock->now().addSecs(startIn);
        r.duration = duration;
        r.repeatMode = mode;
        r.isEnabled = enabled;
        return r;
    }

    // A failed QVERIFY in here returns from this helper only: the test is marked as failed, but
    // its caller goes on running.
    static void writeFile(const QString &path, qint64 bytes, const QDateTime &mtime)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        // The bytes must reach the disk before the time is set. Left in the buffer, they would be
        // written when the file closes and move the modification time to the present, which would
        // upset the order the listing test relies on.
        f.flush();
        QVERIFY(f.setFileTime(mtime, QFileDevice::FileModificationTime));
    }

private slots:
    void init()
    {
        // The text tests switch the shared manager to Croatian, and the other tests compare
        // English literals.
        lang()->setLanguage("en");
        m_stores = std::make_unique<TempStores>();
        // A fixed noon in UTC. The offsets used in the tests count from here, so 7200 means 14:00
        // and -86400 means noon the day before.
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 5, 8), QTime(12, 0), Qt::UTC));
        m_dir = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<RecordingFiles>(m_dir->filePath("IPTV Recordings"));
        m_log = {};
        m_notifier.posted.clear();
        ScheduledRecordingManager::Options o;
        // Fixed to UTC so that repeat calculations do not depend on the time zone of the machine
        // running the tests.
        o.zone = QTimeZone::utc();
        // The manager gets plain pointers to the fixture's objects, while the factory hands it a
        // new recorder each time it is called.
        m_manager = std::make_unique<ScheduledRecordingManager>(
            m_stores->settings.get(), &m_stores->secrets, &m_notifier, m_clock.get(),
            [this] { return std::make_unique<FakeRecorder>(&m_log, true); }, m_files.get(), nullptr, lang(), o);
        // Waits until the manager is done with its secrets before a test adds or saves anything.
        await(m_manager->waitForSecrets());
    }

    // --- recordings list -----------------------------------------------------

    void recordingsListing()
    {
        // The expected list is newest first, by modification time and without extensions. The
        // empty middle.mkv is listed. CAPS.TS, the dot file, the text file and the directory
        // called folder.ts are left out, so the extension match is case-sensitive and a name alone
        // is not enough.
        const QString folder = m_files->ensureFolder();
        const QDateTime t = QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
        writeFile(folder + "/older.mp4", 1500, t);
        writeFile(folder + "/newest.ts", 2'500'000, t.addDays(2));
        writeFile(folder + "/middle.mkv", 0, t.addDays(1));
        writeFile(folder + "/CAPS.TS", 10, t);
        writeFile(folder + "/.hidden.ts", 10, t);
        writeFile(folder + "/notes.txt", 10, t);
        QVERIFY(QDir(folder).mkpath("folder.ts/inner"));
        writeFile(folder + "/folder.ts/inner/keep.ts", 10, t);

        QList<QUrl> opened;
        // The lambda stands in for the system's opener: it notes the address and reports success,
        // so no player is launched.
        FileRevealer revealer([&](const QUrl &u) { opened.append(u); return true; });
        RecordingsListModel model(folder, &revealer, m_clock.get());
        model.load();
        QStringList names;
        for (const auto &f : model.files())
            names << f.name;
        QCOMPARE(names, (QStringList{"newest", "middle", "older"}));
        // Sizes use decimal units: 2,500,000 bytes give 2.5 MB and 1500 bytes give 1.5 kB, where
        // units of 1024 would give other figures.
        QCOMPARE(model.files()[0].size, RecordingsListModel::formatSize(2'500'000));
        QCOMPARE(model.files()[0].size, QStringLiteral("2.5 MB"));
        QCOMPARE(model.files()[2].size, QStringLiteral("1.5 kB"));

        model.play(0);
        QCOMPARE(opened.value(0), QUrl::fromLocalFile(folder + "/newest.ts"));

        // A listed file replaced by a folder of the same name is never removed.
        QVERIFY(QFile::remove(folder + "/older.mp4"));
        QVERIFY(QDir(folder).mkpath("older.mp4/sub"));
        QVERIFY(!model.remove(2));
        QVERIFY(QFileInfo(folder + "/older.mp4/sub").isDir());
        QVERIFY(QFile::exists(folder + "/folder.ts/inner/keep.ts"));
        // The refused row still leaves the list, which goes from three rows to two even though
        // remove() returned false.
        QCOMPARE(model.count(), 2);

        QVERIFY(model.remove(0));
        QVERIFY(!QFile::exists(folder + "/newest.ts"));
        QCOMPARE(model.count(), 1);
        // Row 0 is now middle, because the rows move up after each removal.
        QVERIFY(model.remove(0));
        QVERIFY(model.isEmpty());
    }

    void recordingsListOfAMissingFolderIsEmpty()
    {
        // The folder is never created, and loading must cope with that. No revealer is needed as
        // nothing is played.
        RecordingsListModel model(m_dir->filePath("nowhere"), nullptr, m_clock.get());
        model.load();
        QVERIFY(model.isEmpty());
    }

    // --- scheduled recordings list ------------------------------------------

    void sections()
    {
        // Added out of order on purpose. Sooner (12:10) must come before Later (14:00), the
        // disabled ones go to their own section whatever their start, and Passed, a one-off whose
        // minute ended the day before, gets no row.
        const auto later = rec(Mode::once, 7200, 3600, true, "Later");
        const auto sooner = rec(Mode::daily, 600, 3600, true, "Sooner");
        const auto off1 = rec(Mode::once, 100, 3600, false, "Off one");
        const auto passed = rec(Mode::once, -86400, 60, true, "Passed");
        const auto off2 = rec(Mode::weekly, -86400, 60, false, "Off two");
        for (const auto &r : {later, sooner, off1, passed, off2})
            m_manager->addRecording(r);
        ScheduledRecordingsListModel model(m_manager.get(), lang());
        QStringList got;
        for (int i = 0; i < model.rowCount(); ++i)
            got << model.row(i).value("section").toString() + ":" + model.row(i).value("title").toString();
        QCOMPARE(got, (QStringList{"upcoming:Sooner", "upcoming:Later", "disabled:Off one", "disabled:Off two"}));
        QCOMPARE(model.row(0).value("sectionTitle").toString(), L("sched.upcoming"));
        QCOMPARE(model.row(0).value("showRepeat").toBool(), true);
        QCOMPARE(model.row(1).value("untilText").toString(), QStringLiteral("in 2 h"));
        QVERIFY(!model.isEmpty());

        // Switching a disabled one on moves it up; the stored value is inverted.
        model.toggleEnabled(ScheduledRecording::idText(off1.id));
        // Its start is 100 seconds away, ahead of Sooner's 600, so once enabled it becomes the
        // very first row.
        QCOMPARE(model.row(0).value("title").toString(), QStringLiteral("Off one"));
    }

    void onlyPassedSchedulesShowNoRowsButNoEmptyState()
    {
        m_manager->addRecording(rec(Mode::once, -86400, 60));
        ScheduledRecordingsListModel model(m_manager.get(), lang());
        QCOMPARE(model.rowCount(), 0);
        // isEmpty() is not the same as having no rows: a schedule that is stored but has passed
        // keeps the list from counting as empty.
        QVERIFY(!model.isEmpty());
    }

    // The rows sit on either side of each change of unit: minutes below 3600 seconds, hours below
    // 86400, then days. The division drops the remainder, so 86399 seconds are 23 h and 59 seconds
    // are 0 min.
    void untilText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << "en" << qint64(59) << "in 0 min";
        QTest::newRow("3599 s") << "en" << qint64(3599) << "in 59 min";
        QTest::newRow("3600 s") << "en" << qint64(3600) << "in 1 h";
        QTest::newRow("86399 s") << "en" << qint64(86399) << "in 23 h";
        QTest::newRow("86400 s") << "en" << qint64(86400) << "in 1 day";
        QTest::newRow("2 days") << "en" << qint64(2 * 86400) << "in 2 days";
        QTest::newRow("hr 1 day") << "hr" << qint64(86400) << "za 1 dan";
        QTest::newRow("hr 3 days") << "hr" << qint64(3 * 86400) << "za 3 dana";
        // Croatian picks the form by the last digits, so 21 takes the same singular as 1, while 3
        // takes "dana".
        QTest::newRow("hr 21 days") << "hr" << qint64(21 * 86400) << "za 21 dan";
    }
    void untilText()
    {
        QFETCH(QString, language);
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        lang()->setLanguage(language);
        QCOMPARE(ScheduledRecordingsListModel::untilText(lang(), seconds), text);
    }

    // Counts the screens show, in the plural form of their number.
    void countTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 recording") << "en" << "sched.active_count" << qint64(1) << "1 recording";
        QTest::newRow("2 recordings") << "en" << "sched.active_count" << qint64(2) << "2 recordings";
        QTest::newRow("hr 1 snimanje") << "hr" << "sched.active_count" << qint64(1) << "1 snimanje";
        QTest::newRow("hr 2 snimanja") << "hr" << "sched.active_count" << qint64(2) << "2 snimanja";
        QTest::newRow("hr 1 nadolazeće") << "hr" << "recording.scheduled.count" << qint64(1) << "1 nadolazeće";
        // Croatian needs more than a singular and a plural: 2 and 5 belong to different forms, so
        // both kinds of number are covered.
        QTest::newRow("hr 5 nadolazećih") << "hr" << "recording.scheduled.count" << qint64(5) << "5 nadolazećih";
    }
    void countTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(qint64, count);
        QFETCH(QString, text);
        lang()->setLanguage(language);
        QCOMPARE(lang()->formatCount(key, count), text);
    }

    // The REC badge: any recording shows it; a failed instant start shows
    // its reason for a while; quitting asks about what runs and stops it all.
    void recordingIndicator()
    {
        // Captured by reference in the manager's source callback, so assigning to it later changes
        // what the next start finds. While it is empty, a start fails with the no-media message.
        QUrl source;
        RecordingManager instant([&source] { return source; },
                                 [this] { return std::make_unique<FakeRecorder>(&m_log, true); }, m_files.get(),
                                 nullptr, m_clock.get(), lang());
        RecordingIndicatorModel model(&instant, m_manager.get(), lang());
        // Shortened so that the wait below ends quickly. The fake clock stands still meanwhile, so
        // the message goes away in real time, with QTRY_COMPARE keeping the event loop running.
        model.setErrorShownMs(100);
        QVERIFY(!model.isRecording());

        instant.startRecording(QStringLiteral("News"));
        QCOMPARE(model.errorText(), L("rec.no_media"));
        QVERIFY(!model.isRecording());
        QTRY_COMPARE(model.errorText(), QString());

        const auto a = rec(Mode::once, 60, 600, true, "A");
        const auto b = rec(Mode::daily, 60, 600, true, "B");
        m_manager->addRecording(a);
        m_manager->addRecording(b);
        // Both recordings start 60 seconds in, so after this step one tick() finds the two of them
        // due.
        m_clock->advanceSeconds(60);
        m_manager->tick();
        QVERIFY(model.isRecording());
        // With only scheduled recordings running, the badge gives their number.
        QCOMPARE(model.badgeText(), QStringLiteral("REC 2"));
        source = QUrl("http://127.0.0.1:9/live.ts");
        instant.startRecording(QStringLiteral("News"));
        // Once an instant recording runs, its elapsed time takes the place of the number. It reads
        // 00:00 because the clock has not moved since the start.
        QCOMPARE(model.badgeText(), QStringLiteral("REC 00:00"));
        // Two scheduled and one instant recording: the question counts both kinds.
        QCOMPARE(model.quitQuestion(), lang()->formatCount("rec.quit_message", 3));
        QVERIFY(model.quitQuestion().startsWith("3 recordings"));

        model.stopAll();
        QVERIFY(!model.isRecording());
        QVERIFY(!instant.isRecording());
        QCOMPARE(m_manager->activeCount(), 0);
        // The one-off's ten-minute window is still open at this point, and stopping it leaves it
        // disabled.
        QVERIFY(!m_manager->recording(a.id)->isEnabled);
        // Two stops come from the scheduler and one from the instant manager, all in the shared
        // log.
        QCOMPARE(m_log.stopped, 3);
        QVERIFY(lang()->formatCount("rec.quit_message", 1).startsWith("1 recording is"));
    }

    void runningRecordingsAndElapsedTime()
    {
        // Minutes are not carried into hours: 3725 seconds are 62 minutes and 5 seconds.
        QCOMPARE(ScheduledRecordingsListModel::elapsedText(3725), QStringLiteral("62:05"));
        const auto a = rec(Mode::once, 60, 7200, true, "A");
        const auto b = rec(Mode::daily, 60, 7200, true, "B");
        m_manager->addRecording(a);
        m_manager->addRecording(b);
        // Built before the recordings start, so the count of 2 below shows that the model follows
        // the manager rather than keeping what it saw at first.
        ScheduledRecordingsListModel model(m_manager.get(), lang());
        m_clock->advanceSeconds(60);
        m_manager->tick();
        QCOMPARE(model.activeCount(), 2);
        // There is no tick() after this step: the elapsed time is worked out from the clock when
        // the sessions are read. 3725 seconds are still within the two-hour length.
        m_clock->advanceSeconds(3725);
        const QVariantList sessions = model.activeSessions();
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(sessions[0].toMap().value("elapsedText").toString(), QStringLiteral("62:05"));
        // Running and just switched off: still marked active in its row.
        model.toggleEnabled(ScheduledRecording::idText(b.id));
        // The row is found by title because its place depends on the sections. The flag makes sure
        // that the checks inside the loop really ran.
        bool found = false;
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.row(i).value("title") == "B") {
                found = true;
                QCOMPARE(model.row(i).value("isActive").toBool(), true);
                QCOMPARE(model.row(i).value("section").toString(), QStringLiteral("disabled"));
            }
        QVERIFY(found);
        model.stop(ScheduledRecording::idText(a.id));
        // One is left, B: switching it off above did not end its running recording, whereas stop()
        // did end A's.
        QCOMPARE(model.activeCount(), 1);
    }

    // --- schedule form -------------------------------------------------------

    void formValidity_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("defaults with title and url") << "T" << "http://h/1" << 1 << 0 << true;
        QTest::newRow("no title") << "" << "http://h/1" << 1 << 0 << false;
        QTest::newRow("no url") << "T" << "" << 1 << 0 << false;
        QTest::newRow("zero length") << "T" << "http://h/1" << 0 << 0 << false;
        QTest::newRow("15 minutes") << "T" << "http://h/1" << 0 << 15 << true;
        // The title is not trimmed for this check, so two blanks are enough to make the form
        // valid.
        QTest::newRow("blank title counts") << "  " << "http://h/1" << 1 << 0 << true;
    }
    void formValidity()
    {
        QFETCH(QString, title);
        QFETCH(QString, url);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(bool, valid);
        ScheduleFormModel form(m_manager.get(), lang());
        // Set by name through Qt's property system. A name that matches no declared property would
        // quietly create a dynamic one, and the form would not see the value.
        form.setProperty("title", title);
        form.setProperty("channelURL", url);
        form.setDurationHours(hours);
        form.setDurationMinutes(minutes);
        QCOMPARE(form.isValid(), valid);
    }

    void editingKeepsOddValues()
    {
        // 3020 seconds are 50 minutes and 20 seconds. The form holds whole hours and minutes, so
        // it shows 0 and 50 and saves 3000 seconds. In the same way a 90-second notice shows as 1
        // minute and is saved as 60 seconds.
        ScheduledRecording r = rec(Mode::weekly, 3600, 3000 + 20);
        r.notifyBefore = 90;
        r.channelId.clear();
        m_manager->addRecording(r);
        ScheduleFormModel form(m_manager.get(), lang());
        form.setRecordingId(ScheduledRecording::idText(r.id));
        QVERIFY(form.isEditing());
        QCOMPARE(form.durationHours(), 0);
        QCOMPARE(form.durationMinutes(), 50);
        QCOMPARE(form.property("notifyMinutes").toInt(), 1);
        QVERIFY(await(form.saveNow()));
        const auto stored = m_manager->recording(r.id);
        QCOMPARE(stored->duration, 3000.0);
        QCOMPARE(stored->notifyBefore, 60.0);
        QCOMPARE(stored->repeatMode, Mode::weekly);
        // The recording went in without a channel id, and saving fills one in.
        QVERIFY(!stored->channelId.isEmpty());
        // Saving in edit mode replaces the stored recording instead of adding a second one.
        QCOMPARE(m_manager->scheduledRecordings().size(), 1);
    }

    void formConflictRow()
    {
        // Film runs from 14:00 to 15:00. The form's default hour from 13:00 ends exactly when Film
        // begins, which is no conflict; one more minute makes it end at 14:01, which is.
        m_manager->addRecording(rec(Mode::once, 7200, 3600, true, "Film"));
        ScheduleFormModel form(m_manager.get(), lang());
        QSignalSpy spy(&form, &ScheduleFormModel::conflictChanged);
        form.setStartDate(m_clock->now().addSecs(3600));
        QVERIFY(form.conflictText().isEmpty()); // touches, does not overlap
        form.setDurationMinutes(1);
        QCOMPARE(form.conflictText(), QStringLiteral("Overlaps \"Film\" on News One"));
        form.setDurationMinutes(0);
        QVERIFY(form.conflictText().isEmpty());
        // The text changes only twice here, so the signal may also come without a new text. The
        // lower bound leaves room for extra signals.
        QVERIFY(spy.size() >= 3);
    }

    void formRefusals_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("startIn");
        QTest::addColumn<QString>("messageKey");
        QTest::newRow("file address") << "file:///etc/passwd" << qint64(3600) << "sched.url_scheme";
        QTest::newRow("not an address") << "just words" << qint64(3600) << "sched.url_invalid";
        // Two hours back with the default length of one hour ends at 11:00, before the present.
        // The other rows start in the future, so that only their address can be the reason for
        // refusal.
        QTest::newRow("wholly past") << "http://h/1.ts" << qint64(-7200) << "sched.past_window";
    }
    void formRefusals()
    {
        QFETCH(QString, url);
        QFETCH(qint64, startIn);
        QFETCH(QString, messageKey);
        ScheduleFormModel form(m_manager.get(), lang());
        QSignalSpy saved(&form, &ScheduleFormModel::saved);
        form.setProperty("title", "T");
        form.setProperty("channelURL", url);
        form.setStartDate(m_clock->now().addSecs(startIn));
        QVERIFY(!await(form.saveNow()));
        QCOMPARE(form.errorText(), lang()->localized(messageKey));
        // A refusal must leave no trace: no saved signal, and nothing in the manager.
        QCOMPARE(saved.size(), 0);
        QVERIFY(m_manager->scheduledRecordings().isEmpty());
    }

    void formStartOfNowRecordsAtOnce()
    {
        // No start is set, so the form's own default, the clock's present, is used. The recording
        // begins as part of saving, without a call to tick().
        ScheduleFormModel form(m_manager.get(), lang());
        form.setProperty("title", "Now");
        form.setProperty("channelURL", "http://127.0.0.1:9/1.ts");
        QVERIFY(await(form.saveNow()));
        QCOMPARE(m_log.started, 1);
        QCOMPARE(m_manager->activeCount(), 1);
    }

    void formSecretStoreFailureIsShown()
    {
        // Switched off only after init() has waited for the secrets, so it is the save that meets
        // the failure.
        m_stores->secrets.setUnavailable(true);
        ScheduleFormModel form(m_manager.get(), lang());
        QSignalSpy saved(&form, &ScheduleFormModel::saved);
        form.setProperty("title", "T");
        // The path of this address carries login parts. When they cannot be stored the whole save
        // fails and the form gives the reason.
        form.setProperty("channelURL", "http://h/live/alice/secret/1.ts");
        form.setStartDate(m_clock->now().addSecs(3600));
        QVERIFY(!await(form.saveNow()));
        QCOMPARE(form.errorText(), L("sched.secret_unstored"));
        QCOMPARE(saved.size(), 0);
    }

    // --- channel picker -------------------------------------------------------

    void pickerFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList{"News One", "World NEWS", "Sports 1"};
        QTest::newRow("news") << "news" << QStringList{"News One", "World NEWS"};
        QTest::newRow("one") << "one" << QStringList{"News One"};
        // The search text is not trimmed: "news " needs a blank after the word, which "News One"
        // has and "World NEWS" lacks. Case is ignored in the other rows as well.
        QTest::newRow("trailing blank") << "news " << QStringList{"News One"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void pickerFilter()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        ChannelPickerModel model;
        QList<Channel> channels;
        for (const char *n : {"News One", "World NEWS", "Sports 1"}) {
            Channel c;
            c.id = QUuid::createUuid();
            c.name = QString::fromLatin1(n);
            c.streamURL = QUrl("http://h/live/1.ts?token=a%26b&x=1");
            channels << c;
        }
        model.setChannels(channels);
        model.setSearchText(search);
        QCOMPARE(model.visibleNames(), names);
    }

    void pickerSelectionAndLogos()
    {
        ChannelPickerModel model;
        Channel a, b, c;
        a.id = QUuid::createUuid();
        a.name = "Same";
        a.streamURL = QUrl("http://h/live/1.ts?token=a%26b&x=1");
        a.logoURL = QUrl("https://h/logo.png");
        // The copy shares name and address with the first channel; only its id and logo differ.
        b = a;
        b.id = QUuid::createUuid();
        b.logoURL = QUrl("file:///etc/passwd");
        c.id = QUuid::createUuid();
        c.name = "Other";
        model.setChannels({a, b, c});
        model.setSelectedChannelName("Same");
        QCOMPARE(model.data(model.index(0), ChannelPickerModel::IsSelectedRole).toBool(), true);
        // Selection goes by name, so both channels called Same are marked.
        QCOMPARE(model.data(model.index(1), ChannelPickerModel::IsSelectedRole).toBool(), true);
        QCOMPARE(model.data(model.index(2), ChannelPickerModel::IsSelectedRole).toBool(), false);
        QCOMPARE(model.data(model.index(0), ChannelPickerModel::LogoRole).toUrl(), QUrl("https://h/logo.png"));
        // A logo with a file address comes out as an empty URL, while the https one passes
        // unchanged.
        QCOMPARE(model.data(model.index(1), ChannelPickerModel::LogoRole).toUrl(), QUrl());
        QSignalSpy chosen(&model, &ChannelPickerModel::chosen);
        model.select(0);
        QCOMPARE(chosen.size(), 1);
        // The address must keep its %26. Decoded to a plain "&", it would cut the token's value
        // short and start another query parameter.
        QCOMPARE(chosen[0][1].toString(), QStringLiteral("http://h/live/1.ts?token=a%26b&x=1"));
        // The id is passed on in upper case and without braces.
        QCOMPARE(chosen[0][2].toString(), a.id.toString(QUuid::WithoutBraces).toUpper());
    }

    // --- quick schedule -----------------------------------------------------------

    void quickScheduleSuggestions_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<double>("suggestedSeconds");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("minutes");
        // With no programme and a negative length, the title falls back to the channel's name and
        // the length to 60 minutes.
        QTest::newRow("from the player") << "" << -1.0 << "News One" << 60;
        QTest::newRow("90-minute programme") << "Film" << 5400.0 << "Film" << 90;
        QTest::newRow("45 minutes, not an option") << "Film" << 2700.0 << "Film" << 45;
        QTest::newRow("four hours") << "Film" << 14400.0 << "Film" << 240;
        // Part minutes are dropped, not rounded: 119.5 seconds give 1 minute, and 60 seconds are
        // what gets stored.
        QTest::newRow("119.5 seconds") << "Film" << 119.5 << "Film" << 1;
    }
    void quickScheduleSuggestions()
    {
        QFETCH(QString, program);
        QFETCH(double, suggestedSeconds);
        QFETCH(QString, title);
        QFETCH(int, minutes);
        QuickScheduleModel model(m_manager.get(), lang());
        model.setProperty("channelName", "News One");
        model.setProperty("channelURL", "http://127.0.0.1:9/1.ts");
        model.setProperty("programTitle", program);
        model.setProperty("suggestedStart", m_clock->now().addSecs(7200));
        model.setProperty("suggestedDuration", suggestedSeconds);
        // Must follow the suggested values, since this call turns them into the title, start and
        // length that are then scheduled.
        model.applySuggestions();
        QCOMPARE(model.title(), title);
        QCOMPARE(model.durationMinutes(), minutes);
        QCOMPARE(model.startDate(), m_clock->now().addSecs(7200));
        // A title emptied by the user is replaced by the channel's name when scheduling, even if a
        // programme title was suggested.
        model.setProperty("title", QString());
        QVERIFY(await(model.scheduleNow()));
        const ScheduledRecording stored = m_manager->scheduledRecordings().constLast();
        QCOMPARE(stored.title, QStringLiteral("News One"));
        QCOMPARE(stored.duration, minutes * 60.0);
        QCOMPARE(stored.notifyBefore, 300.0);
        QVERIFY(stored.isEnabled);
    }

    void quickScheduleOfARunningProgrammeRecordsTheRest()
    {
        QuickScheduleModel model(m_manager.get(), lang());
        model.setProperty("channelName", "News One");
        model.setProperty("channelURL", "http://127.0.0.1:9/1.ts");
        model.setProperty("programTitle", "Begun");
        // The programme ran from 11:50 and ends at 12:20, so at noon it is still on and recording
        // starts during scheduleNow().
        model.setProperty("suggestedStart", m_clock->now().addSecs(-600));
        model.setProperty("suggestedDuration", 1800.0);
        model.applySuggestions();
        QVERIFY(await(model.scheduleNow()));
        QCOMPARE(m_manager->activeCount(), 1);

        QuickScheduleModel past(m_manager.get(), lang());
        past.setProperty("channelName", "News One");
        past.setProperty("channelURL", "http://127.0.0.1:9/1.ts");
        // This one went from 10:00 to 10:30 and is over, so it is refused and the manager keeps
        // only the first recording.
        past.setProperty("suggestedStart", m_clock->now().addSecs(-7200));
        past.setProperty("suggestedDuration", 1800.0);
        past.applySuggestions();
        QVERIFY(!await(past.scheduleNow()));
        QCOMPARE(past.errorText(), L("sched.past_window"));
        QCOMPARE(m_manager->scheduledRecordings().size(), 1);
    }
};

// Provides main(). The moc file is included after it because a Q_OBJECT class defined in a source
// file needs its generated code in the same unit.
QTEST_MAIN(TestRecordingViewModels)
#include "tst_recording_view_models.moc"

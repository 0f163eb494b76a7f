// Resume points: the save rules, the continue-watching list, the stored form
// (no secrets in it) and robustness against damaged stores.

#include "app/LanguageManager.h"
#include "app/SettingsStore.h"
#include "playback/MovieProgressManager.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Lets a test write raw JSON past the manager, with records that saveProgress() would not produce,
// and read back what is really stored.
const QString kKey = QString::fromLatin1(MovieProgressManager::kStoreKey);

// The password holds ':' and '/', so in a path it has to appear as pa%3Ass%2Fword. An address
// rebuilt without the encoding would split it into two path segments.
UserSource xtream()
{
    return UserSource::create(QStringLiteral("Home"),
                              SourceType::xtream(QStringLiteral("alice"), QStringLiteral("pa:ss/word"),
                                                 QStringLiteral("http://tv.example:8080")),
                              QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
}

// A record with the fields the manager expects; a test then removes or damages one of them. The
// duration must not be 0, since percentage is a plain division and JSON has no infinity. For
// example, 300 of 3600 gives about 0.083.
QJsonObject record(const QString &key, double position, double duration, double lastWatched = 1000)
{
    return QJsonObject{{"key", key},
                       {"position", position},
                       {"duration", duration},
                       {"lastWatched", lastWatched},
                       {"percentage", position / duration},
                       {"title", key.toUpper()}};
}

} // namespace

// Tests that store points build their own TempStores and manager, so no point passes from one test
// to another.
class MovieProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void saveRules_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("videoUrl");
        // The row's save meets a point already stored at 300 of 3600 under the same key. "stored"
        // means that point is replaced, "removed" that it is gone, and "kept" that it still reads
        // 300.
        QTest::addColumn<QString>("expected"); // "stored", "removed" or "kept"
        QTest::newRow("ordinary") << 10.5 << 100.0 << "" << "stored";
        // The limits themselves count as outside: a point must lie beyond 10 s and before duration
        // - 30. So 10.5 of 100 is stored, while 10 and 70 are not.
        QTest::newRow("position 10") << 10.0 << 100.0 << "" << "removed";
        QTest::newRow("duration 30") << 20.0 << 30.0 << "" << "removed";
        QTest::newRow("position at duration - 30") << 70.0 << 100.0 << "" << "removed";
        QTest::newRow("live address") << 500.0 << 5400.0 << "http://h/live/u/p/1.ts" << "kept";
        QTest::newRow("timeshift address") << 500.0 << 5400.0 << "http://h/timeshift/u/p/1.ts" << "kept";
        QTest::newRow("catchup anywhere") << 500.0 << 5400.0 << "http://catchup.h/movie/1.mp4" << "kept";
        // The match on the address is case-sensitive, so a movie path with this spelling is still
        // saved.
        QTest::newRow("Catchup capitalised is a movie") << 500.0 << 5400.0 << "http://h/Catchup/1.mp4" << "stored";
        // A length not known yet never removes a saved point.
        QTest::newRow("length unknown") << 500.0 << 0.0 << "" << "kept";
        QTest::newRow("length negative") << 500.0 << -1.0 << "" << "kept";
        // NaN makes <, > and == all false, so range checks alone could let it through or misjudge
        // it; a length or position that is not a number needs its own check.
        QTest::newRow("length NaN") << 500.0 << qQNaN() << "" << "kept";
        QTest::newRow("length infinite") << 500.0 << qInf() << "" << "kept";
        QTest::newRow("position NaN") << qQNaN() << 5400.0 << "" << "kept";
    }
    void saveRules()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(QString, videoUrl);
        QFETCH(QString, expected);
        TempStores stores;
        stores.settings->setJsonValue(kKey, QJsonObject{{"k", record("k", 300, 3600)}});
        MovieProgressManager m(stores.settings.get());
        m.saveProgress("k", "Title", position, duration, std::nullopt,
                       videoUrl.isEmpty() ? std::optional<QUrl>() : QUrl(videoUrl));
        m.flush();
        const auto all = m.loadAll();
        if (expected == "removed") {
            QVERIFY(!all.contains("k"));
        } else if (expected == "kept") {
            QCOMPARE(all.value("k").position, 300.0);
        } else {
            QCOMPARE(all.value("k").position, position);
            QCOMPARE(all.value("k").percentage, position / duration);
        }
    }

    void laterSaveReplacesTheRecord()
    {
        TempStores stores;
        FakeClock clock;
        // With the fake clock the stored time can be compared exactly: the second save comes 60 s
        // after the first, and lastWatched must be that later moment.
        MovieProgressManager m(stores.settings.get(), {}, &clock);
        m.saveProgress("k", "T", 100, 5400, std::nullopt, std::nullopt);
        m.flush();
        clock.advanceSeconds(60);
        m.saveProgress("k", "T", 160, 5400, std::nullopt, std::nullopt);
        m.flush();
        const auto all = m.loadAll();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all["k"].position, 160.0);
        QCOMPARE(all["k"].lastWatched, clock.now());
    }

    void lastSaveSurvivesShutdown()
    {
        TempStores stores;
        {
            // No flush() here: the manager goes out of scope at the brace, and its end has to
            // write a save that is still waiting.
            MovieProgressManager m(stores.settings.get());
            m.saveProgress("k", "T", 100, 5400, std::nullopt, std::nullopt);
        }
        auto reopened = stores.reopen();
        QCOMPARE(MovieProgressManager(reopened.get()).loadAll().value("k").position, 100.0);
    }

    void continueWatchingList()
    {
        TempStores stores;
        // The two left-out points have the latest times (400 and 500), so they would lead the list
        // if they were not filtered. 5400 of 6000 is 0.9 and counts as finished; 5399 is 0.8998
        // and stays. The rest sort by lastWatched, newest first: 300, 200, 100.
        stores.settings->setJsonValue(kKey, QJsonObject{
            {"old", record("old", 100, 6000, 100)},
            {"new", record("new", 200, 6000, 300)},
            {"ninety", record("ninety", 5400, 6000, 400)},
            {"almost", record("almost", 5399, 6000, 200)},
            {"early", record("early", 5, 6000, 500)}});
        MovieProgressManager m(stores.settings.get());
        QTRY_COMPARE(m.allItems().size(), 3);
        QStringList keys;
        for (const auto &p : m.allItems())
            keys << p.key;
        QCOMPARE(keys, QStringList({"new", "almost", "old"}));
        // The same for QML.
        const QVariantMap first = m.itemList().first().toMap();
        QCOMPARE(first.value("key").toString(), QString("new"));
        QCOMPARE(first.value("formattedPosition").toString(), QString("03:20"));
    }

    void badRecordIsSkippedAndKeptAside()
    {
        TempStores stores;
        QJsonObject bad = record("bad", 100, 6000);
        bad.remove("title");
        QJsonObject badUrl = record("badUrl", 100, 6000);
        // The bracket of the IPv6 host is not closed, so QUrl cannot parse it and the address is
        // invalid.
        badUrl.insert("videoURL", "http://[::1");
        const QJsonObject stored{{"good", record("good", 100, 6000)}, {"bad", bad},
                                 {"badUrl", badUrl}, {"notObject", 5}};
        stores.settings->setJsonValue(kKey, stored);

        MovieProgressManager m(stores.settings.get());
        // A missing title, a broken address and a plain number each cost their own record and
        // leave the good one readable.
        QCOMPARE(m.loadAll().keys(), QStringList{"good"});
        m.saveProgress("fresh", "Fresh", 50, 5400, std::nullopt, std::nullopt);
        m.flush();
        const auto all = m.loadAll();
        QCOMPARE(all.size(), 2);
        QVERIFY(all.contains("good"));
        QVERIFY(all.contains("fresh"));
        // What could not be read is still there, under its backup key.
        QCOMPARE(stores.settings->jsonValue(kKey + ".unreadable").toObject(), stored);

        // After a restart the store reads cleanly and the backup stays.
        auto reopened = stores.reopen();
        MovieProgressManager again(reopened.get());
        // The store now holds two readable records, so this load has nothing to set aside and must
        // not overwrite the first backup.
        QCOMPARE(again.loadAll().size(), 2);
        QCOMPARE(reopened->jsonValue(kKey + ".unreadable").toObject(), stored);
    }

    void storeThatIsNotAnObject()
    {
        TempStores stores;
        // A number is not the object the manager expects. It counts as an empty store, and the 42
        // has to be kept aside before a save can replace it.
        stores.settings->setValue(kKey, 42);
        MovieProgressManager m(stores.settings.get());
        QVERIFY(m.loadAll().isEmpty());
        QCOMPARE(stores.settings->value(kKey + ".unreadable").toInt(), 42);
        m.saveProgress("k", "T", 100, 5400, std::nullopt, std::nullopt);
        m.flush();
        QCOMPARE(m.loadAll().size(), 1);
    }

    void categoryIsKeptAndADamagedOneIgnored()
    {
        TempStores stores;
        {
            MovieProgressManager m(stores.settings.get());
            m.saveProgress("ep", "Pilot", 600, 2700, std::nullopt, std::nullopt, QString("7"),
                           ProgressCategory{"series", "20", "Crime"});
            m.flush();
        }
        // The first manager is gone by now, so no late write of its own can replace the record
        // planted here.
        QJsonObject all = stores.settings->jsonValue(kKey).toObject();
        QJsonObject damaged = record("old", 600, 2700);
        // A category has to be an object. It is optional, so a wrong type costs just the category,
        // whereas a missing title costs the whole record.
        damaged.insert("category", "Crime");
        all.insert("old", damaged);
        stores.settings->setJsonValue(kKey, all);
        MovieProgressManager m(stores.settings.get());
        const auto points = m.loadAll();
        QCOMPARE(points.value("ep").category,
                 std::optional<ProgressCategory>(ProgressCategory{"series", "20", "Crime"}));
        QVERIFY(points.contains("old"));
        QVERIFY(!points.value("old").category);
    }

    void noSecretsAreStored()
    {
        TempStores stores;
        const UserSource source = xtream();
        // The manager needs the current source to know which parts of an address are the user's
        // name and password.
        MovieProgressManager m(stores.settings.get(), [source] { return std::optional(source); });
        const QUrl video("http://tv.example:8080/movie/alice/pa%3Ass%2Fword/4242.mkv");
        m.saveProgress("srv_tv.example_4242", "Film", 600, 5400,
                       QUrl("http://img.example/p.jpg"), video, QString("4242"));
        m.flush();
        // The raw file is read next, so changes still held in memory have to be written first.
        stores.settings->sync();
        QFile file(stores.settingsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Shows that the point did reach the file; on an empty file the three checks below would
        // pass without proving anything.
        QVERIFY(text.contains("4242"));
        QVERIFY(!text.contains("pa:ss"));
        QVERIFY(!text.contains("pa%3Ass"));
        QVERIFY(!text.contains("alice"));

        // Resuming rebuilds the playable address from the source.
        const MovieProgress p = m.loadAll().value("srv_tv.example_4242");
        QCOMPARE(p.source->kind, QString("xtream"));
        QCOMPARE(p.source->sourceId, uuidText(source.id));
        QCOMPARE(p.itemId, std::optional<QString>("4242"));
        QCOMPARE(p.playableUrl(source), std::optional<QUrl>(video));
        // The stored address has masked parts, and without a source there is nothing to fill them
        // with.
        QVERIFY(!p.playableUrl(std::nullopt).has_value());
    }

    void playableUrl_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected"); // empty: cannot be rebuilt
        QTest::newRow("no secret in it") << "http://h/vod/7.mp4" << "http://h/vod/7.mp4";
        QTest::newRow("path secrets") << "http://h/series/***/***/9.mkv" << "http://h/series/alice/pa%3Ass%2Fword/9.mkv";
        QTest::newRow("query secrets") << "http://h/play?username=***&password=***&id=3"
                                       << "http://h/play?username=alice&password=pa%3Ass%2Fword&id=3";
        // An xtream source has a name and a password but no token, so the mask cannot be filled
        // and the result is empty.
        QTest::newRow("portal token") << "http://h/play?token=***" << "";
    }
    void playableUrl()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        MovieProgress p;
        p.videoURL = QUrl(stored);
        const auto url = p.playableUrl(xtream());
        // FullyEncoded leaves %3A and %2F as they stand in the address, so the encoding of the
        // password is compared too.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    void formatting_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("65.9") << 65.9 << "01:05";
        // Seconds are cut, not rounded: 3599.9 rounded would be 3600 and show 1:00:00. The hour
        // has no leading zero, the minutes do.
        QTest::newRow("3599.9") << 3599.9 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
    }
    void formatting()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatProgressTime(seconds), text);
    }

    void streamIds_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("id"); // -999: none
        QTest::newRow("mkv") << "http://h/movie/u/p/12345.mkv" << qint64(12345);
        QTest::newRow("negative") << "http://h/-5.ts" << qint64(-5);
        QTest::newRow("plus") << "http://h/+12.mp4" << qint64(12);
        QTest::newRow("letters") << "http://h/abc.mp4" << qint64(-999);
        QTest::newRow("mixed") << "http://h/12a.mp4" << qint64(-999);
        QTest::newRow("lone plus") << "http://h/+" << qint64(-999);
        // The number is beyond the qint64 maximum of 9223372036854775807; the result is no id
        // rather than a wrapped one.
        QTest::newRow("overflow") << "http://h/99999999999999999999.mp4" << qint64(-999);
    }
    void streamIds()
    {
        QFETCH(QString, url);
        QFETCH(qint64, id);
        QCOMPARE(MovieProgressManager::streamId(QUrl(url)).value_or(-999), id);
    }

    void keys()
    {
        // Of a full address just the host goes into the key, so scheme and port do not matter. A
        // text without a host is used as it is.
        QCOMPARE(MovieProgressManager::progressKey("http://tv.example:8080", 7), QString("srv_tv.example_7"));
        QCOMPARE(MovieProgressManager::progressKey("word", 7), QString("srv_word_7"));
    }

    void remainingText_data()
    {
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("text");
        // Whole minutes are counted down, not rounded; hours only from 3600 s.
        QTest::newRow("1 s") << 1.0 << "Less than a minute left";
        QTest::newRow("45 s") << 45.0 << "Less than a minute left";
        QTest::newRow("54 s") << 54.0 << "Less than a minute left";
        QTest::newRow("59.9 s") << 59.9 << "Less than a minute left";
        QTest::newRow("60 s") << 60.0 << "1 min left";
        QTest::newRow("61 s") << 61.0 << "1 min left";
        QTest::newRow("3599 s") << 3599.0 << "59 min left";
        QTest::newRow("3600 s") << 3600.0 << "1 h 0 min left";
        QTest::newRow("3660 s") << 3660.0 << "1 h 1 min left";
        QTest::newRow("10 h 59 min") << 39599.0 << "10 h 59 min left";
        // Here the duration is 95 and the position 100; a negative rest must not show as a
        // negative number of minutes.
        QTest::newRow("past the end") << -5.0 << "Less than a minute left";
    }
    void remainingText()
    {
        QFETCH(double, remaining);
        QFETCH(QString, text);
        LanguageManager language;
        // remainingText() takes its words from the shared manager. The test puts its own there,
        // which starts in English, and takes it out again before the local object dies, since the
        // shared pointer would otherwise dangle.
        LanguageManager::setShared(&language);
        MovieProgress p;
        p.position = 100;
        p.duration = 100 + remaining;
        QCOMPARE(p.remainingText(), text);
        language.setLanguage(QStringLiteral("hr"));
        QVERIFY(p.remainingText().startsWith(QString::fromUtf8("Još ")));
        LanguageManager::setShared(nullptr);
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output must be included after it. QTEST_MAIN
// makes the application object that timers and queued signals need.
QTEST_MAIN(MovieProgressTest)
#include "tst_movie_progress.moc"

/*
 * Exercises the subtitle manager on real files in a temporary folder: loading and its errors, the
 * cue for a position, the switch between a file and an embedded stream, and the search for files
 * that fit a video. A load is a coroutine whose result is published by a queued call, so most
 * tests go through loadNow(), which awaits the load and then runs the pending events. Positions
 * are passed to update() by hand, and since the manager remembers the previous one, the order of
 * these calls matters. Manager and stores are new for each test, while the folder and the files in
 * it last for the whole run.
 */
#include "subtitles/SubtitleManager.h"

#include "../playback/PlayerFakes.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

const QByteArray kThreeCues = "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n"
                              "2\n00:00:03,000 --> 00:00:04,000\nTwo\n\n"
                              "3\n00:00:04,500 --> 00:00:06,000\nThree\n";

// Creates missing parent folders, which QFile does not do, and replaces an existing file. The file
// closes as the function returns, so the bytes are on disk when a caller uses the path.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

// Each call makes a new id, so two tracks with the same index and name still differ by id. No file
// URL is set, which trackWithoutFile() relies on.
SubtitleTrack embedded(int index, const QString &name)
{
    SubtitleTrack t;
    t.id = QUuid::createUuid().toString();
    t.name = name;
    t.embeddedIndex = index;
    return t;
}

QStringList names(const QList<SubtitleTrack> &tracks)
{
    QStringList out;
    for (const auto &t : tracks)
        out << t.name;
    return out;
}

// Loads and lets the queued publication run.
bool loadNow(SubtitleManager &m, const QString &path)
{
    const bool ok = await(m.loadSubtitle(QUrl::fromLocalFile(path)));
    // Awaiting is not enough: when the load returns, currentSubtitle() still holds the state from
    // before, as publishedOnNextTurn() shows.
    QCoreApplication::processEvents();
    return ok;
}

} // namespace

class TestSubtitleManager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        stores = std::make_unique<TempStores>();
        manager = std::make_unique<SubtitleManager>(stores->settings.get());
        manager->setMoviesFolder(dir.filePath("Movies"));
    }
    void cleanup()
    {
        // The manager was built on the settings inside the stores, so it has to go first.
        manager.reset();
        stores.reset();
    }

    // The kind tells the test which file to prepare; "missing" prepares none and keeps the default
    // path. The message for it names the file without its folder.
    void loadErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing" << "File does not exist: nothing.srt";
        QTest::newRow("unreadable") << "folder" << "Cannot read file data";
        QTest::newRow("no cues") << "nocues" << "No valid subtitle entries found";
        QTest::newRow("empty file") << "empty" << "No valid subtitle entries found";
        QTest::newRow("too large") << "large" << "File is too large (over 10 MiB)";
    }
    void loadErrors()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString path = dir.filePath("nothing.srt");
        if (kind == "folder") {
            path = dir.filePath("folder.srt");
            // A folder with a subtitle's name passes the check for existence and fails only on
            // reading, which gives a different message from a missing file.
            QDir().mkpath(path);
        } else if (kind == "nocues") {
            path = writeFile(dir.filePath("x.ass"), "[Script Info]\nTitle: x\n");
        } else if (kind == "empty") {
            path = writeFile(dir.filePath("e.srt"), QByteArray());
        } else if (kind == "large") {
            // One byte over the limit, the smallest size that has to be refused.
            path = writeFile(dir.filePath("big.srt"), QByteArray(SubtitleManager::maxFileBytes + 1, 'a'));
        }
        QSignalSpy loading(manager.get(), &SubtitleManager::isLoadingChanged);
        QVERIFY(!loadNow(*manager, path));
        QCOMPARE(manager->errorMessage().value_or(QString()), message);
        QVERIFY(!manager->isLoading());
        QVERIFY(!manager->isLoaded());
        // Loading goes on and off again even when the load fails, so a busy display bound to it
        // cannot stay on.
        QCOMPARE(loading.count(), 2);
    }

    // After a failed load the earlier file stays current and listed, but its cues are held back:
    // 1.5 lies within One, and the text is still empty.
    void failedLoadKeepsEarlierFileHidden()
    {
        QVERIFY(loadNow(*manager, writeFile(dir.filePath("a.srt"), kThreeCues)));
        QVERIFY(!loadNow(*manager, dir.filePath("gone.srt")));
        QVERIFY(manager->currentSubtitle());
        QCOMPARE(manager->availableTracks().size(), 1);
        manager->update(1.5);
        QCOMPARE(manager->currentText(), QString());
    }

    void trackWithoutFile()
    {
        // The embedded index does not help here: loadTrack() reads files, and this track has no
        // URL.
        SubtitleTrack t = embedded(2, "x");
        QVERIFY(!await(manager->loadTrack(t)));
        QCOMPARE(manager->errorMessage().value_or(QString()), QStringLiteral("Track has no file URL"));
    }

    void publishedOnNextTurn()
    {
        const QString path = writeFile(dir.filePath("Film.hr.srt"), kThreeCues);
        // Starts as true, so the check below can pass only if the coroutine ran past its co_await
        // and found nothing published.
        bool publishedBeforeReturn = true;
        // The coroutine looks right after the load returns, before the queued publication has had
        // its turn. The lambda has a name because its captures live in the closure object, which
        // must outlast the coroutine.
        auto loadAndLook = [&]() -> QCoro::Task<bool> {
            const QUrl url = QUrl::fromLocalFile(path);
            const bool ok = co_await manager->loadSubtitle(url);
            publishedBeforeReturn = manager->currentSubtitle().has_value();
            co_return ok;
        };
        QVERIFY(await(loadAndLook()));
        QVERIFY(!publishedBeforeReturn);
        QCoreApplication::processEvents();
        QVERIFY(manager->currentSubtitle());
        // Taken from the file name: the "hr" between "Film" and the extension.
        QCOMPARE(manager->currentSubtitle()->languageCode, QStringLiteral("hr"));
        QCOMPARE(manager->currentSubtitle()->entries.size(), 3);
        QVERIFY(manager->isLoaded());
        // The same name again, also from another folder: one track.
        QVERIFY(loadNow(*manager, path));
        QVERIFY(loadNow(*manager, writeFile(dir.filePath("other/Film.hr.srt"), kThreeCues)));
        QCOMPARE(names(manager->availableTracks()), QStringList{"Film.hr.srt"});
    }

    void update()
    {
        QVERIFY(loadNow(*manager, writeFile(dir.filePath("a.srt"), kThreeCues)));
        QSignalSpy text(manager.get(), &SubtitleManager::currentTextChanged);
        manager->update(1.0);
        QCOMPARE(manager->currentText(), QStringLiteral("One"));
        manager->update(2.0); // the end is inside
        QCOMPARE(manager->currentText(), QStringLiteral("One"));
        manager->update(2.5); // the gap empties once
        QCOMPARE(manager->currentText(), QString());
        QVERIFY(!manager->currentEntry());
        manager->update(2.7);
        manager->update(2.9);
        // One signal for One appearing and one for the gap; the calls at 2.0, 2.7 and 2.9 changed
        // nothing and stayed silent.
        QCOMPARE(text.count(), 2);
        manager->update(3.5);
        QCOMPARE(manager->currentText(), QStringLiteral("Two"));
        manager->update(3.54); // within the dead band: nothing
        // 0.7 s on from 3.5, so past the dead band, and in the gap between Two (to 4.0) and Three
        // (from 4.5).
        manager->update(4.2);
        QCOMPARE(manager->currentText(), QString());
        manager->update(4.24); // dead band keeps the gap even if a cue would start
        manager->update(5.0);
        QCOMPARE(manager->currentText(), QStringLiteral("Three"));
        // The number written in the file, counted from 1, not the position in the list, which
        // would be 2.
        QCOMPARE(manager->currentEntry()->index, 3);
    }

    void embeddedStream()
    {
        FakeEngine engine;
        // Index 3 finds Deutsch by its embeddedIndex; the tracks' places in this list are 0 and 1.
        engine.subtitleTracks = {embedded(2, "English"), embedded(3, "Deutsch")};
        manager->setEngine(&engine);
        QVERIFY(loadNow(*manager, writeFile(dir.filePath("a.srt"), kThreeCues)));
        manager->update(1.5);
        QCOMPARE(manager->currentText(), QStringLiteral("One"));

        engine.publishSubtitleIndex(3);
        // The manager takes up the engine's new index only once events run. The text of the file
        // then goes away, although the position is still within One.
        QCoreApplication::processEvents();
        QVERIFY(manager->currentEmbeddedTrack());
        QCOMPARE(manager->currentEmbeddedTrack()->name, QStringLiteral("Deutsch"));
        QCOMPARE(manager->currentText(), QString());
        // Loads refused without any change, clears skipped, updates blank.
        QSignalSpy loading(manager.get(), &SubtitleManager::isLoadingChanged);
        QVERIFY(!loadNow(*manager, dir.filePath("a.srt")));
        // The load is turned down before it starts, unlike the failures in loadErrors(), which
        // signal twice.
        QCOMPARE(loading.count(), 0);
        manager->clearSubtitle();
        // The file is kept while the stream is on, so that it can resume afterwards.
        QVERIFY(manager->currentSubtitle());
        manager->update(3.5);
        QCOMPARE(manager->currentText(), QString());

        // Leaving the stream: the file resumes with the cue of the moment,
        // also the one that showed before the stream was picked.
        engine.publishSubtitleIndex(-1);
        QCoreApplication::processEvents();
        QVERIFY(!manager->currentEmbeddedTrack());
        manager->update(1.5);
        QCOMPARE(manager->currentText(), QStringLiteral("One"));
        manager->update(3.5);
        QCOMPARE(manager->currentText(), QStringLiteral("Two"));

        // An id nobody carries empties the text; -1 keeps it.
        manager->selectEmbeddedTrack(-1);
        QCOMPARE(manager->currentText(), QStringLiteral("Two"));
        manager->selectEmbeddedTrack(9);
        QCOMPARE(manager->currentText(), QString());
        // An embedded track given to clear changes nothing.
        manager->clearSubtitle(embedded(2, "English"));
        QVERIFY(manager->currentSubtitle());
    }

    void staleCueStateReset()
    {
        // Paused at 1.5: a new file shows its cue at once, not only after the
        // position moves.
        QVERIFY(loadNow(*manager, writeFile(dir.filePath("a.srt"), kThreeCues)));
        manager->update(1.5);
        // Same times as a.srt with only the first text changed, so a different text at 1.5 can
        // come only from the new file. The copy is needed because replace() works in place and
        // kThreeCues is const.
        QVERIFY(loadNow(*manager, writeFile(dir.filePath("b.srt"), QByteArray(kThreeCues).replace("One", "Uno"))));
        manager->update(1.5);
        QCOMPARE(manager->currentText(), QStringLiteral("Uno"));

        // Switched off and on within one cue: the cue shows again.
        manager->setEnabled(false);
        manager->update(1.6);
        QCOMPARE(manager->currentText(), QString());
        manager->setEnabled(true);
        // The same position as the call before, so the cue returns only because switching on makes
        // the manager look again instead of treating this as no movement.
        manager->update(1.6);
        QCOMPARE(manager->currentText(), QStringLiteral("Uno"));

        // Cleared and loaded again at the same position.
        manager->clearSubtitle();
        // Clearing empties the text at once, without waiting for an update(), and takes the track
        // off the list.
        QCOMPARE(manager->currentText(), QString());
        QVERIFY(manager->availableTracks().isEmpty());
        QVERIFY(loadNow(*manager, dir.filePath("a.srt")));
        manager->update(1.6);
        QCOMPARE(manager->currentText(), QStringLiteral("One"));
    }

    void discovery()
    {
        const QString videos = dir.filePath("videos");
        // Only the names count: the video is never opened, and the .vtt and .de.srt files below
        // are found although they hold no cues. Case and separators are ignored, and the episode
        // code alone is enough, so Other.S01E05 matches while s01e06 and the .txt do not.
        writeFile(videos + "/Show S01E05.mkv", "x");
        writeFile(videos + "/show.s01e05.hr.srt", kThreeCues);
        writeFile(videos + "/Other.S01E05.srt", kThreeCues);
        writeFile(videos + "/show.s01e06.srt", kThreeCues);
        writeFile(videos + "/show s01e05.txt", "x");
        writeFile(videos + "/Subtitles/Show S01E05.en.vtt", "x");
        writeFile(dir.filePath("Movies/Subtitles/Show S01E05.de.srt"), "x");
        stores->settings->setValue("globalSubtitleDirectory", dir.filePath("gone"));

        QSignalSpy any(manager.get(), &SubtitleManager::availableTracksChanged);
        const auto tracks = await(manager->discoverLocalSubtitles(QUrl::fromLocalFile(videos + "/Show S01E05.mkv")));
        QStringList got = names(tracks);
        // Folder first (sorted by language), then Subtitles, then the Movies
        // folder standing in for the missing user folder.
        QCOMPARE(got.size(), 4);
        QVERIFY(got.mid(0, 2).contains("show.s01e05.hr.srt"));
        QVERIFY(got.mid(0, 2).contains("Other.S01E05.srt"));
        QCOMPARE(got.at(2), QStringLiteral("Show S01E05.en.vtt"));
        QCOMPARE(got.at(3), QStringLiteral("Show S01E05.de.srt"));
        QCOMPARE(tracks.at(2).languageCode, QStringLiteral("en"));
        // The search only returns its finds; it neither adds them to the available tracks nor, as
        // the last check shows, loads one.
        QCOMPARE(any.count(), 0);
        // Under the C locale the names are English, not "Unknown".
        const QLocale before;
        QLocale::setDefault(QLocale::c());
        // Without a name to match, every subtitle in the folder is listed, s01e06 included, which
        // makes three. The .txt and the Subtitles subfolder are left out.
        const auto named = manager->scanDirectory(QUrl::fromLocalFile(videos), std::nullopt);
        // Put back before the comparison, since a failing QCOMPARE leaves the function and later
        // tests would then run under the C locale.
        QLocale::setDefault(before);
        QStringList languages;
        for (const SubtitleTrack &t : named)
            languages.append(t.language);
        QCOMPARE(languages, (QStringList{"Croatian", "Unknown", "Unknown"}));
        QVERIFY(!manager->currentSubtitle());
    }

    void streamsMatchWholeNames()
    {
        const QString folder = dir.filePath("mine");
        writeFile(folder + "/12345.srt", kThreeCues);
        writeFile(folder + "/12345.hr.srt", kThreeCues);
        // Here 12345 is only the start of a longer number, and in the next file it follows a
        // letter. Neither is the whole name, so both must be passed over, while 12345.hr.srt
        // matches once its language part is set aside.
        writeFile(folder + "/Movie 123456 (2001).srt", kThreeCues);
        writeFile(folder + "/a12345.srt", kThreeCues);
        stores->settings->setValue("globalSubtitleDirectory", folder);
        // The name to look for comes from the last part of the address, so 12345.ts becomes 12345.
        auto tracks = await(manager->discoverLocalSubtitles(QUrl("http://127.0.0.1:9/live/u/p/12345.ts")));
        QStringList got = names(tracks);
        got.sort();
        QCOMPARE(got, (QStringList{"12345.hr.srt", "12345.srt"}));
        // An empty name matches nothing.
        QVERIFY(await(manager->discoverLocalSubtitles(QUrl("http://127.0.0.1:9/"))).isEmpty());
        // An empty name is a filter that nothing passes, whereas std::nullopt means no filter and
        // yields all four files. Mixing them up would offer every file in the folder for a stream
        // without a name.
        QVERIFY(manager->scanDirectory(QUrl::fromLocalFile(folder), QString()).isEmpty());
        QCOMPARE(manager->scanDirectory(QUrl::fromLocalFile(folder), std::nullopt).size(), 4);
    }

private:
    QTemporaryDir dir;
    // Declared before the manager, so that if the object is destroyed without cleanup() the
    // manager still goes first.
    std::unique_ptr<TempStores> stores;
    std::unique_ptr<SubtitleManager> manager;
};

// A core application without a GUI is enough: the tests need its event loop for awaited loads and
// queued calls, not a window.
QTEST_GUILESS_MAIN(TestSubtitleManager)
#include "tst_subtitle_manager.moc"

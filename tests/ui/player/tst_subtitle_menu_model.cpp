// The subtitle button of the player controls over a fake subtitle manager
// and a player without libVLC: its look, its entries, its actions, the
// folder search and the dropped file.
#include "ControlsFakes.h"
#include "app/NotificationCenter.h"
#include "ui/player/PlayerControlsModel.h"
#include "ui/player/SubtitleMenuModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Counts "playerControlsInteracted" posts.
struct PostCounter
{
    int count = 0;
    // Kept for the destructor: the connection has no context object, so Qt can't drop it by itself
    // when the counter goes.
    QMetaObject::Connection c;
    PostCounter()
    {
        c = QObject::connect(NotificationCenter::instance(), &NotificationCenter::posted,
                             [this](const QString &name) {
                                 // The signal carries every notification by name; the others must
                                 // not count, because the tests compare exact totals.
                                 if (name == QLatin1String("playerControlsInteracted"))
                                     ++count;
                             });
    }
    // The notification centre outlives the counter, and the lambda holds this; left connected, the
    // next post would write into a dead stack object.
    ~PostCounter() { QObject::disconnect(c); }
};

// Writes one SRT cue whatever the name says, so "Movie.mkv" is a video by its path only. The file
// is closed when f goes out of scope, and the full path is returned.
QString writeFile(const QTemporaryDir &dir, const QString &name)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write("1\n00:00:01,000 --> 00:00:02,000\nx\n");
    return f.fileName();
}

// Gives one string per entry, in order. An entry without the key yields an empty string, so it
// shows up as a mismatch instead of vanishing from the list.
QStringList names(const QVariantList &entries, const char *key = "name")
{
    QStringList out;
    for (const QVariant &e : entries)
        out << e.toMap().value(QLatin1String(key)).toString();
    return out;
}

} // namespace

// Each test builds its own fakes and model, so no selection or loaded file carries over. Only the
// temporary folder is shared, and files written there stay for the later tests.
class TestSubtitleMenuModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_movie;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_movie = writeFile(m_dir, QStringLiteral("Movie.mkv"));
    }

    void lookFollowsPlayerAndManager()
    {
        FakeSubtitles subs;
        FakePlayer player;
        SubtitleMenuModel model(&subs, &player);
        QCOMPARE(model.state(), "none");
        QCOMPARE(model.symbol(), "captions.bubble");
        QCOMPARE(model.badgeKind(), "none");
        QVERIFY(!model.showClearAll());
        QVERIFY(!model.canDisableEmbedded());

        QSignalSpy changed(&model, &SubtitleMenuModel::changed);
        player.setEmbedded({FakePlayer::embeddedTrack("English", 3)});
        // The qualified name runs the base class version directly, so this setup step stays out of
        // the fake's subtitleSelections, which drops() compares exactly.
        player.SharedVLCPlayer::selectSubtitleTrack(3);
        // One change for the new track list and one for the selection are the least expected; more
        // are allowed.
        QVERIFY(changed.count() >= 2);
        QCOMPARE(model.state(), "embedded");
        QCOMPARE(model.badgeText(), "EMB");
        QVERIFY(model.showClearAll());

        // A file as well: green button (embedded) with the file's badge.
        subs.loaded = true;
        subs.fileName = "a.srt";
        subs.languageCode = "hr";
        // The fake's fields are plain data and tell nobody when they are written, so the signal is
        // sent by hand.
        emit subs.isLoadedChanged();
        QCOMPARE(model.state(), "embedded");
        QCOMPARE(model.badgeKind(), "language");
        QCOMPARE(model.badgeText(), "HR");
    }

    void entries()
    {
        FakeSubtitles subs;
        FakePlayer player;
        SubtitleMenuModel model(&subs, &player);
        SubtitleTrack file = FakeSubtitles::localTrack(m_dir.filePath("Movie.hr.srt"));
        // The file name and the second argument are both "English"; this is the pair that turns
        // showName off below.
        SubtitleTrack sameNames = FakeSubtitles::localTrack(m_dir.filePath("English"), QStringLiteral("English"));
        // A copy that differs in id and source type only, so its absence from the local entries
        // can come from nothing but the source type.
        SubtitleTrack external = file;
        external.id = "ext";
        external.sourceType = SubtitleTrack::SourceType::external;
        subs.tracks = {file, external, sameNames};
        player.setEmbedded({FakePlayer::embeddedTrack("English", 2), FakePlayer::embeddedTrack("No index", {}),
                            FakePlayer::embeddedTrack("Deutsch", 4)});
        // 4 is the track's own index, not its place: "Deutsch" is third in the player's list and
        // second among the entries, and must still be the checked one.
        player.SharedVLCPlayer::selectSubtitleTrack(4);
        subs.loaded = true;
        subs.fileName = "Movie.hr.srt";

        // No stream: the local part is empty, the rest works.
        QVERIFY(model.localEntries().isEmpty());
        QVERIFY(!model.hasURL());
        model.setCurrentURL(QUrl::fromLocalFile(m_movie));
        const QVariantList local = model.localEntries();
        QCOMPARE(names(local), (QStringList{"Movie.hr.srt", "English"})); // local tracks only
        QCOMPARE(local.at(0).toMap().value("checked").toBool(), true);
        QCOMPARE(local.at(0).toMap().value("showName").toBool(), true);
        QCOMPARE(local.at(1).toMap().value("showName").toBool(), false); // name equals language

        QVERIFY(model.hasEmbedded());
        const QVariantList embedded = model.embeddedEntries();
        QCOMPARE(names(embedded), (QStringList{"English", "Deutsch"})); // no index: left out
        QCOMPARE(embedded.at(1).toMap().value("checked").toBool(), true);
        QVERIFY(model.canDisableEmbedded());

        player.setEmbedded({});
        QVERIFY(!model.hasEmbedded());
    }

    // The manager's copy of the embedded track lags behind the player; both
    // actions must unload the file whatever it still believes.
    void clearAllAlwaysUnloadsTheFile_data()
    {
        // The two columns are set apart from each other because the manager and the player may
        // disagree; -1 is the player's value for no embedded track.
        QTest::addColumn<bool>("managerHoldsEmbedded");
        QTest::addColumn<int>("playerIndex");
        QTest::newRow("file only") << false << -1;
        QTest::newRow("file and embedded, manager lagging") << true << 2;
        QTest::newRow("manager still holds a track the player left") << true << -1;
    }
    void clearAllAlwaysUnloadsTheFile()
    {
        QFETCH(bool, managerHoldsEmbedded);
        QFETCH(int, playerIndex);
        FakeSubtitles subs;
        FakePlayer player;
        SubtitleMenuModel model(&subs, &player);
        // Without a current URL localEntries() is empty anyway, and the check for an empty list
        // after clearAll() would prove nothing.
        model.setCurrentURL(QUrl::fromLocalFile(m_movie));
        subs.tracks = {FakeSubtitles::localTrack(m_dir.filePath("Movie.srt"))};
        subs.loaded = true;
        subs.fileName = "Movie.srt";
        if (managerHoldsEmbedded)
            subs.selectEmbeddedTrack(2);
        // Set after the manager's selection, so the row's value is the one that stands. In the
        // last row the manager holds track 2 while the player is at -1.
        player.SharedVLCPlayer::selectSubtitleTrack(playerIndex);
        // Made after the setup, so only posts from the action under test are counted.
        PostCounter posts;

        model.clearAll();
        QVERIFY(!subs.loaded);
        QVERIFY(subs.tracks.isEmpty());
        QCOMPARE(player.currentSubtitleTrackIndex(), -1);
        QCOMPARE(model.state(), "none");
        QVERIFY(!model.showClearAll());
        QVERIFY(model.localEntries().isEmpty());
        // Unloading the file, emptying the list and switching the track off are one user action,
        // hence a single post.
        QCOMPARE(posts.count, 1);
    }

    void choosingAnEmbeddedTrackUnloadsTheFile_data()
    {
        QTest::addColumn<bool>("managerHoldsEmbedded");
        QTest::newRow("no embedded track before") << false;
        QTest::newRow("another embedded track before") << true;
    }
    void choosingAnEmbeddedTrackUnloadsTheFile()
    {
        QFETCH(bool, managerHoldsEmbedded);
        FakeSubtitles subs;
        FakePlayer player;
        SubtitleMenuModel model(&subs, &player);
        player.setEmbedded({FakePlayer::embeddedTrack("English", 2), FakePlayer::embeddedTrack("Deutsch", 4)});
        subs.loaded = true;
        subs.fileName = "Movie.srt";
        subs.languageCode = "hr";
        // In the second row player and manager both start on track 2, so the choice has to move
        // from 2 to 4 and drop the file as well.
        if (managerHoldsEmbedded) {
            player.SharedVLCPlayer::selectSubtitleTrack(2);
            subs.selectEmbeddedTrack(2);
        }
        PostCounter posts;
        model.chooseEmbedded(4);
        QCOMPARE(player.currentSubtitleTrackIndex(), 4);
        QVERIFY(!subs.loaded);
        QCOMPARE(model.state(), "embedded");
        // The language code was "hr", but a file's badge counts only while the file is loaded;
        // with it gone the badge falls back to "EMB" instead of "HR".
        QCOMPARE(model.badgeText(), "EMB");
        QCOMPARE(posts.count, 1);

        model.disableEmbedded();
        QCOMPARE(player.currentSubtitleTrackIndex(), -1);
        QCOMPARE(posts.count, 2);
    }

    void choosingALocalTrackEndsWithoutEmbedded()
    {
        FakeSubtitles subs;
        FakePlayer player;
        SubtitleMenuModel model(&subs, &player);
        model.setCurrentURL(QUrl::fromLocalFile(m_movie));
        const QString path = writeFile(m_dir, "Movie.en.srt");
        subs.tracks = {FakeSubtitles::localTrack(path)};
        // An embedded track shows and the manager follows it: the file must
        // still load, and replace it.
        player.setEmbedded({FakePlayer::embeddedTrack("English", 2)});
        player.SharedVLCPlayer::selectSubtitleTrack(2);
        subs.selectEmbeddedTrack(2);
        PostCounter posts;
        // The spy has to exist before the load starts, or a quick finish would be missed.
        QSignalSpy finished(&model, &SubtitleMenuModel::loadFinished);
        model.loadLocal(subs.tracks.first().id);
        QCOMPARE(posts.count, 1); // at once, before the load ends
        // The load ends later, through the event loop, which this macro keeps running. The
        // signal's first argument says whether the load worked.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(subs.loaded);
        QCOMPARE(player.currentSubtitleTrackIndex(), -1);
        QCOMPARE(model.state(), "file");
        QVERIFY(model.localEntries().at(0).toMap().value("checked").toBool());

        // A track whose file fails still ends without an embedded track.
        player.SharedVLCPlayer::selectSubtitleTrack(2);
        subs.tracks = {FakeSubtitles::localTrack(m_dir.filePath("bad.srt"))};
        model.loadLocal(subs.tracks.first().id);
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(finished.at(1).at(0).toBool(), false);
        // This differs from a dropped file: choosing a track from the menu gives up the embedded
        // one even when the load fails, whereas a failed drop keeps it (see drops()).
        QCOMPARE(player.currentSubtitleTrackIndex(), -1);
    }

    void folderSearch()
    {
        FakeSubtitles subs;
        FakePlayer player;
        SubtitleMenuModel model(&subs, &player);
        const QString loadedPath = writeFile(m_dir, "Movie.srt");
        const QString otherPath = writeFile(m_dir, "Movie.de.srt");
        subs.tracks = {FakeSubtitles::localTrack(loadedPath)};
        // The search finds the loaded file again (same path) and one more.
        subs.discoverable = {FakeSubtitles::localTrack(loadedPath), FakeSubtitles::localTrack(otherPath),
                             FakeSubtitles::localTrack(otherPath)};
        model.setCurrentURL(QUrl::fromLocalFile(m_movie));
        PostCounter posts;
        model.searchFolder();
        QCOMPARE(posts.count, 1); // at once
        QVERIFY(model.isDiscovering());
        model.searchFolder(); // disabled while the first runs
        // The fake records each search that reaches the manager, so two calls with one record show
        // that the second was turned away.
        QCOMPARE(subs.discovered.size(), 1);
        QTRY_VERIFY(!model.isDiscovering());
        QCOMPARE(model.searchResult(), "found");
        // One known track plus three finds make two entries: tracks with the same path are merged,
        // and the one known before the search stays first.
        QCOMPARE(names(model.localEntries()), (QStringList{"Movie.srt", "Movie.de.srt"}));

        // Choosing a found file loads it.
        QSignalSpy finished(&model, &SubtitleMenuModel::loadFinished);
        // The id is read back from the entry, the same way round as the menu: what localEntries()
        // hands out must be accepted by loadLocal().
        model.loadLocal(model.localEntries().at(1).toMap().value("id").toString());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(subs.fileName, "Movie.de.srt");
        QCOMPARE(names(model.localEntries()), (QStringList{"Movie.srt", "Movie.de.srt"}));

        // Nothing found: the entry says so.
        subs.discoverable.clear();
        model.searchFolder();
        QTRY_VERIFY(!model.isDiscovering());
        QCOMPARE(model.searchResult(), "none");

        // A stream has no folder: nothing is looked up on disk.
        model.setCurrentURL(QUrl("http://127.0.0.1:1/live/u/p/7.ts"));
        // A new URL resets the result to empty, meaning not searched yet; "none" means a search
        // ended without a find.
        QCOMPARE(model.searchResult(), "");
        model.searchFolder();
        QTRY_VERIFY(!model.isDiscovering());
        QCOMPARE(model.searchResult(), "none");
        // Of the four searchFolder() calls only the first and the one without finds reached the
        // manager. The repeated call and the stream's did not.
        QCOMPARE(subs.discovered.size(), 2);
    }

    void drops()
    {
        FakeSubtitles subs;
        FakePlayer player;
        SubtitleMenuModel model(&subs, &player);
        // Lower case and without a dot. "First.SRT" is accepted below, so the comparison must
        // ignore case.
        const QStringList types{"srt", "vtt", "ass", "ssa", "sub"};
        QSignalSpy finished(&model, &SubtitleMenuModel::loadFinished);

        // Nothing dropped: refused.
        QVERIFY(!model.dropUrls({}, types));
        // A video: accepted, nothing loads.
        QVERIFY(model.dropUrls({QUrl::fromLocalFile(m_movie)}, types));
        // A load that must not happen gives nothing to wait for, so the event loop runs for a
        // moment to let an unwanted one show itself.
        QTest::qWait(30);
        QVERIFY(subs.loadsAsked.isEmpty());

        // With the index at -1 nothing is sent to the player.
        const QString first = writeFile(m_dir, "First.SRT");
        QVERIFY(model.dropUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(writeFile(m_dir, "Second.srt"))},
                               types));
        QTRY_COMPARE(finished.count(), 1);
        // Two usable files were dropped, but only the first is loaded.
        QCOMPARE(subs.loadsAsked, QList<QUrl>{QUrl::fromLocalFile(first)});
        QVERIFY(player.subtitleSelections.isEmpty());

        // Over an embedded track the file loads and switches it off.
        player.setEmbedded({FakePlayer::embeddedTrack("English", 2)});
        player.SharedVLCPlayer::selectSubtitleTrack(2);
        subs.selectEmbeddedTrack(2);
        QVERIFY(model.dropUrls({QUrl::fromLocalFile(writeFile(m_dir, "Third.vtt"))}, types));
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(finished.at(1).at(0).toBool());
        // The selection of track 2 went through the base class and was not recorded, so the single
        // -1 comes from the drop itself.
        QCOMPARE(player.subtitleSelections, QList<int>{-1});
        QCOMPARE(subs.fileName, "Third.vtt");

        // A file that fails leaves the embedded track as it was.
        player.subtitleSelections.clear();
        // The drop before left the player at -1, so the embedded track has to be put back before
        // the failing case.
        player.SharedVLCPlayer::selectSubtitleTrack(2);
        subs.selectEmbeddedTrack(2);
        QVERIFY(model.dropUrls({QUrl::fromLocalFile(writeFile(m_dir, "bad.srt"))}, types));
        QTRY_COMPARE(finished.count(), 3);
        QVERIFY(!finished.at(2).at(0).toBool());
        QVERIFY(player.subtitleSelections.isEmpty());
        // The track may be switched off only once the new file has loaded; doing it earlier would
        // leave the viewer with no subtitles after a failure.
        QCOMPARE(player.currentSubtitleTrackIndex(), 2);
        QVERIFY(subs.embedded.has_value());
    }

    void postsAndSwitch()
    {
        FakeSubtitles subs;
        FakePlayer player;
        SubtitleMenuModel model(&subs, &player);
        // Short enough for a quick test, but not zero, since the click below must be seen not to
        // post at once.
        model.setButtonPostDelayMs(40);
        QSignalSpy online(&model, &SubtitleMenuModel::onlineSearchRequested);
        QSignalSpy settings(&model, &SubtitleMenuModel::settingsRequested);
        PostCounter posts;

        model.setEnabled(false); // written straight in, posts nothing
        QVERIFY(!subs.enabled);
        QVERIFY(!model.isEnabled());
        QCOMPARE(posts.count, 0);

        model.openOnlineSearch();
        model.openSettings();
        model.browse();
        QCOMPARE(online.count(), 1);
        QCOMPARE(settings.count(), 1);
        // Browsing goes to the manager, while the online search and the settings are only
        // signalled for the interface to open.
        QCOMPARE(subs.filePanels, 1);
        QCOMPARE(posts.count, 3);

        model.buttonClicked(); // the button's own click posts a little later
        // The event loop has not run since the click, so the delayed post can't have arrived yet;
        // the next line runs the loop until it does.
        QCOMPARE(posts.count, 3);
        QTRY_COMPARE(posts.count, 4);
    }

    // The volume controls through the bar's actions on a player without libVLC.
    void volumeRoundTrips()
    {
        FakePlayer player;
        // There is no controller here, so the volume actions must work on the player alone.
        PlayerControlsModel controls(nullptr, &player);
        PostCounter posts;

        // The slider runs from 0.0 to 1.0 and the player from 0 to 100, so 0.8 further down
        // becomes 80.
        controls.setVolumeFromSlider(0.0); // dragged to the left end, not muted
        QCOMPARE(player.volume(), 0);
        QVERIFY(!player.isMuted());
        controls.toggleMute(); // mutes with 100 remembered
        QVERIFY(player.isMuted());
        controls.toggleMute();
        // Muting at volume 0 remembers 100, not 0; otherwise unmuting would bring back silence.
        QCOMPARE(player.volume(), 100);
        QVERIFY(!player.isMuted());

        controls.setVolumeFromSlider(0.8);
        controls.toggleMute();
        // While muted the player reports 0, and the 80 set before is kept aside for the next
        // toggle.
        QCOMPARE(player.volume(), 0);
        controls.toggleMute();
        QCOMPARE(player.volume(), 80);

        controls.toggleMute();
        controls.setVolumeFromSlider(0.3); // moving the slider while muted unmutes
        QVERIFY(!player.isMuted());
        QCOMPARE(player.volume(), 30);
        // Three slider moves and five mute toggles, one post each.
        QCOMPARE(posts.count, 8);
    }

    void playPauseIsTheUsers()
    {
        FakePlayer player;
        PlayerControlsModel controls(nullptr, &player);
        PostCounter posts;
        controls.playPause(); // not playing: play, and the pause flag cleared
        QCOMPARE(player.resumes, 1);
        QVERIFY(!player.userDidPause());
        controls.previousChannel(); // no controller: posts, changes nothing
        controls.nextChannel();
        // One post each from playPause(), previousChannel() and nextChannel(), even though the
        // last two had nothing to change.
        QCOMPARE(posts.count, 3);
        // Skips without a media length do nothing and post nothing.
        controls.skip(10);
        QCOMPARE(posts.count, 3);
        // Every key posts; only ours are handled.
        QVERIFY(!controls.handleKey(Qt::Key_Space, 0));
        QVERIFY(controls.handleKey(Qt::Key_Left, 0));
        // The three from before plus one for each key, whether handled or not.
        QCOMPARE(posts.count, 5);
    }
};

// No window is needed, but the delayed posts and loads need an event loop, which the core
// application made here provides.
QTEST_GUILESS_MAIN(TestSubtitleMenuModel)
#include "tst_subtitle_menu_model.moc"

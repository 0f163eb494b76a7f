// The controls over real libVLC playback of loopback media: a movie (scrub
// bar, skips, keys, speed — all read back from the player), a live stream
// ("LIVE", no scrub bar, inert skips) and a file with two audio tracks and an
// embedded subtitle. Screenshots of the bar over colour bars, in a window and
// in full screen.
#include "app/LanguageManager.h"
#include "app/NotificationCenter.h"
#include "playback/FullscreenManager.h"
#include "playback/PlayerFakes.h"
#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "playback/VlcPlaybackEngine.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/UiHarness.h"
#include "ui/player/PlayerControlsModel.h"
#include "ui/player/SubtitleMenuModel.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {

struct PostCounter
{
    int count = 0;
    QMetaObject::Connection c;
    PostCounter()
    {
        c = QObject::connect(NotificationCenter::instance(), &NotificationCenter::posted, [this](const QString &n) {
            if (n == QLatin1String("playerControlsInteracted")) {
                ++count;
                if (qEnvironmentVariableIsSet("KALVANE_TRACE_POSTS"))
                    qInfo() << "post" << count;
            }
        });
    }
    ~PostCounter() { QObject::disconnect(c); }
};

bool visibleOnScreen(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0.01)
            return false;
    return item != nullptr;
}

} // namespace

class TestPlayerControlsMedia : public QObject
{
    Q_OBJECT

    MediaFixtures m_media;
    FixtureServer m_server;
    std::unique_ptr<SharedVLCPlayer> m_player;
    std::unique_ptr<VlcPlaybackEngine> m_engine;
    FakeSource m_source;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<UiHarness> m_ui;
    QQuickWindow *m_window = nullptr;
    QString m_shots;

    QQuickItem *item(const QString &name) { return UiHarness::find<QQuickItem>(m_window, name); }
    QObject *overlay() { return UiHarness::find<QObject>(m_window, QStringLiteral("PlayerControlsOverlay")); }

    void click(const QString &name)
    {
        QQuickItem *i = item(name);
        QVERIFY2(i, qPrintable(name));
        QVERIFY2(visibleOnScreen(i), qPrintable(name + " is not shown"));
        const QPointF centre = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    void showBar()
    {
        // Any pointer movement past the threshold brings the bar back.
        static int step = 0;
        QTest::mouseMove(m_window, QPoint(300 + (step++ % 2) * 40, 200));
        QTRY_VERIFY(overlay()->property("showControls").toBool());
        QTRY_VERIFY(item(QStringLiteral("FullscreenPlayerControls")));
    }

    // The keyboard is with this item or something inside it.
    bool holdsKeys(QObject *item)
    {
        for (QQuickItem *i = m_window->activeFocusItem(); i; i = i->parentItem())
            if (i == item)
                return true;
        return false;
    }

    void near(qint64 expected)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(m_player->playerTime() - expected) < 1500,
                                  qPrintable(QStringLiteral("time %1, expected %2")
                                                 .arg(m_player->playerTime())
                                                 .arg(expected)),
                                  5000);
    }

    void playMovie(const QString &path, int seconds)
    {
        Movie movie;
        movie.id = QUuid::createUuid();
        movie.title = QStringLiteral("Test Movie");
        movie.videoURL = m_server.url(path);
        m_vm->playMovie(movie, 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->duration() > (seconds - 2) * 1000, 20000);
    }

    // What is wrong with the controls drawn over the colour bars: a point of
    // the play disc beside its symbol must be lighter than the same bar below
    // the disc, and the bar at the top edge darker than in the middle band.
    QString overlayOverBars(const QImage &shot)
    {
        QQuickItem *disc = item(QStringLiteral("playPause"));
        if (!disc)
            return QStringLiteral("no play button");
        const QPointF centre = disc->mapToScene(QPointF(disc->width() / 2, disc->height() / 2));
        const qreal scale = shot.width() / qreal(m_window->width());
        auto sum = [&](qreal x, qreal y) {
            const QColor c = shot.pixelColor(QPoint(int(x * scale), int(y * scale)));
            return c.red() + c.green() + c.blue();
        };
        const qreal x = centre.x() - disc->width() * 0.4; // inside the disc, clear of the symbol
        const int onDisc = sum(x, centre.y());
        const int below = sum(x, centre.y() + disc->height() * 0.65);
        const int top = sum(x, 4);
        QStringList problems;
        if (onDisc < below + 40)
            problems << QStringLiteral("the play disc (%1) is not lighter than the bar below it (%2)").arg(onDisc).arg(below);
        if (top > below * 0.6)
            problems << QStringLiteral("the top edge (%1) is not darkened against the middle (%2)").arg(top).arg(below);
        return problems.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase()
    {
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        QVERIFY(m_server.listen());
        const QString movie = m_media.mp4Movie(90);
        QVERIFY(!movie.isEmpty());
        MediaFixtures::serveFile(m_server, QStringLiteral("/movie/u/p/1.mp4"), movie, "video/mp4");
        const QString live = m_media.liveTs(40);
        QVERIFY(!live.isEmpty());
        MediaFixtures::serveLive(m_server, QStringLiteral("/live/u/p/7.ts"), live, 40);
        MediaFixtures::serveLive(m_server, QStringLiteral("/live/u/p/8.ts"), live, 40);
        const QString bars = m_media.colourBarsTs(QSize(640, 360), 30);
        QVERIFY(!bars.isEmpty());
        MediaFixtures::serveLive(m_server, QStringLiteral("/live/u/p/bars.ts"), bars, 30);
        const QString tracks = m_media.multiTrackMkv(30);
        QVERIFY(!tracks.isEmpty());
        MediaFixtures::serveFile(m_server, QStringLiteral("/movie/u/p/2.mkv"), tracks, "video/x-matroska");
        // A catch-up programme as a file the player can seek in, and as a stream.
        MediaFixtures::serveFile(m_server, QStringLiteral("/catchup/u/p/Arena.ts"), live, "video/mp2t");
        MediaFixtures::serveLive(m_server, QStringLiteral("/catchup/u/p/Flow.ts"), live, 40);
        m_source.urlMaker = [this](const QString &kind, const QString &id) {
            return m_server.url(QStringLiteral("/%1/u/p/%2.ts").arg(kind, id));
        };

        SharedVLCPlayer::Options options;
        options.extraArguments = {QStringLiteral("--aout=adummy")};
        m_player = std::make_unique<SharedVLCPlayer>(options);
        QVERIFY(m_player->player());
        SharedVLCPlayer::setShared(m_player.get());
        m_engine = std::make_unique<VlcPlaybackEngine>(m_player.get());

        m_ui = std::make_unique<UiHarness>();
        m_ui->createRoot();
        PlayerViewModel::Dependencies deps;
        deps.engine = m_engine.get();
        deps.source = &m_source;
        deps.store = m_ui->stores().settings.get();
        deps.timings = PlayerTimings().scaled(0.2);
        m_vm = std::make_unique<PlayerViewModel>(std::move(deps));
        PlayerViewModel::setShared(m_vm.get());

        m_window = m_ui->show(R"(
            import QtQuick
            import QtMultimedia
            import Kalvane
            Rectangle {
                color: "black"
                VideoHost { objectName: "mainHost"; anchors.fill: parent }
                PlayerControlsOverlay {
                    anchors.fill: parent
                    hideDelay: 0.5
                    closeAction: function() { closed = true }
                    property bool closed: false
                }
            })",
                              QSize(1100, 620));
        QVERIFY(m_window);
        m_window->requestActivate();
        QTRY_VERIFY(QGuiApplication::focusWindow() == m_window);
    }

    void cleanupTestCase()
    {
        if (m_vm)
            m_vm->stop();
        delete m_window;
        m_ui.reset();
        PlayerViewModel::setShared(nullptr);
        m_vm.reset();
        m_engine.reset();
        SharedVLCPlayer::setShared(nullptr);
        m_player.reset();
    }

    void movieSkipsKeysSpeedAndScrub()
    {
        playMovie(QStringLiteral("/movie/u/p/1.mp4"), 90);
        const qint64 length = m_player->mediaLength();
        showBar();
        QTRY_VERIFY(visibleOnScreen(item(QStringLiteral("timeLabels")))); // once the bar has read the length
        QVERIFY(!visibleOnScreen(item(QStringLiteral("liveBadge"))));
        QVERIFY(visibleOnScreen(item(QStringLiteral("closeButton"))));

        // Pause with the bar: the user's pause, and the bar stays up.
        click(QStringLiteral("playPause"));
        QTRY_VERIFY(!m_player->isPlaying());
        QVERIFY(m_player->userDidPause());
        QTest::qWait(800);
        QVERIFY(overlay()->property("showControls").toBool());

        // The buttons.
        m_player->setTime(20000);
        near(20000);
        click(QStringLiteral("skip10"));
        near(30000);
        click(QStringLiteral("skip-30"));
        near(0);
        click(QStringLiteral("skip30"));
        near(30000);

        // The keys, delivered to the window as a person types them.
        QTRY_VERIFY(m_window->activeFocusItem()
                    && m_window->activeFocusItem()->objectName() == QLatin1String("barKeys"));
        PostCounter posts;
        QTest::keyClick(m_window, Qt::Key_Right);
        near(40000);
        QTest::keyClick(m_window, Qt::Key_Right, Qt::ShiftModifier);
        near(70000);
        QTest::keyClick(m_window, Qt::Key_Left);
        near(60000);
        QTest::keyClick(m_window, Qt::Key_Right, Qt::ShiftModifier);
        near(length); // clamped to the length
        QTest::keyClick(m_window, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        near(0);
        QTest::keyClick(m_window, Qt::Key_Left);
        near(0); // clamped at the start
        QTest::keyClick(m_window, Qt::Key_Right, Qt::ControlModifier);
        near(qint64(length * 0.999));
        QTest::keyClick(m_window, Qt::Key_BracketRight);
        QTRY_COMPARE(m_player->rate(), 1.25f);
        QTest::keyClick(m_window, Qt::Key_BracketLeft);
        QTest::keyClick(m_window, Qt::Key_BracketLeft);
        QTRY_COMPARE(m_player->rate(), 0.75f);
        // Ten keys and five modifier presses (QTest presses Shift and Ctrl as
        // keys of their own): every key counts.
        QCOMPARE(posts.count, 15);
        // A key that is not ours goes on (unaccepted) and still counts.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(m_window, &space);
        QVERIFY(!space.isAccepted());
        QCOMPARE(posts.count, 16);

        // The speed menu; the button still shows the rate it read (1x) until chosen.
        QCOMPARE(UiHarness::find<QQuickItem>(m_window, "speedLabel")->property("text").toString(), "1x");
        click(QStringLiteral("SpeedButton"));
        QTRY_VERIFY(item(QStringLiteral("speed_2")) && visibleOnScreen(item(QStringLiteral("speed_2"))));
        click(QStringLiteral("speed_2"));
        QTRY_COMPARE(m_player->rate(), 2.0f);
        QCOMPARE(UiHarness::find<QQuickItem>(m_window, "speedLabel")->property("text").toString(), "2x");
        m_player->setRate(1.0f);

        // Scrub: press, drag, release seeks once to the released point.
        QQuickItem *area = item(QStringLiteral("seekArea"));
        QVERIFY(area);
        const QPointF a = area->mapToScene(QPointF(area->width() * 0.6, 2));
        const QPointF b = area->mapToScene(QPointF(area->width() * 0.25, 2));
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, a.toPoint());
        QTest::mouseMove(m_window, b.toPoint());
        QTRY_VERIFY(item(QStringLiteral("SeekControlsOverlay"))->property("isScrubbing").toBool());
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, b.toPoint());
        near(qint64(length * 0.25));

        // Playing again (from the bar) the bar hides after the delay.
        click(QStringLiteral("playPause"));
        QTRY_VERIFY(m_player->isPlaying());
        QVERIFY(!m_player->userDidPause());
        QTRY_VERIFY_WITH_TIMEOUT(!overlay()->property("showControls").toBool(), 3000);

        // A menu of the bar keeps the bar (hiding it would take the menu
        // from under the pointer); once it closes, the bar hides as usual.
        showBar();
        click(QStringLiteral("SpeedButton"));
        QTRY_VERIFY(item(QStringLiteral("speed_2")) && visibleOnScreen(item(QStringLiteral("speed_2"))));
        QTest::qWait(1200);
        QVERIFY(overlay()->property("showControls").toBool());
        QVERIFY(visibleOnScreen(item(QStringLiteral("speed_2"))));
        click(QStringLiteral("speed_1"));
        QTRY_VERIFY_WITH_TIMEOUT(!overlay()->property("showControls").toBool(), 3000);

        // The close button runs the owner's action.
        showBar();
        click(QStringLiteral("closeButton"));
        QVERIFY(UiHarness::find<QQuickItem>(m_window, "PlayerControlsOverlay")->property("closed").toBool());
    }

    // Keys reach the controls once each wherever the keyboard is: on a bar
    // button Tab moved to, and where it stays once the bar has faded, where
    // a key brings the bar back.
    void keysFromButtonsAndUnderHiddenBar()
    {
        playMovie(QStringLiteral("/movie/u/p/1.mp4"), 90);
        showBar();
        click(QStringLiteral("playPause")); // paused, the bar stays
        QTRY_VERIFY(!m_player->isPlaying());
        m_player->setTime(20000);
        near(20000);

        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = m_window->activeFocusItem()) && button->inherits("QQuickAbstractButton"));
        PostCounter posts;
        QTest::keyClick(m_window, Qt::Key_Right);
        near(30000);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(m_window, &other);
        QVERIFY(!other.isAccepted());
        QCOMPARE(posts.count, 2);
        QCOMPARE(m_window->activeFocusItem(), button);

        click(QStringLiteral("playPause"));
        QTRY_VERIFY(m_player->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("FullscreenPlayerControls")), 3000);
        QTRY_VERIFY(holdsKeys(overlay()));
        const qint64 at = m_player->playerTime();
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(overlay()->property("showControls").toBool());
        near(at + 10000);
    }

    void liveStreamHasNoScrubBar()
    {
        Channel one;
        one.id = QUuid::createUuid();
        one.name = QStringLiteral("Kanal Jedan");
        one.category = QStringLiteral("Vijesti");
        one.streamId = QStringLiteral("7");
        Channel two = one;
        two.id = QUuid::createUuid();
        two.name = QStringLiteral("Kanal Dva");
        two.streamId = QStringLiteral("8");
        m_source.setChannels({one, two});
        overlay()->setProperty("hideDelay", 8.0); // the bar stays while the stream starts
        m_vm->playChannel(one);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying(), 20000);
        showBar();
        QTRY_VERIFY2(visibleOnScreen(item(QStringLiteral("liveBadge"))),
                     qPrintable(QStringLiteral("duration %1").arg(m_player->duration())));
        QVERIFY(!visibleOnScreen(item(QStringLiteral("timeLabels"))));
        QVERIFY(UiHarness::showsText(m_window->contentItem(), QStringLiteral("Kanal Jedan")));
        QVERIFY(UiHarness::showsText(m_window->contentItem(), QStringLiteral("Vijesti")));

        // Skips do nothing and post nothing; arrow keys post but do not seek.
        PostCounter posts;
        click(QStringLiteral("skip30"));
        QTest::qWait(200);
        QCOMPARE(posts.count, 0);
        QTest::keyClick(m_window, Qt::Key_Right);
        QCOMPARE(posts.count, 1);
        QVERIFY(m_player->isPlaying());

        // Pausing a live stream removes the badge; the next channel plays.
        click(QStringLiteral("playPause"));
        QTRY_VERIFY(!m_player->isPlaying());
        QTRY_VERIFY(!visibleOnScreen(item(QStringLiteral("liveBadge"))));
        QTest::qWait(600); // the 0.5 s play debounce of the controller
        click(QStringLiteral("nextChannel"));
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->currentChannelNameText(), QStringLiteral("Kanal Dva"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying(), 20000);
        m_vm->stop();
        QTRY_VERIFY(!m_player->isPlaying());
        overlay()->setProperty("hideDelay", 0.5);
    }

    void audioTracksAndEmbeddedSubtitle()
    {
        overlay()->setProperty("hideDelay", 8.0);
        playMovie(QStringLiteral("/movie/u/p/2.mkv"), 30);
        showBar();
        // Two audio tracks (plus the player's off entry).
        QTRY_VERIFY_WITH_TIMEOUT(m_vm->audioTracks().size() >= 3, 10000);
        QTRY_VERIFY(visibleOnScreen(item(QStringLiteral("AudioMenuButton"))));
        auto *controls = overlay()->property("controls").value<PlayerControlsModel *>();
        QVERIFY(controls);
        const int second = m_vm->audioTracks().last().id;
        controls->chooseAudioTrack(second);
        QTRY_COMPARE(m_vm->currentAudioTrackIndex(), second);
        QTRY_COMPARE(m_player->currentAudioTrackIndex(), second);

        // The embedded subtitle appears in the menu; choosing it reads back.
        auto *menu = overlay()->property("subtitleMenu").value<SubtitleMenuModel *>();
        QVERIFY(menu);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->embeddedEntries().isEmpty(), 10000);
        const int index = menu->embeddedEntries().first().toMap().value("index").toInt();
        menu->chooseEmbedded(index);
        QTRY_COMPARE(m_player->currentSubtitleTrackIndex(), index);
        QCOMPARE(menu->state(), "embedded");
        QCOMPARE(menu->badgeText(), "EMB");
        menu->clearAll();
        QCOMPARE(m_player->currentSubtitleTrackIndex(), -1);
        QCOMPARE(menu->state(), "none");
        m_vm->stop();
    }

    // The audio and subtitle menus from the keyboard: Tab reaches their
    // buttons with the focus ring, Return opens the menu on the current
    // track, the arrows and Return pick, Escape closes, and the keyboard is
    // back on the button, ring and all.
    void trackMenusByKeys()
    {
        overlay()->setProperty("hideDelay", 8.0);
        playMovie(QStringLiteral("/movie/u/p/2.mkv"), 30);
        showBar();
        QTRY_VERIFY_WITH_TIMEOUT(m_vm->audioTracks().size() >= 3, 10000);
        QTRY_VERIFY(visibleOnScreen(item(QStringLiteral("AudioMenuButton"))));
        auto ringShown = [](QQuickItem *button) {
            QQuickItem *ring = button ? UiHarness::findItem(button, QStringLiteral("focusRing")) : nullptr;
            return ring && ring->isVisible();
        };
        auto tabTo = [this](QQuickItem *target) {
            for (int i = 0; i < 40 && !target->hasActiveFocus(); ++i)
                QTest::keyClick(m_window, Qt::Key_Tab);
            return target->hasActiveFocus();
        };
        auto current = [](QObject *menu) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry),
                                      Q_ARG(int, menu->property("currentIndex").toInt()));
            return entry ? entry->objectName() : QString();
        };

        QQuickItem *audioFace = item(QStringLiteral("audioFace"));
        QVERIFY(audioFace);
        QVERIFY2(tabTo(audioFace), "Tab reaches the audio button");
        QVERIFY(ringShown(audioFace));
        auto *audioMenu = UiHarness::find<QObject>(m_window, QStringLiteral("audioMenu"));
        QVERIFY(audioMenu);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(audioMenu->property("opened").toBool());
        const QString playing = QStringLiteral("audioTrack_%1").arg(m_vm->currentAudioTrackIndex());
        QTRY_COMPARE(current(audioMenu), playing);
        // Down to the last track and pick it.
        const int last = m_vm->audioTracks().last().id;
        const QString wanted = QStringLiteral("audioTrack_%1").arg(last);
        for (int i = 0; i < 6 && current(audioMenu) != wanted; ++i)
            QTest::keyClick(m_window, Qt::Key_Down);
        QCOMPARE(current(audioMenu), wanted);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!audioMenu->property("visible").toBool());
        QTRY_COMPARE(m_vm->currentAudioTrackIndex(), last);
        QTRY_VERIFY(audioFace->hasActiveFocus());
        QVERIFY(ringShown(audioFace));

        QQuickItem *subtitleFace = item(QStringLiteral("subtitleFace"));
        QVERIFY(subtitleFace);
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY(subtitleFace->hasActiveFocus());
        QVERIFY(ringShown(subtitleFace));
        auto *subtitleMenu = UiHarness::find<QObject>(m_window, QStringLiteral("subtitleMenu"));
        QVERIFY(subtitleMenu);
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(subtitleMenu->property("opened").toBool());
        QTRY_COMPARE(current(subtitleMenu), QStringLiteral("subtitleEnable"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!subtitleMenu->property("visible").toBool());
        QTRY_VERIFY(subtitleFace->hasActiveFocus());
        QVERIFY(ringShown(subtitleFace));
        m_vm->stop();
    }

    // Catch-up shows the programme: its title, where in it the picture is
    // and its length, and no "LIVE". It seeks where the stream can; where the
    // provider's stream cannot, the bar says so and the skips stay put.
    void catchupShowsTheProgrammeAndSeeksWhereItCan()
    {
        overlay()->setProperty("hideDelay", 30.0);
        EPGProgram programme;
        programme.title = QString::fromUtf8("Večernje vijesti");
        programme.start = QDateTime(QDate(2026, 3, 1), QTime(20, 0), Qt::UTC);
        programme.end = programme.start.addSecs(60);
        Channel arena;
        arena.id = QUuid::createUuid();
        arena.name = QStringLiteral("Arena");
        arena.streamId = QStringLiteral("9");
        m_vm->playCatchup(arena, programme);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->currentTime() > 0, 20000);
        showBar();
        QTRY_VERIFY(UiHarness::showsText(m_window->contentItem(), programme.title));
        QVERIFY(UiHarness::showsText(m_window->contentItem(), QStringLiteral("Arena (Catch-up)")));
        QVERIFY(!visibleOnScreen(item(QStringLiteral("liveBadge"))));
        QTRY_VERIFY(visibleOnScreen(item(QStringLiteral("timeLabels"))));
        QCOMPARE(item(QStringLiteral("durationLabel"))->property("text").toString(), QStringLiteral("01:00"));
        QTRY_VERIFY(m_player->isSeekable());
        QVERIFY(!visibleOnScreen(item(QStringLiteral("noSeekNote"))));
        QVERIFY(item(QStringLiteral("skip10"))->isEnabled());
        const qint64 before = m_player->playerTime();
        click(QStringLiteral("skip10"));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->playerTime() >= before + 8000, 8000);
        m_vm->stop();
        QTRY_VERIFY(!m_player->isPlaying());

        // The same programme sent as a stream that cannot seek.
        Channel flow = arena;
        flow.id = QUuid::createUuid();
        flow.name = QStringLiteral("Flow");
        m_vm->playCatchup(flow, programme);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->currentTime() > 0, 20000);
        showBar();
        QTRY_VERIFY(visibleOnScreen(item(QStringLiteral("noSeekNote"))));
        QVERIFY(UiHarness::showsText(m_window->contentItem(),
                                     LanguageManager::shared()->localized(QStringLiteral("player.catchup_no_seek"))));
        QVERIFY(!item(QStringLiteral("skip10"))->isEnabled());
        const qint64 at = m_player->playerTime();
        QTest::keyClick(m_window, Qt::Key_Right);
        QTest::qWait(500);
        QVERIFY(m_player->playerTime() < at + 5000);
        m_vm->stop();
        QTRY_VERIFY(!m_player->isPlaying());
        overlay()->setProperty("hideDelay", 0.5);
    }

    // A channel that cannot be played right after a movie: no time bar of
    // the movie is left, the message says why, and Play tries again.
    void deadStreamSaysWhyAndPlayTriesAgain()
    {
        overlay()->setProperty("hideDelay", 30.0);
        playMovie(QStringLiteral("/movie/u/p/1.mp4"), 90);
        Channel dead;
        dead.id = QUuid::createUuid();
        dead.name = QStringLiteral("Mrtav");
        dead.streamId = QStringLiteral("dead");
        QTest::qWait(600); // the play debounce
        m_vm->playChannel(dead);
        showBar();
        QTRY_VERIFY(!visibleOnScreen(item(QStringLiteral("timeLabels"))));
        const QString gaveUp = LanguageManager::shared()->format(QStringLiteral("player.channel_unavailable"), {2});
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->shownError(), gaveUp, 20000);
        QVERIFY(visibleOnScreen(item(QStringLiteral("overlayError"))));
        QVERIFY(UiHarness::showsText(m_window->contentItem(), gaveUp));
        QVERIFY(!visibleOnScreen(item(QStringLiteral("timeLabels"))));
        const int requests = m_server.requestCount(QStringLiteral("/live/u/p/dead.ts"));
        QVERIFY(requests >= 3);

        showBar();
        click(QStringLiteral("playPause"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/live/u/p/dead.ts")) > requests, 5000);
        m_vm->stop();
        QTRY_VERIFY(!visibleOnScreen(item(QStringLiteral("overlayError"))));
        overlay()->setProperty("hideDelay", 0.5);
    }

    void screenshotsOverColourBars()
    {
        m_player->play(m_server.url(QStringLiteral("/live/u/p/bars.ts")), false, 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->videoSurface()->framesShown() > 10, 20000);
        showBar();
        QTest::qWait(400);
        QImage windowed = UiHarness::grab(m_window);
        UiHarness::save(windowed, QStringLiteral("controls_windowed"));
        // The bar is drawn over the picture: the centre play button is a light
        // disc over the bars, the top darkened by the gradient.
        QVERIFY(!windowed.isNull());
        const QString problems = overlayOverBars(windowed);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));

        m_window->showFullScreen();
        QTRY_VERIFY(m_window->visibility() == QWindow::FullScreen);
        showBar();
        if (FullscreenManager::shared()->isFullscreen())
            QTRY_COMPARE(item(QStringLiteral("fullscreenButton"))->property("symbol").toString(),
                         QStringLiteral("arrow.down.right.and.arrow.up.left"));
        QTest::qWait(400);
        UiHarness::save(UiHarness::grab(m_window), QStringLiteral("controls_fullscreen"));
        m_window->showNormal();
        m_player->stop();
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "SKIP: no X display\n");
        return 77;
    }
    QGuiApplication app(argc, argv);
    TestPlayerControlsMedia test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_player_controls_media.moc"

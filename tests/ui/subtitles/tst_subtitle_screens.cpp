// The subtitle screens in real windows: the overlay over playing video (and
// the whole road from log-in to a cue on screen), the account screen, the
// search results and the settings sheet, with screenshots.

#include "app/KeychainManager.h"
#include "root/AppRoot.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "playback/VlcPlaybackEngine.h"
#include "app/LanguageManager.h"
#include "subtitles/OpenSubtitlesAuth.h"
#include "subtitles/OpenSubtitlesProvider.h"
#include "subtitles/SubtitleManager.h"
#include "subtitles/SubtitleStyleSettings.h"
#include "ui/subtitles/OnlineSubtitleSearchModel.h"
#include "ui/subtitles/SubtitleAccountModel.h"

#include "support/MediaFixtures.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QStringEncoder>
#include <QtTest>
#include <cstdio>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Each of these letters takes two bytes in UTF-8 but one in Windows-1250, so text read with the
// wrong encoding can't compare equal to it.
const char *kCue = "čćžšđ";

// The entries carry fewer and fewer optional fields: the second has no rating or hd flag, the
// third has no download count either. All three must still become rows. The 1500 downloads and the
// 8.46 rating are looked for later as "1K" and "8.5".
const char *kResults = R"({"data":[
    {"id":"1","attributes":{"language":"hr","download_count":1500,"ratings":8.46,"hd":true,"files":[{"file_id":11,"file_name":"Movie.hr.srt"}]}},
    {"id":"2","attributes":{"language":"en","download_count":320,"files":[{"file_id":12,"file_name":"Movie.en.srt"}]}},
    {"id":"3","attributes":{"language":"pt-BR","files":[{"file_id":13,"file_name":"Movie.pt.srt"}]}}]})";

// Builds the file as UTF-8, then swaps the ten bytes of the cue for its five Windows-1250 bytes.
// The rest is ASCII and is the same in both encodings. The result isn't valid UTF-8, so the loader
// has to recognise the encoding. The first cue runs from 1 to 30 seconds, and the second starts at
// 40, after the 30-second movie has ended.
QByteArray cp1250Srt()
{
    const QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:30,000\n") + QString::fromUtf8(kCue)
        + QStringLiteral("\n\n2\n00:00:40,000 --> 00:00:41,000\nlater\n");
    // Windows-1250 bytes of the five letters: E8 E6 9E 9A F0.
    QByteArray bytes = text.toUtf8();
    bytes.replace(QString::fromUtf8(kCue).toUtf8(), QByteArray("\xE8\xE6\x9E\x9A\xF0"));
    return bytes;
}

QQuickItem *findItem(QQuickWindow *w, const char *name) { return UiHarness::find<QQuickItem>(w, QString::fromLatin1(name)); }

// An item's opacity() doesn't include that of its parents, so the whole parent chain is walked. An
// item with opacity 1 inside a parent that is still fading at 0.5 counts as not shown. A null item
// skips the loop and gives false, so a negated check also passes when the item doesn't exist.
bool shown(QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0.99)
            return false;
    return item != nullptr;
}

} // namespace

// The tests share one server, player, harness and root, and Qt Test runs them in the order they
// are declared. Log-in state and settings therefore carry over from one test to the next. Tests
// that need a certain state set it up first, and those that change a route, a setting or the
// language put it back.
class TestSubtitleScreens : public QObject
{
    Q_OBJECT
    FixtureServer m_server;
    MediaFixtures m_media;
    // Owns the player that setShared() publishes as a raw pointer. It stays null when ffmpeg is
    // missing, so each test that uses it has to check m_haveMedia first.
    std::unique_ptr<SharedVLCPlayer> m_player;
    std::unique_ptr<UiHarness> m_ui;
    bool m_haveMedia = false;

    // The subtitle view alone over a plain backdrop, following `manager`.
    QQuickWindow *showSubtitles(SubtitleManager *manager, QSize size)
    {
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            Rectangle {
                property var manager
                color: Qt.rgba(0.12, 0.25, 0.38, 1)
                SubtitleView { subtitleManager: parent.manager }
            })", size);
        // The first child of the content item is the scene's root Rectangle. The manager is handed
        // over as a QObject pointer once the scene exists, because the QML text can't carry it;
        // until then the view's manager is undefined.
        if (window)
            window->contentItem()->childItems().first()->setProperty("manager", QVariant::fromValue<QObject *>(manager));
        // The caller owns the window and must delete it before the manager it follows goes away.
        // Null means the scene didn't load.
        return window;
    }

private slots:
    void initTestCase()
    {
        // The server listens first, because the base URL stored in the settings below is read from
        // it.
        QVERIFY(m_server.listen());
        // The body alone decides the answer: the password "wrong" gets a 401, and any other one
        // logs in. loginErrorInEachLanguage() relies on this.
        m_server.route("/api/v1/login", [](const RecordedRequest &r) {
            if (r.body.contains("\"password\":\"wrong\""))
                return Reply::json(R"({"message":"You cannot consume this service","status":401})", 401);
            return Reply::json(R"({"token":"tok","status":200,"user":{"allowed_downloads":20,"vip":false}})");
        });
        // The remaining count of 19 appears in this reply and not in the log-in reply, so a test
        // that sees 19 knows that the account request was made as well.
        m_server.route("/api/v1/infos/user", Reply::json(R"({"data":{"allowed_downloads":20,"downloads_count":1,"remaining_downloads":19,"vip":false}})"));
        m_server.route("/api/v1/subtitles", Reply::json(kResults));
        // The link is put together when the request comes in, and it leads to the Windows-1250
        // file whatever file id was asked for.
        m_server.route("/api/v1/download", [this](const RecordedRequest &) {
            return Reply::json("{\"link\":\"" + m_server.baseUrl().toUtf8() + "/files/movie.srt\",\"remaining\":18}");
        });
        m_server.route("/files/movie.srt", Reply::text(cp1250Srt(), "application/x-subrip"));

        m_haveMedia = MediaFixtures::ffmpegAvailable();
        if (m_haveMedia) {
            // Both clips last 30 seconds, which leaves room to wait for playback and still be
            // inside the first cue. An empty path means that the clip couldn't be made, and that
            // stops the run here.
            const QString bars = m_media.colourBarsTs(QSize(640, 360), 30);
            const QString movie = m_media.mp4Movie(30);
            QVERIFY(!bars.isEmpty() && !movie.isEmpty());
            MediaFixtures::serveLive(m_server, "/live/u/p/bars.ts", bars, 30);
            MediaFixtures::serveFile(m_server, "/movie/u/p/movie.mp4", movie, "video/mp4");
            SharedVLCPlayer::Options options;
            // The dummy audio output lets libVLC play on a machine with no sound device.
            options.extraArguments = {QStringLiteral("--aout=adummy")};
            m_player = std::make_unique<SharedVLCPlayer>(options);
            // The player is published before the harness and root are created below, so they find
            // it when they are built.
            SharedVLCPlayer::setShared(m_player.get());
        }
        m_ui = std::make_unique<UiHarness>();
        auto &settings = *m_ui->stores().settings;
        // The key and the base URL are stored before createRoot(). The base URL points at the
        // local server, so log-in, search and download reach the routes set above.
        settings.setValue(OpenSubtitlesAuth::kApiKeySetting, "0123456789abcdefghijABCDEFGHIJkl");
        settings.setValue(OpenSubtitlesAuth::kBaseUrlSetting, m_server.baseUrl() + "/api/v1");
        QVERIFY(m_ui->createRoot());
        QVERIFY(m_ui->root()->subtitleManager());
    }

    void cleanupTestCase()
    {
        // The order matters: the interface goes first because it uses the player, then the shared
        // pointer is cleared, and only then is the player destroyed. Any other order could leave
        // something holding a dead player.
        m_ui.reset();
        SharedVLCPlayer::setShared(nullptr);
        m_player.reset();
    }

    // Log in, search, download a Windows-1250 file; libVLC plays the movie
    // and the overlay shows the cue at its time, at the bottom, in its box.
    void endToEnd()
    {
        if (!m_haveMedia)
            QSKIP("ffmpeg is not installed");
        AppRoot *root = m_ui->root();
        OpenSubtitlesAuth *auth = root->subtitleAuth();
        SubtitleManager *manager = root->subtitleManager();

        SubtitleAccountModel account;
        account.setAuth(auth);
        // The spaces around the name are deliberate: the request body checked below must hold
        // "anna" without them.
        account.setUsername(" anna ");
        account.setPassword("secret");
        account.login();
        QTRY_VERIFY(auth->isLoggedIn());
        // Being logged in isn't enough here: the count comes from a second request, which may
        // finish later, so it is polled as well.
        QTRY_COMPARE(auth->remainingDownloadsValue(), 19);
        QCOMPARE(m_server.requestsTo("/api/v1/login").value(0).body.contains("\"username\":\"anna\""), true);

        OnlineSubtitleSearchModel search;
        search.setProvider(root->subtitleProvider());
        search.setSubtitleManager(manager);
        search.setMovieTitle("Movie");
        search.performSearch();
        QTRY_COMPARE(search.searchStateText(), QStringLiteral("results"));
        QCOMPARE(search.rowCount(), 3);
        // Loading takes a search, a download link and then the file itself, so the test polls for
        // the result instead of checking straight away.
        search.downloadAndLoad(0);
        QTRY_VERIFY(manager->isLoaded());
        // The encoding and the decoded text are checked separately. The right label with wrongly
        // decoded letters would still fail on the text.
        QCOMPARE(manager->currentSubtitle()->encoding, std::optional(SubtitleEncoding::windows1250));
        QCOMPARE(manager->currentSubtitle()->entries.value(0).text, QString::fromUtf8(kCue));

        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import QtMultimedia
            import Kalvane
            Rectangle {
                color: "black"
                VideoHost { anchors.fill: parent; fillMode: VideoOutput.Stretch }
                SubtitleView { objectName: "overlay"; timeScale: 0.1 }
            })", QSize(1280, 720));
        QVERIFY(window);
        QVERIFY(m_player->play(m_server.url("/movie/u/p/movie.mp4"), true, 0));
        // The time is in milliseconds. The cue starts at 1000, so past 1200 it is due. The long
        // timeout allows for a slow start of the stream.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->currentTime() > 1200, 30000);
        auto *text = findItem(window, "subtitleText");
        auto *box = findItem(window, "subtitleBox");
        QVERIFY(text && box);
        QTRY_VERIFY_WITH_TIMEOUT(shown(findItem(window, "subtitleBlock")), 5000);
        QCOMPARE(text->property("text").toString(), QString::fromUtf8(kCue));

        // Bottom centre, 6 % of the height above the edge, in the dark box.
        const QRectF r = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        // The middle of a 1280-pixel window is 640. The gap below the box is 6 % of 720, or 43.2
        // pixels, so its bottom edge lies near 676.8. Both checks allow 2 pixels for rounding.
        QVERIFY(qAbs(r.center().x() - 640) < 2);
        QVERIFY(qAbs((720 - r.bottom()) - 0.06 * 720) < 2);
        const double size720 = text->property("font").value<QFont>().pixelSize();
        // The font follows the height of the view at one thirtieth: 720 / 30 = 24 here, and 1080 /
        // 30 = 36 after the resize below.
        QCOMPARE(size720, 24.0);
        QImage shot = UiHarness::grab(window);
        UiHarness::save(shot, "subtitle_overlay_720");
        const qreal dpr = window->devicePixelRatio();
        // The sample is taken 6 pixels inside the box's corner, to meet the box's fill and not its
        // edge or the letters. Scene coordinates are scaled to device pixels, as the grab needs.
        const QColor boxCorner = shot.pixelColor(int((r.left() + 6) * dpr), int((r.top() + 6) * dpr));
        QVERIFY2(boxCorner.lightness() < 140, qPrintable(boxCorner.name()));

        window->resize(1920, 1080);
        // The scene's root has no anchors of its own, so it is sized by hand to match the window.
        // The overlay then works out its font from the new height.
        window->contentItem()->childItems().first()->setSize(QSizeF(1920, 1080));
        QTRY_COMPARE(text->property("font").value<QFont>().pixelSize(), 36);
        QTest::qWait(200);
        UiHarness::save(UiHarness::grab(window), "subtitle_overlay_1080");
        // The player is shared with later tests, so it is stopped before its window goes.
        m_player->stop();
        window->close();
        delete window;
    }

    void overlayOverColourBars()
    {
        if (!m_haveMedia)
            QSKIP("ffmpeg is not installed");
        // This manager belongs to the test and is separate from the root's, so the cue's time is
        // the one given to update() and not the player's clock.
        SubtitleManager manager(m_ui->stores().settings.get());
        QTemporaryDir dir;
        QFile f(dir.filePath("bars.srt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:10:00,000\nColour bars\nsecond line\n");
        f.close();
        const QUrl file = QUrl::fromLocalFile(f.fileName());
        QVERIFY(await(manager.loadSubtitle(file)));
        QTRY_VERIFY(manager.isLoaded());
        // Five seconds lies inside the cue's ten minutes. Loading a file doesn't pick a cue;
        // update() does that for the time it is given.
        manager.update(5);
        QCOMPARE(manager.currentText(), QStringLiteral("Colour bars\nsecond line"));

        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import QtMultimedia
            import Kalvane
            Rectangle {
                property var manager
                color: "black"
                VideoHost { anchors.fill: parent; fillMode: VideoOutput.Stretch }
                SubtitleView { subtitleManager: parent.manager }
            })", QSize(1280, 720));
        QVERIFY(window);
        window->contentItem()->childItems().first()->setProperty("manager", QVariant::fromValue<QObject *>(&manager));
        QVERIFY(m_player->play(m_server.url("/live/u/p/bars.ts"), true, 0));
        // More than ten frames must have been shown, so the picture really has video under the
        // text and not just the black backdrop.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->videoSurface()->framesShown() > 10, 30000);
        QTRY_VERIFY(shown(findItem(window, "subtitleBlock")));
        QTest::qWait(400);
        UiHarness::save(UiHarness::grab(window), "subtitle_overlay_bars");
        m_player->stop();
        window->close();
        // The window follows a manager on this function's stack, so it has to be deleted before
        // the function returns.
        delete window;
    }

    // The text shadow's effect is made only once there are subtitles, and
    // then draws the cue's shadow; with the shadow off it is not made.
    void shadowMadeWithSubtitles_data()
    {
        QTest::addColumn<bool>("shadow");
        QTest::newRow("shadow on") << true;
        QTest::newRow("shadow off") << false;
    }
    void shadowMadeWithSubtitles()
    {
        QFETCH(bool, shadow);
        SettingsStore *settings = m_ui->stores().settings.get();
        settings->setValue(QStringLiteral("subtitleTextShadow"), shadow);
        // The guard runs on every way out, including a failed QVERIFY, which returns early. It
        // removes the key instead of writing a value, so later tests get the default again.
        auto restore = qScopeGuard([&] { settings->remove(QStringLiteral("subtitleTextShadow")); });
        SubtitleManager manager(m_ui->stores().settings.get());
        QQuickWindow *window = showSubtitles(&manager, QSize(960, 540));
        QVERIFY(window);
        // Declared after the manager, so it is destroyed before it. This also covers the early
        // return in the branch without a shadow.
        std::unique_ptr<QQuickWindow> owned(window);
        QTest::qWait(100);
        // With no subtitles loaded the effect must not exist in either row, whatever the setting
        // says.
        QVERIFY(!findItem(window, "subtitleShadow"));

        QTemporaryDir dir;
        QFile f(dir.filePath("cue.srt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:10:00,000\nA cue with its shadow\n");
        f.close();
        QVERIFY(await(manager.loadSubtitle(QUrl::fromLocalFile(f.fileName()))));
        QTRY_VERIFY(manager.isLoaded());
        // Without the shadow the text item draws itself, so it must be visible and the effect must
        // still be absent after a cue has come up.
        if (!shadow) {
            manager.update(5);
            QTRY_VERIFY(shown(findItem(window, "subtitleBlock")));
            QVERIFY(shown(findItem(window, "subtitleText")));
            QVERIFY(!findItem(window, "subtitleShadow"));
            return;
        }
        // Made before the first cue shows.
        QTRY_VERIFY(findItem(window, "subtitleShadow"));
        manager.update(5);
        QTRY_VERIFY(shown(findItem(window, "subtitleBlock")));
        QVERIFY(shown(findItem(window, "subtitleShadow")));
        // The text item is hidden here because the effect draws the letters in its place; showing
        // both would draw them twice.
        QVERIFY(!findItem(window, "subtitleText")->isVisible());
        // The cue's letters are drawn through the shadow's effect.
        QTest::qWait(300);
        const QImage shot = UiHarness::grab(window);
        // The hidden text item keeps its geometry, so its rectangle still tells where the letters
        // should appear.
        auto *text = findItem(window, "subtitleText");
        const QRectF r = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        const qreal dpr = window->devicePixelRatio();
        // Counts the pixels with a grey value above 200 inside the text's rectangle. The backdrop
        // is a dark blue, so more than 20 such pixels means that light letters were really drawn,
        // and not just an item reported as visible.
        int light = 0;
        for (int y = int(r.top() * dpr); y < int(r.bottom() * dpr); ++y)
            for (int x = int(r.left() * dpr); x < int(r.right() * dpr); ++x)
                light += qGray(shot.pixel(x, y)) > 200;
        QVERIFY2(light > 20, qPrintable(QString::number(light)));
    }

    // A long italic cue keeps its italics, wraps near the width of the
    // video, sits in a box that fits its lines, above the bottom edge.
    void overlayLayoutAndStyle()
    {
        SubtitleManager manager(m_ui->stores().settings.get());
        QTemporaryDir dir;
        QFile f(dir.filePath("long.srt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:10:00,000\n<i>This line of the cue is long enough that it has to wrap "
                "once across the width of the video, and then some more words follow it</i>\n");
        f.close();
        QVERIFY(await(manager.loadSubtitle(QUrl::fromLocalFile(f.fileName()))));
        QTRY_VERIFY(manager.isLoaded());
        manager.update(5);
        QVERIFY(manager.currentStyledText().startsWith("<i>"));
        QQuickWindow *window = showSubtitles(&manager, QSize(1280, 720));
        QVERIFY(window);
        QTRY_VERIFY(shown(findItem(window, "subtitleBlock")));
        auto *text = findItem(window, "subtitleText");
        auto *box = findItem(window, "subtitleBox");
        QVERIFY(text->property("text").toString().startsWith("<i>"));
        QVERIFY(text->property("font").value<QFont>().italic() == false); // italic comes from the markup
        // Polled because the line count settles only once the text has been laid out for the
        // window's width.
        QTRY_COMPARE(text->property("lineCount").toInt(), 2);
        const QRectF r = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        const double lines = text->property("contentWidth").toDouble();
        // The widest line must fill more than 1024 of the 1280 pixels, and the box must stay under
        // 1216. Together with the check that the box is at least as wide as its lines, this
        // catches wrapping too early, running to the edges and a box too small for its text.
        QVERIFY2(lines > 0.8 * 1280, qPrintable(QString::number(lines)));
        QVERIFY2(r.width() < 0.95 * 1280, qPrintable(QString::number(r.width())));
        QVERIFY(r.width() >= lines);
        QVERIFY(qAbs(r.center().x() - 640) < 2);
        QVERIFY(qAbs((720 - r.bottom()) - 0.06 * 720) < 2);
        QTest::qWait(300);
        UiHarness::save(UiHarness::grab(window), "subtitle_overlay_long_italic");
        window->close();
        delete window;
    }

    // While the player's controls show, the cue sits above their bottom band
    // (scrub bar, time labels, buttons); once they hide it goes back down.
    void cueClearsTheControls()
    {
        if (!m_haveMedia)
            QSKIP("ffmpeg is not installed");
        // The overlay view in this scene is given no manager, so the cue goes into the root's own.
        // The cue lasts ten minutes, so it stays up wherever the player's clock stands.
        SubtitleManager *manager = m_ui->root()->subtitleManager();
        QTemporaryDir dir;
        QFile f(dir.filePath("labels.srt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:10:00,000\nA cue over the time labels\n");
        f.close();
        QVERIFY(await(manager->loadSubtitle(QUrl::fromLocalFile(f.fileName()))));
        QTRY_VERIFY(manager->isLoaded());
        manager->update(5);

        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import QtMultimedia
            import Kalvane
            Rectangle {
                color: "black"
                VideoHost { anchors.fill: parent; fillMode: VideoOutput.Stretch }
                DetachedOverlayView { anchors.fill: parent }
            })", QSize(1280, 720));
        QVERIFY(window);
        auto *controls = UiHarness::find<QObject>(window, "PlayerControlsOverlay");
        QVERIFY(controls);
        // A long delay keeps the controls from hiding while the position checks run.
        controls->setProperty("hideDelay", 60.0);
        QVERIFY(m_player->play(m_server.url("/movie/u/p/movie.mp4"), true, 0));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->duration() > 0, 30000);
        // Two moves to different points, so that at least one of them is a real change of position
        // wherever the pointer was before.
        QTest::mouseMove(window, QPoint(600, 300));
        QTest::mouseMove(window, QPoint(640, 330));
        QTRY_VERIFY(controls->property("showControls").toBool());
        QTRY_VERIFY(UiHarness::visibleItem(window, "timeLabels"));
        QTRY_VERIFY(shown(findItem(window, "subtitleBlock")));

        auto *box = findItem(window, "subtitleBox");
        auto *band = findItem(window, "bottomSection");
        QVERIFY(box && band);
        // Computed afresh at each call, because the box moves while the checks below poll for it.
        auto boxRect = [&] { return box->mapRectToScene(QRectF(0, 0, box->width(), box->height())); };
        const qreal bandTop = band->mapToScene(QPointF(0, 0)).y();
        // The band's top must lie above 720 - 43.2 - 20 = 656.8. Otherwise the cue's normal place
        // would already clear the band, and the next check would pass without the cue having
        // moved.
        QVERIFY(bandTop < 720 - 0.06 * 720 - 20); // the band reaches past where the cue sits alone
        // The cue has to end at least 8 pixels above the band. It is polled because the move may
        // take some time.
        QTRY_VERIFY2(boxRect().bottom() <= bandTop - 8,
                     qPrintable(QStringLiteral("cue bottom %1, controls top %2").arg(boxRect().bottom()).arg(bandTop)));
        UiHarness::save(UiHarness::grab(window), "subtitle_over_controls");

        controls->setProperty("hideDelay", 0.3);
        QTest::mouseMove(window, QPoint(600, 300)); // restarts the wait with the short delay
        QTRY_VERIFY_WITH_TIMEOUT(!controls->property("showControls").toBool(), 5000);
        QTRY_VERIFY2(qAbs((720 - boxRect().bottom()) - 0.06 * 720) < 2, qPrintable(QString::number(boxRect().bottom())));
        m_player->stop();
        // The root's manager outlives this test, so the cue is cleared to keep it out of later
        // ones.
        manager->clear();
        window->close();
        delete window;
    }

    void accountLayouts()
    {
        OpenSubtitlesAuth *auth = m_ui->root()->subtitleAuth();
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            Rectangle { color: Theme.background; SubtitleProviderSettingsView { anchors.fill: parent } })",
                                          QSize(480, 520));
        QVERIFY(window);
        auto *login = findItem(window, "loginLayout");
        auto *accountLayout = findItem(window, "accountLayout");
        QVERIFY(login && accountLayout);
        // The session left by endToEnd() decides whether the logged-in half runs. Without ffmpeg
        // that test is skipped, and only the logged-out layout is checked here.
        if (auth->isLoggedIn()) {
            QVERIFY(accountLayout->isVisible() && !login->isVisible());
            QTest::qWait(200);
            UiHarness::save(UiHarness::grab(window), "subtitle_account_logged_in");
            QVERIFY(UiHarness::showsText(window->contentItem(), "Connected"));
            auth->logout();
        }
        QTRY_VERIFY(login->isVisible());
        QVERIFY(!accountLayout->isVisible());
        QVERIFY(UiHarness::showsText(window->contentItem(), "Disconnected"));
        QTest::qWait(200);
        UiHarness::save(UiHarness::grab(window), "subtitle_account_logged_out");
        window->close();
        delete window;
    }

    // The account by keys alone: Return in the password logs in and the
    // keyboard goes on to Refresh; the logout question opens on Cancel,
    // Escape closes it and gives the keyboard back to Logout, and a logout
    // puts the keyboard in the username field.
    void accountByKeys()
    {
        OpenSubtitlesAuth *auth = m_ui->root()->subtitleAuth();
        if (auth->isLoggedIn()) {
            auth->logout();
            QTRY_VERIFY(!auth->isLoggedIn());
        }
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            Rectangle { color: Theme.background; SubtitleProviderSettingsView { anchors.fill: parent } })",
                                          QSize(480, 560));
        QVERIFY(window);
        // Key events and active focus need an active window, so the test waits for that before it
        // types.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *user = findItem(window, "usernameField");
        QVERIFY(user);
        user->forceActiveFocus(Qt::TabFocusReason);
        for (const char c : {'a', 'n', 'n', 'a'})
            QTest::keyClick(window, c);
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(findItem(window, "passwordField")->hasActiveFocus());
        // A range over a QByteArray leaves out the closing null, which a loop over the bare
        // literal would also have sent as a key.
        for (const char c : QByteArray("secret"))
            QTest::keyClick(window, c);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(auth->isLoggedIn());
        auto *refresh = findItem(window, "refreshButton");
        QTRY_VERIFY2(refresh->hasActiveFocus(), "the keyboard goes on to Refresh");
        QTRY_VERIFY(UiHarness::findItem(refresh, QStringLiteral("focusRing"))->isVisible());

        auto *logout = findItem(window, "logoutButton");
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(logout->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        auto *dialog = UiHarness::find<QObject>(window, QStringLiteral("logoutConfirm"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY2(findItem(window, "logoutCancelButton")->hasActiveFocus(), "the question opens on Cancel");
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Escape must only close the question; the session stays as it was.
        QVERIFY(auth->isLoggedIn());
        QTRY_VERIFY2(logout->hasActiveFocus(), "Logout has the keyboard back");
        QTRY_VERIFY(UiHarness::findItem(logout, QStringLiteral("focusRing"))->isVisible());

        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(findItem(window, "logoutCancelButton")->hasActiveFocus());
        // The question opens on Cancel, so Shift+Tab steps back to the confirming button.
        QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(findItem(window, "logoutConfirmButton")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!auth->isLoggedIn());
        QTRY_VERIFY2(user->hasActiveFocus(), "a logout puts the keyboard in the username field");
        window->close();
        delete window;
    }

    void searchSheetFollowsSession()
    {
        OpenSubtitlesAuth *auth = m_ui->root()->subtitleAuth();
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            OnlineSubtitleSearchView { movieTitle: "Movie" })",
                                          QSize(520, 580));
        QVERIFY(window);
        auto *loginPage = findItem(window, "loginPage");
        auto *searchArea = findItem(window, "searchArea");
        QVERIFY(loginPage && searchArea);
        // The window is already open when the session ends, so this also checks that the sheet
        // follows a logout by itself.
        if (auth->isLoggedIn()) {
            auth->logout();
            QTRY_VERIFY(!auth->isLoggedIn());
        }
        QVERIFY(loginPage->isVisible() && !searchArea->isVisible());
        QVERIFY(!findItem(window, "quotaBadge")->isVisible());

        // The log-in goes straight to the session object and not through the sheet, which has to
        // change its page in response.
        auth->login("anna", "secret");
        QTRY_VERIFY(searchArea->isVisible());
        QVERIFY(!loginPage->isVisible());
        QTRY_VERIFY(findItem(window, "quotaBadge")->isVisible());

        auto *model = window->contentItem()->childItems().first()->property("model").value<OnlineSubtitleSearchModel *>();
        QVERIFY(model);
        // The server gives the same three results whatever languages are asked for, so these two
        // toggles don't change the rows checked below.
        model->toggleLanguage("ko");
        model->toggleLanguage("de");
        model->performSearch();
        QTRY_COMPARE(model->searchStateText(), QStringLiteral("results"));
        QTest::qWait(300);
        UiHarness::save(UiHarness::grab(window), "subtitle_search_results");
        QVERIFY(UiHarness::showsText(window->contentItem(), "Movie.hr.srt"));
        // 1500 downloads are shortened to "1K", cut down and not rounded to 2K, while the rating
        // 8.46 is rounded to one decimal, "8.5".
        QVERIFY(UiHarness::showsText(window->contentItem(), "1K"));
        QVERIFY(UiHarness::showsText(window->contentItem(), "8.5"));
        window->close();
        delete window;
    }

    // A refused login says so in the interface language.
    void loginErrorInEachLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << "en" << "Invalid username or password";
        QTest::newRow("hr") << "hr" << QString::fromUtf8("Neispravno korisničko ime ili lozinka");
    }
    void loginErrorInEachLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        OpenSubtitlesAuth *auth = m_ui->root()->subtitleAuth();
        if (auth->isLoggedIn()) {
            auth->logout();
            QTRY_VERIFY(!auth->isLoggedIn());
        }
        LanguageManager::shared()->setLanguage(language);
        // The language is shared by the whole process, and other tests look for English words. The
        // guard puts English back even when a check below fails and returns early.
        auto english = qScopeGuard([] { LanguageManager::shared()->setLanguage(QStringLiteral("en")); });
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            Rectangle { color: Theme.background; SubtitleProviderSettingsView { anchors.fill: parent } })",
                                          QSize(480, 560));
        QVERIFY(window);
        // This password is the one that the log-in route refuses with a 401.
        auth->login("anna", "wrong");
        QTRY_VERIFY(shown(findItem(window, "loginError")));
        // The message is checked on the session object and then on screen, which tells a wrong
        // translation from a view that doesn't show it.
        QCOMPARE(auth->errorMessageText(), expected);
        QVERIFY(UiHarness::showsText(window->contentItem(), expected));
        QTest::qWait(200);
        UiHarness::save(UiHarness::grab(window), "subtitle_login_error_" + language);
        window->close();
        delete window;
    }

    // With no service key, both screens say only that the service is not
    // configured: no login prompt, form or sign-up link beside it.
    void unconfiguredServiceSaysOnlyThat()
    {
        OpenSubtitlesAuth *auth = m_ui->root()->subtitleAuth();
        if (auth->isLoggedIn()) {
            auth->logout();
            QTRY_VERIFY(!auth->isLoggedIn());
        }
        auto &settings = *m_ui->stores().settings;
        settings.remove(OpenSubtitlesAuth::kApiKeySetting);
        // Removing the key takes effect at once, with no restart of the session object, so both
        // screens below open in the unconfigured state.
        QVERIFY(!auth->isConfigured());

        QQuickWindow *search = m_ui->show(R"(
            import QtQuick
            import Kalvane
            OnlineSubtitleSearchView { movieTitle: "Movie" })",
                                          QSize(520, 580));
        QVERIFY(search);
        QTest::qWait(200);
        UiHarness::save(UiHarness::grab(search), "subtitle_search_not_configured");
        QVERIFY(shown(findItem(search, "loginPage")));
        QVERIFY(UiHarness::showsText(search->contentItem(), L("subtitle.not_configured")));
        QVERIFY(!shown(findItem(search, "loginHint")));
        QVERIFY(!shown(findItem(search, "goSettingsButton")));
        QCOMPARE(findItem(search, "loginHeadline")->property("text").toString(), L("subtitle.not_configured"));
        search->close();
        delete search;

        QQuickWindow *account = m_ui->show(R"(
            import QtQuick
            import Kalvane
            SubtitleProviderSettingsView { width: 460 })",
                                           QSize(460, 520));
        QVERIFY(account);
        QTest::qWait(200);
        UiHarness::save(UiHarness::grab(account), "subtitle_account_not_configured");
        QVERIFY(shown(findItem(account, "notConfigured")));
        QVERIFY(!shown(findItem(account, "loginLayout")));
        QVERIFY(!shown(findItem(account, "loginButton")));
        QVERIFY(!UiHarness::showsText(account->contentItem(), "Register for free"));
        account->close();
        delete account;

        // The key goes back in because the tests that follow log in and search again.
        settings.setValue(OpenSubtitlesAuth::kApiKeySetting, "0123456789abcdefghijABCDEFGHIJkl");
        QVERIFY(auth->isConfigured());
    }

    // The service's buttons are tinted pills; the search pill spins while a
    // search runs.
    void servicePills()
    {
        OpenSubtitlesAuth *auth = m_ui->root()->subtitleAuth();
        // The search button belongs to the part of the sheet that shows only with a session, so
        // this test logs in if an earlier one logged out.
        if (!auth->isLoggedIn()) {
            auth->login("anna", "secret");
            QTRY_VERIFY(auth->isLoggedIn());
        }
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            OnlineSubtitleSearchView { movieTitle: "Movie" })",
                                          QSize(520, 580));
        QVERIFY(window);
        auto *button = findItem(window, "searchButton");
        QVERIFY(button);
        auto *fill = button->property("background").value<QQuickItem *>();
        QVERIFY(fill);
        QCOMPARE(fill->property("color").value<QColor>(), QColor(0x0A, 0x84, 0xFF));
        auto *spinner = button->findChild<QQuickItem *>("pillSpinner");
        QVERIFY(spinner);
        QVERIFY(!spinner->isVisible());
        auto *model = window->contentItem()->childItems().first()->property("model").value<OnlineSubtitleSearchModel *>();
        QVERIFY(model);
        Reply slow = Reply::json(R"({"data":[]})");
        // The answer is held back for 800 ms so that the spinner stays up long enough to be seen.
        // The empty list then ends the search in the "empty" state, after which the spinner must
        // be gone.
        slow.delayMs = 800;
        m_server.route("/api/v1/subtitles", slow);
        model->performSearch();
        QTRY_VERIFY(spinner->isVisible());
        QTRY_COMPARE(model->searchStateText(), QStringLiteral("empty"));
        QVERIFY(!spinner->isVisible());
        window->close();
        delete window;
        // Brings back the quick route with its three results, since the server is shared by the
        // whole class.
        m_server.route("/api/v1/subtitles", Reply::json(kResults));
    }

    void settingsSheet()
    {
        SubtitleStyleSettings *style = m_ui->root()->subtitleStyle();
        // The style object belongs to the root and keeps its values between tests, so the sheet
        // starts from the defaults.
        style->reset();
        style->setGlobalSubtitleDirectory("/media/films/Subs");
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            PlayerSubtitleSettingsSheet {})",
                                          QSize(380, 560));
        QVERIFY(window);
        // The sheet shows the last part of the folder's path: "/media/films/Subs" appears as
        // "Subs".
        QVERIFY(UiHarness::showsText(window->contentItem(), "Subs"));
        QTest::qWait(200);
        UiHarness::save(UiHarness::grab(window), "subtitle_settings_sheet");
        // Auto-load off hides the folder row; transparent hides the opacity row.
        style->setAutoLoad(false);
        QTRY_VERIFY(!findItem(window, "folderRow")->isVisible());
        style->setBackgroundTransparent(true);
        QTRY_VERIFY(!findItem(window, "opacityRow")->isVisible());
        QCOMPARE(findItem(window, "previewBox")->property("color").value<QColor>().alphaF(), 0.0);
        // The reset turns auto-load on again, which brings the folder row back, and clears the
        // folder, so the row has no name to show.
        style->reset();
        QTRY_VERIFY(findItem(window, "folderRow")->isVisible());
        QVERIFY(!findItem(window, "folderName")->isVisible());
        window->close();
        delete window;
    }
};

int main(int argc, char **argv)
{
    // This has to come before the QGuiApplication: with the xcb plugin and no display, its
    // constructor ends the process and no skip could be reported. Only an explicit "xcb" in the
    // variable is caught; an unset one goes on to the normal start.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "SKIP: no X display\n");
        // 77 is the exit code that test runners such as Automake's take as skipped, not failed.
        return 77;
    }
    QGuiApplication app(argc, argv);
    TestSubtitleScreens test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_subtitle_screens.moc"

// A series played end to end in the real window under Xvfb with libVLC: the
// sheet opened from the carousel plays episode 1 (an ffmpeg-made MP4 served
// on loopback) and closes; at its end the controller's countdown offers and
// plays episode 2; episode 2 stopped part way keeps a resume point, and
// playing it again from the sheet offers to resume there.
#include "app/SettingsStore.h"
#include "model/UserSource.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/TestUtil.h"
#include "support/ColourBars.h"
#include "support/UiHarness.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/NavigationState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Long enough for a resume point (more than 30 s left after 40 s).
constexpr int kEpisodeSeconds = 90;

QByteArray json(const QJsonValue &v)
{
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// One series with one season of three episodes, each the same MP4.
struct EpisodeServer
{
    FixtureServer server;

    explicit EpisodeServer(const QString &mp4)
    {
        if (!server.listen())
            qFatal("fixture server did not start");
        server.route(QStringLiteral("/player_api.php"), [](const RecordedRequest &r) { return api(r); });
        for (int e = 1; e <= 3; ++e)
            MediaFixtures::serveFile(server, QStringLiteral("/series/demo/secret/%1.mp4").arg(100 + e), mp4,
                                     "video/mp4");
    }

    static Reply api(const RecordedRequest &r)
    {
        const QString action = r.queryValue(QStringLiteral("action"));
        if (action.isEmpty())
            return Reply::json(json(QJsonObject{
                {"user_info", QJsonObject{{"username", "demo"}, {"status", "Active"}, {"auth", 1}}},
                {"server_info", QJsonObject{{"url", "127.0.0.1"}}}}));
        if (action == QLatin1String("get_series_categories"))
            return Reply::json(json(QJsonArray{QJsonObject{{"category_id", "1"}, {"category_name", "Drama"}}}));
        if (action == QLatin1String("get_series"))
            return Reply::json(json(QJsonArray{QJsonObject{{"num", 1},
                                                           {"name", "Harbour Lights"},
                                                           {"series_id", 77},
                                                           {"cover", ""},
                                                           {"rating", "7.5"},
                                                           {"category_id", "1"}}}));
        if (action == QLatin1String("get_series_info")) {
            QJsonArray episodes;
            for (int e = 1; e <= 3; ++e)
                episodes.append(QJsonObject{{"id", QString::number(100 + e)},
                                            {"episode_num", e},
                                            {"title", QStringLiteral("Episode %1").arg(e)},
                                            {"container_extension", "mp4"},
                                            {"info", QJsonObject{{"duration", "00:01:30"}}}});
            return Reply::json(json(QJsonObject{{"seasons", QJsonArray{}},
                                                {"info", QJsonObject{{"name", "Harbour Lights"}}},
                                                {"episodes", QJsonObject{{"1", episodes}}}}));
        }
        return Reply::json("[]");
    }
};

// The sheet's card of the episode titled `title`.
QQuickItem *episodeCard(QQuickWindow *w, const QString &title)
{
    auto *grid = visibleItem(w, "seriesEpisodeGrid");
    auto *content = grid ? grid->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return nullptr;
    for (QQuickItem *child : content->childItems())
        if (child->isVisible() && child->property("title").toString() == title)
            return child;
    return nullptr;
}

} // namespace

class TestSeriesPlaying : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run)");
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
    }

    void episodeToNextEpisodeAndResume()
    {
        MediaFixtures media;
        const QString mp4 = media.mp4Movie(kEpisodeSeconds);
        QVERIFY(!mp4.isEmpty());
        EpisodeServer server(mp4);

        // The controller's own waits: the end is checked each second, the countdown is 5 s.
        UiHarness h;
        h.stores().settings->setValue("hasSeenWelcomeGuide", true);
        h.stores().settings->setValue("autoTestServers", false);
        h.stores().settings->setValue("appTheme", "dark");
        h.stores().settings->setValue("appLanguage", "en");
        seedConnectedServer(h.stores().settings.get());
        QQuickWindow *w = h.startApp();
        QVERIFY(w);
        w->resize(1400, 900);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(w, "cinematicMainView"), 20000);
        SourceManager *sources = h.root()->sourceManager();
        sources->switchSource(UserSource::create(
            QStringLiteral("Fixture"),
            SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), server.server.baseUrl()),
            QDateTime::currentDateTimeUtc()));
        await(sources->loadContent());
        QCOMPARE(sources->series().size(), 1);
        NavigationState::shared()->setSelectedCategory(std::nullopt);
        NavigationState::shared()->setSelectedTab(ContentTab::Series);
        auto *area = UiHarness::find<QQuickItem>(w, "contentArea");
        QVERIFY(area);
        auto *model = area->property("mainModel").value<MainWindowModel *>();
        QVERIFY(model);
        // The sidebar is handed the window's model (not its own sidebar model).
        auto *sidebar = UiHarness::find<QQuickItem>(w, "GlassSidebar");
        QVERIFY(sidebar);
        QCOMPARE(sidebar->property("mainModel").value<MainWindowModel *>(), model);
        PlayerViewModel *player = h.root()->playerViewModel();
        SharedVLCPlayer *vlc = SharedVLCPlayer::shared();
        MovieProgressManager *progress = MovieProgressManager::shared();

        // The sheet from a double click on the carousel card, then episode 1.
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleItem(w, "carouselCard_0")) && card->width() > 200, 15000);
        QTest::qWait(500); // the selection spring settles
        QTest::mouseDClick(w, Qt::LeftButton, {}, centreOf(card));
        QTRY_VERIFY(model->isEpisodePickerOpen());
        QQuickItem *first = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((first = episodeCard(w, QStringLiteral("Episode 1"))), 10000);
        QTest::qWait(600); // past the double-click interval after the sheet opened
        QTest::mouseMove(w, centreOf(first));
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(first));

        // It plays in libVLC, and the sheet closes shortly after.
        QTRY_VERIFY_WITH_TIMEOUT(vlc->isPlaying() && player->isPlaying(), 20000);
        QCOMPARE(player->currentEpisodeTitleText(), QStringLiteral("Episode 1"));
        QTRY_VERIFY_WITH_TIMEOUT(!model->isEpisodePickerOpen(), 3000);
        QVERIFY(server.server.requestCount(QStringLiteral("/series/demo/secret/101.mp4")) >= 1);

        // Near its end: the countdown offers episode 2, then plays it.
        QTRY_VERIFY_WITH_TIMEOUT(vlc->duration() > 0, 10000);
        player->seek(kEpisodeSeconds - 5);
        QTRY_VERIFY_WITH_TIMEOUT(player->showAutoplayBanner(), 15000);
        QCOMPARE(player->autoplayNextEpisodeTitle(), QStringLiteral("Episode 2"));
        QQuickItem *banner = nullptr;
        QTRY_VERIFY((banner = visibleItem(w, "upNextBanner")) && banner->opacity() > 0.5);
        UiHarness::save(UiHarness::grab(w), "series_up_next");
        QTRY_VERIFY_WITH_TIMEOUT(player->currentEpisodeTitleText() == QLatin1String("Episode 2"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(vlc->isPlaying() && player->isPlaying() && vlc->currentTime() > 0, 20000);
        QVERIFY(server.server.requestCount(QStringLiteral("/series/demo/secret/102.mp4")) >= 1);
        QVERIFY(!player->showAutoplayBanner());
        progress->flush();
        // Episode 1 was watched to its end: nothing to resume there.
        // Xtream episodes carry no episode id, so their points are keyed by
        // server and stream number.
        const QString host = QUrl(server.server.baseUrl()).host();
        auto pointOf = [progress](const QString &title) {
            for (const MovieProgress &p : progress->loadAll())
                if (p.title == title)
                    return p;
            return MovieProgress();
        };
        QVERIFY(pointOf(QStringLiteral("Episode 1")).key.isEmpty());

        // Episode 2 seeked to 40 s of 90 and stopped keeps its point.
        QTRY_VERIFY_WITH_TIMEOUT(vlc->duration() > 0, 10000);
        player->seek(40);
        QTRY_VERIFY_WITH_TIMEOUT(vlc->currentTime() >= 40000, 10000);
        QTRY_VERIFY(player->currentTime() >= 40);
        const QString watched = QStringLiteral("at %1 of %2").arg(player->currentTime()).arg(player->duration());
        player->stop();
        progress->flush(); // points are written by the store's worker
        const MovieProgress saved = pointOf(QStringLiteral("Episode 2"));
        QVERIFY2(!saved.key.isEmpty(), qPrintable(QStringList(progress->loadAll().keys()).join(' ') + ' ' + watched));
        QCOMPARE(saved.key, QStringLiteral("srv_") + host + QStringLiteral("_ep_102"));
        QVERIFY2(saved.position >= 40 && saved.position < 50, qPrintable(QString::number(saved.position)));
        QVERIFY2(std::abs(saved.duration - kEpisodeSeconds) < 2, qPrintable(QString::number(saved.duration)));

        // Played again from the sheet, it offers to resume there.
        QTRY_VERIFY_WITH_TIMEOUT(!vlc->isPlaying(), 5000);
        QTRY_VERIFY((card = visibleItem(w, "carouselCard_0")) != nullptr);
        QTest::qWait(600); // the controller's play debounce
        QTest::mouseDClick(w, Qt::LeftButton, {}, centreOf(card));
        QTRY_VERIFY(model->isEpisodePickerOpen());
        QQuickItem *second = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((second = episodeCard(w, QStringLiteral("Episode 2"))), 10000);
        QTest::qWait(600); // past the double-click interval after the sheet opened
        QTest::mouseMove(w, centreOf(second));
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(second));
        QTRY_VERIFY_WITH_TIMEOUT(player->hasPendingResume(), 10000);
        QVERIFY(std::abs(player->pendingResumePosition() - saved.position) < 1);
        QTRY_VERIFY_WITH_TIMEOUT(vlc->isPlaying(), 20000);
        UiHarness::save(UiHarness::grab(w), "series_resume_offer");
        player->stop();
    }
};

QTEST_MAIN(TestSeriesPlaying)
#include "tst_series_playing.moc"

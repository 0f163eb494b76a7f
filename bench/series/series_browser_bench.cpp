// Serves a generated Xtream catalogue of 20,000 series in 60 categories
// (loopback posters) and one series info of 20 seasons of 50 episodes,
// connects the app to it and drives the Series tab offscreen: time from the
// published list to the first frame with cards, search keystrokes (search_ms:
// the content area's and the carousel's own filter; rebuild_search_ms: the
// same with the carousel on screen built afresh for each text), the grid
// scrolled end to end, the sheet from the info reply to
// its first frame with episodes, and its episode grid scrolled end to end.
// A 1 ms heartbeat measures the longest main-thread stall. The server runs on
// a thread of its own, so its work is not counted as the app's.
#include "app/SettingsStore.h"
#include "common/BenchFrames.h"
#include "common/BenchItems.h"
#include "common/BenchStats.h"
#include "common/ServerThread.h"
#include "model/UserSource.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/NavigationState.h"
#include "ui/main/ViewSettings.h"
#include "ui/series/SeriesCarouselModel.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

using namespace kalvane;
using namespace kalvane::test;
using namespace kalvane::bench;

namespace {

constexpr int kSeries = 20000;
constexpr int kCategories = 60;
constexpr int kSeasons = 20;
constexpr int kEpisodes = 50;

QByteArray compact(const QJsonDocument &d)
{
    return d.toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    ServerThread server;
    if (!server.listening())
        return 1;
    QJsonArray categories;
    for (int c = 0; c < kCategories; ++c)
        categories.append(QJsonObject{{"category_id", QString::number(c + 1)},
                                      {"category_name", QStringLiteral("Category %1").arg(c + 1)}});
    QJsonArray series;
    for (int i = 0; i < kSeries; ++i)
        series.append(QJsonObject{{"num", i + 1},
                                  {"name", QStringLiteral("Series %1").arg(i)},
                                  {"series_id", 300000 + i},
                                  {"cover", server.baseUrl() + QStringLiteral("/cover.png?i=%1").arg(i)},
                                  {"rating", QString::number(1 + (i * 7) % 90 / 10.0)},
                                  {"releasedate", QStringLiteral("%1-05-01").arg(1990 + i % 35)},
                                  {"category_id", QString::number(1 + i % kCategories)}});
    QJsonObject episodes;
    for (int s = 1; s <= kSeasons; ++s) {
        QJsonArray list;
        for (int e = 1; e <= kEpisodes; ++e)
            list.append(QJsonObject{{"id", QString::number(s * 1000 + e)},
                                    {"episode_num", e},
                                    {"title", QStringLiteral("Episode %1").arg(e)},
                                    {"container_extension", "mp4"},
                                    {"info", QJsonObject{{"duration", "00:45:00"}, {"plot", "A plot."},
                                                         {"movie_image", server.baseUrl() + "/still.png"}}}});
        episodes.insert(QString::number(s), list);
    }
    const QByteArray seriesBody = compact(QJsonDocument(series));
    const QByteArray categoriesBody = compact(QJsonDocument(categories));
    const QByteArray infoBody =
        compact(QJsonDocument(QJsonObject{{"seasons", QJsonArray{}}, {"info", QJsonObject{{"name", "Series 0"}}},
                                          {"episodes", episodes}}));
    QImage poster(60, 90, QImage::Format_RGB32);
    poster.fill(QColor(160, 80, 220));
    QByteArray posterBytes;
    {
        QBuffer b(&posterBytes);
        b.open(QIODevice::WriteOnly);
        poster.save(&b, "PNG");
    }
    // The sheet's figure counts from the moment the server answers the info
    // request, read on the main thread.
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> replyAtNs{-1};
    server.configure([&](FixtureServer &s) {
        s.route(QStringLiteral("/player_api.php"), [&](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("get_series"))
                return Reply::json(seriesBody);
            if (action == QLatin1String("get_series_categories"))
                return Reply::json(categoriesBody);
            if (action == QLatin1String("get_series_info")) {
                replyAtNs = clock.nsecsElapsed();
                return Reply::json(infoBody);
            }
            if (action.isEmpty())
                return Reply::json(R"({"user_info":{"username":"demo","status":"Active","auth":1},"server_info":{}})");
            return Reply::json("[]");
        });
        s.setFallback([&](const RecordedRequest &) { return Reply::text(posterBytes, "image/png"); });
    });

    UiHarness h;
    h.stores().settings->setValue("hasSeenWelcomeGuide", true);
    h.stores().settings->setValue("autoTestServers", false);
    Server seeded = Server::create("Home", ServerType::m3u, QString(), QDateTime::currentDateTimeUtc());
    seeded.m3uURL = QStringLiteral("http://127.0.0.1:9/list.m3u");
    seeded.isAvailable = true;
    seeded.isConnected = true;
    h.stores().settings->setValue(QString::fromLatin1(ServerManager::serversKey),
                                  QString::fromUtf8(serversToJson({seeded}, false)));
    QTemporaryDir cache;
    h.installImageFactory(cache.filePath(QStringLiteral("posters")));
    QQuickWindow *w = h.startApp();
    if (!w)
        return 2;
    w->resize(1600, 1000);
    QTest::qWaitFor([&] { return UiHarness::findItem(w->contentItem(), "cinematicMainView") != nullptr; }, 10000);
    NavigationState::shared()->setSelectedTab(ContentTab::Series);

    qint64 lastBeat = clock.elapsed();
    qint64 maxStall = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        maxStall = std::max(maxStall, now - lastBeat);
        lastBeat = now;
    });

    // Load: from the published list to the first frame with carousel cards.
    SourceManager *sources = h.root()->sourceManager();
    double loadMs = -1;
    QElapsedTimer sincePublish;
    bool published = false;
    QObject::connect(sources, &SourceManager::seriesChanged, w, [&] {
        if (!published && sources->series().size() == kSeries) {
            published = true;
            sincePublish.start();
        }
    });
    QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
        if (published && loadMs < 0 && countNamed(w->contentItem(), QStringLiteral("carouselCard_")) > 0)
            loadMs = sincePublish.nsecsElapsed() / 1e6;
    });
    sources->switchSource(UserSource::create(
        QStringLiteral("Bench"), SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), server.baseUrl()),
        QDateTime::currentDateTimeUtc()));
    await(sources->loadContent(), 120000);
    QTest::qWaitFor([&] { return loadMs >= 0; }, 10000);
    std::fprintf(stderr, "loaded %d series\n", int(sources->series().size()));
    lastBeat = clock.elapsed();
    heartbeat.start();
    QTest::qWait(300);
    const int carouselDelegates = countNamed(w->contentItem(), QStringLiteral("carouselCard_"));

    auto *areaItem = UiHarness::find<QQuickItem>(w, "contentArea");
    auto *main = areaItem ? areaItem->property("mainModel").value<MainWindowModel *>() : nullptr;
    ContentAreaModel *area = main ? main->contentArea() : nullptr;
    if (!area)
        return 3;

    const double rssLoaded = statusMb("VmRSS:");
    // The filters alone: the content area's and a carousel model's, with no
    // series layout on screen (the Live tab shows).
    QList<double> filters;
    {
        SeriesCarouselModel probe;
        probe.setMainModel(main);
        NavigationState::shared()->setSelectedTab(ContentTab::Live);
        QTest::qWait(300);
        const QString typed = QStringLiteral("series 12");
        for (int i = 1; i <= typed.size(); ++i)
            filters << timedFrame(w, [&] { area->setSeriesSearchText(typed.left(i)); });
        for (int i = typed.size() - 1; i >= 0; --i)
            filters << timedFrame(w, [&] { area->setSeriesSearchText(typed.left(i)); });
        NavigationState::shared()->setSelectedTab(ContentTab::Series);
        QTest::qWait(300);
    }
    // Search keystrokes on screen: the filters and the carousel built afresh for the new text.
    QList<double> search;
    const QString typed = QStringLiteral("series 12");
    for (int i = 1; i <= typed.size(); ++i)
        search << timedFrame(w, [&] { area->setSeriesSearchText(typed.left(i)); });
    for (int i = typed.size() - 1; i >= 0; --i)
        search << timedFrame(w, [&] { area->setSeriesSearchText(typed.left(i)); });

    const double rssSearched = statusMb("VmRSS:");
    std::fprintf(stderr, "searched\n");
    // The grid, scrolled end to end.
    timedFrame(w, [&] { ViewSettings::shared()->setSeriesViewMode(QStringLiteral("grid")); });
    QTest::qWait(300);
    auto *grid = UiHarness::find<QQuickItem>(w, "seriesGrid");
    int gridDelegates = -1;
    int gridRows = 0;
    int gridColumns = 0;
    if (grid) {
        gridRows = int(std::ceil(grid->height() / grid->property("cellHeight").toDouble()));
        gridColumns = std::max(1, int(grid->width() / grid->property("cellWidth").toDouble()));
        scrollThrough(w, grid);
        QTest::qWait(200);
        gridDelegates = countNamed(grid, QStringLiteral("gridCell_"));
    }
    timedFrame(w, [&] { ViewSettings::shared()->setSeriesViewMode(QStringLiteral("carousel")); });
    // The carousel settles before a card is opened, as between a user's
    // clicks: its first frames finish work it leaves for later (the
    // reflection's paint), which is no part of opening the sheet.
    QTest::qWait(300);

    const double rssGrid = statusMb("VmRSS:");
    std::fprintf(stderr, "grid scrolled\n");
    // The sheet: from the info reply to the first frame with episode cards.
    double sheetMs = -1;
    QQuickItem *episodeGrid = nullptr;
    auto sheetFrame = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
        if (sheetMs >= 0 || replyAtNs < 0)
            return;
        if (!episodeGrid)
            episodeGrid = UiHarness::findItem(w->contentItem(), QStringLiteral("seriesEpisodeGrid"));
        if (episodeGrid && episodeGrid->isVisible() && delegatesOf(episodeGrid) > 0)
            sheetMs = (clock.nsecsElapsed() - replyAtNs) / 1e6;
    });
    area->chooseSeries(0);
    runUntil([&] { return sheetMs >= 0; }, 20000);
    QObject::disconnect(sheetFrame);
    int episodeDelegates = -1;
    int episodeRows = 0;
    int episodeColumns = 0;
    if (episodeGrid) {
        QTest::qWait(500);
        const double cellHeight = episodeGrid->property("cellHeight").toDouble();
        episodeRows = cellHeight > 0 ? int(std::ceil(episodeGrid->height() / cellHeight)) : 0;
        episodeColumns = episodeGrid->property("columns").toInt();
        scrollThrough(w, episodeGrid);
        QTest::qWait(200);
        episodeDelegates = delegatesOf(episodeGrid);
    }
    main->closeEpisodePicker();
    QTest::qWait(300);
    heartbeat.stop();

    std::printf("series=%d load_ms=%.1f search_ms=%.2f carousel_delegates=%d grid_delegates=%d sheet_ms=%.1f "
                "episode_delegates=%d max_stall_ms=%lld peak_rss_mb=%.0f (rebuild_search_ms=%.2f "
                "grid_rows_visible=%d grid_columns=%d episode_rows_visible=%d episode_columns=%d rss_mb_loaded=%.0f "
                "searched=%.0f grid=%.0f)\n",
                int(sources->series().size()), loadMs, median(filters), carouselDelegates, gridDelegates, sheetMs,
                episodeDelegates, maxStall, peakRssMb(), median(search), gridRows, gridColumns, episodeRows,
                episodeColumns, rssLoaded, rssSearched, rssGrid);
    return 0;
}

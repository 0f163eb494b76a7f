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
#include "providers/http/NetworkManager.h"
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
#include "ui/series/SeriesSheetModel.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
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
    // The worst stall of each phase, printed on stderr: which step carries it.
    const char *phase = "settle";
    QList<std::pair<const char *, qint64>> phaseStalls;
    // With PERF_CTL naming the control fifo of a `perf record -D -1
    // --control fifo:…` around this program, only the phase named
    // PERF_PHASE is sampled.
    QFile perfControl(qEnvironmentVariable("PERF_CTL"));
    if (!perfControl.fileName().isEmpty() && !perfControl.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        std::fprintf(stderr, "series_browser_bench: cannot open %s\n", qPrintable(perfControl.fileName()));
    const QByteArray sampledPhase = qgetenv("PERF_PHASE");
    auto enterPhase = [&](const char *name) {
        phase = name;
        phaseStalls.append({name, 0});
        if (perfControl.isOpen())
            perfControl.write(sampledPhase == name ? "enable\n" : "disable\n");
    };
    enterPhase("settle");
    QTimer heartbeat;
    heartbeat.setInterval(1);
    // With BENCH_TRACE set, each stall over 25 ms is printed with the frame
    // stages that fell in it.
    const bool trace = qEnvironmentVariableIsSet("BENCH_TRACE");
    QList<std::pair<const char *, qint64>> stages;
    auto stage = [&](const char *what) {
        if (trace && heartbeat.isActive())
            stages.append({what, clock.nsecsElapsed() / 1000});
    };
    QObject::connect(w, &QQuickWindow::afterAnimating, w, [&] { stage("polished"); });
    QObject::connect(w, &QQuickWindow::afterSynchronizing, w, [&] { stage("synced"); });
    QObject::connect(w, &QQuickWindow::afterRendering, w, [&] { stage("rendered"); });
    QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] { stage("swapped"); });
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        maxStall = std::max(maxStall, now - lastBeat);
        phaseStalls.last().second = std::max(phaseStalls.last().second, now - lastBeat);
        if (trace && now - lastBeat > 25) {
            QString line;
            for (const auto &[what, us] : stages)
                if (us >= lastBeat * 1000)
                    line += QStringLiteral(" %1@%2").arg(QLatin1String(what)).arg((us - lastBeat * 1000) / 1000.0, 0, 'f', 1);
            std::fprintf(stderr, "stall %lld ms in %s:%s\n", now - lastBeat, phase, qPrintable(line));
        }
        stages.clear();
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
        enterPhase("filters");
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
    enterPhase("search");
    QList<double> search;
    const QString typed = QStringLiteral("series 12");
    for (int i = 1; i <= typed.size(); ++i)
        search << timedFrame(w, [&] { area->setSeriesSearchText(typed.left(i)); });
    for (int i = typed.size() - 1; i >= 0; --i)
        search << timedFrame(w, [&] { area->setSeriesSearchText(typed.left(i)); });

    const double rssSearched = statusMb("VmRSS:");
    std::fprintf(stderr, "searched\n");
    // The grid, scrolled end to end.
    enterPhase("grid_switch");
    timedFrame(w, [&] { ViewSettings::shared()->setSeriesViewMode(QStringLiteral("grid")); });
    QTest::qWait(300);
    auto *grid = UiHarness::find<QQuickItem>(w, "seriesGrid");
    int gridDelegates = -1;
    int gridRows = 0;
    int gridColumns = 0;
    if (grid) {
        gridRows = int(std::ceil(grid->height() / grid->property("cellHeight").toDouble()));
        gridColumns = std::max(1, int(grid->width() / grid->property("cellWidth").toDouble()));
        enterPhase("grid_scroll");
        scrollThrough(w, grid);
        QTest::qWait(200);
        gridDelegates = countNamed(grid, QStringLiteral("gridCell_"));
    }
    enterPhase("carousel_switch");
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
    // The sheet's timeline from the reply: model filled, frame stages.
    QList<std::pair<QString, qint64>> sheetEvents;
    auto mark = [&](const char *what) {
        if (sheetMs < 0 && replyAtNs >= 0)
            sheetEvents.append({QLatin1String(what), clock.nsecsElapsed() - replyAtNs});
    };
    QList<QMetaObject::Connection> marks;
    // A frame polishes its items before it animates.
    marks << QObject::connect(w, &QQuickWindow::afterAnimating, w, [&] { mark("polished"); });
    marks << QObject::connect(w, &QQuickWindow::afterSynchronizing, w, [&] { mark("synced"); });
    marks << QObject::connect(w, &QQuickWindow::afterRendering, w, [&] { mark("rendered"); });
    enterPhase("sheet_open");
    area->chooseSeries(0);
    if (QNetworkAccessManager *net = sharedNetworkAccessManager())
        marks << QObject::connect(net, &QNetworkAccessManager::finished, w, [&] { mark("reply_read"); });
    for (SeriesSheetModel *opening : w->findChildren<SeriesSheetModel *>()) {
        if (!opening->isOpen())
            continue;
        marks << QObject::connect(opening, &SeriesSheetModel::seasonsChanged, w, [&] { mark("seasons"); });
        marks << QObject::connect(opening, &SeriesSheetModel::selectionChanged, w, [&] { mark("selected"); });
    }
    runUntil([&] { return sheetMs >= 0; }, 20000);
    QObject::disconnect(sheetFrame);
    for (const auto &c : marks)
        QObject::disconnect(c);
    {
        QString line;
        for (const auto &[what, ns] : sheetEvents)
            line += QStringLiteral(" %1@%2").arg(what).arg(ns / 1e6, 0, 'f', 1);
        std::fprintf(stderr, "sheet timeline (ms after reply):%s\n", qPrintable(line));
    }
    enterPhase("sheet_settle");
    int episodeDelegates = -1;
    int episodeRows = 0;
    int episodeColumns = 0;
    if (episodeGrid) {
        QTest::qWait(500);
        const double cellHeight = episodeGrid->property("cellHeight").toDouble();
        episodeRows = cellHeight > 0 ? int(std::ceil(episodeGrid->height() / cellHeight)) : 0;
        episodeColumns = episodeGrid->property("columns").toInt();
        enterPhase("sheet_scroll");
        scrollThrough(w, episodeGrid);
        QTest::qWait(200);
        episodeDelegates = delegatesOf(episodeGrid);
    }
    enterPhase("sheet_close");
    main->closeEpisodePicker();
    QTest::qWait(300);
    heartbeat.stop();
    {
        QString line;
        for (const auto &[name, ms] : phaseStalls)
            line += QStringLiteral(" %1=%2").arg(QLatin1String(name)).arg(ms);
        std::fprintf(stderr, "worst stall per phase (ms):%s\n", qPrintable(line));
    }

    std::printf("series=%d load_ms=%.1f search_ms=%.2f carousel_delegates=%d grid_delegates=%d sheet_ms=%.1f "
                "episode_delegates=%d max_stall_ms=%lld peak_rss_mb=%.0f (rebuild_search_ms=%.2f "
                "grid_rows_visible=%d grid_columns=%d episode_rows_visible=%d episode_columns=%d rss_mb_loaded=%.0f "
                "searched=%.0f grid=%.0f)\n",
                int(sources->series().size()), loadMs, median(filters), carouselDelegates, gridDelegates, sheetMs,
                episodeDelegates, maxStall, peakRssMb(), median(search), gridRows, gridColumns, episodeRows,
                episodeColumns, rssLoaded, rssSearched, rssGrid);
    return 0;
}

// Serves a generated Xtream catalogue of 20,000 movies in 60 categories
// (ratings, loopback posters, movie info with genres), connects the app to it
// and drives the Movies tab offscreen: time from the published list to the
// first frame with cards, search keystrokes, the genre filter, the rating
// sort, batches of five arriving entries, scrolling the grid end to end.
// A 1 ms heartbeat measures the longest main-thread stall.
#include "common/BenchFrames.h"
#include "common/BenchItems.h"
#include "common/BenchStats.h"
#include "app/SettingsStore.h"
#include "model/UserSource.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "sources/VodEnrichmentStore.h"
#include "support/FixtureServer.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/NavigationState.h"
#include "ui/movies/MovieToolbarModel.h"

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
#include <cstdio>

using namespace kalvane;
using namespace kalvane::test;
using namespace kalvane::bench;

namespace {

// The load timer further down starts only when the published list holds exactly this many movies,
// so an entry lost on the way leaves load_ms at -1.
constexpr int kMovies = 20000;
constexpr int kCategories = 60;
// The info route and the store fills all pick a genre with i % 8, so the count of eight names here
// and that divisor must change together.
const char *kGenres[] = {"Action", "Drama", "Comedy", "Thriller", "Sci-Fi", "Horror", "Crime", "Animation"};

QByteArray compact(const QJsonDocument &d)
{
    return d.toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen while QGuiApplication is constructed, so this must be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // The catalogue.
    QJsonArray categories;
    for (int c = 0; c < kCategories; ++c)
        categories.append(QJsonObject{{"category_id", QString::number(c + 1)},
                                      {"category_name", QStringLiteral("Category %1").arg(c + 1)}});
    // The server listens before the movies are built because each stream_icon embeds its base URL.
    FixtureServer server;
    if (!server.listen())
        return 1;
    QImage poster(60, 90, QImage::Format_RGB32);
    poster.fill(QColor(200, 120, 40));
    QByteArray posterBytes;
    {
        // The one encoded PNG answers every poster request. The movies still have distinct URLs
        // through ?i=, so each asks for a poster of its own.
        QBuffer b(&posterBytes);
        b.open(QIODevice::WriteOnly);
        poster.save(&b, "PNG");
    }
    QJsonArray movies;
    // Ratings step through 1.0 to 9.9: for movie 13, 13 * 7 = 91, 91 % 90 = 1, and 1 + 1 / 10.0
    // gives 1.1. The same movie gets stream_id 100013 and category 14. The info route and the
    // store entries rebuild these ids from 100000 + i, so the offset must stay the same in all of
    // them.
    for (int i = 0; i < kMovies; ++i)
        movies.append(QJsonObject{{"num", i + 1},
                                  {"name", QStringLiteral("Movie %1").arg(i)},
                                  {"stream_type", "movie"},
                                  {"stream_id", 100000 + i},
                                  {"stream_icon", server.baseUrl() + QStringLiteral("/poster.png?i=%1").arg(i)},
                                  {"rating", QString::number(1 + (i * 7) % 90 / 10.0)},
                                  {"category_id", QString::number(1 + i % kCategories)},
                                  {"container_extension", "mp4"}});
    // Serialized once up front, so answering a request does not turn 20,000 objects into JSON
    // again during the load.
    const QByteArray moviesBody = compact(QJsonDocument(movies));
    const QByteArray categoriesBody = compact(QJsonDocument(categories));
    // One path serves the whole API and the action parameter selects the reply. A request without
    // an action gets the account details, and an unlisted action gets an empty array.
    server.route(QStringLiteral("/player_api.php"), [&](const RecordedRequest &r) {
        const QString action = r.queryValue(QStringLiteral("action"));
        if (action == QLatin1String("get_vod_streams"))
            return Reply::json(moviesBody);
        if (action == QLatin1String("get_vod_categories"))
            return Reply::json(categoriesBody);
        if (action == QLatin1String("get_vod_info")) {
            // Undoes the stream_id offset: vod_id 100013 gives 13, and 13 % 8 = 5 selects
            // "Horror".
            const int i = r.queryValue(QStringLiteral("vod_id")).toInt() - 100000;
            return Reply::json(compact(QJsonDocument(QJsonObject{
                {"info", QJsonObject{{"genre", QString::fromLatin1(kGenres[i % 8]) + ", Adventure"},
                                     {"plot", QStringLiteral("Plot %1").arg(i)}}}})));
        }
        if (action.isEmpty())
            return Reply::json(R"({"user_info":{"username":"demo","status":"Active","auth":1},"server_info":{}})");
        return Reply::json("[]");
    });
    server.setFallback([&](const RecordedRequest &) { return Reply::text(posterBytes, "image/png"); });

    // The app, opened on the main window.
    UiHarness h;
    // These settings and the seeded server are stored before startApp, so they are in place when
    // the app starts.
    h.stores().settings->setValue("hasSeenWelcomeGuide", true);
    h.stores().settings->setValue("autoTestServers", false);
    Server seeded = Server::create("Home", ServerType::m3u, QString(), QDateTime::currentDateTimeUtc());
    seeded.m3uURL = QStringLiteral("http://127.0.0.1:9/list.m3u");
    seeded.isAvailable = true;
    seeded.isConnected = true;
    h.stores().settings->setValue(QString::fromLatin1(ServerManager::serversKey),
                                  QString::fromUtf8(serversToJson({seeded}, false)));
    // A fresh directory for each run, so no poster from an earlier run is in the cache.
    QTemporaryDir cache;
    h.installImageFactory(cache.filePath(QStringLiteral("posters")));
    QQuickWindow *w = h.startApp();
    if (!w)
        return 2;
    w->resize(1600, 1000);
    QTest::qWaitFor([&] { return UiHarness::findItem(w->contentItem(), "cinematicMainView") != nullptr; }, 10000);
    NavigationState::shared()->setSelectedTab(ContentTab::Movies);

    // The heartbeat.
    QElapsedTimer clock;
    clock.start();
    qint64 lastBeat = clock.elapsed();
    qint64 maxStall = 0;
    qint64 phaseStall = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    // The timer can fire only when the event loop gets a turn, so the gap between two beats shows
    // how long the main thread was held. Beats at 100 and 141 ms record 41 ms, the timer's own 1
    // ms interval included. maxStall keeps the worst of the whole run, while phaseStall starts
    // again at each phase.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        maxStall = std::max(maxStall, now - lastBeat);
        phaseStall = std::max(phaseStall, now - lastBeat);
        lastBeat = now;
    });

    // Load: from the published list to the first frame with carousel cards.
    SourceManager *sources = h.root()->sourceManager();
    double loadMs = -1;
    QElapsedTimer sincePublish;
    bool published = false;
    // Connected before switchSource, so the first full list cannot be missed. The published flag
    // latches, so later changes to the list do not restart the timer.
    QObject::connect(sources, &SourceManager::moviesChanged, w, [&] {
        if (!published && sources->movies().size() == kMovies) {
            published = true;
            sincePublish.start();
        }
    });
    // Once loadMs is set, the test stops before countNamed, so later frames do not pay for a walk
    // through the item tree.
    QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
        if (published && loadMs < 0 && bench::countNamed(w->contentItem(), QStringLiteral("carouselCard_")) > 0)
            loadMs = sincePublish.nsecsElapsed() / 1e6;
    });
    sources->switchSource(UserSource::create(
        QStringLiteral("Bench"), SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), server.baseUrl()),
        QDateTime::currentDateTimeUtc()));
    // The load may finish before its cards are drawn, so a second wait follows for the frame
    // handler to set loadMs. If no card shows in time, loadMs stays -1 and is printed so.
    await(sources->loadContent(), 120000);
    QTest::qWaitFor([&] { return loadMs >= 0; }, 10000);
    // Stalls are measured from here on: the load itself parses on a worker.
    lastBeat = clock.elapsed();
    // The beat time has just been reset; without that the first beat would count the whole load as
    // one stall.
    heartbeat.start();
    QTest::qWait(300);
    const int carouselDelegates = bench::countNamed(w->contentItem(), QStringLiteral("carouselCard_"));

    auto *toolbarItem = UiHarness::find<QQuickItem>(w, "MovieCarouselToolbar");
    // The toolbar's model is driven directly, without mouse or key events. A missing item or a
    // property of another type both give null, which ends the run with code 3.
    auto *toolbar = toolbarItem ? toolbarItem->property("model").value<MovieToolbarModel *>() : nullptr;
    if (!toolbar)
        return 3;

    // Each phase's memory and longest stall, to find where a stall comes from.
    auto phase = [&](const char *name) {
        // Called at the end of a phase, so the name labels the work just done. The reset that
        // follows gives the next phase a clean maximum.
        std::fprintf(stderr, "%s: rss %.0f MB, stall %lld ms\n", name, statusMb("VmRSS:"), phaseStall);
        phaseStall = 0;
    };
    phase("loaded");
    // Search keystrokes.
    QList<double> search;
    const QString typed = QStringLiteral("movie 12");
    // "movie 12" has 8 characters: 8 samples while typing and 8 while deleting. The last one sets
    // an empty text, so the later phases start without a search.
    for (int i = 1; i <= typed.size(); ++i)
        search << timedFrame(w, [&] { toolbar->setSearchText(typed.left(i)); });
    for (int i = typed.size() - 1; i >= 0; --i)
        search << timedFrame(w, [&] { toolbar->setSearchText(typed.left(i)); });

    phase("searched");
    // Batches of five entries arriving while the genre list is open.
    VodEnrichmentStore *store = VodEnrichmentStore::shared();
    toolbar->setShowGenrePopover(true);
    QList<double> enrich;
    // Fills movies 0 to 199, five per timed frame. The loops that follow take 200 to 399 and then
    // the rest, so each movie gets its entry once.
    for (int b = 0; b < 40; ++b) {
        enrich << timedFrame(w, [&] {
            for (int k = 0; k < 5; ++k) {
                const int i = b * 5 + k;
                store->setEntry(QString::number(100000 + i),
                                VodEnrichment{{QString::fromLatin1(kGenres[i % 8]), QStringLiteral("Adventure")},
                                              QStringLiteral("Plot")});
            }
        });
    }
    phase("batches");
    // More batches while a genre is shown: each entry may add its movie to
    // the shown list.
    toolbar->chooseGenre(QStringLiteral("Drama"));
    QList<double> genreEnrich;
    // A batch holds at most one Drama movie, as Drama is index 1 of 8. Batch 40 covers movies 200
    // to 204 and 201 % 8 = 1 matches; batch 42 covers 210 to 214 and has none.
    for (int b = 40; b < 80; ++b) {
        genreEnrich << timedFrame(w, [&] {
            for (int k = 0; k < 5; ++k) {
                const int i = b * 5 + k;
                store->setEntry(QString::number(100000 + i),
                                VodEnrichment{{QString::fromLatin1(kGenres[i % 8]), QStringLiteral("Adventure")},
                                              QStringLiteral("Plot")});
            }
        });
    }
    // Undoes the genre choice through the same frame helper, but the time is not kept as a sample.
    timedFrame(w, [&] { toolbar->chooseGenre(QVariant()); });
    phase("batches, genre shown");
    toolbar->setShowGenrePopover(false);
    // Every movie fetched, then the genre filter. The entries come as the
    // store's batches bring them, five at a time with the event loop running
    // in between, not all in one turn of it.
    for (int i = 400; i < kMovies; ++i) {
        store->setEntry(QString::number(100000 + i),
                        VodEnrichment{{QString::fromLatin1(kGenres[i % 8]), QStringLiteral("Adventure")}, {}});
        // 400 is a multiple of five, so with batches of five the first one ends at 404. Without
        // these turns of the event loop the heartbeat could not fire, and the whole fill would
        // show as a single stall.
        if (i % VodEnrichmentStore::kBatchSize == VodEnrichmentStore::kBatchSize - 1)
            QCoreApplication::processEvents();
    }
    phase("all entries");
    QList<double> genre;
    // With an entry for every movie, each genre matches 20,000 / 8 = 2,500 of them. The choices
    // follow one another directly, so each sample goes from one filtered list to another, except
    // the first.
    for (const char *g : {"Drama", "Action", "Horror", "Comedy", "Crime"})
        genre << timedFrame(w, [&] { toolbar->chooseGenre(QString::fromLatin1(g)); });
    timedFrame(w, [&] { toolbar->chooseGenre(QVariant()); });
    phase("genres");
    // Rating sort (the rating button) and back.
    QList<double> sort;
    // Only the click is sampled. The step back is left untimed, so that each of the three clicks
    // starts from the same state.
    for (int k = 0; k < 3; ++k) {
        sort << timedFrame(w, [&] { toolbar->clickRatingButton(); });
        timedFrame(w, [&] { toolbar->chooseRatingBucket(QVariant()); });
    }

    phase("sorted");
    // The grid, scrolled end to end.
    timedFrame(w, [&] { toolbar->selectViewMode(QStringLiteral("grid")); });
    QTest::qWait(300);
    phase("grid shown");
    auto *grid = UiHarness::find<QQuickItem>(w, "movieGrid");
    int gridDelegates = -1;
    int visibleRows = 0;
    int columns = 0;
    // Without a grid, gridDelegates stays -1, which cannot be mistaken for a grid that holds no
    // cells.
    if (grid) {
        const double cellHeight = grid->property("cellHeight").toDouble();
        // Rounded up because a partly visible row needs cells too: a grid 3.2 cells high shows 4
        // rows. Columns are rounded down instead, with at least one.
        visibleRows = int(std::ceil(grid->height() / cellHeight));
        scrollThrough(w, grid);
        QTest::qWait(200);
        columns = std::max(1, int(grid->width() / grid->property("cellWidth").toDouble()));
        // Counted after the scroll, so cells that were created on the way and kept alive show up.
        // Compare it with visible rows times columns.
        gridDelegates = bench::countNamed(grid, QStringLiteral("gridCell_"));
    }
    phase("grid scrolled");
    timedFrame(w, [&] { toolbar->selectViewMode(QStringLiteral("carousel")); });
    heartbeat.stop();
    phase("carousel");

    // The timings are medians, so one odd frame does not move them, while max_stall_ms is the
    // worst gap since the load ended. Phase details went to stderr, which leaves this single line
    // on stdout.
    std::printf("movies=%d load_ms=%.1f search_ms=%.2f genre_ms=%.2f sort_ms=%.2f enrich_ms=%.2f genre_enrich_ms=%.2f "
                "max_stall_ms=%lld "
                "carousel_delegates=%d grid_delegates=%d grid_rows_visible=%d grid_columns=%d peak_rss_mb=%.0f\n",
                int(sources->movies().size()), loadMs, bench::median(search), bench::median(genre), bench::median(sort), bench::median(enrich),
                bench::median(genreEnrich),
                maxStall, carouselDelegates, gridDelegates, visibleRows, columns, bench::peakRssMb());
    return 0;
}

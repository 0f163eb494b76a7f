// Opens the guide for 1,000 matching channels of one group over a 14-day
// guide put in the guide service's disk cache, scrolls it row by row and
// across the day, and jumps to now from another day. Each step is timed
// from the position change to the end of that frame's scene-graph sync.
#include "app/SettingsStore.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"
#include "support/FakeClock.h"
#include "support/FixtureServer.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/guide/EPGScreenModel.h"
#include "ui/guide/EPGTimelineViewModel.h"

#include <QGuiApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Measures the guide view end to end in one process: main lays out a cache directory, a loopback
// server and a fixed clock before the harness builds the app's root, loads one source, and then
// drives the window by hand. Two lambdas carry the timing: frame() forces a repaint and waits for
// its sync, and step() wraps it with a position change and collects the time. They share
// stepTimer, synced and syncedAtNs with a handler on the window's afterSynchronizing signal.
// Memory is sampled by a timer, which fires while events are being processed. The figures end up
// on one printed line.
double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The kernel gives the value in kB after the label, so "VmRSS:   204800 kB" comes out as
        // 200. An unreadable file or an absent label gives 0, which leaves a running maximum as it
        // was.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Walks the visual tree below an item, the item itself included, and counts those whose object
// name is in the set. Visibility is not looked at, so hidden delegates that are still in the tree
// count too.
int countItems(QQuickItem *item, const QSet<QString> &names)
{
    int n = names.contains(item->objectName()) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += countItems(child, names);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <guide.xml> [channels]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    // Both variables are set before the application object exists: the platform plugin is picked
    // in its constructor, and the cache directory is asked for further down. The temporary home
    // also keeps the run away from the user's own cache.
    qputenv("XDG_CACHE_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The path becomes the target of a symbolic link in another directory, where a relative one
    // would be resolved against the link's place.
    const QString guidePath = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int channels = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;

    double peak = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, rssMb()); });
    sampler.start(20);

    // Channels on a loopback Xtream server, all in one group.
    FixtureServer server;
    if (!server.listen())
        return 1;
    QJsonArray streams;
    // Stream ids start at 1 and guide ids at 0: the first item has stream_id 1 and epg_channel_id
    // "ch0.example".
    for (int i = 0; i < channels; ++i)
        streams.append(QJsonObject{{"num", i + 1}, {"name", QStringLiteral("Kanal %1 HD").arg(i)}, {"stream_type", "live"},
                                   {"stream_id", i + 1}, {"epg_channel_id", QStringLiteral("ch%1.example").arg(i)},
                                   {"category_id", "1"}});
    const QByteArray streamsJson = QJsonDocument(streams).toJson(QJsonDocument::Compact);
    // A request without an action is the login. Actions not named here, such as those for films
    // and series, get an empty list, so the load consists of the live channels.
    server.route(QStringLiteral("/player_api.php"), [&](const RecordedRequest &r) {
        const QString action = r.queryValue(QStringLiteral("action"));
        if (action.isEmpty())
            return Reply::json("{\"user_info\":{\"username\":\"b\",\"status\":\"Active\",\"auth\":1}}");
        if (action == QLatin1String("get_live_categories"))
            return Reply::json("[{\"category_id\":\"1\",\"category_name\":\"Bench\"}]");
        if (action == QLatin1String("get_live_streams"))
            return Reply::json(streamsJson);
        return Reply::json("[]");
    });

    // Now is pinned to 14:37 UTC on 5 March 2026. The guide file has to cover that day and the
    // days before it that the jump at the end visits.
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 37), Qt::UTC));
    UiHarness h;
    h.setClock(&clock);
    TempStores &stores = h.stores();
    // The guide in the disk cache, fresh.
    const QString serverURL = server.baseUrl();
    // The cache key is derived from the server's address, so the server has to be listening before
    // the cache files can be named.
    const QString cacheDir = EPGService::defaultCacheDirectory();
    QDir().mkpath(cacheDir);
    const QString key = QString::number(EPGService::cacheKey(serverURL));
    // A link spares copying a large guide into the cache.
    QFile::link(guidePath, cacheDir + QStringLiteral("/epg_") + key + QStringLiteral(".xml"));
    QFile meta(cacheDir + QStringLiteral("/epg_") + key + QStringLiteral(".meta"));
    meta.open(QIODevice::WriteOnly);
    // The save time comes from the fake clock, not the system's, so the entry has no age by the
    // clock the app is given. The size is that of the guide itself, not of the link.
    meta.write(QJsonDocument(QJsonObject{{"savedAt", double(clock.now().toSecsSinceEpoch())},
                                         {"size", double(QFileInfo(guidePath).size())}})
                   .toJson());
    meta.close();

    stores.settings->setValue(QStringLiteral("appTheme"), QStringLiteral("dark"));
    h.createRoot();
    SourceManager *sources = h.root()->sourceManager();
    EPGService *epg = h.root()->epgService();
    sources->switchSource(UserSource::create(QStringLiteral("Bench"),
                                             SourceType::xtream(QStringLiteral("b"), QStringLiteral("p"), serverURL),
                                             clock.now()));
    test::await(sources->loadContent(), 120000);
    QElapsedTimer wait;
    wait.start();
    // The guide becomes ready on its own schedule, possibly after the channels. processEvents
    // returns at once when nothing is pending, so this loop spins instead of sleeping.
    while (!epg->isReady() && wait.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!epg->isReady()) {
        std::fprintf(stderr, "guide did not load\n");
        return 1;
    }
    const qint64 programmes = epg->programs().programmeCount();

    // Open the guide.
    QQuickWindow *window = h.show("import QtQuick\nimport Kalvane\nEPGTimelineView { groupName: \"Bench\" }\n",
                                  QSize(1280, 800));
    // A step ends with the sync itself; the software renderer of the
    // offscreen platform paints the whole window after it, in the same pass.
    std::atomic<bool> synced = false;
    QElapsedTimer stepTimer;
    std::atomic<qint64> syncedAtNs = 0;
    // A direct connection runs the handler in the emitting thread at the moment of the sync; a
    // queued one would add its delivery delay to the time. That thread may be a render thread,
    // hence the atomics.
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] {
            // The time is stored before the flag is raised, so whoever sees synced also finds the
            // time that belongs to it. Outside a step the timer is invalid and the last time
            // stays.
            if (stepTimer.isValid())
                syncedAtNs = stepTimer.nsecsElapsed();
            synced = true;
        },
        Qt::DirectConnection);
    auto *view = UiHarness::find<QQuickItem>(window, QStringLiteral("epgTimelineView"));
    auto *screen = view->property("screen").value<EPGScreenModel *>();
    EPGTimelineViewModel *vm = EPGTimelineViewModel::shared();
    QElapsedTimer openTimer;
    // open_ms runs from here, after show() has returned, to the end of the first forced frame with
    // its deferred deletions.
    openTimer.start();
    // The end is stamped when the results arrive: the pass of the event loop
    // that delivers them may go on to render the window's first frame.
    QElapsedTimer matchTimer;
    double matchMs = 0;
    // Matching may have begun inside show(). If it is already over by now, the timer stays invalid
    // and match_ms is printed as 0.
    if (vm->isComputingChannels())
        matchTimer.start();
    auto matched = QObject::connect(vm, &EPGTimelineViewModel::isComputingChannelsChanged, vm, [&] {
        if (!vm->isComputingChannels() && matchTimer.isValid())
            matchMs = double(matchTimer.nsecsElapsed()) / 1e6;
    });
    while (vm->isComputingChannels())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(matched);
    // The steps are driven from here, outside any event loop, where Qt never
    // runs deferred deletions by itself; the application's loop runs them
    // after each event. Run them as part of the frame, as that loop would.
    auto frame = [&] {
        // The flag is cleared before the repaint is asked for, so a sync from an earlier frame
        // cannot end the wait. After 5 s without one the wait gives up and the run goes on.
        synced = false;
        window->update();
        QElapsedTimer t;
        t.start();
        while (!synced && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    frame();
    const double openMs = double(openTimer.nsecsElapsed()) / 1e6;
    if (screen->contentState() != QLatin1String("grid")) {
        std::fprintf(stderr, "no grid (%s)\n", qPrintable(screen->contentState()));
        return 1;
    }
    QTest::qWait(800); // the scroll to now
    // The baseline is taken with the grid open and settled. Resetting the peak drops what loading
    // and matching needed, so the peak printed covers scrolling and the day jump.
    const double base = rssMb();
    peak = base;

    auto *rows = UiHarness::find<QQuickItem>(window, QStringLiteral("epgRows"));
    const QSet<QString> names{QStringLiteral("epgRow"), QStringLiteral("epgCell"), QStringLiteral("epgChannelCell")};
    int delegatesMax = 0;
    QList<double> steps;
    auto step = [&](const char *property, double value) {
        // The timer starts before the property is set because bindings and delegate creation can
        // run inside that call. It is invalidated after the frame, so later syncs leave syncedAtNs
        // alone, and the item count falls outside the timed part.
        stepTimer.start();
        rows->setProperty(property, value);
        frame();
        steps.append(double(syncedAtNs.load()) / 1e6);
        stepTimer.invalidate();
        delegatesMax = std::max(delegatesMax, countItems(window->contentItem(), names));
    };
    const double maxY = std::max(0.0, rows->property("contentHeight").toDouble() - rows->height());
    const double maxX = std::max(0.0, rows->property("contentWidth").toDouble() - rows->width());
    // The last stride rarely lands on the end, so the end gets a step of its own. With maxY 400
    // the positions are 0, 156, 312, 400, then 400, 244, 88 and 0.
    for (double y = 0; y <= maxY; y += 156)
        step("contentY", y);
    step("contentY", maxY);
    for (double y = maxY; y >= 0; y -= 156)
        step("contentY", y);
    step("contentY", 0);
    for (double x = 0; x <= maxX; x += 120)
        step("contentX", x);
    for (double x = maxX; x >= 0; x -= 120)
        step("contentX", x);

    // Another day, then Now.
    screen->shiftDay(-2);
    while (screen->contentState() != QLatin1String("grid"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // The other day is drawn before the clock starts, so its work is not charged to the jump.
    frame();
    QElapsedTimer jump;
    jump.start();
    screen->jumpToNow();
    while (screen->contentState() != QLatin1String("grid"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    frame();
    const double jumpMs = double(jump.nsecsElapsed()) / 1e6;
    peak = std::max(peak, rssMb());

    std::sort(steps.begin(), steps.end());
    // With 200 steps the index is 190, the 191st fastest; the minimum keeps the index inside the
    // list.
    const double p95 = steps.isEmpty() ? 0 : steps.at(std::min<qsizetype>(steps.size() - 1, qsizetype(steps.size() * 0.95)));
    const double maxStep = steps.isEmpty() ? 0 : steps.last();
    std::printf("channels=%d programmes=%lld match_ms=%.1f open_ms=%.1f scroll_step_p95_ms=%.2f scroll_step_max_ms=%.2f "
                "jump_now_ms=%.1f delegates_max=%d base_rss_mb=%.0f peak_rss_mb=%.0f\n",
                channels, programmes, matchMs, openMs, p95, maxStep, jumpMs, delegatesMax, base, peak);
    delete window;
    return 0;
}

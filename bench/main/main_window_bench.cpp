// The main window over a large catalogue in a real window: how long the
// content area's recomputes take, and how long a tab switch, a keystroke
// and scrolling take to reach the screen.
#include "common/BenchStats.h"
#include "common/CatalogueServer.h"
#include "root/AppRoot.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "support/UiHarness.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/NavigationState.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <algorithm>
#include <cstdio>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>
#include <QWheelEvent>
#include <malloc.h>
#include <time.h>

using namespace kalvane;
using namespace kalvane::test;

namespace {

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

double cpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Frame swaps of a window, timed on whichever thread presents them.
class FrameClock
{
public:
    explicit FrameClock(QQuickWindow *window) : m_window(window)
    {
        m_clock.start();
        // The stages of the shown frame: animations done on this thread,
        // then polish here, sync (this thread blocked), render and swap.
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [this] {
            if (m_armed.load() && !m_synced.load())
                m_stage[Animated] = m_clock.nsecsElapsed();
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [this] {
            if (m_armed.load() && !m_synced.load()) {
                m_stage[SyncStart] = m_clock.nsecsElapsed();
                m_synced.store(true);
            }
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [this] {
            if (m_synced.load() && !m_shown.load())
                m_stage[Synced] = m_clock.nsecsElapsed();
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterRendering, window, [this] {
            if (m_synced.load() && !m_shown.load())
                m_stage[Rendered] = m_clock.nsecsElapsed();
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_swaps.push_back(now);
            }
            if (m_synced.load() && !m_shown.load()) {
                m_stage[Swapped] = now;
                m_shown.store(true);
            }
        }, Qt::DirectConnection);
    }

    // The last toShownFrame's stages in milliseconds: to the frame's start
    // (its animations), polish, sync, render, swap.
    QString stages() const
    {
        auto ms = [&](qint64 from, qint64 to) { return from && to ? (to - from) / 1e6 : -1.0; };
        return QStringLiteral("wait %1, polish %2, sync %3, render %4, swap %5")
            .arg(ms(m_changed, m_stage[Animated]), 0, 'f', 1)
            .arg(ms(m_stage[Animated], m_stage[SyncStart]), 0, 'f', 1)
            .arg(ms(m_stage[SyncStart], m_stage[Synced]), 0, 'f', 1)
            .arg(ms(m_stage[Synced], m_stage[Rendered]), 0, 'f', 1)
            .arg(ms(m_stage[Rendered], m_stage[Swapped]), 0, 'f', 1);
    }

    qint64 now() const { return m_clock.nsecsElapsed(); }

    // Milliseconds from the start of `action` to the swap of the first frame
    // synchronised after it (the first frame that can show its result).
    double toShownFrame(const std::function<void()> &action)
    {
        m_synced.store(false);
        m_shown.store(false);
        for (auto &t : m_stage)
            t = 0;
        const qint64 start = now();
        action();
        m_changed = now();
        m_armed.store(true);
        m_window->update();
        waitFor([&] { return m_shown.load(); }, 10000);
        m_armed.store(false);
        return (now() - start) / 1e6;
    }

    // Swap times (ns) between `from` and `to`.
    std::vector<qint64> swapsBetween(qint64 from, qint64 to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<qint64> out;
        for (qint64 t : m_swaps)
            if (t >= from && t <= to)
                out.push_back(t);
        return out;
    }

private:
    QQuickWindow *m_window;
    QElapsedTimer m_clock;
    std::mutex m_mutex;
    std::vector<qint64> m_swaps;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_synced{false};
    std::atomic<bool> m_shown{false};
    enum Stage { Animated, SyncStart, Synced, Rendered, Swapped, StageCount };
    std::atomic<qint64> m_stage[StageCount] = {};
    qint64 m_changed = 0;
};

// Turns the mouse wheel one notch at a time over `item`, a notch every
// `everyMs`, while the window keeps presenting frames; returns the longest
// time between two frames from the first notch until the last notch's
// animation has ended, or -1 when the scrolling moved nothing.
double scrollGapMax(QQuickWindow *window, FrameClock &frames, QQuickItem *item, int notches, int everyMs,
                    const std::function<int()> &position)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const int before = position();
    const qint64 start = frames.now();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < notches; ++i) {
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
        waitFor([&] { return t.elapsed() >= qint64(i + 1) * everyMs; }, everyMs * 2);
    }
    waitFor([] { return false; }, 500); // the last step's animation
    const qint64 end = frames.now();
    if (position() == before)
        return -1;
    const std::vector<qint64> swaps = frames.swapsBetween(start, end);
    double gap = 0;
    qint64 last = start;
    for (qint64 s : swaps) {
        gap = std::max(gap, (s - last) / 1e6);
        last = s;
    }
    return swaps.empty() ? (end - start) / 1e6 : gap;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int live = 60000, movies = 20000, series = 20000;
    bench::Catalogue catalogue(live, movies, series, QByteArray()); // no image hosts to look up
    bench::CatalogueServer server(&catalogue);
    if (!server.listening())
        return 1;

    UiHarness ui;
    auto *store = ui.stores().settings.get();
    store->setValue(QStringLiteral("autoTestServers"), false);
    store->setValue(QStringLiteral("hasSeenWelcomeGuide"), true);
    Server s = Server::create(QStringLiteral("Bench"), ServerType::xtream, server.baseUrl(),
                              QDateTime::currentDateTimeUtc());
    s.username = QStringLiteral("bench");
    s.password = QStringLiteral("bench");
    s.isDefault = true;
    s.isAvailable = true;
    s.lastTested = QDateTime::currentSecsSinceEpoch();
    store->setValue(QStringLiteral("saved_servers_v3"), QString::fromUtf8(serversToJson({s}, true)));

    ui.createRoot();
    ui.root()->serverManager()->setLoadDelayMs(0);
    QQuickWindow *window = ui.startApp();
    if (!window)
        return 1;
    window->resize(1400, 860);
    SourceManager *sources = ui.root()->sourceManager();
    MainWindowModel *main = nullptr;
    const bool loaded = waitFor(
        [&] {
            QQuickItem *view = UiHarness::find<QQuickItem>(window, QStringLiteral("cinematicMainView"));
            main = view ? view->property("mainModel").value<MainWindowModel *>() : nullptr;
            return main && sources->channels().size() == live && sources->movies().size() == movies
                && sources->series().size() == series && !sources->isLoadingChannels()
                && !sources->isLoadingMovies() && !sources->isLoadingSeries();
        },
        120000);
    if (!loaded) {
        std::fprintf(stderr, "main_window_bench: the catalogue did not load\n");
        return 1;
    }
    window->requestActivate();
    waitFor([&] { return window->isExposed() && window->isActive(); }, 5000);
    if (!window->isExposed()) {
        std::fprintf(stderr, "main_window_bench: the window is not exposed\n");
        return 1;
    }
    waitFor([] { return false; }, 500);
    FrameClock frames(window);
    NavigationState *nav = NavigationState::shared();

    // Recomputes: a search typed a character at a time and back (the call
    // itself, then to the frame), then categories (to the frame).
    QVector<double> filter, search;
    const QString query = QStringLiteral("channel 4242");
    auto type = [&](const QString &text) {
        QElapsedTimer t;
        search << frames.toShownFrame([&] {
            t.start();
            main->setChannelSearch(text);
            filter << t.nsecsElapsed() / 1e6;
        });
    };
    for (int i = 1; i <= query.size(); ++i)
        type(query.left(i));
    for (int i = query.size() - 1; i >= 0; --i)
        type(query.left(i));
    QVector<double> category;
    for (int c = 0; c < 10; ++c) {
        const QString id = uuidText(sources->categories()[c * 5].id);
        category << frames.toShownFrame([&] { nav->setSelectedCategoryValue(id); });
    }
    // Back to all channels, also a category change; the tab switches start
    // from a window that has shown it and gone idle.
    category << frames.toShownFrame([&] { nav->setSelectedCategoryValue(QVariant()); });
    waitFor([] { return false; }, 300);
    // Tab switches, each to the frame that shows it: three rounds through
    // the tabs, then from catch-up to movies and to series (the channel
    // browser, hidden there, had its catch-up list) and back to live.
    QVector<ContentTab> switches;
    const ContentTab order[] = {ContentTabs::Movies, ContentTabs::Series, ContentTabs::Catchup, ContentTabs::Live};
    for (int round = 0; round < 3; ++round)
        switches << QVector<ContentTab>(std::begin(order), std::end(order));
    switches << ContentTabs::Catchup << ContentTabs::Movies << ContentTabs::Catchup << ContentTabs::Series
             << ContentTabs::Live;

    // With PERF_CTL naming the control fifo of a `perf record -D -1
    // --control fifo:…` around this program, only the switch numbered
    // PERF_SWITCH (from 0, the first switch to movies) is sampled.
    QFile perfControl(qEnvironmentVariable("PERF_CTL"));
    if (!perfControl.fileName().isEmpty() && !perfControl.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        std::fprintf(stderr, "main_window_bench: cannot open %s\n", qPrintable(perfControl.fileName()));
    const int sampled = qEnvironmentVariableIntValue("PERF_SWITCH");

    QVector<double> tabs;
    for (int i = 0; i < switches.size(); ++i) {
        const ContentTab tab = switches[i];
        if (perfControl.isOpen())
            perfControl.write(i == sampled ? "enable\n" : "disable\n");
        QElapsedTimer t;
        double built = 0;
        const double cpu0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), all0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        tabs << frames.toShownFrame([&] {
            t.start();
            nav->setSelectedTab(tab);
            built = t.nsecsElapsed() / 1e6;
        });
        // Where the time goes: the change itself, then to the frame; the
        // processor time of this thread and of the others (rendering).
        const double cpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        std::fprintf(stderr, "tab %s: change %.1f ms, shown %.1f ms (%s), cpu here %.1f ms, elsewhere %.1f ms\n",
                     qPrintable(rawValue(tab)), built, tabs.last(), qPrintable(frames.stages()), cpu,
                     cpuMs(CLOCK_PROCESS_CPUTIME_ID) - all0 - cpu);
    }
    if (perfControl.isOpen())
        perfControl.write("disable\n");
    waitFor([] { return false; }, 300);

    // Scrolling: the wheel over the live tower (the default layout), a notch
    // every 40 ms, each notch a step the tower animates towards.
    auto layoutItem = [&] {
        QQuickItem *area = UiHarness::find<QQuickItem>(window, QStringLiteral("contentArea"));
        return area ? area->property("layoutItem").value<QQuickItem *>() : nullptr;
    };
    QQuickItem *tower = layoutItem();
    if (!tower || tower->objectName() != QLatin1String("ChannelTowerView") || !window->isActive()) {
        std::fprintf(stderr, "main_window_bench: no live tower to scroll (layout %s, window active %d)\n",
                     tower ? qPrintable(tower->objectName()) : "none", int(window->isActive()));
        return 1;
    }
    QObject *towerFocus = tower->property("focusModel").value<QObject *>();
    const double gapMax = scrollGapMax(window, frames, tower, 150, 40,
                                       [&] { return towerFocus->property("focusedIndex").toInt(); });
    if (gapMax < 0) {
        std::fprintf(stderr, "main_window_bench: the wheel did not move the tower\n");
        return 1;
    }

    // The models a main window adds over the loaded catalogue: the heap they
    // hold (what malloc hands out), and the resident growth beside it.
    auto heapMb = [] {
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
    };
    waitFor([] { return false; }, 300);
    const double rssBefore = bench::statusMb("VmRSS:");
    const double heapBefore = heapMb();
    auto *second = new MainWindowModel;
    waitFor([] { return false; }, 300);
    const double models = heapMb() - heapBefore;
    const double modelsRss = bench::statusMb("VmRSS:") - rssBefore;
    delete second;

    std::printf("live=%d movies=%d series=%d filter_ms=%.2f/%.2f tab_switch_ms_max=%.1f search_ms_max=%.1f "
                "category_ms_max=%.1f frame_gap_ms_max=%.1f models_mb=%.1f models_rss_mb=%.1f peak_rss_mb=%.0f\n",
                live, movies, series, bench::median(filter), bench::maximum(filter), bench::maximum(tabs), bench::maximum(search),
                bench::maximum(category), gapMax,
                models, modelsRss, bench::statusMb("VmHWM:"));
    return 0;
}

// How the live browser copes with a large catalogue: filtering as the user
// types, focus steps in tower and shelf, grid scrolling, built delegates and
// memory. Every measured change is followed by the frame that shows it,
// rendered by the window's own render loop, with an event loop running (as in
// the app, so released delegates are really deleted). Runs offscreen unless
// QT_QPA_PLATFORM says otherwise; offscreen, Qt Quick paints with its software
// renderer, so a frame includes painting every changed pixel on the CPU.
// QT_QUICK_BACKEND=rhi QSG_RHI_BACKEND=null keeps the whole scene graph but
// leaves the pixels out, as a graphics card would take them. Details of the
// slowest samples go to stderr.
#include "common/BenchItems.h"
#include "common/BenchStats.h"
#include "model/UserSource.h"
#include "sources/SourceManager.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainWindowModel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// CPU time of the process (all threads) in ms: a sample much longer in wall
// time than in CPU time waited for a core on a busy machine.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
QList<double> *cpuLog = nullptr;
// BENCH_PHASES=1 prints when each measured frame begins, syncs, renders and
// is swapped, in ms from the change.
const bool phases = qEnvironmentVariableIsSet("BENCH_PHASES");
QList<double> *renderLog = nullptr;

// Runs `change`, then an event loop until the window has put on screen a
// frame synchronised after the change; returns the milliseconds of both.
double timedFrame(QQuickWindow *w, const std::function<void()> &change)
{
    QEventLoop loop;
    std::atomic<bool> synced = false;
    auto a = QObject::connect(w, &QQuickWindow::afterSynchronizing, w, [&] { synced = true; }, Qt::DirectConnection);
    QElapsedTimer t;
    // The time is taken when the frame that shows the change is swapped: a
    // running animation can render further frames before the loop quits, and
    // on a display those fall in later refreshes.
    std::atomic<qint64> shownNs = -1;
    double shownCpu = 0;
    auto b = QObject::connect(
        w, &QQuickWindow::frameSwapped, w,
        [&] {
            if (synced && shownNs < 0) {
                shownNs = t.nsecsElapsed();
                shownCpu = cpuMs();
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    QElapsedTimer rt;
    double renderMs = 0;
    auto c = QObject::connect(w, &QQuickWindow::beforeRendering, w, [&] { rt.start(); }, Qt::DirectConnection);
    auto d = QObject::connect(w, &QQuickWindow::afterRendering, w, [&] { if (synced && shownNs < 0) renderMs += rt.nsecsElapsed() / 1e6; }, Qt::DirectConnection);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QList<QMetaObject::Connection> pc;
    if (phases) {
        auto mark = [&t](const char *n) { return [&t, n] { std::fprintf(stderr, " %s@%.2f", n, t.nsecsElapsed() / 1e6); }; };
        pc << QObject::connect(w, &QQuickWindow::beforeFrameBegin, w, mark("fb"), Qt::DirectConnection);
        pc << QObject::connect(w, &QQuickWindow::beforeSynchronizing, w, mark("bs"), Qt::DirectConnection);
        pc << QObject::connect(w, &QQuickWindow::afterSynchronizing, w, mark("as"), Qt::DirectConnection);
        pc << QObject::connect(w, &QQuickWindow::beforeRendering, w, mark("br"), Qt::DirectConnection);
        pc << QObject::connect(w, &QQuickWindow::afterRendering, w, mark("ar"), Qt::DirectConnection);
        pc << QObject::connect(w, &QQuickWindow::frameSwapped, w, mark("sw"), Qt::DirectConnection);
    }
    const double cpu0 = cpuMs();
    t.start();
    change();
    w->update();
    loop.exec();
    const double ms = (shownNs >= 0 ? shownNs.load() : t.nsecsElapsed()) / 1e6;
    if (phases)
        std::fprintf(stderr, " = %.2f\n", ms);
    for (const auto &x : pc)
        QObject::disconnect(x);
    if (cpuLog)
        *cpuLog << (shownNs >= 0 ? shownCpu : cpuMs()) - cpu0;
    if (renderLog)
        *renderLog << renderMs;
    QObject::disconnect(c);
    QObject::disconnect(d);
    QObject::disconnect(a);
    QObject::disconnect(b);
    return ms;
}

// Lets timers, animations and deferred deletions run for a while.
void settle(QQuickWindow *w, int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    timedFrame(w, [] {});
}

// Steps taken as a user takes them: each after `pauseMs` for the animations
// of the one before to come to rest. Render times go to `render`.
QList<double> stepsAtRest(QQuickWindow *w, const char *what, int pauseMs, const std::function<void()> &step,
                          QList<double> &render)
{
    if (phases)
        std::fprintf(stderr, "%s steps at rest:\n", what);
    QList<double> steps;
    renderLog = &render;
    for (int i = 0; i < 12; ++i) {
        settle(w, pauseMs);
        steps << timedFrame(w, step);
    }
    renderLog = nullptr;
    return steps;
}

// Visible delegates under a view's content item whose objectName starts with `prefix`.
int delegates(QQuickItem *view, const QString &prefix)
{
    auto *content = view->property("contentItem").value<QQuickItem *>();
    return content ? bench::countNamed(content, prefix) : bench::countNamed(view, prefix);
}

// Delegates under a view's content item: visible, all, and those in the
// viewport and its cache buffer along `vertical` or horizontal.
void census(const char *what, QQuickItem *view, const QString &prefix, bool vertical)
{
    auto *content = view->property("contentItem").value<QQuickItem *>();
    const double cache = view->property("cacheBuffer").toDouble();
    const double from = (vertical ? view->property("contentY") : view->property("contentX")).toDouble() - cache;
    const double to = from + (vertical ? view->height() : view->width()) + 2 * cache;
    int shown = 0, all = 0, inRange = 0;
    for (QQuickItem *c : content->childItems()) {
        if (!c->objectName().startsWith(prefix))
            continue;
        ++all;
        shown += c->isVisible();
        const double a = vertical ? c->y() : c->x();
        const double b = a + (vertical ? c->height() : c->width());
        inRange += c->isVisible() && b > from && a < to;
    }
    std::fprintf(stderr, "%s delegates: %d visible, %d alive, %d in viewport+cache\n", what, shown, all, inRange);
}

// The few slowest samples with their index, on stderr, to see what a worst step is.
void worst(const char *what, const QList<double> &v, const QList<double> &cpu = {})
{
    QList<int> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return v[a] > v[b]; });
    std::fprintf(stderr, "%s worst:", what);
    for (int i = 0; i < std::min<int>(6, order.size()); ++i)
        if (cpu.size() == v.size())
            std::fprintf(stderr, " #%d=%.1f(cpu %.1f)", order[i], v[order[i]], cpu[order[i]]);
        else
            std::fprintf(stderr, " #%d=%.1f", order[i], v[order[i]]);
    std::fprintf(stderr, "\n");
}

// Typing `query` a character at a time and deleting it again.
void typeSearch(QQuickWindow *w, MainWindowModel *main, QList<double> &out, QList<double> &all)
{
    const QString query = QStringLiteral("channel 12");
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= query.size(); ++i) {
            const double ms = timedFrame(w, [&] { main->setChannelSearch(query.left(i)); });
            out << ms;
            all << ms;
        }
        for (int i = query.size() - 1; i >= 0; --i) {
            const double ms = timedFrame(w, [&] { main->setChannelSearch(query.left(i)); });
            out << ms;
            all << ms;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Offscreen, each requested frame waits out a 5 ms idle timer that a real display replaces by its refresh.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    const int channels = argc > 1 ? QByteArray(argv[1]).toInt() : 60000;

    UiHarness ui;
    AppRoot *root = ui.createRoot();
    const QString path = ui.stores().dir.filePath(QStringLiteral("big.m3u"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("#EXTM3U\n");
        for (int n = 0; n < channels; ++n) {
            f.write("#EXTINF:-1 tvg-id=\"id" + QByteArray::number(n) + "\" group-title=\"All\",Channel "
                    + QByteArray::number(n) + " " + QByteArray::number((n * 7919) % 100000) + "\n");
            f.write("http:" + QByteArray("/") + "/127.0.0.1:9/" + QByteArray::number(n) + ".ts\n");
        }
    }
    SourceManager *sources = root->sourceManager();
    sources->switchSource(UserSource::create("Big", SourceType::m3uFile(path), QDateTime::currentDateTimeUtc()));
    await(sources->loadContent(), 120000);
    QCoreApplication::processEvents();

    // The window with the content area but no layout yet: what the browser
    // adds is measured from here.
    QQuickWindow *window = ui.show(R"(
import QtQuick
import Kalvane
Item {
    id: page
    property string layout: ""
    MainWindowModel { id: main; objectName: "main" }
    Loader {
        objectName: "slot"
        anchors.fill: parent
        sourceComponent: page.layout === "grid" ? grid : page.layout === "shelf" ? shelf
                       : page.layout === "tower" ? tower : null
    }
    Component { id: tower; ChannelTowerView { mainModel: main; contentArea: main.contentArea } }
    Component { id: grid; ChannelGridView { mainModel: main; contentArea: main.contentArea } }
    Component { id: shelf; ChannelShelfView { mainModel: main; contentArea: main.contentArea } }
}
)",
                                   QSize(1280, 800));
    if (!window)
        return 2;
    auto *page = window->contentItem()->childItems().value(0);
    auto *main = UiHarness::find<MainWindowModel>(window, QStringLiteral("main"));
    auto *slot = UiHarness::find<QObject>(window, QStringLiteral("slot"));
    if (!page || !main || !slot)
        return 3;
    settle(window, 200);
    const double baseRss = bench::statusMb("VmRSS:");
    double layoutRss = 0;
    auto show = [&](const char *layout) {
        timedFrame(window, [&] { page->setProperty("layout", QString::fromLatin1(layout)); });
        settle(window, 600);
        return qobject_cast<QQuickItem *>(slot->property("item").value<QObject *>());
    };
    auto noteRss = [&] {
        settle(window, 600);
        layoutRss = std::max(layoutRss, bench::statusMb("VmRSS:"));
    };

    QList<double> filter, focus, scroll;

    // Tower: a search typed and deleted, then steps down the list.
    QQuickItem *tower = show("tower");
    QList<double> towerFilter, towerSteps;
    typeSearch(window, main, towerFilter, filter);
    auto *towerFocus = tower->property("focusModel").value<QObject *>();
    QList<double> towerCpu, shelfCpu, scrollCpu, towerR, shelfR, scrollR;
    cpuLog = &towerCpu; renderLog = &towerR;
    if (phases)
        std::fprintf(stderr, "tower steps:\n");
    auto towerStep = [&] { QMetaObject::invokeMethod(towerFocus, "stepDown"); };
    for (int i = 0; i < 1000; ++i)
        towerSteps << timedFrame(window, towerStep);
    cpuLog = nullptr;
    renderLog = nullptr;
    focus << towerSteps;
    const int towerDelegates = bench::countNamed(tower, QStringLiteral("towerCard_"));
    noteRss();
    // Back to back, the cards' spring falls behind the focus and leaves the
    // screen after a few steps, so most steps above draw no card. A step
    // taken with the spring at rest, as a user steps, draws them all.
    QList<double> restedR;
    const QList<double> restedSteps = stepsAtRest(window, "tower", 500, towerStep, restedR);

    // Shelf: the same search, then steps to the right.
    QQuickItem *shelf = show("shelf");
    QList<double> shelfFilter, shelfSteps;
    typeSearch(window, main, shelfFilter, filter);
    auto *shelfFocus = shelf->property("focusModel").value<QObject *>();
    auto *shelfRow = shelf->property("row").value<QQuickItem *>();
    int shelfDelegates = 0;
    cpuLog = &shelfCpu; renderLog = &shelfR;
    if (phases)
        std::fprintf(stderr, "shelf steps:\n");
    auto shelfStep = [&] {
        bool taken = false;
        QMetaObject::invokeMethod(shelfFocus, "keyRight", Q_RETURN_ARG(bool, taken));
    };
    for (int i = 0; i < 1000; ++i) {
        shelfSteps << timedFrame(window, shelfStep);
        shelfDelegates = std::max(shelfDelegates, delegates(shelfRow, QStringLiteral("shelfSlot_")));
    }
    cpuLog = nullptr;
    renderLog = nullptr;
    focus << shelfSteps;
    const int shelfFocused = shelfFocus->property("focusedRow").toInt();
    // As for the tower: steps the user takes, with the row and cards at rest.
    QList<double> shelfRestedR;
    const QList<double> shelfRested = stepsAtRest(window, "shelf", 600, shelfStep, shelfRestedR);
    focus << restedSteps << shelfRested;
    census("shelf", shelfRow, QStringLiteral("shelfSlot_"), false);
    const double shelfBound = std::ceil((shelfRow->width() + 2 * shelfRow->property("cacheBuffer").toDouble())
                                        / (260 + shelfRow->property("spacing").toDouble()))
                              + 1;
    noteRss();

    // Grid: the same search, then a row at a time through a stretch of the list.
    QQuickItem *grid = show("grid");
    QList<double> gridFilter;
    typeSearch(window, main, gridFilter, filter);
    const double rowHeight = grid->property("cellHeight").toDouble();
    const int columns = std::max(1, int(grid->width() / grid->property("cellWidth").toDouble()));
    int gridDelegates = 0;
    bool down = true;
    cpuLog = &scrollCpu; renderLog = &scrollR;
    for (int i = 0; i < 2000; ++i) {
        // Down to the end, then back up (6,000 channels are fewer rows than steps).
        if (grid->property(down ? "atYEnd" : "atYBeginning").toBool())
            down = !down;
        scroll << timedFrame(window, [&] {
            grid->setProperty("contentY", grid->property("contentY").toDouble() + (down ? rowHeight : -rowHeight));
        });
        gridDelegates = std::max(gridDelegates, delegates(grid, QStringLiteral("gridCell_")));
    }
    cpuLog = nullptr;
    renderLog = nullptr;
    const double gridBound = (std::ceil((grid->height() + 2 * grid->property("cacheBuffer").toDouble()) / rowHeight) + 1)
                             * columns;
    census("grid", grid, QStringLiteral("gridCell_"), true);
    const double gridTop = grid->property("contentY").toDouble();
    timedFrame(window, [&] { grid->setProperty("contentY", gridTop - 7 * rowHeight); });
    census("grid", grid, QStringLiteral("gridCell_"), true);
    noteRss();

    std::fprintf(stderr, "filter tower %.2f/%.2f shelf %.2f/%.2f grid %.2f/%.2f\n", bench::median(towerFilter),
                 bench::maximum(towerFilter), bench::median(shelfFilter), bench::maximum(shelfFilter),
                 bench::median(gridFilter), bench::maximum(gridFilter));
    std::fprintf(stderr, "grid row median %.2f\n", bench::median(scroll));
    std::fprintf(stderr, "steps tower %.2f/%.2f shelf %.2f/%.2f (shelf at row %d); grid at y %.0f, %d columns\n",
                 bench::median(towerSteps), bench::maximum(towerSteps), bench::median(shelfSteps),
                 bench::maximum(shelfSteps), shelfFocused, gridTop, columns);
    std::fprintf(stderr, "delegate bounds (viewport + cache buffer): 5/%.0f/%.0f; rss base %.0f MB, with a layout %.0f MB\n",
                 gridBound, shelfBound, baseRss, layoutRss);
    worst("filter", filter);
    worst("tower step", towerSteps, towerCpu);
    std::fprintf(stderr, "tower steps at rest %.2f/%.2f, render median %.2f\n", bench::median(restedSteps),
                 bench::maximum(restedSteps), bench::median(restedR));
    worst("shelf step", shelfSteps, shelfCpu);
    std::fprintf(stderr, "shelf steps at rest %.2f/%.2f, render median %.2f\n", bench::median(shelfRested),
                 bench::maximum(shelfRested), bench::median(shelfRestedR));
    worst("grid row", scroll, scrollCpu);
    std::fprintf(stderr, "render medians: tower %.2f shelf %.2f grid %.2f\n", bench::median(towerR),
                 bench::median(shelfR), bench::median(scrollR));
    worst("tower render", towerR);
    worst("shelf render", shelfR);
    worst("grid render", scrollR);
    std::fprintf(stderr, "cpu medians: tower %.2f shelf %.2f grid %.2f\n", bench::median(towerCpu),
                 bench::median(shelfCpu), bench::median(scrollCpu));

    const auto api = window->rendererInterface()->graphicsApi();
    const char *renderer = api == QSGRendererInterface::Software ? "software"
                           : api == QSGRendererInterface::Null   ? "null"
                           : api == QSGRendererInterface::OpenGL ? "opengl"
                                                                 : "other";
    std::printf("channels=%d filter_ms=%.2f/%.2f focus_step_ms=%.2f/%.2f scroll_step_ms=%.2f delegates=%d/%d/%d "
                "peak_rss_mb=%.0f browser_added_mb=%.0f renderer=%s\n",
                channels, bench::median(filter), bench::maximum(filter), bench::median(focus), bench::maximum(focus),
                bench::maximum(scroll), towerDelegates, gridDelegates, shelfDelegates, bench::statusMb("VmHWM:"),
                layoutRss - baseRss, renderer);
    delete window;
    return 0;
}

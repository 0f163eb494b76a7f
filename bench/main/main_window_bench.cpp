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
#include <functional>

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

// Milliseconds from `action` to the next frame the window presents.
double toNextFrame(QQuickWindow *window, const std::function<void()> &action)
{
    bool swapped = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    QElapsedTimer t;
    t.start();
    action();
    window->update();
    waitFor([&] { return swapped; }, 5000);
    QObject::disconnect(c);
    return t.nsecsElapsed() / 1e6;
}

QQuickItem *firstFlickable(QQuickItem *item)
{
    if (!item)
        return nullptr;
    if (item->inherits("QQuickFlickable") && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = firstFlickable(child))
            return found;
    return nullptr;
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
    waitFor([] { return false; }, 500);
    ContentAreaModel *content = main->contentArea();
    NavigationState *nav = NavigationState::shared();

    // Recomputes: a search typed a character at a time and back (the call
    // itself, then to the frame), then categories (to the frame).
    QVector<double> filter, search;
    const QString query = QStringLiteral("channel 4242");
    auto type = [&](const QString &text) {
        QElapsedTimer t;
        search << toNextFrame(window, [&] {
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
        category << toNextFrame(window, [&] { nav->setSelectedCategoryValue(id); });
    }
    nav->setSelectedCategoryValue(QVariant());

    // Tab switches, each to the frame that shows it.
    QVector<double> tabs;
    const ContentTab order[] = {ContentTabs::Movies, ContentTabs::Series, ContentTabs::Catchup, ContentTabs::Live};
    for (int round = 0; round < 3; ++round)
        for (ContentTab tab : order)
            tabs << toNextFrame(window, [&] { nav->setSelectedTab(tab); });
    waitFor([] { return false; }, 300);

    // Scrolling the live layout a row per frame.
    double gapMax = 0;
    if (QQuickItem *list = firstFlickable(UiHarness::find<QQuickItem>(window, QStringLiteral("contentArea")))) {
        QElapsedTimer t;
        t.start();
        qint64 last = -1;
        auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const qint64 now = t.nsecsElapsed();
            if (last >= 0)
                gapMax = std::max(gapMax, (now - last) / 1e6);
            last = now;
        });
        for (int i = 0; i < 400; ++i) {
            bool swapped = false;
            auto once = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
            list->setProperty("contentY", list->property("contentY").toDouble() + 44);
            waitFor([&] { return swapped; }, 1000);
            QObject::disconnect(once);
        }
        QObject::disconnect(c);
    } else {
        std::fprintf(stderr, "main_window_bench: no scrollable layout found\n");
    }

    // The models a main window adds over the loaded catalogue.
    const double before = bench::statusMb("VmRSS:");
    auto *second = new MainWindowModel;
    waitFor([] { return false; }, 300);
    const double models = bench::statusMb("VmRSS:") - before;
    delete second;

    std::printf("live=%d movies=%d series=%d filter_ms=%.2f/%.2f tab_switch_ms_max=%.1f search_ms_max=%.1f "
                "category_ms_max=%.1f frame_gap_ms_max=%.1f models_mb=%.1f peak_rss_mb=%.0f\n",
                live, movies, series, bench::median(filter), bench::maximum(filter), bench::maximum(tabs), bench::maximum(search),
                bench::maximum(category), gapMax,
                models, bench::statusMb("VmHWM:"));
    return 0;
}

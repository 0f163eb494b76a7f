// How the live browser copes with a large catalogue: filtering as the user
// types, focus steps in tower and shelf, grid scrolling, built delegates and
// memory. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "common/BenchItems.h"
#include "common/BenchStats.h"
#include "model/UserSource.h"
#include "sources/SourceManager.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainWindowModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// One frame: events, polish, sync and render of the window.
void frame(QQuickWindow *window)
{
    QCoreApplication::processEvents();
    window->grabWindow();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    const double catalogueRss = bench::statusMb("VmRSS:");

    QQuickWindow *window = ui.show(R"(
import QtQuick
import Kalvane
Item {
    id: page
    property string layout: "tower"
    MainWindowModel { id: main; objectName: "main" }
    Loader {
        objectName: "slot"
        anchors.fill: parent
        sourceComponent: page.layout === "grid" ? grid : page.layout === "shelf" ? shelf : tower
    }
    Component { id: tower; ChannelTowerView { objectName: "layout"; mainModel: main; contentArea: main.contentArea } }
    Component { id: grid; ChannelGridView { objectName: "layout"; mainModel: main; contentArea: main.contentArea } }
    Component { id: shelf; ChannelShelfView { objectName: "layout"; mainModel: main; contentArea: main.contentArea } }
}
)",
                                   QSize(1280, 800));
    if (!window)
        return 2;
    auto *page = window->contentItem()->childItems().value(0);
    auto *main = UiHarness::find<MainWindowModel>(window, QStringLiteral("main"));
    if (!page || !main)
        return 3;
    auto layoutItem = [&] { return UiHarness::find<QQuickItem>(window, QStringLiteral("layout")); };
    frame(window);

    // Typing a search and deleting it again, in the tower.
    QList<double> filter;
    const QString query = QStringLiteral("channel 12");
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 1; i <= query.size(); ++i) {
            QElapsedTimer t;
            t.start();
            main->setChannelSearch(query.left(i));
            frame(window);
            filter << t.nsecsElapsed() / 1e6;
        }
        for (int i = query.size() - 1; i >= 0; --i) {
            QElapsedTimer t;
            t.start();
            main->setChannelSearch(query.left(i));
            frame(window);
            filter << t.nsecsElapsed() / 1e6;
        }
    }

    // Tower steps.
    QList<double> focus;
    QObject *towerFocus = layoutItem()->property("focusModel").value<QObject *>();
    for (int i = 0; i < 1000; ++i) {
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(towerFocus, "stepDown");
        frame(window);
        focus << t.nsecsElapsed() / 1e6;
    }
    const int towerDelegates = bench::countNamed(layoutItem(), QStringLiteral("towerCard_"));

    // Shelf steps.
    page->setProperty("layout", QStringLiteral("shelf"));
    frame(window);
    QObject *shelfFocus = layoutItem()->property("focusModel").value<QObject *>();
    for (int i = 0; i < 1000; ++i) {
        QElapsedTimer t;
        t.start();
        bool taken = false;
        QMetaObject::invokeMethod(shelfFocus, "keyRight", Q_RETURN_ARG(bool, taken));
        frame(window);
        focus << t.nsecsElapsed() / 1e6;
    }
    const int shelfDelegates = bench::countNamed(layoutItem(), QStringLiteral("shelfSlot_"));

    // Grid: a row at a time through a stretch of the list.
    page->setProperty("layout", QStringLiteral("grid"));
    frame(window);
    QQuickItem *grid = layoutItem();
    const double rowHeight = grid->property("cellHeight").toDouble();
    QList<double> scroll;
    int gridDelegates = 0;
    for (int i = 0; i < 2000; ++i) {
        QElapsedTimer t;
        t.start();
        grid->setProperty("contentY", grid->property("contentY").toDouble() + rowHeight);
        frame(window);
        scroll << t.nsecsElapsed() / 1e6;
        gridDelegates = std::max(gridDelegates, bench::countNamed(grid, QStringLiteral("gridCell_")));
    }

    std::printf("channels=%d filter_ms=%.2f/%.2f focus_step_ms=%.2f/%.2f scroll_step_ms=%.2f delegates=%d/%d/%d "
                "peak_rss_mb=%.0f browser_added_mb=%.0f\n",
                channels, bench::median(filter), bench::maximum(filter), bench::median(focus), bench::maximum(focus), bench::maximum(scroll), towerDelegates,
                gridDelegates, shelfDelegates, bench::statusMb("VmHWM:"), bench::statusMb("VmRSS:") - catalogueRss);
    delete window;
    return 0;
}

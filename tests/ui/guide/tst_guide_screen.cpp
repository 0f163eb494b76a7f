// The guide screen in a window over the loopback Xtream provider: its
// states, reopening, the reload banner, other source kinds, screenshots.
#include "GuideScreenEnv.h"
#include "providers/xmltv/EPGService.h"
#include "ui/guide/EPGTheme.h"
#include "ui/guide/GuideGridModel.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/NavigationState.h"

#include <QDir>
#include <QQuickItem>
#include <QTcpServer>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The content area of the main window, as the app has it.
const QByteArray kContentAreaQml = "import QtQuick\nimport Kalvane\nItem {\n"
                                   "    MainWindowModel { id: windowModel }\n"
                                   "    CinematicContentArea { anchors.fill: parent; mainModel: windowModel }\n}\n";

QString categoryId(SourceManager *sources, const QString &name)
{
    for (const Category &c : sources->categories())
        if (c.name == name)
            return uuidText(c.id);
    return {};
}

} // namespace

class TstGuideScreen : public QObject
{
    Q_OBJECT

private slots:
    // The guide cache is keyed by the server's address, and a later test's
    // loopback server may get an earlier one's port: start each test with none.
    void init()
    {
        QDir(EPGService::defaultCacheDirectory()).removeRecursively();
    }

    void notLoadedThenLoadingThenPreparingThenGrid()
    {
        GuideProvider provider(12);
        UiHarness h;
        // The guide fails while the channels load, so the screen finds none.
        provider.guideReply = Reply::text("boom", "text/plain", 500);
        connectSource(h, provider.source());
        EPGService *epg = h.root()->epgService();
        QVERIFY(!epg->isReady());
        QCOMPARE(h.root()->sourceManager()->channels().size(), 12);

        provider.guideReply = Reply::text(provider.guide, "application/xml");
        provider.guideReply.delayMs = 300;
        const int requestsBefore = int(provider.guideRequests.size());
        QQuickWindow *window = h.show(guideViewQml(QStringLiteral("News")));
        QVERIFY(window);
        EPGScreenModel *screen = screenOf(window);
        QVERIFY(screen);
        QStringList states{screen->contentState()};
        // Gone before `states`, even when a check below fails and leaves the window.
        QObject watching;
        connect(screen, &EPGScreenModel::stateChanged, &watching, [&] {
            if (states.last() != screen->contentState())
                states.append(screen->contentState());
        });
        QCOMPARE(states.first(), QStringLiteral("loading"));
        QVERIFY(UiHarness::find<QQuickItem>(window, "epgLoadingOverlay")->isVisible());
        // The state is told a turn of the event loop after it changes (as
        // the screen's bindings learn it): wait for the telling, not for the
        // state itself.
        QTRY_COMPARE_WITH_TIMEOUT(states.last(), QStringLiteral("grid"), 10000);
        QCOMPARE(provider.guideRequests.size(), requestsBefore + 1);
        QVERIFY2(states == (QStringList{"loading", "preparing", "grid"}), qPrintable(states.join(',')));
        // The password went to the guide request only as its query value.
        QCOMPARE(provider.guideRequests.last().queryValue("password"), QStringLiteral("secret"));
        QTRY_VERIFY(UiHarness::showsText(window->contentItem(), QStringLiteral("Channel 3")));
        QCOMPARE(screen->channelCount(), 12);
        QVERIFY(UiHarness::showsText(window->contentItem(), QStringLiteral("(12)")));

        // Reopening with the same group shows the grid at once, no matching.
        const int runs = EPGTimelineViewModel::shared()->runsStarted();
        delete window;
        window = h.show(guideViewQml(QStringLiteral("News")));
        screen = screenOf(window);
        QCOMPARE(screen->contentState(), QStringLiteral("grid"));
        QCOMPARE(EPGTimelineViewModel::shared()->runsStarted(), runs);

        // A reload keeps the grid and shows the banner at its bottom.
        auto reload = epg->loadEPG(QStringLiteral("demo"), QStringLiteral("secret"), provider.server.baseUrl(), true);
        QTRY_VERIFY(screen->showBanner());
        QCOMPARE(screen->contentState(), QStringLiteral("grid"));
        QTRY_VERIFY(UiHarness::find<QQuickItem>(window, "epgLoadingBanner")->isVisible());
        QVERIFY(UiHarness::showsText(window->contentItem(), QStringLiteral("Updating the guide… 12 channels shown")));
        test::await(std::move(reload));
        QTRY_COMPARE(screen->contentState(), QStringLiteral("grid"));
        QVERIFY(!screen->showBanner());

        // Changing the day shows the preparing state, then the grid again.
        screen->shiftDay(-1);
        QCOMPARE(screen->contentState(), QStringLiteral("preparing"));
        QTRY_COMPARE(screen->contentState(), QStringLiteral("grid"));
        QVERIFY(!screen->grid()->isToday());
        delete window;
    }

    // Matching again while the grid shows (after a newer guide, or while the
    // same source's channels reload and the list is empty for a while)
    // updates the rows in place: no other state, the same grid, its scroll
    // position and its selected channel.
    void rematchUpdatesTheGridInPlace_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("guide refresh") << "guide" << 60;
        QTest::newRow("catalogue reload") << "catalogue" << 60;
        QTest::newRow("catalogue shrinks") << "catalogue" << 40;
    }
    void rematchUpdatesTheGridInPlace()
    {
        QFETCH(QString, trigger);
        QFETCH(int, rowsAfter);
        GuideProvider provider(60);
        UiHarness h;
        connectSource(h, provider.source());
        EPGService *epg = h.root()->epgService();
        QTRY_VERIFY_WITH_TIMEOUT(epg->isReady(), 20000);
        QQuickWindow *window = h.show(guideViewQml(QStringLiteral("News")), QSize(1280, 800));
        EPGScreenModel *screen = screenOf(window);
        QTRY_COMPARE_WITH_TIMEOUT(screen->contentState(), QStringLiteral("grid"), 20000);
        QPointer<QQuickItem> grid;
        QPointer<QQuickItem> rows;
        QTRY_VERIFY((grid = UiHarness::find<QQuickItem>(window, "epgGrid"))
                    && (rows = UiHarness::find<QQuickItem>(window, "epgRows")));
        // The scroll to now ends first: its last frame would undo the position set here.
        const double nowX = std::min(screen->grid()->nowOffset() - grid->property("viewportWidth").toReal() / 2,
                                     rows->property("contentWidth").toReal() - rows->width());
        QObject *scrolling = grid->findChild<QObject *>(QStringLiteral("epgScrollAnimation"));
        QVERIFY(scrolling);
        // It starts 100 ms after the grid shows and runs 500 ms; early in the
        // day its target is 0, where the grid already stands before it starts.
        QTest::qWait(700);
        QTRY_VERIFY(rows->property("contentX").toReal() == std::max(0.0, nowX)
                    && !scrolling->property("running").toBool());
        rows->setProperty("contentY", 22 * 52.0);
        rows->setProperty("contentX", 1500.0);
        const QString selected = screen->grid()->channelAt(24)->id.toString(QUuid::WithoutBraces);
        grid->setProperty("selectedChannelId", selected);
        QTRY_VERIFY(UiHarness::showsText(window->contentItem(), QStringLiteral("Channel 24")));

        QStringList states;
        connect(screen, &EPGScreenModel::stateChanged, screen, [&] { states.append(screen->contentState()); });
        EPGTimelineViewModel *vm = EPGTimelineViewModel::shared();
        const int runs = vm->runsStarted();
        if (trigger == QLatin1String("guide")) {
            auto reload = epg->loadEPG(QStringLiteral("demo"), QStringLiteral("secret"), provider.server.baseUrl(), true);
            test::await(std::move(reload));
        } else {
            provider.channels = rowsAfter;
            provider.streamsDelayMs = 400;
            test::await(h.root()->sourceManager()->loadContent(), 30000);
        }
        QTRY_VERIFY(vm->runsStarted() > runs && !vm->isComputingChannels() && vm->resultsAreCurrent());
        QTest::qWait(300); // past the grid's delayed scrolls
        QCOMPARE(screen->contentState(), QStringLiteral("grid"));
        QVERIFY2(states.count(QStringLiteral("grid")) == states.size(), qPrintable(states.join(',')));
        QVERIFY(grid); // the same grid, not a new one
        QCOMPARE(screen->grid()->count(), rowsAfter);
        QCOMPARE(rows->property("contentY").toReal() - rows->property("originY").toReal(), 22 * 52.0);
        QCOMPARE(rows->property("contentX").toReal(), 1500.0);
        // The same channel stays selected, under its new id after a reload.
        const QString id = grid->property("selectedChannelId").toString();
        std::optional<Channel> channel;
        for (const Channel &c : screen->grid()->channels())
            if (c.id.toString(QUuid::WithoutBraces) == id)
                channel = c;
        QVERIFY(channel);
        QCOMPARE(channel->name, QStringLiteral("Channel 24"));
        QVERIFY(UiHarness::showsText(window->contentItem(), QStringLiteral("Channel 24")));
        delete window;
    }

    void otherSourceKindsStayNotLoaded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("m3u") << "m3u";
        QTest::newRow("stalker") << "stalker";
    }
    void otherSourceKindsStayNotLoaded()
    {
        QFETCH(QString, kind);
        GuideProvider provider(3);
        provider.server.route(QStringLiteral("/list.m3u"),
                              Reply::text("#EXTM3U\n#EXTINF:-1 tvg-id=\"c0.x\",Channel 0\nhttp://127.0.0.1:9/0.ts\n",
                                          "audio/x-mpegurl"));
        UiHarness h;
        SourceManager *sources = h.createRoot()->sourceManager();
        const SourceType type = kind == QLatin1String("m3u")
            ? SourceType::m3u(provider.server.baseUrl() + QStringLiteral("/list.m3u"))
            : SourceType::stalker(QStringLiteral("00:1A:79:00:00:01"), provider.server.baseUrl() + QStringLiteral("/c/"));
        // The source only: a portal that never answers is not part of this test.
        sources->switchSource(UserSource::create(QStringLiteral("Other"), type, QDateTime::currentDateTimeUtc()));
        QQuickWindow *window = h.show(guideViewQml(QStringLiteral("All")));
        EPGScreenModel *screen = screenOf(window);
        QCOMPARE(screen->contentState(), QStringLiteral("notLoaded"));
        auto *button = UiHarness::find<QQuickItem>(window, "epgLoadButton");
        QVERIFY(button && button->isVisible());
        QMetaObject::invokeMethod(button, "clicked");
        QTest::qWait(200);
        QCOMPARE(screen->contentState(), QStringLiteral("notLoaded"));
        QVERIFY(provider.guideRequests.isEmpty());
        delete window;
    }

    void recordOpensTheScheduleSheet()
    {
        GuideProvider provider(3);
        UiHarness h;
        connectSource(h, provider.source());
        QTRY_VERIFY_WITH_TIMEOUT(h.root()->epgService()->isReady(), 20000);
        QQuickWindow *window = h.show(guideViewQml(QStringLiteral("News")));
        EPGScreenModel *screen = screenOf(window);
        QTRY_COMPARE_WITH_TIMEOUT(screen->contentState(), QStringLiteral("grid"), 20000);
        int live = -1;
        for (const QVariant &cell : screen->grid()->cells(0, 0, screen->grid()->contentWidth()))
            if (cell.toMap().value(QStringLiteral("status")).toInt() == GuideGridModel::Live)
                live = cell.toMap().value(QStringLiteral("index")).toInt();
        QVERIFY(live >= 0);
        screen->openProgram(0, live);
        QVERIFY(screen->detail()->canRecord());
        const QString title = screen->detail()->program()->title;
        screen->detail()->record();

        // The sheet comes up for the programme's channel, with its stream.
        QObject *sheet = UiHarness::find<QObject>(window, "epgScheduleSheet");
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        auto *content = sheet->property("item").value<QObject *>();
        QVERIFY(content);
        const Channel channel = *screen->grid()->channelAt(0);
        QCOMPARE(content->property("channelName").toString(), channel.name);
        QCOMPARE(content->property("channelURL").toString(), channel.streamURL.toString());
        QCOMPARE(content->property("programTitle").toString(), title);
        QVERIFY(content->property("hasSuggestedStart").toBool());

        // Cancelling closes it and lets the screen ask again.
        QMetaObject::invokeMethod(content, "closeRequested");
        QTRY_VERIFY(!sheet->property("opened").toBool());
        QVERIFY(!screen->showScheduleSheet());
        delete window;
    }

    // A guide that cannot be loaded says so and why, in the user's language,
    // and offers to try again; it never reads as a guide without data.
    void failedLoadSaysWhyAndRetries_data()
    {
        QTest::addColumn<QString>("failure"); // "404" or "refused"
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("HTTP 404") << "404" << "en" << "The server answered with error 404.";
        QTest::newRow("HTTP 404, Croatian") << "404" << "hr" << "Poslužitelj je odgovorio pogreškom 404.";
        QTest::newRow("connection refused") << "refused" << "en" << "The server refused the connection.";
    }
    void failedLoadSaysWhyAndRetries()
    {
        QFETCH(QString, failure);
        QFETCH(QString, language);
        QFETCH(QString, reason);
        GuideProvider provider(4);
        provider.guideReply = Reply::text("<html>Not Found</html>", "text/html", 404);
        UiHarness h;
        h.stores().settings->setValue(QStringLiteral("appLanguage"), language);
        if (failure == QLatin1String("404")) {
            connectSource(h, provider.source());
        } else {
            // A port nothing listens on any more.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
            probe.close();
            h.createRoot()->sourceManager()->switchSource(UserSource::create(
                QStringLiteral("Gone"), SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), dead),
                QDateTime::currentDateTimeUtc()));
        }
        std::unique_ptr<QQuickWindow> owned(h.show(guideViewQml(QStringLiteral("All"))));
        QQuickWindow *window = owned.get();
        QVERIFY(window);
        EPGScreenModel *screen = screenOf(window);
        QVERIFY(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->contentState(), QStringLiteral("failed"), 10000);
        QCOMPARE(screen->failureText(), reason);
        QTRY_VERIFY(UiHarness::showsText(window->contentItem(), reason));
        auto *retry = UiHarness::find<QQuickItem>(window, QStringLiteral("epgRetryButton"));
        QVERIFY(retry && retry->isVisible());
        QVERIFY(!UiHarness::find<QQuickItem>(window, QStringLiteral("epgNoData"))->isVisible());
        QVERIFY(!UiHarness::find<QQuickItem>(window, QStringLiteral("epgEmptyState"))->isVisible());
        // The password never shows.
        QVERIFY(!UiHarness::showsText(window->contentItem(), QStringLiteral("secret")));

        if (failure == QLatin1String("404")) {
            // The server mends itself: trying again fills the guide.
            const int before = int(provider.guideRequests.size());
            provider.guideReply = Reply::text(provider.guide, "application/xml");
            QMetaObject::invokeMethod(retry, "clicked");
            QTRY_COMPARE_WITH_TIMEOUT(screen->contentState(), QStringLiteral("grid"), 10000);
            QCOMPARE(provider.guideRequests.size(), before + 1);
            QCOMPARE(screen->failureText(), QString());
            QCOMPARE(screen->channelCount(), 4);
        }
    }

    // The content area hands the guide its group by identity, so "All" and
    // the favourites list their channels whatever the interface language; the
    // guide's title names the group in that language. The guide names its
    // channels unlike the live list: only the guide ids tie them.
    void groupsFromTheContentArea_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("group"); // "all", "favorites" or a category name
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("title");
        QTest::newRow("all, English") << "en" << "all" << 6 << "All Channels";
        QTest::newRow("all, Croatian") << "hr" << "all" << 6 << "Svi kanali";
        QTest::newRow("favourites, English") << "en" << "favorites" << 2 << "Favourites";
        QTest::newRow("favourites, Croatian") << "hr" << "favorites" << 2 << "Favoriti";
        QTest::newRow("category, Croatian") << "hr" << "News" << 6 << "News";
    }
    void groupsFromTheContentArea()
    {
        QFETCH(QString, language);
        QFETCH(QString, group);
        QFETCH(int, channels);
        QFETCH(QString, title);
        GuideProvider provider(6, QStringLiteral("Programme"));
        UiHarness h;
        h.stores().settings->setValue(QStringLiteral("appLanguage"), language);
        connectSource(h, provider.source());
        SourceManager *sources = h.root()->sourceManager();
        QTRY_VERIFY_WITH_TIMEOUT(h.root()->epgService()->isReady(), 20000);
        NavigationState *navigation = NavigationState::shared();
        navigation->setSelectedTab(ContentTab::Live);
        navigation->setSelectedCategory(std::nullopt);
        if (group == QLatin1String("favorites")) {
            sources->toggleChannelFavorite(sources->channels().at(1));
            sources->toggleChannelFavorite(sources->channels().at(4));
            navigation->setSelectedCategory(group);
        } else if (group != QLatin1String("all")) {
            navigation->setSelectedCategory(categoryId(sources, group));
        }

        // Closed however the test ends: a window left open keeps the app's models alive past the harness.
        std::unique_ptr<QQuickWindow> owned(h.show(kContentAreaQml));
        QQuickWindow *window = owned.get();
        QVERIFY(window);
        auto *area = UiHarness::find<QQuickItem>(window, QStringLiteral("contentArea"));
        QVERIFY(area);
        auto *main = area->property("mainModel").value<MainWindowModel *>();
        QVERIFY(main);
        main->setShowEPG(true);
        EPGScreenModel *screen = nullptr;
        QTRY_VERIFY((screen = screenOf(window)));
        QTRY_COMPARE_WITH_TIMEOUT(screen->contentState(), QStringLiteral("grid"), 10000);
        QCOMPARE(screen->channelCount(), channels);
        QCOMPARE(screen->groupTitle(), title);
        QTRY_VERIFY(UiHarness::showsText(window->contentItem(), title));
        for (int row = 0; row < channels; ++row)
            QVERIFY(!screen->grid()->rowCache(row).programs.isEmpty());
        if (group == QLatin1String("favorites"))
            QCOMPARE(screen->grid()->channelAt(1)->name, QStringLiteral("Channel 4"));
        navigation->setSelectedCategory(std::nullopt);
    }

    // Closed and opened again from the content area, the guide names its
    // channels in the column at once, as on the first opening, and takes
    // the keyboard each time.
    void reopenedGuideNamesItsChannels()
    {
        GuideProvider provider(6);
        UiHarness h;
        connectSource(h, provider.source());
        QTRY_VERIFY_WITH_TIMEOUT(h.root()->epgService()->isReady(), 20000);
        NavigationState *navigation = NavigationState::shared();
        navigation->setSelectedTab(ContentTab::Live);
        navigation->setSelectedCategory(std::nullopt);
        std::unique_ptr<QQuickWindow> owned(h.show(kContentAreaQml));
        QQuickWindow *window = owned.get();
        QVERIFY(window);
        auto *main = UiHarness::find<QQuickItem>(window, QStringLiteral("contentArea"))
                         ->property("mainModel")
                         .value<MainWindowModel *>();
        QVERIFY(main);
        for (int opening = 0; opening < 2; ++opening) {
            main->setShowEPG(true);
            EPGScreenModel *screen = nullptr;
            QTRY_VERIFY((screen = screenOf(window)));
            QTRY_COMPARE_WITH_TIMEOUT(screen->contentState(), QStringLiteral("grid"), 10000);
            QTRY_VERIFY2(UiHarness::showsText(window->contentItem(), QStringLiteral("Channel 3")),
                         qPrintable(QStringLiteral("opening %1").arg(opening + 1)));
            // The guide has the keyboard while open and gives it back to the
            // channels as it closes, by Escape or otherwise.
            QTRY_VERIFY(UiHarness::find<QQuickItem>(window, "epgGrid")->hasActiveFocus());
            if (opening == 0)
                QTest::keyClick(window, Qt::Key_Escape);
            else
                main->setShowEPG(false);
            QTRY_VERIFY(!screenOf(window));
            QTRY_VERIFY(UiHarness::visibleItem(window, "ChannelTowerView")->hasActiveFocus());
        }
    }

    // The keyboard walks the guide: the arrows move between channels and
    // programmes with a ring on the programme, the page keys, Home and End
    // move by channels and scroll them into view, Return opens the
    // programme's details with an action button focused, Escape closes the
    // details back to the grid and then the guide; the bar's buttons take
    // Tab and Space.
    void keysWalkTheGuide()
    {
        GuideProvider provider(40);
        UiHarness h;
        connectSource(h, provider.source());
        QTRY_VERIFY_WITH_TIMEOUT(h.root()->epgService()->isReady(), 20000);
        QQuickWindow *window = h.show("import QtQuick\nimport Kalvane\nEPGTimelineView {\n"
                                      "    property int doneAsked: 0\n"
                                      "    groupName: \"News\"; onDone: function() { doneAsked++ }\n}\n",
                                      QSize(1000, 600));
        auto *view = UiHarness::find<QQuickItem>(window, "epgTimelineView");
        EPGScreenModel *screen = screenOf(window);
        QTRY_COMPARE_WITH_TIMEOUT(screen->contentState(), QStringLiteral("grid"), 20000);
        QQuickItem *grid = nullptr;
        QTRY_VERIFY((grid = UiHarness::find<QQuickItem>(window, "epgGrid")));
        QMetaObject::invokeMethod(view, "takeFocus");
        QTRY_VERIFY(grid->hasActiveFocus());
        GuideGridModel *model = screen->grid();

        // It starts on the first channel's programme on now. Every channel
        // has the same hours, so a place reads as a position in the day.
        QList<int> day;
        int now = -1;
        for (const QVariant &cell : model->cells(0, 0, model->contentWidth())) {
            if (cell.toMap().value(QStringLiteral("status")).toInt() == GuideGridModel::Live)
                now = int(day.size());
            day.append(cell.toMap().value(QStringLiteral("index")).toInt());
        }
        QVERIFY(now >= 0 && day.size() > 20);
        auto at = [&](int position) { return day.at(qBound(0, position, int(day.size()) - 1)); };
        QCOMPARE(grid->property("keyRow").toInt(), 0);
        QCOMPARE(grid->property("keyIndex").toInt(), at(now));
        auto ringOn = [&](int row) {
            QQuickItem *rows = UiHarness::findItem(grid, QStringLiteral("epgRows"));
            for (QQuickItem *item : rows->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (item->objectName() != QLatin1String("epgRow") || item->property("index").toInt() != row)
                    continue;
                QQuickItem *ring = UiHarness::findItem(item, QStringLiteral("epgKeyRing"));
                if (!ring || !ring->isVisible())
                    return false;
                // Inside the view.
                const QRectF r = ring->mapRectToItem(rows, QRectF(0, 0, ring->width(), ring->height()));
                return r.bottom() > 0 && r.top() < rows->height() && r.right() > 0 && r.left() < rows->width();
            }
            return false;
        };
        QTRY_VERIFY(ringOn(0));

        // Left first, so the walk works from the day's last programme too.
        const int back = qMax(0, now - 1);
        struct Step { Qt::Key key; int row; int position; };
        const QList<Step> steps{
            {Qt::Key_Left, 0, back}, {Qt::Key_Right, 0, back + 1}, {Qt::Key_Left, 0, back},
            // Down and up keep to the time: the same hour on the next channel.
            {Qt::Key_Down, 1, back}, {Qt::Key_Up, 0, back}, {Qt::Key_Up, 0, back},
            {Qt::Key_End, 39, back}, {Qt::Key_Down, 39, back}, {Qt::Key_Home, 0, back},
        };
        for (const Step &step : steps) {
            QTest::keyClick(window, step.key);
            QCOMPARE(grid->property("keyRow").toInt(), step.row);
            QCOMPARE(grid->property("keyIndex").toInt(), at(step.position));
            QTRY_VERIFY2(ringOn(step.row), qPrintable(QStringLiteral("ring on row %1").arg(step.row)));
        }
        QTest::keyClick(window, Qt::Key_PageDown);
        const int paged = grid->property("keyRow").toInt();
        QVERIFY2(paged > 3 && paged < 39, qPrintable(QString::number(paged)));
        QTRY_VERIFY(ringOn(paged));
        QTest::keyClick(window, Qt::Key_PageUp);
        QCOMPARE(grid->property("keyRow").toInt(), 0);
        // The day's first and last programmes stop the walk.
        for (int i = 0; i < day.size() + 2; ++i)
            QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(grid->property("keyIndex").toInt(), day.last());
        QTRY_VERIFY(ringOn(0));
        for (int i = 0; i < day.size() + 2; ++i)
            QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(grid->property("keyIndex").toInt(), day.first());
        QTRY_VERIFY(ringOn(0));

        // Return opens the programme with its first action focused; Tab goes
        // round the actions; Escape closes it back to the grid.
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(screen->detail()->isOpen());
        QCOMPARE(screen->detail()->program()->title, model->programAt(1, grid->property("keyIndex").toInt())->title);
        QList<QQuickItem *> actions;
        for (const char *name : {"epgWatchLive", "epgWatchCatchup", "epgRecord"})
            if (QQuickItem *action = UiHarness::find<QQuickItem>(window, name); action->isVisible())
                actions.append(action);
        QVERIFY(!actions.isEmpty());
        QTRY_VERIFY(actions.first()->hasActiveFocus());
        QVERIFY(UiHarness::findItem(actions.first(), QStringLiteral("focusRing"))->isVisible());
        // Tab stays in the panel and goes round its actions and its close button.
        QQuickItem *close = UiHarness::find<QQuickItem>(window, "epgDetailClose");
        actions.append(close);
        for (int i = 1; i <= actions.size(); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY2(actions.at(i % actions.size())->hasActiveFocus(), qPrintable(QString::number(i)));
        }
        QTest::keyClick(window, Qt::Key_Backtab);
        QVERIFY(close->hasActiveFocus());
        QVERIFY(UiHarness::findItem(close, QStringLiteral("focusRing"))->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!screen->detail()->isOpen());
        QTRY_VERIFY(grid->hasActiveFocus());
        // Return on the close button closes the panel too.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(screen->detail()->isOpen());
        QTRY_VERIFY(actions.first()->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Backtab);
        QVERIFY(close->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!screen->detail()->isOpen());
        QTRY_VERIFY(grid->hasActiveFocus());
        QCOMPARE(view->property("doneAsked").toInt(), 0);
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(view->property("doneAsked").toInt(), 1);

        // The bar's day arrows: Tab reaches them, Space presses.
        QQuickItem *next = UiHarness::find<QQuickItem>(window, "epgNextDay");
        const QString today = screen->dateLabel();
        next->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(UiHarness::findItem(next, QStringLiteral("focusRing"))->isVisible());
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(screen->dateLabel() != today);
        delete window;
    }

    // Every day of the date menu fits beside the check mark, the long
    // English names ("Wednesday, 16 December") too.
    void dateMenuHoldsItsDays()
    {
        FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC));
        UiHarness h;
        h.setClock(&clock);
        h.createRoot();
        QQuickWindow *window = h.show("import QtQuick\nimport Kalvane\nItem {\n"
                                      "    EPGScreenModel { id: days; objectName: \"pickerScreen\" }\n"
                                      "    DatePickerPopover { screen: days }\n}\n",
                                      QSize(600, 600));
        QVERIFY(window);
        auto *screen = UiHarness::find<QObject>(window, QStringLiteral("pickerScreen"));
        QVERIFY(screen);
        screen->setProperty("showDatePicker", true);
        QObject *picker = nullptr;
        QTRY_VERIFY((picker = UiHarness::find<QObject>(window, QStringLiteral("epgDatePicker")))
                    && picker->property("opened").toBool());
        auto *content = qvariant_cast<QQuickItem *>(picker->property("contentItem"));
        QVERIFY(content);
        QList<QQuickItem *> texts;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("epgPickerDayText"))
                texts << item;
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        QTRY_VERIFY((texts.clear(), collect(content), texts.size() == 9));
        QStringList cut;
        bool sawLongest = false;
        for (QQuickItem *text : texts) {
            QQuickItem *row = text->parentItem();
            const QString label = text->property("text").toString();
            sawLongest |= label == QLatin1String("Wednesday, 16 December");
            // Room on the right for the check mark (11) and its margin (16).
            const qreal room = row->width() - 16 - 11 - 4;
            if (text->x() + text->property("implicitWidth").toReal() > room)
                cut << QStringLiteral("%1: %2 wide from %3 in %4").arg(label).arg(text->property("implicitWidth").toReal())
                           .arg(text->x()).arg(room);
        }
        QVERIFY(sawLongest);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        UiHarness::save(UiHarness::grab(window), QStringLiteral("guide-date-menu"));
        delete window;
    }

    // Arrows move a ring through the days, Return picks one and closes the menu.
    void dateMenuByKeys()
    {
        FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC));
        UiHarness h;
        h.setClock(&clock);
        h.createRoot();
        QQuickWindow *window = h.show("import QtQuick\nimport Kalvane\nItem {\n"
                                      "    EPGScreenModel { id: days; objectName: \"pickerScreen\" }\n"
                                      "    DatePickerPopover { screen: days }\n}\n",
                                      QSize(600, 600));
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *screen = UiHarness::find<QObject>(window, QStringLiteral("pickerScreen"));
        QVERIFY(screen);
        const auto selectedDay = [screen] {
            const QVariantList days = screen->property("pickerDays").toList();
            for (int i = 0; i < days.size(); ++i)
                if (days.at(i).toMap().value(QStringLiteral("selected")).toBool())
                    return i;
            return -1;
        };
        const int before = selectedDay();
        QVERIFY(before >= 0);
        const int count = screen->property("pickerDays").toList().size();
        QVERIFY(count > 2);
        // Two steps away from the selected day, towards the side with room.
        const bool down = before + 2 < count;
        const int expected = down ? before + 2 : before - 2;
        screen->setProperty("showDatePicker", true);
        QObject *picker = nullptr;
        QTRY_VERIFY((picker = UiHarness::find<QObject>(window, QStringLiteral("epgDatePicker")))
                    && picker->property("opened").toBool());
        auto *content = qvariant_cast<QQuickItem *>(picker->property("contentItem"));
        QVERIFY(content);
        QTRY_VERIFY(content->hasActiveFocus());
        QCOMPARE(picker->property("current").toInt(), before);
        const Qt::Key key = down ? Qt::Key_Down : Qt::Key_Up;
        QTest::keyClick(window, key);
        QTest::keyClick(window, key);
        QCOMPARE(picker->property("current").toInt(), expected);
        QList<QQuickItem *> rings;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("focusRing") && item->isVisible())
                rings << item;
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(content);
        QCOMPARE(rings.size(), 1);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!screen->property("showDatePicker").toBool());
        QCOMPARE(selectedDay(), expected);
        delete window;
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }
    void screenshots()
    {
        QFETCH(QString, theme);
        GuideProvider provider(300);
        UiHarness h;
        h.stores().settings->setValue(QStringLiteral("appTheme"), theme);
        connectSource(h, provider.source());
        QTRY_VERIFY_WITH_TIMEOUT(h.root()->epgService()->isReady(), 20000);
        QQuickWindow *window = h.show(guideViewQml(QStringLiteral("News")), QSize(1280, 800));
        EPGScreenModel *screen = screenOf(window);
        QTRY_COMPARE_WITH_TIMEOUT(screen->contentState(), QStringLiteral("grid"), 20000);
        QCOMPARE(screen->channelCount(), 300);
        QVERIFY2((window->contentItem()->childItems().first()->property("color").value<QColor>().lightness() > 128) == (theme == QLatin1String("light")),
                 qPrintable(window->contentItem()->childItems().first()->property("color").value<QColor>().name()));
        QQuickItem *grid = nullptr;
        QQuickItem *line = nullptr;
        QTRY_VERIFY((grid = UiHarness::find<QQuickItem>(window, "epgGrid"))
                    && (line = UiHarness::find<QQuickItem>(window, "epgNowLine")) && line->isVisible());
        // The grid scrolls itself so the current time is in the middle.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(line->mapToScene(QPointF(4, 0)).x() - (160 + (1280 - 160) / 2.0)) < 8
                                     || screen->grid()->nowOffset() < (1280 - 160) / 2.0
                                     || UiHarness::find<QQuickItem>(window, "epgRows")->property("contentX").toReal()
                                            >= screen->grid()->contentWidth() - (1280 - 160) - 1,
                                 5000);
        QTest::qWait(100);
        const QImage shot = UiHarness::grab(window);
        UiHarness::save(shot, QStringLiteral("guide-300-%1.png").arg(theme));
        // A late re-match rebuilds the grid: read the items the picture shows.
        grid = UiHarness::find<QQuickItem>(window, "epgGrid");
        line = UiHarness::find<QQuickItem>(window, "epgNowLine");
        QVERIFY(grid && line);
        const qreal dpr = shot.devicePixelRatio();
        // The line's middle, below the header, in window pixels.
        const QPointF linePoint = line->mapToScene(QPointF(4, 0));
        const QPoint p(int(linePoint.x() * dpr), int((grid->mapToScene(QPointF(0, 120)).y()) * dpr));
        const QColor c = shot.pixelColor(p);
        QVERIFY2(qAbs(c.red() - 128) < 40 && qAbs(c.green() - 217) < 40 && c.blue() > 215,
                 qPrintable(QStringLiteral("now line colour %1 at %2,%3").arg(c.name()).arg(p.x()).arg(p.y())));

        // A live cell of the first row carries its row's accent on its edge.
        QQuickItem *live = UiHarness::findItem(grid, QStringLiteral("epgLiveCell"));
        QVERIFY(live);
        const QPointF edge = live->mapToScene(QPointF(0.75, live->height() / 2));
        const QColor e = shot.pixelColor(int(edge.x() * dpr), int(edge.y() * dpr));
        const int row = int((live->mapToItem(grid, QPointF(0, 0)).y() - 36 + UiHarness::find<QQuickItem>(window, "epgRows")->property("contentY").toReal()) / 52);
        const QColor accent = EPGTheme::rowColorAt(row);
        QVERIFY2(qAbs(e.red() - accent.red()) < 70 && qAbs(e.green() - accent.green()) < 70
                     && qAbs(e.blue() - accent.blue()) < 70,
                 qPrintable(QStringLiteral("live edge %1, accent %2").arg(e.name(), accent.name())));

        QVERIFY(UiHarness::showsText(window->contentItem(), QStringLiteral("Channel 0")));
        QVERIFY(UiHarness::showsText(window->contentItem(), QStringLiteral("Channel 5")));
        QVERIFY(!UiHarness::showsText(window->contentItem(), QStringLiteral("Channel 250"))); // not built
        delete window;
    }
};

QTEST_MAIN(TstGuideScreen)
#include "tst_guide_screen.moc"

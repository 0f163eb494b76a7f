// The main window in a real window: connect to a loopback Xtream server at
// start, browse the tabs, search, play, and keep the side columns' widths.
#include "MainFixtures.h"

#include "app/LanguageManager.h"
#include "playback/PlayerViewModel.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "support/UiHarness.h"
#include "ui/movies/CarouselController.h"
#include "ui/movies/MovieScrollMonitor.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Tells whether an item can really be seen. A null item counts as not shown, so callers can poll
// for one that is not built yet.
bool shown(QQuickItem *item)
{
    if (!item)
        return false;
    // Opacity is not passed down into a child's own value: an item at 1 inside a parent faded to 0
    // still reads 1, so each ancestor is looked at.
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    return true;
}

// The app connected at start to the loopback catalogue.
struct App
{
    // Declared before the server, so on destruction the server goes first and the harness last.
    UiHarness ui;
    XtreamFixture xtream;
    // Null until start() gets it from the harness; lookups by name depend on it.
    QQuickWindow *window = nullptr;

    // Writes the settings before the root exists, so the app comes up with them already in place.
    // Between construction and start() a test can still change the server, for example to delay an
    // answer.
    explicit App(const QString &theme = QStringLiteral("dark"), const QString &language = QStringLiteral("en"))
    {
        MainCatalogue::serve(xtream);
        set("autoTestServers", false);
        set("hasSeenWelcomeGuide", true);
        set("appTheme", theme);
        set("appLanguage", language);
        // With this server stored, the app has something to connect to at start, without any
        // input.
        seedLoopbackXtream(ui.stores().settings.get(), xtream.baseUrl());
    }
    // The body runs before the members are destroyed, so work still pending gets 200 ms of event
    // loop while the window and server are alive.
    ~App() { QTest::qWait(200); }

    void set(const QString &key, const QVariant &value) { ui.stores().settings->setValue(key, value); }

    // Brings the app up to a known state: main view shown, ten channels listed. It returns false
    // instead of failing by itself, so each test wraps it in QVERIFY and stops there.
    bool start()
    {
        ui.createRoot();
        ServerManager *servers = ui.root()->serverManager();
        // The pauses can be cleared only once the root has made the server manager, and must be
        // cleared before startApp() sets things going.
        servers->setTestPauseMs(0);
        servers->setLoadDelayMs(0);
        window = ui.startApp();
        if (!window)
            return false;
        window->resize(1400, 860);
        // The model is waited for along with the view because content() uses it without a null
        // check, and the next wait calls content().
        if (!waitFor([this] { return shown(find("cinematicMainView")) && model(); }, 10000)) {
            qWarning() << "main view not shown; connected:" << servers->hasConnectedServer() << xtream.server.requests().size() << (xtream.server.requests().isEmpty() ? QByteArray() : xtream.server.requests().first().target);
            shot("failed-start");
            return false;
        }
        // Ten is the full live list. It is reached only on the Live tab with no category or search
        // narrowing it, which is why cleanup() resets the shared navigation.
        if (!waitFor([this] { return content()->visibleChannelRows().size() == 10; }, 10000)) {
            qWarning() << "channels:" << content()->visibleChannelRows().size() << "tab" << content()->selectedTab()
                       << content()->selectedCategoryValue();
            return false;
        }
        return true;
    }

    QQuickItem *find(const QString &name) const { return UiHarness::find<QQuickItem>(window, name); }
    // The model is read from a property of the QML view, so it is null until that view exists.
    MainWindowModel *model() const
    {
        QQuickItem *view = find("cinematicMainView");
        return view ? view->property("mainModel").value<MainWindowModel *>() : nullptr;
    }
    ContentAreaModel *content() const { return model()->contentArea(); }
    // A fixed pause with events running, for pictures and size checks that might otherwise catch
    // the window mid-change.
    void settle() { QTest::qWait(450); }
    // The tests save pictures but compare none of them; what passes or fails is decided by the
    // checks around them.
    void shot(const QString &name) { UiHarness::save(UiHarness::grab(window), name); }
};

struct MainRigCategory
{
    // Gives the id, as text, of the first category with this name, or an empty text if there is
    // none. It needs the catalogue loaded, so it is called after start().
    static QString id(AppRoot *root, const QString &name)
    {
        for (const Category &c : root->sourceManager()->categories())
            if (c.name == name)
                return uuidText(c.id);
        return {};
    }
};

// Goes through channelAt(), so the names come in the order of the visible rows, with the current
// tab, category and search applied.
QStringList channelNames(ContentAreaModel *content)
{
    QStringList out;
    for (int row = 0; row < content->visibleChannelRows().size(); ++row)
        out << content->channelAt(row)->name;
    return out;
}

// An item counts as within itself. A null item gives false, and so does a null ancestor, since the
// walk ends before it would compare null. Focus checks use this because the keyboard often rests
// on a child of the layout.
bool within(QQuickItem *item, QQuickItem *ancestor)
{
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

void clickOn(QQuickWindow *window, QQuickItem *item)
{
    // A failed check here leaves only this helper; the failure is recorded, but the calling test
    // goes on.
    QVERIFY(item);
    // mouseClick() takes window coordinates, so the item's centre is mapped out of its own.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

class TestMainView : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and each data row. The navigation state is shared and outlives
    // an App: left on Catch-up with 3 channels, the next start() would wait in vain for 10.
    void cleanup()
    {
        NavigationState::shared()->setSelectedTab(ContentTabs::Live);
        NavigationState::shared()->setSelectedCategoryValue(QVariant());
    }

    // One app goes through all the steps, and each step starts from the state the one before it
    // left.
    void browseSearchAndPlay()
    {
        App app;
        QVERIFY(app.start());
        app.settle();
        app.shot("main-live");
        // The tower, built before the catalogue came, shows its channels.
        auto *firstCard = app.find("towerCard_0");
        QVERIFY(firstCard && firstCard->isVisible());
        // value(0) gives an empty text when there are no channels, so the comparison fails cleanly
        // instead of reading past the list.
        QCOMPARE(firstCard->property("name").toString(), channelNames(app.content()).value(0));

        // Search narrows, case-blind; no match shows the no-result state.
        app.model()->setChannelSearch(QStringLiteral("bbc"));
        QVERIFY(waitFor([&] { return app.content()->visibleChannelRows().size() == 2; }));
        // Matching ignores case, while the names keep their own spelling.
        QCOMPARE(channelNames(app.content()), (QStringList{"BBC One", "bbc two"}));
        app.model()->setChannelSearch(QStringLiteral("zzz"));
        QVERIFY(waitFor([&] { return shown(app.find("searchEmptyState")); }));
        app.settle();
        app.shot("main-no-results");
        app.model()->setChannelSearch(QString());
        QVERIFY(waitFor([&] { return app.content()->visibleChannelRows().size() == 10; }));

        // OK plays the focused channel.
        app.content()->focusChannel(2);
        // Rows count from 0 in the current list, so this relies on the search having been cleared:
        // row 2 of all ten is Sky Sport.
        QCOMPARE(app.model()->focusedChannelName(), QStringLiteral("Sky Sport"));
        QTest::mouseClick(app.window, Qt::LeftButton, Qt::NoModifier,
                          app.find("okButton")->mapToScene(QPointF(app.find("okButton")->width() / 2,
                                                                   app.find("okButton")->height() / 2)).toPoint());
        PlayerViewModel *player = app.ui.root()->playerViewModel();
        // Only the player's chosen channel name is checked, not that a picture arrives.
        QVERIFY(waitFor([&] { return player->currentChannelNameText() == QLatin1String("Sky Sport"); }, 5000));

        // Every tab shows its own list.
        NavigationState::shared()->setSelectedTab(ContentTabs::Movies);
        // The lists differ in length (10 live, 6 movies, 4 series, 3 catch-up), so a wait cannot
        // be met by a list left from another tab. That matters most for Catch-up, which uses the
        // same channel rows as Live.
        QVERIFY(waitFor([&] { return app.content()->visibleMovieRows().size() == 6; }));
        app.settle();
        app.shot("main-movies");
        NavigationState::shared()->setSelectedTab(ContentTabs::Series);
        QVERIFY(waitFor([&] { return app.content()->visibleSeriesRows().size() == 4; }));
        app.settle();
        app.shot("main-series");
        NavigationState::shared()->setSelectedTab(ContentTabs::Catchup);
        QVERIFY(waitFor([&] { return app.content()->visibleChannelRows().size() == 3; }));
        app.settle();
        app.shot("main-catchup");

        // Favourites with none chosen: the empty state.
        NavigationState::shared()->setSelectedTab(ContentTabs::Live);
        NavigationState::shared()->setSelectedCategoryValue(QStringLiteral("favorites"));
        QVERIFY(waitFor([&] { return shown(app.find("emptyState")); }));
        app.settle();
        app.shot("main-empty");
    }

    void sideColumnsKeepTheirWidths_data()
    {
        QTest::addColumn<int>("width");
        // start() leaves the window 1400 wide, so one row widens it and the other narrows it.
        QTest::newRow("wide") << 1600;
        QTest::newRow("narrow") << 900;
    }
    void sideColumnsKeepTheirWidths()
    {
        QFETCH(int, width);
        App app;
        QVERIFY(app.start());
        app.window->resize(width, 760);
        // A window system may apply a resize later, so the new width is awaited before anything is
        // measured.
        QVERIFY(waitFor([&] { return app.window->width() == width; }, 3000));
        app.settle();
        // The two columns take 220 + 340 = 560 together. At 900 at most 340 is left for the middle
        // and at 1600 at most 1040; the middle takes up the whole difference.
        QCOMPARE(app.find("sidebarSlot")->width(), 220.0);
        QCOMPARE(app.find("playerPanelSlot")->width(), 340.0);
    }

    void themesAndLanguages_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        // Three of the four pairs; the fourth, dark with en, is App's default and is what the
        // other tests run with.
        QTest::newRow("light-en") << "light" << "en";
        QTest::newRow("dark-hr") << "dark" << "hr";
        QTest::newRow("light-hr") << "light" << "hr";
    }
    void themesAndLanguages()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        App app(theme, language);
        QVERIFY(app.start());
        app.settle();
        // The theme and language go into the name, as in main-live-light-en, so one row's picture
        // does not replace another's.
        app.shot(QStringLiteral("main-live-%1-%2").arg(theme, language));
        NavigationState::shared()->setSelectedTab(ContentTabs::Movies);
        app.settle();
        app.shot(QStringLiteral("main-movies-%1-%2").arg(theme, language));
    }

    // The layout takes the keyboard when navigation builds it; the search
    // field only when clicked, and keeps it while typing narrows the list.
    void keyboardFocus()
    {
        App app;
        QVERIFY(app.start());
        // Keyboard focus follows the active window, so the window is activated before any focus is
        // checked or key sent.
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        // Looked up anew on each call: the layout item is replaced or swapped as navigation
        // changes, and a pointer kept from before would be out of date.
        auto layout = [&] { return app.find("contentArea")->property("layoutItem").value<QQuickItem *>(); };
        QVERIFY(waitFor([&] { return layout() && within(app.window->activeFocusItem(), layout()); }));

        QQuickItem *field = app.find("channelSearchField");
        clickOn(app.window, field);
        QVERIFY(waitFor([&] { return field->hasActiveFocus(); }));
        for (char c : QByteArray("sport"))
            QTest::keyClick(app.window, c);
        QVERIFY(waitFor([&] { return app.content()->visibleChannelRows().size() == 3; }));
        // Checked once the list has narrowed to 3, the moment at which a layout taking the
        // keyboard on each change would have pulled it from the field.
        QVERIFY(field->hasActiveFocus());

        // A category change rebuilds the layout, which takes the keyboard again.
        app.model()->setChannelSearch(QString());
        NavigationState::shared()->setSelectedCategoryValue(MainRigCategory::id(app.ui.root(), "Kids"));
        // With "sport" cleared first, the two rows are the whole category and not a search within
        // it.
        QVERIFY(waitFor([&] { return app.content()->visibleChannelRows().size() == 2; }));
        QVERIFY(waitFor([&] { return layout() && within(app.window->activeFocusItem(), layout()); }));

        NavigationState::shared()->setSelectedTab(ContentTabs::Movies);
        QVERIFY(waitFor([&] { return app.content()->visibleMovieRows().size() == 6; }));
        // The result is kept so that a failure can first log where the focus went; QVERIFY would
        // leave the test at once.
        const bool moviesFocused = waitFor([&] { return layout() && within(app.window->activeFocusItem(), layout()); }, 3000);
        if (!moviesFocused)
            qWarning() << "focus on" << app.window->activeFocusItem() << "layout" << layout();
        QVERIFY(moviesFocused);
    }

    // Lists that come in before the shown tab's are drawn out of sight only
    // once the shown browser's first frame with rows has gone out: their
    // first drawing is slow and would hold the first channels back.
    void hiddenBrowsersWarmAfterTheShownOne()
    {
        App app;
        // Holding the channels back 1.5 s lets movies and series arrive first, the case under
        // test. It has to be set before start() sends the requests.
        app.xtream.delays.insert(QStringLiteral("get_live_streams"), 1500);
        bool moviesFirst = false;
        int rowsFrames = 0;
        bool warmedWithFirstRows = false;
        QMetaObject::Connection frames;
        // The window appears inside start(), which does not return until the channels are in. This
        // timer fires from the event loop running there and hooks the window as soon as it exists.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The connection turns true once made, so later ticks do nothing and each frame is
            // counted once.
            if (!app.window || frames)
                return;
            // afterAnimating comes on the GUI thread just before a frame is synchronised for
            // drawing, so what the handler reads is what that frame will show.
            frames = QObject::connect(app.window, &QQuickWindow::afterAnimating, app.window, [&] {
                QQuickItem *movieSlot = app.find("movieBrowserSlot");
                QQuickItem *seriesSlot = app.find("seriesBrowserSlot");
                // Frames before the view is built are passed over, and counting ends at two, since
                // the hidden browsers may be drawn from then on.
                if (!app.model() || !movieSlot || !seriesSlot || rowsFrames == 2)
                    return;
                if (app.content()->visibleChannelRows().isEmpty()) {
                    // Seen while there are no channels yet: movies did come first.
                    if (!app.content()->visibleMovieRows().isEmpty())
                        moviesFirst = true;
                    return;
                }
                // The first two frames with channels: the one that brings
                // them, and the one that may still be drawing them.
                ++rowsFrames;
                // Once true it stays true. A slot visible in frame 1 and hidden in frame 2 still
                // gives true.
                warmedWithFirstRows = warmedWithFirstRows || movieSlot->isVisible() || seriesSlot->isVisible();
            }, Qt::DirectConnection);
        });
        watch.start(1);
        QVERIFY(app.start());
        watch.stop();
        QVERIFY(waitFor([&] { return rowsFrames == 2; }));
        // The handler holds references to locals declared after app, which are gone by the time
        // app's destructor runs the event loop, so it is disconnected here.
        QObject::disconnect(frames);
        // Without this the next check would prove little: had the channels come first, there would
        // have been no filled browser to hold back.
        QVERIFY(moviesFirst);
        QVERIFY(!warmedWithFirstRows);
        QQuickItem *movieSlot = app.find("movieBrowserSlot");
        QQuickItem *seriesSlot = app.find("seriesBrowserSlot");
        // Holding back must not mean never: both slots are drawn later, then go out of sight
        // again.
        QVERIFY(waitFor([&] { return movieSlot->property("drawn").toBool() && seriesSlot->property("drawn").toBool(); }));
        QVERIFY(waitFor([&] { return !movieSlot->isVisible() && !seriesSlot->isVisible(); }));
    }

    // The browser of a tab left is kept, hidden: it takes no keys and no
    // bottom-bar steps, reports no focus and runs no timer; shown again it
    // is the same object, started over at its first item.
    void keptBrowsersRestWhileHidden()
    {
        App app;
        QVERIFY(app.start());
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        auto layout = [&] { return app.find("contentArea")->property("layoutItem").value<QQuickItem *>(); };
        auto slotItem = [&](const char *name) {
            QQuickItem *slot = app.find(QString::fromLatin1(name));
            // Null while the slot is missing or has not built its browser, so it can be polled.
            return slot ? slot->property("item").value<QQuickItem *>() : nullptr;
        };
        QVERIFY(waitFor([&] { return layout() && within(app.window->activeFocusItem(), layout()); }));
        // A QPointer turns null if the item is destroyed. The later comparisons therefore prove
        // that the same object was kept, not a new one at the same address.
        QPointer<QQuickItem> tower = layout();
        QCOMPARE(tower->objectName(), QStringLiteral("ChannelTowerView"));
        auto *towerFocus = tower->property("focusModel").value<QObject *>();
        // The other tabs' browsers are built after the first frame.
        QVERIFY(waitFor([&] { return slotItem("movieBrowserSlot") && slotItem("seriesBrowserSlot"); }));
        QPointer<QQuickItem> carousel = slotItem("movieBrowserSlot");
        QCOMPARE(carousel->objectName(), QStringLiteral("MovieCarouselView"));
        auto *controller = carousel->property("controller").value<CarouselController *>();
        QVERIFY(!controller->isShown());
        QVERIFY(!controller->isHideTimerActive());
        // Filled while hidden, each is drawn once out of sight, in its own
        // tab's accent, and stays hidden, reporting nothing.
        QQuickItem *movieSlot = app.find("movieBrowserSlot");
        QQuickItem *seriesSlot = app.find("seriesBrowserSlot");
        QVERIFY(waitFor([&] { return movieSlot->property("drawn").toBool() && seriesSlot->property("drawn").toBool(); }));
        QVERIFY(waitFor([&] { return !movieSlot->isVisible() && !seriesSlot->isVisible(); }));
        QVERIFY(!controller->isShown());
        // Hiding again after that drawing starts no fade of its controls.
        QVERIFY(!controller->isHideTimerActive());
        QVERIFY(app.model()->focusedMovieTitle().isEmpty());
        // Drawing the hidden browsers neither changed which one is the layout nor took the
        // keyboard from the tower.
        QCOMPARE(layout(), tower.data());
        QVERIFY(within(app.window->activeFocusItem(), tower));
        QCOMPARE(carousel->property("accentColor").value<QColor>(), accentColor(ContentTabs::Movies));
        QCOMPARE(slotItem("seriesBrowserSlot")->property("accentColor").value<QColor>(),
                 accentColor(ContentTabs::Series));
        QCOMPARE(tower->property("accentColor").value<QColor>(), accentColor(ContentTabs::Live));

        QTest::keyClick(app.window, Qt::Key_Down);
        QTest::keyClick(app.window, Qt::Key_Down);
        // From channel 0, two Down keys lead to row 2, Sky Sport.
        QCOMPARE(towerFocus->property("focusedIndex").toInt(), 2);
        QCOMPARE(app.model()->focusedChannelName(), QStringLiteral("Sky Sport"));
        // The hidden carousel ignores the bottom bar's steps.
        app.model()->navigateNext();
        // The step moves the tower from 2 to 3 and leaves the carousel at 0, so only the shown
        // browser answers.
        QCOMPARE(towerFocus->property("focusedIndex").toInt(), 3);
        QCOMPARE(controller->selectedIndex(), 0);

        NavigationState::shared()->setSelectedTab(ContentTabs::Movies);
        // No waiting here or in the checks below: the browser is already built, so the switch has
        // to be complete when the call returns.
        QCOMPARE(layout(), carousel.data());
        QVERIFY(controller->isShown());
        QVERIFY(controller->isHideTimerActive());
        QVERIFY(!app.model()->focusedMovieTitle().isEmpty());
        // Focus is reported for one kind at a time: a movie title now, and no channel name.
        QVERIFY(app.model()->focusedChannelName().isEmpty());
        QVERIFY(!tower->isVisible());
        QVERIFY(!within(app.window->activeFocusItem(), tower));
        QTest::keyClick(app.window, Qt::Key_Down);
        app.model()->navigateNext();
        QCOMPARE(controller->selectedIndex(), 1);
        // The tower stood at 3 when it was left. Reading 0 shows both that it started over and
        // that the Down key did not reach it.
        QCOMPARE(towerFocus->property("focusedIndex").toInt(), 0);
        QVERIFY(app.model()->focusedChannelName().isEmpty());

        // A notch over the carousel pages it; with the settings sheet laid
        // over it, the sheet keeps the wheel and the carousel stays.
        const QPointF middle = carousel->mapToScene(QPointF(carousel->width() / 2, carousel->height() / 2));
        const auto notch = [&] {
            // An angle delta of 120 is one notch of a common wheel; the pixel delta stays empty,
            // as for a mouse without fine scrolling.
            QWheelEvent wheel(middle, app.window->mapToGlobal(middle.toPoint()), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // Sent to the window and not to the carousel, so the usual delivery by position
            // decides who gets it, and a sheet lying on top can take it.
            QCoreApplication::sendEvent(app.window, &wheel);
        };
        controller->scrollMonitor()->setActive(true); // the pointer is over the carousel
        notch();
        // The step before left the carousel at 1, so one notch brings it to 2.
        QVERIFY(waitFor([&] { return controller->selectedIndex() == 2; }));
        app.model()->setShowSettings(true);
        auto *settingsSheet = UiHarness::find<QObject>(app.window, QStringLiteral("settingsSheet"));
        QVERIFY(settingsSheet);
        // The notch must meet a sheet that is fully open, not one still on its way in.
        QVERIFY(waitFor([&] { return settingsSheet->property("opened").toBool(); }));
        notch();
        // Paging may come a little after the event, so time passes before the index is found
        // unchanged.
        QTest::qWait(200);
        QCOMPARE(controller->selectedIndex(), 2);
        app.model()->setShowSettings(false);
        QVERIFY(waitFor([&] { return !settingsSheet->property("visible").toBool(); }));
        // Undoes the pointer state set by hand above, before the carousel is hidden.
        controller->scrollMonitor()->setActive(false);

        // Hidden, the carousel's controls timer and wheel paging stop.
        NavigationState::shared()->setSelectedTab(ContentTabs::Series);
        QVERIFY(!controller->isShown());
        QVERIFY(!controller->isHideTimerActive());
        QVERIFY(!controller->scrollMonitor()->isStarted());
        QVERIFY(!carousel->isVisible());
        app.model()->navigateNext();
        // It was at 2 and has started over at 0; the step just before went to the series browser
        // instead.
        QCOMPARE(controller->selectedIndex(), 0);
        QVERIFY(app.model()->focusedMovieTitle().isEmpty());

        // Back on live: the same tower, at its first channel, with the keyboard.
        NavigationState::shared()->setSelectedTab(ContentTabs::Live);
        QCOMPARE(layout(), tower.data());
        QCOMPARE(towerFocus->property("focusedIndex").toInt(), 0);
        QCOMPARE(app.model()->focusedChannelName(), app.content()->channelAt(0)->name);
        // The keyboard is waited for before the next key is sent, which would otherwise have no
        // sure target.
        QVERIFY(waitFor([&] { return within(app.window->activeFocusItem(), tower); }));
        QTest::keyClick(app.window, Qt::Key_Down);
        QCOMPARE(towerFocus->property("focusedIndex").toInt(), 1);
        QCOMPARE(tower->property("accentColor").value<QColor>(), accentColor(ContentTabs::Live));

        // Catch-up shares the channel browser; it starts over there too.
        NavigationState::shared()->setSelectedTab(ContentTabs::Catchup);
        QVERIFY(waitFor([&] { return app.content()->visibleChannelRows().size() == 3; }));
        QCOMPARE(layout(), tower.data());
        // Live and Catch-up show the same object, so no browser is hidden or shown in this switch.
        // The index still goes from 1 to 0, so the change of tab alone must start it over.
        QCOMPARE(towerFocus->property("focusedIndex").toInt(), 0);
        QCOMPARE(app.model()->focusedChannelName(), app.content()->channelAt(0)->name);
        QCOMPARE(tower->property("accentColor").value<QColor>(), accentColor(ContentTabs::Catchup));
        // The shared tower takes on the new tab's accent, while the hidden carousel keeps its own.
        QCOMPARE(carousel->property("accentColor").value<QColor>(), accentColor(ContentTabs::Movies));

        // Movies again: the same carousel, first item, controls shown.
        NavigationState::shared()->setSelectedTab(ContentTabs::Movies);
        QCOMPARE(layout(), carousel.data());
        QCOMPARE(controller->selectedIndex(), 0);
        QVERIFY(controller->showUI());
        // Being shown again also starts the timer afresh, so the controls can fade as on a first
        // visit.
        QVERIFY(controller->isHideTimerActive());
        QCOMPARE(app.model()->focusedMovieTitle(), app.content()->movieAt(0)->title);
    }

    // The sidebar's settings button and the two item sheets reach the main
    // window's own model (child types have a `model` of their own).
    void sheetsOpenFromTheWindow()
    {
        // A failed binding in QML is only logged as a warning. This makes such a warning fail the
        // test, and it comes before App so that those given while the QML loads count too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to assign|TypeError|ReferenceError")));
        App app;
        QVERIFY(app.start());
        app.settle();
        auto sheetContent = [&](const char *name) {
            QObject *sheet = UiHarness::find<QObject>(app.window, QString::fromLatin1(name));
            // Null until the sheet has loaded its content, so waiting on it also waits for the
            // sheet to open.
            return sheet ? sheet->property("contentItemLoaded").value<QQuickItem *>() : nullptr;
        };
        // Each sheet keeps the size its content asks for (the frame no
        // longer stretches it); a content without one takes 900 x 680.
        auto sheetSize = [&](const char *name) {
            QQuickItem *content = sheetContent(name);
            // A default QSizeF is invalid, not 0 x 0, so a missing content cannot match an
            // expected size.
            return content ? content->size() : QSizeF();
        };

        clickOn(app.window, app.find("settingsButton"));
        QVERIFY(waitFor([&] { return app.model()->showSettings() && sheetContent("settingsSheet"); }));
        // The settings content asks for no size of its own and gets the default.
        QCOMPARE(sheetSize("settingsSheet"), QSizeF(900, 680));
        app.model()->setShowSettings(false);

        NavigationState::shared()->setSelectedTab(ContentTabs::Series);
        QVERIFY(waitFor([&] { return app.content()->visibleSeriesRows().size() == 4; }));
        // The rows are awaited first, since the choice is made by row: 1 is the second series.
        app.content()->chooseSeries(1);
        QVERIFY(waitFor([&] { return sheetContent("seriesSheet"); }));
        QVERIFY(!app.model()->episodePickerSeriesId().isEmpty());
        // The sheet holds the very id the model chose, so its binding reached the window's model.
        QCOMPARE(sheetContent("seriesSheet")->property("seriesId").toString(), app.model()->episodePickerSeriesId());
        // 920 is wider than the default 900, so the size did come from the content.
        QCOMPARE(sheetSize("seriesSheet"), QSizeF(920, 680));
        app.model()->closeEpisodePicker();

        NavigationState::shared()->setSelectedTab(ContentTabs::Catchup);
        QVERIFY(waitFor([&] { return app.content()->visibleChannelRows().size() == 3; }));
        app.content()->chooseChannel(0);
        QVERIFY(waitFor([&] { return sheetContent("catchupSheet"); }));
        QVERIFY(!app.model()->catchupChannelId().isEmpty());
        QCOMPARE(sheetContent("catchupSheet")->property("channelId").toString(), app.model()->catchupChannelId());
        QCOMPARE(sheetSize("catchupSheet"), QSizeF(700, 600));
        // Closes from the sheet's side by raising the content's own signal, where the settings and
        // series sheets were closed through the model. The model has to follow.
        QMetaObject::invokeMethod(sheetContent("catchupSheet"), "dismissed");
        QVERIFY(waitFor([&] { return !app.model()->isCatchupDetailOpen(); }));
    }

    // With another top-level window open, closing the main window still ends the app.
    void closingTheMainWindowQuits()
    {
        App app;
        QVERIFY(app.start());
        // Qt's own rule ends an app when its last window closes. This second window keeps that
        // rule from applying, so the quit must come from the main window's closing.
        QQuickWindow other;
        other.resize(320, 200);
        other.show();
        // The second window has to be really on screen before the main one closes, or it might not
        // count as open.
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // Listens on the QML engine, where a quit requested from QML is signalled.
        QSignalSpy quit(&app.ui.engine(), &QQmlEngine::quit);
        app.window->close();
        QVERIFY(waitFor([&] { return quit.count() == 1; }, 3000));
    }
};

// One application object serves all the test functions, while each of them builds an App of its
// own.
QTEST_MAIN(TestMainView)
#include "tst_main_view.moc"

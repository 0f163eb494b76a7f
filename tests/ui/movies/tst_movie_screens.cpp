// The Movies tab of the real window under Xvfb, on a loopback Xtream server
// with fifty movies whose posters are solid colours served through the app's
// image cache: the carousel, the genre popover, the grid's hover, and a movie
// played end to end from the grid.
#include "app/SettingsStore.h"
#include "model/UserSource.h"
#include "playback/PlayerViewModel.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "sources/VodEnrichmentStore.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/TestUtil.h"
#include "support/ColourBars.h"
#include "support/UiHarness.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/NavigationState.h"
#include "ui/main/ViewSettings.h"
#include "ui/movies/CarouselController.h"
#include "ui/movies/MovieToolbarModel.h"
#include "MovieServer.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Each test runs the whole application against a local movie server and checks what a user would
// see. It builds a MovieServer, then a MoviesApp, whose start() seeds the settings, opens the
// window, makes the server the current source, loads its movies and goes to the Movies tab. From
// there the test sends mouse and key events to the window, or calls the models it reads from QML
// item properties, and waits for items, texts or model values to follow. Content loading and focus
// changes take time, so most checks retry until a timeout, with short fixed waits where an
// animation has to settle.
void quietStart(UiHarness &h)
{
    h.stores().settings->setValue("hasSeenWelcomeGuide", true);
    h.stores().settings->setValue("autoTestServers", false);
}

// One running application per test. The window is borrowed: startApp() hands it out, it stays null
// until then, and nothing here deletes it.
struct MoviesApp
{
    UiHarness h;
    QTemporaryDir cache;
    QQuickWindow *window = nullptr;

    // Brings the app to a loaded Movies tab, or returns false at the first stage that fails.
    // QVERIFY returns from a void function and so can't be used here; the stages are tested with
    // qWaitFor, and the caller wraps the whole call in QVERIFY.
    bool start(MovieServer &server, const QString &theme, const QString &language)
    {
        // The settings, the seeded server and the image factory all go in before startApp(), so
        // that the app finds them when it comes up.
        quietStart(h);
        h.stores().settings->setValue("appTheme", theme);
        h.stores().settings->setValue("appLanguage", language);
        seedConnectedServer(h.stores().settings.get());
        // The posters are cached in this object's temporary directory, so no image left by an
        // earlier test can stand in for one fetched now.
        h.installImageFactory(cache.filePath(QStringLiteral("posters")));
        window = h.startApp();
        if (!window)
            return false;
        // A fixed size keeps the layout, and with it the saved screenshots, comparable between
        // runs.
        window->resize(1400, 900);
        if (!QTest::qWaitFor([&] { return visibleItem(window, "cinematicMainView") != nullptr; }, 20000)) {
            qWarning("the main window did not show");
            return false;
        }
        SourceManager *sources = h.root()->sourceManager();
        sources->switchSource(UserSource::create(
            QStringLiteral("Fixture"), SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), server.server.baseUrl()),
            QDateTime::currentDateTimeUtc()));
        // The movie list is read right below, so the load has to be finished here. Later checks
        // rely on the full catalogue too, such as the "10 / 50" count.
        await(sources->loadContent());
        if (sources->movies().size() != kMovies) {
            qWarning("the catalogue did not load");
            return false;
        }
        // The navigation state is shared by the whole process and outlives one test's app, so a
        // category or tab chosen earlier could still be set. The category is cleared before the
        // tab is opened, so the list is not narrowed.
        NavigationState::shared()->setSelectedCategory(std::nullopt);
        NavigationState::shared()->setSelectedTab(ContentTab::Movies);
        if (!QTest::qWaitFor([&] { return visibleItem(window, "MovieCarouselView") != nullptr; }, 15000)) {
            UiHarness::save(UiHarness::grab(window), QStringLiteral("start_failed"));
            // The content area may itself be absent when the start fails; -1 then stands for both
            // values in the message.
            auto *area = UiHarness::find<QQuickItem>(window, "contentArea");
            qWarning() << "the movie carousel did not show; screen"
                       << (area ? area->property("screen").toInt() : -1) << "tab"
                       << (area ? area->property("tab").toInt() : -1);
            return false;
        }
        return true;
    }
};

} // namespace

class TestMovieScreens : public QObject
{
    Q_OBJECT

private slots:
    // A skip in initTestCase() skips all the tests of the class, so on another platform, such as
    // offscreen, nothing here runs.
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run)");
    }

    // Both themes are paired with both languages. The two values also form the suffix of the
    // screenshot names, as in movies_carousel_dark_en, so the rows don't overwrite each other's
    // images.
    void screens_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::newRow("dark en") << "dark" << "en";
        QTest::newRow("light hr") << "light" << "hr";
        QTest::newRow("dark hr") << "dark" << "hr";
        QTest::newRow("light en") << "light" << "en";
    }

    void screens()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        // Declared before the app and so destroyed after it: the server is still there while the
        // app shuts down.
        MovieServer server;
        MoviesApp app;
        QVERIFY(app.start(server, theme, language));
        QQuickWindow *w = app.window;
        const QString suffix = theme + QLatin1Char('_') + language;

        // The carousel: the focused (largest, centre) card shows the focused movie's poster.
        QQuickItem *focused = nullptr;
        // QTRY_VERIFY evaluates its expression again on each try, so the assignment inside it
        // leaves the item found last in the variable. The same pattern is used wherever an item
        // may appear late.
        QTRY_VERIFY((focused = visibleItem(w, "carouselCard_0")) != nullptr);
        QQuickItem *next = visibleItem(w, "carouselCard_1");
        QVERIFY(next);
        // The centre card has to be more than 1.2 times as wide as its neighbour: 250 against 200
        // passes, 240 against 200 does not. The sizes may still be moving, hence the retry.
        QTRY_VERIFY(focused->width() > next->width() * 1.2);
        QQuickItem *poster = nullptr;
        QTRY_VERIFY((poster = UiHarness::findItem(focused, "poster")) && poster->isVisible());
        QTest::qWait(700); // the selection spring settles
        QImage shot = UiHarness::grab(w);
        UiHarness::save(shot, "movies_carousel_" + suffix);
        // The sample point is halfway across the card and 30% down it; on a card 400 high that is
        // 120 below its top edge. It is mapped to the scene because the screenshot covers the
        // whole window.
        const QPointF sample = focused->mapToScene(QPointF(focused->width() / 2, focused->height() * 0.3));
        // The screenshot is measured in device pixels, the scene in logical ones. At a ratio of 2,
        // the scene point (700, 300) is pixel (1400, 600); without the factor the test would
        // sample the wrong place on a scaled screen.
        const qreal dpr = shot.devicePixelRatio();
        const QColor seen = shot.pixelColor(int(sample.x() * dpr), int(sample.y() * dpr));
        // The posters are solid colours, so one pixel is enough to tell whose poster is shown. The
        // tolerance of 40 leaves room for small colour shifts between the served image and the
        // screen.
        QVERIFY2(nearColour(seen, posterColour(0), 40),
                 qPrintable(QStringLiteral("centre card shows %1, poster is %2").arg(seen.name(), posterColour(0).name())));
        // The details panel names the focused movie and, once fetched, its plot.
        QQuickItem *panel = visibleItem(w, "detailsPanel");
        QVERIFY(panel);
        QTRY_VERIFY(UiHarness::showsText(panel, QStringLiteral("Movie 00")));
        QTRY_VERIFY(UiHarness::showsText(panel, QStringLiteral("Plot of movie 0.")));

        // The genre popover lists the genres fetched from the server.
        auto *toolbar = UiHarness::find<QQuickItem>(w, "MovieCarouselToolbar");
        QVERIFY(toolbar);
        // value() gives null when the property is missing or holds another type, so the check
        // below also covers the link between the QML item and its model.
        auto *toolbarModel = toolbar->property("model").value<MovieToolbarModel *>();
        QVERIFY(toolbarModel);
        QQuickItem *genreButton = visibleItem(w, "genreButton");
        QVERIFY(genreButton);
        QTest::mouseClick(w, Qt::LeftButton, {}, genreButton->mapToScene(QPointF(genreButton->width() / 2, genreButton->height() / 2)).toPoint());
        QTRY_VERIFY(toolbarModel->showGenrePopover());
        // Opening the popover starts a fetch over the whole catalogue, which gets ten seconds
        // instead of the default five. The genre rows and the store's count are checked after it.
        QTRY_VERIFY_WITH_TIMEOUT(!toolbarModel->isBatchFetching(), 10000);
        // One stored entry per movie: the fetch has covered all fifty, not just those on screen.
        QTRY_COMPARE(VodEnrichmentStore::shared()->count(), kMovies);
        // The same English names are expected in both languages, since genres come from the server
        // and are not translated. The name is passed as the failure message to tell which one is
        // missing.
        for (const char *g : {"Action", "Adventure", "Comedy", "Drama", "Sci-Fi", "Thriller"})
            QTRY_VERIFY2(UiHarness::showsText(w->contentItem(), QString::fromLatin1(g)), g);
        QTest::qWait(300);
        UiHarness::save(UiHarness::grab(w), "movies_genres_" + suffix);
        toolbarModel->setShowGenrePopover(false);

        // The grid: a hovered card lifts and shows its quality badge.
        toolbarModel->selectViewMode(QStringLiteral("grid"));
        QQuickItem *cell = nullptr;
        QTRY_VERIFY((cell = visibleItem(w, "gridCell_4")) != nullptr);
        // The cell's centre is worked out once, below, so the grid gets time to settle first;
        // otherwise the pointer could land beside the card.
        QTest::qWait(300);
        const QPoint centre = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint();
        QTest::mouseMove(w, centre);
        QQuickItem *badge = nullptr;
        // The badge fades in, so being visible is not enough: its opacity must have passed 0.9.
        // The null test comes first and guards the two calls after it.
        QTRY_VERIFY((badge = UiHarness::findItem(cell, "badge")) && badge->isVisible() && badge->opacity() > 0.9);
        // Movie 04 is in "UHD 4K" (category 2 of 3): a 4K badge.
        QVERIFY(UiHarness::showsText(cell, QStringLiteral("4K")));
        QTest::qWait(300);
        UiHarness::save(UiHarness::grab(w), "movies_grid_hover_" + suffix);
        toolbarModel->selectViewMode(QStringLiteral("carousel"));
    }

    // Expanding the player and coming back with Escape keeps the browser's
    // place: the carousel's focused movie, the grid's scroll and the key focus.
    void placeKeptThroughTheExpandedPlayer()
    {
        MovieServer server;
        MoviesApp app;
        QVERIFY(app.start(server, "dark", "en"));
        QQuickWindow *w = app.window;
        // Key presses and active focus need the active window, and the window of an earlier test
        // may have held that role.
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *area = UiHarness::find<QQuickItem>(w, "contentArea");
        QVERIFY(area);
        auto *main = area->property("mainModel").value<MainWindowModel *>();
        QVERIFY(main);
        // Expands the player and leaves it with Escape. It waits for the transition flag as well
        // as the expanded flag, because the checks that follow must see the browser at rest and
        // not halfway back.
        auto roundTrip = [&] {
            main->expandPlayer();
            QTRY_VERIFY(main->isExpanded());
            QTest::qWait(100);
            QTest::keyClick(w, Qt::Key_Escape);
            QTRY_VERIFY(!main->isExpanded() && !main->isExpandedTransitioning());
            QTest::qWait(100);
        };

        QQuickItem *carousel = visibleItem(w, "MovieCarouselView");
        QVERIFY(carousel);
        auto *controller = carousel->property("controller").value<CarouselController *>();
        QVERIFY(controller);
        // Index 4 exists only once the list has reached the controller, so the count is awaited
        // before a card is focused.
        QTRY_VERIFY(controller->count() == kMovies);
        // Indexes and titles both start at zero, so card 4 is "Movie 04". The title is compared
        // without a wait: it has to follow the focus at once.
        controller->focusCard(4);
        QCOMPARE(main->focusedMovieTitle(), QStringLiteral("Movie 04"));
        roundTrip();
        // The pointers are compared, not just the looks: the view has to be the same item as
        // before, not a new one put back at the same place.
        QCOMPARE(visibleItem(w, "MovieCarouselView"), carousel);
        QCOMPARE(controller->selectedIndex(), 4);
        QCOMPARE(main->focusedMovieTitle(), QStringLiteral("Movie 04"));

        // The grid scrolled to its third row, with the keys.
        auto *toolbar = UiHarness::find<QQuickItem>(w, "MovieCarouselToolbar");
        auto *toolbarModel = toolbar->property("model").value<MovieToolbarModel *>();
        toolbarModel->selectViewMode(QStringLiteral("grid"));
        QQuickItem *grid = nullptr;
        QTRY_VERIFY((grid = visibleItem(w, "movieGrid")) != nullptr);
        QTRY_VERIFY(visibleItem(w, "gridCell_0") != nullptr);
        const qreal rowHeight = grid->property("cellHeight").toReal();
        QVERIFY(rowHeight > 0);
        // The content of a grid view need not start at zero, so the offset counts from originY.
        // With an origin of 0 and rows of 300, contentY becomes 600 and the third row is at the
        // top.
        grid->setProperty("contentY", grid->property("originY").toReal() + 2 * rowHeight);
        // Read back from the grid, so that the later comparison is with the position it really
        // took.
        const qreal scrolled = grid->property("contentY").toReal();
        grid->forceActiveFocus();
        QTRY_VERIFY(grid->hasActiveFocus());
        roundTrip();
        QCOMPARE(visibleItem(w, "movieGrid"), grid);
        QCOMPARE(grid->property("contentY").toReal(), scrolled);
        QVERIFY(grid->hasActiveFocus());
        toolbarModel->selectViewMode(QStringLiteral("carousel"));
    }

    // The player from the keyboard: Tab reaches the panel's buttons with the
    // focus ring and Space expands; in the expanded player Tab walks its
    // buttons with the ring; Escape comes back to the expand button, ring
    // and all.
    void playerButtonsByKeys()
    {
        MovieServer server;
        MoviesApp app;
        QVERIFY(app.start(server, "dark", "en"));
        QQuickWindow *w = app.window;
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *main = UiHarness::find<QQuickItem>(w, "contentArea")->property("mainModel").value<MainWindowModel *>();
        QVERIFY(main);
        // A null item, or one without a ring, counts as not showing it. isVisible() also takes the
        // parents into account, so a ring inside a hidden button doesn't count.
        auto ringShown = [](QQuickItem *item) {
            QQuickItem *ring = item ? UiHarness::findItem(item, QStringLiteral("focusRing")) : nullptr;
            return ring && ring->isVisible();
        };
        QQuickItem *expand = visibleItem(w, "expandButton");
        QVERIFY(expand);
        QVERIFY(!ringShown(expand));
        // The reason matters: Qt Quick Controls set visualFocus for focus gained by Tab, not for
        // focus gained by a click or a plain call.
        expand->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(ringShown(expand));
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_VERIFY(main->isExpanded());
        QQuickItem *close = nullptr;
        QTRY_VERIFY((close = visibleItem(w, "closeButton")) != nullptr);
        // The expanded player opens with the focus on something that shows no ring, even though it
        // was opened by key. An item without a visualFocus property reads as false here. The first
        // Tab then has to reach the close button.
        QTRY_VERIFY(w->activeFocusItem() && !w->activeFocusItem()->property("visualFocus").toBool());
        // Tab goes from button to button, each with its ring.
        QTest::keyClick(w, Qt::Key_Tab);
        QTRY_VERIFY(close->hasActiveFocus());
        QVERIFY(ringShown(close));
        QTest::keyClick(w, Qt::Key_Tab);
        QQuickItem *previous = visibleItem(w, "previousChannel");
        QTRY_VERIFY(previous->hasActiveFocus());
        QVERIFY(ringShown(previous));
        UiHarness::save(UiHarness::grab(w), "expanded_player_keys");
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!main->isExpanded() && !main->isExpandedTransitioning());
        // This is the pointer found before expanding, so the focus has to return to the same
        // button, and with its ring, which a plain refocus would not bring.
        QTRY_VERIFY(expand->hasActiveFocus());
        QVERIFY(ringShown(expand));
    }

    // The path of a user from search to playback, each step narrowing the last: fifty movies, ten
    // by title, two by genre, then the first of these is played.
    void searchGenreGridAndPlay()
    {
        // The movie file is made with ffmpeg at run time, so there is nothing to play without it.
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        MediaFixtures media;
        const QString mp4 = media.mp4Movie(4);
        // An empty path means that no file was made; stopping here keeps this apart from a
        // playback failure.
        QVERIFY(!mp4.isEmpty());
        MovieServer server(mp4);
        MoviesApp app;
        QVERIFY(app.start(server, "dark", "en"));
        QQuickWindow *w = app.window;
        auto *toolbar = UiHarness::find<QQuickItem>(w, "MovieCarouselToolbar");
        auto *toolbarModel = toolbar->property("model").value<MovieToolbarModel *>();
        QVERIFY(toolbarModel);

        // Search by typing into the field.
        QQuickItem *field = visibleItem(w, "movieSearchField");
        QVERIFY(field);
        // Typing needs the active window (another test's window may hold it).
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The toolbar lays its row out again as the list comes in, and a click
        // then may miss the field: click where it is now until it has the keys.
        QVERIFY(QTest::qWaitFor([&] {
            // Each attempt maps the field's position afresh and waits 400 ms for the focus before
            // clicking again, within five seconds in all.
            QTest::mouseClick(w, Qt::LeftButton, {}, field->mapToScene(QPointF(10, field->height() / 2)).toPoint());
            return QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 400);
        }, 5000));
        // Lower case on purpose or not, the text has to match titles such as "Movie 10". "Movie
        // 01" stays out, because a 0 follows the space there.
        for (char ch : QByteArrayLiteral("movie 1"))
            QTest::keyClick(w, ch);
        QTRY_COMPARE(toolbarModel->countText(), QStringLiteral("10 / 50")); // Movie 10 .. Movie 19

        // Pick a genre (plots and genres fetched).
        toolbarModel->clickGenreButton();
        // The rows are looked up after the fetch, since the genres come from it.
        QTRY_VERIFY_WITH_TIMEOUT(!toolbarModel->isBatchFetching(), 10000);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = visibleItem(w, "genreRow_Drama")) != nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QTRY_COMPARE(toolbarModel->filterMode(), QStringLiteral("genre"));
        // The search text is still in force, so a movie has to pass both filters.
        QTRY_COMPARE(toolbarModel->countText(), QStringLiteral("2 / 50")); // Movie 11, Movie 16

        // Switch to the grid and double-click the first card.
        QQuickItem *gridButton = visibleItem(w, "viewMode_grid");
        QVERIFY(gridButton);
        QTest::mouseClick(w, Qt::LeftButton, {}, gridButton->mapToScene(QPointF(13, 13)).toPoint());
        QQuickItem *cell = nullptr;
        // Cell numbers follow the filtered list: cell 0 is Movie 11 here, whose stream is 1011,
        // the number requested below.
        QTRY_VERIFY((cell = visibleItem(w, "gridCell_0")) != nullptr);
        QTest::qWait(300);
        const QPoint centre = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint();
        QTest::mouseMove(w, centre);
        QTest::mouseDClick(w, Qt::LeftButton, {}, centre);

        PlayerViewModel *player = app.h.root()->playerViewModel();
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 15000);
        // At least one request, since a player may open the same file more than once, for example
        // to read another part of it.
        QVERIFY(server.server.requestCount(QStringLiteral("/movie/demo/secret/1011.mp4")) >= 1);
        UiHarness::save(UiHarness::grab(w), "movies_playing");
    }
};

QTEST_MAIN(TestMovieScreens)
#include "tst_movie_screens.moc"

// The Series tab of the real window under Xvfb, on a loopback Xtream server
// with thirty series whose posters are solid colours (one has none): the
// carousel and its toolbar, a double click opening the series sheet, the
// grid's hovered card, and the search typed into the toolbar.
#include "app/SettingsStore.h"
#include "model/UserSource.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "support/FixtureServer.h"
#include "support/TestUtil.h"
#include "support/ColourBars.h"
#include "support/UiHarness.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/NavigationState.h"
#include "ui/movies/CarouselController.h"
#include "ui/movies/MovieServer.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

constexpr int kSeries = 30;
// The series listed without a cover.
constexpr int kNoCover = 3;

QString seriesTitle(int i)
{
    return QStringLiteral("Series %1").arg(i, 2, 10, QLatin1Char('0'));
}

// Account, two series categories, thirty series with posters, and one
// get_series_info answer (two seasons) for any series.
struct SeriesServer
{
    FixtureServer server;

    SeriesServer()
    {
        if (!server.listen())
            qFatal("fixture server did not start");
        server.route(QStringLiteral("/player_api.php"), [this](const RecordedRequest &r) { return api(r); });
        for (int i = 0; i < kSeries; ++i)
            server.route(QStringLiteral("/cover/%1.png").arg(i), Reply::text(png(posterColour(i)), "image/png"));
    }

    Reply api(const RecordedRequest &r) const
    {
        const QString action = r.queryValue(QStringLiteral("action"));
        if (action.isEmpty())
            return Reply::json(json(QJsonObject{
                {"user_info", QJsonObject{{"username", "demo"}, {"status", "Active"}, {"auth", 1}}},
                {"server_info", QJsonObject{{"url", "127.0.0.1"}}}}));
        if (action == QLatin1String("get_series_categories"))
            return Reply::json(json(QJsonArray{QJsonObject{{"category_id", "1"}, {"category_name", "Drama"}},
                                               QJsonObject{{"category_id", "2"}, {"category_name", "Comedy"}}}));
        if (action == QLatin1String("get_series")) {
            QJsonArray list;
            for (int i = 0; i < kSeries; ++i)
                list.append(QJsonObject{
                    {"num", i + 1},
                    {"name", seriesTitle(i)},
                    {"series_id", 2000 + i},
                    {"cover", i == kNoCover ? QString() : server.baseUrl() + QStringLiteral("/cover/%1.png").arg(i)},
                    {"rating", QString::number(6 + (i % 4) + 0.5)},
                    {"releasedate", QStringLiteral("%1-01-01").arg(2000 + i)},
                    {"category_id", QString::number(1 + i % 2)}});
            return Reply::json(json(list));
        }
        if (action == QLatin1String("get_series_info")) {
            auto episodes = [](int season, int count) {
                QJsonArray a;
                for (int e = 1; e <= count; ++e)
                    a.append(QJsonObject{{"id", QString::number(season * 100 + e)},
                                         {"episode_num", e},
                                         {"title", QStringLiteral("Episode %1").arg(e)},
                                         {"container_extension", "mp4"},
                                         {"info", QJsonObject{{"duration", "00:42:00"}}}});
                return a;
            };
            return Reply::json(json(QJsonObject{{"seasons", QJsonArray{}},
                                                {"info", QJsonObject{{"name", "Series"}}},
                                                {"episodes", QJsonObject{{"1", episodes(1, 4)}, {"2", episodes(2, 3)}}}}));
        }
        return Reply::json("[]");
    }
};

struct SeriesApp
{
    UiHarness h;
    QTemporaryDir cache;
    QQuickWindow *window = nullptr;

    bool start(SeriesServer &server, const QString &theme, const QString &language)
    {
        h.stores().settings->setValue("hasSeenWelcomeGuide", true);
        h.stores().settings->setValue("autoTestServers", false);
        h.stores().settings->setValue("appTheme", theme);
        h.stores().settings->setValue("appLanguage", language);
        seedConnectedServer(h.stores().settings.get());
        h.installImageFactory(cache.filePath(QStringLiteral("posters")));
        window = h.startApp();
        if (!window)
            return false;
        window->resize(1400, 900);
        if (!QTest::qWaitFor([&] { return visibleItem(window, "cinematicMainView") != nullptr; }, 20000)) {
            qWarning("the main window did not show");
            return false;
        }
        SourceManager *sources = h.root()->sourceManager();
        sources->switchSource(UserSource::create(
            QStringLiteral("Fixture"),
            SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), server.server.baseUrl()),
            QDateTime::currentDateTimeUtc()));
        await(sources->loadContent());
        if (sources->series().size() != kSeries) {
            qWarning("the catalogue did not load");
            return false;
        }
        NavigationState::shared()->setSelectedCategory(std::nullopt);
        NavigationState::shared()->setSelectedTab(ContentTab::Series);
        if (!QTest::qWaitFor([&] { return visibleItem(window, "SeriesCarouselView") != nullptr; }, 15000)) {
            UiHarness::save(UiHarness::grab(window), QStringLiteral("series_start_failed"));
            qWarning("the series carousel did not show");
            return false;
        }
        return true;
    }

    MainWindowModel *model() const
    {
        auto *area = UiHarness::find<QQuickItem>(window, "contentArea");
        return area ? area->property("mainModel").value<MainWindowModel *>() : nullptr;
    }
};

} // namespace

class TestSeriesScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run)");
    }

    void carouselSheetAndGrid_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::newRow("dark en") << "dark" << "en";
        QTest::newRow("light hr") << "light" << "hr";
    }

    void carouselSheetAndGrid()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        SeriesServer server;
        SeriesApp app;
        QVERIFY(app.start(server, theme, language));
        QQuickWindow *w = app.window;
        MainWindowModel *model = app.model();
        QVERIFY(model);
        const QString suffix = theme + QLatin1Char('_') + language;

        // The toolbar counts every series of the source.
        QQuickItem *count = visibleItem(w, "seriesCount");
        QVERIFY(count);
        QCOMPARE(count->property("text").toString(), QString::number(kSeries));

        // The focused (largest, centre) card shows its poster and is the focused series.
        QQuickItem *focused = nullptr;
        QTRY_VERIFY((focused = visibleItem(w, "carouselCard_0")) != nullptr);
        QQuickItem *next = visibleItem(w, "carouselCard_1");
        QVERIFY(next);
        QTRY_VERIFY(focused->width() > next->width() * 1.2);
        QTRY_COMPARE(model->focusedSeriesTitle(), seriesTitle(0));
        QQuickItem *poster = nullptr;
        QTRY_VERIFY((poster = UiHarness::findItem(focused, "poster")) && poster->isVisible());
        QVERIFY(visibleItem(w, "episodesLabel"));
        // The series without a cover shows its placeholder at once, no spinner.
        QQuickItem *bare = visibleItem(w, "carouselCard_3");
        QVERIFY(bare);
        // Built a frame after the card on a busy machine: wait for it.
        QQuickItem *placeholder = nullptr;
        QTRY_VERIFY((placeholder = UiHarness::findItem(bare, "placeholder")) && placeholder->isVisible());
        QQuickItem *spinner = UiHarness::findItem(bare, "posterLoading");
        QVERIFY(!spinner || !spinner->isVisible());
        QTest::qWait(700); // the selection spring settles
        QImage shot = UiHarness::grab(w);
        UiHarness::save(shot, "series_carousel_" + suffix);
        const QPointF sample = focused->mapToScene(QPointF(focused->width() / 2, focused->height() * 0.3));
        const qreal dpr = shot.devicePixelRatio();
        const QColor seen = shot.pixelColor(int(sample.x() * dpr), int(sample.y() * dpr));
        QVERIFY2(nearColour(seen, posterColour(0), 60),
                 qPrintable(QStringLiteral("centre card shows %1, poster is %2").arg(seen.name(), posterColour(0).name())));

        // The bottom bar's next button steps the carousel.
        auto *carousel = UiHarness::find<QQuickItem>(w, "SeriesCarouselView");
        auto *controller = carousel->property("controller").value<CarouselController *>();
        QVERIFY(controller);
        QTest::mouseMove(w, centreOf(carousel));
        QTRY_VERIFY(visibleItem(w, "rightArrow"));
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(visibleItem(w, "rightArrow")));
        QTRY_COMPARE(controller->selectedIndex(), 1);
        QTRY_COMPARE(model->focusedSeriesTitle(), seriesTitle(1));

        // A double click on the focused card opens its sheet, which loads the seasons.
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = visibleItem(w, "carouselCard_1")) && card->width() > 200);
        QTest::qWait(500);
        QTest::mouseDClick(w, Qt::LeftButton, {}, centreOf(card));
        QTRY_VERIFY(model->isEpisodePickerOpen());
        QCOMPARE(model->showEpisodePickerFor()->title, seriesTitle(1));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(w, "seriesSeasonTabs") != nullptr, 10000);
        QTRY_VERIFY(server.server.requestCount(QStringLiteral("/player_api.php")) > 0);
        // The first season's episode cards show their titles.
        QTRY_VERIFY(UiHarness::showsText(w->contentItem(), QStringLiteral("Episode 1")));
        QTest::qWait(400);
        UiHarness::save(UiHarness::grab(w), "series_sheet_from_carousel_" + suffix);
        // The sheet stays built between openings; each opening has a model of its own.
        auto sheetContent = [&] {
            QObject *slot = UiHarness::find<QObject>(w, QStringLiteral("seriesSheet"));
            return slot ? slot->property("contentItemLoaded").value<QQuickItem *>() : nullptr;
        };
        QPointer<QQuickItem> sheet = sheetContent();
        QVERIFY(sheet);
        QPointer<QObject> firstOpening = sheet->property("model").value<QObject *>();
        QVERIFY(firstOpening);
        QCOMPARE(firstOpening->property("title").toString(), seriesTitle(1));
        // Another season fills the same cards, and the card beyond its
        // episodes leaves the grid (a card let go stays built, undrawn).
        auto cardTitles = [&] {
            QStringList out;
            QQuickItem *grid = UiHarness::findItem(sheet, "seriesEpisodeGrid");
            for (QQuickItem *c : grid->property("contentItem").value<QQuickItem *>()->childItems())
                if (c->isVisible() && c->property("index").toInt() >= 0 && c->property("title").isValid())
                    out << c->property("title").toString();
            out.sort();
            return out;
        };
        QTRY_COMPARE(cardTitles(), QStringList({"Episode 1", "Episode 2", "Episode 3", "Episode 4"}));
        QMetaObject::invokeMethod(firstOpening, "selectSeason", Q_ARG(int, 1));
        QTRY_COMPARE(cardTitles(), QStringList({"Episode 1", "Episode 2", "Episode 3"}));
        QMetaObject::invokeMethod(firstOpening, "selectSeason", Q_ARG(int, 0));
        QTRY_COMPARE(cardTitles(), QStringList({"Episode 1", "Episode 2", "Episode 3", "Episode 4"}));
        model->closeEpisodePicker();
        QTRY_VERIFY(!visibleItem(w, "seriesSeasonTabs"));
        QTRY_VERIFY(!firstOpening);
        QCOMPARE(sheetContent(), sheet.data());

        // The grid, from the toolbar's switch: a hovered card lifts and shows its facts.
        QQuickItem *gridButton = visibleItem(w, "viewMode_grid");
        QVERIFY(gridButton);
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(gridButton));
        QQuickItem *cell = nullptr;
        QTRY_VERIFY((cell = visibleItem(w, "gridCell_4")) != nullptr);
        QVERIFY(!visibleItem(w, "SeriesCarouselView"));
        // No cover: the failure placeholder as soon as the card is there
        // (the first screen's cards come a few per frame), never a shimmer.
        QQuickItem *bareCell = visibleItem(w, "gridCell_3");
        QVERIFY(bareCell);
        QTRY_VERIFY(UiHarness::findItem(bareCell, "gridCard"));
        QQuickItem *bareHolder = nullptr;
        QTRY_VERIFY((bareHolder = UiHarness::findItem(bareCell, "placeholder")) && bareHolder->isVisible());
        QQuickItem *shimmer = UiHarness::findItem(bareCell, "shimmer");
        QVERIFY(!shimmer || !shimmer->isVisible());
        QTest::qWait(300);
        QTest::mouseMove(w, centreOf(cell));
        QQuickItem *cardItem = nullptr;
        QTRY_VERIFY((cardItem = UiHarness::findItem(cell, "gridCard")) != nullptr);
        QTRY_VERIFY(cardItem->scale() > 1.05);
        QTRY_VERIFY(UiHarness::findItem(cell, "playMark")->isVisible());
        QTRY_COMPARE(model->focusedSeriesTitle(), seriesTitle(4));
        QVERIFY(UiHarness::showsText(cell, QStringLiteral("2004")));
        QVERIFY(UiHarness::showsText(cell, QStringLiteral("6.5")));
        QTest::qWait(300);
        UiHarness::save(UiHarness::grab(w), "series_grid_hover_" + suffix);
        // A click opens the sheet.
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(cell));
        QTRY_VERIFY(model->isEpisodePickerOpen());
        QCOMPARE(model->showEpisodePickerFor()->title, seriesTitle(4));
        // The kept sheet shows this series and its seasons, nothing of the first one.
        QCOMPARE(sheetContent(), sheet.data());
        QObject *secondOpening = sheet->property("model").value<QObject *>();
        QVERIFY(secondOpening);
        QCOMPARE(secondOpening->property("title").toString(), seriesTitle(4));
        QTRY_VERIFY(visibleItem(w, "seriesSeasonTabs") != nullptr);
        QVERIFY(UiHarness::showsText(sheet, seriesTitle(4)));
        QVERIFY(!UiHarness::showsText(sheet, seriesTitle(1)));
        model->closeEpisodePicker();
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(visibleItem(w, "viewMode_carousel")));
        QTRY_VERIFY(visibleItem(w, "SeriesCarouselView"));
    }

    // The Xtream list carries no seasons, so the badge is shown on cards
    // given them: a hovered card with three seasons beside one without any.
    void gridCardSeasonsBadge()
    {
        UiHarness h;
        // Plain literals: moc skips a file whose raw strings it cannot read.
        const QByteArray qml =
            "import QtQuick\n"
            "import Kalvane\n"
            "Rectangle {\n"
            "  color: '#15121f'\n"
            "  Row {\n"
            "    x: 40; y: 40; spacing: 40\n"
            "    SeriesGridCard { objectName: 'withSeasons'; title: 'Harbour Lights'; yearText: '2019'\n"
            "                     ratingText: '8.0'; genreLine: 'Drama \\u00B7 Crime'; seasonBadge: '3 Seasons'\n"
            "                     isHovered: true; accentColor: Qt.rgba(0.8, 0.4, 1.0, 1) }\n"
            "    SeriesGridCard { objectName: 'noSeasons'; title: 'Quiet Harbour'; isHovered: true\n"
            "                     accentColor: Qt.rgba(0.8, 0.4, 1.0, 1) }\n"
            "  }\n"
            "}\n";
        QQuickWindow *w = h.show(qml, QSize(480, 340));
        QVERIFY(w);
        QQuickItem *with = UiHarness::findItem(w->contentItem(), "withSeasons");
        QQuickItem *without = UiHarness::findItem(w->contentItem(), "noSeasons");
        QVERIFY(with && without);
        QTRY_VERIFY(UiHarness::findItem(with, "badge")->isVisible());
        QVERIFY(UiHarness::showsText(with, QStringLiteral("3 Seasons")));
        QVERIFY(UiHarness::showsText(with, QStringLiteral("Drama \u00B7 Crime")));
        QVERIFY(!UiHarness::findItem(without, "badge")->isVisible());
        // No poster: the placeholder, no shimmer, and no favourite menu.
        QVERIFY(UiHarness::findItem(with, "placeholder")->isVisible());
        QVERIFY(!UiHarness::findItem(with, "shimmer")->isVisible());
        QTest::qWait(400);
        UiHarness::save(UiHarness::grab(w), "series_grid_card_badge");
    }

    // The series sheet from the keyboard alone: Return on the carousel opens
    // it with the first episode focused; arrows move over the episodes,
    // Shift+Tab reaches the season tabs where the arrows pick the season,
    // Tab the close and favourite buttons (Space presses); Escape closes it
    // and the carousel has the keyboard again.
    void sheetByKeys()
    {
        SeriesServer server;
        SeriesApp app;
        QVERIFY(app.start(server, "dark", "en"));
        QQuickWindow *w = app.window;
        MainWindowModel *model = app.model();
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QQuickItem *carousel = visibleItem(w, "SeriesCarouselView");
        auto inside = [&](QQuickItem *ancestor) {
            for (QQuickItem *item = w->activeFocusItem(); item; item = item->parentItem())
                if (item == ancestor)
                    return true;
            return false;
        };
        QTRY_VERIFY(inside(carousel));
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_COMPARE(model->focusedSeriesTitle(), seriesTitle(1));
        QTest::qWait(600); // a play request within the debounce is dropped
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(model->isEpisodePickerOpen());
        QCOMPARE(model->showEpisodePickerFor()->title, seriesTitle(1));

        QQuickItem *sheet = nullptr;
        QTRY_VERIFY((sheet = UiHarness::find<QObject>(w, QStringLiteral("seriesSheet"))
                                 ->property("contentItemLoaded").value<QQuickItem *>()));
        QObject *opening = sheet->property("model").value<QObject *>();
        QQuickItem *grid = UiHarness::findItem(sheet, "seriesEpisodeGrid");
        QQuickItem *tabs = UiHarness::findItem(sheet, "seriesSeasonTabs");
        QTRY_VERIFY(grid->hasActiveFocus());
        QTRY_COMPARE(grid->property("count").toInt(), 4);
        QTRY_COMPARE(grid->property("keyIndex").toInt(), 0);
        auto ringedCard = [&]() -> QQuickItem * {
            for (QQuickItem *c : grid->property("contentItem").value<QQuickItem *>()->childItems())
                if (c->isVisible() && c->property("keyed").toBool()
                    && UiHarness::findItem(c, QStringLiteral("focusRing"))->isVisible())
                    return c;
            return nullptr;
        };
        QTRY_VERIFY(ringedCard() && ringedCard()->property("index").toInt() == 0);
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(grid->property("keyIndex").toInt(), 1);
        QCOMPARE(opening->property("hoveredEpisodeRow").toInt(), 1);
        QTRY_VERIFY(ringedCard() && ringedCard()->property("index").toInt() == 1);
        QTest::keyClick(w, Qt::Key_End);
        QCOMPARE(grid->property("keyIndex").toInt(), 3);
        UiHarness::save(UiHarness::grab(w), "series_sheet_keys");

        QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(tabs->hasActiveFocus());
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(opening->property("selectedSeasonIndex").toInt(), 1);
        QTest::keyClick(w, Qt::Key_Right); // no third season
        QCOMPARE(opening->property("selectedSeasonIndex").toInt(), 1);
        QTRY_COMPARE(grid->property("count").toInt(), 3);
        QTest::keyClick(w, Qt::Key_Home);
        QCOMPARE(opening->property("selectedSeasonIndex").toInt(), 0);
        QTest::keyClick(w, Qt::Key_Tab);
        QTRY_VERIFY(grid->hasActiveFocus());
        QCOMPARE(grid->property("keyIndex").toInt(), 0);

        QQuickItem *favourite = UiHarness::findItem(sheet, "seriesFavoriteButton");
        QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(favourite->hasActiveFocus());
        QVERIFY(UiHarness::findItem(favourite, QStringLiteral("focusRing"))->isVisible());
        const bool wasFavourite = opening->property("isFavorite").toBool();
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_COMPARE(opening->property("isFavorite").toBool(), !wasFavourite);
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_COMPARE(opening->property("isFavorite").toBool(), wasFavourite);
        QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(UiHarness::findItem(sheet, "seriesCloseButton")->hasActiveFocus());

        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!model->isEpisodePickerOpen());
        QTRY_VERIFY(inside(carousel));
        QTest::keyClick(w, Qt::Key_Right);
        QTRY_COMPARE(model->focusedSeriesTitle(), seriesTitle(2));
    }

    // Typing keeps the keyboard in the field; each keystroke starts the
    // same carousel over at its first series; a match only through the
    // category leaves the carousel's own message, with the text as typed.
    void searchFromTheToolbar()
    {
        SeriesServer server;
        SeriesApp app;
        QVERIFY(app.start(server, "dark", "en"));
        QQuickWindow *w = app.window;
        const QPointer<QQuickItem> shown = visibleItem(w, "SeriesCarouselView");
        QVERIFY(shown);
        CarouselController *controller = shown->property("controller").value<CarouselController *>();
        controller->moveNext();
        controller->moveNext();
        QCOMPARE(controller->selectedIndex(), 2);
        QQuickItem *field = visibleItem(w, "seriesSearchField");
        QVERIFY(field);
        // Typing needs the active window (another test's window may hold it).
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The toolbar settles before the click (its row is laid out once the list is in).
        QTest::qWait(500);
        QTest::mouseClick(w, Qt::LeftButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
        for (char ch : QByteArrayLiteral("series 1"))
            QTest::keyClick(w, ch);
        QVERIFY(field->hasActiveFocus());
        auto *area = UiHarness::find<QQuickItem>(w, "contentArea");
        auto *content = area->property("contentArea").value<ContentAreaModel *>();
        QTRY_COMPARE(content->seriesModel()->count(), 10); // Series 10 .. Series 19
        QTRY_COMPARE(controller->count(), 10);
        QVERIFY(shown && visibleItem(w, "SeriesCarouselView") == shown);
        QCOMPARE(controller->selectedIndex(), 0);

        // "com" matches the Comedy category only.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        for (char ch : QByteArrayLiteral("com"))
            QTest::keyClick(w, ch);
        QTRY_COMPARE(content->seriesModel()->count(), kSeries / 2);
        QQuickItem *message = nullptr;
        QTRY_VERIFY((message = visibleItem(w, "noResultsText")) != nullptr);
        QCOMPARE(message->property("text").toString(), QStringLiteral("No series titled \u201Ccom\u201D"));
        QVERIFY(!visibleItem(w, "carouselCard_0"));
        UiHarness::save(UiHarness::grab(w), "series_no_title_match");
        QQuickItem *clear = UiHarness::findItem(visibleItem(w, "seriesSearchBox"), "clearSearchButton");
        QVERIFY(clear && clear->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(clear));
        QTRY_COMPARE(content->seriesModel()->count(), kSeries);
        QTRY_VERIFY(visibleItem(w, "carouselCard_0"));

        // The grid keeps too, scrolled back to the top with nothing hovered.
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(visibleItem(w, "viewMode_grid")));
        QPointer<QQuickItem> grid;
        QTRY_VERIFY((grid = visibleItem(w, "seriesGrid")) != nullptr);
        QQuickItem *view = visibleItem(w, "SeriesGridView");
        QQuickItem *cell = nullptr;
        QTRY_VERIFY((cell = visibleItem(w, "gridCell_1")) != nullptr);
        // Hovered as the card's handler marks it (a pointer left over the
        // grid would hover again whatever scrolls under it).
        view->setProperty("hoveredId", cell->property("seriesKey"));
        QVERIFY(!view->property("hoveredId").toString().isEmpty());
        const double top = grid->property("contentY").toDouble();
        grid->setProperty("contentY", top + 300);
        // Rows scrolled in show their cards in the frame that shows them,
        // not a frame or more later.
        QMetaObject::invokeMethod(grid, "forceLayout");
        const double shownTop = grid->property("contentY").toDouble();
        int cellsInView = 0;
        for (QQuickItem *item : grid->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (!item->objectName().startsWith(QLatin1String("gridCell_")) || !item->isVisible()
                || item->y() + item->height() <= shownTop || item->y() >= shownTop + grid->height())
                continue;
            ++cellsInView;
            QVERIFY2(UiHarness::findItem(item, "gridCard"), qPrintable(item->objectName()));
        }
        QVERIFY(cellsInView > 0);
        content->setSeriesSearchText(QStringLiteral("series"));
        QTRY_COMPARE(grid->property("contentY").toDouble(), top);
        QVERIFY(grid && visibleItem(w, "seriesGrid") == grid);
        QCOMPARE(view->property("hoveredId").toString(), QString());
    }
};

QTEST_MAIN(TestSeriesScreens)
#include "tst_series_screens.moc"

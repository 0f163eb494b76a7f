/*
 * Qt Test suite for the models behind the main window: navigation state, view settings, the
 * content area with its lists, and the row signals that views depend on. Tests that need a window
 * build a MainRig, which joins these models to a fake catalogue and a play engine that records
 * what it was asked to play. They change the tab, category, search or focus the way the interface
 * would, then read back the screen, the rows and the signal counts. Order matters throughout,
 * because a tab or category change clears the search and the focus. The list model is also tested
 * alone, through a mirror that knows only what the signals told it.
 */
#include "MainFixtures.h"

#include "app/NotificationCenter.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class MainWindowModelTest : public QObject
{
    Q_OBJECT
private slots:
    void navigationStartsOnLiveWithoutCategory();
    void viewSettingsShareOneValue();
    void screens_data();
    void screens();
    void tabChangeResetsBeforeTheLayoutReports();
    void categoryChangeResetsFiltersNotGuideOrDescription();
    void activate_data();
    void activate();
    void chooseByTab();
    void notifications();
    void enrichmentClearedOncePerSourceChange();
    void groupTitleUsesTheTabsOwnCategories();
    void favouriteToggleDuringSearch();
    void appendedRowsAreInserted();
    void searchChangesInRuns_data();
    void searchChangesInRuns();
    void typedSearchMatchesAFreshList_data();
    void typedSearchMatchesAFreshList();
    void channelTextsFollowAReplacedList_data();
    void channelTextsFollowAReplacedList();
    void zapListsFollowTheVisibleChannels();
    void credentialsOnlyForXtream();
    void infoPanelFollowsFocusedSeries();
};

// Works on the shared state object, not on a rig, so it ends with the Live tab and no category,
// just as it expects to find them.
void MainWindowModelTest::navigationStartsOnLiveWithoutCategory()
{
    NavigationState *nav = NavigationState::shared();
    QCOMPARE(nav, NavigationState::shared());
    QCOMPARE(nav->selectedTab(), ContentTab::Live);
    QVERIFY(!nav->selectedCategory());
    QVERIFY(nav->selectedCategoryValue().isNull());
    QSignalSpy tabs(nav, &NavigationState::selectedTabChanged);
    nav->setSelectedTab(ContentTab::Live);
    // Choosing the tab that is already selected must stay silent, since a tab change makes
    // listeners drop the search and the focus.
    QCOMPARE(tabs.count(), 0);
    nav->setSelectedCategoryValue(QStringLiteral("favorites"));
    QCOMPARE(nav->selectedCategory(), std::optional<QString>(QStringLiteral("favorites")));
    // An invalid QVariant is how "no category" is written through the variant setter; it must give
    // an empty optional, not an optional holding an empty text.
    nav->setSelectedCategoryValue(QVariant());
    QVERIFY(!nav->selectedCategory());
}

// Two ViewSettings objects over one store stand for two parts of the window. Neither may keep a
// private copy, so a write through one has to be seen and signalled by the other.
void MainWindowModelTest::viewSettingsShareOneValue()
{
    TempStores stores;
    ViewSettings content(stores.settings.get());
    ViewSettings toolbar(stores.settings.get());
    QCOMPARE(content.channelViewMode(), QStringLiteral("tower"));
    QCOMPARE(content.movieViewMode(), QStringLiteral("carousel"));
    QCOMPARE(content.seriesViewMode(), QStringLiteral("carousel"));

    QSignalSpy seen(&content, &ViewSettings::channelViewModeChanged);
    toolbar.setChannelViewMode(QStringLiteral("grid"));
    QCOMPARE(seen.count(), 1);
    // The view mode is the stored text as it is; the layout is what that text resolves to. They
    // agree here because "grid" is a known channel layout.
    QCOMPARE(content.channelLayout(), QStringLiteral("grid"));

    // An unknown stored text picks the default and is left as it is.
    stores.settings->setValue(QStringLiteral("channelViewMode"), QStringLiteral("Shelf"));
    // Valid layouts depend on the content: "list" resolves to the carousel for movies.
    stores.settings->setValue(QStringLiteral("movieViewMode"), QStringLiteral("list"));
    QCOMPARE(content.channelViewMode(), QStringLiteral("Shelf"));
    QCOMPARE(content.channelLayout(), QStringLiteral("tower"));
    QCOMPARE(content.movieLayout(), QStringLiteral("carousel"));
    // Reading the layout must not write the default back over the stored text.
    QCOMPARE(stores.settings->stringValue(QStringLiteral("channelViewMode")), std::optional<QString>("Shelf"));
    // A stored value of another type counts as absent.
    stores.settings->setValue(QStringLiteral("seriesViewMode"), 3);
    QCOMPARE(content.seriesLayout(), QStringLiteral("carousel"));
}

// Each row sets tab, category, search and guide flag, and expects a screen plus the number of rows
// in that tab's model. The guide flag only has effect on live and catch-up. An empty result
// without a search gives EmptyState, and a search without a hit gives SearchEmpty, except on
// movies.
void MainWindowModelTest::screens_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("category"); // category name, "favorites", or empty
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("guide");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("count");
    using S = ContentAreaModel;
    const int live = int(ContentTab::Live), catchup = int(ContentTab::Catchup), movies = int(ContentTab::Movies),
              series = int(ContentTab::Series);
    QTest::newRow("live") << live << "" << "" << false << int(S::Browser) << 10;
    QTest::newRow("catch-up keeps archive") << catchup << "" << "" << false << int(S::Browser) << 3;
    // No search text is set, so the empty list is reported as EmptyState and not as SearchEmpty.
    QTest::newRow("catch-up category without archive") << catchup << "Kids" << "" << false << int(S::EmptyState) << 0;
    QTest::newRow("live favourites, none flagged") << live << "favorites" << "" << false << int(S::EmptyState) << 0;
    QTest::newRow("live search, no hit") << live << "" << "zzz" << false << int(S::SearchEmpty) << 0;
    // Matching ignores case on both sides: "BBC" finds "BBC One" and "bbc two", hence 2.
    QTest::newRow("live search in capitals") << live << "" << "BBC" << false << int(S::Browser) << 2;
    QTest::newRow("guide on live") << live << "" << "" << true << int(S::Guide) << 10;
    QTest::newRow("guide on catch-up") << catchup << "" << "" << true << int(S::Guide) << 3;
    QTest::newRow("guide flag on movies keeps the movies") << movies << "" << "" << true << int(S::Browser) << 6;
    QTest::newRow("guide flag on series keeps the series") << series << "" << "" << true << int(S::Browser) << 4;
    QTest::newRow("guide flag on empty movie favourites") << movies << "favorites" << "" << true
                                                          << int(S::EmptyState) << 0;
    QTest::newRow("guide flag on series search without hit") << series << "" << "zzz" << true
                                                             << int(S::SearchEmpty) << 0;
    QTest::newRow("movies") << movies << "" << "" << false << int(S::Browser) << 6;
    // Unlike live and series, movies stay on the browser with 0 rows when a search finds nothing.
    QTest::newRow("movie search without hit keeps the browser") << movies << "" << "zzz" << false
                                                                << int(S::Browser) << 0;
    QTest::newRow("movie favourites empty") << movies << "favorites" << "" << false << int(S::EmptyState) << 0;
    QTest::newRow("series") << series << "" << "" << false << int(S::Browser) << 4;
    QTest::newRow("series search without hit") << series << "" << "zzz" << false << int(S::SearchEmpty) << 0;
    QTest::newRow("series search by title") << series << "" << "SHER" << false << int(S::Browser) << 1;
    QTest::newRow("series favourites empty") << series << "favorites" << "" << false << int(S::EmptyState) << 0;
}

// Inputs are applied in the order tab, category, search. A later tab or category change would wipe
// the search and the row would test something else. The guide flag survives such changes, so its
// place is free.
void MainWindowModelTest::screens()
{
    QFETCH(int, tab);
    QFETCH(QString, category);
    QFETCH(QString, search);
    QFETCH(bool, guide);
    QFETCH(int, screen);
    QFETCH(int, count);
    MainRig rig;
    rig.navigation.setSelectedTab(ContentTab(tab));
    // "favorites" is itself the category id; other categories are named in the table and must be
    // turned into the catalogue's id first.
    if (category == QLatin1String("favorites"))
        rig.navigation.setSelectedCategory(category);
    else if (!category.isEmpty())
        rig.navigation.setSelectedCategory(rig.categoryId(category));
    ContentAreaModel *c = rig.content();
    // Movies and series each have their own search text, while live and catch-up share the channel
    // search.
    if (ContentTab(tab) == ContentTab::Movies)
        c->setMovieSearchText(search);
    else if (ContentTab(tab) == ContentTab::Series)
        c->setSeriesSearchText(search);
    else
        c->setChannelSearch(search);
    rig.main->setShowEPG(guide);
    QCOMPARE(int(c->screen()), screen);
    const int shown = ContentTab(tab) == ContentTab::Movies ? c->movieModel()->count()
        : ContentTab(tab) == ContentTab::Series             ? c->seriesModel()->count()
                                                            : c->channelModel()->count();
    QCOMPARE(shown, count);
}

// Checks the order inside a tab change: focus and search must be cleared before the channel list
// announces its new rows, or a view rebuilding itself would still read the old channel as focused.
void MainWindowModelTest::tabChangeResetsBeforeTheLayoutReports()
{
    MainRig rig;
    ContentAreaModel *c = rig.content();
    c->focusChannel(0);
    rig.main->setChannelSearch(QStringLiteral("bbc"));
    c->focusChannel(1);
    // Focus takes a position in the visible list. With "bbc" typed, the visible rows are "BBC One"
    // and "bbc two", so position 1 is "bbc two" and not the second channel of the source.
    QCOMPARE(rig.main->focusedChannelName(), QStringLiteral("bbc two"));
    rig.main->setShowEPG(true);

    // When the rebuilt list first tells its views, the old focus is gone.
    bool focusGoneFirst = false;
    // The lambda samples the state while modelReset is being emitted. Looking only after
    // setSelectedTab returns would pass even if the clearing came after the reset.
    connect(c->channelModel(), &QAbstractItemModel::modelReset, this,
            [&] { focusGoneFirst = !rig.main->focusedChannel() && rig.main->channelSearch().isEmpty(); });
    rig.navigation.setSelectedTab(ContentTab::Catchup);
    QVERIFY(focusGoneFirst);
    QCOMPARE(rig.main->channelSearch(), QString());
    QVERIFY(!rig.main->hasFocusedItem());
    QVERIFY(rig.main->showEPG());
    // The identity joins tab, category and layout, with "all" standing for no category. A change
    // in this text tells a view to start over.
    QCOMPARE(c->channelLayoutIdentity(), QStringLiteral("Catch-up_all_tower"));

    // The guide flag stays: movies show their browser, live the guide again.
    rig.navigation.setSelectedTab(ContentTab::Movies);
    QCOMPARE(c->screen(), ContentAreaModel::Browser);
    QVERIFY(rig.main->showEPG());
    rig.navigation.setSelectedTab(ContentTab::Live);
    QCOMPARE(c->screen(), ContentAreaModel::Guide);
    // closeGuide is called on the content area but has to lower the flag held by the main model,
    // which is why both are checked.
    c->closeGuide();
    QVERIFY(!rig.main->showEPG());
    QCOMPARE(c->screen(), ContentAreaModel::Browser);
    // Select right after a change does nothing.
    rig.main->activateFocusedItem();
    QCOMPARE(rig.engine.played.size(), 0);
}

// A category change clears search, filter mode, genre, rating bucket and focus, but leaves the
// reported movie description alone.
void MainWindowModelTest::categoryChangeResetsFiltersNotGuideOrDescription()
{
    MainRig rig;
    ContentAreaModel *c = rig.content();
    rig.navigation.setSelectedTab(ContentTab::Movies);
    c->setMovieSearchText(QStringLiteral("a"));
    c->setMovieFilterModeText(QStringLiteral("rating"));
    c->setMovieSelectedRatingBucket(QStringLiteral("8+"));
    c->setMovieSelectedGenre(QStringLiteral("Drama"));
    c->reportMovieDescription(QStringLiteral("plot"));
    c->focusMovie(0);
    QVERIFY(rig.main->focusedMovie());
    // Created after the filters are set, so it counts only what the category change emits: one
    // signal for the whole group of filters, not one for each.
    QSignalSpy reset(c, &ContentAreaModel::movieFiltersChanged);

    rig.navigation.setSelectedCategory(QStringLiteral("10"));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(c->movieSearchText(), QString());
    QCOMPARE(c->movieFilterMode(), MovieFilterMode::all);
    QVERIFY(!c->movieSelectedGenre());
    QVERIFY(!c->movieSelectedRatingBucket());
    QVERIFY(!rig.main->focusedMovie());
    QCOMPARE(c->localMovieDescription(), QStringLiteral("plot"));
    QCOMPARE(c->movieLayoutIdentity(), QStringLiteral("movies_10_carousel"));
    // These are the rows of category 10 before any search or filter is applied.
    QCOMPARE(c->categoryMovieRows().size(), 3);

    // The series search is part of the series identity, so the carousel starts over.
    rig.navigation.setSelectedTab(ContentTab::Series);
    // The id "10" was chosen for movies. Clearing it explicitly gives the series identity below
    // its "all" part.
    rig.navigation.setSelectedCategory(std::nullopt);
    QSignalSpy layouts(c, &ContentAreaModel::layoutChanged);
    c->setSeriesSearchText(QStringLiteral("o"));
    // One typed letter must lead to exactly one layout change, since each one restarts the
    // carousel.
    QCOMPARE(layouts.count(), 1);
    QCOMPARE(c->seriesLayoutIdentity(), QStringLiteral("series_all_carousel_o"));
    c->clearSearch();
    QCOMPARE(c->seriesSearchText(), QString());
}

// Expected outcome by tab: live and movies play at once, while catch-up and series open a sheet
// and play nothing. The last four rows make sure that nothing happens without a focused item.
void MainWindowModelTest::activate_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<int>("plays");
    QTest::addColumn<bool>("catchupSheet");
    QTest::addColumn<bool>("seriesSheet");
    QTest::newRow("live plays") << int(ContentTab::Live) << true << 1 << false << false;
    QTest::newRow("catch-up opens its sheet") << int(ContentTab::Catchup) << true << 0 << true << false;
    QTest::newRow("movies play") << int(ContentTab::Movies) << true << 1 << false << false;
    QTest::newRow("series open the picker") << int(ContentTab::Series) << true << 0 << false << true;
    QTest::newRow("live, nothing focused") << int(ContentTab::Live) << false << 0 << false << false;
    QTest::newRow("catch-up, nothing focused") << int(ContentTab::Catchup) << false << 0 << false << false;
    QTest::newRow("movies, nothing focused") << int(ContentTab::Movies) << false << 0 << false << false;
    QTest::newRow("series, nothing focused") << int(ContentTab::Series) << false << 0 << false << false;
}

void MainWindowModelTest::activate()
{
    QFETCH(int, tab);
    QFETCH(bool, focus);
    QFETCH(int, plays);
    QFETCH(bool, catchupSheet);
    QFETCH(bool, seriesSheet);
    {
        MainRig rig;
        rig.navigation.setSelectedTab(ContentTab(tab));
        ContentAreaModel *c = rig.content();
        // Focus is requested on all three lists whatever tab is open, so the outcome shows that
        // the selected tab decides which item is used.
        if (focus) {
            c->focusChannel(0);
            c->focusMovie(0);
            c->focusSeries(0);
        }
        // OK and play are one action.
        rig.main->activateFocusedItem();
        // A fixed wait is needed because half of the expectations are "nothing played". A retrying
        // compare against 0 would succeed at once and miss a play that starts a moment later.
        QTest::qWait(100);
        QCOMPARE(rig.engine.played.size(), plays);
        QCOMPARE(rig.main->isCatchupDetailOpen(), catchupSheet);
        QCOMPARE(rig.main->isEpisodePickerOpen(), seriesSheet);
        if (catchupSheet)
            QCOMPARE(rig.main->catchupChannelName(), QStringLiteral("BBC One"));
        if (seriesSheet) {
            QCOMPARE(rig.main->episodePickerTitle(), QStringLiteral("Breaking Bad"));
            rig.main->closeEpisodePicker();
            QVERIFY(!rig.main->isEpisodePickerOpen());
        }
    }
}

// Choosing names the row directly, without focusing it first, and the action again depends on the
// tab.
void MainWindowModelTest::chooseByTab()
{
    MainRig rig;
    ContentAreaModel *c = rig.content();
    c->chooseChannel(2);
    // Playback starts asynchronously, so the compare retries until the engine has recorded the
    // play.
    QTRY_COMPARE(rig.engine.played.size(), 1);
    QVERIFY(!rig.main->isCatchupDetailOpen());
    QCOMPARE(rig.player->currentChannelNameText(), QStringLiteral("Sky Sport"));

    rig.navigation.setSelectedTab(ContentTab::Catchup);
    // Positions count visible rows only. "Sky Sport" is position 2 on live but position 1 here,
    // because catch-up leaves out channels without an archive.
    c->chooseChannel(1);
    QCOMPARE(rig.main->catchupChannelName(), QStringLiteral("Sky Sport"));
    QTest::qWait(50);
    // The one play is still the live channel from above; opening the catch-up sheet must not add a
    // second.
    QCOMPARE(rig.engine.played.size(), 1);

    rig.navigation.setSelectedTab(ContentTab::Series);
    c->chooseSeries(1);
    QCOMPARE(rig.main->episodePickerTitle(), QStringLiteral("Sherlock"));
    c->chooseChannel(99); // out of range: nothing
    // A negative position is accepted and leaves no series focused.
    c->focusSeries(-1);
    QVERIFY(!rig.main->focusedSeries());

    // The guide asks for an archive: catch-up tab and its sheet.
    rig.main->closeCatchupDetail();
    // Called from the Series tab, so it has to switch the tab as well as open the sheet. The sheet
    // must survive the clearing that a tab change brings.
    rig.main->requestCatchup(rig.sources->channels().first());
    QCOMPARE(rig.navigation.selectedTab(), ContentTab::Catchup);
    QCOMPARE(rig.main->catchupChannelName(), QStringLiteral("BBC One"));
}

void MainWindowModelTest::notifications()
{
    MainRig rig;
    QStringList posted;
    QObject listener;
    // The notification centre outlives this test, while the lambda writes to a local list. The
    // listener object bounds the connection: it is declared after the list, so it is destroyed
    // first and no later post can reach the dead list.
    connect(NotificationCenter::instance(), &NotificationCenter::posted, &listener,
            [&](const QString &name, const QVariant &payload) {
                posted << name;
                // Inside a lambda QVERIFY returns only from the lambda; the failure is still
                // recorded, but the test body goes on.
                QVERIFY(!payload.isValid());
            });
    rig.main->navigatePrevious();
    rig.main->navigateNext();
    QCOMPARE(posted, (QStringList{"towerNavigateUp", "towerNavigateDown"}));
    QCOMPARE(rig.main->okTextKey(), QStringLiteral("bottombar.ok_live"));
    rig.navigation.setSelectedTab(ContentTab::Catchup);
    // Catch-up deliberately shares the live text key, although OK opens a sheet there.
    QCOMPARE(rig.main->okTextKey(), QStringLiteral("bottombar.ok_live"));
    rig.navigation.setSelectedTab(ContentTab::Series);
    QCOMPARE(rig.main->okTextKey(), QStringLiteral("bottombar.ok_watch"));
}

// Cached movie details belong to one server, so they must be dropped when the source changes, once
// per change and not once per announcement. The rig starts without a source so that the first load
// counts as a change.
void MainWindowModelTest::enrichmentClearedOncePerSourceChange()
{
    MainRig rig(false);
    QSignalSpy cleared(&rig.enrichment, &VodEnrichmentStore::cleared);
    // Puts one entry in the store, so the count of 0 further down proves that something was really
    // removed.
    rig.enrichment.setEntry(QStringLiteral("501"), VodEnrichment{{QStringLiteral("Drama")}, QString()});
    // From none to a source.
    rig.loadXtream();
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(rig.enrichment.count(), 0);
    // The same source again is no change.
    const UserSource same = *rig.sources->currentSource();
    rig.sources->switchSource(same);
    // Waiting until the store is idle lets late announcements arrive before the count is compared;
    // an extra clear would otherwise go unnoticed.
    await(rig.sources->waitUntilIdle());
    QCOMPARE(cleared.count(), 1);
    // Another server (movie details are kept per server): one clear,
    // however often it is announced.
    rig.sources->switchSource(UserSource::create(
        QStringLiteral("Y"),
        SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), QStringLiteral("http://127.0.0.1:9")),
        QDateTime::currentDateTimeUtc()));
    await(rig.sources->waitUntilIdle());
    QCOMPARE(cleared.count(), 2);
}

// The title is looked up among the categories of the selected tab: channel categories on live,
// series categories on the Series tab.
void MainWindowModelTest::groupTitleUsesTheTabsOwnCategories()
{
    MainRig rig;
    ContentAreaModel *c = rig.content();
    QCOMPARE(c->groupTitle(), QStringLiteral("All"));
    rig.navigation.setSelectedCategory(rig.categoryId(QStringLiteral("Sport")));
    QCOMPARE(c->groupTitle(), QStringLiteral("Sport"));
    rig.navigation.setSelectedTab(ContentTab::Series);
    QString crime;
    for (const SeriesCategory &sc : rig.sources->seriesCategories())
        if (sc.name == QLatin1String("Crime"))
            crime = sc.id;
    // Fails here if the fixture has no "Crime" category, rather than later with a confusing title
    // mismatch.
    QVERIFY(!crime.isEmpty());
    rig.navigation.setSelectedCategory(crime);
    QCOMPARE(c->groupTitle(), QStringLiteral("Crime"));
    QCOMPARE(c->seriesModel()->count(), 2);
    rig.navigation.setSelectedCategory(QStringLiteral("favorites"));
    QCOMPARE(c->groupTitle(), QStringLiteral("Favourites"));
    // An id that matches no category falls back to the "all" title. The language switch then shows
    // that this fallback is translated too and that the change is signalled.
    rig.navigation.setSelectedCategory(QStringLiteral("nope"));
    QSignalSpy titles(c, &ContentAreaModel::groupTitleChanged);
    rig.language->setLanguage(QStringLiteral("hr"));
    QVERIFY(titles.count() >= 1);
    QCOMPARE(c->groupTitle(), QStringLiteral("Sve"));
}

// Favourites change while they are being shown, with and without a search on top.
void MainWindowModelTest::favouriteToggleDuringSearch()
{
    MainRig rig;
    ContentAreaModel *c = rig.content();
    rig.navigation.setSelectedCategory(QStringLiteral("favorites"));
    QCOMPARE(c->screen(), ContentAreaModel::EmptyState);
    rig.sources->toggleChannelFavorite(rig.sources->channels()[0]);
    rig.sources->toggleChannelFavorite(rig.sources->channels()[5]);
    rig.sources->toggleChannelFavorite(rig.sources->channels()[2]);
    // Favourites keep the order of the channel list, not the order of flagging: channels 0, 5 and
    // 2 were flagged, yet the list shows 0, 2, 5.
    QCOMPARE(rig.visibleChannelNames(), (QStringList{"BBC One", "Sky Sport", "bbc two"}));
    rig.main->setChannelSearch(QStringLiteral("bbc"));
    QCOMPARE(rig.visibleChannelNames(), (QStringList{"BBC One", "bbc two"}));

    // Unflagging one row removes just that row; the others keep their place.
    QSignalSpy removed(c->channelModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(c->channelModel(), &QAbstractItemModel::modelReset);
    rig.sources->toggleChannelFavorite(rig.sources->channels()[0]);
    QCOMPARE(rig.visibleChannelNames(), (QStringList{"bbc two"}));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(resets.count(), 0);
    // "bbc two" moved from position 1 to 0 when the row above it went, so this read shows that
    // data() follows the shift.
    QCOMPARE(c->channelModel()->data(c->channelModel()->index(0), ChannelListModel::NameRole).toString(),
             QStringLiteral("bbc two"));
    // Flagging a row whose name does not match changes nothing visible.
    rig.sources->toggleChannelFavorite(rig.sources->channels()[3]);
    QCOMPARE(rig.visibleChannelNames(), (QStringList{"bbc two"}));
    // This count ignores the search: channels 2, 3 and 5 are flagged, which makes 3, while only
    // "bbc two" matches the text.
    QCOMPARE(c->categoryChannelCount(), 3);

    // Movie favourites by key.
    rig.navigation.setSelectedTab(ContentTab::Movies);
    rig.navigation.setSelectedCategory(QStringLiteral("favorites"));
    rig.sources->toggleMovieFavorite(rig.sources->movies()[1]);
    QCOMPARE(c->movieModel()->count(), 1);
    // Position 0 of the filtered list must lead back to movie 1 of the source.
    QCOMPARE(c->movieAt(0)->title, QStringLiteral("Alien"));
}

namespace {

// What a view knows of a list model: the source rows it was told of, kept
// only from the model's signals, checked against the model at every step.
struct ViewMirror
{
    // The lambdas hold this object's address and are tied to the model's life, not to the
    // mirror's. The mirror must therefore not be copied or moved, and the model must not change
    // after the mirror is gone.
    explicit ViewMirror(IndexListModel *model)
        : model(model)
    {
        reread();
        // The model must already hold the inserted rows, and no later run, when it signals: the
        // mirror is compared with it after every step. this->model is written out because the
        // constructor's parameter hides the member.
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this](const QModelIndex &, int a, int b) {
            // Goes upwards so that each value lands at its final position: for a = 3 and b = 4,
            // row 3 is placed before row 4 is inserted behind it.
            for (int r = a; r <= b; ++r)
                rows.insert(r, this->model->sourceRow(r));
            ++inserts;
            consistent = consistent && rows == this->model->rows();
        });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [this](const QModelIndex &, int a, int b) {
            // Qt gives both ends inclusive, so rows 3 to 4 are 4 - 3 + 1 = 2 rows.
            rows.remove(a, b - a + 1);
            ++removals;
            consistent = consistent && rows == this->model->rows();
        });
        // A reset says nothing about which rows changed, so the mirror has to read everything
        // again. It can therefore never show a mismatch here, and resets are counted instead.
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] {
            reread();
            ++resets;
        });
        // Listeners may wait for this signal before acting on the list, so the model must no
        // longer call itself changing when it is sent.
        QObject::connect(model, &IndexListModel::rowsSettled, model, [this] {
            ++settled;
            consistent = consistent && !this->model->changing();
        });
    }
    void reread() { rows = model->rows(); }

    IndexListModel *model;
    // Source rows in view order: the index is the position in the view, the value the row in the
    // full list.
    QVector<int> rows;
    int inserts = 0;
    int removals = 0;
    int resets = 0;
    int settled = 0;
    // Once false it stays false, so one check at the end covers every step in between.
    bool consistent = true;
};

// Half-open, so range(0, 10) gives 0 to 9 and range(0, 2000, 2) gives 1000 even numbers. The step
// must be positive for the loop to end as meant.
QVector<int> range(int from, int to, int step = 1)
{
    QVector<int> out;
    for (int i = from; i < to; i += step)
        out << i;
    return out;
}

} // namespace

// "fine" is the second argument of setRows and allows changes run by run. Runs are used when one
// list can be made from the other only by removing or only by inserting; a changed order, or rows
// both gone and new, ends in one reset.
void MainWindowModelTest::searchChangesInRuns_data()
{
    QTest::addColumn<QVector<int>>("before");
    QTest::addColumn<QVector<int>>("after");
    QTest::addColumn<bool>("fine");
    QTest::addColumn<int>("removals");
    QTest::addColumn<int>("inserts");
    QTest::addColumn<int>("resets");
    const QVector<int> ten = range(0, 10);
    // The removed rows form four runs: 0, 3-4, 6-7 and 9. The next row is the same change
    // backwards, so it takes four inserts.
    QTest::newRow("narrowed") << ten << QVector<int>{1, 2, 5, 8} << true << 4 << 0 << 0;
    QTest::newRow("widened") << QVector<int>{1, 2, 5, 8} << ten << true << 0 << 4 << 0;
    // Two runs go, 0-2 and 6-9.
    QTest::newRow("cut at both ends") << ten << QVector<int>{3, 4, 5} << true << 2 << 0 << 0;
    QTest::newRow("emptied") << ten << QVector<int>{} << true << 1 << 0 << 0;
    QTest::newRow("filled from empty") << QVector<int>{} << ten << true << 0 << 1 << 0;
    QTest::newRow("grown at the front") << QVector<int>{8, 9} << ten << true << 0 << 1 << 0;
    QTest::newRow("rows swapped") << QVector<int>{0, 1, 2} << QVector<int>{0, 2, 1} << true << 0 << 0 << 1;
    QTest::newRow("some went, some came") << ten << QVector<int>{0, 3, 11} << true << 0 << 0 << 1;
    QTest::newRow("unrelated list") << QVector<int>{1, 2, 3} << QVector<int>{4, 5} << true << 0 << 0 << 1;
    QTest::newRow("not a search change") << ten << QVector<int>{1, 2, 5, 8} << false << 0 << 0 << 1;
    // Dropping every odd number would take 1000 removals of one row each, so a single reset is
    // expected although the change is a pure narrowing.
    QTest::newRow("too many runs to tell") << range(0, 2000) << range(0, 2000, 2) << true << 0 << 0 << 1;
}

void MainWindowModelTest::searchChangesInRuns()
{
    QFETCH(QVector<int>, before);
    QFETCH(QVector<int>, after);
    QFETCH(bool, fine);
    IndexListModel model(nullptr);
    model.setRows(before);
    // The mirror and the spy are attached after the starting rows are set, so only the second
    // setRows is counted.
    ViewMirror view(&model);
    QSignalSpy counts(&model, &IndexListModel::countChanged);
    model.setRows(after, fine);
    QCOMPARE(model.rows(), after);
    QCOMPARE(view.rows, after);
    QVERIFY(view.consistent);
    QTEST(view.removals, "removals");
    QTEST(view.inserts, "inserts");
    QTEST(view.resets, "resets");
    // The count is announced once for the whole change, even when it took four runs, and not at
    // all when the size stays the same, as with the swapped rows.
    QCOMPARE(counts.count(), before.size() != after.size() ? 1 : 0);
    // Runs end with one settled signal; a reset or an append needs none.
    const bool appended = after.size() > before.size() && std::equal(before.cbegin(), before.cend(), after.cbegin());
    // The size test above runs first because std::equal reads as many items from the new list as
    // the old one has. "Filled from empty" counts as an append and expects 0, while "grown at the
    // front" expects 1.
    QCOMPARE(view.settled, view.resets == 0 && !appended ? 1 : 0);
}

// Lengthening a text can only narrow its matches and shortening it can only widen them, so typing
// and deleting need no reset. Going from "bbc" to "sky" drops both shown rows and brings in
// another one, which takes one reset.
void MainWindowModelTest::typedSearchMatchesAFreshList_data()
{
    QTest::addColumn<QStringList>("searches");
    QTest::addColumn<int>("resets");
    QTest::newRow("typed and deleted") << QStringList{"s", "sp", "spo", "sport", "spo", "s", ""} << 0;
    QTest::newRow("scattered matches") << QStringList{"o", "on", "one", "on", "o", ""} << 0;
    QTest::newRow("typed to nothing and back") << QStringList{"b", "bb", "bbq", "bb", ""} << 0;
    QTest::newRow("text replaced") << QStringList{"bbc", "sky", ""} << 1;
}

// One rig goes through all the texts in turn, while a new rig gets each text alone. Equal lists
// show that stepwise filtering carries nothing over from earlier texts.
void MainWindowModelTest::typedSearchMatchesAFreshList()
{
    QFETCH(QStringList, searches);
    MainRig rig;
    ContentAreaModel *c = rig.content();
    ViewMirror view(c->channelModel());
    for (const QString &text : std::as_const(searches)) {
        rig.main->setChannelSearch(text);
        // The same search made from nothing lists the same rows.
        MainRig fresh;
        fresh.main->setChannelSearch(text);
        QCOMPARE(rig.visibleChannelNames(), fresh.visibleChannelNames());
        // The mirror learned its rows from signals only, so this proves that the views were told
        // of every change.
        QCOMPARE(view.rows, c->visibleChannelRows());
    }
    QVERIFY(view.consistent);
    QTEST(view.resets, "resets");
    // Makes sure that the searches really took the path of removing rows.
    QVERIFY(view.removals > 0);

    // A category switch still starts the list over.
    const int resets = view.resets;
    // Each table row ends with an empty search, so all channels are listed here. Going to "Sport"
    // would be a pure narrowing, yet a category change must still come as one reset.
    rig.navigation.setSelectedCategory(rig.categoryId(QStringLiteral("Sport")));
    QCOMPARE(view.resets, resets + 1);
    QCOMPARE(view.rows, c->visibleChannelRows());
}

void MainWindowModelTest::channelTextsFollowAReplacedList_data()
{
    // The channels' lower-cased names and rows by id are made when a search
    // or a category first needs them; a reload that replaces the list (here
    // reversed, with a channel renamed) must not find the old ones.
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("search") << "sky" << "" << QStringList{"Sky Sport"} << QStringList{"Sky Sport", "Sky One"};
    // After the reload "BBC One" has become "Sky One" and, as the list is reversed, moved from the
    // front to the end; its category stays the same.
    QTest::newRow("category") << "" << "News" << QStringList{"BBC One", "CNN", "bbc two"}
                              << QStringList{"bbc two", "CNN", "Sky One"};
    QTest::newRow("search in a category") << "o" << "News" << QStringList{"BBC One", "bbc two"}
                                          << QStringList{"bbc two", "Sky One"};
}

// Filters once so that the derived texts exist, reloads a changed list, and filters again in the
// same way.
void MainWindowModelTest::channelTextsFollowAReplacedList()
{
    QFETCH(QString, search);
    QFETCH(QString, category);
    MainRig rig;
    auto apply = [&] {
        // A category change clears the search: the category comes first.
        if (!category.isEmpty())
            rig.navigation.setSelectedCategory(rig.categoryId(category));
        rig.main->setChannelSearch(search);
    };
    auto clear = [&] {
        rig.main->setChannelSearch(QString());
        rig.navigation.setSelectedCategory(std::nullopt);
    };
    apply();
    QTEST(rig.visibleChannelNames(), "before");
    clear();
    // All ten channels are back, so no filter is active while the list is replaced.
    QCOMPARE(rig.visibleChannelNames().size(), 10);

    QJsonArray reversed;
    const QJsonArray streams = QJsonDocument::fromJson(MainCatalogue::liveStreams()).array();
    // qsizetype is signed, so i can reach -1 and end the loop; an empty array skips it.
    for (qsizetype i = streams.size() - 1; i >= 0; --i) {
        QJsonObject o = streams[i].toObject();
        if (o.value("name") == QLatin1String("BBC One"))
            o.insert("name", "Sky One");
        // Only the name was replaced in the object, so the renamed channel keeps its other fields.
        reversed.append(o);
    }
    rig.xtream.overrides.insert("get_live_streams", MainCatalogue::array(reversed));
    await(rig.sources->loadContent());
    // The former last channel is now first, which confirms that the new list arrived before the
    // filters are tried on it.
    QCOMPARE(rig.sources->channels().first().name, QStringLiteral("Kids Fun"));
    apply();
    QTEST(rig.visibleChannelNames(), "after");
}

void MainWindowModelTest::appendedRowsAreInserted()
{
    // Rows that extend the list are inserted, so scroll and focus stay.
    IndexListModel model(nullptr);
    model.setRows({0, 2, 4});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setRows({0, 2, 4, 6, 8});
    QCOMPARE(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last. The values 6 and 8 arrive at
    // positions 3 and 4.
    QCOMPARE(inserted.first().at(1).toInt(), 3);
    QCOMPARE(inserted.first().at(2).toInt(), 4);
    QCOMPARE(resets.count(), 0);
    model.setRows({0, 2, 4, 6, 8});
    // Setting equal rows again must emit nothing, so the sum is still the single insert from
    // before.
    QCOMPARE(inserted.count() + resets.count(), 1);
    model.setRows({1, 2});
    QCOMPARE(resets.count(), 1);
    // rowOf goes from source row to position, and sourceRow the other way. With rows {1, 2},
    // source row 2 is at position 1, and position 5 is out of range and gives -1.
    QCOMPARE(model.rowOf(2), 1);
    QCOMPARE(model.sourceRow(5), -1);
}

// The player gets two lists for zapping: the channels matching the search and those of the whole
// category. They are handed over late, to spare work while the user types.
void MainWindowModelTest::zapListsFollowTheVisibleChannels()
{
    MainRig rig;
    // Ten seconds is longer than the test takes, so the lists can only arrive through
    // chooseChannel or flushZapLists and not through the timer.
    rig.content()->setZapDelayMs(10000);
    rig.navigation.setSelectedCategory(rig.categoryId(QStringLiteral("Sport")));
    rig.main->setChannelSearch(QStringLiteral("SKY"));
    // Not handed per keystroke...
    QVERIFY(rig.player->filteredChannels().isEmpty());
    // ...but before anything plays.
    rig.content()->chooseChannel(0);
    QStringList names;
    for (const Channel &ch : rig.player->filteredChannels())
        names << ch.name;
    QCOMPARE(names, (QStringList{"Sky Sport"}));
    // The category list ignores the search: three sport channels, of which one matches "SKY".
    QCOMPARE(rig.player->currentCategoryChannels()->size(), 3);
    rig.main->setChannelSearch(QString());
    rig.content()->flushZapLists();
    // Without a search the filtered list is handed over empty, although three channels are
    // visible. Empty here means that no search applies.
    QVERIFY(rig.player->filteredChannels().isEmpty());
}

void MainWindowModelTest::credentialsOnlyForXtream()
{
    MainRig rig;
    const auto creds = rig.content()->xtreamCredentials();
    QCOMPARE(creds.username, QStringLiteral("demo"));
    QCOMPARE(creds.serverURL, rig.xtream.baseUrl());
    // Never a property QML could read.
    const QMetaObject *mo = rig.content()->metaObject();
    // Starts at property 0, so inherited properties are checked too. Names are lower-cased first
    // to catch any spelling.
    for (int i = 0; i < mo->propertyCount(); ++i)
        QVERIFY(!QByteArray(mo->property(i).name()).toLower().contains("password"));

    // A rig without a source must still answer, with an empty password.
    MainRig none(false);
    QCOMPARE(none.content()->xtreamCredentials().password, QString());
}

void MainWindowModelTest::infoPanelFollowsFocusedSeries()
{
    MainRig rig;
    QVERIFY(rig.main->infoPanel().isEmpty());
    rig.navigation.setSelectedTab(ContentTab::Series);
    // Attached after the tab change, so the one expected signal comes from focusing the series.
    QSignalSpy changed(rig.main.get(), &MainWindowModel::infoPanelChanged);
    rig.content()->focusSeries(0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rig.main->infoPanel().value("title").toString(), QStringLiteral("Breaking Bad"));
    // The rating is handed over as ready text with one decimal.
    QCOMPARE(rig.main->infoPanel().value("rating").toString(), QStringLiteral("8.0"));
    rig.language->setLanguage(QStringLiteral("hr"));
    // The focus has not moved since the language change, so the panel's texts must follow the
    // language by themselves.
    QCOMPARE(rig.main->infoPanel().value("hint").toString(), QStringLiteral("Pritisnite OK za epizode"));
}

// Supplies main() and runs the slots. The class is declared in a source file and uses Q_OBJECT, so
// the moc output has to be included below, after the class definition.
QTEST_MAIN(MainWindowModelTest)
#include "tst_main_window_model.moc"

/*
 * Checks how catalogue lists become sidebar rows and how a click on a row becomes the stored
 * category. The counting tests hand lists straight to SidebarCounts, while the model tests build a
 * SidebarRig with a loopback server, navigation state and a fake parental control, and pass its
 * deps() to a SidebarModel. The selected category lives in the rig's navigation object: the model
 * writes it on a click and clears it when the tab changes or a lock returns. describe() flattens
 * the model to one line of text for comparison. Favourite toggles may reach the rows later, so
 * they are awaited with QTRY macros, whereas tab and lock changes are compared at once.
 */
#include "SidebarFixtures.h"

#include "ui/sidebar/SidebarCategory.h"
#include "ui/sidebar/SidebarCounts.h"
#include "ui/sidebar/SidebarModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// "name:count" per row, with marks: "!" locked, "+" blocked but open, "*" selected.
QString describe(const SidebarModel &m)
{
    // Rows are joined by single spaces, so section(' ', 0, 0) picks the first row as long as the
    // names hold no space. A full line reads "All:10 News:3 Sport:3+*".
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) {
        const QModelIndex ix = m.index(i);
        QString t = ix.data(SidebarModel::NameRole).toString() + QLatin1Char(':')
            + QString::number(ix.data(SidebarModel::CountRole).toInt());
        // Locked is tested first, so a row that is both blocked and locked gets "!". The "+" is
        // left for blocked rows that have been opened.
        if (ix.data(SidebarModel::LockedRole).toBool())
            t += QLatin1Char('!');
        else if (ix.data(SidebarModel::BlockedRole).toBool())
            t += QLatin1Char('+');
        if (ix.data(SidebarModel::SelectedRole).toBool())
            t += QLatin1Char('*');
        out << t;
    }
    return out.join(QLatin1Char(' '));
}

// The match is exact and the first one wins. A missing name gives -1, which is not a valid row.
int rowNamed(const SidebarModel &m, const QString &name)
{
    for (int i = 0; i < m.rowCount(); ++i)
        if (m.index(i).data(SidebarModel::NameRole).toString() == name)
            return i;
    return -1;
}

// Each call makes a new id, so two channels with the same name are still different channels.
Channel channel(const QString &name, bool catchup, bool favorite = false)
{
    Channel c;
    c.id = QUuid::createUuid();
    c.name = name;
    c.catchupSupported = catchup;
    c.isFavorite = favorite;
    return c;
}

// Without a stream id a movie has just its title to be recognised by, which the shared favourite
// case below depends on.
Movie movie(const QString &title, std::optional<QString> category, std::optional<QString> streamId = {})
{
    Movie m;
    m.id = QUuid::createUuid();
    m.title = title;
    m.categoryName = std::move(category);
    m.streamId = std::move(streamId);
    return m;
}

} // namespace

class TestSidebarModel : public QObject
{
    Q_OBJECT

private slots:
    void categoryIconTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("sport") << "Sports HD" << "sportscourt";
        // Names that fit two rules pin the order of the rules: this one holds both "sport" and
        // "news", and sport must win.
        QTest::newRow("rule order: sport before news") << "Sport News" << "sportscourt";
        QTest::newRow("croatian film") << "Filmski kanal" << "film";
        QTest::newRow("film before action") << "Movies Action" << "film";
        QTest::newRow("edu") << "Education" << "graduationcap";
        // The match is on any part of the name, not on whole words: "edu" sits inside "Medusa".
        QTest::newRow("edu inside a word") << "Medusa" << "graduationcap";
        QTest::newRow("4k") << "Ultra 4K" << "4k.tv";
        QTest::newRow("croatian kids") << "Dječji program" << "figure.child";
        QTest::newRow("vijesti upper case") << "VIJESTI" << "newspaper";
        QTest::newRow("horror") << "Horror Nights" << "eye.trianglebadge.exclamationmark";
        // This name holds the romance word and the film word, and the film rule comes first.
        // "Romance" alone gets the heart.
        QTest::newRow("ljubav") << "Ljubavni filmovi" << "film";
        QTest::newRow("romance") << "Romance" << "heart";
        QTest::newRow("nothing") << "General" << "tv";
        QTest::newRow("empty") << "" << "tv";
    }
    void categoryIconTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(categoryIcon(name), icon);
    }

    // The counting rules on hand-made lists: empty categories, catch-up
    // omissions, names that match no category, a shared favourite key.
    void countingRules_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("rows");
        // News holds a, b and c, and Kids holds d, which makes 4 in all. Channel a is the one
        // favourite.
        QTest::newRow("live: empty category listed with 0")
            << int(ContentTab::Live) << "F:1 A:4 News:3 Empty:0 Kids:1";
        // Channels a and b have an archive and both are in News, so All and News are 2. Kids has
        // just d, without one, and drops out together with Empty.
        QTest::newRow("catch-up: only categories with an archive channel")
            << int(ContentTab::Catchup) << "F:1 A:2 News:2";
        // Five movies, of which Action has 2 and Drama 1. "drama" differs in case and so does not
        // match "Drama", and the movie without a category matches nothing. Both strays still count
        // in the all row.
        QTest::newRow("movies: shared title key counts both, strays only in all")
            << int(ContentTab::Movies) << "F:2 A:5 Action:2 Drama:1 Empty:0";
        QTest::newRow("series: no favourite, no favourites row") << int(ContentTab::Series) << "A:0";
    }
    void countingRules()
    {
        QFETCH(int, tab);
        QFETCH(QString, rows);
        QList<Channel> channels{channel("a", true, true), channel("b", true), channel("c", false),
                                channel("d", false)};
        // Channel categories carry their own channel lists, while movies further down name their
        // category by text.
        QList<Category> categories{{QUuid::createUuid(), "News", {}, {channels[0], channels[1], channels[2]}},
                                   {QUuid::createUuid(), "Empty", {}, {}},
                                   {QUuid::createUuid(), "Kids", {}, {channels[3]}}};
        QList<Movie> movies{movie("Twin", "Action"), movie("Twin", "Action"), movie("Solo", "Drama"),
                            movie("Stray", "drama"), movie("None", std::nullopt)};
        // The numbers 99, 0 and 5 must not show up in the rows: the expected counts 2, 1 and 0
        // come from the movie list itself.
        QList<VODCategory> vod{{"1", "Action", 99}, {"2", "Drama", 0}, {"3", "Empty", 5}};
        QList<Series> series;
        QList<SeriesCategory> seriesCats;
        // One key is stored, made from the first "Twin". The second has the same title and no
        // stream id, so it yields the same key and the favourites count is 2.
        const QSet<QString> favMovies{SourceManager::movieFavoriteKey("k", movies[0])};
        // The struct holds pointers to these lists, so they must outlive it. The source key "k"
        // has to equal the one used for the favourite key above, or no movie would match.
        CatalogueLists l{&channels, &movies, &series, &categories, &vod, &seriesCats, &favMovies, "k"};
        SidebarCounts counts;
        // The tallies are filled before rows() is asked for any tab, so each data row runs the
        // same passes and differs in the tab alone.
        counts.recountChannels(l);
        counts.recountChannelCategories(l);
        counts.recountMovies(l);
        counts.recountSeries(l);
        QStringList got;
        for (const SidebarCategory &c : counts.rows(ContentTab(tab), l, "F", "A"))
            got << c.name + ':' + QString::number(c.count);
        QCOMPARE(got.join(' '), rows);
    }

    // Counting appended rows as they come gives what a full count gives.
    void appendedPagesMatchRecount()
    {
        QList<Movie> movies;
        QList<Channel> channels;
        // This key fits the movie with stream id 7 of source "k", so one of the 70 movies is a
        // favourite.
        const QSet<QString> fav{"fav_mov_k_7"};
        // Series and the three category lists stay null, as just the movie and channel passes run
        // here.
        CatalogueLists l{&channels, &movies, nullptr, nullptr, nullptr, nullptr, &fav, "k"};
        SidebarCounts incremental;
        for (int page = 0; page < 5; ++page) {
            // Taken before the page is appended. Both lists grow in step, so one index serves for
            // movies and channels.
            const int first = int(movies.size());
            for (int i = 0; i < 14; ++i) {
                const int n = first + i;
                // Over n from 0 to 69, the remainder by 3 puts 23 movies in "c1" (1, 4, up to 67).
                movies.append(movie(QString::number(n), QString("c%1").arg(n % 3), QString::number(n)));
                // Even numbers have an archive, which gives 35. Multiples of 5 are favourites, 14
                // in all, and the 7 multiples of 10 are both.
                channels.append(channel(QString::number(n), n % 2 == 0, n % 5 == 0));
            }
            // The range includes its last index: the first page is 0 to 13, the second 14 to 27.
            // An overlap or a gap would make the totals differ from the full count.
            incremental.addMovies(l, first, int(movies.size()) - 1);
            incremental.addChannels(l, first, int(channels.size()) - 1);
        }
        SidebarCounts full;
        full.recountMovies(l);
        full.recountChannels(l);
        QCOMPARE(incremental.movieCount(), 70);
        QCOMPARE(incremental.movieFavorites(), 1);
        QCOMPARE(incremental.moviesIn("c1"), full.moviesIn("c1"));
        QCOMPARE(incremental.channelFavorites(), full.channelFavorites());
        QCOMPARE(incremental.catchupCount(), 35);
        QCOMPARE(incremental.catchupFavorites(), full.catchupFavorites());
    }

    // The rows over the real source manager loaded from the loopback server.
    void rowsPerTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("rows");
        // The category counts add up to the all row: 2 + 2 + 3 + 3 is 10.
        QTest::newRow("live") << int(ContentTab::Live) << "All:10* Docs:2 Kids:2 News:3 Sport:3";
        QTest::newRow("catch-up leaves Kids out") << int(ContentTab::Catchup) << "All:3* Docs:1 News:1 Sport:1";
        QTest::newRow("movies") << int(ContentTab::Movies) << "All:6* Action:3 Drama:3";
        QTest::newRow("series") << int(ContentTab::Series) << "All:4* Comedy:2 Crime:2";
    }
    void rowsPerTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, rows);
        SidebarRig rig;
        rig.parental.enabled = false;
        // The model is built before the load, so its first state is an all row with 0, already
        // selected. flush() after the load brings the counts up to date without waiting for the
        // event loop.
        SidebarModel model(rig.deps());
        QCOMPARE(describe(model), QString("All:0*"));
        rig.load();
        model.flush();
        model.selectTab(ContentTab(tab));
        QCOMPARE(describe(model), rows);
    }

    void favouritesRowFollowsToggles()
    {
        SidebarRig rig;
        rig.parental.enabled = false;
        rig.load();
        SidebarModel model(rig.deps());
        QCOMPARE(describe(model).section(' ', 0, 0), QString("All:10*"));
        rig.sources()->toggleChannelFavorite(rig.sources()->channels()[2]);
        // The favourites row appears above the all row, which moves to index 1 and keeps its
        // selection.
        QTRY_COMPARE(describe(model).section(' ', 0, 1), QString("Favourites:1 All:10*"));
        model.selectCategory(0);
        // The favourites row stores a fixed word instead of a category id.
        QCOMPARE(rig.navigation.selectedCategory(), std::optional<QString>("favorites"));

        // Movies: the favourite of one movie.
        rig.navigation.setSelectedTab(ContentTab::Movies);
        // Each tab counts its own favourites. The channel favourite gives no row under Movies, and
        // the stored "favorites" does not carry over.
        QVERIFY(!rig.navigation.selectedCategory());
        QCOMPARE(describe(model).section(' ', 0, 0), QString("All:6*"));
        rig.sources()->toggleMovieFavorite(rig.sources()->movies()[0]);
        QTRY_COMPARE(describe(model).section(' ', 0, 0), QString("Favourites:1"));
        // Untoggled: the row goes again.
        rig.sources()->toggleMovieFavorite(rig.sources()->movies()[0]);
        QTRY_COMPARE(describe(model).section(' ', 0, 0), QString("All:6*"));
    }

    void storedSelection_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("stored"); // "<none>" or a pattern
        QTest::newRow("all row stores none") << int(ContentTab::Live) << "All" << "<none>";
        // "uuid" is a marker for the test body, which checks the form of the text because the id
        // is not known beforehand. The "11" of the next row is compared literally.
        QTest::newRow("live category stores its UUID text") << int(ContentTab::Live) << "News" << "uuid";
        QTest::newRow("movie category stores the provider id") << int(ContentTab::Movies) << "Drama" << "11";
    }
    void storedSelection()
    {
        QFETCH(int, tab);
        QFETCH(QString, row);
        QFETCH(QString, stored);
        SidebarRig rig;
        rig.parental.enabled = false;
        rig.load();
        SidebarModel model(rig.deps());
        model.selectTab(ContentTab(tab));
        // A category is stored beforehand so that the all row has something to clear. Otherwise an
        // empty result would pass even if the click did nothing.
        rig.navigation.setSelectedCategory(QString("something"));
        model.selectCategory(rowNamed(model, row));
        const auto got = rig.navigation.selectedCategory();
        if (stored == "<none>") {
            QVERIFY(!got);
        } else if (stored == "uuid") {
            QVERIFY(got);
            // Parsing the text and writing it again must give the same string. Text that is no
            // UUID would parse to a null id and come back different.
            QCOMPARE(*got, uuidText(QUuid(*got)));
            QCOMPARE(*got, got->toUpper());
        } else {
            QCOMPARE(got, std::optional<QString>(stored));
        }
        QVERIFY(describe(model).contains(row + ":"));
        QVERIFY(model.index(rowNamed(model, row)).data(SidebarModel::SelectedRole).toBool());
    }

    // Whoever changes the tab, the category is cleared and the all row selected.
    void tabChangeClearsCategory()
    {
        SidebarRig rig;
        rig.parental.enabled = false;
        rig.load();
        SidebarModel model(rig.deps());
        model.selectTab(ContentTab::Movies);
        model.selectCategory(rowNamed(model, "Action"));
        QVERIFY(rig.navigation.selectedCategory());
        // The change goes to the navigation object directly, so the model has to notice it there
        // to clear "Action" and show the catch-up rows.
        rig.navigation.setSelectedTab(ContentTab::Catchup); // not through the sidebar
        QVERIFY(!rig.navigation.selectedCategory());
        QCOMPARE(describe(model).section(' ', 0, 0), QString("All:3*"));
        QCOMPARE(model.accentColor(), accentColor(ContentTab::Catchup));
    }

    // A tab change gives the rows in place their new values and adds or
    // removes only the difference: a view that follows the model's signals
    // (and never a reset) reads the new tab's rows.
    void tabChangeUpdatesRowsInPlace()
    {
        SidebarRig rig;
        rig.parental.enabled = false;
        rig.load();
        SidebarModel model(rig.deps());
        // One live favourite makes the favourites row come and go between tabs. That channel has
        // an archive, so the row is there under catch-up too.
        rig.sources()->toggleChannelFavorite(rig.sources()->channels()[2]);
        QTRY_COMPARE(describe(model).section(' ', 0, 0), QString("Favourites:1"));

        // The copy is filled once from the model and after that changes through signals alone. A
        // change the model does not announce leaves it stale and fails the comparison.
        QStringList mirror;
        // Reads the model while a signal is being handled, so the new values must already be in
        // place when the model emits.
        auto text = [&](int row) {
            const QModelIndex ix = model.index(row);
            return ix.data(SidebarModel::NameRole).toString() + QLatin1Char(':')
                + QString::number(ix.data(SidebarModel::CountRole).toInt())
                + (ix.data(SidebarModel::SelectedRole).toBool() ? "*" : "");
        };
        for (int i = 0; i < model.rowCount(); ++i)
            mirror << text(i);
        int resets = 0;
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        // Inserting in ascending order puts each row at its final index, since the rows before it
        // are already there.
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
            for (int i = first; i <= last; ++i)
                mirror.insert(i, text(i));
        });
        // Both ends are included, so removing rows 3 to 4 takes out 2 entries.
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
            mirror.remove(first, last - first + 1);
        });
        connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
            for (int i = from.row(); i <= to.row(); ++i)
                mirror[i] = text(i);
        });
        QSignalSpy changing(&model, &SidebarModel::tabChanging);

        // The row counts go from 6 under Live to 5, 3, 3 and back to 6, which covers removal, pure
        // value changes and insertion.
        const struct { ContentTab tab; const char *rows; } steps[] = {
            {ContentTab::Catchup, "Favourites:1 All:3* Docs:1 News:1 Sport:1"}, // fewer rows
            {ContentTab::Movies, "All:6* Action:3 Drama:3"},                  // fewer again
            {ContentTab::Series, "All:4* Comedy:2 Crime:2"},                  // as many
            {ContentTab::Live, "Favourites:1 All:10* Docs:2 Kids:2 News:3 Sport:3"}, // more
        };
        for (const auto &step : steps) {
            model.selectTab(step.tab);
            QCOMPARE(mirror.join(' '), QString(step.rows));
        }
        QCOMPARE(resets, 0);
        // One announcement for each of the four tab changes.
        QCOMPARE(changing.size(), 4);
    }

    void locksAndSessionKeys()
    {
        SidebarRig rig;
        rig.parental.blockedLive = {"Sport"};
        rig.parental.blockedVod = {"Sport"};
        // A movie category with the same name as the live one.
        QJsonArray cats = QJsonDocument::fromJson(MainCatalogue::vodCategories()).array();
        // The overrides are set before load(), because the load is what fetches them.
        cats.append(QJsonObject{{"category_id", "12"}, {"category_name", "Sport"}});
        rig.xtream.overrides.insert("get_vod_categories", QJsonDocument(cats).toJson());
        QJsonArray movies = QJsonDocument::fromJson(MainCatalogue::vodStreams()).array();
        // One movie goes into the new category, so its row counts 1 under Movies.
        movies.append(QJsonObject{{"num", 9}, {"name", "Rocky"}, {"stream_type", "movie"}, {"stream_id", 599},
                                  {"category_id", "12"}, {"container_extension", "mp4"}});
        rig.xtream.overrides.insert("get_vod_streams", QJsonDocument(movies).toJson());
        rig.load();
        SidebarModel model(rig.deps());
        // A locked row still shows its count.
        QCOMPARE(describe(model), QString("All:10* Docs:2 Kids:2 News:3 Sport:3!"));

        // Cancelled: nothing selected, nothing unlocked.
        const int sport = rowNamed(model, "Sport");
        // A click on a locked row files an unlock request and leaves the selection alone until the
        // request is answered.
        model.selectCategory(sport);
        QCOMPARE(rig.parental.requests.size(), 1);
        QString sportKey;
        // The request is keyed by the live category's UUID in upper case without braces, so the
        // expected text is built from the loaded category.
        for (const Category &c : rig.sources()->categories())
            if (c.name == "Sport")
                sportKey = c.id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(rig.parental.requests[0].key, sportKey);
        QCOMPARE(rig.parental.requests[0].name, QString("Sport"));
        rig.parental.cancel();
        QVERIFY(!rig.navigation.selectedCategory());

        // Accepted: unlocked under the category's UUID and selected.
        model.selectCategory(sport);
        rig.parental.accept();
        // The row stays marked as blocked but is open now, and the selection mark has moved to it
        // from the all row.
        QCOMPARE(describe(model), QString("All:10 Docs:2 Kids:2 News:3 Sport:3+*"));

        // The live key does not open the movie category of the same name.
        model.selectTab(ContentTab::Movies);
        // Both block lists name "Sport", but the key just unlocked is the live category's UUID, so
        // the movie row stays locked.
        QVERIFY(describe(model).contains("Sport:1!"));

        // Unlocked as a whole: blocked rows open, a click selects at once.
        rig.parental.set([](FakeParental &p) { p.unlocked = true; });
        QVERIFY(describe(model).contains("Sport:1+"));
        model.selectCategory(rowNamed(model, "Sport"));
        QCOMPARE(rig.navigation.selectedCategory(), std::optional<QString>("12"));
        // The two earlier requests left the list when they were cancelled and accepted, so 0 means
        // that this click asked for nothing.
        QCOMPARE(rig.parental.requests.size(), 0);

        // Relocked: the now-locked selection is cleared.
        rig.parental.relock();
        // A selection may not stay on a row that has become locked, or its contents would remain
        // chosen behind the lock.
        QVERIFY(!rig.navigation.selectedCategory());
        QVERIFY(describe(model).contains("Sport:1!"));

        // Switched off: nothing is blocked.
        rig.parental.set([](FakeParental &p) { p.enabled = false; });
        // The block lists still name "Sport". With the control off they have no effect, so neither
        // mark may appear.
        QVERIFY(!describe(model).contains('!'));
        QVERIFY(!describe(model).contains('+'));
    }

    // A success that arrives after the tab changed selects nothing there.
    void lateUnlockAfterTabChange()
    {
        SidebarRig rig;
        rig.parental.blockedLive = {"News"};
        rig.load();
        SidebarModel model(rig.deps());
        model.selectCategory(rowNamed(model, "News"));
        // The request is still open when the tab changes. Its answer belongs to a live category,
        // which has no place among the series.
        rig.navigation.setSelectedTab(ContentTab::Series);
        rig.parental.accept();
        QVERIFY(!rig.navigation.selectedCategory());
    }

    void headerAndButtons()
    {
        SidebarRig rig;
        const QDateTime now = rig.registry.clock.now();
        await(rig.servers()->addServer(xtreamServer("First", rig.xtream.baseUrl(), now)));
        // The trailing slash makes the two URLs differ as text, though both lead to the same
        // loopback server.
        await(rig.servers()->addServer(xtreamServer("Second", rig.xtream.baseUrl() + "/", now)));
        SidebarModel model(rig.deps());
        // Adding servers connects none of them, so the header has no name yet.
        QCOMPARE(model.serverName(), QString());
        QSignalSpy named(&model, &SidebarModel::serverNameChanged);
        const Server second = rig.servers()->servers()[1];
        await(rig.servers()->connectAnyway(second));
        QCOMPARE(model.serverName(), QString("Second"));
        // At least one signal is required. The exact number is left open, since connecting may
        // report the name more than once.
        QVERIFY(named.count() >= 1);
        model.showServers();
        QVERIFY(rig.servers()->showingServerSelection());
        QVERIFY(rig.servers()->hasConnectedServer()); // not disconnected
    }

    // Appended pages are counted as they come; no whole-list pass per page.
    void appendedRowsAreNotRecounted()
    {
        SidebarRig rig;
        rig.parental.enabled = false;
        // The model exists before the load, so it sees the rows being appended. Built afterwards,
        // it would meet a finished list.
        SidebarModel model(rig.deps());
        rig.load();
        QTRY_COMPARE(describe(model).section(' ', 0, 0), QString("All:10*"));
        // The whole load arrived as appended rows: counted as they came.
        QCOMPARE(model.fullRecounts(), 0);
        const int before = model.fullRecounts();
        rig.sources()->toggleMovieFavorite(rig.sources()->movies()[1]);
        rig.sources()->toggleMovieFavorite(rig.sources()->movies()[2]);
        model.selectTab(ContentTab::Movies);
        // Both movie toggles show up as a count of 2, and the check below holds them to no full
        // pass.
        QTRY_COMPARE(describe(model).section(' ', 0, 0), QString("Favourites:2"));
        // Movie favourites: neither the channels nor the series were counted again.
        QCOMPARE(model.fullRecounts(), before);
        rig.sources()->toggleChannelFavorite(rig.sources()->channels()[0]);
        // A channel favourite does cost a full pass, and exactly one.
        QTRY_COMPARE(model.fullRecounts(), before + 1);
    }
};

QTEST_MAIN(TestSidebarModel)
#include "tst_sidebar_model.moc"

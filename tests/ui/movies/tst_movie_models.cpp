// The movie browser's models over the main window's real content area on a
// loopback Xtream server: card texts, the toolbar's actions and counts, the
// carousel's focus, description and prefetch, the grid's hover, favourites.
#include "ui/movies/MovieCardModel.h"
#include "ui/movies/MovieCardTexts.h"
#include "ui/movies/CarouselController.h"
#include "MovieFixtures.h"
#include "support/FakePortal.h"
#include "providers/stalker/StalkerAPI.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The result is a position in the list as currently filtered and sorted, not an index into the
// source's movies; visibleMovieRows() supplies the mapping from one to the other. A title that is
// filtered out gives -1, so a row must be looked up again after a step that can change the list.
int rowOfTitle(MovieRig &m, const QString &title)
{
    const auto rows = m.rig.content()->visibleMovieRows();
    for (int i = 0; i < rows.size(); ++i)
        if (m.rig.sources->movies()[rows[i]].title == title)
            return i;
    return -1;
}

// Reads through index() and data(), the way a view does, so the tests see what a delegate would
// get for that role.
QVariant cardRole(MovieRig &m, int row, int role)
{
    MovieCardModel *cards = m.browser->cards();
    return cards->data(cards->index(row, 0), role);
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, where there is one. Tests that need a window build their own rig as a local, so
// filters, entries and request counts start afresh for every test and every data row.
class TestMovieModels : public QObject
{
    Q_OBJECT

private slots:
    // The rating column is a QVariant so that a row can say "no rating" with an invalid value,
    // which a plain double could not express.
    void ratingAndYearTexts_data()
    {
        QTest::addColumn<QVariant>("rating");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << QVariant(8.0) << "8.0";
        QTest::newRow("rounded") << QVariant(8.34) << "8.3";
        // The text has one decimal and the rounding carries over: 9.96 becomes 10.0, not 9.10 or a
        // cut-off 9.9.
        QTest::newRow("rounds up to ten") << QVariant(9.96) << "10.0";
        QTest::newRow("zero") << QVariant(0.0) << "";
        QTest::newRow("negative") << QVariant(-1.0) << "";
        QTest::newRow("absent") << QVariant() << "";
        // A comparison with NaN is false, so a check such as "rating <= 0" alone would let it
        // through to the card; this row and the infinite one need a check of their own.
        QTest::newRow("not a number") << QVariant(std::nan("")) << "";
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << "";
    }

    void ratingAndYearTexts()
    {
        QFETCH(QVariant, rating);
        QFETCH(QString, text);
        const std::optional<double> r = rating.isValid() ? std::optional<double>(rating.toDouble()) : std::nullopt;
        QCOMPARE(moviecards::ratingText(r), text);
        QCOMPARE(moviecards::yearText(2019), QStringLiteral("2019"));
        QCOMPARE(moviecards::yearText(12345), QStringLiteral("12345")); // no grouping
        QCOMPARE(moviecards::yearText(std::nullopt), QString());
    }

    void detailAndBadgeTexts_data()
    {
        QTest::addColumn<QStringList>("genres");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("isGenre");
        QTest::addColumn<QString>("badge");
        // At most two genres are joined, in the order given, and the category is ignored as soon
        // as there is one genre: "Thriller" and "Action" both drop out.
        QTest::newRow("two of three genres") << QStringList{"Drama", "Crime", "Thriller"} << "Heat" << QVariant("Action")
                                             << "Drama \u00B7 Crime" << true << "HD";
        QTest::newRow("one genre") << QStringList{"Drama"} << "Heat" << QVariant() << "Drama" << true << "HD";
        QTest::newRow("no genres: the category") << QStringList{} << "Heat" << QVariant("Action") << "Action" << false
                                                 << "HD";
        // QVariant("") is valid, so this row passes a category that is present but empty, unlike
        // the invalid QVariant() in the rows around it. Both must give an empty line.
        QTest::newRow("neither") << QStringList{} << "Heat" << QVariant("") << "" << false << "HD";
        QTest::newRow("4K in the title") << QStringList{} << "Heat 4K" << QVariant() << "" << false << "4K";
        // The badge is decided from the title or the category, so a plain "Heat" still gets 4K
        // here while its detail line shows the category unchanged.
        QTest::newRow("4K in the category") << QStringList{} << "Heat" << QVariant("UHD 4K") << "UHD 4K" << false
                                            << "4K";
        // The match is case-sensitive: "4k" does not count, and the badge falls back to HD.
        QTest::newRow("lower-case 4k is HD") << QStringList{} << "Heat 4k" << QVariant("Films") << "Films" << false
                                             << "HD";
    }

    void detailAndBadgeTexts()
    {
        QFETCH(QStringList, genres);
        QFETCH(QString, title);
        QFETCH(QVariant, category);
        QFETCH(QString, detail);
        QFETCH(bool, isGenre);
        QFETCH(QString, badge);
        const std::optional<QString> cat = category.isValid() ? std::optional<QString>(category.toString())
                                                              : std::nullopt;
        const auto line = moviecards::detailLine(genres, cat);
        QCOMPARE(line.text, detail);
        QCOMPARE(line.isGenre, isGenre);
        QCOMPARE(moviecards::qualityBadge(title, cat), badge);
    }

    // Each row is a short script of toolbar actions and the state expected after the last one. A
    // word such as "rating" is a button click; "genre:", "bucket:" and "search:" carry a value,
    // and nothing after the colon of the first two stands for the All entry.
    void toolbarActions_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariant>("genre");
        QTest::addColumn<QVariant>("bucket");
        QTest::addColumn<bool>("genrePopover");
        QTest::addColumn<bool>("ratingPopover");
        QTest::addColumn<bool>("clearShown");

        QTest::newRow("nothing") << QStringList{} << "all" << QVariant() << QVariant() << false << false << false;
        // The first click sets the rating mode and opens its popover. Opening the genre popover
        // then closes that one but leaves the mode at "rating", because only choosing a genre
        // switches to genre filtering.
        QTest::newRow("genre button opens, closes the other")
            << QStringList{"rating", "genreButton"} << "rating" << QVariant() << QVariant() << true << false << false;
        QTest::newRow("rating button sorts at once")
            << QStringList{"rating"} << "rating" << QVariant() << QVariant() << false << true << false;
        // The second click only closes the popover. The sort set by the first click stays, which
        // is why the mode is still "rating" with no bucket chosen.
        QTest::newRow("rating popover closed without choice")
            << QStringList{"rating", "rating"} << "rating" << QVariant() << QVariant() << false << false << false;
        QTest::newRow("rating All returns to all")
            << QStringList{"rating", "bucket:"} << "all" << QVariant() << QVariant() << false << false << false;
        QTest::newRow("a genre") << QStringList{"genreButton", "genre:Drama"} << "genre" << QVariant("Drama")
                                 << QVariant() << false << false << true;
        // Two states are kept apart here: the selected genre is remembered while the mode decides
        // whether it filters. The clear button stays visible because a genre is still selected,
        // even though it has no effect in this mode.
        QTest::newRow("genre then the rating button: genre kept, not filtering")
            << QStringList{"genre:Drama", "rating"} << "rating" << QVariant("Drama") << QVariant() << false << true
            << true;
        QTest::newRow("genre then rating All: genre kept, mode all")
            << QStringList{"genre:Drama", "rating", "bucket:"} << "all" << QVariant("Drama") << QVariant() << false
            << false << true;
        QTest::newRow("a bucket") << QStringList{"rating", "bucket:8+"} << "rating" << QVariant() << QVariant("8+")
                                  << false << false << true;
        QTest::newRow("genre All clears the genre")
            << QStringList{"genre:Drama", "genre:"} << "all" << QVariant() << QVariant() << false << false << false;
        // The search text is not trimmed before the test for emptiness, so two spaces are enough
        // to show the clear button.
        QTest::newRow("spaces count as a search")
            << QStringList{"search:  "} << "all" << QVariant() << QVariant() << false << false << true;
        // One call has to undo the search, the genre, the bucket and the mode together; if one
        // were left behind, a column of this row would differ.
        QTest::newRow("clear filters")
            << QStringList{"search:x", "genre:Drama", "bucket:9+", "clear"} << "all" << QVariant() << QVariant()
            << false << false << false;
    }

    void toolbarActions()
    {
        QFETCH(QStringList, actions);
        MovieRig m;
        MovieToolbarModel *t = m.toolbar.get();
        // "genreButton" is compared whole and does not start with "genre:", so the order of the
        // branches does not matter. mid(6) and mid(7) cut off the prefixes, and an empty remainder
        // is passed as an invalid QVariant, the toolbar's form of All.
        for (const QString &a : actions) {
            if (a == "genreButton")
                t->clickGenreButton();
            else if (a == "rating")
                t->clickRatingButton();
            else if (a == "clear")
                t->clearFilters();
            else if (a.startsWith("genre:"))
                t->chooseGenre(a.mid(6).isEmpty() ? QVariant() : QVariant(a.mid(6)));
            else if (a.startsWith("bucket:"))
                t->chooseRatingBucket(a.mid(7).isEmpty() ? QVariant() : QVariant(a.mid(7)));
            else if (a.startsWith("search:"))
                t->setSearchText(a.mid(7));
        }
        // QTEST compares with the column of that name in the current data row, so the expected
        // values need no QFETCH above.
        QTEST(t->filterMode(), "mode");
        QTEST(t->selectedGenre(), "genre");
        QTEST(t->selectedRatingBucket(), "bucket");
        QTEST(t->showGenrePopover(), "genrePopover");
        QTEST(t->showRatingPopover(), "ratingPopover");
        QTEST(t->showClearFilters(), "clearShown");
    }

    void ratingModeSortsAndBucketsFilter()
    {
        MovieRig m;
        // The count text is visible movies over all movies, and both are six before a filter is
        // set.
        QCOMPARE(m.toolbar->countText(), QStringLiteral("6 / 6"));
        m.toolbar->clickRatingButton();
        // The button alone sorts from the highest rating down, with no bucket chosen. Blade, which
        // has no rating text, comes after Low, so unrated movies sink to the end.
        QCOMPARE(m.visibleTitles(), (QStringList{"Alien", "Heat", "Up", "Cars", "Low", "Blade"}));
        m.toolbar->chooseRatingBucket(QStringLiteral("8+"));
        QCOMPARE(m.visibleTitles(), (QStringList{"Alien", "Heat", "Up"}));
        QCOMPARE(m.toolbar->countText(), QStringLiteral("3 / 6"));
        const QVariantList buckets = m.toolbar->buckets();
        QStringList counts;
        // Each bucket is flattened to "name=count", with a star on the selected one, so that
        // order, counts and selection are checked in one comparison.
        for (const QVariant &b : buckets)
            counts << b.toMap().value("bucket").toString() + "=" + b.toMap().value("count").toString()
                          + (b.toMap().value("current").toBool() ? "*" : "");
        // The buckets are cumulative thresholds, not separate bands: 7+ counts the three movies of
        // 8+ plus Cars, giving 4, and 6+ adds nobody because Low and Blade lie below it.
        QCOMPARE(counts, (QStringList{"9+=0", "8+=3*", "7+=4", "6+=4"}));
        // Bucket counts ignore the search.
        m.toolbar->setSearchText(QStringLiteral("alien"));
        QCOMPARE(m.toolbar->bucketCount(QStringLiteral("8+")), 3);
        // The list itself does obey the search: of the three movies in 8+ only Alien matches,
        // hence 1 of 6, while the bucket above still counts 3.
        QCOMPARE(m.toolbar->countText(), QStringLiteral("1 / 6"));
    }

    void genreListComesFromTheServer()
    {
        MovieRig m;
        // The delayed replies keep the batch running long enough for the checks right after the
        // click to see it in progress.
        m.vodInfoDelayMs = 30;
        QSignalSpy genres(m.toolbar.get(), &MovieToolbarModel::genresChanged);
        m.toolbar->clickGenreButton();
        QVERIFY(m.toolbar->isBatchFetching());
        // While a batch runs the same text shows its progress, written without spaces around the
        // slash. The finished form "6 / 6" has them, and that difference is what tells the two
        // apart here.
        QVERIFY(m.toolbar->countText().contains('/'));
        QVERIFY(!m.toolbar->countText().contains(' '));
        QTRY_VERIFY(!m.toolbar->isBatchFetching());
        QCOMPARE(m.toolbar->countText(), QStringLiteral("6 / 6"));
        QCOMPARE(m.vodInfoIds(), (QStringList{"501", "502", "503", "504", "505", "506"}));
        QVERIFY(genres.count() > 0);
        QStringList listed;
        for (const QVariant &g : m.toolbar->genres())
            listed << g.toMap().value("name").toString() + "=" + g.toMap().value("count").toString();
        // The list is in alphabetical order, and a movie counts once under each of its genres, so
        // the counts add up to 9 for six movies.
        QCOMPARE(listed, (QStringList{"Action=2", "Animation=2", "Crime=1", "Drama=2", "Horror=1", "Sci-Fi=1"}));

        // Clicking again closes the popover and asks for nothing more.
        m.toolbar->clickGenreButton();
        QVERIFY(!m.toolbar->showGenrePopover());
        m.toolbar->chooseGenre(QStringLiteral("Animation"));
        QCOMPARE(m.visibleTitles(), (QStringList{"Up", "Cars"}));
        // Still six requests: choosing a genre filters on the entries already stored and fetches
        // nothing.
        QCOMPARE(m.vodInfoRequests(), 6);
    }

    void genreCountsFollowTheCategory()
    {
        MovieRig m;
        m.toolbar->clickGenreButton();
        QTRY_VERIFY(!m.toolbar->isBatchFetching());
        // Category "10": Heat, Alien, Blade. The store still holds all six.
        m.rig.navigation.setSelectedCategory(QStringLiteral("10"));
        // Changing the category does not touch the stored entries. Only the counts below are
        // narrowed, by looking at the movies of the category shown.
        QCOMPARE(m.rig.enrichment.count(), 6);
        QCOMPARE(m.toolbar->genreCount(QStringLiteral("Action")), 2);
        // Drama had two movies in the whole catalogue and none in this category, so its count
        // drops to 0 although the genre is still known.
        QCOMPARE(m.toolbar->genreCount(QStringLiteral("Drama")), 0);
        QCOMPARE(m.toolbar->genreCount(QStringLiteral("Horror")), 1);
        // What choosing a genre shows is what its row counted.
        m.toolbar->chooseGenre(QStringLiteral("Action"));
        QCOMPARE(m.visibleTitles().size(), m.toolbar->genreCount(QStringLiteral("Action")));
        // The whole source's list of genres stays.
        QVERIFY(m.rig.enrichment.allGenres().contains(QStringLiteral("Drama")));
    }

    // Entries arriving while a genre is shown add or take away only their
    // own movie, told to the views as that one row.
    void genreShownFollowsArrivingEntries_data()
    {
        // An entry replaces what was stored for that stream id, so giving an id again is how a row
        // takes a genre away.
        QTest::addColumn<QStringList>("entries"); // "<stream id>=<genres>", before the pick
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QStringList>("steps"); // "<stream id>=<genres>", "clear", "drop:<title>"
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // "+n" is a row inserted at n, "-n" a row removed from n, and "reset" a model reset. An
        // ellipsis is added when a signal spans several rows, so "+1" matches a single row only.
        QTest::addColumn<QStringList>("told"); // the shown list's signals

        // A null string, not merely an empty one: the test selects a category only when the column
        // is not null.
        const QString none;
        const QStringList heatBlade{"501=Action,Crime", "505=Action"};
        // Alien stands between Heat and Blade in the catalogue, so its entry must insert at row 1
        // rather than append at the end.
        QTest::newRow("arriving in the middle") << heatBlade << none << none << "Action"
                                                << QStringList{"502=Action,Sci-Fi"} << QStringList{"Heat", "Blade"}
                                                << QStringList{"Heat", "Alien", "Blade"} << QStringList{"+1"};
        QTest::newRow("arriving at the end") << QStringList{"503=Animation"} << none << none << "Animation"
                                             << QStringList{"504=Animation"} << QStringList{"Up"}
                                             << QStringList{"Up", "Cars"} << QStringList{"+1"};
        QTest::newRow("other genres change nothing")
            << QStringList{"501=Action"} << none << none << "Action" << QStringList{"502=Sci-Fi,Horror", "506=Drama"}
            << QStringList{"Heat"} << QStringList{"Heat"} << QStringList{};
        QTest::newRow("an entry losing the genre") << heatBlade << none << none << "Action"
                                                   << QStringList{"501=Crime"} << QStringList{"Heat", "Blade"}
                                                   << QStringList{"Blade"} << QStringList{"-0"};
        // The genre moves from first to second place in the entry. The movie still matches, so the
        // views must hear nothing, not even a removal followed by an insertion.
        QTest::newRow("an entry keeping the genre") << QStringList{"501=Action"} << none << none << "Action"
                                                    << QStringList{"501=Crime,Action"} << QStringList{"Heat"}
                                                    << QStringList{"Heat"} << QStringList{};
        // "505=" stores an entry with an empty genre list. The movie leaves the list just as if
        // the entry named other genres.
        QTest::newRow("an entry losing every genre") << heatBlade << none << none << "Action"
                                                     << QStringList{"505="} << QStringList{"Heat", "Blade"}
                                                     << QStringList{"Heat"} << QStringList{"-1"};
        // Both arriving movies have the genre, but "Heat" has no "l" in it. Only Alien is
        // inserted, and it goes in front of Blade at row 0.
        QTest::newRow("the search still applies")
            << QStringList{"505=Action"} << none << "l" << "Action" << QStringList{"501=Action", "502=Action"}
            << QStringList{"Blade"} << QStringList{"Alien", "Blade"} << QStringList{"+0"};
        QTest::newRow("the category still applies")
            << QStringList{"503=Animation"} << "11" << none << "Animation"
            << QStringList{"505=Animation", "504=Animation"} << QStringList{"Up"} << QStringList{"Up", "Cars"}
            << QStringList{"+1"};
        // Without Heat every later movie moves up one place in the source, so a position
        // remembered from before the reload would point at the wrong movie. Alien's entry must
        // still land at row 0, before Blade.
        QTest::newRow("a movie removed from the list")
            << heatBlade << none << none << "Action" << QStringList{"drop:Heat", "502=Action"}
            << QStringList{"Heat", "Blade"} << QStringList{"Alien", "Blade"} << QStringList{"+0"};
        // Emptying the store is told as a reset, since every shown movie goes at once; the entry
        // that follows is again a single insertion.
        QTest::newRow("the store emptied") << heatBlade << none << none << "Action"
                                           << QStringList{"clear", "505=Action"} << QStringList{"Heat", "Blade"}
                                           << QStringList{"Blade"} << QStringList{"reset", "+0"};
    }

    void genreShownFollowsArrivingEntries()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(QString, genre);
        QFETCH(QStringList, steps);
        MovieRig m;
        auto setEntry = [&m](const QString &entry) {
            const QString id = entry.section('=', 0, 0);
            const QString genres = entry.section('=', 1);
            // Splitting an empty string yields a list holding one empty string, not an empty list,
            // so the case without genres is handled separately.
            m.rig.enrichment.setEntry(id, VodEnrichment{genres.isEmpty() ? QStringList() : genres.split(','),
                                                        QStringLiteral("Plot")});
        };
        // These entries are stored before the genre is chosen, so "before" comes from a full
        // filtering run and only the steps further down exercise the arrival of single entries.
        for (const QString &e : std::as_const(entries))
            setEntry(e);
        if (!category.isNull())
            m.rig.navigation.setSelectedCategory(category);
        m.toolbar->setSearchText(search);
        m.toolbar->chooseGenre(genre);
        QTEST(m.visibleTitles(), "before");

        IndexListModel *shown = m.rig.content()->movieModel();
        QStringList told;
        auto tell = [&told](const QString &what) {
            // Resets in a row are folded into one, because how many the model sends is not under
            // test. Insertions and removals are all recorded, so a doubled one fails the
            // comparison.
            if (told.isEmpty() || told.last() != what || what != QLatin1String("reset"))
                told << what;
        };
        // The recorders are connected only now, after the filters are set, so the signals of the
        // setup stay out of the record.
        connect(shown, &QAbstractItemModel::modelReset, this, [&] { tell(QStringLiteral("reset")); });
        connect(shown, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) {
                    tell(QStringLiteral("+%1").arg(first) + (last > first ? "…" : ""));
                });
        connect(shown, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int first, int last) {
                    tell(QStringLiteral("-%1").arg(first) + (last > first ? "…" : ""));
                });
        for (const QString &step : std::as_const(steps)) {
            if (step == QLatin1String("clear")) {
                m.rig.enrichment.clear();
            } else if (step.startsWith(QLatin1String("drop:"))) {
                // The same source reloaded without one movie: rows move, entries stay.
                QJsonArray kept;
                // The reply is rebuilt from the standard catalogue without the named movie and set
                // as an override, so that the next load sees the shorter list.
                for (const QJsonValue &v : QJsonDocument::fromJson(MainCatalogue::vodStreams()).array())
                    if (v.toObject().value("name").toString() != step.mid(5))
                        kept.append(v);
                m.rig.xtream.overrides.insert("get_vod_streams", MainCatalogue::array(kept));
                await(m.rig.sources->loadContent());
                // Blade alone shows that both the genre filter and the stored entries outlive the
                // reload: its entry was set before it and was not fetched again.
                QCOMPARE(m.visibleTitles(), QStringList{"Blade"});
                told.clear(); // the reload's own signals are the loader's
            } else {
                setEntry(step);
            }
        }
        QTEST(m.visibleTitles(), "after");
        QTEST(told, "told");
        // The lambdas hold references to locals of this test but are bound to the test object,
        // which lives on. Cutting them here also keeps the two mode changes below out of the
        // record.
        disconnect(shown, nullptr, this, nullptr);
        // What a full filtering run shows.
        m.rig.content()->setMovieFilterMode(MovieFilterMode::all);
        // Going through the unfiltered mode and back builds the genre list from scratch. It must
        // equal the list that was patched row by row, in content and in order.
        m.rig.content()->setMovieFilterMode(MovieFilterMode::genre);
        QTEST(m.visibleTitles(), "after");
    }

    void viewModeSwitch()
    {
        MovieRig m;
        QCOMPARE(m.toolbar->viewMode(), QStringLiteral("carousel"));
        m.rig.viewSettings->setMovieViewMode(QStringLiteral("wall"));
        // "wall" is not a mode the toolbar knows, and it goes on reporting the carousel instead of
        // passing the name along to the views.
        QCOMPARE(m.toolbar->viewMode(), QStringLiteral("carousel"));
        m.toolbar->selectViewMode(QStringLiteral("grid"));
        // One call has to reach three places: the stored setting, the toolbar's own value and the
        // layout of the content area.
        QCOMPARE(m.rig.stores.settings->value(QStringLiteral("movieViewMode")).toString(), QStringLiteral("grid"));
        QCOMPARE(m.toolbar->viewMode(), QStringLiteral("grid"));
        QCOMPARE(m.rig.content()->movieLayout(), QStringLiteral("grid"));
    }

    void carouselReportsFocusAndPrefetches()
    {
        MovieRig m;
        m.vodInfoDelayMs = 80;
        CarouselController *c = m.browser->carousel();
        // appear() gives focus to the first card, and that focus is what sets off the description
        // and the prefetch checked below.
        c->appear();
        QCOMPARE(m.rig.main->focusedMovieTitle(), QStringLiteral("Heat"));
        // Nothing fetched yet: the movie's own description.
        QCOMPARE(m.rig.content()->localMovieDescription(), m.rig.sources->movies()[0].description);
        // The focused card and the three after it are asked for. All four are still in flight
        // because of the delay, so they can be counted here.
        QCOMPARE(m.rig.enrichment.activeFetches().size(), 4); // rows 0..3
        QTRY_COMPARE(m.vodInfoRequests(), 4);
        // The entry arrives while Heat stays focused: its plot shows at once.
        QTRY_COMPARE(m.rig.content()->localMovieDescription(), QStringLiteral("Plot of 501"));

        // Moving on fetches what came into reach, once each.
        c->moveNext();
        c->moveNext();
        QCOMPARE(m.rig.main->focusedMovieTitle(), QStringLiteral("Up"));
        // Moving from row 0 to row 2 stretches the reach to row 5. Rows 4 and 5 are new, which
        // makes 4 + 2 = 6 requests; rows 1 to 3 are not asked for again.
        QTRY_COMPARE(m.vodInfoRequests(), 6);
        c->movePrevious();
        // The wait is longer than the reply delay, so a repeated request caused by stepping back
        // would have shown up in the count.
        QTest::qWait(120);
        QCOMPARE(m.vodInfoRequests(), 6);
        QCOMPARE(m.rig.content()->localMovieDescription(), QStringLiteral("Plot of 502"));
    }

    void movingToAnUnfetchedMovieShowsItsOwnText()
    {
        MovieRig m;
        // The delay is long enough that no reply for the second movie can arrive before its
        // description is checked.
        m.vodInfoDelayMs = 300;
        m.rig.enrichment.setEntry(QStringLiteral("501"), VodEnrichment{{"Action"}, QStringLiteral("Fetched plot")});
        CarouselController *c = m.browser->carousel();
        c->appear();
        QCOMPARE(m.rig.content()->localMovieDescription(), QStringLiteral("Fetched plot"));
        c->moveNext();
        // The plot of the previous movie must not stay on screen while the new one's is on its
        // way; the text from the catalogue takes its place at once.
        QCOMPARE(m.rig.content()->localMovieDescription(), m.rig.sources->movies()[1].description);
    }

    void carouselUsesTheFilteredList()
    {
        MovieRig m;
        CarouselController *c = m.browser->carousel();
        c->appear();
        m.toolbar->setSearchText(QStringLiteral("e")); // Heat, Alien, Blade
        QCOMPARE(c->count(), 3);
        // Ten steps on three cards: the controller has to stop at index 2 rather than wrap round
        // or run past the end.
        for (int i = 0; i < 10; ++i)
            c->moveNext();
        QCOMPARE(c->selectedIndex(), 2);
        QVERIFY(!c->hasNext());
        QCOMPARE(m.rig.main->focusedMovieTitle(), QStringLiteral("Blade"));
        m.toolbar->setSearchText(QStringLiteral("alien"));
        // The list shrinks to one card while index 2 is selected. The selection must come back
        // into range, and the focused title must follow it.
        QCOMPARE(c->selectedIndex(), 0);
        QCOMPARE(m.rig.main->focusedMovieTitle(), QStringLiteral("Alien"));
    }

    void gridHoverFetchesOnce()
    {
        MovieRig m;
        m.vodInfoDelayMs = 50;
        const int row = rowOfTitle(m, QStringLiteral("Cars"));
        // The spy is set up before the first hover, so it also catches the change sent when the
        // entry arrives.
        QSignalSpy changed(m.browser->cards(), &QAbstractItemModel::dataChanged);
        m.browser->hoverCard(row);
        QCOMPARE(m.rig.main->focusedMovieTitle(), QStringLiteral("Cars"));
        // Three hovers cover the three states of an entry: unknown, requested and stored. Only the
        // first may send a request, so the total below is 1.
        m.browser->hoverCard(row); // in flight
        QTRY_VERIFY(m.rig.enrichment.contains(QStringLiteral("504")));
        m.browser->hoverCard(row); // present
        QTest::qWait(30);
        QCOMPARE(m.vodInfoRequests(), 1);
        QCOMPARE(cardRole(m, row, MovieCardModel::GenreLineRole).toString(), QStringLiteral("Animation"));
        QVERIFY(!changed.isEmpty());
        // The first argument of dataChanged is the top left index. It shows that the card whose
        // genre line changed was told to the view, not some other row.
        QCOMPARE(changed.last().at(0).toModelIndex().row(), row);
    }

    void cardRoles()
    {
        MovieRig m;
        const int heat = rowOfTitle(m, QStringLiteral("Heat"));
        QCOMPARE(cardRole(m, heat, MovieCardModel::RatingTextRole).toString(), QStringLiteral("8.3"));
        // No entry has been fetched for Heat, so the card falls back to the category and the role
        // below says that the text is not a genre.
        QCOMPARE(cardRole(m, heat, MovieCardModel::DetailTextRole).toString(), QStringLiteral("Action"));
        QCOMPARE(cardRole(m, heat, MovieCardModel::DetailIsGenreRole).toBool(), false);
        QCOMPARE(cardRole(m, heat, MovieCardModel::BadgeRole).toString(), QStringLiteral("HD"));
        QCOMPARE(cardRole(m, heat, MovieCardModel::MovieStreamIdRole).toString(), QStringLiteral("501"));
        const int blade = rowOfTitle(m, QStringLiteral("Blade"));
        QCOMPARE(cardRole(m, blade, MovieCardModel::RatingTextRole).toString(), QString());
        // The fixture's posters are empty: nothing to load.
        QCOMPARE(cardRole(m, heat, MovieCardModel::PosterSourceRole).toUrl(), QUrl());
    }

    void favouriteToggleFromTheCard()
    {
        MovieRig m;
        const int row = rowOfTitle(m, QStringLiteral("Alien"));
        QVERIFY(!cardRole(m, row, MovieCardModel::IsFavoriteRole).toBool());
        m.browser->toggleFavorite(row);
        // The row is looked up afresh, so the check stays on Alien even if marking a favourite
        // changes the order of the list.
        const int again = rowOfTitle(m, QStringLiteral("Alien"));
        QVERIFY(cardRole(m, again, MovieCardModel::IsFavoriteRole).toBool());
        // Favourites are stored per source: the source key is part of the settings key and again
        // of each stored id, which ends in the movie's stream id.
        const QString key = QStringLiteral("favMov_") + m.rig.sources->favoritesSourceKey();
        const QStringList stored = m.rig.stores.settings->value(key).toStringList();
        QCOMPARE(stored, QStringList{"fav_mov_" + m.rig.sources->favoritesSourceKey() + "_502"});
        // The second toggle has to take the mark away again, so the same call serves for adding
        // and removing.
        m.browser->toggleFavorite(again);
        QVERIFY(!cardRole(m, rowOfTitle(m, QStringLiteral("Alien")), MovieCardModel::IsFavoriteRole).toBool());
    }

    void playRequestsTheMovie()
    {
        MovieRig m;
        m.browser->play(rowOfTitle(m, QStringLiteral("Up")));
        // Playback starts asynchronously, so the test waits for the engine to receive exactly one
        // request.
        QTRY_COMPARE(m.rig.engine.played.size(), 1);
    }

    void carouselKeepsItsPlaceWhileAPortalListGrows()
    {
        FakePortal portal;
        QVERIFY(portal.listen());
        portal.setCatalogue("vod", FakePortal::generateMovies(250));
        // The rig starts without loading its usual catalogue, so that the list under the carousel
        // grows only from the portal's pages.
        MainRig rig(/*load=*/false);
        // The pause between page requests is set to zero to keep a load of 250 movies short.
        rig.sources->stalkerAPI()->setPagePause(std::chrono::milliseconds(0));
        rig.navigation.setSelectedTab(ContentTab::Movies);
        MovieBrowserModel browser(rig.deps);
        browser.setMainModel(rig.main.get());
        CarouselController *c = browser.carousel();
        c->appear();
        QList<int> counts;
        QList<int> selections;
        // Each count change is recorded with the selection at that moment. Card 3 is chosen inside
        // the first signal, and only if ten or more cards are there by then, so the choice falls
        // in the middle of the load with more pages still to come.
        connect(c, &CarouselController::countChanged, this, [&] {
            counts << c->count();
            if (c->count() >= 10 && selections.isEmpty())
                c->focusCard(3);
            selections << c->selectedIndex();
        });
        rig.sources->switchSource(UserSource::create(
            "Portal", SourceType::stalker("00:1A:79:00:00:01", portal.url()), QDateTime::currentDateTimeUtc()));
        await(rig.sources->loadContent(), 60000);
        QCOMPARE(c->count(), 250);
        QVERIFY2(counts.size() > 2, "the list arrives page by page");
        QVERIFY(selections.size() == counts.size());
        // Once chosen, the place is kept through every later page.
        QCOMPARE(selections.last(), 3);
        // From the first 3 to the end, every recorded selection must be 3. With 0, 3, 3, 0 the
        // count would be 2 but the remaining length 4 - 1 = 3, so a selection lost on a later page
        // fails here.
        QCOMPARE(selections.count(3), selections.size() - selections.indexOf(3));
        QCOMPARE(rig.main->focusedMovieTitle(), rig.sources->movies()[3].title);
    }

    // The genre list asks only for the movies of the category shown.
    void genreListAsksForTheCategoryOnly()
    {
        MovieRig m;
        m.rig.navigation.setSelectedCategory(QStringLiteral("10"));
        m.toolbar->clickGenreButton();
        QTRY_VERIFY(!m.toolbar->isBatchFetching());
        QCOMPARE(m.vodInfoIds(), (QStringList{"501", "502", "505"}));
        // A batch that went on to the rest of the catalogue would send its requests during this
        // wait and raise the count above 3.
        QTest::qWait(50);
        QCOMPARE(m.vodInfoRequests(), 3);
    }

    // With no category the list is the whole catalogue: one open of the
    // genre list asks for a bounded share of the unknown movies, the next
    // open for the next share.
    void wholeCatalogueGenreBatchIsBounded()
    {
        MovieRig m;
        // The limit is lowered below the six movies of the fixture, so that one opening cannot
        // cover them all.
        m.toolbar->setCatalogueBatchLimit(4);
        m.toolbar->clickGenreButton();
        QTRY_VERIFY(!m.toolbar->isBatchFetching());
        QTest::qWait(50);
        QCOMPARE(m.vodInfoIds(), (QStringList{"501", "502", "503", "504"}));
        // The popover is open, so the first click closes it and the second opens it again. Only
        // the opening starts a batch, and this one asks for the two movies left over, 505 and 506.
        m.toolbar->clickGenreButton();
        m.toolbar->clickGenreButton();
        QTRY_VERIFY(!m.toolbar->isBatchFetching());
        QTest::qWait(50);
        QCOMPARE(m.vodInfoIds(), (QStringList{"501", "502", "503", "504", "505", "506"}));
    }

    // Leaving the list the genre batch was for stops it: no further request
    // goes out, and what came back is kept.
    void leavingStopsTheGenreBatch_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("another tab") << "tab";
        QTest::newRow("a category") << "category";
        QTest::newRow("the main view closed") << "view";
    }
    void leavingStopsTheGenreBatch()
    {
        QFETCH(QString, leave);
        MovieRig m;
        m.vodInfoDelayMs = 150;
        m.toolbar->clickGenreButton(); // six movies: a batch of five, then one
        // Waits until five requests have reached the server. Their replies are held back by the
        // delay, so the test leaves in the middle of the first group.
        QTRY_COMPARE(m.vodInfoRequests(), 5);
        if (leave == "tab")
            m.rig.navigation.setSelectedTab(ContentTab::Series);
        else if (leave == "category")
            m.rig.navigation.setSelectedCategory(QStringLiteral("11"));
        else
            m.rig.main.reset();
        // The batch must count as stopped right after leaving, before the replies in flight have
        // come in.
        QVERIFY(!m.rig.enrichment.isBatchFetching());
        QTRY_COMPARE(m.rig.enrichment.count(), 5);
        // Twice the reply delay: had the batch gone on after its first five replies, the request
        // for 506 would have been sent by now.
        QTest::qWait(300);
        QCOMPARE(m.vodInfoRequests(), 5);
        QVERIFY(!m.rig.enrichment.contains(QStringLiteral("506")));
    }

    // Another server's entries: its replies never land in this one's map,
    // and coming back to a server brings back what was learned for it
    // without asking again.
    void sourcesKeepTheirOwnEntries()
    {
        MovieRig m;
        m.vodInfoDelayMs = 150;
        m.toolbar->clickGenreButton();
        // Five entries or more, because the sixth may or may not have been answered by the time
        // the test looks. The checks further down allow for both.
        QTRY_VERIFY(m.rig.enrichment.count() >= 5);
        XtreamFixture other;
        MainCatalogue::serve(other);
        auto sourceOn = [](const QString &base) {
            return UserSource::create(QStringLiteral("X"), SourceType::xtream("demo", "secret", base),
                                      QDateTime::currentDateTimeUtc());
        };
        m.rig.sources->switchSource(sourceOn(other.baseUrl()));
        QCOMPARE(m.rig.enrichment.count(), 0);
        QVERIFY(!m.rig.enrichment.isBatchFetching());
        // Longer than the reply delay, so a late answer from the first server would have arrived
        // by now. It must not appear in the second server's map.
        QTest::qWait(250);
        QCOMPARE(m.rig.enrichment.count(), 0);

        // Back on the first server, reconnected: its entries are back.
        m.rig.sources->switchSource(sourceOn(m.rig.xtream.baseUrl() + "/"));
        // Taken before the reload, so that the difference further down counts only the requests
        // made after coming back.
        const int requests = m.vodInfoRequests();
        QVERIFY(m.rig.enrichment.count() > 0);
        QVERIFY(m.rig.enrichment.contains(QStringLiteral("501")));
        QCOMPARE(m.rig.enrichment.entry(QStringLiteral("501"))->description, QStringLiteral("Plot of 501"));
        QVERIFY(m.rig.enrichment.allGenres().contains(QStringLiteral("Crime")));
        await(m.rig.sources->loadContent());
        // The genre button toggles. If the popover were still open from the first visit, the click
        // would close it and start no batch, so it is closed first.
        m.toolbar->setShowGenrePopover(false);
        m.toolbar->clickGenreButton();
        QTRY_VERIFY(!m.rig.enrichment.isBatchFetching());
        // Only what was never answered is asked for.
        QVERIFY(m.vodInfoRequests() - requests <= 1);
        QCOMPARE(m.rig.enrichment.count(), 6);
    }
};

// Provides main() with an application object and event loop, which the waits and the network
// traffic above need. The moc file included after it is required because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(TestMovieModels)
#include "tst_movie_models.moc"

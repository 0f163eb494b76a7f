/*
 * Checks the functions that turn a catalogue and the user's choices (tab, category, search,
 * filter) into lists of row numbers, along with tab and view mode parsing, layout identities and
 * the info panel's facts. One constant catalogue, built on first use, feeds the channel, movie and
 * series tests. Data functions describe a case as plain strings and ints, and the test slot turns
 * them into optionals and enums, runs the pipeline and maps the returned rows back to names for
 * comparison. The movie table runs twice, once against an enrichment lookup and once against a
 * genre index, so both sources must give the same rows.
 */
#include "app/LanguageManager.h"
#include "providers/xtream/VodEnrichment.h"
#include "ui/main/ContentPipelines.h"
#include "ui/main/ContentTab.h"
#include "ui/main/InfoPanelFacts.h"

#include <QLocale>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace kalvane;
using namespace kalvane::pipelines;

namespace {

// Builds a fixed id from a number, padded to twelve decimal digits: 7 ends in 000000000007. The
// letters in the first group matter, because they make the upper and lower case spellings of an id
// differ, which a channel case relies on.
QUuid uuid(int n)
{
    return QUuid(QStringLiteral("abcdef00-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Holds test data as parallel lists: row r of a text list describes row r of its channels, movies
// or series. The pipelines take and return row numbers, so an entry must be appended to all of its
// lists together, even when its text is empty.
struct Catalogue
{
    QList<Channel> channels;
    QList<Category> categories;
    QHash<QUuid, int> rowById;
    PackedTexts lowerNames;

    QList<Movie> movies;
    QList<VODCategory> vodCategories;
    QSet<QString> favoriteMovieKeys;
    PackedTexts movieTitles;
    InternedTexts movieCategories;
    QHash<QString, VodEnrichment> enrichment;

    QList<Series> series;
    QList<SeriesCategory> seriesCategories;
    PackedTexts seriesTitles;
    InternedTexts seriesCategoryNames;
    InternedTextLists seriesGenres;

    Catalogue()
    {
        // Film and Music appear here but get no Category below, so HBO, Cartoon Network's
        // neighbour rows aside, can be reached through the whole list and not through a category
        // id. "bbc two" is lower case on purpose of the search cases, which expect it beside "BBC
        // One".
        struct C { const char *name; const char *cat; bool archive; bool fav; };
        const C cs[] = {
            {"BBC One", "News", true, true},     {"CNN International", "News", false, false},
            {"Sky Sports", "Sports", true, false}, {"Eurosport 1", "Sports", false, true},
            {"HBO", "Film", true, false},         {"Cartoon Network", "Kids", false, false},
            {"bbc two", "News", false, false},    {"Discovery", "Docs", true, false},
            {"Nat Geo", "Docs", false, false},    {"MTV", "Music", false, false},
        };
        int i = 0;
        for (const C &c : cs) {
            Channel ch;
            ch.id = uuid(i + 1);
            ch.name = QString::fromUtf8(c.name);
            ch.category = QString::fromUtf8(c.cat);
            ch.catchupSupported = c.archive;
            ch.isFavorite = c.fav;
            channels.append(ch);
            // Maps an id to its row, because a Category carries Channel objects and not row
            // numbers.
            rowById.insert(ch.id, i);
            lowerNames.append(ch.name.toLower());
            ++i;
        }
        // Category ids start at 100, clear of the channel ids 1 to 10.
        int n = 100;
        for (const char *name : {"News", "Sports", "Docs", "Kids"}) {
            Category cat;
            cat.id = uuid(n++);
            cat.name = QString::fromUtf8(name);
            // Channels join a category in catalogue order, which the expected lists repeat: News
            // gets "BBC One", "CNN International" and "bbc two".
            for (const Channel &ch : std::as_const(channels))
                if (ch.category == cat.name)
                    cat.channels.append(ch);
            categories.append(cat);
        }

        struct M { const char *title; const char *cat; double rating; const char *sid; QStringList genres; bool enriched; };
        const double none = std::numeric_limits<double>::quiet_NaN();
        // Each row serves a case: Heat and Up tie at 8.3, Cars has an entry without genres, Alien
        // spells "sci-fi" in lower case, and Blade sits exactly on 6.0. A rating of -1 stands for
        // no rating, an empty sid for no stream id.
        const M ms[] = {
            {"The Matrix", "Action", 8.7, "s1", {"Action", "Sci-Fi"}, true},
            {"Heat", "Action", 8.3, "s2", {"Crime"}, true},
            {"Up", "Animation", 8.3, "s3", {"Animation"}, true},
            {"Cars", "Animation", 7.2, "s4", {}, true},
            {"Alien", "Horror", 8.5, "s5", {"Horror", "sci-fi"}, true},
            {"Unrated Doc", "Docs", -1, "s6", {}, false},
            {"No Stream", "Action", 9.1, "", {}, false},
            {"Blade", "Action", 6.0, "s8", {}, false},
            {"Low", "Horror", 5.0, "s9", {"Sci-Fi"}, true},
            {"NoCat", "", none, "s10", {"Sci-Fi"}, true},
        };
        i = 0;
        for (const M &m : ms) {
            Movie mv;
            mv.id = uuid(200 + i);
            mv.title = QString::fromUtf8(m.title);
            if (*m.cat)
                mv.categoryName = QString::fromUtf8(m.cat);
            // NaN fails every comparison, so it needs its own test to be stored. That leaves two
            // kinds of unrated movie: "Unrated Doc" with no value and "NoCat" with a NaN value.
            if (m.rating >= 0 || std::isnan(m.rating))
                mv.rating = m.rating;
            if (*m.sid)
                mv.streamId = QString::fromUtf8(m.sid);
            // The stream id is dereferenced without a check, so a row marked enriched must have a
            // non-empty sid.
            if (m.enriched)
                enrichment.insert(*mv.streamId, VodEnrichment{m.genres, QString()});
            movies.append(mv);
            movieTitles.append(mv.title.toLower());
            // A movie without a category still adds an empty text; skipping it would shift the
            // texts of the rows after it.
            movieCategories.append(mv.categoryName.value_or(QString()).toLower());
            ++i;
        }
        // Two categories share the name "Action".
        vodCategories = {{"1", "Action", 0}, {"2", "Animation", 0}, {"3", "Horror", 0}, {"4", "Action", 0}, {"5", "Docs", 0}};
        // A key is made of the prefix, the source key K and the stream id, or the title when there
        // is no stream id. The first key therefore means Heat and the second "No Stream". The K
        // must match the favoritesSourceKey set in movieQueryOfRow().
        favoriteMovieKeys = {QStringLiteral("fav_mov_K_s2"), QStringLiteral("fav_mov_K_No Stream")};

        struct S { const char *title; const char *cat; QStringList genres; bool fav; };
        const S ss[] = {
            {"Breaking Bad", "Drama", {"Crime", "Drama"}, true}, {"The Office", "Comedy", {"Comedy"}, false},
            {"Dark", "Drama", {"Mystery", "Sci-Fi"}, false},     {"Friends", "Comedy", {}, false},
            {"Chernobyl", "", {"History"}, false},               {"Sherlock", "Crime", {"Mystery"}, true},
        };
        i = 0;
        for (const S &s : ss) {
            Series se;
            // Series ids start at 300, after the movie ids that start at 200.
            se.id = uuid(300 + i++);
            se.title = QString::fromUtf8(s.title);
            if (*s.cat)
                se.categoryName = QString::fromUtf8(s.cat);
            se.genres = s.genres;
            se.isFavorite = s.fav;
            series.append(se);
            seriesTitles.append(se.title.toLower());
            seriesCategoryNames.append(se.categoryName.value_or(QString()).toLower());
            // The genres are lowered into a separate list for searching while the series keeps its
            // own spelling. Friends has no genres and still appends an empty list, which keeps the
            // rows aligned.
            QStringList g;
            for (const QString &x : se.genres)
                g.append(x.toLower());
            seriesGenres.append(g);
        }
        seriesCategories = {{"10", "Drama", 0, {}}, {"11", "Comedy", 0, {}}, {"12", "Crime", 0, {}}};
    }

    // Gives the id in the form channelRows() matches: upper case, no braces. An unknown name gives
    // a null string, which opt() would turn into no category at all, so a misspelt name in a data
    // row would select everything.
    QString categoryId(const QString &name) const
    {
        for (const Category &c : categories)
            if (c.name == name)
                return c.id.toString(QUuid::WithoutBraces).toUpper();
        return {};
    }

    // The finder returns a pointer into the enrichment hash, or null when the id has no entry. An
    // entry with an empty genre list, such as that of Cars, is still a non-null result. The lambda
    // captures this, so the catalogue must outlive the finder.
    EnrichmentFinder lookup() const
    {
        return [this](const QString &id) -> const VodEnrichment * {
            auto it = enrichment.constFind(id);
            return it == enrichment.cend() ? nullptr : &it.value();
        };
    }
};

// Builds the catalogue on the first call and hands the same constant object to data functions and
// tests, so ids taken while filling a table match those used when its rows run.
const Catalogue &fixture()
{
    static const Catalogue c;
    return c;
}

// Translates row numbers into readable names in the order given, so comparing the result checks
// order and repeats as well as membership. Each row must be a valid index into the list.
template<typename T, typename F>
QStringList names(const QList<T> &list, const QVector<int> &rows, F field)
{
    QStringList out;
    for (int r : rows)
        out.append(field(list[r]));
    return out;
}

// Lets a string column carry an optional: a null QString means no value, while an empty but
// non-null one stays a value. Data rows must therefore write QString(), not "", for no category,
// genre or bucket.
std::optional<QString> opt(const QString &s)
{
    return s.isNull() ? std::nullopt : std::optional<QString>(s);
}

// The movie query of the current row of the movies() table.
MovieQuery movieQueryOfRow()
{
    // QFETCH reads the row that is currently running, so this helper works only when called from a
    // test whose data function declares these columns.
    QFETCH(QString, category);
    QFETCH(QString, search);
    QFETCH(int, mode);
    QFETCH(QString, genre);
    QFETCH(QString, bucket);
    MovieQuery q;
    q.category = opt(category);
    q.search = search;
    // The mode travels through the table as an int and becomes an enum again here.
    q.mode = MovieFilterMode(mode);
    q.genre = opt(genre);
    q.ratingBucket = opt(bucket);
    q.favoritesSourceKey = QStringLiteral("K");
    return q;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the table for
// the test of the same name.
class ContentPipelinesTest : public QObject
{
    Q_OBJECT
private slots:
    void tabs_data();
    void tabs();
    void viewModes();
    void channels_data();
    void channels();
    void movies_data();
    void movies();
    // Borrows the movies() table, so a row added there is also checked against the genre index.
    void moviesByGenreIndex_data() { movies_data(); }
    void moviesByGenreIndex();
    void genreIndexFollowsEntries();
    void series_data();
    void series();
    void categoryNames_data();
    void categoryNames();
    void identities_data();
    void identities();
    void infoFacts_data();
    void infoFacts();
    void infoSeasonsFollowLanguage();
};

// Only the exact stored spelling parses. "Catch-up" needs its capital and its hyphen, and the
// enumerator-like "catchup" is refused too.
void ContentPipelinesTest::tabs_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("tab"); // -1: none
    QTest::newRow("Live") << "Live" << int(ContentTab::Live);
    QTest::newRow("Catch-up") << "Catch-up" << int(ContentTab::Catchup);
    QTest::newRow("Movies") << "Movies" << int(ContentTab::Movies);
    QTest::newRow("Series") << "Series" << int(ContentTab::Series);
    QTest::newRow("lower case") << "live" << -1;
    QTest::newRow("no hyphen") << "Catchup" << -1;
    QTest::newRow("case name") << "catchup" << -1;
    QTest::newRow("empty") << "" << -1;
}

void ContentPipelinesTest::tabs()
{
    QFETCH(QString, raw);
    QFETCH(int, tab);
    const auto parsed = contentTabFromRaw(raw);
    // Folds the optional into the table's -1 convention, so one comparison covers both the failed
    // and the successful parse.
    QCOMPARE(parsed ? int(*parsed) : -1, tab);
    // A parsed tab must write back the text it came from, or a stored tab would not survive being
    // saved and read again.
    if (parsed)
        QCOMPARE(rawValue(*parsed), raw);
}

// Pins the order of the tabs, their accent colours and the parsing of view modes. The list
// comparison is order sensitive.
void ContentPipelinesTest::viewModes()
{
    QCOMPARE(allContentTabs(), (QList<ContentTab>{ContentTab::Live, ContentTab::Catchup, ContentTab::Movies,
                                                  ContentTab::Series}));
    QCOMPARE(accentColor(ContentTab::Live), QColor::fromRgbF(0.3f, 0.6f, 1.0f));
    QCOMPARE(accentColor(ContentTab::Catchup), QColor::fromRgbF(0.3f, 0.85f, 0.5f));
    QCOMPARE(accentColor(ContentTab::Movies), QColor::fromRgbF(1.0f, 0.6f, 0.2f));
    QCOMPARE(accentColor(ContentTab::Series), QColor::fromRgbF(0.8f, 0.4f, 1.0f));
    // Mode names are matched by case: "Shelf" gives no mode while "shelf" does. "list" is not a
    // movie mode.
    QVERIFY(!channelViewModeFromRaw(QStringLiteral("Shelf")));
    QCOMPARE(channelViewModeFromRaw(QStringLiteral("shelf")), ChannelViewMode::shelf);
    QVERIFY(!movieViewModeFromRaw(QStringLiteral("list")));
    QCOMPARE(seriesViewModeFromRaw(QStringLiteral("grid")), SeriesViewMode::grid);
    QCOMPARE(allChannelViewModes().size(), 3);
    QCOMPARE(rawValue(allChannelViewModes().first()), QStringLiteral("tower"));
}

// Each case has two expected lists: the rows the tab and category leave, and those that remain
// after the search. A search must change only the second.
void ContentPipelinesTest::channels_data()
{
    const Catalogue &c = fixture();
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("category"); // null: none
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("category_names");
    QTest::addColumn<QStringList>("visible");
    const QStringList all = {"BBC One", "CNN International", "Sky Sports", "Eurosport 1", "HBO",
                             "Cartoon Network", "bbc two", "Discovery", "Nat Geo", "MTV"};
    const QStringList archive = {"BBC One", "Sky Sports", "HBO", "Discovery"};
    const int live = int(ContentTab::Live), catchup = int(ContentTab::Catchup);
    QTest::newRow("live, all") << live << QString() << "" << all << all;
    QTest::newRow("catch-up, all with archive") << catchup << QString() << "" << archive << archive;
    QTest::newRow("live favourites") << live << "favorites" << "" << QStringList{"BBC One", "Eurosport 1"}
                                     << QStringList{"BBC One", "Eurosport 1"};
    QTest::newRow("catch-up favourites") << catchup << "favorites" << "" << QStringList{"BBC One"}
                                         << QStringList{"BBC One"};
    QTest::newRow("live category by id") << live << c.categoryId("News") << ""
                                         << QStringList{"BBC One", "CNN International", "bbc two"}
                                         << QStringList{"BBC One", "CNN International", "bbc two"};
    QTest::newRow("catch-up category keeps archive") << catchup << c.categoryId("News") << ""
                                                     << QStringList{"BBC One"} << QStringList{"BBC One"};
    // A known category with nothing archived stays empty. This differs from an unknown id, which
    // falls back to the tab's whole list.
    QTest::newRow("catch-up category without archive") << catchup << c.categoryId("Kids") << "" << QStringList{}
                                                       << QStringList{};
    QTest::newRow("unknown id shows all") << live << "4C0A3E9E-0000-0000-0000-000000000000" << "" << all << all;
    // Ids are compared as text, so the lower-case spelling counts as unknown and shows all
    // channels.
    QTest::newRow("lower-case id is not the canonical form")
        << live << c.categoryId("News").toLower() << "" << all << all;
    QTest::newRow("category name is no id") << live << "News" << "" << all << all;
    // The fallback still obeys the tab: Catch-up shows the four channels with an archive, not all
    // ten.
    QTest::newRow("unknown id, catch-up") << catchup << "nope" << "" << archive << archive;
    QTest::newRow("search in capitals") << live << QString() << "BBC" << all << QStringList{"BBC One", "bbc two"};
    QTest::newRow("search in the middle") << live << QString() << "port" << all
                                          << QStringList{"Sky Sports", "Eurosport 1"};
    // The leading space is part of the search, so " one" is found inside "bbc one" and nowhere
    // else in the list.
    QTest::newRow("search is not trimmed") << live << QString() << " one" << all << QStringList{"BBC One"};
    QTest::newRow("search within category") << live << c.categoryId("News") << "bbc"
                                            << QStringList{"BBC One", "CNN International", "bbc two"}
                                            << QStringList{"BBC One", "bbc two"};
    // The category list stays full when the search finds nothing.
    QTest::newRow("search without hit") << catchup << QString() << "zzz" << archive << QStringList{};
}

void ContentPipelinesTest::channels()
{
    QFETCH(int, tab);
    QFETCH(QString, category);
    QFETCH(QString, search);
    QFETCH(QStringList, category_names);
    QFETCH(QStringList, visible);
    const Catalogue &c = fixture();
    // The lowered names are passed in beside the channels, and the search text goes in as typed,
    // so folding its case is left to channelRows().
    const auto rows = channelRows(c.channels, c.categories, c.rowById, c.lowerNames, ContentTab(tab), opt(category),
                                  search);
    auto name = [](const Channel &ch) { return ch.name; };
    QCOMPARE(names(c.channels, rows.category, name), category_names);
    QCOMPARE(names(c.channels, rows.visible, name), visible);
}

// As with channels, category_titles is the list before search and filter, and visible the final
// one. Both movies() and moviesByGenreIndex() run these rows.
void ContentPipelinesTest::movies_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QStringList>("category_titles");
    QTest::addColumn<QStringList>("visible");
    const QStringList all = {"The Matrix", "Heat", "Up", "Cars", "Alien", "Unrated Doc", "No Stream", "Blade",
                             "Low", "NoCat"};
    const QStringList action = {"The Matrix", "Heat", "No Stream", "Blade"};
    const int A = int(MovieFilterMode::all), G = int(MovieFilterMode::genre), R = int(MovieFilterMode::rating);
    const QString none;
    QTest::newRow("all") << none << "" << A << none << none << all << all;
    QTest::newRow("favourites by key, title without stream id")
        << "favorites" << "" << A << none << none << QStringList{"Heat", "No Stream"}
        << QStringList{"Heat", "No Stream"};
    // The id is first resolved to a name and the movies are matched by that name. Ids 1 and 4 both
    // mean "Action", so they give the same four movies.
    QTest::newRow("category by id, matched by name") << "1" << "" << A << none << none << action << action;
    QTest::newRow("other id, same name, same movies") << "4" << "" << A << none << none << action << action;
    QTest::newRow("unknown id") << "99" << "" << A << none << none << all << all;
    QTest::newRow("search title") << none << "MATRIX" << A << none << none << all << QStringList{"The Matrix"};
    // No title contains "anim"; Up and Cars are found through their category "Animation".
    QTest::newRow("search category name") << none << "anim" << A << none << none << all
                                          << QStringList{"Up", "Cars"};
    // Alien is left out because its entry says "sci-fi". Searching ignores case, but the genre
    // filter does not.
    QTest::newRow("genre exact case") << none << "" << G << "Sci-Fi" << none << all
                                      << QStringList{"The Matrix", "Low", "NoCat"};
    QTest::newRow("genre needs an entry") << none << "" << G << "Crime" << none << all << QStringList{"Heat"};
    // Genre mode without a genre filters nothing, and the bucket is ignored because it belongs to
    // rating mode.
    QTest::newRow("genre mode, none chosen") << none << "" << G << none << "8+" << all << all;
    QTest::newRow("genre kept while mode is all") << none << "" << A << "Crime" << none << all << all;
    // Ratings run 9.1, 8.7, 8.5, 8.3, 8.3, 7.2, 6.0, 5.0. Heat precedes Up as in the catalogue,
    // and the movies with no rating or NaN come last in catalogue order. The chosen genre has no
    // effect in this mode.
    QTest::newRow("rating sort, ties stable, unrated last")
        << none << "" << R << "Crime" << none << all
        << QStringList{"No Stream", "The Matrix", "Alien", "Heat", "Up", "Cars", "Blade", "Low", "Unrated Doc",
                       "NoCat"};
    // Applies the lower bound and keeps the descending order; the two 8.3 movies are in, Cars at
    // 7.2 is out.
    QTest::newRow("bucket 8+") << none << "" << R << none << "8+" << all
                               << QStringList{"No Stream", "The Matrix", "Alien", "Heat", "Up"};
    QTest::newRow("bucket 9+") << none << "" << R << none << "9+" << all << QStringList{"No Stream"};
    // Blade shows which bound applies: its 6.0 passes a limit of 6 and would fail one of 6.5. The
    // limit itself is included, and Low at 5.0 drops out.
    QTest::newRow("unexpected bucket means 6") << none << "" << R << none << "6.5+" << all
                                               << QStringList{"No Stream", "The Matrix", "Alien", "Heat", "Up",
                                                              "Cars", "Blade"};
    // All four Action titles contain an "e", so the search removes none of them. The bucket then
    // drops Blade at 6.0, and the rest are sorted 9.1, 8.7, 8.3.
    QTest::newRow("category, search and bucket") << "1" << "e" << R << none << "8+" << action
                                                 << QStringList{"No Stream", "The Matrix", "Heat"};
    QTest::newRow("search without hit") << none << "zzz" << A << none << none << all << QStringList{};
}

// Runs the query with the lookup as genre source and checks the result against the expected
// titles.
void ContentPipelinesTest::movies()
{
    QFETCH(QStringList, category_titles);
    QFETCH(QStringList, visible);
    const Catalogue &c = fixture();
    const MovieQuery q = movieQueryOfRow();
    const auto rows = movieRows(c.movies, c.vodCategories, c.favoriteMovieKeys, c.movieTitles, c.movieCategories,
                                c.lookup(), q);
    auto title = [](const Movie &m) { return m.title; };
    QCOMPARE(names(c.movies, rows.category, title), category_titles);
    QCOMPARE(names(c.movies, rows.visible, title), visible);
}

// Runs the same queries through a MovieGenreIndex and through the lookup. It compares raw row
// numbers and leaves the expected titles to movies().
void ContentPipelinesTest::moviesByGenreIndex()
{
    const Catalogue &c = fixture();
    MovieGenreIndex index;
    for (const Movie &m : c.movies) {
        // The index needs one row per movie, in catalogue order. A movie without a stream id, or
        // without an entry, is added with an empty genre list instead of being skipped.
        const VodEnrichment *e = m.streamId ? c.lookup()(*m.streamId) : nullptr;
        index.appendRow(m.streamId, e ? e->genres : QStringList());
    }
    const MovieQuery q = movieQueryOfRow();
    const auto byIndex = movieRows(c.movies, c.vodCategories, c.favoriteMovieKeys, c.movieTitles,
                                   c.movieCategories, index, q);
    const auto byStore = movieRows(c.movies, c.vodCategories, c.favoriteMovieKeys, c.movieTitles,
                                   c.movieCategories, c.lookup(), q);
    QCOMPARE(byIndex.category, byStore.category);
    QCOMPARE(byIndex.visible, byStore.visible);
}

// Exercises the index on its own while entries are replaced, cleared and added again.
void ContentPipelinesTest::genreIndexFollowsEntries()
{
    MovieGenreIndex index;
    // Asks has() for every row, so a stale bit left by an update shows up as an extra row.
    auto rowsWith = [&index](const QString &genre) {
        QList<int> out;
        for (int r = 0; r < index.size(); ++r)
            if (index.has(r, genre))
                out << r;
        return out;
    };
    // 70 rows, so the bits span two words; a stream id listed twice.
    for (int r = 0; r < 70; ++r)
        index.appendRow(r == 3 ? std::nullopt : std::optional<QString>(QString::number(r % 66)),
                        r % 10 == 0 ? QStringList{"Drama", "Crime"} : QStringList{});
    // Row r gets the id r % 66, so rows 66 to 69 repeat the ids 0 to 3. Every tenth row, 0 to 60,
    // has both genres.
    QCOMPARE(index.size(), 70);
    QCOMPARE(index.rowsOf(QStringLiteral("1")).size(), 2);        // rows 1 and 67
    QCOMPARE(index.rowsOf(QStringLiteral("3")), QList<int>{69}); // row 3 has no stream id
    QCOMPARE(rowsWith("Drama"), (QList<int>{0, 10, 20, 30, 40, 50, 60}));
    QCOMPARE(index.genreId(QStringLiteral("drama")), -1); // exact case

    // An entry replaced: the old genres go, the new ones come.
    index.setGenres(60, {QStringLiteral("Comedy")});
    // Row 67 had no genres and lies beyond the first 64 bits, so this checks setting a bit in the
    // second word.
    index.setGenres(67, {QStringLiteral("Drama")});
    QCOMPARE(rowsWith("Drama"), (QList<int>{0, 10, 20, 30, 40, 50, 67}));
    // Row 60 carried two genres, and replacing them with Comedy must remove both, not just Drama.
    QCOMPARE(rowsWith("Crime"), (QList<int>{0, 10, 20, 30, 40, 50}));
    QCOMPARE(rowsWith("Comedy"), QList<int>{60});
    index.setGenres(70, {QStringLiteral("Drama")}); // past the rows: ignored
    QVERIFY(!index.has(70, QStringLiteral("Drama")));

    // The store emptied: no genres, the rows stay.
    index.clearGenres();
    QVERIFY(rowsWith("Drama").isEmpty());
    // Clearing also forgets the genre ids, so a known genre is reported like an unknown one, with
    // -1.
    QCOMPARE(index.genreId(QStringLiteral("Drama")), -1);
    QCOMPARE(index.rowsOf(QStringLiteral("1")).size(), 2);
    // Drama is registered afresh after the clearing and must not bring back its old rows.
    index.setGenres(5, {QStringLiteral("Drama")});
    QCOMPARE(rowsWith("Drama"), QList<int>{5});

    // Unlike clearGenres(), this drops the rows and the stream ids as well.
    index.clear();
    QCOMPARE(index.size(), 0);
    QVERIFY(index.rowsOf(QStringLiteral("1")).isEmpty());
}

// Series have no filter mode, so one expected list is enough. Results keep the catalogue order.
void ContentPipelinesTest::series_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("visible");
    const QStringList all = {"Breaking Bad", "The Office", "Dark", "Friends", "Chernobyl", "Sherlock"};
    QTest::newRow("all") << QString() << "" << all;
    QTest::newRow("favourites") << "favorites" << "" << QStringList{"Breaking Bad", "Sherlock"};
    QTest::newRow("category by id") << "10" << "" << QStringList{"Breaking Bad", "Dark"};
    QTest::newRow("unknown id") << "77" << "" << all;
    QTest::newRow("title") << QString() << "DARK" << QStringList{"Dark"};
    // Part of a genre is enough: "myst" finds "mystery" in the lists of Dark and Sherlock.
    QTest::newRow("genre") << QString() << "myst" << QStringList{"Dark", "Sherlock"};
    // Friends has no genres, so only its category can bring it in.
    QTest::newRow("category name") << QString() << "comedy" << QStringList{"The Office", "Friends"};
    // Breaking Bad matches by its genre and Sherlock by its category, and both arrive in one list.
    QTest::newRow("genre or category") << QString() << "crime" << QStringList{"Breaking Bad", "Sherlock"};
    // Dark exists but is in Drama, so a search inside Comedy must not find it.
    QTest::newRow("no hit") << "11" << "dark" << QStringList{};
}

void ContentPipelinesTest::series()
{
    QFETCH(QString, category);
    QFETCH(QString, search);
    QFETCH(QStringList, visible);
    const Catalogue &c = fixture();
    // The lowered titles, category names and genres are three separate search sources for the same
    // row.
    const auto rows = seriesRows(c.series, c.seriesCategories, c.seriesTitles, c.seriesCategoryNames, c.seriesGenres,
                                 opt(category), search);
    QCOMPARE(names(c.series, rows, [](const Series &s) { return s.title; }), visible);
}

// An id is looked up only among the categories of its own tab. Ids from another tab give no name,
// and neither does "favorites", which is a marker and not a category.
void ContentPipelinesTest::categoryNames_data()
{
    const Catalogue &c = fixture();
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name"); // null: none
    QTest::newRow("live category") << int(ContentTab::Live) << c.categoryId("Sports") << "Sports";
    QTest::newRow("catch-up category") << int(ContentTab::Catchup) << c.categoryId("Docs") << "Docs";
    QTest::newRow("movie category") << int(ContentTab::Movies) << "3" << "Horror";
    QTest::newRow("series category reads its own name") << int(ContentTab::Series) << "10" << "Drama";
    QTest::newRow("live id on series tab") << int(ContentTab::Series) << c.categoryId("News") << QString();
    QTest::newRow("movie id on live tab") << int(ContentTab::Live) << "3" << QString();
    QTest::newRow("favourites") << int(ContentTab::Live) << "favorites" << QString();
    QTest::newRow("none") << int(ContentTab::Movies) << QString() << QString();
}

void ContentPipelinesTest::categoryNames()
{
    QFETCH(int, tab);
    QFETCH(QString, category);
    QFETCH(QString, name);
    const Catalogue &c = fixture();
    const auto got = categoryName(ContentTab(tab), opt(category), c.categories, c.vodCategories, c.seriesCategories);
    QCOMPARE(got.value_or(QString()), name);
    // QString treats null and empty as equal, so the comparison above cannot tell a missing name
    // from an empty one. This one can.
    QCOMPARE(got.has_value(), !name.isNull());
}

// The identities are computed while the table is built, so the test itself only compares strings.
void ContentPipelinesTest::identities_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    // A missing category is written as "all", and the tab appears as its raw value.
    QTest::newRow("live, no category") << channelLayoutIdentity(ContentTab::Live, std::nullopt, "tower")
                                       << "Live_all_tower";
    // The mode goes in as raw text without being parsed, so even an unknown one such as "Shelf"
    // gives its own identity.
    QTest::newRow("catch-up, unknown stored mode kept")
        << channelLayoutIdentity(ContentTab::Catchup, QStringLiteral("favorites"), "Shelf")
        << "Catch-up_favorites_Shelf";
    QTest::newRow("movies") << movieLayoutIdentity(QStringLiteral("7"), "grid") << "movies_7_grid";
    QTest::newRow("series with search") << seriesLayoutIdentity(std::nullopt, "carousel", "dark")
                                        << "series_all_carousel_dark";
    // The separator before the search stays when the search is empty, hence the trailing
    // underscore.
    QTest::newRow("series without search") << seriesLayoutIdentity(QStringLiteral("10"), "grid", "")
                                           << "series_10_grid_";
}

void ContentPipelinesTest::identities()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

// An invalid QVariant means the series has no such value, which is not the same as 0. An empty
// text means the panel shows nothing for that fact.
void ContentPipelinesTest::infoFacts_data()
{
    QTest::addColumn<QVariant>("rating");
    QTest::addColumn<QString>("ratingText");
    QTest::addColumn<QVariant>("year");
    QTest::addColumn<QString>("yearText");
    QTest::addColumn<int>("seasons");
    QTest::addColumn<QString>("seasonsText");
    const QString nan = QString();
    // A rating of 0 counts as no rating and gives an empty text, as do negative ratings and NaN in
    // the next rows.
    QTest::newRow("rating 0, no year, no seasons") << QVariant(0.0) << "" << QVariant() << "" << 0 << "";
    QTest::newRow("negative rating") << QVariant(-2.5) << "" << QVariant(qint64(2019)) << "2019" << 1
                                     << "1 season";
    // A five-digit year would reveal digit grouping, which a year must not have.
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "" << QVariant(qint64(12345))
                                  << "12345" << 12 << "12 seasons";
    QTest::newRow("8 shows one decimal") << QVariant(8.0) << "8.0" << QVariant() << "" << 2 << "2 seasons";
    // The text is rounded to one decimal, not cut: 7.46 becomes 7.5, where cutting would give 7.4.
    QTest::newRow("7.46 rounds") << QVariant(7.46) << "7.5" << QVariant() << "" << 0 << "";
    QTest::newRow("no rating") << QVariant() << "" << QVariant() << "" << 0 << "";
}

void ContentPipelinesTest::infoFacts()
{
    QFETCH(QVariant, rating);
    QFETCH(QString, ratingText);
    QFETCH(QVariant, year);
    QFETCH(QString, yearText);
    QFETCH(int, seasons);
    QFETCH(QString, seasonsText);
    // A locale with a decimal comma and grouping must change nothing.
    QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia));
    LanguageManager lang;
    Series s;
    s.id = QUuid::createUuid();
    s.title = QStringLiteral("Dark");
    // The field is set only for a valid variant, so the "no rating" row leaves the optional empty.
    if (rating.isValid())
        s.rating = rating.toDouble();
    if (year.isValid())
        s.year = year.toLongLong();
    // Only the number of seasons matters to the text; they are numbered from 1 and have no
    // episodes.
    for (int i = 0; i < seasons; ++i)
        s.seasons.append(Season{QUuid::createUuid(), i + 1, std::nullopt, {}});
    const QVariantMap facts = infopanel::facts(ContentTab::Series, s, &lang);
    QCOMPARE(facts.value("rating").toString(), ratingText);
    QCOMPARE(facts.value("year").toString(), yearText);
    QCOMPARE(facts.value("seasons").toString(), seasonsText);
    QCOMPARE(facts.value("hint").toString(), lang.localized("info.hint_episodes"));
    // The facts belong to the Series tab: a selected series on another tab gives an empty map, and
    // so does the Series tab with nothing selected.
    QVERIFY(infopanel::facts(ContentTab::Movies, s, &lang).isEmpty());
    QVERIFY(infopanel::facts(ContentTab::Series, std::nullopt, &lang).isEmpty());
    // The default locale is shared by the whole process, so it goes back to C once the comparisons
    // have passed.
    QLocale::setDefault(QLocale::c());
}

// Switches the language on one LanguageManager and expects the next call to use it, including the
// right Croatian plural.
void ContentPipelinesTest::infoSeasonsFollowLanguage()
{
    LanguageManager lang;
    QCOMPARE(infopanel::seasonsText(12, &lang), QStringLiteral("12 seasons"));
    lang.setLanguage(QStringLiteral("hr"));
    // Croatian picks the form by the last digits: 3 takes "sezone" and 1 takes "sezona". 12 ends
    // in 2 but belongs to the teens, so it takes "sezona" and not the form used for 3.
    QCOMPARE(infopanel::seasonsText(12, &lang), QStringLiteral("12 sezona"));
    QCOMPARE(infopanel::seasonsText(3, &lang), QStringLiteral("3 sezone"));
    QCOMPARE(infopanel::seasonsText(1, &lang), QStringLiteral("1 sezona"));
    Series s;
    s.title = QStringLiteral("Dark");
    s.genres = {QStringLiteral("Mystery"), QStringLiteral("Sci-Fi")};
    // Genres are joined in their own order and stay as stored; only the hint below is translated.
    QCOMPARE(infopanel::facts(ContentTab::Series, s, &lang).value("genres").toString(),
             QStringLiteral("Mystery, Sci-Fi"));
    QCOMPARE(infopanel::facts(ContentTab::Series, s, &lang).value("hint").toString(),
             QStringLiteral("Pritisnite OK za epizode"));
}

// Uses a core application without a GUI, which is enough because the tests handle data and no
// windows.
QTEST_GUILESS_MAIN(ContentPipelinesTest)
#include "tst_content_pipelines.moc"

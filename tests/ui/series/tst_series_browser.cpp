// The series carousel and grid models over the main window's real content
// area on a loopback Xtream server: the carousel's own title filter (trim,
// case, locale), its reset and clamping, the no-results text, the card
// texts, and the grid's hover and click.
#include "ui/main/MainFixtures.h"
#include "ui/series/SeriesCardModel.h"
#include "ui/series/SeriesCarouselModel.h"
#include "ui/series/SeriesGridModel.h"
#include "ui/series/SeriesTexts.h"
#include "ui/series/SeriesTitleFilter.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

struct Item
{
    const char *name;
    const char *category;
    const char *cover;
    const char *rating;
    const char *year;
};

// Category "2" has a name made of format directives, so the content area's
// search matches series through it that the carousel's title filter drops.
const Item kItems[] = {
    {"Breaking Bad", "1", "http://img.test/bb.jpg", "8", "2008"},
    {"BREAKING point", "1", "https://img.test/bp.png", "7.45", ""},
    {"Istanbul Nights", "1", "file:///etc/passwd", "0", "2019"},
    {"\xC4\x8Cuvari", "1", "", "-1", ""},   // Čuvari
    {"Tab\tShow", "1", "javascript:alert(1)", "", ""},
    {"Quiet Harbour", "2", "", "6.5", "2021"},
};

QByteArray seriesCategories()
{
    return MainCatalogue::array(QJsonArray{QJsonObject{{"category_id", "1"}, {"category_name", "Drama"}},
                                           QJsonObject{{"category_id", "2"}, {"category_name", "Harbour Docs %d %@ 50% %1$s"}}});
}

QByteArray seriesList()
{
    QJsonArray a;
    int n = 0;
    for (const Item &it : kItems) {
        ++n;
        a.append(QJsonObject{{"num", n}, {"name", QString::fromUtf8(it.name)}, {"series_id", 700 + n},
                             {"cover", it.cover}, {"rating", it.rating}, {"releasedate", it.year},
                             {"category_id", it.category}});
    }
    return MainCatalogue::array(a);
}

struct SeriesRig
{
    SeriesRig()
    {
        rig.xtream.overrides.insert("get_series_categories", seriesCategories());
        rig.xtream.overrides.insert("get_series", seriesList());
        rig.loadXtream();
        rig.navigation.setSelectedTab(ContentTab::Series);
        carousel = std::make_unique<SeriesCarouselModel>(rig.deps);
        carousel->setMainModel(rig.main.get());
        grid = std::make_unique<SeriesGridModel>(rig.deps);
        grid->setMainModel(rig.main.get());
    }

    QStringList titles(SeriesCardModel *cards) const
    {
        QStringList out;
        for (int i = 0; i < cards->rowCount(); ++i)
            out << cards->data(cards->index(i), SeriesCardModel::TitleRole).toString();
        return out;
    }
    QString focused() const
    {
        return rig.main->focusedSeries() ? rig.main->focusedSeries()->title : QString();
    }
    void search(const QString &text) { rig.content()->setSeriesSearchText(text); }

    MainRig rig;
    std::unique_ptr<SeriesCarouselModel> carousel;
    std::unique_ptr<SeriesGridModel> grid;
};

// The default locale for one test.
struct LocaleScope
{
    explicit LocaleScope(const QLocale &l) : saved(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(saved); }
    QLocale saved;
};

} // namespace

class TestSeriesBrowser : public QObject
{
    Q_OBJECT

private slots:
    void trimOnlySpacesAndTabs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces only") << "   " << "";
        QTest::newRow("tabs and spaces") << " \t bad \t" << "bad";
        QTest::newRow("inner spaces kept") << "  g b  " << "g b";
        QTest::newRow("newline is text") << "bad\n" << "bad\n";
        QTest::newRow("no-break space is text") << QString(QChar(0xA0)) + "bad" << QString(QChar(0xA0)) + "bad";
    }
    void trimOnlySpacesAndTabs()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(seriesfilter::trimSpacesAndTabs(text), trimmed);
    }

    // The content area narrows by title, category or genre (plain lower
    // case); the carousel then keeps titles holding the trimmed text,
    // lower-cased in the current locale.
    void titleFilter_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("noResults");
        const QStringList all{"Breaking Bad", "BREAKING point", "Istanbul Nights", "\u010Cuvari", "Tab\tShow",
                              "Quiet Harbour"};
        QTest::newRow("empty") << "en_US" << "" << all << false;
        // The area keeps the titles (and the category) holding a space.
        QTest::newRow("a space: the area's whole list")
            << "en_US" << " " << QStringList{"Breaking Bad", "BREAKING point", "Istanbul Nights", "Quiet Harbour"}
            << false;
        QTest::newRow("case") << "en_US" << "BREAK" << QStringList{"Breaking Bad", "BREAKING point"} << false;
        // The area matches "harbour " in the category; the trimmed text is in the title.
        QTest::newRow("trailing space trimmed") << "en_US" << "harbour " << QStringList{"Quiet Harbour"} << false;
        QTest::newRow("tab inside a title") << "en_US" << "b\ts" << QStringList{"Tab\tShow"} << false;
        QTest::newRow("caron") << "hr_HR" << "\u010CUV" << QStringList{"\u010Cuvari"} << false;
        QTest::newRow("dotted i: English") << "en_US" << "ist" << QStringList{"Istanbul Nights"} << false;
        // In Turkish "I" lowers to a dotless "\u0131", so "ist" is not in the title.
        QTest::newRow("dotted i: Turkish") << "tr_TR" << "ist" << QStringList{} << true;
        QTest::newRow("category match only") << "en_US" << "docs" << QStringList{} << true;
    }
    void titleFilter()
    {
        QFETCH(QString, locale);
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        QFETCH(bool, noResults);
        LocaleScope scope{QLocale(locale)};
        SeriesRig s;
        s.search(search);
        QCOMPARE(s.titles(s.carousel->cards()), titles);
        QCOMPARE(s.carousel->carousel()->count(), titles.size());
        QCOMPARE(s.carousel->showNoResults(), noResults);
        // The grid shows the content area's list as it is.
        QCOMPARE(s.grid->cards()->count(), s.rig.content()->seriesModel()->count());
    }

    // The title index is shared by the carousels of one source manager and
    // follows the locale.
    void titleIndexFollowsLocale()
    {
        SeriesRig s;
        SeriesTitleIndex *index = SeriesTitleIndex::of(s.rig.sources.get());
        QCOMPARE(SeriesTitleIndex::of(s.rig.sources.get()), index);
        {
            LocaleScope tr{QLocale(QStringLiteral("tr_TR"))};
            QVERIFY(index->titles().contains(QStringLiteral("\u0131stanbul nights")));
        }
        QVERIFY(index->titles().contains(QStringLiteral("istanbul nights")));
    }

    void searchResetsAndListChangesClamp()
    {
        SeriesRig s;
        CarouselController *c = s.carousel->carousel();
        c->appear();
        QCOMPARE(s.focused(), QStringLiteral("Breaking Bad"));
        c->moveNext();
        c->moveNext();
        QCOMPARE(c->selectedIndex(), 2);
        QCOMPARE(s.focused(), QStringLiteral("Istanbul Nights"));

        // A new search: back to the first match, reported; the list is
        // filtered once although the area's rows and the text both change.
        QSignalSpy resets(s.carousel->cards(), &QAbstractItemModel::modelReset);
        s.search(QStringLiteral("i"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(c->count(), 5);
        QCOMPARE(c->selectedIndex(), 0);
        QCOMPARE(s.focused(), QStringLiteral("Breaking Bad"));

        // The list shrinks under the selection: clamped to the last series.
        s.search(QString());
        c->focusCard(5);
        QCOMPARE(s.focused(), QStringLiteral("Quiet Harbour"));
        const QString drama = [&] {
            for (const QVariant &v : s.rig.sources->seriesCategoryList()) {
                const QVariantMap m = v.toMap();
                if (m.value("name").toString() == QLatin1String("Drama"))
                    return m.value("id").toString();
            }
            return QString();
        }();
        QVERIFY(!drama.isEmpty());
        s.rig.navigation.setSelectedCategoryValue(drama);
        QCOMPARE(s.carousel->cards()->count(), 5);
        QCOMPARE(c->selectedIndex(), 4);
        QCOMPARE(s.focused(), QStringLiteral("Tab\tShow"));

        // Nothing left: nothing selected, nothing reported.
        const QString before = s.focused();
        s.search(QStringLiteral("zzz"));
        QCOMPARE(c->count(), 0);
        QCOMPARE(c->selectedIndex(), 0);
        QCOMPARE(s.focused(), before);
    }

    void noResultsTextIsVerbatim_data()
    {
        QTest::addColumn<QString>("search");
        QTest::newRow("%d") << "%d";
        QTest::newRow("%@") << "%@";
        QTest::newRow("positional") << "%1$s";
        QTest::newRow("percent and spaces kept") << " 50% ";
    }
    void noResultsTextIsVerbatim()
    {
        QFETCH(QString, search);
        SeriesRig s;
        QSignalSpy changed(s.carousel.get(), &SeriesCarouselModel::noResultsChanged);
        s.search(search);
        // The area matches the category's name; no title holds the text.
        QVERIFY(s.rig.content()->seriesModel()->count() > 0);
        QVERIFY(s.carousel->showNoResults());
        QVERIFY(changed.count() >= 1);
        QCOMPARE(s.carousel->noResultsText(), QStringLiteral("No series titled \u201C") + search + QStringLiteral("\u201D"));
        s.rig.language->setLanguage(QStringLiteral("hr"));
        QCOMPARE(s.carousel->noResultsText(), QStringLiteral("Nema serija s naslovom \u201E") + search + QStringLiteral("\u201C"));
    }

    void seasonTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("fact");
        QTest::addColumn<QString>("factHr");
        QTest::newRow("none") << 0 << "" << "" << "";
        QTest::newRow("one") << 1 << "1 Season" << "1 season" << "1 sezona";
        QTest::newRow("three") << 3 << "3 Seasons" << "3 seasons" << "3 sezone";
        QTest::newRow("five") << 5 << "5 Seasons" << "5 seasons" << "5 sezona";
        QTest::newRow("twelve") << 12 << "12 Seasons" << "12 seasons" << "12 sezona";
        QTest::newRow("twenty-one") << 21 << "21 Seasons" << "21 seasons" << "21 sezona";
        QTest::newRow("twenty-two") << 22 << "22 Seasons" << "22 seasons" << "22 sezone";
    }
    void seasonTexts()
    {
        QFETCH(int, count);
        QFETCH(QString, badge);
        QFETCH(QString, fact);
        QFETCH(QString, factHr);
        LanguageManager en;
        en.setLanguage(QStringLiteral("en"));
        if (count > 0)
            QCOMPARE(seriestexts::seasonBadgeText(count), badge);
        QCOMPARE(seriestexts::seasonsFactText(count, &en), fact);
        LanguageManager hr;
        hr.setLanguage(QStringLiteral("hr"));
        QCOMPARE(seriestexts::seasonsFactText(count, &hr), factHr);
    }

    // What the cards draw for the fixture's series.
    void cardTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("rating");
        QTest::newRow("http poster, whole rating") << "Breaking Bad" << "http://img.test/bb.jpg" << "2008" << "8.0";
        QTest::newRow("https poster, rounded") << "BREAKING point" << "https://img.test/bp.png" << "" << "7.5";
        QTest::newRow("file poster refused, zero rating") << "Istanbul Nights" << "" << "2019" << "";
        QTest::newRow("no poster, negative rating") << "\u010Cuvari" << "" << "" << "";
        QTest::newRow("script poster refused") << "Tab\tShow" << "" << "" << "";
    }
    void cardTexts()
    {
        QFETCH(QString, title);
        QFETCH(QString, poster);
        QFETCH(QString, year);
        QFETCH(QString, rating);
        SeriesRig s;
        for (SeriesCardModel *cards : {s.carousel->cards(), s.grid->cards()}) {
            const int row = int(s.titles(cards).indexOf(title));
            QVERIFY(row >= 0);
            auto role = [&](int r) { return cards->data(cards->index(row), r); };
            QCOMPARE(role(SeriesCardModel::PosterSourceRole).toUrl(), QUrl(poster));
            QCOMPARE(role(SeriesCardModel::YearTextRole).toString(), year);
            QCOMPARE(role(SeriesCardModel::RatingTextRole).toString(), rating);
            // No seasons are listed before the sheet loads them.
            QCOMPARE(role(SeriesCardModel::SeasonsTextRole).toString(), QString());
            QCOMPARE(role(SeriesCardModel::SeasonBadgeRole).toString(), QString());
            QCOMPARE(role(SeriesCardModel::AreaRowRole).toInt(), row);
        }
    }

    void carouselAndGridOpenAndFocus()
    {
        SeriesRig s;
        s.search(QStringLiteral("break"));
        s.carousel->carousel()->appear();
        s.carousel->select(1);
        QVERIFY(s.rig.main->isEpisodePickerOpen());
        QCOMPARE(s.rig.main->showEpisodePickerFor()->title, QStringLiteral("BREAKING point"));
        s.rig.main->setShowEpisodePicker(std::nullopt);

        // The grid keeps the area's list: a category match stays in it.
        s.search(QStringLiteral("docs"));
        QCOMPARE(s.titles(s.grid->cards()), QStringList{"Quiet Harbour"});
        s.grid->hoverCard(0);
        QCOMPARE(s.focused(), QStringLiteral("Quiet Harbour"));
        QVERIFY(!s.rig.main->isEpisodePickerOpen());
        s.grid->select(0);
        QCOMPARE(s.rig.main->showEpisodePickerFor()->title, QStringLiteral("Quiet Harbour"));
        // Out of range does nothing.
        s.grid->select(7);
        s.carousel->select(-1);
        QCOMPARE(s.rig.main->showEpisodePickerFor()->title, QStringLiteral("Quiet Harbour"));
    }
};

QTEST_MAIN(TestSeriesBrowser)
#include "tst_series_browser.moc"

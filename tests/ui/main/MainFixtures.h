/*
 * Builds a full set of main window models for tests, fed by canned Xtream replies in place of a
 * real panel. The replies are registered on the loopback fixture first; the rig then creates the
 * services, loads the source over HTTP, copies the resulting channels to the fake play source and
 * builds the window model last. Language, sources, guide, view settings and player share one
 * settings store. The helpers at the end translate between the names used in test expectations and
 * the ids and row numbers the models work with.
 */
#pragma once

#include "app/LanguageManager.h"
#include "playback/PlayerFakes.h"
#include "playback/PlayerViewModel.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"
#include "sources/SourcesFixtures.h"
#include "sources/VodEnrichmentStore.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/MainWindowModel.h"
#include "ui/main/NavigationState.h"
#include "ui/main/ViewSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

namespace kalvane::test {

// A small Xtream catalogue: ten channels in four categories (three with an
// archive), six movies, four series.
struct MainCatalogue
{
    static QByteArray array(const QJsonArray &a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); }

    static QByteArray liveCategories()
    {
        QJsonArray a;
        const char *names[] = {"News", "Sport", "Kids", "Docs"};
        // The ids are the strings "1" to "4" in the order of the names, so Sport is "2", the value
        // that cat refers to in liveStreams().
        for (int i = 0; i < 4; ++i)
            a.append(QJsonObject{{"category_id", QString::number(i + 1)}, {"category_name", names[i]}, {"parent_id", 0}});
        return array(a);
    }
    static QByteArray liveStreams()
    {
        struct C { const char *name; int cat; int archive; };
        // The order matters: a channel's position gives its number, stream id and guide id, and
        // tests list expected names in this order. Sky Sport is third, so it gets num 3, stream_id
        // 103 and epg_channel_id "ch3". A channel inserted in the middle renumbers those after it.
        const C cs[] = {{"BBC One", 1, 1},   {"CNN", 1, 0},      {"Sky Sport", 2, 1}, {"Eurosport", 2, 0},
                        {"Cartoons", 3, 0},   {"bbc two", 1, 0},  {"Discovery", 4, 1}, {"Nat Geo", 4, 0},
                        {"Sport Klub", 2, 0}, {"Kids Fun", 3, 0}};
        QJsonArray a;
        int n = 0;
        for (const C &c : cs) {
            ++n;
            a.append(QJsonObject{{"num", n}, {"name", c.name}, {"stream_type", "live"}, {"stream_id", 100 + n},
                                 {"stream_icon", ""}, {"epg_channel_id", QString("ch%1").arg(n)},
                                 {"category_id", QString::number(c.cat)}, {"tv_archive", c.archive},
                                 {"tv_archive_duration", c.archive ? 3 : 0}});
        }
        return array(a);
    }
    static QByteArray vodCategories()
    {
        return array(QJsonArray{QJsonObject{{"category_id", "10"}, {"category_name", "Action"}},
                                QJsonObject{{"category_id", "11"}, {"category_name", "Drama"}}});
    }
    static QByteArray vodStreams()
    {
        struct M { const char *name; const char *rating; const char *cat; };
        // Heat, Alien and Blade are in category "10", the others in "11". Heat and Up tie on
        // rating 8.3 and Blade has an empty rating, so both cases are present in the data. The
        // stream ids run from 501 to 506.
        const M ms[] = {{"Heat", "8.3", "10"}, {"Alien", "8.5", "10"}, {"Up", "8.3", "11"},
                        {"Cars", "7.2", "11"}, {"Blade", "", "10"},    {"Low", "5", "11"}};
        QJsonArray a;
        int n = 0;
        for (const M &m : ms) {
            ++n;
            a.append(QJsonObject{{"num", n}, {"name", m.name}, {"stream_type", "movie"}, {"stream_id", 500 + n},
                                 {"stream_icon", ""}, {"rating", m.rating}, {"category_id", m.cat},
                                 {"container_extension", "mp4"}});
        }
        return array(a);
    }
    static QByteArray seriesCategories()
    {
        return array(QJsonArray{QJsonObject{{"category_id", "20"}, {"category_name", "Crime"}},
                                QJsonObject{{"category_id", "21"}, {"category_name", "Comedy"}}});
    }
    static QByteArray series()
    {
        struct S { const char *name; const char *genre; const char *cat; };
        // Category "20" holds the first two and "21" the last two, with ids 901 to 904. Friends
        // has an empty genre.
        const S ss[] = {{"Breaking Bad", "Crime, Drama", "20"}, {"Sherlock", "Mystery", "20"},
                        {"The Office", "Comedy", "21"},         {"Friends", "", "21"}};
        QJsonArray a;
        int n = 0;
        for (const S &s : ss) {
            ++n;
            a.append(QJsonObject{{"num", n}, {"name", s.name}, {"series_id", 900 + n}, {"genre", s.genre},
                                 {"plot", "A plot"}, {"rating", "8"}, {"category_id", s.cat}, {"cover", ""}});
        }
        return array(a);
    }

    static void serve(XtreamFixture &fx)
    {
        // The keys are the Xtream API actions these replies answer. They have to be in place
        // before a source is loaded, because the load is what requests them.
        fx.overrides.insert("get_live_categories", liveCategories());
        fx.overrides.insert("get_live_streams", liveStreams());
        fx.overrides.insert("get_vod_categories", vodCategories());
        fx.overrides.insert("get_vod_streams", vodStreams());
        fx.overrides.insert("get_series_categories", seriesCategories());
        fx.overrides.insert("get_series", series());
    }
};

// The main window's models over a real source manager loaded from the
// loopback Xtream fixture, and the player controller on the fake engine.
struct MainRig
{
    // With load set to false the models are built over a source manager that has loaded nothing,
    // and the caller can run loadXtream() later.
    explicit MainRig(bool load = true)
    {
        MainCatalogue::serve(xtream);
        language = std::make_unique<LanguageManager>(stores.settings.get());
        sources = std::make_unique<SourceManager>(stores.settings.get(), &stores.secrets, &network, &clock);
        // Cuts the pause to a millisecond so that loading the series categories does not slow each
        // test.
        sources->setSeriesCategoryPauseMs(1);
        epg = std::make_unique<EPGService>(stores.settings.get(), &clock, cache.path());
        viewSettings = std::make_unique<ViewSettings>(stores.settings.get());
        PlayerViewModel::Dependencies pd;
        pd.engine = &engine;
        pd.source = &playSource;
        pd.store = stores.settings.get();
        pd.clock = &clock;
        // The scaled set replaces the whole struct, so the two zeroes below must come after it.
        pd.timings = PlayerTimings().scaled(0.02);
        pd.timings.playDebounceMs = 0;
        pd.timings.minSwitchIntervalMs = 0;
        player = std::make_unique<PlayerViewModel>(std::move(pd));
        if (load)
            loadXtream();
        MainDependencies d;
        d.navigation = &navigation;
        d.sources = sources.get();
        d.player = player.get();
        d.viewSettings = viewSettings.get();
        d.enrichment = &enrichment;
        d.epg = epg.get();
        d.language = language.get();
        // A copy is kept so that a test can add to the dependencies and build another
        // MainWindowModel from them, as the content lock tests do.
        deps = d;
        main = std::make_unique<MainWindowModel>(d);
        content()->setZapDelayMs(0);
    }

    void loadXtream()
    {
        // The order is fixed: the source must be current before its content is loaded, and
        // channels() is read only after the wait, when the list to hand to the player's source is
        // there.
        sources->switchSource(xtreamSource());
        await(sources->loadContent());
        playSource.setChannels(sources->channels());
    }

    UserSource xtreamSource() const
    {
        return UserSource::create(QStringLiteral("X"),
                                  SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), xtream.baseUrl()),
                                  QDateTime::currentDateTimeUtc());
    }

    ContentAreaModel *content() const { return main->contentArea(); }

    // Looks through the live categories only, and returns an empty string when no name matches.
    // The result is the manager's own id as text, not the panel's "1" to "4".
    QString categoryId(const QString &name) const
    {
        for (const Category &c : sources->categories())
            if (c.name == name)
                return uuidText(c.id);
        return {};
    }

    // The model reports row numbers into sources->channels(), so they are turned into names
    // against that same list.
    QStringList visibleChannelNames() const
    {
        QStringList out;
        for (int r : content()->visibleChannelRows())
            out << sources->channels()[r].name;
        return out;
    }

    // Members are destroyed in reverse order. The window model goes first, then the player, then
    // the services, and the stores, clock and network they point to go last. Keep anything that is
    // passed by pointer above its user.
    XtreamFixture xtream;
    TempStores stores;
    QTemporaryDir cache;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    QNetworkAccessManager network;
    std::unique_ptr<LanguageManager> language;
    std::unique_ptr<SourceManager> sources;
    std::unique_ptr<EPGService> epg;
    std::unique_ptr<ViewSettings> viewSettings;
    VodEnrichmentStore enrichment;
    NavigationState navigation;
    FakeEngine engine;
    FakeSource playSource;
    std::unique_ptr<PlayerViewModel> player;
    MainDependencies deps;
    std::unique_ptr<MainWindowModel> main;
};

} // namespace kalvane::test

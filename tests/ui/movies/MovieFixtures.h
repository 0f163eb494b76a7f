#pragma once

#include "ui/main/MainFixtures.h"
#include "ui/movies/MovieBrowserModel.h"
#include "ui/movies/MovieToolbarModel.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kalvane::test {

// The main window's models on the six-movie Xtream fixture, with the
// server's movie-info call answering per movie (genres below, plot
// "Plot of <id>") and the movie toolbar and browser models on top.
// Movies: 501 Heat 8.3, 502 Alien 8.5, 505 Blade (category "10");
//         503 Up 8.3, 504 Cars 7.2, 506 Low 5 (category "11").
struct MovieRig
{
    MovieRig()
    {
        rig.enrichment.setSourceManager(rig.sources.get());
        rig.enrichment.setNetworkAccessManager(&rig.network);
        rig.enrichment.setBatchPauseMs(5);
        rig.xtream.server.route(QStringLiteral("/player_api.php"), [this](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("action")) != QLatin1String("get_vod_info"))
                return rig.xtream.answer(r);
            const QString id = r.queryValue(QStringLiteral("vod_id"));
            QJsonObject info{{"name", "Movie " + id}, {"genre", genres.value(id)}, {"plot", "Plot of " + id}};
            Reply reply = Reply::json(QJsonDocument(QJsonObject{{"info", info}, {"movie_data", QJsonObject{}}})
                                          .toJson(QJsonDocument::Compact));
            reply.delayMs = vodInfoDelayMs;
            return reply;
        });
        rig.navigation.setSelectedTab(ContentTab::Movies);
        toolbar = std::make_unique<MovieToolbarModel>(rig.deps);
        toolbar->setMainModel(rig.main.get());
        browser = std::make_unique<MovieBrowserModel>(rig.deps);
        browser->setMainModel(rig.main.get());
    }

    int vodInfoRequests() const
    {
        int n = 0;
        for (const auto &r : rig.xtream.server.requestsTo(QStringLiteral("/player_api.php")))
            n += r.queryValue(QStringLiteral("action")) == QLatin1String("get_vod_info");
        return n;
    }
    // Sorted: the requests run side by side, so they reach the server in any order.
    QStringList vodInfoIds() const
    {
        QStringList out;
        for (const auto &r : rig.xtream.server.requestsTo(QStringLiteral("/player_api.php")))
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("get_vod_info"))
                out << r.queryValue(QStringLiteral("vod_id"));
        out.sort();
        return out;
    }
    QStringList visibleTitles() const
    {
        QStringList out;
        for (int r : rig.content()->visibleMovieRows())
            out << rig.sources->movies()[r].title;
        return out;
    }

    MainRig rig;
    QHash<QString, QString> genres{{"501", "Action, Crime"}, {"502", "Sci-Fi, Horror"}, {"503", "Animation, Drama"},
                                   {"504", "Animation"},     {"505", "Action"},         {"506", "Drama"}};
    int vodInfoDelayMs = 0;
    std::unique_ptr<MovieToolbarModel> toolbar;
    std::unique_ptr<MovieBrowserModel> browser;
};

} // namespace kalvane::test

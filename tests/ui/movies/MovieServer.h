/*
 * Serves a small, fully predictable Xtream film catalogue over a local HTTP server. The
 * constructor starts listening and registers the routes; after that each call to the player API
 * goes through one handler that picks its answer by the action parameter. Everything about a film
 * follows from its index, from stream id and poster to rating, category and genre, so a test can
 * work out what to expect without asking the server. The film files are served only when a path to
 * an MP4 is given.
 */
#pragma once

#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kalvane::test {

constexpr int kMovies = 50;
// The handler picks a genre with i % 5, so the length of this list and that 5 must change
// together.
inline const char *kGenres[] = {"Action", "Drama", "Comedy", "Thriller", "Sci-Fi"};

// 47 and 360 share no factor, so the fifty posters get fifty different hues: film 1 has 47, film 8
// has 376 - 360 = 16.
inline QColor posterColour(int i)
{
    return QColor::fromHsv((i * 47) % 360, 220, 230);
}

inline QByteArray png(const QColor &c)
{
    QImage image(120, 180, QImage::Format_RGB32);
    image.fill(c);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Anything that is not an array is written as an object, so a plain string or number would come
// out as {}.
inline QByteArray json(const QJsonValue &v)
{
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// The Xtream server: account, three categories, fifty movies, their info,
// posters and (when given) one playable MP4 for every movie.
struct MovieServer
{
    FixtureServer server;

    explicit MovieServer(const QString &mp4 = QString())
    {
        if (!server.listen())
            qFatal("fixture server did not start");
        // The handler keeps a pointer to this object, so a MovieServer must stay where it was
        // built and not be copied or moved.
        server.route(QStringLiteral("/player_api.php"), [this](const RecordedRequest &r) { return api(r); });
        for (int i = 0; i < kMovies; ++i) {
            server.route(QStringLiteral("/poster/%1.png").arg(i), Reply::text(png(posterColour(i)), "image/png"));
            if (!mp4.isEmpty())
                MediaFixtures::serveFile(server, QStringLiteral("/movie/demo/secret/%1.mp4").arg(1000 + i), mp4,
                                         "video/mp4");
        }
    }

    Reply api(const RecordedRequest &r) const
    {
        const QString action = r.queryValue(QStringLiteral("action"));
        if (action.isEmpty()) {
            return Reply::json(json(QJsonObject{
                {"user_info", QJsonObject{{"username", "demo"}, {"status", "Active"}, {"auth", 1}}},
                {"server_info", QJsonObject{{"url", "127.0.0.1"}}}}));
        }
        if (action == QLatin1String("get_vod_categories")) {
            return Reply::json(json(QJsonArray{QJsonObject{{"category_id", "1"}, {"category_name", "Films"}},
                                               QJsonObject{{"category_id", "2"}, {"category_name", "UHD 4K"}},
                                               QJsonObject{{"category_id", "3"}, {"category_name", "Kids"}}}));
        }
        if (action == QLatin1String("get_vod_streams")) {
            QJsonArray list;
            // Film 7 becomes "Movie 07" with id 1007, rating 7.5 and category 2. The padded number
            // makes sorting by name match the index order.
            for (int i = 0; i < kMovies; ++i)
                list.append(QJsonObject{{"num", i + 1},
                                        {"name", QStringLiteral("Movie %1").arg(i, 2, 10, QLatin1Char('0'))},
                                        {"stream_type", "movie"},
                                        {"stream_id", 1000 + i},
                                        {"stream_icon", server.baseUrl() + QStringLiteral("/poster/%1.png").arg(i)},
                                        {"rating", QString::number(5 + (i % 5) + 0.5)},
                                        {"category_id", QString::number(1 + i % 3)},
                                        {"container_extension", "mp4"}});
            return Reply::json(json(list));
        }
        if (action == QLatin1String("get_vod_info")) {
            // Undoes the 1000 + i of the list: id 1007 gives film 7 and "Comedy, Adventure". The
            // id is expected to come from that list.
            const int i = r.queryValue(QStringLiteral("vod_id")).toInt() - 1000;
            const QString genre = QString::fromLatin1(kGenres[i % 5]) + QStringLiteral(", Adventure");
            return Reply::json(json(QJsonObject{
                {"info", QJsonObject{{"genre", genre}, {"plot", QStringLiteral("Plot of movie %1.").arg(i)}}},
                {"movie_data", QJsonObject{{"stream_id", 1000 + i}}}}));
        }
        // Other actions, such as those for live channels or series, get an empty list instead of
        // an error.
        return Reply::json("[]");
    }
};

} // namespace kalvane::test

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace kalvane::bench {

// A generated Xtream catalogue, built once and served from memory.
struct Catalogue
{
    QHash<QString, QByteArray> bodies;

    // `imageBase` prefixes the logo and poster addresses; empty sends none,
    // for benches that show the catalogue and must not look up any host.
    Catalogue(int live, int movies, int series, const QByteArray &imageBase = "http://img.example/")
    {
        auto image = [&](const QByteArray &name) { return imageBase.isEmpty() ? QByteArray() : imageBase + name; };
        // Written as text: building JSON objects would cost more memory than the client under test.
        QByteArray liveCats = "[", vodCats = "[", seriesCats = "[";
        for (int i = 1; i <= 60; ++i) {
            const QByteArray sep = i > 1 ? "," : "";
            liveCats += sep + "{\"category_id\":\"" + QByteArray::number(i) + "\",\"category_name\":\"Live " + QByteArray::number(i) + "\"}";
            vodCats += sep + "{\"category_id\":\"" + QByteArray::number(100 + i) + "\",\"category_name\":\"Filmovi " + QByteArray::number(1965 + i) + "\"}";
            seriesCats += sep + "{\"category_id\":\"" + QByteArray::number(200 + i) + "\",\"category_name\":\"Serije " + QByteArray::number(i) + "\"}";
        }
        liveCats += "]";
        vodCats += "]";
        seriesCats += "]";
        QByteArray l = "[";
        l.reserve(live * 260);
        for (int i = 1; i <= live; ++i) {
            const QByteArray n = QByteArray::number(i);
            l += (i > 1 ? "," : "") + QByteArray("{\"num\":") + n + ",\"name\":\"Channel " + n
                + "\",\"stream_type\":\"live\",\"stream_id\":" + n + ",\"stream_icon\":\"" + image(n + ".png")
                + "\",\"epg_channel_id\":\"ch" + n + "\",\"added\":\"1700000000\",\"category_id\":\""
                + QByteArray::number(1 + i % 60) + "\",\"tv_archive\":" + (i % 5 == 0 ? "1" : "0")
                + ",\"direct_source\":\"\",\"tv_archive_duration\":3}";
        }
        l += "]";
        QByteArray m = "[";
        m.reserve(qsizetype(movies) * 260);
        for (int i = 1; i <= movies; ++i) {
            const QByteArray n = QByteArray::number(i);
            m += (i > 1 ? "," : "") + QByteArray("{\"num\":") + n + ",\"name\":\"Movie " + n + " ("
                + QByteArray::number(1970 + i % 50) + ")\",\"stream_type\":\"movie\",\"stream_id\":"
                + QByteArray::number(1000000 + i) + ",\"stream_icon\":\"" + image("m" + n + ".jpg")
                + "\",\"rating\":\"6.5\",\"rating_5based\":3.3,\"added\":\"1700000000\",\"category_id\":\""
                + QByteArray::number(101 + i % 60) + "\",\"container_extension\":\"mp4\",\"direct_source\":\"\"}";
        }
        m += "]";
        QByteArray s = "[";
        s.reserve(series * 260);
        for (int i = 1; i <= series; ++i) {
            const QByteArray n = QByteArray::number(i);
            s += (i > 1 ? "," : "") + QByteArray("{\"num\":") + n + ",\"name\":\"Series " + n
                + "\",\"series_id\":" + QByteArray::number(2000000 + i) + ",\"cover\":\"" + image("s" + n + ".jpg")
                + "\",\"plot\":\"\",\"genre\":\"Drama\",\"releaseDate\":\"2020-01-01\",\"rating\":\"7.1\",\"category_id\":\""
                + QByteArray::number(201 + i % 60) + "\"}";
        }
        s += "]";
        bodies.insert(QString(), R"({"user_info":{"username":"bench","status":"Active","auth":1,"exp_date":"1893456000","is_trial":"0","active_cons":"0","max_connections":"1"},"server_info":{"url":"127.0.0.1"}})");
        bodies.insert("get_live_categories", liveCats);
        bodies.insert("get_vod_categories", vodCats);
        bodies.insert("get_series_categories", seriesCats);
        bodies.insert("get_live_streams", l);
        bodies.insert("get_vod_streams", m);
        bodies.insert("get_series", s);
    }
};

} // namespace kalvane::bench

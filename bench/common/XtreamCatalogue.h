/*
 * Writes the JSON replies of an Xtream player API as text, one complete body for each action, so
 * that a server only has to look a body up. The public constructor makes short, uniform entries in
 * 60 categories; panel() makes longer, more varied ones in a chosen number. Both derive every
 * entry from its running index, so equal arguments give equal bytes. Item category ids are
 * computed apart from the category lists, and the two must be changed together.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <algorithm>

namespace kalvane::bench {

// A generated Xtream catalogue, built once and served from memory.
struct Catalogue
{
    // Keyed by the request's action, which must match the inserted names exactly. The values are
    // implicitly shared: copying the hash does not duplicate the text, and a body's memory is
    // freed only when the last copy lets go of it.
    QHash<QString, QByteArray> bodies;

    // `imageBase` prefixes the logo and poster addresses; empty sends none,
    // for benches that show the catalogue and must not look up any host.
    Catalogue(int live, int movies, int series, const QByteArray &imageBase = "http://img.example/")
    {
        // With an empty base the icon and cover members are still sent, holding an empty text.
        auto image = [&](const QByteArray &name) { return imageBase.isEmpty() ? QByteArray() : imageBase + name; };
        // Written as text: building JSON objects would cost more memory than the client under test.
        QByteArray liveCats = "[", vodCats = "[", seriesCats = "[";
        // Ids run 1 to 60 for live, 101 to 160 for movies and 201 to 260 for series, so no id is
        // shared between the kinds.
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
        // Only a capacity hint to avoid repeated regrowth; longer text still fits. With a count of
        // 0 the loop is skipped and the body is an empty array.
        l.reserve(live * 260);
        for (int i = 1; i <= live; ++i) {
            const QByteArray n = QByteArray::number(i);
            // The explicit QByteArray makes the first plus a concatenation, as two plain literals
            // cannot be added. The remainder keeps the category within the 60 listed: channel 59
            // goes to 60, channel 60 to 1 and channel 61 to 2.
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
            // Movie 1 becomes "Movie 1 (1971)" with id 1000001 in category 102. Ids start above a
            // million and those of series above two million, so the kinds stay apart up to a
            // million entries each.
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
        // The account reply is stored beside the lists, under the null key. Inserting the lists
        // shares their buffers with the locals instead of copying them.
        bodies.insert(QString(), account());
        bodies.insert("get_live_categories", liveCats);
        bodies.insert("get_vod_categories", vodCats);
        bodies.insert("get_series_categories", seriesCats);
        bodies.insert("get_live_streams", l);
        bodies.insert("get_vod_streams", m);
        bodies.insert("get_series", s);
    }

    // A catalogue shaped like a large real panel: every member such panels
    // send, numbers and texts mixed as they mix them, longer image
    // addresses, plots and casts, a numeric category_id on series.
    static Catalogue panel(int live, int movies, int series, int categories)
    {
        // Starts from the empty private constructor, so the 60 fixed categories are not generated
        // first.
        Catalogue c;
        // At least one category, since the item loops take remainders by this number and a
        // remainder by zero is undefined. With 0 asked for, every item lands in the single
        // category.
        const int cats = std::max(1, categories);
        // Lists ids base + 1 to base + cats. With the bases 0, 1000 and 2000 used below, the three
        // ranges stay apart up to 1000 categories.
        auto categoryList = [&](int base, const char *prefix) {
            QByteArray out = "[";
            for (int i = 1; i <= cats; ++i)
                out += (i > 1 ? "," : "") + QByteArray("{\"category_id\":\"") + QByteArray::number(base + i)
                    + "\",\"category_name\":\"" + prefix + QByteArray::number(i) + "\",\"parent_id\":0}";
            return out + "]";
        };
        // Indexed by i % 8 below, so the divisor has to follow the number of entries.
        const char *countries[] = {"HR", "RS", "BA", "UK", "DE", "US", "IT", "FR"};
        QByteArray l = "[";
        // Widened before multiplying, because an int product would overflow above some 7.1 million
        // entries.
        l.reserve(qsizetype(live) * 300);
        for (int i = 1; i <= live; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray id = QByteArray::number(100000 + i);
            // Channel 20 is "DE: Channel 20 HD" with id 100020, a filled custom_sid, tv_archive 1
            // and the duration as the text "7". Channel 21 is "US: Channel 21 FHD" with an empty
            // custom_sid, tv_archive 0 and the duration as the number 0. A parser thus meets both
            // types for one member. Logo addresses repeat after 7000 channels.
            l += (i > 1 ? "," : "") + QByteArray("{\"num\":") + n + ",\"name\":\"" + countries[i % 8]
                + ": Channel " + n + (i % 3 ? " HD" : " FHD") + "\",\"stream_type\":\"live\",\"stream_id\":" + id
                + ",\"stream_icon\":\"http://logo.panel.example/i/" + QByteArray::number(i % 7000)
                + "_a1b2c3d4.png\",\"epg_channel_id\":\"ch" + n + "." + QByteArray(countries[i % 8]).toLower()
                + "\",\"added\":\"1642345678\",\"category_id\":\"" + QByteArray::number(1 + i % cats)
                + "\",\"custom_sid\":\"" + (i % 4 ? QByteArray() : ":0:1:" + id + ":0:0:0:0:0:0")
                + "\",\"tv_archive\":" + (i % 5 == 0 ? "1" : "0") + ",\"direct_source\":\"\",\"tv_archive_duration\":"
                + (i % 5 == 0 ? "\"7\"" : "0") + "}";
        }
        l += "]";
        QByteArray m = "[";
        m.reserve(qsizetype(movies) * 290);
        for (int i = 1; i <= movies; ++i) {
            const QByteArray n = QByteArray::number(i);
            // Odd movies send the rating as text, even ones as a number, and custom_sid is null
            // rather than empty.
            m += (i > 1 ? "," : "") + QByteArray("{\"num\":") + n + ",\"name\":\"Movie " + n + " ("
                + QByteArray::number(1970 + i % 50) + ")\",\"stream_type\":\"movie\",\"stream_id\":"
                + QByteArray::number(1000000 + i) + ",\"stream_icon\":\"https://img.tmdb.example/t/p/w600/m"
                + n + "x7Yq.jpg\",\"rating\":" + (i % 2 ? "\"6.5\"" : "7") + ",\"rating_5based\":3.3,\"added\":\"1700000000\",\"category_id\":\""
                + QByteArray::number(1001 + i % cats) + "\",\"container_extension\":\"" + (i % 3 ? "mkv" : "mp4")
                + "\",\"custom_sid\":null,\"direct_source\":\"\"}";
        }
        m += "]";
        QByteArray s = "[";
        s.reserve(qsizetype(series) * 400);
        for (int i = 1; i <= series; ++i) {
            const QByteArray n = QByteArray::number(i);
            // The category_id has no quotes here, unlike in the series category list, so matching
            // a series to its category means treating 2001 and "2001" as equal.
            s += (i > 1 ? "," : "") + QByteArray("{\"num\":") + n + ",\"name\":\"Series " + n
                + "\",\"series_id\":" + QByteArray::number(2000000 + i)
                + ",\"cover\":\"https://img.tmdb.example/t/p/w600/s" + n
                + ".jpg\",\"plot\":\"A family keeps its secrets.\",\"cast\":\"Actor One, Actor Two\",\"director\":\"Director "
                + QByteArray::number(i % 500) + "\",\"genre\":\"Drama / Crime\",\"releaseDate\":\"" + QByteArray::number(1990 + i % 35)
                + "-01-01\",\"rating\":\"7.1\",\"rating_5based\":3.6,\"backdrop_path\":[\"https://img.tmdb.example/t/p/w1280/b"
                + n + ".jpg\"],\"episode_run_time\":\"45\",\"category_id\":"
                + QByteArray::number(2001 + i % cats) + "}";
        }
        s += "]";
        c.bodies.insert(QString(), account());
        // Each base is one less than the first id used by the matching item loop: 1000 here goes
        // with 1001 + i % cats for movies.
        c.bodies.insert("get_live_categories", categoryList(0, "Live "));
        c.bodies.insert("get_vod_categories", categoryList(1000, "Filmovi "));
        c.bodies.insert("get_series_categories", categoryList(2000, "Serije "));
        c.bodies.insert("get_live_streams", l);
        c.bodies.insert("get_vod_streams", m);
        c.bodies.insert("get_series", s);
        return c;
    }

private:
    // Private, so that code outside gets a catalogue already filled, from the counts or from
    // panel().
    Catalogue() = default;
    static QByteArray account()
    {
        return R"({"user_info":{"username":"bench","status":"Active","auth":1,"exp_date":"1893456000","is_trial":"0","active_cons":"0","max_connections":"1"},"server_info":{"url":"127.0.0.1"}})";
    }
};

} // namespace kalvane::bench

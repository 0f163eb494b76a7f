// Writes an Xtream get_vod_streams reply of N movies with the members real
// servers send (numbers and texts mixed as they come).
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: xtream_generate <out.json> <items>\n");
        return 2;
    }
    // Text that is not a number reads as 0, and the result is then an empty array.
    const qint64 count = QByteArray(argv[2]).toLongLong();
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // The separators differ on purpose of variety: comma, slash, bar and semicolon, or a single
    // genre. The durations below vary likewise, from clock form to minutes to an empty text.
    const char *genres[] = {"Drama", "Action, Thriller", "Comedy / Romance", "Horror", "Animation | Family",
                            "Documentary", "Sci-Fi; Adventure", "Krimi"};
    const char *extensions[] = {"mp4", "mkv", "avi"};
    const char *durations[] = {"01:45:00", "02:10:30", "95 min", "", "1h 30m"};
    // The fixed seed repeats the same random values for the same count.
    QRandomGenerator rng(7);
    QByteArray buf = "[";
    buf.reserve(1 << 20);
    for (qint64 i = 0; i < count; ++i) {
        // The comma goes before each item but the first, so none is left hanging at the end.
        if (i)
            buf += ',';
        const qint64 id = 200000 + i;
        // Holds tenths, 0 to 99: a draw of 73 gives a rating of 7.3 and a rating_5based of 3.65.
        const int rating10 = int(rng.bounded(100));
        // The type of some members depends on i. The rating is a bare number for each fourth film
        // and quoted otherwise, and tmdb_id is null for each third. Years run from 1970 to 2024
        // and start over after 55 films.
        buf += "{\"num\":" + QByteArray::number(i + 1) + ",\"name\":\"Film naslov " + QByteArray::number(i)
            + " (" + QByteArray::number(1970 + i % 55) + ")\",\"title\":\"Film naslov " + QByteArray::number(i)
            + "\",\"year\":\"" + QByteArray::number(1970 + i % 55) + "\",\"stream_type\":\"movie\",\"stream_id\":"
            + QByteArray::number(id) + ",\"stream_icon\":\"https://image.example.test/t/p/w600/"
            + QByteArray::number(id, 36) + ".jpg\",\"rating\":" + (i % 4 == 0 ? QByteArray::number(rating10 / 10.0)
                                                                             : "\"" + QByteArray::number(rating10 / 10.0) + "\"")
            + ",\"rating_5based\":" + QByteArray::number(rating10 / 20.0) + ",\"added\":\""
            + QByteArray::number(1600000000 + i * 37) + "\",\"is_adult\":0,\"category_id\":\""
            + QByteArray::number(100 + rng.bounded(60)) + "\",\"category_ids\":[" + QByteArray::number(100 + i % 60)
            + "],\"container_extension\":\"" + extensions[rng.bounded(3)] + "\",\"custom_sid\":null,"
            "\"direct_source\":\"\",\"genre\":\"" + genres[rng.bounded(8)] + "\",\"duration\":\""
            + durations[rng.bounded(5)] + "\",\"tmdb_id\":" + (i % 3 ? QByteArray::number(1000 + i) : "null")
            + ",\"plot\":\"A short plot of the film number " + QByteArray::number(i) + ".\"}";
        // An item is far shorter than 4096 bytes, so writing this close below 1 MiB keeps the
        // buffer from passing that size.
        if (buf.size() > (1 << 20) - 4096) {
            out.write(buf);
            buf.clear();
        }
    }
    buf += "]";
    out.write(buf);
    return 0;
}

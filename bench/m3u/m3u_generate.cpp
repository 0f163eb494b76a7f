// Writes an extended-M3U playlist of N entries with the attributes providers
// send: tvg-id, tvg-name, tvg-logo, group-title, catch-up hints, a few option
// lines, Windows line ends in part, titles with commas and non-ASCII letters.
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: m3u_generate <out.m3u> <entries>\n");
        return 2;
    }
    // Text that is not a number converts to 0, which leaves a playlist with just its header line.
    const qint64 count = QByteArray(argv[2]).toLongLong();
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const char *groups[] = {"HR | Hrvatska", "EX-YU | Sport", "UK | Entertainment", "DE | Nachrichten",
                            "Filmovi, Serije", "Dokumentarni", "Dječji program", "US | News HD"};
    const char *names[] = {"HRT 1", "Nova TV", "RTL Kockica", "Arena Sport 1", "BBC One", "Das Erste",
                           "Discovery Science", "CNN International", "Šport Klub 2", "Vijesti, Sport i Zabava"};
    const char *suffixes[] = {"", " HD", " FHD", " 4K", " SD", " (backup)"};
    // The fixed seed makes runs with the same count write the same file. Adding or removing a draw
    // in the loop changes the entries after it.
    QRandomGenerator rng(42);
    QByteArray buf;
    buf.reserve(1 << 20);
    buf += "#EXTM3U url-tvg=\"http://epg.example.test/guide.xml.gz\" x-tvg-url=\"http://epg.example.test/guide.xml\"\n";
    for (qint64 i = 0; i < count; ++i) {
        // The upper bound is exclusive, so 8, 10 and 6 must match the lengths of the three arrays.
        const char *group = groups[rng.bounded(8)];
        const QByteArray name = QByteArray(names[rng.bounded(10)]) + suffixes[rng.bounded(6)] + ' '
            + QByteArray::number(i);
        const QByteArray id = "ch" + QByteArray::number(i) + ".example";
        // Entries 0, 3, 6 and so on end all their lines with CRLF, the others with LF.
        const char *eol = (i % 3 == 0) ? "\r\n" : "\n";
        // Logo numbers repeat after 30000 entries, so entry 30000 shares its logo with entry 0.
        // Commas can occur inside the quoted values as well as in the title, so the first comma
        // need not be the one before the title.
        buf += "#EXTINF:-1 tvg-id=\"" + id + "\" tvg-name=\"" + name + "\" tvg-logo=\"https://logos.example.test/"
            "channels/" + QByteArray::number(i % 30000) + ".png\" group-title=\"" + group
            + "\" catchup=\"default\" catchup-days=\"" + QByteArray::number(rng.bounded(8)) + "\"," + name + eol;
        if (i % 10 == 0)
            buf += QByteArray("#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11; Linux x86_64)") + eol;
        // Repeats the group already given in group-title. Entry 50 gets both option lines, entry
        // 25 just this one.
        if (i % 25 == 0)
            buf += QByteArray("#EXTGRP:") + group + eol;
        buf += "http://stream.example.test:8080/live/user123/pass456/" + QByteArray::number(100000 + i) + ".ts" + eol;
        // Flushing 4096 bytes short of 1 MiB leaves room for one more entry, which is far shorter
        // than that.
        if (buf.size() > (1 << 20) - 4096) {
            out.write(buf);
            buf.clear();
        }
    }
    // Writes what has gathered since the last flush.
    out.write(buf);
    return 0;
}

// Writes a synthetic XMLTV guide of <channels> channels over <days> days with
// programme sizes close to what IPTV providers serve (title, a description of
// a few sentences, category, icon; ~30 programmes per channel and day).
// With "extras" as the fourth argument every programme also carries credits,
// episode numbers and ratings, which a reader skips: the same guide in a
// bigger file.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>

namespace {

// The accented words and the one with an ampersand make a reader deal with multi-byte letters and
// entities, not just plain ASCII.
const char *const kWords[] = {
    "vijesti", "dnevnik", "film", "serija", "dokumentarni", "sport", "nogomet", "košarka",
    "priroda", "putovanje", "glazba", "koncert", "kuhanje", "povijest", "znanost", "tehnologija",
    "the", "evening", "morning", "show", "live", "news", "world", "story", "family", "detective",
    "čarobni", "šuma", "žuti", "ćup", "đak", "Tom & Jerry", "drama", "comedy", "season", "episode",
};
const char *const kCategories[] = {"News", "Movie", "Series", "Sports", "Documentary", "Kids", "Music", "Entertainment"};

// Takes one draw from rng for each word, so changing a count shifts everything drawn after it from
// the same generator.
QByteArray words(QRandomGenerator &rng, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += kWords[rng.bounded(int(std::size(kWords)))];
    }
    return out;
}

// The ampersand has to be replaced first; done last, it would also change the ampersands that the
// other two replacements have just put in. Double quotes stay as they are, which suits the role
// attribute because no entry of kWords contains one.
QByteArray escape(QByteArray text)
{
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <out.xml> <channels> <days> [extras]\n", argv[0]);
        return 2;
    }
    // Text that is not a number reads as 0. Zero channels give a guide with just its head and
    // closing tag, and zero days give channels without programmes.
    const int channels = QByteArray(argv[2]).toInt();
    const int days = QByteArray(argv[3]).toInt();
    const bool extras = argc > 4 && QByteArray(argv[4]) == "extras";
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // The constant seed makes the same arguments give the same guide each time.
    QRandomGenerator rng(20260301);
    QRandomGenerator extraRng(7); // extras must not change the guide itself
    QByteArray buf;
    buf.reserve(1 << 22);
    // Collects output and writes it once more than 2 MiB are waiting, or at once when forced. The
    // check comes after each programme, so the whole channel list stays in memory until the first
    // of them is done.
    auto flush = [&](bool force) {
        if (force || buf.size() > (1 << 21)) {
            out.write(buf);
            buf.clear();
        }
    };
    buf += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"synthetic\">\n";
    for (int c = 0; c < channels; ++c) {
        const QByteArray id = "ch" + QByteArray::number(c) + ".example";
        buf += "  <channel id=\"" + id + "\">\n    <display-name lang=\"hr\">Kanal " + QByteArray::number(c)
             + " HD</display-name>\n    <icon src=\"http://img.example.com/logo/" + QByteArray::number(c)
             + ".png\" />\n  </channel>\n";
    }
    const QDateTime begin(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    qint64 programmes = 0;
    for (int c = 0; c < channels; ++c) {
        // Must be built exactly as in the channel loop above, since this text is what ties a
        // programme to its channel.
        const QByteArray id = "ch" + QByteArray::number(c) + ".example";
        QDateTime t = begin;
        const QDateTime end = begin.addDays(days);
        // The test looks at the start alone, so the last programme of a channel may run past the
        // end of the final day.
        while (t < end) {
            const int minutes = 15 + 5 * rng.bounded(20); // 15..110 min
            const QDateTime stop = t.addSecs(minutes * 60);
            // The times are written with the offset +0100, so an hour is added to keep the same
            // instant: midnight UTC becomes 01:00 +0100.
            const QByteArray s = t.addSecs(3600).toString("yyyyMMddHHmmss").toLatin1();
            const QByteArray e = stop.addSecs(3600).toString("yyyyMMddHHmmss").toLatin1();
            buf += "  <programme start=\"" + s + " +0100\" stop=\"" + e + " +0100\" channel=\"" + id + "\">\n";
            // The inner draw comes first and sets the length: 2 to 5 words for a title, and in the
            // same way 33 to 62 for the description below.
            buf += "    <title lang=\"hr\">" + escape(words(rng, 2 + rng.bounded(4))) + "</title>\n";
            buf += "    <desc lang=\"hr\">" + escape(words(rng, 33 + rng.bounded(30))) + ".</desc>\n";
            buf += "    <category lang=\"en\">" + QByteArray(kCategories[rng.bounded(int(std::size(kCategories)))])
                 + "</category>\n";
            // About one programme in three gets an icon. The number in its address is drawn just
            // for those.
            if (rng.bounded(3) == 0)
                buf += "    <icon src=\"http://img.example.com/p/" + QByteArray::number(rng.bounded(100000)) + ".jpg\" />\n";
            // Everything random in this block must come from extraRng. A single draw from rng
            // would change all later programmes, and the guides with and without extras could no
            // longer be compared.
            if (extras) {
                buf += "    <credits>\n";
                for (int k = 0; k < 6; ++k)
                    buf += "      <actor role=\"" + escape(words(extraRng, 1)) + "\">" + escape(words(extraRng, 2)) + "</actor>\n";
                buf += "      <director>" + escape(words(extraRng, 2)) + "</director>\n    </credits>\n";
                buf += "    <episode-num system=\"xmltv_ns\">" + QByteArray::number(extraRng.bounded(10)) + "."
                     + QByteArray::number(extraRng.bounded(30)) + ".0/1</episode-num>\n";
                buf += "    <rating system=\"HR\"><value>12</value></rating>\n";
                buf += "    <star-rating><value>7/10</value></star-rating>\n";
            }
            buf += "  </programme>\n";
            ++programmes;
            // The next programme starts where this one stops, so a channel has no gaps and no
            // overlaps.
            t = stop;
            flush(false);
        }
    }
    buf += "</tv>\n";
    // Forced, because the closing tag and whatever was added since the last write are still in the
    // buffer.
    flush(true);
    out.close();
    std::fprintf(stderr, "wrote %lld programmes, %lld bytes\n", (long long)programmes, (long long)out.size());
    return 0;
}

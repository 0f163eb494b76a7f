// Loads the XMLTV guide given as the argument through the guide service, as
// a fresh disk-cache hit, and prints one line: channels, programmes, seconds
// (parse and publish), peak resident memory, memory the published guide
// holds, and the median time of asking a random channel for now and next.
#include "app/Clock.h"
#include "model/Channel.h"
#include "providers/xmltv/EPGService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

// The key includes its colon. A line such as "VmRSS: 20480 kB" loses the key, is trimmed and split
// at the space, and 20480 / 1024 gives 20.0 MB. The result is -1 when the file cannot be opened or
// has no such line.
double statusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Stands still until main assigns a new time to at, so the cache entry's age does not depend on
// how long the run takes.
class FixedClock : public kalvane::Clock
{
public:
    QDateTime now() const override { return at; }
    QDateTime at = QDateTime::currentDateTimeUtc();
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <guide.xml>\n", argv[0]);
        return 2;
    }
    // The link in the cache directory stores this path as text, and a relative one would be looked
    // up from that directory instead of the working one.
    const QString guide = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString server = QStringLiteral("http://bench.invalid");
    QTemporaryDir cache;
    FixedClock clock;
    kalvane::EPGService service(nullptr, &clock, cache.path());

    // The guide becomes the service's fresh cache entry.
    if (!QFile::link(guide, service.cacheFilePath(server, QStringLiteral(".xml")))) {
        std::fprintf(stderr, "cannot link %s into the cache\n", argv[1]);
        return 1;
    }
    QFile meta(service.cacheFilePath(server, QStringLiteral(".meta")));
    meta.open(QIODevice::WriteOnly);
    // savedAt is the very time the service's clock reports, so the entry has age zero, and size is
    // that of the guide itself, not of the link.
    meta.write(QJsonDocument(QJsonObject{{QStringLiteral("savedAt"), double(clock.at.toSecsSinceEpoch())},
                                         {QStringLiteral("size"), double(QFileInfo(guide).size())}})
                   .toJson(QJsonDocument::Compact));
    // Closing flushes the text to disk before the service looks for it.
    meta.close();

    // Hands free heap pages back to the system, so that leftovers from the setup do not blur the
    // base figure.
    malloc_trim(0);
    const double baseRss = statusMb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    // Runs the event loop until the load is over. The server must be the same text that named the
    // cache files above, or the prepared entry would not be found.
    QCoro::waitFor(service.loadEPG(QStringLiteral("user"), QStringLiteral("pass"), server));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const kalvane::EPGService::ProgramMap &programs = service.programs();
    if (!service.isReady()) {
        std::fprintf(stderr, "no guide published: %s\n", qPrintable(service.errorText()));
        return 1;
    }
    // Trimmed again before the second reading, so memory freed after parsing is not counted as
    // held by the guide.
    malloc_trim(0);
    const double retained = statusMb("VmRSS:") - baseRss;

    // Now and next for random channels, in the middle of the first channel
    // that has programmes (a guide may have none at all).
    std::vector<kalvane::Channel> channels;
    for (int i = 0; i < int(programs.size()); ++i) {
        const auto records = programs.records(i);
        if (records.empty())
            continue;
        // Done once, for the first channel with programmes. It takes the middle between the first
        // and the last start: starts at 0 and 7200000 ms set the clock to 3600000.
        if (channels.empty())
            clock.at = QDateTime::fromMSecsSinceEpoch((records.front().start + records.back().start) / 2, Qt::UTC);
        kalvane::Channel c;
        // A channel without an entry in the mapping goes by its id.
        c.name = service.channelMapping().value(programs.channelId(i), programs.channelId(i));
        c.epgId = programs.channelId(i);
        channels.push_back(c);
    }
    // A fixed seed asks for the same sequence of channels in each run over the same guide.
    QRandomGenerator rng(26);
    std::vector<qint64> samples;
    int found = 0;
    for (int i = 0; i < 20000 && !channels.empty(); ++i) {
        const kalvane::Channel &c = channels[size_t(rng.bounded(int(channels.size())))];
        QElapsedTimer t;
        t.start();
        // One sample covers both lookups, so lookup_us is the time for the pair.
        const auto now = service.currentProgram(c);
        const auto next = service.nextProgram(c);
        samples.push_back(t.nsecsElapsed());
        found += (now ? 1 : 0) + (next ? 1 : 0);
    }
    double lookupUs = 0;
    if (!samples.empty()) {
        std::nth_element(samples.begin(), samples.begin() + qsizetype(samples.size() / 2), samples.end());
        lookupUs = double(samples[samples.size() / 2]) / 1000.0;
    }
    // With no hit at all the median would describe misses, hence the warning; the line of results
    // is still printed.
    if (found == 0 && !channels.empty())
        std::fprintf(stderr, "no programme on air in the middle of the guide\n");

    std::printf("channels=%lld programmes=%lld seconds=%.3f peak_rss_mb=%.1f retained_mb=%.1f lookup_us=%.2f\n",
                (long long)programs.size(), (long long)programs.programmeCount(), seconds, statusMb("VmHWM:"),
                retained, lookupUs);
    return 0;
}

// Decodes and converts a get_vod_streams reply file as the client does after
// its request; prints "items=<N> seconds=<S> peak_rss_mb=<R>".
// With --live-panel N [RUNS]: converts the live list of a generated panel of
// N channels (the app bench's catalogue) RUNS times and prints the median.
#include "common/XtreamCatalogue.h"
#include "model/Error.h"
#include "providers/xtream/XtreamAPI.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

// Converts the same body runs times and reports the median and the fastest run. runs must be at
// least 1, which main sees to, because the results are read from ms without a check for empty.
int livePanel(int items, int runs)
{
    const kalvane::bench::Catalogue catalogue = kalvane::bench::Catalogue::panel(items, 0, 0, 100);
    const QByteArray body = catalogue.bodies.value(QStringLiteral("get_live_streams"));
    kalvane::XtreamAPI::CategoryMap categories;
    // Ids "1" to "100" get the names "Live 1" to "Live 100", matching the 100 passed to panel()
    // above.
    for (int i = 1; i <= 100; ++i)
        categories.insert(QString::number(i), QStringLiteral("Live %1").arg(i));
    const kalvane::XtreamAPI::EncodedAccount account{QStringLiteral("http://127.0.0.1:8080"),
                                                     kalvane::XtreamAPI::encodePathSegment(QStringLiteral("bench")),
                                                     kalvane::XtreamAPI::encodePathSegment(QStringLiteral("bench"))};
    std::vector<double> ms;
    qsizetype count = 0;
    for (int i = 0; i < runs; ++i) {
        // Made from pointer and size to get bytes of its own. A plain copy would share them with
        // body, and a conversion that writes into its input would then pay for the detach inside
        // the measured time.
        QByteArray copy(body.constData(), body.size());
        QElapsedTimer timer;
        timer.start();
        const QList<kalvane::Channel> channels = kalvane::XtreamAPI::channelsFromBody(std::move(copy), categories, account);
        // Read while channels is still alive, so freeing the list is not part of the time.
        ms.push_back(timer.nsecsElapsed() / 1e6);
        count = channels.size();
    }
    // After sorting, the front is the fastest run and size / 2 the median: index 2 of 5 runs. For
    // an even count it is the upper of the two middle ones.
    std::sort(ms.begin(), ms.end());
    std::printf("items=%lld bytes=%lld median_ms=%.1f min_ms=%.1f\n", static_cast<long long>(count),
                static_cast<long long>(body.size()), ms[ms.size() / 2], ms.front());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A count that is not a number reads as 0 and is raised to 1; without RUNS there are 5.
    if (argc >= 3 && std::strcmp(argv[1], "--live-panel") == 0)
        return livePanel(std::max(1, std::atoi(argv[2])), argc >= 4 ? std::max(1, std::atoi(argv[3])) : 5);
    if (argc < 2) {
        std::fprintf(stderr, "usage: xtream_bench <get_vod_streams.json> | --live-panel ITEMS [RUNS]\n");
        return 2;
    }
    // Started before the file is opened, so seconds includes reading it as well as the conversion.
    QElapsedTimer timer;
    timer.start();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray body = file.readAll();
    const kalvane::XtreamAPI::EncodedAccount account{QStringLiteral("http://iptv.example.test:8080"),
                                                     kalvane::XtreamAPI::encodePathSegment(QStringLiteral("user")),
                                                     kalvane::XtreamAPI::encodePathSegment(QStringLiteral("pass"))};
    qsizetype count = 0;
    try {
        // The body is given away here and must not be used afterwards. The empty braces mean that
        // no category names are passed.
        const QList<kalvane::Movie> movies = kalvane::XtreamAPI::moviesFromBody(std::move(body), {}, account);
        count = movies.size();
        const double seconds = timer.nsecsElapsed() / 1e9;
        rusage usage{};
        // Linux reports ru_maxrss in KiB, hence the division by 1024. It is the peak of the whole
        // process and includes the raw file text.
        getrusage(RUSAGE_SELF, &usage);
        std::printf("items=%lld seconds=%.3f peak_rss_mb=%.1f\n", static_cast<long long>(count), seconds,
                    usage.ru_maxrss / 1024.0);
    } catch (const kalvane::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}

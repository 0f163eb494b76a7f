// Decodes and converts a get_vod_streams reply file as the client does after
// its request; prints "items=<N> seconds=<S> peak_rss_mb=<R>".
#include "model/Error.h"
#include "providers/xtream/XtreamAPI.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: xtream_bench <get_vod_streams.json>\n");
        return 2;
    }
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
        const QList<kalvane::Movie> movies = kalvane::XtreamAPI::moviesFromBody(std::move(body), {}, account);
        count = movies.size();
        const double seconds = timer.nsecsElapsed() / 1e9;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("items=%lld seconds=%.3f peak_rss_mb=%.1f\n", static_cast<long long>(count), seconds,
                    usage.ru_maxrss / 1024.0);
    } catch (const kalvane::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}

// Reads and parses a playlist file as a file source loads it; prints "channels=<N> seconds=<S> peak_rss_mb=<R>".
#include "providers/m3u/M3UParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: m3u_bench <playlist.m3u>\n");
        return 2;
    }
    QElapsedTimer timer;
    // Started after the application object exists, so process start-up is not in the measured
    // time.
    timer.start();
    qsizetype count = 0;
    {
        QList<kalvane::Channel> channels;
        try {
            channels = kalvane::M3UParser().parseFile(QString::fromLocal8Bit(argv[1]));
        } catch (const kalvane::M3UError &e) {
            std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(e.description()));
            return 1;
        }
        count = channels.size();
        // Read while the channel list is still alive, so the time covers the file read and the
        // parse but not freeing the result.
        const double seconds = timer.nsecsElapsed() / 1e9;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Linux gives ru_maxrss in KiB, so 204800 prints as 200.0. It is the peak of the whole
        // process, Qt included.
        std::printf("channels=%lld seconds=%.3f peak_rss_mb=%.1f\n", static_cast<long long>(count), seconds,
                    usage.ru_maxrss / 1024.0);
    }
    return 0;
}

// Reads and parses a playlist file; prints "channels=<N> seconds=<S> peak_rss_mb=<R>".
#include "providers/m3u/M3UParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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
    timer.start();
    qsizetype count = 0;
    {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        QByteArray bytes = file.readAll();
        if (!kalvane::M3UParser::isValidUtf8(bytes)) {
            std::fprintf(stderr, "%s\n", qPrintable(kalvane::M3UError::invalidEncoding().description()));
            return 1;
        }
        const QList<kalvane::Channel> channels = kalvane::M3UParser().parseUtf8(bytes);
        count = channels.size();
        bytes.clear();
        const double seconds = timer.nsecsElapsed() / 1e9;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("channels=%lld seconds=%.3f peak_rss_mb=%.1f\n", static_cast<long long>(count), seconds,
                    usage.ru_maxrss / 1024.0);
    }
    return 0;
}

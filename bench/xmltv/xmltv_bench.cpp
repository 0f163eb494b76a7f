// Parses the XMLTV guide given as the argument the way the guide service does
// and prints one line: channels, programmes, seconds, peak resident memory.
// An optional second argument sets the number of parser threads.
#include "providers/xmltv/XMLTVParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace {

double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <guide.xml> [threads]\n", argv[0]);
        return 2;
    }
    const int threads = argc > 2 ? QByteArray(argv[2]).toInt() : std::clamp(QThread::idealThreadCount(), 1, 8);
    kalvane::XMLTVParser parser;
    parser.setThreadCount(threads);
    QElapsedTimer timer;
    timer.start();
    const kalvane::XMLTVParseResult result = parser.parseFile(QString::fromLocal8Bit(argv[1]));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!result.usable())
        std::fprintf(stderr, "not a usable guide: %s\n", qPrintable(result.message));
    std::printf("channels=%lld programmes=%lld seconds=%.3f peak_rss_mb=%.1f\n", (long long)result.programs.size(),
                (long long)result.programmeCount(), seconds, peakRssMb());
    return result.usable() ? 0 : 1;
}

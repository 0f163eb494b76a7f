// subtitles_bench [file.srt]
// Prints: cues=<N> bytes=<B> load_ms=<L> update_us=<U>
// load_ms: read, decode, parse and publish (the work runs on a worker; the
// main thread only waits). update_us: median time of one cue lookup while
// the time advances by 0.1 s steps through the whole file.

#include "subtitles/SubtitleManager.h"
#include "subtitles/SubtitleParsing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kalvane;

namespace {

// Only the hours are left unwrapped, so they may pass 99. For 3723004 ms the divisions give 1 h,
// 62 % 60 = 2 min, 3723 % 60 = 3 s and 4 ms, written as 01:02:03,004.
QString stamp(qint64 ms)
{
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
}

// Builds the whole text in memory and writes it in one go, so a failed open or a short write both
// come back as false. Cue i starts at 2i seconds and lasts 1.5, which leaves half a second without
// a cue before the next. With 100000 cues the last one ends at 199999.5 s.
bool generate(const QString &path, int cues)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    out.reserve(cues * 80);
    for (int i = 0; i < cues; ++i) {
        const qint64 start = qint64(i) * 2000;
        out += QByteArray::number(i + 1) + '\n';
        out += (stamp(start) + QStringLiteral(" --> ") + stamp(start + 1500)).toLatin1() + '\n';
        out += "Line " + QByteArray::number(i) + " of the <i>subtitle</i> text\n";
        // The accented letters give the decoder non-ASCII text to handle, and the empty line ends
        // the cue.
        out += "second line, čćžšđ\n\n";
    }
    return f.write(out) == out.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("bench.srt"));
    // An existing file is used as it is; a path that does not exist yet is filled with 100000
    // generated cues.
    if (!QFileInfo::exists(path) && !generate(path, 100000)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    SubtitleManager manager;
    bool done = false;
    bool ok = false;
    QElapsedTimer timer;
    timer.start();
    // The coroutine reaches its captures through this closure, so the closure must stay a named
    // local until the coroutine has finished. Calling a temporary lambda would leave it with
    // dangling references after the first suspension.
    auto run = [&]() -> QCoro::Task<> {
        const QUrl url = QUrl::fromLocalFile(path);
        ok = co_await manager.loadSubtitle(url);
        done = true;
    };
    auto task = run();
    // A successful load also has to be visible through isLoaded() before the clock is read. A
    // failed one leaves the loop as soon as done is set, since nothing will be published.
    while (!done || (ok && !manager.isLoaded()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double loadMs = timer.nsecsElapsed() / 1e6;
    if (!ok) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(manager.errorMessageText()));
        return 1;
    }
    const auto entries = manager.currentSubtitle()->entries.size();

    std::vector<double> samples;
    const double end = manager.currentSubtitle()->entries.last().endTime;
    // Ten steps a second plus one: an end of 199999.5 s reserves 1999996 samples.
    samples.reserve(size_t(end * 10) + 1);
    QElapsedTimer t;
    for (double time = 0; time < end; time += 0.1) {
        t.start();
        manager.update(time);
        samples.push_back(t.nsecsElapsed() / 1000.0);
    }
    // Puts the median at size / 2 without sorting the rest; the printf at the end reads that same
    // index.
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    // Stage times on stderr, for looking into a slow load.
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QElapsedTimer s;
        // The stages run again here on the main thread, after the measured load, so they add
        // nothing to load_ms. One timer runs through all of them, and each stage is the difference
        // between two readings.
        s.start();
        const QByteArray bytes = f.readAll();
        const qint64 read = s.nsecsElapsed();
        const auto decoded = subtitles::decodeSubtitleData(bytes);
        const qint64 decode = s.nsecsElapsed();
        const QString text = subtitles::normalize(decoded->text);
        const qint64 normal = s.nsecsElapsed();
        const auto cues = subtitles::parseSRT(text);
        const qint64 parse = s.nsecsElapsed();
        std::fprintf(stderr, "read_ms=%.0f decode_ms=%.0f normalize_ms=%.0f parse_ms=%.0f (%lld cues)\n", read / 1e6,
                     (decode - read) / 1e6, (normal - decode) / 1e6, (parse - normal) / 1e6, qint64(cues.size()));
    }
    std::printf("cues=%lld bytes=%lld load_ms=%.0f update_us=%.2f\n", qint64(entries), QFileInfo(path).size(),
                loadMs, samples[samples.size() / 2]);
    return 0;
}

// Feeds oversized, endless and dripping inputs to the real loading code on
// loopback and checks that each load ends within its time and memory bound.
#include "hostile/HostileRows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <sys/resource.h>

using namespace kalvane::bench::hostile;

namespace kalvane::bench::hostile {

// Runs each chosen row in a child started from this same executable and judges it by the last line
// the child prints. The list lives inside a function, so it is built on first use and rows from
// other source files can register before main, in whatever order their statics are initialized.
// With --child, main runs one row and reports; otherwise it is the driver, which starts the
// children one after another, so they don't compete for time or memory. The line printed by
// runChild and the parsing in main have to change together.
QList<Row> &rows()
{
    static QList<Row> all;
    return all;
}

} // namespace kalvane::bench::hostile

namespace {

// Peak resident memory of this process, in MiB.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    // Used when the status file has no peak entry. Linux gives ru_maxrss in kB, so the same
    // division applies.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Names are compared exactly and the first match wins; an unknown name gives null. The pointer
// stays good as long as no row is added to the list.
const Row *findRow(const QString &name)
{
    for (const Row &row : rows())
        if (row.name == name)
            return &row;
    return nullptr;
}

// In the child: run one row and print "ok|fail <seconds> <peak MiB> <detail>".
int runChild(const Row &row, QElapsedTimer &clock)
{
    // A row past its bound fails by itself instead of taking the machine's
    // memory: the address space is held to about twice the bound.
    const rlim_t cap = rlim_t((row.maxMb * 2 + 1024) * 1024 * 1024);
    // A row bounded at 400 MiB gets 400 * 2 + 1024 = 1824 MiB. Address space also counts mapped
    // libraries and thread stacks, which need not be resident, hence the fixed extra. With the
    // hard limit set too, an unprivileged child can't raise it again.
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    Outcome outcome;
    try {
        outcome = row.run();
    } catch (const std::bad_alloc &) {
        outcome = {false, QStringLiteral("out of memory")};
    } catch (const std::exception &e) {
        outcome = {false, QStringLiteral("threw: ") + QString::fromUtf8(e.what())};
    }
    // Line breaks in the detail are folded into blanks, since the driver reads a single line. The
    // exit code stays 0 for a failed row: the first word carries the verdict.
    std::printf("%s %.3f %.1f %s\n", outcome.ok ? "ok" : "fail", clock.elapsed() / 1000.0, peakMb(),
                qPrintable(outcome.detail.simplified()));
    std::fflush(stdout);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: hostile [--list] [ROW...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    // Started before the application object, so the child's time includes Qt's start-up.
    clock.start();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--child")) {
        const Row *row = findRow(args[1]);
        return row ? runChild(*row, clock) : usage();
    }
    if (args.size() == 1 && args[0] == QLatin1String("--list")) {
        for (const Row &row : rows())
            std::printf("%-24s %s\n", qPrintable(row.name), qPrintable(row.input));
        return 0;
    }
    // All names are resolved before the first child starts, so a misspelt one ends the run before
    // any work is done.
    QList<const Row *> chosen;
    for (const QString &name : args) {
        const Row *row = findRow(name);
        if (!row)
            return usage();
        chosen.append(row);
    }
    if (chosen.isEmpty()) {
        for (const Row &row : rows())
            chosen.append(&row);
    }

    int failed = 0;
    for (const Row *row : chosen) {
        QProcess child;
        // The child's error output goes straight to the terminal and stays out of the result line.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), row->name});
        // The driver bounds itself: a child past twice its time is killed.
        const int waitMs = int(row->maxSeconds * 2000) + 10000;
        QString verdict;
        double seconds = -1, peak = -1;
        QString detail;
        if (!child.waitForStarted(10000)) {
            verdict = QStringLiteral("FAIL");
            detail = QStringLiteral("did not start");
        } else if (!child.waitForFinished(waitMs)) {
            // The second wait lets the killed process be collected before its QProcess is
            // destroyed.
            child.kill();
            child.waitForFinished(5000);
            verdict = QStringLiteral("FAIL");
            seconds = waitMs / 1000.0;
            detail = QStringLiteral("killed: still running after %1 s").arg(waitMs / 1000);
        } else {
            // "ok 12.345 210.4 channels=0 movies=0" splits into verdict, seconds, peak and a
            // detail that is joined again. Empty output gives a single part and counts as no
            // result, as does a crash after the line was printed.
            const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split('\n').last();
            const QStringList parts = line.split(' ');
            if (parts.size() < 3 || child.exitStatus() != QProcess::NormalExit) {
                verdict = QStringLiteral("FAIL");
                detail = QStringLiteral("child ended without a result (exit %1)").arg(child.exitCode());
            } else {
                seconds = parts[1].toDouble();
                peak = parts[2].toDouble();
                detail = parts.mid(3).join(' ');
                const bool within = seconds <= row->maxSeconds && peak <= row->maxMb;
                verdict = parts[0] == QLatin1String("ok") && within ? QStringLiteral("ok") : QStringLiteral("FAIL");
            }
        }
        if (verdict != QLatin1String("ok"))
            ++failed;
        std::printf("%-24s time=%7.2fs (<=%4.0fs) peak=%7.1fMiB (<=%5.0fMiB) %-4s %s | %s\n", qPrintable(row->name),
                    seconds, row->maxSeconds, peak, row->maxMb, qPrintable(verdict), qPrintable(row->input),
                    qPrintable(detail));
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}

// parental_bench [NAMES_FILE]: category names one per line; without a file,
// 10,000 names are generated (about one in twenty adult-looking). Prints
// names=<N> adult_us=<per name> keyword_us=<per name> scan_ms=<full scan>,
// each the median of five runs.

#include "model/UserSource.h"
#include "parental/ParentalControlManager.h"
#include "parental/ParentalMatching.h"
#include "sources/SourceManager.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace kalvane;

namespace {

// The fixed seed makes every run measure the same names, provided the order of the draws stays as
// it is. The running number keeps the names distinct. "2018" and "180" contain the digits of "Cine
// 18+" without its plus sign.
QStringList generatedNames(int count)
{
    const QStringList words = {"Sport", "News", "Kino", "Film", "Music", "Kids", "Dokumentarni", "HD", "FHD", "4K",
                               "Premium", "Cinema", "Serije", "Info", "Regional", "Eurosport", "Drama", "Comedy",
                               QString::fromUtf8("Ƶabava"), QString::fromUtf8("Glazba ♫"), "2018", "180", "Plus"};
    const QStringList adult = {"XXX", "Adults Only", "Cine 18+", "Playboy", "Erotika", "Private TV", "Nude"};
    QRandomGenerator rng(42);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name = QStringLiteral("%1 | %2 %3").arg(words.at(rng.bounded(words.size())),
                                                       words.at(rng.bounded(words.size()))).arg(i);
        // One draw in twenty is 0, so about 500 of 10,000 names get an adult suffix.
        if (rng.bounded(20) == 0)
            name += QLatin1Char(' ') + adult.at(rng.bounded(adult.size()));
        names.append(name);
    }
    return names;
}

// Takes a copy, so sorting leaves the caller's list in run order. The list must not be empty. Five
// values give index 2, the middle one; an even count gives the upper of the two middle values.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList names;
    if (argc > 1) {
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        QTextStream in(&f);
        while (!in.atEnd()) {
            // Blank lines are dropped here, so they count neither as names nor in the time per
            // name.
            const QString line = in.readLine().trimmed();
            if (!line.isEmpty())
                names.append(line);
        }
    } else {
        names = generatedNames(10000);
    }

    QStringList keywords;
    for (int i = 0; i < 20; ++i)
        keywords.append(QStringLiteral("kw%1 word").arg(i));
    // The matcher takes keywords that are already normalized. Doing that here keeps its cost out
    // of keyword_us.
    QStringList normalizedKeywords;
    for (const QString &k : keywords)
        normalizedKeywords.append(parental::normalize(k));

    QList<double> adultRuns, keywordRuns, scanRuns;
    // Adds up the matches of both loops over all five runs. Printing it at the end uses the
    // results, so the calls cannot be dropped as dead code.
    int hits = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        for (const QString &n : names)
            hits += parental::isAdultContent(n) ? 1 : 0;
        // Nanoseconds to microseconds, then per name: 25,000,000 ns over 10,000 names is 2.5.
        adultRuns.append(double(t.nsecsElapsed()) / 1000.0 / names.size());
        t.restart();
        for (const QString &n : names)
            hits += parental::matchesNormalizedKeyword(n, normalizedKeywords) ? 1 : 0;
        keywordRuns.append(double(t.nsecsElapsed()) / 1000.0 / names.size());
    }

    // A full scan through the manager over a source with one live category per name.
    test::TempStores stores;
    test::FakeClock clock;
    QNetworkAccessManager network;
    const QString path = stores.dir.filePath(QStringLiteral("bench.m3u"));
    {
        // The inner scope closes the file, and so flushes it, before loadContent reads it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("#EXTM3U\n");
        int i = 0;
        for (const QString &n : names) {
            QString group = n;
            // The name goes into a quoted attribute, where a quote of its own would end the value
            // early.
            group.remove(QLatin1Char('"'));
            // Each name becomes the group of exactly one channel. The counter goes up here and is
            // used again for the URL on the next line, so channel C1 points to 1.ts.
            f.write("#EXTINF:-1 group-title=\"" + group.toUtf8() + "\",C" + QByteArray::number(++i) + "\n");
            f.write("http:" + QByteArray("/") + "/127.0.0.1/" + QByteArray::number(i) + ".ts\n");
        }
    }
    SourceManager sources(stores.settings.get(), &stores.secrets, &network, &clock);
    sources.switchSource(UserSource::create("Bench", SourceType::m3uFile(path), clock.now()));
    test::await(sources.loadContent());
    ParentalControlManager::Options options;
    options.pinIterations = 1;
    ParentalControlManager manager(stores.settings.get(), &stores.secrets, &sources, &clock, options);
    // Enabling the manager and adding the keywords happen before the timer starts, so scan_ms
    // covers runAutoScan alone.
    manager.setEnabled(true);
    for (const QString &k : keywords)
        manager.addKeyword(k);
    for (int run = 0; run < 5; ++run) {
        // Clears what the previous run blocked, so that each scan starts from the same state.
        manager.setBlockedLiveCategories({});
        QElapsedTimer t;
        t.start();
        manager.runAutoScan();
        scanRuns.append(double(t.nsecsElapsed()) / 1e6);
    }

    std::printf("names=%lld adult_us=%.2f keyword_us=%.2f scan_ms=%.1f\n", static_cast<long long>(names.size()),
                median(adultRuns), median(keywordRuns), median(scanRuns));
    // A check on the input: fewer categories than names means that some names were repeated or
    // merged. The blocked count is the state after the last scan.
    std::fprintf(stderr, "categories=%lld blocked=%lld (hits %d)\n", static_cast<long long>(sources.categories().size()),
                 static_cast<long long>(manager.blockedLiveCategories().size()), hits);
    return 0;
}

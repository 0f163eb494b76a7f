/*
 * Checks how EPGService finds the guide for a channel and picks the current and next programme
 * from it. A test publishes a small guide through the disk cache, asks with a channel's name and
 * optional guide id, and compares the guide channel id or the programme titles. The guide has to
 * be published before a lookup can find anything, and the fake clock decides what counts as now.
 */
#include "GuideFixtures.h"

#include "providers/xmltv/EPGService.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

QDateTime at(int h, int m = 0, int s = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(h, m, s), Qt::UTC);
}

// Guide channel id of a lookup result, "" for none.
QString guideOf(const QList<EPGProgram> &list)
{
    return list.isEmpty() ? QString() : list.first().channelId;
}

} // namespace

// The fixture below gives a test its own settings, cache directory, clock and service, so nothing
// remembered by one lookup test reaches another.
class TestEpgLookup : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declaration order matters: the service is built last from the settings, clock and cache
        // path, and destroyed first, while they still exist.
        TempStores stores;
        QTemporaryDir cache;
        FakeClock clock{kNow};
        EPGService service{stores.settings.get(), &clock, cache.path()};

        // Publishes `doc` through the disk cache (no network involved).
        void publish(const QByteArray &doc, const QString &server = QStringLiteral("http://guide.test"))
        {
            // Saving at the clock's current time makes the cached copy brand new, and the unforced
            // load then takes it from disk.
            seedCache(service, server, doc, clock.now());
            test::await(service.loadEPG("user", "pass", server, false));
            QVERIFY(service.error() == std::nullopt);
        }
    };

    static QByteArray standardGuide()
    {
        const QDateTime from = at(10);
        // The entries are chosen for near misses. Muzika Balkan and Muzika Balka differ by one
        // letter to probe the word-length limit, and Kino Klub contains a name too short to match.
        return xmltv({
            {"hrt1.hr", "HRT 1", hours("Dnevnik", from, 3)},
            {"nova.hr", "Nova TV", hours("Serija", from, 2)},
            {"rtl.hr", "RTL Televizija", hours("RTL", from, 1)},
            {"sportklub1", "Sport Klub 1", hours("Nogomet", from, 2)},
            {"arena.sport", "Arena Sport 1 Premium", hours("Košarka", from, 4)},
            {"documentary.hr", "Documentary Science", hours("Priroda", from, 2)},
            {"muzika.ba", "Muzika Balkan", hours("Glazba", from, 2)},
            {"muzika2.ba", "Muzika Balka", hours("Glazba", from, 1)},
            {"kino.hr", "Kino Klub", hours("Film", from, 2)},
        });
    }

private slots:
    // The result is the key by which names are compared, so variants of one channel must collapse
    // to the same text, as three spellings of HRT 1 do.
    void normalizeChannelName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quality suffix") << "HRT 1 HD" << "hrt1";
        QTest::newRow("superscript HD") << "HRT 1 ᴴᴰ" << "hrt1";
        QTest::newRow("superscript FHD") << "HRT 1 ᶠᴴᴰ" << "hrt1";
        QTest::newRow("country word") << "Nova TV Croatia" << "nova";
        QTest::newRow("diacritics") << "Č Ž Š Ć" << "czsc";
        QTest::newRow("bracketed quality") << "Doma TV (HD)" << "doma";
        // The letters hr are cut from hrvatska even though it is a longer word, leaving
        // kanalvatska, while the hr opening hrt1 above survives.
        QTest::newRow("noise is cut without word bounds") << "Kanal hrvatska" << "kanalvatska";
        // When removing the noise would leave nothing, the name keeps its trimmed lower-case form,
        // so the key is not empty.
        QTest::newRow("nothing left") << " HD " << "hd";
    }

    void normalizeChannelName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(EPGService::normalizeChannelName(name), expected);
    }

    void significantWords()
    {
        QCOMPARE(EPGService::significantWords("The Discovery Channel HD"), QSet<QString>({"discovery"}));
        // The hyphen separates words and Plus is dropped as filler. Unlike the normalised name,
        // the words keep their diacritics, so č stays č.
        QCOMPARE(EPGService::significantWords("Sport-Klub Plus Čakovec"), QSet<QString>({"sport", "klub", "čakovec"}));
    }

    // Rows run from the strongest evidence to the weakest: guide id, then equal names, then
    // containment, then shared words. An unknown or empty guide id does not end the search; the
    // name is still tried.
    void lookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("epgId"); // "-" for none
        QTest::addColumn<QString>("guide");  // "" for no match
        QTest::newRow("guide id, names differ") << "Completely Different" << "nova.hr" << "nova.hr";
        QTest::newRow("guide id is a display name") << "Something" << "RTL Televizija" << "rtl.hr";
        QTest::newRow("unknown guide id falls back to the name") << "HRT 1" << "missing.id" << "hrt1.hr";
        QTest::newRow("empty guide id, name with HD") << "HRT 1 HD" << "" << "hrt1.hr";
        QTest::newRow("superscript HD") << "HRT 1 ᴴᴰ" << "-" << "hrt1.hr";
        QTest::newRow("country word") << "Nova TV Croatia" << "-" << "nova.hr";
        QTest::newRow("contained name") << "Arena Sport 1" << "-" << "arena.sport";
        QTest::newRow("shared words") << "Science Documentary" << "-" << "documentary.hr";
        // A single shared word is enough at six letters, as in Balkan, but not at five: Balka
        // finds nothing although a guide channel is called Muzika Balka.
        QTest::newRow("one shared long word") << "Balkan" << "-" << "muzika.ba";
        QTest::newRow("one shared 5-letter word") << "Balka" << "-" << "";
        QTest::newRow("4 characters never match by containment") << "Kino" << "-" << "";
        QTest::newRow("no match") << "Nepostojeći Kanal" << "-" << "";
    }

    void lookup()
    {
        QFETCH(QString, name);
        QFETCH(QString, epgId);
        QFETCH(QString, guide);
        Fixture f;
        f.publish(standardGuide());
        // The dash becomes a missing guide id, while an empty cell stays an id that is present but
        // empty, so both forms are covered.
        const Channel c = channel(name, epgId == u"-" ? std::nullopt : std::optional<QString>(epgId));
        QCOMPARE(guideOf(f.service.programs(c)), guide);
        // The remembered answer is the same.
        QCOMPARE(guideOf(f.service.programs(c)), guide);
    }

    // Two channels with names that normalise alike keep their own guides.
    void guideIdComesBeforeRememberedNames()
    {
        Fixture f;
        f.publish(standardGuide());
        // This first lookup leaves an answer remembered for the normalised name. The second
        // channel shares that name but has its own guide id, which must win over the memory.
        QCOMPARE(guideOf(f.service.programs(channel("Sport Klub 1 HD", QString("sportklub1")))), "sportklub1");
        QCOMPARE(guideOf(f.service.programs(channel("Sport Klub 1", QString("arena.sport")))), "arena.sport");
        // With no guide id the name decides, and it must still lead to sportklub1: the answer
        // given for arena.sport may not have replaced it.
        QCOMPARE(guideOf(f.service.programs(channel("Sport Klub 1 SD"))), "sportklub1");
    }

    void missesLastUntilTheNextPublication()
    {
        Fixture f;
        f.publish(standardGuide(), "http://a.test");
        const Channel newcomer = channel("Novi Kanal");
        QVERIFY(f.service.programs(newcomer).isEmpty());
        // Asking twice lets the miss be remembered before the next guide arrives; publishing that
        // guide has to clear it, or the same channel would stay without programmes.
        QVERIFY(f.service.programs(newcomer).isEmpty());
        f.publish(xmltv({{"novi", "Novi Kanal", hours("Start", at(10), 2)}}), "http://b.test");
        QCOMPARE(guideOf(f.service.programs(newcomer)), "novi");
    }

    void nowAndNext_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("current"); // "" for none
        QTest::addColumn<QString>("next");
        // The guide has P1 from 10:00 to 11:00, P2 from 11:00 to 12:00, then a gap until P3 at
        // 12:30.
        QTest::newRow("middle of the first") << at(10, 30) << "P1" << "P2";
        // Current allows a small tolerance at both ends, while next takes the first programme
        // starting after now. At 9:59:58 P1 is therefore both.
        QTest::newRow("2 s before the start") << at(9, 59, 58) << "P1" << "P1";
        // P1 still counts as current within the tolerance and comes first in the list. P2 is not
        // next, because its start is no longer ahead, so next skips to P3.
        QTest::newRow("exact start of the second") << at(11) << "P1" << "P3";
        QTest::newRow("1 s after the first ended") << at(11, 0, 1) << "P1" << "P3";
        QTest::newRow("3 s after the first ended") << at(11, 0, 3) << "P2" << "P3";
        // At 12:10 P2 is ten minutes over and P3 twenty minutes away, far beyond the tolerance, so
        // nothing is current.
        QTest::newRow("in a long hole") << at(12, 10) << "" << "P3";
        QTest::newRow("after the last") << at(14) << "" << "";
    }

    void nowAndNext()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, current);
        QFETCH(QString, next);
        Fixture f;
        f.publish(xmltv({{"x", "X", {{"P1", at(10), at(11)}, {"P2", at(11), at(12)}, {"P3", at(12, 30), at(13)}}}}));
        // The clock moves only after publishing, so the document is loaded at the same moment it
        // was saved, whatever time the row asks about.
        f.clock.set(now);
        const Channel c = channel("X", QString("x"));
        const auto cur = f.service.currentProgram(c);
        const auto nxt = f.service.nextProgram(c);
        QCOMPARE(cur ? cur->title : QString(), current);
        QCOMPARE(nxt ? nxt->title : QString(), next);
    }

    // Lookups before any load must give empty answers rather than fail, even for a channel that
    // has both a name and a guide id.
    void nothingPublished()
    {
        TempStores stores;
        QTemporaryDir cache;
        FakeClock clock(kNow);
        EPGService service(stores.settings.get(), &clock, cache.path());
        const Channel c = channel("HRT 1", QString("hrt1.hr"));
        QVERIFY(service.programs(c).isEmpty());
        QCOMPARE(service.currentProgram(c), std::nullopt);
        QCOMPARE(service.nextProgram(c), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestEpgLookup)
#include "tst_epg_lookup.moc"

#include "GuideTestEnv.h"
#include "ui/guide/EPGTimelineViewModel.h"
#include "ui/guide/GuideMatching.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;
using namespace kalvane::guidematch;

class TstGuideMatching : public QObject
{
    Q_OBJECT

    struct Inputs
    {
        QUuid sourceId = QUuid::createUuid();
        QDateTime lastUpdate = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        QList<Channel> channels;
        QSet<QString> keys;
        QHash<QString, QString> mapping;
        EPGTimelineViewModel::Snapshot snapshot() const { return {sourceId, lastUpdate, channels, keys, mapping}; }
    };

    static bool waitIdle(EPGTimelineViewModel &vm)
    {
        return QTest::qWaitFor([&] { return !vm.isComputingChannels(); }, 5000);
    }

private slots:
    void forms_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("stripped");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("suffix stripped") << "Alpha One.hr" << "alphaonehr" << "alphaone" << "alphaonehr";
        QTest::newRow("tags anywhere") << "Sport HRvatska HD" << "sportvatska" << "sportvatska" << "sportvatska";
        QTest::newRow("tv prefix") << "TV Delta" << "tvdelta" << "delta" << "tvdelta";
        QTest::newRow("three letters kept") << "RTLHD" << "rtlhd" << "rtlhd" << "rtlhd";
        QTest::newRow("fhd before hd") << "KinoFHD" << "kinofhd" << "kino" << "kinofhd";
        QTest::newRow("digit prefix") << "Beta Klub 2" << "betaklub2" << "betaklub2" << "betaklub";
        QTest::newRow("leading digit") << "24Kitchen" << "24kitchen" << "24kitchen" << "";
        QTest::newRow("(hd) removed") << "Gamma (HD)" << "gamma" << "gamma" << "gamma";
        QTest::newRow("precomposed accent keeps base") << QString::fromUtf8("\xC4\x8C" "asa") << "casa" << "casa" << "casa";
        QTest::newRow("decomposed accent keeps base") << QString::fromUtf8("C\xCC\x8C" "asa") << "casa" << "casa" << "casa";
        QTest::newRow("wholly non-ASCII") << QString::fromUtf8("\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD1\x8B\xD0\xB9") << "" << "" << "";
    }
    void forms()
    {
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        QFETCH(QString, stripped);
        QFETCH(QString, prefix);
        QCOMPARE(normalizedEPGName(input), normalized);
        QCOMPARE(strippedEPGName(normalizedEPGName(input)), stripped);
        QCOMPARE(digitFreePrefix(input), prefix);
    }

    void hasEPG_data()
    {
        QTest::addColumn<QStringList>("guideKeys");
        QTest::addColumn<QStringList>("displayNames");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("epgId");
        QTest::addColumn<bool>("expected");
        QTest::newRow("guide id") << QStringList{"alpha.x"} << QStringList{} << "Whatever" << "alpha.x" << true;
        QTest::newRow("exact name") << QStringList{"Alpha One"} << QStringList{} << "Alpha One" << "" << true;
        QTest::newRow("country suffix stripped") << QStringList{"NovaCast.hr"} << QStringList{} << "Nova Cast" << "" << true;
        QTest::newRow("three letters not stripped") << QStringList{"RTLHD"} << QStringList{} << "RTL HD" << "" << false;
        QTest::newRow("normalised id") << QStringList{"deltaone"} << QStringList{} << "Other" << "Delta One" << true;
        QTest::newRow("display name") << QStringList{"x1"} << QStringList{"Echo Channel"} << "ECHO channel" << "" << true;
        QTest::newRow("unique digit-free prefix") << QStringList{"sierraklub1"} << QStringList{} << "Sierra Klub 3" << "" << true;
        QTest::newRow("prefix shared by two ids") << QStringList{"sierraklub1", "sierraklub2"} << QStringList{}
                                                  << "Sierra Klub 3" << "" << false;
        QTest::newRow("short prefix never") << QStringList{"abc1"} << QStringList{} << "ABC 2 HD" << "" << false;
        QTest::newRow("empty forms never match") << QStringList{QString::fromUtf8("\xD0\x9F\xD0\xB5")} << QStringList{}
                                                 << QString::fromUtf8("\xD0\x96\xD0\xB8") << "" << false;
        QTest::newRow("empty guide") << QStringList{} << QStringList{} << "Alpha" << "alpha" << false;
    }
    void hasEPG()
    {
        QFETCH(QStringList, guideKeys);
        QFETCH(QStringList, displayNames);
        QFETCH(QString, name);
        QFETCH(QString, epgId);
        QFETCH(bool, expected);
        QHash<QString, QString> mapping;
        for (int i = 0; i < displayNames.size(); ++i)
            mapping.insert(guideKeys.value(i, QStringLiteral("k%1").arg(i)), displayNames.at(i));
        const auto index = GuideIndex::build(QSet<QString>(guideKeys.begin(), guideKeys.end()), mapping);
        const Channel c = channel(name, epgId.isEmpty() ? std::nullopt : std::optional<QString>(epgId));
        QCOMPARE(guidematch::hasEPG(c, index), expected);
    }

    void allListsFiftyNamedGroupAll()
    {
        Inputs in;
        for (int i = 0; i < 120; ++i) {
            in.keys.insert(QStringLiteral("ch%1.x").arg(i));
            in.channels.append(channel(QStringLiteral("Ch %1").arg(i), QStringLiteral("ch%1.x").arg(i),
                                       i % 2 ? QStringLiteral("Sport") : QStringLiteral("News")));
        }
        in.channels.append(channel(QStringLiteral("No Guide"), std::nullopt, QStringLiteral("Sport")));
        EPGTimelineViewModel vm(nullptr, nullptr);
        vm.setSnapshotSource([&] { return in.snapshot(); });
        vm.computeChannels();
        vm.computeChannels(); // one run only
        QVERIFY(vm.isComputingChannels());
        QVERIFY(waitIdle(vm));
        QCOMPARE(vm.runsStarted(), 1);
        QCOMPARE(vm.channelsWithEPG().size(), 120);
        const auto all = vm.filteredChannels();
        QCOMPARE(all.size(), 50);
        QCOMPARE(all.first().name, QStringLiteral("Ch 0"));
        QCOMPARE(all.last().name, QStringLiteral("Ch 49"));
        vm.setSelectedCategory(QStringLiteral("Sport"));
        QCOMPARE(vm.filteredChannels().size(), 61); // every channel of the group, guide or not
        vm.setSelectedCategory(QStringLiteral("sport"));
        QCOMPARE(vm.filteredChannels().size(), 0);
    }

    void emptyGuideListsNamedGroupOnly()
    {
        Inputs in;
        in.channels = {channel("A", std::nullopt, "News"), channel("B", std::nullopt, "News")};
        EPGTimelineViewModel vm(nullptr, nullptr);
        vm.setSnapshotSource([&] { return in.snapshot(); });
        vm.computeChannels();
        QVERIFY(waitIdle(vm));
        QCOMPARE(vm.filteredChannels().size(), 0);
        vm.setSelectedCategory(QStringLiteral("News"));
        QCOMPARE(vm.filteredChannels().size(), 2);
    }

    // Results belong to the source, guide load and channel list they were made from.
    void staleResultsCountAsNone()
    {
        Inputs in;
        in.keys = {QStringLiteral("a.x")};
        in.channels = {channel("A", QStringLiteral("a.x"))};
        EPGTimelineViewModel vm(nullptr, nullptr);
        vm.setSnapshotSource([&] { return in.snapshot(); });
        vm.computeChannels();
        QVERIFY(waitIdle(vm));
        QCOMPARE(vm.filteredChannels().size(), 1);

        in.sourceId = QUuid::createUuid(); // another server
        QCOMPARE(vm.filteredChannels().size(), 0);
        QCOMPARE(vm.channelsWithEPGCount(), 0);
        vm.computeChannels();
        QVERIFY(waitIdle(vm));
        QCOMPARE(vm.filteredChannels().size(), 1);

        in.lastUpdate = in.lastUpdate.addSecs(60); // a newer guide
        QVERIFY(!vm.resultsAreCurrent());
        vm.computeChannels();
        QVERIFY(waitIdle(vm));
        vm.noteInputsChanged(); // the channel list changed
        QCOMPARE(vm.filteredChannels().size(), 0);
    }

    void requestDuringRunRerunsOnceWhenInputsChanged()
    {
        Inputs in;
        in.keys = {QStringLiteral("old.x")};
        in.channels = {channel("Old", QStringLiteral("old.x"))};
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        QSemaphore gate;
        pool.start([&] { gate.acquire(); }); // holds the worker until released
        EPGTimelineViewModel vm(nullptr, nullptr);
        vm.setThreadPool(&pool);
        vm.setSnapshotSource([&] { return in.snapshot(); });
        vm.computeChannels();
        // The server changes while the first run waits.
        in.sourceId = QUuid::createUuid();
        in.keys = {QStringLiteral("new.x")};
        in.channels = {channel("New", QStringLiteral("new.x"))};
        vm.computeChannels();
        vm.computeChannels();
        gate.release();
        QVERIFY(waitIdle(vm));
        QCOMPARE(vm.runsStarted(), 2);
        QCOMPARE(vm.filteredChannels().size(), 1);
        QCOMPARE(vm.filteredChannels().first().name, QStringLiteral("New"));

        // A request during a run over unchanged inputs adds no run.
        pool.start([&] { gate.acquire(); });
        vm.computeChannels();
        vm.computeChannels();
        gate.release();
        QVERIFY(waitIdle(vm));
        QCOMPARE(vm.runsStarted(), 3);
    }
};

QTEST_GUILESS_MAIN(TstGuideMatching)
#include "tst_guide_matching.moc"

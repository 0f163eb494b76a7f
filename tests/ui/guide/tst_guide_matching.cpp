/*
 * Checks which channels the guide lists, using small XMLTV guides written in the code.
 * EPGTimelineViewModel gets its inputs from a snapshot callback, works through them on a thread
 * pool and offers the lists once isComputingChannels() is false again. A test therefore sets the
 * callback, calls computeChannels(), waits with waitIdle() and only then reads the results. Two
 * tests also ask the guide service for the same channel's programmes, which must agree with the
 * listing. Others change the inputs behind the callback to see results expire and runs be repeated
 * or merged.
 */
#include "GuideTestEnv.h"
#include "providers/xmltv/XMLTVParser.h"
#include "ui/guide/EPGTimelineViewModel.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// A fixed instant in UTC, so the guides do not depend on the clock or time zone of the machine.
const QDateTime kAt(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

// A guide of one programme per channel id; `names` gives display names.
QByteArray guideOf(const QStringList &ids, const QHash<QString, QString> &names = {})
{
    QList<QPair<QString, QString>> channels;
    QList<GuideEntry> entries;
    for (const QString &id : ids) {
        // An id without an entry in `names` gets an empty display name.
        channels.append({id, names.value(id)});
        entries.append({id, QStringLiteral("P"), kAt, kAt.addSecs(3600)});
    }
    return xmltv(channels, entries);
}

// Goes through the real parser, so the index is built from parsed programmes and channel names
// rather than from hand-made ones.
std::shared_ptr<const GuideNameIndex> indexOf(const QByteArray &document)
{
    XMLTVParser parser;
    const XMLTVParseResult r = parser.parse(document);
    return std::make_shared<const GuideNameIndex>(r.programs, r.channelNames);
}

} // namespace

class TstGuideMatching : public QObject
{
    Q_OBJECT

    struct Inputs
    {
        // A new identity for each Inputs. Assigning another one later stands for a change of
        // server.
        QUuid sourceId = QUuid::createUuid();
        QDateTime lastUpdate = kAt;
        QList<Channel> channels;
        QSet<QString> keys;
        QHash<QString, QString> mapping;
        QHash<QString, QString> categoryNames;
        // The index of the guide made of `keys`, made again when they change.
        mutable QSet<QString> indexedKeys;
        // Mutable, with indexedKeys, because snapshot() is const yet fills them when first asked.
        mutable std::shared_ptr<const GuideNameIndex> index;
        EPGTimelineViewModel::Snapshot snapshot() const
        {
            // Only a change of `keys` makes a new index. A later change of `mapping` alone would
            // not be noticed, so it has to be set before the first snapshot.
            if (!index || indexedKeys != keys) {
                index = indexOf(guideOf(QStringList(keys.begin(), keys.end()), mapping));
                indexedKeys = keys;
            }
            return {sourceId, lastUpdate, channels, index, categoryNames};
        }
    };

    // Runs the event loop while it waits, so a finished run can report back to this thread. It
    // gives false after 5 seconds, so callers must check the result.
    static bool waitIdle(EPGTimelineViewModel &vm)
    {
        return QTest::qWaitFor([&] { return !vm.isComputingChannels(); }, 5000);
    }

private slots:
    // The guide lists a channel exactly when the guide service finds its
    // programmes: one matcher answers the listing, the rows and the cards.
    void listedExactlyWhenRowsHaveProgrammes_data()
    {
        QTest::addColumn<QStringList>("guide");   // channel ids, "id=display name" for one with a name
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("epgId");
        QTest::addColumn<bool>("listed");
        QTest::newRow("guide id") << QStringList{"alpha.x"} << "Whatever" << "alpha.x" << true;
        QTest::newRow("exact name") << QStringList{"Alpha One"} << "Alpha One" << "" << true;
        QTest::newRow("guide id with a country tag") << QStringList{"NovaCast.hr"} << "Nova Cast" << "" << true;
        // Display names match whatever their case: "ECHO channel" finds "Echo Channel".
        QTest::newRow("display name") << QStringList{"x1=Echo Channel"} << "ECHO channel" << "" << true;
        QTest::newRow("longer guide name") << QStringList{"dsc.eu=Discovery Science Europe"} << "Discovery Science"
                                           << "" << true;
        QTest::newRow("three letters") << QStringList{"RTLHD"} << "RTL HD" << "" << false;
        QTest::newRow("a shared prefix is no match") << QStringList{"sierraklub1"} << "Sierra Klub 3" << "" << false;
        // A channel's own guide id is less forgiving than a name: "Delta One" does not find
        // "deltaone".
        QTest::newRow("guide id unlike any guide id") << QStringList{"deltaone"} << "Other" << "Delta One" << false;
        QTest::newRow("empty guide") << QStringList{} << "Alpha" << "alpha" << false;
    }
    void listedExactlyWhenRowsHaveProgrammes()
    {
        QFETCH(QStringList, guide);
        QFETCH(QString, name);
        QFETCH(QString, epgId);
        QFETCH(bool, listed);
        QStringList ids;
        QHash<QString, QString> names;
        for (const QString &entry : guide) {
            // "x1=Echo Channel" gives the id "x1" and the name "Echo Channel". An entry without
            // "=" is all id.
            const QString id = entry.section(u'=', 0, 0);
            ids << id;
            if (entry.contains(u'='))
                names.insert(id, entry.section(u'=', 1));
        }
        GuideServiceEnv env(kAt);
        env.load(guideOf(ids, names));
        QVERIFY(env.service.isReady());
        // An empty column means a channel with no guide id at all, not one whose id is an empty
        // string.
        const Channel c = channel(name, epgId.isEmpty() ? std::nullopt : std::optional<QString>(epgId));

        EPGTimelineViewModel vm(nullptr, &env.service);
        vm.setSnapshotSource([&] {
            // The index is the service's own, so the listing and programs() below are asked about
            // the same loaded guide.
            return EPGTimelineViewModel::Snapshot{{}, env.service.lastUpdateValue(), {c}, env.service.nameIndex(), {}};
        });
        vm.computeChannels();
        QVERIFY(waitIdle(vm));
        QCOMPARE(vm.channelsWithEPG().size(), listed ? 1 : 0);
        QCOMPARE(!env.service.programs(c).isEmpty(), listed);
    }

    // A guide channel all of whose programmes were dropped is no guide
    // channel: a channel pointing at it is not listed.
    void guideChannelWithoutProgrammesIsNotListed()
    {
        // The programme has a start but no stop and is dropped, while its channel stays declared.
        // The test's channel fits it by id and by name, so only the lack of programmes can keep it
        // out of the list.
        const QByteArray doc = "<tv><channel id=\"open.x\"><display-name>Open</display-name></channel>"
                               "<programme start=\"202603011000 +0000\" channel=\"open.x\"><title>T</title>"
                               "</programme></tv>";
        GuideServiceEnv env(kAt);
        env.load(doc);
        const Channel c = channel(QStringLiteral("Open"), QStringLiteral("open.x"));
        EPGTimelineViewModel vm(nullptr, &env.service);
        vm.setSnapshotSource([&] {
            return EPGTimelineViewModel::Snapshot{{}, env.service.lastUpdateValue(), {c}, env.service.nameIndex(), {}};
        });
        vm.computeChannels();
        QVERIFY(waitIdle(vm));
        QCOMPARE(vm.channelsWithEPG().size(), 0);
        QVERIFY(env.service.programs(c).isEmpty());
    }

    // Groups by identity: all, the favourites, a live category by id (and,
    // for older callers, by name).
    void groups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("names");
        // C has no guide id and is missing here, yet it appears under the favourites and under
        // Sport: only the group "All" asks for a guide.
        QTest::newRow("all: those with a guide") << "All" << QStringList{"A", "B", "D"};
        QTest::newRow("favourites") << "favorites" << QStringList{"B", "C"};
        QTest::newRow("category by id") << "7f1b0c9e-0000-4000-8000-000000000001" << QStringList{"C", "D"};
        QTest::newRow("category by name") << "Sport" << QStringList{"C", "D"};
        QTest::newRow("unknown id") << "7f1b0c9e-0000-4000-8000-00000000ffff" << QStringList{};
        // The group is known by the fixed word "All" in every language, so a translated word finds
        // nothing.
        QTest::newRow("translated all is no group") << "Sve" << QStringList{};
    }
    void groups()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, names);
        Inputs in;
        in.keys = {QStringLiteral("a.x"), QStringLiteral("b.x"), QStringLiteral("d.x")};
        in.channels = {channel("A", QStringLiteral("a.x"), "News"), channel("B", QStringLiteral("b.x"), "News"),
                       channel("C", std::nullopt, "Sport"), channel("D", QStringLiteral("d.x"), "Sport")};
        in.channels[1].isFavorite = true;
        in.channels[2].isFavorite = true;
        in.categoryNames = {{QStringLiteral("7f1b0c9e-0000-4000-8000-000000000001"), QStringLiteral("Sport")},
                            {QStringLiteral("7f1b0c9e-0000-4000-8000-000000000002"), QStringLiteral("News")}};
        // No guide service is passed: the lists are made from the snapshot alone.
        EPGTimelineViewModel vm(nullptr, nullptr);
        vm.setSnapshotSource([&] { return in.snapshot(); });
        vm.setSelectedCategory(group);
        vm.computeChannels();
        QVERIFY(waitIdle(vm));
        QStringList got;
        for (const Channel &c : vm.filteredChannels())
            got << c.name;
        QCOMPARE(got, names);
    }

    void allListsFiftyNamedGroupAll()
    {
        Inputs in;
        // Odd numbers go to Sport and even ones to News, 60 each. With the channel without a guide
        // added below, Sport has 61.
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
        // "All" stops at 50 of the 120, in the order of the channel list. A named group is not
        // cut, as the 61 below show.
        QCOMPARE(all.size(), 50);
        QCOMPARE(all.first().name, QStringLiteral("Ch 0"));
        QCOMPARE(all.last().name, QStringLiteral("Ch 49"));
        vm.setSelectedCategory(QStringLiteral("Sport"));
        QCOMPARE(vm.filteredChannels().size(), 61); // every channel of the group, guide or not
        // Category names are compared with their case, so "sport" is not "Sport".
        vm.setSelectedCategory(QStringLiteral("sport"));
        QCOMPARE(vm.filteredChannels().size(), 0);
    }

    void emptyGuideListsNamedGroupOnly()
    {
        Inputs in;
        // With no keys the guide is empty, so "All" has nothing to show while a named group still
        // lists both of its channels.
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

        // The callback holds `in` by reference, so the old results count as none at once, before
        // any new run.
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
        // Nothing in the snapshot's inputs differs here, so this call alone is what makes the
        // results expire.
        vm.noteInputsChanged(); // the channel list changed
        QCOMPARE(vm.filteredChannels().size(), 0);
    }

    void requestDuringRunRerunsOnceWhenInputsChanged()
    {
        Inputs in;
        in.keys = {QStringLiteral("old.x")};
        in.channels = {channel("Old", QStringLiteral("old.x"))};
        QThreadPool pool;
        // With a single thread, the job below that waits at the gate keeps the first run queued
        // until the test lets it go.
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
        // Both requests come during the first run and after the change. They are merged into one
        // further run, which makes two in all, and the final list is the new server's.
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

// The movie metadata store against a loopback Xtream server answering
// get_vod_info: single and batched requests, failures, and a new source
// arriving while requests are in flight.
#include "sources/VodEnrichmentStore.h"
#include "support/FixtureServer.h"
#include "support/TestUtil.h"

#include <algorithm>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

// Lets a Reply pass through a test data column: failuresStoreTheEmptyEntry_data() fills it and
// QFETCH reads it back by meta type. The macro has to stand outside any namespace, hence the fully
// qualified name.
Q_DECLARE_METATYPE(kalvane::test::Reply)

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The server's default answer for a movie. A missing file aborts the run, because an empty body
// would be stored as an empty entry and look like a fault of the store.
QByteArray vodInfo()
{
    QFile f(dataPath(QStringLiteral("xtream/vod_info.json")));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing vod_info.json");
    return f.readAll();
}

// Both ends are included: ids(1, 5) gives "1" to "5" in numeric order, the order requestedIds()
// returns, so the two can be compared directly.
QStringList ids(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

class TestVodEnrichmentStore : public QObject
{
    Q_OBJECT

private:
    FixtureServer *server = nullptr;
    QNetworkAccessManager *network = nullptr;
    VodEnrichmentStore *store = nullptr;
    // Read by the route handler as each request arrives, so a change in the middle of a test
    // applies to the requests that follow.
    int delayMs = 0;
    QHash<QString, Reply> special; // by vod_id

    // In the order of their ids: the requests of one batch go out side by
    // side and may reach the server in any order on a busy machine.
    QStringList requestedIds() const
    {
        QStringList out;
        for (const auto &r : server->requestsTo(QStringLiteral("/player_api.php")))
            out << r.queryValue(QStringLiteral("vod_id"));
        // Compared as numbers, because as strings "10" would come before "2" and the list would no
        // longer equal ids(1, 10).
        std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        return out;
    }

private slots:
    // QtTest calls this before every test function and every data row, so no test sees entries or
    // recorded requests of another. The server must listen before its base URL goes into the
    // credentials.
    void init()
    {
        delayMs = 0;
        special.clear();
        server = new FixtureServer;
        QVERIFY(server->listen());
        // Captures this rather than values, so a test can fill special or set delayMs after
        // init(). The reply is a copy, so the delay set on it leaves the map alone, but it
        // replaces a delay given in special.
        server->route(QStringLiteral("/player_api.php"), [this](const RecordedRequest &r) {
            Reply reply = special.value(r.queryValue(QStringLiteral("vod_id")), Reply::json(vodInfo()));
            reply.delayMs = delayMs;
            return reply;
        });
        network = new QNetworkAccessManager;
        store = new VodEnrichmentStore;
        store->setNetworkAccessManager(network);
        // The space and the ampersand are deliberate: left unescaped, the & in "p&ss" would end
        // the password and start another query item. singleRequestStoresTheEntry() checks that
        // both arrive whole.
        store->setCredentials(VodEnrichmentStore::Credentials{"demo user", "p&ss", server->baseUrl()});
        // The waits in the batch tests are chosen against this 50 ms pause; changing it means
        // checking them again.
        store->setBatchPauseMs(50);
    }

    void cleanup()
    {
        // The store was handed the network manager's pointer, so it goes first and the manager
        // after it.
        delete store;
        delete network;
        delete server;
    }

    void singleRequestStoresTheEntry()
    {
        QSignalSpy entries(store, &EnrichmentLookup::entryChanged);
        QVERIFY(store->request(QStringLiteral("501")));
        // No event loop has run since request(), so the reply cannot have been handled yet and the
        // id has to be in flight.
        QVERIFY(store->activeFetches().contains(QStringLiteral("501")));
        QTRY_VERIFY(store->contains(QStringLiteral("501")));
        const VodEnrichment *e = store->entry(QStringLiteral("501"));
        QCOMPARE(e->genres, (QStringList{"Drama", "Thriller", "Crime"}));
        QCOMPARE(e->description, QStringLiteral("A story."));
        QVERIFY(store->activeFetches().isEmpty());
        QCOMPARE(entries.count(), 1);
        QCOMPARE(entries.at(0).at(0).toString(), QStringLiteral("501"));
        // Sorted, unlike the entry's own genres, which keep the order of the reply: Drama,
        // Thriller, Crime there, Crime, Drama, Thriller here.
        QCOMPARE(store->allGenres(), (QStringList{"Crime", "Drama", "Thriller"}));

        const RecordedRequest r = server->lastRequest();
        QCOMPARE(r.queryValue("action"), QStringLiteral("get_vod_info"));
        QCOMPARE(r.queryValue("vod_id"), QStringLiteral("501"));
        QCOMPARE(r.queryValue("username"), QStringLiteral("demo user"));
        QCOMPARE(r.queryValue("password"), QStringLiteral("p&ss"));
    }

    void aMovieIsRequestedOnce()
    {
        delayMs = 100;
        QVERIFY(store->request(QStringLiteral("7")));
        QVERIFY(!store->request(QStringLiteral("7"))); // in flight
        QTRY_VERIFY(store->contains(QStringLiteral("7")));
        QVERIFY(!store->request(QStringLiteral("7"))); // present
        QVERIFY(!store->request(QString()));            // no stream id
        // Gives a second request, if one had gone out, time to reach the server before the count.
        QTest::qWait(50);
        QCOMPARE(server->requestCount(QStringLiteral("/player_api.php")), 1);
    }

    void failuresStoreTheEmptyEntry_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("404") << Reply::notFound();
        QTest::newRow("html page") << Reply::html("<html><body>Maintenance</body></html>");
        // A lambda called on the spot, so that truncateAfter can be set inside the row expression.
        // The body starts as good JSON and breaks off.
        QTest::newRow("truncated") << [] {
            Reply r = Reply::json(vodInfo());
            r.truncateAfter = 20;
            return r;
        }();
        // Valid JSON with the wrong types: parsing succeeds, so only a check of the members' types
        // can turn it into an empty entry.
        QTest::newRow("not the expected shape") << Reply::json(R"({"info": 42, "movie_data": "x"})");
        QTest::newRow("empty body") << Reply::json("");
    }

    // A failure is stored as a default entry instead of being left out. contains() then holds,
    // which ends the wait and makes a later request() for the id return false.
    void failuresStoreTheEmptyEntry()
    {
        QFETCH(Reply, reply);
        special.insert(QStringLiteral("9"), reply);
        QVERIFY(store->request(QStringLiteral("9")));
        QTRY_VERIFY(store->contains(QStringLiteral("9")));
        QCOMPARE(*store->entry(QStringLiteral("9")), VodEnrichment{});
        QVERIFY(store->activeFetches().isEmpty());
        // Not asked again until the store is cleared.
        QVERIFY(!store->request(QStringLiteral("9")));
        QCOMPARE(server->requestCount(QStringLiteral("/player_api.php")), 1);
        QVERIFY(store->allGenres().isEmpty());
    }

    void nothingIsSentWithoutAUsableRequest_data()
    {
        QTest::addColumn<QString>("streamId");
        QTest::addColumn<bool>("xtreamSource");
        QTest::newRow("id that is no integer") << "abc" << true;
        QTest::newRow("fractional id") << "12.5" << true;
        QTest::newRow("portal or playlist source") << "12" << false;
    }

    void nothingIsSentWithoutAUsableRequest()
    {
        QFETCH(QString, streamId);
        QFETCH(bool, xtreamSource);
        // "12" is a good id, so in this row only the empty credentials can hold the request back.
        if (!xtreamSource)
            store->setCredentials(VodEnrichmentStore::Credentials{}); // what a non-Xtream source yields
        store->request(streamId);
        // The outcome is the same empty entry a failed reply leaves, so callers need not tell the
        // two cases apart.
        QTRY_VERIFY(store->contains(streamId));
        QCOMPARE(*store->entry(streamId), VodEnrichment{});
        QVERIFY(store->activeFetches().isEmpty());
        QTest::qWait(30);
        QCOMPARE(server->requestCount(), 0);
    }

    void twelveMissingMoviesGoInBatchesOfFive()
    {
        // Twelve ids go out as 5, 5 and 2. With replies after 120 ms and a pause of 50 ms, the
        // second batch leaves about 170 ms after the first.
        delayMs = 120;
        int maxInFlight = 0;
        // Samples the number of active fetches at each request the server receives and keeps the
        // highest.
        connect(server, &FixtureServer::requestReceived, this,
                [&] { maxInFlight = std::max(maxInFlight, int(store->activeFetches().size())); });
        QSignalSpy fetching(store, &VodEnrichmentStore::batchFetchingChanged);
        store->fetchMissing(ids(1, 12));
        QVERIFY(store->isBatchFetching());

        QTRY_COMPARE(server->requestCount(), 5);
        // 60 ms is longer than the 50 ms pause but shorter than the 120 ms delay, so a pause
        // counted from sending instead of from the last reply would show up here.
        QTest::qWait(60); // the first five are still unanswered: nothing more goes out
        QCOMPARE(requestedIds(), ids(1, 5));
        QTRY_COMPARE(server->requestCount(), 10);
        QCOMPARE(requestedIds(), ids(1, 10));
        QTRY_COMPARE(server->requestCount(), 12);
        QCOMPARE(requestedIds(), ids(1, 12));
        QVERIFY(store->isBatchFetching()); // until the pause after the last batch
        QTRY_VERIFY(!store->isBatchFetching());
        QCOMPARE(store->count(), 12);
        // One signal for the start and one for the end; the steps between batches are silent.
        QCOMPARE(fetching.count(), 2);
        QVERIFY(maxInFlight <= VodEnrichmentStore::kBatchSize);
        QCOMPARE(maxInFlight, 5);
    }

    void batchSkipsWhatIsPresentOrInFlight()
    {
        // Keeps "3" unanswered while fetchMissing() picks its ids. Of 1 to 4, "2" is present and
        // "3" is in flight, which leaves "1" and "4" for the batch.
        delayMs = 80;
        store->setEntry(QStringLiteral("2"), VodEnrichment{{"Kept"}, "kept"});
        QVERIFY(store->request(QStringLiteral("3"))); // a single request, under way
        store->fetchMissing(ids(1, 4));
        QTRY_VERIFY(!store->isBatchFetching());
        QCOMPARE(store->entry(QStringLiteral("2"))->genres, QStringList{"Kept"});
        // "3" belongs to no batch, so the end of the batch does not show that its reply has
        // arrived.
        QTRY_VERIFY(store->contains(QStringLiteral("3")));
        QStringList sent = requestedIds();
        sent.sort();
        QCOMPARE(sent, (QStringList{"1", "3", "4"}));
    }

    void fetchMissingDoesNothingWhenRunningOrComplete()
    {
        // Nothing missing (or nothing with an id): no batch at all.
        store->setEntry(QStringLiteral("1"), {});
        QSignalSpy fetching(store, &VodEnrichmentStore::batchFetchingChanged);
        // "1" holds only an empty entry, yet counts as present; the null id is dropped.
        store->fetchMissing({QStringLiteral("1"), QString()});
        QVERIFY(!store->isBatchFetching());
        QCOMPARE(fetching.count(), 0);

        delayMs = 80;
        store->fetchMissing(ids(10, 11));
        // The second list is not queued either: 20 and 21 are still unsent after the first batch
        // has ended.
        store->fetchMissing(ids(20, 21)); // ignored while the first runs
        QTRY_VERIFY(!store->isBatchFetching());
        QCOMPARE(requestedIds(), ids(10, 11));
    }

    void clearStopsTheBatchAndDropsLateReplies()
    {
        delayMs = 150;
        QSignalSpy cleared(store, &EnrichmentLookup::cleared);
        store->fetchMissing(ids(1, 12));
        QTRY_COMPARE(server->requestCount(), 5);
        // Sent outside the batch, so clear() has to drop both kinds. It also accounts for the
        // count of six: five from the batch and this one.
        store->request(QStringLiteral("99")); // a single request of the old source
        QTRY_COMPARE(server->requestCount(), 6);
        const quint64 before = store->generation();
        store->clear();
        QCOMPARE(cleared.count(), 1);
        QVERIFY(store->generation() > before);
        QVERIFY(!store->isBatchFetching());
        QVERIFY(store->activeFetches().isEmpty());

        // Replies are due after 150 ms and the next batch 50 ms later, so a batch that had
        // survived would have pushed the count past six by now.
        QTest::qWait(400); // past every reply and pause
        QCOMPARE(server->requestCount(), 6);
        QCOMPARE(store->count(), 0); // nothing of the old source lands in the new map
        QVERIFY(!store->isBatchFetching());

        // Not marked as done: the new source asks again.
        delayMs = 0;
        QVERIFY(store->request(QStringLiteral("1")));
        QTRY_VERIFY(store->contains(QStringLiteral("1")));
        QCOMPARE(store->entry(QStringLiteral("1"))->description, QStringLiteral("A story."));
    }

    void allGenres_data()
    {
        QTest::addColumn<QList<QStringList>>("entries");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty store") << QList<QStringList>{} << QStringList{};
        QTest::newRow("duplicates dropped, sorted")
            << QList<QStringList>{{"Drama"}, {"Action", "Action", "Comedy"}} << QStringList{"Action", "Comedy", "Drama"};
        // Order goes by character code, where capitals precede small letters, so "Zombie" comes
        // before "action".
        QTest::newRow("case-sensitive order") << QList<QStringList>{{"action"}, {"Zombie"}}
                                              << QStringList{"Zombie", "action"};
        QTest::newRow("entries without genres") << QList<QStringList>{{}, {"Noir"}} << QStringList{"Noir"};
    }

    void allGenres()
    {
        QFETCH(QList<QStringList>, entries);
        QFETCH(QStringList, expected);
        // The list position serves as id, so the second loop replaces these same entries instead
        // of adding new ones.
        for (int i = 0; i < entries.size(); ++i)
            store->setEntry(QString::number(i), VodEnrichment{entries[i], {}});
        QCOMPARE(store->allGenres(), expected);
        // A replaced entry takes its genres back.
        for (int i = 0; i < entries.size(); ++i)
            store->setEntry(QString::number(i), VodEnrichment{});
        QVERIFY(store->allGenres().isEmpty());
    }
};

QTEST_MAIN(TestVodEnrichmentStore)
#include "tst_vod_enrichment_store.moc"

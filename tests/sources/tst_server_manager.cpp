#include "app/LanguageManager.h"
#include "SourcesFixtures.h"

#include "providers/http/UrlHelpers.h"
#include "app/AwaitSignal.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QCoro/QCoroTimer>

using namespace kalvane;
using namespace kalvane::test;

namespace {

QByteArray recordJson(const QString &id, const QString &name, const QString &type, const QString &extra = {})
{
    return QStringLiteral("{\"id\":\"%1\",\"name\":\"%2\",\"type\":\"%3\",\"url\":\"http://h\"%4}")
        .arg(id, name, type, extra)
        .toUtf8();
}

const QString kA = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
const QString kB = QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002");
const QString kC = QStringLiteral("CCCCCCCC-0000-0000-0000-000000000003");

// The address the add sheet stores for a picked playlist file.
QString fileAddress(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QJsonArray storedList(SettingsStore *store)
{
    return QJsonDocument::fromJson(store->stringValue(ServerManager::serversKey).value_or(QString()).toUtf8()).array();
}

// A secret service that answers no read until told to.
class HeldSecretStore final : public QObject, public SecretStore
{
    Q_OBJECT
public:
    int pending = 0;
    QCoro::Task<Result> read(QString) override
    {
        ++pending;
        co_await signalOrGone(this, &HeldSecretStore::released);
        --pending;
        co_return Result{Status::NotFound, {}, {}};
    }
    QCoro::Task<Result> write(QString, QByteArray) override { co_return Result{}; }
    QCoro::Task<Result> remove(QString) override { co_return Result{}; }
signals:
    void released();
};

// A secret service that takes a moment over each write and notes how many
// run at once, and whether two ever ran on one account together.
class SlowSecretStore final : public SecretStore
{
public:
    int running = 0;
    int most = 0;
    bool overlapped = false;
    QSet<QString> busy;
    QHash<QString, QByteArray> items;
    QCoro::Task<Result> read(QString) override { co_return Result{Status::NotFound, {}, {}}; }
    QCoro::Task<Result> write(QString account, QByteArray data) override
    {
        begin(account);
        co_await QCoro::sleepFor(std::chrono::milliseconds(4));
        end(account);
        items.insert(account, data);
        co_return Result{};
    }
    QCoro::Task<Result> remove(QString account) override
    {
        begin(account);
        co_await QCoro::sleepFor(std::chrono::milliseconds(4));
        end(account);
        items.remove(account);
        co_return Result{};
    }

private:
    void begin(const QString &account)
    {
        most = std::max(most, ++running);
        overlapped = overlapped || busy.contains(account);
        busy.insert(account);
    }
    void end(const QString &account)
    {
        --running;
        busy.remove(account);
    }
};

} // namespace

class TestServerManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These tests check the Croatian texts of the messages.
        kalvane::LanguageManager::shared()->setLanguage(QStringLiteral("hr"));
    }
    void firstLaunchIsEmpty();
    void loadsWithPerRecordFallback_data();
    void loadsWithPerRecordFallback();
    void manyUnreadableRecords();
    void recordsPastTheLimitStayStored();
    void migratesOlderStoreIntoSecretStore();
    void keepsClearPasswordsWhileSecretStoreIsUnavailable();
    void migratingManyPasswordsIsLinear();
    void secretWritesRunAFewAtATimeInOrder();
    void savesWhileManyWritesWaitStayQuick();
    void unreadableSecretIsReportedNotTakenAsNoPassword();
    void passwordsRoundTripAndClearedOnesStayCleared();
    void deleteRemovesRecordAndSecret();
    void playlistAddressWithCredentialsIsASecret_data();
    void playlistAddressWithCredentialsIsASecret();
    void secretsTypedWithoutSecretStoreStayInMemory();
    void connectSwitchesSourceFlagsAndLoads();
    void connectLeavesOnlyTheLatestConnected();
    void connectAnywayMakesTheServerTheOnlyConnectedOne();
    void failedProbeChangesNothing();
    void missingCredentialsAfterPassingProbe();
    void autoConnectChoosesOneCandidate();
    void autoConnectIsSingleFlight();
    void waitsEndWhenTheRegistryGoes();
    void expiryFetchClearsWhatTheProviderNoLongerSends();
    void addHandlesDefaultAndAvailability();
    void updateKeepsTheStoredConnectedFlag();
    void testRunProgressAndSkipWindow();
    void testRunSurvivesListChangesAndIsSingleFlight();
    void probeTimesOut();
    void probesOfEachKind();
    void localPlaylistFileConnects();
    void localPlaylistFileIsChecked_data();
    void localPlaylistFileIsChecked();
    void fileAddressOfOtherKindsIsNoPlaylistFile();
    void singleOperationsWaitForASlowServer_data();
    void singleOperationsWaitForASlowServer();
    void probeTellsWhatCameBack_data();
    void probeTellsWhatCameBack();
    void singleTestRecordsItsOneProbe();
    void availableCountFollowsTheList();
    void unreadableListIsKeptAside_data();
    void unreadableListIsKeptAside();
    void sourceSecretFollowsTheSource();
};

void TestServerManager::firstLaunchIsEmpty()
{
    Registry r;
    QVERIFY(r.servers->servers().isEmpty());
    QCOMPARE(r.servers->availableServers(), 0);
    QVERIFY(!r.servers->hasConnectedServer());
    QVERIFY(!r.store()->contains(ServerManager::serversKey));
    r.servers->saveServers();
    QCOMPARE(r.store()->stringValue(ServerManager::serversKey)->trimmed(), QStringLiteral("[\n]"));
    QVERIFY(storedList(r.store()).isEmpty());
}

void TestServerManager::loadsWithPerRecordFallback_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("available");

    QTest::newRow("one unknown type") << QByteArray("[" + recordJson(kA, "A", "M3U URL") + ","
                                                    + recordJson(kB, "B", "Xtream") + ","
                                                    + recordJson(kC, "C", "M3U URL", ",\"isAvailable\":false") + "]")
                                      << QStringList{"A", "C"} << false << 1;
    QTest::newRow("object, not array") << QByteArray(recordJson(kA, "A", "M3U URL")) << QStringList{} << false << 0;
    QTest::newRow("not JSON") << QByteArray("[{oops") << QStringList{} << false << 0;
    QTest::newRow("connected record") << QByteArray("[" + recordJson(kA, "A", "M3U URL", ",\"isConnected\":true") + "]")
                                      << QStringList{"A"} << true << 1;
}

void TestServerManager::loadsWithPerRecordFallback()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, names);
    QFETCH(bool, connected);
    QFETCH(int, available);
    Registry r([&](SettingsStore *s, MemorySecretStore *) { s->setValue(ServerManager::serversKey, QString::fromUtf8(stored)); });
    QStringList got;
    for (const Server &s : r.servers->servers())
        got << s.name;
    QCOMPARE(got, names);
    QCOMPARE(r.servers->hasConnectedServer(), connected);
    QCOMPARE(r.servers->availableServers(), available);
    // Loading never rewrites the store: unreadable data stays until the next save.
    QCOMPARE(r.store()->stringValue(ServerManager::serversKey)->toUtf8(), stored);
}

void TestServerManager::manyUnreadableRecords()
{
    // A damaged list of 200,000 records, two of them good: read without an
    // exception per record, only up to a cap, and the raw list kept aside.
    QByteArray stored = "[" + recordJson(kA, "A", "M3U URL") + ",";
    for (int i = 0; i < 200000; ++i)
        stored += "{\"id\":" + QByteArray::number(i) + "},";
    stored += recordJson(kB, "B", "M3U URL") + "]";
    Registry r([&](SettingsStore *s, MemorySecretStore *) { s->setValue(ServerManager::serversKey, QString::fromUtf8(stored)); });
    QStringList got;
    for (const Server &s : r.servers->servers())
        got << s.name;
    QCOMPARE(got, QStringList{"A"}); // B lies past the cap
    QCOMPARE(r.store()->stringValue(QString::fromLatin1(ServerManager::serversKey) + ".unreadable")->toUtf8(), stored);
    QCOMPARE(r.store()->stringValue(ServerManager::serversKey)->toUtf8(), stored);
}

void TestServerManager::recordsPastTheLimitStayStored()
{
    // A list longer than the app loads: the first records load, the rest is
    // neither decoded nor lost, and goes back into the store after ours.
    const qsizetype limit = ServerManager::maxStoredServers;
    QByteArray stored = "[\n";
    for (qsizetype i = 0; i < limit; ++i) {
        const QString id = QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).toString(QUuid::WithoutBraces).toUpper();
        stored += "    " + recordJson(id, "S" + QString::number(i), "M3U URL") + ",\n";
    }
    const QByteArray rest = "{\"bogus\": [1, \"]}\\\"\"]},\n    7,\n    "
        + recordJson(kC, "Past", "M3U URL", ",\"note\":\"a, b]\"");
    stored += "    " + rest + "\n]\n";
    Registry r([&](SettingsStore *s, MemorySecretStore *) { s->setValue(ServerManager::serversKey, QString::fromUtf8(stored)); });
    QCOMPARE(r.servers->servers().size(), limit);
    QCOMPARE(r.servers->servers().last().name, QStringLiteral("S%1").arg(limit - 1));
    QCOMPARE(r.servers->unloadedServerCount(), 3);
    QCOMPARE(r.servers->unloadedServersNotice(),
             LanguageManager::shared()->format(QStringLiteral("servers.unloaded_past_limit"), {3, limit}));
    QVERIFY(r.servers->unloadedServersNotice().contains(QLatin1String("3")));
    // Nothing was unreadable among the records read: nothing set aside.
    QVERIFY(!r.store()->contains(QString::fromLatin1(ServerManager::serversKey) + ".unreadable"));

    // An edit saves ours, then the rest byte for byte.
    r.servers->deleteServer(r.servers->servers().first().id);
    const QByteArray saved = r.store()->stringValue(ServerManager::serversKey)->toUtf8();
    QVERIFY(saved.endsWith(",\n    " + rest + "\n]\n"));
    const QJsonArray all = QJsonDocument::fromJson(saved).array();
    QCOMPARE(all.size(), limit - 1 + 3);
    QCOMPARE(all.at(0).toObject().value("name").toString(), QStringLiteral("S1"));
    QCOMPARE(all.at(limit - 2).toObject().value("name").toString(), QStringLiteral("S%1").arg(limit - 1));
    QCOMPARE(all.at(limit).toInt(), 7);
    QCOMPARE(all.at(limit + 1).toObject().value("note").toString(), QStringLiteral("a, b]"));
}

void TestServerManager::migratesOlderStoreIntoSecretStore()
{
    const QByteArray v2 = "[" + recordJson(kA, "A", "Xtream Codes", ",\"username\":\"u\",\"password\":\"pa/ss\"") + ","
        + recordJson(kB, "B", "M3U URL") + "]";
    Registry r([&](SettingsStore *s, MemorySecretStore *) { s->setValue(ServerManager::oldServersKey, QString::fromUtf8(v2)); });
    QCOMPARE(r.servers->servers().size(), 2);
    QCOMPARE(r.servers->servers()[0].password.value_or(QString()), QStringLiteral("pa/ss"));
    await(r.servers->flushSecrets());
    QVERIFY(!r.store()->contains(ServerManager::oldServersKey));
    const QJsonArray stored = storedList(r.store());
    QCOMPARE(stored.size(), 2);
    QVERIFY(!stored[0].toObject().contains("password"));
    QCOMPARE(r.stores.secrets.rawValue(ServerManager::passwordAccount(*uuidFromText(kA))), QByteArray("pa/ss"));
    QVERIFY(r.servers->secretStoreError().isEmpty());

    // After a restart the record finds its password again.
    auto reopened = r.stores.reopen();
    ServerManager again(reopened.get(), &r.stores.secrets, r.settings.get(), nullptr, &r.network, &r.clock);
    await(again.waitUntilReady());
    QCOMPARE(again.servers()[0].password.value_or(QString()), QStringLiteral("pa/ss"));
    QVERIFY(!again.servers()[1].password);
}

void TestServerManager::keepsClearPasswordsWhileSecretStoreIsUnavailable()
{
    const QByteArray v3 = "[" + recordJson(kA, "A", "Xtream Codes", ",\"username\":\"u\",\"password\":\"pw\"") + "]";
    Registry r([&](SettingsStore *s, MemorySecretStore *secrets) {
        s->setValue(ServerManager::serversKey, QString::fromUtf8(v3));
        secrets->setUnavailable(true);
    });
    await(r.servers->flushSecrets());
    QVERIFY(!r.servers->secretStoreError().isEmpty());
    // Not moved, so not dropped either.
    QCOMPARE(storedList(r.store())[0].toObject().value("password").toString(), QStringLiteral("pw"));

    r.stores.secrets.setUnavailable(false);
    r.servers->saveServers();
    await(r.servers->flushSecrets());
    QVERIFY(!storedList(r.store())[0].toObject().contains("password"));
    QCOMPARE(r.stores.secrets.rawValue(ServerManager::passwordAccount(*uuidFromText(kA))), QByteArray("pw"));
    QVERIFY(r.servers->secretStoreError().isEmpty());
}

// `count` Xtream records of the oldest stored form, passwords in clear.
static QByteArray xtreamRecordsWithPasswords(int count)
{
    QByteArray v3 = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            v3 += ',';
        const QString id = QUuid::createUuidV5(QUuid(kA), QString::number(i)).toString(QUuid::WithoutBraces).toUpper();
        v3 += recordJson(id, QStringLiteral("S%1").arg(i), "Xtream Codes",
                         QStringLiteral(",\"username\":\"u%1\",\"password\":\"pw%1\"").arg(i));
    }
    v3 += "]";
    return v3;
}

void TestServerManager::migratingManyPasswordsIsLinear()
{
    // A secret store that answers at once must not turn each stored password
    // into one more nested save: the largest list we read, all passwords in clear.
    const int count = 10000;
    const QByteArray v3 = xtreamRecordsWithPasswords(count);
    QElapsedTimer t;
    t.start();
    Registry r([&](SettingsStore *s, MemorySecretStore *) { s->setValue(ServerManager::serversKey, QString::fromUtf8(v3)); });
    await(r.servers->flushSecrets());
    const qint64 ms = t.elapsed();
    QVERIFY2(ms < 10000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    QCOMPARE(r.servers->servers().size(), count);
    QCOMPARE(r.stores.secrets.count(), count);
    const QString file = r.store()->stringValue(ServerManager::serversKey).value_or(QString());
    QVERIFY(!file.contains(QStringLiteral("\"password\"")));
    QCOMPARE(r.stores.secrets.rawValue(ServerManager::passwordAccount(r.servers->servers().last().id)),
             QByteArray("pw9999"));
}

// An import hands the secret service a batch of writes: a few run at once,
// never two on one account, and the newest password of a server lands last,
// in its own item, its entry gone from the import's item.
void TestServerManager::secretWritesRunAFewAtATimeInOrder()
{
    Registry r;
    SlowSecretStore slow;
    ServerManager servers(r.store(), &slow, r.settings.get(), nullptr, &r.network, &r.clock);
    servers.setTestPauseMs(0);
    servers.setSecretsInFlight(4);
    servers.setPasswordBatchSize(10);
    QList<Server> list;
    for (int i = 0; i < 60; ++i) {
        Server s = xtreamServer(QStringLiteral("S%1").arg(i), QStringLiteral("http://127.0.0.1:9"), r.clock.now());
        s.password = QStringLiteral("pw%1").arg(i);
        list << s;
    }
    const Server first = list.first();
    auto adding = servers.addServers(list, {});
    QVERIFY(servers.pendingSecretCount() > 4);
    // The first server's password changes twice while its first write may still run.
    Server changed = first;
    changed.password = QStringLiteral("second");
    auto second = servers.updateServer(changed);
    changed.password = QStringLiteral("third");
    auto third = servers.updateServer(changed);
    await(std::move(adding));
    (void)await(std::move(second));
    (void)await(std::move(third));
    // The edits' saves were gathered with the import's checks.
    QVERIFY(waitFor([&] { return servers.pendingSecretCount() == 0; }, 20000));
    await(servers.flushSecrets());
    QCOMPARE(slow.most, 4);
    QVERIFY(!slow.overlapped);
    QVERIFY2(slow.items.size() == 6 + 1, qPrintable(QStringList(slow.items.keys()).join(" "))); // six items of ten, and the edited one's own
    QCOMPARE(slow.items.value(ServerManager::passwordAccount(first.id)), QByteArray("third"));
    QVERIFY(servers.passwordBatchOf(first.id).isEmpty());
    const QJsonObject lastBatch =
        QJsonDocument::fromJson(slow.items.value(servers.passwordBatchOf(list.last().id))).object();
    QCOMPARE(lastBatch.value(uuidText(list.last().id)).toString(), QStringLiteral("pw59"));
    const QJsonObject firstBatch = QJsonDocument::fromJson(slow.items.value(servers.passwordBatchOf(list[1].id))).object();
    QCOMPARE(firstBatch.size(), 9);
    QVERIFY(!firstBatch.contains(uuidText(first.id)));
    QVERIFY(!r.store()->stringValue(ServerManager::serversKey)->contains(QStringLiteral("pw59")));
}

void TestServerManager::savesWhileManyWritesWaitStayQuick()
{
    // A busy keyring holds a large list's passwords for minutes; every save
    // meanwhile queues the whole list again. That costs a look-up per
    // server, and what is queued or on its way is not sent twice.
    const int count = 10000; // the most that load
    const QByteArray v3 = xtreamRecordsWithPasswords(count);
    Registry r;
    r.store()->setValue(ServerManager::serversKey, QString::fromUtf8(v3));
    GatedSecretStore keyring;
    ServerManager servers(r.store(), &keyring, r.settings.get(), nullptr, &r.network, &r.clock);
    const auto drain = qScopeGuard([&] {
        keyring.letThrough(1 << 30);
        waitFor([&] { return servers.pendingSecretCount() == 0; }, 60000);
    });
    QCOMPARE(servers.pendingSecretCount(), count);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 5; ++i)
        servers.saveServers();
    const qint64 ms = t.elapsed();
    QVERIFY2(ms < 5000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    QCOMPARE(servers.pendingSecretCount(), count);

    keyring.letThrough(count);
    QVERIFY(waitFor([&] { return servers.pendingSecretCount() == 0; }, 60000));
    QCOMPARE(keyring.items.size(), count);
    for (auto it = keyring.writes.cbegin(); it != keyring.writes.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    await(servers.flushSecrets());
    QVERIFY(!r.store()->stringValue(ServerManager::serversKey)->contains(QStringLiteral("\"password\"")));
}

void TestServerManager::unreadableSecretIsReportedNotTakenAsNoPassword()
{
    const QByteArray v3 = "[" + recordJson(kA, "A", "Xtream Codes", ",\"username\":\"u\"") + "]";
    const QString account = ServerManager::passwordAccount(*uuidFromText(kA));
    Registry r([&](SettingsStore *s, MemorySecretStore *secrets) {
        s->setValue(ServerManager::serversKey, QString::fromUtf8(v3));
        secrets->setRawValue(account, "kept");
        secrets->setUnavailable(true);
    });
    await(r.servers->waitUntilReady());
    QVERIFY(!r.servers->servers()[0].password);
    QVERIFY(!r.servers->secretStoreError().isEmpty());
    // A save meanwhile must not delete the item it could not read.
    r.servers->setDefaultServer(*uuidFromText(kA));
    await(r.servers->flushSecrets());
    QVERIFY(r.stores.secrets.contains(account));
}

void TestServerManager::passwordsRoundTripAndClearedOnesStayCleared()
{
    XtreamFixture fx;
    Registry r;
    Server s = xtreamServer("X", fx.baseUrl(), r.clock.now());
    await(r.servers->addServer(s));
    await(r.servers->flushSecrets());
    const QString account = ServerManager::passwordAccount(s.id);
    QCOMPARE(r.stores.secrets.rawValue(account), QByteArray("secret"));
    QVERIFY(!r.store()->stringValue(ServerManager::serversKey)->contains("secret"));

    s.password.reset();
    await(r.servers->updateServer(s));
    await(r.servers->flushSecrets());
    QVERIFY(!r.stores.secrets.contains(account));
}

void TestServerManager::playlistAddressWithCredentialsIsASecret_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("secret");
    QTest::newRow("query password") << "http://iptv.example:8080/get.php?username=bob&password=hunter2&type=m3u"
                                    << true;
    QTest::newRow("user info") << "http://bob:hunter2@iptv.example/list.m3u" << true;
    QTest::newRow("token") << "https://iptv.example/list.m3u?token=hunter2" << true;
    QTest::newRow("plain address") << "http://iptv.example/hunter2.m3u" << false;
}

void TestServerManager::playlistAddressWithCredentialsIsASecret()
{
    QFETCH(QString, address);
    QFETCH(bool, secret);
    // An older file held the address in clear.
    const QByteArray v3 = "[" + recordJson(kA, "P", "M3U URL", QStringLiteral(",\"m3uURL\":\"%1\"").arg(address))
                                    .replace("\"url\":\"http://h\"", QStringLiteral("\"url\":\"%1\"").arg(address).toUtf8())
        + "]";
    Registry r([&](SettingsStore *s, MemorySecretStore *) { s->setValue(ServerManager::serversKey, QString::fromUtf8(v3)); });
    await(r.servers->waitUntilReady());
    await(r.servers->flushSecrets());
    const QString account = ServerManager::passwordAccount(*uuidFromText(kA));
    const QString file = r.store()->stringValue(ServerManager::serversKey).value_or(QString());
    QCOMPARE(file.contains(QStringLiteral("hunter2")), !secret);
    QCOMPARE(r.stores.secrets.contains(account), secret);
    if (secret) {
        QCOMPARE(r.stores.secrets.rawValue(account), address.toUtf8());
        const QJsonObject record = storedList(r.store())[0].toObject();
        QCOMPARE(record.value("m3uURL").toString(), redactUrl(address));
        QCOMPARE(record.value("url").toString(), redactUrl(address));
        QVERIFY(!record.contains("password"));
    }
    // In use, the address is whole.
    QCOMPARE(r.servers->servers()[0].m3uURL.value_or(QString()), address);

    // After a restart the masked record finds its address again.
    auto reopened = r.stores.reopen();
    ServerManager again(reopened.get(), &r.stores.secrets, r.settings.get(), nullptr, &r.network, &r.clock);
    await(again.waitUntilReady());
    QCOMPARE(again.servers()[0].m3uURL.value_or(QString()), address);
    QCOMPARE(again.servers()[0].url, address);

    // Unreadable secret store: the clear address stays in the file until the secret is stored.
    if (secret) {
        Registry down([&](SettingsStore *s, MemorySecretStore *secrets) {
            s->setValue(ServerManager::serversKey, QString::fromUtf8(v3));
            secrets->setUnavailable(true);
        });
        await(down.servers->flushSecrets());
        QVERIFY(down.store()->stringValue(ServerManager::serversKey)->contains(QStringLiteral("hunter2")));
    }
}

void TestServerManager::secretsTypedWithoutSecretStoreStayInMemory()
{
    // No secret store: what the user types is used in this run and written
    // nowhere; after a restart the record asks for it again.
    XtreamFixture fx;
    const QString address = QStringLiteral("http://127.0.0.1:9/get.php?username=u&password=secretpw&type=m3u");
    Registry r([](SettingsStore *, MemorySecretStore *secrets) { secrets->setUnavailable(true); });
    Server x = xtreamServer(QStringLiteral("X"), fx.baseUrl(), r.clock.now());
    x.password = QStringLiteral("xtreampw");
    Server m = m3uServer(QStringLiteral("P"), address, r.clock.now());
    m.url = address;
    QVERIFY(await(r.servers->addServer(x)));
    QVERIFY(await(r.servers->addServer(m)));
    await(r.servers->flushSecrets());
    QVERIFY(!r.servers->secretStoreError().isEmpty());
    QCOMPARE(r.servers->server(x.id)->password.value_or(QString()), QStringLiteral("xtreampw"));
    QCOMPARE(r.servers->server(m.id)->m3uURL.value_or(QString()), address);
    QVERIFY(r.store()->sync());
    auto noSecretOnDisk = [&] {
        const QStringList files = QDir(r.stores.dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(!files.isEmpty());
        for (const QString &name : files) {
            QFile f(r.stores.dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains("secretpw") && !bytes.contains("xtreampw"), qPrintable(name));
            QVERIFY2(!bytes.contains("\"password\""), qPrintable(name));
        }
    };
    noSecretOnDisk();
    if (QTest::currentTestFailed())
        return;
    const QJsonArray stored = storedList(r.store());
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].toObject().value("m3uURL").toString(), redactUrl(address));

    // Restart without a secret store: both cards ask for the password.
    auto reopened = r.stores.reopen();
    ServerManager again(reopened.get(), &r.stores.secrets, r.settings.get(), r.sources.get(), &r.network, &r.clock);
    await(again.waitUntilReady());
    QVERIFY(!again.server(x.id)->password);
    QCOMPARE(again.server(m.id)->m3uURL.value_or(QString()), redactUrl(address));
    for (const QUuid &id : {x.id, m.id}) {
        QVERIFY(again.lastProbe(id));
        QCOMPARE(again.lastProbe(id)->kind, ProbeResult::Kind::passwordNotKept);
    }
    // Connecting asks nobody with the masked address and says the same.
    QVERIFY(!await(again.connect(*again.server(m.id))));
    QCOMPARE(again.lastProbe(m.id)->kind, ProbeResult::Kind::passwordNotKept);
    QVERIFY(!again.server(m.id)->isAvailable);
    QVERIFY(!await(again.connect(*again.server(x.id))));
    QCOMPARE(again.lastProbe(x.id)->kind, ProbeResult::Kind::passwordNotKept);

    // Edit: the password typed again connects, and stays out of the file.
    Server edited = *again.server(x.id);
    edited.password = QStringLiteral("xtreampw");
    QVERIFY(await(again.updateServer(edited)));
    QVERIFY(await(again.connect(*again.server(x.id))));
    Server playlist = *again.server(m.id);
    playlist.url = address;
    playlist.m3uURL = address;
    await(again.updateServer(playlist));
    QCOMPARE(again.server(m.id)->m3uURL.value_or(QString()), address);
    QCOMPARE(again.lastProbe(m.id)->kind, ProbeResult::Kind::noAnswer);
    await(again.flushSecrets());
    QVERIFY(reopened->sync());
    noSecretOnDisk();
}

void TestServerManager::deleteRemovesRecordAndSecret()
{
    XtreamFixture fx;
    Registry r;
    Server s = xtreamServer("X", fx.baseUrl(), r.clock.now());
    QVERIFY(await(r.servers->connect(s)));
    QVERIFY(r.servers->hasConnectedServer());
    await(r.servers->flushSecrets());
    QVERIFY(r.stores.secrets.contains(ServerManager::passwordAccount(s.id)));

    r.servers->deleteServer(s.id);
    await(r.servers->flushSecrets());
    QVERIFY(r.servers->servers().isEmpty());
    QVERIFY(!r.servers->hasConnectedServer());
    QVERIFY(!r.stores.secrets.contains(ServerManager::passwordAccount(s.id)));
    QCOMPARE(r.store()->stringValue(ServerManager::lastConnectedKey).value(), uuidText(s.id));
    QVERIFY(!r.servers->lastConnectedServer());
}

void TestServerManager::connectSwitchesSourceFlagsAndLoads()
{
    XtreamFixture fx;
    Registry r;
    QSignalSpy selection(r.servers.get(), &ServerManager::showingServerSelectionChanged);
    r.servers->setShowingServerSelection(true);
    r.servers->setUserDidManualDisconnect(true);
    const QString hostPort = fx.baseUrl().mid(7); // no scheme
    Server s = xtreamServer("X", hostPort, r.clock.now());
    QVERIFY(await(r.servers->connect(s)));

    QVERIFY(!r.servers->userDidManualDisconnect());
    QVERIFY(!r.servers->showingServerSelection());
    QVERIFY(r.servers->hasConnectedServer());
    QCOMPARE(r.servers->servers().size(), 1); // appended when not in the list
    const Server stored = r.servers->servers()[0];
    QVERIFY(stored.isConnected && stored.isAvailable);
    QCOMPARE(stored.lastTested, double(r.clock.now().toMSecsSinceEpoch()) / 1000.0);
    QCOMPARE(r.store()->stringValue(ServerManager::lastConnectedKey).value(), uuidText(s.id));
    QCOMPARE(r.servers->lastConnectedServer()->id, s.id);

    const auto source = r.sources->currentSource();
    QVERIFY(source);
    QCOMPARE(source->type.asXtream()->serverURL, fx.baseUrl());
    QVERIFY(waitFor([&] { return r.sources->channels().size() == 4 && r.sources->loadingStatus() == "Spremno!"; }));
    // The probe went to the player API with the account as query values.
    const auto probes = fx.server.requestsTo("/player_api.php");
    QVERIFY(!probes.isEmpty());
    QCOMPARE(probes.first().queryValue("username"), QStringLiteral("demo"));
    // The account data arrives a moment later.
    QVERIFY(waitFor([&] { return r.servers->servers()[0].expiryDate.has_value(); }));
    QCOMPARE(r.servers->servers()[0].expiryDate->toSecsSinceEpoch(), qint64(1893456000));
    QCOMPARE(r.servers->servers()[0].maxConnections.value_or(QString()), QStringLiteral("2"));
    QVERIFY(r.servers->servers()[0].isTrial);
}

void TestServerManager::connectLeavesOnlyTheLatestConnected()
{
    XtreamFixture fx;
    Registry r;
    Server a = xtreamServer("A", fx.baseUrl(), r.clock.now());
    fx.server.route("/list.m3u", Reply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://h/1.ts\n"));
    Server b = m3uServer("B", fx.baseUrl() + "/list.m3u", r.clock.now());
    QVERIFY(await(r.servers->connect(a)));
    QVERIFY(await(r.servers->connect(b)));
    QCOMPARE(r.servers->servers().size(), 2);
    QVERIFY(!r.servers->server(a.id)->isConnected);
    QVERIFY(r.servers->server(b.id)->isConnected);
    QCOMPARE(r.store()->stringValue(ServerManager::lastConnectedKey).value(), uuidText(b.id));
    QVERIFY(r.sources->currentSource()->type.asM3U());
}

void TestServerManager::connectAnywayMakesTheServerTheOnlyConnectedOne()
{
    XtreamFixture fx;
    Registry r;
    Server a = xtreamServer("A", fx.baseUrl(), r.clock.now());
    QVERIFY(await(r.servers->connect(a)));
    Server b = m3uServer("B", QStringLiteral("http://127.0.0.1:9/none.m3u"), r.clock.now());
    QVERIFY(await(r.servers->connectAnyway(b)));
    QVERIFY(!r.servers->server(a.id)->isConnected);
    QVERIFY(r.servers->server(b.id)->isConnected);
    QVERIFY(r.servers->hasConnectedServer());
    QCOMPARE(r.sources->currentSource()->type.asM3U()->url, QStringLiteral("http://127.0.0.1:9/none.m3u"));
}

void TestServerManager::failedProbeChangesNothing()
{
    Registry r;
    r.servers->setUserDidManualDisconnect(true);
    Server s = m3uServer("M", QStringLiteral("http://127.0.0.1:9/x.m3u"), r.clock.now());
    QVERIFY(!await(r.servers->connect(s)));
    QVERIFY(!r.servers->userDidManualDisconnect());
    QVERIFY(r.servers->servers().isEmpty());
    QVERIFY(!r.sources->currentSource());
    QVERIFY(!r.store()->contains(ServerManager::lastConnectedKey));
}

void TestServerManager::missingCredentialsAfterPassingProbe()
{
    FixtureServer portal;
    QVERIFY(portal.listen());
    portal.setFallback([](const RecordedRequest &) { return Reply::json("{}"); });
    Registry r;
    Server s = Server::create("S", ServerType::stalker, QString(), r.clock.now());
    s.portalURL = portal.baseUrl() + "/stalker_portal/c/";
    try {
        await(r.servers->connect(s));
        QFAIL("expected missing credentials");
    } catch (const ServerError &e) {
        QCOMPARE(e.kind(), ServerError::Kind::missingCredentials);
        QCOMPARE(e.description(), L(QStringLiteral("error.servers.missing_credentials")));
    }
    QVERIFY(r.servers->servers().isEmpty());
    QVERIFY(!r.sources->currentSource());
    // The probe asked the normalised portal's first handshake path.
    QCOMPARE(portal.requests().size(), 1);
    QCOMPARE(portal.requests()[0].path, QStringLiteral("/stalker_portal/server/load.php"));
}

void TestServerManager::autoConnectChoosesOneCandidate()
{
    XtreamFixture fx;
    Registry r;
    QVERIFY(!await(r.servers->autoConnect())); // empty list

    Server dead = m3uServer("Dead", QStringLiteral("http://127.0.0.1:9/x.m3u"), r.clock.now());
    Server live = xtreamServer("Live", fx.baseUrl(), r.clock.now());
    await(r.servers->addServer(dead));
    await(r.servers->addServer(live));
    QVERIFY(r.servers->server(dead.id)->isDefault); // the first server added became default
    QVERIFY(waitFor([&] { return r.servers->server(live.id)->expiryDate.has_value(); }));

    r.servers->setUserDidManualDisconnect(true);
    fx.server.clearRequests();
    QVERIFY(!await(r.servers->autoConnect()));
    QCOMPARE(fx.server.requests().size(), 0);

    // Remembered server gone, default unreachable: only that one is tried.
    r.servers->setUserDidManualDisconnect(false);
    r.store()->setValue(ServerManager::lastConnectedKey, QStringLiteral("99999999-0000-0000-0000-000000000000"));
    QVERIFY(!await(r.servers->autoConnect()));
    QCOMPARE(fx.server.requests().size(), 0);

    r.servers->saveLastConnectedServer(r.servers->servers()[1]);
    QVERIFY(await(r.servers->autoConnect()));
    QVERIFY(r.servers->server(live.id)->isConnected);
}

// The lead's scene starts one auto-connect and the start screen may start another.
class CountingServerManager : public ServerManager
{
public:
    using ServerManager::ServerManager;
    int runs = 0;

protected:
    QCoro::Task<bool> runAutoConnect() override
    {
        ++runs;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return true;
    }
};

void TestServerManager::autoConnectIsSingleFlight()
{
    Registry r;
    CountingServerManager m(r.store(), &r.stores.secrets, r.settings.get(), r.sources.get(), &r.network, &r.clock);
    bool first = false;
    bool second = false;
    auto a = [&]() -> QCoro::Task<void> { first = co_await m.autoConnect(); };
    auto b = [&]() -> QCoro::Task<void> { second = co_await m.autoConnect(); };
    auto ta = a();
    auto tb = b();
    QVERIFY(waitFor([&] { return first && second; }));
    QCOMPARE(m.runs, 1);
}

void TestServerManager::waitsEndWhenTheRegistryGoes()
{
    // An auto-connect waiting for the passwords, and the waits queued behind
    // it, end when the registry goes first: nothing will wake them later.
    Registry r;
    HeldSecretStore held;
    r.store()->setValue(ServerManager::serversKey,
                        QString::fromUtf8("[" + recordJson(kA, "A", "Xtream Codes", ",\"username\":\"u\"") + "]"));
    auto *m = new ServerManager(r.store(), &held, r.settings.get(), r.sources.get(), &r.network, &r.clock);
    QVERIFY(held.pending > 0);
    std::optional<bool> first;
    std::optional<bool> second;
    auto run = [](ServerManager *servers, std::optional<bool> *out) -> QCoro::Task<void> {
        *out = co_await servers->autoConnect();
    };
    auto ta = run(m, &first);
    auto tb = run(m, &second);
    QTest::qWait(20);
    QVERIFY(!first && !second);
    delete m;
    QCOMPARE(first, std::optional(false));
    QCOMPARE(second, std::optional(false));
    // The read that outlived it finds it gone and ends too.
    emit held.released();
    QCOMPARE(held.pending, 0);
}

void TestServerManager::expiryFetchClearsWhatTheProviderNoLongerSends()
{
    XtreamFixture fx;
    fx.overrides.insert("", R"({"user_info":{"username":"demo","status":"Active","auth":1}})");
    Registry r;
    Server s = xtreamServer("X", fx.baseUrl(), r.clock.now());
    s.expiryDate = r.clock.now().addDays(3);
    s.maxConnections = "5";
    s.isTrial = true;
    QVERIFY(await(r.servers->addServer(s)));
    QVERIFY(waitFor([&] { return !r.servers->server(s.id)->expiryDate; }));
    QVERIFY(!r.servers->server(s.id)->maxConnections);
    QVERIFY(!r.servers->server(s.id)->isTrial);

    // Other kinds ask nothing.
    fx.server.clearRequests();
    Server m = m3uServer("M", fx.baseUrl() + "/list.m3u", r.clock.now());
    await(r.servers->fetchExpiryInfo(m));
    QCOMPARE(fx.server.requests().size(), 0);
}

void TestServerManager::addHandlesDefaultAndAvailability()
{
    XtreamFixture fx;
    Registry r;
    Server first = xtreamServer("First", fx.baseUrl(), r.clock.now());
    QVERIFY(await(r.servers->addServer(first)));
    QVERIFY(r.servers->server(first.id)->isDefault);
    QCOMPARE(r.servers->availableServers(), 1);

    Server dead = m3uServer("Dead", QStringLiteral("http://127.0.0.1:9/x.m3u"), r.clock.now());
    QVERIFY(await(r.servers->addServer(dead)));
    QCOMPARE(r.servers->servers().size(), 2);
    QVERIFY(!r.servers->server(dead.id)->isAvailable);
    QVERIFY(r.servers->server(dead.id)->lastTested > 0);
    QCOMPARE(r.servers->availableServers(), 1);
    QVERIFY(r.servers->server(first.id)->isDefault);

    Server third = xtreamServer("Third", fx.baseUrl(), r.clock.now());
    third.isDefault = true;
    QVERIFY(await(r.servers->addServer(third)));
    QVERIFY(!r.servers->server(first.id)->isDefault);
    QVERIFY(r.servers->server(third.id)->isDefault);
    QCOMPARE(r.servers->availableServers(), 2);
    QCOMPARE(storedList(r.store()).size(), 3);
}

void TestServerManager::updateKeepsTheStoredConnectedFlag()
{
    XtreamFixture fx;
    Registry r;
    Server a = xtreamServer("A", fx.baseUrl(), r.clock.now());
    Server b = xtreamServer("B", fx.baseUrl(), r.clock.now());
    await(r.servers->addServer(a));
    await(r.servers->addServer(b));
    QVERIFY(await(r.servers->connect(a)));
    QVERIFY(waitFor([&] { return r.servers->server(a.id)->expiryDate.has_value(); }));

    // Editing the connected server: its flags and account data survive, and
    // while the probe runs it counts as not available.
    Server edited = *r.servers->server(a.id);
    edited.password = QStringLiteral("new");
    edited.expiryDate.reset();
    edited.isConnected = false;
    fx.delays.insert("", 300);
    bool done = false;
    bool result = false;
    auto run = [&]() -> QCoro::Task<void> { result = co_await r.servers->updateServer(edited); done = true; };
    auto t = run();
    QVERIFY(!r.servers->server(a.id)->isAvailable);
    QCOMPARE(r.servers->server(a.id)->lastTested, 0.0);
    QVERIFY(r.servers->server(a.id)->isConnected);
    QVERIFY(waitFor([&] { return done; }));
    QVERIFY(result);
    QVERIFY(r.servers->server(a.id)->isConnected);
    QVERIFY(r.servers->server(a.id)->expiryDate);
    QCOMPARE(r.servers->server(a.id)->password.value_or(QString()), QStringLiteral("new"));
    fx.delays.clear();

    // A passing re-probe of a server that is not connected leaves it so.
    Server other = *r.servers->server(b.id);
    other.name = QStringLiteral("B2");
    QVERIFY(await(r.servers->updateServer(other)));
    QVERIFY(!r.servers->server(b.id)->isConnected);
    QVERIFY(r.servers->server(a.id)->isConnected);
    QCOMPARE(r.servers->server(b.id)->name, QStringLiteral("B2"));

    // Turning the default off leaves no default at all.
    Server noDefault = *r.servers->server(a.id);
    noDefault.isDefault = false;
    await(r.servers->updateServer(noDefault));
    QVERIFY(!r.servers->defaultServer());

    // A failing re-probe clears the flag.
    Server broken = *r.servers->server(a.id);
    broken.url = QStringLiteral("http://127.0.0.1:9");
    QVERIFY(!await(r.servers->updateServer(broken)));
    QVERIFY(!r.servers->server(a.id)->isConnected);
    QVERIFY(!r.servers->hasConnectedServer());

    // An update of a record that vanished adds nothing.
    Server ghost = xtreamServer("Ghost", fx.baseUrl(), r.clock.now());
    QVERIFY(await(r.servers->updateServer(ghost)));
    QVERIFY(!r.servers->server(ghost.id));
}

void TestServerManager::testRunProgressAndSkipWindow()
{
    XtreamFixture fx;
    Registry r;
    QList<Server> list;
    Server recent = xtreamServer("Recent", fx.baseUrl(), r.clock.now());
    recent.lastTested = double(r.clock.now().toMSecsSinceEpoch()) / 1000.0 - 10;
    recent.isAvailable = true;
    Server future = m3uServer("Future", QStringLiteral("http://127.0.0.1:9/x"), r.clock.now());
    future.lastTested = double(r.clock.now().toMSecsSinceEpoch()) / 1000.0 + 1000;
    future.isAvailable = false;
    Server never = xtreamServer("Never", fx.baseUrl(), r.clock.now());
    for (const Server &s : {recent, future, never})
        list.append(s);
    QJsonArray array;
    for (const Server &s : list)
        array.append(s.toJson(true));
    r.store()->setValue(ServerManager::serversKey, QString::fromUtf8(QJsonDocument(array).toJson()));
    r.servers->loadServers();
    QCOMPARE(r.servers->servers().size(), 3);

    QList<double> progress;
    connect(r.servers.get(), &ServerManager::testProgressChanged, this, [&] { progress << r.servers->testProgress(); });
    fx.server.clearRequests();
    await(r.servers->testAllServers(false));
    QCOMPARE(fx.server.requestCount(), 1); // only the never-tested one
    QCOMPARE(progress, (QList<double>{0.0, 1.0 / 3, 2.0 / 3, 1.0}));
    QCOMPARE(r.servers->availableServers(), 2);
    QVERIFY(r.servers->lastTestTime());
    QVERIFY(!r.servers->isLoadingTests());
    QCOMPARE(r.notifier.posted.size(), 1);
    QVERIFY(r.notifier.posted[0].body.contains("2"));

    fx.server.clearRequests();
    await(r.servers->testAllServers(true));
    QCOMPARE(fx.server.requestCount(), 2);
    QVERIFY(!r.servers->server(future.id)->isAvailable);

    // Empty list: nothing but the two resets.
    Registry empty;
    await(empty.servers->testAllServers(true));
    QVERIFY(!empty.servers->lastTestTime());
    QCOMPARE(empty.servers->testProgress(), 0.0);
    QVERIFY(empty.notifier.posted.isEmpty());
}

void TestServerManager::testRunSurvivesListChangesAndIsSingleFlight()
{
    XtreamFixture fx;
    fx.delays.insert("", 100);
    Registry r;
    QList<Server> added;
    for (int i = 0; i < 3; ++i) {
        Server s = xtreamServer(QStringLiteral("S%1").arg(i), fx.baseUrl(), r.clock.now());
        await(r.servers->addServer(s));
        added << s;
    }
    QVERIFY(waitFor([&] {
        for (const Server &s : r.servers->servers()) {
            if (!s.expiryDate)
                return false;
        }
        return true;
    }));
    double maxProgress = 0;
    connect(r.servers.get(), &ServerManager::testProgressChanged, this,
            [&] { maxProgress = std::max(maxProgress, r.servers->testProgress()); });
    bool firstDone = false;
    bool secondDone = false;
    fx.server.clearRequests();
    auto first = [&]() -> QCoro::Task<void> { co_await r.servers->testAllServers(true); firstDone = true; };
    auto second = [&]() -> QCoro::Task<void> { co_await r.servers->testAllServers(true); secondDone = true; };
    auto t1 = first();
    auto t2 = second();
    // Two servers go away while the first is being probed.
    QVERIFY(waitFor([&] { return fx.server.requestCount() >= 1; }));
    r.servers->deleteServer(added[1].id);
    r.servers->deleteServer(added[2].id);
    QVERIFY(waitFor([&] { return firstDone && secondDone; }));
    QCOMPARE(fx.server.requestCount(), 3); // one run, over the copy
    QCOMPARE(maxProgress, 1.0);
    QCOMPARE(r.servers->testProgress(), 1.0);
    QCOMPARE(r.servers->servers().size(), 1);
}

void TestServerManager::probeTimesOut()
{
    FixtureServer slow;
    QVERIFY(slow.listen());
    slow.setFallback([](const RecordedRequest &) {
        Reply reply = Reply::json("{}");
        reply.stall = true;
        return reply;
    });
    Registry r;
    r.servers->setTimeoutUnitMs(100); // "1 s" lasts 100 ms here
    r.settings->setTestTimeout(1);
    Server s = xtreamServer("Slow", slow.baseUrl(), r.clock.now());
    s.isAvailable = true;
    QJsonArray array{s.toJson(true)};
    r.store()->setValue(ServerManager::serversKey, QString::fromUtf8(QJsonDocument(array).toJson()));
    r.servers->loadServers();
    QElapsedTimer timer;
    timer.start();
    await(r.servers->testAllServers(true));
    QVERIFY(timer.elapsed() < 3000);
    QVERIFY(!r.servers->server(s.id)->isAvailable);
}

void TestServerManager::probesOfEachKind()
{
    FixtureServer fx;
    QVERIFY(fx.listen());
    fx.route("/server/load.php", Reply::json("{}"));
    fx.route("/list.m3u", Reply::text("#EXTM3U\n"));
    Registry r;

    Server portal = Server::create("P", ServerType::stalker, QString(), r.clock.now());
    portal.portalURL = fx.baseUrl() + "/c/";
    QVERIFY(await(r.servers->testServer(portal)));
    QCOMPARE(fx.requests().size(), 2); // 404 on the first path, 200 on the second
    QCOMPARE(fx.requests()[1].rawQuery, QByteArray("type=stb&action=handshake"));

    fx.clearRequests();
    QVERIFY(await(r.servers->testServer(m3uServer("M", fx.baseUrl() + "/list.m3u", r.clock.now()))));
    QVERIFY(!await(r.servers->testServer(m3uServer("M", fx.baseUrl() + "/missing.m3u", r.clock.now()))));
    QCOMPARE(fx.requests().size(), 2);
    // 200 with an error page or binary data is no playlist.
    fx.route("/page", Reply::html("<html><body>Suspended</body></html>"));
    fx.route("/blob", Reply::text(QByteArray("\x1f\x8b\x08\x00", 4), "application/octet-stream"));
    fx.route("/bare.m3u", Reply::text("#EXTINF:-1,One\nhttp://h/1.ts\n"));
    QVERIFY(!await(r.servers->testServer(m3uServer("M", fx.baseUrl() + "/page", r.clock.now()))));
    QVERIFY(!await(r.servers->testServer(m3uServer("M", fx.baseUrl() + "/blob", r.clock.now()))));
    QVERIFY(await(r.servers->testServer(m3uServer("M", fx.baseUrl() + "/bare.m3u", r.clock.now()))));
    fx.clearRequests();
    QVERIFY(!await(r.servers->testServer(m3uServer("M", QStringLiteral("no url at all"), r.clock.now()))));
    QVERIFY(!await(r.servers->testServer(m3uServer("M", QStringLiteral("file:///etc/passwd"), r.clock.now()))));
    Server noPassword = xtreamServer("X", fx.baseUrl(), r.clock.now());
    noPassword.password.reset();
    QVERIFY(!await(r.servers->testServer(noPassword)));
    QCOMPARE(fx.requests().size(), 0);

    // Credentials travel percent-encoded.
    Server odd = xtreamServer("X", fx.baseUrl(), r.clock.now());
    odd.password = QStringLiteral("a&b+c=d#e");
    await(r.servers->testServer(odd));
    QCOMPARE(fx.lastRequest().path, QStringLiteral("/player_api.php"));
    QCOMPARE(fx.lastRequest().queryValue("password"), QStringLiteral("a&b+c=d#e"));
}

void TestServerManager::localPlaylistFileConnects()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("my list #1.m3u"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF" + readData(QStringLiteral("playlist.m3u")));
    file.close();

    Registry r;
    const Server picked = m3uServer("Mine", fileAddress(path), r.clock.now());
    QVERIFY(await(r.servers->addServer(picked)));
    QVERIFY(r.servers->server(picked.id)->isAvailable);
    QVERIFY(await(r.servers->testServer(picked)));

    QVERIFY(await(r.servers->connect(*r.servers->server(picked.id))));
    QVERIFY(r.servers->server(picked.id)->isConnected);
    const auto source = r.sources->currentSource();
    QVERIFY(source && source->type.asM3UFile());
    QCOMPARE(source->type.asM3UFile()->path, path);
    QVERIFY(waitFor([&] { return r.sources->channels().size() == 3; }));
    QCOMPARE(r.sources->channels()[0].name, QStringLiteral("HRT 1"));

    // Gone from disk: no longer available, and connecting refuses it.
    QVERIFY(QFile::remove(path));
    QVERIFY(!await(r.servers->testServer(picked)));
    QVERIFY(!await(r.servers->connect(picked)));
}

void TestServerManager::localPlaylistFileIsChecked_data()
{
    QTest::addColumn<QByteArray>("content"); // null: nothing written
    QTest::addColumn<QString>("address");   // "%1" stands for the file's path
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("fileSource");

    const QString local = QStringLiteral("file://%1");
    QTest::newRow("header") << QByteArray("#EXTM3U\n") << local << true << true;
    QTest::newRow("blank lines, lower case") << QByteArray("\r\n  #extm3u\n") << local << true << true;
    QTest::newRow("localhost") << QByteArray("#EXTM3U\n") << QStringLiteral("file://localhost%1") << true << true;
    QTest::newRow("no header") << QByteArray("<html>#EXTM3U</html>") << local << false << true;
    QTest::newRow("empty") << QByteArray("") << local << false << true;
    QTest::newRow("missing") << QByteArray() << local << false << true;
    QTest::newRow("other host") << QByteArray("#EXTM3U\n") << QStringLiteral("file://elsewhere%1") << false << false;
    QTest::newRow("relative") << QByteArray("#EXTM3U\n") << QStringLiteral("file:list.m3u") << false << false;
}

void TestServerManager::localPlaylistFileIsChecked()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, address);
    QFETCH(bool, available);
    QFETCH(bool, fileSource);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.m3u"));
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Registry r;
    const Server s = m3uServer("F", address.contains("%1") ? address.arg(path) : address, r.clock.now());
    QCOMPARE(await(r.servers->testServer(s)), available);
    const auto source = ServerManager::makeSource(s, r.clock.now());
    QVERIFY(source);
    QCOMPARE(bool(source->type.asM3UFile()), fileSource);
    if (fileSource)
        QCOMPARE(source->type.asM3UFile()->path, path);
}

void TestServerManager::fileAddressOfOtherKindsIsNoPlaylistFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.m3u"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n");
    file.close();
    Registry r;
    const QString address = fileAddress(path);

    Server xtream = xtreamServer("X", address, r.clock.now());
    xtream.m3uURL = address;
    Server stalker = Server::create("S", ServerType::stalker, address, r.clock.now());
    stalker.portalURL = address;
    stalker.macAddress = QStringLiteral("00:1A:79:00:00:01");
    stalker.m3uURL = address;
    for (const Server &s : {xtream, stalker}) {
        QVERIFY(!ServerManager::localPlaylistPath(s));
        QVERIFY(!await(r.servers->testServer(s)));
        const auto source = ServerManager::makeSource(s, r.clock.now());
        QVERIFY(source && !source->type.asM3UFile());
    }
}

void TestServerManager::singleOperationsWaitForASlowServer_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("stalls"); // never answers (else answers after 1.5 s)
    for (const char *op : {"test", "connect", "add", "update"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, slow").arg(op))) << QString::fromLatin1(op) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, silent").arg(op))) << QString::fromLatin1(op) << true;
    }
}

void TestServerManager::singleOperationsWaitForASlowServer()
{
    // The test limit (1 s here) is for whole-list runs: a server that needs
    // longer is connected, added and saved; only one that never answers is
    // given up, after the far longer ceiling.
    QFETCH(QString, operation);
    QFETCH(bool, stalls);
    FixtureServer slow;
    QVERIFY(slow.listen());
    Reply reply = Reply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n");
    reply.delayMs = 1500;
    reply.stall = stalls;
    slow.route("/list.m3u", reply);
    Registry r;
    r.settings->setTestTimeout(1);
    r.servers->setSingleProbeLimitMs(stalls ? 800 : 10000);
    Server s = m3uServer("Slow", slow.baseUrl() + "/list.m3u", r.clock.now());
    if (operation == QLatin1String("update")) {
        // Stored as available and connected before the edit.
        s.isAvailable = true;
        s.isConnected = true;
        r.store()->setValue(ServerManager::serversKey,
                            QString::fromUtf8(QJsonDocument(QJsonArray{s.toJson(true)}).toJson()));
        r.servers->loadServers();
    }

    QElapsedTimer timer;
    timer.start();
    bool ok = !stalls;
    if (operation == QLatin1String("test"))
        ok = await(r.servers->testServer(s));
    else if (operation == QLatin1String("connect"))
        ok = await(r.servers->connect(s));
    else if (operation == QLatin1String("add"))
        ok = await(r.servers->addServer(s)) && r.servers->server(s.id)->isAvailable;
    else
        ok = await(r.servers->updateServer(s));
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(ok, !stalls);
    QVERIFY2(elapsed < (stalls ? 5000 : 9000), qPrintable(QString::number(elapsed)));
    if (operation == QLatin1String("connect"))
        QCOMPARE(r.sources->currentSource().has_value(), !stalls);
    if (operation == QLatin1String("add") || operation == QLatin1String("update")) {
        QCOMPARE(r.servers->server(s.id)->isAvailable, !stalls);
        if (stalls)
            QCOMPARE(r.servers->lastProbe(s.id)->kind, ProbeResult::Kind::noAnswer);
    }
    if (!stalls && operation == QLatin1String("add")) {
        // A whole-list run keeps its limit: the same server fails it.
        await(r.servers->testAllServers(true));
        QVERIFY(!r.servers->server(s.id)->isAvailable);
    }
}

void TestServerManager::probeTellsWhatCameBack_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer"); // "json:…", "html", "junk", "status:N", "closed", "file:…", "nofile"
    QTest::addColumn<int>("expected");  // ProbeResult::Kind
    QTest::addColumn<int>("status");

    using K = ProbeResult::Kind;
    // Panels answer a wrong login with HTTP 200 and "auth" 0, in more than one shape.
    QTest::newRow("xtream auth 0") << "xtream" << R"(json:{"user_info":{"auth":0}})" << int(K::refused) << 0;
    QTest::newRow("xtream auth \"0\"") << "xtream" << R"(json:{"user_info":{"auth":"0","status":"Disabled"}})"
                                       << int(K::refused) << 0;
    QTest::newRow("xtream auth 0 at the top") << "xtream" << R"(json:{"auth":0})" << int(K::refused) << 0;
    QTest::newRow("xtream auth 0 in a list") << "xtream" << R"(json:[{"user_info":{"auth":0}}])" << int(K::refused) << 0;
    QTest::newRow("xtream account") << "xtream" << R"(json:{"user_info":{"auth":1,"status":"Active"},"server_info":{}})"
                                    << int(K::available) << 0;
    QTest::newRow("xtream account without auth") << "xtream" << R"(json:{"user_info":{"status":"Active"}})"
                                                 << int(K::available) << 0;
    QTest::newRow("xtream web page") << "xtream" << "html" << int(K::notXtream) << 0;
    QTest::newRow("xtream junk") << "xtream" << "junk" << int(K::notXtream) << 0;
    QTest::newRow("xtream empty list") << "xtream" << "json:[]" << int(K::notXtream) << 0;
    QTest::newRow("xtream 403") << "xtream" << "status:403" << int(K::httpError) << 403;
    QTest::newRow("xtream closed port") << "xtream" << "closed" << int(K::noAnswer) << 0;
    // Only its head is read; the rest is cut off, and nothing reads from the closed reply.
    QTest::newRow("m3u large playlist") << "m3u" << "bigplaylist" << int(K::available) << 0;
    QTest::newRow("m3u web page") << "m3u" << "html" << int(K::notPlaylist) << 0;
    QTest::newRow("m3u junk") << "m3u" << "junk" << int(K::notPlaylist) << 0;
    QTest::newRow("m3u 500") << "m3u" << "status:500" << int(K::httpError) << 500;
    QTest::newRow("m3u closed port") << "m3u" << "closed" << int(K::noAnswer) << 0;
    QTest::newRow("m3u binary file picked") << "m3u" << "file:binary" << int(K::notPlaylist) << 0;
    QTest::newRow("m3u picked file gone") << "m3u" << "nofile" << int(K::unreadableFile) << 0;
    QTest::newRow("stalker 404 everywhere") << "stalker" << "status:404" << int(K::httpError) << 404;
    QTest::newRow("stalker closed port") << "stalker" << "closed" << int(K::noAnswer) << 0;
}

void TestServerManager::probeTellsWhatCameBack()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QFETCH(int, expected);
    QFETCH(int, status);

    FixtureServer fx;
    QVERIFY(fx.listen());
    Reply reply;
    if (answer.startsWith("json:"))
        reply = Reply::json(answer.mid(5).toUtf8());
    else if (answer == "html")
        reply = Reply::html("<!DOCTYPE html><html><body><h1>Welcome to nginx!</h1></body></html>");
    else if (answer == "junk")
        reply = Reply::text(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "application/octet-stream");
    else if (answer.startsWith("status:"))
        reply = Reply::text("nope", "text/plain", answer.mid(7).toInt());
    else if (answer == "bigplaylist")
        reply = Reply::text("#EXTM3U\n" + QByteArray("#EXTINF:-1,HRT 1\nhttp://s/hrt1.m3u8\n").repeated(40000),
                            "audio/x-mpegurl");
    QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
    fx.setFallback([reply](const RecordedRequest &) { return reply; });
    const QString base = answer == "closed" ? QStringLiteral("http://127.0.0.1:9") : fx.baseUrl();

    QTemporaryDir dir;
    Registry r;
    Server s;
    if (kind == "xtream") {
        s = xtreamServer("X", base, r.clock.now());
    } else if (kind == "stalker") {
        s = Server::create("S", ServerType::stalker, base, r.clock.now());
        s.portalURL = base + "/c/";
        s.macAddress = QStringLiteral("00:1A:79:00:00:01");
    } else if (answer.startsWith("file:") || answer == "nofile") {
        const QString path = dir.filePath("picked.m3u");
        if (answer.startsWith("file:")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10));
        }
        s = m3uServer("M", fileAddress(path), r.clock.now());
    } else {
        s = m3uServer("M", base + "/list.m3u", r.clock.now());
    }

    const ProbeResult found = await(r.servers->probeServer(s));
    QCOMPARE(int(found.kind), expected);
    QCOMPARE(found.httpStatus, status);
    const bool ok = expected == int(ProbeResult::Kind::available);
    QCOMPARE(await(r.servers->testServer(s)), ok);

    // Added, the server carries what its probe found; a refused or odd
    // answer is not available, and connecting it changes no source.
    QVERIFY(await(r.servers->addServer(s)));
    QCOMPARE(r.servers->server(s.id)->isAvailable, ok);
    QCOMPARE(int(r.servers->lastProbe(s.id)->kind), expected);
    if (!ok) {
        QVERIFY(!found.message().isEmpty() && found.message() != found.messageKey());
        QVERIFY(!await(r.servers->connect(*r.servers->server(s.id))));
        QVERIFY(!r.sources->currentSource());
        QVERIFY(!r.servers->server(s.id)->isConnected);
    }
}

void TestServerManager::singleTestRecordsItsOneProbe()
{
    XtreamFixture fx;
    Registry r;
    Server s = xtreamServer("X", fx.baseUrl(), r.clock.now());
    s.isAvailable = false;
    s.isConnected = true;
    r.store()->setValue(ServerManager::serversKey, QString::fromUtf8(QJsonDocument(QJsonArray{s.toJson(true)}).toJson()));
    r.servers->loadServers();
    await(r.servers->waitUntilReady());

    // Passing: one request, and the record is available again (still connected).
    fx.server.clearRequests();
    const ProbeResult passed = await(r.servers->testAndRecord(*r.servers->server(s.id)));
    QVERIFY(passed.ok());
    QCOMPARE(fx.server.requestCount(), 1);
    QVERIFY(r.servers->server(s.id)->isAvailable);
    QVERIFY(r.servers->server(s.id)->isConnected);
    QCOMPARE(r.servers->availableServers(), 1);
    QVERIFY(storedList(r.store()).at(0).toObject().value("isAvailable").toBool());

    // Refused: the same one probe, and the record says so.
    fx.overrides.insert("", R"({"user_info":{"auth":0}})");
    fx.server.clearRequests();
    const ProbeResult refused = await(r.servers->testAndRecord(*r.servers->server(s.id)));
    QCOMPARE(refused.kind, ProbeResult::Kind::refused);
    QCOMPARE(fx.server.requestCount(), 1);
    QVERIFY(!r.servers->server(s.id)->isAvailable);
    QCOMPARE(r.servers->lastProbe(s.id)->kind, ProbeResult::Kind::refused);
    QCOMPARE(r.servers->availableServers(), 0);
}

void TestServerManager::availableCountFollowsTheList()
{
    // Delete every server, import them again: the count is the list's.
    XtreamFixture fx;
    Registry r;
    QList<Server> list;
    for (int i = 0; i < 4; ++i) {
        Server s = xtreamServer(QStringLiteral("S%1").arg(i), fx.baseUrl(), r.clock.now());
        s.isAvailable = true;
        list << s;
    }
    QJsonArray array;
    for (const Server &s : list)
        array.append(s.toJson(true));
    r.store()->setValue(ServerManager::serversKey, QString::fromUtf8(QJsonDocument(array).toJson()));
    r.servers->loadServers();
    QCOMPARE(r.servers->availableServers(), 4);

    for (const Server &s : list)
        r.servers->deleteServer(s.id);
    QCOMPARE(r.servers->availableServers(), 0);

    for (const Server &s : list)
        QVERIFY(await(r.servers->addServer(s)));
    Server dead = m3uServer("Dead", QStringLiteral("http://127.0.0.1:9/x.m3u"), r.clock.now());
    QVERIFY(await(r.servers->addServer(dead)));
    QCOMPARE(r.servers->servers().size(), 5);
    QCOMPARE(r.servers->availableServers(), 4);

    // A connect that finds the login refused takes the server out of the count.
    fx.overrides.insert("", R"({"user_info":{"auth":0}})");
    QVERIFY(!await(r.servers->connect(list[0])));
    QCOMPARE(r.servers->availableServers(), 3);
}

void TestServerManager::unreadableListIsKeptAside_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("a number") << QVariant(42);
    QTest::newRow("a flag") << QVariant(true);
    QTest::newRow("text that is no JSON") << QVariant(QStringLiteral("[{\"id\": \"AAAA"));
    QTest::newRow("an object") << QVariant(QStringLiteral("{\"id\": \"x\"}"));
}

void TestServerManager::unreadableListIsKeptAside()
{
    QFETCH(QVariant, stored);
    Registry r([&](SettingsStore *s, MemorySecretStore *) { s->setValue(ServerManager::serversKey, stored); });
    QVERIFY(r.servers->servers().isEmpty());
    const QString aside = QString::fromLatin1(ServerManager::serversKey) + ".unreadable";
    QCOMPARE(r.store()->value(aside), stored);
    QVERIFY(r.store()->keptAsideKeys().contains(ServerManager::serversKey));

    // A server added afterwards replaces the list, not what was kept aside.
    XtreamFixture fx;
    QVERIFY(await(r.servers->addServer(xtreamServer("New", fx.baseUrl(), r.clock.now()))));
    QCOMPARE(storedList(r.store()).size(), 1);
    QCOMPARE(r.store()->value(aside), stored);
}

void TestServerManager::sourceSecretFollowsTheSource()
{
    XtreamFixture fx;
    FixtureServer lists;
    QVERIFY(lists.listen());
    lists.route("/list.m3u", Reply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n"));
    Registry r;
    const QString account = QString::fromLatin1(SourceManager::passwordAccount);
    Server x = xtreamServer("X", fx.baseUrl(), r.clock.now());
    Server m = m3uServer("M", lists.baseUrl() + "/list.m3u", r.clock.now());
    QVERIFY(await(r.servers->addServer(x)));
    QVERIFY(await(r.servers->addServer(m)));

    QVERIFY(await(r.servers->connect(x)));
    await(r.sources->flushSourceSecret());
    QCOMPARE(r.stores.secrets.rawValue(account), QByteArray("secret"));

    // Switching to a source without a password leaves none behind.
    QVERIFY(await(r.servers->connect(m)));
    await(r.sources->flushSourceSecret());
    QVERIFY(!r.stores.secrets.contains(account));

    // Removing the server of the current source removes the source with it.
    QVERIFY(await(r.servers->connect(x)));
    await(r.sources->flushSourceSecret());
    QVERIFY(r.stores.secrets.contains(account));
    // While another saved server holds the same account, the source stays.
    Server twin = x;
    twin.id = QUuid::createUuid();
    QVERIFY(await(r.servers->addServer(twin)));
    r.servers->deleteServer(twin.id);
    QVERIFY(r.sources->currentSource());
    r.servers->deleteServer(x.id);
    await(r.sources->flushSourceSecret());
    await(r.servers->flushSecrets());
    QVERIFY(!r.stores.secrets.contains(account));
    QVERIFY(!r.stores.secrets.contains(ServerManager::passwordAccount(x.id)));
    QVERIFY(!r.sources->currentSource());
    QVERIFY(!r.store()->contains(SourceManager::sourceKey));
    // Deleting another server leaves the current source alone.
    QVERIFY(await(r.servers->connect(m)));
    Server other = xtreamServer("Other", fx.baseUrl(), r.clock.now());
    QVERIFY(await(r.servers->addServer(other)));
    r.servers->deleteServer(other.id);
    QVERIFY(r.sources->currentSource());
}

QTEST_GUILESS_MAIN(TestServerManager)
#include "tst_server_manager.moc"

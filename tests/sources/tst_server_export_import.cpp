#include "app/LanguageManager.h"
#include "SourcesFixtures.h"
#include "sources/ServerExportImportManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Imports `bytes` as a file and waits for the outcome and the additions.
void importBytes(ServerExportImportManager &m, const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("import.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    QSignalSpy result(&m, &ServerExportImportManager::importResultChanged);
    m.importServers(QUrl::fromLocalFile(path));
    QVERIFY(result.wait(5000));
    QTRY_COMPARE_WITH_TIMEOUT(m.pendingAdditions(), 0, 10000);
}

QByteArray listJson(const QList<Server> &servers)
{
    return serversToJson(servers, true);
}

Server offline(const QString &name, const QString &url, std::optional<QString> user, const QDateTime &now)
{
    // Port 9 on loopback refuses: the probe fails at once.
    Server s = Server::create(name, ServerType::xtream, url, now);
    s.username = user;
    s.password = QStringLiteral("pw");
    return s;
}

// `count` servers of an export, each with a password of its own ("pw-<i>").
QList<Server> exportedList(int count, const QDateTime &now)
{
    QList<Server> list;
    for (int i = 0; i < count; ++i) {
        Server s = offline(QStringLiteral("S%1").arg(i), QStringLiteral("http://127.0.0.1:9/%1").arg(i),
                           QStringLiteral("u%1").arg(i), now);
        s.password = QStringLiteral("pw-%1").arg(i);
        list.append(s);
    }
    return list;
}

bool settingsFileHolds(Registry &r, const QByteArray &text)
{
    r.store()->sync();
    QFile f(r.stores.settingsPath);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
}

// A second server list on the same stores, as after a restart of the app.
struct Restarted
{
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<ServerManager> servers;
    Restarted(Registry &r, SecretStore *secrets)
    {
        r.store()->sync();
        store = r.stores.reopen();
        servers = std::make_unique<ServerManager>(store.get(), secrets, r.settings.get(), nullptr, &r.network, &r.clock);
        await(servers->waitUntilReady());
    }
    QString password(const QUuid &id) const { return servers->server(id).value_or(Server{}).password.value_or(QString()); }
};

} // namespace

class TestServerExportImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These tests check the Croatian texts of the messages.
        kalvane::LanguageManager::shared()->setLanguage(QStringLiteral("hr"));
    }
    void exportNeedsServers();
    void exportIsWrittenPrivatelyAndReadBack();
    void duplicates_data();
    void duplicates();
    void collidingIdsAndConnectedFlag();
    void largeImportSavesOnce();
    void fileIsDecodedAwayFromTheWindow();
    void progressLastsUntilTheLastPasswordIsWritten();
    void importedPasswordsComeBackAfterARestart();
    void editAndDeleteLeaveTheImportsItems();
    void failedImportWriteIsReportedAndTriedAgain();
    void unreadableImportItemIsKept();
    void corruptFilesChangeNothing_data();
    void corruptFilesChangeNothing();
    void resultTexts();
};

void TestServerExportImport::exportNeedsServers()
{
    Registry r;
    ServerExportImportManager m(r.servers.get(), &r.clock);
    m.exportServers();
    QVERIFY(!m.showExporter());
    QVERIFY(!m.exportDocument());
    QVERIFY(!m.exportWarning().isEmpty());
    QVERIFY(m.exportWarning() != QLatin1String("settings.export.contains_passwords"));
}

void TestServerExportImport::exportIsWrittenPrivatelyAndReadBack()
{
    Registry r;
    const Server a = offline("A", "http://127.0.0.1:9", QStringLiteral("ana"), r.clock.now());
    const Server b = offline("B", "http://127.0.0.1:9/b", std::nullopt, r.clock.now());
    await(r.servers->addServer(a));
    await(r.servers->addServer(b));
    ServerExportImportManager m(r.servers.get(), &r.clock);
    m.exportServers();
    QVERIFY(m.showExporter());
    QVERIFY(m.defaultExportFileName().startsWith("Kalvane-serveri-"));
    QVERIFY(m.defaultExportFileName().endsWith(r.clock.now().toLocalTime().toString("yyyy-MM-dd") + ".json"));

    QTemporaryDir dir;
    const QString path = dir.filePath(m.defaultExportFileName());
    QCOMPARE(m.writeExport(QUrl::fromLocalFile(path)), QString());
    const auto perms = QFile::permissions(path);
    QVERIFY(perms & QFileDevice::ReadOwner);
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonArray array = QJsonDocument::fromJson(f.readAll()).array();
    QCOMPARE(array.size(), 2);
    QCOMPARE(array[0].toObject().value("password").toString(), QStringLiteral("pw"));

    // Read back into another registry: both arrive, with their passwords.
    Registry other;
    ServerExportImportManager importer(other.servers.get(), &other.clock);
    f.seek(0);
    importBytes(importer, f.readAll());
    QCOMPARE(importer.resultMessage(), QStringLiteral("Uspješno uvezeno 2 servera."));
    QCOMPARE(other.servers->servers().size(), 2);
    QVERIFY(other.servers->server(a.id));
    QCOMPARE(other.servers->server(a.id)->password.value_or(QString()), QStringLiteral("pw"));
    QVERIFY(importer.showResultAlert());

    // Read back with the same list in place: only duplicates.
    f.seek(0);
    importBytes(m, f.readAll());
    QCOMPARE(m.resultMessage(), QStringLiteral("Uvezeno 0 servera, preskočeno 2 duplikata."));
    QCOMPARE(r.servers->servers().size(), 2);
}

void TestServerExportImport::duplicates_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user"); // "-" for absent
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("same url and user") << "http://127.0.0.1:9" << "ana" << true;
    QTest::newRow("same url, both users absent") << "http://127.0.0.1:9/b" << "-" << true;
    QTest::newRow("same url, one user absent") << "http://127.0.0.1:9" << "-" << false;
    QTest::newRow("url differs in case") << "HTTP://127.0.0.1:9" << "ana" << false;
    QTest::newRow("same url, another registered user") << "http://127.0.0.1:9" << "ben" << true;
    QTest::newRow("same url, unregistered user") << "http://127.0.0.1:9" << "cid" << false;
}

void TestServerExportImport::duplicates()
{
    QFETCH(QString, url);
    QFETCH(QString, user);
    QFETCH(bool, duplicate);
    Registry r;
    await(r.servers->addServer(offline("A", "http://127.0.0.1:9", QStringLiteral("ana"), r.clock.now())));
    await(r.servers->addServer(offline("B", "http://127.0.0.1:9/b", std::nullopt, r.clock.now())));
    await(r.servers->addServer(offline("C", "http://127.0.0.1:9", QStringLiteral("ben"), r.clock.now())));
    ServerExportImportManager m(r.servers.get(), &r.clock);
    importBytes(m, listJson({offline("N", url, user == "-" ? std::nullopt : std::optional<QString>(user), r.clock.now())}));
    QCOMPARE(r.servers->servers().size(), duplicate ? 3 : 4);
    QCOMPARE(m.resultMessage(), duplicate ? QStringLiteral("Uvezeno 0 servera, preskočeno 1 duplikata.")
                                          : QStringLiteral("Uspješno uvezeno 1 servera."));
}

void TestServerExportImport::collidingIdsAndConnectedFlag()
{
    Registry r;
    Server mine = offline("Mine", "http://127.0.0.1:9/mine", QStringLiteral("m"), r.clock.now());
    await(r.servers->addServer(mine));
    Server sameId = offline("Other", "http://127.0.0.1:9/other", QStringLiteral("o"), r.clock.now());
    sameId.id = mine.id;
    sameId.isConnected = true;
    Server twin = offline("Twin", "http://127.0.0.1:9/twin", QStringLiteral("t"), r.clock.now());
    ServerExportImportManager m(r.servers.get(), &r.clock);
    importBytes(m, listJson({sameId, twin, twin}));
    QCOMPARE(m.resultMessage(), QStringLiteral("Uspješno uvezeno 3 servera."));
    QCOMPARE(r.servers->servers().size(), 4);
    QSet<QUuid> ids;
    for (const Server &s : r.servers->servers()) {
        ids.insert(s.id);
        QVERIFY(!s.isConnected);
    }
    QCOMPARE(ids.size(), 4);
    QVERIFY(!r.servers->hasConnectedServer());
    QCOMPARE(r.servers->server(mine.id)->name, QStringLiteral("Mine"));
}

void TestServerExportImport::largeImportSavesOnce()
{
    // Many records arrive together: the list is written once for them all
    // (and once more with their checks), each password once, and the
    // checks report their progress.
    Registry r;
    QList<Server> file;
    for (int i = 0; i < 60; ++i) {
        Server s = offline(QStringLiteral("S%1").arg(i), QStringLiteral("http://127.0.0.1:9/%1").arg(i),
                           QStringLiteral("u%1").arg(i), r.clock.now());
        s.isDefault = i == 7;
        file.append(s);
    }
    ServerExportImportManager m(r.servers.get(), &r.clock);
    int listWrites = 0;
    connect(r.store(), &SettingsStore::valueChanged, &m, [&](const QString &key) {
        listWrites += key == QLatin1String(ServerManager::serversKey) ? 1 : 0;
    });
    QStringList progress;
    connect(&m, &ServerExportImportManager::importProgressChanged, &m, [&] {
        if (m.checkingImport())
            progress << m.importProgressText();
    });
    importBytes(m, listJson(file));
    QCOMPARE(m.resultMessage(), QStringLiteral("Uspješno uvezeno 60 servera."));
    QCOMPARE(r.servers->servers().size(), 60);
    QVERIFY2(listWrites <= 3, qPrintable(QString::number(listWrites)));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.first(), QStringLiteral("Provjera uvezenih servera: 0 od 60"));
    QVERIFY(!m.checkingImport());
    QCOMPARE(m.importProgress(), 0.0);
    // One item holds them all; the settings name it and hold none of them.
    QCOMPARE(r.stores.secrets.count(), 1);
    QCOMPARE(r.store()->jsonValue(ServerManager::passwordBatchesKey).toArray().size(), 1);
    QVERIFY(!settingsFileHolds(r, "\"pw\""));
    int defaults = 0;
    for (const Server &s : r.servers->servers()) {
        QVERIFY(s.lastTested > 0); // checked: the port refuses
        QVERIFY(!s.isAvailable);
        defaults += s.isDefault ? 1 : 0;
    }
    QCOMPARE(defaults, 1);
    QVERIFY(r.servers->servers().at(7).isDefault);
    // The saved list holds the checks.
    const QJsonArray saved =
        QJsonDocument::fromJson(r.store()->stringValue(ServerManager::serversKey)->toUtf8()).array();
    QCOMPARE(saved.size(), 60);
    for (const QJsonValue &v : saved)
        QVERIFY(v.toObject().value("lastTested").toDouble() > 0);
}

void TestServerExportImport::fileIsDecodedAwayFromTheWindow()
{
    // A file of tens of thousands takes a good part of a second to read and
    // decode: the window's thread does neither. The file here is a pipe whose
    // writer waits for the call to return: read on the calling thread, the
    // call would wait for the writer, which gives up after a while.
    Registry r;
    ServerExportImportManager m(r.servers.get(), &r.clock);
    QTemporaryDir dir;
    const QString path = dir.filePath("import.json");
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QByteArray bytes = listJson(exportedList(3, r.clock.now()));
    QVERIFY(bytes.size() < 4096); // written at once
    std::atomic<bool> returned{false};
    bool waitedInVain = false;
    std::thread writer([&] {
        QDeadlineTimer deadline(5000);
        while (!returned && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        waitedInVain = !returned;
        QFile pipe(path);
        if (pipe.open(QIODevice::WriteOnly))
            pipe.write(bytes);
    });
    QSignalSpy result(&m, &ServerExportImportManager::importResultChanged);
    m.importServers(QUrl::fromLocalFile(path));
    returned = true;
    const bool ended = result.wait(10000);
    writer.join();
    QVERIFY(ended);
    QVERIFY(!waitedInVain);
    QCOMPARE(m.resultMessage(), QStringLiteral("Uspješno uvezeno 3 servera."));
    QCOMPARE(r.servers->servers().size(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(m.pendingAdditions(), 0, 20000);
}

void TestServerExportImport::progressLastsUntilTheLastPasswordIsWritten()
{
    // A keyring takes a large import's passwords long after the checks have
    // run: the progress counts them until the last is written, each once.
    Registry r;
    GatedSecretStore keyring;
    ServerManager servers(r.store(), &keyring, r.settings.get(), nullptr, &r.network, &r.clock);
    servers.setTestPauseMs(0);
    servers.setPasswordBatchSize(5);
    const auto drain = qScopeGuard([&] {
        keyring.letThrough(1 << 30);
        QTest::qWaitFor([&] { return servers.pendingSecretCount() == 0; }, 10000);
    });
    QList<Server> file;
    for (int i = 0; i < 30; ++i)
        file.append(offline(QStringLiteral("S%1").arg(i), QStringLiteral("http://127.0.0.1:9/%1").arg(i),
                            QStringLiteral("u%1").arg(i), r.clock.now()));
    ServerExportImportManager m(&servers, &r.clock);
    importBytes(m, listJson(file));
    QCOMPARE(m.resultMessage(), QStringLiteral("Uspješno uvezeno 30 servera."));
    QVERIFY(m.checkingImport());
    QCOMPARE(m.pendingPasswords(), 30);
    QCOMPARE(m.importProgressText(), QStringLiteral("Spremanje lozinki: 0 od 30"));
    QCOMPARE(m.importProgress(), 0.0);

    // Five to an item: two items are ten passwords.
    keyring.letThrough(2);
    QTRY_COMPARE_WITH_TIMEOUT(m.importProgressText(), QStringLiteral("Spremanje lozinki: 10 od 30"), 10000);
    QCOMPARE(m.importProgress(), 10.0 / 30.0);
    QVERIFY(m.checkingImport());
    // A save meanwhile (an edit elsewhere) sends none of them again.
    servers.saveServers();
    QCOMPARE(m.pendingPasswords(), 20);

    keyring.letThrough(4);
    QTRY_VERIFY_WITH_TIMEOUT(!m.checkingImport(), 10000);
    QCOMPARE(m.importProgressText(), QString());
    QCOMPARE(m.importProgress(), 0.0);
    QCOMPARE(keyring.items.size(), 6);
    for (auto it = keyring.writes.cbegin(); it != keyring.writes.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    QVERIFY(!r.store()->stringValue(ServerManager::serversKey)->contains(QStringLiteral("\"password\"")));
}

void TestServerExportImport::importedPasswordsComeBackAfterARestart()
{
    // Twelve passwords, five to an item: three items, named in the settings,
    // whose passwords never are. After a restart each server has its own
    // password again, an older item of a server's own holds over its entry,
    // and an export holds every one.
    Registry r;
    r.servers->setPasswordBatchSize(5);
    const QList<Server> file = exportedList(12, r.clock.now());
    ServerExportImportManager m(r.servers.get(), &r.clock);
    importBytes(m, listJson(file));
    await(r.servers->flushSecrets());
    QCOMPARE(r.stores.secrets.count(), 3);
    const QJsonArray names = r.store()->jsonValue(ServerManager::passwordBatchesKey).toArray();
    QCOMPARE(names.size(), 3);
    for (const QJsonValue &name : names)
        QVERIFY(r.stores.secrets.contains(name.toString()));
    QVERIFY(!settingsFileHolds(r, "pw-"));
    // An item of the server's own, as a single edit would have left it.
    r.stores.secrets.setRawValue(ServerManager::passwordAccount(file[4].id), "own");

    Restarted again(r, &r.stores.secrets);
    QCOMPARE(again.servers->servers().size(), 12);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(again.password(file[i].id), i == 4 ? QStringLiteral("own") : QStringLiteral("pw-%1").arg(i));
    QVERIFY(again.servers->secretStoreError().isEmpty());
    // Nothing is written again: what the items hold is what the list holds.
    await(again.servers->flushSecrets());
    again.servers->saveServers();
    QCOMPARE(again.servers->pendingSecretCount(), 0);

    ServerExportImportManager exporter(again.servers.get(), &r.clock);
    exporter.exportServers();
    QVERIFY(exporter.exportDocument());
    const QJsonArray exported = QJsonDocument::fromJson(exporter.exportDocument()->data).array();
    QCOMPARE(exported.size(), 12);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(exported[i].toObject().value("password").toString(),
                 i == 4 ? QStringLiteral("own") : QStringLiteral("pw-%1").arg(i));
}

void TestServerExportImport::editAndDeleteLeaveTheImportsItems()
{
    // Six passwords, three to an item. An edited password moves to the
    // server's own item; a deleted server's goes from its item; the item
    // whose last password goes is removed, and its name with it.
    Registry r;
    r.servers->setPasswordBatchSize(3);
    const QList<Server> file = exportedList(6, r.clock.now());
    ServerExportImportManager m(r.servers.get(), &r.clock);
    importBytes(m, listJson(file));
    await(r.servers->flushSecrets());
    const QString first = r.servers->passwordBatchOf(file[0].id);
    const QString second = r.servers->passwordBatchOf(file[3].id);
    QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
    const auto held = [&](const QString &item) {
        return QJsonDocument::fromJson(r.stores.secrets.rawValue(item)).object();
    };

    Server edited = *r.servers->server(file[0].id);
    edited.password = QStringLiteral("changed");
    (void)await(r.servers->updateServer(edited));
    await(r.servers->flushSecrets());
    QCOMPARE(r.stores.secrets.rawValue(ServerManager::passwordAccount(file[0].id)), QByteArray("changed"));
    QVERIFY(!held(first).contains(uuidText(file[0].id)));
    QCOMPARE(held(first).size(), 2);

    r.servers->deleteServer(file[1].id);
    await(r.servers->flushSecrets());
    QCOMPARE(held(first).keys(), QStringList{uuidText(file[2].id)});
    r.servers->deleteServer(file[2].id);
    r.servers->deleteServer(file[0].id);
    await(r.servers->flushSecrets());
    QVERIFY(!r.stores.secrets.contains(first));
    QVERIFY(!r.stores.secrets.contains(ServerManager::passwordAccount(file[0].id)));
    QCOMPARE(r.store()->jsonValue(ServerManager::passwordBatchesKey).toArray(), QJsonArray{second});
    QCOMPARE(held(second).size(), 3);

    Restarted again(r, &r.stores.secrets);
    QCOMPARE(again.servers->servers().size(), 3);
    for (int i = 3; i < 6; ++i)
        QCOMPARE(again.password(file[i].id), QStringLiteral("pw-%1").arg(i));
}

void TestServerExportImport::failedImportWriteIsReportedAndTriedAgain()
{
    // The secret service is gone while an import writes: the user is told,
    // no password lands in the settings, and the next save writes the item.
    Registry r;
    const QList<Server> file = exportedList(4, r.clock.now());
    ServerExportImportManager m(r.servers.get(), &r.clock);
    r.stores.secrets.setUnavailable(true);
    importBytes(m, listJson(file));
    await(r.servers->flushSecrets());
    QVERIFY(!r.servers->secretStoreError().isEmpty());
    QCOMPARE(r.servers->servers().size(), 4);
    QCOMPARE(r.servers->server(file[2].id)->password.value_or(QString()), QStringLiteral("pw-2"));
    QVERIFY(!settingsFileHolds(r, "pw-"));

    r.stores.secrets.setUnavailable(false);
    r.servers->saveServers();
    await(r.servers->flushSecrets());
    QVERIFY(r.servers->secretStoreError().isEmpty());
    QCOMPARE(r.stores.secrets.count(), 1); // the item, not one per server
    Restarted again(r, &r.stores.secrets);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(again.password(file[i].id), QStringLiteral("pw-%1").arg(i));
}

void TestServerExportImport::unreadableImportItemIsKept()
{
    // At a start where the item cannot be read, its servers' passwords are
    // unknown, not absent: the cards ask, and nothing is written over or
    // removed, so the next start with the keyring reads them all again.
    Registry r;
    const QList<Server> file = exportedList(3, r.clock.now());
    ServerExportImportManager m(r.servers.get(), &r.clock);
    importBytes(m, listJson(file));
    await(r.servers->flushSecrets());
    const QString item = r.servers->passwordBatchOf(file[0].id);
    const QByteArray before = r.stores.secrets.rawValue(item);

    r.stores.secrets.setUnavailable(true);
    {
        Restarted locked(r, &r.stores.secrets);
        QVERIFY(!locked.servers->secretStoreError().isEmpty());
        QVERIFY(!locked.servers->server(file[0].id)->password);
        QCOMPARE(locked.servers->lastProbe(file[0].id)->kind, ProbeResult::Kind::passwordNotKept);
        r.stores.secrets.setUnavailable(false);
        // A save, and a deletion, while the item is still unknown.
        locked.servers->deleteServer(file[2].id);
        locked.servers->saveServers();
        await(locked.servers->flushSecrets());
        QCOMPARE(r.stores.secrets.rawValue(item), before);
    }
    Restarted again(r, &r.stores.secrets);
    QCOMPARE(again.password(file[0].id), QStringLiteral("pw-0"));
    QCOMPARE(again.password(file[1].id), QStringLiteral("pw-1"));
    QVERIFY(!again.servers->server(file[2].id));
}

void TestServerExportImport::corruptFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hint");
    const QByteArray good = "{\"id\":\"AAAAAAAA-0000-0000-0000-000000000001\",\"name\":\"A\",\"type\":\"M3U URL\",\"url\":\"\",\"m3uURL\":\"http://x/a.m3u\"}";
    QTest::newRow("not JSON") << QByteArray("[{\"id\": tru") << "JSON";
    QTest::newRow("object") << good << "popis poslužitelja"; // the test runs in Croatian
    QTest::newRow("one bad record") << QByteArray("[" + good + ",{\"id\":\"x\"}]") << "";
    QTest::newRow("bool as text") << QByteArray("[" + QByteArray(good).replace("}", ",\"isDefault\":\"yes\"}") + "]") << "";
    QTest::newRow("script scheme") << QByteArray("[" + QByteArray(good).replace("http://x", "javascript://x") + "]") << "nije web adresa";
    QTest::newRow("too large") << QByteArray("[" + QByteArray(5 * 1024 * 1024, ' ') + "]") << "";
}

void TestServerExportImport::corruptFilesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hint);
    Registry r;
    await(r.servers->addServer(offline("A", "http://127.0.0.1:9", QStringLiteral("ana"), r.clock.now())));
    const QString before = r.store()->stringValue(ServerManager::serversKey).value();
    ServerExportImportManager m(r.servers.get(), &r.clock);
    importBytes(m, bytes);
    QVERIFY(std::holds_alternative<ServerExportImportManager::Failure>(*m.importResult()));
    QVERIFY2(m.resultMessage().startsWith(QStringLiteral("Greška: ")), qPrintable(m.resultMessage()));
    QVERIFY(m.resultMessage().size() > 10);
    QVERIFY(m.resultMessage().contains(hint));
    QVERIFY(m.showResultAlert());
    QCOMPARE(r.servers->servers().size(), 1);
    QCOMPARE(r.store()->stringValue(ServerManager::serversKey).value(), before);

    // A file that cannot be opened.
    m.importServers(QUrl::fromLocalFile("/nonexistent/servers.json"));
    QTRY_COMPARE(m.resultMessage(), QStringLiteral("Greška: Nema pristupa datoteci"));
}

void TestServerExportImport::resultTexts()
{
    using M = ServerExportImportManager;
    QCOMPARE(M::messageFor(std::nullopt), QString());
    QCOMPARE(M::messageFor(M::ImportResult{M::Success{0}}), QStringLiteral("Uspješno uvezeno 0 servera."));
    QCOMPARE(M::messageFor(M::ImportResult{M::Duplicate{3, 1}}), QStringLiteral("Uvezeno 3 servera, preskočeno 1 duplikata."));
    QCOMPARE(M::messageFor(M::ImportResult{M::Failure{"x"}}), QStringLiteral("Greška: x"));
}

QTEST_GUILESS_MAIN(TestServerExportImport)
#include "tst_server_export_import.moc"

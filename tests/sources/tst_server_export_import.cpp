#include "app/LanguageManager.h"
#include "SourcesFixtures.h"
#include "sources/ServerExportImportManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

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
    void progressLastsUntilTheLastPasswordIsWritten();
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
    QCOMPARE(r.stores.secrets.count(), 60);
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

void TestServerExportImport::progressLastsUntilTheLastPasswordIsWritten()
{
    // A keyring takes a large import's passwords long after the checks have
    // run: the progress counts them until the last is written, each once.
    Registry r;
    GatedSecretStore keyring;
    ServerManager servers(r.store(), &keyring, r.settings.get(), nullptr, &r.network, &r.clock);
    servers.setTestPauseMs(0);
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

    keyring.letThrough(12);
    QTRY_COMPARE_WITH_TIMEOUT(m.importProgressText(), QStringLiteral("Spremanje lozinki: 12 od 30"), 10000);
    QCOMPARE(m.importProgress(), 12.0 / 30.0);
    QVERIFY(m.checkingImport());
    // A save meanwhile (an edit elsewhere) sends none of them again.
    servers.saveServers();
    QCOMPARE(m.pendingPasswords(), 18);

    keyring.letThrough(18);
    QTRY_VERIFY_WITH_TIMEOUT(!m.checkingImport(), 10000);
    QCOMPARE(m.importProgressText(), QString());
    QCOMPARE(m.importProgress(), 0.0);
    QCOMPARE(keyring.items.size(), 30);
    for (auto it = keyring.writes.cbegin(); it != keyring.writes.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    QVERIFY(!r.store()->stringValue(ServerManager::serversKey)->contains(QStringLiteral("\"password\"")));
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

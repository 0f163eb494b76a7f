// Times a large server import and a start-up over a huge stored server list.
#include "app/LanguageManager.h"
#include "app/SecretStore.h"
#include "app/SettingsStore.h"
#include "sources/ServerExportImportManager.h"
#include "sources/ServerManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <sys/resource.h>

using namespace kalvane;

namespace {

double peakMb()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_maxrss) / 1024.0;
}

// The longest the event loop went without turning, in milliseconds.
class StallMeter
{
public:
    StallMeter()
    {
        m_clock.start();
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_tick.start(5);
    }
    qint64 longest() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

QByteArray record(qint64 i, bool valid)
{
    if (!valid)
        return "{\"id\":" + QByteArray::number(i) + ",\"junk\":true}";
    const QString id = QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("{\"id\":\"%1\",\"name\":\"Server %2\",\"type\":\"Xtream Codes\","
                          "\"url\":\"http://127.0.0.1:9/%2\",\"username\":\"user%2\",\"isDefault\":false,"
                          "\"isConnected\":false,\"isAvailable\":true,\"lastTested\":0}")
        .arg(id)
        .arg(i)
        .toUtf8();
}

int runImport(int count)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    MemorySecretStore secrets;
    QNetworkAccessManager network;
    LanguageManager language(&store);
    ServerManager servers(&store, &secrets, nullptr, nullptr, &network, nullptr);
    ServerExportImportManager sync(&servers, nullptr);

    // As short as an export's records get, so that 29,000 fit the file limit.
    QByteArray file = "[";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray id = QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).toByteArray(QUuid::WithoutBraces);
        file += QByteArray(i ? "," : "") + "{\"id\":\"" + id + "\",\"name\":\"\",\"type\":\"Xtream Codes\","
            + "\"url\":\"http://127.0.0.1:9\",\"username\":\"" + n + "\",\"password\":\"p\"}";
    }
    file += "]";
    const QString path = dir.filePath(QStringLiteral("import.json"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(file);
    f.close();

    StallMeter stalls;
    QElapsedTimer t;
    double handedMs = -1;
    QObject::connect(&sync, &ServerExportImportManager::importResultChanged, [&] {
        handedMs = t.nsecsElapsed() / 1e6;
        if (sync.pendingAdditions() == 0) {
            std::printf("import %6d: %s\n", count, qPrintable(sync.resultMessage()));
            QCoreApplication::quit();
        }
    });
    QObject::connect(&sync, &ServerExportImportManager::additionsFinished, qApp, &QCoreApplication::quit);
    t.start();
    sync.importServers(QUrl::fromLocalFile(path));
    QTimer::singleShot(30 * 60 * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    const double checkedMs = t.nsecsElapsed() / 1e6;
    store.sync();
    std::printf("import %6d: result %8.0f ms, all checked %8.0f ms, longest stall %5lld ms, %6d servers, %6d secrets, peak %7.0f MiB\n",
                count, handedMs, checkedMs, stalls.longest(), servers.serverCount(), secrets.count(), peakMb());
    return servers.serverCount() == count ? 0 : 1;
}

int makeStore(const QString &path, bool valid, qint64 count)
{
    QByteArray list = "[\n";
    for (qint64 i = 0; i < count; ++i)
        list += (i ? ",\n    " : "    ") + record(i, valid);
    list += "\n]\n";
    QJsonObject o;
    o.insert(QLatin1String(ServerManager::serversKey), QString::fromUtf8(list));
    o.insert(QStringLiteral("autoTestServers"), false);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QJsonDocument(o).toJson());
    return 0;
}

int runStartup(const QString &path, const QString &kind)
{
    QElapsedTimer t;
    t.start();
    SettingsStore store(path);
    const double storeMs = t.nsecsElapsed() / 1e6;
    MemorySecretStore secrets;
    QNetworkAccessManager network;
    LanguageManager language(&store);
    ServerManager servers(&store, &secrets, nullptr, nullptr, &network, nullptr);
    const double loadMs = t.nsecsElapsed() / 1e6;
    std::printf("startup %-5s: settings read %7.0f ms, servers ready %7.0f ms, %6d loaded, %8lld not loaded, peak %7.0f MiB\n",
                qPrintable(kind), storeMs, loadMs, servers.serverCount(), qint64(servers.unloadedServerCount()), peakMb());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("import"))
        return runImport(args[1].toInt());
    if (args.size() == 3 && args[0] == QLatin1String("startup"))
        return runStartup(args[2], args[1]);
    if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: servers_bench [import N | startup bogus|valid SETTINGS_FILE]\n");
        return 2;
    }
    // Each row in a process of its own, so the peak memory is the row's.
    auto row = [&](const QStringList &a) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(app.applicationFilePath(), a);
        p.waitForFinished(-1);
        std::fflush(stdout);
    };
    for (int n : {2000, 4000, 29000})
        row({QStringLiteral("import"), QString::number(n)});
    QTemporaryDir dir;
    for (const char *kind : {"bogus", "valid"}) {
        const QString path = dir.filePath(QStringLiteral("%1.json").arg(QLatin1String(kind)));
        if (makeStore(path, QLatin1String(kind) == QLatin1String("valid"), 1000000) != 0)
            return 1;
        row({QStringLiteral("startup"), QLatin1String(kind), path});
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".last-good"));
    }
    return 0;
}

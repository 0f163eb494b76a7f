// Times a large server import and a start-up over a huge stored server list.
#include "app/LanguageManager.h"
#include "app/SecretStore.h"
#include "app/SettingsStore.h"
#include "sources/ServerExportImportManager.h"
#include "sources/ServerManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>

using namespace kalvane;

namespace {

// Linux gives ru_maxrss in KiB, so 524288 comes out as 512 MiB. It is the high-water mark of the
// whole process and never falls: a later call still includes the memory of earlier work.
double peakMb()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_maxrss) / 1024.0;
}

// The longest the event loop went without turning, in milliseconds; each
// stall past 200 ms is told on the error stream as it ends, with `state()`.
class StallMeter
{
public:
    // A 5 ms timer times the distance between its own timeouts: while a handler blocks the event
    // loop no timeout comes, and the next one sees the whole delay. An idle loop therefore reads
    // about 5 ms, not 0. `state` is called from the timer's slot, so what it refers to must
    // outlive the meter.
    explicit StallMeter(std::function<QString()> state = {}) : m_state(std::move(state))
    {
        m_clock.start();
        m_since.start();
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            // restart() reads the gap and begins the next one in a single step, so no time falls
            // between two gaps.
            const qint64 gap = m_clock.restart();
            m_longest = std::max(m_longest, gap);
            if (gap > 200)
                std::fprintf(stderr, "  stall of %lld ms ending at %.1f s%s\n", gap, m_since.nsecsElapsed() / 1e9,
                             m_state ? qPrintable(QStringLiteral(", ") + m_state()) : "");
        });
        m_tick.start(5);
    }
    // Counts only gaps that a timeout has closed; a block still going on is not in it.
    qint64 longest() const { return m_longest; }

private:
    std::function<QString()> m_state;
    QTimer m_tick;
    QElapsedTimer m_clock;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// The JSON text of one stored server. The invalid form has a number for its id and none of the
// server's other fields. In the valid form i + 1 fills the first UUID field, so ids are distinct
// for the counts used here and i = 0 gives 00000001-0000-..., not the nil UUID.
QByteArray record(qint64 i, bool valid)
{
    if (!valid)
        return "{\"id\":" + QByteArray::number(i) + ",\"junk\":true}";
    const QString id = QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).toString(QUuid::WithoutBraces).toUpper();
    // Each arg() replaces all places of the lowest marker left: the id goes into %1, then i into
    // all three %2.
    return QStringLiteral("{\"id\":\"%1\",\"name\":\"Server %2\",\"type\":\"Xtream Codes\","
                          "\"url\":\"http://127.0.0.1:9/%2\",\"username\":\"user%2\",\"isDefault\":false,"
                          "\"isConnected\":false,\"isAvailable\":true,\"lastTested\":0}")
        .arg(id)
        .arg(i)
        .toUtf8();
}

// gnome-keyring-daemon on this process's session bus, unlocked, its keyrings
// in a folder of its own; ends with the object.
class Keyring
{
public:
    // True once the secret service has its name on the bus. Each failure is told on the error
    // stream and gives false, and the caller then gives up the run.
    bool start(const QString &home)
    {
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        if (!bus) {
            std::fprintf(stderr, "no session bus: run under dbus-run-session\n");
            return false;
        }
        // Must be asked before the daemon starts: afterwards there is no telling whose service
        // holds the name, and the bench's passwords could land in the user's own keyring.
        if (bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))) {
            std::fprintf(stderr, "a secret service already owns this bus; refusing to write into it\n");
            return false;
        }
        // Starts from the inherited environment, which carries the bus address the daemon has to
        // join; only the folders are moved below `home`. The runtime folder is made before the
        // start, since the daemon expects it to exist.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        QDir().mkpath(home + QStringLiteral("/run"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_daemon.waitForStarted(5000)) {
            std::fprintf(stderr, "gnome-keyring-daemon did not start: %s\n", qPrintable(m_daemon.errorString()));
            return false;
        }
        // With --unlock the daemon reads the keyring password from its standard input up to the
        // end of the stream, so the channel has to be closed after the write.
        m_daemon.write("bench\n");
        m_daemon.waitForBytesWritten(5000);
        m_daemon.closeWriteChannel();
        QElapsedTimer t;
        t.start();
        // No event loop runs yet, so the name is polled about every 20 ms for at most 10 seconds.
        // The check after the loop tells success from running out of time.
        while (!bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")) && t.elapsed() < 10000)
            m_daemon.waitForFinished(20); // lets the daemon run; it does not finish
        if (bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
            return true;
        std::fprintf(stderr, "the secret service did not appear on the bus\n");
        return false;
    }
    // Does nothing where start() was never called, as in a run with the memory store. Otherwise
    // the daemon gets 3 seconds to end by itself before it is killed.
    ~Keyring()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }

private:
    QProcess m_daemon;
};

// Writes an import file of `count` servers, imports it, waits until servers are checked and
// passwords stored, then loads the same stores anew and compares passwords. Gives 0 only if the
// server count matches and every password expected back is right. A `count` of 0 adds nothing and
// so ends in 1.
int runImport(int count, bool keyring, int inFlight)
{
    // The order of these locals matters, as they are destroyed in reverse: the managers hold plain
    // pointers to the stores and the network, the secret store needs the daemon, and the folder
    // has to outlast them all.
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    Keyring daemon;
    if (keyring && !daemon.start(dir.filePath(QStringLiteral("home"))))
        return 1;
    std::unique_ptr<SecretStore> secretStore;
    // A random service name per run keeps entries of different runs apart.
    if (keyring)
        secretStore = std::make_unique<KeychainSecretStore>(QStringLiteral("com.kalvane.bench.")
                                                            + QUuid::createUuid().toString(QUuid::WithoutBraces));
    else
        secretStore = std::make_unique<MemorySecretStore>();
    QNetworkAccessManager network;
    LanguageManager language(&store);
    ServerManager servers(&store, secretStore.get(), nullptr, nullptr, &network, nullptr);
    // 0 leaves the manager's own limit as it is; the result line prints the one in force.
    if (inFlight > 0)
        servers.setSecretsInFlight(inFlight);
    ServerExportImportManager sync(&servers, nullptr);

    // As short as an export's records get, so that 29,000 fit the file limit.
    QByteArray file = "[";
    // The password is always "p" and the username, so record 7 has "7" and "p7". The read-back
    // below relies on this rule and needs no list of expected passwords.
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray id = QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).toByteArray(QUuid::WithoutBraces);
        file += QByteArray(i ? "," : "") + "{\"id\":\"" + id + "\",\"name\":\"\",\"type\":\"Xtream Codes\","
            + "\"url\":\"http://127.0.0.1:9\",\"username\":\"" + n + "\",\"password\":\"p" + n + "\"}";
    }
    file += "]";
    const QString path = dir.filePath(QStringLiteral("import.json"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(file);
    f.close();

    // Made after the file is written, so building it does not count as a stall, and after `sync`
    // and `servers`, which its lambda refers to.
    StallMeter stalls([&] {
        return QStringLiteral("%1 to check, %2 passwords to write")
            .arg(sync.pendingAdditions())
            .arg(servers.pendingSecretCount());
    });
    QElapsedTimer t;
    // In these three times -1 means not reached; it is printed as such and tested after the loop.
    double handedMs = -1;
    // Done once every server is checked and every password is in the store.
    bool checkedAll = false;
    double checkedMs = -1;
    double secretsMs = -1;
    // The checks and the password writes can end in either order; whichever is last quits the
    // loop.
    auto endWhenDone = [&] {
        if (checkedAll && secretsMs >= 0)
            QCoreApplication::quit();
    };
    QObject::connect(&sync, &ServerExportImportManager::additionsFinished, [&] {
        checkedAll = true;
        checkedMs = t.nsecsElapsed() / 1e6;
        endWhenDone();
    });
    // Captures nothing and takes all it needs as parameters: those are copied into the coroutine's
    // frame, while captures would stay in the lambda object. After each wait the guarded pointer
    // is tested first, because `ms` and `t` point to locals of the same function and may be gone
    // along with the manager.
    auto waitForSecrets = [](QPointer<ServerManager> servers, double *ms, QElapsedTimer *t,
                             std::function<void()> done) -> QCoro::Task<void> {
        // More passwords can be queued while a flush is awaited, so it is repeated until none is
        // pending.
        do {
            co_await servers->flushSecrets();
            if (!servers)
                co_return; // past the bench's time limit: it has ended
        } while (servers->pendingSecretCount() > 0);
        *ms = t->nsecsElapsed() / 1e6;
        done();
    };
    // The file is decoded on a worker; with the result the additions have
    // queued their passwords: from then on, wait for them to have run.
    QPointer<ServerManager> guard(&servers);
    // Without additions nothing would ever call endWhenDone, so the message is printed and the
    // loop is quit here. secretsMs then stays at -1 and the run counts as failed.
    QObject::connect(&sync, &ServerExportImportManager::importResultChanged, [&] {
        handedMs = t.nsecsElapsed() / 1e6;
        if (sync.pendingAdditions() == 0) {
            std::printf("import %6d: %s\n", count, qPrintable(sync.resultMessage()));
            QCoreApplication::quit();
            return;
        }
        waitForSecrets(guard, &secretsMs, &t, endWhenDone);
    });
    // Started once all signals are connected, so the times include reading and decoding the file
    // but not the setup.
    t.start();
    sync.importServers(QUrl::fromLocalFile(path));
    // Progress as the screens see it, every few seconds.
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        std::fprintf(stderr, "  %6.1f s: %6d to check, %6d passwords to write\n", t.nsecsElapsed() / 1e9,
                     sync.pendingAdditions(), servers.pendingSecretCount());
    });
    report.start(5000);
    // An upper limit of 30 minutes. The timer stays armed after an early end, so it also bounds
    // the second loop, which waits for the read-back.
    QTimer::singleShot(30 * 60 * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // The same settings file is opened by a second store below, so this one is synced first.
    store.sync();
    std::printf("import %6d%s, %d at once: result %8.0f ms, all checked %8.0f ms, passwords stored %8.0f ms, longest stall %5lld ms, "
                "%6d servers, peak %7.0f MiB\n",
                count, keyring ? " (keyring)" : "", servers.secretsInFlight(), handedMs, checkedMs, secretsMs, stalls.longest(),
                servers.serverCount(), peakMb());
    std::fflush(stdout);
    if (servers.serverCount() != count || secretsMs < 0)
        return 1;

    // As after a restart: a new list over the same stores reads every password back.
    SettingsStore again(dir.filePath(QStringLiteral("settings.json")));
    QElapsedTimer readBack;
    readBack.start();
    // Has to get the same secret store object: the memory version keeps its passwords nowhere
    // else.
    ServerManager restarted(&again, secretStore.get(), nullptr, nullptr, &network, nullptr);
    // The list may be ready when the constructor returns, before the signal is connected. Entering
    // the loop then would leave nothing but the time limit to end it.
    bool ready = restarted.isReady();
    QObject::connect(&restarted, &ServerManager::readyChanged, [&] {
        if (restarted.isReady()) {
            ready = true;
            QCoreApplication::quit();
        }
    });
    if (!ready)
        QCoreApplication::exec();
    int right = 0;
    // The whole && expression is the condition of ?:, so a server without a username adds 0 and
    // counts as wrong.
    for (const Server &s : restarted.servers())
        right += s.username && s.password == QStringLiteral("p") + *s.username ? 1 : 0;
    // Only the first records up to the stored-list limit load.
    const int loaded = int(std::min<qsizetype>(count, ServerManager::maxStoredServers));
    std::printf("read back %6d of %6d passwords after a restart in %8.0f ms\n", right, loaded, readBack.nsecsElapsed() / 1e6);
    return right == loaded ? 0 : 1;
}

// Writes a settings file whose server list is a JSON array stored as one string, not as a nested
// array: toJson() escapes its quotes and line breaks. Gives 1 if the file cannot be opened.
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

// Both times come from one clock, so the second includes the first: with 300 and 1000 ms, the
// server list itself took 700. No event loop runs, so only work done inside the constructors is
// timed. `kind` is just a label for the row.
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

// With arguments it runs one case in this process and returns its result, or 2 for wrong usage.
// Without them it starts itself once per row of the table. A count that is not a number reads as
// 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.size() <= 4 && args[0] == QLatin1String("import"))
        return runImport(args[1].toInt(), args.size() >= 3 && args[2] == QLatin1String("keyring"),
                         args.size() == 4 ? args[3].toInt() : 0);
    if (args.size() == 3 && args[0] == QLatin1String("startup"))
        return runStartup(args[2], args[1]);
    if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: servers_bench [import N [keyring|memory [IN_FLIGHT]] | startup bogus|valid SETTINGS_FILE]\n");
        return 2;
    }
    // Each row in a process of its own, so the peak memory is the row's.
    auto row = [&](const QStringList &a) {
        // Waits without a time limit, so rows run one after another and do not disturb each
        // other's times. The child writes straight to this process's output streams.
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
        // Each store holds a million records, so it is removed before the next is written,
        // together with a .last-good file beside it; removing a file that is not there does no
        // harm.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".last-good"));
    }
    return 0;
}

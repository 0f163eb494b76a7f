// Measures how fast a connected server's catalogue reaches the published lists.
#include "app/LanguageManager.h"
#include "app/Notifier.h"
#include "app/SecretStore.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "support/FixtureServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <cstdio>

using namespace kalvane;

namespace {

class SilentNotifier final : public Notifier
{
public:
    void post(const Notification &) override {}
};

double peakRssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// A generated Xtream catalogue, built once and served from memory.
struct Catalogue
{
    QHash<QString, QByteArray> bodies;

    Catalogue(int live, int movies, int series)
    {
        // Written as text: building JSON objects would cost more memory than the client under test.
        QByteArray liveCats = "[", vodCats = "[", seriesCats = "[";
        for (int i = 1; i <= 60; ++i) {
            const QByteArray sep = i > 1 ? "," : "";
            liveCats += sep + "{\"category_id\":\"" + QByteArray::number(i) + "\",\"category_name\":\"Live " + QByteArray::number(i) + "\"}";
            vodCats += sep + "{\"category_id\":\"" + QByteArray::number(100 + i) + "\",\"category_name\":\"Filmovi " + QByteArray::number(1965 + i) + "\"}";
            seriesCats += sep + "{\"category_id\":\"" + QByteArray::number(200 + i) + "\",\"category_name\":\"Serije " + QByteArray::number(i) + "\"}";
        }
        liveCats += "]";
        vodCats += "]";
        seriesCats += "]";
        QByteArray l = "[";
        l.reserve(live * 260);
        for (int i = 1; i <= live; ++i) {
            const QByteArray n = QByteArray::number(i);
            l += (i > 1 ? "," : "") + QByteArray("{\"num\":") + n + ",\"name\":\"Channel " + n
                + "\",\"stream_type\":\"live\",\"stream_id\":" + n + ",\"stream_icon\":\"http://img.example/" + n
                + ".png\",\"epg_channel_id\":\"ch" + n + "\",\"added\":\"1700000000\",\"category_id\":\""
                + QByteArray::number(1 + i % 60) + "\",\"tv_archive\":" + (i % 5 == 0 ? "1" : "0")
                + ",\"direct_source\":\"\",\"tv_archive_duration\":3}";
        }
        l += "]";
        QByteArray m = "[";
        m.reserve(qsizetype(movies) * 260);
        for (int i = 1; i <= movies; ++i) {
            const QByteArray n = QByteArray::number(i);
            m += (i > 1 ? "," : "") + QByteArray("{\"num\":") + n + ",\"name\":\"Movie " + n + " ("
                + QByteArray::number(1970 + i % 50) + ")\",\"stream_type\":\"movie\",\"stream_id\":"
                + QByteArray::number(1000000 + i) + ",\"stream_icon\":\"http://img.example/m" + n
                + ".jpg\",\"rating\":\"6.5\",\"rating_5based\":3.3,\"added\":\"1700000000\",\"category_id\":\""
                + QByteArray::number(101 + i % 60) + "\",\"container_extension\":\"mp4\",\"direct_source\":\"\"}";
        }
        m += "]";
        QByteArray s = "[";
        s.reserve(series * 260);
        for (int i = 1; i <= series; ++i) {
            const QByteArray n = QByteArray::number(i);
            s += (i > 1 ? "," : "") + QByteArray("{\"num\":") + n + ",\"name\":\"Series " + n
                + "\",\"series_id\":" + QByteArray::number(2000000 + i) + ",\"cover\":\"http://img.example/s" + n
                + ".jpg\",\"plot\":\"\",\"genre\":\"Drama\",\"releaseDate\":\"2020-01-01\",\"rating\":\"7.1\",\"category_id\":\""
                + QByteArray::number(201 + i % 60) + "\"}";
        }
        s += "]";
        bodies.insert(QString(), R"({"user_info":{"username":"bench","status":"Active","auth":1,"exp_date":"1893456000","is_trial":"0","active_cons":"0","max_connections":"1"},"server_info":{"url":"127.0.0.1"}})");
        bodies.insert("get_live_categories", liveCats);
        bodies.insert("get_vod_categories", vodCats);
        bodies.insert("get_series_categories", seriesCats);
        bodies.insert("get_live_streams", l);
        bodies.insert("get_vod_streams", m);
        bodies.insert("get_series", s);
    }
};

int usage()
{
    std::fprintf(stderr, "usage: sources_bench [--xtream URL USER PASS | --stalker PORTAL_URL MAC | --m3u URL_OR_FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    store.setValue(QStringLiteral("autoTestServers"), false);
    MemorySecretStore secrets;
    SilentNotifier notifier;
    LanguageManager language(&store);
    SettingsManager settings(&store, &language, &notifier);
    QNetworkAccessManager network;

    std::unique_ptr<Catalogue> catalogue;
    // The server gets a thread of its own, as a remote server would not share our event loop.
    QThread serverThread;
    QObject serverAnchor;
    serverAnchor.moveToThread(&serverThread);
    serverThread.start();
    std::unique_ptr<kalvane::test::FixtureServer> fixtureOwner;
    QString fixtureBase;
    std::optional<Server> server;
    std::optional<UserSource> fileSource;
    const QDateTime now = QDateTime::currentDateTimeUtc();

    if (args.isEmpty()) {
        catalogue = std::make_unique<Catalogue>(50000, 150000, 20000);
        Catalogue *c = catalogue.get();
        bool listening = false;
        QMetaObject::invokeMethod(
            &serverAnchor,
            [&] {
                fixtureOwner = std::make_unique<kalvane::test::FixtureServer>();
                listening = fixtureOwner->listen();
                fixtureOwner->route(QStringLiteral("/player_api.php"), [c](const kalvane::test::RecordedRequest &r) {
                    return kalvane::test::Reply::json(c->bodies.value(r.queryValue(QStringLiteral("action")), "[]"));
                });
                fixtureBase = fixtureOwner->baseUrl();
            },
            Qt::BlockingQueuedConnection);
        if (!listening)
            return 1;
        server = Server::create(QStringLiteral("Bench"), ServerType::xtream, fixtureBase, now);
        server->username = QStringLiteral("bench");
        server->password = QStringLiteral("bench");
    } else if (args[0] == QLatin1String("--xtream") && args.size() == 4) {
        server = Server::create(QStringLiteral("Xtream"), ServerType::xtream, args[1], now);
        server->username = args[2];
        server->password = args[3];
    } else if (args[0] == QLatin1String("--stalker") && args.size() == 3) {
        server = Server::create(QStringLiteral("Portal"), ServerType::stalker, args[1], now);
        server->portalURL = args[1];
        server->macAddress = args[2];
    } else if (args[0] == QLatin1String("--m3u") && args.size() == 2) {
        const QFileInfo file(args[1]);
        if (file.exists()) {
            fileSource = UserSource::create(QStringLiteral("File"), SourceType::m3uFile(file.absoluteFilePath()), now);
        } else {
            server = Server::create(QStringLiteral("Playlist"), ServerType::m3u, QString(), now);
            server->m3uURL = args[1];
        }
    } else {
        return usage();
    }

    SourceManager sources(&store, &secrets, &network, nullptr);
    ServerManager servers(&store, &secrets, &settings, &sources, &network, nullptr);

    QElapsedTimer clock;
    double firstChannels = -1;
    QObject::connect(&sources, &SourceManager::channelsChanged, &app, [&] {
        if (firstChannels < 0 && !sources.channels().isEmpty())
            firstChannels = clock.elapsed() / 1000.0;
    });

    bool finished = false;
    bool failed = false;
    QString failure;
    auto run = [](SourceManager *sources, ServerManager *servers, std::optional<Server> server,
                  std::optional<UserSource> fileSource, bool *finished, bool *failed, QString *failure) -> QCoro::Task<void> {
        try {
            if (server) {
                if (!co_await servers->connect(*server)) {
                    *failed = true;
                    *failure = QStringLiteral("the server did not answer its probe");
                }
            } else {
                sources->switchSource(*fileSource);
                sources->startLoading();
            }
            // The load starts a moment after connecting; wait for it, then for its end.
            while (!*failed && !sources->isLoadRunning() && sources->loadingStatus().isEmpty()
                   && sources->channels().isEmpty()) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            }
            co_await sources->waitUntilIdle();
        } catch (const std::exception &e) {
            *failed = true;
            *failure = QString::fromUtf8(e.what());
        }
        *finished = true;
    };
    clock.start();
    auto task = run(&sources, &servers, server, fileSource, &finished, &failed, &failure);
    QTimer::singleShot(600000, &app, [&] {
        failed = true;
        failure = QStringLiteral("timed out");
        finished = true;
    });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const double allLoaded = clock.elapsed() / 1000.0;
    if (failed)
        std::fprintf(stderr, "sources_bench: %s\n", qPrintable(failure.isEmpty() ? sources.loadError() : failure));
    if (!sources.loadError().isEmpty())
        std::fprintf(stderr, "sources_bench: load error: %s\n", qPrintable(sources.loadError()));

    if (fixtureOwner) {
        QMetaObject::invokeMethod(
            &serverAnchor, [&] { fixtureOwner.reset(); },
            Qt::BlockingQueuedConnection);
    }
    serverThread.quit();
    serverThread.wait();
    std::printf("live=%lld movies=%lld series=%lld first_channels_s=%.3f all_loaded_s=%.3f peak_rss_mb=%.1f\n",
                qlonglong(sources.channels().size()), qlonglong(sources.movies().size()),
                qlonglong(sources.series().size()), firstChannels < 0 ? -1.0 : firstChannels, allLoaded, peakRssMb());
    return failed ? 1 : 0;
}

// Measures how fast a connected server's catalogue reaches the published lists.
#include "app/LanguageManager.h"
#include "app/Notifier.h"
#include "app/SecretStore.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "common/BenchStats.h"
#include "common/CatalogueServer.h"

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
#include <QTimer>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <cstdio>

using namespace kalvane;
using kalvane::bench::Catalogue;

namespace {

// Drops every notification: the settings manager is given a notifier, but nothing should be shown
// during a measurement.
class SilentNotifier final : public Notifier
{
public:
    void post(const Notification &) override {}
};

// Returns the exit code 2, so main can end with `return usage()`.
int usage()
{
    std::fprintf(stderr, "usage: sources_bench [--keep-served] [--panel [LIVE MOVIES SERIES CATEGORIES] | --xtream URL USER PASS | "
                         "--stalker PORTAL_URL MAC | --m3u URL_OR_FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Taken out wherever it stands, before anything is parsed, because the checks below go by the
    // position and the exact number of arguments.
    const bool keepServed = args.removeAll(QStringLiteral("--keep-served")) > 0;

    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    // Set before the managers are made, since they are handed this store in their constructors.
    store.setValue(QStringLiteral("autoTestServers"), false);
    MemorySecretStore secrets;
    SilentNotifier notifier;
    LanguageManager language(&store);
    SettingsManager settings(&store, &language, &notifier);
    QNetworkAccessManager network;

    // Declared before the server that gets a plain pointer to it, so that at the end of main the
    // server goes first.
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<kalvane::bench::CatalogueServer> catalogueServer;
    // Each branch below that goes on fills exactly one of these two; the coroutine relies on it
    // and takes the file source whenever there is no server.
    std::optional<Server> server;
    std::optional<UserSource> fileSource;
    const QDateTime now = QDateTime::currentDateTimeUtc();

    const bool panel = !args.isEmpty() && args[0] == QLatin1String("--panel");
    if (args.isEmpty() || panel) {
        if (panel) {
            // The shape of a large real panel; by default 60,000 / 20,000 / 20,000 in 100 categories each.
            int counts[4] = {60000, 20000, 20000, 100};
            // Either no sizes or all four. With "--panel 1000 200 300 10" the argument at i = 1
            // goes into counts[0], giving 1000 live channels, 200 movies and 300 series in 10
            // categories.
            if (args.size() != 1 && args.size() != 5)
                return usage();
            for (int i = 1; i < args.size(); ++i)
                counts[i - 1] = args[i].toInt();
            catalogue = std::make_unique<Catalogue>(Catalogue::panel(counts[0], counts[1], counts[2], counts[3]));
        } else {
            catalogue = std::make_unique<Catalogue>(50000, 150000, 20000);
        }
        // The stand-in server forgets each list once sent and holds the only
        // copy: the figures are the client's (--keep-served keeps them all
        // in this process, as a server in the same process would).
        catalogueServer = std::make_unique<kalvane::bench::CatalogueServer>(
            catalogue.get(), keepServed ? kalvane::bench::CatalogueServer::Serving::keep
                                        : kalvane::bench::CatalogueServer::Serving::once);
        if (!keepServed)
            catalogue.reset();
        if (!catalogueServer->listening())
            return 1;
        server = Server::create(QStringLiteral("Bench"), ServerType::xtream, catalogueServer->baseUrl(), now);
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
        // Whatever exists on disk is loaded as a file, by its absolute path; anything else is
        // taken for a playlist URL, a mistyped file name included.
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

    // Comes before the server manager, which is given a pointer to it and is therefore destroyed
    // first.
    SourceManager sources(&store, &secrets, &network, nullptr);
    ServerManager servers(&store, &secrets, &settings, &sources, &network, nullptr);

    QElapsedTimer clock;
    // Stays at -1 until the first change that leaves the channel list filled. Later changes do not
    // touch it, and changes with an empty list are passed over. A catalogue without channels
    // prints -1.
    double firstChannels = -1;
    QObject::connect(&sources, &SourceManager::channelsChanged, &app, [&] {
        if (firstChannels < 0 && !sources.channels().isEmpty())
            firstChannels = clock.elapsed() / 1000.0;
    });

    bool finished = false;
    bool failed = false;
    QString failure;
    // Has no captures, because those would live in the lambda object and not in the coroutine's
    // frame. The source is passed by value for the same reason; the pointers refer to locals of
    // main.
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
                // Without this wait, waitUntilIdle() could be asked before the load has begun and
                // return at once. Any sign of life ends the loop: a running load, a status text,
                // filled channels or a failure. Sleeping by co_await hands control back to the
                // event loop, which the load needs in order to start.
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            }
            co_await sources->waitUntilIdle();
        } catch (const std::exception &e) {
            *failed = true;
            *failure = QString::fromUtf8(e.what());
        }
        *finished = true;
    };
    // Must come before the call: a QCoro task runs at once up to its first suspension, so the
    // connecting already begins inside run().
    clock.start();
    auto task = run(&sources, &servers, server, fileSource, &finished, &failed, &failure);
    // After 10 minutes this sets the same flags as the coroutine does, so the loop below ends even
    // if a wait never returns.
    QTimer::singleShot(600000, &app, [&] {
        failed = true;
        failure = QStringLiteral("timed out");
        finished = true;
    });
    // The loop is turned by hand until the flag is set, in slices of at most 50 ms.
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const double allLoaded = clock.elapsed() / 1000.0;
    if (failed)
        std::fprintf(stderr, "sources_bench: %s\n", qPrintable(failure.isEmpty() ? sources.loadError() : failure));
    if (!sources.loadError().isEmpty())
        std::fprintf(stderr, "sources_bench: load error: %s\n", qPrintable(sources.loadError()));

    catalogueServer.reset();
    std::printf("live=%lld movies=%lld series=%lld first_channels_s=%.3f all_loaded_s=%.3f peak_rss_mb=%.1f\n",
                qlonglong(sources.channels().size()), qlonglong(sources.movies().size()),
                qlonglong(sources.series().size()), firstChannels < 0 ? -1.0 : firstChannels, allLoaded, kalvane::bench::peakRssMb());
    return failed ? 1 : 0;
}

#pragma once

#include "app/Notifier.h"
#include "root/AppRoot.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "support/FakeClock.h"
#include "support/FixtureServer.h"
#include "support/TempStores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QUrlQuery>
#include <memory>

namespace kalvane::test {

class SilentNotifier final : public Notifier
{
public:
    void post(const Notification &) override {}
};

// A real registry on temporary stores, with a loopback provider that answers
// the Xtream account request, M3U playlists and portal handshakes.
struct ServerTestEnv
{
    TempStores stores;
    SilentNotifier notifier;
    FixtureServer provider;
    std::unique_ptr<AppRoot> root;
    int xtreamStatus = 200; // what player_api.php answers to the account request
    QByteArray xtreamBody;  // and with what, when not the usual good account

    explicit ServerTestEnv(bool start = true)
    {
        stores.settings->setValue(QStringLiteral("autoTestServers"), false);
        provider.listen();
        provider.route(QStringLiteral("/player_api.php"), [this](const RecordedRequest &r) {
            if (r.query.hasQueryItem(QStringLiteral("action")))
                return Reply::json("[]");
            if (!xtreamBody.isEmpty())
                return Reply::text(xtreamBody, "application/json", xtreamStatus);
            return Reply::json(R"({"user_info":{"auth":1,"status":"Active","exp_date":null,"is_trial":"0"},"server_info":{}})",
                               xtreamStatus);
        });
        provider.route(QStringLiteral("/playlist.m3u"),
                       Reply::text("#EXTM3U\n#EXTINF:-1 group-title=\"News\",One\nhttp://127.0.0.1:9/one.ts\n",
                                   "audio/x-mpegurl"));
        if (start)
            createRoot();
    }

    // Background loads started by a connect or an update hold on to the
    // registry; let them finish before it goes.
    ~ServerTestEnv()
    {
        QElapsedTimer total;
        total.start();
        int seen = -1;
        QElapsedTimer quiet;
        quiet.start();
        while (total.elapsed() < 3000 && quiet.elapsed() < 250) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const int count = provider.requestCount();
            if (count != seen) {
                seen = count;
                quiet.restart();
            }
        }
    }

    void createRoot()
    {
        AppRoot::Options options;
        options.settingsStore = stores.settings.get();
        options.secretStore = &stores.secrets;
        options.notifier = &notifier;
        options.recordingsFolder = stores.dir.filePath(QStringLiteral("IPTV Recordings"));
        root = std::make_unique<AppRoot>(options);
        servers()->setTestPauseMs(0);
        servers()->setLoadDelayMs(0);
        servers()->setTimeoutUnitMs(50);
    }

    // Stores `list` as the saved server list and has the registry read it.
    void seed(const QList<Server> &list)
    {
        store()->setValue(QStringLiteral("saved_servers_v3"), QString::fromUtf8(serversToJson(list, true)));
        if (root)
            servers()->loadServers();
    }

    ServerManager *servers() const { return root->serverManager(); }
    SettingsStore *store() const { return stores.settings.get(); }

    QString base() const { return provider.baseUrl(); }

    // A loopback address where nothing listens.
    static QString deadAddress()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    Server xtream(const QString &name, const QString &url, bool available = true) const
    {
        Server s;
        s.id = QUuid::createUuid();
        s.name = name;
        s.type = ServerType::xtream;
        s.url = url;
        s.username = QStringLiteral("user");
        s.password = QStringLiteral("secret");
        s.lastConnected = QDateTime::currentDateTimeUtc();
        s.isAvailable = available;
        return s;
    }
};

} // namespace kalvane::test

/*
 * Gives the source tests their surroundings: recorded replies read from disk, an HTTP server that
 * plays them back, managers wired over temporary stores, and a secret store that blocks on demand.
 * A test can point a server made by `xtreamServer()` at the fixture's `baseUrl()`, and the
 * requests then end in `answer()`, which consults the fixture's tables anew each time, so a test
 * may change them between requests. Replies, pauses and coroutines need a running event loop,
 * which `waitFor()` provides.
 */
#pragma once

#include "app/LanguageManager.h"
#include "app/Notifier.h"
#include "app/NotificationCenter.h"
#include "app/SettingsManager.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "support/FakeClock.h"
#include "support/FixtureServer.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QCoro/QCoroTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace kalvane::test {

// Ends the whole run on a missing file, because empty bytes returned here would pass for an empty
// reply.
inline QByteArray readData(const QString &name)
{
    QFile f(dataPath(QStringLiteral("sources/") + name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return f.readAll();
}

class RecordingNotifier final : public Notifier
{
public:
    void post(const Notification &n) override { posted.append(n); }
    QList<Notification> posted;
};

// Counts "categoriesDidLoad" posts.
class CategoriesCounter : public QObject
{
public:
    CategoriesCounter()
    {
        // The centre is one shared instance, so posts caused by other objects count too. Passing
        // `this` as context drops the connection when the counter is destroyed.
        connect(NotificationCenter::instance(), &NotificationCenter::posted, this, [this](const QString &name) {
            if (name == QLatin1String("categoriesDidLoad"))
                ++count;
        });
    }
    int count = 0;
};

// An Xtream player API on loopback answering from the recorded replies, per
// action; `delays` slows chosen actions down ("" is the account request).
struct XtreamFixture
{
    FixtureServer server;
    // Milliseconds by action; an action not listed is answered without delay.
    QHash<QString, int> delays;
    QHash<QString, QByteArray> overrides;
    QSet<QString> failing;

    XtreamFixture()
    {
        if (!server.listen())
            qFatal("fixture server did not start");
        // The handler captures `this`, so the fixture has to stay at one address while the server
        // can still call it.
        server.route(QStringLiteral("/player_api.php"), [this](const RecordedRequest &r) { return answer(r); });
    }

    Reply answer(const RecordedRequest &r)
    {
        const QString action = r.queryValue(QStringLiteral("action"));
        Reply reply;
        // Failure is looked up first: an action that is in both `failing` and `overrides` gets the
        // 500.
        if (failing.contains(action)) {
            reply = Reply::text("boom", "text/plain", 500);
        } else if (overrides.contains(action)) {
            reply = Reply::json(overrides.value(action));
        } else {
            static const QHash<QString, QString> files = {
                {"", "xtream_account.json"},
                {"get_live_categories", "xtream_live_categories.json"},
                {"get_live_streams", "xtream_live_streams.json"},
                {"get_vod_categories", "xtream_vod_categories.json"},
                {"get_vod_streams", "xtream_vod_streams.json"},
                {"get_series_categories", "xtream_series_categories.json"},
                {"get_series", "xtream_series.json"},
            };
            // An action without a recording succeeds with an empty array, so a caller sees
            // "nothing there" and not an error.
            reply = files.contains(action) ? Reply::json(readData(files.value(action))) : Reply::json("[]");
        }
        // Set after the reply is chosen, since each branch above assigns a whole new reply;
        // failures and overrides are slowed as well.
        reply.delayMs = delays.value(action, 0);
        return reply;
    }

    QString baseUrl() const { return server.baseUrl(); }
};

// A source manager and a server registry over temporary stores.
struct Registry
{
    // The managers get raw pointers to the stores, clock, notifier and network. Members are
    // destroyed in reverse order, so these must stay declared above the managers to outlive them.
    TempStores stores;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    RecordingNotifier notifier;
    QNetworkAccessManager network;
    std::unique_ptr<LanguageManager> language;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<SourceManager> sources;
    std::unique_ptr<ServerManager> servers;

    // `prepare` runs before any manager exists, so they are constructed over whatever it stored.
    // It also runs after `autoTestServers` is written and can replace that value.
    explicit Registry(std::function<void(SettingsStore *, MemorySecretStore *)> prepare = {}, bool autoTest = false)
    {
        stores.settings->setValue(QStringLiteral("autoTestServers"), autoTest);
        if (prepare)
            prepare(stores.settings.get(), &stores.secrets);
        language = std::make_unique<LanguageManager>(stores.settings.get());
        settings = std::make_unique<SettingsManager>(stores.settings.get(), language.get(), &notifier, &clock);
        makeSources();
        servers = std::make_unique<ServerManager>(stores.settings.get(), &stores.secrets, settings.get(),
                                                  sources.get(), &network, &clock);
        servers->setLoadDelayMs(0);
        servers->setTestPauseMs(20);
    }

    void makeSources()
    {
        // On a second call the new manager is built before the old one is deleted. `servers` was
        // constructed with the old pointer and isn't told of the new one.
        sources = std::make_unique<SourceManager>(stores.settings.get(), &stores.secrets, &network, &clock);
        sources->setSeriesCategoryPauseMs(5);
    }

    SettingsStore *store() { return stores.settings.get(); }
};

// A secret store whose writes and removals wait until the test lets them
// through, as a busy keyring keeps them waiting; it counts the writes per
// account. Let everything through before it goes.
class GatedSecretStore final : public SecretStore
{
public:
    QHash<QString, QByteArray> items;
    QHash<QString, int> writes;
    void letThrough(int count) { m_permits += count; }
    // Reports NotFound even for an account already written; look in `items` to see what was
    // stored.
    QCoro::Task<Result> read(QString) override { co_return Result{Status::NotFound, {}, {}}; }
    QCoro::Task<Result> write(QString account, QByteArray data) override
    {
        // Waiting comes first, so `items` and `writes` show finished writes, not requested ones.
        co_await pass();
        items.insert(account, data);
        ++writes[account];
        co_return Result{};
    }
    QCoro::Task<Result> remove(QString account) override
    {
        co_await pass();
        items.remove(account);
        co_return Result{};
    }

private:
    QCoro::Task<void> pass()
    {
        // The count is checked again after each sleep because another waiter may have taken the
        // permit. With two writes waiting, `letThrough(1)` releases one and the other keeps
        // polling. Permits given in advance are kept for later calls.
        while (m_permits == 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        --m_permits;
    }
    int m_permits = 0;
};

inline Server xtreamServer(const QString &name, const QString &url, const QDateTime &now)
{
    Server s = Server::create(name, ServerType::xtream, url, now);
    s.username = QStringLiteral("demo");
    s.password = QStringLiteral("secret");
    return s;
}

inline Server m3uServer(const QString &name, const QString &url, const QDateTime &now)
{
    // The address goes into `m3uURL`, while the general URL passed to `create` stays empty.
    Server s = Server::create(name, ServerType::m3u, QString(), now);
    s.m3uURL = url;
    return s;
}

// Waits on the event loop until `done` holds, failing the test after `ms`.
inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    // A timeout shows only as a false result, so the caller has to check it for the test to fail.
    return QTest::qWaitFor(done, ms);
}

} // namespace kalvane::test

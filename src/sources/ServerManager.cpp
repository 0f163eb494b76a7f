/*
 * Holds the list of saved servers in memory, edits it, and keeps the saved copy, the default, the
 * availability count and the connected state in step with it. An edit changes m_servers, emits
 * serversChanged, saves, and then calls updateConnectionStatus if a connection may be affected.
 * Adding and updating also probe the server; as the list can change while a probe runs, existing
 * records are found again by id afterwards. An import checks several servers side by side and
 * gathers its saves, since writing a long list after each result would be slow.
 */
#include "sources/ServerManager.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "app/SecretStore.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "model/UserSource.h"
#include "providers/http/NetworkManager.h"
#include "providers/http/UrlHelpers.h"
#include "providers/xtream/XtreamAPI.h"
#include "sources/SourceManager.h"

#include <QDir>
#include <algorithm>
#include <utility>
#include <vector>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

Q_LOGGING_CATEGORY(lcServers, "kalvane.servers", QtWarningMsg)

namespace kalvane {

QString ServerError::describe(Kind kind)
{
    switch (kind) {
    case Kind::missingCredentials: return L(QStringLiteral("error.servers.missing_credentials"));
    case Kind::invalidResponse: return L(QStringLiteral("error.invalid_server_response"));
    case Kind::notImplemented: return L(QStringLiteral("error.servers.not_implemented"));
    case Kind::invalidURL: return L(QStringLiteral("error.servers.invalid_url"));
    case Kind::noContentAvailable: return L(QStringLiteral("error.servers.no_content"));
    }
    // Reached only with a value outside the enum; there is no default case, so compilers can warn
    // about a kind left out above.
    return {};
}


struct ServerManager::OwnedClients
{
    // The order matters: members are destroyed from last to first, so the API client goes before
    // the network manager it was given.
    std::unique_ptr<NetworkManager> network;
    std::unique_ptr<XtreamAPI> xtream;
};

ServerManager::ServerManager(SettingsStore *store, SecretStore *secrets, SettingsManager *settings,
                             SourceManager *sources, QNetworkAccessManager *network, Clock *clock,
                             XtreamAPI *xtream, QObject *parent)
    : QObject(parent), m_store(store), m_secrets(secrets), m_settings(settings), m_sources(sources),
      m_network(network), m_clock(clock ? clock : Clock::system()), m_xtream(xtream)
{
    if (!m_xtream && m_network) {
        m_clients = std::make_shared<OwnedClients>();
        m_clients->network = std::make_unique<NetworkManager>(m_network);
        m_clients->xtream = std::make_unique<XtreamAPI>(m_clients->network.get());
        m_xtream = m_clients->xtream.get();
    }
    if (m_sources) {
        QObject::connect(m_sources, &SourceManager::loadEndedEmpty, this, [this] {
            for (const Server &s : std::as_const(m_servers)) {
                if (s.isConnected && s.id != m_connectedAnyway) {
                    // Back to the start screen, where the user can connect anyway.
                    m_noContentServer = uuidText(s.id);
                    setShowingServerSelection(true);
                    emit noContentLoaded(m_noContentServer);
                }
            }
        });
    }
    // The count follows the list, whatever changed it (a deletion, an import).
    QObject::connect(this, &ServerManager::serversChanged, this, [this] { setAvailableServers(countAvailable()); });
    // The signal handlers are in place before the list is loaded, so a change signalled during
    // loading reaches the available count.
    readBatchNames();
    migrateOldServers();
    loadServers();
    probeSecretStore();
    if (m_settings && m_settings->autoTestServers() && !m_servers.isEmpty()) {
        QPointer<ServerManager> self(this);
        QTimer::singleShot(m_startupTestDelayMs, this, [self] {
            if (self)
                self->testAllServers(false);
        });
    }
}

ServerManager::~ServerManager()
{
    // Writes what gatherSave put off; its timer cannot fire once the object is gone.
    saveGathered();
}

QDateTime ServerManager::now() const
{
    return m_clock->now();
}

double ServerManager::nowSeconds() const
{
    return double(now().toMSecsSinceEpoch()) / 1000.0;
}

QString ServerManager::passwordAccount(const QUuid &id)
{
    return QStringLiteral("server-password.") + uuidText(id);
}

int ServerManager::countAvailable() const
{
    int n = 0;
    for (const Server &s : m_servers)
        n += s.isAvailable ? 1 : 0;
    return n;
}

int ServerManager::indexOf(const QUuid &id) const
{
    // Password reads and checks go down the list in order: the record after
    // the last one found is tried first.
    const int n = int(m_servers.size());
    // With the last hit at 4, place 5 is tried and then 4. The id is compared each time, so a hint
    // made stale by a changed list costs a full search but does not give a wrong record.
    for (const int k : {m_indexHint + 1, m_indexHint}) {
        if (k >= 0 && k < n && m_servers[k].id == id)
            return m_indexHint = k;
    }
    for (int i = 0; i < n; ++i) {
        if (m_servers[i].id == id)
            return m_indexHint = i;
    }
    return -1;
}

std::optional<Server> ServerManager::server(const QUuid &id) const
{
    const int i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    return m_servers[i];
}

QVariantList ServerManager::serversForQml() const
{
    QVariantList list;
    const QDateTime t = now();
    for (const Server &s : m_servers)
        list.append(s.toVariantMap(t));
    return list;
}

// Swaps the list without saving it; that is left to the caller. References into the old list are
// invalid afterwards.
void ServerManager::setServers(QList<Server> servers)
{
    m_servers = std::move(servers);
    emit serversChanged();
}

void ServerManager::setShowingServerSelection(bool showing)
{
    if (m_showingServerSelection == showing)
        return;
    m_showingServerSelection = showing;
    emit showingServerSelectionChanged();
}

void ServerManager::setUserDidManualDisconnect(bool value)
{
    if (m_userDidManualDisconnect == value)
        return;
    m_userDidManualDisconnect = value;
    emit userDidManualDisconnectChanged();
}

void ServerManager::setAvailableServers(int value)
{
    if (m_availableServers == value)
        return;
    m_availableServers = value;
    emit availableServersChanged();
}

void ServerManager::setTestProgress(double value)
{
    m_testProgress = value;
    emit testProgressChanged();
}

void ServerManager::setLoadingTests(bool value)
{
    if (m_isLoadingTests == value)
        return;
    m_isLoadingTests = value;
    emit isLoadingTestsChanged();
}

// Works the flag out from the records, so it must run after isConnected has changed; it signals
// only when the answer flips.
void ServerManager::updateConnectionStatus()
{
    bool connected = false;
    for (const Server &s : m_servers) {
        if (s.isConnected) {
            connected = true;
            break;
        }
    }
    if (connected != m_hasConnectedServer) {
        m_hasConnectedServer = connected;
        emit hasConnectedServerChanged();
    }
}

// --- Editing -----------------------------------------------------------------

QCoro::Task<bool> ServerManager::addServer(Server server)
{
    // The server is probed first and joins the list afterwards, reachable or not. The result is
    // true in both cases: the outcome of the probe is in isAvailable and m_lastProbe.
    QPointer<ServerManager> self(this);
    const ProbeResult result = co_await probeServer(server);
    if (!self)
        co_return true;
    const bool available = result.ok();
    Server rec = server;
    rec.isAvailable = available;
    rec.lastTested = nowSeconds();
    m_lastProbe.insert(rec.id, result);
    m_servers.append(rec);
    emit serversChanged();
    if (server.isDefault || m_servers.size() == 1)
        setDefaultServer(rec.id);
    saveServers();
    updateConnectionStatus();
    if (available && server.type == ServerType::xtream)
        fetchExpiryInfo(rec);
    co_return true;
}

// The records of one import under check, shared by its checkers.
struct ServerManager::ImportCheck
{
    QList<Server> servers;
    // Index of the next record to take. The checkers advance it before they wait, so no record is
    // taken twice.
    int next = 0;
    int done = 0;
    std::function<void(int, int)> checked;
    QTimer *listChange = nullptr; // gathers the list's change signals
};

// Adds a batch in two stages: the records go into the list unchecked, and then they are probed.
// The callback gets the number done and the total, first (0, total) and then once per finished
// record. The task ends after the last check.
QCoro::Task<void> ServerManager::addServers(QList<Server> servers, std::function<void(int, int)> checked)
{
    QPointer<ServerManager> self(this);
    const int total = int(servers.size());
    if (total == 0) {
        if (checked)
            checked(0, 0);
        co_return;
    }
    // As one addition after another would leave it: the last record asking
    // to be the default is, else the first one added to an empty list.
    std::optional<QUuid> newDefault;
    if (m_servers.isEmpty())
        newDefault = servers.first().id;
    for (Server &s : servers) {
        if (s.isDefault)
            newDefault = s.id;
        s.isDefault = false;
        s.isAvailable = false; // not checked here yet
        s.lastTested = 0;
    }
    if (newDefault) {
        for (Server &s : m_servers)
            s.isDefault = false;
    }
    const int first = int(m_servers.size());
    m_servers.append(servers);
    for (int i = first; newDefault && i < m_servers.size(); ++i) {
        if (m_servers[i].id == *newDefault) {
            m_servers[i].isDefault = true;
            break;
        }
    }
    emit serversChanged();
    // Their passwords go to the secret store many to an item.
    queueImportPasswords(first);
    saveServers();
    updateConnectionStatus();
    if (checked)
        checked(0, total);

    // Checked side by side, a few at a time; their outcomes are saved
    // together, and the screens told at most a few times a second.
    auto check = std::make_shared<ImportCheck>();
    check->servers = std::move(servers);
    check->checked = std::move(checked);
    // The timer lives in this coroutine's frame, which stays alive during the waits; the shared
    // pointer to it is cleared below before the frame goes.
    QTimer listChange;
    listChange.setSingleShot(true);
    listChange.setInterval(250);
    QObject::connect(&listChange, &QTimer::timeout, this, &ServerManager::serversChanged);
    check->listChange = &listChange;
    // Above 0, gatherSave collects the save requests. It is a counter and not a flag because
    // imports may overlap.
    ++m_gatherSaves;
    constexpr int kCheckers = 8;
    std::vector<QCoro::Task<void>> checkers;
    // Three records start three checkers, 100 start eight. Each task begins to run at once, so
    // awaiting them one after another below does not make them run in turn.
    for (int k = 0; k < std::min(kCheckers, total); ++k)
        checkers.push_back(checkImported(check));
    for (auto &checker : checkers)
        co_await checker;
    if (!self)
        co_return;
    check->listChange = nullptr;
    --m_gatherSaves;
    emit serversChanged();
    // Asks for a last write with all outcomes, even if no save is waiting or another import is
    // still gathering.
    m_saveWanted = true;
    saveGathered();
    updateConnectionStatus();
}

QCoro::Task<void> ServerManager::checkImported(std::shared_ptr<ImportCheck> check)
{
    QPointer<ServerManager> self(this);
    while (check->next < check->servers.size()) {
        const Server s = check->servers[check->next++];
        const int timeoutMs = testTimeoutMs();
        const auto result = co_await testWithTimeout(s, timeoutMs);
        if (!self)
            co_return;
        const ProbeResult found = result.value_or(ProbeResult{ProbeResult::Kind::noAnswer});
        // A record deleted meanwhile gets no outcome but still counts as done, so the progress
        // reaches its total.
        const int i = indexOf(s.id);
        if (i >= 0) {
            m_lastProbe.insert(s.id, found);
            Server &rec = m_servers[i];
            rec.isAvailable = found.ok();
            rec.lastTested = nowSeconds();
            saveServers();
            if (rec.isAvailable && rec.type == ServerType::xtream)
                startExpiryFetch(rec.id);
        }
        ++check->done;
        // A running timer is left alone: restarting it with each result would push the signal back
        // for as long as results kept coming. At 250 ms this gives at most four signals a second.
        if (check->listChange && !check->listChange->isActive())
            check->listChange->start();
        if (check->checked)
            check->checked(check->done, int(check->servers.size()));
    }
}

// Tells whether a save is put off: false means it is to be written now, true that a timer will
// write it later. Requests made while the timer runs share its one write.
bool ServerManager::gatherSave()
{
    if (m_gatherSaves == 0)
        return false;
    m_saveWanted = true;
    if (!m_saveTimerRunning) {
        m_saveTimerRunning = true;
        // A list of tens of thousands takes a good part of a second to
        // write: the window keeps answering between the writes.
        const int waitMs = int(std::clamp<qint64>(10 * m_lastListWriteMs, 1000, 30000));
        // The wait is ten times the last write, kept within 1 to 30 seconds: a 20 ms write gives
        // 1000 ms, 500 ms gives 5000 ms and 4000 ms gives 30000 ms.
        QTimer::singleShot(waitMs, this, [this] {
            m_saveTimerRunning = false;
            saveGathered();
        });
    }
    return true;
}

void ServerManager::saveGathered()
{
    if (!m_saveWanted)
        return;
    m_saveWanted = false;
    // The counter is 0 during this save, so gatherSave would not put it off again; it is restored
    // afterwards, and imports still running go on gathering.
    const int gathering = std::exchange(m_gatherSaves, 0);
    saveServers();
    m_gatherSaves = gathering;
}

// Stores the edit at once as unavailable, then probes and records the outcome. The result is that
// of the probe, even if the record was deleted meanwhile.
QCoro::Task<bool> ServerManager::updateServer(Server server)
{
    QPointer<ServerManager> self(this);
    int i = indexOf(server.id);
    if (i >= 0) {
        const Server stored = m_servers[i];
        Server rec = server;
        // These values come from connecting and account checks, not from the edit, so the stored
        // ones replace whatever the caller's copy holds.
        rec.isConnected = stored.isConnected;
        rec.lastConnected = stored.lastConnected;
        rec.expiryDate = stored.expiryDate;
        rec.maxConnections = stored.maxConnections;
        rec.activeConnections = stored.activeConnections;
        rec.isTrial = stored.isTrial;
        rec.isAvailable = false;
        rec.lastTested = 0;
        m_servers[i] = rec;
        emit serversChanged();
        if (server.isDefault)
            setDefaultServer(rec.id);
        saveServers();
    }
    const ProbeResult result = co_await probeServer(server);
    const bool available = result.ok();
    if (!self)
        co_return available;
    i = indexOf(server.id);
    if (i >= 0) {
        m_lastProbe.insert(server.id, result);
        Server &rec = m_servers[i];
        rec.isAvailable = available;
        rec.lastTested = nowSeconds();
        if (available) {
            // A passing probe says nothing about which server is connected:
            // the connected flag stays as it was.
            if (rec.isConnected)
                rec.lastConnected = now();
            if (server.type == ServerType::xtream)
                startExpiryFetch(rec.id);
        } else {
            rec.isConnected = false;
        }
        emit serversChanged();
        saveServers();
        updateConnectionStatus();
    }
    co_return available;
}

namespace {

// The current source is this server's account: the same kind and address
// and, for Xtream, the same user (a password edited since does not matter).
bool isSourceOf(const UserSource &source, const Server &server, const QDateTime &now)
{
    const auto made = ServerManager::makeSource(server, now);
    if (!made)
        return false;
    if (const auto *a = source.type.asXtream()) {
        const auto *b = made->type.asXtream();
        return b && a->username == b->username && a->serverURL == b->serverURL;
    }
    return source.type == made->type;
}

} // namespace

void ServerManager::deleteServer(const QUuid &serverId)
{
    // A copy: callers may pass the id of a record in m_servers, which setServers frees.
    const QUuid id = serverId;
    const std::optional<Server> gone = server(id);
    QList<Server> kept;
    for (const Server &s : m_servers) {
        if (s.id != id)
            kept.append(s);
    }
    // The active source made from this server goes with it, secret and all,
    // unless another saved server holds the same account.
    if (gone && m_sources && m_sources->currentSource()) {
        const UserSource current = *m_sources->currentSource();
        const QDateTime t = now();
        // Only the remaining records are tested; with the deleted one among them, its account
        // would seem to have another holder.
        const bool shared = std::any_of(kept.cbegin(), kept.cend(),
                                        [&](const Server &s) { return isSourceOf(current, s, t); });
        if (!shared && isSourceOf(current, *gone, t))
            m_sources->forgetSource();
    }
    setServers(kept);
    // What is kept per id goes as well, and the removal of the stored password is queued.
    m_lastProbe.remove(id);
    m_clearTextPending.remove(id);
    m_passwordUnknown.remove(id);
    m_askPassword.remove(id);
    enqueueSecret({SecretOp::Kind::remove, passwordAccount(id), {}, id});
    dropFromBatch(id);
    saveServers();
    updateConnectionStatus();
}

// At most one server is the default. An unknown id clears the old default and sets none.
void ServerManager::setDefaultServer(const QUuid &id)
{
    for (Server &s : m_servers)
        s.isDefault = false;
    const int i = indexOf(id);
    if (i >= 0)
        m_servers[i].isDefault = true;
    emit serversChanged();
    saveServers();
}

void ServerManager::clearNoContent()
{
    // With nothing to clear there is no signal; otherwise the same signal with an empty id tells
    // listeners that the notice is over.
    if (m_noContentServer.isEmpty())
        return;
    m_noContentServer.clear();
    emit noContentLoaded(QString());
}

} // namespace kalvane

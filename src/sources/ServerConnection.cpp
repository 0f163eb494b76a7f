/*
 * Turns a saved server record into the active content source and keeps the record's connection
 * data up to date. A connect probes the server, builds a source with makeSource, switches the
 * source manager to it, starts the delayed load and then marks the record connected; connectAnyway
 * takes the same path without the probe. Auto-connect picks one candidate and goes through the
 * normal connect. The coroutines hold a QPointer to the manager and test it before they touch
 * members after a wait, since the manager may be gone by then.
 */
#include "sources/ServerManager.h"
#include "app/AwaitSignal.h"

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

Q_DECLARE_LOGGING_CATEGORY(lcServers)

namespace kalvane {

namespace {

bool hasHttpScheme(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

// --- Connecting --------------------------------------------------------------

QString ServerManager::xtreamBaseAddress(const QString &url)
{
    return hasHttpScheme(url) ? url : QStringLiteral("http://") + url;
}

// Gives nothing when a value the server's type needs is absent, which callers take as a record
// that cannot be connected. isSourceOf compares accounts through this method too, so the address
// forms chosen here also decide what counts as the same account.
std::optional<UserSource> ServerManager::makeSource(const Server &s, const QDateTime &now)
{
    switch (s.type) {
    case ServerType::xtream:
        if (!s.username || !s.password)
            return std::nullopt;
        return UserSource::create(s.name, SourceType::xtream(*s.username, *s.password, xtreamBaseAddress(s.url)), now);
    case ServerType::stalker:
        if (!s.macAddress || !s.portalURL)
            return std::nullopt;
        return UserSource::create(s.name, SourceType::stalker(*s.macAddress, normalizePortalURL(*s.portalURL)), now);
    case ServerType::m3u:
        if (!s.m3uURL || secretMissing(s))
            return std::nullopt;
        if (const auto path = localPlaylistPath(s))
            return UserSource::create(s.name, SourceType::m3uFile(*path), now);
        return UserSource::create(s.name, SourceType::m3u(*s.m3uURL), now);
    }
    return std::nullopt;
}

bool ServerManager::secretMissing(const Server &s)
{
    switch (s.type) {
    case ServerType::xtream:
        return !s.password || s.password->isEmpty();
    case ServerType::stalker:
        return false;
    case ServerType::m3u: {
        const QString address = s.m3uURL.value_or(s.url);
        // A redacted address is still usable if it carries credentials; without them makeSource
        // gives no source.
        return isRedacted(address) && !carriesCredentials(address);
    }
    }
    return false;
}

std::optional<QString> ServerManager::localPlaylistPath(const Server &s)
{
    if (s.type != ServerType::m3u || !s.m3uURL)
        return std::nullopt;
    const QUrl url(*s.m3uURL, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // A file on another host is no local file.
    if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString path = url.adjusted(QUrl::RemoveAuthority).toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return path;
}

// The record is changed first and announced afterwards, so listeners to serversChanged see the new
// flags. A server that is not in the list yet is added to it.
void ServerManager::markConnected(const Server &server, bool clearOthers)
{
    if (clearOthers) {
        for (Server &s : m_servers)
            s.isConnected = false;
    }
    const double t = nowSeconds();
    int i = indexOf(server.id);
    if (i < 0) {
        m_servers.append(server);
        i = int(m_servers.size()) - 1;
    }
    Server &rec = m_servers[i];
    rec.isConnected = true;
    rec.lastConnected = now();
    rec.isAvailable = true;
    rec.lastTested = t;
    emit serversChanged();
    saveServers();
    saveLastConnectedServer(rec);
    startExpiryFetch(rec.id);
    updateConnectionStatus();
}

void ServerManager::startContentLoad()
{
    if (!m_sources)
        return;
    QPointer<SourceManager> sources(m_sources);
    // The source manager is the timer's context, so the call is dropped if it is destroyed during
    // the delay.
    QTimer::singleShot(m_loadDelayMs, m_sources, [sources] {
        if (sources)
            sources->startLoading();
    });
}

QCoro::Task<bool> ServerManager::connect(Server server)
{
    QPointer<ServerManager> self(this);
    setUserDidManualDisconnect(false);
    const ProbeResult probed = co_await probeServer(server);
    if (!self)
        co_return false;
    if (!probed.ok()) {
        // The card says what the connect found; nothing else changes.
        if (recordProbe(server.id, probed))
            saveServers();
        co_return false;
    }
    const auto source = makeSource(server, now());
    // Reached when the server answered but the record lacks a value the source needs; the
    // exception travels through the task to whoever awaits it.
    if (!source)
        throw ServerError(ServerError::Kind::missingCredentials);
    // A normal connect ends the exemption set by connectAnyway: an empty load now brings the user
    // back to the server selection.
    m_connectedAnyway = QUuid();
    if (m_sources)
        m_sources->switchSource(*source);
    // The load's short wait starts in this same step, before the screens
    // react to the new connection: they build the main view at once, and a
    // wait begun after that build would only start when it ended.
    startContentLoad();
    markConnected(server, /*clearOthers=*/true);
    setShowingServerSelection(false);
    co_return true;
}

QCoro::Task<bool> ServerManager::connectAnyway(Server server)
{
    // The user chose this server: it becomes the only connected one and its
    // source the active one, as with a normal connect but without the probe.
    setUserDidManualDisconnect(false);
    // Remembered so that the handler of an empty load does not send the user back to the selection
    // for this server.
    m_connectedAnyway = server.id;
    const auto source = makeSource(server, now());
    if (source && m_sources)
        m_sources->switchSource(*source);
    markConnected(server, /*clearOthers=*/true);
    setShowingServerSelection(false);
    if (source)
        startContentLoad();
    co_return true;
}

QCoro::Task<bool> ServerManager::autoConnect()
{
    // A second call starts no second attempt: it waits for the running one and returns its result.
    if (m_autoConnectRunning) {
        QPointer<ServerManager> self(this);
        const auto result = co_await signalOrGone(this, &ServerManager::autoConnectFinished);
        co_return self && result && std::get<0>(*result);
    }
    if (m_userDidManualDisconnect)
        co_return false;
    m_autoConnectRunning = true;
    QPointer<ServerManager> self(this);
    bool connected = false;
    // An exception counts as not connected; one that escaped here would leave m_autoConnectRunning
    // set, and later callers would wait for a signal that never comes.
    try {
        connected = co_await runAutoConnect();
    } catch (...) {
        connected = false;
    }
    if (!self)
        co_return false;
    // Cleared before the signal, so a listener that calls autoConnect again starts a new attempt
    // and does not wait for a signal already sent.
    m_autoConnectRunning = false;
    emit autoConnectFinished(connected);
    co_return connected;
}

QCoro::Task<bool> ServerManager::runAutoConnect()
{
    QPointer<ServerManager> self(this);
    co_await waitUntilReady();
    if (!self || m_userDidManualDisconnect)
        co_return false;
    // The last connected server goes before the default one, and the default before the first in
    // the list; only one candidate is tried.
    std::optional<Server> candidate = lastConnectedServer();
    if (!candidate)
        candidate = defaultServer();
    if (!candidate && !m_servers.isEmpty())
        candidate = m_servers.first();
    if (!candidate)
        co_return false;
    co_return co_await attemptAutoConnect(*candidate);
}

QCoro::Task<bool> ServerManager::attemptAutoConnect(Server server)
{
    QPointer<ServerManager> self(this);
    bool ok = false;
    try {
        ok = co_await connect(server);
    } catch (...) {
        co_return false;
    }
    if (!self || !ok)
        co_return false;
    saveLastConnectedServer(server);
    co_return true;
}

void ServerManager::startExpiryFetch(const QUuid &id)
{
    const int i = indexOf(id);
    if (i >= 0)
        fetchExpiryInfo(m_servers[i]);
}

QCoro::Task<void> ServerManager::fetchExpiryInfo(Server server)
{
    if (server.type != ServerType::xtream || !server.username || !server.password || !m_xtream)
        co_return;
    QPointer<ServerManager> self(this);
    // Shares ownership of clients the manager made itself, so the API object outlives the request
    // even if the manager is destroyed meanwhile.
    const auto keepClients = m_clients;
    XtreamAPI *xtream = m_xtream;
    std::optional<XtreamAccountInfo> info;
    try {
        // The same address the connection uses: a stored "host:port" has no scheme yet.
        const QString user = *server.username;
        const QString pass = *server.password;
        const QString base = xtreamBaseAddress(server.url);
        info = co_await xtream->fetchAccountInfo(user, pass, base);
    } catch (const std::exception &) {
        qCInfo(lcServers) << "⚠️ no account data for" << redactUrl(server.url);
        co_return;
    }
    if (!self || !info)
        co_return;
    // The list may have changed during the request, so the record is looked up again; one deleted
    // meanwhile gets no data.
    const int i = indexOf(server.id);
    if (i < 0)
        co_return;
    Server &rec = m_servers[i];
    rec.expiryDate = info->expiryDate;
    rec.maxConnections = info->maxConnections;
    rec.activeConnections = info->activeConnections;
    rec.isTrial = info->isTrial;
    emit serversChanged();
    saveServers();
}

} // namespace kalvane

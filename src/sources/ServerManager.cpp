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
    case Kind::missingCredentials: return QStringLiteral("Missing username, password, or credentials");
    case Kind::invalidResponse: return QStringLiteral("Invalid server response");
    case Kind::notImplemented: return QStringLiteral("Feature not yet implemented");
    case Kind::invalidURL: return QStringLiteral("Invalid server URL");
    case Kind::noContentAvailable: return QStringLiteral("No content loaded from server");
    }
    return {};
}

// Cancels the requests of one probe when its time runs out.
class ServerManager::ProbeContext : public QObject
{
    Q_OBJECT
public:
    bool expired = false;
    void expire()
    {
        expired = true;
        emit aborted();
    }
signals:
    void aborted();
};

namespace {

bool hasHttpScheme(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QUrl httpUrl(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

QByteArray encodeValue(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

// A readable regular file (never a device or pipe, which could block) whose
// text starts with the playlist header, after a byte-order mark and blanks.
bool looksLikePlaylistFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray head = file.read(4096);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    qsizetype i = 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return head.mid(i, 7).compare("#EXTM3U", Qt::CaseInsensitive) == 0;
}

} // namespace

struct ServerManager::OwnedClients
{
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
    migrateOldServers();
    loadServers();
    if (m_settings && m_settings->autoTestServers() && !m_servers.isEmpty()) {
        QPointer<ServerManager> self(this);
        QTimer::singleShot(m_startupTestDelayMs, this, [self] {
            if (self)
                self->testAllServers(false);
        });
    }
}

ServerManager::~ServerManager() = default;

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

int ServerManager::indexOf(const QUuid &id) const
{
    for (int i = 0; i < m_servers.size(); ++i) {
        if (m_servers[i].id == id)
            return i;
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

// --- Store -------------------------------------------------------------------

namespace {

// The stored list is UTF-8 JSON text; a JSON array written directly is read too.
std::optional<QByteArray> storedBytes(SettingsStore *store, const QString &key)
{
    if (!store->contains(key))
        return std::nullopt;
    if (auto text = store->stringValue(key))
        return text->toUtf8();
    const QJsonValue v = store->jsonValue(key);
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson();
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson();
    return QByteArray();
}

std::optional<QList<Server>> decodeWholeList(const QByteArray &bytes, const QDateTime &now)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Server> list;
    try {
        for (const QJsonValue &v : doc.array()) {
            if (!v.isObject())
                return std::nullopt;
            list.append(Server::fromJson(v.toObject(), now));
        }
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    return list;
}

int countAvailable(const QList<Server> &list)
{
    int n = 0;
    for (const Server &s : list)
        n += s.isAvailable ? 1 : 0;
    return n;
}

} // namespace

void ServerManager::migrateOldServers()
{
    const auto bytes = storedBytes(m_store, QString::fromLatin1(oldServersKey));
    if (!bytes)
        return;
    auto list = decodeWholeList(*bytes, now());
    if (!list) {
        qCWarning(lcServers) << "⚠️ older server list unreadable; kept";
        return;
    }
    // Clear passwords stay in the file until the secret store has taken them.
    for (const Server &s : *list) {
        if (s.password)
            m_clearTextPending.insert(s.id);
    }
    setServers(*list);
    saveServers();
    m_store->remove(QString::fromLatin1(oldServersKey));
    qCInfo(lcServers) << "💾 migrated" << list->size() << "servers";
}

void ServerManager::loadServers()
{
    const auto bytes = storedBytes(m_store, QString::fromLatin1(serversKey));
    if (bytes) {
        if (auto list = decodeWholeList(*bytes, now())) {
            setServers(*list);
            setAvailableServers(countAvailable(m_servers));
        } else {
            decodeServersManually(*bytes);
        }
        QList<QUuid> toRead;
        for (const Server &s : m_servers) {
            if (s.password) {
                // Read from a clear-text file: moves to the secret store at the next save.
                if (!m_storedPasswords.contains(s.id) || m_storedPasswords.value(s.id) != *s.password)
                    m_clearTextPending.insert(s.id);
            } else {
                toRead.append(s.id);
            }
        }
        readPasswords(toRead);
        if (!m_clearTextPending.isEmpty())
            saveServers();
    }
    updateConnectionStatus();
}

bool ServerManager::decodeServersManually(const QByteArray &bytes)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        setServers({});
        setAvailableServers(0);
        return false;
    }
    if (!doc.isArray())
        return false;
    const QJsonArray array = doc.array();
    for (const QJsonValue &v : array) {
        if (!v.isObject())
            return false;
    }
    QList<Server> list;
    const QDateTime t = now();
    for (const QJsonValue &v : array) {
        try {
            list.append(Server::fromJson(v.toObject(), t));
        } catch (const DecodingError &e) {
            qCWarning(lcServers) << "⚠️ skipped an unreadable server record:" << e.description();
        }
    }
    setServers(list);
    setAvailableServers(countAvailable(m_servers));
    return true;
}

void ServerManager::saveServers()
{
    // Passwords go to the secret store; a record without one loses its item,
    // unless we could not read the item in the first place.
    for (const Server &s : m_servers) {
        const QString account = passwordAccount(s.id);
        if (s.password) {
            if (m_storedPasswords.value(s.id) != *s.password || !m_storedPasswords.contains(s.id))
                enqueueSecret({SecretOp::Kind::write, account, *s.password, s.id});
        } else if (!m_passwordUnknown.contains(s.id) && m_storedPasswords.contains(s.id)) {
            enqueueSecret({SecretOp::Kind::remove, account, {}, s.id});
        }
    }
    QJsonArray array;
    for (const Server &s : m_servers)
        array.append(s.toJson(/*withPassword=*/m_clearTextPending.contains(s.id)));
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Indented);
    m_store->setValue(QString::fromLatin1(serversKey), QString::fromUtf8(bytes));
}

void ServerManager::saveLastConnectedServer(const Server &server)
{
    m_store->setValue(QString::fromLatin1(lastConnectedKey), uuidText(server.id));
}

std::optional<Server> ServerManager::lastConnectedServer() const
{
    const auto text = m_store->stringValue(QString::fromLatin1(lastConnectedKey));
    if (!text)
        return std::nullopt;
    const auto id = uuidFromText(*text);
    if (!id)
        return std::nullopt;
    return server(*id);
}

std::optional<Server> ServerManager::defaultServer() const
{
    for (const Server &s : m_servers) {
        if (s.isDefault)
            return s;
    }
    return std::nullopt;
}

void ServerManager::forgetLastConnectedServer()
{
    m_store->remove(QString::fromLatin1(lastConnectedKey));
}

// --- Secrets -----------------------------------------------------------------

void ServerManager::reportSecretFailure(const QString &detail)
{
    qCWarning(lcServers) << "❌ secret store:" << detail;
    const QString text = L(QStringLiteral("servers.secret_store_unavailable"));
    if (m_secretStoreError != text) {
        m_secretStoreError = text;
        emit secretStoreErrorChanged();
    }
}

void ServerManager::clearSecretFailure()
{
    if (!m_secretStoreError.isEmpty()) {
        m_secretStoreError.clear();
        emit secretStoreErrorChanged();
    }
}

void ServerManager::readPasswords(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids) {
        m_passwordUnknown.insert(id);
        ++m_pendingPasswordReads;
        readPassword(id);
    }
    if (m_pendingPasswordReads == 0)
        emit readyChanged();
}

QCoro::Task<void> ServerManager::readPassword(QUuid id)
{
    QPointer<ServerManager> self(this);
    SecretStore::Result r;
    if (m_secrets)
    {
        const QString account = passwordAccount(id);
        r = co_await m_secrets->read(account);
    }
    else
        r.status = SecretStore::Status::Unavailable;
    if (!self)
        co_return;
    --m_pendingPasswordReads;
    const int i = indexOf(id);
    if (r.ok()) {
        m_passwordUnknown.remove(id);
        const QString pw = QString::fromUtf8(r.data);
        m_storedPasswords.insert(id, pw);
        if (i >= 0 && !m_servers[i].password) {
            m_servers[i].password = pw;
            emit serversChanged();
        }
    } else if (r.status == SecretStore::Status::NotFound) {
        m_passwordUnknown.remove(id);
        m_storedPasswords.remove(id);
    } else {
        // Unknown, not absent: the item is kept and the user is told.
        reportSecretFailure(r.errorText);
    }
    if (m_pendingPasswordReads == 0)
        emit readyChanged();
}

QCoro::Task<void> ServerManager::waitUntilReady()
{
    QPointer<ServerManager> self(this);
    while (self && m_pendingPasswordReads > 0)
        co_await qCoro(this, &ServerManager::readyChanged);
}

void ServerManager::enqueueSecret(SecretOp op)
{
    // A newer operation on the same account replaces a queued one.
    for (int i = m_secretQueue.size() - 1; i >= 0; --i) {
        if (m_secretQueue[i].account == op.account)
            m_secretQueue.removeAt(i);
    }
    m_secretQueue.append(std::move(op));
    if (!m_secretDraining)
        drainSecrets();
}

QCoro::Task<void> ServerManager::drainSecrets()
{
    QPointer<ServerManager> self(this);
    m_secretDraining = true;
    bool rewriteFile = false;
    while (self && !m_secretQueue.isEmpty()) {
        const SecretOp op = m_secretQueue.takeFirst();
        SecretStore::Result r;
        if (!m_secrets)
            r.status = SecretStore::Status::Unavailable;
        else if (op.kind == SecretOp::Kind::write) {
            const QByteArray value = op.value.toUtf8();
            r = co_await m_secrets->write(op.account, value);
        } else
            r = co_await m_secrets->remove(op.account);
        if (!self)
            co_return;
        if (op.kind == SecretOp::Kind::write) {
            if (r.ok()) {
                m_storedPasswords.insert(op.serverId, op.value);
                m_passwordUnknown.remove(op.serverId);
                if (m_clearTextPending.remove(op.serverId))
                    rewriteFile = true;
                clearSecretFailure();
            } else {
                reportSecretFailure(r.errorText);
            }
        } else if (r.ok() || r.status == SecretStore::Status::NotFound) {
            m_storedPasswords.remove(op.serverId);
        } else {
            reportSecretFailure(r.errorText);
        }
    }
    if (!self)
        co_return;
    m_secretDraining = false;
    if (rewriteFile)
        saveServers(); // drops the clear passwords the secret store now holds
    if (!m_secretDraining)
        emit secretsFlushed();
}

QCoro::Task<void> ServerManager::flushSecrets()
{
    QPointer<ServerManager> self(this);
    while (self && m_secretDraining)
        co_await qCoro(this, &ServerManager::secretsFlushed);
}

// --- Connecting --------------------------------------------------------------

QString ServerManager::xtreamBaseAddress(const QString &url)
{
    return hasHttpScheme(url) ? url : QStringLiteral("http://") + url;
}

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
        if (!s.m3uURL)
            return std::nullopt;
        if (const auto path = localPlaylistPath(s))
            return UserSource::create(s.name, SourceType::m3uFile(*path), now);
        return UserSource::create(s.name, SourceType::m3u(*s.m3uURL), now);
    }
    return std::nullopt;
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
    QTimer::singleShot(m_loadDelayMs, m_sources, [sources] {
        if (sources)
            sources->startLoading();
    });
}

QCoro::Task<bool> ServerManager::connect(Server server)
{
    QPointer<ServerManager> self(this);
    setUserDidManualDisconnect(false);
    const bool reachable = co_await testServer(server);
    if (!self || !reachable)
        co_return false;
    const auto source = makeSource(server, now());
    if (!source)
        throw ServerError(ServerError::Kind::missingCredentials);
    if (m_sources)
        m_sources->switchSource(*source);
    markConnected(server, /*clearOthers=*/true);
    setShowingServerSelection(false);
    startContentLoad();
    co_return true;
}

QCoro::Task<bool> ServerManager::connectAnyway(Server server)
{
    // The user chose this server: it becomes the only connected one and its
    // source the active one, as with a normal connect but without the probe.
    setUserDidManualDisconnect(false);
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
    if (m_autoConnectRunning) {
        QPointer<ServerManager> self(this);
        const auto result = co_await qCoro(this, &ServerManager::autoConnectFinished);
        co_return self && result;
    }
    if (m_userDidManualDisconnect)
        co_return false;
    m_autoConnectRunning = true;
    QPointer<ServerManager> self(this);
    bool connected = false;
    try {
        connected = co_await runAutoConnect();
    } catch (...) {
        connected = false;
    }
    if (!self)
        co_return false;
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

// --- Editing -----------------------------------------------------------------

QCoro::Task<bool> ServerManager::addServer(Server server)
{
    QPointer<ServerManager> self(this);
    const bool available = co_await testServer(server);
    if (!self)
        co_return true;
    Server rec = server;
    rec.isAvailable = available;
    rec.lastTested = nowSeconds();
    m_servers.append(rec);
    emit serversChanged();
    if (server.isDefault || m_servers.size() == 1)
        setDefaultServer(rec.id);
    saveServers();
    updateConnectionStatus();
    if (available) {
        setAvailableServers(m_availableServers + 1);
        if (server.type == ServerType::xtream)
            fetchExpiryInfo(rec);
    }
    co_return true;
}

QCoro::Task<bool> ServerManager::updateServer(Server server)
{
    QPointer<ServerManager> self(this);
    int i = indexOf(server.id);
    if (i >= 0) {
        const Server stored = m_servers[i];
        Server rec = server;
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
    const bool available = co_await testServer(server);
    if (!self)
        co_return available;
    i = indexOf(server.id);
    if (i >= 0) {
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

void ServerManager::deleteServer(const QUuid &id)
{
    QList<Server> kept;
    for (const Server &s : m_servers) {
        if (s.id != id)
            kept.append(s);
    }
    setServers(kept);
    m_clearTextPending.remove(id);
    m_passwordUnknown.remove(id);
    enqueueSecret({SecretOp::Kind::remove, passwordAccount(id), {}, id});
    saveServers();
    updateConnectionStatus();
}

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

// --- Availability --------------------------------------------------------------

QString ServerManager::normalizePortalURL(const QString &portal)
{
    QString text = portal.trimmed();
    static const QStringList suffixes = {":80/c/", ":80/c", "/c/", "/c", "/stalker_portal", "/server", "/load.php"};
    for (const QString &suffix : suffixes) {
        if (text.endsWith(suffix))
            text.chop(suffix.size());
    }
    if (text.endsWith(QLatin1String(":80")))
        text.chop(3);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QCoro::Task<int> ServerManager::getStatus(QUrl url, std::shared_ptr<ProbeContext> ctx)
{
    if (!m_network || ctx->expired)
        co_return 0;
    QNetworkRequest request(url);
    QPointer<QNetworkReply> reply = m_network->get(request);
    QObject::connect(ctx.get(), &ProbeContext::aborted, reply.data(), &QNetworkReply::abort);
    co_await qCoro(reply.data()).waitForFinished();
    if (!reply)
        co_return 0;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    co_return status;
}

QCoro::Task<bool> ServerManager::probeXtream(Server server, std::shared_ptr<ProbeContext> ctx)
{
    if (!server.username || !server.password)
        co_return false;
    QString text = xtreamBaseAddress(server.url);
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    text += QStringLiteral("player_api.php");
    QUrl url = httpUrl(text);
    if (url.isEmpty())
        co_return false;
    url.setQuery(QStringLiteral("username=%1&password=%2")
                     .arg(QString::fromLatin1(encodeValue(*server.username)),
                          QString::fromLatin1(encodeValue(*server.password))),
                 QUrl::StrictMode);
    qCDebug(lcServers) << "🔍 probing" << redactUrl(url);
    co_return co_await getStatus(url, ctx) == 200;
}

QCoro::Task<bool> ServerManager::probeStalker(Server server, std::shared_ptr<ProbeContext> ctx)
{
    if (!server.portalURL)
        co_return false;
    const QString base = normalizePortalURL(*server.portalURL);
    static const QStringList paths = {
        QStringLiteral("/stalker_portal/server/load.php?type=stb&action=handshake"),
        QStringLiteral("/server/load.php?type=stb&action=handshake"),
        QStringLiteral("/c/server/load.php?type=stb&action=handshake"),
    };
    for (const QString &path : paths) {
        const QUrl url = httpUrl(base + path);
        if (url.isEmpty())
            continue;
        if (co_await getStatus(url, ctx) == 200)
            co_return true;
        if (ctx->expired)
            co_return false;
    }
    co_return false;
}

QCoro::Task<bool> ServerManager::probeM3U(Server server, std::shared_ptr<ProbeContext> ctx)
{
    if (!server.m3uURL)
        co_return false;
    if (const auto path = localPlaylistPath(server))
        co_return looksLikePlaylistFile(*path);
    const QUrl url = httpUrl(*server.m3uURL);
    if (url.isEmpty())
        co_return false;
    co_return co_await getStatus(url, ctx) == 200;
}

QCoro::Task<bool> ServerManager::probe(Server server, std::shared_ptr<ProbeContext> ctx)
{
    switch (server.type) {
    case ServerType::xtream: co_return co_await probeXtream(server, ctx);
    case ServerType::stalker: co_return co_await probeStalker(server, ctx);
    case ServerType::m3u: co_return co_await probeM3U(server, ctx);
    }
    co_return false;
}

int ServerManager::testTimeoutMs() const
{
    const int seconds = m_settings ? m_settings->testTimeout() : 10;
    return std::max(1, seconds) * m_timeoutUnitMs;
}

QCoro::Task<bool> ServerManager::testServer(Server server)
{
    const int timeoutMs = testTimeoutMs();
    const auto result = co_await testWithTimeout(server, timeoutMs);
    co_return result.value_or(false);
}

QCoro::Task<std::optional<bool>> ServerManager::testWithTimeout(Server server, int timeoutMs)
{
    auto ctx = std::make_shared<ProbeContext>();
    QTimer timer;
    timer.setSingleShot(true);
    ProbeContext *raw = ctx.get();
    QObject::connect(&timer, &QTimer::timeout, raw, [raw] { raw->expire(); });
    timer.start(std::max(1, timeoutMs));
    const bool result = co_await probe(server, ctx);
    timer.stop();
    if (ctx->expired)
        co_return std::nullopt;
    co_return result;
}

QCoro::Task<void> ServerManager::testAllServers(bool force)
{
    QPointer<ServerManager> self(this);
    if (m_testRunning) {
        co_await qCoro(this, &ServerManager::testRunFinished);
        co_return;
    }
    m_testRunning = true;
    co_await runTestAll(force);
    if (!self)
        co_return;
    m_testRunning = false;
    emit testRunFinished();
}

QCoro::Task<void> ServerManager::runTestAll(bool force)
{
    QPointer<ServerManager> self(this);
    co_await waitUntilReady();
    if (!self)
        co_return;
    if (m_servers.isEmpty()) {
        setLoadingTests(false);
        setTestProgress(0);
        co_return;
    }
    setLoadingTests(true);
    if (m_errorMessage) {
        m_errorMessage.reset();
        emit errorMessageChanged();
    }
    setTestProgress(0);
    const double window = force ? 0.0 : double(m_settings ? m_settings->testCacheDuration() : 3600);
    const QList<Server> copy = m_servers;
    // Progress is a share of the copy under test, whatever happens to the list meanwhile.
    const int total = int(copy.size());
    int available = 0;
    for (int index = 0; index < total; ++index) {
        const Server &s = copy[index];
        if (!force && s.lastTested > 0 && window > nowSeconds() - s.lastTested) {
            if (s.isAvailable)
                ++available;
            setTestProgress(double(index + 1) / total);
            continue;
        }
        const int timeoutMs = testTimeoutMs();
        const auto result = co_await testWithTimeout(s, timeoutMs);
        if (!self)
            co_return;
        const bool ok = result.value_or(false);
        const int i = indexOf(s.id);
        if (i >= 0) {
            m_servers[i].isAvailable = ok;
            m_servers[i].lastTested = nowSeconds();
            emit serversChanged();
        }
        if (ok)
            ++available;
        setTestProgress(double(index + 1) / total);
        setAvailableServers(available);
        if (index < total - 1) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_testPauseMs));
            if (!self)
                co_return;
        }
    }
    m_lastTestTime = now();
    emit lastTestTimeChanged();
    setLoadingTests(false);
    saveServers();
    if (m_settings && m_settings->showTestNotifications())
        m_settings->sendTestCompleteNotification(available, int(m_servers.size()));
}

// --- QML -----------------------------------------------------------------------

namespace {

std::optional<QString> optionalField(const QVariantMap &m, const QString &key)
{
    const QVariant v = m.value(key);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

void ServerManager::runOperation(const QString &name, const QString &id, std::function<QCoro::Task<bool>()> op)
{
    [](QPointer<ServerManager> self, QString name, QString id, std::function<QCoro::Task<bool>()> op)
        -> QCoro::Task<void> {
        bool ok = false;
        QString error;
        try {
            ok = co_await op();
        } catch (const Error &e) {
            error = e.description();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (self)
            emit self->operationFinished(name, id, ok, error);
    }(QPointer<ServerManager>(this), name, id, std::move(op));
}

void ServerManager::connectServer(const QString &id)
{
    const auto uuid = uuidFromText(id);
    const auto s = uuid ? server(*uuid) : std::nullopt;
    if (!s) {
        emit operationFinished(QStringLiteral("connect"), id, false, QString());
        return;
    }
    runOperation(QStringLiteral("connect"), id, [this, s] { return connect(*s); });
}

void ServerManager::connectServerAnyway(const QString &id)
{
    const auto uuid = uuidFromText(id);
    const auto s = uuid ? server(*uuid) : std::nullopt;
    if (!s) {
        emit operationFinished(QStringLiteral("connectAnyway"), id, false, QString());
        return;
    }
    runOperation(QStringLiteral("connectAnyway"), id, [this, s] { return connectAnyway(*s); });
}

void ServerManager::addServerFromMap(const QVariantMap &fields)
{
    const int typeIndex = fields.value(QStringLiteral("type")).toInt();
    const ServerType type = typeIndex == 1 ? ServerType::stalker : typeIndex == 2 ? ServerType::m3u : ServerType::xtream;
    Server s = Server::create(fields.value(QStringLiteral("name")).toString().trimmed(), type,
                              fields.value(QStringLiteral("url")).toString().trimmed(), now());
    s.username = optionalField(fields, QStringLiteral("username"));
    s.password = fields.contains(QStringLiteral("password")) && !fields.value("password").toString().isEmpty()
        ? std::optional<QString>(fields.value(QStringLiteral("password")).toString())
        : std::nullopt;
    s.macAddress = optionalField(fields, QStringLiteral("macAddress"));
    s.portalURL = optionalField(fields, QStringLiteral("portalURL"));
    s.m3uURL = optionalField(fields, QStringLiteral("m3uURL"));
    s.isDefault = fields.value(QStringLiteral("isDefault")).toBool();
    runOperation(QStringLiteral("add"), uuidText(s.id), [this, s] { return addServer(s); });
}

void ServerManager::updateServerFromMap(const QVariantMap &fields)
{
    const QString id = fields.value(QStringLiteral("id")).toString();
    const auto uuid = uuidFromText(id);
    auto s = uuid ? server(*uuid) : std::nullopt;
    if (!s) {
        emit operationFinished(QStringLiteral("update"), id, false, QString());
        return;
    }
    if (fields.contains(QStringLiteral("name")))
        s->name = fields.value(QStringLiteral("name")).toString().trimmed();
    if (fields.contains(QStringLiteral("url")))
        s->url = fields.value(QStringLiteral("url")).toString().trimmed();
    for (const char *key : {"username", "macAddress", "portalURL", "m3uURL"}) {
        const QString k = QString::fromLatin1(key);
        if (!fields.contains(k))
            continue;
        auto value = optionalField(fields, k);
        if (k == QLatin1String("username")) s->username = value;
        else if (k == QLatin1String("macAddress")) s->macAddress = value;
        else if (k == QLatin1String("portalURL")) s->portalURL = value;
        else s->m3uURL = value;
    }
    // An empty password field means "unchanged": the form never shows the stored one.
    if (fields.contains(QStringLiteral("password")) && !fields.value(QStringLiteral("password")).toString().isEmpty())
        s->password = fields.value(QStringLiteral("password")).toString();
    if (fields.contains(QStringLiteral("isDefault")))
        s->isDefault = fields.value(QStringLiteral("isDefault")).toBool();
    runOperation(QStringLiteral("update"), id, [this, s] { return updateServer(*s); });
}

void ServerManager::removeServer(const QString &id)
{
    if (const auto uuid = uuidFromText(id))
        deleteServer(*uuid);
}

void ServerManager::makeDefault(const QString &id)
{
    if (const auto uuid = uuidFromText(id))
        setDefaultServer(*uuid);
}

void ServerManager::runTests(bool force)
{
    testAllServers(force);
}

void ServerManager::startAutoConnect()
{
    [](QPointer<ServerManager> self) -> QCoro::Task<void> {
        if (self)
            co_await self->autoConnect();
    }(QPointer<ServerManager>(this));
}

QVariantMap ServerManager::serverMap(const QString &id) const
{
    const auto uuid = uuidFromText(id);
    const auto s = uuid ? server(*uuid) : std::nullopt;
    return s ? s->toVariantMap(now()) : QVariantMap();
}

void ServerManager::disconnectByUser()
{
    setUserDidManualDisconnect(true);
    bool changed = false;
    for (Server &s : m_servers) {
        changed = changed || s.isConnected;
        s.isConnected = false;
    }
    if (changed) {
        emit serversChanged();
        saveServers();
    }
    updateConnectionStatus();
}

} // namespace kalvane

#include "ServerManager.moc"

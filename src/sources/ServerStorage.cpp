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
#include "sources/StoredListScan.h"

#include <QDir>
#include <QElapsedTimer>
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

// --- Store -------------------------------------------------------------------

namespace {

constexpr qsizetype kMaxStoredServers = ServerManager::maxStoredServers;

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
    const QJsonArray array = doc.array();
    if (array.size() > kMaxStoredServers)
        return std::nullopt;
    QList<Server> list;
    list.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (!v.isObject())
            return std::nullopt;
        auto server = Server::tryFromJson(v.toObject(), now);
        if (!server)
            return std::nullopt;
        list.append(std::move(*server));
    }
    return list;
}

// `withSecret`: a secret found in clear in the file, kept there as it was
// until the secret store has taken it.
QJsonObject storedRecord(const Server &s, bool withSecret)
{
    QJsonObject o = s.toJson(withSecret);
    // A playlist's login password lives in the secret store only; what an
    // older file held in clear for a playlist is its address.
    if (s.type == ServerType::m3u)
        o.remove(QStringLiteral("password"));
    if (s.type == ServerType::m3u && !withSecret) {
        o.insert(QStringLiteral("url"), redactUrl(s.url));
        if (s.m3uURL)
            o.insert(QStringLiteral("m3uURL"), redactUrl(*s.m3uURL));
    }
    return o;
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
    setServers(*list);
    noteClearSecrets();
    saveServers();
    m_store->remove(QString::fromLatin1(oldServersKey));
    qCInfo(lcServers) << "💾 migrated" << list->size() << "servers";
}

void ServerManager::loadServers()
{
    const QString key = QString::fromLatin1(serversKey);
    const QJsonValue raw = m_store->jsonValue(key);
    if (!raw.isUndefined() && !raw.isNull() && !raw.isString() && !raw.isArray() && !raw.isObject()) {
        // A number or a flag where the list belongs: nothing to read, but it
        // stays aside and the user is told, as for any unreadable list.
        qCWarning(lcServers) << "⚠️ stored server list has the wrong type; kept aside";
        m_store->keepUnreadable(key);
        updateConnectionStatus();
        return;
    }
    auto bytes = storedBytes(m_store, key);
    if (bytes)
        takeUnloadedRecords(*bytes);
    if (bytes) {
        if (auto list = decodeWholeList(*bytes, now())) {
            setServers(*list);
            setAvailableServers(countAvailable());
        } else {
            decodeServersManually(*bytes);
        }
        noteClearSecrets();
        QList<QUuid> toRead;
        for (const Server &s : m_servers) {
            if (!s.password)
                toRead.append(s.id);
        }
        readPasswords(toRead);
        if (!m_clearTextPending.isEmpty())
            saveServers();
    }
    updateConnectionStatus();
}

void ServerManager::takeUnloadedRecords(QByteArray &bytes)
{
    const qsizetype before = m_unloadedCount;
    m_unloadedRecords.clear();
    m_unloadedCount = 0;
    const StoredListScan scan = scanStoredList(bytes, kMaxStoredServers);
    if (scan.isArray && scan.count > kMaxStoredServers) {
        // Only the records we read are decoded; the others stay as they
        // were stored, to be written back after them.
        m_unloadedCount = scan.count - kMaxStoredServers;
        QByteArray head = bytes.left(scan.headEnd);
        head.append(']');
        // The rest moves over in place: a long list is not held twice.
        m_unloadedRecords = std::move(bytes);
        m_unloadedRecords.truncate(scan.restEnd);
        m_unloadedRecords.remove(0, scan.restBegin);
        bytes = std::move(head);
        qCWarning(lcServers) << "⚠️" << m_unloadedCount << "stored servers past the first" << kMaxStoredServers
                             << "not loaded; kept";
    }
    if (before != m_unloadedCount)
        emit unloadedServersChanged();
}

QString ServerManager::unloadedServersNotice() const
{
    if (m_unloadedCount == 0)
        return {};
    return LanguageManager::shared()->format(QStringLiteral("servers.unloaded_past_limit"),
                                             {qint64(m_unloadedCount), qint64(kMaxStoredServers)});
}

bool ServerManager::decodeServersManually(const QByteArray &bytes)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    const QString key = QString::fromLatin1(serversKey);
    if (err.error != QJsonParseError::NoError) {
        // The next save would replace it: keep the raw text aside first.
        qCWarning(lcServers) << "⚠️ stored server list is no JSON; kept aside";
        m_store->keepUnreadable(key);
        setServers({});
        setAvailableServers(0);
        return false;
    }
    bool allObjects = doc.isArray();
    for (const QJsonValue &v : doc.array())
        allObjects = allObjects && v.isObject();
    if (!allObjects) {
        qCWarning(lcServers) << "⚠️ stored server list is no list of records; kept aside";
        m_store->keepUnreadable(key);
        return false;
    }
    const QJsonArray array = doc.array();
    QList<Server> list;
    const QDateTime t = now();
    qsizetype skipped = 0;
    QString firstReason;
    const qsizetype readable = std::min(array.size(), kMaxStoredServers);
    for (qsizetype i = 0; i < readable; ++i) {
        QString why;
        if (auto server = Server::tryFromJson(array.at(i).toObject(), t, &why)) {
            list.append(std::move(*server));
        } else {
            if (firstReason.isEmpty())
                firstReason = why;
            ++skipped;
        }
    }
    skipped += array.size() - readable;
    if (skipped > 0) {
        qCWarning(lcServers).noquote() << "⚠️ skipped" << skipped << "unreadable server records; first:" << firstReason;
        // The next save drops what could not be read: keep the raw list aside.
        m_store->keepUnreadable(key);
    }
    setServers(list);
    setAvailableServers(countAvailable());
    return true;
}

void ServerManager::noteClearSecrets()
{
    // Read from a clear-text file: the secret stays there, as it was, until
    // the secret store has it. Nothing else is ever written in clear.
    for (Server &s : m_servers) {
        separatePlaylistAddress(s);
        const std::optional<QString> secret = secretOf(s);
        if (secret && m_storedPasswords.value(s.id) != *secret)
            m_clearTextPending.insert(s.id, *secret);
    }
}

void ServerManager::saveServers()
{
    if (gatherSave())
        return;
    for (Server &s : m_servers) {
        separatePlaylistAddress(s);
        // A secret typed in this run is never the one found in clear: it
        // lives in memory and in the secret store only.
        const auto clear = m_clearTextPending.constFind(s.id);
        if (clear != m_clearTextPending.cend() && secretOf(s) != *clear)
            m_clearTextPending.erase(clear);
    }
    // Passwords go to the secret store; a record without one loses its item,
    // unless we could not read the item in the first place.
    for (const Server &s : m_servers) {
        if (const std::optional<QString> secret = secretOf(s)) {
            const auto stored = m_storedPasswords.constFind(s.id);
            if ((stored == m_storedPasswords.cend() || *stored != *secret) && !batchWillHold(s.id, *secret))
                enqueueSecret({SecretOp::Kind::write, passwordAccount(s.id), *secret, s.id});
        } else if (!m_passwordUnknown.contains(s.id) && m_storedPasswords.contains(s.id)) {
            enqueueSecret({SecretOp::Kind::remove, passwordAccount(s.id), {}, s.id});
        }
    }
    // An item of imported passwords whose write failed is tried again.
    for (auto it = m_batches.cbegin(); it != m_batches.cend(); ++it) {
        if (!it->written && !it->unknown && !m_secretPending.contains(it.key()) && !m_secretsInFlight.contains(it.key()))
            queueBatch(it.key());
    }
    writeServerList();
    // One drain for the whole list, after the file is written.
    startSecretDrain();
}

void ServerManager::writeServerList()
{
    QElapsedTimer took;
    took.start();
    QJsonArray array;
    for (const Server &s : m_servers)
        array.append(storedRecord(s, /*withSecret=*/m_clearTextPending.contains(s.id)));
    QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Indented);
    appendUnloadedRecords(bytes);
    m_store->setValue(QString::fromLatin1(serversKey), QString::fromUtf8(bytes));
    m_lastListWriteMs = took.elapsed();
}

void ServerManager::appendUnloadedRecords(QByteArray &bytes) const
{
    if (m_unloadedRecords.isEmpty())
        return;
    // "[ ... ]\n": the records not loaded go back in after ours, as they were.
    const qsizetype close = bytes.lastIndexOf(']');
    bytes.truncate(close);
    while (!bytes.isEmpty() && (bytes.back() == '\n' || bytes.back() == ' '))
        bytes.chop(1);
    bytes.reserve(bytes.size() + m_unloadedRecords.size() + 8);
    bytes.append(m_servers.isEmpty() ? "\n    " : ",\n    ");
    bytes.append(m_unloadedRecords);
    bytes.append("\n]\n");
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

} // namespace kalvane

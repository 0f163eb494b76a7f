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
#include <QJsonObject>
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

// --- Secrets -----------------------------------------------------------------

namespace {

QString playlistAddress(const Server &s)
{
    return s.m3uURL.value_or(s.url);
}

// A playlist address that carries credentials (user info, a password or a
// token in the query) is a secret: the settings file keeps it masked.
bool isSecretPlaylist(const Server &s)
{
    if (s.type != ServerType::m3u)
        return false;
    const QString address = playlistAddress(s);
    return !address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) && carriesCredentials(address);
}

// `address` is the whole of the masked address the record holds.
bool restoresAddress(const Server &s, const QString &address)
{
    const QString held = playlistAddress(s);
    return isRedacted(held) && carriesCredentials(address) && redactUrl(address) == held;
}

void setPlaylistAddress(Server &s, const QString &address)
{
    s.url = address;
    if (s.m3uURL)
        s.m3uURL = address;
}

// The two secrets of a playlist in one item.
QString playlistKey() { return QStringLiteral("playlist"); }
QString passwordKey() { return QStringLiteral("password"); }

} // namespace

std::optional<QString> ServerManager::secretOf(const Server &s)
{
    if (s.type != ServerType::m3u)
        return s.password;
    const bool secretAddress = isSecretPlaylist(s);
    const bool password = s.password && !s.password->isEmpty();
    if (secretAddress && password) {
        const QJsonObject both{{playlistKey(), playlistAddress(s)}, {passwordKey(), *s.password}};
        return QString::fromUtf8(QJsonDocument(both).toJson(QJsonDocument::Compact));
    }
    if (secretAddress)
        return playlistAddress(s);
    if (password)
        return s.password;
    return std::nullopt;
}

void ServerManager::takeSecret(Server &s, const QString &secret)
{
    if (s.type != ServerType::m3u) {
        if (!s.password)
            s.password = secret;
        return;
    }
    if (secret.startsWith(QLatin1Char('{'))) {
        const QJsonObject both = QJsonDocument::fromJson(secret.toUtf8()).object();
        const QJsonValue address = both.value(playlistKey());
        if (address.isString()) {
            if (restoresAddress(s, address.toString()))
                setPlaylistAddress(s, address.toString());
            const QString password = both.value(passwordKey()).toString();
            if (!s.password && !password.isEmpty())
                s.password = password;
            return;
        }
    }
    if (restoresAddress(s, secret)) {
        setPlaylistAddress(s, secret);
        return;
    }
    // An address that is no longer this record's is no password either.
    if (!s.password && !carriesCredentials(secret))
        s.password = secret;
}

void ServerManager::separatePlaylistAddress(Server &s)
{
    if (s.type != ServerType::m3u || !s.password)
        return;
    const QString password = *s.password;
    if (password == playlistAddress(s)) {
        s.password.reset();
    } else if (restoresAddress(s, password)) {
        setPlaylistAddress(s, password);
        s.password.reset();
    }
}

void ServerManager::reportSecretFailure(const QString &detail)
{
    // Every read and write would say the same; once is enough.
    if (!m_secretFailureLogged) {
        m_secretFailureLogged = true;
        qCWarning(lcServers) << "❌ secret store:" << detail;
    }
    QString text = L(QStringLiteral("servers.secret_store_unavailable"));
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + L(QStringLiteral("sources.secret_store_reason")).arg(detail);
    if (m_secretStoreError != text) {
        m_secretStoreError = text;
        emit secretStoreErrorChanged();
    }
}

QCoro::Task<void> ServerManager::probeSecretStore()
{
    QPointer<ServerManager> self(this);
    SecretStore::Result r;
    if (m_secrets) {
        const QString account = QStringLiteral("secret-store-check");
        r = co_await m_secrets->read(account);
    } else {
        r.status = SecretStore::Status::Unavailable;
    }
    if (!self)
        co_return;
    if (r.status == SecretStore::Status::Unavailable || r.status == SecretStore::Status::Failed)
        reportSecretFailure(r.errorText);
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
    }
    if (m_pendingPasswordReads == 0) {
        emit readyChanged();
        return;
    }
    readPasswordsAfterBatches(ids);
}

QCoro::Task<void> ServerManager::readPasswordsAfterBatches(QList<QUuid> ids)
{
    QPointer<ServerManager> self(this);
    // The few items of imported passwords first: each server's own item
    // then decides whether its batch entry is needed.
    co_await loadPasswordBatches();
    if (!self)
        co_return;
    for (const QUuid &id : ids)
        readPassword(id);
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
    if (r.status == SecretStore::Status::NotFound) {
        // No item of its own: an import's item may hold it.
        if (const auto batch = m_batchOf.constFind(id); batch != m_batchOf.cend()) {
            r = SecretStore::Result{SecretStore::Status::Ok, m_batches.value(*batch).entries.value(id).toUtf8(), {}};
        } else if (std::any_of(m_batches.cbegin(), m_batches.cend(), [](const PasswordBatch &b) { return b.unknown; })) {
            // An item that could not be read may hold it: unknown, not absent.
            r.status = SecretStore::Status::Unavailable;
        }
    }
    --m_pendingPasswordReads;
    const int i = indexOf(id);
    if (r.ok()) {
        m_passwordUnknown.remove(id);
        const QString pw = QString::fromUtf8(r.data);
        m_storedPasswords.insert(id, pw);
        if (i >= 0 && !m_servers[i].password) {
            const Server before = m_servers[i];
            takeSecret(m_servers[i], pw);
            if (m_servers[i] != before)
                emit serversChanged();
        }
    } else if (r.status == SecretStore::Status::NotFound) {
        m_passwordUnknown.remove(id);
        m_storedPasswords.remove(id);
    } else {
        // Unknown, not absent: the item is kept and the user is told.
        reportSecretFailure(r.errorText);
    }
    // Not given back (a locked keyring reads as empty): the card asks for it.
    if (!r.ok() && i >= 0 && secretMissing(m_servers[i])) {
        m_askPassword.insert(id);
        m_lastProbe.insert(id, ProbeResult{ProbeResult::Kind::passwordNotKept});
        emit serversChanged();
    }
    if (m_pendingPasswordReads == 0)
        emit readyChanged();
}

QCoro::Task<void> ServerManager::waitUntilReady()
{
    QPointer<ServerManager> self(this);
    while (self && m_pendingPasswordReads > 0)
        co_await signalOrGone(this, &ServerManager::readyChanged);
}

void ServerManager::enqueueSecret(SecretOp op)
{
    const auto same = [](const SecretOp &a, const SecretOp &b) { return a.kind == b.kind && a.value == b.value; };
    // What is already on its way is not sent again.
    const auto running = m_secretsInFlight.constFind(op.account);
    const bool asRunning = running != m_secretsInFlight.cend() && same(*running, op);
    // A newer operation on an account replaces a queued one, in its place.
    const auto queued = m_secretPending.find(op.account);
    if (queued != m_secretPending.end()) {
        m_pendingSecretWeight -= queued->weight();
        if (asRunning) {
            m_secretPending.erase(queued);
        } else {
            m_pendingSecretWeight += op.weight();
            *queued = std::move(op);
        }
        return;
    }
    if (asRunning)
        return;
    m_pendingSecretWeight += op.weight();
    m_secretOrder.append(op.account);
    m_secretPending.insert(op.account, std::move(op));
}

void ServerManager::startSecretDrain()
{
    // An operation that ends at once comes back here: the loop below goes on
    // with the queue, so the stack stays flat whatever the count.
    if (m_startingSecrets)
        return;
    m_startingSecrets = true;
    QPointer<ServerManager> self(this);
    while (!m_secretOrder.isEmpty() && m_secretsInFlight.size() < m_maxSecretsInFlight) {
        const auto pending = m_secretPending.find(m_secretOrder.first());
        if (pending == m_secretPending.end()) {
            m_secretOrder.removeFirst();
            continue;
        }
        if (m_secretsInFlight.contains(pending.key()))
            break;
        SecretOp op = std::move(pending.value());
        m_secretPending.erase(pending);
        m_secretOrder.removeFirst();
        m_secretsInFlight.insert(op.account, op);
        m_secretDraining = true;
        runSecretOp(std::move(op));
        if (!self)
            return;
    }
    m_startingSecrets = false;
    if (m_secretPending.isEmpty())
        m_secretOrder.clear(); // only dropped ones were left
    if (const int pending = pendingSecretCount(); pending != m_reportedPendingSecrets) {
        m_reportedPendingSecrets = pending;
        emit pendingSecretsChanged();
        if (!self)
            return;
    }
    if (!m_secretDraining || !m_secretsInFlight.isEmpty() || !m_secretPending.isEmpty())
        return;
    m_secretDraining = false;
    // Drops the clear passwords the secret store now holds. Only the file: a
    // whole save would queue and drain again.
    if (std::exchange(m_secretRewriteFile, false))
        writeServerList();
    if (!m_secretDraining)
        emit secretsFlushed();
}

QCoro::Task<void> ServerManager::runSecretOp(SecretOp op)
{
    QPointer<ServerManager> self(this);
    SecretStore::Result r;
    if (!m_secrets) {
        r.status = SecretStore::Status::Unavailable;
    } else if (op.kind == SecretOp::Kind::write) {
        const QString account = op.account;
        const QByteArray value = op.value.toUtf8();
        r = co_await m_secrets->write(account, value);
    } else {
        const QString account = op.account;
        r = co_await m_secrets->remove(account);
    }
    if (!self)
        co_return;
    m_secretsInFlight.remove(op.account);
    m_pendingSecretWeight -= op.weight();
    if (op.batchItem) {
        batchOpEnded(op, r.ok(), r.status == SecretStore::Status::NotFound, r.errorText);
    } else if (op.kind == SecretOp::Kind::write) {
        if (r.ok()) {
            m_storedPasswords.insert(op.serverId, op.value);
            m_passwordUnknown.remove(op.serverId);
            if (m_clearTextPending.remove(op.serverId))
                m_secretRewriteFile = true;
            clearSecretFailure();
            // Its own item holds it now: the batch entry goes.
            dropFromBatch(op.serverId);
        } else {
            reportSecretFailure(r.errorText);
        }
    } else if (r.ok() || r.status == SecretStore::Status::NotFound) {
        m_storedPasswords.remove(op.serverId);
        dropFromBatch(op.serverId);
    } else {
        reportSecretFailure(r.errorText);
    }
    startSecretDrain();
}

QCoro::Task<void> ServerManager::flushSecrets()
{
    QPointer<ServerManager> self(this);
    while (self && m_secretDraining)
        co_await signalOrGone(this, &ServerManager::secretsFlushed);
}

} // namespace kalvane

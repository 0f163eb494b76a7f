// An import's passwords, many to a secret-store item. A keyring rewrites its
// whole file for every item written, so thousands of items take time that
// grows faster than their count; a few items of a few hundred each do not.
// A server's own item, when there is one, holds over its batch entry.
#include "sources/ServerManager.h"

#include "app/AwaitSignal.h"
#include "app/SecretStore.h"
#include "app/SettingsStore.h"
#include "model/UserSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcServers)

namespace kalvane {

namespace {

QString batchPrefix() { return QStringLiteral("server-passwords."); }

QByteArray encodeBatch(const QHash<QUuid, QString> &entries)
{
    QJsonObject o;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        o.insert(uuidText(it.key()), it.value());
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One odd member costs that member only.
std::optional<QHash<QUuid, QString>> decodeBatch(const QByteArray &bytes)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    QHash<QUuid, QString> entries;
    entries.reserve(o.size());
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const auto id = uuidFromText(it.key());
        if (id && it.value().isString())
            entries.insert(*id, it.value().toString());
    }
    return entries;
}

} // namespace

QString ServerManager::newPasswordBatchAccount()
{
    return batchPrefix() + uuidText(QUuid::createUuid());
}

void ServerManager::readBatchNames()
{
    m_batchNames.clear();
    const QJsonValue v = m_store->jsonValue(QString::fromLatin1(passwordBatchesKey));
    for (const QJsonValue &name : v.toArray()) {
        // Only names of this kind: the list never points at other items.
        const QString text = name.toString();
        if (text.startsWith(batchPrefix()) && !m_batchNames.contains(text))
            m_batchNames.append(text);
    }
}

void ServerManager::writeBatchNames()
{
    const QString key = QString::fromLatin1(passwordBatchesKey);
    if (m_batchNames.isEmpty()) {
        m_store->remove(key);
        return;
    }
    m_store->setJsonValue(key, QJsonArray::fromStringList(m_batchNames));
}

QCoro::Task<void> ServerManager::loadPasswordBatches()
{
    QPointer<ServerManager> self(this);
    if (m_batchesLoaded)
        co_return;
    if (m_batchesLoading) {
        while (self && !m_batchesLoaded)
            co_await signalOrGone(this, &ServerManager::passwordBatchesLoaded);
        co_return;
    }
    m_batchesLoading = true;
    const QStringList names = m_batchNames;
    for (const QString &name : names) {
        SecretStore::Result r;
        if (m_secrets) {
            const QString account = name;
            r = co_await m_secrets->read(account);
        } else {
            r.status = SecretStore::Status::Unavailable;
        }
        if (!self)
            co_return;
        if (m_batches.contains(name))
            continue;
        PasswordBatch batch;
        if (r.ok()) {
            if (auto entries = decodeBatch(r.data)) {
                batch.entries = std::move(*entries);
                batch.written = true;
            } else {
                // Not ours to rewrite: it stays as it is.
                qCWarning(lcServers) << "⚠️ a stored item of passwords is unreadable; kept";
                batch.unknown = true;
            }
        } else if (r.status == SecretStore::Status::NotFound) {
            // Listed, never written (the app ended first): nothing to read;
            // the next save takes its name off the list.
        } else {
            batch.unknown = true;
            reportSecretFailure(r.errorText);
        }
        // A later item is the newer one.
        for (auto it = batch.entries.cbegin(); it != batch.entries.cend(); ++it)
            m_batchOf.insert(it.key(), name);
        m_batches.insert(name, std::move(batch));
    }
    m_batchesLoading = false;
    m_batchesLoaded = true;
    emit passwordBatchesLoaded();
}

void ServerManager::queueImportPasswords(int first)
{
    QHash<QUuid, QString> chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        const QString account = newPasswordBatchAccount();
        for (auto it = chunk.cbegin(); it != chunk.cend(); ++it) {
            // A password an earlier item held for this id is replaced.
            if (m_batchOf.contains(it.key()))
                dropFromBatch(it.key());
            m_batchOf.insert(it.key(), account);
        }
        PasswordBatch batch;
        batch.entries = std::exchange(chunk, {});
        m_batches.insert(account, std::move(batch));
        m_batchNames.append(account);
        queueBatch(account);
    };
    for (int i = first; i < m_servers.size(); ++i) {
        Server &s = m_servers[i];
        separatePlaylistAddress(s);
        if (const std::optional<QString> secret = secretOf(s)) {
            chunk.insert(s.id, *secret);
            if (chunk.size() >= m_passwordBatchSize)
                flush();
        }
    }
    flush();
    // Named before written: an item the app did not live to write is only
    // a name that reads as empty, never a password that cannot be found.
    writeBatchNames();
}

void ServerManager::queueBatch(const QString &account)
{
    const auto it = m_batches.constFind(account);
    if (it == m_batches.cend() || it->unknown || it->written)
        return;
    SecretOp op{it->entries.isEmpty() ? SecretOp::Kind::remove : SecretOp::Kind::write, account, {}, {}};
    op.batchItem = true;
    op.batch = it->entries;
    if (op.kind == SecretOp::Kind::write)
        op.value = QString::fromUtf8(encodeBatch(op.batch));
    enqueueSecret(std::move(op));
}

void ServerManager::dropFromBatch(const QUuid &id)
{
    const auto found = m_batchOf.find(id);
    if (found == m_batchOf.end())
        return;
    const QString account = found.value();
    m_batchOf.erase(found);
    const auto batch = m_batches.find(account);
    if (batch == m_batches.end() || !batch->entries.remove(id))
        return;
    batch->written = false;
    queueBatch(account);
}

bool ServerManager::batchWillHold(const QUuid &id, const QString &secret) const
{
    const auto account = m_batchOf.constFind(id);
    if (account == m_batchOf.cend())
        return false;
    const auto batch = m_batches.constFind(*account);
    return batch != m_batches.cend() && !batch->written && batch->entries.value(id) == secret;
}

void ServerManager::batchOpEnded(const SecretOp &op, bool ok, bool gone, const QString &errorText)
{
    const auto batch = m_batches.find(op.account);
    if (op.kind == SecretOp::Kind::remove) {
        if (!ok && !gone) {
            reportSecretFailure(errorText);
            return;
        }
        if (batch != m_batches.end() && batch->entries.isEmpty()) {
            m_batches.erase(batch);
            m_batchNames.removeAll(op.account);
            writeBatchNames();
        }
        return;
    }
    if (!ok) {
        // Retried at the next save, as a single password would be.
        reportSecretFailure(errorText);
        return;
    }
    clearSecretFailure();
    if (batch == m_batches.end())
        return;
    for (auto it = op.batch.cbegin(); it != op.batch.cend(); ++it) {
        // Only what still lives there: an edit since wrote its own item.
        if (m_batchOf.value(it.key()) != op.account || batch->entries.value(it.key()) != it.value())
            continue;
        m_storedPasswords.insert(it.key(), it.value());
        m_passwordUnknown.remove(it.key());
        if (m_clearTextPending.remove(it.key()))
            m_secretRewriteFile = true;
    }
    batch->written = batch->entries == op.batch;
}

} // namespace kalvane

/*
 * Stores and fetches secret texts through one process-wide store pointer, turning failed reads and
 * writes into typed exceptions whose message is already localized when thrown. Text travels as
 * UTF-8 and is checked both before writing and after reading. A store has to be set first: without
 * one, saving and loading throw, while removing quietly does nothing.
 */
#include "app/KeychainManager.h"

#include "app/SecretStore.h"
#include "app/LanguageManager.h"

#include <QStringDecoder>

namespace kalvane {

namespace {
SecretStore *g_store = nullptr;

QString describe(KeychainError::Kind kind, qint32 status)
{
    switch (kind) {
    case KeychainError::Kind::saveError: return L(QStringLiteral("error.keychain.save_failed"), {status});
    case KeychainError::Kind::loadError: return L(QStringLiteral("error.keychain.load_failed"), {status});
    case KeychainError::Kind::encodingError: return L(QStringLiteral("error.keychain.encoding"));
    case KeychainError::Kind::notFound: return L(QStringLiteral("error.keychain.not_found"));
    }
    return {};
}

qint32 statusOf(const SecretStore::Result &r)
{
    switch (r.status) {
    case SecretStore::Status::Ok: return 0;
    case SecretStore::Status::NotFound: return KeychainError::kItemNotFound;
    case SecretStore::Status::Unavailable: return KeychainError::kNotAvailable;
    case SecretStore::Status::Failed: return KeychainError::kFailed;
    }
    return KeychainError::kFailed;
}

// Reports loadError, which is why save() tests the pointer itself and reports saveError.
SecretStore *requireStore()
{
    if (!g_store)
        throw KeychainError(KeychainError::Kind::loadError, KeychainError::kNotAvailable);
    return g_store;
}
} // namespace

KeychainError::KeychainError(Kind kind, qint32 status)
    : Error(describe(kind, status)), m_kind(kind), m_status(status)
{
}

// The store is not deleted here, so it must outlive the operations still suspended on it.
void KeychainManager::setStore(SecretStore *store) { g_store = store; }
SecretStore *KeychainManager::store() { return g_store; }

QCoro::Task<void> KeychainManager::save(QString key, QString value)
{
    // Lone surrogates cannot be encoded without loss.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A high surrogate followed by a low one is a single character, such as D83D DE00, and
        // both units are skipped together.
        if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            throw KeychainError(KeychainError::Kind::encodingError);
    }
    SecretStore *s = g_store;
    if (!s)
        throw KeychainError(KeychainError::Kind::saveError, KeychainError::kNotAvailable);
    const SecretStore::Result r = co_await s->write(key, value.toUtf8());
    if (!r.ok())
        throw KeychainError(KeychainError::Kind::saveError, statusOf(r));
}

QCoro::Task<QString> KeychainManager::load(QString key)
{
    SecretStore *s = requireStore();
    const SecretStore::Result r = co_await s->read(key);
    // Thrown with status 0, so callers recognise a missing item by kind(), not by kItemNotFound.
    if (r.status == SecretStore::Status::NotFound)
        throw KeychainError(KeychainError::Kind::notFound);
    if (!r.ok())
        throw KeychainError(KeychainError::Kind::loadError, statusOf(r));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError() means something only after it.
    QString text = decoder.decode(r.data);
    if (decoder.hasError())
        throw KeychainError(KeychainError::Kind::encodingError);
    co_return text;
}

QCoro::Task<void> KeychainManager::remove(QStringList keys)
{
    SecretStore *s = g_store;
    if (!s)
        co_return;
    // Results are dropped, so a key that is missing or cannot be removed does not stop the rest.
    for (const QString &key : keys)
        co_await s->remove(key);
}

} // namespace kalvane

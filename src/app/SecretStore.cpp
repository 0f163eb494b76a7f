/*
 * Reads, writes and removes secrets by account name, either in a hash in memory or through
 * QtKeychain. Both kinds answer with a Result instead of throwing. For the keychain, each
 * operation creates its own job and hands it to a shared coroutine, which starts it, waits for its
 * end, translates the error and disposes of it.
 */
#include "app/SecretStore.h"

#include "app/AwaitSignal.h"
#include "app/LanguageManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace kalvane {

QString SecretStore::serviceName()
{
    // The application's identifier; it must not change between runs or the
    // stored secrets are no longer found.
    return QStringLiteral("com.kalvane.app");
}

QCoro::Task<SecretStore::Result> MemorySecretStore::read(QString account)
{
    if (m_unavailable)
        co_return Result{Status::Unavailable, {}, L(QStringLiteral("error.secrets.unavailable"))};
    auto it = m_items.constFind(account);
    if (it == m_items.constEnd())
        co_return Result{Status::NotFound, {}, {}};
    co_return Result{Status::Ok, *it, {}};
}

QCoro::Task<SecretStore::Result> MemorySecretStore::write(QString account, QByteArray data)
{
    if (m_unavailable)
        co_return Result{Status::Unavailable, {}, L(QStringLiteral("error.secrets.unavailable"))};
    m_items.insert(account, data);
    co_return Result{};
}

QCoro::Task<SecretStore::Result> MemorySecretStore::remove(QString account)
{
    if (m_unavailable)
        co_return Result{Status::Unavailable, {}, L(QStringLiteral("error.secrets.unavailable"))};
    // Removing an absent account is reported as NotFound rather than Ok.
    if (!m_items.remove(account))
        co_return Result{Status::NotFound, {}, {}};
    co_return Result{};
}

namespace {

// Leaves the data empty; runJob() adds it after a successful read.
SecretStore::Result resultOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return {SecretStore::Status::Ok, {}, {}};
    case QKeychain::EntryNotFound:
        return {SecretStore::Status::NotFound, {}, job.errorString()};
    // Refused access is grouped with a missing service, so callers do not take it for an absent
    // secret.
    case QKeychain::NoBackendAvailable:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return {SecretStore::Status::Unavailable, {}, job.errorString()};
    default:
        return {SecretStore::Status::Failed, {}, job.errorString()};
    }
}

// Takes over a job from `new` that has its key set but is not started.
template<typename JobT>
QCoro::Task<SecretStore::Result> runJob(JobT *job)
{
    // The job has to survive its finished signal, because error and data are read from it
    // afterwards.
    job->setAutoDelete(false);
    // With the fallback on, QtKeychain could store the secret in plain text when no backend is
    // there.
    job->setInsecureFallback(false);
    // A job the secret service never answers goes with the application, and
    // the wait ends with it.
    if (auto *app = QCoreApplication::instance())
        job->setParent(app);
    const QPointer<QKeychain::Job> alive(job);
    // Record the end even if the job finishes inside start().
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    // Waiting for a signal that has already been sent would not end.
    if (!finished)
        co_await signalOrGone(job, &QKeychain::Job::finished);
    // The job was destroyed while waiting, so it must not be touched any more.
    if (!alive)
        co_return SecretStore::Result{SecretStore::Status::Unavailable, {}, {}};
    SecretStore::Result r = resultOf(*job);
    // Decided at compile time, as only the read job brings data back.
    if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>) {
        if (r.ok())
            r.data = job->binaryData();
    }
    // Deferred because this code may be running inside the job's own finished signal.
    job->deleteLater();
    co_return r;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<SecretStore::Result> KeychainSecretStore::read(QString account)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(account);
    co_return co_await runJob(job);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::write(QString account, QByteArray data)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(account);
    job->setBinaryData(data);
    co_return co_await runJob(job);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::remove(QString account)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(account);
    co_return co_await runJob(job);
}

} // namespace kalvane

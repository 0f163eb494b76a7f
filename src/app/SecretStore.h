#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

namespace kalvane {

// Where every secret lives. Never falls back to plain text.
class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound,
        Unavailable, // no secret service answered: not the same as "no secret"
        Failed,
    };
    struct Result
    {
        Status status = Status::Ok;
        QByteArray data;
        QString errorText;
        bool ok() const { return status == Status::Ok; }
    };

    virtual ~SecretStore() = default;
    virtual QCoro::Task<Result> read(QString account) = 0;
    virtual QCoro::Task<Result> write(QString account, QByteArray data) = 0;
    virtual QCoro::Task<Result> remove(QString account) = 0;

    // The application's own identifier, used as the keychain service name.
    static QString serviceName();
};

// In memory; tests use it, and it can simulate an unavailable service.
class MemorySecretStore final : public SecretStore
{
public:
    QCoro::Task<Result> read(QString account) override;
    QCoro::Task<Result> write(QString account, QByteArray data) override;
    QCoro::Task<Result> remove(QString account) override;

    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    bool contains(const QString &account) const { return m_items.contains(account); }
    QByteArray rawValue(const QString &account) const { return m_items.value(account); }
    void setRawValue(const QString &account, const QByteArray &data) { m_items.insert(account, data); }
    int count() const { return int(m_items.size()); }

private:
    QHash<QString, QByteArray> m_items;
    bool m_unavailable = false;
};

// The desktop's Secret Service through QtKeychain.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = serviceName());
    QCoro::Task<Result> read(QString account) override;
    QCoro::Task<Result> write(QString account, QByteArray data) override;
    QCoro::Task<Result> remove(QString account) override;

private:
    QString m_service;
};

} // namespace kalvane

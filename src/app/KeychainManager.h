#pragma once

#include "model/Error.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

namespace kalvane {

class SecretStore;

class KeychainError : public Error
{
public:
    enum class Kind { saveError, loadError, encodingError, notFound };

    static constexpr qint32 kItemNotFound = -25300;
    // Reported when no secret service answers, so callers never read it as "no secret".
    static constexpr qint32 kNotAvailable = -25291;
    static constexpr qint32 kFailed = -25293;

    KeychainError(Kind kind, qint32 status = 0);
    Kind kind() const { return m_kind; }
    qint32 status() const { return m_status; }
    bool serviceUnavailable() const { return m_status == kNotAvailable; }

private:
    Kind m_kind;
    qint32 m_status;
};

// Short secret texts, one item per key, all under the application's service name.
class KeychainManager
{
public:
    static void setStore(SecretStore *store);
    static SecretStore *store();

    // Throws KeychainError.
    static QCoro::Task<void> save(QString key, QString value);
    // Throws KeychainError (notFound when there is no item).
    static QCoro::Task<QString> load(QString key);
    // Removes each key in turn; never fails.
    static QCoro::Task<void> remove(QStringList keys);
};

} // namespace kalvane

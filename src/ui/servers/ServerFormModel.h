#pragma once

#include "sources/Server.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

namespace kalvane {

// The fields, field checks and busy state that the add and edit sheets share.
class ServerFormModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString macAddress READ macAddress WRITE setMacAddress NOTIFY changed)
    Q_PROPERTY(QString portalURL READ portalURL WRITE setPortalURL NOTIFY changed)
    Q_PROPERTY(bool isDefault READ isDefault WRITE setIsDefault NOTIFY changed)
    Q_PROPERTY(bool isTesting READ isTesting NOTIFY changed)
    // Messages beside the portal and MAC fields, empty when fine or still empty.
    Q_PROPERTY(QString portalError READ portalError NOTIFY changed)
    Q_PROPERTY(QString macError READ macError NOTIFY changed)
public:
    QString name() const { return m_name; }
    void setName(const QString &v);
    QString url() const { return m_url; }
    virtual void setUrl(const QString &v);
    QString username() const { return m_username; }
    void setUsername(const QString &v);
    QString password() const { return m_password; }
    void setPassword(const QString &v);
    QString macAddress() const { return m_mac; }
    void setMacAddress(const QString &v);
    QString portalURL() const { return m_portal; }
    virtual void setPortalURL(const QString &v);
    bool isDefault() const { return m_isDefault; }
    void setIsDefault(bool v);
    bool isTesting() const { return m_isTesting; }
    QString portalError() const;
    QString macError() const;

signals:
    void changed();
    // The sheet should close (its success banner has been shown).
    void finished();

protected:
    explicit ServerFormModel(QObject *parent = nullptr);

    // The kind the form is for; nothing while it has no kind yet.
    virtual std::optional<ServerType> formType() const = 0;

    // Stores `v` in `field` and announces it; false when nothing changed.
    bool setText(QString &field, const QString &v);
    // The checked portal address and MAC; nothing when either is invalid.
    std::optional<std::pair<QString, QString>> stalkerFields() const;

    static QString typeName(ServerType type);
    static std::optional<QString> optionalText(const QString &text);
    // The localized text of a string-table key; empty for an empty key.
    static QString localized(const QString &key);
    // The message of an error a store call threw; anything else is thrown on.
    static QString errorText(std::exception_ptr error);

    QString m_name;
    QString m_url;
    QString m_username;
    QString m_password;
    QString m_mac;
    QString m_portal;
    bool m_isDefault = false;
    bool m_isTesting = false;
    bool m_done = false;
    QTimer m_closeTimer;
};

} // namespace kalvane

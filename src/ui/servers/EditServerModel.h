#pragma once

#include "sources/Server.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace kalvane {

class ServerManager;

// The edit-server sheet for one saved server. The stored password is never
// shown: the password field starts empty and an empty one keeps the stored one.
class EditServerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY changed)
    Q_PROPERTY(QString serverType READ serverType NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString macAddress READ macAddress WRITE setMacAddress NOTIFY changed)
    Q_PROPERTY(QString portalURL READ portalURL WRITE setPortalURL NOTIFY changed)
    Q_PROPERTY(bool isDefault READ isDefault WRITE setIsDefault NOTIFY changed)
    Q_PROPERTY(bool showPasswordField READ showPasswordField NOTIFY changed)
    Q_PROPERTY(bool isTesting READ isTesting NOTIFY changed)
    Q_PROPERTY(bool isFormValid READ isFormValid NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // "success", "warning" or "error"
    Q_PROPERTY(QString messageTone READ messageTone NOTIFY changed)
    Q_PROPERTY(QString urlError READ urlError NOTIFY changed)
    Q_PROPERTY(QString portalError READ portalError NOTIFY changed)
    Q_PROPERTY(QString macError READ macError NOTIFY changed)
public:
    explicit EditServerModel(QObject *parent = nullptr);
    EditServerModel(ServerManager *servers, QObject *parent = nullptr);

    static void setDefaultCloseDelayMs(int ms);

    QString serverId() const;
    void setServerId(const QString &id);
    QString serverType() const;
    QString name() const { return m_name; }
    void setName(const QString &v);
    QString url() const { return m_url; }
    void setUrl(const QString &v);
    QString username() const { return m_username; }
    void setUsername(const QString &v);
    QString password() const { return m_password; }
    void setPassword(const QString &v);
    QString macAddress() const { return m_mac; }
    void setMacAddress(const QString &v);
    QString portalURL() const { return m_portal; }
    void setPortalURL(const QString &v);
    bool isDefault() const { return m_isDefault; }
    void setIsDefault(bool v);
    bool showPasswordField() const { return m_showPasswordField; }
    bool isTesting() const { return m_isTesting; }
    bool isFormValid() const { return buildServer().has_value(); }
    bool saveEnabled() const { return isFormValid() && !m_isTesting && !m_done; }
    QString message() const { return m_message; }
    QString messageTone() const { return m_tone; }
    QString urlError() const;
    QString portalError() const;
    QString macError() const;

    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void save();

    // The record that a test or a save uses: one normalisation for both.
    std::optional<Server> buildServer() const;
    QCoro::Task<void> testTask();
    QCoro::Task<void> saveTask();

signals:
    void changed();
    void finished();

private:
    void setMessage(const QString &key, const QString &tone);
    void set(QString &field, const QString &v);

    QPointer<ServerManager> m_servers;
    std::optional<Server> m_server;
    QString m_name;
    QString m_url;
    QString m_username;
    QString m_password;
    QString m_mac;
    QString m_portal;
    bool m_isDefault = false;
    bool m_showPasswordField = false;
    bool m_isTesting = false;
    bool m_done = false;
    QString m_message;
    QString m_tone;
    QTimer m_closeTimer;
};

} // namespace kalvane

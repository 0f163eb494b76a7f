#pragma once

#include "ui/servers/ServerFormModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace kalvane {

class ServerManager;

// The edit-server sheet for one saved server. The stored password is never
// shown: the password field starts empty and an empty one keeps the stored one.
class EditServerModel : public ServerFormModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY changed)
    Q_PROPERTY(QString serverType READ serverType NOTIFY changed)
    Q_PROPERTY(bool showPasswordField READ showPasswordField NOTIFY changed)
    Q_PROPERTY(bool isFormValid READ isFormValid NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // "success", "warning" or "error"
    Q_PROPERTY(QString messageTone READ messageTone NOTIFY changed)
    Q_PROPERTY(QString urlError READ urlError NOTIFY changed)
public:
    explicit EditServerModel(QObject *parent = nullptr);
    EditServerModel(ServerManager *servers, QObject *parent = nullptr);

    static void setDefaultCloseDelayMs(int ms);

    QString serverId() const;
    void setServerId(const QString &id);
    QString serverType() const;
    bool showPasswordField() const { return m_showPasswordField; }
    bool isFormValid() const { return buildServer().has_value(); }
    bool saveEnabled() const { return isFormValid() && !m_isTesting && !m_done; }
    QString message() const { return m_message; }
    QString messageTone() const { return m_tone; }
    QString urlError() const;

    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void save();

    // The record that a test or a save uses: one normalisation for both.
    std::optional<Server> buildServer() const;
    QCoro::Task<void> testTask();
    QCoro::Task<void> saveTask();

protected:
    std::optional<ServerType> formType() const override;

private:
    void setMessage(const QString &key, const QString &tone);

    QPointer<ServerManager> m_servers;
    std::optional<Server> m_server;
    bool m_showPasswordField = false;
    QString m_message;
    QString m_tone;
};

} // namespace kalvane

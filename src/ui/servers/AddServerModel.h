#pragma once

#include "sources/Server.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace kalvane {

class Clock;
class ServerManager;

// The add-server sheet: one form for the three kinds, checked and normalised
// before anything is stored. Made afresh each time the sheet opens.
class AddServerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "xtream", "stalker" or "m3u"
    Q_PROPERTY(QString serverType READ serverType WRITE setServerType NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString macAddress READ macAddress WRITE setMacAddress NOTIFY changed)
    Q_PROPERTY(QString portalURL READ portalURL WRITE setPortalURL NOTIFY changed)
    Q_PROPERTY(bool isDefault READ isDefault WRITE setIsDefault NOTIFY changed)
    Q_PROPERTY(bool showDefaultToggle READ showDefaultToggle NOTIFY changed)
    Q_PROPERTY(bool isLocalFile READ isLocalFile NOTIFY changed)
    Q_PROPERTY(bool isTesting READ isTesting NOTIFY changed)
    Q_PROPERTY(bool isFormValid READ isFormValid NOTIFY changed)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY changed)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY changed)
    // "success" or "warning" (added but did not answer)
    Q_PROPERTY(QString successTone READ successTone NOTIFY changed)
    // Messages beside the fields, empty when the field is fine or still empty.
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString urlError READ urlError NOTIFY changed)
    Q_PROPERTY(QString portalError READ portalError NOTIFY changed)
    Q_PROPERTY(QString macError READ macError NOTIFY changed)
public:
    explicit AddServerModel(QObject *parent = nullptr);
    AddServerModel(ServerManager *servers, Clock *clock, QObject *parent = nullptr);

    // The success banner's time before the sheet closes; tests shorten it.
    static void setDefaultCloseDelayMs(int ms);

    QString serverType() const;
    void setServerType(const QString &type);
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
    bool showDefaultToggle() const;
    bool isLocalFile() const { return m_localFile; }
    bool isTesting() const { return m_isTesting; }
    bool isFormValid() const;
    bool addEnabled() const { return isFormValid() && !m_isTesting && !m_done; }
    QString errorMessage() const { return m_errorMessage; }
    bool showSuccess() const { return m_showSuccess; }
    QString successMessage() const { return m_successMessage; }
    QString successTone() const { return m_successTone; }
    QString nameError() const;
    QString urlError() const;
    QString portalError() const;
    QString macError() const;

    // A playlist file the user picked; its address becomes the M3U URL.
    Q_INVOKABLE void chooseLocalFile(const QUrl &file);
    Q_INVOKABLE void add();
    // The record `add` would store (without id and dates); nothing when the form is invalid.
    std::optional<Server> buildServer() const;
    QCoro::Task<void> addTask();
    QUuid addedId() const { return m_addedId; }

signals:
    void changed();
    // The sheet should close (the success banner has been shown).
    void finished();

private:
    ServerType type() const { return m_type; }
    QString fieldError(const QString &key) const;

    QPointer<ServerManager> m_servers;
    Clock *m_clock = nullptr;
    ServerType m_type = ServerType::xtream;
    QString m_name;
    QString m_url;
    QString m_username;
    QString m_password;
    QString m_mac;
    QString m_portal;
    bool m_isDefault = false;
    bool m_localFile = false;
    bool m_isTesting = false;
    bool m_done = false;
    QString m_errorMessage;
    bool m_showSuccess = false;
    QString m_successMessage;
    QString m_successTone;
    QUuid m_addedId;
    QTimer m_closeTimer;
};

} // namespace kalvane

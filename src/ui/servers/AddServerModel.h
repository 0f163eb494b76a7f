#pragma once

#include "ui/servers/ServerFormModel.h"

#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace kalvane {

class Clock;
class ServerManager;

// The add-server sheet: one form for the three kinds, checked and normalised
// before anything is stored. Made afresh each time the sheet opens.
class AddServerModel : public ServerFormModel
{
    Q_OBJECT
    QML_ELEMENT
    // "xtream", "stalker" or "m3u"
    Q_PROPERTY(QString serverType READ serverType WRITE setServerType NOTIFY changed)
    Q_PROPERTY(bool showDefaultToggle READ showDefaultToggle NOTIFY changed)
    Q_PROPERTY(bool isLocalFile READ isLocalFile NOTIFY changed)
    Q_PROPERTY(bool isFormValid READ isFormValid NOTIFY changed)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool showSuccess READ showSuccess NOTIFY changed)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY changed)
    // "success" or "warning" (added, but its test found a problem)
    Q_PROPERTY(QString successTone READ successTone NOTIFY changed)
    // The server has been added: the sheet's cancel button only closes it.
    Q_PROPERTY(bool added READ added NOTIFY changed)
    // Messages beside the fields, empty when the field is fine or still empty.
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString urlError READ urlError NOTIFY changed)
public:
    explicit AddServerModel(QObject *parent = nullptr);
    AddServerModel(ServerManager *servers, Clock *clock, QObject *parent = nullptr);

    // The success banner's time before the sheet closes; tests shorten it.
    static void setDefaultCloseDelayMs(int ms);

    QString serverType() const;
    void setServerType(const QString &type);
    void setUrl(const QString &v) override;
    void setPortalURL(const QString &v) override;
    bool showDefaultToggle() const;
    bool isLocalFile() const { return m_localFile; }
    bool isFormValid() const;
    bool addEnabled() const { return isFormValid() && !m_isTesting && !m_done; }
    QString errorMessage() const { return m_errorMessage; }
    bool showSuccess() const { return m_showSuccess; }
    QString successMessage() const { return m_successMessage; }
    QString successTone() const { return m_successTone; }
    bool added() const { return m_done; }
    QString nameError() const;
    QString urlError() const;

    // A playlist file the user picked; its address becomes the M3U URL.
    Q_INVOKABLE void chooseLocalFile(const QUrl &file);
    // Whether the file dialog can load here; when it cannot, says why in
    // errorMessage instead of letting the dialog fail.
    Q_INVOKABLE bool canPickFiles();
    Q_INVOKABLE void add();
    // The record `add` would store (without id and dates); nothing when the form is invalid.
    std::optional<Server> buildServer() const;
    QCoro::Task<void> addTask();
    QUuid addedId() const { return m_addedId; }

protected:
    std::optional<ServerType> formType() const override { return m_type; }

private:
    QPointer<ServerManager> m_servers;
    Clock *m_clock = nullptr;
    ServerType m_type = ServerType::xtream;
    bool m_localFile = false;
    QString m_errorMessage;
    bool m_showSuccess = false;
    QString m_successMessage;
    QString m_successTone;
    QUuid m_addedId;
};

} // namespace kalvane

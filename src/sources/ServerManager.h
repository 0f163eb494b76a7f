#pragma once

#include <QObject>
#include <QCoro/QCoroTask>
#include <optional>

namespace kalvane {

class SettingsManager;
class SettingsStore;
class SourceManager;

// The registry of saved servers and which one is connected.
class ServerManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasConnectedServer READ hasConnectedServer NOTIFY hasConnectedServerChanged)
    Q_PROPERTY(bool showingServerSelection READ showingServerSelection WRITE setShowingServerSelection NOTIFY showingServerSelectionChanged)
    Q_PROPERTY(int serverCount READ serverCount NOTIFY serversChanged)
    Q_PROPERTY(bool userDidManualDisconnect READ userDidManualDisconnect NOTIFY userDidManualDisconnectChanged)
public:
    ServerManager(SettingsStore *store, SettingsManager *settings, SourceManager *sources,
                  QObject *parent = nullptr);

    bool hasConnectedServer() const { return m_hasConnectedServer; }
    bool showingServerSelection() const { return m_showingServerSelection; }
    void setShowingServerSelection(bool showing);
    int serverCount() const { return 0; }
    bool userDidManualDisconnect() const { return m_userDidManualDisconnect; }

    // Connects the last, else the default, else the first server. A second
    // call while one runs waits for that one and returns its result.
    QCoro::Task<bool> autoConnect();
    bool autoConnectRunning() const { return m_autoConnectRunning; }

signals:
    void hasConnectedServerChanged();
    void showingServerSelectionChanged();
    void serversChanged();
    void userDidManualDisconnectChanged();
    void autoConnectFinished(bool connected);

protected:
    // The connection attempt itself; runs at most once at a time.
    virtual QCoro::Task<bool> runAutoConnect();

private:
    SettingsStore *m_store;
    SettingsManager *m_settings;
    SourceManager *m_sources;
    bool m_hasConnectedServer = false;
    bool m_showingServerSelection = false;
    bool m_userDidManualDisconnect = false;
    bool m_autoConnectRunning = false;
};

} // namespace kalvane

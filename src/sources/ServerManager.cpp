#include "sources/ServerManager.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace kalvane {

ServerManager::ServerManager(SettingsStore *store, SettingsManager *settings, SourceManager *sources,
                             QObject *parent)
    : QObject(parent), m_store(store), m_settings(settings), m_sources(sources)
{
}

void ServerManager::setShowingServerSelection(bool showing)
{
    if (m_showingServerSelection == showing)
        return;
    m_showingServerSelection = showing;
    emit showingServerSelectionChanged();
}

QCoro::Task<bool> ServerManager::autoConnect()
{
    if (m_autoConnectRunning) {
        QPointer<ServerManager> self(this);
        const auto result = co_await qCoro(this, &ServerManager::autoConnectFinished);
        co_return self && result;
    }
    if (m_userDidManualDisconnect)
        co_return false;
    m_autoConnectRunning = true;
    QPointer<ServerManager> self(this);
    bool connected = false;
    try {
        connected = co_await runAutoConnect();
    } catch (...) {
        connected = false;
    }
    if (!self)
        co_return false;
    m_autoConnectRunning = false;
    emit autoConnectFinished(connected);
    co_return connected;
}

QCoro::Task<bool> ServerManager::runAutoConnect()
{
    co_return false;
}

} // namespace kalvane

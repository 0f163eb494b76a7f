#include "ui/app/AppController.h"

#include "app/Appearance.h"
#include "app/SettingsStore.h"
#include "root/AppRoot.h"
#include "sources/ServerManager.h"

#include <QDir>
#include <QQmlEngine>
#include <QTimer>

namespace kalvane {

AppController::AppController(ServerManager *servers, SettingsStore *store, QObject *parent)
    : QObject(parent), m_servers(servers), m_store(store)
{
    if (m_store)
        m_settingsBackupPath = m_store->recoveredBackupPath();
    if (m_servers) {
        connect(m_servers, &ServerManager::hasConnectedServerChanged, this, &AppController::showsMainViewChanged);
        connect(m_servers, &ServerManager::showingServerSelectionChanged, this, &AppController::showsMainViewChanged);
    }
}

AppController *AppController::create(QQmlEngine *, QJSEngine *)
{
    AppRoot *root = AppRoot::instance();
    auto *controller = new AppController(root ? root->serverManager() : nullptr,
                                         root ? root->settingsStore() : nullptr);
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::JavaScriptOwnership);
    return controller;
}

bool AppController::showsMainView() const
{
    return m_servers && m_servers->hasConnectedServer() && !m_servers->showingServerSelection();
}

void AppController::dismissSettingsNotice()
{
    if (m_settingsBackupPath.isEmpty())
        return;
    m_settingsBackupPath.clear();
    emit settingsBackupPathChanged();
}

void AppController::firstAppearance()
{
    applyAppearance();
    // Notification permission: the desktop asks nothing of us.
    QTimer::singleShot(m_splashMs, this, &AppController::finishSplash);
}

void AppController::applyAppearance()
{
    const AppearanceMode mode = appearanceModeFromRaw(
        m_store ? m_store->stringValue(QStringLiteral("appAppearanceMode")).value_or(QString()) : QString());
    ApplicationAppearance::instance()->apply(mode);
}

void AppController::finishSplash()
{
    if (m_initializing) {
        m_initializing = false;
        emit isInitializingChanged();
    }
    if (!m_servers || m_servers->serverCount() == 0 || m_servers->hasConnectedServer())
        return;
    ++m_autoConnectStarts;
    // Runs on its own; the start screen may ask too, and the registry runs one at a time.
    [](QPointer<ServerManager> servers) -> QCoro::Task<void> {
        if (servers)
            co_await servers->autoConnect();
    }(m_servers);
}

QUrl AppController::homeFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

} // namespace kalvane

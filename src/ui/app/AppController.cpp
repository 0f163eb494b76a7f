/*
 * Runs the app's start: it copies what the settings store reports about unreadable data, applies
 * the stored appearance, ends the splash on a timer and may then start an automatic server
 * connection. firstAppearance() is the entry, and finishSplash() follows from the event loop. The
 * store and the server manager may each be null. The notice is built afresh on every read, so a
 * change to the copied state or to the language emits settingsBackupPathChanged.
 */
#include "ui/app/AppController.h"

#include "app/Appearance.h"
#include "app/LanguageManager.h"
#include "app/SettingsStore.h"
#include "ui/app/AppServices.h"
#include "sources/ServerManager.h"

#include <QDir>
#include <QLocale>
#include <QQmlEngine>
#include <QTimer>

namespace kalvane {

AppController::AppController(ServerManager *servers, SettingsStore *store, QObject *parent)
    : QObject(parent), m_servers(servers), m_store(store)
{
    // The store is kept as a plain pointer and read again in applyAppearance(), so it must outlive
    // this object.
    if (m_store) {
        m_settingsBackupPath = m_store->recoveredBackupPath();
        m_settingsRestored = m_store->restoredFromLastGood();
        m_lastGoodTime = m_store->lastGoodTime();
        m_keptAside = m_store->keptAsideKeys();
        // Lists read later (a view opened for the first time) may find more.
        connect(m_store, &SettingsStore::keptAside, this, [this](const QString &key) {
            if (m_keptAside.contains(key))
                return;
            m_keptAside.append(key);
            emit settingsBackupPathChanged();
        });
    }
    connect(LanguageManager::shared(), &LanguageManager::revisionChanged, this,
            &AppController::settingsBackupPathChanged);
    if (m_servers) {
        connect(m_servers, &ServerManager::hasConnectedServerChanged, this, &AppController::showsMainViewChanged);
        connect(m_servers, &ServerManager::showingServerSelectionChanged, this, &AppController::showsMainViewChanged);
    }
}

AppController *AppController::create(QQmlEngine *, QJSEngine *)
{
    // Without installed services the controller is still made, with null managers; showsMainView()
    // then stays false.
    AppServices *root = AppServices::instance();
    auto *controller = new AppController(root ? root->serverManager() : nullptr,
                                         root ? root->settingsStore() : nullptr);
    // The controller has no parent, so the QML engine is made its owner and deletes it.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::JavaScriptOwnership);
    return controller;
}

bool AppController::showsMainView() const
{
    return m_servers && m_servers->hasConnectedServer() && !m_servers->showingServerSelection();
}

namespace {

// The string-table key naming what a stored key holds; the key itself for others.
QString storedDataLabel(const QString &key)
{
    static const QList<QPair<QString, QString>> labels = {
        {QStringLiteral("saved_servers_v3"), QStringLiteral("app.data.servers")},
        {QStringLiteral("saved_servers_v2"), QStringLiteral("app.data.servers")},
        {QStringLiteral("currentSource"), QStringLiteral("app.data.source")},
        {QStringLiteral("favCh_"), QStringLiteral("app.data.favourites")},
        {QStringLiteral("favMov_"), QStringLiteral("app.data.favourites")},
        {QStringLiteral("favSer_"), QStringLiteral("app.data.favourites")},
        {QStringLiteral("movie_progress_v3"), QStringLiteral("app.data.resume")},
        {QStringLiteral("appSettings"), QStringLiteral("app.data.settings")},
        {QStringLiteral("parental_control_v2"), QStringLiteral("app.data.parental")},
        {QStringLiteral("ScheduledRecordings_v2"), QStringLiteral("app.data.recordings")},
    };
    LanguageManager *lang = LanguageManager::shared();
    for (const auto &[prefix, label] : labels) {
        // Only entries ending in an underscore match as prefixes: "favCh_12" gets the favourites
        // label, while "appSettings2" matches nothing and is returned as it is.
        if (key == prefix || (prefix.endsWith(QLatin1Char('_')) && key.startsWith(prefix)))
            return lang->localized(label);
    }
    return key;
}

} // namespace

QString AppController::settingsNotice() const
{
    LanguageManager *lang = LanguageManager::shared();
    QStringList parts;
    if (!m_settingsBackupPath.isEmpty()) {
        if (m_settingsRestored)
            parts << lang->format(QStringLiteral("app.settings_restored"),
                                  {m_settingsBackupPath,
                                   QLocale().toString(m_lastGoodTime, QLocale::ShortFormat)});
        else
            parts << lang->format(QStringLiteral("app.settings_recovered"), {m_settingsBackupPath});
    }
    if (!m_keptAside.isEmpty()) {
        QStringList names;
        // Several keys can share one label, so names are deduplicated after translation: a
        // "favCh_" key and a "favMov_" key add one name between them.
        for (const QString &key : m_keptAside) {
            const QString name = storedDataLabel(key);
            if (!names.contains(name))
                names << name;
        }
        parts << lang->format(QStringLiteral("app.settings_kept_aside"), {names.join(QStringLiteral(", "))});
    }
    return parts.join(QLatin1Char('\n'));
}

void AppController::dismissSettingsNotice()
{
    // Nothing is shown, so no signal is sent. The restored flag needs no reset below, as it is
    // read only while the backup path is set.
    if (m_settingsBackupPath.isEmpty() && m_keptAside.isEmpty())
        return;
    m_settingsBackupPath.clear();
    m_keptAside.clear();
    // Found again later only when something new could not be read.
    emit settingsBackupPathChanged();
}

void AppController::firstAppearance()
{
    // The appearance is applied before the splash timer starts. A later call starts another timer;
    // finishSplash() then leaves the splash state alone but can still ask for a connection.
    applyAppearance();
    // Notification permission: the desktop asks nothing of us.
    QTimer::singleShot(m_splashMs, this, &AppController::finishSplash);
}

void AppController::applyAppearance()
{
    // A missing store and a missing value both reach the parser as an empty string.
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
    // Connecting is pointless with no saved server, or when one was connected during the splash.
    if (!m_servers || m_servers->serverCount() == 0 || m_servers->hasConnectedServer())
        return;
    // Counts the attempts started here, whatever their outcome.
    ++m_autoConnectStarts;
    // Runs on its own; the start screen may ask too, and the registry runs one at a time.
    [](QPointer<ServerManager> servers) -> QCoro::Task<void> {
        // The pointer comes in as a parameter because the coroutine frame keeps its own copy; a
        // capture would die with the temporary lambda at the first suspension.
        if (servers)
            co_await servers->autoConnect();
    }(m_servers);
}

QUrl AppController::homeFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

} // namespace kalvane

#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kalvane {

class ServerManager;
class SettingsStore;

// The App scene's own state: the splash, which root screen shows, and what
// happens on first appearance.
class AppController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(bool isInitializing READ isInitializing NOTIFY isInitializingChanged)
    Q_PROPERTY(bool showsMainView READ showsMainView NOTIFY showsMainViewChanged)
    // Where an unreadable settings file was kept at start; empty when none
    // or once the user has dismissed the notice.
    Q_PROPERTY(QString settingsBackupPath READ settingsBackupPath NOTIFY settingsBackupPathChanged)
    // What the user is told about stored data that could not be read: the
    // settings file set aside (and restored from its last good copy), and
    // entries kept aside. Empty when all was read or once dismissed.
    Q_PROPERTY(QString settingsNotice READ settingsNotice NOTIFY settingsBackupPathChanged)
public:
    AppController(ServerManager *servers, SettingsStore *store, QObject *parent = nullptr);
    static AppController *create(QQmlEngine *, QJSEngine *);

    bool isInitializing() const { return m_initializing; }
    bool showsMainView() const;
    QString settingsBackupPath() const { return m_settingsBackupPath; }
    QString settingsNotice() const;
    Q_INVOKABLE void dismissSettingsNotice();
    // Where file dialogs start: the user's home, not the working directory.
    Q_INVOKABLE static QUrl homeFolder();

    // How long the splash stays; tests shorten it.
    void setSplashDuration(int ms) { m_splashMs = ms; }
    int autoConnectStarts() const { return m_autoConnectStarts; }

    // Runs each time the main window's content comes on screen.
    Q_INVOKABLE void firstAppearance();

signals:
    void isInitializingChanged();
    void showsMainViewChanged();
    void settingsBackupPathChanged();

private:
    void applyAppearance();
    void finishSplash();

    QPointer<ServerManager> m_servers;
    SettingsStore *m_store;
    bool m_initializing = true;
    int m_splashMs = 500;
    int m_autoConnectStarts = 0;
    QString m_settingsBackupPath;
    bool m_settingsRestored = false;
    QDateTime m_lastGoodTime;
    QStringList m_keptAside;
};

} // namespace kalvane

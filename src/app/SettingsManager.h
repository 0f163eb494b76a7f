/*
 * Offers five preferences as Qt properties, so QML and C++ code can read, assign and observe them
 * by name. Getters answer from member fields and never go to the store, which keeps bindings
 * cheap. A binding re-reads its value only when the matching NOTIFY signal fires, so code that
 * changes a field has to emit that signal too.
 */
#pragma once

#include <QObject>
#include <QString>

namespace kalvane {

// Only pointers to these types appear below, so their full headers are needed just where they are
// used.
class Clock;
class LanguageManager;
class Notifier;
class SettingsStore;

// Server-test settings and the interface language; every assignment is
// written to the store at once.
class SettingsManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool autoTestServers READ autoTestServers WRITE setAutoTestServers NOTIFY autoTestServersChanged)
    Q_PROPERTY(int testCacheDuration READ testCacheDuration WRITE setTestCacheDuration NOTIFY testCacheDurationChanged)
    Q_PROPERTY(int testTimeout READ testTimeout WRITE setTestTimeout NOTIFY testTimeoutChanged)
    Q_PROPERTY(bool showTestNotifications READ showTestNotifications WRITE setShowTestNotifications NOTIFY showTestNotificationsChanged)
    Q_PROPERTY(QString appLanguage READ appLanguage WRITE setAppLanguage NOTIFY appLanguageChanged)
public:
    // The clock may be left out and then arrives as null; the first three have no default.
    SettingsManager(SettingsStore *store, LanguageManager *language, Notifier *notifier,
                    Clock *clock = nullptr, QObject *parent = nullptr);

    bool autoTestServers() const { return m_autoTestServers; }
    int testCacheDuration() const { return m_testCacheDuration; }
    int testTimeout() const { return m_testTimeout; }
    bool showTestNotifications() const { return m_showTestNotifications; }
    QString appLanguage() const { return m_appLanguage; }

    void setAutoTestServers(bool value);
    void setTestCacheDuration(int seconds);
    void setTestTimeout(int seconds);
    void setShowTestNotifications(bool value);
    void setAppLanguage(const QString &code);

    Q_INVOKABLE void resetToDefaults();
    // Posts "n of m servers available", shown 1 s later.
    Q_INVOKABLE void sendTestCompleteNotification(int available, int total);

signals:
    void autoTestServersChanged();
    void testCacheDurationChanged();
    void testTimeoutChanged();
    void showTestNotificationsChanged();
    void appLanguageChanged();

private:
    // Plain pointers: the implicit destructor does not delete through them, so the objects must
    // outlive their use here.
    SettingsStore *m_store;
    LanguageManager *m_language;
    Notifier *m_notifier;
    Clock *m_clock;
    bool m_autoTestServers = true;
    // In seconds, like the setter's parameter: 3600 is one hour.
    int m_testCacheDuration = 3600;
    int m_testTimeout = 10;
    bool m_showTestNotifications = true;
    QString m_appLanguage = QStringLiteral("en");
    double m_lastNotificationSeconds = 0;
};

} // namespace kalvane

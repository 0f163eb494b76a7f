/*
 * Holds the user's settings in memory and mirrors them to the settings store. Values are read once
 * at construction, with defaults for absent ones; after that each setter updates the field, writes
 * the store and then signals, so slots see the new value in both places. It also passes the
 * language on to the language manager and posts the notification that ends a server test. The
 * store is required, whereas language manager, notifier and clock may be null.
 */
#include "app/SettingsManager.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "app/Notifier.h"
#include "app/SettingsStore.h"

#include "model/VodItem.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace kalvane {

namespace {
// Stored numbers are 64 bits wide; 3000000000 becomes 2147483647 here, where a plain cast would
// turn it negative.
int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

SettingsManager::SettingsManager(SettingsStore *store, LanguageManager *language, Notifier *notifier,
                                 Clock *clock, QObject *parent)
    : QObject(parent), m_store(store), m_language(language), m_notifier(notifier),
      m_clock(clock ? clock : Clock::system())
{
    // Defaults are not written back, so an absent key stays absent until its setter runs.
    m_autoTestServers = m_store->boolValue(QStringLiteral("autoTestServers")).value_or(true);
    m_testCacheDuration = clampToInt(m_store->intValue(QStringLiteral("testCacheDuration")).value_or(3600));
    m_testTimeout = clampToInt(m_store->intValue(QStringLiteral("testTimeout")).value_or(10));
    m_showTestNotifications = m_store->boolValue(QStringLiteral("showTestNotifications")).value_or(true);
    m_appLanguage = m_store->stringValue(QStringLiteral("appLanguage")).value_or(QStringLiteral("en"));
    if (m_language)
        m_language->setLanguage(m_appLanguage);
}

void SettingsManager::setAutoTestServers(bool value)
{
    m_autoTestServers = value;
    m_store->setValue(QStringLiteral("autoTestServers"), value);
    emit autoTestServersChanged();
}

void SettingsManager::setTestCacheDuration(int seconds)
{
    m_testCacheDuration = seconds;
    m_store->setValue(QStringLiteral("testCacheDuration"), seconds);
    emit testCacheDurationChanged();
}

void SettingsManager::setTestTimeout(int seconds)
{
    m_testTimeout = seconds;
    m_store->setValue(QStringLiteral("testTimeout"), seconds);
    emit testTimeoutChanged();
}

void SettingsManager::setShowTestNotifications(bool value)
{
    m_showTestNotifications = value;
    m_store->setValue(QStringLiteral("showTestNotifications"), value);
    emit showTestNotificationsChanged();
}

void SettingsManager::setAppLanguage(const QString &code)
{
    m_appLanguage = code;
    m_store->setValue(QStringLiteral("appLanguage"), code);
    // Sent before the language manager switches, so directly connected slots still get texts in
    // the old language.
    emit appLanguageChanged();
    if (m_language)
        m_language->setLanguage(code);
}

// Repeats the constructor's defaults, so both places must change together. The language is left
// alone.
void SettingsManager::resetToDefaults()
{
    setAutoTestServers(true);
    setTestCacheDuration(3600);
    setTestTimeout(10);
    setShowTestNotifications(true);
}

void SettingsManager::sendTestCompleteNotification(int available, int total)
{
    if (!m_notifier)
        return;
    LanguageManager *lang = m_language ? m_language : LanguageManager::shared();
    Notification n;
    n.title = lang->localized(QStringLiteral("settings.notif.test_complete.title"));
    n.body = lang->format(QStringLiteral("settings.notif.test_complete.body"), {available, total});
    n.sound = true;
    n.delayMs = 1000;
    // Seconds since 1970 as the shortest decimal that reads back the same;
    // the clock has millisecond steps, so a second call in the same
    // millisecond moves to the next representable value to stay unique.
    double seconds = double(m_clock->now().toMSecsSinceEpoch()) / 1000.0;
    // Also covers a clock that was set back. Near 1700000000 neighbouring doubles lie about
    // 0.00000024 apart, so the extra step hardly shifts the time.
    if (seconds <= m_lastNotificationSeconds)
        seconds = std::nextafter(m_lastNotificationSeconds, std::numeric_limits<double>::infinity());
    m_lastNotificationSeconds = seconds;
    n.identifier = QStringLiteral("server_test_") + shortestDecimalText(seconds);
    m_notifier->post(n);
}

} // namespace kalvane

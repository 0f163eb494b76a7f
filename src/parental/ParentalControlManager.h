#pragma once

#include "parental/ParentalControl.h"
#include "parental/PinHash.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QCoro/QCoroTask>

namespace kalvane {

class Clock;
class PINOverlayManager;
class SecretStore;
class SettingsStore;
class SourceManager;

// The one parental-control policy: the PIN (a salted digest in the secret
// store), the switch, the blocked sets and keywords, auto-lock, and the
// lock-out after repeated wrong PINs, which outlives pads and restarts.
class ParentalControlManager final : public ParentalControl
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool autoDetectAdultContent READ autoDetectAdultContent WRITE setAutoDetectAdultContent NOTIFY changed)
    Q_PROPERTY(int autoLockMinutes READ autoLockMinutes WRITE setAutoLockMinutes NOTIFY changed)
    Q_PROPERTY(QStringList blockedKeywords READ blockedKeywords NOTIFY changed)
    Q_PROPERTY(int blockedLiveCount READ blockedLiveCount NOTIFY changed)
    Q_PROPERTY(int blockedVODCount READ blockedVODCount NOTIFY changed)
    Q_PROPERTY(int defaultAdultKeywordCount READ defaultAdultKeywordCount CONSTANT)
    Q_PROPERTY(bool isPINLoaded READ isPINLoaded NOTIFY changed)
    Q_PROPERTY(bool secretServiceUnavailable READ secretServiceUnavailable NOTIFY changed)
    Q_PROPERTY(PINOverlayManager *overlay READ overlay CONSTANT)
public:
    struct Options
    {
        int pinIterations = pin::defaultIterations;
    };

    static constexpr int maxPinFailures = 5;
    static constexpr int lockoutSeconds = 30;

    ParentalControlManager(SettingsStore *settings, SecretStore *secrets, SourceManager *sources, Clock *clock,
                           Options options, QObject *parent = nullptr);
    ParentalControlManager(SettingsStore *settings, SecretStore *secrets, SourceManager *sources, Clock *clock,
                           QObject *parent = nullptr);
    ~ParentalControlManager() override;

    static const QString settingsKey;  // "parental_control_v2"
    static const QString lockoutKey;   // "parentalPinLockout"
    static const QString pinAccount;   // "user_pin"

    // ParentalControl
    bool isEnabled() const override { return m_enabled; }
    bool isPINSet() const override { return m_pinSet; }
    bool isUnlocked() const override { return m_unlocked; }
    Q_INVOKABLE bool isLiveCategoryBlocked(const QString &name) const override;
    Q_INVOKABLE bool isVODCategoryBlocked(const QString &id, const QString &name) const override;
    Q_INVOKABLE bool isSeriesCategoryBlocked(const QString &id, const QString &name) const override;
    Q_INVOKABLE bool isSessionUnlocked(const QString &key) const override;
    void requestUnlock(const QString &key, const QString &name, std::function<void()> onSuccess) override;

    // Settings
    void setEnabled(bool enabled);
    bool autoDetectAdultContent() const { return m_autoDetect; }
    void setAutoDetectAdultContent(bool on);
    int autoLockMinutes() const { return m_autoLockMinutes; }
    void setAutoLockMinutes(int minutes);

    const QSet<QString> &blockedLiveCategories() const { return m_blockedLive; }
    const QSet<QString> &blockedVODCategories() const { return m_blockedVOD; }
    const QSet<QString> &blockedSeriesCategories() const { return m_blockedSeries; }
    void setBlockedLiveCategories(const QSet<QString> &set);
    void setBlockedVODCategories(const QSet<QString> &set);
    void setBlockedSeriesCategories(const QSet<QString> &set);
    int blockedLiveCount() const { return int(m_blockedLive.size()); }
    int blockedVODCount() const { return int(m_blockedVOD.size()); }
    Q_INVOKABLE void toggleLiveCategory(const QString &name);
    Q_INVOKABLE void toggleVODCategory(const QString &categoryId);

    QStringList blockedKeywords() const { return m_keywords; }
    Q_INVOKABLE void addKeyword(const QString &text);
    Q_INVOKABLE void removeKeyword(const QString &text);
    bool matchesBlockedKeyword(const QString &name) const;
    int defaultAdultKeywordCount() const;

    // Scans the source's category lists and blocks adult-named ones (only adds).
    void runAutoScan();

    // PIN. Every operation answers false while the PIN lock-out lasts (setup
    // excepted), and false when the secret store cannot be reached.
    QCoro::Task<bool> setupPIN(QString pin);
    QCoro::Task<bool> verifyPIN(QString pin);
    QCoro::Task<bool> changePIN(QString oldPin, QString newPin);
    QCoro::Task<bool> removePIN(QString pin);

    // The PIN item has been read once (until then the control counts as set and locked).
    bool isPINLoaded() const { return m_pinLoaded; }
    bool secretServiceUnavailable() const { return m_secretUnavailable; }
    // The start-up read (and any migration of an old item) has finished.
    bool isStartupFinished() const { return m_startupFinished; }

    // Lock-out: every fifth failure since the last right PIN locks every pad.
    void registerPinFailure();
    int pinFailureCount() const { return m_failures; }
    bool isLockedOut() const;
    QDateTime lockoutUntil() const { return m_lockoutUntil; }
    // Whole seconds left, rounded up; 0 when not locked out.
    int lockoutSecondsLeft() const;

    Q_INVOKABLE void lock();
    void unlockCategoryForSession(const QString &key);
    // Locks when the auto-lock time has passed by the clock; the timer calls it.
    void checkAutoLock();
    QDateTime autoLockDeadline() const { return m_autoLockDeadline; }

    PINOverlayManager *overlay() const { return m_overlay; }
    Clock *clock() const { return m_clock; }

signals:
    // The start-up read of the PIN item finished.
    void startupFinished();
    // The lock-out started or ended.
    void lockoutChanged();

private:
    struct StoredItem
    {
        bool reachable = false;
        bool found = false;
        QByteArray data;
    };

    void loadSettings();
    void saveSettings();
    void loadLockout();
    void saveLockout();
    void setBlocked(QSet<QString> &target, const QSet<QString> &set);
    void scheduleAutoScan();
    void resetAutoLockTimer();
    void stopAutoLockTimer();
    void resetFailures();
    void setUnlocked(bool unlocked);
    bool blockedByText(const QString &name) const;

    QCoro::Task<void> loadPIN();
    QCoro::Task<StoredItem> readItem();
    QCoro::Task<bool> writeRecord(QString pin);
    QCoro::Task<bool> checkPin(QString pin);

    SettingsStore *m_settings;
    SecretStore *m_secrets;
    QPointer<SourceManager> m_sources;
    Clock *m_clock;
    Options m_options;
    PINOverlayManager *m_overlay = nullptr;

    bool m_enabled = false;
    bool m_unlocked = false;
    bool m_pinSet = true; // until the item has been read
    bool m_pinLoaded = false;
    bool m_secretUnavailable = false;
    bool m_startupFinished = false;
    bool m_autoDetect = true;
    int m_autoLockMinutes = 15;
    QSet<QString> m_blockedLive;
    QSet<QString> m_blockedVOD;
    QSet<QString> m_blockedSeries;
    QStringList m_keywords;
    QStringList m_normalizedKeywords;
    QSet<QString> m_sessionUnlocked;
    bool m_recordUnreadable = false;
    bool m_scanScheduled = false;

    int m_failures = 0;
    QDateTime m_lockoutUntil;
    QTimer m_lockoutTimer;

    QDateTime m_autoLockDeadline;
    QTimer m_autoLockTimer;
};

} // namespace kalvane

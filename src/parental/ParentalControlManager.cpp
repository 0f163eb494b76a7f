/*
 * Answers whether a live, VOD or series category is blocked, and keeps the settings, session
 * unlocks and auto-lock state. The constructor loads the settings, then the lock-out, then starts
 * the PIN read, which may finish after the constructor returns. A settings setter changes its
 * member, writes the whole record through saveSettings and then emits changed. A loaded category
 * list, or a switch turned on, queues one scan that adds matching categories to the sets the
 * setters edit. The blocking answers ignore m_unlocked and the session keys, which lock() clears,
 * so a caller must ask about those separately.
 */
#include "parental/ParentalControlManager.h"

#include "app/Clock.h"
#include "app/NotificationCenter.h"
#include "app/SecretStore.h"
#include "app/SettingsStore.h"
#include "parental/PINOverlayManager.h"
#include "parental/ParentalMatching.h"
#include "sources/SourceManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcParental, "kalvane.parental", QtWarningMsg)

namespace kalvane {

// These strings name data already stored; changing one makes the old settings, lock-out or PIN
// read as absent.
const QString ParentalControlManager::settingsKey = QStringLiteral("parental_control_v2");
const QString ParentalControlManager::lockoutKey = QStringLiteral("parentalPinLockout");
const QString ParentalControlManager::pinAccount = QStringLiteral("user_pin");

namespace {

QSet<QString> stringSet(const QJsonValue &value)
{
    // A missing or non-array value converts to an empty array, so a damaged list loses only its
    // bad entries.
    QSet<QString> out;
    for (const QJsonValue &v : value.toArray()) {
        if (v.isString())
            out.insert(v.toString());
    }
    return out;
}

QJsonArray toArray(const QSet<QString> &set)
{
    // QSet iteration order can differ between runs; sorting makes equal sets produce the same
    // JSON.
    QStringList sorted(set.begin(), set.end());
    sorted.sort();
    return QJsonArray::fromStringList(sorted);
}

} // namespace

ParentalControlManager::ParentalControlManager(SettingsStore *settings, SecretStore *secrets, SourceManager *sources,
                                               Clock *clock, QObject *parent)
    : ParentalControlManager(settings, secrets, sources, clock, Options{}, parent)
{
}

ParentalControlManager::ParentalControlManager(SettingsStore *settings, SecretStore *secrets, SourceManager *sources,
                                               Clock *clock, Options options, QObject *parent)
    : ParentalControl(parent),
      m_settings(settings),
      m_secrets(secrets),
      m_sources(sources),
      m_clock(clock ? clock : Clock::system()),
      m_options(options)
{
    m_overlay = new PINOverlayManager(this, this);
    m_autoLockTimer.setSingleShot(true);
    connect(&m_autoLockTimer, &QTimer::timeout, this, &ParentalControlManager::checkAutoLock);
    m_lockoutTimer.setSingleShot(true);
    connect(&m_lockoutTimer, &QTimer::timeout, this, [this] {
        // The clock decides when the lock-out ends, not the timer. If the clock was set back, the
        // timer fires too soon and is armed again for the rest, between 1 ms and one minute at a
        // time.
        if (isLockedOut()) {
            m_lockoutTimer.start(int(qBound(qint64(1), m_clock->now().msecsTo(m_lockoutUntil), qint64(60000))));
            return;
        }
        emit lockoutChanged();
        emit changed();
    });

    // Both timers are connected before this point because loadLockout may start one. loadPIN is a
    // coroutine that starts at once; dropping its task does not cancel it.
    loadSettings();
    loadLockout();
    loadPIN();

    connect(NotificationCenter::instance(), &NotificationCenter::posted, this, [this](const QString &name) {
        if (name == QLatin1String("categoriesDidLoad"))
            scheduleAutoScan();
    });
}

ParentalControlManager::~ParentalControlManager() = default;

// --- Blocking questions --------------------------------------------------------

bool ParentalControlManager::blockedByText(const QString &name) const
{
    // With auto-detection off, only the user's own keywords can block by text.
    if (m_autoDetect && parental::isAdultContent(name))
        return true;
    return parental::matchesNormalizedKeyword(name, m_normalizedKeywords);
}

bool ParentalControlManager::isLiveCategoryBlocked(const QString &name) const
{
    // m_pinSet stays true until the PIN item has been read, so blocking already applies during
    // start-up.
    if (!m_enabled || !m_pinSet)
        return false;
    return m_blockedLive.contains(name) || blockedByText(name);
}

bool ParentalControlManager::isVODCategoryBlocked(const QString &id, const QString &name) const
{
    // The set holds ids while the text check uses the name, so a category blocked by id stays
    // blocked when it is renamed.
    if (!m_enabled || !m_pinSet)
        return false;
    return m_blockedVOD.contains(id) || blockedByText(name);
}

bool ParentalControlManager::isSeriesCategoryBlocked(const QString &id, const QString &name) const
{
    if (!m_enabled || !m_pinSet)
        return false;
    return m_blockedSeries.contains(id) || blockedByText(name);
}

bool ParentalControlManager::isSessionUnlocked(const QString &key) const
{
    return m_sessionUnlocked.contains(key);
}

void ParentalControlManager::requestUnlock(const QString &key, const QString &name, std::function<void()> onSuccess)
{
    m_overlay->show(key, name, std::move(onSuccess));
}

bool ParentalControlManager::matchesBlockedKeyword(const QString &name) const
{
    // Tests the user's keywords alone, whatever the switch, the PIN or auto-detection say.
    return parental::matchesNormalizedKeyword(name, m_normalizedKeywords);
}

int ParentalControlManager::defaultAdultKeywordCount() const
{
    return int(parental::defaultAdultKeywords().size());
}

// --- Settings ----------------------------------------------------------------

void ParentalControlManager::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    saveSettings();
    emit changed();
    // runAutoScan does nothing while the control is off, so category lists loaded in that time are
    // caught up on here.
    if (enabled)
        scheduleAutoScan();
}

void ParentalControlManager::setAutoDetectAdultContent(bool on)
{
    if (m_autoDetect == on)
        return;
    m_autoDetect = on;
    saveSettings();
    emit changed();
    // Turning detection off leaves the categories that earlier scans put into the blocked sets.
    if (on)
        scheduleAutoScan();
}

void ParentalControlManager::setAutoLockMinutes(int minutes)
{
    if (m_autoLockMinutes == minutes)
        return;
    // A countdown already running keeps its deadline; the new length counts from the next
    // resetAutoLockTimer. Values below 1 mean no auto-lock.
    m_autoLockMinutes = minutes;
    saveSettings();
    emit changed();
}

// `target` must be one of the member sets, since saveSettings writes the members and not the
// argument.
void ParentalControlManager::setBlocked(QSet<QString> &target, const QSet<QString> &set)
{
    if (target == set)
        return;
    target = set;
    saveSettings();
    emit changed();
}

void ParentalControlManager::setBlockedLiveCategories(const QSet<QString> &set)
{
    setBlocked(m_blockedLive, set);
}

void ParentalControlManager::setBlockedVODCategories(const QSet<QString> &set)
{
    setBlocked(m_blockedVOD, set);
}

void ParentalControlManager::setBlockedSeriesCategories(const QSet<QString> &set)
{
    setBlocked(m_blockedSeries, set);
}

void ParentalControlManager::toggleLiveCategory(const QString &name)
{
    // Edits a copy: setBlocked compares its argument with the member, so changing the member in
    // place would look like no change and skip both the save and the signal.
    QSet<QString> set = m_blockedLive;
    if (!set.remove(name))
        set.insert(name);
    setBlockedLiveCategories(set);
}

void ParentalControlManager::toggleVODCategory(const QString &categoryId)
{
    QSet<QString> set = m_blockedVOD;
    if (!set.remove(categoryId))
        set.insert(categoryId);
    setBlockedVODCategories(set);
}

void ParentalControlManager::addKeyword(const QString &text)
{
    // Lower-cased and trimmed before the duplicate test, so adding " News " and then "NEWS" stores
    // "news" once.
    const QString keyword = text.toLower().trimmed();
    if (keyword.isEmpty() || m_keywords.contains(keyword))
        return;
    m_keywords.append(keyword);
    m_normalizedKeywords.append(parental::normalize(keyword));
    saveSettings();
    emit changed();
}

void ParentalControlManager::removeKeyword(const QString &text)
{
    if (!m_keywords.contains(text))
        return;
    m_keywords.removeAll(text);
    // Rebuilt rather than removed by value, because two keywords can share a normalised form:
    // "a-b" and "a b" both give "a b", and dropping that text would disable the one that stays.
    m_normalizedKeywords.clear();
    for (const QString &k : std::as_const(m_keywords))
        m_normalizedKeywords.append(parental::normalize(k));
    saveSettings();
    emit changed();
}

void ParentalControlManager::loadSettings()
{
    // Without a record the member defaults hold: control off, auto-detection on, 15 minutes.
    if (!m_settings || !m_settings->contains(settingsKey))
        return;
    const QJsonValue stored = m_settings->jsonValue(settingsKey);
    // The defaults stay in force, and the flag makes the first save set the old record aside
    // before overwriting it.
    if (!stored.isObject()) {
        m_recordUnreadable = true;
        qCWarning(lcParental) << "parental settings record is unreadable; kept aside before the next save";
        return;
    }
    const QJsonObject o = stored.toObject();
    const QJsonValue enabled = o.value(QLatin1String("isEnabled"));
    m_enabled = enabled.isBool() && enabled.toBool();
    m_blockedLive = stringSet(o.value(QLatin1String("blockedLive")));
    m_blockedVOD = stringSet(o.value(QLatin1String("blockedVOD")));
    m_blockedSeries = stringSet(o.value(QLatin1String("blockedSeries")));
    m_keywords.clear();
    for (const QJsonValue &v : o.value(QLatin1String("keywords")).toArray()) {
        if (v.isString() && !m_keywords.contains(v.toString()))
            m_keywords.append(v.toString());
    }
    // Runs once, from the constructor, so the normalised list starts empty and ends in the same
    // order as m_keywords.
    for (const QString &k : std::as_const(m_keywords))
        m_normalizedKeywords.append(parental::normalize(k));
    const QJsonValue autoDetect = o.value(QLatin1String("autoDetect"));
    // A missing or mistyped value means on here, whereas isEnabled above falls back to off.
    m_autoDetect = autoDetect.isBool() ? autoDetect.toBool() : true;
    const QJsonValue autoLock = o.value(QLatin1String("autoLock"));
    // Only whole numbers are accepted: 30 stays 30, while 7.5 differs from its truncated 7 and
    // gives 15. Zero and negative values pass and mean no auto-lock.
    const double minutes = autoLock.toDouble(-1);
    // Range first: converting an out-of-range double is undefined.
    if (autoLock.isDouble() && minutes >= INT_MIN && minutes <= INT_MAX && minutes == double(qint64(minutes)))
        m_autoLockMinutes = int(minutes);
    else
        m_autoLockMinutes = 15;
}

void ParentalControlManager::saveSettings()
{
    if (!m_settings)
        return;
    // Must come before setJsonValue, which replaces the record under the same key. Clearing the
    // flag limits this to the first save.
    if (m_recordUnreadable) {
        m_settings->keepUnreadable(settingsKey);
        m_recordUnreadable = false;
    }
    QJsonObject o;
    o.insert(QLatin1String("isEnabled"), m_enabled);
    o.insert(QLatin1String("blockedLive"), toArray(m_blockedLive));
    o.insert(QLatin1String("blockedVOD"), toArray(m_blockedVOD));
    o.insert(QLatin1String("blockedSeries"), toArray(m_blockedSeries));
    o.insert(QLatin1String("keywords"), QJsonArray::fromStringList(m_keywords));
    o.insert(QLatin1String("autoDetect"), m_autoDetect);
    o.insert(QLatin1String("autoLock"), m_autoLockMinutes);
    m_settings->setJsonValue(settingsKey, o);
    m_settings->sync();
}

// --- Auto-scan ---------------------------------------------------------------

void ParentalControlManager::scheduleAutoScan()
{
    if (m_scanScheduled)
        return;
    // Several requests before the event loop runs collapse into one scan.
    m_scanScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the scan, so a request made by a listener of changed() during it queues
        // another instead of being lost.
        m_scanScheduled = false;
        runAutoScan();
    }, Qt::QueuedConnection);
}

void ParentalControlManager::runAutoScan()
{
    if (!m_enabled || !m_autoDetect || !m_sources)
        return;
    // Works on copies so that a scan finding nothing new neither writes to disk nor signals.
    QSet<QString> live = m_blockedLive;
    QSet<QString> vod = m_blockedVOD;
    QSet<QString> series = m_blockedSeries;
    for (const Category &c : m_sources->categories()) {
        // Live categories are stored by name, the other two kinds by id, to match what the
        // is...Blocked methods look up.
        if (parental::isAdultContent(c.name))
            live.insert(c.name);
    }
    for (const VODCategory &c : m_sources->vodCategories()) {
        if (parental::isAdultContent(c.name))
            vod.insert(c.id);
    }
    for (const SeriesCategory &c : m_sources->seriesCategories()) {
        if (parental::isAdultContent(c.name))
            series.insert(c.id);
    }
    if (live == m_blockedLive && vod == m_blockedVOD && series == m_blockedSeries)
        return;
    // Assigned directly because going through setBlocked could save and signal three times for one
    // scan.
    m_blockedLive = std::move(live);
    m_blockedVOD = std::move(vod);
    m_blockedSeries = std::move(series);
    saveSettings();
    emit changed();
}

// --- Locking -----------------------------------------------------------------

void ParentalControlManager::setUnlocked(bool unlocked)
{
    if (m_unlocked == unlocked)
        return;
    m_unlocked = unlocked;
    emit changed();
}

void ParentalControlManager::lock()
{
    stopAutoLockTimer();
    // Read before the clear, so that changed() is emitted once if either kind of unlock was active
    // and not at all otherwise.
    const bool hadSession = !m_sessionUnlocked.isEmpty();
    m_sessionUnlocked.clear();
    if (m_unlocked)
        setUnlocked(false);
    else if (hadSession)
        emit changed();
}

void ParentalControlManager::unlockCategoryForSession(const QString &key)
{
    if (m_sessionUnlocked.contains(key))
        return;
    // Session keys live in memory only and last until lock().
    m_sessionUnlocked.insert(key);
    emit changed();
}

void ParentalControlManager::resetAutoLockTimer()
{
    stopAutoLockTimer();
    if (m_autoLockMinutes < 1)
        return;
    // The deadline by the clock is what counts; the timer only wakes checkAutoLock. Fifteen
    // minutes give a deadline 900 seconds ahead and a 900000 ms timer.
    m_autoLockDeadline = m_clock->now().addSecs(qint64(m_autoLockMinutes) * 60);
    // Multiplied in 64 bits and capped at INT_MAX ms, which is reached above 35791 minutes;
    // checkAutoLock then waits for the remainder.
    m_autoLockTimer.start(int(qMin<qint64>(qint64(m_autoLockMinutes) * 60000, INT_MAX)));
}

void ParentalControlManager::stopAutoLockTimer()
{
    m_autoLockTimer.stop();
    // An invalid deadline tells checkAutoLock that no lock is pending, so an extra call does
    // nothing.
    m_autoLockDeadline = {};
}

void ParentalControlManager::checkAutoLock()
{
    if (!m_autoLockDeadline.isValid())
        return;
    const qint64 left = m_clock->now().msecsTo(m_autoLockDeadline);
    if (left > 0) {
        // Woken early (or the machine slept): wait for the rest.
        m_autoLockTimer.start(int(qMin<qint64>(left, INT_MAX)));
        return;
    }
    lock();
}

} // namespace kalvane

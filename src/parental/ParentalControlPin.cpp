/*
 * Runs the PIN operations as coroutines over the secret store and keeps the failure count and
 * lock-out across restarts. verifyPIN, changePIN and removePIN go through checkPin, which reads
 * the item afresh, compares it in the background and, on a match, clears the failures and unlocks.
 * setupPIN and changePIN store the new PIN through writeRecord, as does the migration in loadPIN.
 * The object may be destroyed while a coroutine is suspended, so those that use members afterwards
 * hold a QPointer to it and must test it after each co_await before touching any member.
 */
#include "parental/ParentalControlManager.h"

#include "app/Clock.h"
#include "app/SecretStore.h"
#include "app/SettingsStore.h"
#include "parental/PinHash.h"
#include "providers/http/Background.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcParental)

// The PIN of parental control: kept as a salted digest in the secret store,
// checked on a worker, with the lock-out after repeated failures.

namespace kalvane {

// --- Lock-out ------------------------------------------------------------------

void ParentalControlManager::loadLockout()
{
    if (!m_settings)
        return;
    const QJsonObject o = m_settings->jsonValue(lockoutKey).toObject();
    const double count = o.value(QLatin1String("failures")).toDouble(0);
    // The range is tested before the cast, as converting an out-of-range double to int is
    // undefined; a bad count becomes 0.
    m_failures = count >= 0 && count < 1e6 ? int(count) : 0;
    const QJsonValue until = o.value(QLatin1String("until"));
    if (until.isDouble())
        m_lockoutUntil = QDateTime::fromMSecsSinceEpoch(qint64(until.toDouble()), Qt::UTC);
    // The end is stored as an absolute UTC time, so a restart does not shorten the lock-out, and
    // one that ended meanwhile starts no timer.
    if (isLockedOut())
        m_lockoutTimer.start(int(qBound(qint64(1), m_clock->now().msecsTo(m_lockoutUntil), qint64(60000))));
}

void ParentalControlManager::saveLockout()
{
    if (!m_settings)
        return;
    // With nothing to remember the record is removed, and the store is synced only if there was
    // one.
    if (m_failures == 0 && !m_lockoutUntil.isValid()) {
        if (m_settings->contains(lockoutKey)) {
            m_settings->remove(lockoutKey);
            m_settings->sync();
        }
        return;
    }
    QJsonObject o;
    o.insert(QLatin1String("failures"), m_failures);
    // JSON numbers are doubles, which hold present-day epoch milliseconds exactly.
    if (m_lockoutUntil.isValid())
        o.insert(QLatin1String("until"), double(m_lockoutUntil.toMSecsSinceEpoch()));
    m_settings->setJsonValue(lockoutKey, o);
    m_settings->sync();
}

void ParentalControlManager::registerPinFailure()
{
    // checkPin does not count a mismatch itself; the count grows only through this method.
    ++m_failures;
    // The count survives the end of a lock-out: failure 5 locks, 6 to 9 do not, and 10 locks
    // again.
    if (m_failures % maxPinFailures == 0) {
        m_lockoutUntil = m_clock->now().addSecs(lockoutSeconds);
        m_lockoutTimer.start(lockoutSeconds * 1000);
    }
    saveLockout();
    if (isLockedOut())
        emit lockoutChanged();
    emit changed();
}

void ParentalControlManager::resetFailures()
{
    // Spares a settings write on each right PIN when there were no failures.
    if (m_failures == 0 && !m_lockoutUntil.isValid())
        return;
    m_failures = 0;
    m_lockoutUntil = {};
    m_lockoutTimer.stop();
    saveLockout();
}

bool ParentalControlManager::isLockedOut() const
{
    return m_lockoutUntil.isValid() && m_clock->now() < m_lockoutUntil;
}

int ParentalControlManager::lockoutSecondsLeft() const
{
    if (!isLockedOut())
        return 0;
    const qint64 ms = m_clock->now().msecsTo(m_lockoutUntil);
    // Rounds up so that a running lock-out never shows 0: 1 ms gives 1 and 29001 ms gives 30.
    return int((ms + 999) / 1000);
}

// --- PIN ---------------------------------------------------------------------

QCoro::Task<ParentalControlManager::StoredItem> ParentalControlManager::readItem()
{
    QPointer<ParentalControlManager> self(this);
    StoredItem item;
    if (!m_secrets) {
        co_return item;
    }
    const QString account = pinAccount;
    SecretStore::Result result = co_await m_secrets->read(account);
    if (!self)
        co_return item;
    // NotFound is also an answer from the service: it means no PIN, not an unreachable store.
    if (result.status == SecretStore::Status::Ok || result.status == SecretStore::Status::NotFound) {
        item.reachable = true;
        // An empty item counts as no PIN.
        item.found = result.status == SecretStore::Status::Ok && !result.data.isEmpty();
        item.data = result.data;
    }
    const bool unavailable = !item.reachable;
    // Collected first, so that both state changes below lead to a single changed().
    bool notify = unavailable != m_secretUnavailable;
    m_secretUnavailable = unavailable;
    // A service that could not be reached at start is read again here: once it
    // answers, the PIN state follows what it holds.
    if (item.reachable && !m_pinLoaded) {
        // Only the first successful read sets m_pinSet here; later reads leave it alone.
        m_pinLoaded = true;
        m_pinSet = item.found;
        notify = true;
    }
    if (notify)
        emit changed();
    co_return item;
}

QCoro::Task<void> ParentalControlManager::loadPIN()
{
    QPointer<ParentalControlManager> self(this);
    StoredItem item = co_await readItem();
    if (!self)
        co_return;
    // m_pinSet keeps its initial true, so blocking goes on. startupFinished is still emitted, so
    // that nothing waiting for it hangs.
    if (!item.reachable) {
        qCWarning(lcParental) << "secret service unavailable; parental control stays locked";
        m_startupFinished = true;
        emit startupFinished();
        co_return;
    }
    if (item.found && !pin::isRecord(item.data) && !pin::isClearPin(item.data)) {
        // Neither our record nor a PIN: nothing can match it.
        m_pinSet = false;
        emit changed();
    }
    if (item.found && pin::isClearPin(item.data)) {
        // Kept in clear by an older version: replace it by a digest. If the
        // write fails the clear item stays and still works until next start.
        const QString clear = QString::fromUtf8(item.data);
        const bool written = co_await writeRecord(clear);
        if (!self)
            co_return;
        if (!written)
            qCWarning(lcParental) << "could not replace the clear PIN item; will retry at next start";
    }
    m_startupFinished = true;
    emit startupFinished();
}

QCoro::Task<bool> ParentalControlManager::writeRecord(QString pinText)
{
    QPointer<ParentalControlManager> self(this);
    const int iterations = m_options.pinIterations;
    // Captures copies and not `this`, since the worker may outlive the object.
    auto job = [pinText, iterations] { return pin::makeRecord(pinText, iterations); };
    QByteArray record = co_await runInBackground(std::move(job));
    if (!self || record.isEmpty() || !m_secrets)
        co_return false;
    const QString account = pinAccount;
    SecretStore::Result result = co_await m_secrets->write(account, record);
    if (!self)
        co_return false;
    // Only raises the flag; a later readItem that gets an answer clears it.
    if (result.status == SecretStore::Status::Unavailable && !m_secretUnavailable) {
        m_secretUnavailable = true;
        emit changed();
    }
    co_return result.ok();
}

// Reads the item and compares `pin` with it on a worker. Unlocks on a match.
QCoro::Task<bool> ParentalControlManager::checkPin(QString pinText)
{
    QPointer<ParentalControlManager> self(this);
    // Refused before any read or hashing, so even the right PIN fails during a lock-out.
    if (isLockedOut())
        co_return false;
    StoredItem item = co_await readItem();
    if (!self || !item.found)
        co_return false;
    const QByteArray data = item.data;
    auto job = [data, pinText] { return pin::matches(data, pinText); };
    const bool match = co_await runInBackground(std::move(job));
    // The lock-out is tested again because another failure may have started it while the worker
    // ran.
    if (!self || !match || isLockedOut())
        co_return false;
    resetFailures();
    setUnlocked(true);
    // Each right PIN restarts the countdown, even when the control was already unlocked.
    resetAutoLockTimer();
    co_return true;
}

QCoro::Task<bool> ParentalControlManager::setupPIN(QString pinText)
{
    QPointer<ParentalControlManager> self(this);
    if (!pin::isValidPin(pinText))
        co_return false;
    // Setting a PIN over an unknown or existing one would let anyone replace it.
    StoredItem item = co_await readItem();
    // m_pinSet is true until a read succeeds, so a store that has not answered yet also refuses
    // the setup.
    if (!self || !item.reachable || m_pinSet || item.found)
        co_return false;
    const bool written = co_await writeRecord(pinText);
    if (!self || !written)
        co_return false;
    resetFailures();
    // Set directly rather than through the setters, giving one save and one changed() for the
    // whole step.
    m_pinSet = true;
    m_enabled = true;
    m_unlocked = true;
    resetAutoLockTimer();
    saveSettings();
    emit changed();
    // Needs m_enabled set above. Called directly and not queued, so the blocked sets are filled
    // before the caller gets true.
    runAutoScan();
    co_return true;
}

QCoro::Task<bool> ParentalControlManager::verifyPIN(QString pinText)
{
    const bool ok = co_await checkPin(pinText);
    co_return ok;
}

QCoro::Task<bool> ParentalControlManager::changePIN(QString oldPin, QString newPin)
{
    QPointer<ParentalControlManager> self(this);
    const bool verified = co_await checkPin(oldPin);
    // checkPin has already unlocked the control here, even if the new PIN is then refused.
    if (!self || !verified || !pin::isValidPin(newPin))
        co_return false;
    // Written over the old item: a failed write leaves the old PIN in place.
    const bool written = co_await writeRecord(newPin);
    co_return self && written;
}

QCoro::Task<bool> ParentalControlManager::removePIN(QString pinText)
{
    QPointer<ParentalControlManager> self(this);
    const bool verified = co_await checkPin(pinText);
    if (!self || !verified)
        co_return false;
    const QString account = pinAccount;
    // m_secrets cannot be null here: checkPin succeeds only after reading an item from it.
    SecretStore::Result removed = co_await m_secrets->remove(account);
    if (!self)
        co_return false;
    if (!removed.ok() && removed.status != SecretStore::Status::NotFound)
        qCWarning(lcParental) << "could not delete the PIN item";
    m_pinSet = false;
    m_enabled = false;
    m_unlocked = false;
    // The user's lists go with the PIN, while auto-detection and the auto-lock minutes are kept.
    m_blockedLive.clear();
    m_blockedVOD.clear();
    m_blockedSeries.clear();
    m_keywords.clear();
    m_normalizedKeywords.clear();
    stopAutoLockTimer();
    saveSettings();
    emit changed();
    co_return true;
}

} // namespace kalvane

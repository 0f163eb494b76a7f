/*
 * Runs the schedule: it keeps the planned recordings in the settings, starts and stops a recorder
 * for each on time, and sends reminders and failure notices. Everything tied to a time sits in
 * m_due; one single-shot timer waits for the earliest entry, and tick takes out what is due and
 * acts on it. Running recorders are held in m_sessions under the schedule's id. Addresses with
 * secrets are saved redacted and their full text goes to the secret store, so starts wait until
 * loadSecrets has put it back.
 */
#include "recording/ScheduledRecordingManager.h"
#include "app/AwaitSignal.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "app/Notifier.h"
#include "app/SecretStore.h"
#include "app/SettingsStore.h"
#include "model/ReferenceDate.h"
#include "providers/http/UrlHelpers.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QCoro/QCoroSignal>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSchedule, "kalvane.recording.schedule", QtWarningMsg)

namespace kalvane {

namespace {

bool needsSecret(const QString &url)
{
    // An address holds a secret exactly when redacting would change it, so this agrees with what
    // save() takes out.
    return redactUrl(url) != url;
}

QString escapeMarkup(QString text)
{
    // The ampersand has to go first; otherwise "<" would become "&lt;" and then "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

int kindOrder(ScheduledRecordingManager::DueKind kind)
{
    using K = ScheduledRecordingManager::DueKind;
    // The order for entries due at the same instant. A stop comes before a start, so a daily
    // schedule of 86400 s ends one run before the next begins; the other way round, runStart would
    // find the old run still active and skip the new one.
    switch (kind) {
    case K::stop: return 0;
    case K::switchOff: return 1;
    case K::start: return 2;
    case K::reminder: return 3;
    case K::reveal: return 4;
    }
    return 5;
}

QDateTime plusSeconds(const QDateTime &t, double seconds)
{
    // Works in whole milliseconds; an infinite or NaN length counts as 0, because llround has no
    // defined result for it.
    return t.addMSecs(qint64(std::llround(std::isfinite(seconds) ? seconds * 1000.0 : 0.0)));
}

} // namespace

QString ScheduledRecordingManager::secretAccount(const QUuid &id)
{
    return QStringLiteral("scheduled_recording_") + ScheduledRecording::idText(id);
}

ScheduledRecordingManager::ScheduledRecordingManager(SettingsStore *store, SecretStore *secrets, Notifier *notifier,
                                                     Clock *clock, StreamRecorderFactory recorders,
                                                     RecordingFiles *files, FileRevealer *revealer,
                                                     LanguageManager *language, Options options, QObject *parent)
    : QObject(parent), m_store(store), m_secrets(secrets), m_notifier(notifier),
      m_clock(clock ? clock : Clock::system()), m_recorders(std::move(recorders)), m_files(files),
      m_revealer(revealer), m_language(language ? language : LanguageManager::shared()),
      m_options(std::move(options))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScheduledRecordingManager::tick);
    // The order matters. loadStopped drops ids that are not in the loaded list, and
    // scheduleAllTimers replaces start entries, so it has to run before handleStartupMisses adds
    // those for windows already open.
    load();
    loadStopped();
    scheduleAllTimers();
    handleStartupMisses();
    // Reminders still ahead are held again (the desktop keeps none for us).
    for (const ScheduledRecording &r : std::as_const(m_list))
        postReminder(r);
    // Without an address to read, this coroutine finishes before returning, when nobody can be
    // connected to secretsLoaded yet. waitForSecrets therefore looks at m_secretsReady before it
    // waits.
    loadSecrets();
    armTimer();
}

ScheduledRecordingManager::~ScheduledRecordingManager()
{
    // The stop is not noted in m_stopped, so a run whose window is still open is resumed by
    // handleStartupMisses when the app starts again.
    for (auto &s : m_sessions) {
        s.recorder->stop();
        delete s.recorder;
    }
    m_sessions.clear();
}

QString ScheduledRecordingManager::text(const char *key) const
{
    return m_language->localized(QLatin1String(key));
}

// --- store ------------------------------------------------------------------------

void ScheduledRecordingManager::load()
{
    if (!m_store)
        return;
    const QString key = QString::fromLatin1(saveKey);
    const QJsonValue stored = m_store->jsonValue(key);
    if (stored.isUndefined() || stored.isNull())
        return;
    QByteArray bytes;
    // save() writes the list as a string, but a plain array is read too. Any other type leaves
    // `bytes` empty, which decode reports as not an array, and the value is then kept aside.
    if (stored.isString())
        bytes = stored.toString().toUtf8();
    else if (stored.isArray())
        bytes = QJsonDocument(stored.toArray()).toJson(QJsonDocument::Compact);
    bool isArray = false;
    ScheduledRecordingList list = ScheduledRecordingList::decode(bytes, &isArray);
    if (!isArray || list.skipped > 0) {
        // The next save would drop what could not be read: keep it aside first.
        m_store->keepUnreadable(key);
        qCWarning(lcSchedule) << "unreadable scheduled recordings kept aside:" << list.skipped;
    }
    m_list = std::move(list.records);
}

void ScheduledRecordingManager::save()
{
    if (!m_store)
        return;
    // Redaction works on a copy; m_list keeps the full addresses that the recorders need.
    QList<ScheduledRecording> stored = m_list;
    for (ScheduledRecording &r : stored)
        r.channelURL = redactUrl(r.channelURL);
    m_store->setValue(QString::fromLatin1(saveKey), QString::fromUtf8(ScheduledRecordingList::encode(stored)));
    m_store->sync();
}

void ScheduledRecordingManager::loadStopped()
{
    if (!m_store)
        return;
    const QString text = m_store->stringValue(QString::fromLatin1(stoppedKey)).value_or(QString());
    const QJsonObject stored = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QUuid id(it.key());
        // Entries whose schedule no longer exists are left out, and the next saveStopped drops
        // them from the settings.
        if (id.isNull() || !it.value().isDouble() || !recording(id))
            continue;
        m_stopped.insert(id, fromReferenceSeconds(it.value().toDouble()));
    }
}

void ScheduledRecordingManager::saveStopped()
{
    if (!m_store)
        return;
    QJsonObject out;
    for (auto it = m_stopped.cbegin(); it != m_stopped.cend(); ++it)
        out.insert(ScheduledRecording::idText(it.key()), toReferenceSeconds(it.value()));
    if (out.isEmpty())
        m_store->remove(QString::fromLatin1(stoppedKey));
    else
        m_store->setValue(QString::fromLatin1(stoppedKey),
                          QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
    m_store->sync();
}

bool ScheduledRecordingManager::wasStopped(const QUuid &id, const QDateTime &occurrence) const
{
    const auto it = m_stopped.constFind(id);
    // One stopped start is remembered per schedule, and a later stop overwrites it. Only that
    // exact start is held back, so tomorrow's run of a daily schedule still takes place.
    return it != m_stopped.cend() && it->toMSecsSinceEpoch() == occurrence.toMSecsSinceEpoch();
}

QCoro::Task<void> ScheduledRecordingManager::loadSecrets()
{
    // The manager can be destroyed while a read is pending. After each co_await this pointer is
    // checked before any member is touched.
    QPointer<ScheduledRecordingManager> self(this);
    // The list can change during a wait, which would invalidate iterators into it, so the loop
    // runs over a copy and looks each record up again by id.
    const QList<ScheduledRecording> snapshot = m_list;
    for (const ScheduledRecording &r : snapshot) {
        if (!r.channelURL.contains(QLatin1String("***")))
            continue;
        SecretStore::Result result;
        if (m_secrets) {
            const QString account = secretAccount(r.id);
            result = co_await m_secrets->read(account);
        } else {
            result.status = SecretStore::Status::Unavailable;
        }
        if (!self)
            co_return;
        const auto it = std::find_if(m_list.begin(), m_list.end(), [&](const auto &x) { return x.id == r.id; });
        if (it == m_list.end() || it->channelURL != r.channelURL)
            continue; // changed or removed meanwhile
        // On failure the redacted address stays in the list, and the entry in m_secretErrors makes
        // addressFor return the reason instead of that address.
        if (result.ok())
            it->channelURL = QString::fromUtf8(result.data);
        else
            m_secretErrors.insert(r.id, result.status == SecretStore::Status::NotFound
                                            ? text("sched.secret_missing")
                                            : text("sched.secret_unreadable"));
    }
    // From here on armTimer and tick stop skipping start entries; the armTimer call below picks up
    // the ones that became overdue in the meantime.
    m_secretsReady = true;
    emit secretsLoaded();
    emit scheduledRecordingsChanged();
    armTimer();
}

QCoro::Task<void> ScheduledRecordingManager::waitForSecrets()
{
    QPointer<ScheduledRecordingManager> self(this);
    // Two conditions have to hold together: the secrets are read and no write is under way. After
    // either signal both are checked again, since new operations may have been queued.
    while (self && (!m_secretsReady || m_secretDraining))
        co_await signalOrGone(this, m_secretsReady ? &ScheduledRecordingManager::secretOpsFinished
                                            : &ScheduledRecordingManager::secretsLoaded);
}

void ScheduledRecordingManager::queueSecret(const QUuid &id, const std::optional<QString> &url)
{
    m_secretQueue.append({id, url});
    // One drain runs at a time and also takes what is appended meanwhile. Operations thus reach
    // the store in order, and a removal cannot overtake an earlier write for the same id.
    if (!m_secretDraining)
        drainSecrets();
}

QCoro::Task<void> ScheduledRecordingManager::drainSecrets()
{
    QPointer<ScheduledRecordingManager> self(this);
    m_secretDraining = true;
    while (self && !m_secretQueue.isEmpty()) {
        const SecretOp op = m_secretQueue.takeFirst();
        SecretStore::Result r;
        const QString account = secretAccount(op.id);
        if (!m_secrets) {
            r.status = SecretStore::Status::Unavailable;
        } else if (op.url) {
            const QByteArray value = op.url->toUtf8();
            r = co_await m_secrets->write(account, value);
        } else {
            r = co_await m_secrets->remove(account);
        }
        if (!self)
            co_return;
        if (op.url) {
            if (r.ok()) {
                m_secretErrors.remove(op.id);
            } else {
                m_secretErrors.insert(op.id, text("sched.secret_unstored"));
                // The schedule may have been deleted while the write was pending; the notice then
                // has an empty title in its text.
                const auto rec = recording(op.id);
                notice(op.id, text("sched.failed_title"),
                       m_language->format(QStringLiteral("sched.secret_unstored_body"),
                                          {rec ? rec->title : QString()}));
            }
        }
    }
    if (!self)
        co_return;
    // Cleared before the signal, because waitForSecrets tests this flag again as soon as it wakes
    // up.
    m_secretDraining = false;
    emit secretOpsFinished();
}

// --- list operations ------------------------------------------------------------

std::optional<ScheduledRecording> ScheduledRecordingManager::recording(const QUuid &id) const
{
    for (const ScheduledRecording &r : m_list)
        if (r.id == id)
            return r;
    return std::nullopt;
}

QList<ScheduledRecordingManager::ActiveRecordingSession> ScheduledRecordingManager::activeRecordings() const
{
    return m_sessions.values();
}

void ScheduledRecordingManager::replaceInList(const ScheduledRecording &r, bool writeSecret)
{
    // Taken before the list is overwritten, as the old address decides what happens to the secret:
    // a changed one is written, one no longer needed is removed, and an unchanged one causes no
    // store access.
    const auto old = recording(r.id);
    for (ScheduledRecording &x : m_list)
        if (x.id == r.id) {
            x = r;
            break;
        }
    if (!writeSecret)
        return;
    if (needsSecret(r.channelURL)) {
        if (!old || old->channelURL != r.channelURL)
            queueSecret(r.id, r.channelURL);
    } else if (old && needsSecret(old->channelURL)) {
        queueSecret(r.id, std::nullopt);
        m_secretErrors.remove(r.id);
    }
}

void ScheduledRecordingManager::addRecording(const ScheduledRecording &r)
{
    m_list.append(r);
    if (needsSecret(r.channelURL))
        queueSecret(r.id, r.channelURL);
    save();
    if (r.isEnabled)
        scheduleTimer(r);
    postReminder(r);
    emit scheduledRecordingsChanged();
    // Covers a schedule added in the middle of its own window, which begins at once instead of
    // waiting for the next occurrence.
    startIfWindowOpen(r);
    armTimer();
}

void ScheduledRecordingManager::updateRecording(const ScheduledRecording &r)
{
    const auto old = recording(r.id);
    if (!old)
        return;
    // A running recording keeps its stop: only the start and the reminder go.
    removeDue(DueKind::start, r.id);
    removeDue(DueKind::reminder, r.id);
    replaceInList(r, true);
    save();
    if (r.isEnabled) {
        scheduleTimer(r);
        postReminder(r);
    }
    emit scheduledRecordingsChanged();
    // Changing just the title or the address does not begin a run in an open window; a new start,
    // length, repeat mode or enabled state can.
    if (timingChanged(old, r))
        startIfWindowOpen(r);
    armTimer();
}

bool ScheduledRecordingManager::timingChanged(const std::optional<ScheduledRecording> &old, const ScheduledRecording &r)
{
    return !old || old->startTime != r.startTime || old->duration != r.duration || old->repeatMode != r.repeatMode
        || old->isEnabled != r.isEnabled;
}

void ScheduledRecordingManager::startIfWindowOpen(const ScheduledRecording &r)
{
    if (!r.isEnabled || isActive(r.id))
        return;
    const QDateTime now = m_clock->now();
    const auto last = r.lastOccurrence(now, m_options.zone);
    // With a start at 20:00 and a length of 3600 s, the window is open at 20:15 and closed from
    // 21:00 on.
    if (!last || now >= plusSeconds(*last, r.duration))
        return;
    removeDue(DueKind::start, r.id);
    // The entry carries the planned start, not the current time, so runStart ends the run at the
    // planned end. tick() handles it right away, or leaves it in the list until the secrets are
    // ready; if a tick is already running, its loop finds the entry.
    insertDue({*last, DueKind::start, r.id, r, {}});
    tick();
}

void ScheduledRecordingManager::deleteRecording(const QUuid &id)
{
    cancelTimer(id);
    removeDue(DueKind::reminder, id);
    removeDue(DueKind::switchOff, id);
    // Comes after the entries above are removed, so the reveal entry that finishSession may add
    // survives and the part recorded so far is still shown.
    if (isActive(id))
        finishSession(id, true, std::nullopt);
    if (m_stopped.remove(id))
        saveStopped();
    const auto old = recording(id);
    m_list.erase(std::remove_if(m_list.begin(), m_list.end(), [&](const auto &x) { return x.id == id; }),
                 m_list.end());
    // If the secret was never read, the list still holds the redacted address, so the "***" mark
    // also counts as a sign of a stored secret.
    if (old && (needsSecret(old->channelURL) || old->channelURL.contains(QLatin1String("***"))))
        queueSecret(id, std::nullopt);
    m_secretErrors.remove(id);
    save();
    emit scheduledRecordingsChanged();
    armTimer();
}

QCoro::Task<QString> ScheduledRecordingManager::submit(ScheduledRecording r)
{
    // The record is taken by value because the coroutine can outlive the caller's argument. An
    // empty result means there is no error to show.
    QPointer<ScheduledRecordingManager> self(this);
    const bool exists = recording(r.id).has_value();
    const auto old = recording(r.id);
    const bool changedSecret = needsSecret(r.channelURL) && (!old || old->channelURL != r.channelURL);
    // The secret is written before the list is touched, so a failed write returns its message and
    // leaves the schedule as it was.
    if (changedSecret) {
        SecretStore::Result result;
        if (m_secrets) {
            const QString account = secretAccount(r.id);
            const QByteArray value = r.channelURL.toUtf8();
            result = co_await m_secrets->write(account, value);
        } else {
            result.status = SecretStore::Status::Unavailable;
        }
        if (!self)
            co_return QString();
        if (!result.ok()) {
            QString message = text("sched.secret_unstored");
            co_return message;
        }
        m_secretErrors.remove(r.id);
    }
    if (exists) {
        // The schedule was deleted during the wait, so it is not brought back.
        if (!recording(r.id))
            co_return QString();
        // Read again because the record may have been edited during the wait; timingChanged has to
        // compare with what is being replaced now.
        const auto before = recording(r.id);
        removeDue(DueKind::start, r.id);
        removeDue(DueKind::reminder, r.id);
        // A secret written above is not queued a second time. In the other cases replaceInList
        // still has to remove one the new address no longer needs.
        replaceInList(r, !changedSecret);
        save();
        if (r.isEnabled) {
            scheduleTimer(r);
            postReminder(r);
        }
        emit scheduledRecordingsChanged();
        if (timingChanged(before, r))
            startIfWindowOpen(r);
        armTimer();
    } else {
        m_list.append(r);
        save();
        if (r.isEnabled)
            scheduleTimer(r);
        postReminder(r);
        emit scheduledRecordingsChanged();
        startIfWindowOpen(r);
        armTimer();
    }
    co_return QString();
}

// --- arming ---------------------------------------------------------------------

std::optional<QDateTime> ScheduledRecordingManager::nextOccurrence(const ScheduledRecording &r) const
{
    return r.nextOccurrence(m_clock->now(), m_options.zone);
}

void ScheduledRecordingManager::scheduleAllTimers()
{
    for (const ScheduledRecording &r : std::as_const(m_list))
        if (r.isEnabled)
            scheduleTimer(r);
    armTimer();
}

void ScheduledRecordingManager::scheduleTimer(const ScheduledRecording &r)
{
    if (!r.isEnabled)
        return;
    const auto next = nextOccurrence(r);
    if (!next || m_clock->now().msecsTo(*next) <= 0)
        return;
    removeDue(DueKind::start, r.id);
    // The entry holds a copy of the record as it is now. Edits therefore have to remove and insert
    // it again, as updateRecording does.
    insertDue({*next, DueKind::start, r.id, r, {}});
    armTimer();
}

void ScheduledRecordingManager::cancelTimer(const QUuid &id)
{
    removeDue(DueKind::start, id);
    removeDue(DueKind::stop, id);
}

void ScheduledRecordingManager::handleStartupMisses()
{
    const QDateTime now = m_clock->now();
    // Collected first and switched off after the loop, because switchOff changes m_list while this
    // loop is iterating over it.
    QList<QUuid> passed;
    for (const ScheduledRecording &r : std::as_const(m_list)) {
        if (!r.isEnabled)
            continue;
        // A run whose window is open starts at once for the rest of its length.
        if (const auto last = r.lastOccurrence(now, m_options.zone); last && now < plusSeconds(*last, r.duration)) {
            // This past start joins the future one set by scheduleAllTimers. Once it has run,
            // startRecording schedules the next occurrence anew, which replaces that entry.
            insertDue({*last, DueKind::start, r.id, r, {}});
            continue;
        }
        // A one-time window that passed while the app was closed.
        if (r.repeatMode == ScheduledRecording::RepeatMode::once && !r.nextOccurrence(now, m_options.zone))
            passed.append(r.id);
    }
    for (const QUuid &id : passed)
        switchOff(id);
}

// --- due list ---------------------------------------------------------------------

void ScheduledRecordingManager::insertDue(Due due)
{
    m_due.append(std::move(due));
}

void ScheduledRecordingManager::removeDue(DueKind kind, const QUuid &id)
{
    m_due.erase(std::remove_if(m_due.begin(), m_due.end(),
                               [&](const Due &d) { return d.kind == kind && d.id == id; }),
                m_due.end());
}

std::optional<QDateTime> ScheduledRecordingManager::dueAt(DueKind kind, const QUuid &id) const
{
    for (const Due &d : m_due)
        if (d.kind == kind && d.id == id)
            return d.at;
    return std::nullopt;
}

void ScheduledRecordingManager::armTimer()
{
    std::optional<QDateTime> next;
    for (const Due &d : std::as_const(m_due)) {
        // tick leaves these entries in place too. Counting an overdue one here would give a wait
        // of 0 and fire the timer over and over until the secrets arrive.
        if (d.kind == DueKind::start && !m_secretsReady)
            continue;
        if (!next || d.at < *next)
            next = d.at;
    }
    if (!next) {
        m_timer.stop();
        return;
    }
    // An overdue entry gives 0. The upper limit makes the timer fire early on long waits; tick
    // then finds nothing due and arms it again from a fresh reading of the clock, so a changed
    // clock or a sleep is noticed.
    const qint64 wait = std::clamp<qint64>(m_clock->now().msecsTo(*next), 0, m_options.maxWaitMs);
    m_timer.start(int(wait));
}

void ScheduledRecordingManager::tick()
{
    // Handlers called from the loop can reach tick again through startIfWindowOpen. The nested
    // call may simply return, because the loop below searches the whole list again after each
    // action.
    if (m_ticking)
        return;
    m_ticking = true;
    for (;;) {
        const QDateTime now = m_clock->now();
        int best = -1;
        for (int i = 0; i < m_due.size(); ++i) {
            const Due &d = m_due.at(i);
            if (d.at > now || (d.kind == DueKind::start && !m_secretsReady))
                continue;
            // Picks the earliest entry, so events missed during a sleep are handled in their
            // proper order; kindOrder settles ties.
            if (best < 0 || d.at < m_due.at(best).at
                || (d.at == m_due.at(best).at && kindOrder(d.kind) < kindOrder(m_due.at(best).kind)))
                best = i;
        }
        if (best < 0)
            break;
        // Taken out before acting, since the handlers insert and remove entries and would shift
        // the index.
        const Due due = m_due.takeAt(best);
        switch (due.kind) {
        case DueKind::start: runStart(due, now); break;
        case DueKind::stop:
            if (isActive(due.id))
                finishSession(due.id, true, std::nullopt);
            break;
        case DueKind::switchOff: switchOff(due.id); break;
        case DueKind::reminder: {
            // The entry is due notifyBefore seconds ahead of the start, so adding them gives the
            // start back. A reminder that comes up after the start, for example on waking from
            // sleep, is dropped.
            const QDateTime start = plusSeconds(due.at, due.record.notifyBefore);
            if (now < start) {
                Notification n;
                n.identifier = ScheduledRecording::idText(due.id);
                n.title = text("rec.notify_title");
                // The text gives whole minutes: a notifyBefore of 300 s is passed as 5.
                n.body = escapeMarkup(m_language->format(
                    QStringLiteral("rec.notify_body"),
                    {due.record.title, due.record.channelName, int(due.record.notifyBefore / 60)}));
                if (m_notifier)
                    m_notifier->post(n);
            }
            break;
        }
        case DueKind::reveal:
            if (m_revealer)
                m_revealer->showItem(due.path);
            break;
        }
    }
    m_ticking = false;
    armTimer();
}

void ScheduledRecordingManager::postReminder(const ScheduledRecording &r)
{
    removeDue(DueKind::reminder, r.id);
    if (!r.isEnabled || !(r.notifyBefore > 0))
        return;
    const auto next = nextOccurrence(r);
    if (!next)
        return;
    // For a start at 20:00 and 600 s of notice this is 19:50. If that moment has passed, no
    // reminder is set, even though the start is still ahead.
    const QDateTime fire = plusSeconds(*next, -r.notifyBefore);
    if (fire <= m_clock->now())
        return;
    insertDue({fire, DueKind::reminder, r.id, r, {}});
}

// --- running ------------------------------------------------------------------------

void ScheduledRecordingManager::runStart(const Due &due, const QDateTime &now)
{
    // The stored record is used for planning the next occurrence, so that later edits count; the
    // run itself uses the copy in the entry.
    const ScheduledRecording current = recording(due.id).value_or(due.record);
    // Counted from the planned start, so a run that begins late is shortened instead of running
    // past its window.
    const QDateTime endsAt = plusSeconds(due.at, due.record.duration);
    const bool once = due.record.repeatMode == ScheduledRecording::RepeatMode::once;
    if (now >= endsAt || isActive(due.id) || wasStopped(due.id, due.at)) {
        // The window passed while we were away, the last run still goes on,
        // or the user stopped this run: no start, but the schedule carries
        // on as after a run.
        if (once)
            switchOff(due.id);
        else
            scheduleTimer(current);
        return;
    }
    startRecording(due.record, endsAt);
    // startRecording has no planned start to go by and enters the current time; wasStopped needs
    // the planned one. The check matters because a failed start leaves no session, and operator[]
    // would create an empty one.
    if (isActive(due.id))
        m_sessions[due.id].occurrence = due.at;
}

QString ScheduledRecordingManager::addressFor(const ScheduledRecording &r, QString *error) const
{
    // Comes first because in this case the list may hold a redacted address, which would otherwise
    // be opened as it stands.
    if (m_secretErrors.contains(r.id)) {
        *error = m_secretErrors.value(r.id);
        return {};
    }
    // The list holds the full address once the secret store has been read.
    const auto current = recording(r.id);
    const QString url = current ? current->channelURL : r.channelURL;
    QString reasonKey;
    if (!isRecordableUrl(url, &reasonKey)) {
        *error = m_language->localized(reasonKey);
        return {};
    }
    return url.trimmed();
}

void ScheduledRecordingManager::startRecording(const ScheduledRecording &r, std::optional<QDateTime> endsAt)
{
    if (isActive(r.id))
        return;
    const QDateTime now = m_clock->now();
    // Without a planned end the full length counts from now.
    const QDateTime end = endsAt.value_or(plusSeconds(now, r.duration));
    const bool once = r.repeatMode == ScheduledRecording::RepeatMode::once;
    // Called after a failed start as well as a good one, so a single failure does not end a
    // repeating schedule. A one-time schedule stays enabled until switchOffDelayMs after its end
    // and is then switched off by a due entry.
    auto carryOn = [&] {
        if (once) {
            removeDue(DueKind::switchOff, r.id);
            insertDue({plusSeconds(end, m_options.switchOffDelayMs / 1000.0), DueKind::switchOff, r.id, r, {}});
        } else if (const auto current = recording(r.id)) {
            scheduleTimer(*current);
        }
        armTimer();
    };

    QString error;
    const QString url = addressFor(r, &error);
    std::optional<QString> path;
    if (url.isEmpty()) {
        notice(r.id, text("sched.failed_title"),
               m_language->format(QStringLiteral("sched.failed_body"), {r.title, error}));
        carryOn();
        return;
    }
    if (m_files) {
        const QString name = RecordingFiles::fileName(RecordingFiles::safeBase(r.title), now, m_options.zone);
        path = m_files->createOutputFile(name, &error);
    }
    if (!path) {
        notice(r.id, text("sched.failed_title"),
               m_language->format(QStringLiteral("sched.failed_body"), {r.title, error}));
        carryOn();
        return;
    }
    std::unique_ptr<StreamRecorder> recorder = m_recorders();
    StreamRecorder *rec = recorder.release();
    // Ownership passes from the unique_ptr to this object as Qt parent; finishSession later
    // releases the recorder with deleteLater.
    rec->setParent(this);
    const QUuid id = r.id;
    connect(rec, &StreamRecorder::failed, this, [this, id, rec](const QString &reason) {
        // The id alone is not enough: a late signal from an earlier recorder must not end a newer
        // session of the same schedule.
        if (isActive(id) && m_sessions.value(id).recorder == rec)
            finishSession(id, false, reason);
    });
    connect(rec, &StreamRecorder::ended, this, [this, id, rec] {
        if (isActive(id) && m_sessions.value(id).recorder == rec)
            finishSession(id, true, std::nullopt);
    });
    // Entered before start() is called, so that a signal sent from inside start() already finds
    // its session.
    m_sessions.insert(id, {r, now, now, end, *path, rec});
    removeDue(DueKind::stop, id);
    insertDue({end, DueKind::stop, id, r, {}});
    emit activeRecordingsChanged();
    rec->start(QUrl(url), *path);
    carryOn();
}

void ScheduledRecordingManager::stopRecording(const QUuid &id)
{
    if (!isActive(id))
        return;
    // A copy, because finishSession takes the session out of the map and the repeat mode is still
    // needed below.
    const ActiveRecordingSession session = m_sessions.value(id);
    // Noted and saved before the run ends, so that neither an edit nor a restart of the app inside
    // the same window starts it again.
    m_stopped.insert(id, session.occurrence);
    saveStopped();
    finishSession(id, true, std::nullopt);
    if (session.recording.repeatMode == ScheduledRecording::RepeatMode::once) {
        // The entry queued by startRecording would switch it off only after the planned end; a run
        // stopped by hand is done now.
        removeDue(DueKind::switchOff, id);
        switchOff(id);
    }
}

void ScheduledRecordingManager::finishSession(const QUuid &id, bool reveal, const std::optional<QString> &failure)
{
    // The session leaves the map first, so a signal the recorder sends while stopping no longer
    // matches one and cannot lead back here.
    const ActiveRecordingSession session = m_sessions.take(id);
    removeDue(DueKind::stop, id);
    if (session.recorder) {
        session.recorder->stop();
        // This can run inside a signal of the recorder, so it must not be deleted on the spot.
        session.recorder->deleteLater();
    }
    emit activeRecordingsChanged();
    if (failure)
        notice(id, text("sched.failed_title"),
               m_language->format(QStringLiteral("sched.failed_body"), {session.recording.title, *failure}));
    // A run that got nothing leaves no file behind and shows none.
    if (QFileInfo(session.filePath).size() <= 0) {
        // Also reached when the file is missing, as size() is 0 then. No reveal entry is made for
        // such a run.
        QFile::remove(session.filePath);
        armTimer();
        return;
    }
    if (reveal) {
        insertDue({m_clock->now().addMSecs(m_options.revealDelayMs), DueKind::reveal, id, session.recording,
                   session.filePath});
    }
    armTimer();
}

void ScheduledRecordingManager::switchOff(const QUuid &id)
{
    // The stored record, not a copy taken earlier: later edits stay.
    auto current = recording(id);
    // An id that is gone or already switched off causes no save and no signal.
    if (!current || !current->isEnabled)
        return;
    current->isEnabled = false;
    // Going through updateRecording drops the start and reminder entries and saves the list, while
    // a run in progress keeps its stop entry.
    updateRecording(*current);
}

void ScheduledRecordingManager::notice(const QUuid &id, const QString &title, const QString &body)
{
    qCWarning(lcSchedule) << "scheduled recording failed:" << ScheduledRecording::idText(id);
    // The signal carries the plain text, whereas the desktop notification below gets an escaped
    // copy, since its text may be read as markup.
    emit recordingFailed(id, body);
    if (!m_notifier)
        return;
    Notification n;
    // The prefix keeps this apart from the reminder, which uses the bare id; otherwise both would
    // share one identifier.
    n.identifier = QStringLiteral("recording-failed-") + ScheduledRecording::idText(id);
    n.title = escapeMarkup(title);
    n.body = escapeMarkup(body);
    m_notifier->post(n);
}

// --- questions ---------------------------------------------------------------------

QList<ScheduledRecording> ScheduledRecordingManager::upcomingRecordings() const
{
    const QDateTime now = m_clock->now();
    QList<QPair<QDateTime, ScheduledRecording>> keyed;
    for (const ScheduledRecording &r : m_list) {
        if (!r.isEnabled)
            continue;
        if (const auto next = r.nextOccurrence(now, m_options.zone))
            keyed.append({*next, r});
    }
    // Schedules with the same next start keep their order in the list.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<ScheduledRecording> out;
    for (const auto &k : keyed)
        out.append(k.second);
    return out;
}

std::optional<ScheduledRecording> ScheduledRecordingManager::checkConflict(const ScheduledRecording &c) const
{
    const QDateTime now = m_clock->now();
    const auto cs = c.nextOccurrence(now, m_options.zone);
    if (!cs)
        return std::nullopt;
    const QDateTime ce = plusSeconds(*cs, c.duration);
    for (const ScheduledRecording &s : m_list) {
        // Skipping its own id lets an edited schedule be checked without clashing with its stored
        // version.
        if (s.id == c.id || !s.isEnabled)
            continue;
        const auto ss = s.nextOccurrence(now, m_options.zone);
        if (!ss)
            continue;
        const QDateTime se = plusSeconds(*ss, s.duration);
        // Touching windows do not conflict: with 20:00 to 21:00 in the list, a candidate starting
        // at 21:00 fails the first test. Just the next occurrence of each side is compared, and
        // the first match in list order is returned.
        if (*cs < se && ce > *ss)
            return s;
    }
    return std::nullopt;
}

} // namespace kalvane

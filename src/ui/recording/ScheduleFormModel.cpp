/*
 * Edits a scheduled recording, new or existing, field by field. setRecordingId() loads an existing
 * one and splits its seconds into hours and minutes; the setters change fields, and
 * buildRecording() puts them together again for both the conflict check and the save. Changes to
 * the start or length recompute the conflict, which is kept as text and which saveNow() itself
 * does not consult. Saving checks the form, then the refusal rules, and only then waits for the
 * manager's answer.
 */
#include "ui/recording/ScheduleFormModel.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "ui/app/AppServices.h"
#include "recording/ScheduledRecordingManager.h"

#include <cmath>

namespace kalvane {

ScheduleFormModel::ScheduleFormModel(QObject *parent)
    : ScheduleFormModel(AppServices::instance() ? AppServices::instance()->scheduledRecordingManager() : nullptr,
                        LanguageManager::shared(), parent)
{
}

ScheduleFormModel::ScheduleFormModel(ScheduledRecordingManager *manager, LanguageManager *language, QObject *parent)
    : QObject(parent), m_manager(manager), m_language(language ? language : LanguageManager::shared())
{
    m_startDate = m_manager ? m_manager->clock()->now() : QDateTime::currentDateTimeUtc();
    // The conflict text is stored already translated, so a language change has to build it again.
    connect(m_language, &LanguageManager::revisionChanged, this, [this] {
        emit loaded();
        refreshConflict();
    });
}

QStringList ScheduleFormModel::repeatModeNames() const
{
    QStringList names;
    for (auto mode : ScheduledRecording::allModes())
        names.append(m_language->localized(ScheduledRecording::displayKey(mode)));
    return names;
}

void ScheduleFormModel::setRecordingId(const QString &id)
{
    const QUuid uuid = QUuid::fromString(id);
    // An unreadable or unknown id leaves the form as it was, with whatever it held.
    const auto r = m_manager && !uuid.isNull() ? m_manager->recording(uuid) : std::nullopt;
    if (!r)
        return;
    m_editId = uuid;
    m_title = r->title;
    m_channelName = r->channelName;
    m_channelURL = r->channelURL;
    m_channelId = r->channelId;
    m_repeatMode = int(ScheduledRecording::allModes().indexOf(r->repeatMode));
    m_isEnabled = r->isEnabled;
    m_startDate = r->startTime;
    // 5400 seconds become 1 hour and 30 minutes; seconds beyond a whole minute are dropped, so
    // 5430 gives the same. The finite test comes first because converting infinity or NaN to an
    // integer is undefined.
    const qint64 seconds = std::isfinite(r->duration) ? qint64(r->duration) : 0;
    m_durationHours = int(std::clamp<qint64>(seconds / 3600, 0, 100000));
    m_durationMinutes = int((seconds % 3600) / 60);
    m_notifyMinutes = std::isfinite(r->notifyBefore) ? int(std::clamp(r->notifyBefore / 60, -1e6, 1e6)) : 0;
    emit loaded();
    emit changed();
    refreshConflict();
}

void ScheduleFormModel::setStartDate(const QDateTime &date)
{
    if (!date.isValid() || date == m_startDate)
        return;
    m_startDate = date;
    emit changed();
    refreshConflict();
}

void ScheduleFormModel::setDurationHours(int hours)
{
    if (hours == m_durationHours)
        return;
    m_durationHours = std::max(0, hours);
    emit changed();
    refreshConflict();
}

void ScheduleFormModel::setDurationMinutes(int minutes)
{
    if (minutes == m_durationMinutes)
        return;
    m_durationMinutes = std::max(0, minutes);
    emit changed();
    refreshConflict();
}

bool ScheduleFormModel::isValid() const
{
    // Title, address and a length above zero are required; the channel name is not, as
    // buildRecording() fills in Unknown.
    return !m_title.isEmpty() && !m_channelURL.isEmpty() && (m_durationHours > 0 || m_durationMinutes > 0);
}

ScheduledRecording ScheduleFormModel::buildRecording() const
{
    ScheduledRecording r;
    // Editing keeps the id of the loaded recording; otherwise each call makes a new one, also
    // those made just for the conflict check.
    r.id = isEditing() ? m_editId : QUuid::createUuid();
    r.channelId = !m_channelId.isEmpty() ? m_channelId : ScheduledRecording::idText(QUuid::createUuid());
    r.channelName = !m_channelName.isEmpty() ? m_channelName : QStringLiteral("Unknown");
    r.channelURL = m_channelURL;
    r.title = m_title;
    r.startTime = m_startDate.toUTC();
    r.duration = totalDuration();
    const auto modes = ScheduledRecording::allModes();
    // An index outside the list means once, including the -1 that indexOf() gives for a mode not
    // found.
    r.repeatMode = modes.value(m_repeatMode, ScheduledRecording::RepeatMode::once);
    r.isEnabled = m_isEnabled;
    r.notifyBefore = m_notifyMinutes * 60.0;
    return r;
}

void ScheduleFormModel::refreshConflict()
{
    m_conflict = m_manager ? m_manager->checkConflict(buildRecording()) : std::nullopt;
    m_conflictText = m_conflict ? m_language->format(QStringLiteral("sched.conflict"),
                                                     {m_conflict->title, m_conflict->channelName})
                                : QString();
    emit conflictChanged();
}

void ScheduleFormModel::chooseChannel(const QString &name, const QString &url, const QString &id)
{
    m_channelName = name;
    m_channelURL = url;
    m_channelId = id;
    emit changed();
}

QString ScheduleFormModel::refusalKey(const ScheduledRecording &r, const QDateTime &now)
{
    QString key;
    if (!isRecordableUrl(r.channelURL, &key))
        return key;
    // A one-time recording is refused once its whole window has passed: 20:00 with 3600 seconds is
    // still accepted at 20:59 and refused from 21:00. Repeating ones skip this test.
    if (r.repeatMode == ScheduledRecording::RepeatMode::once
        && r.startTime.addMSecs(qint64(r.duration * 1000)) <= now)
        return QStringLiteral("sched.past_window");
    return {};
}

void ScheduleFormModel::setError(const QString &text)
{
    m_errorText = text;
    emit errorChanged();
}

void ScheduleFormModel::save()
{
    saveNow();
}

QCoro::Task<bool> ScheduleFormModel::saveNow()
{
    // The form may be destroyed during the wait; this pointer turns null then, and the code after
    // the wait leaves without touching members.
    QPointer<ScheduleFormModel> self(this);
    if (!isValid() || m_busy || !m_manager)
        co_return false;
    // Built before the wait, so edits made meanwhile do not alter what is submitted.
    const ScheduledRecording r = buildRecording();
    const QString key = refusalKey(r, m_manager->clock()->now());
    if (!key.isEmpty()) {
        setError(m_language->localized(key));
        co_return false;
    }
    setError({});
    m_busy = true;
    emit busyChanged();
    QPointer<ScheduledRecordingManager> manager = m_manager;
    const QString message = co_await manager->submit(r);
    if (!self)
        co_return false;
    // Cleared before the message is looked at, so a refused save can be tried again.
    m_busy = false;
    emit busyChanged();
    if (!message.isEmpty()) {
        setError(message);
        co_return false;
    }
    emit saved();
    co_return true;
}

} // namespace kalvane

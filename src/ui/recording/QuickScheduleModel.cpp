/*
 * Turns one channel and an optional programme suggestion into a scheduled recording and submits
 * it. applySuggestions() copies the inputs into the editable state, so it has to run after they
 * are set; buildRecording() then reads that state, and scheduleNow() checks the result and hands
 * it to the manager. Refusals and the manager's message both end up in the error text, while
 * success is told by the scheduled signal.
 */
#include "ui/recording/QuickScheduleModel.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "ui/app/AppServices.h"
#include "recording/ScheduledRecordingManager.h"
#include "ui/recording/ScheduleFormModel.h"

#include <cmath>

namespace kalvane {

QuickScheduleModel::QuickScheduleModel(QObject *parent)
    : QuickScheduleModel(AppServices::instance() ? AppServices::instance()->scheduledRecordingManager() : nullptr,
                         LanguageManager::shared(), parent)
{
}

QuickScheduleModel::QuickScheduleModel(ScheduledRecordingManager *manager, LanguageManager *language,
                                       QObject *parent)
    : QObject(parent), m_manager(manager), m_language(language ? language : LanguageManager::shared())
{
    m_startDate = m_manager ? m_manager->clock()->now() : QDateTime::currentDateTimeUtc();
}

// A suggested 5430 seconds gives 90.5, kept as 90 minutes. NaN fails the first comparison, so like
// -1 it leaves the present minutes alone.
void QuickScheduleModel::applySuggestions()
{
    m_title = !m_programTitle.isEmpty() ? m_programTitle : m_channelName;
    if (m_suggestedStart.isValid())
        m_startDate = m_suggestedStart;
    else
        m_startDate = m_manager ? m_manager->clock()->now() : QDateTime::currentDateTimeUtc();
    // Cut toward zero; a length outside what the sheet can hold is ignored.
    if (m_suggestedDuration >= 0 && std::isfinite(m_suggestedDuration) && m_suggestedDuration / 60 < 1e6)
        m_durationMinutes = int(m_suggestedDuration / 60);
    emit changed();
}

ScheduledRecording QuickScheduleModel::buildRecording() const
{
    ScheduledRecording r;
    r.id = QUuid::createUuid();
    r.channelId = m_channelId;
    r.channelName = m_channelName;
    r.channelURL = m_channelURL;
    r.title = !m_title.isEmpty() ? m_title : m_channelName;
    r.startTime = m_startDate.toUTC();
    r.duration = m_durationMinutes * 60.0;
    // An index outside the mode list falls back to a single recording.
    r.repeatMode = ScheduledRecording::allModes().value(m_repeatMode, ScheduledRecording::RepeatMode::once);
    r.isEnabled = true;
    r.notifyBefore = 300;
    return r;
}

void QuickScheduleModel::schedule()
{
    scheduleNow();
}

QCoro::Task<bool> QuickScheduleModel::scheduleNow()
{
    // The model can be destroyed while submit() is pending, so this guard is tested before any
    // member is touched again.
    QPointer<QuickScheduleModel> self(this);
    if (m_busy || !m_manager)
        co_return false;
    const ScheduledRecording r = buildRecording();
    const QString key = ScheduleFormModel::refusalKey(r, m_manager->clock()->now());
    if (!key.isEmpty()) {
        m_errorText = m_language->localized(key);
        emit errorChanged();
        co_return false;
    }
    m_errorText.clear();
    emit errorChanged();
    // Set before the wait, so a second call made meanwhile returns false at the top.
    m_busy = true;
    emit busyChanged();
    QPointer<ScheduledRecordingManager> manager = m_manager;
    const QString message = co_await manager->submit(r);
    if (!self)
        co_return false;
    m_busy = false;
    emit busyChanged();
    if (!message.isEmpty()) {
        m_errorText = message;
        emit errorChanged();
        co_return false;
    }
    emit scheduled();
    co_return true;
}

} // namespace kalvane

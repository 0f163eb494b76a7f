/*
 * Merges the instant recording and the scheduled ones into one badge state. Signals from both
 * managers and from the language manager are forwarded as one changed signal, after which the
 * getters compute their values afresh; nothing about running recordings is stored here. The error
 * text is the exception: it is copied on failure and cleared by a timer, by hand or when the
 * recording manager's error becomes empty. stopAllAndQuit() chains the stops with the end of the
 * application.
 */
#include "ui/recording/RecordingIndicatorModel.h"

#include "app/LanguageManager.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VlcWorker.h"
#include "recording/RecordingManager.h"
#include "recording/ScheduledRecordingManager.h"
#include "ui/app/AppServices.h"

#include <QCoreApplication>

namespace kalvane {

RecordingIndicatorModel::RecordingIndicatorModel(QObject *parent)
    : RecordingIndicatorModel(AppServices::instance() ? AppServices::instance()->recordingManager() : nullptr,
                              AppServices::instance() ? AppServices::instance()->scheduledRecordingManager() : nullptr,
                              LanguageManager::shared(), parent)
{
}

RecordingIndicatorModel::RecordingIndicatorModel(RecordingManager *recording, ScheduledRecordingManager *scheduled,
                                                 LanguageManager *language, QObject *parent)
    : QObject(parent), m_recording(recording), m_scheduled(scheduled),
      m_language(language ? language : LanguageManager::shared())
{
    m_errorTimer.setSingleShot(true);
    m_errorTimer.setInterval(errorShownMs);
    connect(&m_errorTimer, &QTimer::timeout, this, &RecordingIndicatorModel::dismissError);
    if (m_recording) {
        connect(m_recording, &RecordingManager::isRecordingChanged, this, &RecordingIndicatorModel::changed);
        connect(m_recording, &RecordingManager::recordingDurationChanged, this, &RecordingIndicatorModel::changed);
        connect(m_recording, &RecordingManager::recordingErrorChanged, this, &RecordingIndicatorModel::onError);
    }
    if (m_scheduled)
        connect(m_scheduled, &ScheduledRecordingManager::activeRecordingsChanged, this,
                &RecordingIndicatorModel::changed);
    connect(m_language, &LanguageManager::revisionChanged, this, &RecordingIndicatorModel::changed);
}

// Counts the instant recording as one: with it and two scheduled ones running this gives 3, the
// number the quit question uses.
int RecordingIndicatorModel::runningCount() const
{
    return (m_recording && m_recording->isRecording() ? 1 : 0) + (m_scheduled ? m_scheduled->activeCount() : 0);
}

bool RecordingIndicatorModel::isRecording() const
{
    return runningCount() > 0;
}

QString RecordingIndicatorModel::badgeText() const
{
    const QString rec = QStringLiteral("REC");
    // The instant recording takes precedence, so its time shows even while scheduled ones run; one
    // scheduled recording alone gives plain REC.
    if (m_recording && m_recording->isRecording())
        return rec + QLatin1Char(' ') + m_recording->durationText();
    const int scheduled = m_scheduled ? m_scheduled->activeCount() : 0;
    return scheduled > 1 ? rec + QLatin1Char(' ') + QString::number(scheduled) : rec;
}

QString RecordingIndicatorModel::quitQuestion() const
{
    return m_language->formatCount(QStringLiteral("rec.quit_message"), runningCount());
}

void RecordingIndicatorModel::onError()
{
    // Each failure shows for a while; a successful start clears it.
    const QString text = m_recording ? m_recording->recordingErrorText() : QString();
    if (text.isEmpty()) {
        dismissError();
        return;
    }
    m_error = text;
    // Starting a running timer begins the interval anew, so a second failure five seconds after
    // the first still shows for the full time.
    m_errorTimer.start();
    emit errorChanged();
}

void RecordingIndicatorModel::dismissError()
{
    m_errorTimer.stop();
    // Also reached when there was nothing to show, so the signal goes out only if a text is really
    // removed.
    if (m_error.isEmpty())
        return;
    m_error.clear();
    emit errorChanged();
}

void RecordingIndicatorModel::stopAll()
{
    if (m_recording)
        m_recording->stopRecording();
    if (m_scheduled)
        for (const auto &session : m_scheduled->activeRecordings())
            m_scheduled->stopRecording(session.recording.id);
}

} // namespace kalvane

namespace kalvane {

void RecordingIndicatorModel::stopAllAndQuit()
{
    stopAll();
    // The recorders stop on libVLC's ordered worker: a job behind theirs
    // runs once every file is closed.
    VlcWorker *worker = SharedVLCPlayer::shared()->worker();
    // Without a worker there is no queue to wait behind, so quit at once.
    if (!worker) {
        QCoreApplication::quit();
        return;
    }
    worker->post([] {
        // The job runs on the worker, so the quit is queued to the application object's own
        // thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); },
                                  Qt::QueuedConnection);
    });
}

} // namespace kalvane

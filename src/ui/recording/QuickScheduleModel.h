/*
 * Holds the state behind a sheet that schedules one recording: QML writes the inputs, calls
 * applySuggestions() to derive the editable title, start and length, then calls schedule(). Edits
 * go straight into the members that buildRecording() reads, and progress comes back through busy,
 * errorText and the scheduled signal.
 */
#pragma once

#include "recording/ScheduledRecording.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class LanguageManager;
class ScheduledRecordingManager;

// The quick schedule sheet: one channel, an optional programme suggestion,
// a five-minute reminder, enabled.
class QuickScheduleModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Inputs (set before `applySuggestions`).
    Q_PROPERTY(QString channelId MEMBER m_channelId NOTIFY inputsChanged)
    Q_PROPERTY(QString channelName MEMBER m_channelName NOTIFY inputsChanged)
    Q_PROPERTY(QString channelURL MEMBER m_channelURL NOTIFY inputsChanged)
    Q_PROPERTY(QString programTitle MEMBER m_programTitle NOTIFY inputsChanged)       // empty: none
    Q_PROPERTY(QDateTime suggestedStart MEMBER m_suggestedStart NOTIFY inputsChanged) // invalid: none
    Q_PROPERTY(double suggestedDuration MEMBER m_suggestedDuration NOTIFY inputsChanged) // seconds; < 0: none
    // State.
    Q_PROPERTY(QString title MEMBER m_title NOTIFY changed)
    Q_PROPERTY(QDateTime startDate MEMBER m_startDate NOTIFY changed)
    Q_PROPERTY(int durationMinutes MEMBER m_durationMinutes NOTIFY changed)
    Q_PROPERTY(int repeatMode MEMBER m_repeatMode NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit QuickScheduleModel(QObject *parent = nullptr);
    QuickScheduleModel(ScheduledRecordingManager *manager, LanguageManager *language, QObject *parent = nullptr);

    // Overwrites title and start date, so edits made before the call are lost; the length changes
    // only when a usable suggestion exists.
    Q_INVOKABLE void applySuggestions();
    // Each call makes a new id, so two calls describe two different recordings.
    ScheduledRecording buildRecording() const;
    Q_INVOKABLE void schedule();
    // Yields true only when the manager answers with an empty message.
    QCoro::Task<bool> scheduleNow();

    QString title() const { return m_title; }
    QDateTime startDate() const { return m_startDate; }
    int durationMinutes() const { return m_durationMinutes; }
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }

signals:
    void inputsChanged();
    void changed();
    void errorChanged();
    void busyChanged();
    void scheduled();

private:
    QPointer<ScheduledRecordingManager> m_manager;
    // Held as a plain pointer, so the language manager must outlive this model.
    LanguageManager *m_language = nullptr;
    QString m_channelId, m_channelName, m_channelURL, m_programTitle;
    QDateTime m_suggestedStart;
    double m_suggestedDuration = -1;
    QString m_title;
    QDateTime m_startDate;
    int m_durationMinutes = 60;
    // Index into ScheduledRecording::allModes(), not the enum's own value.
    int m_repeatMode = 0;
    QString m_errorText;
    bool m_busy = false;
};

} // namespace kalvane

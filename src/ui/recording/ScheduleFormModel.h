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

// The schedule form: a new schedule (recordingId empty) or an edit of a
// stored one. Saving checks the address and the time, writes an address
// with credentials to the secret store first, and says why it cannot save.
class ScheduleFormModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString recordingId READ recordingId WRITE setRecordingId NOTIFY loaded)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY loaded)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY changed)
    Q_PROPERTY(QString channelName MEMBER m_channelName NOTIFY changed)
    Q_PROPERTY(QString channelURL MEMBER m_channelURL NOTIFY changed)
    Q_PROPERTY(QString channelId MEMBER m_channelId NOTIFY changed)
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY changed)
    Q_PROPERTY(int durationHours READ durationHours WRITE setDurationHours NOTIFY changed)
    Q_PROPERTY(int durationMinutes READ durationMinutes WRITE setDurationMinutes NOTIFY changed)
    Q_PROPERTY(int repeatMode MEMBER m_repeatMode NOTIFY changed)          // index into the five modes
    Q_PROPERTY(int notifyMinutes MEMBER m_notifyMinutes NOTIFY changed)
    Q_PROPERTY(bool isEnabled MEMBER m_isEnabled NOTIFY changed)
    Q_PROPERTY(bool isValid READ isValid NOTIFY changed)
    Q_PROPERTY(QString conflictText READ conflictText NOTIFY conflictChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QStringList repeatModeNames READ repeatModeNames NOTIFY loaded)

public:
    explicit ScheduleFormModel(QObject *parent = nullptr);
    ScheduleFormModel(ScheduledRecordingManager *manager, LanguageManager *language, QObject *parent = nullptr);

    QString recordingId() const { return m_editId.isNull() ? QString() : ScheduledRecording::idText(m_editId); }
    void setRecordingId(const QString &id);
    bool isEditing() const { return !m_editId.isNull(); }
    QDateTime startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &date);
    int durationHours() const { return m_durationHours; }
    void setDurationHours(int hours);
    int durationMinutes() const { return m_durationMinutes; }
    void setDurationMinutes(int minutes);
    bool isValid() const;
    double totalDuration() const { return m_durationHours * 3600.0 + m_durationMinutes * 60.0; }
    QString conflictText() const { return m_conflictText; }
    std::optional<ScheduledRecording> conflict() const { return m_conflict; }
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }
    QStringList repeatModeNames() const;

    ScheduledRecording buildRecording() const;
    Q_INVOKABLE void refreshConflict();
    // Emits `saved` when done; otherwise sets `errorText`.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveNow();
    Q_INVOKABLE void chooseChannel(const QString &name, const QString &url, const QString &id);

    // Shared by the form and the quick sheet: a message key when the record
    // cannot be scheduled (an address that cannot be recorded, a one-time
    // window wholly past), empty when it can.
    static QString refusalKey(const ScheduledRecording &r, const QDateTime &now);

signals:
    void loaded();
    void changed();
    void conflictChanged();
    void errorChanged();
    void busyChanged();
    void saved();

private:
    void setError(const QString &text);

    QPointer<ScheduledRecordingManager> m_manager;
    LanguageManager *m_language = nullptr;
    QUuid m_editId;
    QString m_title;
    QString m_channelName;
    QString m_channelURL;
    QString m_channelId;
    QDateTime m_startDate;
    int m_durationHours = 1;
    int m_durationMinutes = 0;
    int m_repeatMode = 0;
    int m_notifyMinutes = 5;
    bool m_isEnabled = true;
    std::optional<ScheduledRecording> m_conflict;
    QString m_conflictText;
    QString m_errorText;
    bool m_busy = false;
};

} // namespace kalvane

#pragma once

#include "recording/ScheduledRecording.h"
#include "recording/StreamRecorder.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace kalvane {

class Clock;
class FileRevealer;
class LanguageManager;
class Notifier;
class RecordingFiles;
class SecretStore;
class SettingsStore;

// Keeps the scheduled recordings and carries them out: one list of due
// steps (starts, stops, switch-offs, reminders, reveals) checked against the
// clock by one timer armed at most `maxWaitMs` ahead, so long waits, suspend
// and clock changes are all caught by the next check.
class ScheduledRecordingManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int upcomingCount READ upcomingCount NOTIFY scheduledRecordingsChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY activeRecordingsChanged)

public:
    static constexpr const char *saveKey = "ScheduledRecordings_v2";
    // Runs the user stopped: schedule id -> the start of that run's window,
    // so that a restart inside the window does not record it again.
    static constexpr const char *stoppedKey = "ScheduledRecordingsStopped";
    static QString secretAccount(const QUuid &id); // "scheduled_recording_<UUID>"

    struct ActiveRecordingSession
    {
        ScheduledRecording recording;
        QDateTime startedAt;
        QDateTime occurrence; // start of the run's window
        QDateTime endsAt;
        QString filePath;
        StreamRecorder *recorder = nullptr; // owned by the manager
    };

    enum class DueKind { start, stop, switchOff, reminder, reveal };
    struct Due
    {
        QDateTime at;
        DueKind kind;
        QUuid id;
        ScheduledRecording record; // start: the copy armed; reminder: the record
        QString path;              // reveal
    };

    struct Options
    {
        QTimeZone zone = QTimeZone::systemTimeZone();
        int maxWaitMs = 30000;
        int revealDelayMs = 500;
        int switchOffDelayMs = 1000;
    };

    ScheduledRecordingManager(SettingsStore *store, SecretStore *secrets, Notifier *notifier, Clock *clock,
                              StreamRecorderFactory recorders, RecordingFiles *files, FileRevealer *revealer,
                              LanguageManager *language, Options options, QObject *parent = nullptr);
    ~ScheduledRecordingManager() override;

    QList<ScheduledRecording> scheduledRecordings() const { return m_list; }
    std::optional<ScheduledRecording> recording(const QUuid &id) const;
    QList<ActiveRecordingSession> activeRecordings() const;
    bool isActive(const QUuid &id) const { return m_sessions.contains(id); }
    int activeCount() const { return int(m_sessions.size()); }
    int upcomingCount() const { return int(upcomingRecordings().size()); }

    void addRecording(const ScheduledRecording &r);
    void updateRecording(const ScheduledRecording &r);
    Q_INVOKABLE void deleteRecording(const QUuid &id);
    // Add or update as the screens do: an address holding credentials is
    // written to the secret store first; when that fails nothing changes and
    // the result is the message to show (empty: done).
    QCoro::Task<QString> submit(ScheduledRecording r);

    void scheduleAllTimers();
    void scheduleTimer(const ScheduledRecording &r);
    void cancelTimer(const QUuid &id);
    // Starts now and runs until `endsAt` (default: now + the length).
    void startRecording(const ScheduledRecording &r, std::optional<QDateTime> endsAt = std::nullopt);
    // The user's stop: that run is over for good. A one-time schedule is
    // switched off; a repeating one waits for its next start.
    Q_INVOKABLE void stopRecording(const QUuid &id);
    // The run of the window starting at `occurrence` was stopped by the user.
    bool wasStopped(const QUuid &id, const QDateTime &occurrence) const;

    QList<ScheduledRecording> upcomingRecordings() const;
    std::optional<ScheduledRecording> checkConflict(const ScheduledRecording &candidate) const;
    std::optional<QDateTime> nextOccurrence(const ScheduledRecording &r) const;

    // Runs every due step whose time has come, then re-arms the timer.
    void tick();
    QList<Due> dueList() const { return m_due; }
    std::optional<QDateTime> dueAt(DueKind kind, const QUuid &id) const;
    // The secret store has been read for every stored schedule.
    bool secretsReady() const { return m_secretsReady; }
    QCoro::Task<void> waitForSecrets();

    Clock *clock() const { return m_clock; }
    QTimeZone zone() const { return m_options.zone; }
    RecordingFiles *files() const { return m_files; }

signals:
    void scheduledRecordingsChanged();
    void activeRecordingsChanged();
    void secretsLoaded();
    void secretOpsFinished();
    // A run could not start or broke off; `message` is the notice's body.
    void recordingFailed(const QUuid &id, const QString &message);

private:
    void load();
    void save();
    void loadStopped();
    void saveStopped();
    QCoro::Task<void> loadSecrets();
    void queueSecret(const QUuid &id, const std::optional<QString> &url);
    QCoro::Task<void> drainSecrets();
    void replaceInList(const ScheduledRecording &r, bool writeSecret);
    void insertDue(Due due);
    void removeDue(DueKind kind, const QUuid &id);
    void armTimer();
    void postReminder(const ScheduledRecording &r);
    void runStart(const Due &due, const QDateTime &now);
    void switchOff(const QUuid &id);
    void finishSession(const QUuid &id, bool reveal, const std::optional<QString> &failure);
    void notice(const QUuid &id, const QString &title, const QString &body);
    void handleStartupMisses();
    // A run whose window is open now starts at once for the rest of its length.
    void startIfWindowOpen(const ScheduledRecording &r);
    static bool timingChanged(const std::optional<ScheduledRecording> &old, const ScheduledRecording &r);
    QString text(const char *key) const;
    QString addressFor(const ScheduledRecording &r, QString *error) const;

    SettingsStore *m_store;
    SecretStore *m_secrets;
    Notifier *m_notifier;
    Clock *m_clock;
    StreamRecorderFactory m_recorders;
    RecordingFiles *m_files;
    FileRevealer *m_revealer;
    LanguageManager *m_language;
    Options m_options;

    QList<ScheduledRecording> m_list;
    QHash<QUuid, ActiveRecordingSession> m_sessions;
    QHash<QUuid, QDateTime> m_stopped;
    QList<Due> m_due;
    QTimer m_timer;
    bool m_ticking = false;

    // Secrets: schedules whose stored address is masked and could not be read.
    QHash<QUuid, QString> m_secretErrors;
    bool m_secretsReady = false;
    struct SecretOp { QUuid id; std::optional<QString> url; };
    QList<SecretOp> m_secretQueue;
    bool m_secretDraining = false;
};

} // namespace kalvane

#pragma once

#include "recording/StreamRecorder.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace kalvane {

class Clock;
class FileRevealer;
class LanguageManager;
class RecordingFiles;

// Records what the player plays: the same address opened a second time by a
// recorder of its own, written into an MPEG-TS file until stopped.
class RecordingManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration NOTIFY recordingDurationChanged)
    Q_PROPERTY(QString currentRecordingPath READ currentRecordingPathText NOTIFY currentRecordingPathChanged)
    Q_PROPERTY(QString recordingError READ recordingErrorText NOTIFY recordingErrorChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY recordingDurationChanged)
    Q_PROPERTY(QString recordingsDirectory READ recordingsDirectory CONSTANT)

public:
    struct Options
    {
        int tickMs = 1000;        // refresh of the running time
        int revealDelayMs = 500;  // stop -> show the file
    };

    // sourceUrl: the address of the media set on the playback player (empty
    // when none).
    RecordingManager(std::function<QUrl()> sourceUrl, StreamRecorderFactory recorders, RecordingFiles *files,
                     FileRevealer *revealer, Clock *clock, LanguageManager *language, QObject *parent = nullptr);
    RecordingManager(std::function<QUrl()> sourceUrl, StreamRecorderFactory recorders, RecordingFiles *files,
                     FileRevealer *revealer, Clock *clock, LanguageManager *language, Options options,
                     QObject *parent = nullptr);
    ~RecordingManager() override;

    bool isRecording() const { return m_isRecording; }
    double recordingDuration() const { return m_duration; }
    std::optional<QString> currentRecordingPath() const { return m_path; }
    QString currentRecordingPathText() const { return m_path.value_or(QString()); }
    std::optional<QString> recordingError() const { return m_error; }
    QString recordingErrorText() const { return m_error.value_or(QString()); }
    QString durationText() const;
    QString recordingsDirectory() const;

    // channelName empty: the file is called "Recording_…".
    Q_INVOKABLE void startRecording(const QString &channelName = QString(), bool hasChannelName = false);
    void startRecording(const std::optional<QString> &channelName);
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void openRecordingsFolder();

    // "Recording" or the channel name made safe, "_", the local time, ".ts".
    QString recordingFileName(const std::optional<QString> &channelName) const;

signals:
    void isRecordingChanged();
    void recordingDurationChanged();
    void currentRecordingPathChanged();
    void recordingErrorChanged();

private:
    void setError(const std::optional<QString> &text);
    void finish(bool reveal, const std::optional<QString> &error);
    QString text(const char *key) const;

    std::function<QUrl()> m_sourceUrl;
    StreamRecorderFactory m_recorders;
    RecordingFiles *m_files;
    FileRevealer *m_revealer;
    Clock *m_clock;
    LanguageManager *m_language;
    Options m_options;
    std::unique_ptr<StreamRecorder> m_recorder;
    QTimer m_tick;
    bool m_isRecording = false;
    double m_duration = 0;
    std::optional<QString> m_path;
    std::optional<QString> m_error;
    QDateTime m_startedAt;
};

} // namespace kalvane

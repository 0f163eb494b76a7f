/*
 * Records one stream at a time from the address the player supplies and publishes the progress
 * through properties and signals. startRecording checks the source, reserves a file, then creates
 * a recorder and starts it. stopRecording and the recorder's ended and failed signals all lead to
 * finish, which resets the state, deletes an empty file or schedules showing a filled one. A
 * recorder's signal counts only while m_recorder still holds that recorder.
 */
#include "recording/RecordingManager.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace kalvane {

RecordingManager::RecordingManager(std::function<QUrl()> sourceUrl, StreamRecorderFactory recorders,
                                   RecordingFiles *files, FileRevealer *revealer, Clock *clock,
                                   LanguageManager *language, QObject *parent)
    : RecordingManager(std::move(sourceUrl), std::move(recorders), files, revealer, clock, language, Options{},
                       parent)
{
}

RecordingManager::RecordingManager(std::function<QUrl()> sourceUrl, StreamRecorderFactory recorders,
                                   RecordingFiles *files, FileRevealer *revealer, Clock *clock,
                                   LanguageManager *language, Options options, QObject *parent)
    : QObject(parent), m_sourceUrl(std::move(sourceUrl)), m_recorders(std::move(recorders)), m_files(files),
      m_revealer(revealer), m_clock(clock ? clock : Clock::system()),
      m_language(language ? language : LanguageManager::shared()), m_options(options)
{
    m_tick.setInterval(m_options.tickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (!m_startedAt.isValid())
            return;
        // Measured from the start time instead of counting ticks, so late or lost ticks do not add
        // up to an error.
        m_duration = double(m_startedAt.msecsTo(m_clock->now())) / 1000.0;
        emit recordingDurationChanged();
    });
}

RecordingManager::~RecordingManager()
{
    // The unique_ptr deletes the recorder afterwards. finish is not run, so no signals go out and
    // nothing is revealed.
    if (m_recorder)
        m_recorder->stop();
}

QString RecordingManager::text(const char *key) const
{
    return m_language->localized(QLatin1String(key));
}

QString RecordingManager::durationText() const
{
    return RecordingFiles::formatDuration(m_duration);
}

QString RecordingManager::recordingsDirectory() const
{
    return m_files ? m_files->folder() : QString();
}

QString RecordingManager::recordingFileName(const std::optional<QString> &channelName) const
{
    const QString base = channelName ? RecordingFiles::safeBase(*channelName) : QStringLiteral("Recording");
    return RecordingFiles::fileName(base, m_clock->now());
}

void RecordingManager::startRecording(const QString &channelName, bool hasChannelName)
{
    // An empty name counts as given only with hasChannelName set; otherwise it means no name, and
    // the file is called "Recording_…".
    startRecording(hasChannelName || !channelName.isEmpty() ? std::optional<QString>(channelName) : std::nullopt);
}

void RecordingManager::startRecording(const std::optional<QString> &channelName)
{
    if (m_isRecording)
        return;
    const QUrl source = m_sourceUrl ? m_sourceUrl() : QUrl();
    if (source.isEmpty() || !source.isValid()) {
        setError(text("rec.no_media"));
        return;
    }
    QString createError;
    // The file is reserved before a recorder exists, so a failure here leaves the idle state
    // untouched apart from the error.
    const auto path = m_files ? m_files->createOutputFile(recordingFileName(channelName), &createError)
                              : std::nullopt;
    if (!path) {
        setError(text("rec.file_failed") + QStringLiteral(" ") + createError);
        return;
    }
    m_recorder = m_recorders();
    StreamRecorder *recorder = m_recorder.get();
    connect(recorder, &StreamRecorder::failed, this, [this, recorder](const QString &reason) {
        // After finish has released a recorder it lives on until deleteLater takes effect; this
        // comparison drops a late signal from it, which could otherwise end a newer recording.
        if (m_recorder.get() == recorder)
            finish(false, text("rec.failed") + QStringLiteral(" ") + reason);
    });
    connect(recorder, &StreamRecorder::ended, this, [this, recorder] {
        if (m_recorder.get() == recorder)
            finish(true, std::nullopt);
    });
    // The state is in place before start(), because both handlers above end in finish, which needs
    // m_path to deal with the file.
    m_isRecording = true;
    m_path = *path;
    m_startedAt = m_clock->now();
    m_duration = 0;
    setError(std::nullopt);
    recorder->start(source, *path);
    m_tick.start();
    emit isRecordingChanged();
    emit currentRecordingPathChanged();
    emit recordingDurationChanged();
}

void RecordingManager::stopRecording()
{
    if (!m_isRecording)
        return;
    finish(true, std::nullopt);
}

void RecordingManager::finish(bool reveal, const std::optional<QString> &error)
{
    m_tick.stop();
    if (m_recorder) {
        m_recorder->stop();
        // finish can be running inside a signal of this very recorder, so deleting it at once
        // would destroy the sender while it is still emitting.
        m_recorder.release()->deleteLater();
    }
    // Copied because m_path is reset before the signals go out; listeners then read a consistent
    // idle state.
    const std::optional<QString> path = m_path;
    m_isRecording = false;
    m_duration = 0;
    m_startedAt = {};
    m_path.reset();
    // A normal stop leaves the error as it is; startRecording clears it when the next recording
    // begins.
    if (error)
        setError(error);
    emit isRecordingChanged();
    emit recordingDurationChanged();
    emit currentRecordingPathChanged();
    if (!path)
        return;
    // A recording that got nothing leaves no file behind.
    if (QFileInfo(*path).size() <= 0) {
        // size() is 0 for a missing file as well, so there may be nothing to remove.
        QFile::remove(*path);
        return;
    }
    if (reveal && m_revealer) {
        QPointer<FileRevealer> revealer = m_revealer;
        const QString p = *path;
        // The revealer is the timer's context, so destroying it cancels the call. The lambda holds
        // its own copies and does not need the manager to be alive.
        QTimer::singleShot(m_options.revealDelayMs, m_revealer, [revealer, p] {
            if (revealer)
                revealer->showItem(p);
        });
    }
}

void RecordingManager::setError(const std::optional<QString> &text)
{
    m_error = text;
    emit recordingErrorChanged();
}

void RecordingManager::openRecordingsFolder()
{
    // Uses ensureFolder, not folder(), so that there is something to open even before the first
    // recording.
    if (m_revealer && m_files)
        m_revealer->openFolder(m_files->ensureFolder());
}

} // namespace kalvane

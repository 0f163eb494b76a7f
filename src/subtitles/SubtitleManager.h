#pragma once

#include "playback/SubtitleControl.h"
#include "subtitles/SubtitleTypes.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <optional>

namespace kalvane {

class PlaybackEngine;
class SettingsStore;

// The subtitle state of the player: loads subtitle files (read, decoded and
// parsed on a worker), publishes the cue for the playback time, finds the
// files that belong to a video, and follows the embedded subtitle streams the
// engine reports. While an embedded stream shows, file subtitles stay idle.
class SubtitleManager : public QObject, public SubtitleControl
{
    Q_OBJECT
    Q_PROPERTY(QString currentText READ currentText NOTIFY currentTextChanged)
    // currentText as rich text with the cue's italic, bold and underline;
    // everything from the file is escaped.
    Q_PROPERTY(QString currentStyledText READ currentStyledText NOTIFY currentTextChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString currentFileName READ currentFileName NOTIFY currentSubtitleChanged)
    Q_PROPERTY(QString currentLanguageCode READ currentLanguageCode NOTIFY currentSubtitleChanged)
    Q_PROPERTY(QVariantList availableTracks READ availableTrackList NOTIFY availableTracksChanged)
    Q_PROPERTY(QVariantList embeddedTracks READ embeddedTrackList NOTIFY embeddedTracksChanged)
    Q_PROPERTY(bool hasEmbeddedTrack READ hasEmbeddedTrack NOTIFY currentEmbeddedTrackChanged)

public:
    // Files larger than this are refused before they are read.
    static constexpr qint64 maxFileBytes = 10 * 1024 * 1024;

    explicit SubtitleManager(SettingsStore *store = nullptr, QObject *parent = nullptr);
    ~SubtitleManager() override;

    static SubtitleManager *shared();
    static void setShared(SubtitleManager *manager);

    // Follows the engine's embedded subtitle streams (current values first).
    void setEngine(PlaybackEngine *engine);
    // The Movies folder used when no subtitle folder is set (tests point it
    // elsewhere).
    void setMoviesFolder(const QString &path) { m_moviesFolder = path; }

    // --- published state ---
    std::optional<Subtitle> currentSubtitle() const { return m_currentSubtitle; }
    QString currentText() const { return m_currentText; }
    QString currentStyledText() const;
    std::optional<SubtitleEntry> currentEntry() const { return m_currentEntry; }
    QList<SubtitleTrack> availableTracks() const override { return m_availableTracks; }
    bool isEnabled() const override { return m_isEnabled; }
    void setEnabled(bool enabled) override;
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    bool isLoaded() const override { return m_isLoaded; }
    QList<SubtitleTrack> embeddedTracks() const { return m_embeddedTracks; }
    std::optional<SubtitleTrack> currentEmbeddedTrack() const override { return m_currentEmbeddedTrack; }
    bool hasEmbeddedTrack() const { return m_currentEmbeddedTrack.has_value(); }
    bool hasCurrentSubtitle() const override { return m_currentSubtitle.has_value(); }
    QString currentFileName() const override { return m_currentSubtitle ? m_currentSubtitle->fileName : QString(); }
    QString currentLanguageCode() const override { return m_currentSubtitle ? m_currentSubtitle->languageCode : QString(); }
    QVariantList availableTrackList() const;
    QVariantList embeddedTrackList() const;

    // --- operations ---
    void selectEmbeddedTrack(int index) override;
    QCoro::Task<bool> loadSubtitle(QUrl fileURL) override;
    QCoro::Task<bool> loadTrack(SubtitleTrack track) override;
    void update(double seconds) override;
    void clearSubtitle(const std::optional<SubtitleTrack> &track = std::nullopt) override;
    void unloadFile() override;
    QObject *subtitleObject() override { return this; }
    QCoro::Task<QList<SubtitleTrack>> discoverLocalSubtitles(QUrl videoURL) override;
    // One folder's subtitle files matching `baseName` (none: every file).
    // With `wholeNamesOnly` a file matches only when its name is the base
    // name or starts with it followed by "." (streams: ids, not titles).
    QList<SubtitleTrack> scanDirectory(const QUrl &folder, const std::optional<QString> &baseName,
                                       bool wholeNamesOnly = false) const;
    std::optional<QUrl> globalSubtitleDirectory() const;

    // From QML: the file dialog's choice, the menu's track, the switch.
    Q_INVOKABLE void loadSubtitleFile(const QUrl &fileURL);
    Q_INVOKABLE void loadTrackById(const QString &id);
    Q_INVOKABLE void clear() { clearSubtitle(); }
    // Asks the view that owns the file dialog to show it.
    Q_INVOKABLE void openSubtitleFilePanel() override { emit filePanelRequested(); }

signals:
    void currentTextChanged();
    void isEnabledChanged();
    void isLoadingChanged();
    void isLoadedChanged();
    void errorMessageChanged();
    void currentSubtitleChanged();
    void currentEntryChanged();
    void availableTracksChanged();
    void embeddedTracksChanged();
    void currentEmbeddedTrackChanged();
    // Whole-object change after each load attempt.
    void changed();
    void filePanelRequested();

private:
    void setCurrentText(const QString &text);
    void setEntry(const std::optional<SubtitleEntry> &entry);
    void setError(const std::optional<QString> &message);
    void setLoading(bool loading);
    void setLoadedFlag(bool loaded);
    void applySubtitle(QList<SubtitleEntry> entries, const QUrl &fileURL, SubtitleEncoding encoding);
    // The next update acts whatever the time: a new, re-enabled or resumed
    // file shows its cue at once, even paused.
    void forgetLastCue();

    SettingsStore *m_store = nullptr;
    QPointer<PlaybackEngine> m_engine;
    QList<QMetaObject::Connection> m_engineConnections;
    QString m_moviesFolder;

    std::optional<Subtitle> m_currentSubtitle;
    QString m_currentText;
    std::optional<SubtitleEntry> m_currentEntry;
    QList<SubtitleTrack> m_availableTracks;
    bool m_isEnabled = true;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    bool m_isLoaded = false;
    QList<SubtitleTrack> m_embeddedTracks;
    std::optional<SubtitleTrack> m_currentEmbeddedTrack;

    double m_lastUpdateTime = 0;
    bool m_forceNextUpdate = false;
    int m_lastEntryIndex = -1;
};

} // namespace kalvane

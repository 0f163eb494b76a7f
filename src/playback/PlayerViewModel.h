#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"
#include "model/Movie.h"
#include "playback/MovieProgress.h"
#include "playback/PlatformPlayer.h"
#include "playback/PlayerMode.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVideoSink>
#include <QVariantList>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kalvane {

class Clock;
class ExternalPlayerService;
class MovieProgressManager;
class PlaybackEngine;
class PlaybackSource;
class SettingsStore;
class SubtitleLoader;

// One audio track as the controller offers it; identity is `id`.
struct AudioTrack
{
    int id = -1;
    QString name;
    std::optional<QString> languageCode;
    QString language;
    std::optional<QString> description;

    bool operator==(const AudioTrack &other) const { return id == other.id; }
};

// Every duration the controller waits for, in milliseconds. Tests shorten them.
struct PlayerTimings
{
    int playDebounceMs = 500;
    int minSwitchIntervalMs = 1000;
    int switchReplayDelayMs = 300;
    int startCheckIntervalMs = 1000;
    int startCheckCount = 3;
    int audioRefreshDelayMs = 2000;
    int startConfirmDelayMs = 3000;
    int watchdogTickMs = 1000;
    int frozenThreshold = 8;
    int reconnectSpacingMs = 3000;
    // Live reconnect n waits min(2n + 3, 12) units.
    int reconnectUnitMs = 1000;
    // Movie and episode reconnect n waits 2n units, then checks after vodCheckDelayMs.
    int vodReconnectUnitMs = 1000;
    int vodCheckDelayMs = 3000;
    int syncIntervalMs = 300;
    int endObserverTickMs = 1000;
    int autoplayTickMs = 1000;
    int nextEpisodeDelayMs = 300;
    int progressTickMs = 1000;
    int durationRetryMs = 3000;
    int durationFinalRetryMs = 5000;
    int platformObserveMs = 500;
    // The playback clock reaches the subtitle manager at most this often.
    int subtitleClockMs = 100;
    // After a new address: refresh the audio list and look for subtitles.
    int subtitleLookupDelayMs = 2000;
    // Taking the resume offer: the seek waits this long for the view to settle.
    int resumeSeekDelayMs = 300;

    // Every duration multiplied by `factor` (at least 1 ms each).
    PlayerTimings scaled(double factor) const;
};

// The one playback controller: plays channels, catch-up programmes, movies
// and episodes through the built-in engine, the platform player or an
// external program; supervises live streams and reconnects them; keeps
// resume points and offers the next episode.
class PlayerViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl currentURL READ currentURLValue NOTIFY mediaChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playbackStateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY playbackStateChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY playbackStateChanged)
    Q_PROPERTY(double duration READ duration NOTIFY playbackStateChanged)
    Q_PROPERTY(double playbackProgress READ playbackProgress NOTIFY playbackStateChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString shownError READ shownError NOTIFY shownErrorChanged)
    Q_PROPERTY(QString currentChannelName READ currentChannelNameText NOTIFY mediaChanged)
    Q_PROPERTY(QString currentChannelGroup READ currentChannelGroupText NOTIFY mediaChanged)
    Q_PROPERTY(QString currentChannelId READ currentChannelIdText NOTIFY mediaChanged)
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY mediaChanged)
    Q_PROPERTY(QString currentMovieTitle READ currentMovieTitleText NOTIFY mediaChanged)
    Q_PROPERTY(QString currentSeriesTitle READ currentSeriesTitleText NOTIFY mediaChanged)
    Q_PROPERTY(QString currentEpisodeTitle READ currentEpisodeTitleText NOTIFY mediaChanged)
    Q_PROPERTY(QString nextEpisodeTitle READ nextEpisodeTitleText NOTIFY mediaChanged)
    Q_PROPERTY(QString currentMovieProgressKey READ currentMovieProgressKeyText NOTIFY mediaChanged)
    Q_PROPERTY(bool isPlayingCatchup READ isPlayingCatchup NOTIFY mediaChanged)
    // The programme a catch-up plays: its title and its length in seconds (0
    // when the guide gave no end).
    Q_PROPERTY(QString catchupTitle READ catchupTitle NOTIFY mediaChanged)
    Q_PROPERTY(double catchupLength READ catchupLength NOTIFY mediaChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted WRITE setMuted NOTIFY volumeChanged)
    Q_PROPERTY(QString playerMode READ playerModeText NOTIFY playerModeChanged)
    Q_PROPERTY(QStringList playerModes READ playerModeTexts CONSTANT)
    Q_PROPERTY(QVariantList audioTracks READ audioTrackList NOTIFY audioTracksChanged)
    Q_PROPERTY(int currentAudioTrackIndex READ currentAudioTrackIndex NOTIFY audioTracksChanged)
    Q_PROPERTY(bool hasPendingResume READ hasPendingResume NOTIFY pendingResumeChanged)
    Q_PROPERTY(double pendingResumePosition READ pendingResumePosition NOTIFY pendingResumeChanged)
    Q_PROPERTY(QString pendingResumeText READ pendingResumeText NOTIFY pendingResumeChanged)
    Q_PROPERTY(bool showAutoplayBanner READ showAutoplayBanner NOTIFY autoplayChanged)
    Q_PROPERTY(int autoplayCountdown READ autoplayCountdown NOTIFY autoplayChanged)
    Q_PROPERTY(QString autoplayNextEpisodeTitle READ autoplayNextEpisodeTitle NOTIFY autoplayChanged)
    Q_PROPERTY(bool hasAutoplayNextEpisode READ hasAutoplayNextEpisode NOTIFY autoplayChanged)
    Q_PROPERTY(qint64 autoplayNextEpisodeNumber READ autoplayNextEpisodeNumber NOTIFY autoplayChanged)
    Q_PROPERTY(int allChannelCount READ allChannelCount NOTIFY zapListsChanged)

public:
    struct Dependencies
    {
        PlaybackEngine *engine = nullptr;          // the built-in engine (required)
        PlaybackSource *source = nullptr;          // stream addresses (required)
        MovieProgressManager *progress = nullptr;  // resume points (optional)
        ExternalPlayerService *external = nullptr; // defaults to the shared one
        SettingsStore *store = nullptr;            // "playerMode"
        Clock *clock = nullptr;                    // defaults to the system clock
        PlatformPlayerFactory platformFactory;     // defaults to QtPlatformPlayer
        SubtitleLoader *subtitles = nullptr;       // the subtitle manager (optional)
        // Where a "Subtitle" folder is looked for when no subtitle folder is
        // set; empty: the Movies, Downloads and Desktop folders.
        QStringList subtitleFallbackRoots;
        PlayerTimings timings;
    };

    explicit PlayerViewModel(Dependencies deps, QObject *parent = nullptr);
    ~PlayerViewModel() override;

    static PlayerViewModel *shared();
    static void setShared(PlayerViewModel *controller);

    // --- published state ---
    std::optional<QUrl> currentURL() const { return m_currentURL; }
    QUrl currentURLValue() const { return m_currentURL.value_or(QUrl()); }
    bool isPlaying() const { return m_isPlaying; }
    bool isLoading() const { return m_isLoading; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    double playbackProgress() const { return m_playbackProgress; }
    std::optional<QString> error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    // What every player place shows over the picture: the error of what was
    // asked for, while it does not play; empty otherwise (and after a stop).
    QString shownError() const;
    std::optional<QString> currentChannelName() const { return m_currentChannelName; }
    QString currentChannelNameText() const { return m_currentChannelName.value_or(QString()); }
    QString currentChannelGroupText() const { return m_currentChannelGroup.value_or(QString()); }
    std::optional<QUuid> currentChannelId() const { return m_currentChannelId; }
    QString currentChannelIdText() const;
    std::optional<Channel> currentChannel() const { return m_currentChannel; }
    bool hasChannel() const { return m_currentChannel.has_value(); }
    std::optional<QString> currentMovieTitle() const { return m_currentMovieTitle; }
    QString currentMovieTitleText() const { return m_currentMovieTitle.value_or(QString()); }
    std::optional<QString> currentSeriesTitle() const { return m_currentSeriesTitle; }
    QString currentSeriesTitleText() const { return m_currentSeriesTitle.value_or(QString()); }
    std::optional<QString> currentEpisodeTitle() const { return m_currentEpisodeTitle; }
    QString currentEpisodeTitleText() const { return m_currentEpisodeTitle.value_or(QString()); }
    std::optional<QString> nextEpisodeTitle() const { return m_nextEpisodeTitle; }
    QString nextEpisodeTitleText() const { return m_nextEpisodeTitle.value_or(QString()); }
    std::optional<int> currentEpisodeIndex() const { return m_currentEpisodeIndex; }
    QList<Episode> currentSeriesEpisodes() const { return m_currentSeriesEpisodes; }
    std::optional<QUuid> currentMovieId() const { return m_currentMovieId; }
    std::optional<QString> currentMovieProgressKey() const { return m_currentMovieProgressKey; }
    QString currentMovieProgressKeyText() const { return m_currentMovieProgressKey.value_or(QString()); }
    std::optional<QUrl> currentMoviePosterURL() const { return m_currentMoviePosterURL; }
    bool isPlayingCatchup() const { return m_isPlayingCatchup; }
    std::optional<EPGProgram> catchupProgram() const { return m_catchupProgram; }
    QString catchupTitle() const { return m_catchupProgram ? m_catchupProgram->title : QString(); }
    double catchupLength() const;
    double volume() const { return m_volume; }
    bool isMuted() const { return m_isMuted; }
    PlayerMode playerMode() const { return m_playerMode; }
    QString playerModeText() const { return rawValue(m_playerMode); }
    static QStringList playerModeTexts();
    QList<AudioTrack> audioTracks() const { return m_audioTracks; }
    QVariantList audioTrackList() const;
    std::optional<AudioTrack> currentAudioTrack() const { return m_currentAudioTrack; }
    int currentAudioTrackIndex() const { return m_currentAudioTrackIndex; }
    std::optional<MovieProgress> pendingResumeProgress() const { return m_pendingResume; }
    bool hasPendingResume() const { return m_pendingResume.has_value(); }
    double pendingResumePosition() const { return m_pendingResume ? m_pendingResume->position : 0; }
    QString pendingResumeText() const { return m_pendingResume ? m_pendingResume->formattedPosition() : QString(); }
    bool showAutoplayBanner() const { return m_showAutoplayBanner; }
    int autoplayCountdown() const { return m_autoplayCountdown; }
    std::optional<Episode> autoplayNextEpisode() const { return m_autoplayNextEpisode; }
    QString autoplayNextEpisodeTitle() const { return m_autoplayNextEpisode ? m_autoplayNextEpisode->title : QString(); }
    bool hasAutoplayNextEpisode() const { return m_autoplayNextEpisode.has_value(); }
    qint64 autoplayNextEpisodeNumber() const { return m_autoplayNextEpisode ? m_autoplayNextEpisode->number : 0; }

    // Zap lists: every live channel of the active source (follows the
    // source), the channels of the category being browsed, and the list the
    // user sees after searching or filtering.
    QList<Channel> allChannels() const { return m_allChannels; }
    QList<Channel> filteredChannels() const { return m_filteredChannels; }
    std::optional<QList<Channel>> currentCategoryChannels() const { return m_currentCategoryChannels; }
    int allChannelCount() const { return int(m_allChannels.size()); }
    void setFilteredChannels(const QList<Channel> &channels);
    // The same from QML: ids (uuidText) of channels of allChannels, in order.
    Q_INVOKABLE void setFilteredChannelIds(const QStringList &ids);
    void setCurrentCategoryChannels(const std::optional<QList<Channel>> &channels);
    // The category being browsed, by name: its channels of allChannels; an
    // empty name clears it.
    Q_INVOKABLE void setBrowsingCategory(const QString &name);
    QList<Channel> zapList() const;
    void zap(int step);
    // Channels zapping passes over (a parental lock); none by default.
    void setZapSkip(std::function<bool(const Channel &)> skip) { m_zapSkip = std::move(skip); }

    // --- supervision state (read by tests and the controls) ---
    int reconnectAttempts() const { return m_reconnectAttempts; }
    bool isReconnecting() const { return m_isReconnecting; }
    bool isStartingPlayer() const { return m_isStartingPlayer; }
    bool reconnectPending() const { return m_reconnectTimer.isActive(); }
    bool watchdogRunning() const { return m_watchdogTimer.isActive(); }
    bool startCheckRunning() const { return m_startCheckTimer.isActive(); }
    int frozenSeconds() const { return m_frozenSeconds; }
    bool trackingProgress() const { return m_updateTimer.isActive(); }
    PlatformPlayer *platformPlayer() const { return m_platformPlayer.get(); }
    std::optional<QUuid> cancelledEpisodeId() const { return m_cancelledEpisodeId; }
    const PlayerTimings &timings() const { return m_t; }

    // --- operations ---
    void playChannel(const Channel &channel);
    // The channel of allChannels with that id (uuidText); nothing when unknown.
    Q_INVOKABLE void playChannelById(const QString &id);
    void replayChannel(const Channel &channel);
    void playCatchup(const Channel &channel, const EPGProgram &program);
    // startAt: start there without offering the saved point.
    void playMovie(const Movie &movie, std::optional<double> startAt = std::nullopt);
    // The episode with the list it plays on in; startAt as for playMovie.
    // False when the request is dropped (too soon after the last one, or a
    // start still running).
    bool playEpisode(const Episode &episode, const std::optional<Series> &series,
                     const QList<Episode> &episodes, std::optional<double> startAt = std::nullopt);
    // Plays a continue-watching item from its saved point; the address is
    // rebuilt from the source the point was saved from.
    void resume(const MovieProgress &progress);
    Q_INVOKABLE void resumeByKey(const QString &key);
    // The error of a resume whose source is gone; nothing else changes.
    void reportSourceUnavailable();

    // Something failed and nothing plays: Play starts it again (a channel
    // with a fresh address, anything else from its address).
    bool canRetry() const;
    Q_INVOKABLE bool retry();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void seek(double seconds);
    void switchPlayerMode(PlayerMode mode);
    Q_INVOKABLE void switchPlayerMode(const QString &rawMode);
    Q_INVOKABLE void nextChannel();
    Q_INVOKABLE void previousChannel();
    Q_INVOKABLE void selectAudioTrack(int id);
    Q_INVOKABLE void playNextEpisodeNow();
    Q_INVOKABLE void cancelAutoplay();
    // The resume prompt. Taking the offer clears it and seeks to the saved
    // point a moment later (a newer start or a stop drops that seek); from
    // the start removes the saved point of the item playing, clears the
    // offer and seeks to 0.
    Q_INVOKABLE void acceptResume();
    Q_INVOKABLE void declineResume();
    bool resumeSeekPending() const { return m_resumeSeekTimer.isActive(); }
    void setVolume(double volume);
    void setMuted(bool muted);
    // The view that shows the platform player's picture (a VideoOutput's sink).
    void setPlatformVideoSink(QVideoSink *sink);

    void loadPlayerMode();
    void savePlayerMode();
    static bool isAVPlayerCompatible(const QUrl &url);
    static std::optional<QString> audioLanguageCode(const QString &name);

    // Resume keys.
    std::optional<QString> movieProgressKey(const Movie &movie) const;
    QString episodeProgressKey(const Episode &episode) const;
    // The provider's id of the playing episode's series, for its resume point.
    std::optional<QString> currentSeriesRef() const;

    // Steps also run by timers; public so tests can drive one tick.
    void syncFromSharedPlayer();
    void watchdogTick();
    void attemptReconnect();
    void startAutoplayCountdown();

    // --- subtitles ---
    SubtitleLoader *subtitleManager() const { return m_subtitles; }
    // Looks for a subtitle file for currentURL and loads it; else picks the
    // first embedded track.
    Q_INVOKABLE void lookForSubtitles();
    QCoro::Task<std::optional<QUrl>> searchSubtitles(QUrl videoURL);
    // The first entry of `directory` matching `baseName` (in listing order).
    // With `wholeNamesOnly` (streams) the name must be the base name or start
    // with it followed by ".".
    static std::optional<QUrl> searchSubtitleDirectory(const QUrl &directory, const QString &baseName,
                                                       const QStringList &extensions, bool wholeNamesOnly);
    std::optional<QUrl> subtitleSearchDirectories() const;
    void updateEmbeddedSubtitleIndex(int index);

signals:
    void mediaChanged();
    // A channel was set as the current one (also the same one again).
    void channelAssigned();
    void playbackStateChanged();
    void errorChanged();
    void shownErrorChanged();
    void volumeChanged();
    void playerModeChanged();
    void audioTracksChanged();
    void pendingResumeChanged();
    void autoplayChanged();
    void zapListsChanged();
    // The live picture stood still long enough to reconnect.
    void streamFrozen();

private:
    enum class ActiveEngine { none, builtIn, platform, external };

    // engine dispatch
    void processStreamURL(const QUrl &url, const Channel &channel, bool replay);
    void startByMode(const QUrl &url);
    // A start that could not get its stream address: show why and stop waiting.
    void abandonStart(const QString &message);
    // Plays a movie or episode address in the chosen player.
    void startOnDemand(const QUrl &url);
    void startInternalLibVLC(const QUrl &url, const std::optional<Channel> &channel);
    void startAVPlayer(const QUrl &url, bool keepReconnectSeries = false);
    void startExternalPlayer(const QUrl &url, bool keepReconnectSeries = false);
    void removeAVPlayer();
    void stopNonVLC(bool resetReconnect = true);
    void onPlatformTime(double seconds, double duration);
    void playerDidFinishPlaying();
    void playerFailedToPlay();

    // supervision
    void startWatchdog();
    void startPostPlayWatchdog();
    void startCheckTick();
    void cancelStartCheck();
    void resetReconnectState();
    // The engine plays and its clock has run on since the last restart was
    // asked for (a new start counts from its own beginning).
    bool streamRecovered();
    void handleUnexpectedStop();
    void vodReconnect(const QUrl &url, int attempt, double resumeAt);

    // movies and episodes
    QCoro::Task<> runChannelStart(Channel channel, bool replay);
    QCoro::Task<> runCatchup(Channel channel, EPGProgram program);
    QCoro::Task<> runMovie(Movie movie, std::optional<double> startAt,
                           std::optional<QString> keyOverride, std::optional<QUrl> knownUrl);
    QCoro::Task<> runEpisode(Episode episode, std::optional<Series> series, QList<Episode> episodes,
                             std::optional<double> startAt);
    void offerResume(std::optional<double> startAt, const std::optional<QString> &earlierKey = std::nullopt);
    // The title-based key an episode's point had before, when it differs.
    std::optional<QString> titleEpisodeProgressKey(const Episode &episode) const;
    void dropEarlierProgress();
    void startPlaybackTracking(double duration);
    void trackingTick();
    void startEpisodeEndObserver();
    void endObserverTick();
    void autoplayTick();
    void applyPendingStart();

    // audio
    void updateAudioTracks();
    void updateCurrentAudioTrackIndex(int id);

    // setters that announce changes
    void setPlaying(bool v);
    void setLoading(bool v);
    void setCurrentTime(double v);
    void setDuration(double v);
    void setError(const std::optional<QString> &v);
    void setChannel(const std::optional<Channel> &channel);
    void setPendingResume(const std::optional<MovieProgress> &p);
    void setZapAll(const QList<Channel> &channels);

    bool elapsedAtLeast(const QDateTime &since, int ms) const;

    // subtitles
    void setupSubtitleBindings();
    void setupURLObservers();
    void setupTrackBindings();
    void feedSubtitleClock(double seconds);
    QCoro::Task<> runSubtitleLookup(QUrl url);

    PlaybackEngine *m_engine;
    QPointer<PlaybackSource> m_source;
    QPointer<MovieProgressManager> m_progress;
    QPointer<ExternalPlayerService> m_external;
    SettingsStore *m_store;
    Clock *m_clock;
    PlatformPlayerFactory m_platformFactory;
    PlayerTimings m_t;

    // published
    std::optional<QUrl> m_currentURL;
    bool m_isPlaying = false;
    std::optional<QString> m_error;
    // The engine's error text the state copy saw last.
    std::optional<QString> m_lastEngineError;
    std::optional<QString> m_currentChannelName;
    std::optional<QUuid> m_currentChannelId;
    bool m_isLoading = false;
    double m_currentTime = 0;
    double m_duration = 0;
    double m_volume = 1.0;
    bool m_isMuted = false;
    PlayerMode m_playerMode = PlayerMode::internalLibVLC;
    std::optional<QString> m_currentMovieTitle;
    std::optional<QString> m_currentSeriesTitle;
    std::optional<QString> m_currentEpisodeTitle;
    std::optional<QString> m_nextEpisodeTitle;
    std::optional<int> m_currentEpisodeIndex;
    QList<Episode> m_currentSeriesEpisodes;
    double m_playbackProgress = 0;
    std::optional<QString> m_currentChannelGroup;
    std::optional<MovieProgress> m_pendingResume;
    QList<AudioTrack> m_audioTracks;
    std::optional<AudioTrack> m_currentAudioTrack;
    int m_currentAudioTrackIndex = -1;
    std::optional<QUuid> m_currentMovieId;
    std::optional<QString> m_currentMovieProgressKey;
    // The earlier key of the point on offer, when it was found only there.
    std::optional<QString> m_earlierProgressKey;
    std::optional<QUrl> m_currentMoviePosterURL;
    std::optional<QString> m_currentItemId;
    std::optional<ProgressCategory> m_currentItemCategory;
    QList<Channel> m_allChannels;
    QList<Channel> m_filteredChannels;
    std::optional<QList<Channel>> m_currentCategoryChannels;
    QString m_browsingCategory;
    std::function<bool(const Channel &)> m_zapSkip;
    std::optional<Episode> m_autoplayNextEpisode;
    int m_autoplayCountdown = 0;
    bool m_showAutoplayBanner = false;
    std::optional<Channel> m_currentChannel;

    // plain state
    QDateTime m_lastPlayTime;
    bool m_isStartingPlayer = false;
    QDateTime m_lastPlayerSwitch;
    QTimer m_reconnectTimer;
    std::optional<Channel> m_reconnectChannel;
    int m_reconnectAttempts = 0;
    bool m_isReconnecting = false;
    QDateTime m_lastReconnectTime;
    // The engine's clock when the last restart was asked for: a series ends
    // only once the clock has run on from there.
    qint64 m_progressMarkMs = 0;
    QTimer m_watchdogTimer;
    double m_lastKnownTime = 0;
    int m_frozenSeconds = 0;
    QTimer m_autoplayTimer;
    QTimer m_resumeSeekTimer;
    double m_resumeSeekPosition = 0;
    std::optional<Series> m_currentSeries;
    QTimer m_positionObserverTimer;
    std::optional<QUuid> m_cancelledEpisodeId;
    QTimer m_startCheckTimer;
    int m_startCheckCount = 0;
    std::optional<QString> m_startCheckStreamId;
    bool m_isPlayingCatchup = false;
    std::optional<EPGProgram> m_catchupProgram;
    QTimer m_syncTimer;
    std::unique_ptr<PlatformPlayer> m_platformPlayer;
    QPointer<QVideoSink> m_platformSink;
    QTimer m_updateTimer;
    double m_trackedDuration = 0;
    int m_trackingGeneration = 0;
    int m_vodGeneration = 0;
    int m_startGeneration = 0;
    // Rises with every start and every stop: an address that arrives for an
    // older one is dropped.
    quint64 m_requestGeneration = 0;

    SubtitleLoader *m_subtitles = nullptr;
    QStringList m_subtitleFallbackRoots;
    QTimer m_subtitleClockTimer;
    std::optional<qint64> m_pendingSubtitleTimeMs;
    std::optional<QUrl> m_seenURL;
    std::optional<QString> m_seenMovieTitle;
    std::optional<QString> m_seenSeriesTitle;
    int m_lastSaveBucket = -1;
    double m_lastPlatformTime = -1;
    double m_platformDuration = 0;
    std::optional<double> m_pendingStartAt;
    ActiveEngine m_active = ActiveEngine::none;
};

} // namespace kalvane

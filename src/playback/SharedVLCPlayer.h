#pragma once

#include "playback/TrackTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;
struct libvlc_renderer_item_t;

class QTimer;

namespace kalvane {

class FullscreenManager;
class LanguageManager;
class SleepPreventer;
class VideoSurface;
class VlcWorker;

// The one libVLC engine: one instance, one media player, one video surface.
// Classifies each URL (live, catch-up, VOD), gives the media that class's
// caching options, publishes state and time from libVLC events (handled on
// the main thread) and raises `unexpectedStop` when playback ends without the
// user. It never reconnects by itself; the player controller decides.
//
// Every published field notifies on each assignment, also of an unchanged
// value, so a subscriber sees every raise of `unexpectedStop`.
class SharedVLCPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(int currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(int duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(float position READ position NOTIFY positionChanged)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(QVariantList audioTrackList READ audioTrackList NOTIFY audioTracksChanged)
    Q_PROPERTY(QVariantList subtitleTrackList READ subtitleTrackList NOTIFY subtitleTracksChanged)
    Q_PROPERTY(int currentAudioTrackIndex READ currentAudioTrackIndex NOTIFY currentAudioTrackIndexChanged)
    Q_PROPERTY(int currentSubtitleTrackIndex READ currentSubtitleTrackIndex NOTIFY currentSubtitleTrackIndexChanged)
    Q_PROPERTY(bool hasEmbeddedSubtitles READ hasEmbeddedSubtitles NOTIFY hasEmbeddedSubtitlesChanged)
    Q_PROPERTY(bool isVOD READ isVOD NOTIFY isVODChanged)
    // The playing media can be moved in (libVLC's own answer, read as it plays).
    Q_PROPERTY(bool isSeekable READ isSeekable NOTIFY isSeekableChanged)
    Q_PROPERTY(StreamType streamType READ streamType WRITE setStreamType NOTIFY streamTypeChanged)
    Q_PROPERTY(bool unexpectedStop READ unexpectedStop WRITE setUnexpectedStop NOTIFY unexpectedStopChanged)
    Q_PROPERTY(float rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(bool userDidPause READ userDidPause WRITE setUserDidPause)
    Q_PROPERTY(QUrl currentURL READ currentURL NOTIFY currentURLChanged)
    // Where the one video is shown: "panel", "expanded", "detached", "pip",
    // or empty when no place holds it.
    Q_PROPERTY(QString videoPlace READ videoPlace NOTIFY videoPlaceChanged)

public:
    enum class StreamType { live, catchup, vod };
    Q_ENUM(StreamType)

    // The libVLC media player states the handlers react to.
    enum class MediaState { NothingSpecial, Opening, Buffering, Playing, Paused, Stopped, Ended, Error };
    Q_ENUM(MediaState)

    struct Options
    {
        LanguageManager *language = nullptr;       // default: LanguageManager::shared()
        SleepPreventer *sleepPreventer = nullptr;  // none: the display is left alone
        FullscreenManager *fullscreen = nullptr;   // none: never in full screen
        // Added after the fixed instance options (tests and benchmarks run
        // headless with "--aout=adummy").
        QStringList extraArguments;
        // false: no libVLC at all; for fakes that derive from this class and
        // publish state through the protected setters.
        bool createEngine = true;
        // true: libVLC starts on a thread of its own (its plugin scan takes
        // a good part of a second) and ensureEngine() finishes it, by
        // itself on the first play; the app's first frames do not wait.
        bool engineInBackground = false;
        int startDelayMs = 150;            // media set -> play
        int catchupResumeDelayMs = 500;    // catch-up paused by itself -> play again
        int liveTrackRefreshMs = 1000;     // track polling, live and catch-up
        int vodTrackRefreshMs = 1500;      // track polling, VOD
    };

    static constexpr int maxTrackRefreshAttempts = 5;
    // A VOD end this close to the length is the movie's completion, not a break.
    static constexpr int completionMarginMs = 3000;

    explicit SharedVLCPlayer(QObject *parent = nullptr);
    explicit SharedVLCPlayer(Options options, QObject *parent = nullptr);
    ~SharedVLCPlayer() override;

    // The process-wide instance (the composition root sets it; one with
    // default options is made on first use otherwise).
    static SharedVLCPlayer *shared();
    static void setShared(SharedVLCPlayer *player);

    // --- operations -------------------------------------------------------
    // Starts `url` (stops the previous media first, off the main thread).
    // A URL whose scheme is not allowed is refused: `error` says why and the
    // call returns false.
    virtual bool play(const QUrl &url, bool isMuted, double volumeFraction);
    // The user's stop: stops and resets the published state.
    Q_INVOKABLE virtual void stop();
    // The user's pause and resume (they set `userDidPause` first).
    Q_INVOKABLE virtual void pause();
    Q_INVOKABLE virtual void resume();
    Q_INVOKABLE virtual void togglePause();
    // Relative position, clamped to 0...1.
    Q_INVOKABLE virtual void seekToPosition(float position);
    // Absolute time in milliseconds, clamped to 0...length when a length is known.
    Q_INVOKABLE virtual void setTime(qint64 ms);
    Q_INVOKABLE virtual void setRate(float rate);
    // libVLC units 0...200.
    Q_INVOKABLE virtual void setVolume(int volume);
    Q_INVOKABLE virtual void toggleMute();
    // Re-applies the video output (after casting ended).
    Q_INVOKABLE virtual void refreshDrawable();

    // Track lists (polled for the first seconds after Playing).
    virtual void startTrackRefresh();
    virtual void retryWithSoftwareDecoding();
    Q_INVOKABLE virtual void refreshAudioTracks();
    Q_INVOKABLE virtual void refreshSubtitleTracks();
    Q_INVOKABLE virtual void refreshEmbeddedSubtitles();
    Q_INVOKABLE virtual void selectAudioTrack(int id);
    Q_INVOKABLE virtual void selectSubtitleTrack(int id);

    // --- published state ---------------------------------------------------
    bool isPlaying() const { return m_isPlaying; }
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading);
    QString error() const { return m_error; } // empty: none
    bool hasError() const { return !m_error.isEmpty(); }
    int currentTime() const { return m_currentTime; } // ms
    int duration() const { return m_duration; }       // ms, 0 without a length
    float position() const { return m_position; }
    int volume() const { return m_volume; }
    bool isMuted() const { return m_isMuted; }
    QList<TrackInfo> audioTracks() const { return m_audioTracks; }
    QList<TrackInfo> subtitleTracks() const { return m_subtitleTracks; }
    QVariantList audioTrackList() const;    // [{id, name}] for QML
    QVariantList subtitleTrackList() const; // [{id, name}] for QML
    int currentAudioTrackIndex() const { return m_currentAudioTrackIndex; }
    int currentSubtitleTrackIndex() const { return m_currentSubtitleTrackIndex; }
    QList<SubtitleTrack> embeddedSubtitleTracks() const { return m_embeddedSubtitleTracks; }
    bool hasEmbeddedSubtitles() const { return m_hasEmbeddedSubtitles; }
    bool isVOD() const { return m_isVOD; }
    bool isSeekable() const { return m_isSeekable; }
    StreamType streamType() const { return m_streamType; }
    void setStreamType(StreamType type);       // the controller marks live / catch-up starts
    bool unexpectedStop() const { return m_unexpectedStop; }
    void setUnexpectedStop(bool value);        // the controller clears a handled raise
    float rate() const;
    bool userDidPause() const { return m_userDidPause; }
    void setUserDidPause(bool value) { m_userDidPause = value; }
    bool hasStartedPlaying() const { return m_hasStartedPlaying; }
    bool hasTriedSoftwareDecode() const { return m_hasTriedSoftwareDecode; }
    QUrl currentURL() const { return m_currentURL; }
    int trackRefreshAttempts() const { return m_trackRefreshAttempts; }
    bool isTrackRefreshRunning() const;

    // --- direct queries of the media player ------------------------------
    // The URL of the media set on the player (none without media).
    QUrl mediaURL() const;
    qint64 playerTime() const;    // ms, -1 without media
    qint64 mediaLength() const;   // ms, 0 when unknown
    bool playerIsPlaying() const;
    bool hasVideoOutput() const;
    // The media declares at least one video stream.
    bool mediaHasVideoTrack() const;

    // Finishes a libVLC start left to the background, waiting for it if
    // need be; does nothing otherwise.
    void ensureEngine();

    // For casting and recording: the raw engine objects (owned here; never
    // release them). Null when created without an engine, or before
    // ensureEngine() when it starts in the background.
    libvlc_instance_t *instance() const { return m_instance; }
    libvlc_media_player_t *player() const { return m_player; }
    // The ordered worker for blocking libVLC calls (stop, release) of players
    // made on this instance. Null when created without an engine.
    VlcWorker *worker() const { return m_worker.get(); }
    // Casting: play to a renderer (null: back to local output).
    void setRenderer(libvlc_renderer_item_t *renderer);

    VideoSurface *videoSurface() const { return m_surface.get(); }
    QString videoPlace() const;

    // --- helpers -------------------------------------------------------
    static StreamType classify(const QUrl &url);
    // The catch-up tests of the classification, on lowercased URL text.
    static bool classifyCatchupURL(const QString &lowercasedUrl);
    static QString describe(StreamType type); // "Live", "Catchup", "VOD"
    // Media options of a class, in the order they are given to libVLC.
    static QStringList mediaOptions(StreamType type, const QUrl &url);
    static QStringList softwareDecodingOptions();
    // The instance options (before any extra arguments).
    static QStringList instanceArguments();
    // Stream schemes the player opens: http(s), rtsp, rtmp(s), rtp, udp,
    // mms(h), and file for local files. `reason` says why another is refused.
    static bool isAllowedStreamUrl(const QUrl &url, QString *reason = nullptr);
    // "mm:ss" below one hour, "h:mm:ss" from one hour on.
    Q_INVOKABLE static QString formatPlaybackTime(int ms);
    // Language code guessed from a track name: whole words and ISO 639 codes,
    // "unk" when none matches.
    static QString languageCode(const QString &trackName);

signals:
    void isPlayingChanged();
    void isLoadingChanged();
    void errorChanged();
    void currentTimeChanged();
    void durationChanged();
    void positionChanged();
    void volumeChanged();
    void isMutedChanged();
    void audioTracksChanged();
    void subtitleTracksChanged();
    void currentAudioTrackIndexChanged();
    void currentSubtitleTrackIndexChanged();
    void embeddedSubtitleTracksChanged();
    void hasEmbeddedSubtitlesChanged();
    void isVODChanged();
    void isSeekableChanged();
    void streamTypeChanged();
    void unexpectedStopChanged();
    void rateChanged();
    void currentURLChanged();
    void videoPlaceChanged();

    // Each raise of `unexpectedStop` (also when it was already true).
    void unexpectedStopRaised();
    // A VOD media played to its end (no reconnect wanted).
    void playbackCompleted();
    // Every libVLC state the player handled, in order.
    void mediaStateChanged(kalvane::SharedVLCPlayer::MediaState state);
    // The media was reloaded once without hardware decoding.
    void softwareDecodingRetried();

protected:
    // For fakes and the event handlers: publish one field.
    void publishPlaying(bool value);
    void publishError(const QString &text);
    void publishTime(int currentTimeMs, int durationMs, float position);
    void publishSeekable(bool seekable);
    void publishAudioTracks(const QList<TrackInfo> &tracks, int current);
    void publishSubtitleTracks(const QList<TrackInfo> &tracks, int current);
    void publishEmbeddedSubtitles(const QList<SubtitleTrack> &tracks);
    void raiseUnexpectedStop();

    // The reactions to libVLC events (main thread).
    void handleStateChange(MediaState state);
    void handleTimeChange();

private:
    struct EventBridge;
    void createEngine();
    void finishEngine();
    bool m_engineStarted = false;
    std::unique_ptr<QThread> m_engineStart;
    // On the worker, after the previous media stopped: the new media, then
    // play after the start delay.
    void loadMedia(const QUrl &url, bool muted, double volumeFraction, quint64 generation);
    void startPlayback(quint64 generation);
    // Makes the media and hands it to the player; false if none could be made.
    bool setMedia(const QUrl &url, const QStringList &options);
    void setMediaAndPlay(const QUrl &url, const QStringList &options);
    void stopTrackRefresh();
    void trackRefreshTick();
    void finalVideoCheck();
    QString text(const QString &key) const;
    QString textWithNumber(const QString &key, int number) const;
    void releaseSleepAssertion(bool onlyOutsideFullscreen);
    bool inFullscreen() const;
    QList<TrackInfo> buildTrackList(bool audio, bool withDisableEntry) const;
    void setVolumeOnEngine(int volume);

    Options m_options;
    libvlc_instance_t *m_instance = nullptr;
    libvlc_media_player_t *m_player = nullptr;
    std::unique_ptr<VideoSurface> m_surface;
    std::unique_ptr<VlcWorker> m_worker;
    std::unique_ptr<EventBridge> m_events;
    QTimer *m_trackRefreshTimer = nullptr;

    bool m_isPlaying = false;
    bool m_isLoading = false;
    QString m_error;
    int m_currentTime = 0;
    int m_duration = 0;
    float m_position = 0;
    int m_volume = 100;
    bool m_isMuted = false;
    QList<TrackInfo> m_audioTracks;
    QList<TrackInfo> m_subtitleTracks;
    int m_currentAudioTrackIndex = -1;
    int m_currentSubtitleTrackIndex = -1;
    QList<SubtitleTrack> m_embeddedSubtitleTracks;
    bool m_hasEmbeddedSubtitles = false;
    bool m_isVOD = false;
    bool m_isSeekable = false;
    bool m_unexpectedStop = false;
    bool m_hasStartedPlaying = false;
    int m_trackRefreshAttempts = 0;
    bool m_userDidPause = false;
    bool m_userDidStop = false;
    QUrl m_currentURL;
    bool m_hasTriedSoftwareDecode = false;
    bool m_isIntentionalRestart = false;
    // The media reached its end; libVLC's Stopped that follows is no new break.
    bool m_mediaEnded = false;
    int m_previousVolume = 100;
    // Rises with every play and stop; deferred steps of an older one do
    // nothing. Read on the worker too, where a start runs.
    std::atomic<quint64> m_generation{0};
    // Read on the worker too, where a start loads its media.
    std::atomic<StreamType> m_streamType{StreamType::live};
    // Stops running on the worker: libVLC queries would wait for them, so
    // the main thread leaves the player alone meanwhile.
    std::shared_ptr<std::atomic<int>> m_stopsInFlight = std::make_shared<std::atomic<int>>(0);
    bool stopping() const { return m_stopsInFlight->load() > 0; }
    void stopOnWorker(std::function<void()> then = {});
};

} // namespace kalvane

Q_DECLARE_METATYPE(kalvane::SharedVLCPlayer::StreamType)

/*
 * Builds the playback controller, wires its timers and signals, and holds the state that the user
 * interface reads. In the built-in mode a repeating timer copies the engine's playing flag, times
 * and error into members and announces what changed; a new engine error on a channel also starts
 * the reconnect path. Audio tracks arrive by queued engine signals, and a track the user picks
 * goes back to the engine. The player mode is loaded from and saved to the settings store, and a
 * mode switch stops playback before the current channel is played again.
 */
#include "playback/PlayerViewModel.h"

#include "app/Clock.h"
#include "app/NotificationCenter.h"
#include "app/SettingsStore.h"
#include "model/Error.h"
#include "playback/ExternalPlayerService.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackSource.h"
#include "playback/SharedVLCPlayer.h"
#include "providers/http/UrlHelpers.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <exception>

#include "playback/PlayerViewModelDetail.h"

Q_LOGGING_CATEGORY(lcPlayer, "kalvane.playback.player", QtWarningMsg)

namespace kalvane {

using namespace player_detail;

namespace {

PlayerViewModel *g_shared = nullptr;

} // namespace

// Works through pointers into the copy, so this object stays as it was. The two counts,
// startCheckCount and frozenThreshold, are not times and keep their values; a new duration has to
// be added to the list or it will not scale.
PlayerTimings PlayerTimings::scaled(double f) const
{
    PlayerTimings t = *this;
    for (int *ms : {&t.playDebounceMs, &t.minSwitchIntervalMs, &t.switchReplayDelayMs,
                    &t.startCheckIntervalMs, &t.audioRefreshDelayMs, &t.startConfirmDelayMs,
                    &t.watchdogTickMs, &t.reconnectSpacingMs, &t.reconnectUnitMs,
                    &t.vodReconnectUnitMs, &t.vodCheckDelayMs, &t.syncIntervalMs,
                    &t.endObserverTickMs, &t.autoplayTickMs, &t.nextEpisodeDelayMs,
                    &t.progressTickMs, &t.durationRetryMs, &t.durationFinalRetryMs,
                    &t.platformObserveMs, &t.subtitleClockMs, &t.subtitleLookupDelayMs,
                    &t.resumeSeekDelayMs})
        *ms = scaledMs(*ms, f);
    return t;
}

// ---------------------------------------------------------------------------
// Creation

PlayerViewModel::PlayerViewModel(Dependencies deps, QObject *parent)
    : QObject(parent), m_engine(deps.engine), m_source(deps.source), m_progress(deps.progress),
      m_external(deps.external ? deps.external : ExternalPlayerService::shared()),
      m_store(deps.store), m_clock(deps.clock ? deps.clock : Clock::system()),
      m_platformFactory(std::move(deps.platformFactory)), m_t(deps.timings),
      m_subtitles(deps.subtitles), m_subtitleFallbackRoots(deps.subtitleFallbackRoots)
{
    Q_ASSERT(m_engine);
    if (!m_platformFactory) {
        const int interval = m_t.platformObserveMs;
        m_platformFactory = [interval](PlayerViewModel &) { return std::make_unique<QtPlatformPlayer>(interval); };
    }

    m_reconnectTimer.setSingleShot(true);
    m_resumeSeekTimer.setSingleShot(true);
    m_resumeSeekTimer.setInterval(m_t.resumeSeekDelayMs);
    connect(&m_resumeSeekTimer, &QTimer::timeout, this, [this] { seek(m_resumeSeekPosition); });
    m_watchdogTimer.setInterval(m_t.watchdogTickMs);
    m_autoplayTimer.setInterval(m_t.autoplayTickMs);
    m_positionObserverTimer.setInterval(m_t.endObserverTickMs);
    m_startCheckTimer.setInterval(m_t.startCheckIntervalMs);
    m_syncTimer.setInterval(m_t.syncIntervalMs);
    m_updateTimer.setInterval(m_t.progressTickMs);
    connect(&m_watchdogTimer, &QTimer::timeout, this, &PlayerViewModel::watchdogTick);
    connect(&m_autoplayTimer, &QTimer::timeout, this, &PlayerViewModel::autoplayTick);
    connect(&m_positionObserverTimer, &QTimer::timeout, this, &PlayerViewModel::endObserverTick);
    connect(&m_startCheckTimer, &QTimer::timeout, this, &PlayerViewModel::startCheckTick);
    connect(&m_syncTimer, &QTimer::timeout, this, &PlayerViewModel::syncFromSharedPlayer);
    connect(&m_updateTimer, &QTimer::timeout, this, &PlayerViewModel::trackingTick);
    // A reconnect is for the channel it was planned for. If another channel, or none, is current
    // when the wait ends, the ids differ and the attempt is dropped. Two empty ids compare equal,
    // which is why the copy is tested again further down.
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        const std::optional<Channel> copy = m_reconnectChannel;
        const std::optional<QUuid> currentId = m_currentChannel ? std::optional(m_currentChannel->id) : std::nullopt;
        const std::optional<QUuid> copyId = copy ? std::optional(copy->id) : std::nullopt;
        if (currentId != copyId) {
            m_isReconnecting = false;
            return;
        }
        if (!m_isReconnecting || !copy)
            return;
        m_isReconnecting = false;
        replayChannel(*copy);
    });

    // shownError depends on the error, on what is loaded and on whether it plays, so a change of
    // one of the three announces it, even if its text stays the same.
    for (auto change : {&PlayerViewModel::errorChanged, &PlayerViewModel::mediaChanged,
                        &PlayerViewModel::playbackStateChanged})
        connect(this, change, this, &PlayerViewModel::shownErrorChanged);

    loadPlayerMode();
    connect(NotificationCenter::instance(), &NotificationCenter::posted, this,
            [this](const QString &name) {
                if (name == QLatin1String("playerSettingsChanged"))
                    loadPlayerMode();
            });
    m_syncTimer.start();

    setupSubtitleBindings();
    setupURLObservers();

    // Queued connections run the handlers from the event loop, after the engine's emitting call,
    // so they read the engine's state at that later moment.
    connect(m_engine, &PlaybackEngine::audioTracksChanged, this,
            &PlayerViewModel::updateAudioTracks, Qt::QueuedConnection);
    connect(m_engine, &PlaybackEngine::currentAudioTrackIndexChanged, this, [this] {
        const int id = m_engine->currentAudioTrackIndex();
        if (assign(m_currentAudioTrackIndex, id))
            emit audioTracksChanged();
        updateCurrentAudioTrackIndex(id);
    }, Qt::QueuedConnection);
    connect(m_engine, &PlaybackEngine::unexpectedStop, this,
            &PlayerViewModel::handleUnexpectedStop, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &PlayerViewModel::updateAudioTracks, Qt::QueuedConnection);

    if (m_source) {
        connect(m_source, &PlaybackSource::liveChannelsChanged, this,
                [this] { setZapAll(m_source->liveChannels()); });
        connect(m_source, &PlaybackSource::currentSourceChanged, this, [this] {
            m_filteredChannels.clear();
            m_browsingCategory.clear();
            m_currentCategoryChannels.reset();
            emit zapListsChanged();
        });
        m_allChannels = m_source->liveChannels();
    }
    setupTrackBindings();
}

PlayerViewModel::~PlayerViewModel()
{
    if (g_shared == this)
        g_shared = nullptr;
    removeAVPlayer();
}

PlayerViewModel *PlayerViewModel::shared()
{
    return g_shared;
}

void PlayerViewModel::setShared(PlayerViewModel *controller)
{
    g_shared = controller;
}

bool PlayerViewModel::elapsedAtLeast(const QDateTime &since, int ms) const
{
    // A time never set counts as long ago, so the first request passes. With 1000 ms, 999 ms is
    // too early and exactly 1000 is enough.
    return !since.isValid() || since.msecsTo(m_clock->now()) >= ms;
}

// ---------------------------------------------------------------------------
// Published state helpers

QString PlayerViewModel::currentChannelIdText() const
{
    return m_currentChannelId ? uuidText(*m_currentChannelId) : QString();
}

QString PlayerViewModel::shownError() const
{
    // The error itself is kept while something plays; it is only hidden. With neither a channel
    // name nor an address nothing was asked for, so it stays hidden as well.
    if (!m_error || m_isPlaying || (!m_currentChannelName && !m_currentURL))
        return QString();
    return *m_error;
}

QStringList PlayerViewModel::playerModeTexts()
{
    QStringList out;
    for (PlayerMode m : allPlayerModes())
        out << rawValue(m);
    return out;
}

QVariantList PlayerViewModel::audioTrackList() const
{
    QVariantList out;
    for (const AudioTrack &t : m_audioTracks) {
        out << QVariantMap{{QStringLiteral("id"), t.id},
                           {QStringLiteral("name"), t.name},
                           {QStringLiteral("languageCode"), t.languageCode.value_or(QString())},
                           {QStringLiteral("language"), t.language}};
    }
    return out;
}

void PlayerViewModel::setPlaying(bool v)
{
    // assign reports whether the value differed; the signal is tied to that, so setting the same
    // value again is silent. The four setters after this one work the same way.
    if (assign(m_isPlaying, v))
        emit playbackStateChanged();
}

void PlayerViewModel::setLoading(bool v)
{
    if (assign(m_isLoading, v))
        emit playbackStateChanged();
}

void PlayerViewModel::setCurrentTime(double v)
{
    if (assign(m_currentTime, v))
        emit playbackStateChanged();
}

void PlayerViewModel::setDuration(double v)
{
    if (assign(m_duration, v))
        emit playbackStateChanged();
}

void PlayerViewModel::setError(const std::optional<QString> &v)
{
    if (assign(m_error, v))
        emit errorChanged();
}

void PlayerViewModel::setChannel(const std::optional<Channel> &channel)
{
    // All four fields are set before the first signal, so listeners never see the id of one
    // channel with the name of another. channelAssigned comes after mediaChanged and is left out
    // when the channel is cleared.
    m_currentChannel = channel;
    m_currentChannelId = channel ? std::optional(channel->id) : std::nullopt;
    m_currentChannelName = channel ? std::optional(channel->name) : std::nullopt;
    m_currentChannelGroup = channel ? std::optional(channel->category) : std::nullopt;
    emit mediaChanged();
    if (channel)
        emit channelAssigned();
}

void PlayerViewModel::setPendingResume(const std::optional<MovieProgress> &p)
{
    if (assign(m_pendingResume, p))
        emit pendingResumeChanged();
}

void PlayerViewModel::setVolume(double volume)
{
    // Clamped before the comparison: 1.4 while the volume is 1.0 changes nothing and raises no
    // signal.
    if (assign(m_volume, std::clamp(volume, 0.0, 1.0)))
        emit volumeChanged();
}

void PlayerViewModel::setPlatformVideoSink(QVideoSink *sink)
{
    m_platformSink = sink;
    if (m_platformPlayer)
        m_platformPlayer->setVideoSink(sink);
}

void PlayerViewModel::setMuted(bool muted)
{
    if (assign(m_isMuted, muted))
        emit volumeChanged();
}

// ---------------------------------------------------------------------------
// Player mode

void PlayerViewModel::loadPlayerMode()
{
    if (!m_store)
        return;
    const auto text = m_store->stringValue(kPlayerModeKey);
    if (!text)
        return;
    const auto mode = playerModeFromRawValue(*text);
    if (!mode)
        return;
    // This mode is not kept as a stored choice: it becomes internalLibVLC and is written back, so
    // later loads find the replacement.
    if (*mode == PlayerMode::internalAVPlayer) {
        m_playerMode = PlayerMode::internalLibVLC;
        emit playerModeChanged();
        savePlayerMode();
        return;
    }
    m_playerMode = *mode;
    emit playerModeChanged();
}

void PlayerViewModel::savePlayerMode()
{
    if (m_store)
        m_store->setValue(kPlayerModeKey, rawValue(m_playerMode));
}

void PlayerViewModel::switchPlayerMode(const QString &rawMode)
{
    if (const auto mode = playerModeFromRawValue(rawMode))
        switchPlayerMode(*mode);
}

void PlayerViewModel::switchPlayerMode(PlayerMode mode)
{
    // A switch within the interval is dropped, not postponed, and does not restart the interval.
    if (!elapsedAtLeast(m_lastPlayerSwitch, m_t.minSwitchIntervalMs))
        return;
    m_lastPlayerSwitch = m_clock->now();
    // Tested before m_playerMode changes, since the old mode tells whether the engine is the one
    // to stop.
    if (m_playerMode == PlayerMode::internalLibVLC)
        m_engine->stop();
    m_playerMode = mode;
    emit playerModeChanged();
    savePlayerMode();
    if (!m_currentChannel)
        return;
    const Channel copy = *m_currentChannel;
    stopNonVLC();
    setPlaying(false);
    // The copy is captured by value because the current channel can change during the delay; with
    // this as context the call is dropped if the controller is destroyed.
    QTimer::singleShot(m_t.switchReplayDelayMs, this, [this, copy] { playChannel(copy); });
}

bool PlayerViewModel::isAVPlayerCompatible(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded).toLower();
    if (text.contains(QLatin1String("rtsp://")) || text.contains(QLatin1String("rtmp://"))
        || text.contains(QLatin1String("udp://")) || text.contains(QLatin1String(".m3u8")))
        return false;
    // Only a local file passes: film.mp4 on disk gives true, the same name over HTTP false. The
    // test looks at the end of the text, so something after the suffix gives false too.
    if (text.endsWith(QLatin1String(".mp4")) || text.endsWith(QLatin1String(".mov")))
        return url.isLocalFile();
    return false;
}

// ---------------------------------------------------------------------------
// State copy and audio tracks

void PlayerViewModel::syncFromSharedPlayer()
{
    if (m_playerMode != PlayerMode::internalLibVLC)
        return;
    const bool startedPlaying = !m_isPlaying && m_engine->isPlaying();
    bool changed = assign(m_isPlaying, m_engine->isPlaying());
    changed |= assign(m_isLoading, m_engine->isLoading());
    const double t = double(m_engine->currentTimeMs()) / 1000.0;
    // Small steps are held back to spare listeners: from 10.0 s, a clock of 10.4 changes nothing
    // and 10.6 is taken. A jump backwards counts in the same way.
    if (std::abs(m_currentTime - t) > 0.5) {
        m_currentTime = t;
        changed = true;
    }
    if (m_engine->durationMs() > 0) {
        const double d = double(m_engine->durationMs()) / 1000.0;
        if (std::abs(m_duration - d) > 0.5) {
            m_duration = d;
            changed = true;
        }
    }
    if (changed)
        emit playbackStateChanged();
    // The stream plays after all: an earlier failure of it is over.
    if (startedPlaying && !m_engine->error())
        setError(std::nullopt);
    // Each new text of the engine once; compared with the engine's last text,
    // not with `error`, which the controller's own messages (the give-up of
    // a reconnect series) replace.
    const std::optional<QString> engineError = m_engine->error();
    if (engineError != m_lastEngineError) {
        // Stored even when empty, so the same text after a spell without error counts as new.
        m_lastEngineError = engineError;
        if (engineError) {
            setError(engineError);
            if (m_currentChannel)
                attemptReconnect();
        }
    }
    // streamRecovered stands first in the test, so it runs on every tick that gets here, even with
    // no attempts counted. The count survives until it reports true, so a stream that starts and
    // drops again carries on its series.
    if (streamRecovered() && m_reconnectAttempts > 0)
        m_reconnectAttempts = 0;
    applyPendingStart();
}

std::optional<QString> PlayerViewModel::audioLanguageCode(const QString &name)
{
    // Whole words only, as for subtitle tracks: "Bengali" holds "eng" and
    // "Default" starts with "de", and neither is English or German.
    const QString code = SharedVLCPlayer::languageCode(name);
    if (code == QLatin1String("unk"))
        return std::nullopt;
    return code;
}

void PlayerViewModel::updateAudioTracks()
{
    QList<AudioTrack> list;
    for (const TrackInfo &info : m_engine->audioTracks()) {
        AudioTrack track;
        track.id = info.id;
        track.name = info.name;
        track.languageCode = audioLanguageCode(info.name);
        // The track's own name stands until a locale is found; QLocale answers an unknown code
        // with the C locale, which would be no use as a label.
        track.language = info.name;
        if (track.languageCode) {
            const QLocale locale(*track.languageCode);
            if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage)
                track.language = QLocale::languageToString(locale.language());
        }
        list.append(track);
    }
    m_audioTracks = list;
    // A default is chosen only while no track is current, and entries with id -1 are skipped: ids
    // -1, 1, 2 give 1. The engine is not told; this only fills the controller's own record.
    if (!list.isEmpty() && !m_currentAudioTrack) {
        const auto it = std::find_if(list.begin(), list.end(), [](const AudioTrack &t) { return t.id != -1; });
        if (it != list.end()) {
            m_currentAudioTrack = *it;
            m_currentAudioTrackIndex = it->id;
        }
    }
    emit audioTracksChanged();
}

void PlayerViewModel::updateCurrentAudioTrackIndex(int id)
{
    const auto it = std::find_if(m_audioTracks.begin(), m_audioTracks.end(),
                                 [id](const AudioTrack &t) { return t.id == id; });
    // An id that is neither in the list nor -1 leaves the current track alone; the list may simply
    // not have caught up.
    if (it != m_audioTracks.end()) {
        m_currentAudioTrack = *it;
        emit audioTracksChanged();
    } else if (id == -1) {
        m_currentAudioTrack.reset();
        emit audioTracksChanged();
    }
}

void PlayerViewModel::selectAudioTrack(int id)
{
    const auto it = std::find_if(m_audioTracks.begin(), m_audioTracks.end(),
                                 [id](const AudioTrack &t) { return t.id == id; });
    if (it != m_audioTracks.end()) {
        // The record is set before the engine is called, so a queued index signal that follows
        // with this id finds the same value and does not count as a change.
        m_currentAudioTrack = *it;
        m_currentAudioTrackIndex = id;
        emit audioTracksChanged();
        m_engine->selectAudioTrack(id);
    } else if (id == -1) {
        // -1 deselects without needing an entry in the list; other unknown ids reach neither the
        // record nor the engine.
        m_currentAudioTrack.reset();
        m_currentAudioTrackIndex = -1;
        emit audioTracksChanged();
        m_engine->selectAudioTrack(-1);
    }
}


} // namespace kalvane

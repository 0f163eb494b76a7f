/*
 * Starts live channels, hands addresses to the built-in, platform or external player, and
 * supervises what runs. A channel start asks m_source for the address in a coroutine, and
 * processStreamURL() picks the player by mode; on-demand addresses come in through startByMode().
 * Starting one player stops the others, and m_active names the one in use. Answers overtaken by a
 * later start or stop are dropped by comparing m_requestGeneration. A watchdog looks for a channel
 * that stands still, and a start check for a built-in playback that never begins. The limit on
 * restarts depends on m_reconnectAttempts surviving a replay.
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
#include "providers/http/UrlHelpers.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <exception>

#include "playback/PlayerViewModelDetail.h"
#include "app/LanguageManager.h"

namespace kalvane {

using namespace player_detail;

// ---------------------------------------------------------------------------
// Channels

void PlayerViewModel::playChannel(const Channel &channel)
{
    if (m_isPlayingCatchup) {
        m_isPlayingCatchup = false;
        m_catchupProgram.reset();
        emit mediaChanged();
    }
    m_engine->setStreamClass(PlaybackEngine::StreamClass::live);

    if (!elapsedAtLeast(m_lastPlayTime, m_t.playDebounceMs))
        return;
    m_lastPlayTime = m_clock->now();
    if (m_isStartingPlayer)
        return;
    // Choosing the channel that already plays changes nothing; if it is paused or has failed, the
    // start goes on.
    if (m_currentChannelId == channel.id && m_isPlaying)
        return;

    m_resumeSeekTimer.stop();
    // A fresh choice gets the full number of reconnects. replayChannel() leaves the count alone.
    resetReconnectState();
    cancelStartCheck();
    m_engine->setLoading(false);
    setChannel(channel);
    setError(std::nullopt);
    setLoading(true);
    m_isStartingPlayer = true;
    runChannelStart(channel, false);
}

void PlayerViewModel::playChannelById(const QString &id)
{
    const auto uuid = uuidFromText(id);
    if (!uuid)
        return;
    for (const Channel &c : std::as_const(m_allChannels)) {
        if (c.id == *uuid) {
            playChannel(c);
            return;
        }
    }
}

// Starts a channel again without the waiting period and the m_isStartingPlayer test of
// playChannel(). It does not reset the reconnect count, and passes replay as true so that the
// platform and external starts keep it too; retry() resets it beforehand.
void PlayerViewModel::replayChannel(const Channel &channel)
{
    // The address that just failed is not handed out again (a portal's
    // links are kept for minutes).
    if (m_source)
        m_source->forgetStreamURL(channel);
    m_resumeSeekTimer.stop();
    cancelStartCheck();
    m_engine->setLoading(false);
    setChannel(channel);
    setError(std::nullopt);
    setLoading(true);
    m_isStartingPlayer = true;
    runChannelStart(channel, true);
}

QCoro::Task<> PlayerViewModel::runChannelStart(Channel channel, bool replay)
{
    QPointer<PlayerViewModel> self(this);
    // Raising the number makes any address request still waiting obsolete, so of two quick starts
    // only the later one reaches a player.
    const quint64 request = ++m_requestGeneration;
    const SourceURL asked =
        co_await askSource(m_source, [&](PlaybackSource &source) { return source.streamURL(channel); });
    if (!self || request != m_requestGeneration)
        co_return;
    if (asked.failure) {
        // This order matters: when the attempts are used up, attemptReconnect() sets the final
        // message, which abandonStart() would overwrite if it came second.
        abandonStart(describe(asked.failure));
        attemptReconnect();
        co_return;
    }
    processStreamURL(asked.url, channel, replay);
}

void PlayerViewModel::processStreamURL(const QUrl &url, const Channel &channel, bool replay)
{
    m_currentURL = url;
    emit mediaChanged();
    qCDebug(lcPlayer) << "▶️ channel" << channel.name << redactUrl(url);
    switch (m_playerMode) {
    case PlayerMode::internalLibVLC:
        startInternalLibVLC(url, channel);
        break;
    case PlayerMode::internalAVPlayer:
        startAVPlayer(url, replay);
        break;
    case PlayerMode::externalVLC:
        startExternalPlayer(url, replay);
        break;
    case PlayerMode::automatic:
        if (isAVPlayerCompatible(url))
            startAVPlayer(url, replay);
        else
            startInternalLibVLC(url, channel);
        break;
    }
    // The watchdog comes last. It reads m_active to leave out the external program, and a platform
    // or external start can go through resetReconnectState(), which would stop a watchdog started
    // earlier.
    m_isStartingPlayer = false;
    startWatchdog();
}

// Common end of a start that got no address. If the flag stayed set, playChannel(), playMovie(),
// playEpisode() and resume() would refuse until the next stop().
void PlayerViewModel::abandonStart(const QString &message)
{
    setError(message);
    setLoading(false);
    m_isStartingPlayer = false;
}

void PlayerViewModel::startOnDemand(const QUrl &url)
{
    m_currentURL = url;
    emit mediaChanged();
    startByMode(url);
    m_isStartingPlayer = false;
}

void PlayerViewModel::startByMode(const QUrl &url)
{
    switch (m_playerMode) {
    case PlayerMode::internalLibVLC:
        startInternalLibVLC(url, std::nullopt);
        break;
    case PlayerMode::internalAVPlayer:
        startAVPlayer(url);
        break;
    case PlayerMode::externalVLC:
        startExternalPlayer(url);
        break;
    case PlayerMode::automatic:
        if (isAVPlayerCompatible(url))
            startAVPlayer(url);
        else
            startInternalLibVLC(url, std::nullopt);
        break;
    }
}

void PlayerViewModel::startInternalLibVLC(const QUrl &url, const std::optional<Channel> &channel)
{
    removeAVPlayer();
    // Only one engine plays at a time.
    if (m_external)
        m_external->stop();
    m_active = ActiveEngine::builtIn;
    m_currentURL = url;
    if (channel)
        setChannel(channel);
    else
        emit mediaChanged();
    setError(std::nullopt);
    setLoading(true);
    m_engine->play(url, m_isMuted, m_volume);
    startPostPlayWatchdog();
    // Only the latest start refreshes the audio tracks; the delayed call of an earlier one finds
    // the number changed.
    const int generation = ++m_startGeneration;
    QTimer::singleShot(m_t.audioRefreshDelayMs, this, [this, generation] {
        if (generation == m_startGeneration)
            m_engine->refreshAudioTracks();
    });
    QTimer::singleShot(m_t.startConfirmDelayMs, this, [this] {
        if (m_engine->isPlaying() || m_engine->hasVideoOutput())
            setError(std::nullopt);
        // Playing alone does not clear the count: streamRecovered() also wants the time to have
        // moved on by a second.
        if (streamRecovered())
            m_reconnectAttempts = 0;
    });
}

void PlayerViewModel::startExternalPlayer(const QUrl &url, bool keepReconnectSeries)
{
    stopNonVLC(!keepReconnectSeries);
    // The engine may be busy without being the active one, for instance while still loading, so
    // its own state is asked as well.
    if (m_active == ActiveEngine::builtIn || m_engine->isPlaying() || m_engine->isLoading())
        m_engine->stop();
    m_active = ActiveEngine::external;
    setPendingResume(std::nullopt);
    if (m_external && !m_external->launch(url)) {
        m_active = ActiveEngine::none;
        setError(L(QStringLiteral("error.playback.unsupported_address")));
        setPlaying(false);
        setLoading(false);
        return;
    }
    setPlaying(true);
    setLoading(false);
}

bool PlayerViewModel::canRetry() const
{
    return m_error && !m_isPlaying && !m_isStartingPlayer && (m_currentChannel || m_currentURL);
}

bool PlayerViewModel::retry()
{
    if (!canRetry())
        return false;
    qCDebug(lcPlayer) << "▶️ retry after an error";
    if (m_currentChannel) {
        // A copy, since replayChannel() sets m_currentChannel anew while still using its argument.
        // The address below is copied for the same reason: the start writes to m_currentURL.
        const Channel channel = *m_currentChannel;
        resetReconnectState();
        replayChannel(channel);
        return true;
    }
    const QUrl url = *m_currentURL;
    setError(std::nullopt);
    setLoading(true);
    // While this flag is set, handleUnexpectedStop() would not reconnect if the new start broke
    // off as well.
    m_isReconnecting = false;
    startByMode(url);
    return true;
}

void PlayerViewModel::togglePlayPause()
{
    // After an error, Play starts the stream again.
    if (retry())
        return;
    // The engine that actually plays decides, also in the automatic mode.
    if (m_active == ActiveEngine::builtIn
        && (m_playerMode == PlayerMode::internalLibVLC || m_playerMode == PlayerMode::automatic)) {
        // The engine itself is asked, not m_isPlaying. In automatic mode m_isPlaying is then
        // brought into line here; the platform player further down goes by m_isPlaying instead.
        if (m_engine->playerIsPlaying())
            m_engine->pauseByUser();
        else
            m_engine->resumeByUser();
        if (m_playerMode == PlayerMode::automatic)
            setPlaying(m_engine->playerIsPlaying());
        return;
    }
    if (m_active == ActiveEngine::platform && m_platformPlayer) {
        if (m_isPlaying)
            m_platformPlayer->pause();
        else
            m_platformPlayer->play();
        setPlaying(!m_isPlaying);
        return;
    }
    if (m_playerMode == PlayerMode::internalLibVLC) {
        if (m_engine->playerIsPlaying())
            m_engine->pauseByUser();
        else
            m_engine->resumeByUser();
    }
}

void PlayerViewModel::stop()
{
    // A resume seek still waiting belongs to what is stopping now.
    m_resumeSeekTimer.stop();
    // A start still waiting for its address ends here too.
    ++m_requestGeneration;
    m_isStartingPlayer = false;
    // Reads the episode index and list, so it has to run before they are cleared further down.
    cancelAutoplay();
    m_positionObserverTimer.stop();
    m_updateTimer.stop();
    ++m_trackingGeneration;
    cancelStartCheck();

    // Last chance to save: key, time, length and title are all cleared below. Ten seconds or less
    // is not worth a point, as offerResume() would not offer it.
    if (m_currentMovieProgressKey && m_currentTime > 10 && m_duration > 0 && m_progress) {
        m_progress->saveProgress(*m_currentMovieProgressKey, m_currentMovieTitle.value_or(QString()),
                                 m_currentTime, m_duration, m_currentMoviePosterURL, m_currentURL,
                                 m_currentItemId, m_currentItemCategory, currentSeriesRef());
    }

    resetReconnectState();
    m_isPlayingCatchup = false;
    m_catchupProgram.reset();
    m_engine->setStreamClass(PlaybackEngine::StreamClass::live);
    // Every engine stops, whatever the mode.
    m_engine->stop();
    stopNonVLC();
    m_active = ActiveEngine::none;
    m_pendingStartAt.reset();

    m_currentURL.reset();
    m_currentTime = 0;
    m_duration = 0;
    m_isPlaying = false;
    m_isLoading = false;
    m_currentChannel.reset();
    m_currentChannelId.reset();
    m_currentChannelName.reset();
    m_currentChannelGroup.reset();
    m_currentMovieTitle.reset();
    m_currentMovieId.reset();
    m_currentMovieProgressKey.reset();
    m_earlierProgressKey.reset();
    m_currentMoviePosterURL.reset();
    m_currentItemId.reset();
    m_currentItemCategory.reset();
    m_currentSeriesTitle.reset();
    m_currentEpisodeTitle.reset();
    m_audioTracks.clear();
    m_currentAudioTrack.reset();
    m_currentAudioTrackIndex = -1;
    m_nextEpisodeTitle.reset();
    m_currentEpisodeIndex.reset();
    m_currentSeriesEpisodes.clear();
    m_lastSaveBucket = -1;
    emit playbackStateChanged();
    emit mediaChanged();
    emit audioTracksChanged();
}

// ---------------------------------------------------------------------------
// Platform player

void PlayerViewModel::startAVPlayer(const QUrl &url, bool keepReconnectSeries)
{
    stopNonVLC(!keepReconnectSeries);
    // Only one engine plays at a time.
    if (m_active == ActiveEngine::builtIn || m_engine->isPlaying() || m_engine->isLoading())
        m_engine->stop();
    m_platformPlayer = m_platformFactory(*this);
    // Minus one means that no time has been reported yet, so the first report does not count as
    // progress.
    m_lastPlatformTime = -1;
    m_platformDuration = 0;
    PlatformPlayer *player = m_platformPlayer.get();
    connect(player, &PlatformPlayer::timeObserved, this, &PlayerViewModel::onPlatformTime);
    // Queued, because both slots can start another player and remove this one, which should not
    // happen inside the player's own signal.
    connect(player, &PlatformPlayer::finished, this, &PlayerViewModel::playerDidFinishPlaying,
            Qt::QueuedConnection);
    connect(player, &PlatformPlayer::failed, this, &PlayerViewModel::playerFailedToPlay,
            Qt::QueuedConnection);
    m_active = ActiveEngine::platform;
    player->setVideoSink(m_platformSink);
    player->start(url, m_isMuted ? 0.0 : m_volume);
    setPlaying(true);
    setLoading(false);
}

void PlayerViewModel::onPlatformTime(double seconds, double duration)
{
    // Two reports more than 0.2 seconds apart show a moving picture: 12.0 to 12.5 ends the
    // reconnect series, 12.0 to 12.1 does not.
    if (m_lastPlatformTime >= 0 && seconds > m_lastPlatformTime + 0.2 && m_reconnectAttempts > 0)
        m_reconnectAttempts = 0; // it plays again
    m_lastPlatformTime = seconds;
    setCurrentTime(seconds);
    feedSubtitleClock(seconds);
    // An infinite, NaN or zero length is ignored and the last good one stays. The length is set
    // before applyPendingStart(), which waits for it.
    if (std::isfinite(duration) && duration > 0) {
        m_platformDuration = duration;
        setDuration(duration);
    }
    applyPendingStart();
}

void PlayerViewModel::playerDidFinishPlaying()
{
    setPlaying(false);
    if (m_currentChannel)
        attemptReconnect();
}

void PlayerViewModel::playerFailedToPlay()
{
    setError(playbackFailedText());
    setLoading(false);
    setPlaying(false);
    // With the platform player as the chosen mode, a channel gets a second try on the built-in
    // engine, whose start clears the error just set. Otherwise a channel is reconnected, while for
    // a movie attemptReconnect() returns at once and the error stays.
    if (m_playerMode == PlayerMode::internalAVPlayer && m_currentURL && m_currentChannel) {
        startInternalLibVLC(*m_currentURL, m_currentChannel);
        return;
    }
    attemptReconnect();
}

void PlayerViewModel::removeAVPlayer()
{
    if (!m_platformPlayer)
        return;
    // Signals are cut before pause(), so that nothing it sets off reaches this object, and
    // deleteLater() lets a call still running inside the player finish.
    PlatformPlayer *player = m_platformPlayer.release();
    player->disconnect(this);
    player->pause();
    player->deleteLater();
    if (m_active == ActiveEngine::platform)
        m_active = ActiveEngine::none;
}

// Clears away the platform and external players. A replay passes false for resetReconnect: with
// the count set back at each restart, attemptReconnect() would never reach its limit and a dead
// channel would be restarted without end.
void PlayerViewModel::stopNonVLC(bool resetReconnect)
{
    removeAVPlayer();
    if (resetReconnect)
        resetReconnectState();
    m_updateTimer.stop();
    if (m_external)
        m_external->stop();
    if (m_active == ActiveEngine::external)
        m_active = ActiveEngine::none;
}

// ---------------------------------------------------------------------------
// Supervision

void PlayerViewModel::startWatchdog()
{
    m_watchdogTimer.stop();
    m_frozenSeconds = 0;
    // An external program reports no time: there is nothing to watch.
    if (!m_currentChannel || m_isPlayingCatchup || m_active == ActiveEngine::external)
        return;
    m_frozenSeconds = 0;
    m_lastKnownTime = m_currentTime;
    m_watchdogTimer.start();
}

// Counts the ticks in which the time has hardly moved: 42.0 to 42.05 adds one, 42.0 to 43.0 sets
// the count to zero. At frozenThreshold the channel is reconnected. Nothing is counted while
// paused, loading or waiting for a reconnect.
void PlayerViewModel::watchdogTick()
{
    if (m_isPlaying && !m_isLoading && !m_isReconnecting && !m_reconnectTimer.isActive()
        && m_currentChannel && !m_isPlayingCatchup) {
        const double t = m_currentTime;
        // Compared tick by tick: a picture that crawls counts as frozen too.
        if (std::abs(t - m_lastKnownTime) < 0.1) {
            m_lastKnownTime = t;
            ++m_frozenSeconds;
            if (m_frozenSeconds >= m_t.frozenThreshold) {
                qCDebug(lcPlayer) << "⚠️ stream frozen, reconnecting";
                // Counting begins again from zero, so the next reconnect needs a full new run of
                // frozen ticks.
                m_frozenSeconds = 0;
                m_lastKnownTime = t;
                emit streamFrozen();
                attemptReconnect();
            }
        } else {
            m_frozenSeconds = 0;
            m_lastKnownTime = t;
        }
        return;
    }
    if (m_isReconnecting)
        m_frozenSeconds = 0;
}

void PlayerViewModel::startPostPlayWatchdog()
{
    cancelStartCheck();
    m_startCheckStreamId = m_currentChannel ? m_currentChannel->streamId : std::nullopt;
    m_startCheckCount = 1;
    m_startCheckTimer.start();
}

void PlayerViewModel::cancelStartCheck()
{
    m_startCheckTimer.stop();
}

// Gives the built-in engine a number of ticks to show something. The count begins at 1, so with a
// startCheckCount of 3 two ticks only count and the third decides.
void PlayerViewModel::startCheckTick()
{
    if (m_engine->isPlaying() || m_engine->hasVideoOutput()) {
        m_startCheckTimer.stop();
        return;
    }
    if (m_startCheckCount < m_t.startCheckCount) {
        ++m_startCheckCount;
        return;
    }
    m_startCheckTimer.stop();
    // The verdict holds only for the channel the check was started with. For on-demand titles both
    // ids are empty, hence equal, and the check applies.
    const std::optional<QString> current = m_currentChannel ? m_currentChannel->streamId : std::nullopt;
    if (current != m_startCheckStreamId)
        return;
    m_engine->setLoading(false);
    m_engine->setIntentionalRestart(false);
    setLoading(false);
    if (m_isReconnecting && m_reconnectTimer.isActive()) {
        // A restart is already on its way (the stream failed before this
        // check came): say why meanwhile, but let the series run.
        setError(streamUnavailableText());
        return;
    }
    m_isReconnecting = false;
    m_isStartingPlayer = false;
    // The restarts made so far still count: a stream slower to fail than
    // this check would otherwise be restarted without end.
    m_reconnectTimer.stop();
    setError(streamUnavailableText());
}


} // namespace kalvane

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

Q_LOGGING_CATEGORY(lcPlayer, "kalvane.playback.player", QtWarningMsg)

namespace kalvane {

namespace {

PlayerViewModel *g_shared = nullptr;
const QString kPlayerModeKey = QStringLiteral("playerMode");
const QString kStreamUnavailable = QStringLiteral("Stream nije dostupan");
const QString kPlaybackFailed = QStringLiteral("Playback failed");

template<typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// What asking the source for a stream address gave: the address, or what went wrong.
struct SourceURL {
    QUrl url;
    std::exception_ptr failure;
};

// Asks the active source for an address; a missing source or a thrown error comes back as the failure.
template<typename Ask>
QCoro::Task<SourceURL> askSource(QPointer<PlaybackSource> source, Ask ask)
{
    SourceURL result;
    if (!source) {
        result.failure = std::make_exception_ptr(Error(QStringLiteral("No active source")));
        co_return result;
    }
    try {
        result.url = co_await ask(*source);
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}

// Catalogue lengths are minutes; unknown or non-positive lengths count as unknown (0).
double catalogueSeconds(const std::optional<qint64> &minutes)
{
    return minutes && *minutes > 0 ? double(*minutes) * 60.0 : 0.0;
}

QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString compactTitle(const QString &title)
{
    QString out;
    out.reserve(title.size());
    for (const QChar c : title) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

QString hostOf(const QString &server)
{
    const QUrl url(server);
    return url.isValid() && !url.host().isEmpty() ? url.host() : server;
}

int scaledMs(int ms, double factor)
{
    return std::max(1, int(std::lround(ms * factor)));
}

} // namespace

PlayerTimings PlayerTimings::scaled(double f) const
{
    PlayerTimings t = *this;
    for (int *ms : {&t.playDebounceMs, &t.minSwitchIntervalMs, &t.switchReplayDelayMs,
                    &t.startCheckIntervalMs, &t.audioRefreshDelayMs, &t.startConfirmDelayMs,
                    &t.watchdogTickMs, &t.reconnectSpacingMs, &t.reconnectUnitMs,
                    &t.vodReconnectUnitMs, &t.vodCheckDelayMs, &t.syncIntervalMs,
                    &t.endObserverTickMs, &t.autoplayTickMs, &t.nextEpisodeDelayMs,
                    &t.progressTickMs, &t.durationRetryMs, &t.durationFinalRetryMs,
                    &t.platformObserveMs})
        *ms = scaledMs(*ms, f);
    return t;
}

// ---------------------------------------------------------------------------
// Creation

PlayerViewModel::PlayerViewModel(Dependencies deps, QObject *parent)
    : QObject(parent), m_engine(deps.engine), m_source(deps.source), m_progress(deps.progress),
      m_external(deps.external ? deps.external : ExternalPlayerService::shared()),
      m_store(deps.store), m_clock(deps.clock ? deps.clock : Clock::system()),
      m_platformFactory(std::move(deps.platformFactory)), m_t(deps.timings)
{
    Q_ASSERT(m_engine);
    if (!m_platformFactory) {
        const int interval = m_t.platformObserveMs;
        m_platformFactory = [interval] { return std::make_unique<QtPlatformPlayer>(interval); };
    }

    m_reconnectTimer.setSingleShot(true);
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

    loadPlayerMode();
    connect(NotificationCenter::instance(), &NotificationCenter::posted, this,
            [this](const QString &name) {
                if (name == QLatin1String("playerSettingsChanged"))
                    loadPlayerMode();
            });
    m_syncTimer.start();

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
    return !since.isValid() || since.msecsTo(m_clock->now()) >= ms;
}

// ---------------------------------------------------------------------------
// Published state helpers

QString PlayerViewModel::currentChannelIdText() const
{
    return m_currentChannelId ? uuidText(*m_currentChannelId) : QString();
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
    m_currentChannel = channel;
    m_currentChannelId = channel ? std::optional(channel->id) : std::nullopt;
    m_currentChannelName = channel ? std::optional(channel->name) : std::nullopt;
    m_currentChannelGroup = channel ? std::optional(channel->category) : std::nullopt;
    emit mediaChanged();
}

void PlayerViewModel::setPendingResume(const std::optional<MovieProgress> &p)
{
    if (assign(m_pendingResume, p))
        emit pendingResumeChanged();
}

void PlayerViewModel::setVolume(double volume)
{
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
// Zap lists

void PlayerViewModel::setZapAll(const QList<Channel> &channels)
{
    m_allChannels = channels;
    if (!m_browsingCategory.isEmpty())
        setBrowsingCategory(m_browsingCategory);
    emit zapListsChanged();
}

void PlayerViewModel::setFilteredChannels(const QList<Channel> &channels)
{
    m_filteredChannels = channels;
    emit zapListsChanged();
}

void PlayerViewModel::setFilteredChannelIds(const QStringList &ids)
{
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < m_allChannels.size(); ++i)
        index.insert(uuidText(m_allChannels[i].id), i);
    QList<Channel> list;
    for (const QString &id : ids) {
        const auto it = index.constFind(id.toUpper());
        if (it != index.constEnd())
            list.append(m_allChannels[*it]);
    }
    setFilteredChannels(list);
}

void PlayerViewModel::setCurrentCategoryChannels(const std::optional<QList<Channel>> &channels)
{
    m_currentCategoryChannels = channels;
    emit zapListsChanged();
}

void PlayerViewModel::setBrowsingCategory(const QString &name)
{
    m_browsingCategory = name;
    if (name.isEmpty()) {
        setCurrentCategoryChannels(std::nullopt);
        return;
    }
    QList<Channel> list;
    for (const Channel &c : std::as_const(m_allChannels)) {
        if (c.category == name)
            list.append(c);
    }
    setCurrentCategoryChannels(list);
}

QList<Channel> PlayerViewModel::zapList() const
{
    if (!m_filteredChannels.isEmpty())
        return m_filteredChannels;
    if (m_currentCategoryChannels && !m_currentCategoryChannels->isEmpty())
        return *m_currentCategoryChannels;
    return m_allChannels;
}

void PlayerViewModel::nextChannel()
{
    zap(+1);
}

void PlayerViewModel::previousChannel()
{
    zap(-1);
}

void PlayerViewModel::zap(int step)
{
    if (!m_currentChannel)
        return;
    const QList<Channel> list = zapList();
    if (list.isEmpty())
        return;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Channel &c) { return c.id == m_currentChannel->id; });
    // Off the list: start from its near end in the direction of travel.
    if (it == list.end()) {
        playChannel(step > 0 ? list.first() : list.last());
        return;
    }
    const qsizetype i = it - list.begin();
    playChannel(list[(i + step + list.size()) % list.size()]);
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
    if (!elapsedAtLeast(m_lastPlayerSwitch, m_t.minSwitchIntervalMs))
        return;
    m_lastPlayerSwitch = m_clock->now();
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
    QTimer::singleShot(m_t.switchReplayDelayMs, this, [this, copy] { playChannel(copy); });
}

bool PlayerViewModel::isAVPlayerCompatible(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded).toLower();
    if (text.contains(QLatin1String("rtsp://")) || text.contains(QLatin1String("rtmp://"))
        || text.contains(QLatin1String("udp://")) || text.contains(QLatin1String(".m3u8")))
        return false;
    if (text.endsWith(QLatin1String(".mp4")) || text.endsWith(QLatin1String(".mov")))
        return url.isLocalFile();
    return false;
}

// ---------------------------------------------------------------------------
// Channels

void PlayerViewModel::playChannel(const Channel &channel)
{
    if (m_isPlayingCatchup) {
        m_isPlayingCatchup = false;
        emit mediaChanged();
    }
    m_engine->setStreamClass(PlaybackEngine::StreamClass::live);

    if (!elapsedAtLeast(m_lastPlayTime, m_t.playDebounceMs))
        return;
    m_lastPlayTime = m_clock->now();
    if (m_isStartingPlayer)
        return;
    if (m_currentChannelId == channel.id && m_isPlaying)
        return;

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

void PlayerViewModel::replayChannel(const Channel &channel)
{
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
    const SourceURL asked =
        co_await askSource(m_source, [&](PlaybackSource &source) { return source.streamURL(channel); });
    if (!self)
        co_return;
    if (asked.failure) {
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
    m_isStartingPlayer = false;
    startWatchdog();
}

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
    const int generation = ++m_startGeneration;
    QTimer::singleShot(m_t.audioRefreshDelayMs, this, [this, generation] {
        if (generation == m_startGeneration)
            m_engine->refreshAudioTracks();
    });
    QTimer::singleShot(m_t.startConfirmDelayMs, this, [this] {
        if (m_engine->isPlaying() || m_engine->hasVideoOutput()) {
            m_reconnectAttempts = 0;
            setError(std::nullopt);
        }
    });
}

void PlayerViewModel::startExternalPlayer(const QUrl &url, bool keepReconnectSeries)
{
    stopNonVLC(!keepReconnectSeries);
    if (m_active == ActiveEngine::builtIn || m_engine->isPlaying() || m_engine->isLoading())
        m_engine->stop();
    m_active = ActiveEngine::external;
    if (m_external && !m_external->launch(url)) {
        m_active = ActiveEngine::none;
        setError(QStringLiteral("Unsupported stream address"));
        setPlaying(false);
        setLoading(false);
        return;
    }
    setPlaying(true);
    setLoading(false);
}

void PlayerViewModel::togglePlayPause()
{
    // The engine that actually plays decides, also in the automatic mode.
    if (m_active == ActiveEngine::builtIn
        && (m_playerMode == PlayerMode::internalLibVLC || m_playerMode == PlayerMode::automatic)) {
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
    cancelAutoplay();
    m_positionObserverTimer.stop();
    m_updateTimer.stop();
    ++m_trackingGeneration;
    cancelStartCheck();

    if (m_currentMovieProgressKey && m_currentTime > 10 && m_duration > 0 && m_progress) {
        m_progress->saveProgress(*m_currentMovieProgressKey, m_currentMovieTitle.value_or(QString()),
                                 m_currentTime, m_duration, m_currentMoviePosterURL, m_currentURL,
                                 m_currentItemId);
    }

    resetReconnectState();
    m_isPlayingCatchup = false;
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
    m_currentMoviePosterURL.reset();
    m_currentItemId.reset();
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
    m_platformPlayer = m_platformFactory();
    m_lastPlatformTime = -1;
    m_platformDuration = 0;
    PlatformPlayer *player = m_platformPlayer.get();
    connect(player, &PlatformPlayer::timeObserved, this, &PlayerViewModel::onPlatformTime);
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
    if (m_lastPlatformTime >= 0 && seconds > m_lastPlatformTime + 0.2 && m_reconnectAttempts > 0)
        m_reconnectAttempts = 0; // it plays again
    m_lastPlatformTime = seconds;
    setCurrentTime(seconds);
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
    setError(kPlaybackFailed);
    setLoading(false);
    setPlaying(false);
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
    PlatformPlayer *player = m_platformPlayer.release();
    player->disconnect(this);
    player->pause();
    player->deleteLater();
    if (m_active == ActiveEngine::platform)
        m_active = ActiveEngine::none;
}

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
    const std::optional<QString> current = m_currentChannel ? m_currentChannel->streamId : std::nullopt;
    if (current != m_startCheckStreamId)
        return;
    m_engine->setLoading(false);
    m_engine->setIntentionalRestart(false);
    setLoading(false);
    m_isReconnecting = false;
    m_isStartingPlayer = false;
    m_reconnectAttempts = 0;
    m_reconnectTimer.stop();
    setError(kStreamUnavailable);
}

void PlayerViewModel::attemptReconnect()
{
    if (!m_currentChannel)
        return;
    if (!elapsedAtLeast(m_lastReconnectTime, m_t.reconnectSpacingMs))
        return;
    m_lastReconnectTime = m_clock->now();
    const int n = ++m_reconnectAttempts;
    const int maxAttempts = 2;
    if (n <= maxAttempts) {
        const int delay = std::min(2 * n + 3, 12) * m_t.reconnectUnitMs;
        qCDebug(lcPlayer) << "🔄 reconnect" << n << "in" << delay << "ms";
        m_isReconnecting = true;
        m_reconnectChannel = m_currentChannel;
        m_reconnectTimer.start(delay);
        return;
    }
    setError(QStringLiteral("Kanal trenutno nije dostupan (nakon %1 pokušaja).").arg(maxAttempts));
    setLoading(false);
    m_isReconnecting = false;
    m_reconnectAttempts = 0;
    m_watchdogTimer.stop();
    m_frozenSeconds = 0;
    cancelStartCheck();
}

void PlayerViewModel::resetReconnectState()
{
    m_reconnectTimer.stop();
    m_reconnectAttempts = 0;
    m_isReconnecting = false;
    m_watchdogTimer.stop();
    m_frozenSeconds = 0;
}

void PlayerViewModel::handleUnexpectedStop()
{
    if (m_engine->isVOD() && m_currentURL && !m_isReconnecting) {
        // The end of the media is not a failure: nothing to reconnect.
        const qint64 length = m_engine->durationMs();
        if (length > 0
            && (m_engine->position() >= 0.995f || m_engine->currentTimeMs() >= length - 1500)) {
            setPlaying(false);
            return;
        }
        vodReconnect(*m_currentURL, 1, m_currentTime);
        return;
    }
    if (m_currentChannel && !m_isPlayingCatchup && !m_isReconnecting) {
        attemptReconnect();
        return;
    }
    if (m_isPlayingCatchup) {
        m_isPlayingCatchup = false;
        m_engine->setStreamClass(PlaybackEngine::StreamClass::live);
        emit mediaChanged();
    }
}

void PlayerViewModel::vodReconnect(const QUrl &url, int attempt, double resumeAt)
{
    if (attempt > 5) {
        m_isReconnecting = false;
        return;
    }
    m_isReconnecting = true;
    QTimer::singleShot(2 * attempt * m_t.vodReconnectUnitMs, this, [this, url, attempt, resumeAt] {
        if (m_currentURL != url)
            return;
        m_engine->play(url, m_isMuted, m_volume);
        QTimer::singleShot(m_t.vodCheckDelayMs, this, [this, url, attempt, resumeAt] {
            if (m_engine->isPlaying()) {
                const double d = double(m_engine->durationMs()) / 1000.0;
                if (d > 0 && resumeAt > 0)
                    m_engine->seekToPosition(float(resumeAt / d));
                m_isReconnecting = false;
                return;
            }
            vodReconnect(url, attempt + 1, resumeAt);
        });
    });
}

// ---------------------------------------------------------------------------
// State copy and audio tracks

void PlayerViewModel::syncFromSharedPlayer()
{
    if (m_playerMode != PlayerMode::internalLibVLC)
        return;
    bool changed = assign(m_isPlaying, m_engine->isPlaying());
    changed |= assign(m_isLoading, m_engine->isLoading());
    const double t = double(m_engine->currentTimeMs()) / 1000.0;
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
    const std::optional<QString> engineError = m_engine->error();
    if (engineError && m_error != engineError) {
        setError(engineError);
        if (m_currentChannel)
            attemptReconnect();
    }
    if ((m_engine->isPlaying() || m_engine->hasVideoOutput()) && m_reconnectAttempts > 0)
        m_reconnectAttempts = 0;
    applyPendingStart();
}

std::optional<QString> PlayerViewModel::audioLanguageCode(const QString &name)
{
    const QString n = name.toLower();
    struct Rule
    {
        const char *code;
        QStringList contains;
        const char *prefix;
    };
    static const QList<Rule> rules = {
        {"en", {"english", "eng"}, "en"},
        {"hr", {"croatian", "croat", "hrv"}, "hr"},
        {"de", {"german", "deutsch"}, "de"},
        {"fr", {"french", QString::fromUtf8("français")}, "fr"},
        {"es", {"spanish", QString::fromUtf8("español")}, "es"},
        {"it", {"italian", "italiano"}, "it"},
        {"sr", {"serbian"}, "sr"},
        {"bs", {"bosnian"}, "bs"},
        {"sl", {"slovenian"}, "sl"},
    };
    for (const Rule &r : rules) {
        if (n.startsWith(QLatin1String(r.prefix)))
            return QString::fromLatin1(r.code);
        for (const QString &part : r.contains) {
            if (n.contains(part))
                return QString::fromLatin1(r.code);
        }
    }
    return std::nullopt;
}

void PlayerViewModel::updateAudioTracks()
{
    QList<AudioTrack> list;
    for (const TrackInfo &info : m_engine->audioTracks()) {
        AudioTrack track;
        track.id = info.id;
        track.name = info.name;
        track.languageCode = audioLanguageCode(info.name);
        track.language = info.name;
        if (track.languageCode) {
            const QLocale locale(*track.languageCode);
            if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage)
                track.language = QLocale::languageToString(locale.language());
        }
        list.append(track);
    }
    m_audioTracks = list;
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
        m_currentAudioTrack = *it;
        m_currentAudioTrackIndex = id;
        emit audioTracksChanged();
        m_engine->selectAudioTrack(id);
    } else if (id == -1) {
        m_currentAudioTrack.reset();
        m_currentAudioTrackIndex = -1;
        emit audioTracksChanged();
        m_engine->selectAudioTrack(-1);
    }
}

// ---------------------------------------------------------------------------
// Catch-up, movies, episodes

void PlayerViewModel::playCatchup(const Channel &channel, const EPGProgram &program)
{
    m_isPlayingCatchup = true;
    m_engine->setStreamClass(PlaybackEngine::StreamClass::catchup);
    m_currentChannelName = channel.name + QStringLiteral(" (Catch-up)");
    emit mediaChanged();
    runCatchup(channel, program);
}

QCoro::Task<> PlayerViewModel::runCatchup(Channel channel, EPGProgram program)
{
    QPointer<PlayerViewModel> self(this);
    const SourceURL asked = co_await askSource(
        m_source, [&](PlaybackSource &source) { return source.catchupURL(channel, program); });
    if (!self)
        co_return;
    if (asked.failure) {
        m_isPlayingCatchup = false;
        setError(QStringLiteral("Catch-up failed: ") + describe(asked.failure));
        setLoading(false);
        emit mediaChanged();
        co_return;
    }
    stop();
    m_isPlayingCatchup = true;
    m_engine->setStreamClass(PlaybackEngine::StreamClass::catchup);
    m_currentURL = asked.url;
    m_currentChannel.reset();
    m_currentChannelId.reset();
    m_currentChannelName = channel.name + QStringLiteral(" (Catch-up)");
    emit mediaChanged();
    setLoading(true);
    startByMode(asked.url);
}

std::optional<QString> PlayerViewModel::movieProgressKey(const Movie &movie) const
{
    const auto id = MovieProgressManager::streamId(movie.videoURL);
    if (!id)
        return std::nullopt;
    const auto source = m_source ? m_source->currentSource() : std::nullopt;
    if (source && source->type.asXtream())
        return MovieProgressManager::progressKey(source->type.asXtream()->serverURL, *id);
    return QStringLiteral("fallback_") + QString::number(*id);
}

QString PlayerViewModel::episodeProgressKey(const Episode &episode) const
{
    const QString t = compactTitle(episode.title);
    const auto source = m_source ? m_source->currentSource() : std::nullopt;
    if (!source || !source->type.asXtream())
        return QStringLiteral("ep_") + t;
    const QString host = hostOf(source->type.asXtream()->serverURL);
    const QString prefix = QStringLiteral("srv_") + host;
    if (episode.episodeId)
        return prefix + QStringLiteral("_ep_") + *episode.episodeId;
    if (!episode.seriesId)
        return prefix + QLatin1Char('_') + t;
    if (!episode.seasonNumber || !episode.episodeNumber)
        return prefix + QStringLiteral("_s") + QString::number(*episode.seriesId) + QLatin1Char('_') + t;
    return prefix + QStringLiteral("_s") + QString::number(*episode.seriesId) + QStringLiteral("_s")
        + QString::number(*episode.seasonNumber) + QLatin1Char('e')
        + QString::number(*episode.episodeNumber);
}

void PlayerViewModel::playMovie(const Movie &movie, std::optional<double> startAt)
{
    if (!elapsedAtLeast(m_lastPlayTime, m_t.playDebounceMs))
        return;
    m_lastPlayTime = m_clock->now();
    if (m_isStartingPlayer)
        return;
    runMovie(movie, startAt, std::nullopt, std::nullopt);
}

void PlayerViewModel::offerResume(std::optional<double> startAt)
{
    m_pendingStartAt = startAt;
    if (startAt || !m_currentMovieProgressKey || !m_progress) {
        setPendingResume(std::nullopt);
        return;
    }
    const auto all = m_progress->loadAll();
    const auto it = all.constFind(*m_currentMovieProgressKey);
    if (it != all.constEnd() && it->position > 10 && it->position < it->duration - 30)
        setPendingResume(*it);
    else
        setPendingResume(std::nullopt);
}

QCoro::Task<> PlayerViewModel::runMovie(Movie movie, std::optional<double> startAt,
                                        std::optional<QString> keyOverride,
                                        std::optional<QUrl> knownUrl)
{
    QPointer<PlayerViewModel> self(this);
    stop();
    m_currentMovieProgressKey = keyOverride ? keyOverride : movieProgressKey(movie);
    m_currentMoviePosterURL = movie.posterURL;
    m_currentMovieId = movie.id;
    m_currentMovieTitle = movie.title;
    m_currentChannelName = QStringLiteral("Movie: ") + movie.title;
    if (movie.streamId)
        m_currentItemId = movie.streamId;
    else if (const auto id = MovieProgressManager::streamId(movie.videoURL))
        m_currentItemId = QString::number(*id);
    emit mediaChanged();
    setLoading(true);
    m_isStartingPlayer = true;
    offerResume(startAt);

    SourceURL asked;
    if (knownUrl)
        asked.url = *knownUrl;
    else
        asked = co_await askSource(m_source, [&](PlaybackSource &source) { return source.movieStreamURL(movie); });
    if (!self)
        co_return;
    if (asked.failure) {
        abandonStart(QStringLiteral("Movie failed: ") + describe(asked.failure));
        co_return;
    }
    startOnDemand(asked.url);
    startPlaybackTracking(catalogueSeconds(movie.duration));
}

void PlayerViewModel::playEpisode(const Episode &episode, const std::optional<Series> &series,
                                  const QList<Episode> &episodes)
{
    m_cancelledEpisodeId.reset();
    if (!elapsedAtLeast(m_lastPlayTime, m_t.playDebounceMs))
        return;
    m_lastPlayTime = m_clock->now();
    if (m_isStartingPlayer)
        return;
    runEpisode(episode, series, episodes);
}

QCoro::Task<> PlayerViewModel::runEpisode(Episode episode, std::optional<Series> series,
                                          QList<Episode> episodes)
{
    QPointer<PlayerViewModel> self(this);
    stop();
    m_currentMovieProgressKey = episodeProgressKey(episode);
    m_currentMovieTitle = episode.title;
    m_currentMoviePosterURL = episode.thumbnailURL ? episode.thumbnailURL
                                                   : (series ? series->posterURL : std::nullopt);
    m_currentSeriesTitle = series ? std::optional(series->title) : std::nullopt;
    m_currentEpisodeTitle = episode.title;
    m_currentChannelName = (series ? series->title : QString()) + QStringLiteral(": ") + episode.title;
    m_currentItemId = episode.episodeId;
    m_currentSeries = series;
    if (!episodes.isEmpty()) {
        m_currentSeriesEpisodes = episodes;
        m_currentEpisodeIndex.reset();
        m_nextEpisodeTitle.reset();
        for (qsizetype i = 0; i < episodes.size(); ++i) {
            if (episodes[i].id == episode.id) {
                m_currentEpisodeIndex = int(i);
                if (i + 1 < episodes.size())
                    m_nextEpisodeTitle = episodes[i + 1].title;
                break;
            }
        }
    } else {
        m_nextEpisodeTitle.reset();
    }
    emit mediaChanged();
    setLoading(true);
    m_isStartingPlayer = true;
    offerResume(std::nullopt);

    const SourceURL asked = co_await askSource(
        m_source, [&](PlaybackSource &source) { return source.episodeStreamURL(episode); });
    if (!self)
        co_return;
    if (asked.failure) {
        abandonStart(QStringLiteral("Episode failed: ") + describe(asked.failure));
        co_return;
    }
    startOnDemand(asked.url);
    startPlaybackTracking(catalogueSeconds(episode.duration));
    startEpisodeEndObserver();
}

void PlayerViewModel::resumeByKey(const QString &key)
{
    if (!m_progress)
        return;
    const auto all = m_progress->loadAll();
    const auto it = all.constFind(key);
    if (it != all.constEnd())
        resume(*it);
}

void PlayerViewModel::resume(const MovieProgress &progress)
{
    if (!elapsedAtLeast(m_lastPlayTime, m_t.playDebounceMs))
        return;
    m_lastPlayTime = m_clock->now();
    if (m_isStartingPlayer)
        return;
    std::optional<UserSource> source;
    if (m_source) {
        source = progress.source ? m_source->sourceFor(*progress.source) : m_source->currentSource();
    }
    const std::optional<QUrl> url = progress.playableUrl(source);
    if (!url) {
        setError(QStringLiteral("Movie failed: ")
                 + QStringLiteral("The source of this title is not available"));
        return;
    }
    Movie movie;
    movie.id = QUuid::createUuid();
    movie.title = progress.title;
    movie.posterURL = progress.posterURL;
    movie.videoURL = *url;
    movie.streamId = progress.itemId;
    runMovie(movie, progress.position, progress.key, url);
}

void PlayerViewModel::acceptResume()
{
    if (!m_pendingResume)
        return;
    const double position = m_pendingResume->position;
    setPendingResume(std::nullopt);
    seek(position);
}

void PlayerViewModel::declineResume()
{
    if (m_pendingResume && m_progress)
        m_progress->removeProgress(m_pendingResume->key);
    setPendingResume(std::nullopt);
}

void PlayerViewModel::seek(double seconds)
{
    switch (m_active) {
    case ActiveEngine::platform:
        if (m_platformPlayer)
            m_platformPlayer->seek(seconds);
        break;
    case ActiveEngine::builtIn: {
        const double length = m_duration > 0 ? m_duration : double(m_engine->durationMs()) / 1000.0;
        if (length > 0)
            m_engine->seekToPosition(float(seconds / length));
        else
            m_pendingStartAt = seconds; // applied once the length is known
        break;
    }
    case ActiveEngine::external:
    case ActiveEngine::none:
        break;
    }
    setCurrentTime(seconds);
}

void PlayerViewModel::applyPendingStart()
{
    if (!m_pendingStartAt || m_isStartingPlayer)
        return;
    if (m_active == ActiveEngine::builtIn) {
        if (!m_engine->isPlaying() || m_engine->durationMs() <= 0)
            return;
        const double at = *m_pendingStartAt;
        m_pendingStartAt.reset();
        m_engine->seekToPosition(float(at / (double(m_engine->durationMs()) / 1000.0)));
        setCurrentTime(at);
    } else if (m_active == ActiveEngine::platform && m_platformPlayer && m_duration > 0) {
        const double at = *m_pendingStartAt;
        m_pendingStartAt.reset();
        m_platformPlayer->seek(at);
        setCurrentTime(at);
    } else if (m_active == ActiveEngine::external) {
        m_pendingStartAt.reset();
    }
}

void PlayerViewModel::startPlaybackTracking(double length)
{
    m_updateTimer.stop();
    const int generation = ++m_trackingGeneration;
    if (!(length > 0)) {
        QTimer::singleShot(m_t.durationRetryMs, this, [this, generation] {
            if (generation != m_trackingGeneration)
                return;
            const qint64 d = m_engine->durationMs();
            if (d >= 1) {
                startPlaybackTracking(double(d) / 1000.0);
                return;
            }
            QTimer::singleShot(m_t.durationFinalRetryMs, this, [this, generation] {
                if (generation != m_trackingGeneration)
                    return;
                const qint64 d = m_engine->durationMs();
                if (d > 0)
                    startPlaybackTracking(double(d) / 1000.0);
            });
        });
        return;
    }
    m_trackedDuration = length;
    m_lastSaveBucket = m_currentTime >= 30 ? int(m_currentTime) / 30 : -1;
    m_updateTimer.start();
}

void PlayerViewModel::trackingTick()
{
    if (!m_isPlaying)
        return;
    // The engines that report a time keep currentTime themselves; otherwise
    // the tick is the clock.
    const bool engineTime = (m_active == ActiveEngine::builtIn && m_playerMode == PlayerMode::internalLibVLC)
        || m_active == ActiveEngine::platform;
    if (!engineTime)
        m_currentTime += 1.0;
    double length = m_trackedDuration;
    // A length the engine reports beats the catalogue's.
    if (m_active == ActiveEngine::builtIn && m_engine->durationMs() > 0)
        length = double(m_engine->durationMs()) / 1000.0;
    else if (m_active == ActiveEngine::platform && m_platformDuration > 0)
        length = m_platformDuration;
    m_duration = length;
    m_playbackProgress = std::min(m_currentTime / length, 1.0);
    emit playbackStateChanged();
    const int bucket = int(m_currentTime) / 30;
    if (m_currentTime >= 30 && bucket != m_lastSaveBucket && m_currentMovieProgressKey && m_progress) {
        m_lastSaveBucket = bucket;
        m_progress->saveProgress(*m_currentMovieProgressKey, m_currentMovieTitle.value_or(QString()),
                                 m_currentTime, length, m_currentMoviePosterURL, m_currentURL,
                                 m_currentItemId);
    }
}

// ---------------------------------------------------------------------------
// Next-episode autoplay

void PlayerViewModel::startEpisodeEndObserver()
{
    m_positionObserverTimer.start();
}

void PlayerViewModel::endObserverTick()
{
    if (!m_isPlaying || !m_engine->isVOD() || !(m_engine->position() > 0.97f) || m_showAutoplayBanner
        || !m_currentEpisodeIndex)
        return;
    const int i = *m_currentEpisodeIndex;
    if (i + 1 >= m_currentSeriesEpisodes.size())
        return;
    if (m_cancelledEpisodeId && m_currentSeriesEpisodes[i + 1].id == *m_cancelledEpisodeId)
        return;
    startAutoplayCountdown();
}

void PlayerViewModel::startAutoplayCountdown()
{
    if (!m_currentEpisodeIndex || *m_currentEpisodeIndex + 1 >= m_currentSeriesEpisodes.size())
        return;
    m_autoplayNextEpisode = m_currentSeriesEpisodes[*m_currentEpisodeIndex + 1];
    m_autoplayCountdown = 5;
    m_showAutoplayBanner = true;
    emit autoplayChanged();
    m_autoplayTimer.start();
}

void PlayerViewModel::autoplayTick()
{
    --m_autoplayCountdown;
    emit autoplayChanged();
    if (m_autoplayCountdown < 1) {
        m_autoplayTimer.stop();
        playNextEpisodeNow();
    }
}

void PlayerViewModel::playNextEpisodeNow()
{
    m_autoplayTimer.stop();
    m_showAutoplayBanner = false;
    emit autoplayChanged();
    if (!m_autoplayNextEpisode)
        return;
    const Episode next = *m_autoplayNextEpisode;
    m_autoplayNextEpisode.reset();
    emit autoplayChanged();
    const std::optional<Series> series = m_currentSeries;
    const QList<Episode> list = m_currentSeriesEpisodes;
    QTimer::singleShot(m_t.nextEpisodeDelayMs, this,
                       [this, next, series, list] { playEpisode(next, series, list); });
}

void PlayerViewModel::cancelAutoplay()
{
    m_autoplayTimer.stop();
    if (m_currentEpisodeIndex && *m_currentEpisodeIndex + 1 < m_currentSeriesEpisodes.size())
        m_cancelledEpisodeId = m_currentSeriesEpisodes[*m_currentEpisodeIndex + 1].id;
    const bool changed = m_autoplayNextEpisode || m_autoplayCountdown != 0 || m_showAutoplayBanner;
    m_autoplayNextEpisode.reset();
    m_autoplayCountdown = 0;
    m_showAutoplayBanner = false;
    if (changed)
        emit autoplayChanged();
}

} // namespace kalvane

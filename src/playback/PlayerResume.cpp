/*
 * Starts catch-up programmes, movies and episodes and keeps their place in the progress store. A
 * start asks m_source for an address in a coroutine (a resumed title brings its own) and goes on
 * after the wait only if the object still exists and m_requestGeneration is unchanged. Movies and
 * episodes call stop() first, which saves the previous position, and then offer a saved point;
 * catch-up calls it once the address is there. With the engine started, one timer tracks the time
 * and saves the position, and for episodes a second one watches for the end and leads into the
 * countdown to the next.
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

#include <QCryptographicHash>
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
// Catch-up, movies, episodes

void PlayerViewModel::playCatchup(const Channel &channel, const EPGProgram &program)
{
    m_resumeSeekTimer.stop();
    // Set before the address is known. runCatchup() has to set the flag and the stream class
    // again, because the stop() it calls puts both back to live playback.
    m_isPlayingCatchup = true;
    m_engine->setStreamClass(PlaybackEngine::StreamClass::catchup);
    m_currentChannelName = L(QStringLiteral("player.catchup_title"), {channel.name});
    emit mediaChanged();
    runCatchup(channel, program);
}

// Length of the running catch-up programme in seconds, from its guide times: 20:00 to 21:30 gives
// 5400. It is zero until runCatchup() has stored the programme, and also for an invalid time or an
// end before the start.
double PlayerViewModel::catchupLength() const
{
    if (!m_isPlayingCatchup || !m_catchupProgram || !m_catchupProgram->start.isValid()
        || !m_catchupProgram->end.isValid())
        return 0;
    return double(std::max<qint64>(0, m_catchupProgram->start.secsTo(m_catchupProgram->end)));
}

// Both arguments are copies: the caller's objects may be gone when the coroutine wakes, and the
// lambda below refers to these.
QCoro::Task<> PlayerViewModel::runCatchup(Channel channel, EPGProgram program)
{
    QPointer<PlayerViewModel> self(this);
    // No generation of its own: a start already under way goes on (catch-up
    // has no start guard); a stop meanwhile drops this one.
    const quint64 request = m_requestGeneration;
    const SourceURL asked = co_await askSource(
        m_source, [&](PlaybackSource &source) { return source.catchupURL(channel, program); });
    if (!self || request != m_requestGeneration)
        co_return;
    if (asked.failure) {
        m_isPlayingCatchup = false;
        setError(L(QStringLiteral("error.playback.catchup_failed"), {describe(asked.failure)}));
        setLoading(false);
        emit mediaChanged();
        co_return;
    }
    // Clears nearly all the state, so whatever describes the catch-up is set after it. A failed
    // request never gets this far, and so does not stop what was playing.
    stop();
    m_isPlayingCatchup = true;
    m_engine->setStreamClass(PlaybackEngine::StreamClass::catchup);
    m_currentURL = asked.url;
    m_currentChannel.reset();
    m_currentChannelId.reset();
    m_currentChannelName = L(QStringLiteral("player.catchup_title"), {channel.name});
    m_catchupProgram = program;
    emit mediaChanged();
    setLoading(true);
    startByMode(asked.url);
}

// Key for a movie's saved position, built from the stream number in its address. An address
// without a number gives no key, and then nothing is saved or offered for the movie. Outside
// Xtream, number 812 gives "fallback_812".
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

// Key for an episode's saved position; the first form the episode has data for wins. A playlist
// episode uses a hash of its address, a server episode its id, then its numbers, then the stream
// number (Xtream) or the title (portal). If a form is changed, points saved under it are no longer
// found.
QString PlayerViewModel::episodeProgressKey(const Episode &episode) const
{
    const auto source = m_source ? m_source->currentSource() : std::nullopt;
    const auto *xtream = source ? source->type.asXtream() : nullptr;
    const auto *portal = source ? source->type.asStalker() : nullptr;
    if (!xtream && !portal) {
        // A playlist's episode is its address; hashed, as addresses often
        // carry the account in their path.
        if (!episode.videoURL.isEmpty())
            return QStringLiteral("ep_url_")
                + QString::fromLatin1(QCryptographicHash::hash(episode.videoURL.toEncoded(), QCryptographicHash::Sha1)
                                          .toHex()
                                          .left(20));
        return QStringLiteral("ep_") + compactTitle(episode.title);
    }
    const QString prefix = QStringLiteral("srv_") + hostOf(xtream ? xtream->serverURL : portal->portalURL);
    if (episode.episodeId)
        return prefix + QStringLiteral("_ep_") + *episode.episodeId;
    // All three numbers are needed: series 42, season 1, episode 3 adds "_s42_s1e3" to the prefix.
    // With one missing, several episodes would share the key.
    if (episode.seriesId && episode.seasonNumber && episode.episodeNumber)
        return prefix + QStringLiteral("_s") + QString::number(*episode.seriesId) + QStringLiteral("_s")
            + QString::number(*episode.seasonNumber) + QLatin1Char('e')
            + QString::number(*episode.episodeNumber);
    // Portal episodes all play through one address: past the numbers, only
    // the title is left.
    if (portal)
        return QStringLiteral("ep_") + compactTitle(episode.title);
    // Xtream episodes come without ids; their stream number tells apart
    // episodes that share a title, where a key from the title would not.
    if (const auto stream = MovieProgressManager::streamId(episode.videoURL))
        return prefix + QStringLiteral("_ep_") + QString::number(*stream);
    // Only an Xtream episode gets here, and for it titleEpisodeProgressKey() builds a key without
    // calling back. For other sources that method calls this one, so a portal episode reaching
    // this line would recurse without end.
    return titleEpisodeProgressKey(episode).value_or(QString());
}

// Series id stored with a saved position. The episode title is tested first because stop() clears
// it but leaves m_currentSeries in place; otherwise a movie played after an episode would be saved
// with that episode's series.
std::optional<QString> PlayerViewModel::currentSeriesRef() const
{
    if (!m_currentEpisodeTitle)
        return std::nullopt;
    if (m_currentSeries && m_currentSeries->seriesId)
        return QString::number(*m_currentSeries->seriesId);
    return std::nullopt;
}

// The title key under which an older point may lie, for offerResume() to try second. No value
// means there is no such key, or that it is the one the episode uses anyway.
std::optional<QString> PlayerViewModel::titleEpisodeProgressKey(const Episode &episode) const
{
    const auto source = m_source ? m_source->currentSource() : std::nullopt;
    if (!source || !source->type.asXtream()) {
        // Outside Xtream every episode was once keyed by its title alone.
        const QString earlier = QStringLiteral("ep_") + compactTitle(episode.title);
        return earlier != episodeProgressKey(episode) ? std::optional(earlier) : std::nullopt;
    }
    if (episode.episodeId || (episode.seriesId && episode.seasonNumber && episode.episodeNumber))
        return std::nullopt;
    const QString prefix = QStringLiteral("srv_") + hostOf(source->type.asXtream()->serverURL);
    const QString t = compactTitle(episode.title);
    if (!episode.seriesId)
        return prefix + QLatin1Char('_') + t;
    return prefix + QStringLiteral("_s") + QString::number(*episode.seriesId) + QLatin1Char('_') + t;
}

// The waiting period is shared with playEpisode(), resume() and playChannel(), so a channel just
// started holds off a movie too. The time is noted before the m_isStartingPlayer test: a call
// refused there still begins a new period.
void PlayerViewModel::playMovie(const Movie &movie, std::optional<double> startAt)
{
    if (!elapsedAtLeast(m_lastPlayTime, m_t.playDebounceMs))
        return;
    m_lastPlayTime = m_clock->now();
    if (m_isStartingPlayer)
        return;
    runMovie(movie, startAt, std::nullopt, std::nullopt);
}

// Decides whether to ask about a saved point. A given startAt is already the answer and only waits
// for applyPendingStart(). m_currentMovieProgressKey must be set before the call, as the search
// begins with it.
void PlayerViewModel::offerResume(std::optional<double> startAt, const std::optional<QString> &earlierKey)
{
    m_pendingStartAt = startAt;
    m_earlierProgressKey.reset();
    // An outside program plays from its own start: no prompt over an empty view.
    if (startAt || !m_currentMovieProgressKey || !m_progress || m_playerMode == PlayerMode::externalVLC) {
        setPendingResume(std::nullopt);
        return;
    }
    const auto all = m_progress->loadAll();
    // The own key wins even if its point then proves too early or too late to offer; the earlier
    // key is read only when the own one has no entry.
    auto it = all.constFind(*m_currentMovieProgressKey);
    // A point saved before episodes had their own keys is still offered.
    if (it == all.constEnd() && earlierKey && *earlierKey != *m_currentMovieProgressKey) {
        it = all.constFind(*earlierKey);
        if (it != all.constEnd())
            m_earlierProgressKey = earlierKey;
    }
    // Points near either end are not offered: with a duration of 5400 seconds the position must
    // lie above 10 and below 5370. At 40 seconds or less no position fits.
    if (it != all.constEnd() && it->position > 10 && it->position < it->duration - 30) {
        setPendingResume(*it);
    } else {
        m_earlierProgressKey.reset();
        setPendingResume(std::nullopt);
    }
}

// Shared by playMovie() and resume(). keyOverride keeps a resumed title under the key it was saved
// with; knownUrl skips the request, so the coroutine then runs to its end without waiting.
QCoro::Task<> PlayerViewModel::runMovie(Movie movie, std::optional<double> startAt,
                                        std::optional<QString> keyOverride,
                                        std::optional<QUrl> knownUrl)
{
    QPointer<PlayerViewModel> self(this);
    // Must come before the new key and title: stop() saves the old position under the key current
    // at that moment. It also raises m_requestGeneration, which is therefore read only afterwards.
    stop();
    m_currentMovieProgressKey = keyOverride ? keyOverride : movieProgressKey(movie);
    m_currentMoviePosterURL = movie.posterURL;
    m_currentMovieId = movie.id;
    m_currentMovieTitle = movie.title;
    m_currentChannelName = L(QStringLiteral("player.movie_title"), {movie.title});
    if (movie.streamId)
        m_currentItemId = movie.streamId;
    else if (const auto id = MovieProgressManager::streamId(movie.videoURL))
        m_currentItemId = QString::number(*id);
    if (movie.categoryId || movie.categoryName)
        m_currentItemCategory = ProgressCategory{QStringLiteral("vod"), movie.categoryId.value_or(QString()),
                                                 movie.categoryName.value_or(QString())};
    emit mediaChanged();
    setLoading(true);
    m_isStartingPlayer = true;
    offerResume(startAt);

    const quint64 request = m_requestGeneration;
    SourceURL asked;
    if (knownUrl)
        asked.url = *knownUrl;
    else
        asked = co_await askSource(m_source, [&](PlaybackSource &source) { return source.movieStreamURL(movie); });
    // A later start or stop has taken over; the loading state and m_isStartingPlayer are its
    // business now and stay untouched.
    if (!self || request != m_requestGeneration)
        co_return;
    if (asked.failure) {
        abandonStart(L(QStringLiteral("error.playback.movie_failed"), {describe(asked.failure)}));
        co_return;
    }
    // Tracking begins after the engine: on the way to the platform or external player stopNonVLC()
    // stops m_updateTimer, which would end a tracking started earlier.
    startOnDemand(asked.url);
    startPlaybackTracking(catalogueSeconds(movie.duration));
}

bool PlayerViewModel::playEpisode(const Episode &episode, const std::optional<Series> &series,
                                  const QList<Episode> &episodes, std::optional<double> startAt)
{
    m_cancelledEpisodeId.reset();
    if (!elapsedAtLeast(m_lastPlayTime, m_t.playDebounceMs))
        return false;
    m_lastPlayTime = m_clock->now();
    if (m_isStartingPlayer)
        return false;
    runEpisode(episode, series, episodes, startAt);
    return true;
}

QCoro::Task<> PlayerViewModel::runEpisode(Episode episode, std::optional<Series> series,
                                          QList<Episode> episodes, std::optional<double> startAt)
{
    QPointer<PlayerViewModel> self(this);
    stop();
    m_currentMovieProgressKey = episodeProgressKey(episode);
    m_currentMovieTitle = episode.title;
    if (episode.thumbnailURL)
        m_currentMoviePosterURL = episode.thumbnailURL;
    else if (series && series->posterURL)
        m_currentMoviePosterURL = series->posterURL->toUrl();
    else
        m_currentMoviePosterURL.reset();
    m_currentSeriesTitle = series ? std::optional(series->title) : std::nullopt;
    m_currentEpisodeTitle = episode.title;
    m_currentChannelName = (series ? series->title : QString()) + QStringLiteral(": ") + episode.title;
    m_currentItemId = episode.episodeId;
    if (series && (series->categoryId || series->categoryName))
        m_currentItemCategory = ProgressCategory{QStringLiteral("series"), series->categoryId.value_or(QString()),
                                                 series->categoryName.value_or(QString())};
    m_currentSeries = series;
    // The index drives the autoplay. In a list of ten, the episode at index 3 takes its next title
    // from index 4, and the one at index 9 gets none. If the episode is not in the list the index
    // stays empty and endObserverTick() returns early.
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
    offerResume(startAt, titleEpisodeProgressKey(episode));

    const quint64 request = m_requestGeneration;
    const SourceURL asked = co_await askSource(
        m_source, [&](PlaybackSource &source) { return source.episodeStreamURL(episode); });
    if (!self || request != m_requestGeneration)
        co_return;
    if (asked.failure) {
        abandonStart(L(QStringLiteral("error.playback.episode_failed"), {describe(asked.failure)}));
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
    // resume() works on a reference into this local copy and reads it again after runMovie(), so
    // the copy must live until the call returns.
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
        // The point may belong to another source than the one now chosen, so its stored source is
        // looked up; only a point without one uses the current source.
        source = progress.source ? m_source->sourceFor(*progress.source) : m_source->currentSource();
    }
    const std::optional<QUrl> url = progress.playableUrl(source);
    if (!url) {
        reportSourceUnavailable();
        return;
    }
    Movie movie;
    movie.id = QUuid::createUuid();
    movie.title = progress.title;
    movie.posterURL = progress.posterURL;
    movie.videoURL = *url;
    movie.streamId = progress.itemId;
    // The stored key goes along because one worked out anew could differ, for an episode or under
    // another current source, and the position would then be kept in two places.
    runMovie(movie, progress.position, progress.key, url);
    // The point keeps the category it was saved with (the start above has
    // already cleared the previous one).
    if (progress.category)
        m_currentItemCategory = progress.category;
}

void PlayerViewModel::reportSourceUnavailable()
{
    setError(L(QStringLiteral("error.playback.movie_failed"), {L(QStringLiteral("error.playback.title_unavailable"))}));
}

void PlayerViewModel::acceptResume()
{
    if (!m_pendingResume)
        return;
    m_resumeSeekPosition = m_pendingResume->position;
    // A point found under its earlier key is written under the own key before
    // dropEarlierProgress() deletes the old entry. p refers into m_pendingResume, so it must not
    // be used after setPendingResume() below.
    if (m_earlierProgressKey && m_currentMovieProgressKey && m_progress) {
        const MovieProgress &p = *m_pendingResume;
        m_progress->saveProgress(*m_currentMovieProgressKey, p.title, p.position, p.duration, p.posterURL,
                                 p.videoURL, p.itemId, p.category, p.seriesId);
    }
    dropEarlierProgress();
    setPendingResume(std::nullopt);
    m_resumeSeekTimer.start();
}

// Refusing deletes the stored point, under the earlier key too if the offer came from there. The
// timer is stopped so that a waiting seek does not undo the return to the start.
void PlayerViewModel::declineResume()
{
    if (m_currentMovieProgressKey && m_progress)
        m_progress->removeProgress(*m_currentMovieProgressKey);
    dropEarlierProgress();
    setPendingResume(std::nullopt);
    m_resumeSeekTimer.stop();
    seek(0);
}

// The point offered under its earlier key has been taken or refused: from
// now on it lives under the episode's own key, or nowhere.
void PlayerViewModel::dropEarlierProgress()
{
    if (m_earlierProgressKey && m_progress)
        m_progress->removeProgress(*m_earlierProgressKey);
    m_earlierProgressKey.reset();
}

void PlayerViewModel::seek(double seconds)
{
    switch (m_active) {
    case ActiveEngine::platform:
        if (m_platformPlayer)
            m_platformPlayer->seek(seconds);
        break;
    case ActiveEngine::builtIn: {
        // The built-in engine takes a fraction of the length: 1800 seconds into 7200 is 0.25.
        // While m_duration is zero the engine's own length is used.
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
    feedSubtitleClock(seconds);
}

// Applies a start position that had to wait for the engine. It can be called repeatedly, as
// onPlatformTime() does: the value stays until engine and length are ready, and is cleared before
// the seek so that it is used once.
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

// Begins the periodic saving for a length in seconds. Without a usable one (the negated test also
// catches NaN) the engine is asked after durationRetryMs and once more after durationFinalRetryMs;
// if it still reports none, tracking does not start.
void PlayerViewModel::startPlaybackTracking(double length)
{
    m_updateTimer.stop();
    // A retry still waiting for an earlier title finds the number changed, by this call or by
    // stop(), and gives up.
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
    // Counts the current half minute as saved: tracking that begins at 75 seconds is in bucket 2
    // and next saves from 90 on. Below 30 seconds the mark is -1, so the first save comes at 30.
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
    // Whole division makes half-minute steps: 95 seconds is bucket 3. Testing for a different
    // bucket, not a higher one, also saves after a seek back.
    const int bucket = int(m_currentTime) / 30;
    if (m_currentTime >= 30 && bucket != m_lastSaveBucket && m_currentMovieProgressKey && m_progress) {
        m_lastSaveBucket = bucket;
        m_progress->saveProgress(*m_currentMovieProgressKey, m_currentMovieTitle.value_or(QString()),
                                 m_currentTime, length, m_currentMoviePosterURL, m_currentURL,
                                 m_currentItemId, m_currentItemCategory, currentSeriesRef());
    }
}

// ---------------------------------------------------------------------------
// Next-episode autoplay

void PlayerViewModel::startEpisodeEndObserver()
{
    m_positionObserverTimer.start();
}

// Starts the countdown once an episode is past 97 percent, which for 2400 seconds means after
// 2328. The banner test keeps later ticks from starting it over.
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

// The count begins at 5, so the fifth tick brings it to 0 and plays the episode.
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
    // Copied into the delayed call, because the members can change before it fires. playEpisode()
    // still applies its own waiting period and may refuse.
    const std::optional<Series> series = m_currentSeries;
    const QList<Episode> list = m_currentSeriesEpisodes;
    QTimer::singleShot(m_t.nextEpisodeDelayMs, this,
                       [this, next, series, list] { playEpisode(next, series, list); });
}

// Ends the countdown and notes the following episode's id, so that endObserverTick() does not
// start it again. stop() must call this before it clears the index and the list read here.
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

/*
 * Plays one stream at a time through libVLC and publishes playback state, times, tracks and errors
 * as Qt signals. play() checks the address, resets the published state and posts stop, load and
 * delayed start to a VlcWorker; libVLC's events then come back through EventBridge as queued calls
 * that drive handleStateChange() and handleTimeChange(). Reaching Playing starts a timer that
 * rereads the tracks and, when a video track shows no picture, reloads once with software
 * decoding. m_generation ties the parts together: play(), stop() and the reload raise it, and
 * delayed work carrying an older number gives up. ensureEngine() must have run before the engine
 * is used.
 */
#include "playback/SharedVLCPlayer.h"

#include "app/LanguageManager.h"
#include "playback/FullscreenManager.h"
#include "playback/SleepPreventer.h"
#include "playback/VideoSurface.h"
#include "playback/VlcWorker.h"
#include "providers/http/UrlHelpers.h"

#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <vlc/vlc.h>

Q_LOGGING_CATEGORY(lcVlcEngine, "kalvane.playback.player", QtWarningMsg)

namespace kalvane {

namespace {
// A QPointer turns null when its player is destroyed, so shared() then builds a new one instead of
// returning a dangling pointer. It does not own the player.
QPointer<SharedVLCPlayer> g_shared;
}

// libVLC calls these on its own threads; they only queue work to the main thread.
struct SharedVLCPlayer::EventBridge
{
    SharedVLCPlayer *owner = nullptr;
    libvlc_event_manager_t *manager = nullptr;
    // Set on a libVLC thread and cleared on the owner's thread, hence atomic. While it is true a
    // handler is already queued and further time events are dropped.
    std::atomic<bool> timePending{false};

    static constexpr libvlc_event_type_t stateEvents[] = {
        libvlc_MediaPlayerOpening, libvlc_MediaPlayerBuffering, libvlc_MediaPlayerPlaying,
        libvlc_MediaPlayerPaused, libvlc_MediaPlayerStopped, libvlc_MediaPlayerEndReached,
        libvlc_MediaPlayerEncounteredError,
    };

    void attach()
    {
        // detach() has to pass the same type, function and user pointer for each registration, so
        // a type added to stateEvents is covered by both loops, while the time event is listed by
        // hand in both.
        for (auto type : stateEvents)
            libvlc_event_attach(manager, type, &EventBridge::onState, this);
        libvlc_event_attach(manager, libvlc_MediaPlayerTimeChanged, &EventBridge::onTime, this);
    }
    void detach()
    {
        for (auto type : stateEvents)
            libvlc_event_detach(manager, type, &EventBridge::onState, this);
        libvlc_event_detach(manager, libvlc_MediaPlayerTimeChanged, &EventBridge::onTime, this);
    }

    static MediaState stateOf(libvlc_event_type_t type)
    {
        switch (type) {
        case libvlc_MediaPlayerOpening: return MediaState::Opening;
        case libvlc_MediaPlayerBuffering: return MediaState::Buffering;
        case libvlc_MediaPlayerPlaying: return MediaState::Playing;
        case libvlc_MediaPlayerPaused: return MediaState::Paused;
        case libvlc_MediaPlayerStopped: return MediaState::Stopped;
        case libvlc_MediaPlayerEndReached: return MediaState::Ended;
        case libvlc_MediaPlayerEncounteredError: return MediaState::Error;
        default: return MediaState::NothingSpecial;
        }
    }

    static void onState(const libvlc_event_t *event, void *data)
    {
        auto *self = static_cast<EventBridge *>(data);
        // The event is valid only during this callback, so its type is turned into a MediaState
        // here and the queued call carries that value instead of the pointer.
        const MediaState state = stateOf(event->type);
        SharedVLCPlayer *owner = self->owner;
        // The owner is the context object, so Qt runs the call on the owner's thread and discards
        // it if the owner is destroyed first.
        QMetaObject::invokeMethod(owner, [owner, state] { owner->handleStateChange(state); },
                                  Qt::QueuedConnection);
    }

    static void onTime(const libvlc_event_t *, void *data)
    {
        auto *self = static_cast<EventBridge *>(data);
        // Time events come in bursts; one queued handler reads the latest values.
        if (self->timePending.exchange(true))
            return;
        SharedVLCPlayer *owner = self->owner;
        QMetaObject::invokeMethod(owner, [self, owner] {
            // Cleared before the values are read: a time event arriving during handleTimeChange()
            // queues another pass. Clearing it afterwards could lose the last update of a burst.
            self->timePending = false;
            owner->handleTimeChange();
        }, Qt::QueuedConnection);
    }
};

// --- creation ----------------------------------------------------------------

SharedVLCPlayer::SharedVLCPlayer(QObject *parent)
    : SharedVLCPlayer(Options{}, parent)
{
}

// With createEngine off, no libVLC handle is made and the object still publishes state; the
// m_player checks in the methods skip the engine calls.
SharedVLCPlayer::SharedVLCPlayer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_surface(std::make_unique<VideoSurface>())
    , m_trackRefreshTimer(new QTimer(this))
{
    // Needed so that a MediaState can travel as an argument through queued signal connections.
    qRegisterMetaType<kalvane::SharedVLCPlayer::MediaState>();
    connect(m_trackRefreshTimer, &QTimer::timeout, this, &SharedVLCPlayer::trackRefreshTick);
    connect(m_surface.get(), &VideoSurface::activeHostChanged, this, &SharedVLCPlayer::videoPlaceChanged);
    if (m_options.createEngine)
        createEngine();
}

// Completes the engine once, on the first call. With a background start it blocks the caller until
// the thread has made both handles; later calls return at once.
void SharedVLCPlayer::ensureEngine()
{
    if (m_engineStarted || !m_options.createEngine)
        return;
    // Set even if finishEngine() then finds no handles, so a failed start is reported once and not
    // tried again at every play().
    m_engineStarted = true;
    if (m_engineStart) {
        m_engineStart->wait();
        m_engineStart.reset();
    }
    finishEngine();
}

QString SharedVLCPlayer::videoPlace() const
{
    return m_surface->activePlace();
}

void SharedVLCPlayer::createEngine()
{
    const QStringList args = instanceArguments() + m_options.extraArguments;
    auto start = [this, args] {
        // argv holds bare pointers into these byte arrays, so storage has to stay alive until
        // libvlc_new() has returned.
        QList<QByteArray> storage;
        std::vector<const char *> argv;
        for (const QString &a : args)
            storage.append(a.toUtf8());
        for (const QByteArray &a : storage)
            argv.push_back(a.constData());
        m_instance = libvlc_new(int(argv.size()), argv.data());
        if (m_instance)
            m_player = libvlc_media_player_new(m_instance);
    };
    if (m_options.engineInBackground) {
        // Nothing reads the two handles before ensureEngine() has waited.
        m_engineStart.reset(QThread::create(start));
        m_engineStart->start();
        return;
    }
    start();
    // No thread exists on this path, so ensureEngine() has nothing to wait for and goes straight
    // to finishEngine().
    ensureEngine();
}

void SharedVLCPlayer::finishEngine()
{
    // Either failure leaves m_player null and m_worker and m_events unset, which is why code that
    // posts to the worker checks m_player first. An instance without a player is still released by
    // the destructor.
    if (!m_instance) {
        qCWarning(lcVlcEngine) << "libVLC could not be started";
        return;
    }
    if (!m_player) {
        qCWarning(lcVlcEngine) << "libVLC media player could not be created";
        return;
    }
    // The surface is handed over before any media is loaded, so the first video output already
    // finds its place.
    m_surface->install(m_player);
    // Asks the engine at each call, because the picture size is known only once video is decoded.
    // Until then the answer is an invalid QSize.
    m_surface->setPictureSizeProvider([player = m_player] {
        unsigned w = 0, h = 0;
        if (libvlc_video_get_size(player, 0, &w, &h) != 0)
            return QSize();
        return QSize(int(w), int(h));
    });
    m_worker = std::make_unique<VlcWorker>();
    m_events = std::make_unique<EventBridge>();
    m_events->owner = this;
    m_events->manager = libvlc_media_player_event_manager(m_player);
    // Comes after owner and manager are set: attach() uses the manager, and callbacks on libVLC's
    // threads may read the owner from this moment on.
    m_events->attach();
    libvlc_audio_set_volume(m_player, 100);
}

// The order matters: cancel waiting starts, let the engine thread finish writing the handles, cut
// the events, then stop and release on the worker. Detaching before the stop keeps the shutdown
// from being reported to an owner that is going away.
SharedVLCPlayer::~SharedVLCPlayer()
{
    ++m_generation; // a start still waiting on the worker does nothing
    if (m_engineStart)
        m_engineStart->wait();
    if (m_events)
        m_events->detach();
    if (m_player || m_instance) {
        // With a background start and no play() yet, the handles exist but finishEngine() never
        // made a worker, so one is created just for the release.
        if (!m_worker)
            m_worker = std::make_unique<VlcWorker>();
        // The player is released before the instance it was created from. Jobs posted earlier run
        // first, so none of them meets a released player.
        m_worker->post([player = m_player, instance = m_instance] {
            if (player) {
                libvlc_media_player_stop(player);
                libvlc_media_player_release(player);
            }
            if (instance)
                libvlc_release(instance);
        });
    }
    // Waits for the release: the video surface must outlive the output.
    m_worker.reset();
    // Freed last, after the events are detached and the player is gone, because libVLC was given
    // this object's address as callback data.
    m_events.reset();
}

// Creates the player on first use, without a parent and with the shared sleep and fullscreen
// helpers. Nothing here deletes it.
SharedVLCPlayer *SharedVLCPlayer::shared()
{
    if (!g_shared) {
        Options options;
        options.sleepPreventer = SleepPreventer::shared();
        options.fullscreen = FullscreenManager::shared();
        g_shared = new SharedVLCPlayer(options);
    }
    return g_shared;
}

// Replaces the pointer without deleting the previous player. Passing null makes the next shared()
// call create a new one.
void SharedVLCPlayer::setShared(SharedVLCPlayer *player)
{
    g_shared = player;
}

QStringList SharedVLCPlayer::instanceArguments()
{
    return {QStringLiteral("--no-media-library"), QStringLiteral("--no-stats"), QStringLiteral("--no-lua"),
            QStringLiteral("--verbose=-1")};
}

// --- classification and options ------------------------------------------------

bool SharedVLCPlayer::classifyCatchupURL(const QString &u)
{
    // The matching is case-sensitive, so the text has to be lower-cased already, as classify()
    // does.
    return u.contains(QLatin1String("timeshift")) || u.contains(QLatin1String("catchup"))
        || u.contains(QLatin1String("archive")) || u.contains(QLatin1String("?start="))
        || u.contains(QLatin1String("&start=")) || u.contains(QLatin1String("/timeshift.php"));
}

SharedVLCPlayer::StreamType SharedVLCPlayer::classify(const QUrl &url)
{
    const QString u = url.toString(QUrl::FullyEncoded).toLower();
    if (u.contains(QLatin1String("/movie/")) || u.contains(QLatin1String("/series/"))
        || u.contains(QLatin1String("/vod/")) || u.endsWith(QLatin1String(".mp4"))
        || u.endsWith(QLatin1String(".mkv")) || u.endsWith(QLatin1String(".avi")))
        return StreamType::vod;
    if (classifyCatchupURL(u))
        return StreamType::catchup;
    return StreamType::live;
}

QString SharedVLCPlayer::describe(StreamType type)
{
    switch (type) {
    case StreamType::live: return QStringLiteral("Live");
    case StreamType::catchup: return QStringLiteral("Catchup");
    case StreamType::vod: return QStringLiteral("VOD");
    }
    return QString();
}

// The leading colon makes these options apply to one media, unlike the "--" arguments given to the
// whole instance. Caching values are in milliseconds.
QStringList SharedVLCPlayer::mediaOptions(StreamType type, const QUrl &url)
{
    switch (type) {
    case StreamType::live:
        return {QStringLiteral(":network-caching=1500"), QStringLiteral(":http-reconnect")};
    case StreamType::catchup:
        return {QStringLiteral(":network-caching=3000"), QStringLiteral(":http-reconnect")};
    case StreamType::vod: {
        // url.path() leaves out the query, so "/vod/7.MKV?x=1" gives the suffix "mkv" and 8000 ms
        // of caching, while an mp4 or a path without a suffix gets 5000.
        const QString ext = QFileInfo(url.path()).suffix().toLower();
        const int caching = (ext == QLatin1String("mkv") || ext == QLatin1String("avi")) ? 8000 : 5000;
        return {QStringLiteral(":network-caching=%1").arg(caching), QStringLiteral(":file-caching=2000"),
                QStringLiteral(":live-caching=0"), QStringLiteral(":http-reconnect"),
                QStringLiteral(":avcodec-fast")};
    }
    }
    return {};
}

// Used in place of mediaOptions(), not added to it, so the reload has a 2000 ms network cache
// whatever the stream type.
QStringList SharedVLCPlayer::softwareDecodingOptions()
{
    return {QStringLiteral(":avcodec-hw=none"), QStringLiteral(":network-caching=2000"),
            QStringLiteral(":http-reconnect")};
}

// An allow list: a scheme that is not named here is refused. The reason is optional and written
// only on refusal, so a caller must not read it after true.
bool SharedVLCPlayer::isAllowedStreamUrl(const QUrl &url, QString *reason)
{
    static const QStringList network = {
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"), QStringLiteral("rtmp"),
        QStringLiteral("rtmps"), QStringLiteral("rtp"), QStringLiteral("udp"), QStringLiteral("mms"),
        QStringLiteral("mmsh"),
    };
    const QString scheme = url.scheme().toLower();
    auto refuse = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!url.isValid() || scheme.isEmpty())
        return refuse(L(QStringLiteral("error.playback.invalid_address")));
    if (network.contains(scheme)) {
        if (url.host().isEmpty())
            return refuse(L(QStringLiteral("error.playback.no_host")));
        return true;
    }
    if (scheme == QLatin1String("file")) {
        if (!url.isLocalFile() || !url.host().isEmpty())
            return refuse(L(QStringLiteral("error.playback.remote_file")));
        return true;
    }
    return refuse(L(QStringLiteral("error.playback.scheme"), {scheme}));
}

// Takes milliseconds and drops the fraction of a second. 3725000 gives 1 hour, (3725 - 3600) / 60
// = 2 minutes and 3725 - 62 * 60 = 5 seconds, so "1:02:05". Below one hour the hours are left out:
// 65000 gives "01:05". Negative times show as "00:00".
QString SharedVLCPlayer::formatPlaybackTime(int t)
{
    if (t < 0)
        t = 0;
    const int hours = t / 3600000;
    const int minutes = (t / 1000 - hours * 3600) / 60;
    const int seconds = t / 1000 - (t / 60000) * 60;
    if (t < 3600000)
        return QString::asprintf("%02d:%02d", minutes, seconds);
    return QString::asprintf("%d:%02d:%02d", hours, minutes, seconds);
}

// Finds a two-letter code in a free-form track name and returns "unk" when nothing matches. Rows
// are searched in table order, not word order, so "Deutsch / English" gives "en" because that row
// comes first.
QString SharedVLCPlayer::languageCode(const QString &trackName)
{
    struct Row
    {
        const char *code;
        QStringList names; // whole words: English and native names, ISO 639-2 codes
    };
    // Names must be lower case, since they are compared with words of the lower-cased track name.
    static const QList<Row> rows = {
        {"en", {QStringLiteral("english"), QStringLiteral("eng")}},
        {"hr", {QStringLiteral("croatian"), QStringLiteral("hrvatski"), QStringLiteral("hrv")}},
        {"de", {QStringLiteral("german"), QStringLiteral("deutsch"), QStringLiteral("ger"), QStringLiteral("deu")}},
        {"fr", {QStringLiteral("french"), QStringLiteral("français"), QStringLiteral("francais"),
                QStringLiteral("fre"), QStringLiteral("fra")}},
        {"es", {QStringLiteral("spanish"), QStringLiteral("español"), QStringLiteral("espanol"),
                QStringLiteral("spa")}},
        {"it", {QStringLiteral("italian"), QStringLiteral("italiano"), QStringLiteral("ita")}},
        {"sr", {QStringLiteral("serbian"), QStringLiteral("srpski"), QStringLiteral("srp")}},
        {"bs", {QStringLiteral("bosnian"), QStringLiteral("bosanski"), QStringLiteral("bos")}},
        {"sl", {QStringLiteral("slovenian"), QStringLiteral("slovene"), QStringLiteral("slovenščina"),
                QStringLiteral("slv")}},
    };
    // Splits at everything that is neither letter nor digit, in any script: "Pista de audio [spa]"
    // becomes pista, de, audio, spa. The first pass then finds "spa" and answers "es" before "de"
    // is ever considered as a code.
    static const QRegularExpression wordSplit(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QStringList words = trackName.toLower().split(wordSplit, Qt::SkipEmptyParts);
    // Names and three-letter codes first: a two-letter word such as "de" is
    // also an ordinary word in several languages.
    for (const Row &row : rows)
        for (const QString &w : words)
            if (row.names.contains(w))
                return QLatin1String(row.code);
    for (const Row &row : rows)
        for (const QString &w : words)
            if (w == QLatin1String(row.code))
                return QLatin1String(row.code);
    return QStringLiteral("unk");
}

// --- localised text and collaborators -----------------------------------------------

QString SharedVLCPlayer::text(const QString &key) const
{
    // The language manager from the options wins over the shared one. With neither, the key itself
    // is shown.
    LanguageManager *lm = m_options.language ? m_options.language : LanguageManager::shared();
    return lm ? lm->localized(key) : key;
}

QString SharedVLCPlayer::textWithNumber(const QString &key, int number) const
{
    LanguageManager *lm = m_options.language ? m_options.language : LanguageManager::shared();
    return lm ? lm->format(key, {number}) : key;
}

bool SharedVLCPlayer::inFullscreen() const
{
    return m_options.fullscreen && m_options.fullscreen->isFullscreen();
}

// With the flag set, the display stays awake while in fullscreen: pauses and stops pass true, an
// end or an error passes false and releases in any case.
void SharedVLCPlayer::releaseSleepAssertion(bool onlyOutsideFullscreen)
{
    // An inhibition still being granted counts as held: the answer would
    // otherwise keep the display awake after playback ended.
    SleepPreventer *preventer = m_options.sleepPreventer;
    if (!preventer || (!preventer->isActive() && !preventer->isPending()))
        return;
    if (onlyOutsideFullscreen && inFullscreen())
        return;
    m_options.sleepPreventer->disable();
}

// --- publishing -------------------------------------------------------------------

void SharedVLCPlayer::setLoading(bool loading)
{
    // Emits even when the value is unchanged, as the other publishers here do except
    // publishSeekable(). Listeners have to cope with repeated signals.
    m_isLoading = loading;
    emit isLoadingChanged();
}

void SharedVLCPlayer::publishPlaying(bool value)
{
    m_isPlaying = value;
    emit isPlayingChanged();
}

void SharedVLCPlayer::publishError(const QString &text)
{
    m_error = text;
    emit errorChanged();
}

// Each signal follows its own field, so a directly connected listener of currentTimeChanged still
// reads the old duration and position.
void SharedVLCPlayer::publishTime(int currentTimeMs, int durationMs, float position)
{
    m_currentTime = currentTimeMs;
    emit currentTimeChanged();
    m_duration = durationMs;
    emit durationChanged();
    m_position = position;
    emit positionChanged();
}

void SharedVLCPlayer::publishSeekable(bool seekable)
{
    // Called at every time update, so only a real change is announced.
    if (m_isSeekable == seekable)
        return;
    m_isSeekable = seekable;
    emit isSeekableChanged();
}

void SharedVLCPlayer::publishAudioTracks(const QList<TrackInfo> &tracks, int current)
{
    m_audioTracks = tracks;
    emit audioTracksChanged();
    m_currentAudioTrackIndex = current;
    emit currentAudioTrackIndexChanged();
}

void SharedVLCPlayer::publishSubtitleTracks(const QList<TrackInfo> &tracks, int current)
{
    m_subtitleTracks = tracks;
    emit subtitleTracksChanged();
    m_currentSubtitleTrackIndex = current;
    emit currentSubtitleTrackIndexChanged();
}

void SharedVLCPlayer::publishEmbeddedSubtitles(const QList<SubtitleTrack> &tracks)
{
    m_embeddedSubtitleTracks = tracks;
    emit embeddedSubtitleTracksChanged();
    m_hasEmbeddedSubtitles = !tracks.isEmpty();
    emit hasEmbeddedSubtitlesChanged();
}

void SharedVLCPlayer::setUnexpectedStop(bool value)
{
    m_unexpectedStop = value;
    emit unexpectedStopChanged();
}

// Sets the lasting flag and also sends a one-time signal, so a second break is noticed even if the
// flag is still set. play() and stop() clear the flag.
void SharedVLCPlayer::raiseUnexpectedStop()
{
    qCDebug(lcVlcEngine) << "unexpected stop of" << redactUrl(m_currentURL);
    setUnexpectedStop(true);
    emit unexpectedStopRaised();
}

void SharedVLCPlayer::setStreamType(StreamType type)
{
    m_streamType = type;
    emit streamTypeChanged();
}

QVariantList SharedVLCPlayer::audioTrackList() const
{
    QVariantList list;
    for (const TrackInfo &t : m_audioTracks)
        list.append(QVariantMap{{QStringLiteral("id"), t.id}, {QStringLiteral("name"), t.name}});
    return list;
}

QVariantList SharedVLCPlayer::subtitleTrackList() const
{
    QVariantList list;
    for (const TrackInfo &t : m_subtitleTracks)
        list.append(QVariantMap{{QStringLiteral("id"), t.id}, {QStringLiteral("name"), t.name}});
    return list;
}

// --- play and stop ------------------------------------------------------------------

bool SharedVLCPlayer::play(const QUrl &url, bool isMuted, double volumeFraction)
{
    // A refused address changes only the loading flag and the error text: the generation is not
    // raised and whatever is playing goes on. A return of true means accepted, not started; later
    // failures arrive through the error property.
    QString reason;
    if (!isAllowedStreamUrl(url, &reason)) {
        qCDebug(lcVlcEngine) << "refused" << redactUrl(url) << reason;
        setLoading(false);
        publishError(LanguageManager::fillPlaceholders(text(QStringLiteral("player.url_refused")), {reason}));
        return false;
    }
    ensureEngine();
    // From here on, loads and delayed starts of the previous play() find a different number and
    // return without acting.
    const quint64 generation = ++m_generation;
    // Stopping the previous media sends a Stopped event that must not count as a break. The flag
    // holds until Playing is reached.
    m_isIntentionalRestart = true;
    m_mediaEnded = false;

    setUnexpectedStop(false);
    m_hasStartedPlaying = false;
    setLoading(true);
    publishError(QString());
    // Nothing of the previous media's state belongs to this one: not its
    // playing flag, not its times (a stream that never starts would show them).
    publishPlaying(false);
    publishTime(0, 0, 0);
    publishSeekable(false);
    m_audioTracks.clear();
    emit audioTracksChanged();
    m_subtitleTracks.clear();
    emit subtitleTracksChanged();
    m_embeddedSubtitleTracks.clear();
    emit embeddedSubtitleTracksChanged();
    m_hasEmbeddedSubtitles = false;
    emit hasEmbeddedSubtitlesChanged();

    // The old timer must not go on ticking against the new media; the next Playing event starts it
    // again from zero.
    m_trackRefreshAttempts = 0;
    stopTrackRefresh();

    m_currentURL = url;
    emit currentURLChanged();
    m_hasTriedSoftwareDecode = false;
    m_userDidPause = false;
    m_userDidStop = false;

    const StreamType type = classify(url);
    m_isVOD = type == StreamType::vod;
    emit isVODChanged();
    // Has to be set before the job is posted, because loadMedia() picks its media options by
    // m_streamType.
    setStreamType(type);

    if (!m_player)
        return true;
    qCDebug(lcVlcEngine) << "play" << describe(type) << redactUrl(url);
    // End the previous media, load the new one and start it, all on the
    // worker in that order: no step waits for a main thread busy drawing.
    m_stopsInFlight->fetch_add(1);
    m_worker->post([this, url, isMuted, volumeFraction, generation, counter = m_stopsInFlight] {
        libvlc_media_player_stop(m_player);
        counter->fetch_sub(1);
        loadMedia(url, isMuted, volumeFraction, generation);
    });
    return true;
}

// Runs the blocking stop on the worker, then the optional follow-up back on this object's thread.
// Callers must have checked m_player, since the worker exists only together with it. The follow-up
// may run after a newer play() or stop(), so it has to check the generation itself.
void SharedVLCPlayer::stopOnWorker(std::function<void()> then)
{
    m_stopsInFlight->fetch_add(1);
    m_worker->post([this, player = m_player, counter = m_stopsInFlight, then = std::move(then)] {
        libvlc_media_player_stop(player);
        counter->fetch_sub(1);
        if (then)
            QMetaObject::invokeMethod(this, then, Qt::QueuedConnection);
    });
}

// Runs on the worker, which is why everything it publishes is queued to the object's thread
// instead of emitted directly.
void SharedVLCPlayer::loadMedia(const QUrl &url, bool muted, double volumeFraction, quint64 generation)
{
    if (generation != m_generation || !m_player)
        return; // a newer play or a stop came in between
    if (!setMedia(url, mediaOptions(m_streamType, url))) {
        QMetaObject::invokeMethod(this, [this, generation] {
            // Checked again on arrival: a newer play() may have begun while this call was queued,
            // and the old failure must not show as its error.
            if (generation != m_generation)
                return;
            publishError(text(QStringLiteral("player.playback_error")));
            setLoading(false);
        }, Qt::QueuedConnection);
        return;
    }
    // The player keeps its rate from media to media: every stream starts at 1x.
    libvlc_media_player_set_rate(m_player, 1.0f);
    // A fraction of 0.8 gives volume 80; 2.5 gives 250 and is limited to 200. Muted playback
    // starts at 0 whatever the fraction.
    const int volume = muted ? 0 : int(volumeFraction * 100.0);
    libvlc_audio_set_volume(m_player, qBound(0, volume, 200));
    QMetaObject::invokeMethod(this, [this] { emit rateChanged(); }, Qt::QueuedConnection);
    // The wait is a delayed job on the worker, so the main thread stays free, and the generation
    // is checked once more when it is over.
    m_worker->postDelayed(m_options.startDelayMs, [this, generation] { startPlayback(generation); });
}

// On the worker: a stop or a newer play made on the main thread meanwhile
// either shows here or posts its own stop behind this play.
void SharedVLCPlayer::startPlayback(quint64 generation)
{
    if (generation != m_generation || !m_player)
        return;
    libvlc_media_player_play(m_player);
}

// Loads without starting. False means that libVLC could not create the media, and the player then
// keeps the one it had.
bool SharedVLCPlayer::setMedia(const QUrl &url, const QStringList &options)
{
    const QByteArray location = url.toEncoded();
    libvlc_media_t *media = libvlc_media_new_location(m_instance, location.constData());
    if (!media)
        return false;
    // Options belong to the media object and are added before the player gets it, so they are in
    // place when playback opens it.
    for (const QString &option : options)
        libvlc_media_add_option(media, option.toUtf8().constData());
    // The player holds its own reference.
    libvlc_media_player_set_media(m_player, media);
    libvlc_media_release(media);
    return true;
}

// The follow-up of the software-decoding reload, run on the object's thread, so it may publish
// directly. Unlike loadMedia() it leaves rate and volume alone, so a reload keeps what the user
// has set.
void SharedVLCPlayer::setMediaAndPlay(const QUrl &url, const QStringList &options)
{
    if (!setMedia(url, options)) {
        publishError(text(QStringLiteral("player.playback_error")));
        setLoading(false);
        return;
    }
    libvlc_media_player_play(m_player);
}

void SharedVLCPlayer::stop()
{
    ++m_generation; // cancels a pending load or delayed start
    // Set before the stop is posted. The Stopped event arrives later, when the type below is
    // already live, and would otherwise be raised as an unexpected stop.
    m_userDidStop = true;
    stopTrackRefresh();
    if (m_player)
        stopOnWorker();
    // The idle state is published at once, without waiting for the worker to finish the engine's
    // stop.
    publishPlaying(false);
    setLoading(false);
    publishError(QString());
    setUnexpectedStop(false);
    setStreamType(StreamType::live);
    m_isVOD = false;
    emit isVODChanged();
    publishTime(0, 0, 0);
    publishSeekable(false);
    m_audioTracks.clear();
    emit audioTracksChanged();
    m_subtitleTracks.clear();
    emit subtitleTracksChanged();
    publishEmbeddedSubtitles({});
}

void SharedVLCPlayer::pause()
{
    // Set before the engine is told, so the Paused handler can tell the user's pause from one the
    // stream caused by itself.
    m_userDidPause = true;
    if (m_player)
        libvlc_media_player_set_pause(m_player, 1);
}

void SharedVLCPlayer::resume()
{
    // From now on a Paused event counts again as one the user did not ask for.
    m_userDidPause = false;
    if (!m_player)
        return;
    const libvlc_state_t state = libvlc_media_player_get_state(m_player);
    if (state == libvlc_Paused)
        libvlc_media_player_set_pause(m_player, 0);
    else if (state != libvlc_Playing && libvlc_media_player_get_media(m_player))
        libvlc_media_player_play(m_player);
}

void SharedVLCPlayer::togglePause()
{
    if (playerIsPlaying())
        pause();
    else
        resume();
}

void SharedVLCPlayer::seekToPosition(float position)
{
    // Limits the position to 0 to 1: 1.7 becomes 1.0 and -0.2 becomes 0.
    const float clamped = position >= 1.0f ? 1.0f : (position < 0.0f ? 0.0f : position);
    if (m_player && !stopping())
        libvlc_media_player_set_position(m_player, clamped);
}

void SharedVLCPlayer::setTime(qint64 ms)
{
    if (!m_player || stopping())
        return;
    // With a length of 60000, a request for 75000 goes to 60000 and -5 goes to 0. When the length
    // is unknown, mediaLength() gives 0 and only the lower limit applies.
    qint64 target = qMax<qint64>(0, ms);
    const qint64 length = mediaLength();
    if (length > 0)
        target = qMin(target, length);
    libvlc_media_player_set_time(m_player, target);
}

float SharedVLCPlayer::rate() const
{
    return m_player ? libvlc_media_player_get_rate(m_player) : 1.0f;
}

void SharedVLCPlayer::setRate(float rate)
{
    // Faster than real time, a live stream only stalls at its edge.
    if (m_streamType == StreamType::live)
        rate = 1.0f;
    // Zero and negative rates are not passed on. The signal below is sent all the same, so a bound
    // control reads back the rate that really applies.
    if (m_player && rate > 0)
        libvlc_media_player_set_rate(m_player, rate);
    emit rateChanged();
}

void SharedVLCPlayer::setVolumeOnEngine(int volume)
{
    if (m_player)
        libvlc_audio_set_volume(m_player, volume);
}

// Values run from 0 to 200, so 250 becomes 200. Zero is not the same as muting: it leaves the mute
// flag and the remembered volume as they are, while a value above zero clears the flag and is
// remembered for toggleMute().
void SharedVLCPlayer::setVolume(int v)
{
    const int clamped = v < 1 ? 0 : (v > 200 ? 200 : v);
    setVolumeOnEngine(clamped);
    m_volume = clamped;
    emit volumeChanged();
    if (v > 0) {
        m_isMuted = false;
        emit isMutedChanged();
        m_previousVolume = clamped;
    }
}

void SharedVLCPlayer::toggleMute()
{
    if (m_isMuted) {
        // Muting at 80 remembers 80, and unmuting brings 80 back. If the volume was 0 when muted,
        // 100 is remembered, so unmuting always gives sound.
        const int restore = m_previousVolume < 1 ? 100 : m_previousVolume;
        setVolumeOnEngine(restore);
        m_volume = restore;
        emit volumeChanged();
        m_isMuted = false;
        emit isMutedChanged();
    } else {
        m_previousVolume = m_volume >= 1 ? m_volume : 100;
        setVolumeOnEngine(0);
        m_volume = 0;
        emit volumeChanged();
        m_isMuted = true;
        emit isMutedChanged();
    }
}

void SharedVLCPlayer::refreshDrawable()
{
    // Hosts attach to the one video surface; the output itself never moves.
    // After casting, the surface is simply installed again.
    if (m_player)
        m_surface->install(m_player);
}

void SharedVLCPlayer::setRenderer(libvlc_renderer_item_t *renderer)
{
    if (m_player)
        libvlc_media_player_set_renderer(m_player, renderer);
}

// --- queries --------------------------------------------------------------------

QUrl SharedVLCPlayer::mediaURL() const
{
    if (!m_player)
        return QUrl();
    // The call returns the media with a reference added for the caller, so each path past the null
    // check has to reach the release below.
    libvlc_media_t *media = libvlc_media_player_get_media(m_player);
    if (!media)
        return QUrl();
    char *mrl = libvlc_media_get_mrl(media);
    QUrl url;
    if (mrl) {
        url = QUrl::fromEncoded(QByteArray(mrl));
        // The string was allocated by libVLC and has to be freed with its own function, after
        // QByteArray has copied it.
        libvlc_free(mrl);
    }
    libvlc_media_release(media);
    return url;
}

// -1 means that there is no usable time, either without an engine or while a stop is under way.
qint64 SharedVLCPlayer::playerTime() const
{
    return m_player && !stopping() ? libvlc_media_player_get_time(m_player) : -1;
}

// 0 stands for an unknown length, and negative answers from libVLC are folded into it, so callers
// need to test only for greater than zero.
qint64 SharedVLCPlayer::mediaLength() const
{
    if (!m_player || stopping())
        return 0;
    return qMax<qint64>(0, libvlc_media_player_get_length(m_player));
}

bool SharedVLCPlayer::playerIsPlaying() const
{
    return m_player && !stopping() && libvlc_media_player_is_playing(m_player);
}

bool SharedVLCPlayer::hasVideoOutput() const
{
    return m_player && !stopping() && libvlc_media_player_has_vout(m_player) > 0;
}

// Tells a stream whose picture is missing from one that has none. The player's track list is asked
// first, then the media's own; a video track in either is enough.
bool SharedVLCPlayer::mediaHasVideoTrack() const
{
    if (!m_player || stopping())
        return false;
    bool found = false;
    if (libvlc_track_description_t *list = libvlc_video_get_track_description(m_player)) {
        for (auto *t = list; t; t = t->p_next)
            if (t->i_id != -1)
                found = true;
        libvlc_track_description_list_release(list);
    }
    if (found)
        return true;
    if (libvlc_media_t *media = libvlc_media_player_get_media(m_player)) {
        libvlc_media_track_t **tracks = nullptr;
        const unsigned count = libvlc_media_tracks_get(media, &tracks);
        for (unsigned i = 0; i < count; ++i)
            if (tracks[i]->i_type == libvlc_track_video)
                found = true;
        if (tracks)
            libvlc_media_tracks_release(tracks, count);
        libvlc_media_release(media);
    }
    return found;
}

// --- libVLC events ----------------------------------------------------------------

void SharedVLCPlayer::handleStateChange(MediaState state)
{
    // The event was queued, so the engine may have moved on since. The playing flag is therefore
    // read from the engine and not derived from the state.
    publishPlaying(playerIsPlaying());
    switch (state) {
    case MediaState::Opening:
        m_mediaEnded = false;
        setLoading(true);
        break;
    case MediaState::Buffering:
        // Loading is shown only for the buffering before the first picture or sound. Once playback
        // has started, short refills leave the flag alone.
        if (!m_hasStartedPlaying && !m_isLoading)
            setLoading(true);
        break;
    case MediaState::Playing:
        m_mediaEnded = false;
        m_hasStartedPlaying = true;
        setLoading(false);
        publishError(QString());
        m_userDidStop = false;
        m_userDidPause = false;
        // The restart is over, so the next stop counts as a break again unless the user asks for
        // it.
        m_isIntentionalRestart = false;
        startTrackRefresh();
        if (m_options.sleepPreventer)
            m_options.sleepPreventer->enable();
        break;
    case MediaState::Paused:
        setLoading(false);
        releaseSleepAssertion(true);
        // A pause nobody asked for: catchup is started again after a delay, live is reported as a
        // break, and on-demand media simply stays paused.
        if (!m_userDidPause) {
            if (m_streamType == StreamType::catchup) {
                const quint64 generation = m_generation;
                QTimer::singleShot(m_options.catchupResumeDelayMs, this, [this, generation] {
                    // Everything is checked anew after the delay, because the user may have
                    // paused, stopped or changed the stream in the meantime.
                    if (generation == m_generation && m_streamType == StreamType::catchup && !m_userDidPause
                        && m_player)
                        libvlc_media_player_play(m_player);
                });
            } else if (m_streamType == StreamType::live) {
                raiseUnexpectedStop();
            }
        }
        break;
    case MediaState::Stopped:
        m_hasStartedPlaying = false;
        setLoading(false);
        stopTrackRefresh();
        releaseSleepAssertion(true);
        // m_mediaEnded keeps a Stopped that follows a natural end from being judged twice, since
        // the Ended case has already decided. Catchup streams are left out.
        if (m_streamType != StreamType::catchup && !m_userDidStop && !m_isIntentionalRestart && !m_mediaEnded)
            raiseUnexpectedStop();
        // The flag excuses one stop only and is used up here.
        m_userDidStop = false;
        break;
    case MediaState::Ended: {
        m_mediaEnded = true;
        m_hasStartedPlaying = false;
        setLoading(false);
        // Set outright, whatever the engine answered at the top of this method.
        publishPlaying(false);
        stopTrackRefresh();
        releaseSleepAssertion(false);
        if (m_userDidStop || m_isIntentionalRestart)
            break;
        if (m_streamType == StreamType::vod) {
            // The larger of the published and the engine's value is used for both, since the
            // engine may have no time or length left to give: playerTime() then answers -1 and
            // mediaLength() 0.
            const qint64 length = qMax<qint64>(m_duration, mediaLength());
            const qint64 reached = qMax<qint64>(m_currentTime, playerTime());
            // One percent of a two-hour film of 7200000 ms is 72000 ms, so ending in the last 72
            // seconds counts as watched to the end; for short media completionMarginMs is the
            // larger value and applies. With no known length, the end is reported as a break.
            const qint64 margin = qMax<qint64>(completionMarginMs, length / 100);
            if (length > 0 && (length - reached <= margin || m_position >= 0.99f))
                emit playbackCompleted();
            else
                raiseUnexpectedStop();
        } else if (m_streamType == StreamType::live) {
            // A live stream has no end: the source went away.
            raiseUnexpectedStop();
        }
        break;
    }
    case MediaState::Error:
        m_hasStartedPlaying = false;
        setLoading(false);
        publishError(text(QStringLiteral("player.playback_error")));
        stopTrackRefresh();
        releaseSleepAssertion(false);
        // Only live streams also raise the unexpected stop; for the other types the error text is
        // all that is published.
        if (m_streamType == StreamType::live)
            raiseUnexpectedStop();
        break;
    case MediaState::NothingSpecial:
        break;
    }
    // Sent last, so a listener finds the fields already updated for this state.
    emit mediaStateChanged(state);
}

void SharedVLCPlayer::handleTimeChange()
{
    if (!m_player || stopping())
        return;
    // Time and length may be negative when unknown and are raised to 0 before they are published.
    const qint64 time = qMax<qint64>(0, libvlc_media_player_get_time(m_player));
    const qint64 length = mediaLength();
    const float position = qBound(0.0f, libvlc_media_player_get_position(m_player), 1.0f);
    // The published fields are int milliseconds, so longer values stay at INT_MAX, about 24.8
    // days, instead of wrapping to negative.
    publishTime(int(qMin<qint64>(time, INT_MAX)), int(qMin<qint64>(length, INT_MAX)), position);
    publishSeekable(libvlc_media_player_is_seekable(m_player));
    // A moving clock shows that the stream runs, so it ends a loading state that the state events
    // have left on.
    if (m_currentTime >= 1 && m_isLoading) {
        m_hasStartedPlaying = true;
        setLoading(false);
    }
}

// --- tracks and the software-decoding retry -------------------------------------------

bool SharedVLCPlayer::isTrackRefreshRunning() const
{
    return m_trackRefreshTimer->isActive();
}

void SharedVLCPlayer::stopTrackRefresh()
{
    m_trackRefreshTimer->stop();
}

// Called at each Playing event, also after a pause, so counting starts again from zero each time.
// The interval depends on the stream type.
void SharedVLCPlayer::startTrackRefresh()
{
    stopTrackRefresh();
    m_trackRefreshAttempts = 0;
    m_trackRefreshTimer->start(m_streamType == StreamType::vod ? m_options.vodTrackRefreshMs
                                                               : m_options.liveTrackRefreshMs);
}

void SharedVLCPlayer::trackRefreshTick()
{
    if (stopping())
        return; // the media is being replaced; the next Playing starts over
    ++m_trackRefreshAttempts;
    refreshAudioTracks();
    refreshSubtitleTracks();
    refreshEmbeddedSubtitles();
    // The second tick leaves the video output one full interval to appear. Without a picture but
    // with a video track, hardware decoding is taken to have failed and the reload starts early
    // instead of after the last attempt.
    if (m_trackRefreshAttempts == 2 && !hasVideoOutput() && !m_hasTriedSoftwareDecode && mediaHasVideoTrack()) {
        stopTrackRefresh();
        retryWithSoftwareDecoding();
        return;
    }
    if (m_trackRefreshAttempts >= maxTrackRefreshAttempts) {
        stopTrackRefresh();
        finalVideoCheck();
    }
}

// The last look after all ticks. It still starts the reload if that has not been tried, for
// instance when the video track became known only after the second tick; after a reload without a
// picture it reports the error.
void SharedVLCPlayer::finalVideoCheck()
{
    // A media without a video stream (radio) plays as it should.
    if (hasVideoOutput() || !mediaHasVideoTrack())
        return;
    if (m_hasTriedSoftwareDecode) {
        QMetaObject::invokeMethod(this, [this] { publishError(text(QStringLiteral("player.no_video"))); },
                                  Qt::QueuedConnection);
    } else {
        retryWithSoftwareDecoding();
    }
}

void SharedVLCPlayer::retryWithSoftwareDecoding()
{
    // One reload per play(): the flag is reset only there, so a stream that shows no picture in
    // software either cannot loop.
    if (m_currentURL.isEmpty() || m_hasTriedSoftwareDecode || !m_player)
        return;
    m_hasTriedSoftwareDecode = true;
    // The reload's own Stopped event is no break of the stream.
    m_isIntentionalRestart = true;
    // Cancels any start still waiting, and lets the follow-up below notice a stop() or play() made
    // while the worker was stopping the engine.
    const quint64 generation = ++m_generation;
    m_hasStartedPlaying = false;
    setLoading(true);
    m_trackRefreshAttempts = 0;
    stopTrackRefresh();
    qCDebug(lcVlcEngine) << "reloading without hardware decoding" << redactUrl(m_currentURL);
    const QUrl url = m_currentURL;
    stopOnWorker([this, url, generation] {
        if (generation != m_generation)
            return;
        setMediaAndPlay(url, softwareDecodingOptions());
        emit softwareDecodingRetried();
    });
}

// Lists audio or subtitle tracks, led on request by a translated "off" entry with id -1. Without
// an engine or during a stop, that entry is all the list can hold.
QList<TrackInfo> SharedVLCPlayer::buildTrackList(bool audio, bool withDisableEntry) const
{
    QList<TrackInfo> list;
    if (withDisableEntry)
        list.append(TrackInfo{-1, text(audio ? QStringLiteral("player.audio_disable")
                                             : QStringLiteral("player.subtitle_disable"))});
    if (!m_player || stopping())
        return list;
    libvlc_track_description_t *descriptions = audio ? libvlc_audio_get_track_description(m_player)
                                                     : libvlc_video_get_spu_description(m_player);
    for (auto *t = descriptions; t; t = t->p_next) {
        // libVLC's own "Disable" entry is skipped, because the translated one replaces it where it
        // is wanted.
        if (t->i_id == -1)
            continue;
        QString name = t->psz_name ? QString::fromUtf8(t->psz_name) : QString();
        // Tracks without a name are labelled by their id, which need not count up from one.
        if (name.isEmpty())
            name = textWithNumber(audio ? QStringLiteral("player.audio_track_n")
                                        : QStringLiteral("player.subtitle_track_n"),
                                  t->i_id);
        list.append(TrackInfo{t->i_id, name});
    }
    if (descriptions)
        libvlc_track_description_list_release(descriptions);
    return list;
}

void SharedVLCPlayer::refreshAudioTracks()
{
    const QList<TrackInfo> list = buildTrackList(true, true);
    QMetaObject::invokeMethod(this, [this, list] {
        // The list was read before queuing, the selected track is read now. A stop may have begun
        // in between, and then -1 is published.
        publishAudioTracks(list, m_player && !stopping() ? libvlc_audio_get_track(m_player) : -1);
    }, Qt::QueuedConnection);
}

void SharedVLCPlayer::refreshSubtitleTracks()
{
    const QList<TrackInfo> list = buildTrackList(false, true);
    QMetaObject::invokeMethod(this, [this, list] {
        publishSubtitleTracks(list, m_player && !stopping() ? libvlc_video_get_spu(m_player) : -1);
    }, Qt::QueuedConnection);
}

// Describes the same subtitle tracks in the SubtitleTrack form, without the "off" entry. The UUID
// is new at every refresh, so an entry is recognised across refreshes by embeddedIndex, the libVLC
// track id.
void SharedVLCPlayer::refreshEmbeddedSubtitles()
{
    QList<SubtitleTrack> tracks;
    for (const TrackInfo &info : buildTrackList(false, false)) {
        SubtitleTrack t;
        t.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        t.name = info.name;
        t.languageCode = languageCode(info.name);
        // "English [eng]" gives "en" and the language name "English". When the code is "unk" or
        // QLocale falls back to its C locale, the track's own name stands in for the language.
        const QLocale locale(t.languageCode);
        t.language = (t.languageCode != QLatin1String("unk") && locale.language() != QLocale::C)
                       ? QLocale::languageToString(locale.language())
                       : info.name;
        t.sourceType = SubtitleTrack::SourceType::embedded;
        t.embeddedIndex = info.id;
        tracks.append(t);
    }
    QMetaObject::invokeMethod(this, [this, tracks] { publishEmbeddedSubtitles(tracks); }, Qt::QueuedConnection);
}

// Publishes the choice at once without asking the engine; while the refresh timer runs, the next
// tick replaces it with the track the engine reports. Id -1 turns audio off.
void SharedVLCPlayer::selectAudioTrack(int id)
{
    if (m_player)
        libvlc_audio_set_track(m_player, id);
    m_currentAudioTrackIndex = id;
    emit currentAudioTrackIndexChanged();
}

// Takes the ids of the subtitle list, with -1 for no subtitles, and publishes the choice in the
// same immediate way as selectAudioTrack().
void SharedVLCPlayer::selectSubtitleTrack(int id)
{
    if (m_player)
        libvlc_video_set_spu(m_player, id);
    m_currentSubtitleTrackIndex = id;
    emit currentSubtitleTrackIndexChanged();
}

} // namespace kalvane

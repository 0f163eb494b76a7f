#include "recording/VlcStreamRecorder.h"

#include "playback/VlcWorker.h"
#include "recording/HlsPlaylist.h"
#include "recording/RecordingFiles.h"
#include "app/LanguageManager.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <vlc/vlc.h>

#include <algorithm>

namespace kalvane {

// libVLC calls back on its own threads; the bridge only queues the event to
// the recorder on the main thread (or drops it once the recorder is gone).
struct VlcStreamRecorder::Bridge
{
    QPointer<VlcStreamRecorder> owner;
    std::atomic<bool> live{true};

    static void onEvent(const libvlc_event_t *event, void *data)
    {
        auto *self = static_cast<Bridge *>(data);
        if (!self->live)
            return;
        const int type = event->type;
        QPointer<VlcStreamRecorder> owner = self->owner;
        if (!owner)
            return;
        QMetaObject::invokeMethod(owner.data(), [owner, type] {
            if (owner)
                owner->onEvent(type);
        }, Qt::QueuedConnection);
    }
};

namespace {
constexpr libvlc_event_type_t kEvents[] = {libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerEndReached};
}

VlcStreamRecorder::VlcStreamRecorder(libvlc_instance_t *instance, VlcWorker *worker, int noDataMs, QObject *parent)
    : StreamRecorder(parent), m_instance(instance), m_worker(worker)
{
    m_noData.setSingleShot(true);
    m_noData.setInterval(noDataMs);
    connect(&m_noData, &QTimer::timeout, this, &VlcStreamRecorder::checkData);
    m_probeTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, &VlcStreamRecorder::finishProbe);
    connect(&m_idPoll, &QTimer::timeout, this, &VlcStreamRecorder::pollIdProbe);
}

void VlcStreamRecorder::setLanguageProbe(int timeoutMs)
{
    m_probeTimeoutMs = timeoutMs;
}

VlcStreamRecorder::~VlcStreamRecorder()
{
    stop();
}

void VlcStreamRecorder::start(const QUrl &source, const QString &path)
{
    m_source = source;
    m_path = path;
    if (!m_instance) {
        QMetaObject::invokeMethod(this, [this] { emit failed(L(QStringLiteral("error.recording.no_vlc"))); },
                                  Qt::QueuedConnection);
        return;
    }
    const QString scheme = source.scheme().toLower();
    if (m_probeTimeoutMs > 0 && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        fetch(source, Stage::Source);
        return;
    }
    launch({});
}

namespace {
constexpr qsizetype kMaxStreamBytes = 2 * 1024 * 1024;
constexpr qsizetype kMaxPlaylistBytes = 512 * 1024;
} // namespace

void VlcStreamRecorder::fetch(const QUrl &url, Stage stage)
{
    // Not the app's shared manager: requests queued there for the same host
    // would hold the recording's start back.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_stage = stage;
    m_probeBytes.clear();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    m_probe = m_network->get(request);
    connect(m_probe, &QNetworkReply::readyRead, this, &VlcStreamRecorder::onProbeData);
    connect(m_probe, &QNetworkReply::finished, this, &VlcStreamRecorder::finishProbe);
    m_probeTimer.start(m_probeTimeoutMs);
}

void VlcStreamRecorder::onProbeData()
{
    if (!m_probe)
        return;
    m_probeBytes += m_probe->read(kMaxStreamBytes - m_probeBytes.size());
    const bool playlist = m_stage == Stage::Variant
        || (m_stage == Stage::Source && startsM3u(m_probeBytes.left(64)));
    if (playlist) {
        // A playlist is read whole; one that never ends is no playlist.
        if (m_probeBytes.size() > kMaxPlaylistBytes) {
            m_probeBytes.clear();
            finishProbe();
        }
        return;
    }
    if (m_stage == Stage::Source && m_probeBytes.trimmed().size() < 7)
        return; // too little yet to tell a playlist from a stream
    bool complete = false;
    readTsLanguages(m_probeBytes, &complete);
    if (complete || m_probeBytes.size() >= kMaxStreamBytes)
        finishProbe();
}

// The end of one probe request: its reply finished, its time ran out, or it
// read enough. What was read so far decides the next step.
void VlcStreamRecorder::finishProbe()
{
    m_probeTimer.stop();
    QUrl url = m_source;
    if (QNetworkReply *reply = m_probe.data()) {
        m_probe.clear();
        if (reply->isFinished() && reply->error() == QNetworkReply::NoError)
            m_probeBytes += reply->read(kMaxStreamBytes - m_probeBytes.size());
        url = reply->url();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_done || m_player || m_idPlayer)
        return;
    const QByteArray bytes = std::exchange(m_probeBytes, {});
    advance(m_stage, bytes, url);
}

void VlcStreamRecorder::advance(Stage stage, const QByteArray &bytes, const QUrl &url)
{
    if (stage == Stage::Segment) {
        QStringList languages;
        for (const TsStreamLanguage &l : readTsLanguages(bytes))
            languages.append(l.language);
        hlsLanguagesKnown(languages);
        return;
    }
    if (!startsM3u(bytes)) {
        // A transport stream (or something libVLC may still read): the
        // stream ids are the PIDs of its programme map.
        launch(stage == Stage::Source ? readTsLanguages(bytes) : QList<TsStreamLanguage>{});
        return;
    }
    const HlsPlaylist playlist = parseHlsPlaylist(bytes.left(kMaxPlaylistBytes), url);
    if (!playlist.isHls) {
        launch({});
        return;
    }
    if (playlist.isMaster && stage == Stage::Source && playlist.firstVariant.isValid()) {
        m_renditionLanguages = playlist.audioLanguages;
        fetch(playlist.firstVariant, Stage::Variant);
    } else if (!playlist.isMaster && playlist.firstSegment.isValid()) {
        fetch(playlist.firstSegment, Stage::Segment);
    } else {
        hlsLanguagesKnown({});
    }
}

// Through HLS, libVLC numbers the streams itself (not by PID) and keeps the
// languages it reads; only codes the writer does not know need setting, and
// for those the ids are learned from a player that opens the source first.
void VlcStreamRecorder::hlsLanguagesKnown(const QStringList &segmentLanguages)
{
    QStringList wanted;
    for (const QString &language : m_renditionLanguages + segmentLanguages) {
        const QString code = tsWriterLanguageCode(language);
        if (!code.isEmpty() && code != language && !wanted.contains(language))
            wanted.append(language);
    }
    if (wanted.isEmpty()) {
        launch({});
        return;
    }
    startIdProbe(wanted);
}

void VlcStreamRecorder::startIdProbe(const QStringList &wanted)
{
    m_wanted = wanted;
    m_idPlayer = libvlc_media_player_new(m_instance);
    m_idMedia = libvlc_media_new_location(m_instance, m_source.toString(QUrl::FullyEncoded).toUtf8().constData());
    if (!m_idPlayer || !m_idMedia) {
        releaseIdProbe();
        launch({});
        return;
    }
    // The same options as the recording up to its output, which here goes
    // nowhere: the ids depend on the source and the demuxer only.
    const QStringList options = RecordingFiles::recorderOptions(m_path);
    for (qsizetype i = 0; i + 2 < options.size(); ++i)
        libvlc_media_add_option(m_idMedia, options.at(i).toUtf8().constData());
    libvlc_media_add_option(m_idMedia, ":sout=#dummy");
    libvlc_media_player_set_media(m_idPlayer, m_idMedia);
    libvlc_media_player_play(m_idPlayer);
    m_idSnapshot.clear();
    m_idSteadyPolls = 0;
    m_idClock.start();
    m_idPoll.start(100);
}

namespace {
QList<TsStreamLanguage> trackLanguages(libvlc_media_t *media)
{
    QList<TsStreamLanguage> out;
    libvlc_media_track_t **tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(media, &tracks);
    for (unsigned i = 0; i < count; ++i) {
        const libvlc_media_track_t *t = tracks[i];
        if (t->i_type == libvlc_track_audio && t->psz_language && *t->psz_language)
            out.append({t->i_id, QString::fromUtf8(t->psz_language)});
    }
    if (tracks)
        libvlc_media_tracks_release(tracks, count);
    return out;
}
} // namespace

// Done once the source's data has reached the demuxer, every wanted language
// has a stream, and the streams have stayed the same for a few polls (an HLS
// master first shows streams of its own, then those of the segments).
void VlcStreamRecorder::pollIdProbe()
{
    if (!m_idMedia)
        return;
    if (m_idClock.elapsed() >= qMax(3000, 4 * m_probeTimeoutMs)) {
        finishIdProbe();
        return;
    }
    libvlc_media_stats_t stats{};
    const bool data = libvlc_media_get_stats(m_idMedia, &stats) && stats.i_demux_read_bytes > 0;
    const QList<TsStreamLanguage> tracks = trackLanguages(m_idMedia);
    QString snapshot;
    for (const TsStreamLanguage &t : tracks)
        snapshot += QString::number(t.pid) + u':' + t.language + u';';
    m_idSteadyPolls = snapshot == m_idSnapshot ? m_idSteadyPolls + 1 : 0;
    m_idSnapshot = snapshot;
    bool all = true;
    for (const QString &language : std::as_const(m_wanted)) {
        all = all && std::any_of(tracks.cbegin(), tracks.cend(), [&](const TsStreamLanguage &t) {
            return tsWriterLanguageCode(t.language) == tsWriterLanguageCode(language);
        });
    }
    if (data && all && m_idSteadyPolls >= 3)
        finishIdProbe();
}

void VlcStreamRecorder::finishIdProbe()
{
    m_idPoll.stop();
    QList<TsStreamLanguage> languages;
    if (m_idMedia) {
        // Every stream that carries a code the writer would drop, the
        // master's own included: setting a language on a stream that never
        // sends anything costs nothing.
        for (const TsStreamLanguage &t : trackLanguages(m_idMedia))
            if (tsWriterLanguageCode(t.language) != t.language)
                languages.append(t);
    }
    releaseIdProbe();
    if (!m_done && !m_player)
        launch(languages);
}

void VlcStreamRecorder::releaseIdProbe()
{
    m_idPoll.stop();
    if (m_idMedia) {
        libvlc_media_release(m_idMedia);
        m_idMedia = nullptr;
    }
    if (!m_idPlayer)
        return;
    retire(std::exchange(m_idPlayer, nullptr), nullptr);
}

// Stopping a player waits for its threads: done on the worker where there is one.
void VlcStreamRecorder::retire(libvlc_media_player_t *player, std::shared_ptr<Bridge> bridge)
{
    auto job = [player, bridge = std::move(bridge)] {
        if (bridge) {
            libvlc_event_manager_t *events = libvlc_media_player_event_manager(player);
            for (auto type : kEvents)
                libvlc_event_detach(events, type, &Bridge::onEvent, bridge.get());
        }
        libvlc_media_player_stop(player);
        libvlc_media_player_release(player);
    };
    if (m_worker)
        m_worker->post(std::move(job));
    else
        job();
}

void VlcStreamRecorder::launch(const QList<TsStreamLanguage> &languages)
{
    const QUrl source = m_source;
    const QString path = m_path;
    m_player = libvlc_media_player_new(m_instance);
    libvlc_media_t *media = libvlc_media_new_location(m_instance, source.toString(QUrl::FullyEncoded).toUtf8().constData());
    if (!m_player || !media) {
        if (media)
            libvlc_media_release(media);
        QMetaObject::invokeMethod(this, [this] { emit failed(L(QStringLiteral("error.recording.cannot_open"))); },
                                  Qt::QueuedConnection);
        return;
    }
    for (const QString &option : RecordingFiles::recorderOptions(path, languages))
        libvlc_media_add_option(media, option.toUtf8().constData());
    libvlc_media_player_set_media(m_player, media);
    libvlc_media_release(media);

    m_bridge = std::make_shared<Bridge>();
    m_bridge->owner = this;
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
    for (auto type : kEvents)
        libvlc_event_attach(events, type, &Bridge::onEvent, m_bridge.get());
    libvlc_media_player_play(m_player);
    m_noData.start();
}

void VlcStreamRecorder::stop()
{
    if (m_done)
        return;
    m_done = true;
    m_noData.stop();
    if (m_probe)
        finishProbe();
    releaseIdProbe();
    if (!m_player)
        return;
    m_bridge->live = false;
    retire(std::exchange(m_player, nullptr), m_bridge);
}

void VlcStreamRecorder::onEvent(int type)
{
    if (m_done)
        return;
    if (type == libvlc_MediaPlayerEncounteredError)
        emit failed(L(QStringLiteral("error.recording.unreadable")));
    else if (type == libvlc_MediaPlayerEndReached)
        emit ended();
}

void VlcStreamRecorder::checkData()
{
    if (m_done)
        return;
    if (QFileInfo(m_path).size() <= 0)
        emit failed(L(QStringLiteral("error.recording.no_data")));
}

} // namespace kalvane

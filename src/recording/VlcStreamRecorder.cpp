#include "recording/VlcStreamRecorder.h"

#include "playback/VlcWorker.h"
#include "recording/RecordingFiles.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <vlc/vlc.h>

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
        QMetaObject::invokeMethod(this, [this] { emit failed(QStringLiteral("libVLC is not available")); },
                                  Qt::QueuedConnection);
        return;
    }
    const QString scheme = source.scheme().toLower();
    const QString file = source.path().toLower();
    if (m_probeTimeoutMs > 0 && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !file.endsWith(QLatin1String(".m3u8")) && !file.endsWith(QLatin1String(".m3u"))) {
        probeLanguages();
        return;
    }
    launch({});
}

void VlcStreamRecorder::probeLanguages()
{
    constexpr qsizetype kMaxBytes = 2 * 1024 * 1024;
    // Not the app's shared manager: requests queued there for the same host
    // would hold the recording's start back.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_probe = m_network->get(request);
    connect(m_probe, &QNetworkReply::readyRead, this, [this] {
        if (!m_probe)
            return;
        m_probeBytes += m_probe->readAll();
        bool complete = false;
        readTsLanguages(m_probeBytes, &complete);
        if (complete || m_probeBytes.size() >= kMaxBytes)
            finishProbe();
    });
    connect(m_probe, &QNetworkReply::finished, this, &VlcStreamRecorder::finishProbe);
    m_probeTimer.start(m_probeTimeoutMs);
}

void VlcStreamRecorder::finishProbe()
{
    m_probeTimer.stop();
    if (QNetworkReply *reply = m_probe.data()) {
        m_probe.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_done || m_player)
        return;
    const QByteArray bytes = std::exchange(m_probeBytes, {});
    launch(readTsLanguages(bytes));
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
        QMetaObject::invokeMethod(this, [this] { emit failed(QStringLiteral("libVLC could not open the address")); },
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
    if (!m_player)
        return;
    m_bridge->live = false;
    libvlc_media_player_t *player = m_player;
    m_player = nullptr;
    auto job = [player, bridge = m_bridge] {
        libvlc_event_manager_t *events = libvlc_media_player_event_manager(player);
        for (auto type : kEvents)
            libvlc_event_detach(events, type, &Bridge::onEvent, bridge.get());
        libvlc_media_player_stop(player);
        libvlc_media_player_release(player);
    };
    if (m_worker)
        m_worker->post(std::move(job));
    else
        job();
}

void VlcStreamRecorder::onEvent(int type)
{
    if (m_done)
        return;
    if (type == libvlc_MediaPlayerEncounteredError)
        emit failed(QStringLiteral("The stream could not be opened or read"));
    else if (type == libvlc_MediaPlayerEndReached)
        emit ended();
}

void VlcStreamRecorder::checkData()
{
    if (m_done)
        return;
    if (QFileInfo(m_path).size() <= 0)
        emit failed(QStringLiteral("The stream sent no data"));
}

} // namespace kalvane

#include "recording/VlcStreamRecorder.h"

#include "playback/VlcWorker.h"
#include "recording/RecordingFiles.h"

#include <QFileInfo>
#include <QMetaObject>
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
}

VlcStreamRecorder::~VlcStreamRecorder()
{
    stop();
}

void VlcStreamRecorder::start(const QUrl &source, const QString &path)
{
    m_path = path;
    if (!m_instance) {
        QMetaObject::invokeMethod(this, [this] { emit failed(QStringLiteral("libVLC is not available")); },
                                  Qt::QueuedConnection);
        return;
    }
    m_player = libvlc_media_player_new(m_instance);
    libvlc_media_t *media = libvlc_media_new_location(m_instance, source.toString(QUrl::FullyEncoded).toUtf8().constData());
    if (!m_player || !media) {
        if (media)
            libvlc_media_release(media);
        QMetaObject::invokeMethod(this, [this] { emit failed(QStringLiteral("libVLC could not open the address")); },
                                  Qt::QueuedConnection);
        return;
    }
    for (const QString &option : RecordingFiles::recorderOptions(path))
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

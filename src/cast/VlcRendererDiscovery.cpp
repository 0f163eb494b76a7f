/*
 * Runs libVLC's renderer discoverers and turns their events into signals, and applies a chosen
 * renderer to the shared player. start() attaches Bridge::onEvent to each discoverer; the callback
 * takes a hold on the item and queues a call to the owner's thread, which emits rendererAdded or
 * rendererRemoved. The callbacks share one bridge, so it may be deleted only after stop() has
 * detached and stopped every discoverer.
 */
#include "cast/VlcRendererDiscovery.h"

#include "playback/SharedVLCPlayer.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <vlc/vlc.h>

Q_LOGGING_CATEGORY(lcVlcRenderer, "kalvane.cast.vlc", QtWarningMsg)

namespace kalvane {

// Lives as long as any libVLC callback may still run; forwards events to the
// discovery object on the main thread while it exists.
struct VlcRendererDiscovery::Bridge
{
    QPointer<VlcRendererDiscovery> owner;

    // libVLC may call this on a thread of its own, so it only takes a hold, copies the name and
    // queues the rest.
    static void onEvent(const libvlc_event_t *event, void *data)
    {
        auto *bridge = static_cast<Bridge *>(data);
        const bool added = event->type == libvlc_RendererDiscovererItemAdded;
        libvlc_renderer_item_t *item = added ? event->u.renderer_discoverer_item_added.item
                                             : event->u.renderer_discoverer_item_deleted.item;
        if (!item)
            return;
        // The hold keeps the item alive after the event returns, until the queued call has dealt
        // with it.
        libvlc_renderer_item_hold(item);
        const QString name = QString::fromUtf8(libvlc_renderer_item_name(item));
        QPointer<VlcRendererDiscovery> owner = bridge->owner;
        // With no owner left nothing will be queued, so the hold is given back at once.
        if (!owner) {
            libvlc_renderer_item_release(item);
            return;
        }
        QMetaObject::invokeMethod(
            owner.data(),
            [owner, item, name, added] {
                if (!owner) {
                    libvlc_renderer_item_release(item);
                    return;
                }
                if (added) {
                    emit owner->rendererAdded(item, name); // the receiver now owns this hold
                } else {
                    // For a removal the hold ends right after the signal, so a receiver must not
                    // keep this pointer.
                    emit owner->rendererRemoved(item, name);
                    libvlc_renderer_item_release(item);
                }
            },
            Qt::QueuedConnection);
    }
};

VlcRendererDiscovery::VlcRendererDiscovery(libvlc_instance_t *instance, QObject *parent)
    : VlcRendererDiscovery(std::function<libvlc_instance_t *()>([instance] { return instance; }), parent)
{
}

// The function is stored and called at each start(), so the libVLC instance need not exist yet
// when this object is built.
VlcRendererDiscovery::VlcRendererDiscovery(std::function<libvlc_instance_t *()> instance, QObject *parent)
    : RendererDiscovery(parent), m_instance(std::move(instance)), m_bridge(new Bridge)
{
    m_bridge->owner = this;
}

VlcRendererDiscovery::~VlcRendererDiscovery()
{
    // The order matters: until stop() returns, libVLC may still call back with the bridge pointer.
    stop();
    delete m_bridge;
}

QStringList VlcRendererDiscovery::discovererNames(libvlc_instance_t *instance)
{
    QStringList names;
    if (!instance)
        return names;
    libvlc_rd_description_t **list = nullptr;
    const ssize_t count = libvlc_renderer_discoverer_list_get(instance, &list);
    // A count of zero or below skips both the loop and the release. The names are copied into
    // QStrings because the list is freed before they are used.
    for (ssize_t i = 0; i < count; ++i)
        if (list[i] && list[i]->psz_name && *list[i]->psz_name)
            names << QString::fromUtf8(list[i]->psz_name);
    if (count > 0)
        libvlc_renderer_discoverer_list_release(list, size_t(count));
    return names;
}

int VlcRendererDiscovery::start()
{
    stop();
    libvlc_instance_t *instance = m_instance ? m_instance() : nullptr;
    // A null instance yields no names, so start() returns 0.
    for (const QString &name : discovererNames(instance)) {
        libvlc_renderer_discoverer_t *d = libvlc_renderer_discoverer_new(instance, name.toUtf8().constData());
        if (!d)
            continue;
        libvlc_event_manager_t *events = libvlc_renderer_discoverer_event_manager(d);
        // Attached before the discoverer starts, so that items it reports at once are not missed.
        libvlc_event_attach(events, libvlc_RendererDiscovererItemAdded, &Bridge::onEvent, m_bridge);
        libvlc_event_attach(events, libvlc_RendererDiscovererItemDeleted, &Bridge::onEvent, m_bridge);
        // A discoverer that fails to start is detached and released, and the others still get
        // their turn.
        if (libvlc_renderer_discoverer_start(d) != 0) {
            libvlc_event_detach(events, libvlc_RendererDiscovererItemAdded, &Bridge::onEvent, m_bridge);
            libvlc_event_detach(events, libvlc_RendererDiscovererItemDeleted, &Bridge::onEvent, m_bridge);
            libvlc_renderer_discoverer_release(d);
            continue;
        }
        qCDebug(lcVlcRenderer).noquote() << "📡 VLC discoverer started:" << name;
        m_discoverers << d;
    }
    return int(m_discoverers.size());
}

void VlcRendererDiscovery::stop()
{
    for (libvlc_renderer_discoverer_t *d : std::as_const(m_discoverers)) {
        libvlc_event_manager_t *events = libvlc_renderer_discoverer_event_manager(d);
        // Detach first: stopping reports every item as deleted, and a new scan
        // empties the list anyway.
        libvlc_event_detach(events, libvlc_RendererDiscovererItemAdded, &Bridge::onEvent, m_bridge);
        libvlc_event_detach(events, libvlc_RendererDiscovererItemDeleted, &Bridge::onEvent, m_bridge);
        libvlc_renderer_discoverer_stop(d);
        libvlc_renderer_discoverer_release(d);
    }
    m_discoverers.clear();
}

void VlcRendererDiscovery::releaseItem(void *item)
{
    if (item)
        libvlc_renderer_item_release(static_cast<libvlc_renderer_item_t *>(item));
}

// Sets the renderer and then plays the current URL again with the same mute state and volume,
// since the change takes effect on a restart. With no URL loaded, the renderer is only set. A null
// item clears it.
void VlcRendererSink::setRenderer(void *item)
{
    SharedVLCPlayer *player = m_player;
    if (!player)
        return;
    player->setRenderer(static_cast<libvlc_renderer_item_t *>(item));
    const QUrl url = player->currentURL();
    if (url.isEmpty())
        return;
    const bool vod = player->isVOD();
    // Read before play(), which starts the media over. Live streams have no position to return to
    // and get -1.
    const qint64 at = vod ? player->playerTime() : -1;
    // The player reports volume in percent but play() takes a fraction: 80 becomes 0.8.
    player->play(url, player->isMuted(), player->volume() / 100.0);
    if (vod && at > 0) {
        // The handler must disconnect itself, but its handle exists only once connect() has
        // returned, so both sides share it through a pointer. It ignores changes until the player
        // is playing, then seeks once; a later pause and resume does not jump back.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(player, &SharedVLCPlayer::isPlayingChanged, player, [player, at, connection] {
            if (!player->isPlaying())
                return;
            QObject::disconnect(*connection);
            player->setTime(at);
        });
    }
}

void VlcRendererSink::refreshDrawable()
{
    if (m_player)
        m_player->refreshDrawable();
}

} // namespace kalvane

#pragma once

#include "cast/RendererDiscovery.h"
#include "playback/SharedVLCPlayer.h"

#include <QList>
#include <QPointer>
#include <functional>

struct libvlc_instance_t;
struct libvlc_renderer_discoverer_t;

namespace kalvane {



// libVLC renderer discovery on the player's own instance. Events arrive on
// libVLC threads and are queued to the main thread with their items held.
class VlcRendererDiscovery : public RendererDiscovery
{
    Q_OBJECT
public:
    explicit VlcRendererDiscovery(libvlc_instance_t *instance, QObject *parent = nullptr);
    // The instance is asked for when a scan starts: the player's may be
    // started only then.
    explicit VlcRendererDiscovery(std::function<libvlc_instance_t *()> instance, QObject *parent = nullptr);
    ~VlcRendererDiscovery() override;

    int start() override;
    void stop() override;
    void releaseItem(void *item) override;

    // The discoverer names libVLC offers.
    static QStringList discovererNames(libvlc_instance_t *instance);

private:
    struct Bridge;
    std::function<libvlc_instance_t *()> m_instance;
    QList<libvlc_renderer_discoverer_t *> m_discoverers;
    Bridge *m_bridge = nullptr;
};

// Applies renderer items on SharedVLCPlayer and restarts what plays (a
// movie at its position), since libVLC applies a renderer when playback starts.
class VlcRendererSink : public CastRendererSink
{
public:
    explicit VlcRendererSink(SharedVLCPlayer *player) : m_player(player) {}
    void setRenderer(void *item) override;
    void refreshDrawable() override;

private:
    QPointer<SharedVLCPlayer> m_player;
};

} // namespace kalvane

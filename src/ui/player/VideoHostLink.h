#pragma once

#include "playback/FullscreenManager.h"
#include "playback/SharedVLCPlayer.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class VideoSurface;

// Ties one VideoHost's sink to the player's video surface. While `active`,
// the host takes the video when it appears and whenever attach() is called;
// the last host to take it shows it, the others show black.
class VideoHostLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)

public:
    explicit VideoHostLink(QObject *parent = nullptr);
    ~VideoHostLink() override;

    QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool showing() const;

    // Takes the video into this host (when active).
    Q_INVOKABLE void attach();
    // Gives the video up; the host shows black.
    Q_INVOKABLE void detach();

signals:
    void videoSinkChanged();
    void activeChanged();
    void showingChanged();

private:
    VideoSurface *surface() const;

    QPointer<QVideoSink> m_sink;
    QPointer<VideoSurface> m_surface;
    bool m_active = true;
};

// The libVLC player and the full-screen record as QML singletons.
struct SharedVLCPlayerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::SharedVLCPlayer)
    QML_NAMED_ELEMENT(VLCPlayer)
    QML_SINGLETON
public:
    static SharedVLCPlayer *create(QQmlEngine *, QJSEngine *)
    {
        SharedVLCPlayer *player = SharedVLCPlayer::shared();
        QQmlEngine::setObjectOwnership(player, QQmlEngine::CppOwnership);
        return player;
    }
};

struct FullscreenManagerForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::FullscreenManager)
    QML_NAMED_ELEMENT(FullscreenManager)
    QML_SINGLETON
public:
    static FullscreenManager *create(QQmlEngine *, QJSEngine *)
    {
        FullscreenManager *manager = FullscreenManager::shared();
        QQmlEngine::setObjectOwnership(manager, QQmlEngine::CppOwnership);
        return manager;
    }
};

} // namespace kalvane

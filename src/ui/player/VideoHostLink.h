#pragma once

#include "playback/FullscreenManager.h"
#include "playback/SharedVLCPlayer.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class VideoSurface;

// Ties one VideoHost's sink to the player's video surface. A host made in
// QML decides once it is complete, so the order its bindings arrive in does
// not matter: an inactive host never takes the video. While `active` (and
// shown) it takes the video when it appears, on turning active and whenever
// attach() is called; the last host to take it shows it, the others show
// black. A hidden or destroyed host lets go; the video returns to the most
// recent active host still attached.
class VideoHostLink : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // The place this host stands for: "panel", "expanded", "detached", "pip".
    Q_PROPERTY(QString place READ place WRITE setPlace NOTIFY placeChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)

public:
    explicit VideoHostLink(QObject *parent = nullptr);
    ~VideoHostLink() override;

    QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    QString place() const { return m_place; }
    void setPlace(const QString &place);
    bool showing() const;

    // Takes the video into this host (when active, shown and complete).
    Q_INVOKABLE void attach();
    // Gives the video up; the host shows black.
    Q_INVOKABLE void detach();

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void videoSinkChanged();
    void activeChanged();
    void shownChanged();
    void placeChanged();
    void showingChanged();

private:
    VideoSurface *surface() const;

    QPointer<QVideoSink> m_sink;
    QPointer<VideoSurface> m_surface;
    QString m_place;
    bool m_active = true;
    bool m_shown = true;
    // Made in C++ it is complete at once; QML completes it after its bindings.
    bool m_complete = true;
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

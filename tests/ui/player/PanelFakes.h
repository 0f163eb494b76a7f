#pragma once

#include "app/NotificationCenter.h"
#include "playback/SharedVLCPlayer.h"
#include "ui/player/DetachedPlayerWindowController.h"
#include "ui/player/PictureInPicture.h"

#include <QList>
#include <QPointer>

namespace kalvane::test {

// The libVLC player's published state, set by hand; records the card's calls.
class DrivenVlc : public SharedVLCPlayer
{
public:
    DrivenVlc() : SharedVLCPlayer(noEngine()) {}
    static Options noEngine()
    {
        Options o;
        o.createEngine = false;
        return o;
    }
    void setPlayingState(bool on) { publishPlaying(on); }
    // Without libVLC a play only classifies the address.
    void setVod(bool vod)
    {
        play(QUrl(vod ? QStringLiteral("http://h/movie/u/p/1.mp4") : QStringLiteral("http://h/live/u/p/1.ts")),
             false, 1.0);
    }
    void setPositionFraction(float p) { publishTime(int(p * 1000), 1000, p); }
    void seekToPosition(float f) override { seeks.append(f); }
    void stop() override { ++stops; }
    void toggleMute() override { ++mutes; }

    QList<float> seeks;
    int stops = 0;
    int mutes = 0;
};

// The detached window without a window: on screen or not, counts its calls.
class FakeDetached : public DetachedPlayerWindowController
{
public:
    void show() override
    {
        ++shows;
        if (onScreen)
            return;
        onScreen = true;
        ++posts;
        NotificationCenter::instance()->post(QStringLiteral("detachedPlayerOpened"));
    }
    bool isOnScreen() const override { return onScreen; }
    void takeVideo() override { ++takes; }
    void userCloses()
    {
        onScreen = false;
        NotificationCenter::instance()->post(QStringLiteral("detachedPlayerClosed"));
    }

    bool onScreen = false;
    int shows = 0;
    int posts = 0;
    int takes = 0;
};

// A picture-in-picture panel that only posts what the real one posts.
class FakePiP : public PictureInPicture
{
public:
    QObject *open() override
    {
        ++opens;
        m_current = new QObject(this);
        NotificationCenter::instance()->post(QStringLiteral("pipOpened"));
        return m_current;
    }
    void close(QObject *controller) override
    {
        closed.append(controller);
        if (controller == m_current)
            m_current = nullptr;
        NotificationCenter::instance()->post(QStringLiteral("pipClosed"));
    }
    QObject *current() const override { return m_current; }
    // Opened by another part of the app (not through a panel).
    void openElsewhere()
    {
        m_current = new QObject(this);
        NotificationCenter::instance()->post(QStringLiteral("pipOpened"));
    }

    int opens = 0;
    QList<QObject *> closed;
    QPointer<QObject> m_current;
};

} // namespace kalvane::test

#pragma once

#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"

#include <QSize>
#include <QUrl>
#include <memory>

namespace kalvane {
class SharedVLCPlayer;
}

namespace kalvane::test {

// Colour bars made by ffmpeg and served live on loopback, and a libVLC
// player with dummy audio made the shared one, as the video tests need.
class LiveColourBars
{
public:
    LiveColourBars();
    ~LiveColourBars();

    // Makes the bars and the player; false when either cannot be made.
    // Callers skip first when ffmpeg is missing.
    bool start(QSize size, int seconds);
    // Withdraws and releases the player (before the server goes).
    void stop();

    SharedVLCPlayer *player() const { return m_player.get(); }
    FixtureServer &server() { return m_server; }
    QUrl url() const;

private:
    MediaFixtures m_media;
    FixtureServer m_server;
    std::unique_ptr<SharedVLCPlayer> m_player;
};

} // namespace kalvane::test

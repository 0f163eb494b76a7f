/*
 * Sets up a live stream of generated bars and a shared player in one go: start() brings up the
 * server, then the file, its route and last the player. stop() takes back only the player.
 */
#include "support/LiveColourBars.h"

#include "playback/SharedVLCPlayer.h"

namespace kalvane::test {

namespace {
const QString kPath = QStringLiteral("/live/u/p/bars.ts");
}

LiveColourBars::LiveColourBars() = default;

LiveColourBars::~LiveColourBars()
{
    stop();
}

bool LiveColourBars::start(QSize size, int seconds)
{
    if (!m_server.listen())
        return false;
    const QString bars = m_media.colourBarsTs(size, seconds);
    if (bars.isEmpty())
        return false;
    MediaFixtures::serveLive(m_server, kPath, bars, seconds);

    SharedVLCPlayer::Options options;
    options.extraArguments = {QStringLiteral("--aout=adummy")};
    m_player = std::make_unique<SharedVLCPlayer>(options);
    // On this failure the player object is kept but never shared.
    if (!m_player->player())
        return false;
    SharedVLCPlayer::setShared(m_player.get());
    return true;
}

void LiveColourBars::stop()
{
    if (!m_player)
        return;
    // Withdrawn only if it is still the shared one, and before the reset, so nobody is left with a
    // dangling pointer.
    if (SharedVLCPlayer::shared() == m_player.get())
        SharedVLCPlayer::setShared(nullptr);
    m_player.reset();
}

QUrl LiveColourBars::url() const
{
    return m_server.url(kPath);
}

} // namespace kalvane::test

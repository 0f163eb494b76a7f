/*
 * Starts live or catch-up playback through one path, play(), which picks the player and lock, then
 * runs the start step directly or hands it to the lock. The shared instance holds no player, so it
 * looks up the root's services on each request.
 */
#include "ui/guide/GuidePlayer.h"

#include "parental/ContentLock.h"
#include "ui/app/AppServices.h"
#include "playback/PlayerViewModel.h"

#include <QPointer>

namespace kalvane {

void PlayerViewModelGuidePlayer::play(const Channel &channel, std::function<void(PlayerViewModel *)> start)
{
    AppServices *root = m_player ? nullptr : AppServices::instance();
    // An injected player is paired with the injected lock only, even when that is null; the root
    // is then not consulted.
    QPointer<PlayerViewModel> player = m_player ? m_player : root ? root->playerViewModel() : nullptr;
    ContentLock *lock = m_player ? m_lock : root ? root->contentLock() : nullptr;
    if (!player)
        return;
    // Holds the player weakly, because the lock may run this after the player is gone.
    auto go = [player, start = std::move(start)] {
        if (player)
            start(player);
    };
    if (lock)
        lock->openChannel(channel, std::move(go));
    else
        go();
}

void PlayerViewModelGuidePlayer::playChannel(const Channel &channel)
{
    // Channel is captured by value, since the step may outlive the caller's reference.
    play(channel, [channel](PlayerViewModel *p) { p->playChannel(channel); });
}

void PlayerViewModelGuidePlayer::playCatchup(const Channel &channel, const EPGProgram &program)
{
    play(channel, [channel, program](PlayerViewModel *p) { p->playCatchup(channel, program); });
}

GuidePlayer *GuidePlayer::shared()
{
    // Resolves the root's controller at each call.
    static PlayerViewModelGuidePlayer forwarder(nullptr);
    return &forwarder;
}

} // namespace kalvane

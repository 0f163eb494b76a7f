#include "ui/guide/GuidePlayer.h"

#include "root/AppRoot.h"
#include "playback/PlayerViewModel.h"

namespace kalvane {

namespace {
PlayerViewModel *resolve(PlayerViewModel *given)
{
    if (given)
        return given;
    AppRoot *root = AppRoot::instance();
    return root ? root->playerViewModel() : nullptr;
}
} // namespace

void PlayerViewModelGuidePlayer::playChannel(const Channel &channel)
{
    if (PlayerViewModel *p = resolve(m_player))
        p->playChannel(channel);
}

void PlayerViewModelGuidePlayer::playCatchup(const Channel &channel, const EPGProgram &program)
{
    if (PlayerViewModel *p = resolve(m_player))
        p->playCatchup(channel, program);
}

GuidePlayer *GuidePlayer::shared()
{
    // Resolves the root's controller at each call.
    static PlayerViewModelGuidePlayer forwarder(nullptr);
    return &forwarder;
}

} // namespace kalvane

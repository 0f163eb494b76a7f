/*
 * Collects the objects the sidebar works with, from the app's services where they exist and from
 * shared instances otherwise. Without an AppServices instance the sources, servers, parental
 * control and lock stay null, so users of the struct must check them, while player, EPG and clock
 * fall back to shared ones.
 */
#include "ui/sidebar/SidebarDependencies.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "providers/xmltv/EPGService.h"
#include "ui/app/AppServices.h"
#include "sources/VodEnrichmentStore.h"
#include "ui/main/NavigationState.h"

namespace kalvane {

SidebarDependencies SidebarDependencies::fromApp()
{
    SidebarDependencies d;
    AppServices *root = AppServices::instance();
    d.navigation = NavigationState::shared();
    d.sources = root ? root->sourceManager() : nullptr;
    d.servers = root ? root->serverManager() : nullptr;
    d.parental = root ? root->parentalControl() : nullptr;
    d.lock = root ? root->contentLock() : nullptr;
    d.language = LanguageManager::shared();
    d.progress = MovieProgressManager::shared();
    d.player = root ? root->playerViewModel() : PlayerViewModel::shared();
    d.vlc = SharedVLCPlayer::shared();
    d.epg = root ? root->epgService() : EPGService::shared();
    d.enrichment = VodEnrichmentStore::shared();
    // The services can exist without a clock of their own, so both are tested before the system
    // clock is taken.
    d.clock = root && root->clock() ? root->clock() : Clock::system();
    return d;
}

} // namespace kalvane

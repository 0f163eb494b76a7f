/*
 * Collects the service pointers for the main window's view models, from the application root where
 * it provides them and from shared instances otherwise.
 */
#include "ui/main/MainDependencies.h"

#include "app/LanguageManager.h"
#include "ui/app/AppServices.h"
#include "playback/PlayerViewModel.h"
#include "providers/xmltv/EPGService.h"
#include "sources/SourceManager.h"
#include "sources/VodEnrichmentStore.h"
#include "ui/main/NavigationState.h"
#include "ui/main/ViewSettings.h"

namespace kalvane {

MainDependencies MainDependencies::fromApp()
{
    MainDependencies d;
    AppServices *root = AppServices::instance();
    d.navigation = NavigationState::shared();
    // Without a root, sources and lock stay null while player and guide service fall back to
    // shared instances, so users of the struct must check for null.
    d.sources = root ? root->sourceManager() : nullptr;
    d.player = root ? root->playerViewModel() : PlayerViewModel::shared();
    d.viewSettings = ViewSettings::shared();
    d.enrichment = VodEnrichmentStore::shared();
    d.epg = root ? root->epgService() : EPGService::shared();
    d.language = LanguageManager::shared();
    d.lock = root ? root->contentLock() : nullptr;
    return d;
}

} // namespace kalvane

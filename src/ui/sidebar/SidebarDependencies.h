#pragma once

namespace kalvane {

class Clock;
class EnrichmentLookup;
class ContentLock;
class EPGService;
class LanguageManager;
class MovieProgressManager;
class NavigationState;
class ParentalControl;
class PlayerViewModel;
class ServerManager;
class SharedVLCPlayer;
class SourceManager;

// What the sidebar, the continue-watching row and the context panel read.
// QML-made models take the app's instances; tests hand their own.
struct SidebarDependencies
{
    NavigationState *navigation = nullptr;
    SourceManager *sources = nullptr;
    ServerManager *servers = nullptr;
    ParentalControl *parental = nullptr;
    ContentLock *lock = nullptr;
    LanguageManager *language = nullptr;
    MovieProgressManager *progress = nullptr;
    PlayerViewModel *player = nullptr;
    SharedVLCPlayer *vlc = nullptr;
    EPGService *epg = nullptr;
    EnrichmentLookup *enrichment = nullptr;
    Clock *clock = nullptr;

    // The composition root's instances and the shared ones.
    static SidebarDependencies fromApp();
};

} // namespace kalvane

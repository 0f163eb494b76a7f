#pragma once

namespace kalvane {

class ContentLock;
class EPGService;
class LanguageManager;
class NavigationState;
class PlayerViewModel;
class SourceManager;
class ViewSettings;
class VodEnrichmentStore;

// What the main window's view models work on. QML-made models take the
// app's shared instances; tests hand their own.
struct MainDependencies
{
    NavigationState *navigation = nullptr;
    SourceManager *sources = nullptr;
    PlayerViewModel *player = nullptr;
    ViewSettings *viewSettings = nullptr;
    VodEnrichmentStore *enrichment = nullptr;
    EPGService *epg = nullptr;
    LanguageManager *language = nullptr;
    // Hides items of locked categories from every list; none shows all.
    ContentLock *lock = nullptr;

    // The composition root's instances and the shared ones.
    static MainDependencies fromApp();
};

} // namespace kalvane

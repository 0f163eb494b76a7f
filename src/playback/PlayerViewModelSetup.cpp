/*
 * Builds the playback engine, source and progress store, wires them by raw pointer into one
 * controller, and publishes the controller and the progress store as shared instances. The
 * returned struct owns all four objects, so it must outlive every use of those shared pointers;
 * its destructor withdraws them and tears down in dependency order.
 */
#include "playback/PlayerViewModelSetup.h"

#include "app/Clock.h"
#include "playback/ExternalPlayerService.h"
#include "playback/PlatformPlayer.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "sources/SourceManager.h"

namespace kalvane {

PlayerServices::~PlayerServices()
{
    // A moved-from struct has a null player and skips this; the comparison also leaves a
    // later-registered controller in place.
    if (player && PlayerViewModel::shared() == player.get())
        PlayerViewModel::setShared(nullptr);
    // The controller holds raw pointers to the other three, so it must go while they still exist.
    player.reset();
    source.reset();
    engine.reset();
    if (progress && MovieProgressManager::shared() == progress.get())
        MovieProgressManager::setShared(nullptr);
    progress.reset();
}

PlayerServices createPlayerServices(SettingsStore *store, SourceManager *sources, ServerManager *servers,
                                    SharedVLCPlayer *vlc, Clock *clock, SubtitleLoader *subtitles)
{
    PlayerServices s;
    // Becomes null once the manager is destroyed, so the callback then reports no source instead
    // of dereferencing it.
    QPointer<SourceManager> sourceManager(sources);
    s.progress = std::make_unique<MovieProgressManager>(
        store,
        [sourceManager]() -> std::optional<UserSource> {
            return sourceManager ? sourceManager->currentSource() : std::nullopt;
        },
        clock);
    s.engine = std::make_unique<VlcPlaybackEngine>(vlc);
    s.source = std::make_unique<SourceManagerPlaybackSource>(sources, servers, clock);
    PlayerViewModel::Dependencies deps;
    // These addresses stay valid when the struct is moved, since moving a unique_ptr leaves its
    // object where it is.
    deps.engine = s.engine.get();
    deps.source = s.source.get();
    deps.progress = s.progress.get();
    deps.external = ExternalPlayerService::shared();
    deps.external->setProgramChoice(ExternalPlayerService::storedChoice(store));
    deps.store = store;
    deps.clock = clock;
    deps.subtitles = subtitles;
    // The platform player's picture goes where libVLC's goes. Its sink is
    // made with the first platform player: making one starts Qt
    // Multimedia's backend (a plugin scan on a first run), which the app's
    // start need not wait for.
    if (vlc) {
        // Copied out because deps is moved into the controller before the factory runs.
        const int interval = deps.timings.platformObserveMs;
        QPointer<SharedVLCPlayer> engine(vlc);
        deps.platformFactory = [interval, engine](PlayerViewModel &model) -> std::unique_ptr<PlatformPlayer> {
            if (engine)
                model.setPlatformVideoSink(engine->videoSurface()->platformSink());
            return std::make_unique<QtPlatformPlayer>(interval);
        };
    }
    s.player = std::make_unique<PlayerViewModel>(std::move(deps));
    MovieProgressManager::setShared(s.progress.get());
    PlayerViewModel::setShared(s.player.get());
    return s;
}

} // namespace kalvane

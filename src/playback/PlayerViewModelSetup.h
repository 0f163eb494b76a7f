#pragma once

#include "playback/MovieProgressManager.h"
#include "playback/PlayerViewModel.h"
#include "playback/SourceManagerPlaybackSource.h"
#include "playback/VlcPlaybackEngine.h"

#include <memory>

namespace kalvane {

class Clock;
class ServerManager;
class SettingsStore;
class SharedVLCPlayer;
class SourceManager;
class SubtitleLoader;

// The player controller with everything it talks to, for the composition
// root. Members are destroyed controller first.
struct PlayerServices
{
    std::unique_ptr<MovieProgressManager> progress;
    std::unique_ptr<VlcPlaybackEngine> engine;
    std::unique_ptr<SourceManagerPlaybackSource> source;
    std::unique_ptr<PlayerViewModel> player;

    PlayerServices() = default;
    PlayerServices(PlayerServices &&) = default;
    PlayerServices &operator=(PlayerServices &&) = default;
    ~PlayerServices();
};

// Builds the controller on `vlc` and the source manager, and makes the
// controller and the resume-point store the shared instances.
PlayerServices createPlayerServices(SettingsStore *store, SourceManager *sources, ServerManager *servers,
                                    SharedVLCPlayer *vlc, Clock *clock = nullptr,
                                    SubtitleLoader *subtitles = nullptr);

} // namespace kalvane

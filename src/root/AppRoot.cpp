/*
 * Builds the application's whole object graph in one constructor and takes it down in an order its
 * borrowed pointers can bear. Construction follows dependency: stores and clock, then language and
 * settings, guide, sources, servers, subtitles, player, parental control, recording and casting,
 * each handed pointers to what already exists. Several services are also published through static
 * shared pointers, and the finished set is copied into the registry the screens use. Whatever the
 * caller supplies in the options replaces the default that would be built here. The destructor
 * withdraws those shared pointers, and first deletes by hand the services that borrow from the
 * root's own members.
 */
#include "root/AppRoot.h"

#include "app/Clock.h"
#include "app/KeychainManager.h"
#include "app/LanguageManager.h"
#include "app/Notifier.h"
#include "app/SecretStore.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "root/AppState.h"
#include "providers/http/NetworkManager.h"
#include "parental/ContentLock.h"
#include "parental/ParentalControlManager.h"
#include "playback/PlayerViewModelSetup.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/PlayerViewModel.h"
#include "cast/CastManager.h"
#include "cast/SsdpDiscovery.h"
#include "cast/VlcRendererDiscovery.h"
#include "providers/xmltv/EPGService.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingManager.h"
#include "recording/ScheduledRecordingManager.h"
#include "recording/VlcStreamRecorder.h"
#include "sources/ServerExportImportManager.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "sources/VodEnrichmentStore.h"
#include "subtitles/OpenSubtitlesAuth.h"
#include "subtitles/OpenSubtitlesProvider.h"
#include "subtitles/SubtitleManager.h"
#include "subtitles/SubtitleStyleSettings.h"
#include "ui/app/AppServices.h"
#include "ui/app/ReturnKeyClicks.h"

#include <QPointer>
#include <QTimer>

#include <malloc.h>

namespace kalvane {

namespace {
// The root constructed last. As a QPointer it turns null by itself when that root is destroyed, so
// the destructor has no need to reset it.
QPointer<AppRoot> g_root;

// A catalogue load frees its replies and conversion buffers in many small
// pieces that malloc keeps for reuse; once every list has loaded and the
// screens have rebuilt their models from it, hand the free pages back.
void returnFreedHeapAfterLoads(SourceManager *sources, QObject *owner)
{
    // One restartable timer for all three lists: a new load stops it, and the last one to end
    // starts it afresh. If movies finish at 0 ms and series begin at 400 ms, the pending trim is
    // cancelled; when series finish at 3000 ms, the trim runs at 4000 ms.
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, owner, [] { malloc_trim(0); });
    // The timer is the connection's context object, so the slot is disconnected when the timer
    // goes and never touches a dead pointer.
    QObject::connect(sources, &SourceManager::loadingFlagsChanged, timer, [sources, timer] {
        if (sources->isLoadingChannels() || sources->isLoadingMovies() || sources->isLoadingSeries())
            timer->stop();
        else
            timer->start();
    });
}
}

AppRoot::AppRoot() : AppRoot(Options{}) {}

AppRoot::AppRoot(Options options, QObject *parent) : QObject(parent)
{
    g_root = this;
    m_clock = options.clock ? options.clock : Clock::system();
    // A supplied store wins over a supplied path, which is then ignored; an empty path means the
    // default file. Only a store made here becomes a child of the root.
    m_settingsStore = options.settingsStore
        ? options.settingsStore
        : new SettingsStore(
              options.settingsPath.isEmpty() ? SettingsStore::defaultFilePath() : options.settingsPath, this);
    if (options.secretStore) {
        m_secretStore = options.secretStore;
    } else {
        // Held by a unique_ptr rather than a QObject parent. The code below uses only the borrowed
        // m_secretStore, so it is the same whether the store is ours or the caller's.
        m_ownedSecretStore = std::make_unique<KeychainSecretStore>();
        m_secretStore = m_ownedSecretStore.get();
    }
    KeychainManager::setStore(m_secretStore);
    m_notifier = options.notifier ? options.notifier : new DBusNotifier(this);

    // Language and settings come first: every manager below may look texts up.
    m_language = new LanguageManager(m_settingsStore, this);
    LanguageManager::setShared(m_language);
    m_settings = new SettingsManager(m_settingsStore, m_language, m_notifier, m_clock, this);

    // Then in the App scene's order: the source manager (through the app
    // state), the player, the server registry, parental control.
    // The guide service keeps its time-zone settings in the store.
    m_epg = new EPGService(m_settingsStore, m_clock, {}, this);
    EPGService::setShared(m_epg);

    // Needs the guide service built above, which it receives as a pointer.
    m_sources = new SourceManager(m_settingsStore, m_secretStore, sharedNetworkAccessManager(), m_clock,
                                  nullptr, nullptr, nullptr, m_epg, this);
    m_appState = new AppState(m_sources, this);
    returnFreedHeapAfterLoads(m_sources, this);
    // Movie metadata requests use the current source's account.
    VodEnrichmentStore::shared()->setSourceManager(m_sources);
    m_servers = new ServerManager(m_settingsStore, m_secretStore, m_settings, m_sources,
                                  sharedNetworkAccessManager(), m_clock, nullptr, this);
    m_serverExportImport = new ServerExportImportManager(m_servers, m_clock, this);
    // Subtitles: the style settings, the manager the player feeds, and the
    // online service (its session restores itself asynchronously).
    m_subtitleStyle = new SubtitleStyleSettings(m_settingsStore, this);
    SubtitleStyleSettings::setShared(m_subtitleStyle);
    m_subtitles = new SubtitleManager(m_settingsStore, this);
    SubtitleManager::setShared(m_subtitles);
    OpenSubtitlesAuth::Options subtitleService;
    subtitleService.store = m_settingsStore;
    subtitleService.clock = m_clock;
    m_subtitleAuth = new OpenSubtitlesAuth(subtitleService, this);
    OpenSubtitlesAuth::setShared(m_subtitleAuth);
    m_subtitleProvider = new OpenSubtitlesProvider(m_subtitleAuth, this);
    OpenSubtitlesProvider::setShared(m_subtitleProvider);

    // The player needs the registry to rebuild resume addresses, so it comes after it.
    m_player = std::make_unique<PlayerServices>(createPlayerServices(
        m_settingsStore, m_sources, m_servers, SharedVLCPlayer::shared(), m_clock, m_subtitles));
    // The second half of a two-way link: the player services take the subtitle manager when they
    // are created, and the engine they bring can be given back to it only now.
    m_subtitles->setEngine(m_player->engine.get());
    // Zero or a negative iteration count in the options leaves the manager's own default in place.
    ParentalControlManager::Options parentalOptions;
    if (options.pinIterations > 0)
        parentalOptions.pinIterations = options.pinIterations;
    m_parental = new ParentalControlManager(m_settingsStore, m_secretStore, m_sources, m_clock, parentalOptions, this);
    m_contentLock = new ContentLock(m_parental, m_sources, this);
    if (PlayerViewModel *player = playerViewModel())
        player->setZapSkip([lock = m_contentLock](const Channel &c) { return lock->isChannelLocked(c); });

    // Recording: each recording opens its address again in a player of its own
    // on the playback engine. The scheduler starts with the app so schedules
    // run whatever screen is open.
    m_recordingFiles = std::make_unique<RecordingFiles>(options.recordingsFolder);
    m_fileRevealer = new FileRevealer({}, this);
    // Both recording managers share this factory. It runs once per requested recorder, and the
    // caller owns the result. The engine is ensured first because the recorder keeps the instance
    // pointer it is given, and with a null one its start only reports failure. Without the
    // setLanguageProbe call the probe time stays 0 and HTTP sources are recorded without their
    // languages being read first.
    auto recorders = [] {
        SharedVLCPlayer *engine = SharedVLCPlayer::shared();
        engine->ensureEngine();
        auto recorder = std::make_unique<VlcStreamRecorder>(engine->instance(), engine->worker());
        recorder->setLanguageProbe();
        return std::unique_ptr<StreamRecorder>(std::move(recorder));
    };
    // The address is passed as a function, so it is read from the shared player when asked for,
    // not fixed at start-up.
    m_recording = new RecordingManager([] { return SharedVLCPlayer::shared()->mediaURL(); }, recorders,
                                       m_recordingFiles.get(), m_fileRevealer, m_clock, m_language, this);
    m_scheduledRecording = new ScheduledRecordingManager(m_settingsStore, m_secretStore, m_notifier, m_clock,
                                                         recorders, m_recordingFiles.get(), m_fileRevealer,
                                                         m_language, {}, this);
    // Must come before installServices, which copies the m_cast pointer as it stands.
    createCastManager(options);
    installServices();
    // Return presses the focused button in every window of the app.
    (new ReturnKeyClicks(this))->install();
}

// The screens reach the services through this registry, never through the root.
void AppRoot::installServices()
{
    // A snapshot of plain pointers: a service created or replaced after this call would not reach
    // the screens, so every member used here has to be built by now.
    AppServices::Entries e;
    e.settingsStore = m_settingsStore;
    e.secretStore = m_secretStore;
    e.notifier = m_notifier;
    e.clock = m_clock;
    e.languageManager = m_language;
    e.settingsManager = m_settings;
    e.sourceManager = m_sources;
    e.epgService = m_epg;
    e.playerViewModel = playerViewModel();
    e.serverManager = m_servers;
    e.serverExportImportManager = m_serverExportImport;
    e.recordingFiles = m_recordingFiles.get();
    e.fileRevealer = m_fileRevealer;
    e.recordingManager = m_recording;
    e.scheduledRecordingManager = m_scheduledRecording;
    // The same object is registered twice, once as the ParentalControl interface and once as the
    // concrete manager.
    e.parentalControl = parentalControl();
    e.parentalControlManager = m_parental;
    e.contentLock = m_contentLock;
    e.subtitleManager = m_subtitles;
    e.subtitleStyle = m_subtitleStyle;
    e.subtitleAuth = m_subtitleAuth;
    e.subtitleProvider = m_subtitleProvider;
    e.castManager = m_cast;
    e.owner = this;
    m_services = std::make_unique<AppServices>(e);
    // The registry gets a bare pointer while m_services keeps ownership, which is why the
    // destructor uninstalls it.
    AppServices::install(m_services.get());
}

void AppRoot::createCastManager(const Options &options)
{
    SsdpDiscovery::Options ssdp;
    // The port counts only together with an address; with a null address both stay at the
    // discovery's defaults.
    if (!options.castSsdpAddress.isNull()) {
        ssdp.group = options.castSsdpAddress;
        ssdp.port = options.castSsdpPort;
    }
    ssdp.timeScale = options.castTimeScale;
    SharedVLCPlayer *vlc = SharedVLCPlayer::shared();
    CastManager::Collaborators c;
    c.ssdp = new SsdpDiscovery(ssdp);
    // A supplied discovery is used even when the off flag is set; the flag only prevents the
    // default one from being made.
    if (options.castRendererDiscovery)
        c.renderers = options.castRendererDiscovery;
    else if (!options.castRendererDiscoveryOff)
        c.renderers = new VlcRendererDiscovery([vlc = QPointer<SharedVLCPlayer>(vlc)]() -> libvlc_instance_t * {
            // Runs later, when the discovery asks for an instance, by which time the shared player
            // may be gone; the QPointer makes that case a null result.
            if (!vlc)
                return nullptr;
            vlc->ensureEngine();
            return vlc->instance();
        });
    c.network = sharedNetworkAccessManager();
    c.currentUrl = [this] {
        PlayerViewModel *player = playerViewModel();
        return player ? player->currentURLValue() : QUrl();
    };
    if (options.castRendererSink) {
        c.sink = options.castRendererSink;
    } else {
        // Owned by the root and only borrowed by the cast manager, which therefore has to be
        // deleted first.
        m_castSink = std::make_unique<VlcRendererSink>(vlc);
        c.sink = m_castSink.get();
    }
    c.timeScale = options.castTimeScale;
    m_cast = new CastManager(c, this);
}

ParentalControl *AppRoot::parentalControl() const
{
    return m_parental;
}

// Null until the player services exist and again once the destructor has reset them, so callers
// must check.
PlayerViewModel *AppRoot::playerViewModel() const
{
    return m_player ? m_player->player.get() : nullptr;
}

AppRoot::~AppRoot()
{
    // Each shared pointer is cleared only if it still refers to this root's object, so a root
    // created later keeps what it has registered.
    if (AppServices::instance() == m_services.get())
        AppServices::install(nullptr);
    // Deleted by hand because ordinary children die in the QObject base destructor, after the
    // unique_ptr members. Both recording managers hold a bare pointer to m_recordingFiles, which
    // would be gone by then.
    delete m_scheduledRecording;
    m_scheduledRecording = nullptr;
    delete m_recording;
    m_recording = nullptr;
    delete m_cast; // stops its scan before the player goes
    m_cast = nullptr;
    m_player.reset();
    if (m_subtitles)
        m_subtitles->setEngine(nullptr);
    if (SubtitleManager::shared() == m_subtitles)
        SubtitleManager::setShared(nullptr);
    if (SubtitleStyleSettings::shared() == m_subtitleStyle)
        SubtitleStyleSettings::setShared(nullptr);
    if (OpenSubtitlesProvider::shared() == m_subtitleProvider)
        OpenSubtitlesProvider::setShared(nullptr);
    if (OpenSubtitlesAuth::shared() == m_subtitleAuth)
        OpenSubtitlesAuth::setShared(nullptr);
    if (KeychainManager::store() == m_secretStore)
        KeychainManager::setStore(nullptr);
    if (EPGService::shared() == m_epg)
        EPGService::setShared(nullptr);
    if (LanguageManager::shared() == m_language)
        LanguageManager::setShared(nullptr);
}

AppRoot *AppRoot::instance()
{
    return g_root;
}

} // namespace kalvane

#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

namespace kalvane {

class AppServices;
class AppState;
class CastManager;
class CastRendererSink;
class RendererDiscovery;
class Clock;
class LanguageManager;
class Notifier;
class SecretStore;
class ServerExportImportManager;
class ServerManager;
class SettingsManager;
class SettingsStore;
class EPGService;
class FileRevealer;
class RecordingFiles;
class RecordingManager;
class ScheduledRecordingManager;
class ContentLock;
class ParentalControl;
class ParentalControlManager;
class PlayerViewModel;
struct PlayerServices;
class SourceManager;
class SubtitleManager;
class SubtitleStyleSettings;
class OpenSubtitlesAuth;
class OpenSubtitlesProvider;

// Creates the single shared instances in order and owns them for the whole run.
class AppRoot : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString settingsPath;          // default: the XDG config folder
        SettingsStore *settingsStore = nullptr; // an open store to use instead (not owned)
        SecretStore *secretStore = nullptr; // default: the desktop's Secret Service
        Notifier *notifier = nullptr;       // default: freedesktop notifications
        Clock *clock = nullptr;             // default: the system clock
        QString recordingsFolder;           // default: Movies/"IPTV Recordings"
        // Casting: where SSDP searches go (default: the multicast group).
        // Tests and the app under Xvfb aim them at a loopback responder.
        QHostAddress castSsdpAddress;
        quint16 castSsdpPort = 0;
        // Renderer discovery to use (adopted); default: libVLC's, unless
        // castRendererDiscoveryOff.
        RendererDiscovery *castRendererDiscovery = nullptr;
        bool castRendererDiscoveryOff = false;
        CastRendererSink *castRendererSink = nullptr; // default: the shared libVLC player (not owned)
        double castTimeScale = 1.0; // shortens the scan window and waits in tests
        int pinIterations = 0;              // PIN digest work; 0: the default
    };

    AppRoot();
    explicit AppRoot(Options options, QObject *parent = nullptr);
    ~AppRoot() override;

    // The root of this process, set by the constructor.
    static AppRoot *instance();

    SettingsStore *settingsStore() const { return m_settingsStore; }
    SecretStore *secretStore() const { return m_secretStore; }
    Notifier *notifier() const { return m_notifier; }
    Clock *clock() const { return m_clock; }
    LanguageManager *languageManager() const { return m_language; }
    SettingsManager *settingsManager() const { return m_settings; }
    SourceManager *sourceManager() const { return m_sources; }
    EPGService *epgService() const { return m_epg; }
    PlayerViewModel *playerViewModel() const;
    ServerManager *serverManager() const { return m_servers; }
    ServerExportImportManager *serverExportImportManager() const { return m_serverExportImport; }
    AppState *appState() const { return m_appState; }
    RecordingFiles *recordingFiles() const { return m_recordingFiles.get(); }
    FileRevealer *fileRevealer() const { return m_fileRevealer; }
    RecordingManager *recordingManager() const { return m_recording; }
    ScheduledRecordingManager *scheduledRecordingManager() const { return m_scheduledRecording; }
    ParentalControl *parentalControl() const;
    ParentalControlManager *parentalControlManager() const { return m_parental; }
    ContentLock *contentLock() const { return m_contentLock; }
    SubtitleManager *subtitleManager() const { return m_subtitles; }
    SubtitleStyleSettings *subtitleStyle() const { return m_subtitleStyle; }
    OpenSubtitlesAuth *subtitleAuth() const { return m_subtitleAuth; }
    OpenSubtitlesProvider *subtitleProvider() const { return m_subtitleProvider; }
    CastManager *castManager() const { return m_cast; }

private:
    void createCastManager(const Options &options);
    void installServices();

    std::unique_ptr<SecretStore> m_ownedSecretStore;
    SettingsStore *m_settingsStore = nullptr;
    SecretStore *m_secretStore = nullptr;
    Notifier *m_notifier = nullptr;
    Clock *m_clock = nullptr;
    LanguageManager *m_language = nullptr;
    SettingsManager *m_settings = nullptr;
    SourceManager *m_sources = nullptr;
    EPGService *m_epg = nullptr;
    std::unique_ptr<PlayerServices> m_player;
    AppState *m_appState = nullptr;
    ServerManager *m_servers = nullptr;
    ServerExportImportManager *m_serverExportImport = nullptr;
    ParentalControlManager *m_parental = nullptr;
    ContentLock *m_contentLock = nullptr;
    std::unique_ptr<RecordingFiles> m_recordingFiles;
    FileRevealer *m_fileRevealer = nullptr;
    RecordingManager *m_recording = nullptr;
    ScheduledRecordingManager *m_scheduledRecording = nullptr;
    SubtitleManager *m_subtitles = nullptr;
    SubtitleStyleSettings *m_subtitleStyle = nullptr;
    OpenSubtitlesAuth *m_subtitleAuth = nullptr;
    OpenSubtitlesProvider *m_subtitleProvider = nullptr;
    std::unique_ptr<CastRendererSink> m_castSink;
    CastManager *m_cast = nullptr;
    std::unique_ptr<AppServices> m_services;
};

} // namespace kalvane

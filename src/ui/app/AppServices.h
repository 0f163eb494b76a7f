#pragma once

class QObject;

namespace kalvane {

class CastManager;
class ContentLock;
class Clock;
class EPGService;
class FileRevealer;
class LanguageManager;
class Notifier;
class OpenSubtitlesAuth;
class OpenSubtitlesProvider;
class ParentalControl;
class ParentalControlManager;
class PlayerViewModel;
class RecordingFiles;
class RecordingManager;
class ScheduledRecordingManager;
class SecretStore;
class ServerExportImportManager;
class ServerManager;
class SettingsManager;
class SettingsStore;
class SourceManager;
class SubtitleManager;
class SubtitleStyleSettings;

// The shared services the screens reach. The composition root builds them,
// fills one of these before the QML engine starts and installs it; screens
// and QML singletons only read it. It owns nothing.
class AppServices
{
public:
    struct Entries
    {
        SettingsStore *settingsStore = nullptr;
        SecretStore *secretStore = nullptr;
        Notifier *notifier = nullptr;
        Clock *clock = nullptr;
        LanguageManager *languageManager = nullptr;
        SettingsManager *settingsManager = nullptr;
        SourceManager *sourceManager = nullptr;
        EPGService *epgService = nullptr;
        PlayerViewModel *playerViewModel = nullptr;
        ServerManager *serverManager = nullptr;
        ServerExportImportManager *serverExportImportManager = nullptr;
        RecordingFiles *recordingFiles = nullptr;
        FileRevealer *fileRevealer = nullptr;
        RecordingManager *recordingManager = nullptr;
        ScheduledRecordingManager *scheduledRecordingManager = nullptr;
        ParentalControl *parentalControl = nullptr;
        ParentalControlManager *parentalControlManager = nullptr;
        ContentLock *contentLock = nullptr;
        SubtitleManager *subtitleManager = nullptr;
        SubtitleStyleSettings *subtitleStyle = nullptr;
        OpenSubtitlesAuth *subtitleAuth = nullptr;
        OpenSubtitlesProvider *subtitleProvider = nullptr;
        CastManager *castManager = nullptr;
        // Lives as long as the services: shared view models made on
        // demand are its children, so they go before the services.
        QObject *owner = nullptr;
    };

    explicit AppServices(const Entries &entries) : m(entries) {}

    // The services of this process; null until the root installs them.
    static AppServices *instance();
    // Installs (or, with null, withdraws) the services; the caller keeps them alive.
    static void install(AppServices *services);

    SettingsStore *settingsStore() const { return m.settingsStore; }
    SecretStore *secretStore() const { return m.secretStore; }
    Notifier *notifier() const { return m.notifier; }
    Clock *clock() const { return m.clock; }
    LanguageManager *languageManager() const { return m.languageManager; }
    SettingsManager *settingsManager() const { return m.settingsManager; }
    SourceManager *sourceManager() const { return m.sourceManager; }
    EPGService *epgService() const { return m.epgService; }
    PlayerViewModel *playerViewModel() const { return m.playerViewModel; }
    ServerManager *serverManager() const { return m.serverManager; }
    ServerExportImportManager *serverExportImportManager() const { return m.serverExportImportManager; }
    RecordingFiles *recordingFiles() const { return m.recordingFiles; }
    FileRevealer *fileRevealer() const { return m.fileRevealer; }
    RecordingManager *recordingManager() const { return m.recordingManager; }
    ScheduledRecordingManager *scheduledRecordingManager() const { return m.scheduledRecordingManager; }
    ParentalControl *parentalControl() const { return m.parentalControl; }
    ParentalControlManager *parentalControlManager() const { return m.parentalControlManager; }
    ContentLock *contentLock() const { return m.contentLock; }
    SubtitleManager *subtitleManager() const { return m.subtitleManager; }
    SubtitleStyleSettings *subtitleStyle() const { return m.subtitleStyle; }
    OpenSubtitlesAuth *subtitleAuth() const { return m.subtitleAuth; }
    OpenSubtitlesProvider *subtitleProvider() const { return m.subtitleProvider; }
    CastManager *castManager() const { return m.castManager; }
    QObject *owner() const { return m.owner; }

private:
    Entries m;
};

} // namespace kalvane

/*
 * Backs the settings screen: the record's fields live in members, are filled by loadSettings and
 * go back to the store as one JSON object through storeRecord. The plain setters change memory and
 * announce it, while a new external path or player mode also triggers a save once loading is done.
 * Three flags steer this: m_loaded opens the automatic saves, m_resetting holds them back while
 * defaults are put in place, and m_saving stops a mode echoed by the notices from being stored
 * again. The theme stays outside the record, under its own key.
 */
#include "SettingsViewModel.h"

#include "SubtitleSettingsModel.h"
#include "app/Appearance.h"
#include "app/LanguageManager.h"
#include "app/NotificationCenter.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "playback/PlayerMode.h"
#include "playback/PlayerViewModel.h"
#include "ui/app/AppServices.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QStandardPaths>

#ifndef KALVANE_VERSION
// Used when the build passes no value. A value passed in must be a quoted string, since appVersion
// hands it to QStringLiteral.
#define KALVANE_VERSION "1.0.0"
#endif
#ifndef KALVANE_BUILD
#define KALVANE_BUILD "1"
#endif

namespace kalvane {

namespace {

// Field names inside the stored record. kPlayerMode also serves as a store key of its own in
// resetToDefaults.
const QString kLanguage = QStringLiteral("language");
const QString kBufferSize = QStringLiteral("bufferSize");
const QString kHardware = QStringLiteral("hardwareAcceleration");
const QString kPlayerMode = QStringLiteral("playerMode");
const QString kExternalPath = QStringLiteral("externalPlayerPath");
const QString kFallback = QStringLiteral("fallbackToLibVLC");
const QString kPreferTS = QStringLiteral("preferVLCForTS");

// Whole numbers only; anything else reads as absent.
int intEntry(const QJsonObject &record, const QString &key, int fallback)
{
    const QJsonValue v = record.value(key);
    if (!v.isDouble())
        return fallback;
    // JSON numbers arrive as doubles: 10.0 equals its whole part and gives 10, while 10.5 differs
    // from 10 and gives the fallback.
    const double d = v.toDouble();
    if (d != static_cast<double>(static_cast<qint64>(d)) || d < INT_MIN || d > INT_MAX)
        return fallback;
    return static_cast<int>(d);
}

bool boolEntry(const QJsonObject &record, const QString &key, bool fallback)
{
    const QJsonValue v = record.value(key);
    // No conversion: a stored 1 or "true" is not a boolean and gives the fallback.
    return v.isBool() ? v.toBool() : fallback;
}

QString stringEntry(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    return v.isString() ? v.toString() : QString();
}

} // namespace

SettingsViewModel::SettingsViewModel(QObject *parent)
    : SettingsViewModel(AppServices::instance()->settingsStore(), AppServices::instance()->settingsManager(),
                        AppServices::instance()->playerViewModel(), parent)
{
}

// The store is used unchecked and must not be null; settings and player may be.
SettingsViewModel::SettingsViewModel(SettingsStore *store, SettingsManager *settings, PlayerViewModel *player,
                                     QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_player(player)
    , m_language(LanguageManager::shared())
{
    if (player) {
        // Copied straight into the member, so the starting mode neither signals nor counts as a
        // change to store.
        m_playerMode = player->playerModeText();
        connect(player, &PlayerViewModel::playerModeChanged, this,
                [this] { setPlayerMode(m_player->playerModeText()); });
    }
    // Theme writes from anywhere come back through here, which is why setThemeIndex emits nothing
    // itself.
    connect(m_store, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(themeKey))
            emit themeIndexChanged();
    });
}

int SettingsViewModel::themeIndex() const
{
    // Two different fallbacks: no stored theme means dark, a stored text that names no theme means
    // automatic.
    const QString theme = m_store->stringValue(QLatin1String(themeKey)).value_or(QStringLiteral("dark"));
    // The picker lists the themes in enum order.
    return int(appThemeFromRaw(theme).value_or(AppThemeType::automatic));
}

void SettingsViewModel::setThemeIndex(int index)
{
    // The comparison uses the index as shown, so picking automatic over an unknown stored text
    // leaves that text in place.
    if (index < 0 || index > int(AppThemeType::automatic) || index == themeIndex())
        return;
    m_store->setValue(QLatin1String(themeKey), rawValue(AppThemeType(index)));
}

// Changes memory only; the value reaches the store with the next storeRecord, whatever sets that
// off.
void SettingsViewModel::setBufferSize(int value)
{
    if (m_bufferSize == value)
        return;
    m_bufferSize = value;
    emit recordChanged();
}

void SettingsViewModel::setHardwareAcceleration(bool value)
{
    if (m_hardwareAcceleration == value)
        return;
    m_hardwareAcceleration = value;
    emit recordChanged();
}

void SettingsViewModel::setFallbackToLibVLC(bool value)
{
    if (m_fallbackToLibVLC == value)
        return;
    m_fallbackToLibVLC = value;
    emit recordChanged();
}

void SettingsViewModel::setPreferVLCForTS(bool value)
{
    if (m_preferVLCForTS == value)
        return;
    m_preferVLCForTS = value;
    emit recordChanged();
}

void SettingsViewModel::setExternalPlayerPath(const QString &path)
{
    if (m_externalPlayerPath == path)
        return;
    m_externalPlayerPath = path;
    emit recordChanged();
    // After loading, a new path is saved at once, which also asks the host to close. During a
    // reset the save is left to resetToDefaults.
    if (m_loaded && !m_resetting)
        saveSettings();
}

// Takes a mode from the host or from the player's signal. The store call is queued and builds the
// record when it runs, so two quick changes both write the latest mode.
void SettingsViewModel::setPlayerMode(const QString &mode)
{
    // Ends the round trip when the player announces a mode already held here.
    if (m_playerMode == mode)
        return;
    // The first value the host hands over is where the watch starts.
    const bool first = m_playerMode.isEmpty();
    m_playerMode = mode;
    emit playerModeChanged();
    // Stored once the change has settled: the player stores the new mode
    // after announcing it, and the notice makes it read that back. The
    // screen stays open: the user is still choosing.
    if (m_loaded && !m_resetting && !m_saving && !first)
        QMetaObject::invokeMethod(this, &SettingsViewModel::storeRecord, Qt::QueuedConnection);
}

// With a player, the new mode comes back through playerModeChanged into setPlayerMode; if the
// player drops the request, nothing changes here.
void SettingsViewModel::pickPlayerMode(const QString &mode)
{
    if (m_player)
        m_player->switchPlayerMode(mode);
    else
        setPlayerMode(mode);
}

QString SettingsViewModel::text(const QString &key) const
{
    return m_language ? m_language->localized(key) : key;
}

QString SettingsViewModel::externalPlayerName() const
{
    if (m_externalPlayerPath.isEmpty())
        return {};
    // cleanPath removes a trailing slash, which would otherwise leave no file name: "/opt/vlc/"
    // gives "vlc".
    const QString name = QFileInfo(QDir::cleanPath(m_externalPlayerPath)).fileName();
    // A bare root such as "/" has no file name, so the path itself is shown.
    return name.isEmpty() ? m_externalPlayerPath : name;
}

QUrl SettingsViewModel::externalPlayerStartFolder()
{
    // The first program found wins, so vlc goes before mpv: "/usr/bin/vlc" opens the picker in
    // "/usr/bin".
    for (const char *program : {"vlc", "mpv"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!found.isEmpty())
            return QUrl::fromLocalFile(QFileInfo(found).absolutePath());
    }
    return {};
}

QUrl SettingsViewModel::exportFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can be unknown or not yet created; the home folder stands in for
    // both.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

QStringList SettingsViewModel::playerModes()
{
    QStringList out;
    for (PlayerMode mode : {PlayerMode::internalLibVLC, PlayerMode::internalAVPlayer, PlayerMode::externalVLC,
                            PlayerMode::automatic})
        out << rawValue(mode);
    return out;
}

QString SettingsViewModel::playerModeKey(const QString &mode)
{
    const auto parsed = playerModeFromRawValue(mode);
    // A mode that cannot be parsed is returned as it is, so its raw text ends up as the label.
    if (!parsed)
        return mode;
    switch (*parsed) {
    case PlayerMode::internalLibVLC: return QStringLiteral("player.mode.internal_vlc");
    // Qt Multimedia plays through the system's media framework here.
    case PlayerMode::internalAVPlayer: return QStringLiteral("player.mode.system");
    case PlayerMode::externalVLC: return QStringLiteral("player.mode.external_vlc");
    case PlayerMode::automatic: return QStringLiteral("player.mode.automatic");
    }
    return mode;
}

QString SettingsViewModel::playerModeSymbol(const QString &mode)
{
    const auto parsed = playerModeFromRawValue(mode);
    if (!parsed)
        return QStringLiteral("play.circle");
    switch (*parsed) {
    case PlayerMode::internalLibVLC: return QStringLiteral("play.circle");
    case PlayerMode::internalAVPlayer: return QStringLiteral("play.rectangle");
    case PlayerMode::externalVLC: return QStringLiteral("externaldrive");
    case PlayerMode::automatic: return QStringLiteral("wand.and.stars");
    }
    return QStringLiteral("play.circle");
}

QString SettingsViewModel::appVersion()
{
    const QString v = QStringLiteral(KALVANE_VERSION);
    // Covers a build that defines the macro as an empty string, which the #ifndef above lets
    // through.
    return v.isEmpty() ? QStringLiteral("1.0.0") : v;
}

QString SettingsViewModel::appBuild()
{
    const QString b = QStringLiteral(KALVANE_BUILD);
    return b.isEmpty() ? QStringLiteral("1") : b;
}

void SettingsViewModel::selectExternalPlayer(const QUrl &fileUrl)
{
    if (!fileUrl.isLocalFile())
        return;
    const QString path = fileUrl.toLocalFile();
    // In these two cases the setter does not save: it returns early on an equal path, and it holds
    // back before loading. The save is therefore made here. In the remaining case a second save
    // would store and ask to close twice.
    if (path == m_externalPlayerPath || !m_loaded) {
        setExternalPlayerPath(path);
        saveSettings();
        return;
    }
    setExternalPlayerPath(path); // the watch saves
}

// Checks run from the broadest to the narrowest: no path, no such file, not a runnable program.
// Without a language manager the first gives the bare key and the others an empty string.
QString SettingsViewModel::testExternalPlayer() const
{
    if (m_externalPlayerPath.isEmpty())
        return text(QStringLiteral("player.not_set"));
    const QFileInfo info(m_externalPlayerPath);
    const QVariantList args{externalPlayerName()};
    if (!info.exists())
        return m_language ? m_language->format(QStringLiteral("player.test_missing"), args) : QString();
    // Both tests are needed, because a folder can carry the execute permission too.
    if (!info.isFile() || !info.isExecutable())
        return m_language ? m_language->format(QStringLiteral("player.test_not_program"), args) : QString();
    return m_language ? m_language->format(QStringLiteral("player.test_ok"), args) : QString();
}

QJsonObject SettingsViewModel::record() const
{
    QJsonObject record;
    record.insert(kLanguage, m_languageIndex);
    record.insert(kBufferSize, m_bufferSize);
    record.insert(kHardware, m_hardwareAcceleration);
    // Written but not read back by loadSettings: the mode shown comes from the player or the host.
    record.insert(kPlayerMode, m_playerMode);
    record.insert(kExternalPath, m_externalPlayerPath);
    record.insert(kFallback, m_fallbackToLibVLC);
    record.insert(kPreferTS, m_preferVLCForTS);
    return record;
}

void SettingsViewModel::loadSettings()
{
    const QString key = QLatin1String(recordKey);
    // With no stored record the members keep their initial values and recordChanged is not
    // emitted.
    if (m_store->contains(key)) {
        const QJsonValue stored = m_store->jsonValue(key);
        if (stored.isObject()) {
            const QJsonObject r = stored.toObject();
            // Members are set directly, not through the setters, so the screen gets one signal for
            // the whole record. A missing or mistyped field falls back alone, to the same value
            // the header gives it.
            m_languageIndex = intEntry(r, kLanguage, 0);
            m_bufferSize = intEntry(r, kBufferSize, 10);
            m_hardwareAcceleration = boolEntry(r, kHardware, true);
            m_externalPlayerPath = stringEntry(r, kExternalPath);
            m_fallbackToLibVLC = boolEntry(r, kFallback, true);
            m_preferVLCForTS = boolEntry(r, kPreferTS, true);
            emit recordChanged();
        } else {
            // Not a record: keep it aside so the next save cannot lose it.
            m_store->keepUnreadable(key);
        }
    }
    // Set even when nothing usable was stored, or later edits would not save. A repeated call
    // reads the record again but does not announce loading twice.
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
    }
}

void SettingsViewModel::storeRecord()
{
    // The player reloads its mode on the first notice; that echo must not
    // save a second time.
    const bool wasSaving = m_saving;
    m_saving = true;
    // Stored before the notices go out, since listeners read the store in response.
    m_store->setJsonValue(QLatin1String(recordKey), record());
    NotificationCenter::instance()->post(QStringLiteral("playerSettingsChanged"));
    NotificationCenter::instance()->post(QStringLiteral("subtitleSettingsChanged"));
    // Put back to its earlier value instead of false, so a nested call does not lift the guard of
    // the outer one.
    m_saving = wasSaving;
    emit recordSaved();
}

void SettingsViewModel::saveSettings()
{
    storeRecord();
    emit closeRequested();
}

void SettingsViewModel::resetToDefaults()
{
    // Keeps path and mode changes that arrive during the reset from saving a half-reset record.
    m_resetting = true;
    m_store->setValue(QLatin1String(themeKey), QStringLiteral("dark"));
    m_languageIndex = 0;
    m_bufferSize = 10;
    m_hardwareAcceleration = true;
    // Stored too: the player reloads "playerMode" on the notification below,
    // and would otherwise go back to the old mode.
    m_store->setValue(kPlayerMode, QStringLiteral("Auto"));
    if (m_playerMode != QLatin1String("Auto")) {
        m_playerMode = QStringLiteral("Auto");
        emit playerModeChanged();
    }
    m_externalPlayerPath.clear();
    m_fallbackToLibVLC = true;
    m_preferVLCForTS = true;
    emit recordChanged();

    // A temporary model is enough, as it writes straight to the store. Its style argument is
    // ignored, hence the null.
    SubtitleSettingsModel(m_store, nullptr, m_language).resetSubtitleSettings();
    m_store->setValue(QStringLiteral("epgTimezone"), QStringLiteral("UTC"));
    m_store->setValue(QStringLiteral("catchupTimezoneOffset"), 0);
    if (m_settings)
        m_settings->resetToDefaults();
    // Cleared before the one save that covers the whole reset.
    m_resetting = false;
    saveSettings();
    emit resetDone();
}

} // namespace kalvane

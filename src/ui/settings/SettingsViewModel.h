#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class LanguageManager;
class PlayerViewModel;
class SettingsManager;
class SettingsStore;

// State of the settings screen: the "appSettings" record, the theme choice
// and the reset. One instance per shown screen; the host closes the screen
// when closeRequested() is emitted.
class SettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY recordChanged)
    Q_PROPERTY(int bufferSize READ bufferSize WRITE setBufferSize NOTIFY recordChanged)
    Q_PROPERTY(bool hardwareAcceleration READ hardwareAcceleration WRITE setHardwareAcceleration NOTIFY recordChanged)
    Q_PROPERTY(QString externalPlayerPath READ externalPlayerPath WRITE setExternalPlayerPath NOTIFY recordChanged)
    Q_PROPERTY(bool fallbackToLibVLC READ fallbackToLibVLC WRITE setFallbackToLibVLC NOTIFY recordChanged)
    Q_PROPERTY(bool preferVLCForTS READ preferVLCForTS WRITE setPreferVLCForTS NOTIFY recordChanged)
    // Bound to the player's mode by the host; a change after load saves.
    Q_PROPERTY(QString playerMode READ playerMode WRITE setPlayerMode NOTIFY playerModeChanged)
    // 0 light, 1 dark, 2 auto (also any unknown stored text).
    Q_PROPERTY(int themeIndex READ themeIndex WRITE setThemeIndex NOTIFY themeIndexChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    // The external player row: the file name of the chosen program, and the
    // folder the picker opens in (that of vlc or mpv on PATH, else empty).
    Q_PROPERTY(QString externalPlayerName READ externalPlayerName NOTIFY recordChanged)
    Q_PROPERTY(QUrl externalPlayerStartFolder READ externalPlayerStartFolder CONSTANT)
    Q_PROPERTY(QStringList playerModes READ playerModes CONSTANT)
    // Where the export's save dialog opens: the user's documents folder.
    Q_PROPERTY(QUrl exportFolder READ exportFolder CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString appBuild READ appBuild CONSTANT)

public:
    static constexpr const char *recordKey = "appSettings";
    static constexpr const char *themeKey = "appTheme";

    // The app's shared instances (made from QML, one per shown screen).
    explicit SettingsViewModel(QObject *parent = nullptr);
    // `player` may be null: the mode is then whatever setPlayerMode was given.
    SettingsViewModel(SettingsStore *store, SettingsManager *settings, PlayerViewModel *player = nullptr,
                      QObject *parent = nullptr);

    int languageIndex() const { return m_languageIndex; }
    int bufferSize() const { return m_bufferSize; }
    bool hardwareAcceleration() const { return m_hardwareAcceleration; }
    QString externalPlayerPath() const { return m_externalPlayerPath; }
    bool fallbackToLibVLC() const { return m_fallbackToLibVLC; }
    bool preferVLCForTS() const { return m_preferVLCForTS; }
    QString playerMode() const { return m_playerMode; }
    int themeIndex() const;
    bool isLoaded() const { return m_loaded; }
    QString externalPlayerName() const;
    static QUrl externalPlayerStartFolder();
    static QStringList playerModes();
    static QUrl exportFolder();
    static QString appVersion();
    static QString appBuild();
    // The row symbol of a player mode.
    Q_INVOKABLE static QString playerModeSymbol(const QString &mode);
    // The string-table key of a mode's shown name; the stored value stays the raw one.
    Q_INVOKABLE static QString playerModeKey(const QString &mode);

    void setBufferSize(int value);
    void setHardwareAcceleration(bool value);
    void setExternalPlayerPath(const QString &path);
    void setFallbackToLibVLC(bool value);
    void setPreferVLCForTS(bool value);
    void setPlayerMode(const QString &mode);
    void setThemeIndex(int index);

    // The record as saveSettings writes it.
    QJsonObject record() const;

    // Reads the stored record; watches on the player mode and the external
    // path start only afterwards, so loading never saves.
    Q_INVOKABLE void loadSettings();
    // Stores the record, posts "playerSettingsChanged" then
    // "subtitleSettingsChanged", and asks the host to close.
    Q_INVOKABLE void saveSettings();
    // Restores the defaults, saves (which closes) and then emits resetDone
    // so the host can confirm after closing.
    Q_INVOKABLE void resetToDefaults();

    // A mode picked in the player section: handed to the player, whose own
    // one-second guard may drop it; a change that goes through is stored
    // (and notified) without closing the screen.
    Q_INVOKABLE void pickPlayerMode(const QString &mode);
    // The program chosen in the file dialog; saves (and so closes).
    Q_INVOKABLE void selectExternalPlayer(const QUrl &fileUrl);
    // Says whether the chosen file is a program that can be run; starts
    // nothing.
    Q_INVOKABLE QString testExternalPlayer() const;

signals:
    void recordChanged();
    void playerModeChanged();
    void themeIndexChanged();
    void loadedChanged();
    void closeRequested();
    void resetDone();
    // The record was stored and its notices posted.
    void recordSaved();

private:
    QString text(const QString &key) const;
    // saveSettings without the close.
    void storeRecord();

    SettingsStore *m_store;
    SettingsManager *m_settings;
    QPointer<PlayerViewModel> m_player;
    LanguageManager *m_language = nullptr;
    int m_languageIndex = 0;
    int m_bufferSize = 10;
    bool m_hardwareAcceleration = true;
    QString m_externalPlayerPath;
    bool m_fallbackToLibVLC = true;
    bool m_preferVLCForTS = true;
    QString m_playerMode;
    bool m_loaded = false;
    bool m_resetting = false;
    bool m_saving = false;
};

} // namespace kalvane

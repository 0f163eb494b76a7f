#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class SettingsManager;
class SettingsStore;

// State of the settings screen: the "appSettings" record, the theme choice
// and the reset. One instance per shown screen; the host closes the screen
// when closeRequested() is emitted.
class SettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings host")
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

public:
    static constexpr const char *recordKey = "appSettings";
    static constexpr const char *themeKey = "appTheme";

    SettingsViewModel(SettingsStore *store, SettingsManager *settings, QObject *parent = nullptr);

    int languageIndex() const { return m_languageIndex; }
    int bufferSize() const { return m_bufferSize; }
    bool hardwareAcceleration() const { return m_hardwareAcceleration; }
    QString externalPlayerPath() const { return m_externalPlayerPath; }
    bool fallbackToLibVLC() const { return m_fallbackToLibVLC; }
    bool preferVLCForTS() const { return m_preferVLCForTS; }
    QString playerMode() const { return m_playerMode; }
    int themeIndex() const;
    bool isLoaded() const { return m_loaded; }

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

signals:
    void recordChanged();
    void playerModeChanged();
    void themeIndexChanged();
    void loadedChanged();
    void closeRequested();
    void resetDone();

private:
    SettingsStore *m_store;
    SettingsManager *m_settings;
    int m_languageIndex = 0;
    int m_bufferSize = 10;
    bool m_hardwareAcceleration = true;
    QString m_externalPlayerPath;
    bool m_fallbackToLibVLC = true;
    bool m_preferVLCForTS = true;
    QString m_playerMode;
    bool m_loaded = false;
    bool m_resetting = false;
};

} // namespace kalvane

#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace kalvane {

// "appAppearanceMode": application-wide appearance, applied once at start.
enum class AppearanceMode { system, light, dark };
// "appTheme": the colour scheme of the windows' content, followed live.
enum class AppThemeType { light, dark, automatic };

QString rawValue(AppearanceMode mode);          // "auto", "light", "dark"
AppearanceMode appearanceModeFromRaw(const QString &raw); // unknown -> system
QString rawValue(AppThemeType theme);           // "light", "dark", "auto"
std::optional<AppThemeType> appThemeFromRaw(const QString &raw); // exact match only

// The application-wide appearance. Set from "appAppearanceMode" when the main
// window first shows and by the settings screen; windows whose theme is
// "auto" follow it, and so does everything without a theme of its own.
class ApplicationAppearance : public QObject
{
    Q_OBJECT
public:
    static ApplicationAppearance *instance();

    AppearanceMode mode() const { return m_mode; }
    // system: the desktop's palette; light and dark: our own palettes.
    void apply(AppearanceMode mode);
    // What the application looks like now.
    bool isDark() const;

signals:
    void changed();

private:
    using QObject::QObject;
    AppearanceMode m_mode = AppearanceMode::system;
};

} // namespace kalvane

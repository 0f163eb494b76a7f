#pragma once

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

} // namespace kalvane

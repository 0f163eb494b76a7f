#include "app/Appearance.h"

namespace kalvane {

QString rawValue(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system: return QStringLiteral("auto");
    case AppearanceMode::light: return QStringLiteral("light");
    case AppearanceMode::dark: return QStringLiteral("dark");
    }
    return {};
}

AppearanceMode appearanceModeFromRaw(const QString &raw)
{
    if (raw == QLatin1String("light"))
        return AppearanceMode::light;
    if (raw == QLatin1String("dark"))
        return AppearanceMode::dark;
    return AppearanceMode::system;
}

QString rawValue(AppThemeType theme)
{
    switch (theme) {
    case AppThemeType::light: return QStringLiteral("light");
    case AppThemeType::dark: return QStringLiteral("dark");
    case AppThemeType::automatic: return QStringLiteral("auto");
    }
    return {};
}

std::optional<AppThemeType> appThemeFromRaw(const QString &raw)
{
    if (raw == QLatin1String("light"))
        return AppThemeType::light;
    if (raw == QLatin1String("dark"))
        return AppThemeType::dark;
    if (raw == QLatin1String("auto"))
        return AppThemeType::automatic;
    return std::nullopt;
}

} // namespace kalvane

/*
 * Translates the two appearance enums to and from their stored texts and gives the application its
 * palette. One shared object holds the current mode: apply() stores it, sets the palette and then
 * emits changed(), so a listener that calls isDark() from the signal already gets the new answer.
 * isDark() decides by the mode and looks at the palette just for the system mode.
 */
#include "app/Appearance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

namespace kalvane {

// The system mode is stored as "auto", not under its own name. The return after the switch is
// reached just by a value outside the enum and gives a null string.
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
    // "auto" ends up here too, together with empty and unknown texts.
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

// Unlike the mode above, an unknown text gives nothing, which lets the caller pick the fallback.
// Case counts: "Dark" is not recognised.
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

namespace kalvane {

// Created on the first call and kept until the program ends; callers must not delete it.
ApplicationAppearance *ApplicationAppearance::instance()
{
    static ApplicationAppearance appearance;
    return &appearance;
}

void ApplicationAppearance::apply(AppearanceMode mode)
{
    m_mode = mode;
    // Without a GUI application there is no palette to set, but the mode is still stored and
    // announced.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QPalette palette;
        if (mode == AppearanceMode::dark) {
            // The arguments are button and window colour, from which Qt derives the other roles.
            // The text and base colours are then set outright, for all colour groups, disabled
            // included.
            palette = QPalette(QColor(0x33, 0x33, 0x33), QColor(0x1E, 0x1E, 0x1E));
            palette.setColor(QPalette::WindowText, Qt::white);
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::ButtonText, Qt::white);
            palette.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
        } else if (mode == AppearanceMode::light) {
            palette = QPalette(QColor(0xE6, 0xE6, 0xE6), QColor(0xEC, 0xEC, 0xEC));
            palette.setColor(QPalette::WindowText, Qt::black);
            palette.setColor(QPalette::Text, Qt::black);
            palette.setColor(QPalette::ButtonText, Qt::black);
            palette.setColor(QPalette::Base, Qt::white);
        }
        // A default-constructed palette is the desktop's own.
        QGuiApplication::setPalette(palette);
    }
    // Sent on each call, even when the mode is the same as before.
    emit changed();
}

bool ApplicationAppearance::isDark() const
{
    switch (m_mode) {
    case AppearanceMode::dark: return true;
    case AppearanceMode::light: return false;
    case AppearanceMode::system: break;
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255, so below 128 is the darker half: a grey of 0x1E has 30 and
    // counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace kalvane

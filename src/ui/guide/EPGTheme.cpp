/*
 * Computes the guide's colours from one dark flag, which starts from the app theme and follows it
 * through setDark(). Each scheme-dependent getter picks a dark value written in place or a light
 * one, mostly from the table in lightNamed(). Nothing is cached, so a single changed signal is
 * enough to make bindings read all of them again.
 */
#include "ui/guide/EPGTheme.h"

#include "ui/app/AppServices.h"
#include "ui/app/Theme.h"

#include <QQmlEngine>

namespace kalvane {

namespace {
QColor greyLevel(double level, double opacity = 1.0)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(opacity));
}
QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }
QColor withAlpha(QColor c, double opacity)
{
    // Scales the alpha the colour already has instead of replacing it: a colour at 0.5 asked for
    // at 0.4 ends up at 0.2.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}
} // namespace

EPGTheme::EPGTheme(Theme *theme, QObject *parent) : QObject(parent), m_theme(theme)
{
    // Without a theme the flag keeps its default, dark, and changes through setDark() alone.
    if (m_theme) {
        m_dark = m_theme->dark();
        // A value set by hand through setDark() lasts until the theme next signals a change.
        connect(m_theme, &Theme::changed, this, [this] { setDark(m_theme->dark()); });
    }
}

EPGTheme *EPGTheme::create(QQmlEngine *, QJSEngine *)
{
    // A Theme of its own over the same store follows the same setting.
    auto *theme = new Theme(AppServices::instance() ? AppServices::instance()->settingsStore() : nullptr);
    auto *epgTheme = new EPGTheme(theme, nullptr);
    // Parented afterwards because the palette needs the theme to be constructed first. The theme
    // then lives exactly as long as the palette, which the QML engine owns.
    theme->setParent(epgTheme);
    QQmlEngine::setObjectOwnership(epgTheme, QQmlEngine::JavaScriptOwnership);
    return epgTheme;
}

void EPGTheme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

QColor EPGTheme::lightNamed(Named which)
{
    // System colour -> the app's light palette (Theme's light values).
    const QColor text(0x15, 0x17, 0x1C); // Theme.text
    switch (which) {
    case Named::label: return text;
    case Named::secondaryLabel: return QColor(0x5E, 0x64, 0x70); // Theme.textSecondary
    case Named::tertiaryLabel: return withAlpha(text, 0.3);
    case Named::quaternaryLabel: return withAlpha(text, 0.12);
    case Named::windowBackground: return QColor(0xF4, 0xF5, 0xF8); // Theme.background
    case Named::controlBackground: return QColor(0xFF, 0xFF, 0xFF); // Theme.surface
    // An alpha of 28 out of 255, about 0.11.
    case Named::separator: return black(28.0 / 255.0); // Theme.separator
    }
    // Reached for a value outside the enum; all the named ones return above.
    return text;
}

QColor EPGTheme::labelColor() const { return m_dark ? white(1) : lightNamed(Named::label); }
QColor EPGTheme::secondaryLabelColor() const { return m_dark ? white(0.55) : lightNamed(Named::secondaryLabel); }
QColor EPGTheme::tertiaryLabelColor() const { return m_dark ? white(0.25) : lightNamed(Named::tertiaryLabel); }
QColor EPGTheme::quaternaryLabelColor() const { return m_dark ? white(0.1) : lightNamed(Named::quaternaryLabel); }
QColor EPGTheme::windowBackgroundColor() const { return m_dark ? greyLevel(0.12) : lightNamed(Named::windowBackground); }
QColor EPGTheme::controlBackgroundColor() const { return m_dark ? greyLevel(0.15) : lightNamed(Named::controlBackground); }
QColor EPGTheme::separatorColor() const { return m_dark ? white(0.1) : lightNamed(Named::separator); }

// In the dark scheme the background (0.05) is darker than the window colour (0.12) and the surface
// (0.1) stands out from it. In the light scheme background and surface are the same window colour,
// so borders have to separate them.
QColor EPGTheme::background() const { return m_dark ? greyLevel(0.05) : windowBackgroundColor(); }
QColor EPGTheme::surface() const { return m_dark ? greyLevel(0.1) : windowBackgroundColor(); }
QColor EPGTheme::secondarySurface() const { return m_dark ? greyLevel(0.08) : controlBackgroundColor(); }
QColor EPGTheme::primaryText() const { return m_dark ? white(1) : labelColor(); }
QColor EPGTheme::secondaryText() const { return m_dark ? greyLevel(0.5) : secondaryLabelColor(); }
QColor EPGTheme::border() const { return m_dark ? white(0.18) : black(0.18); }
QColor EPGTheme::gridLine() const { return m_dark ? white(0.1) : black(0.1); }

QColor EPGTheme::rowColorAt(int index)
{
    static const QColor palette[6] = {
        QColor::fromRgbF(0.3f, 0.6f, 1.0f),  QColor::fromRgbF(0.3f, 0.75f, 0.5f), QColor::fromRgbF(1.0f, 0.6f, 0.2f),
        QColor::fromRgbF(0.7f, 0.4f, 1.0f),  QColor::fromRgbF(0.3f, 0.75f, 0.85f), QColor::fromRgbF(0.9f, 0.7f, 0.3f),
    };
    // The remainder of a negative number is negative in C++, so 6 is added and the remainder taken
    // again: -1 gives 5, and 7 gives 1. The index is within the palette for any int.
    const int i = ((index % 6) + 6) % 6;
    return palette[i];
}

QColor EPGTheme::alpha(const QColor &color, double opacity) const
{
    return withAlpha(color, opacity);
}

QColor EPGTheme::shade(double darkWhiteOpacity, double lightBlackOpacity) const
{
    return m_dark ? white(darkWhiteOpacity) : black(lightBlackOpacity);
}

} // namespace kalvane

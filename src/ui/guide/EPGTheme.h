/*
 * Declares the guide's palette as a QML singleton over one dark flag. Colours that depend on the
 * scheme are computed when read and share the changed signal, while accents are constant and the
 * same in both schemes. QML obtains its instance through create(); C++ code can use the static
 * colours without any instance.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kalvane {

class Theme;

// The guide's palette. Follows the app theme; in the light scheme the
// system's named colours come from the app's light palette (one table in
// the .cpp).
class EPGTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor secondarySurface READ secondarySurface NOTIFY changed)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY changed)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor gridLine READ gridLine NOTIFY changed)
    // Named system colours as the guide's views use them.
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY changed)
    Q_PROPERTY(QColor secondaryLabelColor READ secondaryLabelColor NOTIFY changed)
    Q_PROPERTY(QColor tertiaryLabelColor READ tertiaryLabelColor NOTIFY changed)
    Q_PROPERTY(QColor quaternaryLabelColor READ quaternaryLabelColor NOTIFY changed)
    Q_PROPERTY(QColor windowBackgroundColor READ windowBackgroundColor NOTIFY changed)
    Q_PROPERTY(QColor controlBackgroundColor READ controlBackgroundColor NOTIFY changed)
    Q_PROPERTY(QColor separatorColor READ separatorColor NOTIFY changed)
    Q_PROPERTY(QColor nowGlowColor READ nowGlowColor CONSTANT)
    Q_PROPERTY(QColor nowLineColor READ nowLineColor CONSTANT)
    // Standard accents.
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)
    Q_PROPERTY(QColor cyan READ cyan CONSTANT)
    Q_PROPERTY(QColor grey READ grey CONSTANT)
    Q_PROPERTY(QColor catchupAccent READ catchupAccent CONSTANT)
public:
    // The theme may be null. It is not owned by this constructor; create() is what ties its
    // lifetime to the palette.
    EPGTheme(Theme *theme, QObject *parent);
    // The factory the QML engine calls for a QML_SINGLETON, needed because the constructor takes
    // arguments. The two engine parameters are not used.
    static EPGTheme *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_dark; }
    // Signals changed when the value differs, so setting the current scheme again causes no
    // repaint.
    void setDark(bool dark);

    // A new name needs its own case in lightNamed(); without one it would come out in the plain
    // text colour.
    enum class Named { label, secondaryLabel, tertiaryLabel, quaternaryLabel, windowBackground, controlBackground, separator };
    // The light palette's stand-ins for the system's named colours.
    static QColor lightNamed(Named which);

    // The guide's own roles. In the light scheme most of them fall back on the named colours
    // below, so a change to one of those can show here too.
    QColor background() const;
    QColor surface() const;
    QColor secondarySurface() const;
    QColor primaryText() const;
    QColor secondaryText() const;
    QColor border() const;
    QColor gridLine() const;
    QColor labelColor() const;
    QColor secondaryLabelColor() const;
    QColor tertiaryLabelColor() const;
    QColor quaternaryLabelColor() const;
    QColor windowBackgroundColor() const;
    QColor controlBackgroundColor() const;
    QColor separatorColor() const;

    // Six colours repeated by index, so rows 0 and 6 look alike. Static so that C++ can use it
    // without an instance; rowColor() makes it available to QML.
    static QColor rowColorAt(int index);
    Q_INVOKABLE QColor rowColor(int index) const { return rowColorAt(index); }
    // `color` at `opacity`.
    Q_INVOKABLE QColor alpha(const QColor &color, double opacity) const;
    // White (dark scheme) or black (light) at the given opacities.
    Q_INVOKABLE QColor shade(double darkWhiteOpacity, double lightBlackOpacity) const;

    // These do not look at the dark flag, which is what lets their properties be CONSTANT. One
    // made to depend on the scheme would need the changed signal instead, or bindings would keep
    // the old colour.
    static QColor nowGlowColor() { return QColor::fromRgbF(0.3f, 0.7f, 1.0f); }
    static QColor nowLineColor() { return QColor::fromRgbF(0.5f, 0.85f, 1.0f); }
    static QColor red() { return QColor(0xFF, 0x3B, 0x30); }
    static QColor orange() { return QColor(0xFF, 0x95, 0x00); }
    static QColor green() { return QColor(0x34, 0xC7, 0x59); }
    static QColor blue() { return QColor(0x00, 0x7A, 0xFF); }
    static QColor purple() { return QColor(0xAF, 0x52, 0xDE); }
    static QColor cyan() { return QColor(0x32, 0xAD, 0xE6); }
    static QColor grey() { return QColor(0x8E, 0x8E, 0x93); }
    static QColor catchupAccent() { return QColor::fromRgbF(0.3f, 0.85f, 0.5f); }

signals:
    void changed();

private:
    // Read when the theme signals a change; null when the palette stands alone.
    Theme *m_theme = nullptr;
    // The scheme used until a theme or a caller says otherwise.
    bool m_dark = true;
};

} // namespace kalvane

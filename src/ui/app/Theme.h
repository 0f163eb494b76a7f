/*
 * Supplies the colours that QML binds to, each picked on read from a single flag instead of being
 * stored. One changed() signal serves all properties, so a switch of palette re-evaluates every
 * bound colour at once. The stored theme and the application's appearance feed the flag through
 * update(), and colour getters only read it.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kalvane {

class SettingsStore;

// The dark and light palettes; follows "appTheme" live and
// "appAppearanceMode" for the "auto" theme.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QString appTheme READ appTheme WRITE setAppTheme NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor surfaceRaised READ surfaceRaised NOTIFY changed)
    Q_PROPERTY(QColor glassFill READ glassFill NOTIFY changed)
    Q_PROPERTY(QColor glassStroke READ glassStroke NOTIFY changed)
    Q_PROPERTY(QColor separator READ separator NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor accentEnd READ accentEnd NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
public:
    // The store may be null and is not owned; it must outlive this object, which keeps the plain
    // pointer.
    explicit Theme(SettingsStore *store, QObject *parent = nullptr);
    // Called by the QML engine for the singleton; the engine owns the result.
    static Theme *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_dark; }
    QString appTheme() const;
    void setAppTheme(const QString &raw);
    // The settings screen's appearance choice: "light", "dark", anything else
    // follows the desktop. Applies to the whole application at once.
    Q_INVOKABLE void setApplicationAppearance(const QString &raw);

    QColor background() const { return m_dark ? QColor(0x0B, 0x0D, 0x12) : QColor(0xF4, 0xF5, 0xF8); }
    QColor surface() const { return m_dark ? QColor(0x16, 0x19, 0x21) : QColor(0xFF, 0xFF, 0xFF); }
    QColor surfaceRaised() const { return m_dark ? QColor(0x22, 0x26, 0x31) : QColor(0xE9, 0xEB, 0xF0); }
    // The glass and separator tints are translucent: white at alpha 20 of 255, about 8 %, lightens
    // a dark background, while black at 12, about 5 %, darkens a light one.
    QColor glassFill() const { return m_dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 12); }
    QColor glassStroke() const { return m_dark ? QColor(255, 255, 255, 38) : QColor(0, 0, 0, 30); }
    QColor separator() const { return m_dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 28); }
    QColor text() const { return m_dark ? QColor(0xF2, 0xF3, 0xF5) : QColor(0x15, 0x17, 0x1C); }
    QColor textSecondary() const { return m_dark ? QColor(0x9A, 0xA0, 0xAE) : QColor(0x5E, 0x64, 0x70); }
    // The accent and status colours are the same in both palettes.
    QColor accent() const { return QColor(0x0A, 0x84, 0xFF); }
    QColor accentEnd() const { return QColor(0x5E, 0x5C, 0xE6); }
    QColor success() const { return QColor(0x30, 0xD1, 0x58); }
    QColor warning() const { return QColor(0xFF, 0x9F, 0x0A); }
    QColor danger() const { return QColor(0xFF, 0x45, 0x3A); }

signals:
    void changed();

private:
    // Recomputes m_dark, then emits changed(); the flag must be set first because bindings read it
    // during the signal.
    void update();

    SettingsStore *m_store;
    bool m_dark = true;
};

} // namespace kalvane

#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// Named colours of the server screens, on top of the theme.
class ScreenPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor gray READ gray CONSTANT)
public:
    using QObject::QObject;
    static QColor blue() { return QColor(0x0A, 0x84, 0xFF); }
    static QColor green() { return QColor(0x30, 0xD1, 0x58); }
    static QColor orange() { return QColor(0xFF, 0x9F, 0x0A); }
    static QColor red() { return QColor(0xFF, 0x45, 0x3A); }
    static QColor purple() { return QColor(0xBF, 0x5A, 0xF2); }
    static QColor yellow() { return QColor(0xFF, 0xD6, 0x0A); }
    static QColor gray() { return QColor(0x8E, 0x8E, 0x93); }

    Q_INVOKABLE static QColor alpha(const QColor &color, qreal opacity)
    {
        QColor c = color;
        c.setAlphaF(opacity);
        return c;
    }
    // White in the dark look, black in the light one, at `opacity`.
    Q_INVOKABLE static QColor hairline(bool dark, qreal opacity)
    {
        return alpha(dark ? QColor(Qt::white) : QColor(Qt::black), opacity);
    }
    // "connected" green, "available" blue, anything else red.
    Q_INVOKABLE static QColor statusColor(const QString &status)
    {
        if (status == QLatin1String("connected"))
            return green();
        return status == QLatin1String("available") ? blue() : red();
    }
    // Badge colours: "expired" red, "soon" orange, "ok" green.
    Q_INVOKABLE static QColor levelColor(const QString &level)
    {
        if (level == QLatin1String("expired"))
            return red();
        return level == QLatin1String("soon") ? orange() : green();
    }
};

} // namespace kalvane

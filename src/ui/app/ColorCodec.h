#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The stored colour texts for QML: "#RRGGBB" or "#RRGGBBAA" (alpha last).
class ColorCodec : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorHex)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString toHex(const QColor &color) const;
    Q_INVOKABLE QColor fromHex(const QString &text) const;
};

} // namespace kalvane

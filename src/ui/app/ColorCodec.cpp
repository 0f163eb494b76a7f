/*
 * Gives QML both colour conversions by forwarding to the shared free functions.
 */
#include "ui/app/ColorCodec.h"

#include "app/ColorHex.h"

namespace kalvane {

QString ColorCodec::toHex(const QColor &color) const
{
    return colorToHex(color);
}

QColor ColorCodec::fromHex(const QString &text) const
{
    return colorFromHex(text);
}

} // namespace kalvane

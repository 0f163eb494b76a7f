#pragma once

#include <QColor>
#include <QString>

namespace kalvane {

// "#RRGGBB" when opaque, else "#RRGGBBAA" (alpha last), upper case.
QString colorToHex(const QColor &color);
// Reads "#RRGGBBAA", "#RRGGBB" or "#RGB"; other lengths give a fixed, nearly
// invisible colour. Never fails.
QColor colorFromHex(const QString &text);

} // namespace kalvane

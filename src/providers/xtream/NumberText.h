#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace kalvane::xtream {

// The whole text as a decimal integer: optional "+" or "-", ASCII digits,
// nothing else; none when out of range.
std::optional<qint64> wholeInteger(QStringView text);
// The whole text as a floating number: optional sign, digits with an
// optional fraction and exponent, no spaces.
std::optional<double> wholeFloating(QStringView text);

} // namespace kalvane::xtream

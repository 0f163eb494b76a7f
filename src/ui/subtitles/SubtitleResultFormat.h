#pragma once

#include <QColor>
#include <QString>

namespace kalvane::subtitleformat {

// Short download count: 999, 1K, 2M.
QString formatCount(qint64 n);
// Badge colour of a language code (first two characters, case as given).
QColor languageColor(const QString &code);
// The badge's text: the first two characters, upper-cased.
QString badgeText(const QString &code);
// Rating with one decimal.
QString ratingText(double rating);

} // namespace kalvane::subtitleformat

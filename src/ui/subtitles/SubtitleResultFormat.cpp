/*
 * Turns raw subtitle search values into short display text and badge colours; the functions are
 * independent and keep no state.
 */
#include "SubtitleResultFormat.h"

namespace kalvane::subtitleformat {

// Integer division drops the remainder instead of rounding: 1999 gives 1K, 999999 gives 999K and
// 1500000 gives 1M.
QString formatCount(qint64 n)
{
    if (n < 1000)
        return QString::number(n);
    if (n < 1000000)
        return QString::number(n / 1000) + QLatin1Char('K');
    return QString::number(n / 1000000) + QLatin1Char('M');
}

QColor languageColor(const QString &code)
{
    // Cutting to two characters lets a regional code such as "en-US" match "en". The comparison is
    // case-sensitive, so "EN" ends up with the grey fallback.
    const QString two = code.left(2);
    auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    if (two == QLatin1String("en"))
        return QColor(0x0A, 0x84, 0xFF); // the system blue
    if (two == QLatin1String("hr"))
        return rgb(0.8, 0.1, 0.1);
    if (two == QLatin1String("sr"))
        return rgb(0.0, 0.5, 0.3);
    if (two == QLatin1String("de"))
        return rgb(0.2, 0.2, 0.2);
    if (two == QLatin1String("fr"))
        return rgb(0.0, 0.2, 0.7);
    if (two == QLatin1String("es"))
        return rgb(0.9, 0.6, 0.0);
    if (two == QLatin1String("it"))
        return rgb(0.0, 0.6, 0.3);
    if (two == QLatin1String("ru"))
        return rgb(0.6, 0.0, 0.0);
    if (two == QLatin1String("tr"))
        return rgb(0.9, 0.1, 0.1);
    return QColor(0x8E, 0x8E, 0x93); // the system grey
}

// "pt-BR" gives PT; a code shorter than two characters is shown whole.
QString badgeText(const QString &code) { return code.toUpper().left(2); }

QString ratingText(double rating) { return QString::asprintf("%.1f", rating); }

} // namespace kalvane::subtitleformat

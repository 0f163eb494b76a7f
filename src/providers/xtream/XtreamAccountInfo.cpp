#include "providers/xtream/XtreamAccountInfo.h"

#include "app/Clock.h"

#include <QLocale>

namespace kalvane {

QString XtreamAccountInfo::daysRemainingText(const Clock *clock) const
{
    return daysRemainingText((clock ? clock : Clock::system())->now());
}

QString XtreamAccountInfo::daysRemainingText(const QDateTime &now) const
{
    if (!expiryDate)
        return QString();
    // Whole calendar days between the two instants, in local time, counted
    // towards zero: 36 hours ahead is 1, three hours ago is 0.
    const QDateTime from = now.toLocalTime();
    const QDateTime to = expiryDate->toLocalTime();
    qint64 days = from.date().daysTo(to.date());
    if (days > 0 && from.addDays(days) > to)
        --days;
    else if (days < 0 && from.addDays(days) < to)
        ++days;
    if (days < 0)
        return QStringLiteral("Isteklo");
    if (days == 0)
        return QStringLiteral("Istječe danas!");
    if (days == 1)
        return QStringLiteral("Ostao 1 dan");
    return QStringLiteral("Ostalo %1 dana").arg(days);
}

QString XtreamAccountInfo::formattedExpiryDate() const
{
    if (!expiryDate)
        return QStringLiteral("Nepoznato");
    static const QLocale croatian(QLocale::Croatian, QLocale::Croatia);
    return croatian.toString(expiryDate->toLocalTime().date(), QStringLiteral("d. MMM yyyy."));
}

} // namespace kalvane

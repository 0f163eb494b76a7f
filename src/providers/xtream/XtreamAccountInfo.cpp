/*
 * Turns the optional expiry of an account into display texts; the clock overload only fetches the
 * current time and leaves the counting to the other one.
 */
#include "providers/xtream/XtreamAccountInfo.h"

#include "model/Days.h"

#include "app/Clock.h"
#include "app/LanguageManager.h"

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
    const qint64 days = wholeLocalDaysBetween(now, *expiryDate);
    // Tested in rising order, so the text with a number is reached only from 2 days on.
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
        return L(QStringLiteral("date.unknown"));
    const LanguageManager *language = LanguageManager::shared();
    // The date is taken after the change to local time, since the day can differ between zones.
    return language->locale().toString(expiryDate->toLocalTime().date(),
                                       language->localized(QStringLiteral("date.medium_format")));
}

} // namespace kalvane

#pragma once

#include <QDateTime>

namespace kalvane {

// Whole calendar days from `from` to `to` in local time, counted towards
// zero: 36 hours ahead is 1, three hours ago is 0.
inline qint64 wholeLocalDaysBetween(const QDateTime &fromInstant, const QDateTime &toInstant)
{
    const QDateTime from = fromInstant.toLocalTime();
    const QDateTime to = toInstant.toLocalTime();
    qint64 days = from.date().daysTo(to.date());
    if (days > 0 && from.addDays(days) > to)
        --days;
    else if (days < 0 && from.addDays(days) < to)
        ++days;
    return days;
}

} // namespace kalvane

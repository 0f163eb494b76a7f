#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace kalvane {

// Stored dates are seconds (with fraction) since 2001-01-01 00:00:00 UTC.
inline constexpr qint64 kReferenceEpochMSecs = 978307200000LL;

inline double toReferenceSeconds(const QDateTime &dt)
{
    return double(dt.toMSecsSinceEpoch() - kReferenceEpochMSecs) / 1000.0;
}

inline QDateTime fromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + kReferenceEpochMSecs,
                                          Qt::UTC);
}

} // namespace kalvane

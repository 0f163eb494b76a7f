#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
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
    // Stored numbers can be anything; keep them within what a date can hold
    // (about 270,000 years either way) instead of overflowing.
    constexpr double kLimitMSecs = 8.64e15;
    const double ms = std::clamp(seconds * 1000.0, -kLimitMSecs, kLimitMSecs);
    return QDateTime::fromMSecsSinceEpoch(std::llround(ms) + kReferenceEpochMSecs, Qt::UTC);
}

} // namespace kalvane

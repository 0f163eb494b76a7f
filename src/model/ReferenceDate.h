#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <optional>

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
    if (std::isnan(seconds))
        seconds = 0;
    const double ms = std::clamp(seconds * 1000.0, -kLimitMSecs, kLimitMSecs);
    return QDateTime::fromMSecsSinceEpoch(std::llround(ms) + kReferenceEpochMSecs, Qt::UTC);
}

// Seconds since 1970 as given by a provider or a file, as a date; nothing
// when the number is not finite or falls outside the years 1 to 9999.
inline std::optional<QDateTime> dateFromUnixSeconds(double seconds)
{
    constexpr double kEarliest = -62135596800.0; // 0001-01-01T00:00:00Z
    constexpr double kLatest = 253402300799.0;   // 9999-12-31T23:59:59Z
    if (!std::isfinite(seconds) || seconds < kEarliest || seconds > kLatest)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}

} // namespace kalvane

#pragma once

#include <QString>

namespace kalvane {

// The percentage shown beside an on-demand stream's bar: the position times
// 100 cut to an integer, with "%"; empty when not on demand or at 0.
inline QString playbackPercentText(bool isVOD, double position)
{
    if (!isVOD || !(position > 0))
        return {};
    return QString::number(static_cast<int>(position * 100.0)) + QLatin1Char('%');
}

} // namespace kalvane

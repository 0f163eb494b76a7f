/*
 * Computes a programme's progress, equality and display texts directly from its stored members.
 */
#include "model/EPGProgram.h"

#include "model/Compare.h"

#include <algorithm>

namespace kalvane {

double EPGProgram::progress(const QDateTime &now) const
{
    // The end is exclusive, so at now == end the result is 0, not 1. A programme from 20:00 to
    // 21:30 gives 0.5 at 20:45.
    if (start > now || end <= now)
        return 0.0;
    const double total = double(start.msecsTo(end)) / 1000.0;
    const double elapsed = double(start.msecsTo(now)) / 1000.0;
    if (total <= 0)
        return 0.0;
    return std::clamp(elapsed / total, 0.0, 1.0);
}

bool EPGProgram::operator==(const EPGProgram &o) const
{
    return id == o.id && textEquals(channelId, o.channelId) && textEquals(title, o.title)
        && textEquals(description, o.description) && start == o.start && end == o.end
        && textEquals(category, o.category) && urlEquals(icon, o.icon);
}

QString EPGProgram::timeRangeText() const
{
    const QString format = QStringLiteral("HH:mm");
    return start.toLocalTime().toString(format) + QStringLiteral(" - ") + end.toLocalTime().toString(format);
}

QString EPGProgram::durationText() const
{
    const qint64 minutes = qint64(double(start.msecsTo(end)) / 1000.0 / 60.0); // toward zero
    // Seconds were already dropped, so 59 minutes 59 seconds gives "59min", while exactly 60
    // minutes gives "1h 0min".
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("min");
    return QStringLiteral("%1h %2min").arg(minutes / 60).arg(minutes % 60);
}

} // namespace kalvane

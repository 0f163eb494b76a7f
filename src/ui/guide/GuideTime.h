#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace kalvane {

class Clock;

// The guide's source of "now" and of the calendar's time zone. The zone is
// the system's, read afresh at each use, unless a test pins one.
class GuideTime
{
public:
    explicit GuideTime(Clock *clock = nullptr, std::optional<QTimeZone> zone = std::nullopt);

    QDateTime now() const;
    QTimeZone zone() const;

    // Calendar day of `t` in the zone: its first instant, and the first
    // instant of the next day (23 or 25 hours later on the change-over days).
    QDateTime dayStart(const QDateTime &t) const;
    QDateTime dayEnd(const QDateTime &t) const;
    // Adds whole calendar days keeping the wall-clock time.
    QDateTime addDays(const QDateTime &t, int days) const;
    bool isSameDay(const QDateTime &a, const QDateTime &b) const;
    // 0 today, -1 yesterday, +1 tomorrow, else the difference in calendar days.
    qint64 dayOffsetFromToday(const QDateTime &t) const;
    QString format(const QDateTime &t, const QString &pattern, const QLocale &locale) const;

private:
    Clock *m_clock;
    std::optional<QTimeZone> m_zone;
};

// Airing from 2 s before the start until 2 s after the end (stored times).
bool programIsLive(const EPGProgram &p, const QDateTime &now);
bool programIsPast(const EPGProgram &p, const QDateTime &now);
bool programIsUpcoming(const EPGProgram &p, const QDateTime &now);

// Archive depth of a channel (7 when the provider gives none).
qint64 archiveDays(const Channel &channel);
// A past programme that started after the archive's cut-off.
bool canWatchCatchup(const EPGProgram &p, const Channel &channel, const GuideTime &time);

// Stable: equal starts keep the caller's order.
void sortProgramsByStart(QList<EPGProgram> &programs);

// "ponedjeljak, 3. ožujka" -> "Ponedjeljak, 3. Ožujka"
QString capitalizeWords(const QString &text);

// Whole percent of a progress fraction, truncated (0.999 -> 99).
int wholePercent(double fraction);

} // namespace kalvane

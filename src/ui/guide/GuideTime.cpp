/*
 * Supplies the guide's time rules: the current instant, calendar days in one zone, and whether a
 * programme is live, past or open to catch-up. GuideTime converts each instant to its zone before
 * reading a date, so instants stored in other zones compare correctly. The free functions take
 * "now" or a GuideTime from the caller, and two text and percent helpers complete the set.
 */
#include "ui/guide/GuideTime.h"

#include "app/Clock.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kalvane {

GuideTime::GuideTime(Clock *clock, std::optional<QTimeZone> zone) : m_clock(clock), m_zone(std::move(zone)) {}

QDateTime GuideTime::now() const
{
    return m_clock ? m_clock->now() : QDateTime::currentDateTimeUtc();
}

QTimeZone GuideTime::zone() const
{
    return m_zone ? *m_zone : QTimeZone::systemTimeZone();
}

QDateTime GuideTime::dayStart(const QDateTime &t) const
{
    const QTimeZone z = zone();
    const QDate d = t.toTimeZone(z).date();
    return d.startOfDay(z);
}

QDateTime GuideTime::dayEnd(const QDateTime &t) const
{
    const QTimeZone z = zone();
    const QDate d = t.toTimeZone(z).date();
    // Steps the date and not 24 hours, which would miss midnight on a clock-change day.
    return d.addDays(1).startOfDay(z);
}

QDateTime GuideTime::addDays(const QDateTime &t, int days) const
{
    // The conversion comes first so that the guide zone's wall-clock time is the one preserved.
    return t.toTimeZone(zone()).addDays(days);
}

bool GuideTime::isSameDay(const QDateTime &a, const QDateTime &b) const
{
    const QTimeZone z = zone();
    return a.toTimeZone(z).date() == b.toTimeZone(z).date();
}

qint64 GuideTime::dayOffsetFromToday(const QDateTime &t) const
{
    const QTimeZone z = zone();
    // Counts dates, not hours: at 00:10, a time of 23:50 the evening before gives -1.
    return now().toTimeZone(z).date().daysTo(t.toTimeZone(z).date());
}

QString GuideTime::format(const QDateTime &t, const QString &pattern, const QLocale &locale) const
{
    return locale.toString(t.toTimeZone(zone()), pattern);
}

bool programIsLive(const EPGProgram &p, const QDateTime &now)
{
    // Back-to-back programmes are both live for about four seconds around their boundary.
    return p.start.addSecs(-2) <= now && now < p.end.addSecs(2);
}

bool programIsPast(const EPGProgram &p, const QDateTime &now)
{
    // For two seconds after the end a programme is both past and live, so callers must choose
    // which to test first.
    return p.end < now;
}

bool programIsUpcoming(const EPGProgram &p, const QDateTime &now)
{
    return !programIsLive(p, now) && !programIsPast(p, now);
}

qint64 archiveDays(const Channel &channel)
{
    // The default covers a missing value only; a stored 0 stays 0 and leaves no archive.
    return channel.catchupDays.value_or(7);
}

bool canWatchCatchup(const EPGProgram &p, const Channel &channel, const GuideTime &time)
{
    if (!channel.catchupSupported)
        return false;
    const QDateTime now = time.now();
    const qint64 days = archiveDays(channel);
    // Far beyond any archive: the calendar gives no date, the cut-off is now.
    QDateTime cutoff = (days > 36500 || days < -36500) ? now : time.addDays(now, int(-days));
    if (!cutoff.isValid())
        cutoff = now;
    // The start decides: with 7 days at 15:00, a programme that ran from 14:30 to 15:30 a week ago
    // is already out.
    return p.end < now && p.start > cutoff;
}

void sortProgramsByStart(QList<EPGProgram> &programs)
{
    std::stable_sort(programs.begin(), programs.end(),
                     [](const EPGProgram &a, const EPGProgram &b) { return a.start < b.start; });
}

QString capitalizeWords(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool atWordStart = true;
    for (const QChar c : text) {
        if (c.isLetter()) {
            out += atWordStart ? c.toUpper() : c.toLower();
            atWordStart = false;
        } else {
            out += c;
            atWordStart = c.isSpace() || c.isPunct();
            // Apostrophes count as punctuation, so this undoes the line above: "o'brien" becomes
            // "O'brien".
            if (c == QLatin1Char('\'') || c == QChar(0x2019))
                atWordStart = false;
        }
    }
    return out;
}

int wholePercent(double fraction)
{
    if (!std::isfinite(fraction))
        return 0;
    // The small addition offsets rounding: 0.29 * 100 falls just under 29 and would be cut to 28.
    return int(std::floor(std::clamp(fraction, 0.0, 1.0) * 100.0 + 1e-9));
}

} // namespace kalvane

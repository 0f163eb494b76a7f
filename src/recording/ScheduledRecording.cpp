/*
 * Works out when a scheduled recording starts, converts schedules to and from JSON and decides
 * whether an address can be recorded. nextOccurrence and lastOccurrence walk over calendar days in
 * the given zone, filter them with dayAccepted and turn a day into an instant with atDay, which
 * keeps repeats at their local clock time. The JSON side is strict for a record and lenient for a
 * list: fromJson refuses a record with a bad field, while decode counts it and goes on. The
 * current time is passed in by the caller.
 */
#include "recording/ScheduledRecording.h"

#include "model/ReferenceDate.h"
#include "model/UserSource.h"

#include <QJsonDocument>
#include <cmath>

namespace kalvane {

namespace {

// The start's wall-clock time on `day` in `zone`. A time that does not exist
// that day (spring forward) moves forward by the gap, as calendar additions do.
QDateTime atDay(const QDate &day, const QTime &time, const QTimeZone &zone)
{
    QDateTime d(day, time, zone);
    if (d.isValid())
        return d;
    // In the gap: read the wall time with the offset in force before it.
    const int before = zone.offsetFromUtc(QDateTime(day, QTime(0, 0), zone));
    // Say clocks jump from 02:00 to 03:00 as the offset goes from +1 h to +2 h, and the start is
    // 02:30. The offset at midnight is 3600 s, so 02:30 is read as 01:30 UTC, which local clocks
    // show as 03:30.
    return QDateTime(day, time, Qt::UTC).addSecs(-before);
}

// `first` is the local date of the stored start, and no day before it counts. Weekly accepts whole
// multiples of 7 days from it; for the last two modes, dayOfWeek() runs from 1 for Monday to 7 for
// Sunday.
bool dayAccepted(ScheduledRecording::RepeatMode mode, const QDate &first, const QDate &day)
{
    using M = ScheduledRecording::RepeatMode;
    if (day < first)
        return false;
    switch (mode) {
    case M::once: return day == first;
    case M::daily: return true;
    case M::weekly: return first.daysTo(day) % 7 == 0;
    case M::weekdays: return day.dayOfWeek() <= 5;
    case M::weekends: return day.dayOfWeek() >= 6;
    }
    return false;
}

} // namespace

std::optional<QDateTime> ScheduledRecording::nextOccurrence(const QDateTime &now, const QTimeZone &zone) const
{
    if (!startTime.isValid())
        return std::nullopt;
    // A one-time schedule has just its stored start. A start equal to `now` is already over here,
    // while lastOccurrence still counts it, so the two methods never claim the same instant.
    if (repeatMode == RepeatMode::once) {
        if (startTime > now)
            return startTime;
        return std::nullopt;
    }
    const QDateTime local = startTime.toTimeZone(zone);
    const QDate first = local.date();
    const QTime time = local.time();
    // The first start is returned as stored (for weekdays and weekends only
    // on an accepted day); later ones are the start's time on a later day.
    if (startTime > now && dayAccepted(repeatMode, first, first))
        return startTime;
    // The first day is settled above, so later days begin at first + 1. The search starts at
    // yesterday because atDay can push a time forward past midnight; starts already gone are
    // sorted out by the d > now test.
    QDate day = std::max(first.addDays(1), now.toTimeZone(zone).date().addDays(-1));
    if (repeatMode == RepeatMode::weekly) {
        // Moves up to the next whole week. If `day` is 10 days after `first`, off is 3 and 4 days
        // are added, giving day 14.
        const qint64 off = first.daysTo(day) % 7;
        if (off != 0)
            day = day.addDays(7 - off);
    }
    // Weekly hits fall on steps 0, 7, 14 and 21, so the bound leaves room for the first ones not
    // lying after `now`. The other modes have gaps of two days at the most.
    for (int i = 0; i < 24; ++i, day = day.addDays(1)) {
        if (!dayAccepted(repeatMode, first, day))
            continue;
        const QDateTime d = atDay(day, time, zone);
        if (d.isValid() && d > now)
            return d.toUTC();
    }
    return std::nullopt;
}

std::optional<QDateTime> ScheduledRecording::lastOccurrence(const QDateTime &now, const QTimeZone &zone) const
{
    if (!startTime.isValid() || startTime > now)
        return std::nullopt;
    if (repeatMode == RepeatMode::once)
        return startTime;
    const QDateTime local = startTime.toTimeZone(zone);
    const QDate first = local.date();
    const QTime time = local.time();
    // Walks backwards from tomorrow, the same one-day margin as in nextOccurrence; days whose
    // start is still ahead fail the d <= now test.
    QDate day = now.toTimeZone(zone).date().addDays(1);
    for (int i = 0; i < 24 && day >= first; ++i, day = day.addDays(-1)) {
        if (!dayAccepted(repeatMode, first, day))
            continue;
        // The stored start is returned unchanged, without going through atDay, and the check at
        // the top has shown that it is not after `now`. A weekdays schedule first set for a
        // Saturday never gets here, so it has no last occurrence before the following Monday.
        if (day == first) {
            return startTime;
        }
        const QDateTime d = atDay(day, time, zone);
        if (d.isValid() && d <= now)
            return d.toUTC();
    }
    return std::nullopt;
}

QString ScheduledRecording::durationText() const
{
    // Guards the integer conversion, which is undefined for infinity and NaN. Seconds are cut off:
    // 5400 gives "1h 30m" and 59 gives "0m".
    const qint64 s = std::isfinite(duration) ? qint64(duration) : 0;
    const qint64 m = (s % 3600) / 60;
    if (s < 3600)
        return QStringLiteral("%1m").arg(m);
    return QStringLiteral("%1h %2m").arg(s / 3600).arg(m);
}

QString ScheduledRecording::idText(const QUuid &id)
{
    return uuidText(id);
}

QList<ScheduledRecording::RepeatMode> ScheduledRecording::allModes()
{
    // modeFromRaw searches this list, so a mode left out of it could be saved but not read back.
    return {RepeatMode::once, RepeatMode::daily, RepeatMode::weekly, RepeatMode::weekdays, RepeatMode::weekends};
}

QString ScheduledRecording::rawValue(RepeatMode mode)
{
    // These words are stored in the JSON and, in lower case, form the text keys of displayKey.
    // Changing one makes saved schedules unreadable and breaks the key.
    switch (mode) {
    case RepeatMode::once: return QStringLiteral("Once");
    case RepeatMode::daily: return QStringLiteral("Daily");
    case RepeatMode::weekly: return QStringLiteral("Weekly");
    case RepeatMode::weekdays: return QStringLiteral("Weekdays");
    case RepeatMode::weekends: return QStringLiteral("Weekends");
    }
    return {};
}

std::optional<ScheduledRecording::RepeatMode> ScheduledRecording::modeFromRaw(const QString &raw)
{
    for (RepeatMode m : allModes())
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

QString ScheduledRecording::displayKey(RepeatMode mode)
{
    return QStringLiteral("rec.repeat_") + rawValue(mode).toLower();
}

QJsonObject ScheduledRecording::toJson() const
{
    // fromJson demands each of these keys, so one added to both sides would make it refuse lists
    // saved before.
    return QJsonObject{
        {QStringLiteral("id"), idText(id)},
        {QStringLiteral("channelId"), channelId},
        {QStringLiteral("channelName"), channelName},
        {QStringLiteral("channelURL"), channelURL},
        {QStringLiteral("title"), title},
        {QStringLiteral("startTime"), toReferenceSeconds(startTime)},
        {QStringLiteral("duration"), duration},
        {QStringLiteral("repeatMode"), rawValue(repeatMode)},
        {QStringLiteral("isEnabled"), isEnabled},
        {QStringLiteral("notifyBefore"), notifyBefore},
    };
}

std::optional<ScheduledRecording> ScheduledRecording::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    auto str = [&](const char *k) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(k));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    auto num = [&](const char *k) -> std::optional<double> {
        const QJsonValue v = o.value(QLatin1String(k));
        return v.isDouble() && std::isfinite(v.toDouble()) ? std::optional<double>(v.toDouble()) : std::nullopt;
    };
    const auto id = str("id"), channelId = str("channelId"), channelName = str("channelName"),
               channelURL = str("channelURL"), title = str("title"), mode = str("repeatMode");
    const auto start = num("startTime"), duration = num("duration"), notify = num("notifyBefore");
    const QJsonValue enabled = o.value(QLatin1String("isEnabled"));
    if (!id || !channelId || !channelName || !channelURL || !title || !mode || !start || !duration || !notify
        || !enabled.isBool())
        return std::nullopt;
    // Fields of the right type can still hold bad content. A negative duration is refused, while a
    // duration of 0 and a negative notifyBefore pass.
    const auto uuid = uuidFromText(*id);
    const auto repeat = modeFromRaw(*mode);
    // The nil id is refused too.
    if (!uuid || uuid->isNull() || !repeat || *duration < 0)
        return std::nullopt;
    ScheduledRecording r;
    r.id = *uuid;
    r.channelId = *channelId;
    r.channelName = *channelName;
    r.channelURL = *channelURL;
    r.title = *title;
    r.startTime = fromReferenceSeconds(*start);
    r.duration = *duration;
    r.repeatMode = *repeat;
    r.isEnabled = enabled.toBool();
    r.notifyBefore = *notify;
    return r;
}

bool operator==(const ScheduledRecording &a, const ScheduledRecording &b)
{
    // Start times compare as instants, so the same moment expressed in two zones is equal.
    return a.id == b.id && a.channelId == b.channelId && a.channelName == b.channelName
        && a.channelURL == b.channelURL && a.title == b.title && a.startTime == b.startTime
        && a.duration == b.duration && a.repeatMode == b.repeatMode && a.isEnabled == b.isEnabled
        && a.notifyBefore == b.notifyBefore;
}

ScheduledRecordingList ScheduledRecordingList::decode(const QByteArray &json, bool *isArray)
{
    ScheduledRecordingList out;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Text that does not parse gives a null document, so isArray is false for it. This lets the
    // caller tell broken data from an empty list, as both return no records.
    if (isArray)
        *isArray = doc.isArray();
    if (!doc.isArray())
        return out;
    for (const QJsonValue &v : doc.array()) {
        if (auto r = ScheduledRecording::fromJson(v))
            out.records.append(*r);
        else
            ++out.skipped;
    }
    return out;
}

QByteArray ScheduledRecordingList::encode(const QList<ScheduledRecording> &records)
{
    QJsonArray array;
    for (const ScheduledRecording &r : records)
        array.append(r.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool isRecordableUrl(const QString &text, QString *reasonKey)
{
    // Blanks around the address are tolerated here, so whoever opens it has to trim it too, as
    // addressFor does.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (text.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        if (reasonKey)
            *reasonKey = QStringLiteral("sched.url_invalid");
        return false;
    }
    static const QStringList allowed = {
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"), QStringLiteral("rtmp"),
        QStringLiteral("rtmps"), QStringLiteral("rtp"), QStringLiteral("udp"), QStringLiteral("mms"),
        QStringLiteral("mmsh"),
    };
    if (!allowed.contains(url.scheme().toLower())) {
        if (reasonKey)
            *reasonKey = QStringLiteral("sched.url_scheme");
        return false;
    }
    // Only udp and rtp pass without a host; for the other schemes a missing host is reported like
    // an address that does not parse.
    if (url.host().isEmpty() && url.scheme().toLower() != QLatin1String("udp")
        && url.scheme().toLower() != QLatin1String("rtp")) {
        if (reasonKey)
            *reasonKey = QStringLiteral("sched.url_invalid");
        return false;
    }
    return true;
}

} // namespace kalvane

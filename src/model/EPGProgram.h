#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace kalvane {

// One programme of the guide. Lives only in memory.
struct EPGProgram
{
    QUuid id;
    QString channelId;
    QString title;
    QString description;
    QDateTime start;
    QDateTime end;
    std::optional<QString> category;
    std::optional<QUrl> icon;

    // Share of the programme already shown at `now`, 0 outside [start, end).
    double progress(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    // "HH:mm - HH:mm" in the local time zone.
    QString timeRangeText() const;
    // "45min" or "1h 30min".
    QString durationText() const;

    bool operator==(const EPGProgram &other) const;
};

} // namespace kalvane

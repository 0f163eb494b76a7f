#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace kalvane {

class Clock;

// Account data of an Xtream server, as fetchAccountInfo reads it.
struct XtreamAccountInfo
{
    QString username;
    QString status;
    std::optional<QDateTime> expiryDate;
    std::optional<QString> maxConnections;
    std::optional<QString> activeConnections;
    bool isTrial = false;

    // "Isteklo", "Istječe danas!", "Ostao 1 dan", "Ostalo N dana"; empty without expiry.
    QString daysRemainingText(const Clock *clock = nullptr) const;
    QString daysRemainingText(const QDateTime &now) const;
    // The expiry as a medium date in the interface language, "Unknown" (or
    // its translation) without one.
    QString formattedExpiryDate() const;

    friend bool operator==(const XtreamAccountInfo &, const XtreamAccountInfo &) = default;
};

} // namespace kalvane

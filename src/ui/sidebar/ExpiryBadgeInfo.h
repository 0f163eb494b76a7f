#pragma once

#include <QDateTime>
#include <QString>

namespace kalvane {

struct Server;

// What the account-expiry badge shows for one server. Only Xtream accounts
// with an expiry date get a badge.
struct ExpiryBadgeInfo
{
    bool visible = false;
    QString text;      // remaining time in words
    QString dateLine;  // "until <date>", empty without a date
    QString level;     // "expired" (red), "soon" (orange, 0 to 7 days), "ok" (green)
    bool isTrial = false;

    static ExpiryBadgeInfo forServer(const Server &server, const QDateTime &now);
};

} // namespace kalvane

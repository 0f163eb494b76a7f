#pragma once

#include "sources/Server.h"
#include "sources/ServerProbe.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace kalvane::servercards {

// "connected" wins over "available"; else "offline". A password that was not
// kept (it must be entered again) makes it "offline" whatever the flags say.
QString status(const Server &server, const std::optional<ProbeResult> &probe = std::nullopt);
// Xtream: url; Stalker: portalURL, else url; M3U: m3uURL, else url.
QString address(const Server &server);
// Bundled symbol of the kind, for the grid card's head.
QString kindSymbol(ServerType type);

// The servers the list shows: optionally only available ones, then available
// first, connected first, most recently connected first; ties keep their order.
QList<Server> displayed(const QList<Server> &servers, bool onlyAvailable);

// The one banner under the header: expired accounts (any kind) win over
// Xtream accounts that expire within 7 days.
struct Banner
{
    QString kind; // "", "expired" or "soon"
    QString text;
};
Banner expiryBanner(const QList<Server> &servers, const QDateTime &now);

// "5 min ago" and the like, in the interface language; empty for 0 (never tested).
QString lastTestedText(double lastTested, const QDateTime &now);

// The status a card shows: "Connected", "Available", or why it is offline
// when the last probe said so.
QString statusText(const Server &server, const std::optional<ProbeResult> &probe);
// Why Connect is off on an offline card; empty when it can connect.
QString connectHint(const Server &server, const std::optional<ProbeResult> &probe);

// Everything one card draws; `probe` is what the last probe of it found.
QVariantMap card(const Server &server, const QDateTime &now, const std::optional<ProbeResult> &probe = std::nullopt);

} // namespace kalvane::servercards

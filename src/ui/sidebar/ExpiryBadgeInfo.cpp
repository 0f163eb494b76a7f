/*
 * Derives the badge from a server record and the given time; each early return hands back the
 * default, invisible badge.
 */
#include "ui/sidebar/ExpiryBadgeInfo.h"

#include "app/LanguageManager.h"
#include "sources/Server.h"

namespace kalvane {

ExpiryBadgeInfo ExpiryBadgeInfo::forServer(const Server &server, const QDateTime &now)
{
    ExpiryBadgeInfo info;
    if (server.type != ServerType::xtream || !server.expiryDate)
        return info;
    const std::optional<int> days = server.daysUntilExpiry(now);
    if (!days)
        return info;
    info.visible = true;
    info.text = server.expiryText(now).value_or(QString());
    const QString date = server.formattedExpiryDate().value_or(QString());
    if (!date.isEmpty())
        info.dateLine = LanguageManager::shared()->format(QStringLiteral("expiry.until"), {date});
    // Minus 1 day gives "expired", 0 and 7 give "soon", 8 gives "ok".
    info.level = *days < 0 ? QStringLiteral("expired") : *days <= 7 ? QStringLiteral("soon") : QStringLiteral("ok");
    info.isTrial = server.isTrial;
    return info;
}

} // namespace kalvane

/*
 * Turns server records and their last probe results into what the server list draws: the filtered
 * order, the expiry banner and one map per card. card() gathers the results of the smaller
 * functions under string keys. No state is kept here: time comes in as `now` and texts come from
 * the shared LanguageManager, so a card built earlier does not follow a later change of time or
 * language.
 */
#include "ui/servers/ServerCards.h"

#include "app/LanguageManager.h"
#include "providers/http/UrlHelpers.h"
#include "ui/sidebar/ExpiryBadgeInfo.h"

#include <algorithm>

namespace kalvane::servercards {

QString status(const Server &server, const std::optional<ProbeResult> &probe)
{
    // Cannot connect until the password is typed again: every view says so.
    if (probe && probe->kind == ProbeResult::Kind::passwordNotKept)
        return QStringLiteral("offline");
    if (server.isConnected)
        return QStringLiteral("connected");
    return server.isAvailable ? QStringLiteral("available") : QStringLiteral("offline");
}

QString address(const Server &server)
{
    switch (server.type) {
    case ServerType::xtream:
        return server.url;
    case ServerType::stalker:
        return server.portalURL.value_or(server.url);
    case ServerType::m3u:
        // A playlist address may carry the account's credentials.
        return redactUrl(server.m3uURL.value_or(server.url));
    }
    // Reached only by a value outside the three kinds.
    return server.url;
}

QString kindSymbol(ServerType type)
{
    switch (type) {
    case ServerType::xtream:
        return QStringLiteral("antenna.radiowaves.left.and.right");
    case ServerType::stalker:
        return QStringLiteral("tv.and.mediabox");
    case ServerType::m3u:
        return QStringLiteral("doc.text");
    }
    return QString();
}

QList<Server> displayed(const QList<Server> &servers, bool onlyAvailable)
{
    QList<Server> out;
    for (const Server &s : servers)
        if (!onlyAvailable || s.isAvailable)
            out.append(s);
    // Availability is compared first, so an available server that is not connected comes before an
    // unavailable one whose connected flag is set. lastConnected decides only when both flags
    // match, with the larger value first.
    std::stable_sort(out.begin(), out.end(), [](const Server &a, const Server &b) {
        if (a.isAvailable != b.isAvailable)
            return a.isAvailable;
        if (a.isConnected != b.isConnected)
            return a.isConnected;
        return a.lastConnected > b.lastConnected;
    });
    return out;
}

Banner expiryBanner(const QList<Server> &servers, const QDateTime &now)
{
    QStringList expired;
    QStringList soon;
    for (const Server &s : servers) {
        // A server without a day count takes no part in the banner.
        const auto days = s.daysUntilExpiry(now);
        if (!days)
            continue;
        // For an Xtream account, -1 day is expired, 0 to 7 days is soon, and 8 days is neither. An
        // M3U account with 3 days left is not listed.
        if (*days < 0)
            expired << s.name;
        else if (*days <= 7 && s.type == ServerType::xtream)
            soon << s.name;
    }
    LanguageManager *lang = LanguageManager::shared();
    // One expired account hides the whole soon list: with A at -2 days and B at 3, the banner
    // names only A.
    if (!expired.isEmpty())
        return {QStringLiteral("expired"), lang->format(QStringLiteral("expiry.expired"), {expired.join(QStringLiteral(", "))})};
    if (!soon.isEmpty())
        return {QStringLiteral("soon"), lang->format(QStringLiteral("expiry.soon"), {soon.join(QStringLiteral(", "))})};
    return {};
}

QString lastTestedText(double lastTested, const QDateTime &now)
{
    if (lastTested <= 0)
        return QString();
    // A clock set back can put the last test in the future; the clamp makes that 0 seconds, which
    // reads as now.
    const qint64 seconds = qMax<qint64>(0, now.toSecsSinceEpoch() - qint64(lastTested));
    LanguageManager *lang = LanguageManager::shared();
    // The limits rise, so each step can rely on the ones before it and its count is at least 1.
    // Division drops the rest: 3599 seconds give 59 minutes, 90000 seconds give 1 day, and 10 days
    // give 1 week.
    if (seconds < 60)
        return lang->localized(QStringLiteral("reltime.now"));
    if (seconds < 3600)
        return lang->format(QStringLiteral("reltime.minutes"), {int(seconds / 60)});
    if (seconds < 86400)
        return lang->format(QStringLiteral("reltime.hours"), {int(seconds / 3600)});
    if (seconds < 86400 * 7)
        return lang->format(QStringLiteral("reltime.days"), {int(seconds / 86400)});
    return lang->format(QStringLiteral("reltime.weeks"), {int(seconds / (86400 * 7))});
}

QString statusText(const Server &server, const std::optional<ProbeResult> &probe)
{
    LanguageManager *lang = LanguageManager::shared();
    // Whatever the stored flags say, this one cannot connect until Edit.
    if (probe && probe->kind == ProbeResult::Kind::passwordNotKept)
        return probe->shortMessage();
    // Both flags are read before a failed probe, so its short message appears only on a card that
    // is neither connected nor available.
    if (server.isConnected)
        return lang->localized(QStringLiteral("card.connected"));
    if (server.isAvailable)
        return lang->localized(QStringLiteral("card.available"));
    if (probe && !probe->ok())
        return probe->shortMessage();
    return lang->localized(QStringLiteral("card.offline"));
}

QString connectHint(const Server &server, const std::optional<ProbeResult> &probe)
{
    // The probe's message stands alone here, without the general sentence used below, and this
    // comes before the isAvailable test because that flag may still be set.
    if (probe && probe->kind == ProbeResult::Kind::passwordNotKept)
        return probe->message();
    if (server.isAvailable)
        return QString();
    QString hint = LanguageManager::shared()->localized(QStringLiteral("card.connect_disabled"));
    // The general sentence stays first and the probe's reason is added after a space; without a
    // failed probe it stands alone.
    if (probe && !probe->ok())
        hint += QLatin1Char(' ') + probe->message();
    return hint;
}

QVariantMap card(const Server &server, const QDateTime &now, const std::optional<ProbeResult> &probe)
{
    // The badge and the last-tested text use the same `now`, so one card cannot mix two moments.
    const ExpiryBadgeInfo badge = ExpiryBadgeInfo::forServer(server, now);
    // ServerCardModel finds values by these exact keys. Renaming one here without its entry in the
    // role table leaves that cell empty.
    return {
        {QStringLiteral("serverId"), server.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("name"), server.name},
        {QStringLiteral("kindName"), serverTypeText(server.type)},
        {QStringLiteral("kindSymbol"), kindSymbol(server.type)},
        {QStringLiteral("address"), address(server)},
        {QStringLiteral("status"), status(server, probe)},
        {QStringLiteral("statusText"), statusText(server, probe)},
        {QStringLiteral("connectHint"), connectHint(server, probe)},
        {QStringLiteral("isDefault"), server.isDefault},
        {QStringLiteral("isAvailable"), server.isAvailable},
        {QStringLiteral("isConnected"), server.isConnected},
        {QStringLiteral("lastTestedText"), lastTestedText(server.lastTested, now)},
        {QStringLiteral("badgeVisible"), badge.visible},
        {QStringLiteral("badgeText"), badge.text},
        {QStringLiteral("badgeDate"), badge.dateLine},
        {QStringLiteral("badgeLevel"), badge.level},
        {QStringLiteral("badgeTrial"), badge.isTrial},
    };
}

} // namespace kalvane::servercards

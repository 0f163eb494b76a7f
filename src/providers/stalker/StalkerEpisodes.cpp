// Seasons and episodes of a portal series: three methods tried in turn.

#include "providers/stalker/PortalJson.h"
#include "providers/stalker/StalkerAPI.h"
#include "providers/stalker/StalkerInternal.h"

#include <QRegularExpression>
#include <algorithm>

namespace kalvane {

using namespace portal;
using stalker::enc;
using stalker::stableSortByNumber;
using Kind = StalkerAPIError::Kind;

namespace {

QString number(qint64 n)
{
    return QString::number(n);
}

} // namespace

// Gets the seasons in three stages: sign in, copy the session, then ask the methods in order until
// one returns a non-empty list. Finding nothing is a normal empty result; a malformed MAC or a
// lost session throws authFailed.
QCoro::Task<QList<Season>> StalkerAPI::loadEpisodesImpl(qint64 seriesId, QString mac, QString portalURL)
{
    const auto normalizedMac = normalizeMac(mac);
    if (!normalizedMac)
        throw StalkerAPIError(Kind::authFailed);
    // Reuses a fresh token for this portal and MAC; signs in otherwise.
    co_await authenticate(*normalizedMac, portalURL, false);
    const QString portal = stalker::withoutTrailingSlash(portalURL);
    // Looked at again because other operations can run while the sign-in is awaited. If one of
    // them signed in to another portal or MAC meanwhile, going on would send this series id to the
    // wrong portal.
    if (!m_token || !m_cachedPortalURL || !sessionMatches(portal, *normalizedMac))
        throw StalkerAPIError(Kind::authFailed);

    // A copy, not a view of the members: every request below keeps the portal, path, MAC and token
    // of this sign-in, even if the members change during a later await.
    const Session s = currentSession();
    EpisodeRequest base{seriesId, s.portal, s.apiPath, s.mac, s.token};

    // The id as given comes first: ids such as 1010 are real. Only when it
    // finds nothing is the halved id of a doubled one tried.
    const qint64 repaired = fixDuplicatedID(seriesId);
    QList<qint64> ids{seriesId};
    if (repaired != seriesId)
        ids.append(repaired);

    // The method is the outer loop and the id the inner one. If 1010 is repaired to 10, the order
    // is movie id with 1010, movie id with 10, series info with 1010, then series info with 10.
    for (auto method : {&StalkerAPI::fetchEpisodesByMovieId, &StalkerAPI::fetchEpisodesBySeriesInfo}) {
        for (qint64 id : ids) {
            EpisodeRequest req = base;
            req.seriesId = id;
            QList<Season> found = co_await (this->*method)(req);
            if (!found.isEmpty())
                co_return found;
        }
    }
    // The scan runs only once because it downloads the same list whatever the id. It gets both ids
    // and looks for each in the collected items.
    EpisodeRequest req = base;
    req.seriesId = repaired;
    QList<Season> found = co_await fetchEpisodesByCatalogueScan(req, seriesId);
    if (!found.isEmpty())
        co_return found;
    qCDebug(lcStalker).noquote() << "[StalkerAPI] ⚠️ no episodes found for series" << seriesId;
    co_return QList<Season>{};
}

// Asks for the first page of the ordered list under this id and picks a parser from the shape of
// the reply. Every unusable reply ends as an empty list, which sends the caller on to its next id
// or method.
QCoro::Task<QList<Season>> StalkerAPI::fetchEpisodesByMovieId(EpisodeRequest req)
{
    const QString url = req.portal + req.apiPath + QLatin1String("?type=series&action=get_ordered_list&movie_id=")
                        + number(req.seriesId) + QLatin1String("&p=1&JsHttpRequest=1-xml");
    const Frame frame1{url, req.mac, req.token};
    const auto js = co_await payloadOf(frame1);
    if (!js)
        co_return QList<Season>{};

    if (const auto items = nonEmptyObjectArray(js->value(QLatin1String("data")))) {
        // Only the first record is examined to recognise the shape; the tests below apply the
        // answer to the whole list.
        const QJsonObject &first = items->first();
        const bool hasCmd = nonEmptyText(first, "cmd").has_value();
        const bool hasSeriesArray = nonEmptyObjectArray(first.value(QLatin1String("series"))).has_value();
        const bool hasEpisodeKey = first.contains(QLatin1String("episode"))
                                   || first.contains(QLatin1String("episode_number"))
                                   || first.contains(QLatin1String("series_number"));
        const bool hasSeasonKey = first.contains(QLatin1String("season")) || first.contains(QLatin1String("season_number"));

        // Records that nest their episodes are flattened into one list before parsing, so the
        // parser sees the episodes of all of them together. Records without such an array are
        // skipped.
        if (hasSeriesArray) {
            QList<QJsonObject> joined;
            for (const QJsonObject &item : *items)
                if (const auto records = objectArray(item.value(QLatin1String("series"))))
                    joined.append(*records);
            co_return parseEpisodeItems(joined, req.seriesId, req.portal);
        }
        // Must come before the next test, which accepts any list whose first record has a cmd and
        // would read season entries as episodes. All records have to be season entries; one
        // exception sends the list to the episode parser.
        if (hasCmd && std::all_of(items->begin(), items->end(), [](const QJsonObject &o) { return isSeasonEntry(o); }))
            co_return co_await fetchEpisodesForSeasons(*items, req);
        if (hasCmd || hasEpisodeKey || hasSeasonKey)
            co_return parseEpisodeItems(*items, req.seriesId, req.portal);
        // Nothing in the first record marks it as an episode, so only records that the filter ties
        // to this series are kept. If none remain, the "seasons" array still gets its chance.
        const auto kept = filterEpisodeItems(*items, req.seriesId);
        if (!kept.isEmpty())
            co_return parseEpisodeItems(kept, req.seriesId, req.portal);
    }
    if (const auto seasons = nonEmptyObjectArray(js->value(QLatin1String("seasons"))))
        co_return parseSeasonList(*seasons, req.seriesId, req.portal);
    co_return QList<Season>{};
}

// Sends up to three actions, with the id as both movie_id and series_id, and returns at the first
// reply that yields something. Within a reply, top-level "seasons" goes first, then "episodes",
// then "seasons" nested in "info".
QCoro::Task<QList<Season>> StalkerAPI::fetchEpisodesBySeriesInfo(EpisodeRequest req)
{
    for (const char *action : {"get_series_info", "get_info", "get_movie_info"}) {
        const QString id = number(req.seriesId);
        const QString url = req.portal + req.apiPath + QLatin1String("?type=series&action=") + QLatin1String(action)
                            + QLatin1String("&movie_id=") + id + QLatin1String("&series_id=") + id
                            + QLatin1String("&JsHttpRequest=1-xml");
        const Frame frame2{url, req.mac, req.token};
        const auto js = co_await payloadOf(frame2);
        if (!js)
            continue;
        if (const auto seasons = nonEmptyObjectArray(js->value(QLatin1String("seasons"))))
            co_return parseSeasonList(*seasons, req.seriesId, req.portal);
        if (const auto episodes = nonEmptyObjectArray(js->value(QLatin1String("episodes")))) {
            // An empty result here does not end the search: "info" of the same reply is tried
            // next, then the following action.
            const auto kept = filterEpisodeItems(*episodes, req.seriesId);
            if (!kept.isEmpty())
                co_return parseEpisodeItems(kept, req.seriesId, req.portal);
        }
        const QJsonValue info = js->value(QLatin1String("info"));
        if (info.isObject())
            if (const auto seasons = nonEmptyObjectArray(info.toObject().value(QLatin1String("seasons"))))
                co_return parseSeasonList(*seasons, req.seriesId, req.portal);
    }
    co_return QList<Season>{};
}

// Last resort: reads the general series list and searches it for the id. Ten pages of a requested
// 100 items bound the cost, so a series further down is not found.
QCoro::Task<QList<Season>> StalkerAPI::fetchEpisodesByCatalogueScan(EpisodeRequest req, qint64 fullSeriesId)
{
    QList<QJsonObject> collected;
    for (int page = 1; page <= 10; ++page) {
        const QString url = req.portal + req.apiPath + QLatin1String("?type=series&action=get_ordered_list&p=")
                            + number(page) + QLatin1String("&limit=100&JsHttpRequest=1-xml");
        const Frame frame3{url, req.mac, req.token};
        const auto js = co_await payloadOf(frame3);
        // A failed or empty page ends the paging but not the search; items from earlier pages are
        // still examined.
        if (!js || js->isEmpty())
            break;
        const auto data = nonEmptyObjectArray(js->value(QLatin1String("data")));
        if (!data)
            break;
        collected.append(*data);
        // With total_items at 250 and full pages, the count goes 100, 200, 250 and paging stops
        // after page 3. Without a usable total the value is 0, so one page is read.
        const qint64 total = intValue(*js, "total_items").value_or(0);
        if (collected.size() >= total)
            break;
    }

    // The number an item is matched by. A text id may have further parts after a colon, and only
    // the first non-empty one counts: "1010:2" gives 1010. An item without a number never matches.
    auto itemNumber = [](const QJsonObject &item) -> std::optional<qint64> {
        const QJsonValue id = item.value(QLatin1String("id"));
        if (id.isString()) {
            const QStringList pieces = id.toString().split(QLatin1Char(':'), Qt::SkipEmptyParts);
            if (pieces.isEmpty())
                return std::nullopt;
            return numericText(pieces.first());
        }
        return jsonInt(id);
    };
    // The id as the caller gave it wins over the halved one.
    const QJsonObject *found = nullptr;
    qint64 matchedId = 0;
    // The id is the outer loop, so a match for the caller's id on the last page still beats a
    // match for the halved id on the first.
    for (qint64 wanted : {fullSeriesId, req.seriesId}) {
        for (const QJsonObject &item : collected) {
            if (itemNumber(item) == wanted) {
                // Points into collected, which must not be modified from here on or the pointer
                // would dangle.
                found = &item;
                // Either id may have matched, so the episodes built below carry this one rather
                // than req.seriesId.
                matchedId = wanted;
                break;
            }
        }
        if (found)
            break;
    }
    if (!found)
        co_return QList<Season>{};

    const QJsonObject &item = *found;
    const QString name = text(item, "name").value_or(QStringLiteral("Unknown"));
    if (const auto records = nonEmptyObjectArray(item.value(QLatin1String("series"))))
        co_return parseEpisodeItems(*records, matchedId, req.portal);
    const auto cmd = nonEmptyText(item, "cmd");
    if (!cmd)
        co_return QList<Season>{};

    // An item with a command but no episode list becomes one season with one episode, titled after
    // the series. The command itself is kept as fileId, not a "series:season:episode" text.
    Episode e;
    e.id = QUuid::createUuid();
    e.number = 1;
    e.title = name;
    if (auto d = text(item, "description"))
        e.description = *d;
    else
        e.description = text(item, "plot").value_or(QString());
    if (auto pic = nonEmptyText(item, "screenshot_uri"))
        e.thumbnailURL = absoluteURL(*pic, req.portal);
    else if (auto cover = nonEmptyText(item, "cover"))
        e.thumbnailURL = absoluteURL(*cover, req.portal);
    e.videoURL = QUrl(QStringLiteral("stalker://series/%1/1/1").arg(matchedId));
    e.fileId = *cmd;
    e.seriesId = matchedId;
    e.seasonNumber = 1;
    e.episodeNumber = 1;
    e.cmd = *cmd;
    Season s;
    s.id = QUuid::createUuid();
    s.number = 1;
    s.name = QStringLiteral("Season 1");
    s.episodes = {e};
    co_return QList<Season>{s};
}

// Turns each season entry into a Season, loading their episodes one after another. A season whose
// episodes cannot be found is still added, so non-empty entries always give a non-empty result and
// loadEpisodesImpl stops there.
QCoro::Task<QList<Season>> StalkerAPI::fetchEpisodesForSeasons(QList<QJsonObject> entries, EpisodeRequest req)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QList<Season> seasons;
    for (const QJsonObject &entry : entries) {
        const QString name = text(entry, "name").value_or(QStringLiteral("Season"));
        // Three sources, the later one winning: 1 by default, the first run of digits in the name,
        // then season_num inside the command. "Season 3" with a season_num of 4 becomes 4; "Season
        // 2 (2019)" alone becomes 2.
        qint64 seasonNumber = 1;
        if (const auto m = digits.match(name); m.hasMatch())
            if (auto n = numericText(m.captured(0)))
                seasonNumber = *n;
        if (auto cmd = text(entry, "cmd")) {
            // The command may be Base64 text holding a JSON object. If any decoding step fails,
            // the number found so far stands.
            if (auto bytes = strictBase64(*cmd)) {
                QJsonParseError err{};
                const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &err);
                if (err.error == QJsonParseError::NoError && doc.isObject())
                    if (auto n = jsonInt(doc.object().value(QLatin1String("season_num"))))
                        seasonNumber = *n;
            }
        }
        Season s;
        s.id = QUuid::createUuid();
        s.number = seasonNumber;
        s.name = name;
        s.episodes = co_await fetchEpisodesForSeason(entry, seasonNumber, req);
        seasons.append(std::move(s));
    }
    stableSortByNumber(seasons);
    co_return seasons;
}

// Finds the episodes of one season by the cheapest route first: numbers listed in the entry, then
// numbers in the first record of the reply to its command, and otherwise the reply's records read
// as episodes.
QCoro::Task<QList<Episode>> StalkerAPI::fetchEpisodesForSeason(QJsonObject entry, qint64 seasonNumber,
                                                               EpisodeRequest req)
{
    if (const auto numbers = nonEmptyIntArray(entry.value(QLatin1String("series"))))
        co_return co_await resolveEpisodeNumbers(*numbers, entry, seasonNumber, req);
    const auto cmd = nonEmptyText(entry, "cmd");
    if (!cmd)
        co_return QList<Episode>{};

    // The command is escaped because characters such as "+", "&" or "=" would otherwise change the
    // meaning of the query.
    const QString url = req.portal + req.apiPath + QLatin1String("?type=series&action=get_ordered_list&cmd=")
                        + enc(*cmd) + QLatin1String("&JsHttpRequest=1-xml");
    const Frame frame4{url, req.mac, req.token, true};
    const auto js = co_await payloadOf(frame4);
    if (!js)
        co_return QList<Episode>{};
    const auto data = nonEmptyObjectArray(js->value(QLatin1String("data")));
    if (!data)
        co_return QList<Episode>{};
    if (const auto numbers = nonEmptyIntArray(data->first().value(QLatin1String("series"))))
        co_return co_await resolveEpisodeNumbers(*numbers, data->first(), seasonNumber, req);
    co_return parseSeasonEpisodeItems(*data, seasonNumber, req.seriesId);
}

// Turns bare episode numbers into episodes. Full records from the portal are preferred; when there
// are none, or the request fails, each number gets a placeholder so the season can still be
// listed.
QCoro::Task<QList<Episode>> StalkerAPI::resolveEpisodeNumbers(QList<qint64> numbers, QJsonObject source,
                                                              qint64 seasonNumber, EpisodeRequest req)
{
    QList<Episode> detailed;
    try {
        detailed = co_await fetchEpisodesDetails(seasonNumber, numbers, req);
    } catch (const stalker::ClientGone &) {
        // Passed on to the caller instead of being answered with placeholders, unlike the other
        // exceptions caught below.
        throw;
    } catch (const std::exception &) {
    }
    // Any detailed record is enough to skip the placeholders. For numbers 1, 2 and 3 with records
    // for 1 and 2 only, two episodes are returned.
    if (!detailed.isEmpty())
        co_return detailed;

    const QString description = text(source, "description").value_or(QString());
    std::optional<QUrl> thumbnail;
    const auto image = firstText(source, {"screenshot_uri", "pic"});
    // A picture starting with "http" must be a strictly valid address with a host, or it is
    // dropped; anything else is resolved against the portal. All placeholders share the result.
    if (image && !image->isEmpty()) {
        if (image->startsWith(QLatin1String("http"))) {
            const QUrl u(*image, QUrl::StrictMode);
            if (u.isValid() && !u.host().isEmpty())
                thumbnail = u;
        } else {
            thumbnail = absoluteURL(*image, req.portal);
        }
    }
    QList<Episode> placeholders;
    // Series 45, season 2, number 7 gives the title "Episode 7" and a fileId built from those
    // three numbers. episodeId and cmd are not filled in, so the fileId is what identifies the
    // episode.
    for (qint64 n : numbers) {
        Episode e;
        e.id = QUuid::createUuid();
        e.number = n;
        e.title = QStringLiteral("Episode %1").arg(n);
        e.description = description;
        e.thumbnailURL = thumbnail;
        e.videoURL = QUrl(QStringLiteral("stalker://episode"));
        e.fileId = stalker::colonFileId(req.seriesId, seasonNumber, n);
        e.seriesId = req.seriesId;
        e.seasonNumber = seasonNumber;
        e.episodeNumber = n;
        placeholders.append(std::move(e));
    }
    co_return placeholders;
}

// Asks for one season's records and keeps those whose number is in wanted. Apart from an invalid
// address, request errors are thrown from here, and resolveEpisodeNumbers handles them.
QCoro::Task<QList<Episode>> StalkerAPI::fetchEpisodesDetails(qint64 seasonNumber, QList<qint64> wanted,
                                                             EpisodeRequest req)
{
    const QString url = req.portal + req.apiPath + QLatin1String("?type=series&action=get_ordered_list&movie_id=")
                        + number(req.seriesId) + QLatin1String("&season=") + number(seasonNumber)
                        + QLatin1String("&JsHttpRequest=1-xml");
    const Frame frame5{url, req.mac, req.token};
    const std::optional<Response> reply = co_await sendUnlessInvalidURL(frame5);
    if (!reply)
        co_return QList<Episode>{};
    const auto js = payloadObject(reply->body);
    if (!js)
        co_return QList<Episode>{};
    const auto data = objectArray(js->value(QLatin1String("data")));
    if (!data)
        co_return QList<Episode>{};

    QList<Episode> out;
    for (const QJsonObject &r : *data) {
        // Records without a number, or with one not asked for, are skipped: with 1, 2 and 3
        // wanted, a record numbered 5 is left out.
        const std::optional<qint64> n = firstInt(r, {"series_number", "episode_number", "number"});
        if (!n || !wanted.contains(*n))
            continue;
        Episode e;
        e.id = QUuid::createUuid();
        e.number = *n;
        e.title = cleanTitle(firstText(r, {"name", "o_name"}).value_or(QStringLiteral("Episode %1").arg(*n)));
        e.description = firstText(r, {"description", "plot"}).value_or(QString());
        if (auto pic = firstText(r, {"screenshot_uri", "pic"}); pic && !pic->isEmpty())
            e.thumbnailURL = absoluteURL(*pic, req.portal);
        // The duration may arrive as text or as a number. The second reading is used only if the
        // first gives nothing, and the field stays empty if both fail.
        if (auto d = numericTextValue(r, "duration"))
            e.duration = d;
        else
            e.duration = intValue(r, "duration");
        e.videoURL = QUrl(QStringLiteral("stalker://episode"));
        e.fileId = stalker::colonFileId(req.seriesId, seasonNumber, *n);
        e.episodeId = episodeIdOf(r);
        e.seriesId = req.seriesId;
        e.seasonNumber = seasonNumber;
        e.episodeNumber = *n;
        e.cmd = nonEmptyText(r, "cmd");
        out.append(std::move(e));
    }
    // Records were added in the order of the reply, so they are put in episode order here.
    stableSortByNumber(out);
    co_return out;
}

} // namespace kalvane

// Playable links: create_link for channels, movies and episodes, and the link cache.

#include "app/Clock.h"
#include "providers/stalker/PortalJson.h"
#include "providers/stalker/StalkerAPI.h"
#include "providers/stalker/StalkerInternal.h"
#include "app/LanguageManager.h"

namespace kalvane {

using namespace portal;
using stalker::enc;
using Kind = StalkerAPIError::Kind;

namespace {

// Parsed form of an episode file id. Season and episode are numbers because findEpisodeId compares
// the episode as an integer and all three pieces go into request and cache key text.
struct ColonId
{
    // Stays text and is not checked to be numeric: it is put back into requests and cache keys
    // exactly as it came.
    QString seriesId;
    qint64 season = 0;
    qint64 episode = 0;
};

// "series:season:episode" (empty pieces dropped, further pieces ignored).
std::optional<ColonId> parseColonId(const QString &id)
{
    // "7::2:5:x" splits into 7, 2, 5 and x, and is read as series 7, season 2, episode 5.
    const QStringList pieces = id.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() < 3)
        return std::nullopt;
    const auto season = numericText(pieces[1]);
    const auto episode = numericText(pieces[2]);
    if (!season || !episode)
        return std::nullopt;
    return ColonId{pieces[0], *season, *episode};
}

// Reader shared by createLink and movie links: "url", then "cmd".
std::optional<QUrl> linkFromUrlOrCmd(const QJsonObject &js)
{
    // A "url" that is present but not playable does not end the search; "cmd" still gets its turn.
    // Both are cleaned before the check, since a player prefix or quotes would make the strict
    // parse in playableURL fail.
    if (auto u = nonEmptyText(js, "url"))
        if (auto url = StalkerAPI::playableURL(StalkerAPI::cleanStreamURL(*u)))
            return url;
    if (auto c = nonEmptyText(js, "cmd"))
        if (auto url = StalkerAPI::playableURL(StalkerAPI::cleanStreamURL(*c)))
            return url;
    return std::nullopt;
}

} // namespace

// Looks a link up without changing the cache. An expired entry stays in the map but is reported as
// missing, and the caller's later storeLink overwrites it.
std::optional<QUrl> StalkerAPI::cachedLink(const QString &key) const
{
    const auto it = m_streamCache.constFind(key);
    if (it == m_streamCache.constEnd())
        return std::nullopt;
    // An entry whose age equals the limit already counts as expired.
    if (ageSeconds(it->timestamp) >= cacheTTLSeconds)
        return std::nullopt;
    return it->url;
}

// Callers pass the session the link was requested with, not the present one, because a new sign-in
// can happen while the request is suspended. Inserting under an existing key replaces the link and
// restarts its age.
void StalkerAPI::storeLink(const QString &key, const QUrl &url, const Session &session)
{
    // A link made on a portal or MAC that has since been replaced is not kept.
    if (isCurrent(session))
        m_streamCache.insert(key, CachedLink{url, m_clock->now()});
}

// The key must be built exactly as in channelStreamURLImpl, or the old link would survive and be
// handed out again until it expires.
void StalkerAPI::forgetChannelLink(const Channel &channel)
{
    if (channel.epgId)
        m_streamCache.remove(QLatin1String("channel_") + *channel.epgId);
}

// Tries the cheapest source first: an address already in the channel, then the cache, then a
// create_link request, signing in beforehand if needed. The arguments are taken by value because
// the coroutine can outlive the caller's own variables.
QCoro::Task<QUrl> StalkerAPI::channelStreamURLImpl(Channel channel, QString mac, QString portalURL)
{
    if (!channel.epgId)
        throw StalkerAPIError(Kind::invalidURL);
    const QString id = *channel.epgId;

    // Some portals list a channel with its stream address already in place;
    // only an absolute stream address plays without asking the portal.
    if (id.contains(QLatin1String("play/live.php")) || id.contains(QLatin1String(".ts"))
        || id.contains(QLatin1String(".m3u8"))) {
        // The substrings are just a hint. A relative "play/live.php" text fails playableURL and
        // goes on to the portal request below.
        if (auto direct = playableURL(id))
            co_return *direct;
    }

    // Brings the MAC to the one spelling used for comparing it with the session; lower and upper
    // case would otherwise look like different devices.
    const auto normalizedMac = normalizeMac(mac);
    if (!normalizedMac)
        throw StalkerAPIError(Kind::authFailed);
    // An empty portal argument means the portal already in use. The slash is dropped so that the
    // comparison and the joined request path see one form.
    QString portal = stalker::withoutTrailingSlash(portalURL);
    if (portal.isEmpty() && m_cachedPortalURL)
        portal = *m_cachedPortalURL;

    const QString key = QLatin1String("channel_") + id;
    // The key names neither portal nor MAC, so a hit counts only while the session belongs to the
    // ones asked for. This comes before the token check, so a cached link needs no new sign-in.
    if (sessionMatches(portal, *normalizedMac))
        if (auto hit = cachedLink(key))
            co_return *hit;

    if (!(tokenFresh() && sessionMatches(portal, *normalizedMac)))
        co_await authenticate(*normalizedMac, portal, false);
    // Checked again after the wait, because another operation may have signed in elsewhere or
    // cleared the token while this one was suspended.
    if (!m_token || !sessionMatches(portal, *normalizedMac))
        throw StalkerAPIError(Kind::authFailed);
    // One snapshot serves the address, the headers and storeLink, so they all refer to the same
    // sign-in even if the members change during send.
    const Session s = currentSession();

    // Rebuilds the command that channelIdFromCmd took apart: id 123 goes back between "/ch/" and
    // "_", and the whole command is then percent-encoded as one query value.
    const QString url = s.portal + QLatin1String("/server/load.php?type=itv&action=create_link&cmd=")
                        + enc(QLatin1String("http://localhost/ch/") + id + QLatin1Char('_'))
                        + QLatin1String("&token=") + enc(s.token) + QLatin1String("&JsHttpRequest=1-xml");
    const Frame frame1{url, s.mac, s.token};
    const Response reply = co_await send(frame1);

    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &err);
    // Failures are told apart on purpose: a body that is not JSON, a reply without a "js" object,
    // a refusal in "error" and an unplayable "cmd" raise different errors.
    if (err.error != QJsonParseError::NoError)
        throw DecodingError(L(QStringLiteral("error.data.wrong_format")));
    const QJsonValue jsValue = doc.isObject() ? doc.object().value(QLatin1String("js")) : QJsonValue();
    if (!jsValue.isObject())
        throw StalkerAPIError(Kind::noData);
    const QJsonObject js = jsValue.toObject();
    // Tested before "cmd", so a reply that carries both counts as a refusal.
    if (nonEmptyText(js, "error"))
        throw StalkerAPIError(Kind::streamNotAvailable);
    const auto cmd = text(js, "cmd");
    if (!cmd)
        throw StalkerAPIError(Kind::noData);
    const auto link = playableURL(cleanStreamURL(*cmd));
    if (!link)
        throw StalkerAPIError(Kind::invalidStreamFormat);
    storeLink(key, *link, s);
    co_return *link;
}

// Sends a ready-made command as it is. It does not sign in, so a token and a portal must already
// be present, and the link is not cached.
QCoro::Task<QUrl> StalkerAPI::createLinkImpl(QString cmd, QString type)
{
    if (!m_token || !m_cachedPortalURL)
        throw StalkerAPIError(Kind::authFailed);
    const Session s = currentSession();
    const QString url = s.portal + QLatin1String("/server/load.php?type=") + enc(type)
                        + QLatin1String("&action=create_link&cmd=") + enc(cmd) + QLatin1String("&token=")
                        + enc(s.token) + QLatin1String("&JsHttpRequest=1-xml");
    const Frame frame2{url, s.mac, s.token};
    const Response reply = co_await send(frame2);
    const auto js = payloadObject(reply.body);
    if (!js || nonEmptyText(*js, "error"))
        throw StalkerAPIError(Kind::streamNotAvailable);
    if (auto link = linkFromUrlOrCmd(*js))
        co_return *link;
    throw StalkerAPIError(Kind::streamNotAvailable);
}

// Movie links bypass the cache; each call that gets past the sign-in check sends a new request.
QCoro::Task<QUrl> StalkerAPI::vodStreamURLImpl(QString movieId, QString mac)
{
    const std::optional<Session> signedIn = signedInSession(mac);
    if (!signedIn)
        throw StalkerAPIError(Kind::authFailed);
    const Session s = *signedIn;

    const QJsonObject command{
        {QStringLiteral("cmd"), QLatin1String("ffrt http://localhost/vod/") + movieId},
        {QStringLiteral("id"), movieId},
        {QStringLiteral("type"), QStringLiteral("movie")},
    };
    // The order of the steps matters: compact JSON first, then the slash escaping, then base64.
    // Escaping after base64 would corrupt the encoded text, whose alphabet includes "/".
    QByteArray json = QJsonDocument(command).toJson(QJsonDocument::Compact);
    // Portals expect the escaped form of "/" ("\/"); in compact JSON every "/" sits inside a string.
    json.replace("/", "\\/");
    const QString encoded = QString::fromLatin1(json.toBase64());

    // Base64 text can hold "+", "/" and "=", so it still has to be percent-encoded to arrive
    // unchanged as a query value.
    const QString url = s.portal + QLatin1String("/server/load.php?type=vod&action=create_link&cmd=") + enc(encoded)
                        + QLatin1String("&token=") + enc(s.token) + QLatin1String("&JsHttpRequest=1-xml");
    const Frame frame3{url, s.mac, s.token};
    const Response reply = co_await send(frame3);
    const auto js = payloadObject(reply.body);
    if (!js)
        throw StalkerAPIError(Kind::streamNotAvailable);
    if (auto link = linkFromUrlOrCmd(*js))
        co_return *link;
    throw StalkerAPIError(Kind::streamNotAvailable);
}

// Serves callers that hold just an id. A colon id is wrapped in an Episode and goes the normal
// episode way; any other id is requested as a media file name.
QCoro::Task<QUrl> StalkerAPI::episodeStreamURLDeprecatedImpl(QString episodeId, QString mac)
{
    if (episodeId.contains(QLatin1Char(':'))) {
        // An id with a colon that does not parse, such as "7:2", falls through to the media file
        // request below.
        if (const auto parsed = parseColonId(episodeId)) {
            Episode carrier;
            carrier.id = QUuid::createUuid();
            carrier.number = parsed->episode;
            carrier.title = QStringLiteral("Episode %1").arg(parsed->episode);
            // Filler for the Episode; episodeStreamURLImpl reads nothing but fileId.
            carrier.videoURL = QUrl(QStringLiteral("stalker://placeholder"));
            carrier.fileId = episodeId;
            carrier.seriesId = numericText(parsed->seriesId);
            carrier.seasonNumber = parsed->season;
            carrier.episodeNumber = parsed->episode;
            co_return co_await episodeStreamURL(carrier, mac);
        }
    }

    const std::optional<Session> signedIn = signedInSession(mac);
    if (!signedIn)
        throw StalkerAPIError(Kind::authFailed);
    const Session s = *signedIn;
    const QString url = s.portal + s.apiPath + QLatin1String("?type=vod&action=create_link&cmd=")
                        + enc(QLatin1String("/media/") + episodeId + QLatin1String(".mpg"))
                        + QLatin1String("&series=1&disable_ad=1&JsHttpRequest=1-xml");
    const Frame frame4{url, s.mac, s.token};
    const Response reply = co_await send(frame4);
    if (auto link = parseLinkReply(reply.body))
        co_return *link;
    throw StalkerAPIError(Kind::streamNotAvailable);
}

// Gets a token first, then reads the file id, then the cache, and leaves the portal requests to
// fetchEpisodeLink.
QCoro::Task<QUrl> StalkerAPI::episodeStreamURLImpl(Episode episode, QString mac)
{
    const auto normalizedMac = normalizeMac(mac);
    if (!normalizedMac)
        throw StalkerAPIError(Kind::authFailed);
    const QString token = co_await validToken(*normalizedMac);
    if (!m_cachedPortalURL)
        throw StalkerAPIError(Kind::authFailed);
    // Taken after validToken, which may have signed in anew. The MAC and token are then set to the
    // pair just validated, so the requests below do not mix two sign-ins.
    Session s = currentSession();
    s.mac = *normalizedMac;
    s.token = token;

    // Only the colon form names series, season and episode; other file ids end here with
    // invalidURL.
    const auto parsed = parseColonId(episode.fileId);
    if (!parsed)
        throw StalkerAPIError(Kind::invalidURL);
    // File id "7:2:5" gives the key "episode_7_2_5".
    const QString key = QStringLiteral("episode_%1_%2_%3").arg(parsed->seriesId).arg(parsed->season).arg(parsed->episode);
    if (auto hit = cachedLink(key))
        co_return *hit;
    co_return co_await fetchEpisodeLink(parsed->seriesId, parsed->season, parsed->episode, s, key);
}

// Asks for the link by media file name, and if that gives none, by the portal's own episode id.
// The session is passed in so that both requests and the cache check use the same sign-in.
QCoro::Task<QUrl> StalkerAPI::fetchEpisodeLink(QString seriesId, qint64 season, qint64 episode, Session session,
                                               QString cacheKey)
{
    const QString foundId = co_await findEpisodeId(seriesId, season, episode, session);

    const QString first = session.portal + session.apiPath + QLatin1String("?type=vod&action=create_link&cmd=")
                          + enc(QStringLiteral("/media/%1:%2.mpg").arg(seriesId).arg(episode))
                          + QLatin1String("&series=") + QString::number(episode)
                          + QLatin1String("&disable_ad=1&JsHttpRequest=1-xml");
    // Kept outside the try block because C++ forbids co_await inside a catch handler; the fallback
    // request has to run after it.
    std::optional<Response> reply;
    // Nothing but a transport failure is absorbed. ClientGone must pass through, since the code
    // below uses members of the client.
    try {
        const Frame frame5{first, session.mac, session.token};
        reply = co_await send(frame5);
    } catch (const PortalTransportError &) {
        // Falls back to the portal's own episode id below.
    }
    // Empty after a transport failure. A reply that came but holds no usable link also falls
    // through to the second request.
    if (reply) {
        if (auto link = parseLinkReply(reply->body)) {
            storeLink(cacheKey, *link, session);
            co_return *link;
        }
    }

    const QString fallback = session.portal + session.apiPath + QLatin1String("?type=vod&action=create_link&cmd=")
                             + enc(QLatin1String("http://localhost/vod/") + foundId)
                             + QLatin1String("&JsHttpRequest=1-xml");
    const Frame frame6{fallback, session.mac, session.token};
    // This is the last attempt, so a transport failure here reaches the caller.
    const Response second = co_await send(frame6);
    if (auto link = parseLinkReply(second.body)) {
        storeLink(cacheKey, *link, session);
        co_return *link;
    }
    throw StalkerAPIError(Kind::streamNotAvailable);
}

// Looks through the portal's list for the season and returns the id of the requested episode. When
// the list is unusable or has no match, it returns a made-up id instead of failing, so the caller
// still has something to ask with.
QCoro::Task<QString> StalkerAPI::findEpisodeId(QString seriesId, qint64 season, qint64 episode, Session session)
{
    // Series 7, season 2, episode 5 gives "7_2_5".
    const QString fallback = QStringLiteral("%1_%2_%3").arg(seriesId).arg(season).arg(episode);
    const QString url = session.portal + session.apiPath + QLatin1String("?type=series&action=get_ordered_list&movie_id=")
                        + enc(seriesId) + QLatin1String("&season=") + QString::number(season)
                        + QLatin1String("&JsHttpRequest=1-xml");
    const Frame frame7{url, session.mac, session.token};
    const auto js = co_await payloadOf(frame7);
    const auto data = js ? objectArray(js->value(QLatin1String("data"))) : std::nullopt;
    if (!data)
        co_return fallback;
    for (const QJsonObject &item : *data) {
        // In this list "series" is read as the episode's number and is preferred to the other two
        // keys. A matching item without an "id" text is passed over and the search goes on.
        const auto n = firstInt(item, {"series", "episode", "number"});
        if (n && *n == episode)
            if (auto id = text(item, "id"))
                co_return *id;
    }
    co_return fallback;
}

} // namespace kalvane

// Portal session, the request frame, categories and catalogue loading.

#include "providers/stalker/StalkerAPI.h"
#include "app/AwaitSignal.h"

#include "app/Clock.h"
#include "providers/http/InputLimits.h"
#include "providers/http/UrlHelpers.h"
#include "providers/stalker/PortalJson.h"
#include "providers/stalker/StalkerInternal.h"
#include "app/LanguageManager.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <algorithm>
#include <memory>
#include <optional>

// Signs in to a Stalker portal and reads its categories, single pages and whole catalogues as
// coroutines. Each request goes through send(), which builds the headers and bounds the reply's
// size and time; the helpers in PortalJson.h then pick values out of the body. A sign-in leaves
// token, portal, MAC and API path in the members, and work that spans several requests carries
// them as a Session copy, because another sign-in can change the members at any co_await. A
// generation number tells whether such a copy still belongs to the signed-in portal and MAC. A
// full load signs in, reads the category table and the total, then asks for page after page and
// hands the converted items to a sink.
Q_LOGGING_CATEGORY(lcStalker, "kalvane.stalker", QtWarningMsg)

namespace kalvane {

using namespace portal;
using stalker::enc;
using stalker::withoutTrailingSlash;
using Kind = StalkerAPIError::Kind;

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// newly added Kind. The empty string at the end is reached only for a value without a case.
QString StalkerAPIError::errorDescription(Kind kind)
{
    switch (kind) {
    case Kind::invalidURL: return L(QStringLiteral("error.provider.invalid_url"));
    case Kind::authFailed: return L(QStringLiteral("error.provider.auth_failed"));
    case Kind::noData: return L(QStringLiteral("error.provider.no_data"));
    case Kind::invalidStreamFormat: return L(QStringLiteral("error.stalker.invalid_stream_format"));
    case Kind::streamNotAvailable: return L(QStringLiteral("error.stalker.stream_not_available"));
    case Kind::missingStreamId: return L(QStringLiteral("error.stalker.missing_stream_id"));
    case Kind::tokenExpired: return L(QStringLiteral("error.stalker.token_expired"));
    case Kind::parsingError: return L(QStringLiteral("error.stalker.parsing"));
    }
    return QString();
}

// Rebuilds the query from two known keys instead of removing secret ones, so a parameter added to
// a request later stays out of the log by itself: "?type=stb&action=get_profile&token=abc" is
// shown as "?type=stb&action=get_profile".
QString stalker::describeRequest(const QUrl &url)
{
    // Only the kind of request is worth a log line; commands and tokens stay out.
    QUrl shown(url);
    const QUrlQuery full(url);
    QUrlQuery kept;
    for (const char *key : {"type", "action"})
        if (full.hasQueryItem(QLatin1String(key)))
            kept.addQueryItem(QLatin1String(key), full.queryItemValue(QLatin1String(key)));
    shown.setQuery(kept);
    return redactUrl(shown);
}

namespace {

// Tried in this order by authenticateImpl. The first path that yields a token is stored as the API
// path for later requests, so the order decides which one is used on a portal that answers on
// several.
const QStringList handshakePaths = {
    QStringLiteral("/server/load.php"),
    QStringLiteral("/portal.php"),
    QStringLiteral("/stalker_portal/server/load.php"),
};

// A carriage return or line feed inside a header value would end that header and begin another.
// Characters above 0x7f pass and are sent as UTF-8.
bool hasControlCharacters(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Uses deleteLater because the coroutine may resume from within one of the reply's own signals,
// where deleting the reply at once would destroy an object that is still running.
struct ReplyDeleter
{
    void operator()(QNetworkReply *r) const { if (r) r->deleteLater(); }
};

} // namespace

// The age checks use the clock without testing it, so a null argument is replaced by the system
// clock here.
StalkerAPI::StalkerAPI(QNetworkAccessManager *network, Clock *clock, QObject *parent)
    : QObject(parent), m_network(network), m_clock(clock ? clock : Clock::system())
{
}

StalkerAPI::~StalkerAPI() = default;

// The default path holds until a handshake has stored the path that answered.
QString StalkerAPI::apiPath() const
{
    return m_cachedApiPath.value_or(stalker::defaultApiPath);
}

// ---------------------------------------------------------------------------
// Session state

StalkerAPI::Session StalkerAPI::currentSession() const
{
    // A copy by value, so that a coroutine keeps a matching token, portal and MAC across its
    // requests. Unset members become empty strings, and an unset time becomes an invalid
    // QDateTime, which ageSeconds treats as expired.
    Session s;
    s.token = m_token.value_or(QString());
    s.portal = m_cachedPortalURL.value_or(QString());
    s.mac = m_cachedMac.value_or(QString());
    s.apiPath = apiPath();
    s.timestamp = m_tokenTimestamp.value_or(QDateTime());
    s.generation = m_sessionGeneration;
    return s;
}

// Needs a stored token and portal but does not look at the token's age; renewing is left to the
// callers. The session carries the caller's MAC in normalized form.
std::optional<StalkerAPI::Session> StalkerAPI::signedInSession(const QString &mac) const
{
    const auto normalizedMac = normalizeMac(mac);
    if (!normalizedMac || !m_token || !m_cachedPortalURL)
        return std::nullopt;
    Session s = currentSession();
    s.mac = *normalizedMac;
    return s;
}

// The generation moves only when storeSession sees a different portal or MAC. A session whose
// token has merely been renewed in the meantime is therefore still current.
bool StalkerAPI::isCurrent(const Session &s) const
{
    return s.generation == m_sessionGeneration;
}

// An invalid time gives an age beyond any real token lifetime, so a token without a known time
// counts as expired.
double StalkerAPI::ageSeconds(const QDateTime &since) const
{
    if (!since.isValid())
        return 1e18;
    return double(since.msecsTo(m_clock->now())) / 1000.0;
}

// A token exactly tokenTTLSeconds old is still fresh. loadPage renews only above that same limit,
// so the two checks agree at the boundary.
bool StalkerAPI::tokenFresh() const
{
    return m_token && m_tokenTimestamp && ageSeconds(*m_tokenTimestamp) <= tokenTTLSeconds;
}

// An exact comparison: callers pass the portal without its trailing slash and the MAC normalized,
// the form in which both are stored. Before the first sign-in the members are unset and match
// nothing, not even an empty string.
bool StalkerAPI::sessionMatches(const QString &portal, const QString &mac) const
{
    return m_cachedPortalURL == portal && m_cachedMac == mac;
}

// There is no co_await in here, so other coroutines on the same thread see either the old session
// or the new one, never a mix. The attempt number is recorded for authenticateImpl, which uses it
// to turn away a sign-in that began earlier but finishes later.
void StalkerAPI::storeSession(quint64 attempt, const QString &token, const QString &portal, const QString &mac,
                              const QString &path)
{
    // Must come before the assignments below, since afterwards the comparison would always match.
    // A renewed token for the same portal and MAC skips this block and keeps the loaded tables.
    if (!sessionMatches(portal, mac)) {
        // Tables and links of another portal or MAC must not be served for this one.
        m_tvCategories.clear();
        m_vodCategories.clear();
        m_seriesCategories.clear();
        m_streamCache.clear();
        ++m_sessionGeneration;
    }
    m_token = token;
    m_tokenTimestamp = m_clock->now();
    m_cachedApiPath = path;
    m_cachedPortalURL = portal;
    m_cachedMac = mac;
    m_storedAuthAttempt = attempt;
}

// Returns a reference to the member itself, so tableFor can both read and replace the table
// through it. Series leaves the switch and uses the final return, which gives every path a result.
StalkerAPI::CategoryMap &StalkerAPI::tableField(Table table)
{
    switch (table) {
    case Table::genres: return m_tvCategories;
    case Table::vod: return m_vodCategories;
    case Table::series: break;
    }
    return m_seriesCategories;
}

// ---------------------------------------------------------------------------
// The request frame

QCoro::Task<StalkerAPI::Response> StalkerAPI::send(Frame frame)
{
    // Strict mode rejects a malformed address instead of repairing it. An empty portal also ends
    // here: the address is then just "/server/load.php?...", with neither scheme nor host.
    const QUrl url(frame.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw StalkerAPIError(Kind::invalidURL);

    QList<QPair<QByteArray, QString>> headers;
    // This form always sends Authorization, as a bare "Bearer " when the frame has no token,
    // whereas the other form leaves the header out. The time zone in the cookie is also written
    // differently, with a plain slash here and "%2F" there.
    if (frame.setTopBox) {
        headers.append({"User-Agent", QStringLiteral("Mozilla/5.0 (QtEmbedded; U; Linux; C)")});
        headers.append({"X-User-Agent", frame.mac});
        headers.append({"Authorization", QLatin1String("Bearer ") + frame.token.value_or(QString())});
        headers.append({"Cookie", QLatin1String("mac=") + frame.mac + QLatin1String("; stb_lang=en; timezone=Europe/Zagreb")});
    } else {
        headers.append({"User-Agent", QStringLiteral("Mozilla/5.0")});
        headers.append({"X-Requested-With", QStringLiteral("XMLHttpRequest")});
        headers.append({"X-User-MAC", frame.mac});
        if (frame.token)
            headers.append({"Authorization", QLatin1String("Bearer ") + *frame.token});
        headers.append({"Cookie", QLatin1String("mac=") + frame.mac + QLatin1String("; stb_lang=en; timezone=Europe%2FZagreb")});
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_requestTimeout.count()));
    // The cookie is set by hand; a jar must neither add to it nor learn from replies.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : headers) {
        // Covers the MAC as well as the token. The request has not been started yet, so throwing
        // leaves no reply behind.
        if (hasControlCharacters(value))
            throw StalkerAPIError(Kind::authFailed);
        request.setRawHeader(name, value.toUtf8());
    }

    qCDebug(lcStalker).noquote() << "[StalkerAPI] 📡" << stalker::describeRequest(url);
    // The client can be destroyed while the reply is awaited. The pointer is tested right after
    // the wait, before anything else relies on the object.
    QPointer<StalkerAPI> self(this);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network->get(request));
    // A reply past the size no real page reaches, or one that drips in for
    // longer than any page takes, is stopped: the idle time-out alone never
    // ends a reply that sends a byte now and then.
    const InputLimits limits = inputLimits();
    // Records why the reply was aborted, as the reply itself would only say that it was cancelled.
    // The first reason stands if several limits are hit. It is shared because the handlers are
    // connected to the reply, which is deleted later and can outlive this coroutine's frame.
    const auto stop = std::make_shared<std::optional<InputLimitError::Kind>>();
    QNetworkReply *raw = reply.get();
    auto stopWith = [raw, stop](InputLimitError::Kind kind) {
        if (!*stop)
            *stop = kind;
        raw->abort();
    };
    const qint64 maxBytes = limits.maxReplyBytes;
    // Stops a reply by its declared length, before the body has been downloaded. Without a
    // Content-Length header the conversion yields 0 and ok stays false, so nothing happens here.
    // The conversion stands on the left because it is what sets ok.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, stopWith, maxBytes] {
        bool ok = false;
        if (raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok) > maxBytes && ok)
            stopWith(InputLimitError::Kind::replyTooLarge);
    });
    // Counts the bytes that really arrive, which covers replies that declare no length or too
    // small a one. Exactly maxBytes is still accepted.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [stopWith, maxBytes](qint64 received, qint64) {
        if (received > maxBytes)
            stopWith(InputLimitError::Kind::replyTooLarge);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw,
                     [stopWith] { stopWith(InputLimitError::Kind::tookTooLong); });
    deadline.start(limits.portalTotalMs);
    co_await reply.get();
    deadline.stop();
    // A distinct exception, so that callers which swallow ordinary failures can let this one
    // through: each of them rethrows it, and the whole chain unwinds without using the destroyed
    // client.
    if (!self)
        throw stalker::ClientGone();
    // Must come before the error check below. An aborted reply carries OperationCanceledError, a
    // code below 200, and would otherwise be reported as a transport failure.
    if (*stop) {
        qCDebug(lcStalker).noquote() << "[StalkerAPI] ❌ reply stopped" << stalker::describeRequest(url);
        throw InputLimitError(**stop, **stop == InputLimitError::Kind::replyTooLarge ? maxBytes
                                                                                    : qint64(limits.portalTotalMs));
    }

    // A refused connection has code 1 and is thrown. A 404 has code 203 and a valid status, so its
    // body is returned and the caller decides from the JSON whether it is usable.
    const auto error = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Connection-level failures (codes below 200) and failures before any answer
    // are transport errors; an HTTP error status is read like any other body.
    if (error != QNetworkReply::NoError && (!answered || int(error) < 200)) {
        qCDebug(lcStalker).noquote() << "[StalkerAPI] ❌ transport error" << int(error) << stalker::describeRequest(url);
        throw PortalTransportError(error, reply->errorString());
    }
    co_return Response{reply->readAll()};
}

// For requests whose failure is not worth reporting: transport errors, limits and unreadable
// bodies all come back as nothing. The ClientGone handler stands first because handlers are tried
// in order.
QCoro::Task<std::optional<QJsonObject>> StalkerAPI::payloadOf(Frame frame)
{
    std::optional<Response> reply;
    try {
        reply = co_await send(frame);
    } catch (const stalker::ClientGone &) {
        throw;
    } catch (const std::exception &) {
    }
    if (!reply)
        co_return std::nullopt;
    co_return payloadObject(reply->body);
}

QCoro::Task<std::optional<StalkerAPI::Response>> StalkerAPI::sendUnlessInvalidURL(Frame frame)
{
    // Only an unusable address turns into an empty result. A refused header value, a transport
    // error or an exceeded limit still reaches the caller.
    std::optional<Response> reply;
    try {
        reply = co_await send(frame);
    } catch (const StalkerAPIError &e) {
        if (e.kind() != Kind::invalidURL)
            throw;
    }
    co_return reply;
}

// ---------------------------------------------------------------------------
// Signing in

QCoro::Task<QString> StalkerAPI::authenticateImpl(QString mac, QString portalURL, bool forceRefresh)
{
    const auto normalizedMac = normalizeMac(mac);
    if (!normalizedMac)
        throw StalkerAPIError(Kind::authFailed);
    const QString portal = withoutTrailingSlash(portalURL);

    // Answers from memory only when the token is fresh and belongs to this very portal and MAC;
    // otherwise a handshake is made.
    if (!forceRefresh && tokenFresh() && sessionMatches(portal, *normalizedMac))
        co_return QString(*m_token); // a copy: co_return moves from what it is given

    // Numbered before the first wait, so the numbers follow the order in which sign-ins were
    // started, not the order in which they finish.
    const quint64 attempt = ++m_authAttempts;
    for (const QString &path : handshakePaths) {
        std::optional<QString> token;
        try {
            // handshake signals failure only by throwing, so an empty token after this block means
            // the path did not work.
            token = co_await handshake(portal, path, *normalizedMac);
        } catch (const stalker::ClientGone &) {
            throw;
        } catch (const std::exception &) {
            // Not this path; try the next one.
        }
        if (!token)
            continue;
        // Suppose attempts 1 and 2 overlap and 2 finishes first, which sets m_storedAuthAttempt to
        // 2. When 1 finishes, 1 > 2 is false and its token is dropped. The caller then gets the
        // stored token if it is for the same portal and MAC, and authFailed if not.
        if (attempt > m_storedAuthAttempt) {
            storeSession(attempt, *token, portal, *normalizedMac, path);
            qCDebug(lcStalker).noquote() << "[StalkerAPI] ✅ signed in on" << path;
            co_return *token;
        }
        // A sign-in started later has finished first; its session stands.
        if (m_token && sessionMatches(portal, *normalizedMac))
            co_return QString(*m_token); // a copy: co_return moves from what it is given
        throw StalkerAPIError(Kind::authFailed);
    }
    // The errors of the single paths were dropped above, so a portal that cannot be reached also
    // ends as authFailed.
    qCDebug(lcStalker).noquote() << "[StalkerAPI] ❌ no handshake path answered";
    throw StalkerAPIError(Kind::authFailed);
}

// Changes no member: it returns the token and leaves storing it to authenticateImpl, which may
// find that a later sign-in has already won.
QCoro::Task<QString> StalkerAPI::handshake(QString portalURL, QString path, QString mac)
{
    const Frame handshakeFrame{portalURL + path + QLatin1String("?type=stb&action=handshake&token=&JsHttpRequest=1-xml"),
                               mac, std::nullopt};
    const Response reply = co_await send(handshakeFrame);
    const auto js = payloadObject(reply.body);
    if (!js)
        throw StalkerAPIError(Kind::authFailed);
    const auto token = text(*js, "token");
    // The token goes into headers: a value that could split them is refused.
    if (!token || hasControlCharacters(*token))
        throw StalkerAPIError(Kind::authFailed);

    // The profile request is awaited, so a slow answer delays the sign-in for as long as send()
    // allows, even though its outcome is ignored.
    try {
        const Frame frame1{portalURL + path + QLatin1String("?type=stb&action=get_profile&token=") + enc(*token)
                                + QLatin1String("&JsHttpRequest=1-xml"),
                            mac, *token};
        co_await send(frame1);
    } catch (const stalker::ClientGone &) {
        throw;
    } catch (const std::exception &) {
        // The profile answer does not decide the sign-in.
    }
    co_return *token;
}

QCoro::Task<QString> StalkerAPI::validTokenImpl(QString mac)
{
    const auto normalizedMac = normalizeMac(mac);
    if (!normalizedMac)
        throw StalkerAPIError(Kind::authFailed);
    if (tokenFresh() && m_cachedMac == *normalizedMac)
        co_return QString(*m_token); // a copy: co_return moves from what it is given
    // Reached with an expired token or with another MAC. In the second case a successful sign-in
    // replaces the stored session, which also clears the category tables.
    if (m_cachedPortalURL)
        co_return co_await authenticate(*normalizedMac, *m_cachedPortalURL, true);
    throw StalkerAPIError(Kind::authFailed);
}

QCoro::Task<StalkerAPI::Session> StalkerAPI::refreshSession(Session session, bool force)
{
    // Another portal or MAC signed in meanwhile: this session is over.
    if (!isCurrent(session))
        throw StalkerAPIError(Kind::tokenExpired);
    // Another task may have renewed the token for the same portal and MAC already. If this session
    // holds token A and the members hold a fresh B, B is taken over without another request.
    const bool renewedElsewhere = tokenFresh() && m_token && *m_token != session.token;
    if (!renewedElsewhere) {
        co_await authenticate(session.mac, session.portal, force);
        // Checked a second time because a different portal or MAC may have signed in during the
        // wait. Without this, the caller would go on with its old portal address and a foreign
        // token.
        if (!isCurrent(session) || !m_token)
            throw StalkerAPIError(Kind::tokenExpired);
    }
    session.token = *m_token;
    session.timestamp = m_tokenTimestamp.value_or(QDateTime());
    session.apiPath = apiPath();
    co_return session;
}

// ---------------------------------------------------------------------------
// Genres and categories

QCoro::Task<StalkerAPI::CategoryMap> StalkerAPI::fetchGenresImpl(QString mac)
{
    co_return co_await fetchTable(Table::genres, std::move(mac), true);
}

QCoro::Task<StalkerAPI::CategoryMap> StalkerAPI::fetchVODCategoriesImpl(QString mac)
{
    co_return co_await fetchTable(Table::vod, std::move(mac), true);
}

QCoro::Task<StalkerAPI::CategoryMap> StalkerAPI::fetchSeriesCategoriesImpl(QString mac)
{
    co_return co_await fetchTable(Table::series, std::move(mac), false);
}

QCoro::Task<StalkerAPI::CategoryMap> StalkerAPI::fetchTable(Table table, QString mac, bool throwWithoutSession)
{
    const std::optional<Session> s = signedInSession(mac);
    if (!s) {
        // Genres and VOD categories report a missing session as authFailed; for series the caller
        // gets an empty map.
        if (throwWithoutSession)
            throw StalkerAPIError(Kind::authFailed);
        co_return CategoryMap{};
    }
    co_return co_await tableFor(table, *s);
}

QCoro::Task<StalkerAPI::CategoryMap> StalkerAPI::tableFor(Table table, Session session)
{
    // An empty table counts as not loaded, so a portal that returned no categories is asked again
    // next time. The session check keeps a replaced session from reading the tables of its
    // successor.
    if (isCurrent(session) && !tableField(table).isEmpty())
        co_return CategoryMap(tableField(table)); // a copy, the table stays

    QString url = session.portal;
    switch (table) {
    case Table::genres:
        url += session.apiPath + QLatin1String("?type=itv&action=get_genres&JsHttpRequest=1-xml");
        break;
    case Table::vod:
        // Follows the portal address directly and ignores the path found by the handshake, unlike
        // genres and series.
        url += QLatin1String("/server/load.php?type=vod&action=get_categories&JsHttpRequest=1-xml");
        break;
    case Table::series:
        url += session.apiPath + QLatin1String("?type=series&action=get_categories&JsHttpRequest=1-xml");
        break;
    }

    const Frame frame2{url, session.mac, session.token};
    const std::optional<Response> reply = co_await sendUnlessInvalidURL(frame2);
    if (!reply)
        co_return CategoryMap{};

    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        co_return CategoryMap{};
    // Here "js" is itself the array. payloadObject would not do, as it accepts only an object
    // under that key.
    const auto items = objectArray(doc.object().value(QLatin1String("js")));
    if (!items)
        co_return CategoryMap{};

    CategoryMap map;
    for (const QJsonObject &item : *items) {
        const auto title = text(item, "title");
        // A numeric id is accepted and written out, so {"id": 5, "title": "News"} becomes "5" with
        // "News". A VOD entry lacking either value gets a second chance through category_id and
        // category_name, which both have to be text.
        if (auto id = idText(item, "id"); id && title) {
            map.insert(*id, *title);
        } else if (table == Table::vod) {
            const auto cid = text(item, "category_id");
            const auto cname = text(item, "category_name");
            if (cid && cname)
                map.insert(*cid, *cname);
        }
    }
    // A table fetched for a session that has since been replaced is not kept.
    if (isCurrent(session))
        tableField(table) = map;
    co_return map;
}

// ---------------------------------------------------------------------------
// Catalogue pages

QCoro::Task<StalkerAPI::PageResult> StalkerAPI::fetchCataloguePage(QString url, Session session)
{
    // Turns most failures into a status, so that loadPage can sign in again and retry. The status
    // is set only on failure; a page that was read keeps the initial value, which loadPage expects
    // to be ok.
    PageResult out;
    std::optional<Response> reply;
    try {
        const Frame frame3{url, session.mac, session.token};
        reply = co_await send(frame3);
    } catch (const PortalTransportError &e) {
        out.status = PageResult::Status::transport;
        out.error = e.description();
    } catch (const stalker::ClientGone &) {
        throw;
    } catch (const InputLimitError &) {
        // Not a page to ask for again: the load stops and says why.
        throw;
    } catch (const Error &e) {
        out.status = PageResult::Status::unreadable;
        out.error = e.description();
    }
    if (!reply)
        co_return out;
    // An empty "data" array is a good page and later marks the end of the catalogue. A missing one
    // is unreadable, which is how a refused token can show itself.
    const auto data = payloadData(reply->body);
    if (!data) {
        out.status = PageResult::Status::unreadable;
        out.error = StalkerAPIError::errorDescription(Kind::noData);
        co_return out;
    }
    out.items = *data;
    co_return out;
}

QCoro::Task<QList<Series>> StalkerAPI::fetchSeriesImpl(QString categoryId, int page, int limit, QString mac)
{
    const std::optional<Session> signedIn = signedInSession(mac);
    if (!signedIn)
        throw StalkerAPIError(Kind::authFailed);
    const Session s = *signedIn;
    const QString url = s.portal + s.apiPath + QLatin1String("?type=series&action=get_ordered_list&category=")
                        + enc(categoryId) + QLatin1String("&p=") + QString::number(page) + QLatin1String("&limit=")
                        + QString::number(limit) + QLatin1String("&JsHttpRequest=1-xml");
    const Frame frame4{url, s.mac, s.token};
    const Response reply = co_await send(frame4);
    const auto data = payloadData(reply.body);
    if (!data)
        co_return QList<Series>{};
    // Asked for only once the page has data, which saves a request otherwise. Usually the table is
    // already cached after the first call.
    const CategoryMap categories = co_await tableFor(Table::series, s);
    co_return convertSeries(*data, s.portal, categories);
}

QCoro::Task<QList<Movie>> StalkerAPI::fetchMoviesImpl(int page, int limit, QString portalURL, QString mac, QString token,
                                                  CategoryMap categories)
{
    const auto normalizedMac = normalizeMac(mac);
    if (!normalizedMac)
        throw StalkerAPIError(Kind::authFailed);
    // Only a carrier for the caller's values. Portal and token come from the arguments, so this
    // call does not depend on the stored session, and the generation is not consulted.
    Session s;
    s.portal = portalURL;
    s.mac = *normalizedMac;
    s.token = token;
    const QString url = portalURL + QLatin1String("/server/load.php?type=vod&action=get_ordered_list&p=")
                        + QString::number(page) + QLatin1String("&limit=") + QString::number(limit)
                        + QLatin1String("&JsHttpRequest=1-xml");
    // Transport errors reach the caller; everything else reads as an empty page.
    std::optional<Response> reply;
    try {
        const Frame frame5{url, s.mac, s.token};
        reply = co_await send(frame5);
    } catch (const StalkerAPIError &) {
    }
    if (!reply)
        co_return QList<Movie>{};
    const auto data = payloadData(reply->body);
    if (!data)
        co_return QList<Movie>{};
    co_return convertMovies(*data, portalURL, categories);
}

QCoro::Task<int> StalkerAPI::fetchTotalItemsImpl(QString type, QString portalURL, QString apiPath, QString mac,
                                             QString token)
{
    const auto normalizedMac = normalizeMac(mac);
    if (!normalizedMac)
        co_return 0;
    const QString url = portalURL + apiPath + QLatin1String("?type=") + enc(type)
                        + QLatin1String("&action=get_ordered_list&p=1&limit=1&JsHttpRequest=1-xml");
    const Frame frame6{url, *normalizedMac, token};
    const auto js = co_await payloadOf(frame6);
    if (!js)
        co_return 0;
    // Tries total_items as a number, then as text such as "1234", and only then max_page_items. A
    // result of 0 means the total is unknown, and loadCatalogue copes with that.
    std::optional<qint64> total = intValue(*js, "total_items");
    if (!total)
        total = numericTextValue(*js, "total_items");
    if (!total)
        total = intValue(*js, "max_page_items");
    // Clamped before narrowing: -5 becomes 0 and 3000000000 becomes 2147483647 instead of wrapping
    // round.
    co_return int(std::clamp<qint64>(total.value_or(0), 0, std::numeric_limits<int>::max()));
}

// ---------------------------------------------------------------------------
// Progressive loading

template<typename T>
StalkerAPI::CatalogueSink StalkerAPI::CatalogueSink::collecting(
    StalkerAPI *client, QList<T> (*convert)(const QJsonArray &, const QString &, const CategoryMap &),
    std::function<void(const QList<T> &, const LoadingProgress &)> onPage)
{
    // The list is shared by the three functions of the sink, so it lives as long as any of them,
    // wherever the sink is moved.
    auto list = std::make_shared<QList<T>>();
    CatalogueSink sink;
    sink.append = [list, convert](const QJsonArray &items, const QString &portal, const CategoryMap &categories) {
        const QList<T> page = convert(items, portal, categories);
        list->append(page);
        return int(page.size());
    };
    sink.size = [list] { return int(list->size()); };
    QPointer<StalkerAPI> self(client);
    sink.report = [self, list, onPage](const LoadingProgress &progress) {
        if (!self || !onPage)
            return;
        // The handler runs later from the client's event loop, not in the middle of the load, and
        // is dropped if the client is destroyed first. It gets the list as it stood at this page;
        // the copy is cheap because QList shares its data until the next append.
        QMetaObject::invokeMethod(
            self.data(), [onPage, snapshot = *list, progress] { onPage(snapshot, progress); }, Qt::QueuedConnection);
    };
    return sink;
}

QCoro::Task<void> StalkerAPI::loadAllChannelsProgressivelyImpl(QString mac, std::optional<QString> portalURL,
                                                           ChannelPageHandler onPage)
{
    CatalogueSink sink = CatalogueSink::collecting<Channel>(this, &StalkerAPI::convertChannels, onPage);
    co_await loadCatalogue(LoadingProgress::ContentType::channels, std::move(mac), std::move(portalURL),
                           std::move(sink));
}

QCoro::Task<void> StalkerAPI::loadAllMoviesProgressivelyImpl(QString mac, std::optional<QString> portalURL,
                                                         MoviePageHandler onPage)
{
    CatalogueSink sink = CatalogueSink::collecting<Movie>(this, &StalkerAPI::convertMovies, onPage);
    co_await loadCatalogue(LoadingProgress::ContentType::movies, std::move(mac), std::move(portalURL),
                           std::move(sink));
}

// Built from the session on each attempt, since a new sign-in may have changed the API path. The
// limit is written out here, so changing pageSize alone does not change what is asked for.
QString StalkerAPI::cataloguePageUrl(bool channels, const Session &s, int page)
{
    const QString p = QString::number(page);
    if (channels)
        return s.portal + s.apiPath + QLatin1String("?type=itv&action=get_ordered_list&p=") + p
               + QLatin1String("&limit=100&JsHttpRequest=1-xml");
    return s.portal + QLatin1String("/server/load.php?type=vod&action=get_ordered_list&p=") + p
           + QLatin1String("&limit=100&JsHttpRequest=1-xml");
}

QCoro::Task<StalkerAPI::PageAttempt> StalkerAPI::loadPage(bool channels, Session session, int page)
{
    // A set failure tells the caller to stop. The session is handed back in every case, so that
    // the following pages use a renewed token instead of renewing again.
    PageAttempt attempt;
    attempt.session = session;
    // A long load outlives the token: renew it before the portal refuses it.
    if (ageSeconds(session.timestamp) > tokenTTLSeconds) {
        try {
            const Session renewed = co_await refreshSession(session, false);
            attempt.session = renewed;
        } catch (const stalker::ClientGone &) {
            throw;
        } catch (const Error &e) {
            attempt.failure = e.description();
        }
        if (attempt.failure)
            co_return attempt;
    }

    const QString url = cataloguePageUrl(channels, attempt.session, page);
    const PageResult first = co_await fetchCataloguePage(url, attempt.session);
    if (first.status == PageResult::Status::ok) {
        attempt.result = first;
        co_return attempt;
    }

    // Once per page: sign in afresh (an expired token reads like this) and ask again.
    qCDebug(lcStalker).noquote() << "[StalkerAPI] ⚠️ page" << page << "unreadable, signing in again";
    bool renewed = false;
    try {
        // Starts from attempt.session, which may already have been renewed above. refreshSession
        // compares its token with the stored one, and an outdated token would look as if someone
        // else had renewed it.
        const Session fresh = co_await refreshSession(attempt.session, true);
        attempt.session = fresh;
        renewed = true;
    } catch (const StalkerAPIError &e) {
        // A portal that no longer answers at all is better described by the page's own error.
        attempt.failure = e.kind() == Kind::tokenExpired ? e.description() : first.error;
    } catch (const stalker::ClientGone &) {
        throw;
    } catch (const Error &) {
        attempt.failure = first.error;
    }
    if (!renewed)
        co_return attempt;
    const QString retryUrl = cataloguePageUrl(channels, attempt.session, page);
    const PageResult second = co_await fetchCataloguePage(retryUrl, attempt.session);
    // Only one retry is made, so the second error is final. The result is stored below even then,
    // but loadCatalogue looks at the failure first.
    if (second.status != PageResult::Status::ok)
        attempt.failure = second.error;
    attempt.result = second;
    co_return attempt;
}

QCoro::Task<void> StalkerAPI::loadCatalogue(LoadingProgress::ContentType type, QString mac,
                                            std::optional<QString> portalURL, CatalogueSink sink)
{
    const auto normalizedMac = normalizeMac(mac);
    if (!normalizedMac)
        throw StalkerAPIError(Kind::authFailed);
    // With neither an argument nor a stored portal this is an empty string. Every handshake
    // address is then invalid, and the sign-in fails with authFailed.
    const QString portalArg = portalURL ? *portalURL : m_cachedPortalURL.value_or(QString());
    co_await authenticate(*normalizedMac, portalArg, false);
    // The session must still be the one just signed in (not a later sign-in elsewhere).
    if (!m_token || !m_cachedPortalURL || !sessionMatches(withoutTrailingSlash(portalArg), *normalizedMac))
        throw StalkerAPIError(Kind::authFailed);
    // No wait lies between the check above and this copy, so both describe the same sign-in.
    Session session = currentSession();

    const bool channels = type == LoadingProgress::ContentType::channels;
    const CategoryMap categories = co_await tableFor(channels ? Table::genres : Table::vod, session);
    const QString totalType = channels ? QStringLiteral("itv") : QStringLiteral("vod");
    const QString totalPath = channels ? session.apiPath : stalker::defaultApiPath;
    const int total = co_await fetchTotalItems(totalType, session.portal, totalPath, session.mac, session.token);

    int page = 1;
    std::optional<QString> failure;
    QPointer<StalkerAPI> self(this);
    PageAttempt attempt;
    // The total does not control the loop. It ends at an empty page, at a failure or at maxPages,
    // so a wrong or missing total cannot cut a load short.
    while (true) {
        attempt = co_await loadPage(channels, session, page);
        session = attempt.session;
        if (attempt.failure) {
            failure = attempt.failure;
            break;
        }
        const PageResult &result = attempt.result;
        if (result.items.isEmpty())
            break;

        // A page whose items all fail to convert brings no progress report, but the load goes on,
        // because the portal did send items.
        if (sink.append(result.items, session.portal, categories) > 0) {
            LoadingProgress progress;
            progress.type = type;
            progress.loaded = sink.size();
            // Keeps the total from falling behind: if the portal announced 50 and 100 are loaded,
            // 100 is shown.
            progress.total = std::max(total, progress.loaded);
            progress.currentPage = page;
            // Rounds up: with a pageSize of 100, a total of 250 gives (250 + 99) / 100 = 3 pages.
            // The sum is done in 64 bits because total can be as large as int allows. With an
            // unknown total the current page stands in.
            progress.maxPages = total >= 1 ? int((qint64(total) + pageSize - 1) / pageSize) : page;
            sink.report(progress);
        }

        if (m_pagePause.count() > 0) {
            co_await sleepOrGone(this, int(m_pagePause.count()));
            // The members must not be touched once the client is gone, so the load ends here
            // without a final report.
            if (!self)
                co_return;
        }
        // Leaves page one past the last page loaded, as a normal end does: after three filled
        // pages the empty fourth ends the loop with page at 4.
        if (page == maxPages) {
            page = maxPages + 1;
            break;
        }
        ++page;
    }

    // The closing report corrects the announced total. If 250 were announced and 240 loaded, a
    // complete load shows 240 of 240, while one that failed after 200 shows 200 of 250 with its
    // error. It is sent even when nothing was loaded, so the handler learns that the load has
    // ended.
    LoadingProgress last;
    last.type = type;
    last.loaded = sink.size();
    // An interrupted load must not look complete.
    last.total = failure ? std::max(total, last.loaded) : last.loaded;
    last.currentPage = page;
    last.maxPages = page;
    last.error = failure;
    if (failure)
        qCDebug(lcStalker).noquote() << "[StalkerAPI] ❌ load ended early at page" << page << *failure;
    else
        qCDebug(lcStalker).noquote() << "[StalkerAPI] 🏁 loaded" << last.loaded << "items";
    sink.report(last);
}

} // namespace kalvane

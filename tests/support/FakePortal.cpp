/*
 * Answers portal requests from a fixture server with scripted, paged or built-in replies. The
 * constructor makes dispatch() the server's fallback, and dispatch() filters by path, treats the
 * handshake on its own, checks the token if asked to, and then looks for a handler before using a
 * built-in answer. Tests fill the handler and catalogue tables beforehand and can read the
 * recorded requests afterwards.
 */
#include "support/FakePortal.h"

#include "support/TestUtil.h"

#include <QFile>
#include <QJsonDocument>
#include <algorithm>

namespace kalvane::test {

namespace {

const QStringList portalPaths = {
    QStringLiteral("/server/load.php"),
    QStringLiteral("/portal.php"),
    QStringLiteral("/stalker_portal/server/load.php"),
};

// Gives an empty string when the header is missing or has another scheme. That never matches an
// issued token, so such a request is refused when tokens are enforced.
QString bearerOf(const RecordedRequest &request)
{
    const QByteArray auth = request.header("Authorization");
    if (!auth.startsWith("Bearer "))
        return QString();
    return QString::fromUtf8(auth.mid(7));
}

} // namespace

FakePortal::FakePortal(QObject *parent) : QObject(parent)
{
    m_server.setFallback([this](const RecordedRequest &request) { return dispatch(request); });
}

bool FakePortal::listen()
{
    return m_server.listen();
}

void FakePortal::on(const QString &type, const QString &action, Handler handler)
{
    // A second handler for the same type and action replaces the first.
    m_handlers.insert(routeKey(type, action), std::move(handler));
}

void FakePortal::on(const QString &type, const QString &action, const Reply &reply)
{
    on(type, action, [reply](const RecordedRequest &) { return reply; });
}

void FakePortal::onPath(const QString &path, const QString &type, const QString &action, Handler handler)
{
    m_pathHandlers.insert(path + QLatin1Char(' ') + routeKey(type, action), std::move(handler));
}

void FakePortal::setCatalogue(const QString &type, const QJsonArray &items, std::optional<int> reportedTotal)
{
    m_catalogues.insert(type, Catalogue{items, reportedTotal});
}

// Pages count from 1. With 30 items and a limit of 14, page 2 holds indexes 14 to 27, page 3 the
// last two, and page 4 is empty but still reports the total.
Reply FakePortal::catalogueReply(const RecordedRequest &request) const
{
    const QString type = request.queryValue(QStringLiteral("type"));
    const auto it = m_catalogues.constFind(type);
    if (it == m_catalogues.constEnd())
        return js(QJsonObject{{"total_items", 0}, {"data", QJsonArray()}});
    bool ok = false;
    int page = request.queryValue(QStringLiteral("p")).toInt(&ok);
    if (!ok || page < 1)
        page = 1;
    int limit = request.queryValue(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit < 1)
        limit = 14;
    const int total = int(it->items.size());
    QJsonArray data;
    // Worked out in 64 bits, since a large page times a large limit could overflow an int.
    const qint64 from = qint64(page - 1) * limit;
    for (qint64 i = from; i < std::min<qint64>(from + limit, total); ++i)
        data.append(it->items.at(i));
    QJsonObject payload{
        {"total_items", it->reportedTotal.value_or(total)},
        {"max_page_items", limit},
        {"cur_page", page},
        {"data", data},
    };
    return js(payload);
}

QList<RecordedRequest> FakePortal::requests(const QString &type, const QString &action) const
{
    QList<RecordedRequest> out;
    for (const auto &r : m_server.requests()) {
        if (!type.isEmpty() && r.queryValue(QStringLiteral("type")) != type)
            continue;
        if (!action.isEmpty() && r.queryValue(QStringLiteral("action")) != action)
            continue;
        out.append(r);
    }
    return out;
}

Reply FakePortal::js(const QJsonValue &payload, int status)
{
    return Reply::json(QJsonDocument(QJsonObject{{"js", payload}}).toJson(QJsonDocument::Compact), status);
}

Reply FakePortal::fixture(const QString &name, int status)
{
    QFile f(dataPath(QStringLiteral("stalker/") + name));
    // A missing fixture ends the whole test program instead of failing one check.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing portal fixture %s", qPrintable(name));
    return Reply::json(f.readAll(), status);
}

QJsonValue FakePortal::fixtureJson(const QString &name)
{
    const Reply r = fixture(name);
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    // A body that does not parse comes out as an empty object.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

Reply FakePortal::refusal()
{
    return Reply::html("Authorization failed.");
}

// Ids are strings here, unlike those of generateMovies(). Id 3 gives "Channel 3 HD" in genre "4",
// id 4 a plain "Channel 4" in genre "1".
QJsonArray FakePortal::generateChannels(int count, int firstId)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        out.append(QJsonObject{
            {"id", QString::number(id)},
            {"name", QStringLiteral("Channel %1%2").arg(id).arg(id % 3 == 0 ? " HD" : "")},
            {"cmd", QStringLiteral("ffrt http://localhost/ch/%1_").arg(id)},
            {"tv_genre_id", QString::number(1 + id % 4)},
            {"logo", QStringLiteral("/stalker_portal/misc/logos/%1.png").arg(id)},
        });
    }
    return out;
}

// Categories run from "10" to "12" and years repeat every 30 ids: id 1 is in category "11" with
// year 1991.
QJsonArray FakePortal::generateMovies(int count, int firstId)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        out.append(QJsonObject{
            {"id", id},
            {"name", QStringLiteral("Movie %1").arg(id)},
            {"category_id", QString::number(10 + id % 3)},
            {"year", QString::number(1990 + id % 30)},
            {"genre", QStringLiteral("Drama,Comedy")},
        });
    }
    return out;
}

Reply FakePortal::dispatch(const RecordedRequest &request)
{
    // This comes first, so a handler set with onPath() for a path outside the list is never
    // reached.
    if (!portalPaths.contains(request.path))
        return Reply::notFound();
    const QString type = request.queryValue(QStringLiteral("type"));
    const QString action = request.queryValue(QStringLiteral("action"));
    const QString key = routeKey(type, action);

    // Handled before the token check, because a client has no token until the handshake has
    // answered.
    if (type == QLatin1String("stb") && action == QLatin1String("handshake")) {
        // Looked up before the API path test, so onPath() can script a handshake on the other
        // candidate paths, while on() only affects the API path.
        if (const auto h = m_pathHandlers.constFind(request.path + QLatin1Char(' ') + key); h != m_pathHandlers.constEnd())
            return (*h)(request);
        if (request.path != m_apiPath)
            return Reply::html("<html><body>404 Not Found</body></html>", 404);
        // A scripted handshake issues nothing: its token is not added to the valid ones and
        // lastToken() stays as it was.
        if (const auto h = m_handlers.constFind(key); h != m_handlers.constEnd())
            return (*h)(request);
        // Earlier tokens stay valid after a new handshake, until expireTokens() clears them all.
        m_lastToken = QStringLiteral("token-%1").arg(++m_issued);
        m_validTokens.insert(m_lastToken);
        return js(QJsonObject{{"token", m_lastToken}});
    }

    // Scripted handlers sit behind this check too, so they are not called for a refused request.
    if (m_enforceTokens && !m_validTokens.contains(bearerOf(request)))
        return refusal();

    if (const auto h = m_pathHandlers.constFind(request.path + QLatin1Char(' ') + key); h != m_pathHandlers.constEnd())
        return (*h)(request);
    if (const auto h = m_handlers.constFind(key); h != m_handlers.constEnd())
        return (*h)(request);

    if (type == QLatin1String("stb") && action == QLatin1String("get_profile"))
        return js(QJsonObject{{"id", 1}, {"name", "Living room"}, {"status", 0}});
    if (action == QLatin1String("get_ordered_list"))
        return catalogueReply(request);
    // Anything unscripted gets an empty list rather than an error.
    return js(QJsonArray());
}

} // namespace kalvane::test

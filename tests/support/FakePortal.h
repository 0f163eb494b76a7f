#pragma once

#include "support/FixtureServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace kalvane::test {

// A scripted set-top-box middleware portal on the loopback fixture server.
// Requests are routed by path, "type" and "action"; tokens are issued by the
// handshake and can be expired; catalogues are paged like a real portal.
class FakePortal : public QObject
{
    Q_OBJECT
public:
    explicit FakePortal(QObject *parent = nullptr);

    bool listen();
    FixtureServer &server() { return m_server; }
    // "http://127.0.0.1:<port>", no trailing "/".
    QString url() const { return m_server.baseUrl(); }

    // The one path whose handshake answers with a token (default "/server/load.php").
    // The other candidate paths answer 404 pages.
    void setApiPath(const QString &path) { m_apiPath = path; }
    QString apiPath() const { return m_apiPath; }

    // A scripted answer for (type, action) on any path; replaces the built-in one.
    void on(const QString &type, const QString &action, Handler handler);
    void on(const QString &type, const QString &action, const Reply &reply);
    // The same, only for requests to one path.
    void onPath(const QString &path, const QString &type, const QString &action, Handler handler);

    // Tokens: each handshake issues "token-<n>". When enforcing, a request other
    // than a handshake whose bearer token is not valid gets the portal's refusal page.
    void setEnforceTokens(bool on) { m_enforceTokens = on; }
    void expireTokens() { m_validTokens.clear(); }
    QString lastToken() const { return m_lastToken; }

    // A catalogue served by get_ordered_list for "itv", "vod" or "series",
    // paged by "p" and "limit". reportedTotal overrides "total_items".
    void setCatalogue(const QString &type, const QJsonArray &items, std::optional<int> reportedTotal = std::nullopt);
    // The built-in paged answer for a request (for handlers that wrap it).
    Reply catalogueReply(const RecordedRequest &request) const;

    // Recorded requests of one type and action (empty text matches any).
    QList<RecordedRequest> requests(const QString &type = QString(), const QString &action = QString()) const;

    // {"js": payload}
    static Reply js(const QJsonValue &payload, int status = 200);
    // A reply body from tests/data/stalker/<name>.
    static Reply fixture(const QString &name, int status = 200);
    static QJsonValue fixtureJson(const QString &name);
    // The refusal a portal sends for an unknown or expired token.
    static Reply refusal();

    // Generated catalogue items: channels with "cmd" "ffrt http://localhost/ch/<id>_",
    // movies with integer ids.
    static QJsonArray generateChannels(int count, int firstId = 1);
    static QJsonArray generateMovies(int count, int firstId = 1);

private:
    Reply dispatch(const RecordedRequest &request);
    static QString routeKey(const QString &type, const QString &action) { return type + QLatin1Char('/') + action; }

    FixtureServer m_server;
    QString m_apiPath = QStringLiteral("/server/load.php");
    QHash<QString, Handler> m_handlers;
    QHash<QString, Handler> m_pathHandlers; // path + " " + type/action
    bool m_enforceTokens = false;
    QSet<QString> m_validTokens;
    QString m_lastToken;
    int m_issued = 0;
    struct Catalogue { QJsonArray items; std::optional<int> reportedTotal; };
    QHash<QString, Catalogue> m_catalogues;
};

} // namespace kalvane::test

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

namespace kalvane::test {

// One request as the server received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target;   // the raw request target, e.g. "/player_api.php?username=a%26b"
    QString path;        // decoded path
    QByteArray rawQuery; // the query exactly as sent, without "?"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // in the order sent, names as sent
    QByteArray body;

    // First header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    QString queryValue(const QString &key) const
    { return query.queryItemValue(key, QUrl::FullyDecoded); }
};

// A canned answer.
struct Reply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;            // wait before answering
    bool stall = false;         // read the request, never answer
    qint64 truncateAfter = -1;  // announce the full length, close after this many body bytes
    qint64 stallAfter = -1;     // send this many body bytes, then keep the connection silent
    qint64 bytesPerSecond = 0;  // throttle the body (0: as fast as possible)
    bool noContentLength = false; // body until close (a "live" stream)
    bool supportRanges = false;   // answer Range requests with 206
    // A body made as it is sent, for bodies too big to hold: `produce(offset)`
    // gives the next piece, an empty piece ends it. With `producedLength` >= 0
    // that length is announced; otherwise the body runs until the client goes
    // or a piece comes back empty (then the connection is closed).
    std::function<QByteArray(qint64 offset)> produce;
    qint64 producedLength = -1;

    static Reply json(const QByteArray &body, int status = 200);
    static Reply text(const QByteArray &body, const QByteArray &contentType = "text/plain", int status = 200);
    static Reply html(const QByteArray &body, int status = 200);
    static Reply file(const QString &path, const QByteArray &contentType = "application/octet-stream");
    static Reply notFound();
};

using Handler = std::function<Reply(const RecordedRequest &)>;

// An HTTP/1.1 server on 127.0.0.1 for tests: serves canned replies by path
// and records every request it gets.
class FixtureServer : public QObject
{
    Q_OBJECT
public:
    explicit FixtureServer(QObject *parent = nullptr);
    ~FixtureServer() override;

    // Listens on a free loopback port; returns false on failure.
    bool listen();
    // Listens on a given address (a test network namespace's own address).
    bool listen(const QHostAddress &address, quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    void route(const QString &path, const Reply &reply);
    void route(const QString &path, Handler handler);
    // Used for paths without a route; the default answers 404.
    void setFallback(Handler handler);
    void clearRoutes();

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QString &path) const;
    int requestCount(const QString &path = QString()) const;
    RecordedRequest lastRequest() const;
    void clearRequests();

    // Closes every open connection (a server going away mid-stream).
    void dropConnections();

    // How many connections to `path` the client closed before the answer
    // was complete (an aborted request).
    int closedByClient(const QString &path) const { return m_closedByClient.value(path); }

signals:
    void requestReceived(const kalvane::test::RecordedRequest &request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(Connection *c);
    void respond(Connection *c, const RecordedRequest &req, Reply reply);
    void sendBody(Connection *c);
    void sendProduced(Connection *c);

    QTcpServer m_server;
    QHash<QString, Handler> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    QList<Connection *> m_connections;
    QHash<QString, int> m_closedByClient;
};

} // namespace kalvane::test

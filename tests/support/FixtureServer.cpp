/*
 * Answers HTTP/1.1 requests over plain TCP sockets with replies chosen by decoded path, and can
 * delay, throttle, stall or cut them short on purpose. Bytes collect in a per-connection buffer;
 * onReadyRead takes one complete request off it, records it, runs the handler and passes the
 * result to respond, which writes the head and starts the body. From there sendBody or
 * sendProduced is re-entered by the socket's bytesWritten signal or by a timer until the body
 * ends. The busy flag holds back the next request on that connection meanwhile. Callbacks run on
 * the event loop and check m_connections first, because a connection can vanish between two of
 * them.
 */
#include "support/FixtureServer.h"

#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace kalvane::test {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Tells a header sent with an empty value from one not sent at all, which header() reports alike.
bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Reply Reply::json(const QByteArray &body, int status)
{
    Reply r;
    r.body = body;
    r.status = status;
    return r;
}

Reply Reply::text(const QByteArray &body, const QByteArray &contentType, int status)
{
    Reply r;
    r.body = body;
    r.contentType = contentType;
    r.status = status;
    return r;
}

Reply Reply::html(const QByteArray &body, int status)
{
    return text(body, "text/html; charset=utf-8", status);
}

Reply Reply::file(const QString &path, const QByteArray &contentType)
{
    Reply r;
    QFile f(path);
    // A file that cannot be opened turns into a 404 reply instead of an error, so a wrong path
    // shows up only when the client asks for it.
    if (!f.open(QIODevice::ReadOnly))
        return notFound();
    r.body = f.readAll();
    r.contentType = contentType;
    r.supportRanges = true;
    return r;
}

Reply Reply::notFound()
{
    return text("Not Found", "text/plain", 404);
}

// Per-socket state, allocated in onNewConnection and owned through m_connections. Being in that
// list is what marks the pointer as usable, so it must leave the list before it is deleted.
struct FixtureServer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false;      // a reply is being sent or delayed
    bool silent = false;    // stalled: ignore everything further
    QString path;           // of the request being answered
    QByteArray pendingBody;
    qint64 sent = 0;
    Reply reply;
    QTimer *timer = nullptr;
};

FixtureServer::FixtureServer(QObject *parent) : QObject(parent)
{
    m_fallback = [](const RecordedRequest &) { return Reply::notFound(); };
    connect(&m_server, &QTcpServer::newConnection, this, &FixtureServer::onNewConnection);
}

FixtureServer::~FixtureServer()
{
    // Must run while the members still exist: the sockets' lambdas use m_connections and the
    // Connection objects, which have no other owner to free them.
    dropConnections();
}

bool FixtureServer::listen()
{
    return listen(QHostAddress(QHostAddress::LocalHost));
}

bool FixtureServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

quint16 FixtureServer::port() const
{
    return m_server.serverPort();
}

QString FixtureServer::baseUrl() const
{
    const QHostAddress address = m_server.serverAddress();
    const QString host = address.isNull() || address == QHostAddress(QHostAddress::LocalHost)
                             ? QStringLiteral("127.0.0.1")
                             : address.toString();
    return QStringLiteral("http://%1:%2").arg(host).arg(port());
}

QUrl FixtureServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

void FixtureServer::route(const QString &path, const Reply &reply)
{
    // The reply is captured by value, so changing the caller's object later has no effect. A
    // second route for the same path replaces the first.
    m_routes.insert(path, [reply](const RecordedRequest &) { return reply; });
}

void FixtureServer::route(const QString &path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void FixtureServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void FixtureServer::clearRoutes()
{
    m_routes.clear();
}

QList<RecordedRequest> FixtureServer::requests() const
{
    return m_requests;
}

QList<RecordedRequest> FixtureServer::requestsTo(const QString &path) const
{
    QList<RecordedRequest> out;
    for (const auto &r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

int FixtureServer::requestCount(const QString &path) const
{
    // Null and empty differ here: the default null string counts all requests, while an empty
    // non-null string counts only requests whose path is empty.
    if (path.isNull())
        return int(m_requests.size());
    return int(requestsTo(path).size());
}

RecordedRequest FixtureServer::lastRequest() const
{
    return m_requests.isEmpty() ? RecordedRequest{} : m_requests.last();
}

void FixtureServer::clearRequests()
{
    m_requests.clear();
}

void FixtureServer::dropConnections()
{
    // Works on a copy with the member list already emptied, so a callback that fires during the
    // loop finds no connection to act on.
    const auto connections = m_connections;
    m_connections.clear();
    for (Connection *c : connections) {
        if (c->timer)
            c->timer->stop();
        if (c->socket) {
            // Signals are cut before abort(), which would otherwise run the disconnected lambda on
            // a connection this loop is about to delete itself.
            c->socket->disconnect(this);
            c->socket->abort();
            c->socket->deleteLater();
        }
        delete c;
    }
}

void FixtureServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *c = new Connection;
        c->socket = socket;
        m_connections.append(c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadyRead(c); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, c] {
            // Unthrottled bodies advance here, each time the socket has drained some data.
            // Throttled ones are paced by the timer alone, so sending from here too would break
            // their rate.
            if (c->busy && c->reply.bytesPerSecond == 0)
                sendBody(c);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] {
            // Whoever takes the connection off the list does the clean-up; if it is already gone,
            // nothing here may touch it.
            if (!m_connections.removeOne(c))
                return;
            if (c->busy)
                ++m_closedByClient[c->path];
            if (c->timer)
                c->timer->stop();
            c->socket->deleteLater();
            // This can run inside a write or flush of sendBody; free later.
            QTimer::singleShot(0, [c] { delete c; });
        });
    }
}

void FixtureServer::onReadyRead(Connection *c)
{
    if (!c->socket)
        return;
    c->buffer += c->socket->readAll();
    if (c->silent)
        return;
    // Handles as many buffered requests as can be answered at once. It stops when a reply is still
    // in progress, and sendBody resumes it later for requests that arrived back to back.
    while (!c->busy) {
        const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = c->buffer.left(headEnd);
        // Splitting at the line feed leaves a carriage return on the lines, which is trimmed from
        // the request line and chopped from the header lines below.
        const QList<QByteArray> lines = head.split('\n');
        RecordedRequest req;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        req.method = requestLine.value(0);
        req.target = requestLine.value(1);
        qint64 contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            // Skips lines with no colon or with nothing before it.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            req.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        // Nothing is consumed until the body is complete, so the head is parsed afresh on the next
        // readyRead. With a 40-byte head and Content-Length 5, the buffer must hold 40 + 4 + 5 =
        // 49 bytes.
        if (c->buffer.size() < headEnd + 4 + contentLength)
            return;
        req.body = c->buffer.mid(headEnd + 4, contentLength);
        c->buffer.remove(0, headEnd + 4 + contentLength);

        // The target is cut before decoding, so an encoded question mark stays in the path. For
        // "/a%20b?x=1" the path becomes "/a b" and rawQuery "x=1".
        const qsizetype q = req.target.indexOf('?');
        const QByteArray rawPath = q >= 0 ? req.target.left(q) : req.target;
        req.rawQuery = q >= 0 ? req.target.mid(q + 1) : QByteArray();
        req.path = QUrl::fromPercentEncoding(rawPath);
        req.query = QUrlQuery(QString::fromLatin1(req.rawQuery));

        // Recorded and announced before the handler runs, so a handler that calls lastRequest()
        // sees the request it is answering.
        m_requests.append(req);
        emit requestReceived(req);
        // Taken by value, so a handler may replace or clear routes while it is running.
        const Handler handler = m_routes.value(req.path, m_fallback);
        respond(c, req, handler(req));
        // A truncated reply closes the socket, which frees the connection.
        if (!m_connections.contains(c))
            return;
    }
}

void FixtureServer::respond(Connection *c, const RecordedRequest &req, Reply reply)
{
    // Set before any waiting starts, so a further request stays in the buffer during a delay or
    // stall.
    c->busy = true;
    c->path = req.path;
    if (reply.stall) {
        c->silent = true;
        return;
    }
    if (reply.delayMs > 0) {
        const int delay = reply.delayMs;
        // Zeroed so the second pass through respond goes on to answer instead of waiting again.
        reply.delayMs = 0;
        // The list check alone could be fooled by a new connection allocated at the old address;
        // this pointer turns null when the original socket is deleted.
        QPointer<QTcpSocket> socket = c->socket;
        QTimer::singleShot(delay, this, [this, c, req, reply, socket] {
            if (socket && m_connections.contains(c))
                respond(c, req, reply);
        });
        return;
    }

    QByteArray body = reply.body;
    int status = reply.status;
    QByteArray extra;
    if (reply.supportRanges && status == 200) {
        extra += "Accept-Ranges: bytes\r\n";
        // For a 1000-byte body, "bytes=200-499" sends 300 bytes with "200-499/1000", and
        // "bytes=900-" runs to byte 999. An end past the body is clamped to the last byte. A range
        // starting beyond the body leaves the full 200 reply in place.
        const QByteArray range = req.header("Range");
        if (range.startsWith("bytes=")) {
            const QList<QByteArray> parts = range.mid(6).split('-');
            const qint64 total = body.size();
            qint64 from = parts.value(0).toLongLong();
            qint64 to = parts.value(1).isEmpty() ? total - 1 : parts.value(1).toLongLong();
            to = std::min(to, total - 1);
            if (from < total && from <= to) {
                status = 206;
                extra += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                    + QByteArray::number(total) + "\r\n";
                body = body.mid(from, to - from + 1);
            }
        }
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // The length is that of the body after any range cut, but before truncateAfter or stallAfter
    // apply, so the client expects more than those two deliver. Without a length, closing the
    // connection marks the end.
    if (reply.produce && reply.producedLength >= 0)
        head += "Content-Length: " + QByteArray::number(reply.producedLength) + "\r\n";
    else if (reply.produce)
        head += "Connection: close\r\n";
    else if (!reply.noContentLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    else
        head += "Connection: close\r\n";
    head += extra;
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    // Cleared only after the head is built, so HEAD still announces the length GET would have.
    if (req.method == "HEAD")
        body.clear();

    c->reply = reply;
    c->pendingBody = body;
    c->sent = 0;
    c->socket->write(head);
    if (reply.bytesPerSecond > 0) {
        if (!c->timer) {
            // Owned by the socket and kept for later replies on the same connection.
            c->timer = new QTimer(c->socket);
            connect(c->timer, &QTimer::timeout, this, [this, c] { sendBody(c); });
        }
        // A tick every 50 ms makes 20 a second, which matches the division by 20 in sendBody.
        c->timer->start(50);
    } else {
        sendBody(c);
    }
}

void FixtureServer::sendBody(Connection *c)
{
    if (!c->socket || !c->busy || !m_connections.contains(c))
        return;
    const Reply &r = c->reply;
    if (r.produce) {
        sendProduced(c);
        return;
    }
    // The smallest active limit wins, and -1 switches one off: a 1000-byte body with truncateAfter
    // 300 announces 1000 and stops at 300.
    qint64 limit = c->pendingBody.size();
    if (r.truncateAfter >= 0)
        limit = std::min(limit, r.truncateAfter);
    if (r.stallAfter >= 0)
        limit = std::min(limit, r.stallAfter);

    // Keep only a modest amount queued so throttling and stalls are real.
    if (c->socket->bytesToWrite() > 256 * 1024)
        return;
    // At 100000 bytes per second each tick sends 5000; the minimum of 1 keeps very low rates
    // moving. An empty body gives a chunk of 0 and falls through to the finishing steps.
    qint64 chunk = r.bytesPerSecond > 0 ? std::max<qint64>(1, r.bytesPerSecond / 20) : 256 * 1024;
    chunk = std::min(chunk, limit - c->sent);
    if (chunk > 0) {
        c->socket->write(c->pendingBody.constData() + c->sent, chunk);
        c->sent += chunk;
    }
    if (c->sent < limit)
        return;

    if (c->timer)
        c->timer->stop();
    // Tested before truncation, so a stall wins when both are set. The connection stays busy and
    // open, and later input is read but ignored.
    if (r.stallAfter >= 0 && c->sent < c->pendingBody.size()) {
        c->silent = true;
        return;
    }
    if (r.truncateAfter >= 0 && c->sent < c->pendingBody.size()) {
        // Closing can run the disconnected lambda at once and take the connection off the list, so
        // return without touching it again.
        c->socket->flush();
        c->socket->disconnectFromHost();
        return;
    }
    if (r.noContentLength) {
        c->socket->disconnectFromHost();
        return;
    }
    // Reached only when the whole body was handed to the socket with a known length; the
    // connection stays open for another request.
    c->busy = false;
    // A sent body is not kept: benches serve lists of many megabytes.
    c->pendingBody.clear();
    c->reply.body.clear();
    // A pipelined next request may be waiting.
    if (!c->buffer.isEmpty())
        QTimer::singleShot(0, this, [this, c] {
            if (m_connections.contains(c))
                onReadyRead(c);
        });
}

void FixtureServer::sendProduced(Connection *c)
{
    const Reply &r = c->reply;
    // Pieces are made only as the client takes them: an endless body costs
    // the server a piece at a time.
    while (c->socket->bytesToWrite() <= 256 * 1024) {
        QByteArray piece = r.produce(c->sent);
        // Cuts the last piece to the announced length: with 1000 announced and 900 sent, a
        // 300-byte piece shrinks to 100. Once the length is reached the piece is cut to nothing,
        // which ends the body below.
        if (r.producedLength >= 0)
            piece.truncate(qsizetype(std::max<qint64>(0, std::min<qint64>(piece.size(), r.producedLength - c->sent))));
        if (piece.isEmpty()) {
            if (r.producedLength >= 0 && c->sent >= r.producedLength) {
                c->busy = false;
                // Drops the producer and whatever it captured. This also resets what r refers to,
                // so r must not be used afterwards.
                c->reply = Reply();
            } else {
                // Either no length was promised, and closing is the normal end, or the producer
                // ran dry early, and closing tells the client the body is short.
                c->socket->flush();
                c->socket->disconnectFromHost();
            }
            return;
        }
        c->socket->write(piece);
        c->sent += piece.size();
    }
}

} // namespace kalvane::test

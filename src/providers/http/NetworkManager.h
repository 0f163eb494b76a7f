#pragma once

#include <QPointer>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <memory>

class QNetworkAccessManager;

namespace kalvane {

// The process-wide access manager of the main thread (created on first use).
QNetworkAccessManager *sharedNetworkAccessManager();

// What a GET gave back. The status is never judged here: an error page is a
// reply like any other.
struct HttpReply
{
    QByteArray body;
    int statusCode = 0;          // 0 for non-HTTP URLs (file:)
    QUrl url;                    // the final URL, after redirects
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;
};

// A minimal GET client. Transport failures throw NetworkError unchanged; a
// URL that cannot be formed throws NetworkError::badURL() before any request.
class NetworkManager
{
public:
    // Idle time after which a silent transfer fails as timed out.
    static constexpr int kDefaultTimeoutMs = 60000;

    explicit NetworkManager(QNetworkAccessManager *manager = nullptr);

    // The single shared instance (on the shared access manager).
    static NetworkManager *shared();

    QNetworkAccessManager *accessManager() const;
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Joins base and path ("/" inserted only when neither side has one),
    // sets the parameters as the query (percent-encoded, replacing any query
    // already in the text) when there are any, and GETs the URL.
    QCoro::Task<HttpReply> fetch(QString base, QString path,
                                 QMap<QString, QString> parameters = {}) const;

    // GETs a URL as it is (http, https or file). A body past maxBodyBytes
    // (0: the reply limit of inputLimits()) or a transfer past the whole-reply
    // time limit throws InputLimitError; nothing of the body is kept.
    QCoro::Task<HttpReply> get(QUrl url, qint64 maxBodyBytes = 0) const;

    // Cancels this manager's work for good: requests running are aborted
    // and later ones fail at once, all with NetworkError::Kind::cancelled.
    // A load that may be replaced uses a manager of its own and cancels it.
    void cancel();
    bool isCancelled() const;

private:
    struct Requests;
    std::shared_ptr<Requests> m_requests;
    // Guarded: a request still running when its owner's manager is gone
    // fails with a cancellation instead of touching a deleted object.
    QPointer<QNetworkAccessManager> m_manager;
    bool m_useShared;
    int m_timeoutMs = kDefaultTimeoutMs;
};

} // namespace kalvane

#include "providers/http/NetworkManager.h"

#include "providers/http/InputLimits.h"
#include "providers/http/NetworkError.h"
#include "providers/http/UrlHelpers.h"
#include "app/AwaitSignal.h"
#include "app/LanguageManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

Q_LOGGING_CATEGORY(lcHttp, "kalvane.http", QtWarningMsg)

namespace kalvane {

QNetworkAccessManager *sharedNetworkAccessManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager();
        if (auto *app = QCoreApplication::instance()) {
            manager->moveToThread(app->thread());
            manager->setParent(app);
        }
    }
    return manager;
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

NetworkError NetworkError::fromReply(const QNetworkReply *reply)
{
    const auto code = reply->error();
    Kind kind = Kind::other;
    QString text = reply->errorString();
    switch (code) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // A transfer time-out aborts the reply; both read as timed out.
        kind = Kind::timedOut;
        text = L(QStringLiteral("error.network.timed_out"));
        break;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        kind = Kind::cannotConnect;
        text = L(QStringLiteral("error.network.cannot_connect"));
        break;
    case QNetworkReply::HostNotFoundError:
        kind = Kind::hostNotFound;
        text = L(QStringLiteral("error.network.host_not_found"));
        break;
    case QNetworkReply::ContentNotFoundError:
        if (reply->url().isLocalFile()) {
            kind = Kind::fileNotFound;
            text = L(QStringLiteral("error.network.no_such_file"));
        }
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        kind = Kind::badURL;
        text = L(QStringLiteral("error.network.unsupported_url"));
        break;
    default:
        break;
    }
    return NetworkError(kind, text, code);
}

// The requests of one manager, shared with the requests themselves so that
// a cancel reaches them wherever they are.
struct NetworkManager::Requests
{
    bool cancelled = false;
    QList<QPointer<QNetworkReply>> running;
};

namespace {

NetworkError cancelledError()
{
    return NetworkError(NetworkError::Kind::cancelled, QStringLiteral("cancelled"),
                        QNetworkReply::OperationCanceledError);
}

} // namespace

NetworkManager::NetworkManager(QNetworkAccessManager *manager)
    : m_requests(std::make_shared<Requests>()), m_manager(manager), m_useShared(!manager)
{
}

void NetworkManager::cancel()
{
    m_requests->cancelled = true;
    const auto running = std::exchange(m_requests->running, {});
    for (const QPointer<QNetworkReply> &reply : running) {
        if (reply)
            reply->abort();
    }
}

bool NetworkManager::isCancelled() const
{
    return m_requests->cancelled;
}

NetworkManager *NetworkManager::shared()
{
    static NetworkManager instance;
    return &instance;
}

QNetworkAccessManager *NetworkManager::accessManager() const
{
    return m_useShared ? sharedNetworkAccessManager() : m_manager.data();
}

namespace {

QCoro::Task<HttpReply> readLocalFile(QString path, qint64 maxBytes)
{
    using Result = std::variant<QByteArray, NetworkError, InputLimitError>;
    auto future = QtConcurrent::run([path, maxBytes]() -> Result {
        QFile file(path);
        if (!file.exists())
            return NetworkError(NetworkError::Kind::fileNotFound,
                                L(QStringLiteral("error.network.no_such_file")),
                                QNetworkReply::ContentNotFoundError);
        if (!file.open(QIODevice::ReadOnly))
            return NetworkError(NetworkError::Kind::other,
                                L(QStringLiteral("error.network.file_unopenable")),
                                QNetworkReply::ContentAccessDenied);
        // A file past the limit is not read at all, a device no further than it.
        if (!file.isSequential() && file.size() > maxBytes)
            return InputLimitError(InputLimitError::Kind::replyTooLarge, maxBytes);
        QByteArray data = file.isSequential() ? file.read(maxBytes + 1) : file.readAll();
        if (data.size() > maxBytes)
            return InputLimitError(InputLimitError::Kind::replyTooLarge, maxBytes);
        if (file.error() != QFileDevice::NoError)
            return NetworkError(NetworkError::Kind::other, L(QStringLiteral("error.network.file_unreadable")),
                                QNetworkReply::UnknownContentError);
        return data;
    });
    Result result = co_await future;
    if (auto *error = std::get_if<NetworkError>(&result))
        throw *error;
    if (auto *error = std::get_if<InputLimitError>(&result))
        throw *error;
    HttpReply reply;
    reply.body = std::move(std::get<QByteArray>(result));
    reply.url = QUrl::fromLocalFile(path);
    co_return reply;
}

} // namespace

namespace {

// Announced lengths up to this are reserved for at once.
constexpr qint64 kMaxReserve = qint64(1) << 30;
// What the network thread reads ahead of this one. The main thread can be
// held for a few hundred milliseconds (a new screen's first frames wait for
// the render thread): the network thread goes on reading a big list
// meanwhile, instead of stopping a few megabytes in.
constexpr qint64 kReadBuffer = qint64(32) << 20;

// Why a reply was stopped before its end.
enum class Stop { none, tooLarge, tookTooLong };

// Once the body would pass maxBytes, the reply is stopped as too large
// (the reason set first: an abort resumes the waiting request at once).
void appendAvailable(QNetworkReply *reply, QByteArray &body, qint64 maxBytes, Stop &stop)
{
    if (stop != Stop::none)
        return;
    for (qint64 n = reply->bytesAvailable(); n > 0; n = reply->bytesAvailable()) {
        if (body.size() + n > maxBytes) {
            stop = Stop::tooLarge;
            reply->abort();
            return;
        }
        const qsizetype at = body.size();
        body.resize(at + qsizetype(n));
        const qint64 got = reply->read(body.data() + at, n);
        body.resize(at + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
    }
}

} // namespace

QCoro::Task<HttpReply> NetworkManager::get(QUrl url, qint64 maxBodyBytes) const
{
    const std::shared_ptr<Requests> requests = m_requests;
    if (requests->cancelled)
        throw cancelledError();
    if (!url.isValid() || url.isEmpty())
        throw NetworkError::badURL();
    const InputLimits limits = inputLimits();
    const qint64 maxBytes = maxBodyBytes > 0 ? maxBodyBytes : limits.maxReplyBytes;
    if (url.isLocalFile()) {
        HttpReply local = co_await readLocalFile(url.toLocalFile(), maxBytes);
        if (requests->cancelled)
            throw cancelledError();
        co_return local;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw NetworkError::badURL();

    qCDebug(lcHttp).noquote() << "🌐 Requesting:" << redactUrl(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkAccessManager *manager = accessManager();
    if (!manager)
        throw cancelledError();
    // Let go when done; the reply may be gone already, taken down with its manager.
    const QPointer<QNetworkReply> reply(manager->get(request));
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    requests->running.append(reply);
    // The body is taken as it arrives, into one array made at the announced
    // size: a big list is not copied whole on this thread once it is complete.
    // Shared with the handlers, which may outlive this frame until the reply goes.
    const auto received = std::make_shared<QByteArray>();
    // A reply past the size no real list reaches, or one that trickles in
    // for longer than any real download takes, is stopped here.
    const auto stop = std::make_shared<Stop>(Stop::none);
    QNetworkReply *raw = reply.data();
    // The transfer waits for this thread to take what came: data the network
    // thread has read but this one has not would pile up without a bound.
    raw->setReadBufferSize(kReadBuffer);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, received, stop, maxBytes] {
        bool ok = false;
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && length > maxBytes) {
            *stop = Stop::tooLarge;
            raw->abort();
            return;
        }
        if (ok && length > 0 && length <= kMaxReserve && received->isEmpty())
            received->reserve(qsizetype(length));
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw,
                     [raw, received, stop, maxBytes] { appendAvailable(raw, *received, maxBytes, *stop); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw, stop] {
        if (*stop == Stop::none)
            *stop = Stop::tookTooLong;
        raw->abort();
    });
    deadline.start(limits.replyTotalMs);
    if (!raw->isFinished()) {
        // A reply deleted unfinished (its manager went at exit) ends the
        // request rather than leaving this frame waiting for ever. Awaited as
        // a statement: a co_await inside a condition is not safe with every compiler.
        const auto finished = co_await signalOrGone(raw, &QNetworkReply::finished);
        if (!finished)
            throw cancelledError();
    }
    deadline.stop();
    requests->running.removeAll(reply);
    if (requests->cancelled || !reply)
        throw cancelledError();
    if (raw->error() == QNetworkReply::NoError)
        appendAvailable(raw, *received, maxBytes, *stop);
    if (*stop != Stop::none) {
        received->clear();
        received->squeeze();
        if (*stop == Stop::tooLarge)
            throw InputLimitError(InputLimitError::Kind::replyTooLarge, maxBytes);
        throw InputLimitError(InputLimitError::Kind::tookTooLong, limits.replyTotalMs);
    }
    if (raw->error() != QNetworkReply::NoError
        && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull()) {
        // No HTTP answer at all: a transport failure.
        throw NetworkError::fromReply(raw);
    }
    if (raw->error() != QNetworkReply::NoError
        && (raw->error() < QNetworkReply::ContentAccessDenied || raw->error() == QNetworkReply::ProtocolFailure)) {
        // The answer started but the connection broke, stalled or sent
        // garbage: a half body must not pass for a whole one.
        throw NetworkError::fromReply(raw);
    }
    HttpReply out;
    out.body = std::move(*received);
    out.statusCode = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.url = raw->url();
    out.headers = raw->rawHeaderPairs();
    co_return out;
}

QCoro::Task<HttpReply> NetworkManager::fetch(QString base, QString path, QMap<QString, QString> parameters) const
{
    QString text = base;
    if (!base.endsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    text += path;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl(text, QUrl::TolerantMode);
    if (!url.isValid() || url.isEmpty())
        throw NetworkError::badURL();
    if (!parameters.isEmpty()) {
        QByteArray query;
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
            if (!query.isEmpty())
                query += '&';
            query += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
        }
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        if (!url.isValid())
            throw NetworkError::badURL();
    }
    co_return co_await get(url);
}

} // namespace kalvane

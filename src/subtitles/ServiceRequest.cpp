/*
 * Sends single HTTP requests for the subtitle code and reports failure inside a ServiceReply
 * instead of throwing. sendRequest() runs as a coroutine on the manager its caller passes in, and
 * serviceAccessManager() hands out a shared one. isAllowedServiceUrl() is a separate check that
 * sendRequest() does not make itself.
 */
#include "subtitles/ServiceRequest.h"
#include "app/LanguageManager.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QCoro/QCoroNetworkReply>
#include <memory>

namespace kalvane::subtitles {

QNetworkAccessManager *serviceAccessManager()
{
    // Owned by the application object. The QPointer turns null when that object deletes the
    // manager, so no dangling pointer is returned.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setCookieJar(nullptr);
    }
    return manager;
}

bool isAllowedServiceUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QCoro::Task<ServiceReply> sendRequest(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                                      QByteArray body, qint64 maxBytes)
{
    ServiceReply result;
    QPointer<QNetworkAccessManager> guard(manager);
    if (!guard) {
        result.transferFailed = true;
        result.errorText = L(QStringLiteral("error.cancelled"));
        co_return result;
    }
    QNetworkReply *created = nullptr;
    if (verb == "GET")
        created = manager->get(request);
    else if (verb == "POST")
        created = manager->post(request, body);
    else
        created = manager->sendCustomRequest(request, verb, body);
    // The coroutine can resume from inside the reply's own finished signal, so the reply is
    // released with deleteLater() and not deleted on the spot.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(created, [](QNetworkReply *r) { r->deleteLater(); });

    // Shared with the lambda, because the connection lasts until the reply is really deleted,
    // which can be after this coroutine frame has gone.
    auto tooLarge = std::make_shared<bool>(false);
    if (maxBytes > 0) {
        QNetworkReply *raw = reply.get();
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, maxBytes, tooLarge](qint64 received, qint64 total) {
            if (received > maxBytes || total > maxBytes) {
                *tooLarge = true;
                raw->abort();
            }
        });
    }
    co_await reply.get();

    result.tooLarge = *tooLarge;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    // An HTTP error such as 404 has a status and is passed on as a reply; without a status nothing
    // was answered.
    if (!status.isValid() && error != QNetworkReply::NoError) {
        result.transferFailed = true;
        result.errorText = reply->errorString();
        co_return result;
    }
    result.isHttp = status.isValid();
    result.status = status.toInt();
    if (!result.tooLarge)
        result.body = reply->readAll();
    // A reply cut off in the middle is no reply.
    if (error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::OperationCanceledError) {
        if (!result.tooLarge) {
            result.transferFailed = true;
            result.errorText = reply->errorString();
        }
    }
    co_return result;
}

} // namespace kalvane::subtitles

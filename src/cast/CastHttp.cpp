/*
 * Sends GET and SOAP POST requests under a deadline and a body cap, and reports failures in a
 * Result. Both public calls go through run, which makes one request, gathers the body in a shared
 * Watch as it arrives, and uses the flags there to tell its own abort from a network failure.
 * Automatic redirects are off: get follows them itself so that it can check the origin of each
 * hop, while postSoap hands a redirect back as an ordinary answer.
 */
#include "cast/CastHttp.h"

#include "providers/http/NetworkError.h"
#include "app/AwaitSignal.h"
#include "app/LanguageManager.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <memory>

namespace kalvane::casthttp {

namespace {

// Shared by the reply's handlers and the waiting coroutine. The handlers belong to the reply and
// can outlive the coroutine frame, so this can't be a plain local.
struct Watch
{
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
};

// Sends one request and waits for it within the limits.
QCoro::Task<Result> run(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                        QByteArray payload, Limits limits)
{
    Result result;
    QPointer<QNetworkAccessManager> guard(manager);
    if (!guard) {
        result.error = QStringLiteral("cancelled");
        co_return result;
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *raw = verb == "POST" ? guard->post(request, payload) : guard->get(request);
    // Let go when done; the reply may be gone already, taken down with its manager.
    const QPointer<QNetworkReply> reply(raw);
    // Runs at each co_return below, so no exit has to release the reply itself.
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    auto watch = std::make_shared<Watch>();
    const qint64 cap = limits.maxBytes;
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, watch, cap] {
        // Asks for at most one byte beyond the cap. With a cap of 100 and 100 bytes held, it reads
        // 1 more: a body of exactly 100 passes, while byte 101 proves it too large.
        watch->body += raw->read(cap + 1 - watch->body.size());
        if (watch->body.size() > cap) {
            watch->tooLarge = true;
            raw->abort();
        }
    });
    // Limits the whole request, not the gaps between data. The reply is the context object, so the
    // timer does nothing once the reply is deleted; abort makes it emit finished, which wakes the
    // wait below.
    QTimer::singleShot(limits.deadlineMs, raw, [raw, watch] {
        watch->timedOut = true;
        raw->abort();
    });
    // A reply that has already finished will not emit the signal again, so waiting for it would
    // never end.
    if (!raw->isFinished()) {
        // A reply deleted unfinished (its manager went) ends the request
        // rather than leaving this frame waiting for ever.
        const auto finished = co_await signalOrGone(raw, &QNetworkReply::finished);
        if (!finished || !reply) {
            result.error = QStringLiteral("cancelled");
            co_return result;
        }
    }
    result.finalUrl = reply->url();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The flags are checked before the reply's error, since an abort shows up there only as a
    // cancelled operation and would hide the real reason.
    if (watch->timedOut) {
        result.error = L(QStringLiteral("error.network.timed_out"));
        co_return result;
    }
    if (watch->tooLarge) {
        result.error = L(QStringLiteral("error.cast.response_too_large"));
        co_return result;
    }
    if (status.isNull()) {
        if (reply->error() == QNetworkReply::NoError) {
            // An answer, but not HTTP.
            result.ok = true;
            co_return result;
        }
        result.error = NetworkError::fromReply(raw).description();
        co_return result;
    }
    // Error codes below ContentAccessDenied are connection and proxy failures, which count even if
    // a status had arrived. Those from there on reflect HTTP statuses, so a 404 or 500 passes
    // through with ok set and the caller must look at status.
    if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
        result.error = NetworkError::fromReply(raw).description();
        co_return result;
    }
    // Collects what was still buffered after the last readyRead, under the same cap.
    watch->body += reply->read(cap + 1 - watch->body.size());
    if (watch->body.size() > cap) {
        result.error = L(QStringLiteral("error.cast.response_too_large"));
        co_return result;
    }
    result.ok = true;
    result.isHttp = true;
    result.status = status.toInt();
    result.location = reply->rawHeader("Location");
    result.body = watch->body;
    co_return result;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // A missing port counts as the scheme's default, so http without a port equals http on port
    // 80.
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
                  == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

QCoro::Task<Result> get(QNetworkAccessManager *manager, QUrl url, Limits limits)
{
    QUrl current = url;
    // Six requests at most: the first and five redirects. Each one gets the full deadline, so
    // 10000 ms can add up to 60 seconds over a whole chain.
    for (int hop = 0; hop <= 5; ++hop) {
        QNetworkRequest request(current);
        Result r = co_await run(manager, request, QByteArrayLiteral("GET"), QByteArray(), limits);
        if (!r.ok || !r.isHttp || r.status < 300 || r.status >= 400)
            co_return r;
        // A 3xx without a Location, such as 304, can't be followed and is returned as it is.
        if (r.location.isEmpty())
            co_return r;
        // A relative Location is resolved against the current hop, but the origin is compared with
        // the URL first asked for.
        const QUrl next = current.resolved(QUrl::fromEncoded(r.location));
        if (!sameOrigin(next, url)) {
            Result refused;
            refused.error = L(QStringLiteral("error.cast.redirect_refused"));
            co_return refused;
        }
        current = next;
    }
    Result tooMany;
    tooMany.error = L(QStringLiteral("error.cast.too_many_redirects"));
    co_return tooMany;
}

QCoro::Task<Result> postSoap(QNetworkAccessManager *manager, QUrl url, QByteArray soapAction, QByteArray body,
                             Limits limits, bool setContentLength)
{
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "text/xml; charset=\"utf-8\"");
    request.setRawHeader("SOAPAction", soapAction);
    if (setContentLength)
        request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    Result r = co_await run(manager, request, QByteArrayLiteral("POST"), body, limits);
    co_return r;
}

} // namespace kalvane::casthttp

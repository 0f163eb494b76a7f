#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace kalvane::casthttp {

// What one capped request gave. Renderers are outside input: every request
// has an overall deadline and a body cap, and never throws.
struct Result
{
    bool ok = false;       // an HTTP answer arrived within the limits
    int status = 0;        // HTTP status; 0 when the answer was not HTTP
    bool isHttp = false;
    QByteArray body;       // at most the cap
    QUrl finalUrl;
    QByteArray location;   // the Location header of a redirect
    QString error;         // readable reason when !ok
};

struct Limits
{
    int deadlineMs = 10000;
    qint64 maxBytes = 256 * 1024;
};

// GET; redirects are followed (up to 5) only within the same origin
// (scheme, host, port).
QCoro::Task<Result> get(QNetworkAccessManager *manager, QUrl url, Limits limits);
// SOAP POST with the usual three headers.
QCoro::Task<Result> postSoap(QNetworkAccessManager *manager, QUrl url, QByteArray soapAction,
                             QByteArray body, Limits limits, bool setContentLength);

} // namespace kalvane::casthttp

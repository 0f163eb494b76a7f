#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace kalvane::subtitles {

// What one request to the subtitle service (or its file link) gave back.
struct ServiceReply
{
    bool transferFailed = false; // no answer at all: errorText says why
    QString errorText;
    bool isHttp = false;
    int status = 0;
    QByteArray body;
    bool tooLarge = false;       // the body went past the limit and was cut off
};

// Sends one request and waits for its end (callers pass named values:
// temporaries in coroutine arguments are unsafe with this compiler). `maxBytes` (> 0) aborts a body
// that grows past it. Never throws.
QCoro::Task<ServiceReply> sendRequest(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                                      QByteArray body, qint64 maxBytes);

// The subtitle service's own access manager (no cookie jar), made on first
// use and kept for the life of the application, so a request still running
// when its owner goes away ends normally.
QNetworkAccessManager *serviceAccessManager();

// https, or http to this machine only (a test or local service).
bool isAllowedServiceUrl(const QUrl &url);

} // namespace kalvane::subtitles

#pragma once

#include "cast/CastDevice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kalvane::avtransport {

// "urn:schemas-upnp-org:service:AVTransport:1"
QString serviceType();
// The SOAPAction header value: the service type, "#" and the action, in quotes.
QByteArray soapActionHeader(const QString &action);

// A SOAP 1.1 envelope of `action` with one argument element per line.
QByteArray envelope(const QString &action, const QStringList &argumentLines);
QByteArray stopEnvelope();
QByteArray playEnvelope();
QByteArray getTransportInfoEnvelope();
// SetAVTransportURI for `streamUrl`; the metadata form follows the control URL.
QByteArray setAVTransportURIEnvelope(const QString &controlUrl, const QString &streamUrl);

// XML text escape (&, <, >, ") — for the stream URL and the title.
QString escapeXml(const QString &text);
// The MIME type guessed from the stream URL.
QString mimeType(const QString &streamUrl);
// Last path piece of the stream URL before any "?".
QString title(const QString &streamUrl);
// True when the control URL gets the Samsung metadata form (and its longer wait).
bool isSamsungControlUrl(const QString &controlUrl);
// DIDL-Lite, escaped once more so it can stand as text in CurrentURIMetaData.
QString genericDidl(const QString &streamUrl);
// DIDL-Lite in a CDATA section (a "]]>" inside is split).
QString samsungDidl(const QString &streamUrl);

// The AVTransport control path found in a device description.
struct ControlPath
{
    QString path;
    bool simple = false; // found by the looser second pattern
};
bool findControlPath(const QString &description, ControlPath *out);
// The URLBase element of a description (empty when absent).
QString findUrlBase(const QString &description);
// The first friendlyName of a description (the root device's), on one line,
// without control characters and at most 80 characters; empty when absent.
QString findFriendlyName(const QString &description);

// Where the control requests go: `path` resolved against URLBase (when it is
// http on the description's host) or the description URL. The result must be
// http(s) on the description's host; anything else gives an empty URL.
QUrl resolveControlUrl(const QString &path, const QUrl &descriptionUrl, const QString &urlBase = {});

// The fixed control URLs of some TVs, used when no description helped.
// `label` is "Samsung", "LG" or "LG 1477"; empty result: none applies.
QString fallbackControlUrl(const CastDevice &device, QString *label = nullptr);

// CurrentTransportState of a GetTransportInfo answer (empty: none).
QString transportState(const QString &body);

} // namespace kalvane::avtransport

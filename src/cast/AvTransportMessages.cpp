/*
 * Builds the SOAP requests that make a UPnP renderer load, play, stop and report on a stream, and
 * picks values out of the XML it sends back. It is pure text work, without network access or state
 * that changes between calls. findControlPath and findUrlBase supply the path and base that
 * resolveControlUrl takes, while fallbackControlUrl builds a URL from known ports instead. The
 * control URL also decides which metadata form setAVTransportURIEnvelope embeds. Replies are
 * matched with regular expressions rather than parsed, so tag spelling and element order matter.
 */
#include "cast/AvTransportMessages.h"

#include "cast/SsdpMessages.h"

#include <QRegularExpression>

namespace kalvane::avtransport {

namespace {
const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kDcNs = QStringLiteral("http://purl.org/dc/elements/1.1/");
} // namespace

QString serviceType() { return QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1"); }

// The double quotes belong to the header value: for Play it ends in AVTransport:1#Play followed by
// the closing quote.
QByteArray soapActionHeader(const QString &action)
{
    return ('"' + serviceType() + QLatin1Char('#') + action + '"').toUtf8();
}

// Argument lines go in as they are, so callers must pass complete elements whose text is already
// escaped. The action names both the opening and closing tag and has to match the one given to
// soapActionHeader.
QByteArray envelope(const QString &action, const QStringList &argumentLines)
{
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")
          << QStringLiteral("<s:Envelope xmlns:s=\"") + kEnvelopeNs + QLatin1Char('"')
          << QStringLiteral("            s:encodingStyle=\"") + kEncodingNs + QStringLiteral("\">")
          << QStringLiteral("  <s:Body>")
          << QStringLiteral("    <u:") + action + QStringLiteral(" xmlns:u=\"") + serviceType() + QStringLiteral("\">");
    for (const QString &arg : argumentLines)
        lines << QStringLiteral("      ") + arg;
    lines << QStringLiteral("    </u:") + action + QLatin1Char('>')
          << QStringLiteral("  </s:Body>")
          << QStringLiteral("</s:Envelope>");
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QByteArray stopEnvelope() { return envelope(QStringLiteral("Stop"), {QStringLiteral("<InstanceID>0</InstanceID>")}); }

QByteArray playEnvelope()
{
    return envelope(QStringLiteral("Play"),
                    {QStringLiteral("<InstanceID>0</InstanceID>"), QStringLiteral("<Speed>1</Speed>")});
}

QByteArray getTransportInfoEnvelope()
{
    return envelope(QStringLiteral("GetTransportInfo"), {QStringLiteral("<InstanceID>0</InstanceID>")});
}

// Covers the two brackets, the ampersand and the double quote. An apostrophe stays plain, which is
// valid in element text.
QString escapeXml(const QString &text)
{
    return text.toHtmlEscaped();
}

QString mimeType(const QString &streamUrl)
{
    // The extension is looked for anywhere in the lowercased URL, since a query may follow it. The
    // first hit wins, so a name such as a.mp4.ts counts as video/mp4, which is also the answer
    // when nothing matches.
    const QString u = streamUrl.toLower();
    if (u.contains(QLatin1String(".mp4")))
        return QStringLiteral("video/mp4");
    if (u.contains(QLatin1String(".mkv")))
        return QStringLiteral("video/x-matroska");
    if (u.contains(QLatin1String(".ts")))
        return QStringLiteral("video/mpeg");
    if (u.contains(QLatin1String(".m3u8")))
        return QStringLiteral("application/x-mpegURL");
    return QStringLiteral("video/mp4");
}

QString title(const QString &streamUrl)
{
    // A last segment "film.mkv?id=7" gives "film.mkv"; a URL ending in a slash gives an empty
    // title.
    const QString last = streamUrl.section(QLatin1Char('/'), -1);
    const qsizetype q = last.indexOf(u'?');
    return q < 0 ? last : last.left(q);
}

bool isSamsungControlUrl(const QString &controlUrl) { return controlUrl.contains(QLatin1String("9197")); }

namespace {
// Text escape of markup: only the brackets and "&", so the attribute quotes
// stay plain as renderers expect.
QString escapeMarkup(const QString &xml)
{
    QString out = xml;
    // The ampersand must go first: replaced later, it would turn a fresh "&lt;" into "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}
} // namespace

// The result is ready to sit as text inside another element. The URL is therefore escaped twice:
// "a&b" becomes "a&amp;b" within the DIDL and "a&amp;amp;b" in the envelope. The receiver undoes
// one layer to get the DIDL document and the second when it parses that document.
QString genericDidl(const QString &streamUrl)
{
    const QString didl =
        QStringLiteral("<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" xmlns:dc=\"") + kDcNs
        + QStringLiteral("\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">"
                         "<item id=\"1\" parentID=\"0\" restricted=\"1\"><dc:title>")
        + escapeXml(title(streamUrl))
        + QStringLiteral("</dc:title><upnp:class>object.item.videoItem</upnp:class><res protocolInfo=\"http-get:*:")
        + mimeType(streamUrl)
        + QStringLiteral(":DLNA.ORG_OP=01;DLNA.ORG_FLAGS=01700000000000000000000000000000\">")
        + escapeXml(streamUrl) + QStringLiteral("</res></item></DIDL-Lite>");
    return escapeMarkup(didl);
}

// Same job as genericDidl, but the document travels in a CDATA section, so its markup stays
// literal and the URL is escaped only once, for the inner document.
QString samsungDidl(const QString &streamUrl)
{
    QStringList lines;
    lines << QStringLiteral("<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" xmlns:dc=\"") + kDcNs
                 + QStringLiteral("\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">")
          << QStringLiteral("  <item id=\"0\" parentID=\"-1\" restricted=\"0\">")
          << QStringLiteral("    <dc:title>") + escapeXml(title(streamUrl)) + QStringLiteral("</dc:title>")
          << QStringLiteral("    <upnp:class>object.item.videoItem.movie</upnp:class>")
          << QStringLiteral("    <res protocolInfo=\"http-get:*:") + mimeType(streamUrl)
                 + QStringLiteral(":DLNA.ORG_PN=AVC_MP4_MP_HD_720p_AAC;DLNA.ORG_OP=01;DLNA.ORG_CI=0;"
                                  "DLNA.ORG_FLAGS=01700000000000000000000000000000\">")
          << QStringLiteral("      ") + escapeXml(streamUrl)
          << QStringLiteral("    </res>")
          << QStringLiteral("  </item>")
          << QStringLiteral("</DIDL-Lite>");
    QString body = lines.join(QLatin1Char('\n'));
    // A CDATA section ends at the first "]]>". Splitting that sequence leaves "]]" in one section
    // and ">" in the next, and a parser joins them back to the same text.
    body.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + body + QStringLiteral("]]>");
}

// The metadata comes back already escaped or wrapped in CDATA, so it must not be escaped again
// here, whereas the plain URI still needs its single pass. A URL that fallbackControlUrl builds
// with port 9197 selects the CDATA form as well.
QByteArray setAVTransportURIEnvelope(const QString &controlUrl, const QString &streamUrl)
{
    const QString metadata = isSamsungControlUrl(controlUrl) ? samsungDidl(streamUrl) : genericDidl(streamUrl);
    return envelope(QStringLiteral("SetAVTransportURI"),
                    {QStringLiteral("<InstanceID>0</InstanceID>"),
                     QStringLiteral("<CurrentURI>") + escapeXml(streamUrl) + QStringLiteral("</CurrentURI>"),
                     QStringLiteral("<CurrentURIMetaData>") + metadata + QStringLiteral("</CurrentURIMetaData>")});
}

namespace {
// The few predefined entities a description may use inside a URL.
QString decodeEntities(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // The ampersand comes last so that only one layer is removed: "&amp;lt;" ends as "&lt;", not
    // as a bracket.
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}
} // namespace

// Returns false and leaves `out` untouched when neither pattern matches; `out` may be null to test
// for the service only.
bool findControlPath(const QString &description, ControlPath *out)
{
    // The strict form: service, serviceType and controlURL directly after one another, with
    // optional namespace prefixes and only white space between them.
    static const QRegularExpression first(
        QStringLiteral("<[a-zA-Z0-9]*:?service>\\s*<[a-zA-Z0-9]*:?serviceType>urn:schemas-upnp-org:service:"
                       "AVTransport:1</[a-zA-Z0-9]*:?serviceType>\\s*<[a-zA-Z0-9]*:?controlURL>([^<]+)"
                       "</[a-zA-Z0-9]*:?controlURL>"),
        QRegularExpression::DotMatchesEverythingOption);
    // The loose form takes the nearest unprefixed controlURL after a mention of AVTransport, so
    // other elements may stand between and the service version is not checked. `simple` reports
    // that this one was used.
    static const QRegularExpression second(QStringLiteral("AVTransport[\\s\\S]*?<controlURL>([^<]+)</controlURL>"));
    QRegularExpressionMatch m = first.match(description);
    bool simple = false;
    if (!m.hasMatch()) {
        m = second.match(description);
        simple = true;
        if (!m.hasMatch())
            return false;
    }
    if (out) {
        out->path = decodeEntities(ssdp::trimSpaceTab(m.captured(1)));
        out->simple = simple;
    }
    return true;
}

QString findUrlBase(const QString &description)
{
    // The prefix is optional at both ends. A missing or empty element yields an empty string,
    // which resolveControlUrl treats as no base given.
    static const QRegularExpression re(QStringLiteral("<(?:[a-zA-Z0-9]+:)?URLBase>([^<]+)</(?:[a-zA-Z0-9]+:)?URLBase>"));
    const QRegularExpressionMatch m = re.match(description);
    return m.hasMatch() ? decodeEntities(m.captured(1).trimmed()) : QString();
}

QString findFriendlyName(const QString &description)
{
    static const QRegularExpression re(
        QStringLiteral("<(?:[a-zA-Z0-9]+:)?friendlyName>([^<]*)</(?:[a-zA-Z0-9]+:)?friendlyName>"));
    const QRegularExpressionMatch m = re.match(description);
    if (!m.hasMatch())
        return {};
    QString name = decodeEntities(m.captured(1));
    // Runs after decoding and turns line breaks, other control characters and invisible format
    // characters into spaces, which simplified() then collapses.
    for (QChar &c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    name = name.simplified();
    // The cut at 80 UTF-16 units can fall just after a space, hence the second trim.
    return name.left(80).trimmed();
}

namespace {
bool isHttp(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https");
}
} // namespace

// Yields an http or https URL on the same host as the description, or an empty one. Only the host
// is compared, so the port may differ.
QUrl resolveControlUrl(const QString &path, const QUrl &descriptionUrl, const QString &urlBase)
{
    if (!descriptionUrl.isValid() || !isHttp(descriptionUrl))
        return {};
    const QString host = descriptionUrl.host();
    QUrl base = descriptionUrl;
    // An unusable base, or one naming another host, is ignored rather than treated as an error,
    // and the description's own URL serves instead.
    if (!urlBase.isEmpty()) {
        const QUrl b(urlBase, QUrl::StrictMode);
        if (b.isValid() && isHttp(b) && b.host().compare(host, Qt::CaseInsensitive) == 0)
            base = b;
    }
    const QUrl ref(path, QUrl::StrictMode);
    if (!ref.isValid() || path.isEmpty())
        return {};
    // Ordinary relative resolution: from /d/desc.xml, "ctl" gives /d/ctl and "/ctl" gives /ctl.
    // The path may itself be an absolute URL, so scheme and host are checked again on the result.
    const QUrl resolved = base.resolved(ref);
    if (!resolved.isValid() || !isHttp(resolved) || resolved.host().compare(host, Qt::CaseInsensitive) != 0)
        return {};
    return resolved;
}

// Returns an empty string and leaves `label` alone when no row fits.
QString fallbackControlUrl(const CastDevice &device, QString *label)
{
    struct Row { const char *needle; const char *port; const char *label; };
    static const Row rows[] = {{"9197", ":9197", "Samsung"}, {":1037", ":1037", "LG"}, {":1477", ":1477", "LG 1477"}};
    const QUrl url(device.url);
    // Row order is the priority: each needle is tried against all locations before the next row
    // gets a turn.
    for (const Row &row : rows) {
        bool any = false;
        for (const QString &l : device.allLocations)
            any = any || l.contains(QLatin1String(row.needle));
        if (!any)
            continue;
        if (label)
            *label = QString::fromLatin1(row.label);
        // The host comes from device.url even if another location matched. With host "tv" and a
        // location holding ":1037", the result is http on tv:1037 with the fixed control path.
        const QString scheme = url.scheme().isEmpty() ? QStringLiteral("http") : url.scheme();
        return scheme + QStringLiteral("://") + url.host() + QLatin1String(row.port)
               + QStringLiteral("/upnp/control/AVTransport1");
    }
    return {};
}

QString transportState(const QString &body)
{
    // The lookarounds keep the tags out of the match, so captured(0) is the bare state. The dot
    // stops at a line break, and the tag must carry no prefix or attributes; otherwise the result
    // is empty.
    static const QRegularExpression re(QStringLiteral("(?<=<CurrentTransportState>).*?(?=</CurrentTransportState>)"));
    const QRegularExpressionMatch m = re.match(body);
    return m.hasMatch() ? m.captured(0) : QString();
}

} // namespace kalvane::avtransport

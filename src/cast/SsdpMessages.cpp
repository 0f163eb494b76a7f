/*
 * Builds SSDP search requests and judges the replies, without keeping any state. A received
 * datagram goes through datagramText() and then parseResponse(), which reads the headers, drops
 * whatever is not a renderer at the sender's own address, and names the rest with deviceName().
 */
#include "cast/SsdpMessages.h"

#include <QUrl>

namespace kalvane::ssdp {

QStringList searchTargets()
{
    return {QStringLiteral("ssdp:all"),
            QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1"),
            QStringLiteral("urn:schemas-upnp-org:service:AVTransport:1"),
            QStringLiteral("urn:samsung.com:device:RemoteControlReceiver:1")};
}

// The empty line at the end closes the header block. MX lets devices spread their replies over up
// to 3 seconds. The HOST line is fixed, even when the datagram is sent to another group or port.
QByteArray mSearchRequest(const QString &target)
{
    QByteArray out;
    out += "M-SEARCH * HTTP/1.1\r\n";
    out += "HOST: 239.255.255.250:1900\r\n";
    out += "MAN: \"ssdp:discover\"\r\n";
    out += "MX: 3\r\n";
    out += "ST: " + target.toLatin1() + "\r\n";
    out += "\r\n";
    return out;
}

QString trimSpaceTab(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

QHash<QString, QString> parseHeaders(const QString &text)
{
    QHash<QString, QString> headers;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        // Splitting at the first colon keeps the colons inside a LOCATION URL. The status line of
        // a reply has no colon and drops out here.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        headers.insert(trimSpaceTab(line.left(colon)).toUpper(), trimSpaceTab(line.mid(colon + 1)));
    }
    return headers;
}

QString deviceName(const QString &server)
{
    struct Row { std::initializer_list<const char *> words; const char *name; };
    // Rows are tried from top to bottom and the first substring match wins, so a text with both
    // samsung and plex gives Samsung TV.
    static const Row rows[] = {
        {{"webos", "lge"}, "LG TV"},
        {{"tizen", "samsung"}, "Samsung TV"},
        {{"bravia", "sony"}, "Sony TV"},
        {{"roku"}, "Roku"},
        {{"fire"}, "Fire TV"},
        {{"chromecast"}, "Chromecast"},
        {{"shield", "nvidia"}, "NVIDIA Shield"},
        {{"philips"}, "Philips TV"},
        {{"panasonic"}, "Panasonic TV"},
        {{"hisense"}, "Hisense TV"},
        {{"vizio"}, "Vizio TV"},
        {{"kodi"}, "Kodi"},
        {{"plex"}, "Plex"},
    };
    const QString lower = server.toLower();
    for (const Row &row : rows)
        for (const char *w : row.words)
            if (lower.contains(QLatin1String(w)))
                return QString::fromLatin1(row.name);
    // With no match, the text before the first slash is used: Foo/1.0 Bar becomes Foo.
    const qsizetype slash = server.indexOf(u'/');
    return slash < 0 ? server : server.left(slash);
}

QString datagramText(const QByteArray &datagram)
{
    QByteArray bytes = datagram.left(kMaxDatagram);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

std::optional<Finding> parseResponse(const QString &text, const QHostAddress &sender)
{
    const QHash<QString, QString> headers = parseHeaders(text);
    if (headers.isEmpty() || !headers.contains(QStringLiteral("LOCATION")))
        return std::nullopt;
    const QString server = headers.value(QStringLiteral("SERVER"));
    const QString st = headers.value(QStringLiteral("ST"));
    // The whole reply is searched, so a match in any header, such as USN, is enough.
    const QString probe = (text + server + st).toLower();
    if (!probe.contains(QLatin1String("mediarenderer")) && !probe.contains(QLatin1String("avtransport"))
        && !probe.contains(QLatin1String("dmr")))
        return std::nullopt;

    bool isV4 = false;
    // An IPv4 address mapped into IPv6 also converts. Writing it out again gives the plain dotted
    // form that the host comparison below needs.
    const quint32 v4 = sender.toIPv4Address(&isV4);
    if (!isV4)
        return std::nullopt;
    const QString address = QHostAddress(v4).toString();

    const QString location = headers.value(QStringLiteral("LOCATION"));
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // This compares text and resolves nothing, so a host name is refused even if it points to the
    // sender.
    if (url.host() != address)
        return std::nullopt;

    Finding f;
    // The id depends on the address alone, so all replies from one device to the different targets
    // share it.
    f.id = QStringLiteral("dlna-") + address;
    f.location = location;
    f.name = headers.contains(QStringLiteral("SERVER")) ? deviceName(server) : QStringLiteral("Media Device");
    if (!f.name.contains(address))
        f.name += QStringLiteral(" (") + address + QLatin1Char(')');
    return f;
}

} // namespace kalvane::ssdp

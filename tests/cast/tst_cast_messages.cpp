// The bytes that go on the wire, and the parsing of what renderers send back.
#include "cast/AvTransportMessages.h"
#include "cast/CastDevice.h"
#include "cast/SsdpMessages.h"

#include <QtTest/QtTest>

using namespace kalvane;

namespace {
// The URL has no characters that XML must escape, so both DIDL tests can splice it in verbatim.
// Its last path segment, 101.ts, supplies the expected title and its ".ts" the video/mpeg type.
// The 192.0.2.x addresses used here come from a range reserved for documentation.
const QString kStream = QStringLiteral("http://192.0.2.9:8080/live/u/p/101.ts");

// Opening tag of the unescaped DIDL, needed for the Samsung form; the generic form spells out the
// same tag with its angle brackets escaped. Adjacent literals are joined at compile time, so the
// split after "http:/" leaves no trace in the text.
QString didlOpen()
{
    return QStringLiteral("<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
                          "xmlns:dc=\"http:/" "/purl.org/dc/elements/1.1/\" "
                          "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">");
}

// Builds a DLNA device for the bestLocation and fallback tests. The id is fixed because neither
// test reads it.
CastDevice dlna(const QString &name, const QStringList &locations = {}, const QString &url = {})
{
    CastDevice d;
    d.id = QStringLiteral("dlna-x");
    d.name = name;
    d.type = CastDeviceType::dlna;
    d.allLocations = locations;
    // An explicit url wins; otherwise the first location stands in for it. With neither given, url
    // stays empty. The emptiness check on locations must come before first(), which needs a
    // non-empty list.
    d.url = url.isEmpty() && !locations.isEmpty() ? locations.first() : url;
    return d;
}
} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test of its own: it
// fills the table for the slot with the same base name, which then runs once per row. The column
// names in addColumn must match the QFETCH names, and their types must match too, or the fetch
// fails at run time.
class TstCastMessages : public QObject
{
    Q_OBJECT
private slots:
    void mSearch_data();
    void mSearch();
    void soapEnvelopes();
    void didlPlainUrl();
    void didlEscaping();
    void setAvTransportUri();
    void mimeAndTitle_data();
    void mimeAndTitle();
    void replyParsing_data();
    void replyParsing();
    void datagramDecoding();
    void deviceName_data();
    void deviceName();
    void iconName_data();
    void iconName();
    void bestLocation_data();
    void bestLocation();
    void controlPath_data();
    void controlPath();
    void controlUrl_data();
    void controlUrl();
    void fallback_data();
    void fallback();
    void transportState();
    void typeLabels();
};

void TstCastMessages::mSearch_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("length");
    const QStringList targets = ssdp::searchTargets();
    // Guards the at(3) below: a failed QCOMPARE returns from the function, so a shorter list is
    // reported as a failure rather than read past its end.
    QCOMPARE(targets.size(), 4);
    // One row per target. The fixed part of the request, line endings and final blank line
    // included, takes 86 bytes, so the total is 86 plus the target length. For "ssdp:all" that is
    // 86 + 8 = 94, the figure mSearch() checks again as a literal.
    for (const QString &t : targets)
        QTest::newRow(qPrintable(t)) << t << 86 + int(t.size());
    QCOMPARE(targets.at(3), QStringLiteral("urn:samsung.com:device:RemoteControlReceiver:1"));
}

void TstCastMessages::mSearch()
{
    QFETCH(QString, target);
    QFETCH(int, length);
    // The exact bytes matter: every line ends in CR LF, the MAN value keeps its quotes, and the
    // empty line at the end closes the header block.
    const QByteArray expected = "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\n"
                                "MX: 3\r\nST: " + target.toLatin1() + "\r\n\r\n";
    const QByteArray got = ssdp::mSearchRequest(target);
    QCOMPARE(got, expected);
    QCOMPARE(got.size(), length);
    if (target == QLatin1String("ssdp:all"))
        QCOMPARE(got.size(), 94);
}

// Compares the Stop envelope in full and the other two mainly by length, since they share its
// frame. The indentation and bare LF line ends are part of the compared bytes.
void TstCastMessages::soapEnvelopes()
{
    const QByteArray stop = avtransport::stopEnvelope();
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<s:Envelope xmlns:s=\"http:/" "/schemas.xmlsoap.org/soap/envelope/\"\n"
        "            s:encodingStyle=\"http:/" "/schemas.xmlsoap.org/soap/encoding/\">\n"
        "  <s:Body>\n"
        "    <u:Stop xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">\n"
        "      <InstanceID>0</InstanceID>\n"
        "    </u:Stop>\n"
        "  </s:Body>\n"
        "</s:Envelope>";
    QCOMPARE(stop, expected);
    QCOMPARE(stop.size(), 325);
    // Play has the same name length as Stop and adds one Speed line: six spaces, 16 characters and
    // a newline, so 325 + 23 = 348.
    QCOMPARE(avtransport::playEnvelope().size(), 348);
    QVERIFY(avtransport::playEnvelope().contains("      <InstanceID>0</InstanceID>\n      <Speed>1</Speed>\n"));
    // GetTransportInfo is 12 letters longer than Stop and appears in both the opening and the
    // closing tag, so 325 + 24 = 349.
    QCOMPARE(avtransport::getTransportInfoEnvelope().size(), 349);
    // The double quotes belong to the header value itself, and the action name follows the service
    // type after a "#".
    QCOMPARE(avtransport::soapActionHeader(QStringLiteral("Play")),
             QByteArray("\"urn:schemas-upnp-org:service:AVTransport:1#Play\""));
}

// Pins both metadata forms to the character. They differ in more than wrapping: item ids, the
// restricted flag, the UPnP class, the protocolInfo fields and the line breaks are different as
// well.
void TstCastMessages::didlPlainUrl()
{
    // The generic form is a complete DIDL document escaped once more, so that it can sit as plain
    // text inside a SOAP element. Angle brackets become entities, while the attribute quotes stay
    // as they are, which is legal in element text.
    const QString generic =
        QStringLiteral("&lt;DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
                       "xmlns:dc=\"http:/" "/purl.org/dc/elements/1.1/\" "
                       "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\"&gt;"
                       "&lt;item id=\"1\" parentID=\"0\" restricted=\"1\"&gt;&lt;dc:title&gt;101.ts&lt;/dc:title&gt;"
                       "&lt;upnp:class&gt;object.item.videoItem&lt;/upnp:class&gt;"
                       "&lt;res protocolInfo=\"http-get:*:video/mpeg:DLNA.ORG_OP=01;"
                       "DLNA.ORG_FLAGS=01700000000000000000000000000000\"&gt;")
        + kStream + QStringLiteral("&lt;/res&gt;&lt;/item&gt;&lt;/DIDL-Lite&gt;");
    QCOMPARE(avtransport::genericDidl(kStream), generic);

    // The Samsung form is wrapped in CDATA, so its markup stays unescaped. The URL stands on a
    // line of its own, which makes the surrounding newlines and spaces part of the res text.
    const QString samsung =
        QStringLiteral("<![CDATA[") + didlOpen() + QStringLiteral("\n"
        "  <item id=\"0\" parentID=\"-1\" restricted=\"0\">\n"
        "    <dc:title>101.ts</dc:title>\n"
        "    <upnp:class>object.item.videoItem.movie</upnp:class>\n"
        "    <res protocolInfo=\"http-get:*:video/mpeg:DLNA.ORG_PN=AVC_MP4_MP_HD_720p_AAC;DLNA.ORG_OP=01;"
        "DLNA.ORG_CI=0;DLNA.ORG_FLAGS=01700000000000000000000000000000\">\n"
        "      ") + kStream + QStringLiteral("\n"
        "    </res>\n"
        "  </item>\n"
        "</DIDL-Lite>]]>");
    QCOMPARE(avtransport::samsungDidl(kStream), samsung);
}

void TstCastMessages::didlEscaping()
{
    // "&" in the URL and markup in the title survive two levels of XML.
    const QString url = QStringLiteral("http://h/get.php?a=1&b=<x>");
    const QString generic = avtransport::genericDidl(url);
    // The URL is escaped once as DIDL text and again with the whole document: an ampersand turns
    // into &amp; and then &amp;amp;. The renderer undoes one level when it reads the SOAP body and
    // the other when it reads the DIDL.
    QVERIFY(generic.contains(QStringLiteral("&gt;http://h/get.php?a=1&amp;amp;b=&amp;lt;x&amp;gt;&lt;/res&gt;")));
    // The title is the last path segment without the query, so none of the escaped query
    // characters reach it.
    QVERIFY(generic.contains(QStringLiteral("&lt;dc:title&gt;get.php&lt;/dc:title&gt;")));
    // One raw "<" would start a child element in the SOAP body, and the metadata would no longer
    // be a single text value.
    QVERIFY(!generic.contains(QLatin1Char('<')));
    const QString titled = avtransport::genericDidl(QStringLiteral("http://h/a&b<c>.ts"));
    QVERIFY(titled.contains(QStringLiteral("&lt;dc:title&gt;a&amp;amp;b&amp;lt;c&amp;gt;.ts&lt;/dc:title&gt;")));

    // CDATA removes one XML level, so here the URL is escaped once: a=1&b=2 becomes a=1&amp;b=2,
    // not the doubled form of the generic metadata.
    const QString samsung = avtransport::samsungDidl(QStringLiteral("http://h/x]]>y.ts?a=1&b=2"));
    QVERIFY(samsung.startsWith(QStringLiteral("<![CDATA[")));
    QVERIFY(samsung.endsWith(QStringLiteral("]]>")));
    // Only the closing marker ends the section: the URL's "]]>" is escaped
    // inside the DIDL and cannot close it early.
    QCOMPARE(samsung.count(QStringLiteral("]]>")), 1);
    QVERIFY(samsung.contains(QStringLiteral("x]]&gt;y.ts?a=1&amp;b=2")));
}

// The control URL, not the media URL, decides which metadata form goes into the envelope: the same
// media URL gives escaped DIDL for the first address and CDATA for the second.
void TstCastMessages::setAvTransportUri()
{
    const QString url = QStringLiteral("http://h/s.m3u8?u=a&p=\"b\"");
    const QByteArray generic = avtransport::setAVTransportURIEnvelope(QStringLiteral("http://r:49152/ctl"), url);
    // CurrentURI is escaped once, and here double quotes become &quot; too.
    QVERIFY(generic.contains("<CurrentURI>http://h/s.m3u8?u=a&amp;p=&quot;b&quot;</CurrentURI>"));
    QVERIFY(generic.contains("<CurrentURIMetaData>&lt;DIDL-Lite"));
    // This string does not occur in the media URL, so finding it shows that the type derived from
    // ".m3u8" reached the metadata.
    QVERIFY(generic.contains("application/x-mpegURL"));
    QVERIFY(generic.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    QVERIFY(generic.contains("    <u:SetAVTransportURI xmlns:u=\"urn:schemas-upnp-org:service:AVTransport:1\">\n"
                             "      <InstanceID>0</InstanceID>\n      <CurrentURI>"));
    // This address differs from the first in both port and path, so the check covers the pair and
    // does not tell which of them selects the CDATA form.
    const QByteArray samsung = avtransport::setAVTransportURIEnvelope(
        QStringLiteral("http://r:9197/upnp/control/AVTransport1"), url);
    QVERIFY(samsung.contains("<CurrentURIMetaData><![CDATA[<DIDL-Lite"));
}

// Extensions match in any letter case and also when a query follows. In the third row the ".ts" of
// the host name h.ts decides the type, ahead of the ".m3u8" at the end. An unrecognised URL gets
// video/mp4, and a path ending in a slash gives an empty title.
void TstCastMessages::mimeAndTitle_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("title");
    QTest::newRow("mp4") << "http://h/m/Film.MP4" << "video/mp4" << "Film.MP4";
    QTest::newRow("mkv") << "http://h/m/a.mkv?x=1" << "video/x-matroska" << "a.mkv";
    QTest::newRow("ts before m3u8") << "http://h.ts/live/index.m3u8" << "video/mpeg" << "index.m3u8";
    QTest::newRow("m3u8") << "http://h/live/index.m3u8?token=1" << "application/x-mpegURL" << "index.m3u8";
    QTest::newRow("unknown") << "http://h/live/101" << "video/mp4" << "101";
    QTest::newRow("ends in slash") << "http://h/live/" << "video/mp4" << "";
}

void TstCastMessages::mimeAndTitle()
{
    QFETCH(QString, url);
    QFETCH(QString, mime);
    QFETCH(QString, title);
    QCOMPARE(avtransport::mimeType(url), mime);
    QCOMPARE(avtransport::title(url), title);
}

// A reply is kept if its search target names a renderer or the AVTransport service, or if its
// location contains "dmr". In addition the location must be plain http and its host must be the
// sender's own address. Rows that are refused leave name and location blank, as they are not
// compared.
void TstCastMessages::replyParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("location");
    const QString loc = QStringLiteral("LOCATION: http://192.0.2.2:49152/description.xml\r\n");
    QTest::newRow("renderer")
        << "HTTP/1.1 200 OK\r\n" + loc + "SERVER: Linux/5.10 UPnP/1.0 GMediaRender/0.0.9\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n"
        << "192.0.2.2" << true << "Linux (192.0.2.2)" << "http://192.0.2.2:49152/description.xml";
    // Header names match in any case, and spaces and tabs around both name and value are dropped.
    // This row is also the one accepted through the AVTransport service target.
    QTest::newRow("header case and blanks")
        << "HTTP/1.1 200 OK\r\n\tlocation :  http://192.0.2.2:1/d.xml \t\r\nserver:\tWebOS/4 \r\nSt: urn:schemas-upnp-org:service:AVTransport:1\r\n\r\n"
        << "192.0.2.2" << true << "LG TV (192.0.2.2)" << "http://192.0.2.2:1/d.xml";
    QTest::newRow("no server")
        << "HTTP/1.1 200 OK\r\n" + loc + "ST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n"
        << "192.0.2.2" << true << "Media Device (192.0.2.2)" << "http://192.0.2.2:49152/description.xml";
    // An empty SERVER header is not the same as a missing one: the device name stays empty and
    // just the address suffix remains, whereas the row above falls back to "Media Device".
    QTest::newRow("empty server")
        << "HTTP/1.1 200 OK\r\n" + loc + "SERVER:\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n"
        << "192.0.2.2" << true << " (192.0.2.2)" << "http://192.0.2.2:49152/description.xml";
    // The target alone would be refused, as the next row shows with a location lacking "dmr".
    QTest::newRow("media server with dmr in its location")
        << "HTTP/1.1 200 OK\r\nLOCATION: http://192.0.2.2:7676/dmr/desc.xml\r\nSERVER: Samsung\r\nST: urn:schemas-upnp-org:device:MediaServer:1\r\n\r\n"
        << "192.0.2.2" << true << "Samsung TV (192.0.2.2)" << "http://192.0.2.2:7676/dmr/desc.xml";
    QTest::newRow("not a renderer")
        << "HTTP/1.1 200 OK\r\n" + loc + "SERVER: x\r\nST: urn:schemas-upnp-org:device:MediaServer:1\r\n\r\n"
        << "192.0.2.2" << false << "" << "";
    QTest::newRow("no location")
        << "HTTP/1.1 200 OK\r\nSERVER: x\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n"
        << "192.0.2.2" << false << "" << "";
    QTest::newRow("no headers") << "garbage without colons" << "192.0.2.2" << false << "" << "";
    QTest::newRow("location on another host")
        << "HTTP/1.1 200 OK\r\nLOCATION: http://198.51.100.7:80/d.xml\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n"
        << "192.0.2.2" << false << "" << "";
    // The host is a name, not the sender's address, so the reply is dropped.
    QTest::newRow("location by name")
        << "HTTP/1.1 200 OK\r\nLOCATION: http://attacker.example:80/d.xml\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n"
        << "192.0.2.2" << false << "" << "";
    QTest::newRow("location not http")
        << "HTTP/1.1 200 OK\r\nLOCATION: file:///etc/passwd\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n"
        << "192.0.2.2" << false << "" << "";
    // Host and target would both pass here; the scheme alone causes the refusal.
    QTest::newRow("https location")
        << "HTTP/1.1 200 OK\r\nLOCATION: https://192.0.2.2/d.xml\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n"
        << "192.0.2.2" << false << "" << "";
    // A dual-stack socket can report an IPv4 peer as ::ffff:a.b.c.d. It has to be reduced to the
    // IPv4 form first, or it would not equal the location's host, and the id and name would carry
    // the longer spelling.
    QTest::newRow("mapped sender")
        << "HTTP/1.1 200 OK\r\n" + loc + "SERVER: Kodi\r\nST: urn:schemas-upnp-org:device:MediaRenderer:1\r\n\r\n"
        << "::ffff:192.0.2.2" << true << "Kodi (192.0.2.2)" << "http://192.0.2.2:49152/description.xml";
}

void TstCastMessages::replyParsing()
{
    QFETCH(QString, text);
    QFETCH(QString, sender);
    QFETCH(bool, kept);
    QFETCH(QString, name);
    QFETCH(QString, location);
    const auto found = ssdp::parseResponse(text, QHostAddress(sender));
    QCOMPARE(found.has_value(), kept);
    // A refused reply holds no value, and reading through an empty optional is undefined
    // behaviour.
    if (!kept)
        return;
    // The id comes from the sender's address alone, so several replies from one host share it,
    // whichever location each announces.
    QCOMPARE(found->id, QStringLiteral("dlna-192.0.2.2"));
    QCOMPARE(found->name, name);
    QCOMPARE(found->location, location);
}

void TstCastMessages::datagramDecoding()
{
    QByteArray d = "ST: a\r\nLOCATION: x";
    // The zero byte has to be appended as a single char, because a string literal passed to
    // append() ends at its first zero. Decoding must stop there, so the SERVER text after it is
    // lost.
    d.append('\0');
    d.append("SERVER: hidden");
    QCOMPARE(ssdp::datagramText(d), QStringLiteral("ST: a\r\nLOCATION: x"));
    // Text is capped at 4095 characters, so 5000 bytes are cut and not refused.
    QCOMPARE(ssdp::datagramText(QByteArray(5000, 'a')).size(), 4095);
    // The byte 0xff is not valid UTF-8 and decodes to the replacement character. The literal is
    // split because "b" is a hex digit and would otherwise be read as part of the \xff escape.
    QCOMPARE(ssdp::datagramText(QByteArray("a\xff" "b")), QStringLiteral("a\uFFFDb"));
}

// Known keywords match in any letter case, and their order counts: "Tizen Roku" gives Samsung TV.
// Without a keyword the name is the text before the first slash, so "Linux/5.10 UPnP/1.0 Foo/1"
// gives "Linux"; with no slash the whole string is used.
void TstCastMessages::deviceName_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("name");
    QTest::newRow("webos any case") << "Linux/3 UPnP/1.0 WEBOS/1" << "LG TV";
    QTest::newRow("tizen before roku") << "Tizen Roku" << "Samsung TV";
    QTest::newRow("sony") << "BRAVIA" << "Sony TV";
    QTest::newRow("fire") << "Fire OS" << "Fire TV";
    QTest::newRow("shield") << "NVIDIA SHIELD" << "NVIDIA Shield";
    QTest::newRow("philips") << "Philips" << "Philips TV";
    QTest::newRow("plex") << "Plex Media" << "Plex";
    QTest::newRow("other") << "Linux/5.10 UPnP/1.0 Foo/1" << "Linux";
    QTest::newRow("no slash") << "MyBox" << "MyBox";
    QTest::newRow("empty") << "" << "";
}

void TstCastMessages::deviceName()
{
    QFETCH(QString, server);
    QFETCH(QString, name);
    QCOMPARE(ssdp::deviceName(server), name);
}

// Rows pin the order of the rules. "Chromecast" in the name beats "TV" in the name, and that in
// turn beats the chromecast type: "My Chromecast TV" gets the mediabox icon even as dlna, while
// "Living Room TV" gets "tv" even as chromecast. "Fire" also goes ahead of "TV". The type matters
// once no keyword in the name matches.
void TstCastMessages::iconName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("icon");
    const int dl = int(CastDeviceType::dlna), cc = int(CastDeviceType::chromecast),
              ap = int(CastDeviceType::airplay), un = int(CastDeviceType::unknown);
    QTest::newRow("samsung tv") << "Samsung TV (192.0.2.2)" << dl << "tv";
    QTest::newRow("fire before tv") << "Fire TV" << dl << "rectangle.on.rectangle";
    QTest::newRow("shield") << "NVIDIA Shield" << dl << "server.rack";
    QTest::newRow("media device by type") << "Media Device (192.0.2.2)" << dl << "tv";
    QTest::newRow("chromecast name tv") << "Living Room TV" << cc << "tv";
    QTest::newRow("chromecast plain") << "Kitchen" << cc << "tv.and.mediabox";
    QTest::newRow("chromecast in name") << "My Chromecast TV" << dl << "tv.and.mediabox";
    QTest::newRow("airplay type") << "Den" << ap << "airplayvideo";
    QTest::newRow("xbox") << "XBOX" << un << "gamecontroller";
    QTest::newRow("kodi") << "Kodi" << dl << "play.rectangle";
    QTest::newRow("unknown") << "Box" << un << "rectangle.connected.to.line.below";
}

void TstCastMessages::iconName()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, icon);
    CastDevice d;
    d.name = name;
    d.type = CastDeviceType(type);
    QCOMPARE(d.iconName(), icon);
}

// A preferred location wins from second place in the list. Without a match the first location is
// returned, and with an empty list the device's url.
void TstCastMessages::bestLocation_data()
{
    QTest::addColumn<QStringList>("locations");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("best");
    QTest::newRow("9197 dmr second") << QStringList{"http://a:7676/x.xml", "http://a:9197/dmr"} << "" << "http://a:9197/dmr";
    QTest::newRow("1477 second") << QStringList{"http://a:80/x.xml", "http://a:1477/d.xml"} << "" << "http://a:1477/d.xml";
    QTest::newRow("dmr any case") << QStringList{"http://a:80/x.xml", "http://a:80/DMR.xml"} << "" << "http://a:80/DMR.xml";
    QTest::newRow("none matches") << QStringList{"http://a:80/x.xml"} << "" << "http://a:80/x.xml";
    QTest::newRow("no locations") << QStringList{} << "http://a/u.xml" << "http://a/u.xml";
}

void TstCastMessages::bestLocation()
{
    QFETCH(QStringList, locations);
    QFETCH(QString, url);
    QFETCH(QString, best);
    CastDevice d = dlna(QStringLiteral("x"), locations, url);
    QCOMPARE(d.bestLocation(), best);
}

// The path is trimmed, entities are decoded and a namespace prefix on the tags is ignored. The
// simple flag is true in the row where other elements stand between serviceType and controlURL,
// and false where controlURL follows directly or after white space alone.
void TstCastMessages::controlPath_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("simple");
    QTest::newRow("plain")
        << "<root><service><serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>\n  "
           "<controlURL> /upnp/control/AVTransport1 </controlURL></service></root>"
        << "/upnp/control/AVTransport1" << false;
    QTest::newRow("prefixed")
        << "<d:service><d:serviceType>urn:schemas-upnp-org:service:AVTransport:1</d:serviceType>"
           "<d:controlURL>/ctl/av</d:controlURL></d:service>"
        << "/ctl/av" << false;
    QTest::newRow("serviceId between")
        << "<service><serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>"
           "<serviceId>urn:upnp-org:serviceId:AVTransport</serviceId><SCPDURL>/s.xml</SCPDURL>"
           "<controlURL>/upnp/control/rendertransport1</controlURL></service>"
        << "/upnp/control/rendertransport1" << true;
    QTest::newRow("entity in path")
        << "<service><serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>"
           "<controlURL>/c?a=1&amp;b=2</controlURL></service>"
        << "/c?a=1&b=2" << false;
}

void TstCastMessages::controlPath()
{
    QFETCH(QString, xml);
    QFETCH(QString, path);
    QFETCH(bool, simple);
    avtransport::ControlPath found;
    QVERIFY(avtransport::findControlPath(xml, &found));
    QCOMPARE(found.path, path);
    QCOMPARE(found.simple, simple);
    // A service without the AVTransport type must not match, even though it has a controlURL. The
    // null pointer shows that the output is optional when nothing is found.
    QVERIFY(!avtransport::findControlPath(QStringLiteral("<root><service><controlURL>/x</controlURL></service></root>"), nullptr));
}

// Paths resolve by the usual URL rules: "ctl/av" against /dev/desc.xml gives /dev/ctl/av. A URL
// base or a full control URL may change the port but not the host. A foreign base is ignored in
// favour of the description's address, while a foreign or non-http control URL yields an empty
// result.
void TstCastMessages::controlUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("urlBase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute path on 9197")
        << "/upnp/control/AVTransport1" << "http://192.0.2.2:9197/dmr" << "" << "http://192.0.2.2:9197/upnp/control/AVTransport1";
    QTest::newRow("relative to the description")
        << "ctl/av" << "http://192.0.2.2:49152/dev/desc.xml" << "" << "http://192.0.2.2:49152/dev/ctl/av";
    QTest::newRow("url base same host")
        << "ctl/av" << "http://192.0.2.2:49152/desc.xml" << "http://192.0.2.2:8080/base/" << "http://192.0.2.2:8080/base/ctl/av";
    QTest::newRow("url base elsewhere ignored")
        << "/ctl" << "http://192.0.2.2:49152/desc.xml" << "http://198.51.100.1/" << "http://192.0.2.2:49152/ctl";
    QTest::newRow("full url same host") << "http://192.0.2.2:1234/ctl" << "http://192.0.2.2:49152/d.xml" << "" << "http://192.0.2.2:1234/ctl";
    QTest::newRow("full url other host") << "http://198.51.100.1/ctl" << "http://192.0.2.2:49152/d.xml" << "" << "";
    QTest::newRow("other scheme") << "file:///etc/passwd" << "http://192.0.2.2:49152/d.xml" << "" << "";
}

void TstCastMessages::controlUrl()
{
    QFETCH(QString, path);
    QFETCH(QString, description);
    QFETCH(QString, urlBase);
    QFETCH(QString, expected);
    // An empty QUrl turns into an empty string, so the refused rows can expect "".
    QCOMPARE(avtransport::resolveControlUrl(path, QUrl(description), urlBase).toString(), expected);
}

// When the port is a known one, host and port are kept and the path is replaced with
// /upnp/control/AVTransport1. The Samsung row has its match in second place, so the whole list is
// searched, not just the first entry.
void TstCastMessages::fallback_data()
{
    QTest::addColumn<QStringList>("locations");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("label");
    QTest::newRow("samsung") << QStringList{"http://192.0.2.2:7676/a", "http://192.0.2.2:9197/dmr"}
                             << "http://192.0.2.2:9197/upnp/control/AVTransport1" << "Samsung";
    QTest::newRow("lg 1037") << QStringList{"http://192.0.2.2:1037/"} << "http://192.0.2.2:1037/upnp/control/AVTransport1" << "LG";
    QTest::newRow("lg 1477") << QStringList{"http://192.0.2.2:1477/x"} << "http://192.0.2.2:1477/upnp/control/AVTransport1" << "LG 1477";
    QTest::newRow("none") << QStringList{"http://192.0.2.2:80/x"} << "" << "";
}

void TstCastMessages::fallback()
{
    QFETCH(QStringList, locations);
    QFETCH(QString, expected);
    QFETCH(QString, label);
    QString got;
    // This call also fills the label, so it has to run before the label is compared. In the "none"
    // row both stay empty.
    QCOMPARE(avtransport::fallbackControlUrl(dlna(QStringLiteral("x"), locations), &got), expected);
    QCOMPARE(got, label);
}

void TstCastMessages::transportState()
{
    QCOMPARE(avtransport::transportState(QStringLiteral("<a><CurrentTransportState>PLAYING</CurrentTransportState></a>")),
             QStringLiteral("PLAYING"));
    // A reply without the state element gives an empty string, not an error.
    QCOMPARE(avtransport::transportState(QStringLiteral("<a>nothing</a>")), QString());
}

void TstCastMessages::typeLabels()
{
    // Starts with a type other than the expected one, so the comparison below proves that the call
    // wrote its result.
    CastDeviceType t = CastDeviceType::airplay;
    QVERIFY(castDeviceTypeFromRawValue(QStringLiteral("DLNA/UPnP"), &t));
    QCOMPARE(t, CastDeviceType::dlna);
    // Raw values must match exactly; the lower-case word is refused.
    QVERIFY(!castDeviceTypeFromRawValue(QStringLiteral("chromecast"), &t));
    QCOMPARE(castDeviceTypeRawValue(CastDeviceType::unknown), QStringLiteral("Media Renderer"));
    QCOMPARE(DLNAError::soapError(500).errorDescription(), QStringLiteral("SOAP error: 500"));
}

QTEST_GUILESS_MAIN(TstCastMessages)
#include "tst_cast_messages.moc"

/*
 * Serves a device description and a SOAP control endpoint as routes on a FixtureServer, so a cast
 * runs over real HTTP against scripted answers. The public fields are read when a request arrives,
 * so a test can change the script in the middle of a cast. Each control request is logged by
 * action name before its answer is chosen, so failed and stalled requests count too. Both routes
 * capture this object, so it must stay alive and in place while the server handles requests.
 */
#pragma once

#include "support/FixtureServer.h"

#include <QStringList>

namespace kalvane::test {

// A UPnP renderer on the loopback fixture server: a device description and
// an AVTransport control point that records each action and answers as the
// test sets it up.
class FixtureRenderer
{
public:
    explicit FixtureRenderer(FixtureServer &server, const QString &controlPath = QStringLiteral("/upnp/control/AVTransport1"))
        : m_server(server), m_controlPath(controlPath)
    {
        m_server.route(QStringLiteral("/description.xml"), [this](const RecordedRequest &) {
            return Reply::text(description(), "text/xml");
        });
        m_server.route(controlPath, [this](const RecordedRequest &r) { return control(r); });
    }

    QString descriptionUrl() const { return m_server.baseUrl() + QStringLiteral("/description.xml"); }

    QByteArray description() const
    {
        // RenderingControl is listed first with a control URL this class doesn't route, so a
        // client has to match the URL to its service type. A null friendlyName drops the element,
        // while one of only blanks is still written.
        return "<?xml version=\"1.0\"?>\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
               "<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
            + (friendlyName.isNull() ? QByteArray() : "<friendlyName>" + friendlyName + "</friendlyName>")
            + "<serviceList>"
               "<service><serviceType>urn:schemas-upnp-org:service:RenderingControl:1</serviceType>"
               "<controlURL>/upnp/control/RenderingControl1</controlURL></service>"
               "<service><serviceType>urn:schemas-upnp-org:service:AVTransport:1</serviceType>\n"
               "<controlURL>" + m_controlPath.toUtf8() + "</controlURL></service>"
               "</serviceList></device></root>";
    }

    // The action of a SOAP request, from its SOAPAction header.
    static QString action(const RecordedRequest &r)
    {
        const QByteArray h = r.header("SOAPAction");
        // The quoted header "urn:schemas-upnp-org:service:AVTransport:1#Play" gives Play. Without
        // a '#', indexOf returns -1 and the whole header is kept, less its quotes.
        return QString::fromUtf8(h.mid(h.indexOf('#') + 1)).remove(QLatin1Char('"'));
    }

    Reply control(const RecordedRequest &r)
    {
        const QString a = action(r);
        actions << a;
        if (a == QLatin1String("SetAVTransportURI")) {
            setUriBody = r.body;
            if (setUriStatus != 200)
                return Reply::text("<fault/>", "text/xml", setUriStatus);
        }
        if (a == QLatin1String("Play") && stallPlay) {
            Reply stall;
            stall.stall = true;
            return stall;
        }
        // Checked before the normal answer, so a renderer that is gone stalls without using up any
        // of its states.
        if (a == QLatin1String("GetTransportInfo") && gone) {
            Reply stall;
            stall.stall = true;
            return stall;
        }
        if (a == QLatin1String("GetTransportInfo")) {
            // With TRANSITIONING and PLAYING queued, the first poll takes TRANSITIONING and each
            // later one gets PLAYING, which stays in the list. An empty list answers
            // TRANSITIONING.
            const QString state = states.isEmpty() ? QStringLiteral("TRANSITIONING")
                                  : states.size() == 1 ? states.first() : states.takeFirst();
            return Reply::text("<s:Envelope><s:Body><u:GetTransportInfoResponse><CurrentTransportState>"
                                   + state.toUtf8() + "</CurrentTransportState></u:GetTransportInfoResponse></s:Body></s:Envelope>",
                               "text/xml");
        }
        return Reply::text("<ok/>", "text/xml");
    }

    int count(const QString &action) const { return int(actions.count(action)); }

    QStringList actions;
    QStringList states;     // answered in turn; the last one repeats
    int setUriStatus = 200;
    bool stallPlay = false;
    bool gone = false;          // state requests get no answer
    QByteArray friendlyName;    // none: the description has no friendlyName
    QByteArray setUriBody;

private:
    FixtureServer &m_server;
    QString m_controlPath;
};

} // namespace kalvane::test

/*
 * Searches the network for renderers over UDP and emits deviceFound for each reply that
 * ssdp::parseResponse accepts. start() opens the socket and schedules the bursts, sendBurst()
 * writes one request per target, and readPending() drains the replies. They share m_socket, where
 * null means no scan is running; start() calls stop() first, so scans never overlap.
 */
#include "cast/SsdpDiscovery.h"

#include "cast/SsdpMessages.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

Q_LOGGING_CATEGORY(lcSsdp, "kalvane.cast.ssdp", QtWarningMsg)

namespace kalvane {

SsdpDiscovery::SsdpDiscovery(QObject *parent) : SsdpDiscovery(Options{}, parent) {}

SsdpDiscovery::SsdpDiscovery(Options options, QObject *parent) : QObject(parent), m_options(std::move(options)) {}

SsdpDiscovery::~SsdpDiscovery() { stop(); }

quint16 SsdpDiscovery::localPort() const { return m_socket ? m_socket->localPort() : 0; }

bool SsdpDiscovery::start()
{
    stop();
    auto *socket = new QUdpSocket(this);
    // Port 0 lets the system pick a free port, which localPort() then reports.
    if (!socket->bind(QHostAddress::AnyIPv4, 0)) {
        qCDebug(lcSsdp).noquote() << "❌ Failed to bind socket:" << socket->error();
        delete socket;
        return false;
    }
    m_socket = socket;
    connect(socket, &QUdpSocket::readyRead, this, &SsdpDiscovery::readPending);
    // Timers are children of the socket: closing the scan drops its bursts.
    for (int delay : m_options.burstDelaysMs) {
        if (delay <= 0) {
            sendBurst();
            continue;
        }
        // A delay of 3000 with a time scale of 0.1 fires after 300 ms.
        QTimer::singleShot(int(delay * m_options.timeScale), socket, [this] { sendBurst(); });
    }
    return true;
}

void SsdpDiscovery::stop()
{
    if (m_socket) {
        QUdpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->close();
        // Deletion is deferred because a deviceFound handler may call stop() while this socket's
        // own readyRead is being delivered.
        socket->deleteLater();
    }
}

void SsdpDiscovery::sendBurst()
{
    if (!m_socket)
        return;
    for (const QString &target : ssdp::searchTargets()) {
        const QByteArray request = ssdp::mSearchRequest(target);
        if (m_socket->writeDatagram(request, m_options.group, m_options.port) == request.size())
            ++m_sent;
    }
}

void SsdpDiscovery::readPending()
{
    // m_socket is tested on every pass, since a deviceFound handler may have stopped the scan.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(ssdp::kMaxDatagram);
        if (datagram.data().isEmpty())
            continue;
        const auto finding = ssdp::parseResponse(ssdp::datagramText(datagram.data()), datagram.senderAddress());
        if (finding)
            emit deviceFound(finding->id, finding->location, finding->name);
    }
}

} // namespace kalvane

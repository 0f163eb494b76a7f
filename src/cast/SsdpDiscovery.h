#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <QUdpSocket>

namespace kalvane {

// Finds UPnP/DLNA renderers: one UDP socket per scan, bound to AnyIPv4:0 on
// the main thread, M-SEARCH bursts at 0, 1, 3 and 6 s (four targets each),
// and every reply judged as it arrives. The socket closes with stop().
class SsdpDiscovery : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Where the requests go. Tests aim this at a loopback responder.
        QHostAddress group = QHostAddress(QStringLiteral("239.255.255.250"));
        quint16 port = 1900;
        QList<int> burstDelaysMs = {0, 1000, 3000, 6000};
        double timeScale = 1.0; // shortens the burst delays in tests
    };

    explicit SsdpDiscovery(QObject *parent = nullptr);
    explicit SsdpDiscovery(Options options, QObject *parent = nullptr);
    ~SsdpDiscovery() override;

    const Options &options() const { return m_options; }

    // Opens a new socket and sends the first burst. Returns false when the
    // socket could not be bound (the scan then goes on without SSDP).
    bool start();
    // Closes the socket; later replies are never read.
    void stop();
    bool isRunning() const { return m_socket != nullptr; }
    // The local port of the open socket (0 when none).
    quint16 localPort() const;
    int datagramsSent() const { return m_sent; }

signals:
    void deviceFound(const QString &id, const QString &location, const QString &name);

private:
    void sendBurst();
    void readPending();

    Options m_options;
    QPointer<QUdpSocket> m_socket;
    int m_sent = 0;
};

} // namespace kalvane

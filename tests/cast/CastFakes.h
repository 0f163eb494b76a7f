#pragma once

#include "cast/RendererDiscovery.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace kalvane::test {

// Renderer discovery driven by the test: it reports what the test says and
// records which holds came back.
class FakeRendererDiscovery : public RendererDiscovery
{
    Q_OBJECT
    Q_PROPERTY(int starts MEMBER starts)
public:
    // For QML tests: a renderer with a fresh item.
    Q_INVOKABLE void addNamed(const QString &name)
    {
        add(reinterpret_cast<void *>(quintptr(0x5000 + ++m_next)), name);
    }
    int start() override { ++starts; running = true; return 1; }
    void stop() override { if (running) ++stops; running = false; }
    void releaseItem(void *item) override { released << item; }

    void add(void *item, const QString &name) { emit rendererAdded(item, name); }
    void remove(void *item, const QString &name) { emit rendererRemoved(item, name); }

    int starts = 0;
    int stops = 0;
    bool running = false;
    QList<void *> released;

private:
    int m_next = 0;
};

class FakeSink : public CastRendererSink
{
public:
    void setRenderer(void *item) override { renderers << item; }
    void refreshDrawable() override { ++refreshes; }
    QList<void *> renderers;
    int refreshes = 0;
};

// An SSDP responder on loopback: records every M-SEARCH and answers each
// with the canned replies, from its own address.
class LoopbackResponder : public QObject
{
    Q_OBJECT
public:
    LoopbackResponder()
    {
        socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                received << d.data();
                for (const QByteArray &reply : std::as_const(replies))
                    socket.writeDatagram(reply, d.senderAddress(), d.senderPort());
                lastSenderPort = d.senderPort();
            }
        });
    }
    quint16 port() const { return socket.localPort(); }

    QUdpSocket socket;
    QList<QByteArray> received;
    QList<QByteArray> replies;
    quint16 lastSenderPort = 0;
};

} // namespace kalvane::test

#pragma once

#include "support/FixtureServer.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

namespace kalvane::bench {

// A loopback fixture server on a thread of its own, as a remote server would
// not share our event loop: writing its replies costs the app's main thread
// nothing. Routes are set through configure(), which runs on that thread;
// handlers run there too.
class ServerThread
{
public:
    ServerThread()
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        configure([this](kalvane::test::FixtureServer &) {});
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(&m_anchor, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    // Runs `setup` on the server's thread and waits for it; the first call
    // (from the constructor) starts listening.
    void configure(const std::function<void(kalvane::test::FixtureServer &)> &setup)
    {
        QMetaObject::invokeMethod(
            &m_anchor,
            [this, &setup] {
                if (!m_server) {
                    m_server = std::make_unique<kalvane::test::FixtureServer>();
                    m_listening = m_server->listen();
                    m_base = m_server->baseUrl();
                }
                setup(*m_server);
            },
            Qt::BlockingQueuedConnection);
    }

    bool listening() const { return m_listening; }
    QString baseUrl() const { return m_base; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<kalvane::test::FixtureServer> m_server;
    bool m_listening = false;
    QString m_base;
};

} // namespace kalvane::bench

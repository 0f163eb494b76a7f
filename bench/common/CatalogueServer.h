#pragma once

#include "common/XtreamCatalogue.h"
#include "support/FixtureServer.h"

#include <QObject>
#include <QThread>
#include <memory>

namespace kalvane::bench {

// Serves a catalogue from a thread of its own, as a remote server would not
// share our event loop.
class CatalogueServer
{
public:
    // keep: every body stays to be asked again. once: each list body (over
    // 64 KiB) is handed out at the first request and then forgotten, as a
    // remote server's memory is no part of the client's; the caller may then
    // drop its catalogue, so that the process's figures count the client.
    enum class Serving { keep, once };

    explicit CatalogueServer(const Catalogue *catalogue, Serving serving = Serving::keep)
        : m_serving(serving), m_remaining(catalogue->bodies)
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                m_server = std::make_unique<kalvane::test::FixtureServer>();
                m_listening = m_server->listen();
                m_server->route(QStringLiteral("/player_api.php"), [this](const kalvane::test::RecordedRequest &r) {
                    const QString action = r.queryValue(QStringLiteral("action"));
                    if (m_serving == Serving::once && m_remaining.value(action).size() > 64 * 1024)
                        return kalvane::test::Reply::json(m_remaining.take(action));
                    return kalvane::test::Reply::json(m_remaining.value(action, "[]"));
                });
                m_base = m_server->baseUrl();
            },
            Qt::BlockingQueuedConnection);
    }
    ~CatalogueServer()
    {
        QMetaObject::invokeMethod(&m_anchor, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool listening() const { return m_listening; }
    QString baseUrl() const { return m_base; }

private:
    Serving m_serving;
    QHash<QString, QByteArray> m_remaining; // used on the server's thread only
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<kalvane::test::FixtureServer> m_server;
    bool m_listening = false;
    QString m_base;
};

} // namespace kalvane::bench

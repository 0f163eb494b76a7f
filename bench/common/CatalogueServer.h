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
    explicit CatalogueServer(const Catalogue *catalogue) : m_catalogue(catalogue)
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                m_server = std::make_unique<kalvane::test::FixtureServer>();
                m_listening = m_server->listen();
                const Catalogue *c = m_catalogue;
                m_server->route(QStringLiteral("/player_api.php"), [c](const kalvane::test::RecordedRequest &r) {
                    return kalvane::test::Reply::json(c->bodies.value(r.queryValue(QStringLiteral("action")), "[]"));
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
    const Catalogue *m_catalogue;
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<kalvane::test::FixtureServer> m_server;
    bool m_listening = false;
    QString m_base;
};

} // namespace kalvane::bench

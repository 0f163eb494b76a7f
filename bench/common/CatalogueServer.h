#pragma once

#include "common/ServerThread.h"
#include "common/XtreamCatalogue.h"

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
        m_server.configure([this](kalvane::test::FixtureServer &server) {
            server.route(QStringLiteral("/player_api.php"), [this](const kalvane::test::RecordedRequest &r) {
                const QString action = r.queryValue(QStringLiteral("action"));
                if (m_serving == Serving::once && m_remaining.value(action).size() > 64 * 1024)
                    return kalvane::test::Reply::json(m_remaining.take(action));
                return kalvane::test::Reply::json(m_remaining.value(action, "[]"));
            });
        });
    }

    bool listening() const { return m_server.listening(); }
    QString baseUrl() const { return m_server.baseUrl(); }

private:
    Serving m_serving;
    QHash<QString, QByteArray> m_remaining; // used on the server's thread only
    ServerThread m_server;
};

} // namespace kalvane::bench

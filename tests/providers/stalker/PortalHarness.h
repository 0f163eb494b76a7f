/*
 * Gives the Stalker tests a client wired to a fake portal, and turns what it sent or threw into
 * values that compare directly. A test scripts replies on the harness's portal, awaits a client
 * call and then looks at the recorded requests. The two frame helpers return lists of the same
 * shape, so one comparison covers names, values and order.
 */
#pragma once

#include "providers/stalker/StalkerAPI.h"
#include "support/FakeClock.h"
#include "support/FakePortal.h"
#include "support/TestUtil.h"

#include <QNetworkAccessManager>
#include <QtTest/QTest>
#include <functional>

namespace kalvane::test {

inline const QString testMac = QStringLiteral("00:1A:79:AB:CD:EF");

// A fake portal, a clock that stands still and a client pointed at both.
struct PortalHarness
{
    FakePortal portal;
    FakeClock clock;
    QNetworkAccessManager network;
    // Declared last because it holds pointers to network and clock: members are destroyed in
    // reverse order, so the client goes first.
    StalkerAPI api{&network, &clock};

    PortalHarness()
    {
        if (!portal.listen())
            qFatal("fake portal did not start");
        api.setPagePause(std::chrono::milliseconds(0));
    }

    void signIn(const QString &mac = testMac)
    {
        await(api.authenticate(mac, portal.url(), false));
        // Forgets the sign-in traffic, so later counts and request index 0 refer to the test's own
        // calls.
        portal.server().clearRequests();
    }
};

// Our request-frame headers as sent, in order, other headers left out.
inline QList<QPair<QByteArray, QByteArray>> frameHeaders(const RecordedRequest &r)
{
    static const QList<QByteArray> names = {"User-Agent", "X-Requested-With", "X-User-MAC", "X-User-Agent",
                                            "Authorization", "Cookie"};
    QList<QPair<QByteArray, QByteArray>> out;
    // The outer loop runs over the sent headers, so their real order is kept. X-User-Agent is
    // looked for although expectedFrame never lists it, so sending it breaks the comparison.
    for (const auto &h : r.headers)
        for (const auto &n : names)
            if (h.first.compare(n, Qt::CaseInsensitive) == 0)
                out.append({n, h.second});
    return out;
}

inline QList<QPair<QByteArray, QByteArray>> expectedFrame(const QByteArray &mac, const QByteArray &token = QByteArray(),
                                                          bool withToken = true)
{
    QList<QPair<QByteArray, QByteArray>> out{
        {"User-Agent", "Mozilla/5.0"},
        {"X-Requested-With", "XMLHttpRequest"},
        {"X-User-MAC", mac},
    };
    // An empty token still gives an Authorization header; only withToken = false leaves it out.
    if (withToken)
        out.append({"Authorization", "Bearer " + token});
    out.append({"Cookie", "mac=" + mac + "; stb_lang=en; timezone=Europe%2FZagreb"});
    return out;
}

// The kind of StalkerAPIError a task throws; fails the test for anything else.
template<typename T>
std::optional<StalkerAPIError::Kind> errorOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const StalkerAPIError &e) {
        return e.kind();
    }
    // A task that ends without throwing gives nullopt, which equals no Kind.
    return std::nullopt;
}

} // namespace kalvane::test

/*
 * Makes guide data for tests and loads it into a real EPGService. Small builders supply channels,
 * programmes and Zagreb times, and xmltv() turns a list of entries into a document.
 * GuideServiceEnv::load() serves that document from a loopback server and waits while the service
 * fetches it. RecordingPlayer takes the player's place and keeps the calls it gets, and language()
 * installs the shared translation tables, which are global state.
 */
#pragma once

#include "app/LanguageManager.h"
#include "model/Channel.h"
#include "providers/xmltv/EPGService.h"
#include "support/FakeClock.h"
#include "support/FixtureServer.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"
#include "ui/guide/GuidePlayer.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace kalvane::test {

inline const QTimeZone &zagreb()
{
    static const QTimeZone z("Europe/Zagreb");
    return z;
}

// A wall-clock time in Zagreb.
inline QDateTime zg(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    // The offset follows the season: 20:00 is 18:00 UTC in July and 19:00 UTC in January.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), zagreb());
}

// Each call makes a new random id, so two channels of the same name stay distinct, while the
// stream id is the same for all of them. Without an epgId the channel carries no guide id.
inline Channel channel(const QString &name, const std::optional<QString> &epgId = std::nullopt,
                       const QString &category = QStringLiteral("News"), bool catchup = false,
                       std::optional<qint64> days = std::nullopt)
{
    Channel c;
    c.id = QUuid::createUuid();
    c.name = name;
    c.epgId = epgId;
    c.category = category;
    c.catchupSupported = catchup;
    c.catchupDays = days;
    c.streamId = QStringLiteral("101");
    return c;
}

inline EPGProgram program(const QDateTime &start, const QDateTime &end, const QString &title = QStringLiteral("P"))
{
    EPGProgram p;
    p.id = QUuid::createUuid();
    p.title = title;
    // Stored in UTC; the instant stays the same whatever zone the caller used.
    p.start = start.toUTC();
    p.end = end.toUTC();
    return p;
}

struct GuideEntry
{
    // The channel is the id from the first half of a pair given to xmltv(), not the display name.
    // Description and category may be left empty.
    GuideEntry(QString c, QString t, QDateTime s, QDateTime e, QString d = {}, QString cat = {})
        : channel(std::move(c)), title(std::move(t)), start(std::move(s)), end(std::move(e)),
          description(std::move(d)), category(std::move(cat)) {}
    QString channel;
    QString title;
    QDateTime start, end;
    QString description;
    QString category;
};

inline QByteArray xmltv(const QList<QPair<QString, QString>> &channels, const QList<GuideEntry> &entries)
{
    // Escapes quotes as well as angle brackets and ampersands, so the result fits both attributes
    // and element text.
    auto esc = [](const QString &s) { return s.toHtmlEscaped().toUtf8(); };
    // Converts to UTC first so that the fixed +0000 is true: 20:00 in Zagreb in July is written as
    // 180000 +0000.
    auto stamp = [](const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toUtf8() + " +0000"; };
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (const auto &c : channels)
        out += "<channel id=\"" + esc(c.first) + "\"><display-name>" + esc(c.second) + "</display-name></channel>\n";
    for (const GuideEntry &e : entries) {
        out += "<programme start=\"" + stamp(e.start) + "\" stop=\"" + stamp(e.end) + "\" channel=\"" + esc(e.channel)
            + "\"><title>" + esc(e.title) + "</title>";
        // An empty description or category leaves its element out altogether, rather than writing
        // an empty one.
        if (!e.description.isEmpty())
            out += "<desc>" + esc(e.description) + "</desc>";
        if (!e.category.isEmpty())
            out += "<category>" + esc(e.category) + "</category>";
        out += "</programme>\n";
    }
    out += "</tv>\n";
    return out;
}

// A guide service loaded from a document on a loopback server.
struct GuideServiceEnv
{
    FixtureServer server;
    TempStores stores;
    QTemporaryDir cache;
    FakeClock clock;
    // Declared last because it is built from the stores, the clock and the cache path, and is
    // destroyed before them.
    EPGService service;

    explicit GuideServiceEnv(const QDateTime &now = QDateTime::currentDateTimeUtc())
        : clock(now), service(stores.settings.get(), &clock, cache.path())
    {
        if (!server.listen())
            qFatal("fixture server did not start");
        service.setTimeouts(2000, 5000);
    }

    void load(const QByteArray &document, bool force = true)
    {
        // The route is set before the service asks for the document, and the call returns once the
        // load has ended, so tests can query the service straight away.
        server.route(QStringLiteral("/xmltv.php"), Reply::text(document, "application/xml"));
        test::await(service.loadEPG(QStringLiteral("u"), QStringLiteral("p"), server.baseUrl(), force));
    }
};

// Records what the guide asked the player to do.
struct RecordingPlayer final : GuidePlayer
{
    // Calls are kept in order within each list, but the order between live and catch-up calls is
    // not recorded.
    QList<Channel> live;
    QList<QPair<Channel, EPGProgram>> catchups;
    void playChannel(const Channel &c) override { live.append(c); }
    void playCatchup(const Channel &c, const EPGProgram &p) override { catchups.append({c, p}); }
};

// English or Croatian tables for the duration of a test.
inline std::unique_ptr<LanguageManager> language(const QString &code)
{
    // The shared pointer does not own the tables, so the caller has to hold the returned object as
    // long as texts are looked up.
    auto lang = std::make_unique<LanguageManager>();
    lang->setLanguage(code);
    LanguageManager::setShared(lang.get());
    return lang;
}

} // namespace kalvane::test

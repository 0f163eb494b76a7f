/*
 * Exercises the view models of the server screens: the add and edit sheets, the start screen with
 * its cards, and the welcome guide, plus the pure rules for card order and expiry. The rule tests
 * pass hand-made records and a fixed time to plain functions. The model tests build a
 * ServerTestEnv, script what its HTTP provider answers, drive a model the way a screen would,
 * await the returned task, then compare the model's texts with what the server list now holds.
 * Delays are static defaults shortened once before the first test, and the timed waits further
 * down are sized to those values.
 */
#include "ServerTestEnv.h"
#include "sources/SourceManager.h"

#include "app/LanguageManager.h"
#include "providers/http/UrlHelpers.h"
#include "support/TestUtil.h"
#include "ui/servers/AddServerModel.h"
#include "ui/servers/EditServerModel.h"
#include "ui/servers/ServerCards.h"
#include "ui/servers/ServerSelectionModel.h"
#include "ui/servers/WelcomeGuideModel.h"
#include "ui/sidebar/ExpiryBadgeInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The id is random, so two records with the same name are still different servers. The host lies
// under the reserved .invalid domain, which never resolves, so a record whose address was not
// replaced cannot reach a real server. A lastConnectedSecs of 0 gives a valid date in 1970, not an
// absent one.
Server record(const QString &name, bool available, bool connected, qint64 lastConnectedSecs,
              ServerType type = ServerType::xtream)
{
    Server s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.type = type;
    s.url = QStringLiteral("http://example.invalid");
    s.isAvailable = available;
    s.isConnected = connected;
    s.lastConnected = QDateTime::fromSecsSinceEpoch(lastConnectedSecs, Qt::UTC);
    return s;
}

// Order tests compare names because the ids are random and cannot be written down as expected
// values.
QStringList names(const QList<Server> &list)
{
    QStringList out;
    for (const Server &s : list)
        out << s.name;
    return out;
}

// A fixed noon keeps the expiry rows independent of the day the tests run. It also leaves room on
// both sides: five hours earlier is 07:00 on the same day, while 30 hours earlier is 06:00 on 28
// February.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// The offset is signed and counted from kNow, so a negative value gives a date already past. The
// rules must be called with kNow as well, or the offsets lose their meaning.
Server expiring(const QString &name, ServerType type, qint64 secondsFromNow, bool trial = false)
{
    Server s = record(name, true, false, 0, type);
    s.expiryDate = kNow.addSecs(secondsFromNow);
    s.isTrial = trial;
    return s;
}

// Runs the event loop between checks, because replies and timers on this thread make no progress
// otherwise. The 20 ms cap one round of event handling and are not a pause. The condition is
// evaluated once more at the end, so one that came true in the last round still counts.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Both helpers look the key up when they are called, so the expected text follows the language set
// at that moment. F also fills in the arguments.
QString L(const char *key) { return LanguageManager::shared()->localized(QString::fromLatin1(key)); }
QString F(const char *key, const QVariantList &args) { return LanguageManager::shared()->format(QString::fromLatin1(key), args); }

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to get the rows
// of its namesake. Tests that need servers make their own environment, but the language and the
// default delays are process-wide, so a test that changes one has to put it back.
class TestServerViewModels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These defaults must be set before a model is constructed. The scale multiplies the start
        // screen's delays: a message that clears after 600 ms at 0.2 clears after 150 ms at 0.05.
        // The two sheets close 60 ms after a success.
        ServerSelectionModel::setDefaultTimeScale(0.05);
        AddServerModel::setDefaultCloseDelayMs(60);
        EditServerModel::setDefaultCloseDelayMs(60);
    }

    // ---- pure rules ----

    void displayedOrder_data()
    {
        QTest::addColumn<QList<Server>>("stored");
        QTest::addColumn<bool>("onlyAvailable");
        QTest::addColumn<QStringList>("expected");

        // The dates work against the expected order: "off" has the newest one (900) and still
        // comes last, "conn" the oldest (50) and still comes first. The date decides only between
        // "new" (500) and "old" (100).
        QTest::newRow("available first, then connected, then recent")
            << QList<Server>{record("off", false, false, 900), record("old", true, false, 100),
                             record("new", true, false, 500), record("conn", true, true, 50)}
            << false << QStringList{"conn", "new", "old", "off"};
        // All three records are equal in every sort key, so a sort that is not stable could swap
        // them.
        QTest::newRow("ties keep stored order")
            << QList<Server>{record("a", true, false, 100), record("b", true, false, 100), record("c", true, false, 100)}
            << false << QStringList{"a", "b", "c"};
        // "dead-conn" wins on both later keys, being connected and newer (999 against 1), and
        // still loses because availability is compared first.
        QTest::newRow("connected but unavailable after every available one")
            << QList<Server>{record("dead-conn", false, true, 999), record("x", true, false, 1)}
            << false << QStringList{"x", "dead-conn"};
        QTest::newRow("filter keeps only available")
            << QList<Server>{record("off", false, false, 1), record("on", true, false, 1)}
            << true << QStringList{"on"};
        // The result is an empty list; the filter does not fall back to showing everything.
        QTest::newRow("filter with nothing available")
            << QList<Server>{record("off", false, false, 1)} << true << QStringList{};
    }
    void displayedOrder()
    {
        QFETCH(QList<Server>, stored);
        QFETCH(bool, onlyAvailable);
        QFETCH(QStringList, expected);
        QCOMPARE(names(servercards::displayed(stored, onlyAvailable)), expected);
    }

    void expiryBanner_data()
    {
        // An empty kind means that no banner is shown. The names column holds the joined list that
        // goes into the banner text.
        QTest::addColumn<QList<Server>>("stored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("names");
        const qint64 h = 3600, d = 86400;

        // X alone, three days ahead, would give a "soon" banner. One expired server switches the
        // whole banner to "expired", and then only the expired names are listed.
        QTest::newRow("expired wins and may be any kind")
            << QList<Server>{expiring("X", ServerType::xtream, 3 * d), expiring("M", ServerType::m3u, -2 * d)}
            << "expired" << "M";
        // The date is already past, but it falls at 07:00 on the day of kNow, so the server is
        // still announced as running out and not as expired.
        QTest::newRow("five hours past counts as today")
            << QList<Server>{expiring("X", ServerType::xtream, -5 * h)} << "soon" << "X";
        // Both dates are 25 hours ahead, well inside the warning period, so the server type alone
        // keeps the banner away.
        QTest::newRow("only Xtream warns ahead")
            << QList<Server>{expiring("S", ServerType::stalker, d + h), expiring("M", ServerType::m3u, d + h)} << "" << "";
        // Together with the next row this fixes the limit: exactly eight days is outside, seven
        // days and 23 hours is inside. A started day is therefore not rounded up.
        QTest::newRow("eight days is fine") << QList<Server>{expiring("X", ServerType::xtream, 8 * d)} << "" << "";
        QTest::newRow("seven days 23 hours warns")
            << QList<Server>{expiring("X", ServerType::xtream, 7 * d + 23 * h)} << "soon" << "X";
        // The record without an expiry date is skipped, and the names are not sorted
        // alphabetically, which would give "A, B".
        QTest::newRow("several in stored order")
            << QList<Server>{expiring("B", ServerType::xtream, 2 * d), record("none", true, false, 0),
                             expiring("A", ServerType::xtream, 3 * d)}
            << "soon" << "B, A";
    }
    void expiryBanner()
    {
        QFETCH(QList<Server>, stored);
        QFETCH(QString, kind);
        // This local variable hides the helper function names() for the rest of the test.
        QFETCH(QString, names);
        const auto banner = servercards::expiryBanner(stored, kNow);
        QCOMPARE(banner.kind, kind);
        // With an empty kind there is no text key to compare against, so the text is checked only
        // when a banner is due.
        if (!kind.isEmpty())
            QCOMPARE(banner.text, F(kind == "expired" ? "expiry.expired" : "expiry.soon", {names}));
    }

    void expiryBadge_data()
    {
        // In rows that expect no badge, the level and trial values are placeholders, since the
        // test returns before it reads them.
        QTest::addColumn<Server>("server");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("trial");
        const qint64 h = 3600, d = 86400;

        QTest::newRow("stalker never") << expiring("S", ServerType::stalker, 3 * d) << false << "" << false;
        // A trial flag without an expiry date is not enough to make the badge appear.
        Server noDate = record("X", true, false, 0);
        noDate.isTrial = true;
        QTest::newRow("xtream without date") << noDate << false << "" << false;
        QTest::newRow("today") << expiring("X", ServerType::xtream, 5 * h) << true << "soon" << false;
        // This row and the next enclose the same limit the banner uses: seven days and an hour is
        // "soon", eight days and an hour is "ok". Unlike the banner, the badge stays visible
        // beyond the limit.
        QTest::newRow("seven days") << expiring("X", ServerType::xtream, 7 * d + h) << true << "soon" << false;
        QTest::newRow("eight days") << expiring("X", ServerType::xtream, 8 * d + h) << true << "ok" << false;
        // 30 hours before kNow is 06:00 on the previous day, so this one really counts as expired.
        QTest::newRow("yesterday") << expiring("X", ServerType::xtream, -30 * h) << true << "expired" << false;
        // The trial mark is independent of the level: 20 days ahead is "ok" and still flagged as a
        // trial.
        QTest::newRow("trial") << expiring("X", ServerType::xtream, 20 * d, true) << true << "ok" << true;
    }
    void expiryBadge()
    {
        QFETCH(Server, server);
        QFETCH(bool, visible);
        QFETCH(QString, level);
        QFETCH(bool, trial);
        const ExpiryBadgeInfo info = ExpiryBadgeInfo::forServer(server, kNow);
        QCOMPARE(info.visible, visible);
        // The remaining fields are not specified for a hidden badge, so nothing more is compared.
        if (!visible)
            return;
        QCOMPARE(info.level, level);
        QCOMPARE(info.isTrial, trial);
        // The badge has to show the same text the server itself gives for this time. For an
        // expired server the last check also pins it to the short wording.
        QCOMPARE(info.text, server.expiryText(kNow).value_or(QString()));
        QVERIFY(!info.dateLine.isEmpty());
        if (level == "expired")
            QCOMPARE(info.text, L("expiry.expired_short"));
    }

    void cardAddressAndStatus()
    {
        // A Stalker card shows the portal address and a playlist card the playlist address. The
        // plain url is what remains when no portal address is set, as in the first check.
        Server stalker = record("S", true, false, 0, ServerType::stalker);
        QCOMPARE(servercards::address(stalker), stalker.url);
        stalker.portalURL = QStringLiteral("http://portal.example/c/");
        QCOMPARE(servercards::address(stalker), *stalker.portalURL);
        Server m3u = record("M", false, true, 0, ServerType::m3u);
        m3u.m3uURL = QStringLiteral("http://lists.example/a.m3u");
        QCOMPARE(servercards::address(m3u), *m3u.m3uURL);
        // Playlist addresses often carry the login in the query. The card text must not contain
        // that password, whatever else of the address it keeps.
        m3u.m3uURL = QStringLiteral("http://lists.example/get.php?username=bob&password=hunter2");
        QVERIFY(!servercards::address(m3u).contains(QStringLiteral("hunter2")));
        QCOMPARE(servercards::status(m3u), QStringLiteral("connected")); // connected wins over unavailable
        QCOMPARE(servercards::status(record("o", false, false, 0)), QStringLiteral("offline"));
        // Stored as available, but the password must be entered again first.
        QCOMPARE(servercards::status(record("a", true, false, 0), ProbeResult{ProbeResult::Kind::passwordNotKept}),
                 QStringLiteral("offline"));
        // A time of 0 stands for a server that was never tested and gives no text, not an age
        // counted from 1970.
        QVERIFY(servercards::lastTestedText(0, kNow).isEmpty());
        // 2 * 3600 seconds before kNow gives "hours" with the count 2.
        QCOMPARE(servercards::lastTestedText(kNow.toSecsSinceEpoch() - 2 * 3600, kNow), F("reltime.hours", {2}));
    }

    // ---- add sheet ----

    void addServer_data()
    {
        // The answer column selects how the provider is set up, and why is the part of the text
        // key after "probe.". A server is stored in all these rows; what differs is its
        // availability and the tone of the banner.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer"); // "ok", "401", "none", "auth0", "html"
        QTest::addColumn<bool>("storedAvailable");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("why"); // the probe text the banner adds, empty on success

        QTest::newRow("xtream answers") << "xtream" << "ok" << true << "success" << "";
        QTest::newRow("xtream answers 401") << "xtream" << "401" << false << "warning" << "http_error";
        QTest::newRow("xtream refuses the login") << "xtream" << "auth0" << false << "warning" << "refused";
        // The same web page gives a different reason for each kind: an Xtream server is expected
        // to send an account answer, a playlist address a playlist.
        QTest::newRow("xtream web page") << "xtream" << "html" << false << "warning" << "not_xtream";
        QTest::newRow("m3u answers") << "m3u" << "ok" << true << "success" << "";
        QTest::newRow("m3u web page") << "m3u" << "html" << false << "warning" << "not_playlist";
        QTest::newRow("m3u nobody listening") << "m3u" << "none" << false << "warning" << "no_answer";
    }
    void addServer()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(bool, storedAvailable);
        QFETCH(QString, tone);
        QFETCH(QString, why);

        ServerTestEnv env;
        env.xtreamStatus = answer == "401" ? 401 : 200;
        // The status stays 200 here, so the refusal can be told only from the body.
        if (answer == "auth0")
            env.xtreamBody = R"({"user_info":{"auth":0}})";
        const QByteArray page = "<!DOCTYPE html><html><head><title>Router login</title></head></html>";
        // The page is put on both addresses, so whichever kind the row adds will receive it.
        if (answer == "html") {
            env.xtreamBody = page;
            env.provider.route(QStringLiteral("/playlist.m3u"), Reply::html(page));
        }
        const QString base = answer == "none" ? ServerTestEnv::deadAddress() : env.base();
        const QString typed = QStringLiteral("  ") + base.mid(7) + (kind == "m3u" ? "/playlist.m3u" : "") + "\t";

        AddServerModel model(env.servers(), env.root->clock());
        // The spy is attached before anything runs. Its wait() near the end counts only a signal
        // that arrives during the wait, so little time may pass between the end of the add and
        // that call.
        QSignalSpy finished(&model, &AddServerModel::finished);
        QVERIFY(!model.showDefaultToggle()); // first server: no toggle, stored as default
        QVERIFY(model.name().isEmpty());
        // For a playlist the switch of type fills in a default name, which the test relies on. For
        // Xtream the name is still empty, so the test types one.
        model.setServerType(kind); // Xtream is the kind a new sheet starts with
        if (kind == "xtream")
            model.setName("Xtream Server");
        else
            QCOMPARE(model.name(), QStringLiteral("M3U Server"));
        model.setUrl(typed);
        // An Xtream form with an address but no login is incomplete. The password contains "@" and
        // "/", which have a meaning of their own inside a URL.
        if (kind == "xtream") {
            QVERIFY(!model.isFormValid());
            model.setUsername("user");
            model.setPassword("p@ss/word");
        }
        QVERIFY(model.isFormValid());
        // Awaiting the task, instead of calling add(), guarantees that probe and save are over
        // before the list is read.
        await(model.addTask());

        // The server is stored even when the probe failed; a bad answer does not refuse the add.
        QCOMPARE(env.servers()->servers().size(), 1);
        const Server stored = env.servers()->servers().first();
        QCOMPARE(stored.url, base + (kind == "m3u" ? "/playlist.m3u" : ""));
        // A playlist keeps its address in both fields, and they have to agree.
        if (kind == "m3u")
            QCOMPARE(stored.m3uURL.value_or(QString()), stored.url);
        QVERIFY(stored.isDefault);
        QCOMPARE(stored.isAvailable, storedAvailable);
        // A failed probe is not reported as an error. The sheet shows its success banner in the
        // warning tone, because the server was in fact added.
        QVERIFY(model.errorMessage().isEmpty());
        QVERIFY(model.showSuccess());
        QVERIFY(model.added());
        QCOMPARE(model.successTone(), tone);
        // The number 401 is passed for whichever reason the row names; it matters for http_error,
        // where it is the status the provider sent.
        if (why.isEmpty())
            QCOMPARE(model.successMessage(), L("addserver.success"));
        else
            QCOMPARE(model.successMessage(), F("addserver.added_problem", {F(qPrintable("probe." + why), {401})}));

        // The banner does not invite a second add of the same form.
        QVERIFY(!model.addEnabled());
        // The button is disabled, so this call must start nothing, which the count at the end
        // confirms. The following wait has ample room for the 60 ms close delay: up to 2000 ms
        // where the sheet must close, and 400 ms in which it must stay open.
        model.add();
        // A server that answered closes the sheet; a problem stays in view
        // until the user closes it.
        QCOMPARE(finished.wait(why.isEmpty() ? 2000 : 400), why.isEmpty());
        QCOMPARE(env.servers()->servers().size(), 1);
    }

    // Works on buildServer() alone, so no probe runs and nothing is stored. It checks how typed
    // text becomes the fields of a record.
    void addStalkerNormalises()
    {
        ServerTestEnv env;
        AddServerModel model(env.servers(), env.root->clock());
        model.setServerType("stalker");
        // Clears the name that the type switch may have filled in, so the next check shows the
        // portal field filling it again.
        model.setName(QString());
        model.setPortalURL(env.base().mid(7) + "/c/ ");
        QCOMPARE(model.name(), QStringLiteral("Stalker Portal")); // filled in by the first portal character
        // Typed in lower case; the built record must hold the upper-case form.
        model.setMacAddress("00:1a:79:0b:cd:ef");
        QVERIFY(model.isFormValid());
        const std::optional<Server> built = model.buildServer();
        QVERIFY(built);
        QCOMPARE(built->macAddress.value_or(QString()), QStringLiteral("00:1A:79:0B:CD:EF"));
        QCOMPARE(built->portalURL.value_or(QString()), env.base() + "/c/");
        // With no separate server address, the portal address serves as the url too.
        QCOMPARE(built->url, *built->portalURL);
        QVERIFY(!built->username && !built->password);

        // The optional server address is kept when given, checked like any address.
        model.setUrl(" tv.example:8080 ");
        QVERIFY(model.urlError().isEmpty());
        QCOMPARE(model.buildServer()->url, QStringLiteral("http://tv.example:8080"));
        QCOMPARE(model.buildServer()->portalURL.value_or(QString()), env.base() + "/c/");
        // Optional does not mean unchecked: an address with a scheme that is not accepted makes
        // the whole form invalid, although an empty one would be fine.
        model.setUrl("ftp://tv.example");
        QVERIFY(!model.urlError().isEmpty());
        QVERIFY(!model.isFormValid());
        // Blanks count as nothing given, so there is no error and the url falls back to the portal
        // address. The earlier record can still be compared because the portal field has not
        // changed since.
        model.setUrl("  ");
        QVERIFY(model.urlError().isEmpty());
        QCOMPARE(model.buildServer()->url, *built->portalURL);
    }

    // A new server's name until one is typed is in the interface's language,
    // and a picked playlist file still replaces it.
    void defaultNamesFollowTheLanguage()
    {
        ServerTestEnv env;
        LanguageManager::shared()->setLanguage("hr");
        // The language is shared by all tests in the process, and others compare with English
        // literals such as "M3U Server". The guard restores it even when a failed comparison
        // leaves the test early.
        auto restore = qScopeGuard([] { LanguageManager::shared()->setLanguage("en"); });
        AddServerModel model(env.servers(), env.root->clock());
        // The name is replaced at each switch below because it is still a filled-in one; nobody
        // has typed a name.
        model.setServerType("stalker");
        QCOMPARE(model.name(), QStringLiteral("Stalker portal"));
        model.setServerType("xtream");
        QCOMPARE(model.name(), QStringLiteral("Xtream poslužitelj"));
        model.setServerType("m3u");
        QCOMPARE(model.name(), QStringLiteral("M3U poslužitelj"));
        // The test does not create this file; just its name matters here. The name keeps the
        // extension and the blank.
        model.chooseLocalFile(QUrl::fromLocalFile(QStringLiteral("/tmp/Moji kanali.m3u")));
        QCOMPARE(model.name(), QStringLiteral("Moji kanali.m3u"));
    }

    void addRejectsBadInput_data()
    {
        // The field column tells which of the three error texts must explain the rejection.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("field");

        QTest::newRow("blank url") << "m3u" << "   " << "" << "url";
        QTest::newRow("foreign scheme") << "m3u" << "ftp://lists.example/a.m3u" << "" << "url";
        QTest::newRow("no host") << "xtream" << "https://" << "" << "url";
        // The address is fine and the MAC has three groups where six are needed, so the MAC is the
        // one thing wrong.
        QTest::newRow("short mac") << "stalker" << "portal.example" << "00:1A:79" << "mac";
        // Here the MAC is complete, which leaves the blank portal as the only reason for the
        // rejection.
        QTest::newRow("blank portal") << "stalker" << " \t" << "00:1A:79:00:00:01" << "portal";
    }
    void addRejectsBadInput()
    {
        QFETCH(QString, kind);
        QFETCH(QString, url);
        QFETCH(QString, mac);
        QFETCH(QString, field);
        ServerTestEnv env;
        AddServerModel model(env.servers(), env.root->clock());
        model.setServerType(kind);
        if (kind == "stalker") {
            model.setPortalURL(url);
            model.setMacAddress(mac);
        } else {
            // A login is filled in so that the address alone decides whether the form is valid.
            model.setUrl(url);
            model.setUsername("u");
            model.setPassword("p");
        }
        QVERIFY(!model.isFormValid());
        QVERIFY(!model.addEnabled());
        const QString message = field == "url" ? model.urlError() : field == "mac" ? model.macError() : model.portalError();
        // A field that is blank may stay without a message, as the user may simply not have
        // reached it. Text that is wrong must be explained.
        QVERIFY2(!message.isEmpty() || url.trimmed().isEmpty(), qPrintable(field));
        // Starting the add on an invalid form must still finish, and it must store nothing.
        await(model.addTask());
        QVERIFY(env.servers()->servers().isEmpty());
    }

    // The optional login of a playlist: the password typed in the sheet is
    // the one kept, beside the address (which may carry a login of its own),
    // in memory, in the secret store across a restart, and in an export;
    // never in the settings file.
    void playlistLoginKeepsItsPassword_data()
    {
        QTest::addColumn<QString>("query");
        // The second row adds a login inside the address that differs from the typed one, so a
        // mix-up of the two passwords would show.
        QTest::newRow("plain address") << "";
        QTest::newRow("address with a login") << "?username=bob&password=hunter2";
    }
    void playlistLoginKeepsItsPassword()
    {
        QFETCH(QString, query);
        ServerTestEnv env;
        const QString address = env.base() + "/playlist.m3u" + query;
        AddServerModel model(env.servers(), env.root->clock());
        model.setServerType("m3u");
        model.setName("Family");
        model.setUrl(address);
        model.setUsername("viewer");
        model.setPassword("typed-pw");
        QVERIFY(model.isFormValid());
        await(model.addTask());
        QVERIFY(model.added());
        // Secrets are written asynchronously. Without this wait the root could be torn down below
        // before the password has reached the secret store.
        await(env.servers()->flushSecrets());

        // A failed QCOMPARE returns from this lambda and not from the test: the test is marked as
        // failed, but the steps after the call still run.
        auto check = [&](const Server &s) {
            QCOMPARE(s.password.value_or(QString()), QStringLiteral("typed-pw"));
            QCOMPARE(s.username.value_or(QString()), QStringLiteral("viewer"));
            QCOMPARE(s.url, address);
            QCOMPARE(s.m3uURL.value_or(QString()), address);
        };
        // The id is kept by value because it is what finds the server again after the root has
        // been replaced.
        const QUuid id = env.servers()->servers().first().id;
        check(*env.servers()->server(id));
        QVERIFY(env.store()->sync());
        // Reads the saved list as raw text, so a password would be noticed in whichever field it
        // ended up. Both the typed one and the one from the address are looked for.
        const QString file = env.store()->stringValue(QStringLiteral("saved_servers_v3")).value_or(QString());
        QVERIFY(!file.contains(QStringLiteral("typed-pw")));
        QVERIFY(!file.contains(QStringLiteral("hunter2")));
        // With true as the second argument the export carries the password and the full address,
        // in contrast to the settings file.
        const QJsonObject exported = QJsonDocument::fromJson(serversToJson(env.servers()->servers(), true)).array()[0].toObject();
        QCOMPARE(exported.value("password").toString(), QStringLiteral("typed-pw"));
        QCOMPARE(exported.value("m3uURL").toString(), address);

        // A restart finds both again.
        env.root.reset();
        // The new root works over the same environment, so what it knows about the server has to
        // come from what was stored. Waiting until it is ready lets the secrets be read back
        // before they are compared.
        env.createRoot();
        await(env.servers()->waitUntilReady());
        check(*env.servers()->server(id));
        // Saving again writes the same secret, not the address in its place.
        env.servers()->saveServers();
        await(env.servers()->flushSecrets());
        env.root.reset();
        env.createRoot();
        await(env.servers()->waitUntilReady());
        check(*env.servers()->server(id));
    }

    void addSurvivesClosedSheet()
    {
        ServerTestEnv env;
        // The 300 ms delay keeps the probe waiting long enough for the sheet to be deleted in the
        // middle of it. The bare header line, without a channel, is enough for the server to count
        // as available.
        env.provider.route(QStringLiteral("/slow.m3u"), [](const RecordedRequest &) {
            Reply r = Reply::text("#EXTM3U\n");
            r.delayMs = 300;
            return r;
        });
        // Created on the heap because the test has to destroy it before the add has finished.
        auto *model = new AddServerModel(env.servers(), env.root->clock());
        model->setServerType("m3u");
        model->setUrl(env.base() + "/slow.m3u");
        model->add();
        QVERIFY(model->isTesting());
        delete model; // the sheet closed while the add runs
        // The add must finish without the model that began it. Its result can be seen only in the
        // server list, so that is what the test polls.
        QVERIFY(waitFor([&] { return env.servers()->servers().size() == 1; }));
        // Gives leftover events, such as a notice meant for the deleted model, time to run before
        // the test ends.
        QTest::qWait(50);
        QVERIFY(env.servers()->servers().first().isAvailable);
    }

    // ---- edit sheet ----

    void editNeverShowsPasswordAndKeepsIt()
    {
        ServerTestEnv env;
        Server s = env.xtream("Home", env.base());
        env.seed({s});
        await(env.servers()->waitUntilReady());
        EditServerModel model(env.servers());
        // The id is passed without braces here and with braces in editTestAndSave, so the model
        // has to accept both forms.
        model.setServerId(s.id.toString(QUuid::WithoutBraces));
        QCOMPARE(model.name(), QStringLiteral("Home"));
        QVERIFY(model.password().isEmpty());
        QVERIFY(!model.showPasswordField());
        model.setPassword("typed-but-hidden"); // not used until "Change Password"
        // "secret" is the password the environment gives its Xtream servers. The hidden field must
        // not influence the built record.
        QCOMPARE(model.buildServer()->password.value_or(QString()), QStringLiteral("secret"));
        model.changePassword();
        QCOMPARE(model.buildServer()->password.value_or(QString()), QStringLiteral("typed-but-hidden"));
        // An emptied password field means "keep the stored one"; it does not delete the password.
        model.setPassword(QString());
        QCOMPARE(model.buildServer()->password.value_or(QString()), QStringLiteral("secret"));
    }

    // Without a secret store a playlist address that carried a login is only
    // known masked after a restart: the sheet asks for the whole address and
    // never stores the masked one.
    void editAsksForMaskedPlaylistAddressAgain()
    {
        ServerTestEnv env(false);
        // Done before createRoot(), so the root made there starts without a usable secret store.
        env.stores.secrets.setUnavailable(true);
        env.createRoot();
        // The helper is used for its basic fields only. The record is then turned into a playlist
        // with no login of its own, whose two addresses are both the masked one, as it would be
        // found after a restart.
        Server s = env.xtream("Family", redactUrl(env.base() + "/playlist.m3u?username=u&password=secretpw"));
        s.type = ServerType::m3u;
        s.username = std::nullopt;
        s.password = std::nullopt;
        s.m3uURL = s.url;
        env.seed({s});
        await(env.servers()->waitUntilReady());
        const QString masked = env.servers()->servers().first().url;
        QVERIFY(isRedacted(masked));

        EditServerModel model(env.servers());
        model.setServerId(s.id.toString(QUuid::WithoutBraces));
        QCOMPARE(model.url(), masked);
        QCOMPARE(model.urlError(), L("editserver.url_enter_again"));
        QVERIFY(!model.isFormValid());
        QVERIFY(!model.saveEnabled());
        // Saving an invalid form must finish without effect: the stored address stays as it was
        // and no message appears.
        await(model.saveTask());
        QCOMPARE(env.servers()->servers().first().url, masked);
        QVERIFY(model.message().isEmpty());

        // The whole address typed again: saved, and the playlist opens.
        const QString full = env.base() + "/playlist.m3u?username=u&password=secretpw";
        model.setUrl(full);
        QVERIFY(model.urlError().isEmpty());
        QVERIFY(model.saveEnabled());
        await(model.saveTask());
        QCOMPARE(model.messageTone(), QStringLiteral("success"));
        const Server stored = env.servers()->servers().first();
        QCOMPARE(stored.m3uURL.value_or(QString()), full);
        // With the whole address stored in memory, the server no longer counts as lacking its
        // secret, although the secret store is still unavailable.
        QVERIFY(!ServerManager::secretMissing(stored));
    }

    void editTestAndSave_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("testTone");
        QTest::addColumn<QString>("saveTone");
        QTest::addColumn<bool>("closes");

        // The rows differ in the tone as well: a refused test is an "error", while a refused save
        // is a "warning", because the data was stored all the same.
        QTest::newRow("server answers") << 200 << "success" << "success" << true;
        QTest::newRow("server refuses") << 401 << "error" << "warning" << false;
    }
    void editTestAndSave()
    {
        QFETCH(int, status);
        QFETCH(QString, testTone);
        QFETCH(QString, saveTone);
        QFETCH(bool, closes);
        ServerTestEnv env;
        // The stored address cannot answer. A request that reaches the provider therefore proves
        // that the test used the typed address.
        Server s = env.xtream("Home", "http://old.invalid");
        env.seed({s});
        await(env.servers()->waitUntilReady());
        env.xtreamStatus = status;

        EditServerModel model(env.servers());
        QSignalSpy finished(&model, &EditServerModel::finished);
        model.setServerId(s.id.toString());
        // Typed without a scheme and with blanks: the test uses what Save would store.
        model.setUrl(" " + env.base().mid(7) + " ");
        await(model.testTask());
        QCOMPARE(model.messageTone(), testTone);
        // Begins with a blank because it is appended to a complete sentence. For status 200 it
        // stays empty and the sentence stands alone.
        const QString why = status == 200 ? QString() : " " + F("probe.http_error", {status});
        QCOMPARE(model.message(), L(status == 200 ? "editserver.test_ok" : "editserver.test_fail") + why);
        // Exactly one request: a test asks the server once.
        QCOMPARE(env.provider.requestCount("/player_api.php"), 1);
        QCOMPARE(env.servers()->servers().first().url, QStringLiteral("http://old.invalid")); // a test stores nothing

        await(model.saveTask());
        QCOMPARE(model.messageTone(), saveTone);
        const Server stored = env.servers()->servers().first();
        QCOMPARE(stored.url, env.base()); // stored in either case
        QCOMPARE(stored.isAvailable, status == 200);
        // A good save closes the sheet after its 60 ms delay. After a refusal the full second must
        // pass without the signal, so the message stays readable.
        QCOMPARE(finished.wait(1000), closes);
        if (!closes)
            QCOMPARE(model.message(), L("editserver.saved_unreachable") + why);
    }

    // ---- start screen ----

    void connectOutcomes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("why"); // what the line adds after the name, empty for nothing
        QTest::newRow("answers") << "/playlist.m3u" << true << "";
        // The part before the colon is the key of the reason, the part after it the status that
        // goes into the text.
        QTest::newRow("not found") << "/missing.m3u" << false << "http_error:404";
        QTest::newRow("web page") << "/page.html" << false << "not_playlist";
    }
    void connectOutcomes()
    {
        QFETCH(QString, path);
        QFETCH(bool, connected);
        QFETCH(QString, why);
        ServerTestEnv env;
        env.provider.route(QStringLiteral("/page.html"), Reply::html("<html><body>Account suspended</body></html>"));
        Server s = record("Home", true, false, 0, ServerType::m3u);
        s.url = env.base() + path;
        s.m3uURL = s.url;
        env.seed({s});
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        QCOMPARE(vm.contentState(), QStringLiteral("list"));

        // The task begins to run when it is created, so the loading state can be checked before it
        // is awaited.
        auto task = vm.connectTask(s.id.toString());
        QVERIFY(vm.isLoading());
        QCOMPARE(vm.contentState(), QStringLiteral("connecting"));
        QCOMPARE(vm.connectingHeadline(), F("status.connecting", {"Home"}));
        await(std::move(task));
        QVERIFY(!vm.isLoading());
        if (why.isEmpty()) {
            QCOMPARE(vm.statusMessage(), F("status.connected", {"Home"}));
        } else {
            // The line says what came back, and so does the card.
            const QString key = why.section(':', 0, 0);
            // For "http_error:404" this gives 404. "not_playlist" has no second part, so the
            // conversion gives 0.
            const QVariantList status{why.section(':', 1).toInt()};
            QCOMPARE(vm.statusMessage(), F("status.connect_fail_reason",
                                           {"Home", F(qPrintable("probe." + key), status)}));
            QCOMPARE(vm.cards()->row(0).value("statusText").toString(), F(qPrintable("card.reason." + key), status));
            QVERIFY(vm.cards()->row(0).value("connectHint").toString().contains(F(qPrintable("probe." + key), status)));
        }
        // A failed attempt must not be remembered as the last connected server either.
        QCOMPARE(env.servers()->hasConnectedServer(), connected);
        QCOMPARE(env.servers()->lastConnectedServer().has_value(), connected);
        // The message clears itself by timer, and the timer must already be running when the task
        // ends.
        QVERIFY(vm.statusClearPending());
        QVERIFY(waitFor([&] { return vm.statusMessage().isEmpty(); }, 2000));
    }

    void emptyLoadOffersConnectAnyway()
    {
        // A playlist that is valid but holds no channel: back to the start
        // screen with the connect-anyway alert.
        ServerTestEnv env;
        env.provider.route(QStringLiteral("/empty.m3u"), Reply::text("#EXTM3U\n", "audio/x-mpegurl"));
        Server s = record("Empty", true, false, 0, ServerType::m3u);
        s.url = env.base() + "/empty.m3u";
        s.m3uURL = s.url;
        env.seed({s});
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        await(vm.connectTask(s.id.toString()));
        // The alert may come after the connect task has finished, once the loaded playlist turns
        // out to be empty, so it is polled for and not checked at once.
        QVERIFY(waitFor([&] { return vm.showingConnectAnywayAlert(); }, 5000));
        QVERIFY(env.servers()->showingServerSelection());
        QCOMPARE(vm.connectAnywayText(), F("alert.no_content_msg", {"Empty"}));
        QVERIFY(!vm.isLoading());

        // Cancel just closes it.
        vm.cancelConnectAnyway();
        QVERIFY(!vm.showingConnectAnywayAlert());

        // Connecting anyway is the user's choice: the empty load asks nothing again.
        await(vm.connectTask(s.id.toString()));
        QVERIFY(waitFor([&] { return vm.showingConnectAnywayAlert(); }, 5000));
        await(vm.connectAnywayTask());
        QVERIFY(!vm.showingConnectAnywayAlert());
        QCOMPARE(vm.statusMessage(), F("status.connect_anyway_ok", {"Empty"}));
        QVERIFY(env.servers()->hasConnectedServer());
        // The load must be over before the absence of an alert means anything. The extra 100 ms
        // give a late one the chance to appear.
        await(env.root->sourceManager()->waitUntilIdle());
        QTest::qWait(100);
        QVERIFY(!vm.showingConnectAnywayAlert());
    }

    void connectReportsMissingCredentials()
    {
        ServerTestEnv env;
        // The provider answers whatever is requested with valid JSON, so an unreachable server
        // cannot be the cause of the error. What remains is the absent MAC address.
        env.provider.setFallback([](const RecordedRequest &) { return Reply::json("{}"); });
        Server s = record("Portal", true, false, 0, ServerType::stalker);
        s.url = env.base() + "/c/";
        s.portalURL = s.url; // no MAC address
        env.seed({s});
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        await(vm.connectTask(s.id.toString()));
        QCOMPARE(vm.statusMessage(),
                 F("status.error", {ServerError::describe(ServerError::Kind::missingCredentials)}));
    }

    void singleTestRecordsAvailability()
    {
        ServerTestEnv env;
        // Starts as unavailable, so the change to available must come from the test itself.
        Server s = env.xtream("Flaky", env.base(), /*available*/ false);
        env.seed({s});
        await(env.servers()->waitUntilReady());
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        QCOMPARE(vm.cards()->row(0).value("isAvailable").toBool(), false);

        // One probe gives the answer; nothing asks the server a second time.
        env.provider.clearRequests();
        await(vm.testTask(s.id.toString()));
        QCOMPARE(env.provider.requestCount(QStringLiteral("/player_api.php")), 1);
        QVERIFY(vm.showingTestAlert());
        QVERIFY(vm.testResultOk());
        QCOMPARE(vm.testResultMessage(), L("server.test_ok"));
        QVERIFY(vm.statusMessage().isEmpty());
        QVERIFY(env.servers()->servers().first().isAvailable);
        QCOMPARE(vm.cards()->row(0).value("isAvailable").toBool(), true); // connect is enabled again
        QVERIFY(vm.cards()->row(0).value("connectHint").toString().isEmpty());

        // The second run has to ask again and not repeat the first answer: the same server now
        // refuses, and the card must go back to unavailable.
        env.xtreamStatus = 401;
        vm.setShowingTestAlert(false);
        await(vm.testTask(s.id.toString()));
        QVERIFY(!vm.testResultOk());
        QCOMPARE(vm.testResultMessage(), F("server.test_fail_reason", {F("probe.http_error", {401})}));
        QCOMPARE(vm.cards()->row(0).value("isAvailable").toBool(), false);
    }

    void refusedLoginIsSaidEverywhere()
    {
        // The panel answers HTTP 200 with "auth" 0: the card, the test and
        // the connect all say the login is wrong; nothing offers to connect anyway.
        ServerTestEnv env;
        env.xtreamBody = R"({"user_info":{"auth":0}})";
        Server s = env.xtream("Panel", env.base(), /*available*/ true);
        env.seed({s});
        await(env.servers()->waitUntilReady());
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        const QString refused = L("probe.refused");

        await(vm.connectTask(s.id.toString()));
        QCOMPARE(vm.statusMessage(), F("status.connect_fail_reason", {"Panel", refused}));
        QVERIFY(!env.servers()->hasConnectedServer());
        QVERIFY(!vm.showingConnectAnywayAlert());
        QCOMPARE(vm.cards()->row(0).value("isAvailable").toBool(), false);
        QCOMPARE(vm.cards()->row(0).value("statusText").toString(), L("card.reason.refused"));
        // The hint is put together from the general sentence, a blank and the reason.
        QCOMPARE(vm.cards()->row(0).value("connectHint").toString(), L("card.connect_disabled") + " " + refused);

        await(vm.testTask(s.id.toString()));
        QVERIFY(!vm.testResultOk());
        QCOMPARE(vm.testResultMessage(), F("server.test_fail_reason", {refused}));

        // A whole-list run finds the same.
        env.servers()->clearTestCache();
        await(env.servers()->testAllServers(true));
        QVERIFY(!env.servers()->servers().first().isAvailable);
        QCOMPARE(vm.cards()->row(0).value("statusText").toString(), L("card.reason.refused"));
    }

    void deleteForgetsLastConnected()
    {
        ServerTestEnv env;
        Server a = env.xtream("A", env.base());
        Server b = env.xtream("B", env.base());
        env.seed({a, b});
        // Marks A as last connected, so the two deletions below can be told apart: deleting B must
        // leave the remembered id alone, deleting A must remove it.
        env.servers()->saveLastConnectedServer(a);
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());

        // A request only opens the question and names the server. The deletion happens in
        // confirmDelete().
        vm.requestDelete(b.id.toString());
        QVERIFY(vm.showingDeleteAlert());
        QCOMPARE(vm.deleteConfirmText(), F("alert.delete_confirm", {"B"}));
        vm.confirmDelete();
        QVERIFY(env.store()->contains("last_connected_server_id"));
        QCOMPARE(vm.statusMessage(), F("status.deleted", {"B"}));

        // Cancelling must leave A in the list; the count is 1 because B is already gone.
        vm.requestDelete(a.id.toString());
        vm.cancelDelete();
        QCOMPARE(env.servers()->servers().size(), 1);
        vm.requestDelete(a.id.toString());
        vm.confirmDelete();
        QVERIFY(!env.store()->contains("last_connected_server_id"));
        QCOMPARE(vm.contentState(), QStringLiteral("empty"));
        QVERIFY(vm.availableText().isEmpty()); // no "1 available" of none
        // The availability line is the second one, and with no servers it reads as 0 of 0.
        QVERIFY(vm.diagnosticLines().at(1).toMap().value("text").toString() == F("diag.available", {0, 0}));
    }

    void olderClearNeverEmptiesNewerMessage()
    {
        ServerTestEnv env;
        Server a = env.xtream("A", env.base());
        Server b = env.xtream("B", env.base());
        env.seed({a, b});
        await(env.servers()->waitUntilReady());
        env.xtreamStatus = 401;
        // The model takes the scale over when it is constructed. It is raised for this one model,
        // to leave room between the steps, and put back on the line after.
        ServerSelectionModel::setDefaultTimeScale(0.2);
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        ServerSelectionModel::setDefaultTimeScale(0.05);
        // Delays at 0.2: the delete clears after 600 ms, a failed connect
        // with its reason after 1200 ms.
        vm.requestDelete(a.id.toString());
        vm.confirmDelete();
        // Timeline from the delete: the connect starts at about 400 ms and sets its message a
        // little later. The delete's own deadline is 600 ms, and the check after the next wait
        // comes at 700 ms or later. The connect's message is due to clear 1200 ms after it was
        // set, so at that check it must still be there.
        QTest::qWait(400);
        await(vm.connectTask(b.id.toString()));
        const QString failure = F("status.connect_fail_reason", {"B", F("probe.http_error", {401})});
        QCOMPARE(vm.statusMessage(), failure);
        QTest::qWait(300); // past the delete's own deadline
        QCOMPARE(vm.statusMessage(), failure);
        QVERIFY(waitFor([&] { return vm.statusMessage().isEmpty(); }, 3000));
    }

    void testAllRunsOneAtATime()
    {
        ServerTestEnv env;
        // The delay of 150 ms per answer keeps the run going long enough to look at its
        // intermediate state.
        env.provider.route(QStringLiteral("/slow/player_api.php"), [](const RecordedRequest &) {
            Reply r = Reply::json(R"({"user_info":{"auth":1}})");
            r.delayMs = 150;
            return r;
        });
        // C starts as unavailable and is tested like the others, which is why all three count as
        // available at the end.
        env.seed({env.xtream("A", env.base() + "/slow"), env.xtream("B", env.base() + "/slow"),
                  env.xtream("C", env.base() + "/slow", false)});
        await(env.servers()->waitUntilReady());
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        QVERIFY(vm.testAllEnabled());
        QCOMPARE(vm.testBadge(), QString());
        QStringList progressTexts;
        // The signal also fires for other changes, so empty and repeated texts are dropped. What
        // stays is the sequence of distinct progress texts.
        connect(&vm, &ServerSelectionModel::changed, this, [&] {
            if (!progressTexts.contains(vm.testProgressMessage()) && !vm.testProgressMessage().isEmpty())
                progressTexts << vm.testProgressMessage();
        });

        auto run = vm.testAllTask();
        QVERIFY(!vm.testAllEnabled());
        QVERIFY(vm.showTestProgress());
        QCOMPARE(vm.testBadge(), QStringLiteral("testing"));
        vm.testAll(); // disabled: starts nothing
        await(std::move(run));
        QVERIFY(vm.testAllEnabled());
        QVERIFY(!vm.showTestProgress());
        QCOMPARE(env.provider.requestCount("/slow/player_api.php"), 3);
        // The first text appears before any result, then one follows for each finished server. Had
        // the counts come out of order or skipped a step, the list would differ.
        QCOMPARE(progressTexts, (QStringList{L("server.testing"), F("server.tested", {1, 3}), F("server.tested", {2, 3}),
                                             F("server.tested", {3, 3})}));
        QCOMPARE(vm.testBadge(), QStringLiteral("result"));
        QCOMPARE(vm.testBadgeText(), QStringLiteral("3/3"));
        QCOMPARE(vm.availableText(), QStringLiteral("3 ") + L("server.available"));
    }

    void autoConnectOnAppear_data()
    {
        QTest::addColumn<bool>("manualDisconnect");
        QTest::addColumn<QString>("status");
        QTest::newRow("connects") << false << "status.auto_connect_ok";
        QTest::newRow("after a manual disconnect") << true << "status.auto_disabled";
    }
    void autoConnectOnAppear()
    {
        QFETCH(bool, manualDisconnect);
        QFETCH(QString, status);
        ServerTestEnv env;
        // Marks the guide as seen, so that this looks like a later start and the guide does not
        // come up during the test.
        env.store()->setValue("hasSeenWelcomeGuide", true);
        env.seed({env.xtream("Home", env.base())});
        await(env.servers()->waitUntilReady());
        env.servers()->setUserDidManualDisconnect(manualDisconnect);
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        vm.appeared();
        // Checked right after appeared(): the automatic connect has to show at once, before any
        // answer has arrived.
        QCOMPARE(vm.isAutoConnecting(), !manualDisconnect);
        if (!manualDisconnect) {
            QCOMPARE(vm.contentState(), QStringLiteral("connecting"));
            QCOMPARE(vm.connectingHeadline(), L("server.auto_connecting"));
        }
        // After a manual disconnect this is true from the beginning and does not wait.
        QVERIFY(waitFor([&] { return !vm.isAutoConnecting(); }));
        QCOMPARE(vm.statusMessage(), L(qPrintable(status)));
        QCOMPARE(env.servers()->hasConnectedServer(), !manualDisconnect);
        if (manualDisconnect) {
            // Respecting the manual disconnect means that no request at all goes out, not even a
            // probe.
            QCOMPARE(env.provider.requestCount(), 0);
            // This message is not cleared by timer, as it explains the offer to switch automatic
            // connecting on again.
            QVERIFY(!vm.statusClearPending());
            QVERIFY(vm.showEnableAutoConnect());
            vm.enableAutoConnect();
            QVERIFY(!env.servers()->userDidManualDisconnect());
            QCOMPARE(vm.statusMessage(), L("status.auto_connect_enabled"));
        }
    }

    void welcomeGuideOnlyOnFirstStart()
    {
        ServerTestEnv env;
        {
            // The inner scope destroys the first model before the second is made. Only the store
            // carries over, as it would to a later start.
            ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
            vm.appeared();
            // The guide appears after a delay, so it must not be visible yet.
            QVERIFY(!vm.showWelcomeGuide());
            QVERIFY(waitFor([&] { return vm.showWelcomeGuide(); }, 2000));
            QCOMPARE(env.store()->boolValue("hasSeenWelcomeGuide"), std::optional<bool>(true));
        }
        ServerSelectionModel again(env.servers(), env.store(), env.root->clock());
        again.appeared();
        // Waits three times the guide's own delay plus 20 ms, so a guide that was still scheduled
        // would have shown by then.
        QTest::qWait(3 * again.welcomeDelayMs() + 20);
        QVERIFY(!again.showWelcomeGuide());
    }

    void guidePages()
    {
        WelcomeGuideModel guide;
        QSignalSpy finished(&guide, &WelcomeGuideModel::finished);
        QVERIFY(!guide.canGoBack());
        QCOMPARE(guide.title(), L("guide.step1.title"));
        // Steps count from 0, so two moves from the first page lead to step 2, the last one.
        guide.forward();
        guide.forward();
        QVERIFY(guide.isLastStep());
        QCOMPARE(guide.forwardText(), L("guide.button.start"));
        QCOMPARE(guide.forwardIcon(), QStringLiteral("checkmark"));
        QCOMPARE(guide.color(), guide.stepColor(2));
        guide.back();
        QCOMPARE(guide.currentStep(), 1);
        // From step 1 the first call reaches the last page and the second one finishes the guide.
        // The step stays at 2 and does not run past the end.
        guide.forward();
        guide.forward();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(guide.currentStep(), 2);
    }

    void countsFilterAndLayout()
    {
        ServerTestEnv env;
        // Written before the model is constructed. An unknown stored mode has to fall back to the
        // list.
        env.store()->setValue("serverViewMode", "bogus");
        env.seed({env.xtream("A", env.base(), false)});
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        QCOMPARE(vm.viewMode(), QStringLiteral("list"));
        QCOMPARE(vm.countText(), L("server.count_single"));
        QVERIFY(vm.availableText().isEmpty());
        vm.setShowOnlyAvailable(true);
        QCOMPARE(vm.cards()->rowCount(), 0);
        QVERIFY(vm.noAvailableVisible());
        QCOMPARE(vm.contentState(), QStringLiteral("list")); // the list, not the empty state
        QCOMPARE(vm.countText(), L("server.count_single")); // still counts every saved server
        vm.setShowOnlyAvailable(false);
        QCOMPARE(vm.cards()->rowCount(), 1);
        vm.setViewMode("grid");
        QCOMPARE(env.store()->stringValue("serverViewMode"), std::optional<QString>("grid"));
        // Replaces the servers while the model exists; its count has to follow without a reload.
        env.seed({env.xtream("A", env.base()), env.xtream("B", env.base()), env.xtream("C", env.base())});
        QCOMPARE(vm.countText(), F("server.count_plural", {3}));
    }

    void diagnostics()
    {
        ServerTestEnv env;
        ServerSelectionModel vm(env.servers(), env.store(), env.root->clock());
        // Joins text and tone into one string, so a single lookup checks that the right line has
        // the right colour.
        auto texts = [&] {
            QStringList out;
            for (const QVariant &v : vm.diagnosticLines())
                out << v.toMap().value("text").toString() + "|" + v.toMap().value("tone").toString();
            return out;
        };
        QVERIFY(texts().contains(L("diag.no_data") + "|red"));

        // A and C are available and B is not, which gives 2 of 3 and the orange tone. B is
        // connected all the same, and the connected line must name it.
        Server a = env.xtream("A", env.base());
        Server b = env.xtream("B", env.base(), false);
        b.isConnected = true;
        env.seed({a, b, env.xtream("C", env.base())});
        // Saves the list first, so the reload and the "stored" line have three servers to find.
        env.servers()->saveServers();
        vm.reloadServers();
        QCOMPARE(vm.statusMessage(), F("status.reloaded", {3}));
        const QStringList lines = texts();
        QVERIFY(lines.contains(F("diag.memory", {3}) + "|primary"));
        QVERIFY(lines.contains(F("diag.available", {2, 3}) + "|orange"));
        QVERIFY(lines.contains(F("diag.stored", {3}) + "|green"));
        QVERIFY(lines.contains(F("diag.connected", {"B"}) + "|green"));
        vm.dumpStoredServers(); // writes only to the debug log
    }
};

// Supplies main() with a Qt application object, whose event loop the network replies and timers
// depend on. The .moc file has to be included because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TestServerViewModels)
#include "tst_server_view_models.moc"

// Passwords at rest, through the whole app. For each desktop (a keyring, a
// locked one, none on the session bus, no session bus at all) the app runs
// in a child process on a fresh home: it is given an Xtream server and a
// playlist whose address carries a login, connects, schedules a recording,
// keeps a movie's resume point and exports the list; then every file under
// the child's home is read for the passwords. A second start checks what
// came back and that the password can be typed again.

#include "app/SettingsStore.h"
#include "playback/MovieProgressManager.h"
#include "providers/http/UrlHelpers.h"
#include "recording/ScheduledRecordingManager.h"
#include "root/AppIdentity.h"
#include "root/AppRoot.h"
#include "sources/ServerExportImportManager.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "support/FixtureServer.h"
#include "support/TestUtil.h"
#include "ui/servers/ServerCardModel.h"
#include "ui/servers/ServerSelectionModel.h"
#include "app/LanguageManager.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <cstdio>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The passwords are letters and digits only, so percent-encoding in an address leaves them
// unchanged and one byte search finds them there as well as on their own.
const QByteArray kXtreamPassword = "xtreampw7Q";
// The same text as the password parameter in kPlaylist. The two must change together, or the
// search of the files looks for a string the app was never given.
const QByteArray kPlaylistPassword = "secretpw";
const QString kPlaylist = QStringLiteral("http://127.0.0.1:9/get.php?username=u&password=secretpw&type=m3u");
const QString kUser = QStringLiteral("kalvane_user");
// The ids are fixed because two processes use them: the second start must find the servers that
// the first one saved.
const QUuid kXtreamId(QStringLiteral("{0C6B3A1E-6A0D-4E43-9C51-2D4E9B1F0A01}"));
const QUuid kPlaylistId(QStringLiteral("{0C6B3A1E-6A0D-4E43-9C51-2D4E9B1F0A02}"));
// Three servers come from an export file: their passwords go to the keyring
// together; the first is then edited and the second deleted.
const QList<QUuid> kImportedIds{QUuid(QStringLiteral("{0C6B3A1E-6A0D-4E43-9C51-2D4E9B1F0B01}")),
                                QUuid(QStringLiteral("{0C6B3A1E-6A0D-4E43-9C51-2D4E9B1F0B02}")),
                                QUuid(QStringLiteral("{0C6B3A1E-6A0D-4E43-9C51-2D4E9B1F0B03}"))};
// In step with kImportedIds by index: password 0 belongs to id 0, and so on. importThree reads
// both lists with one counter.
const QList<QByteArray> kImportedPasswords{"importedpw1Q", "importedpw2Q", "importedpw3Q"};
const QByteArray kEditedPassword = "editedpw1Q";

// ---- the child: one start of the app ------------------------------------------

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Counted in the child only. runChild turns it into the exit code, which is how a failed check
// reaches the parent.
int g_failures = 0;

// Records a failure and carries on, so one start can report several. Code that would dereference a
// missing object after a failed check has to guard itself.
void check(bool ok, const QString &what)
{
    if (!ok) {
        ++g_failures;
        // Qt::endl flushes, so the line is already in the parent's pipe if the child ends abruptly
        // afterwards.
        out() << "FAIL: " << what << Qt::endl;
    }
}

// Gives nullptr for an id that is not listed. Callers look the server up again after an update
// instead of keeping the earlier pointer.
const Server *find(ServerManager *servers, const QUuid &id)
{
    for (const Server &s : servers->servers())
        if (s.id == id)
            return &s;
    return nullptr;
}

// Ids are compared as QUuid values, not as text, so braces or letter case in the row do not
// matter. An id without a card gives an empty string.
QString cardStatus(ServerSelectionModel &vm, const QUuid &id)
{
    ServerCardModel *cards = vm.cards();
    for (int i = 0; i < cards->rowCount(); ++i) {
        const QVariantMap row = cards->row(i);
        if (QUuid(row.value(QStringLiteral("serverId")).toString()) == id)
            return row.value(QStringLiteral("statusText")).toString();
    }
    return QString();
}

// An export file of the three servers, outside the home; imported, then the
// first edited and the second deleted.
void importThree(AppRoot &root)
{
    // Works on the list that firstStart has already filled with two servers; the count checked
    // below depends on that.
    ServerManager *servers = root.serverManager();
    QList<Server> list;
    for (int i = 0; i < kImportedIds.size(); ++i) {
        Server s = Server::create(QStringLiteral("Imported %1").arg(i), ServerType::xtream,
                                  QStringLiteral("http://127.0.0.1:9/%1").arg(i), QDateTime::currentDateTimeUtc());
        s.id = kImportedIds[i];
        s.username = QStringLiteral("u%1").arg(i);
        s.password = QString::fromLatin1(kImportedPasswords[i]);
        list.append(s);
    }
    // Removed with its contents when the function returns, so the plain-text import file does not
    // outlive the import.
    QTemporaryDir away;
    QFile file(away.filePath(QStringLiteral("servers.json")));
    check(file.open(QIODevice::WriteOnly) && file.write(serversToJson(list, true)) > 0, QStringLiteral("import file written"));
    file.close();
    ServerExportImportManager *sync = root.serverExportImportManager();
    sync->importServers(QUrl::fromLocalFile(file.fileName()));
    // The import goes on after importServers returns. It counts as ended once there is a result
    // and no server is still waiting to be added.
    check(QTest::qWaitFor([&] { return sync->importResult() && sync->pendingAdditions() == 0; }, 30000),
          QStringLiteral("the import ended"));
    await(servers->flushSecrets(), 20000);
    // Two servers from firstStart and three from the file make five.
    check(servers->servers().size() == 5, QStringLiteral("three servers imported"));

    // A copy is changed and handed to updateServer, so the manager sees the edit as an update. The
    // result is dropped: what counts is the stored password, which the second start checks.
    Server edited = *servers->server(kImportedIds[0]);
    edited.password = QString::fromLatin1(kEditedPassword);
    (void)await(servers->updateServer(edited), 30000);
    servers->deleteServer(kImportedIds[1]);
    // The edit and the deletion both change what is stored, so the pending writes must finish
    // before the settings are read for the list of items.
    await(servers->flushSecrets(), 20000);
    // One item holds what is left of the import: its name alone is in the settings.
    check(root.settingsStore()->jsonValue(QString::fromLatin1(ServerManager::passwordBatchesKey)).toArray().size() == 1,
          QStringLiteral("the import's item is listed"));
}

// The first start: add, connect, schedule, watch, import, export, quit.
void firstStart(AppRoot &root, const QString &provider, const QString &exportPath)
{
    // Each step puts a login somewhere the app might write it: the server list, the saved source,
    // a recording, a resume point and an import. The parent then reads the files that this leaves
    // behind.
    ServerManager *servers = root.serverManager();
    Server x = Server::create(QStringLiteral("Provider"), ServerType::xtream, provider, QDateTime::currentDateTimeUtc());
    x.id = kXtreamId;
    x.username = kUser;
    x.password = QString::fromLatin1(kXtreamPassword);
    Server m = Server::create(QStringLiteral("Playlist"), ServerType::m3u, kPlaylist, QDateTime::currentDateTimeUtc());
    m.id = kPlaylistId;
    // The address goes into both url and m3uURL, and each carries the password. The second start
    // compares both.
    m.m3uURL = kPlaylist;
    // The results of the two additions are not checked, only that both servers are listed
    // afterwards.
    await(servers->addServer(x), 30000);
    await(servers->addServer(m), 30000);
    check(servers->servers().size() == 2, QStringLiteral("two servers added"));

    // Connecting saves the source and loads the catalogue and the guide.
    check(await(servers->connect(x), 30000), QStringLiteral("the Xtream server connects"));
    SourceManager *sources = root.sourceManager();
    (void)QTest::qWaitFor([&] { return !sources->movies().isEmpty() && !sources->channels().isEmpty(); }, 20000);
    // The wait above may time out without a word; this check is what reports an empty catalogue.
    // The blocks below are skipped if their list is empty.
    check(!sources->channels().isEmpty() && !sources->movies().isEmpty(), QStringLiteral("the catalogue loaded"));
    QTest::qWait(1500); // the guide download and its cache

    // A scheduled recording of a channel: its address carries the login.
    if (!sources->channels().isEmpty()) {
        const QUrl live = await(sources->getStreamURL(sources->channels().first()), 20000);
        // This guards the premise of the test: if the address held no password, finding none on
        // disk would prove nothing about recordings.
        check(live.toString().contains(QString::fromLatin1(kXtreamPassword)), QStringLiteral("live address carries the login"));
        ScheduledRecording r;
        r.id = QUuid::createUuid();
        r.channelId = sources->channels().first().streamId.value_or(QString());
        r.channelName = sources->channels().first().name;
        r.channelURL = live.toString();
        r.title = QStringLiteral("Evening news");
        // A day ahead, so the recording stays scheduled and does not begin while the test runs.
        r.startTime = QDateTime::currentDateTimeUtc().addDays(1);
        r.duration = 1800;
        root.scheduledRecordingManager()->addRecording(r);
        // The recording's secret is stored asynchronously; waiting here keeps the app from
        // quitting before that is done.
        await(root.scheduledRecordingManager()->waitForSecrets(), 20000);
    }
    // Continue watching: a movie's resume point with the address that played.
    if (!sources->movies().isEmpty()) {
        const Movie movie = sources->movies().first();
        const QUrl video = await(sources->getMovieStreamURL(movie), 20000);
        // The same premise as for the channel: the address given to saveProgress must really
        // contain the password.
        check(video.toString().contains(QString::fromLatin1(kXtreamPassword)), QStringLiteral("movie address carries the login"));
        MovieProgressManager *progress = MovieProgressManager::shared();
        check(progress != nullptr, QStringLiteral("resume points are kept"));
        if (progress)
            progress->saveProgress(QStringLiteral("movie_") + movie.streamId.value_or(QString()), movie.title, 600,
                                   5400, std::nullopt, video, movie.streamId,
                                   ProgressCategory{QStringLiteral("vod"), QString(), QString()});
    }
    importThree(root);
    // The user's own export, outside the app's folders.
    ServerExportImportManager *exporter = root.serverExportImportManager();
    // exportServers prepares the document and writeExport puts it in the file. An empty return
    // from writeExport is taken as success, so any text in it fails the check.
    exporter->exportServers();
    check(exporter->writeExport(QUrl::fromLocalFile(exportPath)).isEmpty(), QStringLiteral("export written"));

    // Both flushes come before the error is read, so the line printed below reflects the last
    // attempts to store a password too.
    await(servers->flushSecrets(), 20000);
    await(sources->flushSourceSecret(), 20000);
    // The parent searches the report for this exact text. It expects "yes" on every desktop except
    // the one with an open keyring.
    out() << "secretStoreError=" << (servers->secretStoreError().isEmpty() ? "no" : "yes") << Qt::endl;
}

// The second start: what came back; typing the password again.
void secondStart(AppRoot &root, bool keyring)
{
    // The keyring flag picks between two opposite expectations: passwords that came back unasked,
    // or passwords that are absent until typed again.
    ServerManager *servers = root.serverManager();
    // Servers and the saved source are restored asynchronously. Looking before both waits end
    // could report a server or password as lost that is merely not loaded yet.
    await(servers->waitUntilReady(), 30000);
    await(root.sourceManager()->waitUntilRestored(), 30000);
    const Server *x = find(servers, kXtreamId);
    const Server *m = find(servers, kPlaylistId);
    check(x && m, QStringLiteral("both servers are listed after the restart"));
    // Both pointers are dereferenced from here on, so a missing server ends this start early with
    // its failure already counted.
    if (!x || !m)
        return;
    ServerSelectionModel vm(servers, root.settingsStore(), root.clock());
    // Taken from the same translations as the card's text, so the comparison does not depend on
    // the child's language.
    const QString askAgain = LanguageManager::shared()->localized(QStringLiteral("card.reason.password_not_kept"));
    if (keyring) {
        check(x->password == QString::fromLatin1(kXtreamPassword), QStringLiteral("the Xtream password came back"));
        check(m->m3uURL == kPlaylist && m->url == kPlaylist, QStringLiteral("the playlist address came back whole"));
        check(cardStatus(vm, kXtreamId) != askAgain, QStringLiteral("the card does not ask for the password"));
        // The fixture provider refuses any other password, so connecting shows that the restored
        // one works, not just that it compares equal.
        check(await(servers->connect(*x), 30000), QStringLiteral("connects with the kept password"));
        // The imported ones: the edited password from its own item, the
        // other from the import's item; the deleted one is gone.
        const Server *edited = find(servers, kImportedIds[0]);
        const Server *kept = find(servers, kImportedIds[2]);
        check(edited && edited->password == QString::fromLatin1(kEditedPassword),
              QStringLiteral("the edited imported password came back"));
        check(kept && kept->password == QString::fromLatin1(kImportedPasswords[2]),
              QStringLiteral("the imported password came back"));
        check(!find(servers, kImportedIds[1]), QStringLiteral("the deleted imported server stays deleted"));
        // An export finds them all.
        ServerExportImportManager *exporter = root.serverExportImportManager();
        // Built from the servers as restored in this process. If there is no document, the empty
        // byte array below fails the check instead of dereferencing null.
        exporter->exportServers();
        const QByteArray document = exporter->exportDocument() ? exporter->exportDocument()->data : QByteArray();
        check(document.contains(kEditedPassword) && document.contains(kImportedPasswords[2]) && document.contains(kXtreamPassword),
              QStringLiteral("the export after a restart holds every password"));
    } else {
        // Tests for an absent value. An empty string would count as a password being there and
        // fail the check.
        check(!x->password, QStringLiteral("no Xtream password without a keyring"));
        // The address is kept, but in its redacted form, so the server can still be listed and
        // recognised.
        check(m->m3uURL == redactUrl(kPlaylist), QStringLiteral("the playlist address is known masked only"));
        check(cardStatus(vm, kXtreamId) == askAgain, QStringLiteral("the Xtream card asks for the password: ") + cardStatus(vm, kXtreamId));
        check(cardStatus(vm, kPlaylistId) == askAgain, QStringLiteral("the playlist card asks for the password: ") + cardStatus(vm, kPlaylistId));
        // Here the failure is the expected result: the provider accepts nothing but the right
        // password.
        check(!await(servers->connect(*x), 30000), QStringLiteral("no connection without the password"));
        // Edit: typed again, it connects for this run.
        Server edited = *x;
        edited.password = QString::fromLatin1(kXtreamPassword);
        check(await(servers->updateServer(edited), 30000), QStringLiteral("the edited server passes its test"));
        // Looked up afresh because x was found before the update; the connection must use the
        // entry that now holds the typed password.
        check(await(servers->connect(*find(servers, kXtreamId)), 30000), QStringLiteral("connects after Edit"));
        Server playlist = *find(servers, kPlaylistId);
        // Both fields came back without the password, so both are typed again.
        playlist.url = kPlaylist;
        playlist.m3uURL = kPlaylist;
        // The update's result is ignored, since only the address held for this run is checked.
        await(servers->updateServer(playlist), 30000);
        check(find(servers, kPlaylistId)->m3uURL == kPlaylist, QStringLiteral("the playlist address typed again is used"));
    }
    // Typing the passwords again may start new writes. They finish before the child exits, so the
    // parent's second search sees their outcome.
    await(servers->flushSecrets(), 20000);
    await(root.sourceManager()->flushSourceSecret(), 20000);
}

// Runs one whole life of the app. "first" selects firstStart; any other phase runs secondStart,
// with its inputs taken from the environment that runApp sets.
int runChild(const QString &phase)
{
    AppRoot::Options options;
    options.castRendererDiscoveryOff = true;
    {
        // The inner scope destroys the app before the total is printed and the process exits, so
        // whatever it writes on the way down is on disk when the parent looks.
        AppRoot root(options);
        root.serverManager()->setLoadDelayMs(0);
        if (phase == QLatin1String("first"))
            firstStart(root, qEnvironmentVariable("KALVANE_SECRETS_PROVIDER"), qEnvironmentVariable("KALVANE_SECRETS_EXPORT"));
        else
            secondStart(root, qEnvironmentVariable("KALVANE_SECRETS_KEYRING") == QLatin1String("1"));
        check(root.settingsStore()->sync(), QStringLiteral("settings written"));
    }
    // The count is there for whoever reads the report; the parent decides by the exit code, 0 only
    // when no check failed.
    out() << "failures=" << g_failures << Qt::endl;
    return g_failures == 0 ? 0 : 1;
}

// ---- the parent: desktops, the provider, and the reading of every file -------

// No service files: nothing is started on demand behind the test's back.
QByteArray busConfig(const QString &socket)
{
    QByteArray c = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http:/" "/www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n  <type>session</type>\n  <listen>unix:path=";
    c += socket.toUtf8();
    // EXTERNAL lets a client in by its Unix user. The open policy lets any client own any name,
    // which the keyring daemon needs to claim org.freedesktop.secrets.
    c += "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    return c;
}

// The channel id matches the epg_channel_id of the one live stream served below, so the guide has
// an entry for a channel in the catalogue. The single programme spans years, so it stays current.
const QByteArray kGuide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                          "<channel id=\"news.one\"><display-name>News One</display-name></channel>\n"
                          "<programme start=\"20260101000000 +0000\" stop=\"20380101000000 +0000\" channel=\"news.one\">"
                          "<title>All day</title></programme>\n</tv>\n";

} // namespace

// Plays the machine around the app: it serves the provider, starts a bus and keyring for the row,
// launches this same executable as the app, and reads what that left on disk. The provider lives
// in this process, so its event loop has to run while a child is up.
class TestSecretsAtRest : public QObject
{
    Q_OBJECT

    FixtureServer m_provider;

    // A private session bus whose names are only those started here, so no
    // keyring of the machine is activated behind the test's back.
    struct Desktop
    {
        // Members are destroyed after the destructor's body has run, so the daemons are stopped
        // before their folder is deleted.
        QTemporaryDir dir;
        QProcess bus;
        QProcess keyring;
        // Stays empty on the desktop without a bus, which runApp takes as the sign to remove the
        // bus variable.
        QString address;
        ~Desktop()
        {
            // The keyring goes first, as it is a client of the bus.
            for (QProcess *p : {&keyring, &bus}) {
                if (p->state() != QProcess::NotRunning) {
                    p->terminate();
                    // Three seconds to end in good order, then a kill. The wait after it lets
                    // QProcess collect the killed process before it is destroyed.
                    if (!p->waitForFinished(3000))
                        p->kill();
                    p->waitForFinished(1000);
                }
            }
        }
    };

    bool startBus(Desktop &d)
    {
        const QString conf = d.dir.filePath(QStringLiteral("bus.conf"));
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(busConfig(d.dir.filePath(QStringLiteral("bus"))));
        f.close();
        // With --nofork the daemon stays the process that QProcess started, so Desktop can stop
        // it. The address is printed on standard output, file descriptor 1.
        d.bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + conf, QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        if (!d.bus.waitForStarted(5000) || !d.bus.waitForReadyRead(5000))
            return false;
        // The line ends in a newline, which must not become part of the address handed to other
        // processes.
        d.address = QString::fromUtf8(d.bus.readLine()).trimmed();
        return !d.address.isEmpty();
    }

    // gnome-keyring on the private bus, its keyrings in the desktop's folder.
    bool startKeyring(Desktop &d, bool unlock)
    {
        // Needs the address from startBus. The locked desktop calls this twice on one Desktop:
        // first to create the keyring with a password, then to start again without giving it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), d.address);
        // Home, data and runtime folders all lie in the desktop's own folder. The user's real
        // keyrings are not touched, and a second start finds those of the first.
        env.insert(QStringLiteral("HOME"), d.dir.filePath(QStringLiteral("keyring-home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), d.dir.filePath(QStringLiteral("keyring-home/data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), d.dir.filePath(QStringLiteral("keyring-run")));
        env.remove(QStringLiteral("DISPLAY")); // no prompt can be answered
        QDir().mkpath(d.dir.filePath(QStringLiteral("keyring-home/data")));
        QDir().mkpath(d.dir.filePath(QStringLiteral("keyring-run")));
        // On the second call the unlocked daemon is still running. It must give up its name on the
        // bus before the new one can take its place.
        if (d.keyring.state() != QProcess::NotRunning) {
            d.keyring.terminate();
            d.keyring.waitForFinished(3000);
        }
        d.keyring.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
        if (unlock)
            args << QStringLiteral("--unlock");
        d.keyring.start(QStringLiteral("gnome-keyring-daemon"), args);
        if (!d.keyring.waitForStarted(5000))
            return false;
        if (unlock)
            d.keyring.write("kalvane-test\n");
        // The daemon reads the password from standard input up to its end, so closing the channel
        // completes it.
        d.keyring.closeWriteChannel();
        // Up when it answers on the bus.
        QProcessEnvironment probeEnv = env;
        // Asks the bus itself whether the name has an owner, which does not call the keyring
        // service. The question is repeated until the reply contains "true" or ten seconds pass.
        return QTest::qWaitFor([&] {
            QProcess q;
            q.setProcessEnvironment(probeEnv);
            q.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                                  QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                                                  QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                                  QStringLiteral("string:org.freedesktop.secrets")});
            q.waitForFinished(3000);
            return q.readAllStandardOutput().contains("true");
        }, 10000);
    }

    // One start of the app in a child process; its report in `report`.
    bool runApp(const QString &phase, const QString &home, const QString &busAddress, bool keyring, QString *report)
    {
        // The child is this executable again. The phase variable makes main run the app instead of
        // the tests, and the other variables carry what that phase needs.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KALVANE_SECRETS_PHASE"), phase);
        env.insert(QStringLiteral("KALVANE_SECRETS_PROVIDER"), m_provider.baseUrl());
        env.insert(QStringLiteral("KALVANE_SECRETS_EXPORT"), exportPath(home));
        env.insert(QStringLiteral("KALVANE_SECRETS_KEYRING"), keyring ? QStringLiteral("1") : QStringLiteral("0"));
        // HOME and the XDG folders all point into the one temporary home, so what the app keeps
        // there is found by one walk in filesHolding and nothing comes from the user's real
        // settings.
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        QDir().mkpath(home + QStringLiteral("/run"));
        // The XDG rules want the runtime folder open to its owner only.
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Without the removal, the child would inherit the machine's own session bus and could
        // reach a real keyring there.
        if (busAddress.isEmpty())
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        else
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        QProcess app;
        app.setProcessEnvironment(env);
        // Errors and normal output share one stream, so the report shown on failure holds both in
        // the order they arrived.
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QCoreApplication::applicationFilePath(), {});
        if (!app.waitForStarted(10000))
            return false;
        // The provider answers from this process: keep its loop turning.
        const bool ended = QTest::qWaitFor([&] { return app.state() == QProcess::NotRunning; }, 120000);
        // A child that hangs for two minutes is killed, and what it printed up to then is still
        // read into the report.
        if (!ended) {
            app.kill();
            app.waitForFinished(3000);
        }
        *report = QString::fromUtf8(app.readAll());
        // A timeout, a crash and a failed check in the child all come back as false.
        return ended && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
    }

    // Used both to tell the child where to write and to leave that file out of the search. With
    // one function for both, the exempt path cannot drift from the real one.
    static QString exportPath(const QString &home) { return home + QStringLiteral("/Documents/servers-export.json"); }

    // Every file under the home but the user's export: no password, in any form.
    static QStringList filesHolding(const QString &home, const QList<QByteArray> &secrets, int *count)
    {
        QStringList found;
        *count = 0;
        // Hidden is needed because .config, .cache and .local start with a dot; without it the
        // walk would miss the folders that matter.
        QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path == exportPath(home))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue; // sockets
            // Only files that could be opened are counted, so the caller can tell a search that
            // found nothing from one that read nothing.
            ++*count;
            const QByteArray bytes = f.readAll();
            for (const QByteArray &secret : secrets) {
                // Looks for the password as it stands and in its own base64 form: "secretpw" is
                // also sought as "c2VjcmV0cHc=". Each hit names the file, relative to the home,
                // and the password.
                if (bytes.contains(secret) || bytes.contains(secret.toBase64()))
                    found << QDir(home).relativeFilePath(path) + QStringLiteral(": ") + QString::fromLatin1(secret);
            }
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        // Listening comes first, as runApp passes the server's base address to the child.
        QVERIFY(m_provider.listen());
        // A wrong or missing login gets auth 0 whatever the action. That makes a successful
        // connect in the child proof that it sent the full password.
        m_provider.route(QStringLiteral("/player_api.php"), [](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("username")) != kUser
                || r.queryValue(QStringLiteral("password")) != QString::fromLatin1(kXtreamPassword))
                return Reply::json(R"({"user_info":{"auth":0}})");
            // A request without an action is the login itself and gets the account details.
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action.isEmpty())
                return Reply::json(R"({"user_info":{"auth":1,"status":"Active","exp_date":"1893456000",)"
                                   R"("is_trial":"0","active_cons":"0","max_connections":"1"},)"
                                   R"("server_info":{"url":"127.0.0.1","timezone":"UTC"}})");
            // Live, film and series lists share one category, and its id "1" is the one the stream
            // and the film below refer to.
            if (action == QLatin1String("get_live_categories") || action == QLatin1String("get_vod_categories")
                || action == QLatin1String("get_series_categories"))
                return Reply::json(R"([{"category_id":"1","category_name":"News","parent_id":0}])");
            if (action == QLatin1String("get_live_streams"))
                return Reply::json(R"([{"num":1,"name":"News One","stream_type":"live","stream_id":101,)"
                                   R"("stream_icon":"","epg_channel_id":"news.one","category_id":"1","tv_archive":0}])");
            if (action == QLatin1String("get_vod_streams"))
                return Reply::json(R"([{"num":1,"name":"A Film","stream_type":"movie","stream_id":202,)"
                                   R"("stream_icon":"","rating":"7","category_id":"1","container_extension":"mp4"}])");
            // Other actions get an empty list.
            return Reply::json("[]");
        });
        m_provider.route(QStringLiteral("/xmltv.php"), Reply::text(kGuide, "application/xml"));
    }

    void nothingSecretOnDisk_data()
    {
        // The names steer the test: only "keyring" is expected to keep passwords; the other three
        // must end up asking for them again.
        QTest::addColumn<QString>("desktop");
        QTest::newRow("keyring") << "keyring";
        QTest::newRow("keyring locked") << "locked";
        QTest::newRow("no keyring on the bus") << "absent";
        QTest::newRow("no session bus") << "nobus";
    }

    void nothingSecretOnDisk()
    {
        QFETCH(QString, desktop);
        // Says whether a daemon has to run, not whether passwords can be kept: the locked desktop
        // needs one too, yet counts as having no usable keyring further down.
        const bool needsKeyring = desktop == QLatin1String("keyring") || desktop == QLatin1String("locked");
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        if (needsKeyring && QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            QSKIP("gnome-keyring-daemon is not installed");

        // One Desktop serves both starts of the app, so the second start meets the same bus and
        // the same keyring as the first.
        Desktop d;
        QVERIFY(d.dir.isValid());
        if (desktop != QLatin1String("nobus"))
            QVERIFY2(startBus(d), "private session bus did not start");
        if (needsKeyring)
            QVERIFY2(startKeyring(d, /*unlock=*/true), "keyring did not start");
        if (desktop == QLatin1String("locked")) {
            // The login keyring exists; the daemon starts again without its password.
            QVERIFY2(startKeyring(d, /*unlock=*/false), "keyring did not start again");
        }

        // Separate from the desktop's folder, so the keyring's own files are not part of the
        // search.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QDir().mkpath(home.filePath(QStringLiteral("Documents")));
        const QList<QByteArray> secrets =
            QList<QByteArray>{kXtreamPassword, kPlaylistPassword, kEditedPassword} + kImportedPasswords;
        const bool keyring = desktop == QLatin1String("keyring");

        QString report;
        QVERIFY2(runApp(QStringLiteral("first"), home.path(), d.address, keyring, &report), qPrintable(report));
        // The app must report that it could not store a password exactly when there is no open
        // keyring; a silent loss fails here, and so does a false alarm.
        QCOMPARE(report.contains(QStringLiteral("secretStoreError=yes")), !keyring);
        int files = 0;
        QStringList found = filesHolding(home.path(), secrets, &files);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // The settings, the guide cache and the recordings' list were all there to read.
        QVERIFY(QFile::exists(home.filePath(QStringLiteral(".config/Kalvane/settings.json"))));
        QVERIFY2(files >= 3, qPrintable(QString::number(files)));

        // The export is the user's own act and is documented to hold the
        // passwords, so the list moves to another machine; the playlist's is
        // its address, with no password member of its own.
        QFile exported(exportPath(home.path()));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QJsonArray list = QJsonDocument::fromJson(exported.readAll()).array();
        // Two servers added and three imported, less the deleted one, leave four. A fifth entry
        // would mean the deletion had not taken effect.
        QCOMPARE(list.size(), 4);
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            const QUuid id(o.value("id").toString());
            if (o.value("type").toString() == QLatin1String("M3U URL")) {
                QCOMPARE(o.value("m3uURL").toString(), kPlaylist);
                QVERIFY(!o.contains("password"));
            } else if (id == kImportedIds[0]) {
                QCOMPARE(o.value("password").toString(), QString::fromLatin1(kEditedPassword));
            } else if (id == kImportedIds[2]) {
                QCOMPARE(o.value("password").toString(), QString::fromLatin1(kImportedPasswords[2]));
            } else {
                // With the playlist and the two remaining imports dealt with above, what is left
                // is the Xtream server.
                QCOMPARE(o.value("password").toString(), QString::fromLatin1(kXtreamPassword));
            }
        }

        // The same home and bus address as before, so this start finds what the first one left.
        QVERIFY2(runApp(QStringLiteral("second"), home.path(), d.address, keyring, &report), qPrintable(report));
        // Searched again because this start had the passwords in memory once more, read from the
        // keyring or typed in, and may have written its files anew.
        found = filesHolding(home.path(), secrets, &files);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

// One executable plays both parts. With the phase variable set it is the app and returns the
// child's exit code; without it, it runs the tests, which start it again as that child.
int main(int argc, char *argv[])
{
    const QString phase = qEnvironmentVariable("KALVANE_SECRETS_PHASE");
    QGuiApplication app(argc, argv);
    // Comes before any AppRoot is made: the application name set here is the one in the settings
    // path the test looks for, .config/Kalvane.
    kalvane::applyAppIdentity();
    if (!phase.isEmpty())
        return runChild(phase);
    TestSecretsAtRest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secrets_at_rest.moc"

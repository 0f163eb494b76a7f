// The App scene's logic without a window: splash, root choice, start-up
// auto-connect, appearance and theme.
#include "app/AwaitSignal.h"
#include "app/Appearance.h"
#include "app/LanguageManager.h"
#include "app/SettingsStore.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"
#include "ui/app/AppController.h"
#include "ui/app/Theme.h"

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QtTest>

// Makes the statically linked module available to the QML engine; colorTextsInQml imports it.
Q_IMPORT_QML_PLUGIN(KalvanePlugin)

using namespace kalvane;

namespace {

// A registry whose connection attempt is held open until the test releases it.
class ScriptedServerManager : public ServerManager
{
    Q_OBJECT
public:
    // The other collaborators are null: runAutoConnect() is replaced below, so an attempt opens no
    // connection.
    explicit ScriptedServerManager(SettingsStore *store, SecretStore *secrets)
        : ServerManager(store, secrets, nullptr, nullptr, nullptr, nullptr)
    {
    }

    // Counts the calls that got as far as runAutoConnect(); requests that autoConnect() refuses or
    // joins to a running attempt do not show here.
    int attempts = 0;
    // Read only after the release, so a test may set it while the attempt is still waiting.
    bool outcome = true;
    void release() { emit released(); }

signals:
    // Wakes only an attempt that is already waiting; a release before that is not remembered.
    void released();

protected:
    QCoro::Task<bool> runAutoConnect() override
    {
        // Counted before the first suspension, so a test sees the attempt while it is still held
        // open.
        ++attempts;
        // Ends with the registry too, released or not.
        const auto released = co_await signalOrGone(this, &ScriptedServerManager::released);
        // An empty result means that the registry is gone, so its members, `outcome` among them,
        // must not be read any more.
        if (!released)
            co_return false;
        co_return outcome;
    }
};

// Saves `count` servers, the one at `connected` (if any) marked connected.
void seedServers(SettingsStore *store, int count, int connected = -1)
{
    // With the default of -1 no index matches `connected`, so no server is marked. The list
    // replaces what was stored, and the tests write it before they build the registry that reads
    // it.
    QList<Server> servers;
    for (int i = 0; i < count; ++i) {
        Server s = Server::create(QStringLiteral("Server %1").arg(i), ServerType::m3u,
                                  QStringLiteral("http://127.0.0.1:9/list%1.m3u").arg(i), QDateTime::currentDateTimeUtc());
        s.m3uURL = s.url;
        s.isAvailable = true;
        s.isConnected = i == connected;
        servers.append(s);
    }
    store->setValue(QString::fromLatin1(ServerManager::serversKey), QString::fromUtf8(serversToJson(servers, false)));
}

// Starts an auto-connect as the start screen does, without waiting for it.
QCoro::Task<void> startScreenAutoConnect(ServerManager *servers, std::optional<bool> *result)
{
    *result = co_await servers->autoConnect();
}

} // namespace

class TestAppScene : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void startupAutoConnect_data();
    void startupAutoConnect();
    void oneAttemptWhenSceneAndStartScreenAsk();
    void rootScreen_data();
    void rootScreen();
    void splashDoesNotReturn();
    void unreadableSettingsNotice();
    void storedDataNotice();
    void appearanceMode_data();
    void appearanceMode();
    void theme_data();
    void theme();
    void themeFollowsChanges();
    void colorTextsInQml();
};

void TestAppScene::cleanup()
{
    // The appearance is one object for the whole process. QtTest calls this after each test and
    // each data row, so a mode applied in one cannot change the result of the next.
    ApplicationAppearance::instance()->apply(AppearanceMode::system);
}

void TestAppScene::startupAutoConnect_data()
{
    QTest::addColumn<int>("servers");
    QTest::addColumn<int>("connected");
    QTest::addColumn<bool>("manualDisconnect");
    QTest::addColumn<int>("starts");   // started by the App scene
    QTest::addColumn<int>("attempts"); // connection attempts that ran

    // `starts` counts what the App scene asks for and `attempts` what the registry runs. They
    // differ in the last row: the scene still asks, but the registry declines after a disconnect
    // by hand.
    QTest::newRow("no saved server") << 0 << -1 << false << 0 << 0;
    QTest::newRow("servers, none connected") << 2 << -1 << false << 1 << 1;
    QTest::newRow("a server already connected") << 2 << 1 << false << 0 << 0;
    QTest::newRow("user disconnected by hand") << 1 << -1 << true << 1 << 0;
}

void TestAppScene::startupAutoConnect()
{
    QFETCH(int, servers);
    QFETCH(int, connected);
    QFETCH(bool, manualDisconnect);
    QFETCH(int, starts);
    QFETCH(int, attempts);

    test::TempStores stores;
    seedServers(stores.settings.get(), servers, connected);
    ScriptedServerManager registry(stores.settings.get(), &stores.secrets);
    registry.setUserDidManualDisconnect(manualDisconnect);
    AppController app(&registry, stores.settings.get());
    // A short splash keeps the test quick but leaves time to check the state before it ends.
    app.setSplashDuration(30);

    app.firstAppearance();
    QVERIFY(app.isInitializing());
    QCOMPARE(registry.attempts, 0); // nothing before the splash ends
    QTRY_VERIFY(!app.isInitializing());
    // Gives a late or unwanted start time to show up; without the wait the rows that expect 0
    // could pass too early.
    QTest::qWait(30);
    QCOMPARE(app.autoConnectStarts(), starts);
    QCOMPARE(registry.attempts, attempts);
    // Lets a held attempt finish while the app and the stores still exist. In the rows without an
    // attempt nothing is listening.
    registry.release();
}

void TestAppScene::oneAttemptWhenSceneAndStartScreenAsk()
{
    test::TempStores stores;
    seedServers(stores.settings.get(), 2);
    ScriptedServerManager registry(stores.settings.get(), &stores.secrets);
    AppController app(&registry, stores.settings.get());
    app.setSplashDuration(20);

    // The start screen asks at once, the App scene when its splash ends.
    app.firstAppearance();
    // Empty until the coroutine has its answer, which tells "still waiting" apart from an answer
    // of false.
    std::optional<bool> startScreen;
    // The coroutine runs at once up to its first suspension, so this attempt is already open when
    // the splash ends and the scene asks as well.
    auto task = startScreenAutoConnect(&registry, &startScreen);
    QTRY_VERIFY(!app.isInitializing());
    QTest::qWait(30);
    // The scene did ask, yet there is still one attempt: its request joined the one that the start
    // screen had opened.
    QCOMPARE(app.autoConnectStarts(), 1);
    QCOMPARE(registry.attempts, 1);
    QVERIFY(registry.autoConnectRunning());

    // A third caller joins the running attempt and gets its answer.
    std::optional<bool> third;
    // Started while the first attempt is held open, so the count below must not move.
    auto thirdTask = startScreenAutoConnect(&registry, &third);
    QCOMPARE(registry.attempts, 1);
    registry.outcome = true;
    registry.release();
    // The callers may be resumed through the event loop, so their answers are waited for and not
    // read at once.
    QTRY_VERIFY(startScreen.has_value() && third.has_value());
    QCOMPARE(*startScreen, true);
    QCOMPARE(*third, true);
    QCOMPARE(registry.attempts, 1);

    // Once that attempt is over, a later request runs a new one.
    registry.outcome = false;
    // The outcome now differs from the first one, so an answer remembered from the earlier attempt
    // would show up as true.
    std::optional<bool> later;
    auto laterTask = startScreenAutoConnect(&registry, &later);
    QCOMPARE(registry.attempts, 2);
    registry.release();
    QTRY_VERIFY(later.has_value());
    QCOMPARE(*later, false);
}

void TestAppScene::rootScreen_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("showingServerSelection");
    QTest::addColumn<bool>("mainView");

    // The main view needs both a connected server and no request for the server list; asking for
    // the list wins over a connection.
    QTest::newRow("nothing connected") << false << false << false;
    QTest::newRow("connected") << true << false << true;
    QTest::newRow("connected, server list asked for") << true << true << false;
    QTest::newRow("not connected, server list asked for") << false << true << false;
}

void TestAppScene::rootScreen()
{
    QFETCH(bool, connected);
    QFETCH(bool, showingServerSelection);
    QFETCH(bool, mainView);

    test::TempStores stores;
    seedServers(stores.settings.get(), 2, connected ? 0 : -1);
    ScriptedServerManager registry(stores.settings.get(), &stores.secrets);
    // Confirms that the registry took the connected mark from the seeded settings, on which the
    // rest of the test depends.
    QCOMPARE(registry.hasConnectedServer(), connected);
    AppController app(&registry, stores.settings.get());
    QSignalSpy changed(&app, &AppController::showsMainViewChanged);

    registry.setShowingServerSelection(showingServerSelection);
    QCOMPARE(app.showsMainView(), mainView);
    // The signal follows the request and not the resulting value: without a connection
    // showsMainView() stays false, yet asking for the list sends one signal. Setting the flag to
    // the false it already has sends none.
    QCOMPARE(changed.count(), showingServerSelection ? 1 : 0);

    // With the list closed again, the connection alone decides.
    registry.setShowingServerSelection(false);
    QCOMPARE(app.showsMainView(), connected);
}

void TestAppScene::splashDoesNotReturn()
{
    test::TempStores stores;
    ScriptedServerManager registry(stores.settings.get(), &stores.secrets);
    AppController app(&registry, stores.settings.get());
    app.setSplashDuration(20);
    QSignalSpy initializing(&app, &AppController::isInitializingChanged);

    app.firstAppearance();
    QTRY_VERIFY(!app.isInitializing());
    app.firstAppearance(); // a second main window
    QVERIFY(!app.isInitializing());
    // Longer than the 20 ms splash, so a second splash would have had time to begin and end.
    QTest::qWait(50);
    QVERIFY(!app.isInitializing());
    // The one change is the end of the first splash; a splash that came back would add more, even
    // if it were over by now.
    QCOMPARE(initializing.count(), 1);
}

void TestAppScene::unreadableSettingsNotice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    {
        // JSON cut off after a key cannot be parsed. The inner scope closes the file, so the text
        // is on disk before the store opens it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"appTheme\": ");
    }
    SettingsStore store(path);
    // The notice comes from the settings store alone, so no registry is needed.
    AppController app(nullptr, &store);
    QVERIFY(!app.settingsBackupPath().isEmpty());
    QCOMPARE(app.settingsBackupPath(), store.recoveredBackupPath());
    QVERIFY(QFile::exists(app.settingsBackupPath()));

    QSignalSpy changed(&app, &AppController::settingsBackupPathChanged);
    app.dismissSettingsNotice();
    QVERIFY(app.settingsBackupPath().isEmpty());
    QCOMPARE(changed.count(), 1);

    // The counterpart: a store that had nothing to recover gives neither a path nor a notice.
    test::TempStores clean;
    QVERIFY(AppController(nullptr, clean.settings.get()).settingsBackupPath().isEmpty());
    QVERIFY(AppController(nullptr, clean.settings.get()).settingsNotice().isEmpty());
}

void TestAppScene::storedDataNotice()
{
    // A settings file cut short after a good save: the user hears that it
    // was restored from the last good copy, and where the damaged one went.
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    {
        // The scope ends this store before the file is damaged, so it cannot write its good values
        // back over the damage.
        SettingsStore store(path);
        store.setValue("appTheme", QStringLiteral("light"));
        // A completed save has to come first, since the store below is expected to restore from
        // it.
        QVERIFY(store.sync());
    }
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"appTheme\": ");
    }
    SettingsStore store(path);
    QVERIFY(store.restoredFromLastGood());
    AppController app(nullptr, &store);
    const QString notice = app.settingsNotice();
    // Compares only the part before the first comma, so the second argument of the text can stay
    // empty here. The path is checked by itself below.
    QVERIFY2(notice.startsWith(LanguageManager::shared()->format(
                 "app.settings_restored", {store.recoveredBackupPath(), QString()}).section(QLatin1Char(','), 0, 0)),
             qPrintable(notice));
    QVERIFY(notice.contains(store.recoveredBackupPath()));

    // An entry of the wrong type kept aside later is named in the notice.
    QSignalSpy changed(&app, &AppController::settingsBackupPathChanged);
    // A number stands where the server list is expected. No registry is built here to read the
    // key, so the test calls keepUnreadable() itself.
    store.setValue("saved_servers_v3", 42);
    store.keepUnreadable("saved_servers_v3");
    QCOMPARE(changed.count(), 1);
    QVERIFY(app.settingsNotice().contains(LanguageManager::shared()->localized("app.data.servers")));
    // One dismissal clears both parts, the restored file and the entry kept aside.
    app.dismissSettingsNotice();
    QVERIFY(app.settingsNotice().isEmpty());
}

void TestAppScene::appearanceMode_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("dark");

    // An invalid QVariant stands for a key that is not stored. Only the exact texts "dark" and
    // "light" choose a mode; other text, other capitals and numbers give the system mode.
    QTest::newRow("nothing stored") << QVariant() << int(AppearanceMode::system) << false;
    QTest::newRow("dark") << QVariant("dark") << int(AppearanceMode::dark) << true;
    QTest::newRow("light") << QVariant("light") << int(AppearanceMode::light) << false;
    QTest::newRow("auto") << QVariant("auto") << int(AppearanceMode::system) << false;
    QTest::newRow("capitalised Dark") << QVariant("Dark") << int(AppearanceMode::system) << false;
    QTest::newRow("a number") << QVariant(1) << int(AppearanceMode::system) << false;
}

void TestAppScene::appearanceMode()
{
    QFETCH(QVariant, stored);
    QFETCH(int, mode);
    QFETCH(bool, dark);

    // Starts from dark, so the rows that expect light or system pass only if firstAppearance()
    // really applies a mode.
    ApplicationAppearance::instance()->apply(AppearanceMode::dark);
    test::TempStores stores;
    if (stored.isValid())
        stores.settings->setValue("appAppearanceMode", stored);
    AppController app(nullptr, stores.settings.get());
    app.setSplashDuration(0);
    app.firstAppearance();
    QCOMPARE(int(ApplicationAppearance::instance()->mode()), mode);
    // The offscreen desktop palette is light.
    QCOMPARE(ApplicationAppearance::instance()->isDark(), dark);
}

void TestAppScene::theme_data()
{
    QTest::addColumn<QVariant>("appTheme");
    QTest::addColumn<int>("appearance");
    QTest::addColumn<bool>("dark");

    const int system = int(AppearanceMode::system), light = int(AppearanceMode::light), darkMode = int(AppearanceMode::dark);
    // Three cases: a missing or non-text value gives dark whatever the application uses, "dark"
    // and "light" decide by themselves, and any other text follows the application's appearance.
    QTest::newRow("nothing stored: dark") << QVariant() << system << true;
    QTest::newRow("nothing stored, light application: still dark") << QVariant() << light << true;
    QTest::newRow("dark theme, light application") << QVariant("dark") << light << true;
    QTest::newRow("light theme, dark application") << QVariant("light") << darkMode << false;
    QTest::newRow("auto follows a dark application") << QVariant("auto") << darkMode << true;
    QTest::newRow("auto follows a light application") << QVariant("auto") << light << false;
    QTest::newRow("Dark is no theme: follows the application") << QVariant("Dark") << light << false;
    QTest::newRow("unknown text, dark application") << QVariant("night") << darkMode << true;
    QTest::newRow("a number counts as absent") << QVariant(3) << light << true;
}

void TestAppScene::theme()
{
    QFETCH(QVariant, appTheme);
    QFETCH(int, appearance);
    QFETCH(bool, dark);

    test::TempStores stores;
    if (appTheme.isValid())
        stores.settings->setValue("appTheme", appTheme);
    // Applied before the Theme is built, so the result shows what it reads at construction; later
    // changes are covered by themeFollowsChanges.
    ApplicationAppearance::instance()->apply(AppearanceMode(appearance));
    Theme theme(stores.settings.get());
    QCOMPARE(theme.dark(), dark);
    QCOMPARE(theme.background(), dark ? QColor(0x0B, 0x0D, 0x12) : QColor(0xF4, 0xF5, 0xF8));
}

void TestAppScene::themeFollowsChanges()
{
    test::TempStores stores;
    Theme theme(stores.settings.get());
    QSignalSpy changed(&theme, &Theme::changed);
    // Nothing is stored yet, so the theme starts dark and the change below must turn it.
    QVERIFY(theme.dark());

    // The settings window writes the key; every window follows at once.
    stores.settings->setValue("appTheme", QStringLiteral("light"));
    QVERIFY(!theme.dark());
    QCOMPARE(changed.count(), 1);

    // From here on the application's appearance decides, so the calls below can turn the theme
    // without touching its key.
    theme.setAppTheme("auto");
    QCOMPARE(stores.settings->stringValue("appTheme"), QStringLiteral("auto"));
    theme.setApplicationAppearance("dark");
    QVERIFY(theme.dark());
    QCOMPARE(ApplicationAppearance::instance()->mode(), AppearanceMode::dark);
    theme.setApplicationAppearance("light");
    QVERIFY(!theme.dark());
    // Unknown text selects the system mode; it neither keeps the previous mode nor fails.
    theme.setApplicationAppearance("anything else");
    QCOMPARE(ApplicationAppearance::instance()->mode(), AppearanceMode::system);
}

void TestAppScene::colorTextsInQml()
{
    // The subtitle style screens store colours through this singleton.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // Alpha comes last in these texts, while Qt's own eight-digit form puts it first: "#11223344"
    // is red 0x11 with alpha 0x44. An opaque colour is written without alpha. 0.7 * 255 = 178.5 is
    // expected as B2, which is 178.
    component.setData(R"(
        import QtQuick
        import Kalvane
        QtObject {
            property string written: ColorHex.toHex(Qt.rgba(0, 0, 0, 0.7))
            property string opaque: ColorHex.toHex("white")
            property color read: ColorHex.fromHex("#11223344")
        })", QUrl());
    // Null when the import or a name in the text cannot be resolved; the check below then prints
    // the QML errors.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("written").toString(), QStringLiteral("#000000B2"));
    QCOMPARE(object->property("opaque").toString(), QStringLiteral("#FFFFFF"));
    QCOMPARE(object->property("read").value<QColor>(), QColor(0x11, 0x22, 0x33, 0x44));
}

// A GUI application is needed here, as the system appearance depends on the desktop palette.
QTEST_MAIN(TestAppScene)
#include "tst_app_scene.moc"

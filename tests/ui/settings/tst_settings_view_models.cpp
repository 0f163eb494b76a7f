#include "app/LanguageManager.h"
#include "app/NotificationCenter.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "ui/servers/ServerTestEnv.h"
#include "ui/settings/GuideSettingsModel.h"
#include "ui/settings/ServerTestingModel.h"
#include "ui/settings/SettingsViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

class CountingNotifier final : public Notifier
{
public:
    void post(const Notification &n) override { posted << n; }
    QList<Notification> posted;
};

QJsonValue parse(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

} // namespace

class TestSettingsViewModels : public QObject
{
    Q_OBJECT

private slots:
    void recordLoad_data();
    void recordLoad();
    void nonObjectRecordKeptBeforeSave();
    void saveWritesRecordAndPostsInOrder();
    void watchesStartAfterLoad();
    void themeIndex_data();
    void themeIndex();
    void resetWritesDefaultsAndLeavesOthers();
    void guideDefaultsAndPicks();
    void cacheDurationLabel_data();
    void cacheDurationLabel();
    void availabilityColor_data();
    void availabilityColor();
    void manualRunShowsShareDoneAndNotifiesOnce();
    void clearCacheForgetsLastTestedAndFlag();
};

void TestSettingsViewModels::recordLoad_data()
{
    QTest::addColumn<QByteArray>("stored"); // empty: nothing stored
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<bool>("hardware");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("preferTS");
    QTest::addColumn<int>("language");

    QTest::newRow("absent") << QByteArray() << 10 << true << QString() << true << true << 0;
    QTest::newRow("full record")
        << QByteArray(R"({"language":1,"bufferSize":30,"hardwareAcceleration":false,"playerMode":"Auto",)"
                      R"("externalPlayerPath":"/usr/bin/mpv","fallbackToLibVLC":false,"preferVLCForTS":false})")
        << 30 << false << QStringLiteral("/usr/bin/mpv") << false << false << 1;
    QTest::newRow("bufferSize as a string")
        << QByteArray(R"({"bufferSize":"30","hardwareAcceleration":false,"externalPlayerPath":"/x"})")
        << 10 << false << QStringLiteral("/x") << true << true << 0;
    QTest::newRow("wrong types count as absent")
        << QByteArray(R"({"bufferSize":2.5,"hardwareAcceleration":1,"externalPlayerPath":7,"fallbackToLibVLC":"no"})")
        << 10 << true << QString() << true << true << 0;
    QTest::newRow("not an object") << QByteArray(R"("garbage")") << 10 << true << QString() << true << true << 0;
}

void TestSettingsViewModels::recordLoad()
{
    QFETCH(QByteArray, stored);
    TempStores stores;
    if (!stored.isEmpty())
        stores.settings->setJsonValue(QStringLiteral("appSettings"), parse(stored));
    SettingsViewModel vm(stores.settings.get(), nullptr);
    vm.loadSettings();
    QFETCH(int, bufferSize);
    QFETCH(bool, hardware);
    QFETCH(QString, path);
    QFETCH(bool, fallback);
    QFETCH(bool, preferTS);
    QFETCH(int, language);
    QCOMPARE(vm.bufferSize(), bufferSize);
    QCOMPARE(vm.hardwareAcceleration(), hardware);
    QCOMPARE(vm.externalPlayerPath(), path);
    QCOMPARE(vm.fallbackToLibVLC(), fallback);
    QCOMPARE(vm.preferVLCForTS(), preferTS);
    QCOMPARE(vm.languageIndex(), language);
    QVERIFY(vm.isLoaded());
}

void TestSettingsViewModels::nonObjectRecordKeptBeforeSave()
{
    TempStores stores;
    stores.settings->setJsonValue(QStringLiteral("appSettings"), QJsonValue(QStringLiteral("garbage")));
    SettingsViewModel vm(stores.settings.get(), nullptr);
    vm.loadSettings();
    vm.setPlayerMode(QStringLiteral("Auto"));
    vm.saveSettings();
    QCOMPARE(stores.settings->jsonValue(QStringLiteral("appSettings.unreadable")).toString(),
             QStringLiteral("garbage"));
    QVERIFY(stores.settings->jsonValue(QStringLiteral("appSettings")).isObject());
}

void TestSettingsViewModels::saveWritesRecordAndPostsInOrder()
{
    TempStores stores;
    SettingsViewModel vm(stores.settings.get(), nullptr);
    vm.loadSettings();
    vm.setPlayerMode(QStringLiteral("Internal AVPlayer"));
    vm.setBufferSize(25);
    vm.setFallbackToLibVLC(false);

    QStringList names;
    auto c = connect(NotificationCenter::instance(), &NotificationCenter::posted, this,
                     [&](const QString &name) { names << name; });
    QSignalSpy close(&vm, &SettingsViewModel::closeRequested);
    vm.saveSettings();
    disconnect(c);

    QCOMPARE(names, (QStringList{QStringLiteral("playerSettingsChanged"), QStringLiteral("subtitleSettingsChanged")}));
    QCOMPARE(close.count(), 1);
    const QJsonObject record = stores.reopen()->jsonValue(QStringLiteral("appSettings")).toObject();
    QCOMPARE(record.size(), 7);
    QCOMPARE(record.value("playerMode").toString(), QStringLiteral("Internal AVPlayer"));
    QCOMPARE(record.value("bufferSize").toInt(), 25);
    QCOMPARE(record.value("fallbackToLibVLC").toBool(), false);
    QCOMPARE(record.value("preferVLCForTS").toBool(), true);
    QCOMPARE(record.value("language").toInt(), 0);

    // Buffer size alone reaches the store only through a save.
    SettingsViewModel again(stores.settings.get(), nullptr);
    again.loadSettings();
    again.setBufferSize(40);
    QCOMPARE(stores.settings->jsonValue(QStringLiteral("appSettings")).toObject().value("bufferSize").toInt(), 25);
}

void TestSettingsViewModels::watchesStartAfterLoad()
{
    TempStores stores;
    stores.settings->setJsonValue(QStringLiteral("appSettings"),
                                  parse(R"({"externalPlayerPath":"/usr/bin/vlc"})"));
    SettingsViewModel vm(stores.settings.get(), nullptr);
    QSignalSpy close(&vm, &SettingsViewModel::closeRequested);
    vm.setPlayerMode(QStringLiteral("Internal libVLC")); // the host's first value
    vm.loadSettings();                                    // changes the path: no save
    QCOMPARE(close.count(), 0);
    QCOMPARE(vm.externalPlayerPath(), QStringLiteral("/usr/bin/vlc"));

    vm.setPlayerMode(QStringLiteral("External VLC"));
    QCOMPARE(close.count(), 1);
    QCOMPARE(stores.settings->jsonValue(QStringLiteral("appSettings")).toObject().value("playerMode").toString(),
             QStringLiteral("External VLC"));
    vm.setExternalPlayerPath(QStringLiteral("/usr/bin/mpv"));
    QCOMPARE(close.count(), 2);
    vm.setExternalPlayerPath(QStringLiteral("/usr/bin/mpv")); // unchanged
    QCOMPARE(close.count(), 2);
}

void TestSettingsViewModels::themeIndex_data()
{
    QTest::addColumn<QString>("stored"); // empty: absent
    QTest::addColumn<int>("index");
    QTest::newRow("absent") << QString() << 1;
    QTest::newRow("light") << QStringLiteral("light") << 0;
    QTest::newRow("dark") << QStringLiteral("dark") << 1;
    QTest::newRow("auto") << QStringLiteral("auto") << 2;
    QTest::newRow("unknown") << QStringLiteral("Dark") << 2;
}

void TestSettingsViewModels::themeIndex()
{
    QFETCH(QString, stored);
    TempStores stores;
    if (!stored.isEmpty())
        stores.settings->setValue(QStringLiteral("appTheme"), stored);
    SettingsViewModel vm(stores.settings.get(), nullptr);
    QFETCH(int, index);
    QCOMPARE(vm.themeIndex(), index);
    QSignalSpy changed(&vm, &SettingsViewModel::themeIndexChanged);
    vm.setThemeIndex(0);
    QCOMPARE(stores.settings->stringValue(QStringLiteral("appTheme")).value_or(QString()), QStringLiteral("light"));
    QCOMPARE(vm.themeIndex(), 0);
    QVERIFY(changed.count() <= 1);
}

void TestSettingsViewModels::resetWritesDefaultsAndLeavesOthers()
{
    TempStores stores;
    CountingNotifier notifier;
    LanguageManager language(stores.settings.get());
    SettingsManager settings(stores.settings.get(), &language, &notifier);
    SettingsStore *s = stores.settings.get();
    s->setValue(QStringLiteral("appTheme"), QStringLiteral("light"));
    s->setValue(QStringLiteral("playerMode"), QStringLiteral("External VLC"));
    s->setValue(QStringLiteral("subtitleFontSize"), 40.0);
    s->setValue(QStringLiteral("catchupTimezoneOffset"), 2);
    s->setValue(QStringLiteral("epgTimeshiftMinutes"), 30);
    s->setValue(QStringLiteral("epgDetectedOffset"), QStringLiteral("+0100"));
    s->setValue(QStringLiteral("preferredSubtitleLanguage"), QStringLiteral("de"));
    settings.setAppLanguage(QStringLiteral("hr"));
    settings.setTestTimeout(30);

    SettingsViewModel vm(s, &settings);
    vm.setPlayerMode(QStringLiteral("External VLC"));
    vm.loadSettings();
    vm.setBufferSize(50);
    QSignalSpy close(&vm, &SettingsViewModel::closeRequested);
    QSignalSpy done(&vm, &SettingsViewModel::resetDone);
    vm.resetToDefaults();
    QCOMPARE(close.count(), 1);
    QCOMPARE(done.count(), 1);

    const auto store = stores.reopen();
    QCOMPARE(store->stringValue(QStringLiteral("appTheme")).value_or(QString()), QStringLiteral("dark"));
    // Stored as well, so the player's reload on the notification keeps Auto.
    QCOMPARE(store->stringValue(QStringLiteral("playerMode")).value_or(QString()), QStringLiteral("Auto"));
    QCOMPARE(store->doubleValue(QStringLiteral("subtitleFontSize")).value_or(0), 24.0);
    QCOMPARE(store->stringValue(QStringLiteral("subtitleBackgroundColorHex")).value_or(QString()),
             QStringLiteral("#000000B2"));
    QCOMPARE(store->intValue(QStringLiteral("catchupTimezoneOffset")).value_or(-1), 0);
    QCOMPARE(store->stringValue(QStringLiteral("epgTimezone")).value_or(QString()), QStringLiteral("UTC"));
    QCOMPARE(store->intValue(QStringLiteral("testTimeout")).value_or(-1), 10);
    const QJsonObject record = store->jsonValue(QStringLiteral("appSettings")).toObject();
    QCOMPARE(record.value("playerMode").toString(), QStringLiteral("Auto"));
    QCOMPARE(record.value("bufferSize").toInt(), 10);
    // Untouched.
    QCOMPARE(store->intValue(QStringLiteral("epgTimeshiftMinutes")).value_or(-1), 30);
    QCOMPARE(store->stringValue(QStringLiteral("epgDetectedOffset")).value_or(QString()), QStringLiteral("+0100"));
    QCOMPARE(store->stringValue(QStringLiteral("preferredSubtitleLanguage")).value_or(QString()), QStringLiteral("de"));
    QCOMPARE(store->stringValue(QStringLiteral("appLanguage")).value_or(QString()), QStringLiteral("hr"));
}

void TestSettingsViewModels::guideDefaultsAndPicks()
{
    TempStores stores;
    GuideSettingsModel guide(stores.settings.get());
    // One default for the catch-up offset: what the URLs use while absent.
    QCOMPARE(guide.catchupOffset(), 0);
    QCOMPARE(guide.catchupLabels().at(guide.catchupIndex()), QStringLiteral("UTC+0"));
    QCOMPARE(guide.timezoneKeys().at(guide.timezoneIndex()), QStringLiteral("epg.timezone.utc"));
    QCOMPARE(guide.timeshiftLabels().at(guide.timeshiftIndex()), QStringLiteral("0"));
    QVERIFY(guide.shownDetectedOffset().isEmpty());
    QVERIFY(!stores.settings->contains(QStringLiteral("catchupTimezoneOffset")));

    QSignalSpy changed(&guide, &GuideSettingsModel::changed);
    guide.setTimeshiftIndex(guide.timeshiftLabels().indexOf(QStringLiteral("+1h30")));
    QCOMPARE(stores.settings->intValue(QStringLiteral("epgTimeshiftMinutes")).value_or(0), 90);
    guide.setTimezoneIndex(2);
    QCOMPARE(stores.settings->stringValue(QStringLiteral("epgTimezone")).value_or(QString()), QStringLiteral("local"));
    guide.setCatchupIndex(3);
    QCOMPARE(guide.catchupOffset(), 3);
    guide.setCatchupIndex(9); // out of range: nothing written
    QCOMPARE(guide.catchupOffset(), 3);
    QVERIFY(changed.count() >= 3);

    // Detection line only with both keys; an unknown stored zone stays as stored.
    stores.settings->setValue(QStringLiteral("epgOffsetAutoDetected"), true);
    QVERIFY(guide.shownDetectedOffset().isEmpty());
    stores.settings->setValue(QStringLiteral("epgDetectedOffset"), QStringLiteral("+0100"));
    QCOMPARE(guide.shownDetectedOffset(), QStringLiteral("+0100"));
    stores.settings->setValue(QStringLiteral("epgTimezone"), QStringLiteral("America/New_York"));
    QCOMPARE(guide.timezoneIndex(), -1);
    QCOMPARE(guide.epgTimezone(), QStringLiteral("America/New_York"));
}

void TestSettingsViewModels::cacheDurationLabel_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("15 min, not 0 hours") << 900 << QStringLiteral("15 min");
    QTest::newRow("1 hour") << 3600 << QStringLiteral("1 hour");
    QTest::newRow("24 hours") << 86400 << QStringLiteral("24 hours");
    QTest::newRow("off the picker") << 7200 << QStringLiteral("2 server.hours");
}

void TestSettingsViewModels::cacheDurationLabel()
{
    ServerTestEnv env;
    QFETCH(int, seconds);
    env.root->settingsManager()->setTestCacheDuration(seconds);
    LanguageManager keysOnly;
    keysOnly.setLanguage(QStringLiteral("xx"));
    ServerTestingModel model(env.servers(), env.root->settingsManager(), &keysOnly);
    QFETCH(QString, text);
    if (text.endsWith(QLatin1String("server.hours")))
        text.replace(QLatin1String("server.hours"), keysOnly.localized(QStringLiteral("server.hours")));
    QCOMPARE(model.cacheDurationText(), text);
}

void TestSettingsViewModels::availabilityColor_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("color");
    QTest::newRow("none of none") << 0 << 0 << "green";
    QTest::newRow("all") << 4 << 4 << "green";
    QTest::newRow("half") << 2 << 4 << "orange";
    QTest::newRow("half of odd, rounded down") << 1 << 3 << "orange";
    QTest::newRow("under half") << 1 << 5 << "red";
    QTest::newRow("none") << 0 << 3 << "red";
}

void TestSettingsViewModels::availabilityColor()
{
    QFETCH(int, available);
    QFETCH(int, total);
    QFETCH(QString, color);
    QCOMPARE(ServerTestingModel::availabilityColor(available, total), color);
}

void TestSettingsViewModels::manualRunShowsShareDoneAndNotifiesOnce()
{
    ServerTestEnv env(false);
    CountingNotifier notifier;
    AppRoot::Options options;
    options.settingsStore = env.store();
    options.secretStore = &env.stores.secrets;
    options.notifier = &notifier;
    env.root = std::make_unique<AppRoot>(options);
    env.servers()->setTestPauseMs(0);
    env.servers()->setLoadDelayMs(0);
    env.servers()->setTimeoutUnitMs(50);

    // A server that accepts and never answers, first, so an available-share
    // bar would drop back to 0 after it.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString silentUrl = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    env.seed({env.xtream(QStringLiteral("Silent"), silentUrl), env.xtream(QStringLiteral("A"), env.base()),
              env.xtream(QStringLiteral("B"), env.base())});
    env.root->settingsManager()->setTestTimeout(5);
    env.root->settingsManager()->setShowTestNotifications(true);

    ServerTestingModel model(env.servers(), env.root->settingsManager());
    QList<double> shown;
    connect(&model, &ServerTestingModel::displayChanged, this, [&] {
        if (model.testProgress() > 0 && (shown.isEmpty() || shown.last() != model.testProgress()))
            shown << model.testProgress();
    });
    QSignalSpy finished(&model, &ServerTestingModel::runFinished);
    model.runManualServerTest();
    QVERIFY(model.isTestingAllServers());
    QVERIFY(finished.wait(15000));
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0), 1.0 / 3);
    QCOMPARE(shown.at(1), 2.0 / 3);
    QCOMPARE(shown.at(2), 1.0);
    QVERIFY(!model.isTestingAllServers());
    QVERIFY(model.testMessage().isEmpty());
    QCOMPARE(env.servers()->availableServers(), 2);
    QCOMPARE(model.availabilityColor(), QStringLiteral("orange"));
    QTest::qWait(50);
    QCOMPARE(notifier.posted.size(), 1);
}

void TestSettingsViewModels::clearCacheForgetsLastTestedAndFlag()
{
    ServerTestEnv env;
    Server a = env.xtream(QStringLiteral("A"), env.base());
    a.lastTested = QDateTime::currentSecsSinceEpoch();
    env.seed({a});
    env.root->settingsManager()->setShowTestNotifications(false);
    ServerTestingModel model(env.servers(), env.root->settingsManager());

    // lastTested is 0 when the forced run starts.
    qint64 seenAtStart = -1;
    connect(env.servers(), &ServerManager::isLoadingTestsChanged, this, [&] {
        if (env.servers()->isLoadingTests() && seenAtStart < 0)
            seenAtStart = env.servers()->servers().at(0).lastTested;
    });
    QSignalSpy finished(&model, &ServerTestingModel::runFinished);
    model.clearTestCacheAndRetest();
    QVERIFY(finished.wait(15000));
    QCOMPARE(seenAtStart, 0);
    QVERIFY(env.servers()->servers().at(0).lastTested > 0);

    env.servers()->setUserDidManualDisconnect(true);
    model.clearManualDisconnectFlag();
    QVERIFY(!env.servers()->userDidManualDisconnect());
}

QTEST_MAIN(TestSettingsViewModels)
#include "tst_settings_view_models.moc"

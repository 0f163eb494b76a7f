/*
 * Runs the settings screens' view models against temporary stores and checks both what they show
 * and what they write. A typical test seeds a SettingsStore, builds a model on it, calls
 * loadSettings() or a setter, then compares the model's getters with the stored values. The player
 * and server tests go through an AppRoot instead, so that model, managers and player share one
 * store. Spies are attached just before the step they measure, since several tests count saves,
 * closes or notifications exactly. Slots ending in _data fill the rows for the slot of the same
 * name, which Qt Test then runs once per row.
 */
#include "app/LanguageManager.h"
#include "app/NotificationCenter.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "support/FakeClock.h"
#include "ui/servers/ServerTestEnv.h"
#include "parental/ParentalControlManager.h"
#include "playback/PlayerViewModel.h"
#include "subtitles/SubtitleManager.h"
#include "subtitles/SubtitleStyleSettings.h"
#include "ui/settings/DiagnosticsModel.h"
#include "ui/settings/GuideSettingsModel.h"
#include "ui/settings/SubtitleSettingsModel.h"
#include "ui/settings/ServerTestingModel.h"
#include "ui/settings/SettingsViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Keeps a copy of each notification in arrival order, so a test can check how many were posted
// rather than just that one was.
class CountingNotifier final : public Notifier
{
public:
    void post(const Notification &n) override { posted << n; }
    QList<Notification> posted;
};

// Wraps the text in an array because QJsonDocument::fromJson has not always taken a bare string or
// number at the top level. With the brackets, "garbage" in quotes parses like an object does.
// Malformed text gives an empty array, and at(0) then returns an undefined value instead of
// failing.
QJsonValue parse(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

} // namespace

// Qt Test calls the private slots in the order they are declared. There is no init() or cleanup(),
// so each test builds the stores and models it needs as locals and nothing is handed from one to
// the next. The test object itself lives through the whole run, which matters for connections that
// use it as context.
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
    void modePickSavesOnceAndTheOneSecondGuardDropsTheNext();
    void externalPlayerCheck_data();
    void externalPlayerCheck();
    void choosingAPlayerSavesAndCloses();
    void aboutShowsProjectVersion();
    void subtitleDefaults();
    void subtitleOddStoredValues_data();
    void subtitleOddStoredValues();
    void subtitleNonFiniteValues();
    void subtitleWritesGoThroughTheSharedStyle();
    void subtitleResetKeepsLanguage();
    void quotedCue_data();
    void quotedCue();
    void encodingDisplayName_data();
    void encodingDisplayName();
    void diagnosticsTexts();
    void parentalDiagnosticsHideNamesWhileLocked();
};

// Each row pairs a stored record with the values the model must show after loading. The expected
// columns follow the order of the QCOMPAREs in recordLoad().
void TestSettingsViewModels::recordLoad_data()
{
    QTest::addColumn<QByteArray>("stored"); // empty: nothing stored
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<bool>("hardware");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("preferTS");
    QTest::addColumn<int>("language");

    // Pins the defaults: buffer 10, hardware decoding on, no path, both libVLC options on,
    // language 0. The later rows fall back to these field by field.
    QTest::newRow("absent") << QByteArray() << 10 << true << QString() << true << true << 0;
    // Every expected value here differs from its default, so a field the loader forgets to read
    // shows up as a failure.
    QTest::newRow("full record")
        << QByteArray(R"({"language":1,"bufferSize":30,"hardwareAcceleration":false,"playerMode":"Auto",)"
                      R"("externalPlayerPath":"/usr/bin/mpv","fallbackToLibVLC":false,"preferVLCForTS":false})")
        << 30 << false << QStringLiteral("/usr/bin/mpv") << false << false << 1;
    // One bad field must not spoil the rest: "30" as text falls back to 10, while false and /x
    // from the same record are still taken.
    QTest::newRow("bufferSize as a string")
        << QByteArray(R"({"bufferSize":"30","hardwareAcceleration":false,"externalPlayerPath":"/x"})")
        << 10 << false << QStringLiteral("/x") << true << true << 0;
    // No conversion between types: 2.5 is not cut to 2, 1 does not count as true, 7 does not
    // become text and "no" does not become false.
    QTest::newRow("wrong types count as absent")
        << QByteArray(R"({"bufferSize":2.5,"hardwareAcceleration":1,"externalPlayerPath":7,"fallbackToLibVLC":"no"})")
        << 10 << true << QString() << true << true << 0;
    // The quotes inside the raw string are part of the JSON, so this is valid JSON of the wrong
    // kind, not a parse error.
    QTest::newRow("not an object") << QByteArray(R"("garbage")") << 10 << true << QString() << true << true << 0;
}

void TestSettingsViewModels::recordLoad()
{
    QFETCH(QByteArray, stored);
    TempStores stores;
    // The absent row skips the write, so the key really does not exist; storing an empty value
    // would test something else.
    if (!stored.isEmpty())
        stores.settings->setJsonValue(QStringLiteral("appSettings"), parse(stored));
    // No SettingsManager is passed: loading and saving the record needs only the store.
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

// A save replaces appSettings with an object, which would destroy a value the loader could not
// read. The old value must therefore be found under appSettings.unreadable afterwards, with a
// proper object in its former place.
void TestSettingsViewModels::nonObjectRecordKeptBeforeSave()
{
    TempStores stores;
    stores.settings->setJsonValue(QStringLiteral("appSettings"), QJsonValue(QStringLiteral("garbage")));
    SettingsViewModel vm(stores.settings.get(), nullptr);
    vm.loadSettings();
    vm.setPlayerMode(QStringLiteral("Auto"));
    // The explicit save writes before it returns, so the checks below need no event loop.
    vm.saveSettings();
    QCOMPARE(stores.settings->jsonValue(QStringLiteral("appSettings.unreadable")).toString(),
             QStringLiteral("garbage"));
    QVERIFY(stores.settings->jsonValue(QStringLiteral("appSettings")).isObject());
}

// Covers one explicit save from end to end: the two notices and their order, the close request,
// and the whole record as read back from disk rather than from the model.
void TestSettingsViewModels::saveWritesRecordAndPostsInOrder()
{
    TempStores stores;
    SettingsViewModel vm(stores.settings.get(), nullptr);
    vm.loadSettings();
    vm.setPlayerMode(QStringLiteral("Internal AVPlayer"));
    vm.setBufferSize(25);
    vm.setFallbackToLibVLC(false);

    // Connected after the setters, so the list holds only names posted from here on.
    QStringList names;
    auto c = connect(NotificationCenter::instance(), &NotificationCenter::posted, this,
                     [&](const QString &name) { names << name; });
    QSignalSpy close(&vm, &SettingsViewModel::closeRequested);
    vm.saveSettings();
    // Needed because the lambda writes to a local list by reference, while both the notification
    // center and the test object outlive this function. A post from a later test would otherwise
    // write to a list that is gone.
    disconnect(c);

    // Comparing whole lists checks the order and also rules out a third or repeated notice.
    QCOMPARE(names, (QStringList{QStringLiteral("playerSettingsChanged"), QStringLiteral("subtitleSettingsChanged")}));
    QCOMPARE(close.count(), 1);
    const QJsonObject record = stores.reopen()->jsonValue(QStringLiteral("appSettings")).toObject();
    // The seven fields are the ones in the "full record" row of recordLoad_data(). A field added
    // to the record has to raise this count.
    QCOMPARE(record.size(), 7);
    QCOMPARE(record.value("playerMode").toString(), QStringLiteral("Internal AVPlayer"));
    QCOMPARE(record.value("bufferSize").toInt(), 25);
    QCOMPARE(record.value("fallbackToLibVLC").toBool(), false);
    QCOMPARE(record.value("preferVLCForTS").toBool(), true);
    QCOMPARE(record.value("language").toInt(), 0);

    // Buffer size alone reaches the store only through a save.
    SettingsViewModel again(stores.settings.get(), nullptr);
    // A second model on the same store; its 40 stays in memory, and the record still holds the 25
    // saved above.
    again.loadSettings();
    again.setBufferSize(40);
    QCOMPARE(stores.settings->jsonValue(QStringLiteral("appSettings")).toObject().value("bufferSize").toInt(), 25);
}

// Changes save by themselves only once loadSettings() has run. Before that the host sets the
// current mode, and the load itself changes the path; if either counted as a user's change,
// opening the screen would save and close it at once.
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

    QSignalSpy saved(&vm, &SettingsViewModel::recordSaved);
    // A new mode is stored, and the screen stays open for more choices.
    vm.setPlayerMode(QStringLiteral("External VLC"));
    // The mode's save may arrive after the setter returns, so the test waits for it. The path's
    // save below is compared straight away and must therefore happen inside
    // setExternalPlayerPath().
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(close.count(), 0);
    QCOMPARE(stores.settings->jsonValue(QStringLiteral("appSettings")).toObject().value("playerMode").toString(),
             QStringLiteral("External VLC"));
    vm.setExternalPlayerPath(QStringLiteral("/usr/bin/mpv"));
    QCOMPARE(saved.count(), 2);
    // Unlike a new mode, a new path also asks for the screen to close.
    QCOMPARE(close.count(), 1);
    vm.setExternalPlayerPath(QStringLiteral("/usr/bin/mpv")); // unchanged
    QCOMPARE(saved.count(), 2);
}

// Index 0 is light, 1 dark, 2 auto. An absent key and an unknown one differ: absent shows dark,
// while an unknown text shows auto. Matching is case-sensitive, so "Dark" counts as unknown and
// gives 2, not 1.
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
    // Picking index 0 must store the text "light", not the number, whatever the row started from.
    vm.setThemeIndex(0);
    QCOMPARE(stores.settings->stringValue(QStringLiteral("appTheme")).value_or(QString()), QStringLiteral("light"));
    QCOMPARE(vm.themeIndex(), 0);
    // The "light" row already starts at 0, so no signal is needed there, while other rows may emit
    // one. The bound allows both and rejects a double emission.
    QVERIFY(changed.count() <= 1);
}

// Seeds non-default values on both sides of the line the reset draws, resets, then reads
// everything back through reopen(). The theme, player mode, subtitle font size, catch-up offset
// and test timeout must return to defaults; the guide time shift, detected offset, subtitle
// language and app language must survive.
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
    // Set before loadSettings(), as the host does, so it is the starting mode and triggers no save
    // of its own.
    vm.setPlayerMode(QStringLiteral("External VLC"));
    vm.loadSettings();
    vm.setBufferSize(50);
    QSignalSpy close(&vm, &SettingsViewModel::closeRequested);
    QSignalSpy done(&vm, &SettingsViewModel::resetDone);
    vm.resetToDefaults();
    // The reset changes the mode and the buffer size along with much else, yet it must end in a
    // single close request.
    QCOMPARE(close.count(), 1);
    QCOMPARE(done.count(), 1);

    const auto store = stores.reopen();
    QCOMPARE(store->stringValue(QStringLiteral("appTheme")).value_or(QString()), QStringLiteral("dark"));
    // Stored as well, so the player's reload on the notification keeps Auto.
    QCOMPARE(store->stringValue(QStringLiteral("playerMode")).value_or(QString()), QStringLiteral("Auto"));
    QCOMPARE(store->doubleValue(QStringLiteral("subtitleFontSize")).value_or(0), 24.0);
    // This key was not written before the reset, nor was epgTimezone below. Finding both shows
    // that the reset stores default values instead of just removing changed ones.
    QCOMPARE(store->stringValue(QStringLiteral("subtitleBackgroundColorHex")).value_or(QString()),
             QStringLiteral("#000000B2"));
    // The fallback differs from the expected value, so an absent key cannot pass for a stored 0.
    // The other value_or() calls here follow the same rule.
    QCOMPARE(store->intValue(QStringLiteral("catchupTimezoneOffset")).value_or(-1), 0);
    QCOMPARE(store->stringValue(QStringLiteral("epgTimezone")).value_or(QString()), QStringLiteral("UTC"));
    QCOMPARE(store->intValue(QStringLiteral("testTimeout")).value_or(-1), 10);
    const QJsonObject record = store->jsonValue(QStringLiteral("appSettings")).toObject();
    // The mode is kept in two places, the playerMode key and the record, and the reset has to
    // bring both to Auto.
    QCOMPARE(record.value("playerMode").toString(), QStringLiteral("Auto"));
    QCOMPARE(record.value("bufferSize").toInt(), 10);
    // Untouched.
    QCOMPARE(store->intValue(QStringLiteral("epgTimeshiftMinutes")).value_or(-1), 30);
    QCOMPARE(store->stringValue(QStringLiteral("epgDetectedOffset")).value_or(QString()), QStringLiteral("+0100"));
    QCOMPARE(store->stringValue(QStringLiteral("preferredSubtitleLanguage")).value_or(QString()), QStringLiteral("de"));
    QCOMPARE(store->stringValue(QStringLiteral("appLanguage")).value_or(QString()), QStringLiteral("hr"));
}

// Checks the guide model in three stages on one store: what it shows with nothing stored, what
// each pick writes, and how it shows values written behind its back through the store.
void TestSettingsViewModels::guideDefaultsAndPicks()
{
    TempStores stores;
    GuideSettingsModel guide(stores.settings.get());
    // One default for the catch-up offset: what the URLs use while absent.
    QCOMPARE(guide.catchupOffset(), 0);
    // Labels are looked up through the index the model reports, so this checks that index and list
    // agree without fixing the position of UTC+0.
    QCOMPARE(guide.catchupLabels().at(guide.catchupIndex()), QStringLiteral("UTC+0"));
    QCOMPARE(guide.timezoneKeys().at(guide.timezoneIndex()), QStringLiteral("epg.timezone.utc"));
    QCOMPARE(guide.timeshiftLabels().at(guide.timeshiftIndex()), QStringLiteral("0"));
    QVERIFY(guide.shownDetectedOffset().isEmpty());
    // Reading the default must not store it, so an offset the user never picked stays absent.
    QVERIFY(!stores.settings->contains(QStringLiteral("catchupTimezoneOffset")));

    QSignalSpy changed(&guide, &GuideSettingsModel::changed);
    // The entry is found by its label, so the test does not depend on its position. One hour and
    // 30 minutes is stored as 90 minutes.
    guide.setTimeshiftIndex(guide.timeshiftLabels().indexOf(QStringLiteral("+1h30")));
    QCOMPARE(stores.settings->intValue(QStringLiteral("epgTimeshiftMinutes")).value_or(0), 90);
    // The store gets the zone's key, not the index or the label on screen.
    guide.setTimezoneIndex(2);
    QCOMPARE(stores.settings->stringValue(QStringLiteral("epgTimezone")).value_or(QString()), QStringLiteral("local"));
    guide.setCatchupIndex(3);
    QCOMPARE(guide.catchupOffset(), 3);
    guide.setCatchupIndex(9); // out of range: nothing written
    QCOMPARE(guide.catchupOffset(), 3);
    // A lower bound for the three accepted picks; extra emissions do not fail the test.
    QVERIFY(changed.count() >= 3);

    // Detection line only with both keys; an unknown stored zone stays as stored.
    stores.settings->setValue(QStringLiteral("epgOffsetAutoDetected"), true);
    QVERIFY(guide.shownDetectedOffset().isEmpty());
    stores.settings->setValue(QStringLiteral("epgDetectedOffset"), QStringLiteral("+0100"));
    QCOMPARE(guide.shownDetectedOffset(), QStringLiteral("+0100"));
    stores.settings->setValue(QStringLiteral("epgTimezone"), QStringLiteral("America/New_York"));
    // With -1 no entry is selected. The model does not fall back to UTC, and it keeps handing out
    // the stored zone name below.
    QCOMPARE(guide.timezoneIndex(), -1);
    QCOMPARE(guide.epgTimezone(), QStringLiteral("America/New_York"));
}

// Durations under an hour are shown in minutes, because 900 / 3600 in whole numbers would give 0
// hours. The Croatian rows cover its plural forms: 1 takes "sat", 3 and 24 take "sata", and 12
// takes "sati" although it ends in 2.
void TestSettingsViewModels::cacheDurationLabel_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("15 min, not 0 hours") << "en" << 900 << QStringLiteral("15 min");
    QTest::newRow("1 hour") << "en" << 3600 << QStringLiteral("1 hour");
    QTest::newRow("24 hours") << "en" << 86400 << QStringLiteral("24 hours");
    // Two hours is not offered by the picker but can still be stored, so the text must be worked
    // out from the number and not looked up in the list.
    QTest::newRow("off the picker") << "en" << 7200 << QStringLiteral("2 hours");
    QTest::newRow("no table: English") << "xx" << 10800 << QStringLiteral("3 hours");
    QTest::newRow("hr 1") << "hr" << 3600 << QString::fromUtf8("1 sat");
    QTest::newRow("hr 3") << "hr" << 10800 << QString::fromUtf8("3 sata");
    QTest::newRow("hr 12") << "hr" << 43200 << QString::fromUtf8("12 sati");
    QTest::newRow("hr 24") << "hr" << 86400 << QString::fromUtf8("24 sata");
    QTest::newRow("hr 15 min") << "hr" << 900 << QStringLiteral("15 min");
}

// Checks the text for the stored duration and, where the picker offers that duration, that its
// label reads the same.
void TestSettingsViewModels::cacheDurationLabel()
{
    ServerTestEnv env;
    QFETCH(int, seconds);
    env.root->settingsManager()->setTestCacheDuration(seconds);
    QFETCH(QString, language);
    QFETCH(QString, text);
    // A separate LanguageManager carries the row's language into the model, so the row does not
    // change the language of anything else.
    LanguageManager lang;
    lang.setLanguage(language);
    ServerTestingModel model(env.servers(), env.root->settingsManager(), &lang);
    QCOMPARE(model.cacheDurationText(), text);
    // The picker offers the same text.
    const int index = ServerTestingModel::cacheDurationValues().indexOf(seconds);
    if (index >= 0)
        QCOMPARE(model.cacheDurationLabels().value(index), text);
}

// Green needs all servers, orange at least half, red is below that. Half is a whole-number
// division: for 3 servers it is 1, so 1 of 3 is orange; for 5 it is 2, so 1 of 5 is red. With no
// servers at all, 0 of 0 counts as all available and gives green.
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

// Runs a manual test over three servers, of which the first never answers. The progress bar must
// show the share of servers done, not of those available, and the run must post one notification
// in total.
void TestSettingsViewModels::manualRunShowsShareDoneAndNotifiesOnce()
{
    // The test builds env.root itself, because the counting notifier has to be in the options when
    // the AppRoot is created.
    ServerTestEnv env(false);
    CountingNotifier notifier;
    AppRoot::Options options;
    options.settingsStore = env.store();
    options.secretStore = &env.stores.secrets;
    options.notifier = &notifier;
    env.root = std::make_unique<AppRoot>(options);
    // Removes the pauses and shortens the timeout unit, so that waiting for the silent server does
    // not hold up the run.
    env.servers()->setTestPauseMs(0);
    env.servers()->setLoadDelayMs(0);
    env.servers()->setTimeoutUnitMs(50);

    // A server that accepts and never answers, first, so an available-share
    // bar would drop back to 0 after it.
    QTcpServer silent;
    // Without a port argument the system picks a free one, which is why the address is built from
    // serverPort(). The connection succeeds but nothing here reads or writes it, so the request
    // can end only by its timeout.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString silentUrl = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    env.seed({env.xtream(QStringLiteral("Silent"), silentUrl), env.xtream(QStringLiteral("A"), env.base()),
              env.xtream(QStringLiteral("B"), env.base())});
    // Counted in the 50 ms units set above.
    env.root->settingsManager()->setTestTimeout(5);
    env.root->settingsManager()->setShowTestNotifications(true);

    ServerTestingModel model(env.servers(), env.root->settingsManager());
    QList<double> shown;
    // The signal can fire without a new progress value, so repeats are dropped. Zero is skipped as
    // well, which leaves one entry for each step forward.
    connect(&model, &ServerTestingModel::displayChanged, this, [&] {
        if (model.testProgress() > 0 && (shown.isEmpty() || shown.last() != model.testProgress()))
            shown << model.testProgress();
    });
    // The spy has to exist before the run starts, or a signal sent early would be missed.
    QSignalSpy finished(&model, &ServerTestingModel::runFinished);
    model.runManualServerTest();
    // The running state must already be set when the call returns, without the event loop having
    // turned.
    QVERIFY(model.isTestingAllServers());
    // 15 seconds is the limit for a hanging run, not its expected length; wait() returns as soon
    // as the signal comes.
    QVERIFY(finished.wait(15000));
    QCOMPARE(shown.size(), 3);
    // The silent server alone brings the bar to 1/3 although it is not available. Counted by
    // availability the first step would be 0, which the lambda skips, and the list would not have
    // these three values.
    QCOMPARE(shown.at(0), 1.0 / 3);
    QCOMPARE(shown.at(1), 2.0 / 3);
    QCOMPARE(shown.at(2), 1.0);
    QVERIFY(!model.isTestingAllServers());
    QVERIFY(model.testMessage().isEmpty());
    QCOMPARE(env.servers()->availableServers(), 2);
    // 2 of 3 is not all, but at least the whole-number half, which is 1.
    QCOMPARE(model.availabilityColor(), QStringLiteral("orange"));
    // Leaves time for a second notification to turn up, so that a count of 1 means once and not
    // just once so far.
    QTest::qWait(50);
    QCOMPARE(notifier.posted.size(), 1);
}

// Clearing the cache must set lastTested to 0 before the new run begins, not merely overwrite it
// afterwards. The test therefore looks at the value at the moment loading starts and again when
// the run is over.
void TestSettingsViewModels::clearCacheForgetsLastTestedAndFlag()
{
    ServerTestEnv env;
    Server a = env.xtream(QStringLiteral("A"), env.base());
    // Marks the server as tested just now, so there is a fresh result to forget.
    a.lastTested = QDateTime::currentSecsSinceEpoch();
    env.seed({a});
    env.root->settingsManager()->setShowTestNotifications(false);
    ServerTestingModel model(env.servers(), env.root->settingsManager());

    // lastTested is 0 when the forced run starts.
    qint64 seenAtStart = -1;
    // Takes the value only the first time loading is reported as on. The starting -1 means not
    // seen yet: if the run never reports a start, the comparison with 0 below fails instead of
    // passing by accident.
    connect(env.servers(), &ServerManager::isLoadingTestsChanged, this, [&] {
        if (env.servers()->isLoadingTests() && seenAtStart < 0)
            seenAtStart = env.servers()->servers().at(0).lastTested;
    });
    QSignalSpy finished(&model, &ServerTestingModel::runFinished);
    model.clearTestCacheAndRetest();
    QVERIFY(finished.wait(15000));
    QCOMPARE(seenAtStart, 0);
    QVERIFY(env.servers()->servers().at(0).lastTested > 0);

    // Independent of the run above: the model only passes the request on, and the flag is read
    // from the server manager.
    env.servers()->setUserDidManualDisconnect(true);
    model.clearManualDisconnectFlag();
    QVERIFY(!env.servers()->userDidManualDisconnect());
}

// Follows player mode picks through a real PlayerViewModel, which accepts one change per second by
// the injected clock. The model must save accepted picks once, drop refused ones without a trace,
// and follow the player when it turns a mode into another.
void TestSettingsViewModels::modePickSavesOnceAndTheOneSecondGuardDropsTheNext()
{
    TempStores stores;
    FakeClock clock;
    SilentNotifier notifier;
    AppRoot::Options options;
    options.settingsStore = stores.settings.get();
    options.secretStore = &stores.secrets;
    options.notifier = &notifier;
    options.clock = &clock;
    // Keeps the recordings folder inside the test's temporary directory.
    options.recordingsFolder = stores.dir.filePath(QStringLiteral("rec"));
    AppRoot root(options);
    PlayerViewModel *player = root.playerViewModel();

    // With a player passed in, picks go through it and can be refused; the other tests build the
    // model without one.
    SettingsViewModel vm(stores.settings.get(), root.settingsManager(), player);
    vm.loadSettings();
    QSignalSpy close(&vm, &SettingsViewModel::closeRequested);
    QSignalSpy saved(&vm, &SettingsViewModel::recordSaved);
    // Reads the store afresh on each call, so it shows the record as it is at that point.
    auto recordMode = [&] {
        return stores.settings->jsonValue(QStringLiteral("appSettings")).toObject().value("playerMode").toString();
    };

    vm.pickPlayerMode(QStringLiteral("External VLC"));
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(recordMode(), QStringLiteral("External VLC"));
    QCOMPARE(vm.playerMode(), QStringLiteral("External VLC"));

    // Half a second later the player drops the pick: nothing saved, still open.
    clock.advance(500);
    vm.pickPlayerMode(QStringLiteral("Auto"));
    // A wrong save could be queued, so the event loop gets a moment to deliver it before the count
    // is compared.
    QTest::qWait(20);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(player->playerModeText(), QStringLiteral("External VLC"));
    QCOMPARE(recordMode(), QStringLiteral("External VLC"));

    // Past the second: the platform player is saved as picked, and the
    // player's reload on the notice turns it into the libVLC mode without a
    // second save.
    clock.advance(600);
    vm.pickPlayerMode(QStringLiteral("Internal AVPlayer"));
    QTRY_COMPARE(saved.count(), 2);
    // The record and the shown mode differ on purpose from here: the store keeps what was picked,
    // while the player and the model show the libVLC mode that is in use.
    QCOMPARE(recordMode(), QStringLiteral("Internal AVPlayer"));
    QCOMPARE(player->playerMode(), PlayerMode::internalLibVLC);
    QCOMPARE(vm.playerMode(), rawValue(PlayerMode::internalLibVLC));

    // A reset while the player shows another mode ends in Auto for good.
    clock.advance(1100);
    vm.resetToDefaults();
    QCOMPARE(player->playerModeText(), QStringLiteral("Auto"));
    // Two accepted picks and one reset. A save caused by the player's own mode change would have
    // made it more.
    QCOMPARE(saved.count(), 3);
    // Only the reset's save closes the screen; the picks left it open.
    QCOMPARE(close.count(), 1);
}

// The keys name the message expected for each kind of path. The folder row matters because folders
// on Unix normally carry the execute bit, so a check of that permission alone would take one for a
// program.
void TestSettingsViewModels::externalPlayerCheck_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::newRow("missing") << "missing" << "player.test_missing";
    QTest::newRow("plain file") << "file" << "player.test_not_program";
    QTest::newRow("folder") << "folder" << "player.test_not_program";
    QTest::newRow("program") << "program" << "player.test_ok";
}

// Creates the path as the row asks, loads it from the stored record and compares the message. The
// check only looks at the path; it must neither start the program nor create anything.
void TestSettingsViewModels::externalPlayerCheck()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    TempStores stores;
    QString path = stores.dir.filePath(QStringLiteral("player-") + kind);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind != QLatin1String("missing")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        // The plain file and the program have the same content and differ only in this bit, so the
        // permission alone decides between the two messages.
        if (kind == QLatin1String("program"))
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // A record with a single field is enough, as the others fall back to their defaults.
    stores.settings->setJsonValue(QStringLiteral("appSettings"), QJsonObject{{"externalPlayerPath", path}});
    SettingsViewModel vm(stores.settings.get(), nullptr);
    vm.loadSettings();
    QCOMPARE(vm.externalPlayerName(), QStringLiteral("player-") + kind);
    // The expected text comes from the shared LanguageManager, so the test holds in any language
    // and does not fix the wording.
    const QString expected = LanguageManager::shared()->format(key, {vm.externalPlayerName()});
    QCOMPARE(vm.testExternalPlayer(), expected);
    QVERIFY(QFileInfo(path).exists() == (kind != QLatin1String("missing"))); // nothing started or made
}

// Choosing a program in the file dialog counts as confirming it: the path is saved and the screen
// asks to close, even when the choice is the same as before. Assigning the same path through
// setExternalPlayerPath() does nothing, as watchesStartAfterLoad() shows.
void TestSettingsViewModels::choosingAPlayerSavesAndCloses()
{
    TempStores stores;
    SettingsViewModel vm(stores.settings.get(), nullptr);
    vm.setPlayerMode(QStringLiteral("External VLC"));
    vm.loadSettings();
    // No path, no name: the name is the last part of the path, so /usr/bin/mpv becomes mpv below.
    QVERIFY(vm.externalPlayerName().isEmpty());
    QSignalSpy close(&vm, &SettingsViewModel::closeRequested);
    vm.selectExternalPlayer(QUrl::fromLocalFile(QStringLiteral("/usr/bin/mpv")));
    QCOMPARE(close.count(), 1);
    QCOMPARE(vm.externalPlayerName(), QStringLiteral("mpv"));
    QCOMPARE(stores.settings->jsonValue(QStringLiteral("appSettings")).toObject().value("externalPlayerPath").toString(),
             QStringLiteral("/usr/bin/mpv"));
    // The same program again still saves once; a non-file address does nothing.
    vm.selectExternalPlayer(QUrl::fromLocalFile(QStringLiteral("/usr/bin/mpv")));
    QCOMPARE(close.count(), 2);
    vm.selectExternalPlayer(QUrl(QStringLiteral("https://example.invalid/player")));
    QCOMPARE(close.count(), 2);
}

void TestSettingsViewModels::aboutShowsProjectVersion()
{
    // The macro has to expand to a string literal, since QStringLiteral accepts nothing else.
    QCOMPARE(SettingsViewModel::appVersion(), QStringLiteral(KALVANE_TEST_PROJECT_VERSION));
    QCOMPARE(SettingsViewModel::appBuild(), QStringLiteral("1"));
}

// First reads every default from an empty store and makes sure that reading stored none of them,
// then changes one setting after another and checks the texts that depend on it.
void TestSettingsViewModels::subtitleDefaults()
{
    TempStores stores;
    LanguageManager keys(stores.settings.get());
    // Looks texts up in the same LanguageManager the model uses, so the comparison does not depend
    // on the language.
    auto L = [&](const char *key) { return keys.localized(QString::fromLatin1(key)); };
    SubtitleSettingsModel m(stores.settings.get(), nullptr, &keys);
    QCOMPARE(m.autoLoad(), true);
    QCOMPARE(m.autoLoadText(), L("general.enabled"));
    QCOMPARE(m.folderText(), L("player.not_set"));
    QVERIFY(m.folderCaption().isEmpty());
    QCOMPARE(m.fontName(), QStringLiteral("Helvetica"));
    QCOMPARE(m.fontIndex(), 0);
    QCOMPARE(m.fontSizeText(), QStringLiteral("24 pt"));
    QCOMPARE(m.textColorHex(), QStringLiteral("#FFFFFF"));
    QCOMPARE(m.backgroundText(), L("subtitles.solid"));
    QCOMPARE(m.backgroundColorHex(), QStringLiteral("#000000B2"));
    QCOMPARE(m.opacityText(), QStringLiteral("70%"));
    QCOMPARE(m.opacityLabel(), QStringLiteral("70%"));
    QCOMPARE(m.encodingDescription(), L("subtitle.encoding.auto_desc"));
    QCOMPARE(m.encodingNames().size(), 8);
    QCOMPARE(m.availableFonts().size(), 15);
    QCOMPARE(m.preferredLanguage(), QStringLiteral("hr"));
    QCOMPARE(m.backgroundDescription(), QStringLiteral("#000000B2 (70%)"));
    for (const char *key : {"subtitleFontSize", "subtitleTextColorHex", "subtitleBackgroundOpacity", "subtitleEncodingIndex"})
        QVERIFY(!stores.settings->contains(QLatin1String(key))); // reading writes nothing

    // A picked colour is stored as six digits, whatever its alpha.
    m.setTextColor(QColor(255, 200, 0, 128));
    QCOMPARE(stores.settings->stringValue(QStringLiteral("subtitleTextColorHex")).value_or(QString()),
             QStringLiteral("#FFC800"));
    // 10, 20 and 30 become 0A, 14 and 1E. The zero in 0A has to stay, or the text would have five
    // digits.
    m.setBackgroundColor(QColor(10, 20, 30));
    QCOMPARE(m.backgroundColorHex(), QStringLiteral("#0A141E"));
    m.setBackgroundTransparent(true);
    // When the background is transparent, the description is that word alone, without colour or
    // percentage.
    QCOMPARE(m.backgroundDescription(), L("subtitle.transparent"));
    m.setGlobalSubtitleDirectoryUrl(QUrl::fromLocalFile(QStringLiteral("/media/subs")));
    QCOMPARE(m.folderText(), L("general.set"));
    // The caption is the label, a space and the local path, not the file address that was passed
    // in.
    QCOMPARE(m.folderCaption(), L("subtitles.current_dir") + QStringLiteral(" /media/subs"));
    m.setAutoLoad(false); // hides the row; the folder stays stored
    QCOMPARE(m.globalSubtitleDirectory(), QStringLiteral("/media/subs"));
}

// Each row puts one odd value under one key, and the other columns expect their defaults. There
// are eight encodings, 0 to 7, so 12 is shown as 7 and -3 as 0. A size of the wrong type gives 24,
// while an opacity of 0.35 is in range and shows as 35% even if no step of the control matches it.
void TestSettingsViewModels::subtitleOddStoredValues_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("opacity");
    QTest::newRow("encoding past the list") << QByteArray("subtitleEncodingIndex") << QByteArray("12") << 7 << "24 pt" << "70%";
    QTest::newRow("negative encoding") << QByteArray("subtitleEncodingIndex") << QByteArray("-3") << 0 << "24 pt" << "70%";
    QTest::newRow("size as a string") << QByteArray("subtitleFontSize") << QByteArray("\"big\"") << 0 << "24 pt" << "70%";
    QTest::newRow("odd opacity kept") << QByteArray("subtitleBackgroundOpacity") << QByteArray("0.35") << 0 << "24 pt" << "35%";
}

// Reads one odd value through the model and checks that the store is left exactly as it was.
void TestSettingsViewModels::subtitleOddStoredValues()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, json);
    TempStores stores;
    // In an array for the same reason as in parse(): the rows hold bare numbers and strings.
    const QJsonValue value = QJsonDocument::fromJson("[" + json + "]").array().at(0);
    stores.settings->setJsonValue(QString::fromLatin1(key), value);
    // Taken back from the store and not from the parsed value, so the last comparison does not
    // depend on how the store represents it.
    const QJsonValue stored = stores.settings->jsonValue(QString::fromLatin1(key));
    // Neither a shared style nor a LanguageManager is given; the model has to manage with the
    // store alone.
    SubtitleSettingsModel m(stores.settings.get(), nullptr, nullptr);
    QFETCH(int, encoding);
    QFETCH(QString, size);
    QFETCH(QString, opacity);
    QCOMPARE(m.encodingIndex(), encoding);
    QCOMPARE(m.fontSizeText(), size);
    QCOMPARE(m.opacityText(), opacity);
    QVERIFY(!m.previewText().isEmpty());
    // Shown clamped, never written back.
    QCOMPARE(stores.settings->jsonValue(QString::fromLatin1(key)), stored);
}

void TestSettingsViewModels::subtitleNonFiniteValues()
{
    // However the store keeps a number that is not finite, it never shows
    // as such and is never written back.
    TempStores stores;
    SettingsStore *s = stores.settings.get();
    s->setValue(QStringLiteral("subtitleFontSize"), qInf());
    s->setValue(QStringLiteral("subtitleBackgroundOpacity"), qQNaN());
    // JSON has no infinity or NaN, so the store may hand back something else than was set. These
    // snapshots are what must be unchanged at the end.
    const QJsonValue size = s->jsonValue(QStringLiteral("subtitleFontSize"));
    const QJsonValue opacity = s->jsonValue(QStringLiteral("subtitleBackgroundOpacity"));
    SubtitleSettingsModel m(s, nullptr, nullptr);
    // Two outcomes are right. If the store still returns infinity as a number, it is limited to
    // the largest size, 48; if the value was lost, the size counts as absent and gives 24.
    const bool infKept = s->doubleValue(QStringLiteral("subtitleFontSize")).has_value();
    QCOMPARE(m.fontSizeText(), infKept ? QStringLiteral("48 pt") : QStringLiteral("24 pt"));
    // NaN compares false with every bound, so limiting to a range does not catch it. It has to be
    // recognised as such and replaced by the default.
    QCOMPARE(m.opacityText(), QStringLiteral("70%"));
    QVERIFY(std::isfinite(m.fontSize()) && std::isfinite(m.backgroundOpacity()));
    QVERIFY(m.previewText().contains(QStringLiteral("(70%)")));
    QCOMPARE(s->jsonValue(QStringLiteral("subtitleFontSize")), size);
    QCOMPARE(s->jsonValue(QStringLiteral("subtitleBackgroundOpacity")), opacity);
}

// The model and the overlay work on one SubtitleStyleSettings, so a change made on the screen must
// reach that object and be announced by it, not just end up in the store.
void TestSettingsViewModels::subtitleWritesGoThroughTheSharedStyle()
{
    TempStores stores;
    SubtitleStyleSettings style(stores.settings.get());
    SubtitleSettingsModel m(stores.settings.get(), &style, nullptr);
    QSignalSpy overlay(&style, &SubtitleStyleSettings::changed);
    m.setFontSize(36);
    m.setBackgroundColor(QColor(0, 0, 255));
    m.setEncodingIndex(3);
    // 8 is the first index past the eight entries. A setter refuses it, whereas a stored 12 is
    // merely shown as the last entry.
    m.setEncodingIndex(8); // outside the list: nothing
    QCOMPARE(style.fontSize(), 36.0);
    QCOMPARE(style.backgroundColorHex(), QStringLiteral("#0000FF"));
    QCOMPARE(style.encodingIndex(), 3);
    // Three accepted changes, three signals; the refused index adds none.
    QCOMPARE(overlay.count(), 3);
}

// The reset writes the defaults for the font, background, encoding, auto-load and folder, but the
// preferred language is left as the user chose it.
void TestSettingsViewModels::subtitleResetKeepsLanguage()
{
    TempStores stores;
    SubtitleSettingsModel m(stores.settings.get(), nullptr, nullptr);
    m.setPreferredLanguage(QStringLiteral("de"));
    m.setFontName(QStringLiteral("Georgia"));
    m.setBackgroundTransparent(true);
    m.setGlobalSubtitleDirectoryUrl(QUrl::fromLocalFile(QStringLiteral("/x")));
    m.resetSubtitleSettings();
    SettingsStore *s = stores.settings.get();
    QCOMPARE(s->stringValue(QStringLiteral("subtitleFontName")).value_or(QString()), QStringLiteral("Helvetica"));
    // The size was not changed above, so finding it stored shows that the reset writes all these
    // defaults, not only the ones that differ.
    QCOMPARE(s->doubleValue(QStringLiteral("subtitleFontSize")).value_or(0), 24.0);
    QCOMPARE(s->stringValue(QStringLiteral("subtitleBackgroundColorHex")).value_or(QString()), QStringLiteral("#000000B2"));
    // The fallback is the opposite of the expected value, so an absent key fails the check.
    QCOMPARE(s->boolValue(QStringLiteral("subtitleBackgroundTransparent")).value_or(true), false);
    QCOMPARE(s->doubleValue(QStringLiteral("subtitleBackgroundOpacity")).value_or(0), 0.7);
    QCOMPARE(s->boolValue(QStringLiteral("subtitleAutoLoad")).value_or(false), true);
    QCOMPARE(s->intValue(QStringLiteral("subtitleEncodingIndex")).value_or(-1), 0);
    // The question mark tells an absent key from a folder stored as empty text, which is what the
    // reset must leave.
    QCOMPARE(s->stringValue(QStringLiteral("globalSubtitleDirectory")).value_or(QStringLiteral("?")), QString());
    QCOMPARE(s->stringValue(QStringLiteral("preferredSubtitleLanguage")).value_or(QString()), QStringLiteral("de"));
}

// The dots follow even a cue that was not cut. The long cue is 50 times a and then 30 times b, so
// a cut even one character late would let a b through. An empty cue gives the replacement text
// without quotes or dots.
void TestSettingsViewModels::quotedCue_data()
{
    QTest::addColumn<QString>("cue");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << QStringLiteral("0123456789") << QStringLiteral("\"0123456789...\"");
    QTest::newRow("80 characters: first 50") << QString(30, QLatin1Char('b')).prepend(QString(50, QLatin1Char('a')))
                                            << QLatin1Char('"') + QString(50, QLatin1Char('a')) + QStringLiteral("...\"");
    QTest::newRow("empty") << QString() << QStringLiteral("None");
}

void TestSettingsViewModels::quotedCue()
{
    QFETCH(QString, cue);
    QFETCH(QString, shown);
    QCOMPARE(DiagnosticsModel::quotedCue(cue, QStringLiteral("None")), shown);
}

// Names in braces stand for language keys, which encodingDisplayName() swaps for their texts,
// since no LanguageManager exists here. The utf16 row is an encoding the enum has but the display
// does not name, so it is shown as an unknown format with its number.
void TestSettingsViewModels::encodingDisplayName_data()
{
    QTest::addColumn<int>("encoding"); // -1: none known
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << -1 << "{general.unknown}";
    QTest::newRow("utf-8") << int(SubtitleEncoding::utf8) << "UTF-8";
    QTest::newRow("cp1250") << int(SubtitleEncoding::windows1250) << "Windows-1250";
    QTest::newRow("mac") << int(SubtitleEncoding::macRoman) << "Mac OS Roman";
    QTest::newRow("utf-16") << int(SubtitleEncoding::utf16) << "{general.unknown_format} (1015)";
}

void TestSettingsViewModels::encodingDisplayName()
{
    QFETCH(int, encoding);
    QFETCH(QString, name);
    TempStores stores;
    LanguageManager keys(stores.settings.get());
    // The closing brace is part of the search text; without it, general.unknown would also match
    // the beginning of general.unknown_format.
    for (const char *key : {"general.unknown_format", "general.unknown"})
        name.replace(QLatin1Char('{') + QLatin1String(key) + QLatin1Char('}'), keys.localized(QLatin1String(key)));
    // -1 becomes an empty optional, so no enum value is ever made from a negative number.
    const std::optional<SubtitleEncoding> e =
        encoding < 0 ? std::nullopt : std::optional<SubtitleEncoding>(SubtitleEncoding(encoding));
    QCOMPARE(DiagnosticsModel::encodingDisplayName(e, &keys), name);
}

// Compares the server and subtitle reports with literal English text, so the language is set
// explicitly. One DiagnosticsModel is used throughout, which also shows that it reads the settings
// anew on each call.
void TestSettingsViewModels::diagnosticsTexts()
{
    ServerTestEnv env;
    env.seed({env.xtream(QStringLiteral("A"), env.base()), env.xtream(QStringLiteral("B"), env.base())});
    LanguageManager english(env.store());
    english.setLanguage(QStringLiteral("en"));
    DiagnosticsModel::Sources sources{env.store(), env.root->subtitleManager(), env.root->parentalControlManager(),
                                      env.servers(), env.root->settingsManager(), &english};
    DiagnosticsModel diag(sources);
    QVERIFY(diag.hasServers());

    // The cache duration in whole hours, cut.
    for (const auto &[seconds, hours] : {std::pair{5400, 1}, std::pair{3600, 1}, std::pair{900, 0}}) {
        env.root->settingsManager()->setTestCacheDuration(seconds);
        const QString text = diag.serverDiagnosticsText();
        QVERIFY2(text.contains(QStringLiteral("Keep results for: %1 h").arg(hours)), qPrintable(text));
        QVERIFY(text.startsWith(QStringLiteral("• Servers: 2\n")));
    }

    // Nothing loaded and no folder: the filled format alone.
    const QString plain = diag.subtitleDiagnosticsText();
    QVERIFY(plain.contains(QStringLiteral("• Current text: None")));
    QVERIFY(plain.contains(QStringLiteral("• Background: #000000B2 (70%)")));
    QVERIFY(!plain.contains(QStringLiteral("Subtitle folder")));
    env.store()->setValue(QStringLiteral("globalSubtitleDirectory"), QStringLiteral("/media/subs"));
    // The folder line is added after the filled format and brings its own line break, so it has to
    // be the very end of the text.
    QVERIFY(diag.subtitleDiagnosticsText().endsWith(QStringLiteral("\n• Subtitle folder: /media/subs")));
    diag.reloadSubtitle(); // no current subtitle: nothing happens
}

// The names of blocked categories may be listed only while parental control is off or unlocked.
// Once it is on and locked, the report must keep the counts and leave out the names.
void TestSettingsViewModels::parentalDiagnosticsHideNamesWhileLocked()
{
    ServerTestEnv env;
    LanguageManager english(env.store());
    english.setLanguage(QStringLiteral("en"));
    ParentalControlManager *parental = env.root->parentalControlManager();
    // Given out of order on purpose: the report lists them sorted, as Adult, News, Sport.
    parental->setBlockedLiveCategories({QStringLiteral("Sport"), QStringLiteral("Adult"), QStringLiteral("News")});
    // The parental report does not need a subtitle manager, so none is passed.
    DiagnosticsModel::Sources sources{env.store(), nullptr, parental, env.servers(), env.root->settingsManager(), &english};
    DiagnosticsModel diag(sources);

    QString text = diag.parentalDiagnosticsText();
    QVERIFY2(text.contains(QStringLiteral("Blocked live categories: 3")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("\n\nBlocked live categories:\n  • Adult\n  • News\n  • Sport")), qPrintable(text));
    // No keywords are blocked, and an empty list must not leave a heading behind.
    QVERIFY(!text.contains(QStringLiteral("Blocked keywords:\n")));

    // On and locked: counts only.
    parental->setEnabled(true);
    // The check on hidden names means something only in the locked state. If that state is not
    // reached, the test fails with its own message instead of skipping the check unnoticed.
    if (parental->isEnabled() && !parental->isUnlocked()) {
        text = diag.parentalDiagnosticsText();
        QVERIFY(text.contains(QStringLiteral("Blocked live categories: 3")));
        QVERIFY2(!text.contains(QStringLiteral("Sport")), qPrintable(text));
    } else {
        QFAIL("parental control could not be switched on and locked");
    }
}

// Provides main() with an application object, which the event loops in these tests need. The class
// is declared in a .cpp file, so its moc output has to be included here, after the declaration.
QTEST_MAIN(TestSettingsViewModels)
#include "tst_settings_view_models.moc"

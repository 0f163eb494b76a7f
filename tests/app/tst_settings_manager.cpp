/*
 * Checks how application settings are loaded, assigned, reset and announced. Each test builds its
 * own temporary store and hands it to a SettingsManager, together with a language manager, a
 * notifier and a clock where the test needs them. Those helpers are passed as plain pointers and
 * declared before the manager, so they are destroyed after it. A stored value has to be in place
 * before the manager is built, since the tests read its members right after construction. What
 * reaches the disk is read back past the store, after sync() has finished the save.
 */
#include "app/LanguageManager.h"
#include "app/Notifier.h"
#include "app/SettingsManager.h"
#include "support/FakeClock.h"
#include "support/TempStores.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;

namespace {

// Keeps each notification in posting order instead of showing it, so tests can count them and look
// at their fields.
class RecordingNotifier final : public Notifier
{
public:
    void post(const Notification &n) override { posted.append(n); }
    QList<Notification> posted;
};

// Parses the file directly, so the result shows what was really saved and not what the store holds
// in memory. A file that is missing, cannot be opened or holds no JSON object gives an empty
// object. Call sync() first, or a pending save may not be there yet.
QJsonObject fileContents(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

// Nothing is shared between the tests: each has a store, and where it needs them a language
// manager and a notifier, of its own.
class TestSettingsManager : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void storedValues_data();
    void storedValues();
    void assignmentWritesThrough();
    void languageSwitch();
    void resetKeepsLanguage();
    void testCompleteNotification_data();
    void testCompleteNotification();
    void notificationIdentifiers();
};

// With nothing stored, every member reads its default.
void TestSettingsManager::defaults()
{
    test::TempStores stores;
    LanguageManager language;
    // The manager starts in Croatian so that finding English below proves that SettingsManager
    // passed its own default on. A fresh manager might have been English anyway.
    language.setLanguage("hr");
    RecordingNotifier notifier;
    SettingsManager settings(stores.settings.get(), &language, &notifier);

    QCOMPARE(settings.autoTestServers(), true);
    QCOMPARE(settings.testCacheDuration(), 3600);
    QCOMPARE(settings.testTimeout(), 10);
    QCOMPARE(settings.showTestNotifications(), true);
    QCOMPARE(settings.appLanguage(), QStringLiteral("en"));
    QCOMPARE(language.currentLanguage(), QStringLiteral("en"));
    // First values are not written back.
    QVERIFY(stores.settings->sync());
    QVERIFY(fileContents(stores.settingsPath).isEmpty());
}

// A flag takes a Boolean or exactly 0 or 1, so 2 and the text "false" fall back to the default. A
// duration takes a whole number or a Boolean, so true reads as 1, while 1.5 and the text "30" fall
// back. The fallback rows use values that differ from the default, so a wrong conversion would
// show: "30" must read as 10.
void TestSettingsManager::storedValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("value"); // what the member reads

    QTest::newRow("flag false") << "autoTestServers" << QVariant(false) << QVariant(false);
    QTest::newRow("flag from 0") << "autoTestServers" << QVariant(0) << QVariant(false);
    QTest::newRow("flag from 1") << "showTestNotifications" << QVariant(1) << QVariant(true);
    QTest::newRow("flag from 2: default") << "autoTestServers" << QVariant(2) << QVariant(true);
    QTest::newRow("flag from text: default") << "showTestNotifications" << QVariant("false") << QVariant(true);
    QTest::newRow("duration") << "testCacheDuration" << QVariant(60) << QVariant(60);
    QTest::newRow("duration from Boolean") << "testTimeout" << QVariant(true) << QVariant(1);
    QTest::newRow("duration from text: default") << "testTimeout" << QVariant("30") << QVariant(10);
    QTest::newRow("duration from fraction: default") << "testCacheDuration" << QVariant(1.5) << QVariant(3600);
    QTest::newRow("language") << "appLanguage" << QVariant("hr") << QVariant("hr");
    QTest::newRow("language from number: default") << "appLanguage" << QVariant(1) << QVariant("en");
}

void TestSettingsManager::storedValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, value);

    test::TempStores stores;
    // Stored before the manager is built, as a value left by an earlier run would be.
    stores.settings->setValue(key, stored);
    LanguageManager language;
    SettingsManager settings(stores.settings.get(), &language, nullptr);
    // The store key is also the name of the Qt property, which lets one test body serve every
    // member. An unknown name would give an invalid QVariant and fail here.
    QCOMPARE(settings.property(key.toLatin1()), value);
    if (key == "appLanguage")
        QCOMPARE(language.currentLanguage(), value.toString());
    // A value of the wrong type stays stored until the member is assigned.
    QCOMPARE(stores.settings->value(key), stored);
}

// Follows assignments from the setters to the signal, the file and a second manager. The language
// manager and notifier are null throughout, so these setters have to work without them.
void TestSettingsManager::assignmentWritesThrough()
{
    test::TempStores stores;
    SettingsManager settings(stores.settings.get(), nullptr, nullptr);
    QSignalSpy timeoutChanged(&settings, &SettingsManager::testTimeoutChanged);

    settings.setAutoTestServers(false);
    settings.setTestCacheDuration(120);
    settings.setTestTimeout(5);
    settings.setShowTestNotifications(false);
    settings.setTestTimeout(5); // the same value is written again
    // Both assignments of 5 count, so the setter signals even when the value stays the same.
    QCOMPARE(timeoutChanged.count(), 2);

    // In the store's native types, on disk.
    QVERIFY(stores.settings->sync());
    const QJsonObject disk = fileContents(stores.settingsPath);
    // A QJsonValue compares by type as well as value, so a flag saved as 0 instead of false would
    // fail.
    QCOMPARE(disk.value("autoTestServers"), QJsonValue(false));
    QCOMPARE(disk.value("testCacheDuration"), QJsonValue(120));
    QCOMPARE(disk.value("testTimeout"), QJsonValue(5));
    QCOMPARE(disk.value("showTestNotifications"), QJsonValue(false));

    // A second manager on a reopened store has to find the assigned values and not the defaults,
    // which all differ from them.
    auto reopened = stores.reopen();
    SettingsManager again(reopened.get(), nullptr, nullptr);
    QCOMPARE(again.autoTestServers(), false);
    QCOMPARE(again.testCacheDuration(), 120);
    QCOMPARE(again.testTimeout(), 5);
    QCOMPARE(again.showTestNotifications(), false);

    // A wrong-typed value is replaced by the next assignment.
    stores.settings->setValue("testTimeout", QStringLiteral("x"));
    settings.setTestTimeout(7);
    // intValue() has no value for text, so this passes only if the number 7 took the place of "x".
    QCOMPARE(stores.settings->intValue("testTimeout"), 7);
}

// One assignment has to reach the store, the language manager and, through its revision signal,
// whatever redraws on a language change.
void TestSettingsManager::languageSwitch()
{
    test::TempStores stores;
    LanguageManager language;
    SettingsManager settings(stores.settings.get(), &language, nullptr);
    QSignalSpy redraw(&language, &LanguageManager::revisionChanged);

    settings.setAppLanguage("hr");
    QCOMPARE(stores.settings->stringValue("appLanguage"), QStringLiteral("hr"));
    QCOMPARE(language.currentLanguage(), QStringLiteral("hr"));
    // Only a lower bound, since the number of signals for one switch is not part of the rule.
    QVERIFY(redraw.count() >= 1);
    QCOMPARE(language.localized("settings.notif.test_complete.title"),
             QString::fromUtf8("Testiranje servera završeno"));
}

// Every setting is first moved off its default, so each check after the reset can pass only if the
// reset did its work, or for the language, left it alone.
void TestSettingsManager::resetKeepsLanguage()
{
    test::TempStores stores;
    LanguageManager language;
    SettingsManager settings(stores.settings.get(), &language, nullptr);
    settings.setAutoTestServers(false);
    settings.setTestCacheDuration(1);
    settings.setTestTimeout(99);
    settings.setShowTestNotifications(false);
    settings.setAppLanguage("hr");

    settings.resetToDefaults();
    QCOMPARE(settings.autoTestServers(), true);
    QCOMPARE(settings.testCacheDuration(), 3600);
    QCOMPARE(settings.testTimeout(), 10);
    QCOMPARE(settings.showTestNotifications(), true);
    QCOMPARE(settings.appLanguage(), QStringLiteral("hr"));
    QCOMPARE(language.currentLanguage(), QStringLiteral("hr"));

    // Reset writes the defaults out instead of removing the keys, so the file holds 3600 and 10 as
    // numbers. On a first start, by contrast, defaults are not written.
    QVERIFY(stores.settings->sync());
    const QJsonObject disk = fileContents(stores.settingsPath);
    QCOMPARE(disk.value("autoTestServers"), QJsonValue(true));
    QCOMPARE(disk.value("testCacheDuration"), QJsonValue(3600));
    QCOMPARE(disk.value("testTimeout"), QJsonValue(10));
    QCOMPARE(disk.value("showTestNotifications"), QJsonValue(true));
    QCOMPARE(disk.value("appLanguage"), QJsonValue("hr"));
}

void TestSettingsManager::testCompleteNotification_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");

    QTest::newRow("en 3 of 5") << "en" << 3 << 5 << "Server test complete" << "3 of 5 servers available";
    QTest::newRow("hr 3 of 5") << "hr" << 3 << 5 << QString::fromUtf8("Testiranje servera završeno")
                               << "Dostupno 3 od 5 servera";
    // An empty run still posts its message, with zero for both counts.
    QTest::newRow("en none") << "en" << 0 << 0 << "Server test complete" << "0 of 0 servers available";
}

void TestSettingsManager::testCompleteNotification()
{
    QFETCH(QString, language);
    QFETCH(int, available);
    QFETCH(int, total);
    QFETCH(QString, title);
    QFETCH(QString, body);

    test::TempStores stores;
    // The language comes in through the store, so the notification's texts also show that the
    // manager applied the stored language when it was built.
    stores.settings->setValue("appLanguage", language);
    LanguageManager lang;
    RecordingNotifier notifier;
    // The clock stands at 1773000000250 ms, which is 1773000000.25 s. That number of seconds,
    // without a trailing zero, ends the identifier checked below.
    test::FakeClock clock(QDateTime::fromMSecsSinceEpoch(1773000000250LL, Qt::UTC));
    SettingsManager settings(stores.settings.get(), &lang, &notifier, &clock);

    settings.sendTestCompleteNotification(available, total);
    QCOMPARE(notifier.posted.size(), 1);
    const Notification n = notifier.posted.first();
    QCOMPARE(n.title, title);
    QCOMPARE(n.body, body);
    QVERIFY(n.sound);
    QCOMPARE(n.delayMs, 1000);
    QCOMPARE(n.identifier, QStringLiteral("server_test_1773000000.25"));
}

// Identifiers come from the clock, yet two posts at the same instant must not share one.
void TestSettingsManager::notificationIdentifiers()
{
    test::TempStores stores;
    RecordingNotifier notifier;
    test::FakeClock clock(QDateTime::fromMSecsSinceEpoch(1773000000000LL, Qt::UTC));
    SettingsManager settings(stores.settings.get(), nullptr, &notifier, &clock);

    settings.sendTestCompleteNotification(1, 2);
    settings.sendTestCompleteNotification(1, 2); // same instant
    // Moves the clock from 1773000000000 ms to 1773000000400 ms, hence the ending "0.4" on the
    // third identifier. A whole second is written with ".0", as the first one shows.
    clock.advance(400);
    settings.sendTestCompleteNotification(2, 2); // same second
    QCOMPARE(notifier.posted.size(), 3);
    QCOMPARE(notifier.posted[0].identifier, QStringLiteral("server_test_1773000000.0"));

    // A set drops duplicates, so a size of three at the end means that all three identifiers
    // differ.
    QSet<QString> ids;
    for (const Notification &n : notifier.posted) {
        QVERIFY(n.identifier.startsWith("server_test_"));
        bool ok = false;
        // The prefix "server_test_" is 12 characters long. What follows must parse as a number for
        // the second post too, so an identifier may not be made unique by adding text.
        n.identifier.mid(12).toDouble(&ok);
        QVERIFY2(ok, qPrintable(n.identifier));
        ids.insert(n.identifier);
    }
    QCOMPARE(ids.size(), 3);
    QCOMPARE(notifier.posted[2].identifier, QStringLiteral("server_test_1773000000.4"));
}

QTEST_GUILESS_MAIN(TestSettingsManager)
#include "tst_settings_manager.moc"

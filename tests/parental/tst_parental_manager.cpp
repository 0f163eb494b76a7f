/*
 * Drives ParentalControlManager through its public calls and checks both its answers and what it
 * leaves in the stores. PINs are kept as salted hashes in the secret store, while switches,
 * blocked categories and keywords go into one settings record, and the lockout has a key of its
 * own. Many tests restart the manager on the same stores, since what is saved must return and what
 * belongs to a session must not. Time comes from the fake clock, so lockout and auto-lock are
 * tested without waiting. Failing writes and an unreachable secret store are simulated to show
 * that no half-finished change remains.
 */
#include "app/LanguageManager.h"
#include "ParentalFixtures.h"

#include "parental/PINOverlayManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

class TestParentalManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These tests check the Croatian texts of the messages.
        kalvane::LanguageManager::shared()->setLanguage(QStringLiteral("hr"));
    }
    void setupRefusesBadPins_data();
    void setupRefusesBadPins();
    void pinOperations();
    void storedItemIsNeverThePin();
    void failedWriteKeepsOldPin();
    void failedSetupChangesNothing();
    void unavailableStore();
    void migration_data();
    void migration();
    void lockoutOutlivesManager();
    void autoLock_data();
    void autoLock();
    void blockingQuestions_data();
    void blockingQuestions();
    void recordAfterRelaunch();
    void unreadableRecordIsKept();
    void keywordsAndToggles();
    void removeClearsBlocks();
    void sessionUnlocksAndOverlay();
};

void TestParentalManager::setupRefusesBadPins_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("three") << "123" << false;
    QTest::newRow("five") << "12345" << false;
    QTest::newRow("letter") << "12a4" << false;
    QTest::newRow("empty") << "" << false;
    // The leading zeros matter: a PIN is a text of four digits, not a number.
    QTest::newRow("four digits") << "0042" << true;
    // Digits outside ASCII are accepted too, and the same text must verify afterwards.
    QTest::newRow("other numerals") << QString::fromUtf8("\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4") << true;
}

void TestParentalManager::setupRefusesBadPins()
{
    QFETCH(QString, pin);
    QFETCH(bool, accepted);
    ParentalRig rig;
    auto *m = rig.start();
    QVERIFY(!m->isPINSet());
    // One flag decides all the checks: an accepted PIN is stored, switches the controls on and
    // leaves them unlocked, while a refused one does none of this.
    QCOMPARE(rig.setup(pin), accepted);
    QCOMPARE(m->isPINSet(), accepted);
    QCOMPARE(m->isEnabled(), accepted);
    QCOMPARE(m->isUnlocked(), accepted);
    QCOMPARE(rig.secrets.inner.contains(ParentalControlManager::pinAccount), accepted);
    if (accepted) {
        QVERIFY(rig.verify(pin));
        QCOMPARE(rig.record().value("isEnabled").toBool(), true);
    }
}

void TestParentalManager::pinOperations()
{
    ParentalRig rig;
    auto *m = rig.start();
    QVERIFY(rig.setup("1234"));
    // A second setup while a PIN is set is refused: no screen may replace it that way.
    QVERIFY(!rig.setup("9999"));
    // The refused setup must not have touched the first PIN.
    QVERIFY(rig.verify("1234"));

    m->lock();
    QVERIFY(!m->isUnlocked());
    QVERIFY(!rig.verify("4321"));
    QVERIFY(!m->isUnlocked());
    QVERIFY(rig.verify("1234"));
    QVERIFY(m->isUnlocked());

    // Change: a right old PIN unlocks even when the new one is refused.
    m->lock();
    // With a wrong old PIN the change fails and the manager stays locked, even though the new PIN
    // is well formed.
    QVERIFY(!rig.change("0000", "5678"));
    QVERIFY(!m->isUnlocked());
    QVERIFY(!rig.change("1234", "56x8"));
    QVERIFY(m->isUnlocked());
    QVERIFY(rig.change("1234", "5678"));
    // The old PIN is refused although the manager is unlocked at this point; verifying looks at
    // the PIN and not at the current state.
    QVERIFY(!rig.verify("1234"));
    QVERIFY(rig.verify("5678"));

    // Remove needs the right PIN.
    QVERIFY(!rig.remove("1234"));
    // A wrong PIN removes nothing. The right one clears the stored item and also switches the
    // controls off and locks them.
    QVERIFY(m->isPINSet());
    QVERIFY(rig.remove("5678"));
    QVERIFY(!m->isPINSet());
    QVERIFY(!m->isEnabled());
    QVERIFY(!m->isUnlocked());
    QVERIFY(!rig.secrets.inner.contains(ParentalControlManager::pinAccount));
    // With no PIN stored nothing verifies, not even the one that was right a moment ago.
    QVERIFY(!rig.verify("5678"));
    // With the PIN gone a new one can be set.
    QVERIFY(rig.setup("1111"));

    // The PIN survives a restart, and a restart starts locked.
    m = rig.restart();
    // The PIN and the switch come from the stores, but being unlocked is never carried over.
    QVERIFY(m->isPINSet());
    QVERIFY(m->isEnabled());
    QVERIFY(!m->isUnlocked());
    QVERIFY(rig.verify("1111"));
}

void TestParentalManager::storedItemIsNeverThePin()
{
    ParentalRig rig;
    rig.start();
    QVERIFY(rig.setup("2580"));
    const QByteArray first = rig.item();
    // The item has four parts split by "$": the scheme, the number of rounds (10, from the rig),
    // the salt and the hash. Keeping the rounds in the item lets it be checked later even if the
    // default changes.
    QVERIFY(first.startsWith("pbkdf2-sha256$10$"));
    QVERIFY(!first.contains("2580"));
    const QList<QByteArray> parts = first.split('$');
    QCOMPARE(parts.size(), 4);
    // The salt is 16 bytes and the hash 32, the size of a SHA-256 result, both in Base64.
    QCOMPARE(QByteArray::fromBase64(parts[2]).size(), 16);
    QCOMPARE(QByteArray::fromBase64(parts[3]).size(), 32);

    // The same PIN set again gets a new salt, so a new record.
    QVERIFY(rig.remove("2580"));
    QVERIFY(rig.setup("2580"));
    const QByteArray second = rig.item();
    // A new salt makes equal PINs give different items, so the item doesn't show that a PIN was
    // used before.
    QVERIFY(second.split('$')[2] != parts[2]);
    QVERIFY(second != first);
    // Changing to the same digits writes a new record as well.
    QVERIFY(rig.change("2580", "2580"));
    QVERIFY(rig.item() != second);
    QVERIFY(rig.verify("2580"));
}

void TestParentalManager::failedWriteKeepsOldPin()
{
    ParentalRig rig;
    rig.start();
    QVERIFY(rig.setup("1234"));
    const QByteArray before = rig.item();
    // Reads still work from here on, so the old PIN can be checked and only storing the new one
    // fails.
    rig.secrets.failWrites = true;
    QVERIFY(!rig.change("1234", "9876"));
    QCOMPARE(rig.item(), before);
    QVERIFY(rig.manager->isPINSet());
    rig.secrets.failWrites = false;
    // The new PIN must not linger in memory either: after the failed write the old one alone is
    // right.
    QVERIFY(!rig.verify("9876"));
    QVERIFY(rig.verify("1234"));
}

void TestParentalManager::failedSetupChangesNothing()
{
    ParentalRig rig;
    auto *m = rig.start();
    rig.secrets.failWrites = true;
    QVERIFY(!rig.setup("1234"));
    QVERIFY(!m->isPINSet());
    QVERIFY(!m->isEnabled());
    QVERIFY(!m->isUnlocked());
    // The settings record isn't there at all, so nothing may be saved before the secret store has
    // taken the PIN.
    QVERIFY(!rig.stores.settings->contains(ParentalControlManager::settingsKey));
}

void TestParentalManager::unavailableStore()
{
    ParentalRig rig;
    rig.start();
    QVERIFY(rig.setup("1234"));
    // Gives the record something to block, so the restart below can show that blocking goes on
    // without the secret store.
    rig.manager->setBlockedLiveCategories({"Kids"});

    rig.secrets.inner.setUnavailable(true);
    auto *m = rig.restart();
    // Kept as the record says, PIN counted as set and locked; setup refused.
    QVERIFY(m->secretServiceUnavailable());
    // While the store can't answer, a PIN is assumed to exist. Assuming none would lift the blocks
    // and let anyone set a new PIN over the old one.
    QVERIFY(m->isPINSet());
    QVERIFY(m->isEnabled());
    QVERIFY(!m->isUnlocked());
    QVERIFY(m->isLiveCategoryBlocked("Kids"));
    QVERIFY(!rig.setup("0000"));
    QVERIFY(!rig.verify("1234"));
    QVERIFY(!m->isUnlocked());

    // Once the service answers again the PIN works.
    rig.secrets.inner.setUnavailable(false);
    // No restart is needed: verifying asks the store again, and a good answer also clears the
    // unavailable flag.
    QVERIFY(rig.verify("1234"));
    QVERIFY(!m->secretServiceUnavailable());

    // Unavailable with no PIN ever set: still no setup until it answers.
    ParentalRig fresh;
    fresh.secrets.inner.setUnavailable(true);
    auto *f = fresh.start();
    // The manager can't know yet that there is no PIN, so it says there is one. The setup after
    // the store returns finds none and goes through.
    QVERIFY(f->isPINSet());
    QVERIFY(!fresh.setup("1234"));
    fresh.secrets.inner.setUnavailable(false);
    QVERIFY(fresh.setup("1234"));
}

void TestParentalManager::migration_data()
{
    QTest::addColumn<bool>("writeFails");
    QTest::newRow("replaced") << false;
    QTest::newRow("write fails") << true;
}

void TestParentalManager::migration()
{
    QFETCH(bool, writeFails);
    ParentalRig rig;
    // An item holding the bare PIN, which has to be turned into a hashed one when the manager
    // starts.
    rig.secrets.inner.setRawValue(ParentalControlManager::pinAccount, "4711");
    rig.secrets.failWrites = writeFails;
    auto *m = rig.start();
    QVERIFY(m->isPINSet());
    if (writeFails) {
        // When the hashed item can't be written the bare one stays, since losing it would lose the
        // PIN.
        QCOMPARE(rig.item(), QByteArray("4711"));
    } else {
        QVERIFY(rig.item().startsWith("pbkdf2-sha256$"));
        QVERIFY(!rig.item().contains("4711"));
    }
    // The PIN works in both rows, so whether the item was replaced makes no difference to the
    // user.
    QVERIFY(!rig.verify("4712"));
    QVERIFY(rig.verify("4711"));

    // The next start retries.
    rig.secrets.failWrites = false;
    rig.restart();
    // In the row where the write failed, this start does the replacement; in the other the item is
    // already hashed and must still verify.
    QVERIFY(rig.item().startsWith("pbkdf2-sha256$"));
    QVERIFY(rig.verify("4711"));
}

void TestParentalManager::lockoutOutlivesManager()
{
    ParentalRig rig;
    auto *m = rig.start();
    QVERIFY(rig.setup("1234"));
    m->lock();
    // Failures are registered directly here. Four stay below the limit, and the fifth in a row
    // locks.
    for (int i = 0; i < 4; ++i)
        m->registerPinFailure();
    QVERIFY(!m->isLockedOut());
    // A right PIN resets the count.
    QVERIFY(rig.verify("1234"));
    // Without this reset the four failures before it would count with the next ones, and a single
    // further mistake would lock.
    QCOMPARE(m->pinFailureCount(), 0);
    m->lock();
    for (int i = 0; i < 5; ++i)
        m->registerPinFailure();
    QVERIFY(m->isLockedOut());
    QCOMPARE(m->lockoutSecondsLeft(), 30);
    // During a lockout even the right PIN is refused, for changing and removing as well, so it
    // can't be used to test guesses.
    QVERIFY(!rig.verify("1234"));
    QVERIFY(!rig.change("1234", "1111"));
    QVERIFY(!rig.remove("1234"));
    QVERIFY(!m->isUnlocked());

    // A restart does not lift it.
    rig.clock.advanceSeconds(10.5);
    m = rig.restart();
    QVERIFY(m->isLockedOut());
    // Of 30 seconds, 10.5 have passed and 19.5 are left, shown as 20: part seconds are rounded up,
    // so the display doesn't reach 0 early.
    QCOMPARE(m->lockoutSecondsLeft(), 20);
    QVERIFY(!rig.verify("1234"));

    rig.clock.advanceSeconds(19.5);
    // 10.5 and 19.5 make exactly 30 seconds, and the lockout is already over at that moment.
    QVERIFY(!m->isLockedOut());
    // The count goes on: five more failures lock again.
    for (int i = 0; i < 4; ++i)
        m->registerPinFailure();
    QVERIFY(!m->isLockedOut());
    m->registerPinFailure();
    QVERIFY(m->isLockedOut());
    // The second lockout also ends after 30 seconds, so its length hasn't grown.
    rig.clock.advanceSeconds(30);
    QVERIFY(rig.verify("1234"));
    QCOMPARE(m->pinFailureCount(), 0);
    // A right PIN deletes the saved lockout, so no old count returns at the next start.
    QVERIFY(!rig.stores.settings->contains(ParentalControlManager::lockoutKey));
}

void TestParentalManager::autoLock_data()
{
    QTest::addColumn<int>("minutes");
    QTest::newRow("15 minutes") << 15;
    QTest::newRow("never") << 0;
}

void TestParentalManager::autoLock()
{
    QFETCH(int, minutes);
    ParentalRig rig;
    auto *m = rig.start();
    // Set before the PIN, because setup unlocks the manager and so starts the time with the value
    // in force then.
    m->setAutoLockMinutes(minutes);
    QVERIFY(rig.setup("1234"));
    m->unlockCategoryForSession("cat");
    if (minutes == 0) {
        // 0 minutes means no auto-lock, shown by an invalid deadline; even a full day later the
        // check does nothing.
        QVERIFY(!m->autoLockDeadline().isValid());
        rig.clock.advanceSeconds(86400);
        m->checkAutoLock();
        QVERIFY(m->isUnlocked());
        return;
    }
    rig.clock.advanceSeconds(minutes * 60 - 1);
    // The test calls the check itself after moving the fake clock, so it doesn't depend on a real
    // timer.
    m->checkAutoLock();
    QVERIFY(m->isUnlocked());
    // A right PIN restarts the time; a change of the setting does not move it.
    QVERIFY(rig.verify("1234"));
    // With 15 minutes, the PIN at second 899 puts the deadline at 1799. Setting 60 minutes now
    // leaves it there: second 1798 is still unlocked, and second 1799 locks.
    m->setAutoLockMinutes(60);
    rig.clock.advanceSeconds(minutes * 60 - 1);
    m->checkAutoLock();
    QVERIFY(m->isUnlocked());
    QVERIFY(m->isSessionUnlocked("cat"));
    // Created only now, so the signals it counts come from the locking and not from the earlier
    // steps.
    QSignalSpy changed(m, &ParentalControl::changed);
    rig.clock.advanceSeconds(1);
    m->checkAutoLock();
    QVERIFY(!m->isUnlocked());
    // Locking also ends the unlocks given to single categories for the session.
    QVERIFY(!m->isSessionUnlocked("cat"));
    QVERIFY(changed.size() >= 1);
}

void TestParentalManager::blockingQuestions_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("pinSet");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("on with PIN") << true << true << true;
    QTest::newRow("off") << false << true << false;
    QTest::newRow("on without PIN") << true << false << false;
}

void TestParentalManager::blockingQuestions()
{
    QFETCH(bool, enabled);
    QFETCH(bool, pinSet);
    QFETCH(bool, blocked);
    ParentalRig rig;
    auto *m = rig.start();
    if (pinSet)
        QVERIFY(rig.setup("1234"));
    // Comes after setup because setup switches the controls on; the row's value has to win.
    m->setEnabled(enabled);
    m->setBlockedLiveCategories({"Kids"});
    m->setBlockedVODCategories({"12"});
    m->setBlockedSeriesCategories({"s7"});
    m->addKeyword("horror");

    QCOMPARE(m->isLiveCategoryBlocked("Kids"), blocked);
    QVERIFY(!m->isLiveCategoryBlocked("kids")); // exact name only
    // "XXX Gold" is in no list and matches no keyword, so only the detection by name can block it.
    QCOMPARE(m->isLiveCategoryBlocked("XXX Gold"), blocked);
    // The keyword "horror" matches here in spite of the capital letter, unlike the list of names
    // above, which is exact.
    QCOMPARE(m->isLiveCategoryBlocked("Horror Night"), blocked);
    QVERIFY(!m->isLiveCategoryBlocked("News"));
    // Movies by id: a new name keeps the block, another id with the old name does not.
    QCOMPARE(m->isVODCategoryBlocked("12", "Renamed"), blocked);
    QVERIFY(!m->isVODCategoryBlocked("13", "Cartoons"));
    QCOMPARE(m->isSeriesCategoryBlocked("s7", "Drama"), blocked);
    // "12" is blocked as a movie category, but the series list is separate, so the same id is free
    // there.
    QVERIFY(!m->isSeriesCategoryBlocked("12", "Drama"));
    // The id is in no list; the name alone blocks it through detection, which works for series as
    // well as for live groups.
    QCOMPARE(m->isSeriesCategoryBlocked("s9", "Adults Only"), blocked);
    // Blocked stays blocked while unlocked: locking is the caller's question.
    QCOMPARE(m->isUnlocked(), pinSet);

    m->setAutoDetectAdultContent(false);
    // Detection by name is asked anew for each question, so switching it off takes effect at once
    // for a group that was never put in the list.
    QVERIFY(!m->isLiveCategoryBlocked("XXX Gold"));
}

void TestParentalManager::recordAfterRelaunch()
{
    ParentalRig rig;
    QJsonObject o;
    // Each entry is wrong in its own way and must be handled alone: a text is no switch, so it
    // reads as off, entries that aren't texts are dropped from a list, a text in place of a list
    // reads as empty, and "10" as text gives the default of 15 minutes.
    o.insert("isEnabled", "yes");
    o.insert("blockedLive", QJsonArray{"A", 3, "B"});
    o.insert("blockedVOD", "12");
    o.insert("keywords", QJsonArray{"sport", QJsonValue(), "news"});
    o.insert("autoLock", "10");
    rig.stores.settings->setJsonValue(ParentalControlManager::settingsKey, o);
    auto *m = rig.start();
    QVERIFY(!m->isEnabled());
    QCOMPARE(m->blockedLiveCategories(), (QSet<QString>{"A", "B"}));
    QVERIFY(m->blockedVODCategories().isEmpty());
    QCOMPARE(m->blockedKeywords(), (QStringList{"sport", "news"}));
    QCOMPARE(m->autoLockMinutes(), 15);
    // The record has no entry for detection, and a missing one means on.
    QVERIFY(m->autoDetectAdultContent());

    // A toggle saved at once is there after a restart, in the seven entries.
    m->toggleLiveCategory("C");
    m->setAutoLockMinutes(0);
    m->setAutoDetectAdultContent(false);
    m = rig.restart();
    QCOMPARE(m->blockedLiveCategories(), (QSet<QString>{"A", "B", "C"}));
    // 0 has to survive as a value of its own, since it means never; treating it as missing would
    // bring back 15.
    QCOMPARE(m->autoLockMinutes(), 0);
    QVERIFY(!m->autoDetectAdultContent());
    QVERIFY(!m->isUnlocked());
    // QJsonObject gives its keys in sorted order, so the list can be compared directly. All seven
    // are written, including those the first record lacked.
    QCOMPARE(rig.record().keys(), (QStringList{"autoDetect", "autoLock", "blockedLive", "blockedSeries", "blockedVOD",
                                               "isEnabled", "keywords"}));

    // Numbers that are not whole minutes fall back too.
    for (double bad : {1e300, -1e300, 7.5}) {
        // Starts from the good record, so only the minutes are wrong. 1e300 doesn't fit in an int
        // and 7.5 is no whole number; both must give 15 and not a cut-off value.
        QJsonObject o = rig.record();
        o.insert("autoLock", bad);
        rig.stores.settings->setJsonValue(ParentalControlManager::settingsKey, o);
        m = rig.restart();
        QCOMPARE(m->autoLockMinutes(), 15);
    }
}

void TestParentalManager::unreadableRecordIsKept()
{
    ParentalRig rig;
    rig.stores.settings->setValue(ParentalControlManager::settingsKey, QStringLiteral("garbage"));
    auto *m = rig.start();
    QVERIFY(!m->isEnabled());
    QVERIFY(m->autoDetectAdultContent());
    // Makes the manager save, which puts a good record under the key where the unreadable text
    // was. That text must still be there under the second key.
    m->addKeyword("x");
    QCOMPARE(rig.stores.settings->value(ParentalControlManager::settingsKey + ".unreadable").toString(),
             QStringLiteral("garbage"));
    QCOMPARE(rig.record().value("keywords").toArray().size(), 1);
}

void TestParentalManager::keywordsAndToggles()
{
    ParentalRig rig;
    auto *m = rig.start();
    // Keywords are trimmed and put in lower case before they are kept, so the next call adds a
    // duplicate and the one after it a blank; both are ignored.
    m->addKeyword("  Sport \n");
    m->addKeyword("sport");
    m->addKeyword("   ");
    m->addKeyword("News!");
    QCOMPARE(m->blockedKeywords(), (QStringList{"sport", "news!"}));
    QCOMPARE(rig.record().value("keywords").toArray(), (QJsonArray{"sport", "news!"}));
    // Removing takes the text as it is, without trimming or changing case: "Sport" isn't in the
    // list, so both keywords stay.
    m->removeKeyword("Sport");
    QCOMPARE(m->blockedKeywords().size(), 2);
    m->removeKeyword("sport");
    QCOMPARE(m->blockedKeywords(), QStringList{"news!"});

    m->toggleLiveCategory("Kids");
    m->toggleVODCategory("7");
    QCOMPARE(m->blockedLiveCategories(), QSet<QString>{"Kids"});
    QCOMPARE(m->blockedVODCategories(), QSet<QString>{"7"});
    // A second toggle takes the category out again and leaves the movie list alone.
    m->toggleLiveCategory("Kids");
    QVERIFY(m->blockedLiveCategories().isEmpty());
    QCOMPARE(rig.record().value("blockedVOD").toArray(), QJsonArray{"7"});
}

void TestParentalManager::removeClearsBlocks()
{
    ParentalRig rig;
    auto *m = rig.start();
    QVERIFY(rig.setup("1234"));
    // Two kinds of settings are filled here: the preferences for auto-lock and detection, which
    // outlive the PIN, and the blocks, which go with it.
    m->setAutoLockMinutes(30);
    m->setAutoDetectAdultContent(false);
    m->setBlockedLiveCategories({"A"});
    m->setBlockedVODCategories({"1"});
    m->setBlockedSeriesCategories({"2"});
    m->addKeyword("k");
    QVERIFY(rig.remove("1234"));
    QCOMPARE(m->autoLockMinutes(), 30);
    QVERIFY(!m->autoDetectAdultContent());
    const QJsonObject r = rig.record();
    // The fallback is true, so a missing entry would fail too; the record has to say plainly that
    // the controls are off.
    QCOMPARE(r.value("isEnabled").toBool(true), false);
    for (const char *key : {"blockedLive", "blockedVOD", "blockedSeries", "keywords"})
        QVERIFY2(r.value(key).toArray().isEmpty(), key);
}

void TestParentalManager::sessionUnlocksAndOverlay()
{
    ParentalRig rig;
    auto *m = rig.start();
    QVERIFY(rig.setup("1234"));
    m->lock();
    PINOverlayManager *overlay = m->overlay();
    // Keeps the pause before the action short, so the 30 ms waits below are long enough to catch
    // an action that shouldn't run.
    overlay->setSuccessDelayMs(5);
    int runs = 0;

    // Cancelled: the action never runs.
    m->requestUnlock("k1", "Kids", [&] { ++runs; });
    QVERIFY(overlay->isShowing());
    QCOMPARE(overlay->prompt(), QStringLiteral("PIN za: \"Kids\""));
    // Hiding drops the request together with its category, so nothing is left for a later PIN to
    // trigger.
    overlay->hide();
    QVERIFY(!overlay->isShowing());
    QVERIFY(overlay->categoryId().isEmpty());
    QTest::qWait(30);
    QCOMPARE(runs, 0);

    // A second request replaces the first; a right PIN runs its action once.
    int firstRuns = 0;
    m->requestUnlock("k1", "Kids", [&] { ++firstRuns; });
    m->requestUnlock("k2", "", [&] { ++runs; });
    // An empty name gives an empty prompt, not one with a pair of empty quotes.
    QVERIFY(overlay->prompt().isEmpty());
    QVERIFY(rig.verify("1234"));
    overlay->pinAccepted();
    // The repeated calls stand for a success reported more than once; the action must still run a
    // single time.
    overlay->pinAccepted();
    overlay->succeed();
    QVERIFY(!overlay->isShowing());
    QCOMPARE(runs, 0); // after the delay, not at once
    QTRY_COMPARE(runs, 1);
    // Waits past the delay again, since a second run would come after the first one that was just
    // seen.
    QTest::qWait(30);
    QCOMPARE(runs, 1);
    QCOMPARE(firstRuns, 0);
    // Only the category of the request that went through is unlocked; the replaced one gets
    // neither its action nor an unlock.
    QVERIFY(m->isSessionUnlocked("k2"));
    QVERIFY(!m->isSessionUnlocked("k1"));
    m->lock();
    QVERIFY(!m->isSessionUnlocked("k2"));
}

QTEST_GUILESS_MAIN(TestParentalManager)
#include "tst_parental_manager.moc"

/*
 * Drives the parental view models, the PIN overlay manager and the flow layout function without a
 * window. Apart from the status timer and flow layout tests, each test starts a ParentalRig, hands
 * its manager to a model through setParental(), feeds input and checks the model, the manager or
 * both. Failure count and lockout live in the manager, so they outlast any single pad. Submissions
 * and countdowns finish later on the event loop, so tests wait with signal spies or QTRY checks,
 * with the delays cut to milliseconds. padWalk, padTexts and flowArrange run once per row of their
 * tables.
 */
#include "parental/ParentalFixtures.h"

#include "parental/PINOverlayManager.h"
#include "ui/parental/CategoryPickerModel.h"
#include "ui/parental/FlowArrange.h"
#include "ui/parental/ParentalSettingsModel.h"
#include "ui/parental/PinPadModel.h"

#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;
using Mode = PinPadModel::Mode;
using Step = PinPadModel::Step;

// The test table stores its values by metatype, so these list types have to be declared before
// they can be columns.
Q_DECLARE_METATYPE(QList<QSizeF>)
Q_DECLARE_METATYPE(QList<QPointF>)

namespace {

// Delay between the last digit and the submission, short enough to keep the tests quick. The
// delayed submission test uses 200 instead, to have time to act in between.
constexpr int submitMs = 20;

// Types digits and lets the pad submit.
void type(PinPadModel &pad, const QString &digits)
{
    // The spy is set up before the first digit, so a quick submission cannot be missed.
    QSignalSpy done(&pad, &PinPadModel::submissionFinished);
    for (QChar c : digits)
        pad.appendDigit(QString(c));
    // A failure here returns only from this helper, and the calling test goes on to its own
    // checks. The digits must lead to a submission: a locked pad takes none, so the wait would run
    // its full 5 s and fail.
    QVERIFY(done.wait(5000));
}

} // namespace

class TestParentalViewModels : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs a function ending in _data first and then calls its partner once for each row.
    void padWalk_data();
    void padWalk();
    void padTexts_data();
    void padTexts();
    void padDelayedSubmission();
    void padLockoutAcrossPads();
    void overlayAction();
    void settingsModel();
    void statusMessageTimer();
    void picker();
    void flowArrange_data();
    void flowArrange();
};

// Each row: a mode, a PIN set beforehand (or none), the entries typed in
// order, and what the pad ends with.
void TestParentalViewModels::padWalk_data()
{
    // Mode and step travel as int and are cast back, so the enums need no metatype of their own.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("failures");

    QTest::newRow("verify right") << int(Mode::Verify) << "1234" << QStringList{"1234"} << true
                                  << int(Step::EnterPIN) << "" << 0;
    QTest::newRow("verify wrong") << int(Mode::Verify) << "1234" << QStringList{"4321"} << false
                                  << int(Step::EnterPIN) << "Incorrect PIN" << 1;
    // With no PIN stored, verifying fails like a wrong PIN and counts as a failure too.
    QTest::newRow("verify without PIN") << int(Mode::Verify) << "" << QStringList{"1234"} << false
                                        << int(Step::EnterPIN) << "Incorrect PIN" << 1;
    QTest::newRow("setup") << int(Mode::Setup) << "" << QStringList{"2468", "2468"} << true
                           << int(Step::ConfirmPIN) << "" << 0;
    // 2468 is remembered, 1111 does not match it, and a second 2468 does, without starting over.
    // The mismatch counted one failure, as the next row shows, and the success brought the count
    // back to 0. The error text stays.
    QTest::newRow("setup mismatch keeps the first entry")
        << int(Mode::Setup) << "" << QStringList{"2468", "1111", "2468"} << true << int(Step::ConfirmPIN)
        << "PINs don't match" << 0;
    // A mismatch counts as a failure even though no stored PIN was involved, and the pad stays on
    // the confirm step.
    QTest::newRow("setup mismatch") << int(Mode::Setup) << "" << QStringList{"2468", "1111"} << false
                                    << int(Step::ConfirmPIN) << "PINs don't match" << 1;
    // Old PIN, new PIN, new PIN again: three entries, one success.
    QTest::newRow("change") << int(Mode::Change) << "1234" << QStringList{"1234", "5555", "5555"} << true
                            << int(Step::ConfirmPIN) << "" << 0;
    // A wrong old PIN keeps the pad on its first step and has its own wording.
    QTest::newRow("change wrong current") << int(Mode::Change) << "1234" << QStringList{"9999"} << false
                                          << int(Step::EnterOldPIN) << "Incorrect current PIN" << 1;
    // The right old PIN adds no failure; only the mismatch of 5555 and 5556 counts, which gives 1.
    QTest::newRow("change mismatch") << int(Mode::Change) << "1234" << QStringList{"1234", "5555", "5556"}
                                     << false << int(Step::ConfirmPIN) << "PINs don't match" << 1;
    QTest::newRow("remove") << int(Mode::Remove) << "1234" << QStringList{"1234"} << true << int(Step::EnterPIN)
                            << "" << 0;
    QTest::newRow("remove wrong") << int(Mode::Remove) << "1234" << QStringList{"0000"} << false
                                  << int(Step::EnterPIN) << "Incorrect PIN" << 1;
}

void TestParentalViewModels::padWalk()
{
    QFETCH(int, mode);
    QFETCH(QString, stored);
    QFETCH(QStringList, entries);
    QFETCH(bool, succeeded);
    QFETCH(int, step);
    QFETCH(QString, error);
    QFETCH(int, failures);

    ParentalRig rig;
    auto *m = rig.start();
    // An empty string means that no PIN is set beforehand.
    if (!stored.isEmpty()) {
        QVERIFY(rig.setup(stored));
        // Setting a PIN leaves the manager unlocked, so it is locked again to start each row
        // alike.
        m->lock();
    }
    PinPadModel pad;
    // The first timing is the delay before a full entry is submitted. Timings are set before any
    // digit goes in.
    pad.setTimings(submitMs, 300, 10);
    pad.setParental(m);
    pad.setMode(Mode(mode));
    QSignalSpy success(&pad, &PinPadModel::succeeded);
    for (const QString &entry : entries)
        type(pad, entry);
    // Exactly one signal, so the steps on the way must not report success: in the change row the
    // first two of three entries stay silent.
    QCOMPARE(success.size(), succeeded ? 1 : 0);
    QCOMPARE(int(pad.currentStep()), step);
    QCOMPARE(pad.errorMessage(), error);
    QCOMPARE(m->pinFailureCount(), failures);
    if (!succeeded) {
        // This is read right after the last submission, while the shake is still running. Once it
        // has ended the entry must be empty, ready for another try.
        QVERIFY(pad.isShaking());
        QTRY_VERIFY(!pad.isShaking());
        QCOMPARE(pad.enteredCount(), 0);
    }
    // A new PIN leaves the person unlocked, with no need to type it once more.
    if (succeeded && Mode(mode) == Mode::Setup)
        QVERIFY(m->isPINSet() && m->isUnlocked());
    // Checks that the new PIN was really stored, beyond what the pad reports.
    if (succeeded && Mode(mode) == Mode::Change)
        QVERIFY(rig.verify("5555"));
    if (succeeded && Mode(mode) == Mode::Remove)
        QVERIFY(!m->isPINSet());
}

// The texts are those of each mode's first step, before any digit. Modes with a single step have
// no step labels.
void TestParentalViewModels::padTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("verify") << int(Mode::Verify) << "Enter PIN" << "Enter your 4-digit PIN" << QStringList{};
    QTest::newRow("setup") << int(Mode::Setup) << "Set Up PIN" << "Choose a 4-digit PIN"
                           << QStringList{"Enter", "Confirm"};
    QTest::newRow("change") << int(Mode::Change) << "Current PIN" << "Enter your current PIN"
                            << QStringList{"Current", "New", "Confirm"};
    QTest::newRow("remove") << int(Mode::Remove) << "Enter PIN to Remove" << "Enter your PIN to confirm removal"
                            << QStringList{};
}

void TestParentalViewModels::padTexts()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QStringList, steps);
    ParentalRig rig;
    PinPadModel pad;
    pad.setParental(rig.start());
    pad.setMode(Mode(mode));
    QCOMPARE(pad.title(), title);
    QCOMPARE(pad.subtitle(), subtitle);
    QCOMPARE(pad.stepLabels(), steps);
    // The index is -1 when there are no steps to mark, and 0 for the first of several.
    QCOMPARE(pad.stepIndex(), steps.isEmpty() ? -1 : 0);
}

void TestParentalViewModels::padDelayedSubmission()
{
    ParentalRig rig;
    auto *m = rig.start();
    QVERIFY(rig.setup("1234"));
    m->lock();
    PinPadModel pad;
    // 200 ms leaves room to type or delete between the fourth digit and the submission.
    pad.setTimings(200, 10, 10);
    pad.setParental(m);
    QSignalSpy success(&pad, &PinPadModel::succeeded);

    // A fifth digit within the 0.2 s is ignored.
    for (QChar c : QStringLiteral("12345"))
        pad.appendDigit(QString(c));
    // Read before the event loop runs again, so the entry is still there and has not been
    // submitted.
    QCOMPARE(pad.pin(), QStringLiteral("1234"));
    QTRY_COMPARE(success.size(), 1);

    // A delete within the 0.2 s submits three digits, which fail.
    PinPadModel second;
    second.setTimings(200, 10, 10);
    second.setParental(m);
    for (QChar c : QStringLiteral("1234"))
        second.appendDigit(QString(c));
    // The delete does not call off the pending submission, which takes what is in the entry when
    // its time comes: 123.
    second.deleteLastDigit();
    QCOMPARE(second.pin(), QStringLiteral("123"));
    QTRY_COMPARE(second.errorMessage(), QStringLiteral("Incorrect PIN"));

    // Delete on an empty entry only clears the error line.
    QCOMPARE(second.enteredCount(), 0);
    second.deleteLastDigit();
    QVERIFY(second.errorMessage().isEmpty());
}

void TestParentalViewModels::padLockoutAcrossPads()
{
    ParentalRig rig;
    auto *m = rig.start();
    QVERIFY(rig.setup("1234"));
    m->lock();
    auto pad = std::make_unique<PinPadModel>();
    pad->setTimings(submitMs, 10, 10);
    pad->setParental(m);
    // Each call waits for its own submission, so the failures are counted one at a time.
    for (int i = 0; i < 4; ++i)
        type(*pad, "0000");
    // Four failures are still below the limit; the fifth one locks.
    QVERIFY(!pad->isLocked());
    type(*pad, "0000");
    QVERIFY(pad->isLocked());
    QCOMPARE(pad->lockCountdown(), 30);
    QCOMPARE(pad->lockDetail(), QStringLiteral("Try again in 30s"));
    // The keypad takes nothing while locked out.
    pad->appendDigit("1");
    // The digit above went in by appendDigit() alone, because type() would wait for a submission
    // that cannot come.
    QCOMPARE(pad->enteredCount(), 0);

    // Closing and opening a pad does not lift it.
    pad = std::make_unique<PinPadModel>();
    pad->setTimings(submitMs, 10, 10);
    pad->setParental(m);
    // No waiting here: a new pad must know about the lockout as soon as it gets its manager.
    QVERIFY(pad->isLocked());
    // The rig's clock moves only the time the lockout is measured by. 30 less 12 leaves 18, and
    // another 18 seconds end it. The pad notices on its next update, hence the QTRY checks.
    rig.clock.advanceSeconds(12);
    QTRY_COMPARE(pad->lockCountdown(), 18);
    rig.clock.advanceSeconds(18);
    QTRY_VERIFY(!pad->isLocked());
    QVERIFY(pad->errorMessage().isEmpty());
    QSignalSpy success(pad.get(), &PinPadModel::succeeded);
    // The same pad works again after the lockout; no new one is needed.
    type(*pad, "1234");
    QCOMPARE(success.size(), 1);
}

void TestParentalViewModels::overlayAction()
{
    ParentalRig rig;
    auto *m = rig.start();
    QVERIFY(rig.setup("1234"));
    m->lock();
    PINOverlayManager *overlay = m->overlay();
    // Time between an accepted PIN and the run of the action. The 40 ms waits below are four times
    // as long, so a late or second run would be noticed.
    overlay->setSuccessDelayMs(10);
    int runs = 0;

    // Wrong PIN, then cancel: the action never runs.
    m->requestUnlock("7", "Adults", [&] { ++runs; });
    {
        // The pad lives only in this block, and its connections to the overlay end with it.
        PinPadModel pad;
        pad.setTimings(submitMs, 10, 10);
        pad.setParental(m);
        // The test wires the pad to the overlay itself: success goes to pinAccepted(), cancel to
        // hide().
        connect(&pad, &PinPadModel::succeeded, overlay, &PINOverlayManager::pinAccepted);
        connect(&pad, &PinPadModel::cancelled, overlay, &PINOverlayManager::hide);
        type(pad, "0000");
        pad.cancel();
    }
    QVERIFY(!overlay->isShowing());
    QTest::qWait(40);
    QCOMPARE(runs, 0);
    // The failed attempt must leave the category locked.
    QVERIFY(!m->isSessionUnlocked("7"));

    // Right PIN: runs once, after the layer has gone.
    m->requestUnlock("7", "Adults", [&] { ++runs; });
    {
        PinPadModel pad;
        pad.setTimings(submitMs, 10, 10);
        pad.setParental(m);
        connect(&pad, &PinPadModel::succeeded, overlay, &PINOverlayManager::pinAccepted);
        type(pad, "1234");
        // The overlay hides as part of the success signal, before the delayed action has its turn.
        QVERIFY(!overlay->isShowing());
    }
    QTRY_COMPARE(runs, 1);
    QTest::qWait(40);
    // Still one after a further wait, so the action is not repeated.
    QCOMPARE(runs, 1);
    QVERIFY(m->isUnlocked());
    QVERIFY(m->isSessionUnlocked("7"));
}

void TestParentalViewModels::settingsModel()
{
    ParentalRig rig;
    auto *m = rig.start();
    // The screen never talks to a pad directly. It only says which one should be open, and the
    // test plays the pad's part.
    ParentalSettingsModel screen;
    screen.setParental(m);
    QCOMPARE(screen.layout(), ParentalSettingsModel::Layout::SetupCard);
    QCOMPARE(screen.statusLine(), QStringLiteral("Not configured"));
    QVERIFY(!screen.showsLockNow());

    screen.setUpPin();
    // openPad() holds the mode of the pad to show as a number, or -1 for none.
    QCOMPARE(screen.openPad(), int(Mode::Setup));
    QVERIFY(rig.setup("1234"));
    // The manager is changed first and the screen told afterwards, the order in which a real pad
    // works: it reports success once the PIN is stored.
    screen.padSucceeded();
    QCOMPARE(screen.openPad(), -1);
    QCOMPARE(screen.statusMessage(), QStringLiteral("PIN set successfully! Parental Control is now active."));
    QCOMPARE(screen.layout(), ParentalSettingsModel::Layout::Unlocked);
    QCOMPARE(screen.statusLine(), QString::fromUtf8("Active \u2022 Unlocked"));
    QVERIFY(screen.showsLockNow());

    screen.lockNow();
    QCOMPARE(screen.layout(), ParentalSettingsModel::Layout::Locked);
    QCOMPARE(screen.statusLine(), QString::fromUtf8("Active \u2022 Locked"));
    QCOMPARE(screen.statusTone(), ParentalSettingsModel::StatusTone::Orange);

    // Cancelled verify: still locked, nothing pending.
    screen.unlockSettings();
    QCOMPARE(screen.pendingAction(), ParentalSettingsModel::PendingAction::OpenSettings);
    // Cancelling must also drop the pending action, or a later success could carry it out.
    screen.padCancelled();
    QCOMPARE(screen.pendingAction(), ParentalSettingsModel::PendingAction::None);
    QCOMPARE(screen.layout(), ParentalSettingsModel::Layout::Locked);

    // Off while the PIN is set: header says not configured, body keeps the PIN layouts.
    QVERIFY(rig.verify("1234"));
    m->setEnabled(false);
    QCOMPARE(screen.statusLine(), QStringLiteral("Not configured"));
    QCOMPARE(screen.filteringSubtitle(), QStringLiteral("Content filtering is off"));
    QVERIFY(!screen.showsLockNow());
    QCOMPARE(screen.layout(), ParentalSettingsModel::Layout::Unlocked);

    // Keywords: trimmed of spaces and tabs, field cleared either way.
    screen.setNewKeyword("   ");
    QVERIFY(!screen.canAddKeyword());
    // An entry of blanks is refused outright: nothing is added, and the field keeps its three
    // spaces.
    screen.addKeyword();
    QCOMPARE(screen.newKeyword(), QStringLiteral("   "));
    screen.setNewKeyword("  Foo ");
    screen.addKeyword();
    // Keywords are stored trimmed and in lower case, so "  Foo " becomes "foo".
    QCOMPARE(m->blockedKeywords(), QStringList{"foo"});
    QVERIFY(screen.newKeyword().isEmpty());
    screen.setNewKeyword("FOO");
    screen.addKeyword();
    // "FOO" turns into "foo" as well, which is already there, so the list keeps one entry. The
    // field is still cleared.
    QCOMPARE(m->blockedKeywords(), QStringList{"foo"});
    QVERIFY(screen.newKeyword().isEmpty());

    QCOMPARE(screen.builtInNote(), QStringLiteral("Built-in adult keywords are active (40 words)"));
    QCOMPARE(screen.liveCountText(), QStringLiteral("0 blocked"));
    // Blocked series are not part of this summary: with one series category blocked, both numbers
    // remain 0.
    m->setBlockedSeriesCategories({"s"});
    QCOMPARE(screen.blockedSummary(), QStringLiteral("Blocked: 0 live categories, 0 VOD categories"));

    // 0 stands for never, and 60 is still written in minutes rather than as an hour. 7 shows that
    // the text takes any number, not only round ones.
    const QList<QPair<int, QString>> lockTexts = {
        {0, "Never (stays unlocked)"}, {60, "Lock after 60 minutes of inactivity"},
        {7, "Lock after 7 minutes of inactivity"}};
    for (const auto &[minutes, text] : lockTexts) {
        m->setAutoLockMinutes(minutes);
        QCOMPARE(screen.autoLockSubtitle(), text);
    }

    // Remove: back to the setup card.
    screen.removePin();
    // The rig does the removal itself; padSucceeded() then closes the step and picks the message
    // for it.
    QVERIFY(rig.remove("1234"));
    screen.padSucceeded();
    QCOMPARE(screen.statusMessage(), QStringLiteral("Parental Control removed."));
    QCOMPARE(screen.layout(), ParentalSettingsModel::Layout::SetupCard);
}

void TestParentalViewModels::statusMessageTimer()
{
    ParentalSettingsModel screen;
    // The first message starts at 0 ms and would end at 150. The second starts at about 100 and
    // ends at about 250, so at 180 only a timer restarted by it keeps the text up.
    screen.setStatusDurationMs(150);
    screen.showStatus("first");
    QTest::qWait(100);
    screen.showStatus("second");
    // The first message's time is up, but the newer message stays its own time.
    QTest::qWait(80);
    QCOMPARE(screen.statusMessage(), QStringLiteral("second"));
    QTRY_VERIFY(screen.statusMessage().isEmpty());
}

void TestParentalViewModels::picker()
{
    // The picker over the manager's sets; categories come from a real source in the screen test.
    ParentalRig rig;
    auto *m = rig.start();
    CategoryPickerModel picker;
    picker.setParental(m);
    // No source is loaded, so there are no categories to list.
    QCOMPARE(picker.rowCount(), 0);
    QCOMPARE(picker.title(), QStringLiteral("Live TV Categories"));
    m->setBlockedLiveCategories({"Gone A", "Gone B"});
    // The badge counts the manager's set, not the rows: two names without a row still give 2.
    QCOMPARE(picker.badgeText(), QStringLiteral("2 blocked"));
    // Changing the type switches title and badge together, and the two live entries no longer
    // count.
    picker.setType(CategoryPickerModel::vod);
    QCOMPARE(picker.title(), QStringLiteral("VOD Categories"));
    QCOMPARE(picker.badgeText(), QStringLiteral("0 blocked"));
    picker.toggle("9");
    // toggle() passes the id on even though no row has it.
    QCOMPARE(m->blockedVODCategories(), QSet<QString>{"9"});
    picker.unblockAll();
    QVERIFY(m->blockedVODCategories().isEmpty());
    // unblockAll() clears only the type being shown, so both live entries survive.
    QCOMPARE(m->blockedLiveCategories().size(), 2);
}

void TestParentalViewModels::flowArrange_data()
{
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QList<QPointF>>("positions");
    QTest::addColumn<QSizeF>("size");
    // An infinite width never makes a child wrap.
    const qreal inf = std::numeric_limits<qreal>::infinity();
    // The spacing is 8. The second child starts at 58 and ends at 118, within 120; the third would
    // start at 126, so it wraps to y = 30 + 8 = 38. The total width counts the spacing after the
    // last child too: 50 + 8 + 60 + 8 = 126. The height is 38 + 20 = 58.
    QTest::newRow("three children wrap") << QList<QSizeF>{{50, 20}, {60, 30}, {40, 20}} << qreal(120)
                                         << QList<QPointF>{{0, 0}, {58, 0}, {0, 38}} << QSizeF(126, 58);
    QTest::newRow("no children") << QList<QSizeF>{} << qreal(100) << QList<QPointF>{} << QSizeF(0, 0);
    // All on one line: 126 + 40 + 8 = 174 wide, and as high as the tallest child, 30.
    QTest::newRow("unbounded: one line") << QList<QSizeF>{{50, 20}, {60, 30}, {40, 20}} << inf
                                         << QList<QPointF>{{0, 0}, {58, 0}, {126, 0}} << QSizeF(174, 30);
    // A child wider than the line gets one to itself instead of being shrunk or dropped, and the
    // next child wraps after it. The size follows it past the given width: 200 + 8 = 208.
    QTest::newRow("too wide stands alone") << QList<QSizeF>{{10, 10}, {200, 10}, {10, 10}} << qreal(100)
                                           << QList<QPointF>{{0, 0}, {0, 18}, {0, 36}} << QSizeF(208, 46);
    // 42 + 8 + 50 is exactly 100, and only going past the width wraps.
    QTest::newRow("edge exactly on the width stays") << QList<QSizeF>{{42, 10}, {50, 10}} << qreal(100)
                                                     << QList<QPointF>{{0, 0}, {50, 0}} << QSizeF(108, 10);
    // 42 + 8 + 51 is 101, so the second child wraps. The wider line sets the width, 51 + 8 = 59,
    // and the height is 18 + 10 = 28.
    QTest::newRow("one point past wraps") << QList<QSizeF>{{42, 10}, {51, 10}} << qreal(100)
                                          << QList<QPointF>{{0, 0}, {0, 18}} << QSizeF(59, 28);
}

void TestParentalViewModels::flowArrange()
{
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(qreal, width);
    QFETCH(QList<QPointF>, positions);
    QFETCH(QSizeF, size);
    // The namespace is needed because the test function of the same name hides the free function
    // inside this class.
    const FlowArrangement a = kalvane::flowArrange(sizes, 8, width);
    QCOMPARE(a.positions, positions);
    QCOMPARE(a.size, size);
}

QTEST_MAIN(TestParentalViewModels)
#include "tst_parental_view_models.moc"

// What a person sees of the parental screens, on a real X server (Xvfb in CI):
// the pad (verify and locked out), the setup card, the unlocked layout, the
// picker, and the PIN overlay over the app window.

#include "app/LanguageManager.h"
#include "root/AppRoot.h"
#include "model/UserSource.h"
#include "parental/PINOverlayManager.h"
#include "parental/ParentalControlManager.h"
#include "sources/SourceManager.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/parental/PinPadModel.h"

#include <QFile>
#include <QQuickItem>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The colour a little below the centre of `item` (where a lock symbol has its body).
QColor colourAt(QQuickWindow *window, const QImage &image, QQuickItem *item, qreal down = 0)
{
    // The grabbed image is in device pixels while scene positions are logical ones, so both
    // coordinates are scaled. At a pixel ratio of 2, scene point (100, 50) reads pixel (200, 100).
    const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2 + down));
    const qreal dpr = window->devicePixelRatio();
    return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
}

// The limits are wide on purpose of shade, not hue: bluish() leaves green free, so a light blue
// passes. No colour passes both tests, since one needs red above 150 and the other red below 100.
bool reddish(QColor c) { return c.red() > 150 && c.green() < 120 && c.blue() < 120; }
bool bluish(QColor c) { return c.blue() > 150 && c.red() < 100; }

} // namespace

// Each test builds its own UiHarness, reaches its state through the manager, then checks visible
// text and single pixels of a grab. The grabs are also saved under a name, so a failure can be
// looked at.
class TestParentalScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip raised here skips all the tests of the class, not just this function.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
    }
    // Qt drops this rule at the end of each test function, so it has to be set again before each
    // one.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Kalvane/parental/"))); }
    void pad();
    void settingsScreens();
    void overlayOverApp();
    void secretServiceUnavailable();
};

void TestParentalScreens::pad()
{
    UiHarness ui;
    AppRoot *root = ui.createRoot();
    ParentalControlManager *pc = root->parentalControlManager();
    // Startup finishes on its own time, so the PIN is touched only after it is done.
    QTRY_VERIFY(pc->isStartupFinished());
    QVERIFY(await(pc->setupPIN("1234")));
    // Setting a PIN leaves the settings unlocked, so the manager is locked by hand before the pad
    // is shown.
    pc->lock();

    // The prompt holds a colon and double quotes, and the same characters are expected back on
    // screen.
    QQuickWindow *window = ui.show(R"(
import QtQuick
import Kalvane
Rectangle {
    color: "#202020"
    PINEntryView {
        objectName: "pad"
        anchors.centerIn: parent
        width: 360; height: 520
        mode: PinPadModel.Verify
        promptMessage: 'PIN za: "Adults"'
    }
}
)",
                                   QSize(420, 580));
    QVERIFY(window);
    // Gone before the root and engine, so no binding outlives them.
    std::unique_ptr<QQuickWindow> owned(window);
    auto *pad = UiHarness::find<QQuickItem>(window, "pad");
    QVERIFY(pad);
    // The model is taken from the view itself, so digits added here are the ones the view draws.
    // Two digits are short of the four that make a full entry, so nothing is submitted before the
    // grab.
    auto *model = pad->property("model").value<PinPadModel *>();
    QVERIFY(model);
    model->appendDigit("1");
    model->appendDigit("2");
    QTest::qWait(150);
    QImage verify = UiHarness::grab(window);
    UiHarness::save(verify, "parental_pad_verify");
    QVERIFY(UiHarness::showsText(window->contentItem(), "Enter PIN"));
    QVERIFY(UiHarness::showsText(window->contentItem(), "PIN za: \"Adults\""));
    // Two of the four dots are filled white.
    auto *dots = UiHarness::findItem(pad, "padDots");
    QVERIFY(dots);
    // Nine points in from either end of the row lands inside the first and the last dot. With two
    // digits entered the first must be bright and the last still dark.
    const QPointF first = dots->mapToScene(QPointF(9, 9));
    const QPointF last = dots->mapToScene(QPointF(dots->width() - 9, 9));
    QVERIFY(verify.pixelColor(first.toPoint()).lightness() > 200);
    QVERIFY(verify.pixelColor(last.toPoint()).lightness() < 80);
    // Verify has a single step, so the step row stays hidden.
    QVERIFY(!UiHarness::findItem(pad, "padSteps")->isVisible());

    // Five failures: locked out, red lock, the countdown, keys faded.
    model->deleteLastDigit();
    model->deleteLastDigit();
    // The failures go straight to the manager, without typing. The pad has to pick up the lockout
    // from there, which is why it is awaited.
    for (int i = 0; i < 5; ++i)
        pc->registerPinFailure();
    QTRY_VERIFY(model->isLocked());
    QTest::qWait(150);
    QImage locked = UiHarness::grab(window);
    UiHarness::save(locked, "parental_pad_lockout");
    QVERIFY(UiHarness::showsText(window->contentItem(), "Too many attempts"));
    // The wait before the grab is far below a second, so the countdown still stands at its full
    // 30.
    QVERIFY(UiHarness::showsText(window->contentItem(), "Try again in 30s"));
    QCOMPARE(UiHarness::findItem(pad, "padKeys")->opacity(), 0.4);
    // Both readings use the icon's present position, one in the earlier grab and one in the new
    // one. They compare like with like only while the icon stays in place between the two states.
    const QColor before = colourAt(window, verify, UiHarness::findItem(pad, "padLockIcon"), 6);
    const QColor after = colourAt(window, locked, UiHarness::findItem(pad, "padLockIcon"), 6);
    QVERIFY2(bluish(before), qPrintable(before.name()));
    QVERIFY2(reddish(after), qPrintable(after.name()));
}

void TestParentalScreens::settingsScreens()
{
    UiHarness ui;
    AppRoot *root = ui.createRoot();
    ParentalControlManager *pc = root->parentalControlManager();
    QTRY_VERIFY(pc->isStartupFinished());
    const QString path = ui.stores().dir.filePath("list.m3u");
    {
        // The block closes the file, and so flushes it, before the source reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n");
        int n = 0;
        // Seven groups with one channel each, a mix of plain and adult names; three of the seven
        // are expected to be blocked later.
        for (const char *g : {"News", "XXX Gold", "Sport", "Cine 18+", "Kids", "Dokumentarni", "Playboy TV"}) {
            f.write(QByteArray("#EXTINF:-1 group-title=\"") + g + "\",C" + QByteArray::number(++n) + "\n");
            // The counter was already raised on the line before, so channel and address agree: C1
            // goes with 1.ts.
            f.write("http:" + QByteArray("/") + "/stream.example/" + QByteArray::number(n) + ".ts\n");
        }
    }
    root->sourceManager()->switchSource(
        UserSource::create("List", SourceType::m3uFile(path), QDateTime::currentDateTimeUtc()));
    // The categories are loaded before the view is created, so the counts below have something to
    // count.
    await(root->sourceManager()->loadContent());

    QQuickWindow *window = ui.show(R"(
import QtQuick
import Kalvane
ParentalControlSettingsView { objectName: "screen" }
)",
                                   QSize(600, 820));
    QVERIFY(window);
    std::unique_ptr<QQuickWindow> owned(window);
    QImage setup = UiHarness::grab(window);
    UiHarness::save(setup, "parental_setup_card");
    QVERIFY(UiHarness::showsText(window->contentItem(), "Protect Your Content"));
    QVERIFY(UiHarness::showsText(window->contentItem(), "Not configured"));
    // The button's fill, beside its label.
    QQuickItem *setUpButton = UiHarness::findItem(window->contentItem(), "setUpPinButton");
    QVERIFY(setUpButton);
    const QPoint fill = setUpButton->mapToScene(QPointF(12, setUpButton->height() / 2)).toPoint();
    QVERIFY2(bluish(setup.pixelColor(fill)), qPrintable(setup.pixelColor(fill).name()));

    // The PIN is set on the manager while the view is open, so the view has to leave the setup
    // card by itself.
    QVERIFY(await(pc->setupPIN("1234")));
    pc->addKeyword("horror");
    pc->addKeyword("reality shows");
    pc->addKeyword("kids");
    // The count is awaited because it need not be up to date as soon as addKeyword() returns.
    QTRY_COMPARE(pc->blockedLiveCount(), 3);
    QTest::qWait(100);
    QImage unlocked = UiHarness::grab(window);
    UiHarness::save(unlocked, "parental_unlocked");
    // The text is also the failure message, so a failed run names the missing string. No auto-lock
    // time was set here, so 15 minutes is what a new setup shows.
    for (const char *text : {"Settings Unlocked", "Content Filtering", "Blocked Keywords", "Blocked Categories",
                             "Auto-Lock", "PIN Management", "horror", "Lock Now",
                             "Blocked: 3 live categories, 0 VOD categories",
                             "Lock after 15 minutes of inactivity",
                             "Built-in adult keywords are active (40 words)"})
        QVERIFY2(UiHarness::showsText(window->contentItem(), QString::fromUtf8(text)), text);
    // Chips wrap inside the card and stay within it.
    auto *chips = UiHarness::findItem(window->contentItem(), "keywordChips");
    // The implicit width may go up to 6 beyond the laid-out width and still pass.
    QVERIFY(chips && chips->height() > 0 && chips->implicitWidth() <= chips->width() + 6);

    // The picker, with adult marks and blocked rows in red.
    QObject *screenModel = window->contentItem()->childItems().first()->property("model").value<QObject *>();
    QVERIFY(screenModel);
    // The model is held as a plain QObject, so the method is called by name. Type 0 is the live
    // list, as the title expected below confirms; a failed call would show up there as missing
    // text.
    QMetaObject::invokeMethod(screenModel, "manageCategories", Q_ARG(int, 0));
    QTest::qWait(400);
    QImage picker = UiHarness::grab(window);
    UiHarness::save(picker, "parental_picker");
    for (const char *text : {"Live TV Categories", "3 blocked", "Block All Adult", "Unblock All", "Dokumentarni"})
        QVERIFY2(UiHarness::showsText(window->contentItem(), QString::fromUtf8(text)), text);
}

void TestParentalScreens::overlayOverApp()
{
    UiHarness ui;
    QQuickWindow *window = ui.startApp();
    QVERIFY(window);
    ParentalControlManager *pc = ui.root()->parentalControlManager();
    QTRY_VERIFY(pc->isStartupFinished());
    QVERIFY(await(pc->setupPIN("1234")));
    pc->lock();
    bool opened = false;
    // The action holds a reference to the local flag, so a run can be seen from here. It must not
    // run before the right PIN is in.
    pc->requestUnlock("cat-1", "Adults Only", [&] { opened = true; });
    // The pad is looked up afresh on each use, because it exists only while the overlay is up and
    // a kept pointer would dangle.
    auto padItem = [&] { return UiHarness::findItem(window->contentItem(), "pinOverlayPad"); };
    QTRY_VERIFY(padItem());
    QTest::qWait(300);
    QImage shot = UiHarness::grab(window);
    UiHarness::save(shot, "parental_overlay_app");
    // The expected text is built with the language manager, so the check holds in whichever
    // language is active.
    QVERIFY(UiHarness::showsText(window->contentItem(),
                                 LanguageManager::shared()->format("parental.pin_for", {QStringLiteral("Adults Only")})));
    // The backdrop darkens the window around the pad.
    const QColor corner = shot.pixelColor(5, shot.height() - 5);
    QVERIFY(corner.lightness() < 60);

    // Real clicks reach the pad, also above an open modal sheet (the welcome guide).
    for (QChar c : QStringLiteral("1234")) {
        QQuickItem *key = UiHarness::findItem(padItem(), QStringLiteral("padKey_") + c);
        QVERIFY(key);
        // mouseClick() takes window coordinates, so the key's centre is mapped to the scene first.
        // The click then goes through normal event delivery, and an item lying on top would
        // swallow it.
        QTest::mouseClick(window, Qt::LeftButton, {}, key->mapToScene(QPointF(key->width() / 2, key->height() / 2)).toPoint());
    }
    // The overlay goes first, the action follows after a delay and the pad item may outlive both,
    // so each is awaited separately.
    QTRY_VERIFY(!pc->overlay()->isShowing());
    QTRY_VERIFY(opened);
    QVERIFY(pc->isSessionUnlocked("cat-1"));
    QTRY_VERIFY(!padItem());
}

void TestParentalScreens::secretServiceUnavailable()
{
    UiHarness ui;
    // This has to come before createRoot(), so that startup already finds the store unavailable.
    ui.stores().secrets.setUnavailable(true);
    AppRoot *root = ui.createRoot();
    ParentalControlManager *pc = root->parentalControlManager();
    // Startup must still finish without the store, or the screen would never get past waiting.
    QTRY_VERIFY(pc->isStartupFinished());
    QQuickWindow *window = ui.show(R"(
import QtQuick
import Kalvane
ParentalControlSettingsView { }
)",
                                   QSize(600, 500));
    QVERIFY(window);
    std::unique_ptr<QQuickWindow> owned(window);
    QImage shot = UiHarness::grab(window);
    UiHarness::save(shot, "parental_secret_service_unavailable");
    // Locked, never the setup card: nobody can set a PIN over one we cannot read.
    QVERIFY(UiHarness::showsText(window->contentItem(), LanguageManager::shared()->localized(
                                                            "parental.secret_service_unavailable")));
    QVERIFY(UiHarness::showsText(window->contentItem(), "Settings Locked"));
    QVERIFY(!UiHarness::showsText(window->contentItem(), "Protect Your Content"));
}

// The class is declared in a .cpp file, so its moc output must be included at the end of that same
// file.
QTEST_MAIN(TestParentalScreens)
#include "tst_parental_screens.moc"

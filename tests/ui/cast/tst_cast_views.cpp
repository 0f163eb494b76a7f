// The device list and both buttons in windows of their own, with
// screenshots of the list searching, listing devices while casting, and
// finding nothing.
#include "CastUiEnv.h"
#include "cast/CastManager.h"
#include "app/LanguageManager.h"
#include "support/UiHarness.h"

#include <QGuiApplication>
#include <QtTest/QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {
// The object name is what UiHarness::find() looks up. The rectangle has the same size as the
// window the tests pass to start().
const QByteArray kListWindow =
    "import QtQuick\nimport Kalvane\n"
    "Rectangle { color: '#1c1c1e'; width: 340; height: 520\n"
    "  CastDeviceListView { objectName: 'list'; x: 20; y: 20 } }\n";

// Counts pixels close to a colour.
int countColour(const QImage &image, QColor colour, int tolerance = 24)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The limit is inclusive and applies to each channel separately; alpha is ignored. For
            // #0A84FF with a tolerance of 40, red may be up to 50, green 92 to 172, and blue 215
            // or more.
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}
} // namespace

// Each test, and each data row, builds its own environment and window through start(), and
// cleanup() takes them down again, so devices, scans and recorded calls don't carry over.
class TstCastViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiHarness> harness;
    // Owns the sink and the responder that the harness's root is configured with, so it has to
    // outlive the harness.
    std::unique_ptr<CastUiEnv> env;
    // Borrowed from the harness's root: set by start() and usable until cleanup().
    CastManager *cast = nullptr;

    // Builds the environment, then the harness, and shows the QML. The window and the cast manager
    // can both come back null, so callers verify what they use. The time scale shortens the scan:
    // 0.05 gives a window of 0.5 s, 0.2 one of 2 s.
    QQuickWindow *start(const QByteArray &qml, QSize size, double timeScale = 0.05)
    {
        env = std::make_unique<CastUiEnv>();
        harness = std::make_unique<UiHarness>();
        CastUiEnv *e = env.get();
        // Has to be set before show(), so that the root is made with the fake discovery and sink.
        // It captures the plain pointer, which stays valid because env keeps the object on the
        // heap until cleanup().
        harness->configureRoot = [e, timeScale](AppRoot::Options &o) { e->configure(o, timeScale); };
        QQuickWindow *window = harness->show(qml, size);
        cast = harness->root() ? harness->root()->castManager() : nullptr;
        return window;
    }

private slots:
    void cleanup()
    {
        // The harness goes first because its root still points at the sink inside env. Qt Test
        // calls cleanup() after a failed test too, so the order holds on early returns.
        harness.reset();
        env.reset();
    }
    void listStates();
    void listInCroatian();
    void compactButtonInItsOwnWindow();
    void controlsButtonInItsOwnWindow_data();
    void controlsButtonInItsOwnWindow();
};

void TstCastViews::listStates()
{
    // Longer than the default scan, so that the searching state lasts through the checks and the
    // screenshot below.
    QQuickWindow *window = start(kListWindow, QSize(340, 520), 0.2); // a 2 s window
    QVERIFY(window);
    QVERIFY(cast);
    QQuickItem *list = UiHarness::find<QQuickItem>(window, QStringLiteral("list"));
    QVERIFY(list);

    // Searching: spinner in the header, the searching empty state.
    cast->startScanning();
    QTRY_VERIFY(UiHarness::showsText(list, QStringLiteral("Searching for devices…")));
    QVERIFY(UiHarness::find<QQuickItem>(window, QStringLiteral("castHeaderSpinner"))->isVisible());
    QVERIFY(!UiHarness::find<QQuickItem>(window, QStringLiteral("castRefreshButton"))->isVisible());
    QVERIFY(UiHarness::showsText(list, QStringLiteral("Searching...")));
    QVERIFY(!UiHarness::find<QQuickItem>(window, QStringLiteral("castAirPlayEntry"))->isVisible());
    UiHarness::save(UiHarness::grab(window), QStringLiteral("cast-list-searching"));

    // Devices, one of them being cast to.
    env->renderers->addNamed(QStringLiteral("Living Room TV"));
    // Two renderers and two DLNA devices make the four that the list reports. A renderer's id is
    // "vlc-" plus its name, which is how castToId() below picks the kitchen.
    env->renderers->addNamed(QStringLiteral("Kitchen"));
    cast->addOrUpdateDLNADevice(QStringLiteral("dlna-192.0.2.2"), QStringLiteral("http://192.0.2.2:49152/d.xml"),
                                QStringLiteral("Samsung TV (192.0.2.2)"));
    cast->addOrUpdateDLNADevice(QStringLiteral("dlna-192.0.2.3"), QStringLiteral("http://192.0.2.3:1/d.xml"),
                                QStringLiteral("<b>Kodi</b> & co (192.0.2.3)"));
    cast->castToId(QStringLiteral("vlc-Kitchen"));
    // The refresh button is hidden during a scan, so the scan has to run out before the checks on
    // the finished list.
    QTRY_VERIFY(!cast->isScanning());
    QTRY_VERIFY(UiHarness::find<QQuickItem>(window, QStringLiteral("castCastingBar"))->isVisible());
    QVERIFY(UiHarness::showsText(list, QStringLiteral("Now casting to")));
    QVERIFY(UiHarness::showsText(list, QStringLiteral("Found 4 device(s)")));
    QVERIFY(UiHarness::showsText(list, QStringLiteral("DLNA/UPnP")));
    // Names are shown as they came, never as markup.
    QVERIFY(UiHarness::showsText(list, QStringLiteral("<b>Kodi</b> & co (192.0.2.3)")));
    QVERIFY(UiHarness::find<QQuickItem>(window, QStringLiteral("castRefreshButton"))->isVisible());
    // Gives the scene time to paint the new state, since the pixels of this grab are counted
    // below.
    QTest::qWait(100);
    const QImage casting = UiHarness::grab(window);
    UiHarness::save(casting, QStringLiteral("cast-list-casting"));
    // The selected row's tint and check mark are blue.
    QVERIFY(countColour(casting, QColor(0x0A, 0x84, 0xFF), 40) > 50);

    // Stop from the bar: the bar goes, the row is no longer selected.
    QMetaObject::invokeMethod(UiHarness::find<QObject>(window, QStringLiteral("castStopButton")), "clicked");
    // The click handler runs inside invokeMethod(), so the casting state is checked at once, while
    // the bar may take some frames to go and is waited for.
    QVERIFY(!cast->isCasting());
    QTRY_VERIFY(!UiHarness::find<QQuickItem>(window, QStringLiteral("castCastingBar"))->isVisible());
    // The sink is new for this test, so the count covers the whole session: one cast and one stop
    // leave exactly one refresh.
    QCOMPARE(env->sink.refreshes, 1);

    // Nothing found.
    cast->startScanning();
    QTRY_VERIFY_WITH_TIMEOUT(!cast->isScanning(), 5000);
    // The four devices are not announced again, so this also shows that the new scan dropped the
    // ones found before.
    QTRY_VERIFY(UiHarness::showsText(list, QStringLiteral("No devices found")));
    QVERIFY(UiHarness::find<QQuickItem>(window, QStringLiteral("castScanAgain"))->isVisible());
    QTest::qWait(100);
    UiHarness::save(UiHarness::grab(window), QStringLiteral("cast-list-no-devices"));
    // "Scan Again" starts a scan.
    const int starts = env->renderers->starts;
    QMetaObject::invokeMethod(UiHarness::find<QObject>(window, QStringLiteral("castScanAgain")), "clicked");
    QVERIFY(cast->isScanning());
    // Compared with the count taken before the click, as earlier scans have already raised it. Two
    // starts from one click would fail as well.
    QCOMPARE(env->renderers->starts, starts + 1);
}

void TstCastViews::listInCroatian()
{
    QQuickWindow *window = start(kListWindow, QSize(340, 520));
    QVERIFY(window);
    // Set after the window is shown, so the texts already on screen have to change in place. This
    // test starts no scan, hence the text for nothing found.
    harness->root()->languageManager()->setLanguage(QStringLiteral("hr"));
    QQuickItem *list = UiHarness::find<QQuickItem>(window, QStringLiteral("list"));
    QTRY_VERIFY(UiHarness::showsText(list, QStringLiteral("Emitiraj na uređaj")));
    QVERIFY(UiHarness::showsText(list, QStringLiteral("Nije pronađen nijedan uređaj")));
    UiHarness::save(UiHarness::grab(window), QStringLiteral("cast-list-hr"));
}

void TstCastViews::compactButtonInItsOwnWindow()
{
    QQuickWindow *window = start("import QtQuick\nimport Kalvane\n"
                                 "Rectangle { color: '#2c2c2e'; width: 420; height: 560\n"
                                 "  CompactCastButton { objectName: 'button'; x: 190; y: 520 } }\n",
                                 QSize(420, 560));
    QVERIFY(window);
    QQuickItem *button = UiHarness::find<QQuickItem>(window, QStringLiteral("button"));
    QVERIFY(button);
    // A real mouse event at the button's centre, mapped to window coordinates, so the button's own
    // input handling is tested too.
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    // Checked without waiting: the click itself must start the scan, whereas the popover may open
    // later.
    QVERIFY(cast->isScanning());
    QTRY_VERIFY(button->property("showingPopover").toBool());
    env->renderers->addNamed(QStringLiteral("Bedroom"));
    cast->castToId(QStringLiteral("vlc-Bedroom"));
    QTRY_VERIFY(UiHarness::showsText(window->contentItem(), QStringLiteral("Casting")));
    QTest::qWait(150);
    UiHarness::save(UiHarness::grab(window), QStringLiteral("cast-compact-button-open"));
    // A click outside closes it and the button hears of it.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(!button->property("showingPopover").toBool());
}

void TstCastViews::controlsButtonInItsOwnWindow_data()
{
    // Where the button sits and whether its 400-high list fits below it.
    QTest::addColumn<int>("buttonY");
    // True when the popover is expected under the button, false when it has to open above it.
    QTest::addColumn<bool>("below");
    QTest::newRow("room below: opens below") << 10 << true;
    QTest::newRow("at the bottom, like the player controls: opens above") << 440 << false;
}

void TstCastViews::controlsButtonInItsOwnWindow()
{
    QFETCH(int, buttonY);
    QFETCH(bool, below);
    QQuickWindow *window = start("import QtQuick\nimport Kalvane\n"
                                 "Rectangle { color: '#000000'; width: 420; height: 480\n"
                                 "  CastButtonView { objectName: 'button'; x: 194; y: "
                                     + QByteArray::number(buttonY) + " } }\n",
                                 QSize(420, 480));
    QVERIFY(window);
    QQuickItem *button = UiHarness::find<QQuickItem>(window, QStringLiteral("button"));
    QVERIFY(button);
    // The click point and the popover offsets below both rely on this size of 32.
    QCOMPARE(button->width(), 32.0);
    QCOMPARE(button->height(), 32.0);
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(16, 16)).toPoint());
    QTRY_VERIFY(button->property("popoverShown").toBool());
    QObject *popover = UiHarness::find<QObject>(window, QStringLiteral("castButtonPopover"));
    QVERIFY(popover);
    QCOMPARE(popover->property("width").toReal(), 300.0);
    QCOMPARE(popover->property("height").toReal(), 400.0);
    // Wholly inside the window, on the side it fits.
    const qreal popoverY = popover->property("y").toReal();
    // The popover's y is relative to the button. Below, it is the button's 32 plus a gap of 6;
    // above, it is minus the list's 400 and the same gap. With the button at 10 the list ends at
    // 10 + 38 + 400 = 448 of 480. At 440 it would end at 878, so it opens above and starts at 440
    // - 406 = 34.
    QCOMPARE(popoverY, below ? 38.0 : -406.0);
    QVERIFY(buttonY + popoverY >= 0 && buttonY + popoverY + 400 <= window->height());
    QTRY_VERIFY(cast->isScanning());
    // Only the row that opens above is saved, so the single file name is not written twice.
    if (!below)
        return;
    QTest::qWait(150);
    UiHarness::save(UiHarness::grab(window), QStringLiteral("cast-controls-button-open"));
}

int main(int argc, char *argv[])
{
    // QGuiApplication aborts the process when xcb finds no display, so this case leaves earlier
    // with a message and a status of its own. Other platforms, such as offscreen, need no display
    // and go on.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "No X display: run under xvfb-run.\n");
        return 77;
    }
    // Has to exist before any window is made, and so before the tests run.
    QGuiApplication app(argc, argv);
    TstCastViews test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cast_views.moc"

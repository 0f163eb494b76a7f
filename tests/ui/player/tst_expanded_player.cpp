// Expanding and collapsing the player, and the Escape key while expanded:
// taken before shortcuts and the focused window, leaving full screen first.
#include "main/MainFixtures.h"
#include "ui/player/EscapeKeyFilter.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QShortcut>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// A window that records the keys it is given.
class KeyWindow : public QWindow
{
public:
    // Keys that reached the window, in order. A key taken by the filter is missing here, which is
    // how the tests tell taken from passed on.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

} // namespace

// The tests drive MainWindowModel through a MainRig of their own and send keys to a real window.
// Expansion is delayed, so they wait for isExpanded() before relying on the Escape filter, which
// comes and goes with that state.
class ExpandedPlayerTest : public QObject
{
    Q_OBJECT
private slots:
    void expandAndCollapse_data();
    void expandAndCollapse();
    void escape_data();
    void escape();
    void escapeBeatsShortcuts();
    void filterGoesWithTheModel();
    void openPopupTakesEscape_data();
    void openPopupTakesEscape();
};

void ExpandedPlayerTest::expandAndCollapse_data()
{
    // steps: expand, collapse, wait (longer than the delay), short (shorter)
    QTest::addColumn<QString>("steps");
    // Turns true at the expand call, before the expansion itself, and stays true while expanded.
    // Collapsing clears it.
    QTest::addColumn<bool>("transitioning");
    QTest::addColumn<bool>("expanded");
    // Counts changes from false to true, so a second or short-lived expansion shows up even when
    // the final state looks right.
    QTest::addColumn<int>("expandedRises");

    QTest::newRow("arming at once") << "expand" << true << false << 0;
    QTest::newRow("expanded after the delay") << "expand,wait" << true << true << 1;
    // The calls are about 15 ms apart, inside the 40 ms delay. Two waits give a second expansion
    // time to appear if both calls had armed one.
    QTest::newRow("twice within the delay: one expansion") << "expand,short,expand,wait,wait" << true << true << 1;
    // Collapsing has to cancel the pending expansion, otherwise it would fire during the wait and
    // expand a player the user had closed.
    QTest::newRow("collapse while arming: no late expansion") << "expand,collapse,wait" << false << false << 0;
    QTest::newRow("collapse after expansion") << "expand,wait,collapse" << false << false << 1;
    QTest::newRow("expand, collapse, expand again") << "expand,collapse,expand,wait" << true << true << 1;
    QTest::newRow("collapse when normal changes nothing") << "collapse,wait" << false << false << 0;
}

void ExpandedPlayerTest::expandAndCollapse()
{
    QFETCH(QString, steps);
    MainRig rig(false);
    MainWindowModel &main = *rig.main;
    // Must lie between the two pauses used below: longer than "short" at 15 ms and shorter than
    // "wait" at 100 ms.
    main.setExpandDelayMs(40);
    int rises = 0;
    bool was = false;
    // The previous value is kept so that a signal without a change from false to true is not
    // counted as a rise.
    connect(&main, &MainWindowModel::expandedChanged, this, [&] {
        if (main.isExpanded() && !was)
            ++rises;
        was = main.isExpanded();
    });
    for (const QString &step : steps.split(QLatin1Char(','))) {
        if (step == QLatin1String("expand"))
            main.expandPlayer();
        else if (step == QLatin1String("collapse"))
            main.collapsePlayer();
        else if (step == QLatin1String("wait"))
            QTest::qWait(100);
        else if (step == QLatin1String("short"))
            QTest::qWait(15);
    }
    QTEST(main.isExpandedTransitioning(), "transitioning");
    QTEST(main.isExpanded(), "expanded");
    QTEST(rises, "expandedRises");
    // The Escape filter exists exactly while expanded.
    QCOMPARE(main.isEscapeMonitorInstalled(), main.isExpanded());
}

// The maximised column has an effect just when fullScreen is true, because the window states are
// set in that case alone.
void ExpandedPlayerTest::escape_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("windowed: collapses") << false << false;
    QTest::newRow("full screen: leaves it first") << true << false;
    QTest::newRow("full screen over maximised: back to maximised") << true << true;
}

void ExpandedPlayerTest::escape()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, maximised);
    MainRig rig(false);
    MainWindowModel &main = *rig.main;
    main.setExpandDelayMs(1);

    KeyWindow window;
    window.resize(400, 300);
    window.show();
    window.requestActivate();
    // Activation is asynchronous, so focusWindow() can be compared only after this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QGuiApplication::focusWindow(), &window);

    // Not expanded: Escape is not ours.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.keys, QList<int>{Qt::Key_Escape});
    window.keys.clear();

    main.expandPlayer();
    QTRY_VERIFY(main.isExpanded());
    // Maximized is set together with FullScreen so that the window has a state to return to.
    // Leaving full screen must clear one flag and keep the other.
    if (fullScreen)
        window.setWindowStates(maximised ? (Qt::WindowFullScreen | Qt::WindowMaximized) : Qt::WindowFullScreen);
    // The window system may apply the new state later. In the windowed case this holds at once.
    QTRY_COMPARE(bool(window.windowStates() & Qt::WindowFullScreen), fullScreen);

    // Other keys pass while expanded.
    QTest::keyClick(&window, Qt::Key_A);
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(window.keys, (QList<int>{Qt::Key_A, Qt::Key_Space}));
    window.keys.clear();

    // The action runs on the next turn, not inside the key handling.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent() delivers the press and returns without running the event loop, so the checks
    // below see the state before any queued action.
    QCoreApplication::sendEvent(&window, &press);
    // The key is already taken although nothing has changed yet.
    QVERIFY(window.keys.isEmpty());
    QVERIFY(main.isExpanded());
    QCOMPARE(bool(window.windowStates() & Qt::WindowFullScreen), fullScreen);
    if (fullScreen) {
        QTRY_VERIFY(!(window.windowStates() & Qt::WindowFullScreen));
        QCOMPARE(bool(window.windowStates() & Qt::WindowMaximized), maximised);
        // Gives a wrongly queued collapse time to run: one Escape must leave full screen and do no
        // more.
        QTest::qWait(20);
        QVERIFY(main.isExpanded());
        QVERIFY(main.isExpandedTransitioning());
        // The second Escape collapses.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.keys.isEmpty());
    }
    // Reached after one Escape in a window and after two from full screen.
    QTRY_VERIFY(!main.isExpanded());
    QVERIFY(!main.isExpandedTransitioning());
    QVERIFY(!main.isEscapeMonitorInstalled());

    // Collapsed: Escape reaches the window again.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.keys, QList<int>{Qt::Key_Escape});
}

void ExpandedPlayerTest::escapeBeatsShortcuts()
{
    MainRig rig(false);
    MainWindowModel &main = *rig.main;
    main.setExpandDelayMs(1);
    KeyWindow window;
    window.resize(300, 200);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The shortcut belongs to the same window and the same key, so it competes directly with the
    // filter for Escape.
    QShortcut shortcut(QKeySequence(Qt::Key_Escape), &window);
    QSignalSpy fired(&shortcut, &QShortcut::activated);

    main.expandPlayer();
    QTRY_VERIFY(main.isExpanded());
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(fired.count(), 0);
    QTRY_VERIFY(!main.isExpanded());

    QTest::keyClick(&window, Qt::Key_Escape);
    // The same shortcut fires once the player is collapsed. This shows it was live all along, so
    // the zero above was the filter's doing.
    QCOMPARE(fired.count(), 1);
}

void ExpandedPlayerTest::filterGoesWithTheModel()
{
    KeyWindow window;
    window.resize(300, 200);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    {
        // The rig lives in an inner block so that the model is destroyed while still expanded,
        // with the window outliving it. A filter left behind would keep taking Escape.
        MainRig rig(false);
        rig.main->setExpandDelayMs(1);
        rig.main->expandPlayer();
        QTRY_VERIFY(rig.main->isExpanded());
    }
    // The main view went away while expanded: Escape is not taken any more.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.keys, QList<int>{Qt::Key_Escape});
}

// A menu, popover or sheet of the bar is open over the expanded player:
// Escape closes it and leaves the player expanded; the next Escape
// collapses. A popup that does not close on Escape (a tool tip, one that
// never closes by itself, one without the keyboard) leaves Escape to the
// player.
void ExpandedPlayerTest::openPopupTakesEscape_data()
{
    QTest::addColumn<QString>("popup");
    QTest::addColumn<bool>("takesEscape");
    QTest::newRow("menu") << "Menu { MenuItem { text: \"One\" } MenuItem { text: \"Two\" } }" << true;
    // The default close policy of a Popup includes Escape, so this row and the one without the
    // keyboard differ in the focus property alone.
    QTest::newRow("popover") << "Popup { focus: true; width: 100; height: 80 }" << true;
    QTest::newRow("sheet") << "Popup { modal: true; focus: true; closePolicy: Popup.CloseOnEscape; width: 200; height: 150 }"
                           << true;
    // Without the keyboard a popup does not see Escape.
    QTest::newRow("popover without the keyboard") << "Popup { width: 100; height: 80 }" << false;
    QTest::newRow("popup without Escape") << "Popup { closePolicy: Popup.NoAutoClose; width: 100; height: 80 }"
                                          << false;
    QTest::newRow("tool tip") << "ToolTip { text: \"Tip\" }" << false;
}

void ExpandedPlayerTest::openPopupTakesEscape()
{
    QFETCH(QString, popup);
    QFETCH(bool, takesEscape);
    MainRig rig(false);
    MainWindowModel &main = *rig.main;
    main.setExpandDelayMs(1);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The popup source replaces %1 and becomes the value of a property, through which the test
    // finds the object again.
    const QString qml = QStringLiteral(R"(
        import QtQuick
        import QtQuick.Controls
        Window {
            width: 400; height: 300; visible: true
            property QtObject popup: %1
        })").arg(popup);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/test/PopupWindow.qml")));
    // Declared after the engine and the component, so the window is destroyed before them.
    // create() returns null on a QML error, whose text the next check prints.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    QVERIFY(window);
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QObject *shown = object->property("popup").value<QObject *>();
    QVERIFY(shown);
    // Puts the popup in the content of the window that receives the keys.
    QVERIFY(shown->setProperty("parent", QVariant::fromValue(window->contentItem())));

    main.expandPlayer();
    QTRY_VERIFY(main.isExpanded());
    // The popup is handled as a plain QObject, so it is opened by method name and read through
    // properties.
    QVERIFY(QMetaObject::invokeMethod(shown, "open"));
    // "opened" turns true once the popup is fully open, so Escape is not sent while it is still
    // appearing.
    QTRY_VERIFY(shown->property("opened").toBool());

    QTest::keyClick(window, Qt::Key_Escape);
    // One Escape is enough here: the player collapses even though a popup was opened over it.
    if (!takesEscape) {
        QTRY_VERIFY(!main.isExpanded());
        return;
    }
    QTRY_VERIFY(!shown->property("visible").toBool());
    // A collapse would run on a later turn of the loop, so time must pass before "still expanded"
    // means anything.
    QTest::qWait(50);
    QVERIFY(main.isExpanded());

    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!main.isExpanded());
}

// Real windows, focus and shortcuts need a GUI application.
QTEST_MAIN(ExpandedPlayerTest)
#include "tst_expanded_player.moc"

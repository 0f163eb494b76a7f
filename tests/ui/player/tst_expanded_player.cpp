// Expanding and collapsing the player, and the Escape key while expanded:
// taken before shortcuts and the focused window, leaving full screen first.
#include "main/MainFixtures.h"
#include "ui/player/EscapeKeyFilter.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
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
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

} // namespace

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
    void openMenuTakesEscape();
};

void ExpandedPlayerTest::expandAndCollapse_data()
{
    // steps: expand, collapse, wait (longer than the delay), short (shorter)
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("transitioning");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<int>("expandedRises");

    QTest::newRow("arming at once") << "expand" << true << false << 0;
    QTest::newRow("expanded after the delay") << "expand,wait" << true << true << 1;
    QTest::newRow("twice within the delay: one expansion") << "expand,short,expand,wait,wait" << true << true << 1;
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
    main.setExpandDelayMs(40);
    int rises = 0;
    bool was = false;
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
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QGuiApplication::focusWindow(), &window);

    // Not expanded: Escape is not ours.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.keys, QList<int>{Qt::Key_Escape});
    window.keys.clear();

    main.expandPlayer();
    QTRY_VERIFY(main.isExpanded());
    if (fullScreen)
        window.setWindowStates(maximised ? (Qt::WindowFullScreen | Qt::WindowMaximized) : Qt::WindowFullScreen);
    QTRY_COMPARE(bool(window.windowStates() & Qt::WindowFullScreen), fullScreen);

    // Other keys pass while expanded.
    QTest::keyClick(&window, Qt::Key_A);
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(window.keys, (QList<int>{Qt::Key_A, Qt::Key_Space}));
    window.keys.clear();

    // The action runs on the next turn, not inside the key handling.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    QVERIFY(window.keys.isEmpty());
    QVERIFY(main.isExpanded());
    QCOMPARE(bool(window.windowStates() & Qt::WindowFullScreen), fullScreen);
    if (fullScreen) {
        QTRY_VERIFY(!(window.windowStates() & Qt::WindowFullScreen));
        QCOMPARE(bool(window.windowStates() & Qt::WindowMaximized), maximised);
        QTest::qWait(20);
        QVERIFY(main.isExpanded());
        QVERIFY(main.isExpandedTransitioning());
        // The second Escape collapses.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.keys.isEmpty());
    }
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
    QShortcut shortcut(QKeySequence(Qt::Key_Escape), &window);
    QSignalSpy fired(&shortcut, &QShortcut::activated);

    main.expandPlayer();
    QTRY_VERIFY(main.isExpanded());
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(fired.count(), 0);
    QTRY_VERIFY(!main.isExpanded());

    QTest::keyClick(&window, Qt::Key_Escape);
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
        MainRig rig(false);
        rig.main->setExpandDelayMs(1);
        rig.main->expandPlayer();
        QTRY_VERIFY(rig.main->isExpanded());
    }
    // The main view went away while expanded: Escape is not taken any more.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(window.keys, QList<int>{Qt::Key_Escape});
}

// A menu of the bar is open over the expanded player: Escape closes the menu
// and leaves the player expanded; the next Escape collapses.
void ExpandedPlayerTest::openMenuTakesEscape()
{
    MainRig rig(false);
    MainWindowModel &main = *rig.main;
    main.setExpandDelayMs(1);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        Window {
            width: 400; height: 300; visible: true
            property alias menu: menu
            Menu { id: menu; MenuItem { text: "One" } MenuItem { text: "Two" } }
        })",
                      QUrl(QStringLiteral("qrc:/test/MenuWindow.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    QVERIFY(window);
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QObject *menu = object->property("menu").value<QObject *>();
    QVERIFY(menu);

    main.expandPlayer();
    QTRY_VERIFY(main.isExpanded());
    QVERIFY(QMetaObject::invokeMethod(menu, "open"));
    QTRY_VERIFY(menu->property("opened").toBool());

    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
    QTest::qWait(50);
    QVERIFY(main.isExpanded());

    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!main.isExpanded());
}

QTEST_MAIN(ExpandedPlayerTest)
#include "tst_expanded_player.moc"

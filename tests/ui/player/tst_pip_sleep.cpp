// The picture-in-picture panel keeps the display awake while the video
// plays and pauses it when the displays sleep: a fake desktop screen saver
// on the test's private session bus records Inhibit/UnInhibit and emits
// ActiveChanged. Also: the panel's steps on opening and closing, the tuck
// away, and a monitor without buses staying silent.
#include "ControlsFakes.h"
#include "app/NotificationCenter.h"
#include "playback/DisplayPowerMonitor.h"
#include "playback/SleepPreventer.h"
#include "support/UiHarness.h"
#include "ui/player/PiPWindowController.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QList<QStringList> inhibits;
    QList<uint> uninhibits;
    uint nextCookie = 70;

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        inhibits.append({application, reason});
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { uninhibits.append(cookie); }
};

namespace {
struct Notices
{
    QStringList seen;
    QMetaObject::Connection c;
    Notices()
    {
        c = QObject::connect(NotificationCenter::instance(), &NotificationCenter::posted,
                             [this](const QString &name) {
                                 if (name.startsWith(QLatin1String("pip")))
                                     seen << name;
                             });
    }
    ~Notices() { QObject::disconnect(c); }
};
} // namespace

class TestPiPSleep : public QObject
{
    Q_OBJECT

    FakeScreenSaver m_fake;
    const QString m_connection = QStringLiteral("kalvane-fake-screensaver-pip");
    bool m_registered = false;
    std::unique_ptr<UiHarness> m_ui;

    void emitActive(bool active)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                         QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("ActiveChanged"));
        signal << active;
        QDBusConnection(m_connection).send(signal);
    }

    PiPWindowController::Options options(FakePlayer *player)
    {
        PiPWindowController::Options o;
        o.engine = &m_ui->engine();
        o.player = player;
        o.pauseCheckMs = 80; // stands for the 30 s check
        o.stashDelayMs = 60;
        o.animationMs = 40;
        o.selfPlacement = 1;
        return o;
    }

private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connection);
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_fake,
                                   QDBusConnection::ExportAllSlots));
        m_registered = bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
        if (!m_registered)
            QSKIP("a screen saver already runs on this session bus");
        m_ui = std::make_unique<UiHarness>();
        m_ui->createRoot();
    }

    void cleanupTestCase()
    {
        m_ui.reset();
        if (m_registered)
            QDBusConnection::disconnectFromBus(m_connection);
    }

    void sleepPausesAndWakeTakesNothingUntilPlaying()
    {
        m_fake.inhibits.clear();
        m_fake.uninhibits.clear();
        FakePlayer player;
        player.setPlaying(true);
        Notices notices;
        DisplayPowerMonitor monitor(QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("none")));
        QVERIFY(monitor.watchesScreenSaver());
        QVERIFY(!monitor.watchesLogind()); // no system bus here: silent
        PiPWindowController::Options o = options(&player);
        o.powerMonitor = &monitor;
        PiPWindowController pip(o);
        QVERIFY(pip.showPiP());
        QCOMPARE(notices.seen, QStringList{"pipOpened"});
        QVERIFY(pip.window() && pip.window()->isVisible());
        QVERIFY(pip.window()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(pip.window()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QTRY_COMPARE(m_fake.inhibits.size(), 1);
        QCOMPARE(m_fake.inhibits.first(), (QStringList{"Kalvane", "PiP video playback"}));
        QTRY_VERIFY(pip.sleepPreventer()->isActive());

        // The displays sleep: the video pauses as the user would, the
        // display may sleep.
        emitActive(true);
        QTRY_COMPARE(player.pauses, 1);
        QVERIFY(player.userDidPause());
        QVERIFY(!player.isPlaying());
        QTRY_COMPARE(m_fake.uninhibits.size(), 1);

        // Wake while paused takes nothing, not even with the checks running.
        emitActive(false);
        QTest::qWait(300);
        QCOMPARE(m_fake.inhibits.size(), 1);
        QCOMPARE(player.resumes, 0); // paused by the sleep stays paused

        // Playing again: the next check takes it, once.
        player.setPlaying(true);
        QTRY_COMPARE(m_fake.inhibits.size(), 2);
        QTest::qWait(250);
        QCOMPARE(m_fake.inhibits.size(), 2);

        // Wake while playing takes it at once (held already: nothing new).
        emitActive(false);
        QTest::qWait(50);
        QCOMPARE(m_fake.inhibits.size(), 2);

        pip.closePiP();
        QTRY_COMPARE(m_fake.uninhibits.size(), 2);
        QCOMPARE(notices.seen, (QStringList{"pipOpened", "pipClosed"}));
        QVERIFY(!pip.isPauseCheckRunning());
        // Closed: a later sleep does nothing.
        emitActive(true);
        QTest::qWait(100);
        QCOMPARE(player.pauses, 1);
    }

    // The displays sleep just as a check is due: the pause is still on its
    // way when the check runs, which must not take the inhibit back.
    void sleepAsACheckIsDueTakesNothingBack()
    {
        m_fake.inhibits.clear();
        m_fake.uninhibits.clear();
        FakePlayer player;
        player.setPlaying(true);
        DisplayPowerMonitor monitor(QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("none")));
        PiPWindowController::Options o = options(&player);
        o.powerMonitor = &monitor;
        o.pauseCheckMs = 0; // a check on every turn of the loop
        PiPWindowController pip(o);
        QVERIFY(pip.showPiP());
        QTRY_VERIFY(pip.sleepPreventer()->isActive());
        QCOMPARE(m_fake.inhibits.size(), 1);

        emitActive(true);
        QTRY_COMPARE(player.pauses, 1);
        QTRY_COMPARE(m_fake.uninhibits.size(), 1);
        QTest::qWait(200);
        QCOMPARE(m_fake.inhibits.size(), 1);
        QCOMPARE(m_fake.uninhibits.size(), 1);
        QVERIFY(!pip.sleepPreventer()->isActive());
        pip.closePiP();
        emitActive(false);
        QTest::qWait(50);
    }

    void closingRunsItsStepsOnceWhateverClosedIt_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("close button") << 0;
        QTest::newRow("window closed") << 1;
        QTest::newRow("window hidden") << 2;
        QTest::newRow("service close") << 3;
    }
    void closingRunsItsStepsOnceWhateverClosedIt()
    {
        QFETCH(int, how);
        FakePlayer player;
        Notices notices;
        PiPManager manager(&m_ui->engine());
        manager.setOptions(options(&player));
        auto *pip = qobject_cast<PiPWindowController *>(manager.open());
        QVERIFY(pip);
        QCOMPARE(manager.current(), pip);
        QCOMPARE(manager.open(), pip); // one panel at a time
        QPointer<PiPWindowController> guard(pip);
        QSignalSpy closed(pip, &PiPWindowController::closed);
        QQuickWindow *window = pip->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        switch (how) {
        case 0: {
            auto *button = UiHarness::find<QObject>(window, QStringLiteral("pipClose"));
            QVERIFY(button);
            QMetaObject::invokeMethod(button, "clicked");
            break;
        }
        case 1: window->close(); break;
        case 2: window->hide(); break;
        case 3: manager.close(pip); break;
        }
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(notices.seen, (QStringList{"pipOpened", "pipClosed"}));
        QVERIFY(!manager.current());
        QTRY_VERIFY(!guard); // the controller of that opening is gone
        QCOMPARE(notices.seen.size(), 2);
    }

    void dragSnapsAndTucksAway()
    {
        FakePlayer player;
        PiPWindowController pip(options(&player));
        QVERIFY(pip.showPiP());
        QQuickWindow *window = pip.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect v = window->screen()->availableGeometry();
        // Placed bottom right, 12 from both edges.
        QTRY_COMPARE(window->position(), pip::initialPosition(v, window->size()));

        // Dragged to 10 from the left and 15 from the bottom: snaps to 12.
        const QPoint start = window->position() + QPoint(50, 50);
        pip.pressed(start);
        const QPoint target(v.x() + 10, v.y() + v.height() - window->height() - 15);
        pip.dragged(start + (target - window->position()));
        QCOMPARE(window->position(), QPoint(v.x() + 12, v.y() + v.height() - window->height() - 12));
        QVERIFY(pip.isStashPending());
        pip.released();
        // A move within the delay restarts it; then it tucks away at the left.
        QTRY_VERIFY(pip.isStashed());
        QCOMPARE(pip.stashEdge(), pip::Edge::Left);
        QTRY_COMPARE(window->x(), v.x() - window->width() + pip::peekWidth);

        // A press on the visible strip brings it back.
        pip.pressed(QPointF(v.x() + 2, window->y() + 10));
        QVERIFY(!pip.isStashed());
        QTRY_COMPARE(window->x(), v.x() + 12);

        // The tuck-away button toggles; moved out of the band, nothing is pending.
        pip.toggleStash();
        QVERIFY(pip.isStashed());
        pip.toggleStash();
        QVERIFY(!pip.isStashed());
        QTRY_COMPARE(window->x(), v.x() + 12);
        pip.pressed(QPointF(window->x() + 20, window->y() + 20));
        pip.dragged(QPointF(window->x() + 320, window->y() + 20));
        QVERIFY(!pip.isStashPending());
        pip.released();

        // The corner grip keeps 16:9 within the limits.
        pip.resizeDragged(QPointF(window->x() + 480, window->y() + 10));
        QCOMPARE(window->size(), QSize(480, 270));
        pip.resizeDragged(QPointF(window->x() + 2000, window->y() + 10));
        QCOMPARE(window->size(), QSize(800, 450));
        pip.closePiP();
    }

    void monitorWithoutBusesIsSilent()
    {
        DisplayPowerMonitor monitor(QDBusConnection(QStringLiteral("none-a")), QDBusConnection(QStringLiteral("none-b")));
        QVERIFY(!monitor.watchesScreenSaver());
        QVERIFY(!monitor.watchesLogind());
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestPiPSleep test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pip_sleep.moc"

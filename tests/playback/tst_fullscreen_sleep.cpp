// Full-screen record with self-hiding controls and pointer; display-sleep
// inhibition against a fake org.freedesktop.ScreenSaver on the session bus,
// alone and as the libVLC player's state changes drive it.
#include "playback/FullscreenManager.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/SleepPreventer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using namespace kalvane;
using MS = SharedVLCPlayer::MediaState;

// The desktop's screen saver, as far as inhibition goes.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QList<QStringList> inhibits;
    QList<uint> uninhibits;
    // Raised before it is returned, so the first call gets 42 and each later call a different
    // number. It is not reset between tests.
    uint nextCookie = 41;

public slots:
    // The slot's name and its types form the D-Bus method that callers see, so renaming it would
    // make the call fail.
    uint Inhibit(const QString &application, const QString &reason)
    {
        inhibits.append({application, reason});
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { uninhibits.append(cookie); }
};

// The player without libVLC, its state handling driven by hand.
class DrivenPlayer : public SharedVLCPlayer
{
public:
    using SharedVLCPlayer::SharedVLCPlayer;
    void state(MS s) { handleStateChange(s); }
};

// The tests share one window and one fake screen saver. Qt Test runs the slots in the order they
// are declared, and that matters here: once a test has registered the fake, it stays on the bus
// until cleanup, so the test that needs no service has to come before those.
class TestFullscreenSleep : public QObject
{
    Q_OBJECT

    QWindow *m_window = nullptr;
    FakeScreenSaver m_fake;
    // Opens a bus connection separate from QDBusConnection::sessionBus(), so cleanup can close the
    // fake's connection without touching the shared one.
    QString m_fakeConnection = QStringLiteral("kalvane-fake-screensaver");
    bool m_fakeRegistered = false;

    // Asks the application itself, where no override cursor means a visible pointer. This checks
    // the real effect independently of what the manager reports.
    static bool pointerHidden()
    {
        const QCursor *c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::BlankCursor;
    }

    // Delivers a made-up event directly, without moving the real pointer. sendEvent does not take
    // ownership, so the event can live on the stack.
    void moveMouse()
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), QPointF(20, 20), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QGuiApplication::sendEvent(m_window, &move);
    }

    // The object is exported before the name is claimed, so a client that sees the name can
    // already call it. The flag is set only if the name was obtained, which makes later calls
    // return at once and cleanup disconnect only when needed.
    bool registerFake()
    {
        if (m_fakeRegistered)
            return true;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_fakeConnection);
        if (!bus.isConnected())
            return false;
        if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_fake,
                                QDBusConnection::ExportAllSlots))
            return false;
        m_fakeRegistered = bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
        return m_fakeRegistered;
    }

private slots:
    void initTestCase()
    {
        m_window = new QWindow;
        m_window->resize(320, 200);
        m_window->show();
        // Showing a window is asynchronous, and the full-screen test needs it to be really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        delete m_window;
        if (m_fakeRegistered)
            QDBusConnection::disconnectFromBus(m_fakeConnection);
    }

    // --- full screen --------------------------------------------------------

    void fullScreenControlsHideAndComeBack()
    {
        FullscreenManager fm;
        fm.setHideDelayMs(150);
        moveMouse(); // windowed: nothing watches
        QTest::qWait(50);
        QVERIFY(fm.showControls());
        QVERIFY(!fm.isMonitoring());

        // The manager is never handed the window; it has to notice the change by itself, and the
        // new state arrives through events, hence the retrying check.
        m_window->showFullScreen();
        QTRY_VERIFY(fm.isFullscreen());
        QVERIFY(fm.showControls());
        QVERIFY(fm.isMonitoring());
        QTRY_VERIFY(!fm.showControls());
        QVERIFY(pointerHidden());

        // A pointer movement shows both and starts the countdown again.
        moveMouse();
        QTRY_VERIFY(fm.showControls());
        QVERIFY(!pointerHidden());
        // Moving often enough keeps them shown.
        for (int i = 0; i < 6; ++i) {
            // Each pause of 60 ms is shorter than the 150 ms delay, but six of them make 360 ms. A
            // countdown that was not restarted by each movement would have hidden the controls
            // within the loop.
            QTest::qWait(60);
            moveMouse();
            QCoreApplication::processEvents();
            QVERIFY(fm.showControls());
        }
        QTRY_VERIFY(!fm.showControls());

        // A key press counts as well, and still reaches the window.
        int keysSeen = 0;
        struct KeyCounter : QObject
        {
            int *count;
            explicit KeyCounter(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress)
                    ++*count;
                return false;
            }
        } counter(&keysSeen);
        // Filters on the application run before those on the window, so a count of 1 proves that
        // watching for keys did not swallow this one.
        m_window->installEventFilter(&counter);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QGuiApplication::sendEvent(m_window, &key);
        m_window->removeEventFilter(&counter);
        QCOMPARE(keysSeen, 1);
        QTRY_VERIFY(fm.showControls());

        // Leaving while hidden shows everything and stops watching.
        QTRY_VERIFY(!fm.showControls());
        m_window->showNormal();
        QTRY_VERIFY(!fm.isFullscreen());
        QVERIFY(fm.showControls());
        QVERIFY(!fm.isMonitoring());
        // A countdown left running would hide the controls and the pointer again in the ordinary
        // window.
        QVERIFY(!fm.isHideTimerRunning());
        QVERIFY(!pointerHidden());
        QVERIFY(!fm.isPointerHidden());
    }

    void hideTaskAfterExitDoesNothing()
    {
        FullscreenManager fm;
        // With no delay the hide is due on the next pass of the event loop. Entering and leaving
        // happen before that pass, so the wait below is where a leftover hide would show itself.
        fm.setHideDelayMs(0);
        fm.windowEnteredFullscreen();
        fm.windowExitedFullscreen(); // before the queued hide runs
        QTest::qWait(50);
        QVERIFY(fm.showControls());
        QVERIFY(!pointerHidden());
    }

    // --- sleep prevention ---------------------------------------------------

    void noServiceMeansNothingHappens()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // A screen saver already on the bus would answer the call, and the refusal expected here
        // could not occur.
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.ScreenSaver")))
            QSKIP("a screen saver runs on this session bus");
        SleepPreventer preventer;
        QSignalSpy answered(&preventer, &SleepPreventer::inhibitAnswered);
        preventer.enable();
        // Waiting for the answer matters: while the call is still pending, isActive() is false
        // anyway and would prove nothing.
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), false);
        QVERIFY(!preventer.isActive());
        preventer.disable(); // idle stays idle
        QVERIFY(!preventer.isActive());
    }

    void withoutBusNothingHappens()
    {
        // No connection of this name was ever opened, so the object is a disconnected one. The
        // preventer must then not even begin a call, which is why nothing is awaited below.
        SleepPreventer preventer(QDBusConnection(QStringLiteral("kalvane-no-such-connection")));
        preventer.enable();
        QVERIFY(!preventer.isPending());
        QVERIFY(!preventer.isActive());
    }

    void inhibitsOnceAndReleases()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // With a session bus present, failing to register the fake is a test failure, not a reason
        // to skip.
        QVERIFY(registerFake());
        m_fake.inhibits.clear();
        m_fake.uninhibits.clear();
        SleepPreventer preventer;
        preventer.enable();
        // Three calls to enable() in all, before and after the answer, may lead to only one
        // Inhibit. The 50 ms wait gives a surplus call time to arrive before the count is taken.
        preventer.enable(); // asked while on its way
        QTRY_VERIFY(preventer.isActive());
        preventer.enable(); // held
        QTest::qWait(50);
        QCOMPARE(m_fake.inhibits.size(), 1);
        QCOMPARE(m_fake.inhibits.at(0), (QStringList{"Kalvane", "IPTV video playback"}));
        // Taken while the inhibition is held, so that the release can be compared with exactly
        // this cookie.
        const uint cookie = preventer.cookie();
        preventer.disable();
        QVERIFY(!preventer.isActive());
        QTRY_COMPARE(m_fake.uninhibits, QList<uint>{cookie});
        preventer.disable();
        QTest::qWait(50);
        QCOMPARE(m_fake.uninhibits.size(), 1);
    }

    void disabledWhileAskingReleasesTheAnswer()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        QVERIFY(registerFake());
        m_fake.inhibits.clear();
        m_fake.uninhibits.clear();
        SleepPreventer preventer;
        preventer.enable();
        // No event loop runs between the two calls, so the answer cannot have arrived yet. The
        // cookie that comes later must be given back without the preventer ever becoming active.
        preventer.disable();
        QTRY_COMPARE(m_fake.uninhibits.size(), 1);
        QCOMPARE(m_fake.inhibits.size(), 1);
        QVERIFY(!preventer.isActive());
    }

    // Playback ends while the desktop has not yet answered the Inhibit call:
    // the inhibition it grants is given back at once.
    void endWhileAskingReleasesTheAnswer_data()
    {
        QTest::addColumn<MS>("end");
        QTest::addColumn<bool>("byUser");
        QTest::newRow("stopped") << MS::Stopped << false;
        QTest::newRow("paused by the user") << MS::Paused << true;
        QTest::newRow("ended") << MS::Ended << false;
        QTest::newRow("error") << MS::Error << false;
    }
    void endWhileAskingReleasesTheAnswer()
    {
        QFETCH(MS, end);
        QFETCH(bool, byUser);
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        QVERIFY(registerFake());
        m_fake.inhibits.clear();
        m_fake.uninhibits.clear();
        // The player keeps a plain pointer to the preventer through its options, so the preventer
        // is declared first and destroyed last.
        SleepPreventer preventer;
        SharedVLCPlayer::Options o;
        o.createEngine = false;
        o.sleepPreventer = &preventer;
        DrivenPlayer player(o);

        player.state(MS::Playing);
        // Makes sure the case is the intended one: the end must arrive while the call is still
        // unanswered.
        QVERIFY(preventer.isPending());
        // Set before the state change, so that the player already knows whose pause it is when
        // Paused arrives.
        player.setUserDidPause(byUser);
        player.state(end);
        QTRY_COMPARE(m_fake.uninhibits.size(), 1);
        QCOMPARE(m_fake.inhibits.size(), 1);
        QVERIFY(!preventer.isActive());
        QVERIFY(!preventer.isPending());
    }

    void playerStatesDriveTheInhibition()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        QVERIFY(registerFake());
        m_fake.inhibits.clear();
        m_fake.uninhibits.clear();
        SleepPreventer preventer;
        FullscreenManager fm;
        SharedVLCPlayer::Options o;
        o.createEngine = false;
        o.sleepPreventer = &preventer;
        o.fullscreen = &fm;
        DrivenPlayer player(o);

        player.state(MS::Playing);
        QTRY_VERIFY(preventer.isActive());
        // Paused in full screen, then playing again: one inhibition throughout.
        fm.windowEnteredFullscreen();
        // A pause by the user in full screen keeps the inhibition. Entering full screen is only
        // reported to the manager here; no window takes part.
        player.setUserDidPause(true);
        player.state(MS::Paused);
        player.state(MS::Playing);
        QTest::qWait(50);
        QVERIFY(preventer.isActive());
        QCOMPARE(m_fake.inhibits.size(), 1);
        QVERIFY(m_fake.uninhibits.isEmpty());

        // Paused in a window releases it; the next Playing takes a new one.
        fm.windowExitedFullscreen();
        player.setUserDidPause(true);
        player.state(MS::Paused);
        // The preventer lets go at once, but the release still has to travel over the bus, so the
        // fake's list is checked with retries.
        QVERIFY(!preventer.isActive());
        QTRY_COMPARE(m_fake.uninhibits.size(), 1);
        player.state(MS::Playing);
        QTRY_VERIFY(preventer.isActive());
        QCOMPARE(m_fake.inhibits.size(), 2);

        // Ended and Error release it even in full screen.
        fm.windowEnteredFullscreen();
        player.state(MS::Ended);
        QVERIFY(!preventer.isActive());
        player.state(MS::Playing);
        QTRY_VERIFY(preventer.isActive());
        player.state(MS::Error);
        QVERIFY(!preventer.isActive());
        // Three releases in all: the pause in the window, Ended and Error. Each was preceded by a
        // new Playing that took a fresh inhibition.
        QTRY_COMPARE(m_fake.uninhibits.size(), 3);
        fm.windowExitedFullscreen();
    }
};

// Written out because QWindow and the override cursor need a QGuiApplication, which the macro for
// tests without a GUI does not create. The application is made first and so outlives the test
// object.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestFullscreenSleep test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fullscreen_sleep.moc"

// The one video in real windows: colour bars must arrive where they belong
// (no shear from a wrong plane pitch, no wrong colours), and moving the video
// to a second host shows it there, blacks out the first, and never restarts.
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "support/ColourBars.h"
#include "support/LiveColourBars.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/UiHarness.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;
using MS = SharedVLCPlayer::MediaState;

namespace {

// The top, middle and bottom of every bar.
const BarProbe kBars{48, {0.12, 0.5, 0.88}};

} // namespace

class TestVideoHost : public QObject
{
    Q_OBJECT

    LiveColourBars m_bars;
    SharedVLCPlayer *m_player = nullptr;
    std::unique_ptr<UiHarness> m_ui;

private slots:
    void initTestCase()
    {
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        // A width that is no multiple of 16: a pitch mismatch would shear it.
        QVERIFY(m_bars.start(QSize(340, 240), 30));
        m_player = m_bars.player();
        m_ui = std::make_unique<UiHarness>();
    }

    void cleanupTestCase()
    {
        m_ui.reset();
        m_bars.stop();
        m_player = nullptr;
    }

    void barsShowAndMoveBetweenHosts()
    {
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import QtMultimedia
            import Kalvane
            Rectangle {
                color: "#404040"
                VideoHost { objectName: "hostA"; x: 10; y: 10; width: 340; height: 240; fillMode: VideoOutput.Stretch }
                VideoHost { objectName: "hostB"; x: 370; y: 10; width: 340; height: 240; fillMode: VideoOutput.Stretch; active: false }
            })",
                                          QSize(720, 260));
        QVERIFY(window);
        auto *hostA = window->findChild<QQuickItem *>(QStringLiteral("hostA"));
        auto *hostB = window->findChild<QQuickItem *>(QStringLiteral("hostB"));
        QVERIFY(hostA && hostB);
        const QRectF areaA(10, 10, 340, 240);
        const QRectF areaB(370, 10, 340, 240);
        const qreal dpr = window->devicePixelRatio();
        auto grab = [&] {
            QImage image = UiHarness::grab(window);
            if (dpr != 1.0)
                image = image.scaled(window->size());
            return image;
        };
        // Polls until the bars show in `area`; keeps the last picture on failure.
        auto waitBars = [&](const QRectF &area, const QString &name) {
            QString problems;
            QImage image;
            QElapsedTimer t;
            t.start();
            do {
                image = grab();
                problems = checkBars(image, area, kBars);
                if (problems.isEmpty())
                    return problems;
                QTest::qWait(100);
            } while (t.elapsed() < 5000);
            UiHarness::save(image, name);
            return problems;
        };

        QSignalSpy seen(m_player, &SharedVLCPlayer::mediaStateChanged);
        QVERIFY(m_player->play(m_bars.url(), false, 1.0));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->videoSurface()->framesShown() > 10, 20000);
        QVERIFY(hostA->property("showing").toBool());
        QVERIFY(!hostB->property("showing").toBool());

        QString problems = waitBars(areaA, QStringLiteral("video_host_a.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QVERIFY(isBlack(grab(), areaB));

        const int timeBefore = m_player->currentTime();
        const qsizetype statesBefore = seen.count();
        const quint64 shownBefore = m_player->videoSurface()->framesShown();

        // Host B takes the video.
        hostB->setProperty("active", true);
        QTRY_VERIFY(hostB->property("showing").toBool());
        QVERIFY(!hostA->property("showing").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(m_player->videoSurface()->framesShown() > shownBefore + 10, 5000);
        problems = waitBars(areaB, QStringLiteral("video_host_b.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QVERIFY(isBlack(grab(), areaA));

        // Playback went on: time advanced, no state change, same media.
        QVERIFY(m_player->currentTime() > timeBefore);
        for (qsizetype i = statesBefore; i < seen.count(); ++i) {
            const MS state = seen.at(i).at(0).value<MS>();
            QVERIFY2(state == MS::Buffering, "moving the video changed the player's state");
        }
        QVERIFY(m_player->isPlaying());

        // Host B goes away: the video returns to the host still there.
        delete hostB;
        QTRY_VERIFY(hostA->property("showing").toBool());
        problems = waitBars(areaA, QStringLiteral("video_host_back.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));

        m_player->stop();
        QTRY_VERIFY_WITH_TIMEOUT(isBlack(grab(), areaA), 5000);
        delete window;
    }
};

int main(int argc, char **argv)
{
    // Video needs a real scene graph: without an X display there is nothing to grab.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "SKIP: no X display\n");
        return 77;
    }
    QGuiApplication app(argc, argv);
    TestVideoHost test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_video_host.moc"

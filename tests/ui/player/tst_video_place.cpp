// Which host holds the one video: decided when a host is complete, taken on
// turning active and on takeVideo(), given up when hidden or destroyed (the
// most recent active host still there takes it back), and published as
// VLCPlayer.videoPlace. The platform player's frames follow the same host.
// A host made again in a window takes over the output of one that went,
// which never leaves the window.
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "support/UiHarness.h"
#include "ui/player/VideoOutputSlot.h"

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QVideoSink>
#include <QtTest>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {

SharedVLCPlayer::Options noEngine()
{
    SharedVLCPlayer::Options o;
    o.createEngine = false;
    return o;
}

QVideoFrame solidFrame(QSize size)
{
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
    frame.map(QVideoFrame::WriteOnly);
    std::memset(frame.bits(0), 0x80, size_t(frame.mappedBytes(0)));
    frame.unmap();
    return frame;
}

} // namespace

class VideoPlaceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SharedVLCPlayer> m_player;
    std::unique_ptr<UiHarness> m_ui;

    QQuickItem *item(QQuickWindow *w, const char *name) { return UiHarness::find<QQuickItem>(w, QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        m_player = std::make_unique<SharedVLCPlayer>(noEngine());
        SharedVLCPlayer::setShared(m_player.get());
        m_ui = std::make_unique<UiHarness>();
    }
    void cleanupTestCase()
    {
        m_ui.reset();
        SharedVLCPlayer::setShared(nullptr);
        m_player.reset();
    }

    void decidedAtCompletion_data()
    {
        // The place that holds the video once the scene is built.
        QTest::addColumn<QByteArray>("hosts");
        QTest::addColumn<QString>("place");
        QTest::newRow("inactive host made after an active one leaves it there")
            << QByteArray("VideoHost { place: \"panel\" }\n"
                          "VideoHost { place: \"expanded\"; active: false }")
            << "panel";
        QTest::newRow("inactive, its flag bound before the sink")
            << QByteArray("VideoHost { place: \"panel\" }\n"
                          "VideoHost { id: late; active: root.flag; place: \"detached\" }")
            << "panel";
        QTest::newRow("only inactive hosts: nowhere")
            << QByteArray("VideoHost { place: \"panel\"; active: false }") << "";
        QTest::newRow("hidden active host does not take it")
            << QByteArray("VideoHost { place: \"panel\" }\n"
                          "VideoHost { place: \"pip\"; visible: false }")
            << "panel";
    }
    void decidedAtCompletion()
    {
        QFETCH(QByteArray, hosts);
        QFETCH(QString, place);
        QQuickWindow *window = m_ui->show("import QtQuick\nimport Kalvane\nItem { id: root; property bool flag: false\n"
                                              + hosts + "\n}",
                                          QSize(320, 200));
        QVERIFY(window);
        const QString seen = m_player->videoPlace();
        delete window;
        QCOMPARE(seen, place);
        QCOMPARE(m_player->videoPlace(), QString());
    }

    void movesAndReturns()
    {
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            Item {
                VideoHost { objectName: "panel"; place: "panel"; width: 100; height: 60 }
                VideoHost { objectName: "detached"; place: "detached"; active: false; width: 100; height: 60 }
                VideoHost { objectName: "expanded"; place: "expanded"; active: false; width: 100; height: 60 }
            })",
                                          QSize(320, 200));
        QVERIFY(window);
        QSignalSpy places(m_player.get(), &SharedVLCPlayer::videoPlaceChanged);
        QQuickItem *panel = item(window, "panel");
        QQuickItem *detached = item(window, "detached");
        QQuickItem *expanded = item(window, "expanded");
        QCOMPARE(m_player->videoPlace(), QStringLiteral("panel"));

        // takeVideo() on an inactive host does nothing.
        QMetaObject::invokeMethod(detached, "takeVideo");
        QCOMPARE(m_player->videoPlace(), QStringLiteral("panel"));

        // Turning active takes it; the panel turning inactive leaves it there.
        panel->setProperty("active", false);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("panel"));
        detached->setProperty("active", true);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("detached"));
        QVERIFY(detached->property("showing").toBool());
        QVERIFY(!panel->property("showing").toBool());

        // Expanded takes it, then is hidden: back to the most recent active
        // host still attached (the detached one, not the inactive panel).
        expanded->setProperty("active", true);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("expanded"));
        expanded->setVisible(false);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("detached"));
        // Shown again while active: takes it again.
        expanded->setVisible(true);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("expanded"));

        // Destroyed: the same hand-back.
        delete expanded;
        QCOMPARE(m_player->videoPlace(), QStringLiteral("detached"));

        // The detached host lets go, the panel is active again and takes it.
        QMetaObject::invokeMethod(detached, "releaseVideo");
        panel->setProperty("active", true);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("panel"));
        QVERIFY(places.count() >= 6);
        delete window;
    }

    void outputsStayInTheirWindow()
    {
        QQuickWindow *window = m_ui->show(R"(
            import QtQuick
            import Kalvane
            Item {
                property bool first: true
                property bool second: false
                Loader {
                    active: parent.first
                    sourceComponent: VideoHost { objectName: "first"; place: "panel"; width: 100; height: 60 }
                }
                Loader {
                    active: parent.second
                    sourceComponent: VideoHost { objectName: "second"; place: "expanded"; width: 80; height: 40 }
                }
            })",
                                          QSize(320, 200));
        QVERIFY(window);
        QQuickItem *root = window->contentItem()->childItems().constFirst();
        // A Loader deletes the item it let go of later.
        auto set = [&](const char *flag, bool on) {
            root->setProperty(flag, on);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        auto outputOf = [&](const char *host) -> QQuickItem * {
            QQuickItem *h = item(window, host);
            auto *slot = h ? h->findChild<VideoOutputSlot *>() : nullptr;
            return slot ? slot->output() : nullptr;
        };
        QPointer<QQuickItem> output = outputOf("first");
        QVERIFY(output);
        QCOMPARE(output->window(), window);
        QCOMPARE(output->size(), QSizeF(100, 60));
        QSignalSpy windowChanges(output.data(), &QQuickItem::windowChanged);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("panel"));

        // The host goes: its output waits in the window, hidden and black.
        set("first", false);
        QCOMPARE(m_player->videoPlace(), QString());
        QVERIFY(output);
        QCOMPARE(VideoOutputSlot::parkedCount(window), 1);
        QVERIFY(!output->isVisible());
        QVERIFY(!output->property("videoSink").value<QVideoSink *>()->videoFrame().isValid());

        // The next host made there takes it over, at its own size.
        set("second", true);
        QCOMPARE(outputOf("second"), output.data());
        QCOMPARE(output->size(), QSizeF(80, 40));
        QVERIFY(output->isVisible());
        QCOMPARE(VideoOutputSlot::parkedCount(window), 0);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("expanded"));

        // Two hosts at once need two outputs; both stay when both go.
        set("first", true);
        QPointer<QQuickItem> other = outputOf("first");
        QVERIFY(other && other != output);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("panel"));
        set("first", false);
        QCOMPARE(m_player->videoPlace(), QStringLiteral("expanded"));
        set("second", false);
        QCOMPARE(VideoOutputSlot::parkedCount(window), 2);
        QCOMPARE(windowChanges.count(), 0);

        // They go with the window.
        delete window;
        QVERIFY(!output);
        QVERIFY(!other);
    }

    void platformFramesFollowTheHost()
    {
        VideoSurface *surface = m_player->videoSurface();
        QObject hostA, hostB;
        QVideoSink sinkA, sinkB;
        surface->attach(&hostA, &sinkA);
        const QVideoFrame frame = solidFrame(QSize(64, 36));
        surface->platformSink()->setVideoFrame(frame);
        QCOMPARE(sinkA.videoFrame(), frame);
        QCOMPARE(surface->frameSize(), QSize(64, 36));

        // Moving the video moves the platform player's picture too.
        surface->attach(&hostB, &sinkB);
        QCOMPARE(sinkB.videoFrame(), frame);
        QVERIFY(!sinkA.videoFrame().isValid());
        const QVideoFrame next = solidFrame(QSize(64, 36));
        surface->platformSink()->setVideoFrame(next);
        QCOMPARE(sinkB.videoFrame(), next);
        QVERIFY(!sinkA.videoFrame().isValid());

        surface->detach(&hostB);
        QCOMPARE(sinkA.videoFrame(), next);
        surface->detach(&hostA);
    }
};

QTEST_MAIN(VideoPlaceTest)
#include "tst_video_place.moc"

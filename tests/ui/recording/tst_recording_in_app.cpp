// Recording through the real app: a loopback M3U list whose channel is a
// live TS made by ffmpeg, played by the app's own player, recorded from the
// expanded player's bar with real clicks, checked with ffprobe; then the
// channel's quick-schedule sheet opened from the same menu and closed.
#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "recording/FileRevealer.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingManager.h"
#include "recording/ScheduledRecordingManager.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/UiHarness.h"
#include "ui/main/MainWindowModel.h"
#include "ui/player/DetachedPlayerWindowController.h"
#include "ui/player/PiPWindowController.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QStandardPaths>
#include <QtTest>
#include <cstdio>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {

const QString channelName = QStringLiteral("News One");

// Visible and opaque up to the window.
bool shown(QQuickItem *item)
{
    if (!item || !item->window())
        return false;
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    return true;
}

QPoint centre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// Takes the app's "open this folder" requests, so no file manager starts.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestRecordingInApp : public QObject
{
    Q_OBJECT

    MediaFixtures m_media;
    FixtureServer m_server;
    OpenedUrls m_opened;
    std::unique_ptr<SharedVLCPlayer> m_player;
    std::unique_ptr<UiHarness> m_ui;
    std::unique_ptr<PiPManager> m_pip;
    QQuickWindow *m_window = nullptr;

    QQuickItem *find(QQuickItem *below, const char *name) const
    {
        return UiHarness::findItem(below, QString::fromLatin1(name));
    }
    QQuickItem *expandedLayer() const
    {
        return UiHarness::find<QQuickItem>(m_window, QStringLiteral("ExpandedPlayerOverlay"));
    }
    QQuickItem *bar() const
    {
        QQuickItem *layer = expandedLayer();
        return layer ? find(layer, "FullscreenPlayerControls") : nullptr;
    }
    // The bar shows after the pointer moves over the video.
    bool revealBar()
    {
        QQuickItem *layer = overlay();
        if (!layer)
            return false;
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() / 3));
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2 + 40, m_window->height() / 3 + 30));
        return QTest::qWaitFor([&] { return layer->property("showControls").toBool() && shown(bar()); }, 3000);
    }
    QQuickItem *overlay() const { return find(expandedLayer(), "PlayerControlsOverlay"); }
    // Longer than the bar shows without a pointer move.
    int pastHideDelay() const { return int(overlay()->property("hideDelay").toDouble() * 1000) + 500; }
    // A real click on the bar's recording face, then (after `lingerMs` with
    // the menu open) on an entry of its menu.
    void pickFromRecordingMenu(const char *entry, int lingerMs = 0)
    {
        QVERIFY(revealBar());
        QQuickItem *face = find(bar(), "recordingFace");
        QVERIFY(shown(face));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(face));
        QQuickItem *item = nullptr;
        QVERIFY2(QTest::qWaitFor([&] {
                     item = UiHarness::find<QQuickItem>(m_window, QString::fromLatin1(entry));
                     QObject *menu = UiHarness::find<QObject>(m_window, QStringLiteral("recordingMenu"));
                     return shown(item) && menu && menu->property("opened").toBool();
                 }, 3000),
                 entry);
        if (lingerMs > 0) {
            QTest::qWait(lingerMs);
            item = UiHarness::find<QQuickItem>(m_window, QString::fromLatin1(entry));
            QVERIFY2(shown(item), "the menu went with the bar");
        }
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(item));
    }

private slots:
    void initTestCase()
    {
        if (!MediaFixtures::ffmpegAvailable() || QStandardPaths::findExecutable("ffprobe").isEmpty())
            QSKIP("ffmpeg/ffprobe are not installed");
        QVERIFY(m_server.listen());
        const QString live = m_media.liveTs(40);
        QVERIFY(!live.isEmpty());
        MediaFixtures::serveLive(m_server, QStringLiteral("/live/news.ts"), live, 40);
        const QByteArray list = "#EXTM3U\n#EXTINF:-1 tvg-id=\"news.one\" group-title=\"News\"," + channelName.toUtf8()
                                + "\n" + m_server.url(QStringLiteral("/live/news.ts")).toEncoded() + "\n";
        m_server.route(QStringLiteral("/list.m3u"), Reply::text(list, "audio/x-mpegurl"));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");

        SharedVLCPlayer::Options options;
        options.extraArguments = {QStringLiteral("--aout=adummy")};
        m_player = std::make_unique<SharedVLCPlayer>(options);
        QVERIFY(m_player->player());
        SharedVLCPlayer::setShared(m_player.get());

        m_ui = std::make_unique<UiHarness>();
        SettingsStore *store = m_ui->stores().settings.get();
        store->setValue("hasSeenWelcomeGuide", true);
        store->setValue("autoTestServers", false);
        const QString m3u = m_server.url(QStringLiteral("/list.m3u")).toString();
        Server s = Server::create("Loopback list", ServerType::m3u, m3u, QDateTime::currentDateTimeUtc());
        s.m3uURL = m3u;
        s.isAvailable = true;
        store->setValue(QString::fromLatin1(ServerManager::serversKey), QString::fromUtf8(serversToJson({s}, false)));
        AppRoot *root = m_ui->createRoot();
        root->serverManager()->setTestPauseMs(0);
        root->serverManager()->setLoadDelayMs(0);
        m_pip = std::make_unique<PiPManager>(&m_ui->engine());
        m_pip->setDetachedWindow(DetachedPlayerWindowController::shared());
        PictureInPicture::setShared(m_pip.get());
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        if (m_player)
            m_player->stop();
        PictureInPicture::setShared(nullptr);
        m_pip.reset();
        m_ui.reset();
        SharedVLCPlayer::setShared(nullptr);
        m_player.reset();
    }

    void recordFromTheBarThenScheduleTheChannel()
    {
        m_window = m_ui->startApp();
        QVERIFY(m_window);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        AppRoot *root = m_ui->root();

        // The app connects at start and lists the loopback channel.
        std::optional<Channel> channel;
        QVERIFY2(QTest::qWaitFor([&] {
                     for (const Channel &c : root->sourceManager()->channels())
                         if (c.name == channelName)
                             channel = c;
                     return channel.has_value();
                 }, 15000),
                 "the channel of the loopback list");
        auto *mainView = UiHarness::find<QQuickItem>(m_window, QStringLiteral("cinematicMainView"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(mainView), 10000);
        auto *main = mainView->property("mainModel").value<MainWindowModel *>();
        QVERIFY(main);
        // The sidebar shares the window's model (its settings button uses it).
        auto *sidebarSlot = UiHarness::find<QQuickItem>(m_window, QStringLiteral("sidebarSlot"));
        QVERIFY(sidebarSlot);
        QTRY_VERIFY(sidebarSlot->property("item").value<QQuickItem *>());
        QCOMPARE(sidebarSlot->property("item").value<QQuickItem *>()->property("mainModel").value<MainWindowModel *>(),
                 main);

        // It plays through the app's own player controller.
        PlayerViewModel *player = root->playerViewModel();
        player->playChannel(*channel);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->videoSurface()->framesShown() > 10, 20000);
        QCOMPARE(player->currentChannelNameText(), channelName);

        // Expanded, the bar lies over the whole window.
        main->expandPlayer();
        QTRY_VERIFY(main->isExpanded());
        QTRY_COMPARE(m_player->videoPlace(), QStringLiteral("expanded"));
        QVERIFY(expandedLayer());
        // The bar's hiding delay, shortened so the waits past it stay short.
        QVERIFY(overlay()->setProperty("hideDelay", 1.0));

        // Start from the menu: the badge counts from zero.
        RecordingManager *recording = root->recordingManager();
        const QString folder = root->recordingFiles()->folder();
        QVERIFY(!recording->isRecording());
        QVERIFY(!shown(find(bar(), "recordingBadge")));
        pickFromRecordingMenu("toggleEntry");
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(recording->isRecording());
        QVERIFY2(recording->recordingErrorText().isEmpty(), qPrintable(recording->recordingErrorText()));
        const QString path = recording->currentRecordingPathText();
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
        QVERIFY(revealBar());
        QQuickItem *badge = find(bar(), "recordingBadge");
        QTRY_VERIFY(shown(badge));
        const QString badgeText = find(badge, "recordingTime")->property("text").toString();
        QVERIFY2(badgeText.startsWith(QLatin1String("REC 00:0")), qPrintable(badgeText));
        UiHarness::save(UiHarness::grab(m_window), QStringLiteral("in-app-recording-bar"));

        // Stop by the same clicks once the file holds four seconds of the
        // stream (however slowly a loaded machine gets there): the badge goes.
        const double held = MediaFixtures::waitForDuration(path, 4.0, 60000, [&] { return !recording->isRecording(); });
        QVERIFY2(recording->isRecording(), qPrintable(recording->recordingErrorText()));
        QVERIFY2(held >= 4.0, qPrintable(QStringLiteral("%1 s in the file after a minute").arg(held)));
        QElapsedTimer stopping;
        stopping.start();
        pickFromRecordingMenu("toggleEntry");
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!recording->isRecording());
        const double stopSeconds = stopping.elapsed() / 1000.0;
        QVERIFY2(recording->recordingErrorText().isEmpty(), qPrintable(recording->recordingErrorText()));
        QVERIFY(revealBar());
        QVERIFY(!shown(find(bar(), "recordingBadge")));

        // One file in the recordings folder, a TS with video of that length.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(QDir(folder).filePath(files.first()), path);
        MediaFixtures::waitForFileToSettle(path);
        const MediaProbe p = MediaFixtures::probe(path);
        QCOMPARE(p.format, QStringLiteral("mpegts"));
        QVERIFY(p.video >= 1);
        // All it held at the mark, and no more than the stream sent until the stop.
        QVERIFY2(p.duration >= held - 0.1 && p.duration <= held + stopSeconds + 1.5,
                 qPrintable(QStringLiteral("%1 s in the file, %2 s at the mark, stopped %3 s later")
                                .arg(p.duration)
                                .arg(held)
                                .arg(stopSeconds)));
        // No file manager on this bus: the folder is opened instead.
        QTRY_COMPARE(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).absolutePath())});

        // Schedule the channel that plays: the menu and then the sheet stay
        // while the user reads them, past the bar's own hiding, and the
        // sheet names the channel.
        pickFromRecordingMenu("scheduleChannelEntry", pastHideDelay());
        if (QTest::currentTestFailed())
            return;
        auto *sheet = UiHarness::find<QObject>(m_window, QStringLiteral("quickScheduleSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTest::qWait(pastHideDelay());
        sheet = UiHarness::find<QObject>(m_window, QStringLiteral("quickScheduleSheet"));
        QVERIFY2(sheet && sheet->property("opened").toBool(), "the sheet went with the bar");
        auto *form = sheet->property("item").value<QQuickItem *>();
        QVERIFY(form);
        QCOMPARE(form->property("channelName").toString(), channelName);
        QCOMPARE(form->property("channelURL").toString(), channel->streamURL.toString(QUrl::FullyEncoded));
        QVERIFY(UiHarness::showsText(form, channelName));
        UiHarness::save(UiHarness::grab(m_window), QStringLiteral("in-app-quick-schedule"));

        // Its close leaves nothing scheduled.
        QQuickItem *cancel = find(form, "cancelButton");
        QVERIFY(shown(cancel));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(cancel));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(root->scheduledRecordingManager()->scheduledRecordings().isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        // With the sheet gone the bar hides again after its delay.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay()->property("showControls").toBool(), pastHideDelay() + 2000);
    }

    // Quitting while something records asks first, from the window's close
    // and from the sidebar's Quit; keeping on records on, and stopping
    // leaves a finished file.
    void quitWhileRecordingAsksFirst()
    {
        QVERIFY(m_window);
        AppRoot *root = m_ui->root();
        RecordingManager *recording = root->recordingManager();
        recording->startRecording(channelName);
        QTRY_VERIFY(recording->isRecording());
        const QString path = recording->currentRecordingPathText();
        auto dialog = [this] { return UiHarness::find<QObject>(m_window, QStringLiteral("quitWhileRecordingDialog")); };
        auto press = [this](const char *name) {
            QObject *button = UiHarness::find<QObject>(m_window, QString::fromLatin1(name));
            return button && QMetaObject::invokeMethod(button, "clicked");
        };
        for (const char *way : {"window", "sidebar"}) {
            if (qstrcmp(way, "window") == 0)
                m_window->close();
            else
                QVERIFY(press("quitButton"));
            QVERIFY2(QTest::qWaitFor([&] { return dialog() && dialog()->property("opened").toBool(); }, 3000), way);
            QVERIFY(m_window->isVisible());
            QVERIFY(recording->isRecording());
            QVERIFY(press("quitKeepRecording"));
            QTRY_VERIFY(!dialog()->property("visible").toBool());
            QVERIFY(recording->isRecording());
        }
        QVERIFY(MediaFixtures::waitForDuration(path, 2.0, 60000, [&] { return !recording->isRecording(); }) >= 2.0);
        m_window->close();
        QTRY_VERIFY(dialog()->property("opened").toBool());
        QVERIFY(press("quitStopAndQuit"));
        QTRY_VERIFY(!recording->isRecording());
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        MediaFixtures::waitForFileToSettle(path);
        const MediaProbe p = MediaFixtures::probe(path);
        QCOMPARE(p.format, QStringLiteral("mpegts"));
        QVERIFY(p.video >= 1);
        QVERIFY(p.duration > 1);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "SKIP: no X display\n");
        return 77;
    }
    QGuiApplication app(argc, argv);
    TestRecordingInApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recording_in_app.moc"

// The continue-watching row in a real window with two loopback Xtream
// servers: a click on the card of the server not connected connects that
// server (the sidebar header names it) and plays the movie from the saved
// second through libVLC.

#include "playback/MovieProgressManager.h"
#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "root/AppRoot.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "sources/SourcesFixtures.h"
#include "support/MediaFixtures.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/main/MainFixtures.h"

#include <QQuickItem>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// The sidebar ends at x 220 and the row spans 240 to 580, so both fit side by side in the 620
// pixel window and a click on a card cannot land on the sidebar.
const QByteArray kScene = R"(
import QtQuick
import Kalvane
Rectangle {
    color: Theme.background
    MainWindowModel { id: mainModel }
    GlassSidebar { objectName: "sidebar"; width: 220; height: parent.height; mainModel: mainModel }
    ContinueWatchingView { objectName: "continue"; x: 240; y: 20; width: 340; height: 260 }
}
)";

} // namespace

class TestResumeScreens : public QObject
{
    Q_OBJECT
private slots:
    // QSKIP in initTestCase skips the test functions of the class as well, so neither the window
    // nor the movie is attempted without these two.
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        if (!MediaFixtures::ffmpegAvailable())
            QSKIP("needs ffmpeg");
    }
    // Patterns given to failOnWarning last for one test function, so they are set again in init()
    // rather than once in initTestCase().
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Kalvane/sidebar/"))); }

    void clickResumesOnItsOwnServer()
    {
        MediaFixtures media;
        const QString movie = media.mp4Movie(60);
        QVERIFY(!movie.isEmpty());
        XtreamFixture alpha;
        XtreamFixture beta;
        MainCatalogue::serve(alpha);
        MainCatalogue::serve(beta);
        // The file is put on Beta alone, under the same path as in the saved resume URL below.
        MediaFixtures::serveFile(beta.server, "/movie/demo/secret/503.mp4", movie, "video/mp4");

        UiHarness ui;
        AppRoot *root = ui.createRoot();
        ServerManager *servers = root->serverManager();
        SourceManager *sources = root->sourceManager();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(await(servers->addServer(xtreamServer("Alpha", alpha.baseUrl(), now))));
        QVERIFY(await(servers->addServer(xtreamServer("Beta", beta.baseUrl(), now))));
        // Returns a copy, or a default Server when no entry has that name.
        auto serverNamed = [servers](const QString &name) {
            for (const Server &s : servers->servers())
                if (s.name == name)
                    return s;
            return Server();
        };
        // Both servers offer the same catalogue of six movies. The second condition keeps a list
        // that has reached six from passing while its load is still running.
        auto connectTo = [&](const QString &name) {
            const Server s = serverNamed(name);
            await(servers->connectAnyway(s));
            return waitFor([sources] { return sources->movies().size() == 6 && !sources->isLoadRunning(); }, 10000);
        };

        // Watched 20 s of a minute on Beta, then switched to Alpha.
        QVERIFY(connectTo("Beta"));
        MovieProgressManager *progress = MovieProgressManager::shared();
        // The key joins the server's base URL with the stream id. Both servers list the same ids,
        // so the URL is what ties this entry to Beta.
        progress->saveProgress(MovieProgressManager::progressKey(beta.baseUrl(), 503), "Beta Movie", 20, 60,
                               std::nullopt, QUrl(beta.baseUrl() + "/movie/demo/secret/503.mp4"),
                               QStringLiteral("503"));
        progress->flush();
        QVERIFY(connectTo("Alpha"));

        QQuickWindow *window = ui.show(kScene, QSize(620, 520));
        QVERIFY(window);
        QTRY_VERIFY(UiHarness::showsText(window->contentItem(), "Alpha"));
        auto *card = UiHarness::find<QQuickItem>(window, "continueCard_0");
        QVERIFY(card);
        // Alpha is connected and the entry belongs to Beta, so the card shows a source badge. The
        // header still says Alpha, which makes the "Beta" found next the card's own text.
        QTRY_VERIFY(UiHarness::find<QQuickItem>(window, "sourceBadge")->isVisible());
        QVERIFY(UiHarness::showsText(window->contentItem(), "Beta"));
        UiHarness::save(UiHarness::grab(window), "resume-before");

        // A click on the card, away from its buttons.
        const QPoint at = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
        // mouseClick takes window coordinates, hence the mapping of the card's centre to the
        // scene.
        QTest::mouseClick(window, Qt::LeftButton, {}, at);

        SharedVLCPlayer *vlc = SharedVLCPlayer::shared();
        // "Beta" was already on screen before the click, on the card. The absence of "Alpha" is
        // what shows that the header has changed.
        QTRY_VERIFY_WITH_TIMEOUT(UiHarness::showsText(window->contentItem(), "Beta")
                                     && !UiHarness::showsText(window->contentItem(), "Alpha"),
                                 5000);
        QCOMPARE(sources->currentSource()->name, QString("Beta"));
        // Both servers run on the loopback host, so the port tells which one the player was sent
        // to.
        QCOMPARE(root->playerViewModel()->currentURL()->port(), int(beta.server.port()));
        QTRY_VERIFY_WITH_TIMEOUT(vlc->isPlaying(), 20000);
        // From the saved second, not from the start (and not at the end).
        QTRY_VERIFY_WITH_TIMEOUT(vlc->currentTime() >= 19000, 20000);
        // Times are in milliseconds: 20 s saved is 20000. The lower bound of 19000 allows the seek
        // to land a second early, and 45000 stays well short of the 60000 end.
        QVERIFY2(vlc->currentTime() < 45000, qPrintable(QString::number(vlc->currentTime())));
        QVERIFY(!root->playerViewModel()->hasPendingResume());
        UiHarness::save(UiHarness::grab(window), "resume-after");
        // The player is a shared object that does not belong to this function, so playback is
        // ended before the window and the servers go out of scope.
        root->playerViewModel()->stop();
    }
};

QTEST_MAIN(TestResumeScreens)
#include "tst_resume_screens.moc"

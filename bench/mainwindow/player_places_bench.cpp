// The real main window with 60,000 channels loaded, playing a 1080p25
// loopback stream; every second the video moves one step along
// panel -> detached window -> panel -> expanded -> panel, for 20 s.
// Prints one line:
//   moves=<N> frames_shown=<S> frames_lost=<L> lost_per_move_max=<M> collapse_ms_max=<C> restarts=<R>
// frames_lost: frames libVLC finished that never reached a host (replaced
// while the main thread was busy, or finished with no host there);
// lost_per_move_max: the most frames replaced in the second of one move.
// Frames libVLC drops itself (a late decoder) are not in it: with
// KALVANE_BENCH_VERBOSE set, stderr shows them against the stream time,
// and each move with its longest main-thread stall.
// collapse_ms: from the collapse call until the rebuilt panel holds the video.
#include "app/NotificationCenter.h"
#include "common/XtreamCatalogue.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "sources/SourceManager.h"
#include "sources/SourcesFixtures.h"
#include "support/FixtureServer.h"
#include "support/MediaFixtures.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/main/MainWindowModel.h"
#include "ui/player/DetachedPlayerWindowController.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace kalvane;
using namespace kalvane::test;

namespace {
constexpr int kChannels = 60000;
constexpr int kMoves = 20;
constexpr double kFps = 25.0;
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QGuiApplication app(argc, argv);
    if (!MediaFixtures::ffmpegAvailable()) {
        std::fprintf(stderr, "ffmpeg is needed to make the stream\n");
        return 2;
    }
    MediaFixtures media;
    FixtureServer streams;
    if (!streams.listen())
        return 2;
    const QString file = media.hd1080Ts(40);
    if (file.isEmpty())
        return 2;
    MediaFixtures::serveLive(streams, QStringLiteral("/live/u/p/hd.ts"), file, 40);

    XtreamFixture xtream;
    const bench::Catalogue catalogue(kChannels, 0, 0, QByteArray());
    for (auto it = catalogue.bodies.cbegin(); it != catalogue.bodies.cend(); ++it)
        xtream.overrides.insert(it.key(), it.value());

    SharedVLCPlayer::Options options;
    options.extraArguments = {QStringLiteral("--aout=adummy")};
    SharedVLCPlayer player(options);
    if (!player.player()) {
        std::fprintf(stderr, "libVLC could not be started\n");
        return 2;
    }
    SharedVLCPlayer::setShared(&player);

    UiHarness ui;
    AppRoot *root = ui.createRoot();
    SourceManager *sources = root->sourceManager();
    sources->switchSource(UserSource::create(QStringLiteral("Bench"),
                                             SourceType::xtream(QStringLiteral("u"), QStringLiteral("p"), xtream.baseUrl()),
                                             QDateTime::currentDateTimeUtc()));
    await(sources->loadContent(), 120000);
    if (sources->channels().size() != kChannels) {
        std::fprintf(stderr, "loaded %lld channels\n", (long long)sources->channels().size());
        return 1;
    }

    // As the app does: the detached window is made, hidden, at the start,
    // and drawn once unseen.
    DetachedPlayerWindowController::shared()->setEngine(&ui.engine());
    DetachedPlayerWindowController::shared()->prepare();
    DetachedPlayerWindowController::shared()->prime();
    QQuickWindow *window = ui.show("import QtQuick\nimport Kalvane\nCinematicMainView {}", QSize(1600, 1000));
    if (!window)
        return 1;
    // The app's main window drives asynchronous loading; the harness's
    // window is made in C++ and would leave it to no one.
    if (!ui.engine().incubationController())
        ui.engine().setIncubationController(window->incubationController());
    auto *view = UiHarness::find<QQuickItem>(window, QStringLiteral("cinematicMainView"));
    auto *main = view ? view->property("mainModel").value<MainWindowModel *>() : nullptr;
    if (!main)
        return 1;
    main->setExpandDelayMs(50);

    int restarts = 0;
    QObject::connect(&player, &SharedVLCPlayer::mediaStateChanged, &app, [&](SharedVLCPlayer::MediaState s) {
        if (s != SharedVLCPlayer::MediaState::Buffering && s != SharedVLCPlayer::MediaState::Playing)
            ++restarts;
    });
    player.play(streams.url(QStringLiteral("/live/u/p/hd.ts")), false, 1.0);
    QElapsedTimer wait;
    wait.start();
    while (!(player.isPlaying() && player.videoSurface()->framesShown() > 25) && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!player.isPlaying()) {
        std::fprintf(stderr, "the stream did not play\n");
        return 1;
    }
    restarts = 0; // the start itself is no restart

    VideoSurface *surface = player.videoSurface();
    // Frames libVLC finished that never reached a host: replaced before the
    // main thread could hand them on, or finished while no host was there.
    auto lostNow = [&] { return qint64(surface->framesDecoded()) - qint64(surface->framesShown()); };
    const bool verbose = !qEnvironmentVariableIsEmpty("KALVANE_BENCH_VERBOSE");
    QElapsedTimer stall;
    qint64 worstStall = 0;
    QTimer stallProbe;
    stallProbe.setInterval(5);
    QObject::connect(&stallProbe, &QTimer::timeout, &app, [&] {
        worstStall = std::max(worstStall, stall.restart());
    });

    const quint64 shownAtStart = surface->framesShown();
    const qint64 timeAtStart = player.playerTime();
    const qint64 lostAtStart = lostNow();
    const quint64 decodedAtStart = surface->framesDecoded();
    double collapseMax = 0;
    qint64 lostPerMoveMax = 0;
    int moves = 0;
    DetachedPlayerWindowController *detached = DetachedPlayerWindowController::shared();
    auto panelItem = [&] { return UiHarness::find<QQuickItem>(window, QStringLiteral("CinematicPlayerPanel")); };

    auto waitFor = [&](const std::function<bool()> &done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    };
    stall.start();
    stallProbe.start();

    for (int step = 0; step < kMoves; ++step) {
        QElapsedTimer second;
        second.start();
        const qint64 lostBefore = lostNow();
        const quint64 skippedBefore = surface->framesSkipped();
        worstStall = 0;
        stall.restart();
        double moveMs = 0;
        switch (step % 4) {
        case 0: { // panel -> detached
            QObject *panelModel = panelItem() ? panelItem()->property("panelModel").value<QObject *>() : nullptr;
            if (panelModel)
                QMetaObject::invokeMethod(panelModel, "openWindow");
            waitFor([&] { return player.videoPlace() == QLatin1String("detached"); }, 900);
            break;
        }
        case 1: // detached -> panel
            if (detached->window())
                detached->window()->close();
            waitFor([&] { return player.videoPlace() == QLatin1String("panel"); }, 900);
            break;
        case 2: // panel -> expanded
            main->expandPlayer();
            waitFor([&] { return player.videoPlace() == QLatin1String("expanded"); }, 900);
            break;
        case 3: { // expanded -> panel
            QElapsedTimer collapse;
            collapse.start();
            main->collapsePlayer();
            waitFor([&] { return player.videoPlace() == QLatin1String("panel"); }, 900);
            collapseMax = std::max(collapseMax, collapse.nsecsElapsed() / 1e6);
            break;
        }
        }
        moveMs = second.nsecsElapsed() / 1e6;
        ++moves;
        waitFor([] { return false; }, int(std::max<qint64>(0, 1000 - second.elapsed())));
        // Replaced frames are counted exactly; decoded - shown could shift a
        // frame still in flight at the second's edge to the next move.
        const qint64 lostInMove = qint64(surface->framesSkipped() - skippedBefore);
        const qint64 unshown = lostNow() - lostBefore;
        lostPerMoveMax = std::max(lostPerMoveMax, lostInMove);
        if (verbose)
            std::fprintf(stderr, "move %d to %s: %.1f ms, lost %lld (not shown %lld), longest main-thread stall %lld ms\n",
                         step, qPrintable(player.videoPlace()), moveMs, (long long)lostInMove, (long long)unshown,
                         (long long)worstStall);
    }
    stallProbe.stop();

    const quint64 shown = surface->framesShown() - shownAtStart;
    const qint64 expected = qRound64((player.playerTime() - timeAtStart) * kFps / 1000.0);
    const qint64 lost = lostNow() - lostAtStart;
    if (verbose)
        std::fprintf(stderr, "frames the stream time advanced by %lld, finished by libVLC %llu, shown %llu\n",
                     (long long)expected, (unsigned long long)(surface->framesDecoded() - decodedAtStart),
                     (unsigned long long)shown);
    std::printf("moves=%d frames_shown=%llu frames_lost=%lld lost_per_move_max=%lld collapse_ms_max=%.1f restarts=%d\n",
                moves, (unsigned long long)shown, (long long)lost, (long long)lostPerMoveMax, collapseMax, restarts);
    std::fflush(stdout);
    player.stop();
    delete detached->window();
    delete window;
    SharedVLCPlayer::setShared(nullptr);
    return 0;
}

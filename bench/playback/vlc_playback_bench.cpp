// Usage: vlc_playback_bench [file.ts]
// Without a file, ffmpeg makes a 1080p25 H.264 MPEG-TS first. Plays it for
// 10 s through the libVLC player into an offscreen QVideoSink and prints
//   frames_shown=<N> frames_lost=<L> cpu_s_per_s=<C>
// where lost counts the frames the media advanced by but the sink never got.
#include "playback/SharedVLCPlayer.h"
#include "playback/VideoSurface.h"
#include "support/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <cstdio>
#include <sys/resource.h>

using namespace kalvane;

namespace {

// User plus system time of the whole process, so the work of decoder threads is included and the
// rate can exceed 1 on several cores. For example, 2.5 s user and 1.25 s system give 3.75.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

constexpr int measureMs = 10000;
// The expected frame count is worked out from this rate, so a file given as argument has to run at
// 25 frames a second for frames_lost to mean anything.
constexpr double fps = 25.0;

} // namespace

int main(int argc, char **argv)
{
    // A platform set by the caller is kept. The variable has to be in place before QGuiApplication
    // is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    kalvane::test::MediaFixtures media;
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (file.isEmpty()) {
        if (!kalvane::test::MediaFixtures::ffmpegAvailable()) {
            std::fprintf(stderr, "ffmpeg is needed to make the stream\n");
            return 2;
        }
        file = media.hd1080Ts(16);
    }
    // Catches both a failed ffmpeg run and a wrong path. Setup problems exit with 2, playback
    // problems with 1.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        std::fprintf(stderr, "no stream to play\n");
        return 2;
    }

    SharedVLCPlayer::Options options;
    // VLC's dummy audio output, so that no sound device is needed.
    options.extraArguments = {QStringLiteral("--aout=adummy")};
    SharedVLCPlayer player(options);
    if (!player.player()) {
        std::fprintf(stderr, "libVLC could not be started\n");
        return 2;
    }
    QObject host;
    QVideoSink sink;
    player.videoSurface()->attach(&host, &sink);

    quint64 shownAtStart = 0;
    qint64 timeAtStart = 0;
    double cpuAtStart = 0;
    QElapsedTimer wall;
    int exitCode = 0;

    QObject::connect(player.videoSurface(), &VideoSurface::frameShown, &app, [&] {
        // wall is invalid until started, so it also serves as the flag that measuring has begun.
        // Frames shown before the playback time moves past 0 are ignored.
        if (wall.isValid() || player.currentTime() <= 0)
            return;
        // Measure from the first frame on, once playback runs.
        wall.start();
        shownAtStart = player.videoSurface()->framesShown();
        timeAtStart = player.playerTime();
        cpuAtStart = cpuSeconds();
        QTimer::singleShot(measureMs, &app, [&] {
            // The timer may fire late, so the rate is divided by the time that really passed, not
            // by measureMs.
            const double elapsed = wall.elapsed() / 1000.0;
            const double cpu = cpuSeconds() - cpuAtStart;
            const quint64 shown = player.videoSurface()->framesShown() - shownAtStart;
            const qint64 advancedMs = player.playerTime() - timeAtStart;
            // If the media advanced 10,040 ms, 251 frames were due; with 248 shown, 3 are lost.
            // More frames shown than due count as 0 lost.
            const qint64 expected = qRound64(advancedMs * fps / 1000.0);
            const qint64 lost = qMax<qint64>(0, expected - qint64(shown));
            std::printf("frames_shown=%llu frames_lost=%lld cpu_s_per_s=%.3f\n", (unsigned long long)shown,
                        (long long)lost, cpu / elapsed);
            std::fflush(stdout);
            app.quit();
        });
    });
    QObject::connect(&player, &SharedVLCPlayer::errorChanged, &app, [&] {
        // The signal reports a change, so the state is checked before it is taken as a failure.
        if (player.hasError()) {
            std::fprintf(stderr, "playback failed: %s\n", qPrintable(player.error()));
            exitCode = 1;
            app.quit();
        }
    });
    // In a normal run the measurement quits the event loop before this limit is reached.
    QTimer::singleShot(60000, &app, [&] {
        std::fprintf(stderr, "no picture within 60 s\n");
        exitCode = 1;
        app.quit();
    });

    // Started only after all handlers are connected, so neither an early frame nor an early error
    // is missed.
    player.play(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()), true, 0.0);
    const int rc = app.exec();
    player.stop();
    // app.quit() makes exec return 0, so a failure noted by a handler has to take precedence.
    return exitCode ? exitCode : rc;
}

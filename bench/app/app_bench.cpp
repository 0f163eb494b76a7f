// The real application end to end, as a new user meets it: started as a
// child process over a fresh settings folder, a large Xtream catalogue and
// live channels made by ffmpeg, all on loopback. Run it under Xvfb; prints
//   first_frame_ms= ready_ms= connect_first_channels_ms= connect_all_ms=
//   zap_ms=<median>/<max> zap_vlc_ms=<median> zap_fixed_ms= tower_burst_blank_ms=
//   app_rss_mb= idle_cpu_pct= zap_hls_ms=<median>
// A figure the run did not reach within its time reads "-".
#include "common/BenchStats.h"
#include "common/ServerThread.h"
#include "common/XtreamCatalogue.h"
#include "playback/FullscreenManager.h"
#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "playback/SleepPreventer.h"
#include "playback/VideoSurface.h"
#include "root/AppIdentity.h"
#include "root/AppRoot.h"
#include "root/HeapArenas.h"
#include "root/StartupWork.h"
#include "app/SecretStore.h"
#include "app/SettingsStore.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "support/MediaFixtures.h"
#include "ui/app/PosterCache.h"
#include "ui/player/DetachedPlayerWindowController.h"
#include "ui/player/PiPWindowController.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>
#include <vlc/vlc.h>

Q_IMPORT_QML_PLUGIN(KalvanePlugin)

using namespace kalvane;

namespace {

constexpr int kLive = 60000, kMovies = 20000, kSeries = 20000, kCategories = 100;
const int kZaps = qEnvironmentVariableIntValue("KALVANE_BENCH_ZAPS") > 0 ? qEnvironmentVariableIntValue("KALVANE_BENCH_ZAPS") : 20;
constexpr int kHlsZaps = 5;
constexpr int kChildLimitMs = 240000;

const char *const kFields[] = {"first_frame_ms", "ready_ms", "connect_first_channels_ms", "connect_all_ms",
                               "zap_ms", "zap_vlc_ms", "zap_fixed_ms", "tower_burst_blank_ms", "app_rss_mb",
                               "idle_cpu_pct", "zap_hls_ms"};

// KALVANE_BENCH_STARTUP_ONLY=1: the run ends once the start screen is ready
// (for profiling the start alone, and for many quick start-up runs).
bool startupOnly()
{
    return qEnvironmentVariableIsSet("KALVANE_BENCH_STARTUP_ONLY");
}

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until `done` holds or `ms` pass. The loop sleeps
// between events; a short timer wakes it to look again, so that the bench
// costs the app next to nothing.
bool runUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(2);
    while (!done()) {
        if (t.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for `ms`, nothing of the bench's own in between.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One figure for the parent, as soon as it is known.
void report(const char *key, const QString &value)
{
    std::printf("%s=%s\n", key, qPrintable(value));
    std::fflush(stdout);
}

void report(const char *key, double value)
{
    report(key, QString::number(value, 'f', value < 10 ? 1 : 0));
}

// ---------------------------------------------------------------------------
// The parent: the remote side (catalogue, images, streams) and the floor.

// Serves the catalogue, posters and live streams; every channel address
// answers with the same live MPEG-TS (sent on from the .m3u8 address the
// app asks for), or in HLS mode with an HLS playlist.
class ProviderServer
{
public:
    ProviderServer(const QString &ts, const QString &hlsFolder) : m_ts(ts), m_hls(hlsFolder)
    {
        // A small poster, answered for every image address.
        QImage poster(120, 180, QImage::Format_RGB32);
        poster.fill(QColor(40, 60, 90));
        QBuffer buffer(&m_poster);
        buffer.open(QIODevice::WriteOnly);
        poster.save(&buffer, "PNG");
        m_server.configure([this](test::FixtureServer &server) {
            server.route(QStringLiteral("/player_api.php"), [this](const test::RecordedRequest &r) {
                return test::Reply::json(m_bodies.value(r.queryValue(QStringLiteral("action")), "[]"));
            });
            server.route(QStringLiteral("/bench/mode"), [this](const test::RecordedRequest &r) {
                m_hlsMode = r.queryValue(QStringLiteral("hls")) == QLatin1String("1");
                return test::Reply::text("ok");
            });
            server.setFallback([this](const test::RecordedRequest &r) { return answer(r); });
        });
    }

    void setCatalogue(QHash<QString, QByteArray> bodies)
    {
        m_server.configure([this, &bodies](test::FixtureServer &) { m_bodies = std::move(bodies); });
    }
    // The app asks for HLS itself (/bench/mode); the floor sets it back.
    void setHlsMode(bool on)
    {
        m_server.configure([this, on](test::FixtureServer &) { m_hlsMode = on; });
    }
    QString baseUrl() const { return m_server.baseUrl(); }
    bool listening() const { return m_server.listening(); }

private:
    test::Reply answer(const test::RecordedRequest &r)
    {
        if (r.path.startsWith(QLatin1String("/img/")))
            return test::Reply::text(m_poster, "image/png");
        if (!r.path.startsWith(QLatin1String("/live/")))
            return test::Reply::notFound();
        const QString name = QFileInfo(r.path).fileName();
        if (m_hlsMode) {
            if (name.endsWith(QLatin1String(".m3u8")))
                return test::Reply::file(m_hls + QStringLiteral("/index.m3u8"), "application/vnd.apple.mpegurl");
            if (QFileInfo::exists(m_hls + QLatin1Char('/') + name))
                return test::Reply::file(m_hls + QLatin1Char('/') + name, "video/mp2t");
            return test::Reply::notFound();
        }
        if (name.endsWith(QLatin1String(".m3u8"))) {
            // As many panels do, the live address sends the player on to the stream itself.
            test::Reply moved;
            moved.status = 302;
            moved.contentType = "text/plain";
            moved.headers = {{"Location", r.path.chopped(5).toUtf8() + ".ts"}};
            return moved;
        }
        test::Reply live = test::Reply::file(m_ts, "video/mp2t");
        live.noContentLength = true;
        // A little faster than it plays, as a live source sends it.
        live.bytesPerSecond = qMax<qint64>(64 * 1024, live.body.size() * 5 / (4 * 60));
        return live;
    }

    QString m_ts, m_hls;
    QByteArray m_poster;
    QHash<QString, QByteArray> m_bodies;
    bool m_hlsMode = false; // server thread only
    bench::ServerThread m_server;
};

// The same live addresses zapped by a bare libVLC player with the app's
// instance and live media options: stop, then play to the first picture,
// `count` times.
QList<double> bareVlcOpens(const QString &url, int count)
{
    QList<QByteArray> args;
    for (const QString &a : SharedVLCPlayer::instanceArguments() + QStringList{QStringLiteral("--aout=adummy")})
        args << a.toUtf8();
    QList<const char *> argv;
    for (const QByteArray &a : args)
        argv << a.constData();
    libvlc_instance_t *vlc = libvlc_new(int(argv.size()), argv.data());
    if (!vlc)
        return {};
    libvlc_media_player_t *player = libvlc_media_player_new(vlc);
    struct Frames
    {
        QByteArray buffer;
        std::atomic<qint64> firstShown{0};
    } frames;
    libvlc_video_set_format_callbacks(
        player,
        [](void **opaque, char *chroma, unsigned *width, unsigned *height, unsigned *pitches, unsigned *lines) -> unsigned {
            auto *f = static_cast<Frames *>(*opaque);
            std::memcpy(chroma, "RV32", 4);
            pitches[0] = *width * 4;
            lines[0] = *height;
            f->buffer.resize(qsizetype(pitches[0]) * lines[0] + 64);
            return 1;
        },
        nullptr);
    libvlc_video_set_callbacks(
        player,
        [](void *opaque, void **planes) -> void * {
            planes[0] = static_cast<Frames *>(opaque)->buffer.data();
            return nullptr;
        },
        nullptr,
        [](void *opaque, void *) {
            auto *f = static_cast<Frames *>(opaque);
            qint64 none = 0;
            f->firstShown.compare_exchange_strong(none, monotonicNs());
        },
        &frames);
    QList<double> out;
    for (int i = 0; i < count; ++i) {
        // A zap ends the channel playing first, so the floor does too.
        const qint64 start = monotonicNs();
        libvlc_media_player_stop(player);
        frames.firstShown = 0;
        const QByteArray location = QStringLiteral("%1/live/bench/bench/%2.m3u8").arg(url).arg(100001 + i).toUtf8();
        libvlc_media_t *media = libvlc_media_new_location(vlc, location.constData());
        for (const QString &o : SharedVLCPlayer::mediaOptions(SharedVLCPlayer::StreamType::live, QUrl(QString::fromUtf8(location))))
            libvlc_media_add_option(media, o.toUtf8().constData());
        libvlc_media_player_set_media(player, media);
        libvlc_media_release(media);
        libvlc_media_player_play(player);
        runUntil([&] { return frames.firstShown.load() != 0; }, 10000);
        if (frames.firstShown.load())
            out << (frames.firstShown.load() - start) / 1e6;
        else
            std::fprintf(stderr, "app_bench: the bare player showed no picture of %s (state %d)\n",
                         location.constData(), int(libvlc_media_player_get_state(player)));
        pause(300);
    }
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(vlc);
    return out;
}

int runParent(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!test::MediaFixtures::ffmpegAvailable()) {
        std::fprintf(stderr, "app_bench: ffmpeg is needed to make the streams\n");
        return 2;
    }
    test::MediaFixtures media;
    const QString ts = media.liveTs(60);
    const QString hls = media.hls(12);
    if (ts.isEmpty() || hls.isEmpty()) {
        std::fprintf(stderr, "app_bench: ffmpeg could not make the streams\n");
        return 2;
    }
    ProviderServer server(ts, hls);
    if (!server.listening())
        return 1;
    {
        // The panel's image hosts become this server, so that nothing leaves the machine.
        bench::Catalogue catalogue = bench::Catalogue::panel(kLive, kMovies, kSeries, kCategories);
        const QByteArray images = server.baseUrl().toUtf8() + "/img/";
        for (auto it = catalogue.bodies.begin(); it != catalogue.bodies.end(); ++it) {
            it.value().replace("http://logo.panel.example/", images);
            it.value().replace("https://img.tmdb.example/", images);
        }
        server.setCatalogue(std::move(catalogue.bodies));
    }

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(QString::fromLatin1(var), home.filePath(QString::fromLatin1(var).toLower()));
    QDir().mkpath(home.filePath(QStringLiteral("home")));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QMap<QString, QString> figures;
    QByteArray pending;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] {
        pending += child.readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                figures.insert(line.left(eq), line.mid(eq + 1));
        }
    });
    env.insert(QStringLiteral("KALVANE_BENCH_T0_NS"), QString::number(monotonicNs()));
    child.setProcessEnvironment(env);
    const bool skipApp = qEnvironmentVariableIsSet("KALVANE_BENCH_FLOOR_ONLY");
    if (!skipApp) {
        // KALVANE_BENCH_WRAP runs the app under a tool ("heaptrack -o FILE", say).
        QStringList command = qEnvironmentVariable("KALVANE_BENCH_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        command << QCoreApplication::applicationFilePath() << QStringLiteral("--app") << server.baseUrl();
        child.start(command.takeFirst(), command);
    }
    bool finished = skipApp;
    if (!skipApp) {
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kChildLimitMs, &loop, &QEventLoop::quit);
        if (child.state() != QProcess::NotRunning)
            loop.exec();
        finished = child.state() == QProcess::NotRunning;
    }
    if (!finished) {
        std::fprintf(stderr, "app_bench: the app run took over %d s; figures so far\n", kChildLimitMs / 1000);
        child.kill();
        child.waitForFinished(5000);
    }
    child.waitForReadyRead(0);

    // The floor of zap_ms: the same MPEG-TS channels the app zapped first.
    server.setHlsMode(false);
    const QList<double> floor = startupOnly() ? QList<double>() : bareVlcOpens(server.baseUrl(), kZaps);
    if (!floor.isEmpty())
        figures.insert(QStringLiteral("zap_vlc_ms"), QString::number(bench::median(floor), 'f', 0));

    QStringList line;
    for (const char *field : kFields)
        line << QStringLiteral("%1=%2").arg(QString::fromLatin1(field), figures.value(QString::fromLatin1(field), QStringLiteral("-")));
    std::printf("%s\n", qPrintable(line.join(QLatin1Char(' '))));
    return finished && child.exitCode() == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The child: the application, composed as its main() composes it.

// Resident memory by mapping name, largest first (KALVANE_BENCH_SMAPS=1):
// which part is the heap, thread arenas, libraries and graphics buffers.
static void printSmaps()
{
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QHash<QString, qint64> rssKb, anonKb;
    QString name;
    QByteArray range;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QList<QByteArray> parts = raw.simplified().split(' ');
        if (parts.isEmpty() || parts[0].isEmpty())
            continue;
        if (!parts[0].endsWith(':')) {
            name = parts.size() >= 6 ? QString::fromUtf8(parts.mid(5).join(' ')) : QStringLiteral("[anon]");
            range = parts[0];
            continue;
        }
        if (parts[0] == "Rss:") {
            rssKb[name] += parts.value(1).toLongLong();
            if (name == QStringLiteral("[anon]") && parts.value(1).toLongLong() > 4096)
                std::fprintf(stderr, "app_bench: anon mapping %s %lld kB resident\n", range.constData(), parts.value(1).toLongLong());
        }
        else if (parts[0] == "Anonymous:")
            anonKb[name] += parts.value(1).toLongLong();
    }
    QList<QPair<qint64, QString>> rows;
    for (auto it = rssKb.cbegin(); it != rssKb.cend(); ++it)
        rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (int i = 0; i < rows.size() && i < 25; ++i)
        std::fprintf(stderr, "app_bench: smaps %7.1f MB (anon %7.1f) %s\n", rows[i].first / 1024.0,
                     anonKb.value(rows[i].second) / 1024.0, qPrintable(rows[i].second));
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (rollup.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "%s", rollup.readAll().constData());
}

// Watches the frames a window shows: whether the frame about to be
// synchronised passes `test` (read while the main thread waits for the
// sync), and when each frame was swapped.
class FrameWatch
{
public:
    explicit FrameWatch(QQuickWindow *window)
    {
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_syncedPass = m_test ? m_test() : false;
            m_synced = true;
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            const qint64 now = monotonicNs();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_synced)
                m_frames.push_back({now, m_syncedPass});
            m_synced = false;
        }, Qt::DirectConnection);
    }

    // Frames from now on are tested with `test`.
    void setTest(std::function<bool()> test)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_test = std::move(test);
        m_frames.clear();
        m_synced = false; // a frame synchronised under the old test
    }
    struct Frame
    {
        qint64 swappedNs;
        bool passed;
    };
    std::vector<Frame> frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    // The swap time of the first frame that passed, 0 without one.
    qint64 firstPassed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Frame &f : m_frames)
            if (f.passed)
                return f.swappedNs;
        return 0;
    }

private:
    std::mutex m_mutex;
    std::function<bool()> m_test;
    bool m_syncedPass = false;
    bool m_synced = false;
    std::vector<Frame> m_frames;
};

QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findShown(child, name))
            return found;
    return nullptr;
}

// Tower cards drawn below `tower`: shown, not transparent, a channel's.
int cardsDrawn(QQuickItem *tower)
{
    int n = 0;
    const auto children = tower->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (child->objectName().startsWith(QLatin1String("towerCard_")) && child->opacity() > 0.01
            && !child->property("name").toString().isEmpty())
            ++n;
        else
            n += cardsDrawn(child);
    }
    return n;
}

QQuickItem *findAny(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findAny(child, name))
            return found;
    return nullptr;
}

// Says why the run stops; with KALVANE_BENCH_SHOTS naming a folder, keeps
// a picture of the window there.
int fail(QQuickWindow *window, const char *why)
{
    std::fprintf(stderr, "app_bench: %s\n", why);
    const QString dir = qEnvironmentVariable("KALVANE_BENCH_SHOTS");
    if (!dir.isEmpty() && window)
        window->grabWindow().save(dir + QStringLiteral("/app_bench_failed.png"));
    return 1;
}

// With PERF_CTL naming the control fifo of a `perf record -D -1 --control
// fifo:…` around the app, only the phase named by PERF_PHASE (connect, idle,
// burst, zap) is sampled.
void perfPhase(const char *phase, bool on)
{
    static QFile control(qEnvironmentVariable("PERF_CTL"));
    if (control.fileName().isEmpty() || qEnvironmentVariable("PERF_PHASE") != QLatin1String(phase))
        return;
    if (!control.isOpen() && !control.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    control.write(on ? "enable\n" : "disable\n");
}

void sendKey(QQuickWindow *window, int key, bool repeat)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(window, &release);
}

// Zaps `count` times with the player's next-channel command; each figure is
// the command to the first picture of the new channel in the video's sink.
QList<double> zaps(PlayerViewModel *player, int count)
{
    VideoSurface *surface = SharedVLCPlayer::shared()->videoSurface();
    QList<double> out;
    for (int i = 0; i < count; ++i) {
        QVideoSink *sink = surface->activeSink();
        if (!sink)
            break;
        // The old picture ends with an empty frame; the next one is the new channel's.
        bool closed = false;
        qint64 shown = 0;
        auto c1 = QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame &f) {
            if (!f.isValid())
                closed = true;
            else if (closed && !shown)
                shown = monotonicNs();
        });
        const qint64 start = monotonicNs();
        player->nextChannel();
        runUntil([&] { return shown != 0; }, 10000);
        QObject::disconnect(c1);
        if (!shown) {
            std::fprintf(stderr, "app_bench: zap %d showed no picture\n", i + 1);
            break;
        }
        out << (shown - start) / 1e6;
        pause(400);
    }
    return out;
}

int runApp(int argc, char **argv)
{
    const qint64 t0 = qEnvironmentVariable("KALVANE_BENCH_T0_NS").toLongLong();
    // KALVANE_BENCH_PHASES=1: the time each start-up step ends, on the error stream.
    const bool phases = qEnvironmentVariableIsSet("KALVANE_BENCH_PHASES");
    auto phase = [&](const char *name) {
        if (phases)
            std::fprintf(stderr, "app_bench: phase %s %.0f ms\n", name, (monotonicNs() - t0) / 1e6);
    };
    phase("main");
    if (phases)
        std::fprintf(stderr, "app_bench: start at monotonic ns %lld\n", t0);
    limitHeapArenas();
    QGuiApplication app(argc, argv);
    phase("application");
    applyAppIdentity();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QString base = QCoreApplication::arguments().value(2);

    // A fresh settings folder with the server the user added and saw pass
    // its test; the welcome guide seen.
    SettingsStore settings(SettingsStore::defaultFilePath());
    settings.setValue(QStringLiteral("hasSeenWelcomeGuide"), true);
    Server s = Server::create(QStringLiteral("Bench"), ServerType::xtream, base, QDateTime::currentDateTimeUtc());
    s.username = QStringLiteral("bench");
    s.password = QStringLiteral("bench");
    s.isAvailable = true;
    s.lastTested = QDateTime::currentSecsSinceEpoch();
    settings.setValue(QString::fromLatin1(ServerManager::serversKey), QString::fromUtf8(serversToJson({s}, true)));

    // No audio device here: the player's sound goes nowhere.
    SharedVLCPlayer::Options playerOptions;
    playerOptions.sleepPreventer = SleepPreventer::shared();
    playerOptions.fullscreen = FullscreenManager::shared();
    playerOptions.extraArguments = {QStringLiteral("--aout=adummy")};
    playerOptions.engineInBackground = true;
    SharedVLCPlayer::setShared(new SharedVLCPlayer(playerOptions));
    report("zap_fixed_ms", double(playerOptions.startDelayMs));
    phase("player");

    MemorySecretStore secrets; // no keyring under the bench's session bus
    AppRoot::Options options;
    options.settingsStore = &settings;
    options.secretStore = &secrets;
    AppRoot root(options);
    // The user connects on the start screen rather than the app on its own.
    root.serverManager()->setUserDidManualDisconnect(true);
    phase("root");

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setNetworkAccessManagerFactory(new ImageNetworkFactory);
    DetachedPlayerWindowController *detached = DetachedPlayerWindowController::shared();
    detached->setEngine(&engine);
    PiPManager pip(&engine);
    pip.setDetachedWindow(detached);
    PictureInPicture::setShared(&pip);

    std::unique_ptr<FrameWatch> watch;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject *object) {
        if (auto *w = qobject_cast<QQuickWindow *>(object); w && !watch) {
            watch = std::make_unique<FrameWatch>(w);
            watch->setTest([] { return true; });
        }
    });
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kalvane/app/Main.qml")));
    phase("qml");
    prepareDetachedPlayerAfterStart(engine, detached);
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window || !watch)
        return 1;
    if (!runUntil([&] { return watch->firstPassed() != 0; }, 20000))
        return 1;
    report("first_frame_ms", (watch->firstPassed() - t0) / 1e6);

    // Ready: the first frame without the splash.
    QPointer<QQuickItem> splash = findAny(window->contentItem(), QStringLiteral("splash"));
    if (!splash)
        return 1;
    watch->setTest([&] { return splash && !splash->isVisible(); });
    if (!runUntil([&] { return watch->firstPassed() != 0; }, 20000))
        return 1;
    report("ready_ms", (watch->firstPassed() - t0) / 1e6);
    if (startupOnly()) {
        std::fflush(stdout);
        _exit(0);
    }

    // Connect on the server's card, to the first tower card drawn and to
    // every list loaded.
    window->requestActivate();
    QQuickItem *connect = nullptr;
    if (!runUntil([&] {
            connect = findShown(window->contentItem(), QStringLiteral("cardConnect"));
            return connect && connect->isEnabled();
        }, 10000)) {
        return fail(window, "no Connect on the server card");
    }
    pause(500); // the start screen's fade
    QPointer<QQuickItem> tower;
    QQuickItem *contentRoot = window->contentItem();
    watch->setTest([&] {
        if (!tower || !tower->isVisible())
            tower = findShown(contentRoot, QStringLiteral("ChannelTowerView"));
        return tower && cardsDrawn(tower) > 0;
    });
    SourceManager *sources = root.sourceManager();
    // When each list reached the screen's models, for the error stream.
    qint64 published[3] = {0, 0, 0};
    QObject::connect(sources, &SourceManager::channelsChanged, sources, [&] {
        if (!published[0] && !sources->channels().isEmpty())
            published[0] = monotonicNs();
    });
    QObject::connect(sources, &SourceManager::moviesChanged, sources, [&] {
        if (!published[1] && !sources->movies().isEmpty())
            published[1] = monotonicNs();
    });
    QObject::connect(sources, &SourceManager::seriesChanged, sources, [&] {
        if (!published[2] && !sources->series().isEmpty())
            published[2] = monotonicNs();
    });
    perfPhase("connect", true);
    const qint64 clicked = monotonicNs();
    QMetaObject::invokeMethod(connect, "clicked");
    qint64 allLoaded = 0;
    runUntil([&] {
        if (!allLoaded && sources->channels().size() == kLive && sources->movies().size() == kMovies
            && sources->series().size() == kSeries && !sources->isLoadingChannels() && !sources->isLoadingMovies()
            && !sources->isLoadingSeries())
            allLoaded = monotonicNs();
        return allLoaded && watch->firstPassed();
    }, 60000);
    perfPhase("connect", false);
    if (watch->firstPassed())
        report("connect_first_channels_ms", (watch->firstPassed() - clicked) / 1e6);
    if (allLoaded)
        report("connect_all_ms", (allLoaded - clicked) / 1e6);
    auto since = [clicked](qint64 t) { return t ? QString::number((t - clicked) / 1000000) : QStringLiteral("-"); };
    std::fprintf(stderr, "app_bench: connect: channels published at ms %s, movies %s, series %s\n",
                 qPrintable(since(published[0])), qPrintable(since(published[1])), qPrintable(since(published[2])));
    if (!allLoaded)
        return fail(window, "the catalogue did not load");
    runUntil([&] { return (tower = findShown(contentRoot, QStringLiteral("ChannelTowerView"))) && cardsDrawn(tower) > 0; }, 10000);
    if (!tower)
        return fail(window, "no tower after loading");

    // Memory once loaded with the tower shown, then the processor while
    // the window shows and nothing plays.
    pause(2000);
    report("app_rss_mb", bench::statusMb("VmRSS:"));
    {
        // Where the memory is: the heap malloc hands out, and the rest (code, graphics).
        const struct mallinfo2 m = mallinfo2();
        std::fprintf(stderr, "app_bench: heap in use %.0f MB, heap held %.0f MB, resident %.0f MB\n",
                     double(m.uordblks + m.hblkhd) / 1048576.0, double(m.arena + m.hblkhd) / 1048576.0,
                     bench::statusMb("VmRSS:"));
        if (qEnvironmentVariableIsSet("KALVANE_BENCH_SMAPS"))
            printSmaps();
    }
    const double cpu0 = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    perfPhase("idle", true);
    watch->setTest({});
    const qint64 idleFrom = monotonicNs();
    pause(10000);
    perfPhase("idle", false);
    QStringList idleFrames;
    for (const FrameWatch::Frame &f : watch->frames())
        idleFrames << QString::number((f.swappedNs - idleFrom) / 1000000);
    std::fprintf(stderr, "app_bench: frames drawn while idle at ms %s\n", qPrintable(idleFrames.join(QLatin1Char(' '))));
    report("idle_cpu_pct", 100.0 * (cpuSeconds() - cpu0) / (idle.nsecsElapsed() / 1e9));

    // 30 steps down at key-repeat pace: the longest time with no card drawn.
    tower->forceActiveFocus();
    watch->setTest([&] { return tower && cardsDrawn(tower) > 0; });
    perfPhase("burst", true);
    for (int i = 0; i < 30; ++i) {
        sendKey(window, Qt::Key_Down, i > 0);
        pause(33);
    }
    pause(800);
    perfPhase("burst", false);
    double blank = 0;
    qint64 blankFrom = 0;
    for (const FrameWatch::Frame &f : watch->frames()) {
        if (!f.passed && !blankFrom)
            blankFrom = f.swappedNs;
        else if (f.passed && blankFrom) {
            blank = std::max(blank, (f.swappedNs - blankFrom) / 1e6);
            blankFrom = 0;
        }
    }
    if (blankFrom)
        blank = std::max(blank, (monotonicNs() - blankFrom) / 1e6);
    report("tower_burst_blank_ms", blank);
    watch->setTest({});

    // Play the focused channel, then zap.
    PlayerViewModel *player = root.playerViewModel();
    VideoSurface *surface = SharedVLCPlayer::shared()->videoSurface();
    const quint64 before = surface->framesShown();
    sendKey(window, Qt::Key_Return, false);
    if (!runUntil([&] { return surface->framesShown() > before && surface->activeSink(); }, 15000)) {
        return fail(window, "the focused channel showed no picture");
    }
    pause(500);
    perfPhase("zap", true);
    const QList<double> ts = zaps(player, kZaps);
    perfPhase("zap", false);
    if (!ts.isEmpty())
        report("zap_ms", QStringLiteral("%1/%2").arg(bench::median(ts), 0, 'f', 0).arg(bench::maximum(ts), 0, 'f', 0));

    QNetworkAccessManager network;
    QNetworkReply *mode = network.get(QNetworkRequest(QUrl(base + QStringLiteral("/bench/mode?hls=1"))));
    runUntil([&] { return mode->isFinished(); }, 5000);
    const QList<double> hls = zaps(player, kHlsZaps);
    if (!hls.isEmpty())
        report("zap_hls_ms", bench::median(hls));
    player->stop();
    pause(300);
    // The teardown is no part of the figures.
    std::fflush(stdout);
    _exit(ts.size() == kZaps && hls.size() == kHlsZaps ? 0 : 1);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--app") == 0)
        return runApp(argc, argv);
    return runParent(argc, argv);
}

/*
 * Generates small test videos and playlists with ffmpeg, inspects media with ffprobe, and puts the
 * results on a FixtureServer. The makers build an argument list from the h264, lavfi and tone
 * helpers and run it through make or runFfmpeg, blocking until it is done. Results are stored in
 * one directory under a name that carries the parameters, so asking again returns the existing
 * file. Failures come back as a null string with a warning in most cases, so callers check for an
 * empty path. The serve functions read finished files into memory, so they must come after the
 * makers.
 */
#include "support/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest/QTest>

namespace kalvane::test {

MediaFixtures::MediaFixtures()
    : m_dir(QDir::tempPath() + QStringLiteral("/kalvane-media-XXXXXX"))
{
}

// Blocks for up to 30 seconds. If ffprobe is missing or prints no valid JSON, the parsed object is
// empty and the result has an empty format and a duration of 0, so there is no separate error to
// check.
MediaProbe MediaFixtures::probe(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=format_name,duration",
                                        "-show_entries", "stream=codec_type:stream_tags=language", "-of", "json",
                                        path});
    p.waitForFinished(30000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    MediaProbe r;
    r.format = o.value("format").toObject().value("format_name").toString();
    // ffprobe writes the duration as a JSON string, so it has to be read as text first; asking for
    // a number directly would give 0.
    r.duration = o.value("format").toObject().value("duration").toString().toDouble();
    for (const QJsonValue &s : o.value("streams").toArray()) {
        const QString type = s.toObject().value("codec_type").toString();
        // Each comparison adds 1 or 0, so these count the streams of each type.
        r.video += type == QLatin1String("video");
        r.audio += type == QLatin1String("audio");
        // An untagged audio stream adds an empty string, which keeps the list in step with the
        // order of the audio streams.
        if (type == QLatin1String("audio"))
            r.audioLanguages.append(s.toObject().value("tags").toObject().value("language").toString());
    }
    return r;
}

// Takes two equal, non-zero sizes 150 ms apart as a sign that writing has ended, so it needs at
// least 300 ms. After 40 rounds, about 6 seconds, it returns anyway without telling the caller.
void MediaFixtures::waitForFileToSettle(const QString &path)
{
    qint64 last = -1;
    for (int i = 0; i < 40; ++i) {
        // Waiting this way keeps the event loop running, so a writer living in this same process
        // can make progress.
        QTest::qWait(150);
        const qint64 size = QFileInfo(path).size();
        if (size == last && size > 0)
            return;
        last = size;
    }
}

// Returns the last measured duration whether the goal was met, giveUp said to stop or time ran
// out, so the caller must compare it with the wanted value. The clock is read only between probes,
// so a slow ffprobe can overrun timeoutMs.
double MediaFixtures::waitForDuration(const QString &path, double seconds, int timeoutMs,
                                      const std::function<bool()> &giveUp)
{
    QElapsedTimer clock;
    clock.start();
    double duration = 0;
    while (true) {
        // Spares starting ffprobe on a file that is absent or still empty.
        if (QFileInfo(path).size() > 0)
            duration = probe(path).duration;
        if (duration >= seconds || (giveUp && giveUp()) || clock.elapsed() >= timeoutMs)
            return duration;
        QTest::qWait(250);
    }
}

bool MediaFixtures::ffmpegAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

bool MediaFixtures::runFfmpeg(const QStringList &args, QString *error, int timeoutMs)
{
    QProcess p;
    // ffmpeg reports errors on stderr; merging the channels lets the readAll below pick them up.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -y overwrites without asking and -nostdin stops ffmpeg from reading input, so it cannot sit
    // waiting for an answer. At log level error, the captured output is little more than the
    // failure message.
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-y"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                        QStringLiteral("error"), QStringLiteral("-nostdin")}
                + args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("ffmpeg did not start");
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        // The process is killed and then waited for, so it has really ended before the QProcess
        // object is destroyed.
        p.kill();
        p.waitForFinished();
        if (error)
            *error = QStringLiteral("ffmpeg timed out");
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is checked for as well.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

// The name is the cache key: two calls with the same name get the same file even if args differ.
// Any parameter that changes the content must therefore be part of the name.
QString MediaFixtures::make(const QString &name, const QStringList &args)
{
    const QString path = m_dir.filePath(name);
    if (QFileInfo::exists(path))
        return path;
    QString error;
    if (!runFfmpeg(args + QStringList{path}, &error)) {
        qWarning("ffmpeg failed for %s: %s", qPrintable(name), qPrintable(error));
        // ffmpeg may leave a partial file behind, which the exists check above would hand out as
        // finished on the next call.
        QFile::remove(path);
        return QString();
    }
    return path;
}

namespace {
// -g 25 allows at most 25 frames between keyframes, one second at the 25 fps used here. A player
// joining mid-stream soon finds a starting point, and HLS can cut its 2-second segments on a
// keyframe.
QStringList h264(const QString &preset = QStringLiteral("ultrafast"))
{
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), preset,
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("25")};
}
// Each use adds one input, and the order of use sets the number in -map: the first is 0, the
// second 1. The generated sources have no end of their own, so the output needs -t.
QStringList lavfi(const QString &graph)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph};
}
QString tone(int hz = 440)
{
    return QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(hz);
}
} // namespace

QString MediaFixtures::colourBarsTs(QSize size, int seconds)
{
    // A size of 320x240 and 10 seconds gives "bars_320x240_10.ts". The low -crf value keeps
    // compression light, so decoded colours stay close to the generated bars.
    return make(QStringLiteral("bars_%1x%2_%3.ts").arg(size.width()).arg(size.height()).arg(seconds),
                lavfi(QStringLiteral("pal100bars=size=%1x%2:rate=25").arg(size.width()).arg(size.height()))
                    + lavfi(tone())
                    + QStringList{QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-map"),
                                  QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a")}
                    + h264() + QStringList{QStringLiteral("-crf"), QStringLiteral("12"), QStringLiteral("-c:a"),
                                           QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("mpegts")});
}

QString MediaFixtures::liveTs(int seconds)
{
    return make(QStringLiteral("live_%1.ts").arg(seconds),
                lavfi(QStringLiteral("testsrc2=size=320x240:rate=25")) + lavfi(tone())
                    + QStringList{QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-map"),
                                  QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a")}
                    + h264() + QStringList{QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-f"),
                                           QStringLiteral("mpegts")});
}

QString MediaFixtures::hls(int seconds)
{
    // The result is the folder and not the playlist, because serveHls publishes the segments along
    // with it. ffmpeg fills in the %d of the segment names itself.
    const QString folder = m_dir.filePath(QStringLiteral("hls_%1").arg(seconds));
    const QString playlist = folder + QStringLiteral("/index.m3u8");
    if (QFileInfo::exists(playlist))
        return folder;
    QDir().mkpath(folder);
    QString error;
    const QStringList args = lavfi(QStringLiteral("testsrc2=size=320x240:rate=25")) + lavfi(tone())
        + QStringList{QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-map"), QStringLiteral("0:v"),
                      QStringLiteral("-map"), QStringLiteral("1:a")}
        + h264()
        + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("hls"),
                      QStringLiteral("-hls_time"), QStringLiteral("2"), QStringLiteral("-hls_playlist_type"),
                      QStringLiteral("vod"), QStringLiteral("-hls_segment_filename"),
                      folder + QStringLiteral("/seg%d.ts"), playlist};
    if (!runFfmpeg(args, &error)) {
        qWarning("ffmpeg failed for HLS: %s", qPrintable(error));
        return QString();
    }
    return folder;
}

QString MediaFixtures::mp4Movie(int seconds)
{
    // +faststart moves the index to the front of the file, so a player can begin over HTTP without
    // first fetching the end.
    return make(QStringLiteral("movie_%1.mp4").arg(seconds),
                lavfi(QStringLiteral("testsrc2=size=320x240:rate=25")) + lavfi(tone())
                    + QStringList{QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-map"),
                                  QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a")}
                    + h264() + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-movflags"),
                                           QStringLiteral("+faststart")});
}

QString MediaFixtures::audioOnlyTs(int seconds)
{
    // With a single input there is nothing to choose between, so no -map is needed.
    return make(QStringLiteral("radio_%1.ts").arg(seconds),
                lavfi(tone()) + QStringList{QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-c:a"),
                                            QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("mpegts")});
}

QString MediaFixtures::multiTrackMkv(int seconds)
{
    const QString srt = m_dir.filePath(QStringLiteral("cues.srt"));
    if (!QFileInfo::exists(srt)) {
        // Scoped to this block so the file is flushed and closed before ffmpeg opens it. Its one
        // cue runs from 0.5 to 5 seconds.
        QFile f(srt);
        if (f.open(QIODevice::WriteOnly))
            f.write("1\n00:00:00,500 --> 00:00:05,000\nHello\n\n");
    }
    // Inputs are numbered as listed: 0 is the video, 1 and 2 the tones, 3 the subtitle file. The
    // metadata indexes count output streams per type instead, so s:a:1 is the 880 Hz tone, tagged
    // hrv.
    return make(QStringLiteral("tracks_%1.mkv").arg(seconds),
                lavfi(QStringLiteral("testsrc2=size=320x240:rate=25")) + lavfi(tone(440)) + lavfi(tone(880))
                    + QStringList{QStringLiteral("-i"), srt, QStringLiteral("-t"), QString::number(seconds),
                                  QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                                  QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a"),
                                  QStringLiteral("-map"), QStringLiteral("3:s")}
                    + h264()
                    + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:s"),
                                  QStringLiteral("srt"), QStringLiteral("-metadata:s:a:0"),
                                  QStringLiteral("language=eng"), QStringLiteral("-metadata:s:a:1"),
                                  QStringLiteral("language=hrv"), QStringLiteral("-metadata:s:s:0"),
                                  QStringLiteral("language=eng")});
}

QString MediaFixtures::twoLanguageTs(int seconds)
{
    // The two languages differ in pitch, 440 Hz for eng and 880 Hz for deu, so the playing track
    // can be told from its sound.
    return make(QStringLiteral("languages_%1.ts").arg(seconds),
                lavfi(QStringLiteral("testsrc2=size=320x240:rate=25")) + lavfi(tone(440)) + lavfi(tone(880))
                    + QStringList{QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-map"),
                                  QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
                                  QStringLiteral("-map"), QStringLiteral("2:a")}
                    + h264()
                    + QStringList{QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-metadata:s:a:0"),
                                  QStringLiteral("language=eng"), QStringLiteral("-metadata:s:a:1"),
                                  QStringLiteral("language=deu"), QStringLiteral("-f"), QStringLiteral("mpegts")});
}

// Builds two layouts of the same content in one folder: master.m3u8 leads to segments carrying
// both languages, while renditions.m3u8 offers the audio as separate playlists. The second ffmpeg
// run starts only if the first succeeded.
QString MediaFixtures::twoLanguageHls(int seconds)
{
    const QString folder = m_dir.filePath(QStringLiteral("hls_languages_%1").arg(seconds));
    const QString renditions = folder + QStringLiteral("/renditions.m3u8");
    // This playlist is written last, so finding it means both ffmpeg runs and the other playlist
    // had already succeeded.
    if (QFileInfo::exists(renditions))
        return folder;
    QDir().mkpath(folder);
    // Shared by both runs so their streams match; the output options and file names must follow
    // it.
    const QStringList sources = lavfi(QStringLiteral("testsrc2=size=320x240:rate=25")) + lavfi(tone(440))
        + lavfi(tone(880))
        + QStringList{QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-map"), QStringLiteral("0:v"),
                      QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a")}
        + h264() + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")};
    const QStringList hls{QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"), QStringLiteral("2"),
                          QStringLiteral("-hls_playlist_type"), QStringLiteral("vod")};
    QString error;
    // Muxed: one playlist, both languages in every segment's programme map.
    if (!runFfmpeg(sources
                       + QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
                                     QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=deu")}
                       + hls
                       + QStringList{QStringLiteral("-hls_segment_filename"), folder + QStringLiteral("/seg%d.ts"),
                                     folder + QStringLiteral("/index.m3u8")},
                   &error)
        // Apart: a playlist each for the video and the two audio streams.
        || !runFfmpeg(sources + hls
                          + QStringList{QStringLiteral("-var_stream_map"), QStringLiteral("v:0 a:0 a:1"),
                                        QStringLiteral("-hls_segment_filename"), folder + QStringLiteral("/part%v_%d.ts"),
                                        folder + QStringLiteral("/part%v.m3u8")},
                      &error)) {
        qWarning("ffmpeg failed for HLS: %s", qPrintable(error));
        return QString();
    }
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(folder + QLatin1Char('/') + name);
        // A short write counts as failure too, not just a file that cannot be opened.
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    // ffmpeg replaces %v with the position in the stream map "v:0 a:0 a:1", so part0 is the video,
    // part1 the 440 Hz audio and part2 the 880 Hz audio; the names below depend on that order.
    // "Deutsch, AT" has a comma inside its quotes, so a reader that splits attributes at every
    // comma would break on it, and the languages mix a two-letter and a three-letter code.
    if (!write(QStringLiteral("master.m3u8"),
               "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=600000,RESOLUTION=320x240,CODECS=\"avc1.42c00d,mp4a.40.2\"\n"
               "index.m3u8\n")
        || !write(QStringLiteral("renditions.m3u8"),
                  "#EXTM3U\n#EXT-X-VERSION:3\n"
                  "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"English\",LANGUAGE=\"en\",DEFAULT=YES,"
                  "AUTOSELECT=YES,URI=\"part1.m3u8\"\n"
                  "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Deutsch, AT\",LANGUAGE=\"deu\","
                  "AUTOSELECT=YES,URI=\"part2.m3u8\"\n"
                  "#EXT-X-STREAM-INF:BANDWIDTH=600000,RESOLUTION=320x240,CODECS=\"avc1.42c00d,mp4a.40.2\","
                  "AUDIO=\"aud\"\npart0.m3u8\n"))
        return QString();
    return folder;
}

QString MediaFixtures::hd1080Ts(int seconds)
{
    // Video only, so there is one input and no mapping. At 6 Mbit/s, 10 seconds come to roughly
    // 7.5 MB.
    return make(QStringLiteral("hd1080_%1.ts").arg(seconds),
                lavfi(QStringLiteral("testsrc2=size=1920x1080:rate=25"))
                    + QStringList{QStringLiteral("-t"), QString::number(seconds)} + h264(QStringLiteral("veryfast"))
                    + QStringList{QStringLiteral("-b:v"), QStringLiteral("6M"), QStringLiteral("-f"),
                                  QStringLiteral("mpegts")});
}

void MediaFixtures::serveLive(FixtureServer &server, const QString &path, const QString &file, int seconds)
{
    // The rate set below is 5/4 of real time: 2000000 bytes lasting 10 seconds give 10000000 / 40
    // = 250000 bytes per second, so the file is sent in about 8 seconds. The rate never drops
    // below 16 KiB per second, and a duration of 0 cannot divide by zero.
    Reply r = Reply::file(file, "video/mp2t");
    // Reply::file turns ranges on, but a live stream offers no seeking.
    r.supportRanges = false;
    // No length is announced, and the server closes the connection when the file runs out.
    r.noContentLength = true;
    // A little faster than real time, so the player never starves.
    r.bytesPerSecond = qMax<qint64>(16 * 1024, r.body.size() * 5 / qMax(1, seconds * 4));
    server.route(path, r);
}

void MediaFixtures::serveFile(FixtureServer &server, const QString &path, const QString &file,
                              const QByteArray &contentType)
{
    // The file is read once, now, and held in memory; later changes on disk are not served.
    server.route(path, Reply::file(file, contentType));
}

void MediaFixtures::serveHls(FixtureServer &server, const QString &prefix, const QString &folder)
{
    const QDir dir(folder);
    // Routes mirror the file names under the prefix, so relative entries in the playlists resolve:
    // with prefix "/hls", seg0.ts is found at "/hls/seg0.ts". The prefix takes no trailing slash.
    // Files added to the folder later get no route.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files)) {
        const QByteArray type = fi.suffix() == QLatin1String("m3u8") ? QByteArray("application/vnd.apple.mpegurl")
                                                                     : QByteArray("video/mp2t");
        server.route(prefix + QLatin1Char('/') + fi.fileName(), Reply::file(fi.filePath(), type));
    }
}

} // namespace kalvane::test

#pragma once

#include "support/FixtureServer.h"

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace kalvane::test {

// What ffprobe reads of a media file (empty format when it cannot).
struct MediaProbe
{
    QString format;
    int video = 0;
    int audio = 0;
    double duration = 0;
    QStringList audioLanguages; // "language" tags of the audio streams, in order
};

// Media made by ffmpeg on the spot (in a temporary folder, once per kind and
// process) and the ways the loopback server offers them.
class MediaFixtures
{
public:
    MediaFixtures();

    static bool ffmpegAvailable();
    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }

    // MPEG-TS, H.264 colour bars (white, yellow, cyan, green, magenta, red,
    // blue, black from left to right) with an MP2 tone.
    QString colourBarsTs(QSize size = QSize(340, 240), int seconds = 8);
    // MPEG-TS, H.264 moving test picture with an MP2 tone.
    QString liveTs(int seconds = 6);
    // An HLS playlist "index.m3u8" with 2 s segments, in a folder of its own;
    // returns the folder.
    QString hls(int seconds = 6);
    // MP4 (H.264 + AAC, index at the front).
    QString mp4Movie(int seconds = 6);
    // MPEG-TS with one MP2 audio stream and no video.
    QString audioOnlyTs(int seconds = 8);
    // Matroska: video, audio "eng" and "hrv", one SubRip subtitle "eng".
    QString multiTrackMkv(int seconds = 6);
    // MPEG-TS, video and two MP2 audio streams tagged "eng" and "deu".
    QString twoLanguageTs(int seconds = 20);
    // HLS with 2 s segments in a folder of its own (returned):
    // "index.m3u8" a media playlist whose segments carry video and two AAC
    // streams tagged "eng" and "deu"; "master.m3u8" a master playlist (with
    // CODECS) whose one variant is that playlist; "renditions.m3u8" a master
    // whose video variant takes its audio from two renditions, untagged in
    // their segments and declared LANGUAGE="en" and "deu".
    QString twoLanguageHls(int seconds = 8);
    // MPEG-TS, 1920x1080 at 25 fps H.264.
    QString hd1080Ts(int seconds = 12);

    // Runs ffmpeg with `args` (after "-y -hide_banner -loglevel error");
    // returns false and fills `error` on failure.
    static bool runFfmpeg(const QStringList &args, QString *error = nullptr, int timeoutMs = 120000);

    // ffprobe's view of `path`: container, stream counts, duration.
    static MediaProbe probe(const QString &path);
    // Waits (up to 6 s) until a file being written stops growing: libVLC
    // finishes a recording on its worker after the stop.
    static void waitForFileToSettle(const QString &path);
    // Waits until a file being written holds at least `seconds` by ffprobe
    // (read every quarter second, for up to `timeoutMs`), or until `giveUp`
    // says so; returns the last length read.
    static double waitForDuration(const QString &path, double seconds, int timeoutMs,
                                  const std::function<bool()> &giveUp = {});

    // A never-ending-looking stream: no length, sent about as fast as it plays.
    static void serveLive(FixtureServer &server, const QString &path, const QString &file, int seconds);
    // A file with a length and range support.
    static void serveFile(FixtureServer &server, const QString &path, const QString &file,
                          const QByteArray &contentType = "application/octet-stream");
    // Every file of an HLS folder under `prefix` ("/hls" -> "/hls/index.m3u8").
    static void serveHls(FixtureServer &server, const QString &prefix, const QString &folder);

private:
    QString make(const QString &name, const QStringList &args);

    QTemporaryDir m_dir;
};

} // namespace kalvane::test
